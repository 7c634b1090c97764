// The worker's command line, the worker program's start, the executor log's lines, library paths
// and the archived form of the library-initialisation task.
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "BgRunner/OtherLibraryInitTask.h"
#include "BgRunner/ProcessesHolder.h"
#include "BgRunner/Server.h"
#include "BgTesting.h"
#include "PObj/FileSystem.h"
#include "PObj/CommandLine.h"
#include "PObj/MemoryFile.h"
#include "PObj/Messages.h"
#include "PObj/Time.h"
#include "PObj/Setup.h"
#include "PObj/TempFile.h"
#include "PObjTesting.h"

namespace CommandLineTests {

using BgTesting::Narrow;

TEST(WorkerCommandLine, IsTheGoldenTextWithAndWithoutTheDumpPair)
{
    std::string resources = Narrow(PObj::FileSystem::GetResourcesDir());
    std::string user = Narrow(PObj::GetUserRegistrySection());
    std::string machine = Narrow(PObj::GetMachineRegistrySection());
    std::string head = "\"" + resources + "PelmExec\" /point:\"4711\" /userRegPath:\"" + user + "\" /machineRegPath:\"" +
                       machine + "\" /dataPath:\"Pelmark/\" /frameworksDir:\"" + resources + "\"";
    // The dump pair comes from the debug object that the test environment registers, with the run
    // folder's dumps directory. Passing null as the last argument leaves the pair out.
    std::string withDumps = head + " /dumpPath:\"" + BgTesting::RunFolder() + "/dumps\" /dumpType:\"1\" /tempDir:\"/t/PelmExec\"";
    EXPECT_EQ(Narrow(BE::CProcessesHolder::BuildCommandLine(L"4711", L"/t/PelmExec", BEPT_Default)), withDumps);
    EXPECT_EQ(Narrow(BE::CProcessesHolder::BuildCommandLine(L"4711", L"/t/PelmExec", BEPT_32Bit, nullptr)),
              head + " /tempDir:\"/t/PelmExec\"");
    // A value with a quote stays one value: it cannot add a key.
    PObj::CCommandLine parsed;
    // The point's value tries to close its own quotes and start a second tempDir. Parsing the
    // result back must give that whole text as point and /t as tempDir; without escaping, /evil
    // would turn up as a key's value.
    parsed.Parse(BE::CProcessesHolder::BuildCommandLine(L"1\" /tempDir:\"/evil", L"/t", BEPT_Default).Ptr());
    PObj::CUnicodeString value;
    ASSERT_TRUE(parsed.GetKeyValue(L"point", value));
    EXPECT_EQ(Narrow(value), "1\" /tempDir:\"/evil");
    ASSERT_TRUE(parsed.GetKeyValue(L"tempDir", value));
    EXPECT_EQ(Narrow(value), "/t");
}

TEST(WorkerCommandLine, ProgramsOfTheProcessorTypes)
{
    EXPECT_EQ(Narrow(BE::getBgRunnerPath(BEPT_Default)), "\"" + Narrow(PObj::FileSystem::GetResourcesDir()) + "PelmExec\"");
    EXPECT_EQ(Narrow(BE::getBgRunnerPath(BEPT_64Bit)), Narrow(PObj::FileSystem::GetResourcesDir()) + "x64/PelmExec64.exe");
    EXPECT_TRUE(PObjTesting::RaisesInternalError([]() { BE::getBgRunnerPath(static_cast<TBgExecProcessorType>(5)); }));
    EXPECT_TRUE(BE::CProcessesHolder::IsExecutorModuleExist(BEPT_Default));
    EXPECT_FALSE(BE::CProcessesHolder::IsExecutorModuleExist(BEPT_64Bit));
}

// Runs the worker through the shell and gives its exit code, or -1 when the shell could not be
// started or the run ended by a signal. The arguments are pasted in unquoted, so the shell splits
// them at blanks; standard error is merged into the output.
int RunWorkerProgram(const std::string& arguments, std::string* output = nullptr)
{
    std::string command = "'" + Narrow(PObj::FileSystem::GetResourcesDir()) + "PelmExec' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string text;
    char buffer[256];
    // Output is read to its end before pclose waits, so the program cannot block on a full pipe. A
    // line longer than the buffer arrives in pieces that are joined here.
    while (pipe && fgets(buffer, sizeof(buffer), pipe))
        text += buffer;
    int status = pipe ? pclose(pipe) : -1;
    if (output)
        *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(WorkerProgram, EndsWithMinusOneWithoutArgumentsAndAfterEachBadKey)
{
    std::string output;
    // An exit code keeps only its low 8 bits, so -1 is seen as 255.
    EXPECT_EQ(RunWorkerProgram("", &output), 255);
    EXPECT_NE(output.find("This program is not a stand-alone application, it can only be run by another application."),
              std::string::npos);
    // Holds the required keys except point, so each row below can spoil one thing. The first row
    // is complete and expects 0: a well-formed command line with no server behind it is not an
    // error.
    std::string good = "/userRegPath:u /machineRegPath:m /dataPath:d /tempDir:/tmp";
    struct CCase {
        const char* name;
        std::string arguments;
        int exitCode;
    };
    for (const CCase& c : {
             CCase{"no server there", "/point:1 " + good, 0},
             CCase{"empty point", "/point: " + good, 255},
             CCase{"no point", good, 255},
             CCase{"no user section", "/point:1 /machineRegPath:m /dataPath:d /tempDir:/tmp", 255},
             CCase{"no data path", "/point:1 /userRegPath:u /machineRegPath:m /tempDir:/tmp", 255},
             CCase{"no temporary folder", "/point:1 /userRegPath:u /machineRegPath:m /dataPath:d", 255},
             CCase{"dump path without type", "/point:1 " + good + " /dumpPath:/tmp", 255},
             CCase{"bad dump type", "/point:1 " + good + " /dumpPath:/tmp /dumpType:x1", 255},
             CCase{"frameworks folder without value", "/point:1 " + good + " /frameworksDir", 255},
         })
        EXPECT_EQ(RunWorkerProgram(c.arguments), c.exitCode) << c.name;
}

TEST(WorkerCommandLine, ATemporaryFolderWithABlankAndAQuoteReachesTheWorkerExactly)
{
    // The temporary folder is a setting of the whole process, so it is kept here and put back at
    // the end.
    PObj::CUnicodeString previous = PObj::TempFile::GetTemporaryDir();
    std::string folder = BgTesting::RunFolder() + "/tmp a\"b\\";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    PObj::TempFile::SetTemporaryDir(BgTesting::Wide(folder));
    {
        BE::CProcessesHolder pool(1, nullptr, BEPT_Default);
        struct stat info;
        // lstat looks at the entry itself and does not follow a link. The mask drops the file type
        // bits, and 0700 means that only the owner has access.
        ASSERT_EQ(lstat(Narrow(pool.GetTemporaryFolder()).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        PObj::CArray<int> ids;
        pool.GetProcessIds(ids);
        BgTesting::CTestSource source;
        PObj::CPtr<BE::COtherLibraryInitTask> init =
            PObj::CreateObject<BE::COtherLibraryInitTask>(OtherLibraryInitTaskClassName);
        init->SetLibraryPath(PObj::FileSystem::Merge(PObj::FileSystem::GetResourcesDir(), L"BgTestTasks.dll"));
        // The library must be loaded first, as it holds the class of the second task. With one
        // worker and a first-in, first-out queue the order of these two lines decides it.
        source.Queue(init);
        source.Queue(BgTesting::MakeTask(1, BgTest::TM_Sleep));
        pool.AssignNotUsedProcessesToQueue(&source, 1, -1);
        // Two tasks finish, but only the BgTest one counts, since the source does not keep results
        // of other classes.
        ASSERT_TRUE(BgTesting::WaitFor([&]() { return source.SavedCount() == 1; }));
        EXPECT_EQ(Narrow(source.Saved()[0]->temporaryDir), folder.substr(0, folder.size()) + "/PelmExec");
        // source is declared after the pool and destroyed before it, so the workers are released
        // while it still exists.
        pool.ReleaseAllProcesses(&source, false, true);
    }
    // The workers' folder is refused when it is a link.
    std::string other = BgTesting::RunFolder() + "/linked";
    ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
    // The link leads to a folder that exists, so the refusal is not for a missing one.
    ASSERT_EQ(symlink("/tmp", (other + "/PelmExec").c_str()), 0);
    PObj::TempFile::SetTemporaryDir(BgTesting::Wide(other));
    bool refused = false;
    try {
        BE::CProcessesHolder pool(0, nullptr, BEPT_Default);
    } catch (PObj::CFileException* e) {
        refused = true;
        e->Delete();
    }
    EXPECT_TRUE(refused);
    PObj::TempFile::SetTemporaryDir(previous);
}

TEST(ExecutorLog, LinesCarryTheTimeOfDayAndTheThreadId)
{
    // 2020-01-02 03:04:05.007 local time.
    PObj::CTime time(2020, 1, 2, 3, 4, 5, 7, 0);
    struct CCase {
        unsigned thread;
        const char* expected;
    };
    // The thread id is padded to four hexadecimal digits but not cut: 1F gives 001F, and 12345
    // keeps its five digits.
    for (CCase c : {CCase{0x1F, "03:04:05.007 [thread 001F]: text\n"}, CCase{0xABCD, "03:04:05.007 [thread ABCD]: text\n"},
                    CCase{0x12345, "03:04:05.007 [thread 12345]: text\n"}})
        EXPECT_EQ(Narrow(BE::LogTools::FormatLine(c.thread, time.GetTime(), L"text")), c.expected);
}

TEST(LibraryInitTask, LibraryPathsBecomeThisSystemsNames)
{
    struct CCase {
        const wchar_t* path;
        const char* expected;
    };
    // Only the file name changes: it gains lib in front, and one .dll ending, in upper or lower
    // case, becomes .so. So Name.dll.dll turns into libName.dll.so, the folder a.dll stays as it
    // is, and a name without ending gets .so added.
    for (CCase c : {CCase{L"/r/PelmUI.dll", "/r/libPelmUI.so"}, CCase{L"/r/PelmUIRes.DLL", "/r/libPelmUIRes.so"},
                    CCase{L"/a.dll/b/Name.dll.dll", "/a.dll/b/libName.dll.so"}, CCase{L"/r/Plain", "/r/libPlain.so"},
                    CCase{L"Bare.dll", "libBare.so"}}) {
        // A copy is needed because the function rewrites its argument as well as returning the
        // result.
        PObj::CUnicodeString path = c.path;
        EXPECT_EQ(Narrow(BE::fixWinLibPath(path)), c.expected);
        EXPECT_EQ(Narrow(path), c.expected);
    }
}

TEST(LibraryInitTask, ArchivesItsSettingsAndItsLoadAtOnceFlags)
{
    PObj::CPtr<BE::COtherLibraryInitTask> task =
        PObj::CreateObject<BE::COtherLibraryInitTask>(OtherLibraryInitTaskClassName);
    task->SetDelayLoadProfile(L"p", L"f", false);
    task->SetDelayLoadProfile(L"q", L"g", true);
    task->SetLibraryPath(L"l");
    task->SetSharedLibraryResourcePath(L"r");
    task->SetLibraryResources(L"d", L"x");
    PObj::CMemoryFile file;
    {
        PObj::CArchive archive(&file, PObj::CArchive::store);
        task->Serialize(archive);
        archive.Close();
    }
    std::vector<unsigned char> bytes(file.GetBuffer(), file.GetBuffer() + file.GetLength());
    // Counts take four bytes, low byte first; a text is a length byte followed by two bytes for
    // each character, so p becomes 1, 'p', 0. The flags are a bit set of two entries: profile 0 is
    // clear and profile 1 set, which gives 2.
    std::vector<unsigned char> expected = {
        0,                                          // state
        2, 0, 0, 0, 1, 'p', 0, 1, 'q', 0,           // profile paths
        2, 0, 0, 0, 1, 'f', 0, 1, 'g', 0,           // profile folders
        1, 0, 0, 0, 1, 'l', 0,                      // library paths
        1, 0, 0, 0, 1, 'r', 0,                      // resource modules
        1, 0, 0, 0, 1, 'd', 0,                      // resource folders
        1, 0, 0, 0, 1, 'x', 0,                      // resource prefixes
        static_cast<unsigned char>(PObj::GetCurrentLanguageCode()),  // language
        2, 0, 0, 0, 2,                              // load-at-once flags: profile 1
        0,                                          // no further task
    };
    EXPECT_EQ(bytes, expected);

    PObj::CPtr<BE::COtherLibraryInitTask> read =
        PObj::CreateObject<BE::COtherLibraryInitTask>(OtherLibraryInitTaskClassName);
    // Writing left the position at the end, so loading has to start over from 0.
    file.Seek(0, PObj::CBaseFile::begin);
    PObj::CArchive archive(&file, PObj::CArchive::load);
    read->Serialize(archive);
    EXPECT_FALSE(read->IsLoadedAtOnce(0));
    EXPECT_TRUE(read->IsLoadedAtOnce(1));
    EXPECT_EQ(read->GetLanguageCode(), PObj::GetCurrentLanguageCode());
}

// A callback that records the standard sequence.
class CRecordingCallback : public IGenericTaskCallback {
public:
    bool PumpMessages() override { return true; }
    bool IsCancelled() const override { return false; }
    void ReportPercentage(int) override {}
    void ReportExtraInfo(const PObj::IObject*) override {}
    void NotifyProcessingStart() override { steps += "start "; }
    void NotifyProcessingBecomeAutonomous(bool) override { steps += "autonomous "; }
    void NotifyProcessingEnd() override { steps += "end"; }
    // The notices are joined in order of arrival, so a missing, repeated or misplaced one changes
    // the text.
    std::string steps;
};

TEST(LibraryInitTask, WithoutSettingsRunsTheStandardSequenceAndRefusesCodeFromElsewhere)
{
    PObj::CPtr<BE::COtherLibraryInitTask> task =
        PObj::CreateObject<BE::COtherLibraryInitTask>(OtherLibraryInitTaskClassName);
    CRecordingCallback callback;
    task->Execute(nullptr, &callback);
    EXPECT_EQ(callback.steps, "start autonomous end");
    EXPECT_EQ(task->GetState(), GTS_Finished);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&]() { task->Execute(nullptr, nullptr); }));

    // One path is absolute, the other climbs out with dots; both must end in the file system error
    // code.
    for (const wchar_t* outside : {L"/usr/lib/Evil.dll", L"../Evil.dll"}) {
        PObj::CPtr<BE::COtherLibraryInitTask> loading =
            PObj::CreateObject<BE::COtherLibraryInitTask>(OtherLibraryInitTaskClassName);
        loading->SetLibraryPath(outside);
        EXPECT_EQ(PObjTesting::CheckErrorOf([&]() { loading->Execute(nullptr, &callback); }), L"ERR_FILE_SYSTEM");
    }
}

}  // namespace CommandLineTests
