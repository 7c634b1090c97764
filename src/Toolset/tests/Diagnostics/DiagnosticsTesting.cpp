/*
 * Gives the diagnostics tests a scratch root for the whole run, readers for log files and folders,
 * and a child process on two pipes. The environment object makes the root before the first test,
 * points the per-user variables into it and registers the application-debug object; after the last
 * test it undoes the registration and removes the root. Root() and DumpFolder() give useful paths
 * only from then on, so they are for use inside running tests and not in static initializers. A
 * ProbeProcess is started by its constructor and ended by Finish(), which its destructor calls as
 * well.
 */
#include "DiagnosticsTesting.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PObj/Core.h"
#include "Toolset/Diagnostics/ApplicationDebug.h"

extern char** environ;

namespace DiagnosticsTesting {

namespace {

std::string& rootFolder()
{
    // Made at the first call, so it does not depend on the order in which the source files
    // initialize their globals.
    static std::string root;
    return root;
}

// Points the per-user folders into a scratch root and registers the application-debug object of
// the test program for its whole run.
class CDiagnosticsEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/diagnostics-test-XXXXXX";
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable string
        // and holds the real folder name afterwards.
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        rootFolder() = pattern;
        // Set before the application-debug object is made. Probe processes get the same values,
        // since they are started with this environment.
        setenv("XDG_DATA_HOME", (pattern + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (pattern + "/config").c_str(), 1);
        std::filesystem::create_directories(DumpFolder());
        registrator = new DebugTools::CApplicationDebugRegistrator(
            new DebugTools::CApplicationDebugImpl(Wide(DumpFolder()), DebugTools::MDT_MiniDump));
    }
    void TearDown() override
    {
        // The registration ends before its dump folder is removed. The pointer is still null when
        // SetUp stopped early, and delete then does nothing.
        delete registrator;
        std::error_code ignored;
        std::filesystem::remove_all(rootFolder(), ignored);
    }

private:
    DebugTools::CApplicationDebugRegistrator* registrator = nullptr;
};

// The initializer is the purpose of this variable: it adds the environment before main runs. The
// test framework takes ownership of the object.
[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new CDiagnosticsEnvironment);

}  // namespace

std::string Root()
{
    return rootFolder();
}

std::string DumpFolder()
{
    return rootFolder() + "/dumps";
}

PObj::CUnicodeString Wide(const std::string& text)
{
    return PObj::CUnicodeString(text.c_str());
}

void ScratchTest::SetUp()
{
    std::string pattern = Root() + "/test-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    folder = pattern;
}

void ScratchTest::TearDown()
{
    // With an error code, a folder that cannot be removed does not throw out of the teardown.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

std::string ReadBytes(const std::string& path)
{
    // A file that cannot be opened gives an empty string, not an error.
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

std::wstring DecodeLog(const std::string& bytes)
{
    EXPECT_GE(bytes.size(), 4u);
    EXPECT_EQ(std::string("\xFF\xFE\x00\x00", 4), bytes.substr(0, 4));
    EXPECT_EQ(0u, bytes.size() % 4);
    std::wstring text;
    // The checks above do not stop the function, so the loop keeps its own bound and leaves out an
    // incomplete last unit.
    for (size_t i = 4; i + 3 < bytes.size(); i += 4) {
        uint32_t unit = 0;
        // From the highest byte down, as the lowest is stored first: 41 00 00 00 gives 0x41.
        for (int b = 3; b >= 0; b--)
            unit = (unit << 8) | static_cast<unsigned char>(bytes[i + static_cast<size_t>(b)]);
        text += static_cast<wchar_t>(unit);
    }
    return text;
}

std::vector<std::wstring> SplitLines(const std::wstring& text, const std::wstring& separator)
{
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (size_t hit; (hit = text.find(separator, start)) != std::wstring::npos; start = hit + separator.size())
        lines.push_back(text.substr(start, hit - start));
    // The rest is added even when empty, so n separators give n + 1 pieces: "a\r\n" gives "a" and
    // "", and an empty text gives one empty piece. The separator must not be empty, or the search
    // would not move on.
    lines.push_back(text.substr(start));
    return lines;
}

std::vector<std::string> FilesIn(const std::string& folder, const std::string& suffix)
{
    std::vector<std::string> names;
    std::error_code error;
    // A folder that cannot be opened gives no names. The names come in the order of the directory,
    // which is not sorted.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // The lengths are compared first, because the unsigned difference would wrap for a name
        // shorter than the suffix.
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(name);
    }
    return names;
}

ProbeProcess::ProbeProcess(const std::vector<std::string>& args)
{
    const PObj::CUnicodeString folder = PObj::FileSystem::GetCurrentModuleDir();
    std::vector<std::string> all{std::string(PObj::WideToUtf8(folder.Ptr(), folder.Length()).Ptr()) +
                                 "DiagnosticsProbe"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of the list above, which must not change until the child
    // is started.
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int toChild[2];
    int fromChild[2];
    EXPECT_EQ(0, pipe2(toChild, O_CLOEXEC));
    EXPECT_EQ(0, pipe2(fromChild, O_CLOEXEC));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    // The child keeps only the copies on 0 and 1. With its own copy of toChild[1] left open, it
    // would never see the end of its input.
    for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]})
        posix_spawn_file_actions_addclose(&actions, fd);
    pid_t child = -1;
    EXPECT_EQ(0, posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ));
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    // While this process held the writing end, reading the child's output would never come to an
    // end.
    close(fromChild[1]);
    pid = child;
    input = toChild[1];
    output = fdopen(fromChild[0], "r");
}

ProbeProcess::~ProbeProcess()
{
    Finish();
}

std::string ProbeProcess::ReadLine()
{
    char buffer[4096];
    // An empty line and the end of the output look the same to the caller. A line longer than
    // 4,095 characters comes in several pieces.
    if (!output || !fgets(buffer, sizeof buffer, output))
        return std::string();
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    return line;
}

int ProbeProcess::Finish()
{
    // The order matters: closing the input releases a child that waits for its end, and reading
    // the output to the end frees one that is blocked on a full pipe. Only then can the wait below
    // not hang on either.
    if (input >= 0) {
        close(input);
        input = -1;
    }
    if (output) {
        while (fgetc(output) != EOF) {
        }
        fclose(output);
        output = nullptr;
    }
    if (pid <= 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A second call finds no process and returns -1, so the destructor may follow an explicit
    // Finish().
    pid = -1;
    // A child ended by a signal is reported as 128 plus its number, for example 134 for signal 6.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace DiagnosticsTesting
