// PObjSelfCheckHost <scratch folder> <result file> [-library <path>] [-resources <folder>]
//                   [-checks <name>,<name>...]
//
// -checks runs only the named self-checks (in the suite's own order) and passes over the others. A
// self-check made of independent steps can be named with some of its steps, "<name>/<step>/<step>":
// only those steps run (in the self-check's own order); a step it does not have is a fatal line.
//
// Runs the object library's self-check suite in a scratch folder. The suite makes, overwrites and
// deletes fixed names in the current folder, the home folder and the temporary folder, so the host
// refuses any folder but an empty 0700 folder of this user, and moves the current folder, HOME,
// TMPDIR and the XDG folders into it before the suite's library is loaded.
//
// Each report of the run is one line of the result file, written with one write() so that lines of
// forked children and threads never mix (fields separated by tabs):
//   table <name>                      a self-check of the run, in order (before the run)
//   entry <name>                      the self-check that starts now
//   progress <text>                   a progress text
//   warning <text>                    an exception reported as a warning
//   report <kind> <path> <line> <code> an internal error (a broken expectation)
//   finish                            every self-check has run
//   exception <text>                  an exception that ended the run
//   fatal <text>                      the run could not be made
//   done                              the run has ended
// Tabs, line feeds and backslashes inside texts are written as \t, \n and \\.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "PObj/Core.h"
#include "PObj/DelayLoad.h"
#include "PObj/FileSystem.h"
#include "PObj/ModuleStartup.h"
#include "PObj/PortLayer.h"
#include "PObj/Ptr.h"
#include "PObjSelfCheck/SelfCheckInterfaces.h"

using PObj::CUnicodeString;

namespace {

int resultFd = -1;
// The self-checks to run, "," before and after each name; empty: every one.
std::string selection;

// The steps chosen of the self-checks named with steps; the steps the suite offered of them.
std::map<std::string, std::set<std::string>> chosenSteps;
std::map<std::string, std::set<std::string>> offeredSteps;
// The self-check that runs now.
std::string currentEntry;

bool selected(const char* name)
{
    return selection.empty() || selection.find("," + std::string(name) + ",") != std::string::npos;
}

// "a,b/x/y,c": the names into the selection, the steps into chosenSteps.
void parseSelection(const std::string& text)
{
    selection = ",";
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string item = text.substr(start, end - start);
        const size_t slash = item.find('/');
        const std::string name = item.substr(0, slash);
        selection += name + ",";
        for (size_t at = slash; at != std::string::npos;) {
            const size_t next = item.find('/', at + 1);
            const std::string step = item.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
            if (!step.empty())
                chosenSteps[name].insert(step);
            at = next;
        }
        start = end + 1;
    }
}

std::string utf8(const CUnicodeString& text)
{
    PObj::CString bytes = PObj::WideToUtf8(text.Ptr(), text.Length());
    return std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length()));
}

std::string escaped(const std::string& text)
{
    std::string result;
    for (char c : text) {
        if (c == '\t')
            result += "\\t";
        else if (c == '\n')
            result += "\\n";
        else if (c == '\\')
            result += "\\\\";
        else
            result += c;
    }
    return result;
}

void writeLine(const std::string& kind, const std::string& fields)
{
    if (resultFd < 0)
        return;
    std::string line = kind + (fields.empty() ? "" : "\t" + fields) + "\n";
    ssize_t written;
    do
        written = ::write(resultFd, line.data(), line.size());
    while (written < 0 && errno == EINTR);
}

void observeInternalError(const PObj::CInternalErrorInfo& info, void*)
{
    writeLine("report", std::to_string(info.type) + "\t" + escaped(info.sourcePath ? info.sourcePath : "") + "\t" +
                            std::to_string(info.line) + "\t" + std::to_string(info.systemCode));
}

bool observeEntry(const char* name)
{
    if (!selected(name))
        return false;
    currentEntry = name;
    writeLine("entry", escaped(name));
    return true;
}

bool observeStep(const char* name)
{
    auto chosen = chosenSteps.find(currentEntry);
    if (chosen == chosenSteps.end())
        return true;
    offeredSteps[currentEntry].insert(name);
    return chosen->second.count(name) != 0;
}

