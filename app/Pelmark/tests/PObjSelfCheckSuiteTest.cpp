// The object library's self-check suite run as a user meets it: Pelmark's self-test run on a tests
// file naming "PObjSelfCheck.Suite", which starts the suite's own program in a scratch folder, and
// the report read back with xmllint.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ExportFixture.h"
#include "PelmarkTesting.h"

namespace {

// The values of one attribute over the nodes of the expression, in document order.
std::vector<std::string> AttributeValues(const std::string& file, const std::string& expression,
                                         const std::string& scratch)
{
    std::vector<std::string> values;
    const std::string text = PelmarkTesting::XPathText(file, expression, scratch);
    size_t at = 0;
    while ((at = text.find("=\"", at)) != std::string::npos) {
        const size_t end = text.find('"', at + 2);
        values.push_back(text.substr(at + 2, end - at - 2));
        at = end + 1;
    }
    return values;
}

// The self-checks the suite runs, in order.
// clang-format off
const std::vector<std::string> suiteEntries = {
    "testCustomScenarios",
    "testAlloc",
    "testArchive",
    "testArray",
    "testBitRow",
    "testBitSet",
    "testByteOrder",
    "testCharSet",
    "testCommandLine",
    "testCopyOnWritePtr",
    "testDll",
    "testDynamicPagedBitSet",
    "testFastArray",
    "testFastMemoryFile",
    "testFile",
    "testFileMapping",
    "testFileSystem",
    "testGlobalMemoryFile",
    "testIniFile",
    "testList",
    "testLock",
    "testMap",
    "testMath",
    "testMatrix",
    "testMemoryFile",
    "testMultithreading",
    "testObject",
    "testPagedBitSet",
    "testProcessTools",
    "testPtrArray",
    "testRational",
    "testRectangles",
    "testResources",
    "testRleArray",
    "testSetup",
    "testSort",
    "testString",
    "testTempFile",
    "testTextStream",
    "testTime",
    "testUnicodeSet",
    "testUnicodeString",
    "testVector",
    "testVerInfo",
    "testVirtualFileSystem",
    "testVirtualMemoryFile",
    "testErrors",
};
// clang-format on

class PObjSelfCheckSuite : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(job.Path().empty());
        ASSERT_FALSE(process.Path().empty());
        tests = job.Path() + "/tests.xml";
        report = job.Path() + "/report.xml";
        scratch = process.Path() + "/xpath.txt";
    }

    // Writes a tests file holding the suite with the given extra attributes, then the further items.
    void WriteTests(const std::string& attributes, const std::string& furtherItems = std::string())
    {
        std::ofstream(tests) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tests>\n"
                                "  <test class=\"PObjSelfCheck.Suite\" tag=\"object library\" "
                                "dll=\"PObjSelfCheckRunner.dll\"" + attributes + "/>\n" + furtherItems + "</tests>\n";
    }

    // Runs Pelmark on a tests file holding the suite with the given extra attributes; Pelmark's
    // current folder is a folder of its own inside the watched folder.
    PelmarkTesting::CRunResult Run(const std::string& attributes)
    {
        WriteTests(attributes);
        return PelmarkTesting::RunPelmark({"-Test", tests, report, "0"}, process.Path(), 600, WorkingFolder());
    }

    std::string WorkingFolder() const { return process.Path() + "/current"; }

    // The environment each suite program that Pelmark started was given (its last state seen while it
    // ran), by process id; watched until Pelmark has ended.
    static std::map<int, std::string> WatchSuitePrograms(pid_t pelmark)
    {
        std::map<int, std::string> environments;
        const std::string parent = std::to_string(pelmark);
        for (;;) {
            std::string state = EngineTesting::FileBytes("/proc/" + parent + "/stat");
            const size_t close = state.rfind(')');
            if (close == std::string::npos || close + 2 >= state.size() || state[close + 2] == 'Z')
                break;
            // The children of each of Pelmark's threads.
            std::error_code error;
            for (const auto& task : std::filesystem::directory_iterator("/proc/" + parent + "/task", error)) {
                std::istringstream children(EngineTesting::FileBytes(task.path().string() + "/children"));
                std::string pid;
                while (children >> pid) {
                    std::error_code linkError;
                    const std::string program =
                        std::filesystem::read_symlink("/proc/" + pid + "/exe", linkError).filename();
                    if (linkError || program != "PObjSelfCheckHost")
                        continue;
                    // A program that has just ended reads as an empty block: its last state stays.
                    const std::string block = EngineTesting::FileBytes("/proc/" + pid + "/environ");
                    if (!block.empty())
                        environments[std::stoi(pid)] = block;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return environments;
    }

    // The names among the variables of an environment block.
    static std::vector<std::string> VariablesOf(const std::string& block, const std::vector<std::string>& names)
    {
        std::vector<std::string> found;
        size_t start = 0;
        while (start < block.size()) {
            size_t end = block.find('\0', start);
            if (end == std::string::npos)
                end = block.size();
            const std::string entry = block.substr(start, end - start);
            for (const std::string& name : names)
                if (entry.rfind(name + "=", 0) == 0)
                    found.push_back(entry);
            start = end + 1;
        }
        return found;
    }

    std::string Text(const std::string& expression) { return PelmarkTesting::XPathText(report, expression, scratch); }

    // The suite's work folders left anywhere in the run's folders (none should be).
    std::vector<std::string> WorkFoldersLeft() const
    {
        std::vector<std::string> left;
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(process.Path(), error))
            if (entry.path().filename().string().rfind("pobjselfcheck-", 0) == 0)
                left.push_back(entry.path().string());
        return left;
    }

    // The fixed names the suite makes in its current, home and temporary folders, found anywhere in
    // the folder (none should be: they belong to the removed scratch folder).
    static std::vector<std::string> SuiteNamesLeftIn(const std::string& folder)
    {
        const std::vector<std::string> names = {"Test.txt", "from.txt", "to.txt", "TestMoveFile1.txt",
                                                "TestMoveFile2.txt", "PelmObjTestDir", "ACSD", "UUU.UUU"};
        std::vector<std::string> left;
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
            if (std::find(names.begin(), names.end(), entry.path().filename().string()) != names.end())
                left.push_back(entry.path().string());
        return left;
    }

    // Processes whose current folder lies in the folder.
    static std::vector<std::string> ProcessesIn(const std::string& folder)
    {
        std::vector<std::string> found;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
            const std::string pid = entry.path().filename().string();
            if (pid.find_first_not_of("0123456789") != std::string::npos)
                continue;
            std::error_code linkError;
            const std::string cwd = std::filesystem::read_symlink(entry.path() / "cwd", linkError).string();
            if (!linkError && cwd.rfind(folder, 0) == 0)
                found.push_back(pid + " in " + cwd);
        }
        return found;
    }

    PelmarkTesting::CTempFolder job;
    PelmarkTesting::CTempFolder process;
    std::string tests, report, scratch;
};

