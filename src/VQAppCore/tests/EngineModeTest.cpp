// The engine's session mode and background processes: the processor facts read from a processor
// folder, the process counts, what the background-processes manager is handed and in which order,
// the engine's image quick-load bit and the warm-up.
#include <filesystem>
#include <string>
#include <vector>

#include "AppHostTesting.h"
#include "Engine/BinaryAttributes.h"
#include "Engine/Session.h"
#include "VQAppCore/EngineMode.h"

namespace EngineModeTests {
namespace {

using AppHostTesting::CAppHostTest;
using AppHostTesting::CTestApp;

// Records what the manager is handed.
class CRecordingProcessesManager : public IBackgroundProcessesManager {
public:
    // The log is shared by all instances of the class, so a test can read it without holding the
    // manager object. Entries pile up until someone clears it, which TearDown does after each
    // test.
    static std::vector<std::string>& Calls()
    {
        static std::vector<std::string> calls;
        return calls;
    }
    void SetProcessesCount(int count) override { Calls().push_back("SetProcessesCount " + std::to_string(count)); }
    // Flag and count go into one entry: no semaphore with count -1 is logged as
    // "SetSynchronizeOptions 0 -1".
    void SetSynchronizeOptions(const CSynchronizeOptions& options) override
    {
        Calls().push_back(std::string("SetSynchronizeOptions ") + (options.UseSemaphore ? "1" : "0") + " " +
                          std::to_string(options.Count));
    }
    // Only whether the pointer is null is recorded, so a test can tell that options were passed
    // but not what they hold.
    void WarmUp(const IBatchOptions* options) override
    {
        Calls().push_back(std::string("WarmUp ") + (options ? "options" : "null"));
    }
    void EndOfRun() override { Calls().push_back("EndOfRun"); }
    // The getters answer zero or false and log nothing, so reading from the manager does not
    // disturb the expected call lists.
    int GetProcessesCount() const override { return 0; }
    CSynchronizeOptions GetSynchronizeOptions() const override { return CSynchronizeOptions(); }
    int GetMaxProcessesCount() const override { return 0; }
    bool IsWarmedUp() const override { return false; }
    void SetMaxProcessesCount(int count) override { Calls().push_back("SetMaxProcessesCount " + std::to_string(count)); }
};

// A processor folder as the system shows it: the online list and each processor's core and package.
struct CCpu {
    // Core numbers repeat between packages, so only the pair of core and package identifies a
    // physical core.
    int core;
    int package;
};

class EngineModeTest : public CAppHostTest {
protected:
    // The processor folder, the call log and the debug bits are process-wide and would carry over
    // into the next test if they were not reset here.
    void TearDown() override
    {
        SetCpuInformationFolder(PObj::CUnicodeString());
        CRecordingProcessesManager::Calls().clear();
        CPelmDebugSupport& debug = CPelmDebugSupport::GetInstance();
        // Each option bit that a test turns on through Tech must be listed here, or it stays on
        // for the tests that follow.
        for (uint32_t bit : {CPelmDebugSupport::TO_UseWarmUp, CPelmDebugSupport::TO_DisableParallelOperations,
                             CPelmDebugSupport::TO_UseSemaphoreInParallelProcessing, CPelmDebugSupport::TO_ImageQuickLoad})
            debug.GetTechOptions()->SetAttribute(bit, false);
        CAppHostTest::TearDown();
    }
    // Writes the processor folder and answers its path.
    std::string CpuFolder(const std::string& name, const std::string& online, const std::vector<CCpu>& cpus)
    {
        const std::string root = folder + "/" + name;
        std::filesystem::create_directories(root);
        // Linux ends these files with a newline, so the reader has to cope with one here too.
        SettingsTesting::WriteFile(root + "/online", online + "\n");
        for (size_t i = 0; i < cpus.size(); i++) {
            const std::string topology = root + "/cpu" + std::to_string(i) + "/topology";
            std::filesystem::create_directories(topology);
            SettingsTesting::WriteFile(topology + "/core_id", std::to_string(cpus[i].core) + "\n");
            SettingsTesting::WriteFile(topology + "/physical_package_id", std::to_string(cpus[i].package) + "\n");
        }
        return root;
    }
    void Tech(uint32_t bit, bool on) { CPelmDebugSupport::GetInstance().GetTechOptions()->SetAttribute(bit, on); }
};

TEST_F(EngineModeTest, TheProcessorFactsComeFromTheProcessorFolder)
{
    struct Case {
        const char* name;
        std::string online;
        std::vector<CCpu> cpus;
        int logical, cores;
        bool hyperThreading;
    };
    // In "smt" the eight entries form four different core and package pairs: 8 logical, 4 cores,
    // and more logical processors than cores means hyper-threading. In "offline" the list names
    // processors 0, 1 and 3, with cores 0, 1 and 2, giving 3 and 3. Counting processor 2 as well
    // would give 4 logical on 3 cores and wrongly report hyper-threading.
    const std::vector<Case> cases = {
        {"one", "0", {{0, 0}}, 1, 1, false},
        {"two", "0-1", {{0, 0}, {1, 0}}, 2, 2, false},
        // Two logical processors on each of four cores.
        {"smt", "0-7", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 0}, {1, 0}, {2, 0}, {3, 0}}, 8, 4, true},
        // Equal core numbers on two packages are different cores.
        {"packages", "0-3", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, 4, 4, false},
        // Processor 2 is offline: only the listed ones count.
        {"offline", "0-1,3", {{0, 0}, {1, 0}, {2, 0}, {2, 0}}, 3, 3, false},
    };
    for (const Case& c : cases) {
        int logical = 0, cores = 0;
        // Starts as true so that the rows expecting false prove that the function writes its
        // result.
        bool hyperThreading = true;
        detectCpuInFolder(SettingsTesting::Wide(CpuFolder(c.name, c.online, c.cpus)), logical, cores, hyperThreading);
        EXPECT_EQ(logical, c.logical) << c.name;
        EXPECT_EQ(cores, c.cores) << c.name;
        EXPECT_EQ(hyperThreading, c.hyperThreading) << c.name;
    }
    // A folder that says nothing, or nonsense: the online count of the system for both.
    int logical = 0, cores = 0;
    bool hyperThreading = true;
    std::filesystem::create_directories(folder + "/empty");
    detectCpuInFolder(SettingsTesting::Wide(folder + "/empty"), logical, cores, hyperThreading);
    // The number depends on the machine running the test, so only a lower bound and the equality
    // of both counts can be checked.
    EXPECT_GE(logical, 1);
    EXPECT_EQ(cores, logical);
    EXPECT_FALSE(hyperThreading);
    // The range starts with a valid number but has no numeric end, and there are no cpuN
    // directories to count instead.
    const std::string bad = CpuFolder("bad", "0-x", {});
    detectCpuInFolder(SettingsTesting::Wide(bad), logical, cores, hyperThreading);
    EXPECT_EQ(cores, logical);
    // The system's own folder gives sensible facts.
    detectCpu(logical, cores, hyperThreading);
    EXPECT_GE(cores, 1);
    // Each core carries at least one logical processor, so the cores can never outnumber them.
    EXPECT_LE(cores, logical);
}

