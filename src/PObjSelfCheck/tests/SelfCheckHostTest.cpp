// The self-check suite's parts in a test process and its host program run as a real process: the
// probe loaded on first creation only, the run's settings root emptied by every set-up, the host's
// refusals, and what the host writes for a run that breaks expectations and raises.
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "PObj/Core.h"
#include "PObj/Archive.h"
#include "PObj/DelayLoad.h"
#include "PObj/MemoryFile.h"
#include "PObj/FileSystem.h"
#include "PObj/PortRegistry.h"
#include "PObj/Ptr.h"
#include "PObjSelfCheck/SelfCheckInterfaces.h"
#include "PObjTesting.h"

extern char** environ;

namespace {

std::string binFolder()
{
    return std::filesystem::canonical("/proc/self/exe").parent_path().string();
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        result.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

bool mapsHold(const std::string& name)
{
    return readFile("/proc/self/maps").find(name) != std::string::npos;
}

class CScratch {
public:
    CScratch()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "selfcheck-test-XXXXXX").string();
        path = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~CScratch()
    {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    std::string path;
};

struct CRun {
    int status = -1;
    std::string errors;
};

// Runs the host with the arguments and waits for it.
CRun runHost(const std::vector<std::string>& arguments, const std::string& errorsFile)
{
    std::vector<std::string> all = {binFolder() + "/PObjSelfCheckHost"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    CRun run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.errors = readFile(errorsFile);
    return run;
}

TEST(DelayLoadProbeTest, TheProbeIsLoadedByTheFirstCreationOnly)
{
    const std::string probe = binFolder() + "/" + "libDelayLoadProbe.so";
    ASSERT_TRUE(std::filesystem::exists(probe));
    EXPECT_EQ(L"libDelayLoadProbe.so", PObjTesting::W(PortLayer::BuildModuleName(L"DelayLoadProbe")));
    PObj::RegisterDelayLoadedObjectModule(L"DelayLoadedObject", PObj::CUnicodeString(probe.c_str()));
    EXPECT_TRUE(PObj::IsRegisteredClassName(L"DelayLoadedObject"));
    EXPECT_EQ(nullptr, PObj::GetRegisteredCreateFunction(L"DelayLoadedObject"));
    EXPECT_EQ(probe, std::string(PObj::WideToUtf8(PObj::GetRegisteredClassDelayLoadedModule(L"DelayLoadedObject").Ptr(),
                                                  PObj::GetRegisteredClassDelayLoadedModule(L"DelayLoadedObject").Length())
                                     .Ptr()));
    EXPECT_FALSE(mapsHold("libDelayLoadProbe.so"));

    PObjTesting::InternalErrorRecorder errors;
    PObj::CPtr<IDelayLoadedObject> first = PObj::CreateObject<IDelayLoadedObject>(L"DelayLoadedObject");
    ASSERT_TRUE(first.Ptr() != nullptr);
    EXPECT_TRUE(mapsHold("libDelayLoadProbe.so"));
    EXPECT_NE(nullptr, PObj::GetRegisteredCreateFunction(L"DelayLoadedObject"));
    PObj::CPtr<IDelayLoadedObject> second = PObj::CreateObject<IDelayLoadedObject>(L"DelayLoadedObject");
    ASSERT_TRUE(second.Ptr() != nullptr);
    EXPECT_NE(first.Ptr(), second.Ptr());
    first->Check();
    second->Check();
    EXPECT_TRUE(PObj::IsObjectOfClass(first.Ptr(), L"DelayLoadedObject"));
    EXPECT_FALSE(PObj::IsObjectOfClass(first.Ptr(), L"TestDllObject"));
    EXPECT_EQ(0u, errors.Count());
    // The registered module stays the one given, now that it is loaded.
    EXPECT_EQ(0, PObj::FileSystem::CmpNames(PObj::GetRegisteredClassDelayLoadedModule(L"DelayLoadedObject"),
                                            PObj::CUnicodeString(probe.c_str())));
}

TEST(SelfCheckDriverTest, EverySetUpStartsFromAnEmptyRunRootInBothHives)
{
    CScratch home;
    ASSERT_FALSE(home.path.empty());
    setenv("HOME", home.path.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.path + "/config").c_str(), 1);
    HMODULE suite = PObj::LoadModule(PObj::CUnicodeString((binFolder() + "/libPObjSelfCheck.so").c_str()));
    auto testInit = reinterpret_cast<TSelfCheckInit>(GetProcAddress(suite, "TestInit"));
    auto testDeinit = reinterpret_cast<TSelfCheckStep>(GetProcAddress(suite, "TestDeinit"));
    ASSERT_TRUE(testInit != nullptr && testDeinit != nullptr);
    const wchar_t* root = L"Software\\Zarvo\\Pelm Objects Test";
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(testInit());
        for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            HKEY key = nullptr;
            EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExW(hive, root, 0, KEY_READ, &key));
            // What a run leaves: a value in a key below the root.
            ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(hive, (std::wstring(root) + L"\\Settings\\Deep").c_str(), 0,
                                                     nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
            const DWORD value = 7;
            EXPECT_EQ(ERROR_SUCCESS, RegSetValueExW(key, L"left", 0, REG_DWORD,
                                                    reinterpret_cast<const BYTE*>(&value), sizeof value));
            RegCloseKey(key);
        }
    }
    testDeinit();
    for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        HKEY key = nullptr;
        EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExW(hive, root, 0, KEY_READ, &key));
    }
}