// The steps of the port-layer scenarios, in their order.
// clang-format off
const std::vector<std::string> customScenarioSteps = {
    "testGetLocaleInfo", "testExpandEnvironmentVariable", "testMakeDir", "testFormatMessage", "testEventLog",
    "testSleep", "testEvents", "testCreateProcess", "testMutexMultiprocess", "testAccessDirOnEmpty",
    "testMakeFullPathOnUnixPaths", "testFormat", "testHandles", "testThreads", "testSyncrinozation",
    "testMoveFileReplace", "testIsASCII", "testHeaps",
};
// clang-format on

// The suite in a few runs that can go side by side, each through the whole road with the self-checks
// it selects ("checks"): the port-layer scenarios in three runs (the thread scenarios, the
// cross-process one that waits for its forked children, the others), the other self-checks in two
// halves.
struct SuitePart {
    const char* name;
    std::vector<std::string> checks;  // a name, or a name with the steps chosen ("name/step/step")
};

std::string Joined(const std::vector<std::string>& names, const std::string& separator = ",")
{
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : separator) + name;
    return joined;
}

// The self-check a selection item names.
std::string CheckName(const std::string& item)
{
    return item.substr(0, item.find('/'));
}

std::vector<SuitePart> SuiteParts()
{
    const std::vector<std::string> threadSteps = {"testThreads", "testSyncrinozation"};
    const std::vector<std::string> processSteps = {"testCreateProcess", "testMutexMultiprocess"};
    std::vector<std::string> otherSteps;
    for (const std::string& step : customScenarioSteps)
        if (std::find(threadSteps.begin(), threadSteps.end(), step) == threadSteps.end() &&
            std::find(processSteps.begin(), processSteps.end(), step) == processSteps.end())
            otherSteps.push_back(step);
    const std::string custom = suiteEntries.front();
    const auto middle = suiteEntries.begin() + static_cast<std::ptrdiff_t>(suiteEntries.size() / 2);
    return {{"CustomScenarios", {custom + "/" + Joined(otherSteps, "/")}},
            {"CustomProcessScenarios", {custom + "/" + Joined(processSteps, "/")}},
            {"CustomThreadScenarios", {custom + "/" + Joined(threadSteps, "/")}},
            {"FirstHalf", std::vector<std::string>(suiteEntries.begin() + 1, middle)},
            {"SecondHalf", std::vector<std::string>(middle, suiteEntries.end())}};
}

