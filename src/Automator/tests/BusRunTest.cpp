// Runs of the export action against the scripted application on a private session bus, through
// the real handler module: the order of the commands, and the error paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "ActionTesting.h"
#include "Cocoa/NSClock.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSUserDefaults.h"
#include "MacResKit/MacResKit.h"

using namespace ActionTesting;

namespace {

// What a run left behind, in plain values. A null result and an empty list both leave the output
// empty, so returnedNothing tells them apart: the tests expect null after a cancel and an empty
// list after other failures.
struct RunResult {
    std::vector<std::string> output;
    std::string message;
    bool returnedNothing = false;
};

}  // namespace

class BusRun : public ::testing::Test {
protected:
    // The application is one object for the whole process, so calls and files left by an earlier
    // test are cleared first. Each NewFolder call makes another folder, so the two pages do not
    // lie side by side.
    void SetUp() override
    {
        application = &Application();
        application->clearCalls();
        out = NewFolder("bus-out");
        application->clearOutputFolder();
        input = {NewFolder("pages") + "/page1.png", NewFolder("pages") + "/page2.png"};
        for (const std::string& path : input)
            WriteFile(path, "page");
    }

    // Makes an action, runs it over the input files and turns its result into plain strings. With
    // merging the export is named "book"; without it the name is empty, so the files keep the
    // names the application gives them.
    RunResult Run(const ScriptedPelmarkScript& script, bool merge = true, bool awake = false)
    {
        auto action = NewAction({{"AVQKeySavePath", NSStr(out)},
                                 {"AVQKeySaveFileName", NSStr(merge ? "book" : "")},
                                 {"AVQMergeFiles", NSNumber::numberWithBool(merge)}});
        if (awake)
            action->awakeFromBundle();  // the block is built and the notifications heard
        // The script is set and the calls are cleared after the action is made, so whatever the
        // preparation asks of the application does not count as part of the run.
        application->setScript(script);
        application->clearCalls();
        auto items = NSMutableArray::array();
        for (const std::string& path : input)
            items->addObject(NSStr(path).get());
        NSRef<NSDictionary> error;
        NSRef<NSObject> output = action->runWithInput(items.get(), nullptr, &error);
        // The path is kept because the action is gone after this method, and the tests check that
        // the list file was deleted.
        listFile = action->eventFile();
        RunResult result;
        result.returnedNothing = !output;
        // The cast of a null result is null as well, so a cancelled run leaves the output list
        // empty.
        if (auto* paths = dynamic_cast<NSArray*>(output.get()))
            for (NSUInteger i = 0; i < paths->count(); ++i)
                result.output.push_back(paths->objectAtIndex(i)->description()->utf8());
        if (error)
            result.message = error->objectForKey(NSStr("OSAScriptErrorMessage").get())->description()->utf8();
        return result;
    }

    size_t Count(const std::string& method) const
    {
        const auto calls = application->calls();
        return size_t(std::count(calls.begin(), calls.end(), method));
    }

    ScriptedPelmark* application = nullptr;
    std::string out;
    std::vector<std::string> input;
    std::string listFile;
};

namespace {

// Folds neighbouring equal calls into one, since how often a call is repeated while waiting may
// vary. For example Open, Open, Open, IsDocumentBusy becomes Open, IsDocumentBusy; a later
// IsDocumentBusy after another call stays.
std::vector<std::string> WithoutRepeats(const std::vector<std::string>& calls)
{
    std::vector<std::string> result;
    for (const std::string& call : calls)
        if (result.empty() || result.back() != call)
            result.push_back(call);
    return result;
}

}  // namespace