// A chosen step that its self-check did not offer (misspelt, or of a self-check without steps).
void reportUnknownSteps()
{
    for (const auto& [check, steps] : chosenSteps)
        for (const std::string& step : steps)
            if (offeredSteps[check].count(step) == 0)
                writeLine("fatal", escaped("the self-check " + check + " has no step " + step));
}

// Progress texts and warnings of the suite become lines of the result file.
class CResultMessageHandler : public PObj::CMessageHandler {
public:
    int ShowMessage(HWND, const CUnicodeString& text, const CUnicodeString&, UINT style) override
    {
        writeLine("progress", escaped(utf8(text)));
        return GetDefaultReturnValue(style);
    }
    int ShowMessageWithIcon(HWND window, const CUnicodeString& text, const CUnicodeString& caption, UINT style,
                            const CUnicodeString&) override
    {
        return ShowMessage(window, text, caption, style);
    }
    void ShowWarning(PObj::CException* exception) override
    {
        writeLine("warning", escaped(exception != nullptr ? utf8(exception->MessageText()) : std::string()));
    }
};

// The object the suite expects of the program that runs it.
class CExeObject : public IExeObject {
public:
    int GetValue() override { return SelfCheckExeObjectValue; }
};

// An empty folder of this user, mode 0700, not a link; else the reason.
std::string scratchRefusal(const std::string& folder)
{
    struct stat info;
    if (folder.empty() || folder[0] != '/')
        return "the scratch folder must be an absolute path: " + folder;
    if (::lstat(folder.c_str(), &info) != 0)
        return "no scratch folder " + folder + ": " + strerror(errno);
    if (!S_ISDIR(info.st_mode))
        return "the scratch folder is not a folder: " + folder;
    if (info.st_uid != ::getuid())
        return "the scratch folder is not this user's: " + folder;
    if ((info.st_mode & 07777) != 0700)
        return "the scratch folder is not private (mode 0700): " + folder;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return "cannot read the scratch folder " + folder + ": " + strerror(errno);
    bool empty = true;
    while (dirent* entry = ::readdir(dir))
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            empty = false;
    ::closedir(dir);
    if (!empty)
        return "the scratch folder is not empty: " + folder;
    return std::string();
}

bool makeFolder(const std::string& path)
{
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

template <typename T>
T lookUp(HMODULE module, const char* name)
{
    return reinterpret_cast<T>(GetProcAddress(module, name));
}

int refuse(const std::string& reason)
{
    fprintf(stderr, "PObjSelfCheckHost: %s\n", reason.c_str());
    return 2;
}

std::string exceptionText(PObj::CException* exception)
{
    return exception != nullptr ? utf8(exception->MessageText()) : std::string("(null exception)");
}

// Loads the suite and runs it; every exception that ends the run becomes an "exception" line.
void runSuite(const std::string& library)
{
    HMODULE module = nullptr;
    try {
        module = PObj::LoadModule(CUnicodeString(library.c_str()));
    } catch (PObj::CException* exception) {
        writeLine("fatal", escaped("cannot load " + library + ": " + exceptionText(exception)));
        exception->Delete();
        return;
    }
    auto testInit = lookUp<TSelfCheckInit>(module, "TestInit");
    auto startProcess = lookUp<TSelfCheckStep>(module, "StartProcess");
    auto finishProcess = lookUp<TSelfCheckStep>(module, "FinishProcess");
    auto testDeinit = lookUp<TSelfCheckStep>(module, "TestDeinit");
    auto setHook = lookUp<TSetSelfCheckEntryHook>(module, "SetSelfCheckEntryHook");
    auto getEntries = lookUp<TGetSelfCheckEntries>(module, "GetSelfCheckEntries");
    // Only a suite with steps has the step hook.
    auto setStepHook = lookUp<TSetSelfCheckStepHook>(module, "SetSelfCheckStepHook");
    if (!testInit || !startProcess || !finishProcess || !testDeinit || !setHook || !getEntries) {
        writeLine("fatal", escaped(library + " is not a self-check library (an entry point is missing)"));
        return;
    }
    for (const char* const* name = getEntries(); *name != nullptr; name++)
        if (selected(*name))
            writeLine("table", escaped(*name));
    setHook(&observeEntry);
    if (setStepHook)
        setStepHook(&observeStep);
    bool finished = false;
    try {
        if (!testInit()) {
            writeLine("fatal", "the object library did not initialise");
            return;
        }
        startProcess();
        {
            PObj::CPtr<ITestObject> test = PObj::CreateObject<ITestObject>(L"TestDllObject");
            if (test.Ptr() == nullptr) {
                writeLine("fatal", "no \"TestDllObject\" to run");
            } else {
                test->DoTest();
                finished = true;
            }
        }
        if (finished) {
            writeLine("finish", "");
            finishProcess();
        }
    } catch (PObj::CException* exception) {
        writeLine("exception", escaped(exceptionText(exception)));
        exception->Delete();
    } catch (const std::exception& exception) {
        writeLine("exception", escaped(exception.what()));
    } catch (...) {
        writeLine("exception", "an exception of an unknown kind");
    }
    setHook(nullptr);
    if (setStepHook)
        setStepHook(nullptr);
    if (finished)
        reportUnknownSteps();
    try {
        testDeinit();
    } catch (PObj::CException* exception) {
        writeLine("exception", escaped(exceptionText(exception)));
        exception->Delete();
    }
}

}  // namespace