class PObjSelfCheckSuitePart : public PObjSelfCheckSuite, public testing::WithParamInterface<SuitePart> {
protected:
    // The self-checks the part reports, in order.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const std::string& item : GetParam().checks)
            names.push_back(CheckName(item));
        return names;
    }
    bool Runs(const std::string& check) const
    {
        const std::vector<std::string> names = Names();
        return std::find(names.begin(), names.end(), check) != names.end();
    }
};

TEST(PObjSelfCheckSuiteParts, TogetherTheyRunEverySelfCheckAndEveryStepOnce)
{
    std::vector<std::string> all, steps;
    for (const SuitePart& part : SuiteParts())
        for (const std::string& item : part.checks) {
            if (all.empty() || all.back() != CheckName(item))
                all.push_back(CheckName(item));
            for (size_t at = item.find('/'); at != std::string::npos; at = item.find('/', at + 1))
                steps.push_back(item.substr(at + 1, item.find('/', at + 1) - at - 1));
        }
    EXPECT_EQ(suiteEntries, all);
    std::vector<std::string> expected = customScenarioSteps;
    std::sort(expected.begin(), expected.end());
    std::sort(steps.begin(), steps.end());
    EXPECT_EQ(expected, steps);
}

TEST_P(PObjSelfCheckSuitePart, EverySelfCheckPassesAndReportsItsProgress)
{
    // The suite, then a short second suite run whose program Pelmark starts after the first has
    // changed its environment: that program is given Pelmark's environment as it then stands.
    const std::vector<std::string>& checks = GetParam().checks;
    const std::string folder = PelmarkTesting::PelmarkPath().substr(0, PelmarkTesting::PelmarkPath().rfind('/'));
    WriteTests(" checks=\"" + Joined(checks) + "\"",
               "  <test class=\"PObjSelfCheck.Suite\" tag=\"environment\" dll=\"PObjSelfCheckRunner.dll\" "
               "library=\"" + folder + "/libPObjSelfCheckFailing.so\"/>\n");
    // The second program lives too briefly to be caught reliably in /proc on a busy machine: its
    // stand-in library writes down the environment it was given.
    const std::string secondEnvironment = process.Path() + "/second-environment";
    setenv("PELM_STANDIN_ENVIRONMENT_FILE", secondEnvironment.c_str(), 1);
    PelmarkTesting::CPelmarkProcess pelmark({"-Test", tests, report, "0"}, process.Path(), WorkingFolder());
    const bool launched = pelmark.Start();
    unsetenv("PELM_STANDIN_ENVIRONMENT_FILE");
    ASSERT_TRUE(launched);
    std::map<int, std::string> environments = WatchSuitePrograms(pelmark.Pid());
    PelmarkTesting::CRunResult result = pelmark.Wait(600);
    ASSERT_FALSE(result.TimedOut) << result.Errors;
    EXPECT_EQ(0, result.Status) << result.Errors;
    ASSERT_EQ(0, EngineTesting::RunTool({"xmllint", "--noout", report})) << EngineTesting::FileBytes(report);
    EXPECT_EQ("ok", Text("string(//testReport[@tag='object library']/@result)")) << EngineTesting::FileBytes(report);
    const std::string suite = "//testReport[@tag='object library']";
    // Only the selected self-checks are reported, in the suite's order.
    EXPECT_EQ(Names(), AttributeValues(report, suite + "//selfCheck/@name", scratch));
    EXPECT_EQ(std::vector<std::string>(checks.size(), "ok"),
              AttributeValues(report, suite + "//selfCheck/@result", scratch));
    // The environment the suite changed stayed in its own program: neither the suite's program nor
    // the one started after it got any of its variables from Pelmark.
    EXPECT_EQ("failed", Text("string(//testReport[@tag='environment']/@result)"));
    // The suite's program was seen while it ran, the second one wrote its own.
    EXPECT_GE(environments.size(), 1u);
    environments[0] = EngineTesting::FileBytes(secondEnvironment);
    EXPECT_FALSE(environments[0].empty());
    for (const auto& started : environments) {
        EXPECT_EQ(std::vector<std::string>(), VariablesOf(started.second, {"a", "b", "c", "ab"})) << started.first;
        EXPECT_FALSE(VariablesOf(started.second, {"HOME"}).empty()) << "an environment block was read";
    }

    // The progress texts, each behind the time of day, in the order shown.
    const std::vector<std::string> texts = AttributeValues(report, suite + "//message/@text", scratch);
    std::vector<std::string> plain;
    for (const std::string& text : texts) {
        // The file self-check shows one text through the message box itself, without the time.
        if (text.rfind("&#9;File modification time ", 0) == 0)
            continue;
        ASSERT_GE(text.size(), 11u) << text;
        EXPECT_EQ('[', text[0]) << text;
        EXPECT_EQ("] ", text.substr(9, 2)) << text;
        for (int i : {1, 2, 4, 5, 7, 8})
            EXPECT_TRUE(isdigit(static_cast<unsigned char>(text[i]))) << text;
        plain.push_back(text.substr(11));
    }
    const std::pair<const char*, const char*> shownBy[] = {
        {"testCustomScenarios", "Testing custom scenarios.."},
        {"testObject", "Testing objects..."},
        {"testCopyOnWritePtr", "Testing CopyOnWritePtr"},
        {"testObject", "&#9;DoTest from PelmObjTest shared library is disabled"},
        {"testErrors", "Errors testing is disabled"},
    };
    for (const auto& [check, expected] : shownBy) {
        if (Runs(check)) {
            EXPECT_NE(plain.end(), std::find(plain.begin(), plain.end(), expected)) << expected;
        }
    }
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ("Test successfully completed.", plain.back());
    if (Runs("testObject")) {
        EXPECT_EQ("Testing objects...", Text("string(//selfCheck[@name='testObject']/message[1]/@text)").substr(11));
    }
    // The map self-check shows the texts of the hash set self-checks it runs.
    if (Runs("testMap")) {
        EXPECT_EQ("3", Text("count(//selfCheck[@name='testMap']/message[contains(@text, 'CHashTable')])"));
    }
    if (Runs("testSort")) {
        EXPECT_EQ("Testing sort...", Text("string(//selfCheck[@name='testSort']/message[1]/@text)").substr(11));
    }
    EXPECT_EQ("0", Text("count(" + suite + "//selfCheck//message[@severity!='info'])"));
    EXPECT_TRUE(WorkFoldersLeft().empty());

    // Isolation: Pelmark ran with its current, home, temporary, settings, cache and runtime folders in
    // the watched folder; the suite's files, settings keys and processes stayed in the suite's own
    // scratch folder, which is gone.
    EXPECT_EQ(std::vector<std::string>(), SuiteNamesLeftIn(process.Path()));
    EXPECT_EQ(std::vector<std::string>(), SuiteNamesLeftIn(std::filesystem::current_path().string()));
    for (const char* store : {"/config/Pelmark/UserSettings.ini", "/config/Pelmark/MachineSettings.ini"}) {
        const std::string text = EngineTesting::FileBytes(process.Path() + store);
        for (const char* key : {"Pelm Objects Test", "Test Pelm Objects", "Zarvo\\Test]", "KeyRat", "Multithreading",
                                "ArrayString", "DWordValue"})
            EXPECT_EQ(std::string::npos, text.find(key)) << store << ": " << key;
    }
    EXPECT_EQ(std::vector<std::string>(), ProcessesIn(process.Path()));
}

