/*
 * Runs test items through the executor call and compares its three traces: the returned answer,
 * the report file and the main log. One group of tests uses the in-process executor with real test
 * modules, another a scripted executor whose outcome the test chooses. The remaining ones drive
 * the callback directly, to check report periods, waiting, cancelling and the serving of events.
 * The main log is shared by the whole process and is cleared before each test.
 */
#include <dlfcn.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "Cocoa/NSApplication.h"
#include "Cocoa/NSEvent.h"
#include "Cocoa/NSWindow.h"
#include "ReportsTesting.h"
#include "Toolset/Reports/TestExecutor.h"

using namespace DebugTools;
using ReportsTesting::Attribute;
using ReportsTesting::CMainLogRecords;
using XmlTesting::Narrow;
using XmlTesting::Wide;

namespace {

// An executor whose run the test decides.
class CScriptedExecutor : public ITestExecutor {
public:
    explicit CScriptedExecutor(std::function<TTestExecuteResult(IUnitTestCallback*)> run) : run(std::move(run)) {}
    // Item and report node are ignored; the script gets only the callback, through which it can
    // wait or ask about cancelling.
    TTestExecuteResult ExecuteTest(const CTestsFile::CItem&, IUnitTestCallback* callback,
                                   XERCES_CPP_NAMESPACE::DOMElement*) override
    {
        return run(callback);
    }

private:
    std::function<TTestExecuteResult(IUnitTestCallback*)> run;
};

class TestExecutorTest : public XmlTesting::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        CMainLogRecords::Get().Clear();
    }
    void Write(const std::string& name, const std::string& text)
    {
        // The name may contain a folder, as in "more/more.xml", which has to exist before the file
        // can be written.
        std::filesystem::create_directories((folder / name).parent_path());
        XmlTesting::WriteBytes(folder / name, text);
    }
    XML::CXmlDocument Report() const
    {
        XML::CXmlDocument document;
        document.LoadFromFile(PathOf("report.xml"));
        return document;
    }
    // The class name is only a filler for the scripted executor, which ignores the item. Tests
    // that use the in-process executor set their own.
    static CTestsFile::CItem Item(const wchar_t* tag, bool optional = false)
    {
        CTestsFile::CItem item;
        item.tag = tag;
        item.className = L"ReportsTests.Scripted";
        item.optional = optional;
        return item;
    }
};