TEST_F(EngineModeTest, TheProcessCountFollowsTheCoresAndTheDebugLimit)
{
    struct Case {
        int cores, limit, expected;
    };
    // The largest int stands for no limit. One and two cores give as many processes, three cores
    // give two, and from four on the count stays at three. The limit can only lower that, and the
    // result never drops below one, even for zero cores or a limit of -5.
    const std::vector<Case> cases = {
        {1, 2147483647, 1}, {2, 2147483647, 2}, {4, 2147483647, 3}, {16, 2147483647, 3}, {3, 2147483647, 2},
        {0, 2147483647, 1}, {16, 2, 2}, {16, 1, 1}, {16, 0, 1}, {16, -5, 1}, {2, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BackgroundProcessesForCores(c.cores, c.limit), c.expected) << c.cores << " cores, limit " << c.limit;

    // Without a window the main thread's core reads too, within the cores and the debug limit.
    struct ReadersCase {
        int cores, limit;
        bool windowless;
        int expected;
    };
    // With a window, four cores give three as above. Without one, all cores count up to four: 3
    // gives 3 and 16 gives 4. The debug limit then cuts this (16 cores, limit 2: 2), again with
    // one as the minimum.
    const std::vector<ReadersCase> readers = {
        {4, 2147483647, false, 3}, {4, 2147483647, true, 4}, {16, 2147483647, true, 4}, {3, 2147483647, true, 3},
        {2, 2147483647, true, 2},  {1, 2147483647, true, 1}, {0, 2147483647, true, 1},  {16, 2, true, 2},
        {16, 3, true, 3},          {16, 0, true, 1},
    };
    for (const ReadersCase& c : readers)
        EXPECT_EQ(ReadersForCores(c.cores, c.limit, c.windowless), c.expected)
            << c.cores << " cores, limit " << c.limit << (c.windowless ? ", no window" : "");

    // The application counts the cores of the processor folder.
    CTestApp& application = Make(L"Pelmark");
    // A single processor is listed as "0", several as a range such as "0-3". All have different
    // core numbers on package 0, so cores and logical processors are equal.
    for (int coresCount : {1, 2, 4, 16}) {
        std::vector<CCpu> cpus;
        for (int i = 0; i < coresCount; i++)
            cpus.push_back({i, 0});
        const std::string root =
            CpuFolder("cores" + std::to_string(coresCount), coresCount == 1 ? "0" : "0-" + std::to_string(coresCount - 1), cpus);
        // The folder changes while the same application lives on, so the count has to follow the
        // current folder and not the one seen first.
        SetCpuInformationFolder(SettingsTesting::Wide(root));
        EXPECT_EQ(application.getBackgroundProcessorsCount(), BackgroundProcessesForCores(coresCount, 2147483647))
            << coresCount;
    }
}

TEST_F(EngineModeTest, TheManagerGetsTheCountTheSynchronisationAndTheCountAgain)
{
    // Registered before the application is made, so that the recording class is in place when the
    // manager is asked for by this name.
    PObj::CClassRegistrar<CRecordingProcessesManager> recording(L"Engine.BackgroundProcessesManager");
    SetCpuInformationFolder(SettingsTesting::Wide(CpuFolder("four", "0-3", {{0, 0}, {1, 0}, {2, 0}, {3, 0}})));
    CTestApp& application = Make(L"Pelmark");
    application.initEngineMode();
    // Four cores give three processes. Comparing the whole list checks the order and also that
    // nothing else was called, including while the application was being made.
    EXPECT_EQ(CRecordingProcessesManager::Calls(),
              (std::vector<std::string>{"SetProcessesCount 3", "SetSynchronizeOptions 0 -1", "SetMaxProcessesCount 3"}));

    // Without clearing, index 1 below would still be the entry of the first run.
    CRecordingProcessesManager::Calls().clear();
    Tech(CPelmDebugSupport::TO_UseSemaphoreInParallelProcessing, true);
    application.initEngineMode();
    EXPECT_EQ(CRecordingProcessesManager::Calls()[1], "SetSynchronizeOptions 1 -1");

    // A run without a window reads on all four cores.
    CRecordingProcessesManager::Calls().clear();
    // The semaphore bit is still on from the step above, which is why the expected list has "1 -1"
    // and not "0 -1".
    application.SetWithoutUI(true);
    application.initEngineMode();
    application.SetWithoutUI(false);
    EXPECT_EQ(CRecordingProcessesManager::Calls(),
              (std::vector<std::string>{"SetProcessesCount 4", "SetSynchronizeOptions 1 -1", "SetMaxProcessesCount 4"}));
}

TEST_F(EngineModeTest, ImageQuickLoadClearsTheEnginesBit)
{
    CTestApp& application = Make(L"Pelmark");
    PObj::CPtr<IDebugEngineSupport> support = PObj::CreateObject<IDebugEngineSupport>(L"Engine.DebugEngineSupportClass");
    // The attributes belong to a second interface of the same object, hence the cast. The
    // assertion stops the test before a null pointer is used.
    IBinaryAttributes* attributes = dynamic_cast<IBinaryAttributes*>(support.Ptr());
    ASSERT_NE(attributes, nullptr);
    Tech(CPelmDebugSupport::TO_ImageQuickLoad, true);
    application.initEngineMode();
    // The sense is inverted: quick load on clears 0x800, quick load off sets it. Both directions
    // are checked, because a bit that was never set would pass the first check alone.
    EXPECT_FALSE(attributes->HasAttribute(0x800));
    Tech(CPelmDebugSupport::TO_ImageQuickLoad, false);
    application.initEngineMode();
    EXPECT_TRUE(attributes->HasAttribute(0x800));
}

TEST_F(EngineModeTest, TheWarmUpRunsOnlyWhenAskedAndParallelOperationsAreOn)
{
    PObj::CClassRegistrar<CRecordingProcessesManager> recording(L"Engine.BackgroundProcessesManager");
    struct Case {
        bool warmUp, disabled, expected;
    };
    // All four combinations of the two bits: disabling parallel operations wins over the warm-up
    // request.
    for (const Case& c : std::vector<Case>{{false, false, false}, {true, true, false}, {false, true, false}, {true, false, true}}) {
        Start(L"Pelmark");
        // Cleared after the start, so that only calls made by WarmUpBackground are left to
        // compare.
        CRecordingProcessesManager::Calls().clear();
        Tech(CPelmDebugSupport::TO_UseWarmUp, c.warmUp);
        Tech(CPelmDebugSupport::TO_DisableParallelOperations, c.disabled);
        app->WarmUpBackground();
        if (c.expected)
            EXPECT_EQ(CRecordingProcessesManager::Calls(), std::vector<std::string>{"WarmUp options"});
        else
            EXPECT_TRUE(CRecordingProcessesManager::Calls().empty()) << c.warmUp << c.disabled;
        // Each row gets an application of its own, so it is stopped before the next Start.
        Stop();
    }
}

}  // namespace
}  // namespace EngineModeTests