TEST(SerializableExamplesTest, EachExampleIsStoredByItsNameAndChecksItsValueAfterLoading)
{
    PObj::LoadModule(PObj::CUnicodeString((binFolder() + "/libPObjSelfCheck.so").c_str()));
    struct CCase {
        const wchar_t* name;
        int dataBytes;
    } cases[] = {{L"Serializable1", 4}, {L"Serializable2", 1}, {L"Serializable3", 2}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(PObjTesting::W(c.name).size());
        PObjTesting::InternalErrorRecorder errors;
        PObj::CPtr<IExample> made = PObj::CreateObject<IExample>(c.name);
        ASSERT_TRUE(made.Ptr() != nullptr);
        made->Check();
        PObj::CPtr<IExample> other = PObj::CreateObject<IExample>(c.name);
        EXPECT_NE(made.Ptr(), other.Ptr()) << "a new object for every creation";

        PObj::CMemoryFile file;
        {
            PObj::CArchive archive(&file, PObj::CArchive::store);
            archive << made;
            archive.Close();
        }
        // The class name as a wide string (length byte, two bytes per character), then the value.
        const int nameBytes = 1 + 2 * static_cast<int>(wcslen(c.name));
        EXPECT_EQ(nameBytes + c.dataBytes, file.GetLength());
        file.Seek(0, PObj::CBaseFile::begin);
        PObj::CPtr<IExample> loaded;
        {
            PObj::CArchive archive(&file, PObj::CArchive::load);
            archive >> loaded;
        }
        ASSERT_TRUE(loaded.Ptr() != nullptr);
        EXPECT_TRUE(PObj::IsObjectOfClass(loaded.Ptr(), c.name));
        loaded->Check();
        EXPECT_EQ(0u, errors.Count());
    }
}

TEST(SelfCheckHostTest, RefusesEveryFolderButAnEmptyPrivateOneOfThisUser)
{
    CScratch work;
    ASSERT_FALSE(work.path.empty());
    const std::string open = work.path + "/open", full = work.path + "/full", link = work.path + "/link",
                      file = work.path + "/file";
    ASSERT_EQ(0, ::mkdir(open.c_str(), 0755));
    ::chmod(open.c_str(), 0755);
    ASSERT_EQ(0, ::mkdir(full.c_str(), 0700));
    std::ofstream(full + "/left") << "x";
    std::filesystem::create_directory_symlink(full, link);
    std::ofstream(file) << "x";
    struct CCase {
        std::string folder;
        std::string reason;
    } cases[] = {
        {open, "not private"},
        {full, "not empty"},
        {link, "not a folder"},
        {file, "not a folder"},
        {work.path + "/missing", "no scratch folder"},
        {"relative", "absolute path"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.folder);
        CRun run = runHost({c.folder, work.path + "/results.txt"}, work.path + "/errors.txt");
        EXPECT_EQ(2, run.status);
        std::vector<std::string> reasons = lines(run.errors);
        ASSERT_EQ(1u, reasons.size()) << run.errors;
        EXPECT_NE(std::string::npos, reasons[0].find(c.reason)) << reasons[0];
        EXPECT_FALSE(std::filesystem::exists(work.path + "/results.txt"));
    }
    EXPECT_TRUE(std::filesystem::exists(full + "/left"));
}

