/*
 * Gives the export tests a private world: folders under one temporary root, actions built from
 * plain maps, scripted handlers in place of the module's, a private session bus, and a runner for
 * child programs. The environment object sets the folders before the first test and, after the
 * last one, stops the bus daemon and removes the root. The root, the daemon's process id, the bus
 * address and the scripted application are shared by the whole process, so tests that use the
 * application must reset what they change in it.
 */
#include "ActionTesting.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "Cocoa/NSNumber.h"
#include "Cocoa/NSUserDefaults.h"

namespace ActionTesting {

NS_IMPLEMENT_CLASS(TestDocxAction, AVQExportToActionBase)

namespace {

std::string& Root()
{
    // A static inside a function is built on its first use, so its place among the other static
    // objects does not matter.
    static std::string root;
    return root;
}

// Private folders for everything the process writes, set before any of them is first used.
class PrivateFolders : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/actionkit-test-XXXXXX";
        // mkdtemp writes the final name over the six X characters, so it needs the string's own
        // writable buffer.
        Root() = mkdtemp(pattern.data());
        for (const char* name : {"tmp", "config", "runtime", "data"})
            std::filesystem::create_directories(Root() + "/" + name);
        chmod((Root() + "/runtime").c_str(), 0700);
        setenv("TMPDIR", (Root() + "/tmp").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (Root() + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (Root() + "/data").c_str(), 1);
        // A value inherited from the caller's shell would otherwise reach the tests.
        unsetenv("BaseApplicationPath");
    }
    void TearDown() override
    {
        // The id is 0 unless a test asked for the bus. Waiting after the signal makes sure the
        // daemon has ended before its folders are removed.
        if (daemon > 0) {
            kill(daemon, SIGTERM);
            waitpid(daemon, nullptr, 0);
        }
        std::error_code error;
        std::filesystem::remove_all(Root(), error);
    }
    static inline pid_t daemon = 0;
};

// Registration happens during static initialization, before the tests run. The test framework
// takes ownership of the object and deletes it.
[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new PrivateFolders);

}  // namespace

std::string NewFolder(const std::string& name)
{
    // The counter runs across all names, so two calls with the same name still give two folders,
    // such as pages-1 and pages-2.
    static int counter = 0;
    const std::string folder = Root() + "/" + name + "-" + std::to_string(++counter);
    std::filesystem::create_directories(folder);
    return folder;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

NSRef<TestDocxAction> NewAction(const std::map<std::string, NSRef<NSObject>>& parameters)
{
    auto action = NSMake<TestDocxAction>();
    auto stored = NSMutableDictionary::dictionary();
    for (const auto& [key, value] : parameters)
        stored->setObject(value.get(), NSStr(key).get());
    // The action expects its settings one level down, under the key "parameters" of its
    // definition.
    auto definition = NSMutableDictionary::dictionary();
    definition->setObject(stored.get(), NSStr("parameters").get());
    action->initWithDefinition(definition.get(), true);
    return action;
}

namespace {
// The handler table holds plain function pointers, which cannot carry a state of their own, so the
// function in force is kept here.
ScriptedHandlers::Handler scriptedHandler;

// Every workflow handler answers through the scripted function, by the name the runner asked for.
VQScriptHandlerOutcome Scripted(NSAppleEventDescriptor* event, VQScriptApplication*)
{
    // The descriptor "snam" holds the handler's name and "----" its argument list.
    const std::string name = event->paramDescriptorForKeyword(ScriptingFourCharCode("snam"))->utf8Value();
    return scriptedHandler(name, event->paramDescriptorForKeyword(ScriptingFourCharCode("----")));
}

// The pair of nulls ends the table. A handler the workflow calls must be listed here to reach the
// scripted function.
const VQScriptHandlerEntry scriptedTable[] = {
    {"getlanglist", Scripted},      {"getpreferencies", Scripted}, {"ismainapplicationactive", Scripted},
    {"ismainapplicationbusy", Scripted}, {"newdocument", Scripted}, {"closedocument", Scripted},
    {"getprogress", Scripted},      {"outputdir", Scripted},       {"setautorecognize", Scripted},
    {"exportto", Scripted},         {nullptr, nullptr}};
}  // namespace

// The former function and script are both saved before the new script is set. The script is
// retained, since the executor is about to be given another one.
ScriptedHandlers::ScriptedHandlers(Handler handler)
    : previous(std::exchange(scriptedHandler, std::move(handler))),
      previousScript(NSRef<CVQCompiledScript>::retain(AVQWorkflowScriptExecutor()->appleScript()))
{
    AVQWorkflowScriptExecutor()->setAppleScript(CVQCompiledScript::scriptWithHandlers(scriptedTable).get());
}

// Objects of this class must end in the reverse order of their making, as nested scopes do;
// otherwise an older function would be put back over a newer one.
ScriptedHandlers::~ScriptedHandlers()
{
    scriptedHandler = std::move(previous);
    AVQWorkflowScriptExecutor()->setAppleScript(previousScript.get());
}

NSRef<NSAppleEventDescriptor> Record(const std::map<std::string, NSRef<NSObject>>& fields)
{
    auto dictionary = NSMutableDictionary::dictionary();
    for (const auto& [key, value] : fields)
        dictionary->setObject(value.get(), NSStr(key).get());
    return ScriptingDescriptorFromObject(dictionary.get());
}

// The first call starts the daemon and later calls return the stored address. The address also
// goes into the environment, so that code which looks up the session bus by itself, and child
// programs, find the private one.
std::string PrivateBusAddress()
{
    static std::string address;
    if (!address.empty())
        return address;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        // The bus ends with the test program, whatever way that ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // Descriptor 1 becomes the pipe, which is where --print-address=1 makes the daemon write
        // its address.
        dup2(pipeFds[1], 1);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 2);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=1", static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's write end closed, the read below meets the end of the pipe if the daemon
    // ends without printing; otherwise it would wait forever.
    close(pipeFds[1]);
    std::string text;
    char c = 0;
    // The daemon keeps running with the pipe open, so the newline marks the end of the address,
    // not the end of the data.
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n')
        text += c;
    close(pipeFds[0]);
    PrivateFolders::daemon = pid;
    address = text;
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    return address;
}

