// The object library's self-check suite run as a user meets it: Pelmark's self-test run on a tests
// file naming "PObjSelfCheck.Suite", which starts the suite's own program in a scratch folder, and
// the report read back with xmllint.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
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

    // Runs Pelmark on a tests file holding the suite with the given extra attributes.
    PelmarkTesting::CRunResult Run(const std::string& attributes)
    {
        std::ofstream(tests) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tests>\n"
                                "  <test class=\"PObjSelfCheck.Suite\" tag=\"object library\" "
                                "dll=\"PObjSelfCheckRunner.dll\"" + attributes + "/>\n</tests>\n";
        return PelmarkTesting::RunPelmark({"-Test", tests, report, "0"}, process.Path(), 600);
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

TEST_F(PObjSelfCheckSuite, EverySelfCheckPassesAndReportsItsProgress)
{
    PelmarkTesting::CRunResult result = Run("");
    ASSERT_FALSE(result.TimedOut) << result.Errors;
    EXPECT_EQ(0, result.Status) << result.Errors;
    ASSERT_EQ(0, EngineTesting::RunTool({"xmllint", "--noout", report})) << EngineTesting::FileBytes(report);
    EXPECT_EQ("ok", Text("string(//testReport[@tag='object library']/@result)")) << EngineTesting::FileBytes(report);
    EXPECT_EQ(suiteEntries, AttributeValues(report, "//selfCheck/@name", scratch));
    EXPECT_EQ(std::vector<std::string>(suiteEntries.size(), "ok"),
              AttributeValues(report, "//selfCheck/@result", scratch));

    // The progress texts, each behind the time of day, in the order shown.
    const std::vector<std::string> texts = AttributeValues(report, "//testReport//message/@text", scratch);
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
    for (const char* expected : {"Testing objects...", "Testing CopyOnWritePtr", "&#9;DoTest from PelmObjTest shared library is disabled",
                                 "Errors testing is disabled"})
        EXPECT_NE(plain.end(), std::find(plain.begin(), plain.end(), expected)) << expected;
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ("Test successfully completed.", plain.back());
    EXPECT_EQ("Testing objects...", Text("string(//selfCheck[@name='testObject']/message[1]/@text)").substr(11));
    // The map self-check shows the texts of the hash set self-checks it runs.
    EXPECT_EQ("3", Text("count(//selfCheck[@name='testMap']/message[contains(@text, 'CHashTable')])"));
    EXPECT_EQ("Testing sort...", Text("string(//selfCheck[@name='testSort']/message[1]/@text)").substr(11));
    EXPECT_EQ("0", Text("count(//selfCheck//message[@severity!='info'])"));
    EXPECT_TRUE(WorkFoldersLeft().empty());

    // Isolation: Pelmark ran with its home, temporary and settings folders in the watched folder; the
    // suite's files, settings keys and processes stayed in the suite's own scratch folder, which is gone.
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
    const std::string resources = job.Path() + "/resources";
    std::filesystem::create_directories(resources);
    PelmarkTesting::CRunResult result = Run(" resources=\"" + resources + "\"");
    ASSERT_FALSE(result.TimedOut) << result.Errors;
    EXPECT_EQ(0, result.Status) << result.Errors;
    EXPECT_EQ("failed", Text("string(//testReport[@tag='object library']/@result)")) << EngineTesting::FileBytes(report);
    std::vector<std::string> results(suiteEntries.size(), "ok");
    const size_t object = std::find(suiteEntries.begin(), suiteEntries.end(), "testObject") - suiteEntries.begin();
    results[object] = "failed";
    for (size_t i = object + 1; i < results.size(); i++)
        results[i] = "notRun";
    EXPECT_EQ(results, AttributeValues(report, "//selfCheck/@result", scratch));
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