INSTANTIATE_TEST_SUITE_P(Parts, PObjSelfCheckSuitePart, testing::ValuesIn(SuiteParts()),
                         [](const testing::TestParamInfo<SuitePart>& info) { return std::string(info.param.name); });

TEST_F(PObjSelfCheckSuite, BrokenExpectationsAndAnExceptionFailTheirSelfCheckAndStopTheRun)
{
    PelmarkTesting::CRunResult result = Run(" library=\"" + PelmarkTesting::PelmarkPath().substr(
                                                0, PelmarkTesting::PelmarkPath().rfind('/')) +
                                            "/libPObjSelfCheckFailing.so\"");
    ASSERT_FALSE(result.TimedOut) << result.Errors;
    EXPECT_EQ(0, result.Status) << result.Errors;
    EXPECT_EQ("failed", Text("string(//testReport[@tag='object library']/@result)")) << EngineTesting::FileBytes(report);
    EXPECT_EQ((std::vector<std::string>{"testFirst", "testBroken", "testLater"}),
              AttributeValues(report, "//selfCheck/@name", scratch));
    EXPECT_EQ((std::vector<std::string>{"ok", "failed", "notRun"}),
              AttributeValues(report, "//selfCheck/@result", scratch));
    const std::vector<std::string> broken =
        AttributeValues(report, "//selfCheck[@name='testBroken']/message[@severity='error']/@text", scratch);
    const std::vector<std::string> expected = {
        "Broken expectation in ../BrokenTest, line 41 (kind 0, code 0)",
        "Broken expectation in ../BrokenTest, line 57 (kind 1, code 2)",
        "Exception: broken archive is corrupted.",
    };
    EXPECT_EQ(expected, broken);
}