// A tests file with an include, an optional test, the test module and a report period, run as
// the application's test mode runs it: every item reported and logged.
TEST_F(TestExecutorTest, RunsEveryItemOfATestsFile)
{
    // Must be set before the file is loaded, because the include path names this variable: with
    // "more" it leads to more/more.xml.
    setenv("REPORTS_EXECUTOR_SUB", "more", 1);
    Write("main.xml",
          "<tests dll='ReportsTestModule.dll' ReportUpdatePeriod='120'>\n"
          "  <test class='ReportsTests.Counting' tag='counting' count='3'/>\n"
          "  <include path='%REPORTS_EXECUTOR_SUB%/more.xml'/>\n"
          "  <tests optional='true'><test class='ReportsTests.Failing' tag='optional failing'/></tests>\n"
          "</tests>\n");
    Write("more/more.xml",
          "<tests>\n"
          "  <test class='ReportsTests.Checking' tag='checking'/>\n"
          "  <test class='ReportsTests.Waiting' tag='waiting' resetCache='true'/>\n"
          "  <test class='ReportsTests.Missing' tag='missing'/>\n"
          "  <test class='ReportsTests.NotATest' tag='not a test'/>\n"
          "</tests>\n");
    CTestsFile file;
    file.Load(PathOf("main.xml"));

    std::vector<bool> answers;
    {
        PObjTesting::InternalErrorRecorder quiet;
        CReportWriter writer(PathOf("report.xml"));
        CTestExecutorCall call(writer);
        for (int i = 0; i < file.Count(); i++) {
            // Each item gets a fresh executor, while the call and the writer serve them all, so
            // the reports collect in one run.
            CTestInprocExecutor executor;
            answers.push_back(call.CallExecute(executor, file.Item(i)));
            writer.Flush(0);
        }
        EXPECT_FALSE(call.IsCancelled());
    }

    struct Expected {
        const char* tag;
        const char* result;
        bool answer;
        int messages;
        const char* log;
    };
    // Included items stand where the include element was, between "counting" and the optional
    // test. The last row shows that result and answer differ: an optional test is reported and
    // logged as failed, yet its answer is true.
    const Expected expected[] = {
        {"counting", "ok", true, 1, "Succeeded: counting ok\n\r\n"},
        {"checking", "failed", false, 1, "Failed: checking failed\n\r\n"},
        {"waiting", "ok", true, 0, "Succeeded: waiting ok\n\r\n"},
        {"missing", "failed_internal", false, 1, "Failed: missing failed_internal\n\r\n"},
        {"not a test", "failed_internal", false, 1, "Failed: not a test failed_internal\n\r\n"},
        {"optional failing", "failed", true, 0, "Failed: optional failing failed\n\r\n"},
    };
    const std::vector<XML::CXmlElement> reports = ReportsTesting::TestReports(Report());
    // Both sizes are asserted first, because the loop indexes the two lists by the same position.
    ASSERT_EQ(reports.size(), std::size(expected));
    ASSERT_EQ(answers.size(), std::size(expected));
    std::vector<std::string> log;
    for (size_t i = 0; i < reports.size(); i++) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.tag);
        EXPECT_EQ(Attribute(reports[i], "tag"), e.tag);
        EXPECT_EQ(Attribute(reports[i], "result"), e.result);
        EXPECT_EQ(answers[i], e.answer);
        EXPECT_NE(Attribute(reports[i], "duration"), "<none>");
        // Only the "waiting" item asks for a cache reset in the tests file; for the others the
        // attribute must be missing, not false.
        EXPECT_EQ(Attribute(reports[i], "cacheReset"), std::string(e.tag) == "waiting" ? Narrow(XmlUnicodeStr(true)) : "<none>");
        XML::CXmlElement test = reports[i].GetFirstChild();
        EXPECT_EQ(Narrow(test.GetName()), "test");
        EXPECT_EQ(test.Select(L"message").count(), e.messages);
        // Each item leaves exactly two records, its start and its outcome. The expected log is
        // collected here and compared as a whole at the end, which also fixes the order.
        log.push_back(std::string("Start: ") + e.tag + "\n\r\n");
        log.push_back(e.log);
    }
    EXPECT_EQ(Attribute(reports[0].GetFirstChild().GetFirstChild(), "text"), "count 3");
    EXPECT_EQ(Attribute(reports[1].GetFirstChild().GetFirstChild(), "severity"), "error");
    EXPECT_EQ(CMainLogRecords::Get().Records(), log);
}

// A test that ran out of time did not pass: it is logged as failed and counts only when optional.
TEST_F(TestExecutorTest, TimedOutTestIsLoggedAsFailed)
{
    for (bool optional : {false, true}) {
        CMainLogRecords::Get().Clear();
        CReportWriter writer(PathOf("report.xml"));
        CTestExecutorCall call(writer);
        // The script just answers with a timeout, so nothing really waits.
        CScriptedExecutor executor([](IUnitTestCallback*) { return ITestExecutor::TER_Timeout; });
        EXPECT_EQ(call.CallExecute(executor, Item(L"slow", optional)), optional);
        writer.Flush(0);
        EXPECT_EQ(CMainLogRecords::Get().Records(),
                  (std::vector<std::string>{"Start: slow\n\r\n", "Failed: slow timeout\n\r\n"}));
        // Both passes write to the same file, so the report of the current pass is the last one.
        EXPECT_EQ(Attribute(ReportsTesting::TestReports(Report()).back(), "result"), "timeout");
    }
}