int PelmMain(int argc, wchar_t** argv)
{
    std::string arguments[10];
    if (argc < 3 || argc > 9 || argc % 2 == 0)
        return refuse("usage: PObjSelfCheckHost <scratch folder> <result file> [-library <path>] "
                      "[-resources <folder>] [-checks <name>[/<step>...],<name>...]");
    for (int i = 1; i < argc; i++)
        arguments[i] = utf8(CUnicodeString(argv[i]));
    std::string scratch = arguments[1];
    std::string resultPath = arguments[2];
    std::string library;
    std::string resources;
    for (int i = 3; i + 1 < argc; i += 2) {
        if (arguments[i] == "-library")
            library = arguments[i + 1];
        else if (arguments[i] == "-resources")
            resources = arguments[i + 1];
        else if (arguments[i] == "-checks")
            parseSelection(arguments[i + 1]);
        else
            return refuse("unknown option " + arguments[i]);
    }
    while (scratch.size() > 1 && scratch.back() == '/')
        scratch.pop_back();
    std::string reason = scratchRefusal(scratch);
    if (!reason.empty())
        return refuse(reason);
    resultFd = ::open(resultPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (resultFd < 0)
        return refuse("cannot write the result file " + resultPath + ": " + strerror(errno));

    // Everything the suite touches by fixed names goes into the scratch folder.
    const std::string tmp = scratch + "/tmp", config = scratch + "/config", data = scratch + "/data",
                      cache = scratch + "/cache", runtime = scratch + "/runtime";
    if (::chdir(scratch.c_str()) != 0 || !makeFolder(tmp) || !makeFolder(config) || !makeFolder(data) ||
        !makeFolder(cache) || !makeFolder(runtime))
        return refuse("cannot prepare the scratch folder " + scratch + ": " + strerror(errno));
    setenv("HOME", scratch.c_str(), 1);
    setenv("TMPDIR", tmp.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // The suite's named mutexes and events too stay its own: another run of the suite at the same
    // time (or what a killed run left) never holds them.
    setenv("PELM_OBJECT_SESSION", ("selfcheck-" + std::to_string(getpid())).c_str(), 1);
    if (!resources.empty())
        PObj::FileSystem::SetResourcesDir(CUnicodeString(resources.c_str()));
    if (library.empty())
        library = utf8(PObj::FileSystem::Merge(PObj::FileSystem::GetCurrentModuleDir(),
                                               PortLayer::BuildModuleName(L"PObjSelfCheck")));

    PObj::SetInternalErrorPolicy(PObj::IEP_ReportAndReturn);
    PObj::SetInternalErrorEcho(false);
    PObj::SetInternalErrorObserver(&observeInternalError, nullptr);
    CResultMessageHandler handler;
    PObj::CMessageHandlerSwitcher switcher(&handler);
    PObj::CClassRegistrar<CExeObject> exeObject(L"TestExeObject");

    runSuite(library);
    writeLine("done", "");
    ::close(resultFd);
    resultFd = -1;
    return 0;
}