ScriptedPelmark& Application()
{
    static ScriptedPelmark* application = nullptr;
    if (!application) {
        // The bus must be up before the application can own its name on it.
        const std::string address = PrivateBusAddress();
        application = new ScriptedPelmark();
        if (!application->start(address))
            ADD_FAILURE() << "the scripted application cannot own its name";
        // Calls that take longer than this count as timed out.
        NSUserDefaults::standardUserDefaults()->setInteger(400, NSStr("AutomatorCallTimeoutMilliseconds").get());
    }
    return *application;
}

std::string BinFolder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

// Forks and executes the program, gathers its two output streams until both close, then waits for
// its status. A negative interrupt time means no interrupt.
ProgramRun RunProgram(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
                      int interruptAfterMilliseconds)
{
    int out[2];
    int err[2];
    if (pipe(out) != 0 || pipe(err) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        // The child closes the pipe descriptors it has already duplicated, so that its outputs are
        // the last write ends and closing them ends the stream.
        for (int fd : {out[0], out[1], err[0], err[1]})
            close(fd);
        for (const auto& [name, value] : environment) {
            // An empty value stands for removing the variable, so a test can also run a program
            // without one it would inherit.
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<char*> arguments;
        for (const std::string& argument : argv)
            arguments.push_back(const_cast<char*>(argument.c_str()));
        arguments.push_back(nullptr);
        execv(arguments[0], arguments.data());
        // Reached when execv fails. _exit skips the exit handlers copied from the test program,
        // and 127 is the shell's usual status for a command that cannot be found.
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    ProgramRun run;
    const auto started = std::chrono::steady_clock::now();
    bool interrupted = false;
    // Both pipes are watched together, so a program that fills one while the other is silent is
    // not held up.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        // The wait ends after 50 ms even without output, so that the interrupt time below is
        // checked for a silent program too.
        if (poll(fds, 2, 50) < 0)
            break;
        for (pollfd& fd : fds) {
            if (fd.fd < 0 || !(fd.revents & (POLLIN | POLLHUP)))
                continue;
            char buffer[4096];
            const ssize_t got = read(fd.fd, buffer, sizeof buffer);
            // Zero bytes mean the other side has closed. poll skips an entry whose descriptor is
            // -1, so the other stream can go on alone.
            if (got <= 0) {
                close(fd.fd);
                fd.fd = -1;
                --open;
            } else {
                (&fd == &fds[0] ? run.out : run.err).append(buffer, size_t(got));
            }
        }
        if (!interrupted && interruptAfterMilliseconds >= 0 &&
            std::chrono::steady_clock::now() - started > std::chrono::milliseconds(interruptAfterMilliseconds)) {
            kill(pid, SIGINT);
            interrupted = true;
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A program ended by a signal gives -1; one that catches the interrupt and exits gives its own
    // exit status.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace ActionTesting