// The full successful run. The sequence is compared without repeats and the number of opens
// separately, because folding hides it.
TEST_F(BusRun, CommandsComeInTheirOrderAndTheFilesAreCollected)
{
    VirtualClock clock;
    ScriptedPelmarkScript script;
    // Two busy answers after the files are opened account for the two GetDocumentProgress calls in
    // the expected list; the third answer lets ExportTo follow.
    script.busyAnswers = 2;
    script.outputs = {{"book.docx", "exported"}};
    // Taken before the run, because the run changes the setting and has to put it back at its end.
    const bool autoRecognizeBefore = application->autoRecognize();
    const RunResult result = Run(script);
    EXPECT_EQ(result.message, "");
    EXPECT_EQ(result.output, std::vector<std::string>{out + "/book.docx"});
    EXPECT_EQ(ReadFile(out + "/book.docx"), "exported");
    const std::vector<std::string> expected = {
        "AutoRecognize", "IsPelmarkControllerActive", "IsDocumentBusy", "NewDocument", "Open", "IsDocumentBusy",
        "GetDocumentProgress", "IsDocumentBusy", "GetDocumentProgress", "IsDocumentBusy", "ExportTo", "IsDocumentBusy",
        "GetOutputDir", "IsDocumentBusy", "CloseDocument", "AutoRecognize"};
    // The progress is asked for while ExportTo waits for its answer, as often as the answer takes.
    std::vector<std::string> calls = application->calls();
    const auto exportCall = std::find(calls.begin(), calls.end(), "ExportTo");
    ASSERT_NE(exportCall, calls.end());
    // Drops the run of progress calls directly behind ExportTo. If another call follows at once,
    // the range is empty and nothing is erased.
    calls.erase(exportCall + 1, std::find_if(exportCall + 1, calls.end(), [](const std::string& call) { return call != "GetDocumentProgress"; }));
    EXPECT_EQ(WithoutRepeats(calls), expected);
    EXPECT_EQ(Count("Open"), 3u) << "the list, then each input file";
    const std::vector<std::string> opened = application->openedFiles();
    // The elements are read by index below, so a wrong size must stop the test here.
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], listFile);
    EXPECT_EQ(std::vector<std::string>(opened.begin() + 1, opened.end()), input);
    // Mode 0600 lets just the owner read and write the list, which names the user's files.
    EXPECT_EQ(application->listMode(), 0600u);
    EXPECT_NE(application->listText().find("<key>com.zarvo.Pelmark.NotProcessInFiles</key>"), std::string::npos);
    EXPECT_NE(application->listText().find(input[1]), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(listFile)) << "the input-file list is gone after the run";
    EXPECT_EQ(application->autoRecognize(), autoRecognizeBefore);
    EXPECT_EQ(application->exportPath(), out + "/book.docx");
}

TEST_F(BusRun, ApplicationNotReadyStopsBeforeAnythingOpens)
{
    ScriptedPelmarkScript inactive;
    inactive.active = false;
    ScriptedPelmarkScript busy;
    busy.busyAtStart = true;
    // Both states must end alike: an error message, an empty list rather than null, and no
    // document made. Run clears the calls, so the counts belong to one script each: two
    // AutoRecognize calls, one changing the setting and one restoring it.
    for (const ScriptedPelmarkScript& script : {inactive, busy}) {
        const RunResult result = Run(script);
        EXPECT_EQ(result.message, MSG_PELMARK_CANT_EXECUTE_BLOCK_ERROR->utf8());
        EXPECT_TRUE(result.output.empty());
        EXPECT_FALSE(result.returnedNothing);
        EXPECT_EQ(Count("Open"), 0u);
        EXPECT_EQ(Count("NewDocument"), 0u);
        EXPECT_EQ(Count("AutoRecognize"), 2u) << "the setting is restored";
        EXPECT_FALSE(std::filesystem::exists(listFile));
    }
}

// Two kinds of failing busy query. A time-out is taken as a sign that the application is still
// working, so it is asked again; another error gives no reason to wait.
TEST_F(BusRun, ATimeOutKeepsWaitingAnotherErrorEndsTheWait)
{
    VirtualClock clock;
    ScriptedPelmarkScript slow;
    slow.slowBusyAnswers = 2;
    // Longer than the 400 ms limit that Application sets for calls, so the two slow answers count
    // as timed out.
    slow.busyDelayMilliseconds = 900;
    slow.outputs = {{"book.docx", "late"}};
    RunResult result = Run(slow);
    EXPECT_EQ(result.message, "");
    EXPECT_EQ(result.output, std::vector<std::string>{out + "/book.docx"});
    // A lower bound, because the number of queries depends on how the waiting falls.
    EXPECT_GE(Count("IsDocumentBusy"), 4u);

    // An error that is no time-out ends each wait at once (a missing answer reads as "not busy");
    // the run goes on.
    ScriptedPelmarkScript broken;
    broken.busyFails = true;
    broken.outputs = {{"book.docx", "quick"}};
    result = Run(broken);
    EXPECT_EQ(result.message, "");
    // Progress is asked for while the document is busy, and here no wait ever finds it so.
    EXPECT_EQ(Count("GetDocumentProgress"), 0u);
    EXPECT_EQ(ReadFile(out + "/book.docx"), "quick");
}

