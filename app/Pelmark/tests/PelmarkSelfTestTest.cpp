// Pelmark run as a process on the two starts that end by themselves: the self-test run
// ("-Test tests.xml report.xml 0"), which runs a real tests file through the core's test executors
// and writes the report, and a start switched off by the user default "stopAfterStart".
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "ExportFixture.h"
#include "PelmarkTesting.h"

namespace {

// The user defaults of a process run in 'home' (the folders CPelmarkProcess gives it): an XML
// property list with the given entries ("<key>...</key><true/>...").
std::string WriteUserDefaults(const std::string& home, const std::string& entries)
{
    const std::string folder = home + "/config/Pelmark";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/com.zarvo.Pelmark.plist";
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                           "<plist version=\"1.0\">\n<dict>\n"
                        << entries << "\n</dict>\n</plist>\n";
    return path;
}

// The files of a folder tree whose name is 'name', or every file when 'name' is empty.
std::vector<std::string> FilesNamed(const std::string& folder, const std::string& name)
{
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
        if (entry.is_regular_file(error) && (name.empty() || entry.path().filename() == name))
            found.push_back(entry.path().string());
    std::sort(found.begin(), found.end());
    return found;
}

// The files the run in 'home' left in its folders (what the test keeps of its output aside).
std::vector<std::string> FilesOfTheRun(const std::string& home)
{
    std::vector<std::string> files;
    for (const std::string& file : FilesNamed(home, ""))
        if (file != home + "/stderr.txt" && file != home + "/stdout.txt")
            files.push_back(file);
    return files;
}

// The main log's text: wide characters of four bytes; the ASCII characters suffice here.
std::string LogText(const std::string& path)
{
    const std::string bytes = EngineTesting::FileBytes(path);
    std::string text;
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
        const unsigned code = static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                              static_cast<unsigned char>(bytes[i + 2]) << 16 | static_cast<unsigned char>(bytes[i + 3]) << 24;
        if (code > 0 && code < 0x80)
            text += static_cast<char>(code);
    }
    return text;
}

// The lines of the host's own ("Pelmark: ...").
std::vector<std::string> HostReasons(const std::string& errors)
{
    std::vector<std::string> reasons;
    for (const std::string& line : PelmarkTesting::HostLines(errors))
        if (line.rfind("Pelmark: ", 0) == 0)
            reasons.push_back(line);
    return reasons;
}

// The processes that still run with the given environment entry (this user's processes: others
// cannot be read and do not count).
std::vector<std::string> ProcessesWith(const std::string& entry)
{
    std::vector<std::string> found;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr)
        return found;
    while (dirent* item = ::readdir(proc)) {
        const std::string pid = item->d_name;
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string environment = EngineTesting::FileBytes("/proc/" + pid + "/environ");
        size_t start = 0;
        while (start < environment.size()) {
            size_t end = environment.find('\0', start);
            if (end == std::string::npos)
                end = environment.size();
            if (environment.compare(start, end - start, entry) == 0) {
                found.push_back(pid);
                break;
            }
            start = end + 1;
        }
    }
    ::closedir(proc);
    return found;
}

// The processes of the run in 'home' once they have had a moment to end.
std::vector<std::string> ProcessesLeftBy(const std::string& home)
{
    const std::string entry = "TMPDIR=" + home + "/tmp";
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<std::string> left = ProcessesWith(entry);
    while (!left.empty() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        left = ProcessesWith(entry);
    }
    return left;
}

// A scenario test of the task automation: opens the images of a folder, reads them and exports
// their text into one file.
std::string ScenarioTest(const std::string& tag, const std::string& images, const std::string& outputFolder)
{
    return "  <test class=\"AutoTasks.ScenarioTest\" tag=\"" + tag + "\">\n"
           "    <taScenario>\n"
           "      <openImages><taSettings forceAsPhoto=\"0\"><folder path=\"" + images +
           "\" processSubfolders=\"0\"/></taSettings></openImages>\n"
           "      <recognize><taSettings inParallel=\"1\" mode=\"0\"/></recognize>\n"
           "      <export><taSettings exportFormat=\"text\" fileExportMode=\"singleFile\" filePath=\"" + outputFolder +
           "\" fileName=\"pages.txt\" needCreateTimeStampFolder=\"0\" openAfterExport=\"0\"/></export>\n"
           "    </taScenario>\n"
           "  </test>\n";
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A job folder: one page of English text, a folder with a torn image, an output folder.
class PelmarkSelfTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(job.Path().empty());
        ASSERT_FALSE(process.Path().empty());
        images = job.Path() + "/images";
        torn = job.Path() + "/torn";
        out = job.Path() + "/out";
        for (const std::string& folder : {images, torn, out})
            std::filesystem::create_directories(folder);
        words = PelmarkTesting::WriteTextPage(images + "/page.png", 21);
        ASSERT_FALSE(words.empty());
        WriteFile(torn + "/torn.png", "not an image at all");
        tests = job.Path() + "/tests.xml";
        report = job.Path() + "/report.xml";
    }

    PelmarkTesting::CTempFolder job;
    PelmarkTesting::CTempFolder process;
    std::string images, torn, out, tests, report;
    std::vector<std::string> words;
};

