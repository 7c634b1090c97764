/*
 * Starts the program that lies beside the test binary as a child process whose home, settings,
 * temporary files and output streams are all redirected below one folder, then turns its end into
 * a result the tests can compare. A test creates the process object, calls Start, may send signals
 * or read the errors so far, and finishes with Wait; RunPelmark does the whole path in one call.
 * The methods share the pid, which is positive only between a successful Start and the end of
 * Wait. The remaining helpers make input pages and examine what a run left behind: its files,
 * their modes, its messages and its XML.
 */
#include "PelmarkTesting.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "ExportFixture.h"
#include "PageGenerator.h"

extern char** environ;

namespace PelmarkTesting {

std::string PelmarkPath()
{
    char buffer[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length. A self
    // path of "/b/tests" gives "/b/Pelmark".
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return "Pelmark";
    std::string self(buffer, static_cast<size_t>(length));
    return self.substr(0, self.rfind('/') + 1) + "Pelmark";
}

CTempFolder::CTempFolder()
{
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/pelmark-host-test-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable, zero-terminated copy. If
    // it fails, path stays empty, which callers can test for and the destructor respects.
    std::vector<char> text(pattern.begin(), pattern.end());
    text.push_back(0);
    if (::mkdtemp(text.data()) != nullptr)
        path = text.data();
}

CTempFolder::~CTempFolder()
{
    if (path.empty())
        return;
    std::error_code error;
    // A test may have taken rights away from folders, and remove_all could not empty those. The
    // iterator enters a folder only when it advances, so each folder gets its rights back just
    // before it is read. Errors go to the error code, since a destructor must not throw.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, error);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path, error))
        if (entry.is_directory(error))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(path, error);
}

CPelmarkProcess::CPelmarkProcess(const std::vector<std::string>& arguments, const std::string& home,
                                 const std::string& workingDirectory)
    : arguments(arguments), home(home), workingDirectory(workingDirectory), errorsFile(home + "/stderr.txt")
{
}

CPelmarkProcess::~CPelmarkProcess()
{
    // Still positive only if the process was started and never waited for, as when a failed
    // assertion leaves the test early. It is killed and then reaped, so neither a running program
    // nor a zombie remains.
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
}

namespace {

// What the program hands to the desktop (an export opened after it was written, a mail) goes to
// stand-ins for xdg-open and xdg-email, first on the program's PATH, which note it in "opened.txt"
// beside the process's home folder: a test starts no desktop application. One folder for the test
// program, removed at its end.
const std::string& OpenerFolder()
{
    // Made at the first call and destroyed when the test program exits; the process id in the
    // folder's name keeps test programs running side by side apart.
    static const struct COpener {
        std::string folder;
        COpener()
        {
            folder = (std::filesystem::temp_directory_path() / ("pelmark-opener-" + std::to_string(::getpid()))).string();
            std::filesystem::create_directories(folder);
            // The mail's opener (Mail As) notes "mail" before its arguments.
            for (const char* name : {"xdg-open", "xdg-email"}) {
                const std::string opener = folder + "/" + name;
                const std::string mark = std::string(name) == "xdg-email" ? "mail " : "";
                // Each call appends one line with the arguments joined by spaces. HOME is normally
                // the "home" folder inside the process's folder, so "$HOME/.." leads back to that
                // folder.
                std::ofstream(opener) << "#!/bin/sh\nprintf '" << mark << "%s\\n' \"$*\" >> \"$HOME/../opened.txt\"\n";
                ::chmod(opener.c_str(), 0755);
            }
        }
        ~COpener()
        {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } opener;
    return opener.folder;
}

}  // namespace

bool CPelmarkProcess::Start()
{
    for (const char* folder : {"/home", "/config", "/data", "/cache", "/runtime", "/tmp"})
        std::filesystem::create_directories(home + folder);
    ::chmod((home + "/runtime").c_str(), 0700);  // the runtime folder must be private
    if (!workingDirectory.empty())
        std::filesystem::create_directories(workingDirectory);
    std::vector<std::string> environment;
    // Inherited entries that would lead the program to the user's own folders are dropped here and
    // set anew below, so no name appears twice. OMP_THREAD_LIMIT is dropped without a replacement.
    for (char** entry = environ; *entry; entry++) {
        std::string text(*entry);
        for (const char* name : {"HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_CACHE_HOME=", "XDG_STATE_HOME=",
                                 "XDG_RUNTIME_DIR=", "TMPDIR=", "OMP_THREAD_LIMIT=", "LD_PRELOAD="})
            if (text.rfind(name, 0) == 0)
                text.clear();
        // The sanitizer builds' library keeper (pelm_keep_modules_loaded) goes on to the program.
        if (text.empty() && std::string(*entry).rfind("LD_PRELOAD=", 0) == 0 &&
            std::string(*entry).find("libPelmKeepModules") != std::string::npos)
            text = *entry;
        if (!desktopOpener && text.rfind("PATH=", 0) == 0)
            text = "PATH=" + OpenerFolder() + ":" + text.substr(5);
        if (!text.empty())
            environment.push_back(text);
    }
    // Here HOME names a plain read-only file, so no folder can be created below it, and the XDG
    // folders are left unset so that they offer no way round it.
    if (shutHome) {
        std::ofstream(home + "/shut") << "";
        ::chmod((home + "/shut").c_str(), 0444);
        environment.push_back("HOME=" + home + "/shut");
    } else {
        environment.push_back("HOME=" + home + "/home");
        environment.push_back("XDG_CONFIG_HOME=" + home + "/config");
        environment.push_back("XDG_DATA_HOME=" + home + "/data");
        environment.push_back("XDG_CACHE_HOME=" + home + "/cache");
        environment.push_back("XDG_STATE_HOME=" + home + "/state");
    }
    environment.push_back("XDG_RUNTIME_DIR=" + home + "/runtime");
    environment.push_back("TMPDIR=" + home + "/tmp");

    std::vector<std::string> argv = {PelmarkPath()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // These arrays only point into the strings of argv and environment. Neither vector may grow or
    // change after this, and both must live until posix_spawn returns. Each array ends with a null
    // pointer.
    std::vector<char*> argp, envp;
    for (std::string& a : argv)
        argp.push_back(a.data());
    argp.push_back(nullptr);
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    // The child carries these out in the order added: the streams are opened before the change of
    // folder, so a relative home still resolves against the test program's own folder.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (home + "/stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
    // posix_spawn returns the error number and leaves pid unspecified on failure, hence the reset
    // to -1 that the other methods rely on.
    const int result = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0)
        pid = -1;
    return pid > 0;
}

// The check matters: kill with -1 would signal every process the user may reach.
void CPelmarkProcess::Signal(int signalNumber)
{
    if (pid > 0)
        ::kill(pid, signalNumber);
}

std::string CPelmarkProcess::ErrorsSoFar() const
{
    return EngineTesting::FileBytes(errorsFile);
}

// Polls every 20 milliseconds until the process ends or the time is up. Without a started process
// it returns a default result at once.
CRunResult CPelmarkProcess::Wait(double seconds)
{
    CRunResult result;
    if (pid <= 0)
        return result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    struct rusage usage {};
    for (;;) {
        const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
        if (done == pid)
            break;
        // Checked after the poll, so a process that has already ended is not counted as timed out.
        // SIGKILL cannot be caught, so the blocking wait that follows returns soon and still
        // collects the usage.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::wait4(pid, &status, 0, &usage);
            result.TimedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The process is reaped and its number may be given to another one, so Signal and the
    // destructor must not use it again.
    pid = -1;
    // Linux gives ru_maxrss in kilobytes: 204800 becomes 200.
    result.PeakMegabytes = usage.ru_maxrss / 1024;
    result.CpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // Follows the shell's convention: death by SIGINT (2) gives 130. A program that catches the
    // signal and exits with 130 itself has the same Status, but Signal is not set here.
    if (WIFEXITED(status))
        result.Status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.Status = 128 + (result.Signal = WTERMSIG(status));
    result.Errors = EngineTesting::FileBytes(errorsFile);
    result.Output = EngineTesting::FileBytes(home + "/stdout.txt");
    return result;
}

CRunResult RunPelmark(const std::vector<std::string>& arguments, const std::string& home, double seconds,
                      const std::string& workingDirectory)
{
    CPelmarkProcess process(arguments, home, workingDirectory);
    if (!process.Start())
        return CRunResult();
    return process.Wait(seconds);
}

// Returns the words of the first text followed by those of the second, or an empty list if the
// image could not be written.
std::vector<std::string> WriteTextPage(const std::string& path, unsigned seed)
{
    PageGenerator::CPage page = PageGenerator::TwoColumnPage(seed, 80, false);
    if (!PageGenerator::WritePng(page, path))
        return {};
    std::vector<std::string> words = EngineTesting::SplitWords(page.Texts[0].Text);
    for (const std::string& word : EngineTesting::SplitWords(page.Texts[1].Text))
        words.push_back(word);
    return words;
}

// Each found word can be used up once, and order and surplus words do not count. Expected "a a b"
// against found "a b c" gives two hits of three, about 0.67. An empty expectation gives 0 instead
// of a division by zero.
double ShareOfWords(const std::vector<std::string>& expected, const std::vector<std::string>& words)
{
    std::map<std::string, int> found;
    for (const std::string& word : words)
        found[word]++;
    int hits = 0;
    for (const std::string& word : expected)
        if (found[word]-- > 0)
            hits++;
    return expected.empty() ? 0 : static_cast<double>(hits) / static_cast<double>(expected.size());
}

// Lists each entry that grants group or others any right, one line with path and mode; an empty
// string means there is none. Mode 0644 is listed because 0644 & 077 is 044, while 0600 is not.
std::string OpenToOthers(const std::string& home)
{
    // Created by Start and the spawn, not by the program. Only these exact paths are exempt: "tmp"
    // is skipped, "tmp/a" is checked.
    const std::set<std::string> made = {"home", "config", "data", "cache", "runtime", "tmp", "stdout.txt", "stderr.txt"};
    std::string open;
    std::error_code error;
    // Advanced by hand because increment takes an error code, whereas the ++ of a range-based loop
    // would throw if a folder could not be read.
    for (auto entry = std::filesystem::recursive_directory_iterator(home, error);
         entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
        const std::filesystem::path relative = std::filesystem::relative(entry->path(), home, error);
        if (made.count(relative.string()) || entry->is_symlink(error))
            continue;
        // Fontconfig keeps a cache of the machine's fonts there when its own is out of date: the
        // library's files, with its modes, not the program's.
        if (relative == "cache/fontconfig") {
            // Continue alone would skip just the folder's own entry and still descend into it.
            entry.disable_recursion_pending();
            continue;
        }
        struct stat info;
        if (::lstat(entry->path().c_str(), &info) == 0 && (info.st_mode & 077) != 0) {
            char mode[8];
            std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
            open += relative.string() + " " + mode + "\n";
        }
    }
    return open;
}

std::vector<std::string> HostLines(const std::string& errors)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < errors.size()) {
        size_t end = errors.find('\n', start);
        if (end == std::string::npos)
            end = errors.size();
        std::string line = errors.substr(start, end - start);
        // A system log line is known by its shape: a timestamp's dashes and colon at fixed places,
        // then a bracketed part. The length test comes first so that the indexes exist. Other
        // lines are kept, empty ones included.
        const bool systemLog = line.size() > 24 && line[4] == '-' && line[7] == '-' && line[13] == ':' &&
                               line.find("] ") != std::string::npos && line.find('[') < line.find("] ");
        if (!systemLog)
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Names of the direct entries, subfolders included, in no particular order. A folder that cannot
// be read gives an empty list, just as an empty one does.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    return names;
}

std::vector<std::string> TreeOf(const std::string& folder)
{
    std::vector<std::string> paths;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
        paths.push_back(std::filesystem::relative(entry.path(), folder, error).string());
    // The iteration order is unspecified; sorting lets two trees be compared directly.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The scratch file receives the tool's output and is overwritten by each call. The failure text
// differs from an empty string, so a failed query cannot pass for an empty value.
std::string XPathText(const std::string& file, const std::string& expression, const std::string& scratch)
{
    if (EngineTesting::RunTool({"xmllint", "--xpath", expression, file}, scratch) != 0)
        return "<xmllint failed>";
    std::string text = EngineTesting::FileBytes(scratch);
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

}  // namespace PelmarkTesting