// ExportTo answers when the export has ended: an export that lasts longer than the time-out of the
// other calls still collects its files, and its progress is told while it runs.
TEST_F(BusRun, AnExportLongerThanTheCallTimeOutEndsWithItsFiles)
{
    ScriptedPelmarkScript script;
    script.exportLastsForProgressCalls = 2;  // about two seconds: the calls' time-out is 400 ms
    script.outputs = {{"book.docx", "slow"}};
    const RunResult result = Run(script);
    EXPECT_EQ(result.message, "");
    EXPECT_EQ(result.output, std::vector<std::string>{out + "/book.docx"});
    EXPECT_EQ(ReadFile(out + "/book.docx"), "slow");
    // The two progress calls came in while ExportTo was still unanswered, so the run does not
    // stand still during the export.
    EXPECT_EQ(application->progressCallsDuringExport(), 2);
}

// A save folder that is not there yet (the default "~/Desktop" often is not) is made, with the
// folders above it, and the files are collected into it.
TEST_F(BusRun, AMissingSaveFolderIsMade)
{
    VirtualClock clock;
    // Must come before Run, which builds the action's save path from this member. Three levels are
    // missing, so making the last folder alone would not be enough.
    out += "/not/there/yet";
    ScriptedPelmarkScript script;
    script.outputs = {{"book.docx", "exported"}};
    const RunResult result = Run(script);
    EXPECT_EQ(result.message, "");
    EXPECT_EQ(result.output, std::vector<std::string>{out + "/book.docx"});
    EXPECT_EQ(ReadFile(out + "/book.docx"), "exported");
}

// The application's own message reaches the caller unchanged. The run stops at the failed
// ExportTo: it neither asks for the output folder nor closes the document, and the file named in
// the script does not arrive.
TEST_F(BusRun, ExportErrorCollectsNothing)
{
    VirtualClock clock;
    ScriptedPelmarkScript script;
    script.exportError = "The disk is full.";
    script.outputs = {{"book.docx", "x"}};
    const RunResult result = Run(script);
    EXPECT_EQ(result.message, "The disk is full.");
    EXPECT_TRUE(result.output.empty());
    EXPECT_EQ(Count("CloseDocument"), 0u);
    EXPECT_EQ(Count("GetOutputDir"), 0u);
    EXPECT_FALSE(std::filesystem::exists(out + "/book.docx"));
}

// An error log differs from a failed export: the files exist, so they are collected and the
// message comes along with them. The second log breaks off in the middle of its text, and a log
// that cannot be read must still count as an error.
TEST_F(BusRun, ErrorLogIsReportedAndTheFilesAreStillCollected)
{
    VirtualClock clock;
    for (const std::string& log : {std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>page 2 is "
                                               "empty</string></array></plist>"),
                                   std::string("<plist><array><string>damaged")}) {
        ScriptedPelmarkScript script;
        script.errorLog = log;
        script.outputs = {{"book.docx", "exported"}};
        const RunResult result = Run(script);
        EXPECT_EQ(result.message, MSG_ERROR_WHILE_PROCESS_FILES->utf8());
        EXPECT_EQ(result.output, std::vector<std::string>{out + "/book.docx"});
        // The log is removed from the application's folder and is not taken for an exported file,
        // so it does not turn up in the save folder either.
        EXPECT_FALSE(std::filesystem::exists(application->outputFolder() + "/_error.plist"));
        EXPECT_FALSE(std::filesystem::exists(out + "/_error.plist"));
    }
}

// The opens are refused without end, and the cancel comes during one of them. The open limit is
// set to 20 so that the run ends through the cancel, which the message confirms, and not through
// the limit.
TEST_F(BusRun, CancelWhileOpeningReturnsNothingAndEmptiesTheScriptFolder)
{
    ScriptedPelmarkScript script;
    script.refusedOpens = -1;
    script.cancelOnRefusedOpen = true;
    WriteFile(application->outputFolder() + "/leftover.docx", "old");
    NSUserDefaults::standardUserDefaults()->setDouble(20, NSStr("AutomatorOpenFileTimeout").get());
    // The last argument wakes the action, which lets it hear the cancel notification.
    const RunResult result = Run(script, true, true);
    // The defaults are shared by the whole process, so the value is taken out right after the run,
    // before any check.
    NSUserDefaults::standardUserDefaults()->removeObjectForKey(NSStr("AutomatorOpenFileTimeout").get());
    EXPECT_TRUE(result.returnedNothing);
    EXPECT_EQ(result.message, MSG_COMMON_CANCEL->utf8());
    EXPECT_EQ(Count("ExportTo"), 0u);
    // The old file is deleted without being collected: a cancelled run empties the output folder
    // but hands nothing over.
    EXPECT_FALSE(std::filesystem::exists(application->outputFolder() + "/leftover.docx"));
    EXPECT_FALSE(std::filesystem::exists(out + "/leftover.docx"));
    EXPECT_EQ(Count("CloseDocument"), 1u);
}