TEST_F(PelmarkSelfTest, RunsTheTestsFileWritesTheReportAndLeavesNothingElse)
{
    WriteFile(tests, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tests>\n" + ScenarioTest("reads a page", images, out) +
                         // Opening a torn image is an error of the scenario: the test fails.
                         "  <test class=\"AutoTasks.ScenarioTest\" tag=\"torn image\"><taScenario><openImages>"
                         "<taSettings forceAsPhoto=\"0\"><folder path=\"" + torn + "\" processSubfolders=\"0\"/>"
                         "</taSettings></openImages></taScenario></test>\n" +
                         "  <group><test class=\"Pelmark.NoSuchTest\" tag=\"no such class\"/></group>\n</tests>\n");
    // The main log shows what the run did.
    WriteUserDefaults(process.Path(), "<key>EnableLogs</key><true/>");
    PelmarkTesting::CRunResult result =
        PelmarkTesting::RunPelmark({"-Test", tests, report, "0"}, process.Path(), 240);
    ASSERT_FALSE(result.TimedOut) << result.Errors;
    // Failed tests are results in the report: the run itself succeeded.
    EXPECT_EQ(0, result.Status) << result.Errors;
    EXPECT_TRUE(HostReasons(result.Errors).empty()) << result.Errors;

    // The report: well-formed to another reader, one run, every test with its result.
    const std::string scratch = process.Path() + "/xpath.txt";
    ASSERT_EQ(0, EngineTesting::RunTool({"xmllint", "--noout", report})) << EngineTesting::FileBytes(report);
    EXPECT_EQ("1", PelmarkTesting::XPathText(report, "count(/reports/report)", scratch));
    EXPECT_EQ("3", PelmarkTesting::XPathText(report, "count(/reports/report/testReport)", scratch));
    EXPECT_EQ("ok", PelmarkTesting::XPathText(report, "string(//testReport[@tag='reads a page']/@result)", scratch));
    EXPECT_EQ("failed", PelmarkTesting::XPathText(report, "string(//testReport[@tag='torn image']/@result)", scratch));
    EXPECT_EQ("failed_internal", PelmarkTesting::XPathText(report, "string(//testReport[@tag='no such class']/@result)", scratch));
    EXPECT_EQ("AutoTasks.ScenarioTest", PelmarkTesting::XPathText(report, "string(//testReport[@tag='torn image']/@class)", scratch));
    EXPECT_EQ("The scenario test found errors.",
              PelmarkTesting::XPathText(report, "string(//testReport[@tag='torn image']/test/message/@text)", scratch));
    EXPECT_EQ("3", PelmarkTesting::XPathText(report, "count(//testReport[@tag='reads a page']//operation)", scratch));
    EXPECT_NE("", PelmarkTesting::XPathText(report, "string(//testReport[@tag='reads a page']//batchStatistic/@symbols)", scratch));

    // The first test read the page and exported its text.
    const std::string text = EngineTesting::FileBytes(out + "/pages.txt");
    for (const std::string& word : {words.front(), words[words.size() / 2], words.back()})
        EXPECT_NE(std::string::npos, text.find(word)) << word << "\n" << text;

    // The main log: the start, every test with its outcome, the shut-down.
    const std::vector<std::string> logs = FilesNamed(process.Path(), "Pelmark.log");
    ASSERT_EQ(1u, logs.size());
    const std::string log = LogText(logs[0]);
    std::vector<size_t> at;
    for (const char* line : {"<< CPelmApp::InitInstance complete", "Start: reads a page", "Succeeded: reads a page ok",
                             "Start: torn image", "Failed: torn image failed", "Start: no such class",
                             "Failed: no such class failed_internal", ">> CPelmApp::ExitInstance..."}) {
        at.push_back(log.find(line));
        EXPECT_NE(std::string::npos, at.back()) << line << "\n" << log;
    }
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << log;

    // Nothing but the report and the first test's export in the job's folders.
    std::vector<std::string> files = FilesNamed(job.Path(), "");
    const std::vector<std::string> expected = {images + "/page.png", out + "/pages.txt", report, tests, torn + "/torn.png"};
    EXPECT_EQ(expected, files);
    // No document opened, and the scenario tests' own document folders, named in the report, went
    // with the run.
    EXPECT_EQ("2", PelmarkTesting::XPathText(report, "count(//CScenarioTest.Report[@testBatch])", scratch));
    EXPECT_EQ(std::vector<std::string>(), FilesNamed(process.Path(), "engine.xml"));
    // And no process of the run is left.
    EXPECT_TRUE(ProcessesLeftBy(process.Path()).empty());
}