TEST(SelfCheckHostTest, WritesEveryReportOfARunThatBreaksExpectationsAndRaises)
{
    CScratch work;
    ASSERT_FALSE(work.path.empty());
    const std::string scratch = work.path + "/scratch";
    ASSERT_EQ(0, ::mkdir(scratch.c_str(), 0700));
    CRun run = runHost({scratch, work.path + "/results.txt", "-library", binFolder() + "/libPObjSelfCheckFailing.so"},
                       work.path + "/errors.txt");
    EXPECT_EQ(0, run.status) << run.errors;
    const std::vector<std::string> expected = {
        "table\ttestFirst",
        "table\ttestBroken",
        "table\ttestLater",
        "entry\ttestFirst",
        "progress\tfirst runs",
        "entry\ttestBroken",
        "report\t0\t../BrokenTest\t41\t0",
        // From the forked child, through the inherited result file.
        "report\t1\t../BrokenTest\t57\t2",
        "exception\tbroken archive is corrupted.",
        "done",
    };
    EXPECT_EQ(expected, lines(readFile(work.path + "/results.txt")));
    // The run's folders went into the scratch folder; nothing else was left there.
    for (const char* folder : {"tmp", "config", "data", "cache", "runtime"})
        EXPECT_TRUE(std::filesystem::is_directory(scratch + "/" + folder)) << folder;
}

// Steps of the port-layer scenarios chosen after the self-check's name: only those run, in the
// suite's order whatever the order asked; a step the self-check does not have, or a step of a
// self-check without steps, is a fatal line after the run.
TEST(SelfCheckHostTest, ChosenStepsOfASelfCheckRunAloneAndAnUnknownStepIsFatal)
{
    struct CCase {
        std::string checks;
        std::vector<std::string> progress;  // without the time of day
        std::vector<std::string> fatal;
    } cases[] = {
        {"testCustomScenarios/testHeaps/testGetLocaleInfo",
         {"Testing custom scenarios..", "\\tTesting GetLocaleInfo", "\\tTesting heaps.."},
         {}},
        {"testCustomScenarios/testIsASCII/testNoSuchStep,testVerInfo/testHeaps",
         {"Testing custom scenarios..", "\\tTesting iswascii", "Version info testing is disabled"},
         {"fatal\tthe self-check testCustomScenarios has no step testNoSuchStep",
          "fatal\tthe self-check testVerInfo has no step testHeaps"}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.checks);
        CScratch work;
        ASSERT_FALSE(work.path.empty());
        const std::string scratch = work.path + "/scratch";
        ASSERT_EQ(0, ::mkdir(scratch.c_str(), 0700));
        CRun run = runHost({scratch, work.path + "/results.txt", "-checks", c.checks}, work.path + "/errors.txt");
        EXPECT_EQ(0, run.status) << run.errors;
        std::vector<std::string> progress, fatal;
        bool finished = false;
        for (const std::string& line : lines(readFile(work.path + "/results.txt"))) {
            if (line.rfind("progress\t[", 0) == 0 && line.size() > 20 && !finished)
                progress.push_back(line.substr(20));
            else if (line.rfind("fatal\t", 0) == 0)
                fatal.push_back(line);
            else if (line == "finish")
                finished = true;
            else
                EXPECT_EQ(std::string::npos, line.find("report")) << line;
        }
        EXPECT_TRUE(finished);
        EXPECT_EQ(c.progress, progress);
        EXPECT_EQ(c.fatal, fatal);
    }
}

TEST(SelfCheckHostTest, AMissingLibraryIsAFatalLineNamingTheFile)
{
    CScratch work;
    ASSERT_FALSE(work.path.empty());
    const std::string scratch = work.path + "/scratch";
    ASSERT_EQ(0, ::mkdir(scratch.c_str(), 0700));
    const std::string missing = work.path + "/libNoSuchSuite.so";
    CRun run = runHost({scratch, work.path + "/results.txt", "-library", missing}, work.path + "/errors.txt");
    EXPECT_EQ(0, run.status) << run.errors;
    std::vector<std::string> result = lines(readFile(work.path + "/results.txt"));
    ASSERT_EQ(2u, result.size());
    EXPECT_EQ(0u, result[0].rfind("fatal\tcannot load " + missing, 0)) << result[0];
    EXPECT_EQ("done", result[1]);
}

}  // namespace