// The same refusals without a cancel run into the limit of 5. The result is then an empty list
// with an error, not null, and the document made for the run is still closed.
TEST_F(BusRun, OpensRefusedUntilTheBoundEndTheRun)
{
    VirtualClock clock;
    NSUserDefaults::standardUserDefaults()->setDouble(5, NSStr("AutomatorOpenFileTimeout").get());
    ScriptedPelmarkScript script;
    script.refusedOpens = -1;
    const RunResult result = Run(script);
    NSUserDefaults::standardUserDefaults()->removeObjectForKey(NSStr("AutomatorOpenFileTimeout").get());
    EXPECT_EQ(result.message, MSG_PELMARK_CANT_EXECUTE_BLOCK_ERROR->utf8());
    EXPECT_FALSE(result.returnedNothing);
    EXPECT_EQ(Count("ExportTo"), 0u);
    EXPECT_EQ(Count("CloseDocument"), 1u) << "the document is closed";
    // At least three tries show that a refused open is repeated until the limit and not given up
    // at the first refusal.
    EXPECT_GE(Count("Open"), 3u);
}

// A busy program takes each input file at once but answers the Open later than the other calls'
// time-out: the file was taken, so it is not opened again (which would add its pages twice).
TEST_F(BusRun, AnOpenAnsweredAfterTheCallTimeOutOpensEachFileOnce)
{
    ScriptedPelmarkScript script;
    // Both answers take 1200 ms, three times the call limit, so each of these opens looks timed
    // out to the caller although the file was taken.
    script.slowOpens = 2;
    script.openDelayMilliseconds = 1200;  // the calls' time-out is 400 ms
    script.outputs = {{"book.docx", "exported"}};
    const RunResult result = Run(script);
    EXPECT_EQ(result.message, "");
    EXPECT_EQ(result.output, std::vector<std::string>{out + "/book.docx"});
    const std::vector<std::string> opened = application->openedFiles();
    // Guards the iterator arithmetic below, which needs at least the list file at the front.
    ASSERT_FALSE(opened.empty());
    // Comparing the whole remainder catches a file opened twice as well as one left out.
    EXPECT_EQ(std::vector<std::string>(opened.begin() + 1, opened.end()), input);
}

// The name vanishes during ExportTo, so no answer can follow. The run treats this as a cancel:
// null, the cancel message, and no file collected although the script names one.
TEST_F(BusRun, TheApplicationLeavingTheBusCancelsTheRun)
{
    VirtualClock clock;
    ScriptedPelmarkScript script;
    script.leaveBusAtExport = true;
    script.outputs = {{"book.docx", "x"}};
    const RunResult result = Run(script);
    // The application serves later tests too, so it must own its name again before anything else
    // is checked.
    ASSERT_TRUE(application->reclaimName());
    EXPECT_TRUE(result.returnedNothing);
    EXPECT_EQ(result.message, MSG_COMMON_CANCEL->utf8());
    EXPECT_FALSE(std::filesystem::exists(out + "/book.docx"));
}

// Runs without merging. The three exported names have nothing to do with the two input names, so
// what is collected follows from the output folder, and one failure does not hold back the other
// files.
TEST_F(BusRun, EachFileIsCollectedOnItsOwn)
{
    VirtualClock clock;
    ScriptedPelmarkScript script;
    script.outputs = {{"a.docx", "new a"}, {"b.docx", "new b"}, {"c.docx", "new c"}};
    WriteFile(out + "/b.docx", "old b");                // replaced
    std::filesystem::create_directories(out + "/c.docx/inside");  // cannot be replaced by a file
    const RunResult result = Run(script, false);
    // c.docx is left out because a folder that is not empty stands in its place. The new a.docx
    // and the replaced b.docx still arrive.
    EXPECT_EQ(result.output, (std::vector<std::string>{out + "/a.docx", out + "/b.docx"}));
    EXPECT_EQ(ReadFile(out + "/b.docx"), "new b");
    EXPECT_TRUE(std::filesystem::is_directory(out + "/c.docx/inside")) << "what stood there stays";
    EXPECT_EQ(result.message, MSG_ERROR_WHILE_PROCESS_FILES->utf8()) << "a file that did not arrive is reported";
    EXPECT_EQ(application->exportPath(), out) << "without merging ExportTo gets the folder";
}