// Ctrl-C during a self-test run: the test in progress ends, no further test starts, the run
// ends with the signal's status and leaves no scenario test's folder behind.
TEST_F(PelmarkSelfTest, CtrlCStopsASelfTestRunAtTheNextTest)
{
    std::string items;
    const int count = 6;
    for (int i = 0; i < count; i++)
        items += ScenarioTest("reading " + std::to_string(i), images, out);
    WriteFile(tests, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tests>\n" + items + "</tests>\n");
    PelmarkTesting::CPelmarkProcess run({"-Test", tests, report, "0"}, process.Path());
    ASSERT_TRUE(run.Start());
    // Interrupted once the first test has exported its text.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!std::filesystem::exists(out + "/pages.txt") && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(std::filesystem::exists(out + "/pages.txt"));
    run.Signal(SIGINT);
    PelmarkTesting::CRunResult result = run.Wait(120);
    ASSERT_FALSE(result.TimedOut) << result.Errors;
    EXPECT_EQ(128 + SIGINT, result.Status) << result.Errors;
    EXPECT_NE(std::string::npos, result.Errors.find("interrupted; stopping")) << result.Errors;
    // The first test and at most the one under way are in the report.
    const std::string scratch = process.Path() + "/xpath.txt";
    const std::string reported = PelmarkTesting::XPathText(report, "count(/reports/report/testReport)", scratch);
    EXPECT_TRUE(reported == "1" || reported == "2") << reported;
    EXPECT_EQ(std::vector<std::string>(), FilesNamed(process.Path(), "engine.xml"));
    EXPECT_TRUE(ProcessesLeftBy(process.Path()).empty());
}

// A self-test run that cannot be done ends with one line naming the problem and a non-zero status.
// Those the host sees before the start end before any test ran (the tests file would export a
// file); the others end once the core has met them.
TEST_F(PelmarkSelfTest, ARunThatCannotBeDoneEndsWithOneLine)
{
    WriteFile(tests, "<tests>\n" + ScenarioTest("reads a page", images, out) + "</tests>\n");
    WriteFile(job.Path() + "/broken.xml", "<tests><test class=\"AutoTasks.ScenarioTest\"");
    WriteFile(job.Path() + "/include.xml", "<tests><include path=\"nowhere.xml\"/></tests>");
    WriteFile(job.Path() + "/empty.xml", "<tests/>");
    WriteFile(job.Path() + "/not a report.xml", "this is no XML");
    std::filesystem::create_directories(job.Path() + "/a folder");

    struct CCase {
        const char* name;
        std::vector<std::string> arguments;  // "$JOB" stands for the job's folder
        int status;
        const char* reason;
    };
    const std::vector<CCase> cases = {
        {"missing tests file", {"-Test", "$JOB/nothing.xml", "$JOB/report.xml", "0"}, 2,
         "the tests file \"$JOB/nothing.xml\" does not exist"},
        {"no report named", {"-Test", "$JOB/tests.xml"}, 2, "-Test needs a tests file and a report file"},
        {"report folder missing", {"-Test", "$JOB/tests.xml", "$JOB/none/report.xml", "0"}, 2,
         "the report folder \"$JOB/none\" does not exist"},
        {"report is a folder", {"-Test", "$JOB/tests.xml", "$JOB/a folder", "0"}, 2,
         "the report file \"$JOB/a folder\" is a folder"},
        {"broken tests file", {"-Test", "$JOB/broken.xml", "$JOB/report.xml", "0"}, 1,
         "the self-test run failed: XML parsing failed"},
        {"included file missing", {"-Test", "$JOB/include.xml", "$JOB/report.xml", "0"}, 1,
         "the self-test run failed: $JOB/nowhere.xml"},
        {"report file not a report", {"-Test", "$JOB/empty.xml", "$JOB/not a report.xml", "0"}, 1,
         "the report \"$JOB/not a report.xml\" was not written"},
    };
    const std::vector<std::string> before = FilesNamed(job.Path(), "");
    for (const CCase& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        std::string reason = c.reason;
        for (size_t at; (at = reason.find("$JOB")) != std::string::npos;)
            reason.replace(at, 4, job.Path());
        for (std::string& argument : arguments)
            if (argument.rfind("$JOB", 0) == 0)
                argument = job.Path() + argument.substr(4);
        PelmarkTesting::CTempFolder home;
        PelmarkTesting::CRunResult result = PelmarkTesting::RunPelmark(arguments, home.Path(), 120);
        ASSERT_FALSE(result.TimedOut) << c.name;
        EXPECT_EQ(c.status, result.Status) << c.name << "\n" << result.Errors;
        const std::vector<std::string> reasons = HostReasons(result.Errors);
        ASSERT_EQ(1u, reasons.size()) << c.name << "\n" << result.Errors;
        EXPECT_NE(std::string::npos, reasons[0].find(reason)) << c.name << "\n" << reasons[0];
        // Nothing written: no report, no export, the files as they were.
        EXPECT_EQ(before, FilesNamed(job.Path(), "")) << c.name;
        EXPECT_EQ("this is no XML", EngineTesting::FileBytes(job.Path() + "/not a report.xml")) << c.name;
    }
}

// "stopAfterStart" switches the start off: the application answers at once and starts nothing, so
// the run ends at once; a plain start is done, a job asked for was not.
TEST_F(PelmarkSelfTest, AStartSwitchedOffInTheUserDefaultsStartsNothingAndEndsAtOnce)
{
    WriteFile(tests, "<tests>\n" + ScenarioTest("reads a page", images, out) + "</tests>\n");
    struct CCase {
        const char* name;
        std::vector<std::string> arguments;
        const char* value;  // how the user default is written
        int status;
        const char* reason;
    };
    const std::vector<CCase> cases = {
        {"plain start", {}, "<true/>", 0, "Pelmark: the start is switched off by the user default \"stopAfterStart\""},
        {"self-test run", {"-Test", tests, report, "0"}, "<true/>", 1,
         "Pelmark: nothing was done: the start is switched off by the user default \"stopAfterStart\""},
        {"processing run", {"-file", images + "/page.png", "-out", out + "/page.txt"}, "<string>YES</string>", 1,
         "Pelmark: nothing was done: the start is switched off by the user default \"stopAfterStart\""},
    };
    for (const CCase& c : cases) {
        PelmarkTesting::CTempFolder home;
        const std::string defaults = WriteUserDefaults(
            home.Path(), std::string("<key>stopAfterStart</key>") + c.value + "<key>EnableLogs</key><true/>");
        const std::string defaultsBefore = EngineTesting::FileBytes(defaults);
        const auto started = std::chrono::steady_clock::now();
        // Without the switch a plain start would wait for Ctrl-C: the limit catches a run that waits.
        PelmarkTesting::CRunResult result = PelmarkTesting::RunPelmark(c.arguments, home.Path(), 30);
        ASSERT_FALSE(result.TimedOut) << c.name << "\n" << result.Errors;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15)) << c.name;
        EXPECT_EQ(c.status, result.Status) << c.name << "\n" << result.Errors;
        EXPECT_EQ(std::vector<std::string>{c.reason}, HostReasons(result.Errors)) << c.name << "\n" << result.Errors;
        EXPECT_EQ(std::string::npos, result.Errors.find("Current language set to")) << c.name << ": the core started";
        // Nothing of the start ran: no log, no settings, no temporary folder; the defaults as they were.
        EXPECT_EQ(std::vector<std::string>{defaults}, FilesOfTheRun(home.Path())) << c.name;
        EXPECT_TRUE(PelmarkTesting::FilesIn(home.Path() + "/tmp").empty()) << c.name;
        EXPECT_EQ(defaultsBefore, EngineTesting::FileBytes(defaults)) << c.name;
        // No report, no output.
        EXPECT_FALSE(std::filesystem::exists(report)) << c.name;
        EXPECT_TRUE(PelmarkTesting::FilesIn(out).empty()) << c.name;
        EXPECT_TRUE(ProcessesLeftBy(home.Path()).empty()) << c.name;
    }
}

}  // namespace