TEST_F(TestExecutorTest, CancelFromAnotherThreadEndsTheTest)
{
    CReportWriter writer(PathOf("report.xml"));
    CTestExecutorCall call(writer);
    // The expected number is the source line that raises the error and has to follow when that
    // line moves.
    EXPECT_EQ(XmlTesting::ErrorLine("Src/TestExecutor", [&] { call.Cancel(); }), 199) << "no test in progress";

    CScriptedExecutor executor([&](IUnitTestCallback* callback) {
        // Joining the thread makes sure that the cancel has happened before the wait begins. The
        // wait asks for ten seconds and must come back within one.
        std::thread([&] { call.Cancel(); }).join();
        const auto started = std::chrono::steady_clock::now();
        callback->SleepPumpingMessages(10000);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
        EXPECT_TRUE(callback->IsCanceled());
        // The script claims success, but the cancel outweighs it: the result is "cancelled", and
        // the answer is false even though the item is optional.
        return ITestExecutor::TER_Ok;
    });
    EXPECT_FALSE(call.CallExecute(executor, Item(L"stopped", true)));
    EXPECT_TRUE(call.IsCancelled());
    writer.Flush(0);
    EXPECT_EQ(Attribute(ReportsTesting::TestReports(Report()).back(), "result"), "cancelled");
    EXPECT_EQ(CMainLogRecords::Get().Records().back(), "Cancelled: stopped\n\r\n");
}

TEST_F(TestExecutorTest, ExceptionOutOfTheExecutorIsAnInternalFailure)
{
    CReportWriter writer(PathOf("report.xml"));
    CTestExecutorCall call(writer);
    // The return type is spelled out because the body has no return statement; it would be deduced
    // as void, which the executor's function type does not accept.
    CScriptedExecutor executor([](IUnitTestCallback*) -> ITestExecutor::TTestExecuteResult {
        PObj::GenerateCheck(PObj::ERR_BAD_ARCHIVE, L"probe");
    });
    EXPECT_FALSE(call.CallExecute(executor, Item(L"thrown")));
    writer.Flush(0);
    const XML::CXmlElement report = ReportsTesting::TestReports(Report()).back();
    EXPECT_EQ(Attribute(report, "result"), "failed_internal");
    EXPECT_EQ(report.GetFirstChild().Select(L"message[@severity='error']").count(), 1);
}

// The callback flushes the report with its period, at once the first time; -1 never flushes.
TEST_F(TestExecutorTest, CallbackFlushesWithItsPeriod)
{
    struct Case {
        int period;
        int waitMilliseconds;
        bool flushed;
    };
    // A wait of zero has to flush just like a longer one, so each period is tried with both.
    const Case cases[] = {{60, 0, true}, {60, 20, true}, {-1, 0, false}, {-1, 20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        std::filesystem::remove(folder / "report.xml");
        CReportWriter writer(PathOf("report.xml"));
        CTestExecuteCallback callback(c.period, writer);
        const auto started = std::chrono::steady_clock::now();
        callback.SleepPumpingMessages(c.waitMilliseconds);
        EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(c.waitMilliseconds));
        EXPECT_EQ(std::filesystem::exists(folder / "report.xml"), c.flushed);
        // Removing the file makes a write by the next call visible. The report has not changed
        // since, so none may happen, whatever the period.
        std::filesystem::remove(folder / "report.xml");
        EXPECT_FALSE(callback.IsCanceled());
        EXPECT_FALSE(std::filesystem::exists(folder / "report.xml")) << "unchanged report";
    }
}