TEST_F(PObjSelfCheckSuite, AResourcesFolderWithoutTheProbeFailsTheObjectSelfCheck)
{
    // A few self-checks before and after the object self-check stand for the whole suite.
    const std::string resources = job.Path() + "/resources";
    std::filesystem::create_directories(resources);
    const std::vector<std::string> checks = {"testAlloc", "testDll", "testObject", "testPagedBitSet", "testVerInfo"};
    // In a sanitizer's build the sanitizer reports the crash first; it then aborts instead of ending
    // with a status, so that the program dies by a signal there too.
    std::vector<std::pair<std::string, std::string>> kept;
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
        const char* value = getenv(name);
        kept.emplace_back(name, value ? value : "");
        setenv(name, ((value ? std::string(value) + ":" : std::string()) + "abort_on_error=1").c_str(), 1);
    }
    PelmarkTesting::CRunResult result = Run(" resources=\"" + resources + "\" checks=\"" + Joined(checks) + "\"");
    for (const auto& [name, value] : kept)
        setenv(name.c_str(), value.c_str(), 1);
    ASSERT_FALSE(result.TimedOut) << result.Errors;
    EXPECT_EQ(0, result.Status) << result.Errors;
    EXPECT_EQ("failed", Text("string(//testReport[@tag='object library']/@result)")) << EngineTesting::FileBytes(report);
    EXPECT_EQ(checks, AttributeValues(report, "//selfCheck/@name", scratch));
    EXPECT_EQ((std::vector<std::string>{"ok", "ok", "failed", "notRun", "notRun"}),
              AttributeValues(report, "//selfCheck/@result", scratch));
    // The object library could not load the probe and said so, naming the file; the creation then gave
    // no object, which are broken expectations, and the suite's program died on the missing object:
    // the item names the self-check that was running.
    const std::string warning = Text("string(//selfCheck[@name='testObject']/message[@severity='warning']/@text)");
    EXPECT_NE(std::string::npos, warning.find(resources + "/libDelayLoadProbe.so")) << warning;
    EXPECT_NE("0", Text("count(//selfCheck[@name='testObject']/message[@severity='error'])"));
    const std::string ending = Text("string(//testReport/test/message[@severity='error'][last()]/@text)");
    EXPECT_NE(std::string::npos, ending.find("died by signal")) << ending;
    EXPECT_NE(std::string::npos, ending.find("while testObject ran")) << ending;
    EXPECT_TRUE(WorkFoldersLeft().empty());
    EXPECT_FALSE(std::filesystem::exists(resources + "/libDelayLoadProbe.so"));
}

}  // namespace