// Names from a tests file stay inside the resources folder: one bad name refuses the whole item
// and nothing of it is loaded.
TEST_F(TestExecutorTest, NamesOutsideTheResourcesFolderAreRefused)
{
    // Steps to a parent folder, an absolute path, both kinds of slash, a bare ".." and an empty
    // name.
    const char* badNames[] = {"../ReportsIdleModule.dll", "/tmp/x.dll", "sub/x.dll", "sub\\x.dll", "..", ""};
    for (int list = 0; list < 3; list++) {
        for (const char* bad : badNames) {
            SCOPED_TRACE(std::to_string(list) + " " + bad);
            CTestsFile::CItem item = Item(L"unsafe");
            item.className = L"ReportsTests.Counting";
            // A good module comes before the bad name. Loading the list entry by entry would
            // already have loaded it when the bad name turned up, which the last check of the loop
            // would notice.
            item.modules.Add(L"ReportsIdleModule.dll");
            // The index chooses the list that gets the bad name: 0 for modules, 1 for resources, 2
            // for profiles.
            PObj::CArray<PObj::CUnicodeString>* lists[] = {&item.modules, &item.resources, &item.profiles};
            lists[list]->Add(Wide(bad));

            XML::CXmlDocument document;
            XML::CXmlElement node = document.SetRootElement(L"test");
            CTestInprocExecutor executor;
            EXPECT_EQ(executor.ExecuteTest(item, nullptr, node.GetInterfacePtr()), ITestExecutor::TER_FailedInternal);
            XML::CXmlElement message = node.GetFirstChild();
            EXPECT_EQ(Attribute(message, "text"), "\"" + std::string(bad) + "\" is not a plain file name in the resources folder.");
            // RTLD_NOLOAD loads nothing and gives a handle only if the library is already in the
            // process, so null means that the good module was not loaded either.
            EXPECT_EQ(dlopen("libReportsIdleModule.so", RTLD_NOW | RTLD_NOLOAD), nullptr);
        }
    }
}

// A module the tests file names that is not in the resources folder (not built or not installed
// with the program) is named in one line, not told as the loader's file error.
TEST_F(TestExecutorTest, AMissingModuleIsNamed)
{
    CTestsFile::CItem item = Item(L"missing");
    item.className = L"ReportsTests.Counting";
    item.modules.Add(L"ReportsNoSuchModule.dll");
    XML::CXmlDocument document;
    XML::CXmlElement node = document.SetRootElement(L"test");
    CTestInprocExecutor executor;
    EXPECT_EQ(executor.ExecuteTest(item, nullptr, node.GetInterfacePtr()), ITestExecutor::TER_FailedInternal);
    const std::string text = Attribute(node.GetFirstChild(), "text");
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // The slash at its end requires the folder to be given as an absolute path.
    EXPECT_EQ(0u, text.rfind("The test module libReportsNoSuchModule.so is not in the program's folder /", 0)) << text;
    EXPECT_EQ(std::string::npos, text.find('\n')) << text;
    // The folder must be shown without "/./" or "/../" steps in it.
    EXPECT_EQ(std::string::npos, text.find("/.")) << text;
}

// A window that keeps the types of the events it is sent.
class CEventRecordingWindow : public NSWindow {
public:
    // Events are only recorded and not passed on to NSWindow, so they have no further effect.
    void sendEvent(NSEvent* event) override { received.push_back(event->type()); }
    std::vector<NSEventType> received;
};

// While a test waits, the events of the application reach their windows; a cancelled test no longer
// serves them.
TEST_F(TestExecutorTest, WaitingTestsServeTheEventsOfTheApplication)
{
    // A wait of zero must serve the queued events too.
    for (int wait : {0, 20}) {
        SCOPED_TRACE(wait);
        NSAutoreleasePool pool;
        NSRef<CEventRecordingWindow> window = NSMake<CEventRecordingWindow>();
        CReportWriter writer(PathOf("report.xml"));
        CTestExecuteCallback callback(-1, writer);
        // The false argument appends to the end of the queue, so the window must get the events in
        // the order in which they are posted.
        NSApp->postEvent(NSEvent::eventWithType(NSKeyDown, window), false);
        NSApp->postEvent(NSEvent::eventWithType(NSLeftMouseDown, window), false);
        callback.SleepPumpingMessages(wait);
        EXPECT_EQ((std::vector<NSEventType>{NSKeyDown, NSLeftMouseDown}), window->received);

        callback.Cancel();
        NSApp->postEvent(NSEvent::eventWithType(NSKeyUp, window), false);
        callback.SleepPumpingMessages(wait);
        // Still the two events from before the cancel: the key up was not delivered.
        EXPECT_EQ(2u, window->received.size());
        // Takes the unserved key up out of the application's queue, so it does not reach the next
        // pass or a later test.
        NSApp->discardEventsMatchingMask(NSAnyEventMask, nullptr);
    }
}

}  // namespace
