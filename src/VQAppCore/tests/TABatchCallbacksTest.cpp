// The batch callbacks over the document: percentages, the display rules per operation type, the
// page in work, page events, password answers, colour warnings and the page notifications.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "Engine/Options.h"
#include "PObj/FileSystem.h"
#include "PObj/MessageBox.h"
#include "PObjTesting.h"
#include "TAOperationsTesting.h"
#include "VQAppCore/DialogFactory.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/TABatchCallbacks.h"

// RunProgram hands this to posix_spawnp, so the child runs with the environment of the test
// process.
extern char** environ;

namespace {

using PObjTesting::RaisesInternalError;
using PObjTesting::W;
using TAOperationsTesting::CTAOperationsTest;

// Answers the password question as scripted.
class CScriptedDialogs : public IDialogFactory {
public:
    // Records the bare file name, with " again" added when flag is set, so "/docs/file.pdf" with
    // the flag becomes "file.pdf again". The answer goes back unchecked, which lets a test script
    // a status that the callbacks must refuse.
    CPasswordDialogResult ShowPasswordDialog(HWND, const PObj::CUnicodeString& fileName, bool flag) override
    {
        asked.push_back(W(PObj::FileSystem::GetNameExt(fileName)) + (flag ? L" again" : L""));
        return answer;
    }
    // Static because the class is registered by name and the tests never hold the dialog object.
    // The values therefore outlive a test, and SetUp resets both.
    static CPasswordDialogResult answer;
    static std::vector<std::wstring> asked;
};
CPasswordDialogResult CScriptedDialogs::answer;
std::vector<std::wstring> CScriptedDialogs::asked;

class TABatchCallbacksTest : public CTAOperationsTest {
protected:
    // The base SetUp runs first because the context that hands out the callbacks belongs to it.
    void SetUp() override
    {
        CTAOperationsTest::SetUp();
        callbacks = context->TABatchCallbacks();
        CScriptedDialogs::answer = CPasswordDialogResult();
        CScriptedDialogs::asked.clear();
    }
    // The caller owns the operation. SetCurrentOperation gets only the raw pointer, so the
    // operation has to live as long as the callbacks may use it.
    std::unique_ptr<CTAOperation> Operation(TTAOperationType type)
    {
        return std::unique_ptr<CTAOperation>(GetTAOperationFactory().CreateOperationByType(type));
    }
    // Reads the progress mark that the batch view shows for the page. The tests expect -1 where a
    // page has no mark.
    int Mark(int number) { return frame.GetBatchView()->GetPageProgressPos(Page(number)); }
    // Gives each message as its severity number and text, such as "1 odd", so a whole list can be
    // compared at once.
    std::vector<std::wstring> MessageTexts() const
    {
        std::vector<std::wstring> texts;
        for (const CBatchProcessUI::CMessage& message : ui->GetMessages())
            texts.push_back(std::to_wstring(message.severity) + L" " + W(message.text));
        return texts;
    }

    CTABatchCallbacks* callbacks = nullptr;
    PObj::CClassRegistrar<CScriptedDialogs> dialogs{L"PelmUI.DialogCreator"};
};

TEST_F(TABatchCallbacksTest, PercentagesGoToTheDisplayByTheRules)
{
    // Bit 0x10 of cancel outweighs the rest: 40 is then shown as -1, and so is 70 on a display
    // that stood at -2. Without the bit, a display at -2 keeps -2 whatever is reported.
    const struct {
        uint32_t cancel;
        int progressBefore;
        int percent;
        int shown;
    } cases[] = {
        {0, 0, 40, 40}, {0, 0, -1, -1}, {0, 0, 100, 100}, {0x10, 0, 40, -1}, {0x10, -2, 70, -1}, {0, -2, 70, -2},
    };
    for (const auto& c : cases) {
        PObj::CPtr<CBatchProcessUI> display(new CBatchProcessUI());
        PObj::CPtr<CTABatchCallbacks> tested(new CTABatchCallbacks(display));
        display->SetCancelled(c.cancel);
        display->SetProgress(c.progressBefore);
        tested->ReportPercentage(c.percent);
        EXPECT_EQ(c.shown, display->GetProgress()) << c.cancel << " " << c.progressBefore << " " << c.percent;
        // The state keeps the reported number even when the display does not show it: 70 is stored
        // while the display stays at -2.
        EXPECT_EQ(c.percent, tested->GetState().percentage);
    }
    // The accepted range is -1 to 100, so 101 and -2 are the nearest values outside it. A display
    // may stand at -2, but nobody may report it.
    EXPECT_TRUE(RaisesInternalError([&] { callbacks->ReportPercentage(101); }));
    EXPECT_TRUE(RaisesInternalError([&] { callbacks->ReportPercentage(-2); }));
    EXPECT_TRUE(RaisesInternalError([] { CTABatchCallbacks none(nullptr); }));

    // A percentage strictly inside shows a display whose showing waits for progress.
    for (int percent : {0, 100, 30}) {
        PObj::CPtr<CBatchProcessUI> display(new CBatchProcessUI());
        PObj::CPtr<CTABatchCallbacks> tested(new CTABatchCallbacks(display));
        display->ChangeAttributes(0, 0x80000);
        tested->ReportPercentage(percent);
        EXPECT_EQ(percent == 30, display->IsProgressDialogVisible()) << percent;
    }
}

TEST_F(TABatchCallbacksTest, TheTextsFollowTheOperationUntilTheRunIsCancelled)
{
    std::unique_ptr<CTAOperation> recognize = Operation(TAOT_Recognize);
    ui->ShowProgressDialog(true);
    callbacks->SetCurrentOperation(recognize.get());
    // The arguments are pages done and pages remaining, so 3 and 7 give the total of 10 in the
    // comment text.
    callbacks->ReportPagesProcessingProgress(3, 7);
    EXPECT_EQ(L"Recognizing the document...", W(ui->GetSourceText()));
    EXPECT_EQ(L"Recognized 3 of 10 pages", W(ui->GetCommentText()));
    ui->SetCancelled(0x10);
    callbacks->UpdateProcessDialog();
    EXPECT_EQ(L"Canceling...", W(ui->GetSourceText()));
    EXPECT_EQ(L"", W(ui->GetCommentText()));
    callbacks->Clean();
    // The text is blanked by hand so that "Canceling..." below can come only from the next update.
    // It shows that the cancelled display decides the text even after Clean.
    ui->SetSourceText(L"");
    callbacks->UpdateProcessDialog();
    EXPECT_EQ(L"Canceling...", W(ui->GetSourceText()));
}

TEST_F(TABatchCallbacksTest, EachTypeHasItsDisplayRules)
{
    // The rules are bit flags: following the page in work and showing it can be set apart or
    // together.
    const int follow = CTABatchCallbacks::R_FollowPageInWork, show = CTABatchCallbacks::R_ShowPageInWork;
    for (int type = 0; type <= 24; type++) {
        if (type == TAOT_Custom || type == TAOT_LoadBlocks)
            continue;
        std::unique_ptr<CTAOperation> operation = Operation(static_cast<TTAOperationType>(type));
        // Following without showing is the ordinary case. Recognition adds showing, and the types
        // listed below have no rules at all.
        int expected = follow;
        if (type == TAOT_Recognize)
            expected = follow | show;
        if (type == TAOT_ScanImages || type == TAOT_OpenImages || type == TAOT_CropPage || type == TAOT_DeleteText ||
            type == TAOT_DeleteLayout || type == TAOT_SplitPage)
            expected = 0;
        callbacks->SetCurrentOperation(operation.get());
        EXPECT_EQ(static_cast<uint32_t>(expected), callbacks->GetRules()) << type;
    }
    // A scan that recognises the scanned pages follows and shows them.
    CTAScanImages scan;
    CTAScanImagesSettings settings;
    // The loop expects no rules for a plain scan, so it is this setting, not the type, that brings
    // both flags here.
    settings.pageProcessingMode = Engine::APPM_Recognize;
    scan.SetSettings(settings);
    callbacks->SetCurrentOperation(&scan);
    EXPECT_EQ(static_cast<uint32_t>(follow | show), callbacks->GetRules());
    // Clearing the operation also clears the rules, so nothing of the previous operation stays in
    // force.
    callbacks->SetCurrentOperation(nullptr);
    EXPECT_EQ(0u, callbacks->GetRules());
    CTALayout layout;
    // RulesOf judges an operation without making it the current one.
    EXPECT_EQ(static_cast<uint32_t>(follow), CTABatchCallbacks::RulesOf(&layout));
}

TEST_F(TABatchCallbacksTest, ThePageInWorkIsTheFirstOneUnderHalfWay)
{
    CreatePages(3);
    // Page 3 is not put in work, so a later change of the current page can come only from the
    // callbacks.
    document->OpenPage(Page(3), 2);
    std::unique_ptr<CTAOperation> recognize = Operation(TAOT_Recognize);
    callbacks->SetCurrentOperation(recognize.get());
    callbacks->NotifyBeginProcessingPage(Page(1));
    callbacks->NotifyBeginProcessingPage(Page(2));
    // Beginning a page already sets its mark to 0, before a percentage is reported.
    EXPECT_EQ(0, Mark(1));
    // Both at 0: nothing opens.
    callbacks->ReportPagePercentage(Page(1), 0);
    EXPECT_EQ(Page(3), document->GetCurrentPage());
    // Page 1 at 60 is past half way and page 2 is still at 0, so neither qualifies and page 3
    // stays open. The next report puts page 2 at 30, which is above 0 and under half way, so page
    // 2 opens.
    callbacks->ReportPagePercentage(Page(1), 60);
    EXPECT_EQ(Page(3), document->GetCurrentPage());
    callbacks->ReportPagePercentage(Page(2), 30);
    EXPECT_EQ(Page(2), document->GetCurrentPage());
    EXPECT_EQ(60, Mark(1));
    EXPECT_EQ(30, Mark(2));
    // The current page in work stays while it is in work.
    callbacks->ReportPagePercentage(Page(1), 10);
    EXPECT_EQ(Page(2), document->GetCurrentPage());

    // Recognised pages end marked done; the marks go when processing ends.
    callbacks->NotifyEndProcessingPage(Page(1));
    // The end event sets the mark to 100 although the last report for the page was 10.
    EXPECT_EQ(100, Mark(1));
    // Page 2 never gets its own end event. The end of processing must still empty the list, remove
    // the marks and drop the current operation.
    callbacks->NotifyProcessingEnd();
    EXPECT_EQ(-1, Mark(1));
    EXPECT_EQ(nullptr, callbacks->GetCurrentOperation());
    EXPECT_EQ(0, callbacks->GetProcessingPages().Size());
}

TEST_F(TABatchCallbacksTest, InconsistentPageEventsAreInternalErrors)
{
    CreatePages(2);
    std::unique_ptr<CTAOperation> crop = Operation(TAOT_CropPage);
    callbacks->SetCurrentOperation(crop.get());
    // Page 1 is the only page in work for the checks below. They cover a second begin for the same
    // page, then an end, a percentage and a rectangle for a page that was never begun, and a
    // rectangle for no page.
    callbacks->NotifyBeginProcessingPage(Page(1));
    EXPECT_TRUE(RaisesInternalError([&] { callbacks->NotifyBeginProcessingPage(Page(1)); }));
    EXPECT_TRUE(RaisesInternalError([&] { callbacks->NotifyEndProcessingPage(Page(2)); }));
    EXPECT_TRUE(RaisesInternalError([&] { callbacks->ReportPagePercentage(Page(2), 10); }));
    EXPECT_TRUE(RaisesInternalError([&] { callbacks->ReportPageProcessRect(Page(2), 0, PObj::CRect(0, 0, 1, 1)); }));
    EXPECT_TRUE(RaisesInternalError([&] { callbacks->ReportPageProcessRect(nullptr, 0, PObj::CRect(0, 0, 1, 1)); }));
    // The refused calls must leave the entry of page 1 usable, with this rectangle as its only
    // one.
    callbacks->ReportPageProcessRect(Page(1), 1, PObj::CRect(0, 0, 5, 5));
    EXPECT_EQ(1, callbacks->GetProcessingPages()[0].rects.Size());
    // Other operations than recognition leave no mark; a deleted page leaves the list alone.
    callbacks->NotifyEndProcessingPage(Page(1));
    EXPECT_EQ(-1, Mark(1));
    callbacks->NotifyBeginProcessingPage(Page(2));
    callbacks->ReportPagePercentage(Page(2), 40);
    // The counted pointer keeps the page object alive past its deletion, because the end event
    // below still needs it.
    PObj::CPtr<IBatchPage> second = Page(2);
    CBatchPagesArray deleted;
    deleted.Add(second);
    document->Batch()->GetPages()->DeletePages(deleted);
    document->Batch()->GetPages()->Commit();
    // The page was deleted while it stood at 40. Its end event must not raise an error, and no
    // entry may remain afterwards.
    callbacks->NotifyEndProcessingPage(second);
    EXPECT_EQ(0, callbacks->GetProcessingPages().Size());
}

TEST_F(TABatchCallbacksTest, MessagesAndTheTrainingWarningWhichEndsTheRun)
{
    CreatePages(1);
    callbacks->NotifyProcessingMessage(L"note", Engine::WS_Info);
    callbacks->NotifyPageProcessingMessage(Page(1), L"odd", Engine::WS_Warning, static_cast<Engine::TBatchPageWarningType>(1));
    // Checked between the two warnings to show that type 1 only adds a message, while type 5
    // cancels the run.
    EXPECT_FALSE(ui->IsCancelled());
    callbacks->NotifyPageProcessingMessage(Page(1), L"train", Engine::WS_Info, static_cast<Engine::TBatchPageWarningType>(5));
    // The training warning is passed as WS_Info, which the first message shows to be 0, but it is
    // recorded with severity 2.
    EXPECT_EQ((std::vector<std::wstring>{L"0 note", L"1 odd", L"2 train"}), MessageTexts());
    EXPECT_TRUE(ui->HasAttribute(0x2));
    EXPECT_TRUE(ui->IsCancelled());
    // The run is already cancelled here, and the error of an image is still recorded, together
    // with its file name.
    callbacks->ReportAddImageError(L"/x/a.png", L"bad");
    EXPECT_EQ(L"/x/a.png", W(ui->GetMessages().back().fileName));
    EXPECT_EQ(Engine::WS_Error, ui->GetMessages().back().severity);
}

TEST_F(TABatchCallbacksTest, PasswordAnswersAndTheCancelOfTheQuestion)
{
    // Status 0 hands over the password. Status 1 refuses the file but lets the run go on. Status 2
    // refuses it and cancels the run, which also sets attribute 0x1.
    const struct {
        int status;
        bool answer;
        bool cancelled;
        const wchar_t* password;
    } cases[] = {{0, true, false, L"s3cret"}, {1, false, false, L""}, {2, false, true, L""}};
    for (const auto& c : cases) {
        PObj::CPtr<CBatchProcessUI> display(new CBatchProcessUI());
        PObj::CPtr<CTABatchCallbacks> tested(new CTABatchCallbacks(display));
        CScriptedDialogs::answer.status = c.status;
        // The dialog returns a password in every case, so the empty result for status 1 and 2
        // shows that the callback does not pass it on.
        CScriptedDialogs::answer.password = L"s3cret";
        PObj::CUnicodeString password;
        EXPECT_EQ(c.answer, tested->RequestPasswordCallback(L"/docs/file.pdf", password, false)) << c.status;
        EXPECT_EQ(c.password, W(password));
        EXPECT_EQ(c.cancelled, display->IsCancelled());
        EXPECT_EQ(c.cancelled, display->HasAttribute(0x1));
    }
    // A status outside 0 to 2 is an internal error, not a refusal.
    CScriptedDialogs::answer.status = 7;
    PObj::CUnicodeString password;
    EXPECT_TRUE(RaisesInternalError([&] { callbacks->RequestPasswordCallback(L"/docs/file.pdf", password, true); }));
    // The question was recorded although the call raised, because the status is judged only after
    // the dialog has answered.
    EXPECT_EQ(L"file.pdf again", CScriptedDialogs::asked.back());
}

// Runs a program without a shell, so the arguments need no quoting, and finds it through the
// search path. Returns the exit code, or -1 when the program cannot be started or does not exit
// normally.
int RunProgram(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    // The pointers refer to the strings of the caller's vector, which stays alive and unchanged
    // until the function returns. The cast is there because the spawn call takes non-const
    // pointers.
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    // The argument list has to end with a null pointer.
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    // Waiting makes the program's output files complete before the caller opens them.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(TABatchCallbacksTest, ThePasswordOfAnEncryptedPdfReachesOnlyTheEngine)
{
    // The document starts without pages, so a page found later comes from the PDF.
    CreatePages(0);
    // A one-page PDF, encrypted with the user password.
    const std::string plain = Path("plain.pdf"), locked = Path("locked.pdf");
    // The stream is a temporary that closes at the end of the statement, so the whole file is on
    // disk before qpdf reads it.
    std::ofstream(plain) << "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                            "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                            "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>endobj\n"
                            "trailer<</Root 1 0 R>>\n%%EOF\n";
    // The first password opens the document and is the one scripted below. The second is the
    // owner's, and 256 is the key length in bits.
    const int qpdf = RunProgram({"qpdf", "--encrypt", "Pa55-word-42", "owner-secret", "256", "--", plain, locked});
    // The file above has no cross-reference table, which qpdf rebuilds with a warning. Its exit
    // code 3 means success with warnings, so it is accepted beside 0.
    ASSERT_TRUE(qpdf == 0 || qpdf == 3) << qpdf;
    CScriptedDialogs::answer.status = 0;
    CScriptedDialogs::answer.password = L"Pa55-word-42";
    // Message boxes are answered and recorded, so their texts can be searched below.
    PacketDocTesting::CScriptedMessageBoxes boxes(PObj::IDOK);
    PObj::CMessageHandlerSwitcher switcher(&boxes);
    PObjTesting::InternalErrorRecorder errors;
    PObj::CArray<PObj::CUnicodeString> paths;
    paths.Add(SettingsTesting::Wide(locked));
    CBatchPagesArray added;
    document->Batch()->GetProcessor()->AddImages(paths, false, callbacks, callbacks, nullptr, added);
    ASSERT_EQ(1, added.Size());
    // One entry without " again" means the right password was asked for once and accepted the
    // first time.
    EXPECT_EQ(std::vector<std::wstring>{L"locked.pdf"}, CScriptedDialogs::asked);
    // Nowhere else: messages, warnings, the run's report, the frame's trace.
    for (const CBatchProcessUI::CMessage& message : ui->GetMessages())
        EXPECT_EQ(std::wstring::npos, W(message.text).find(L"Pa55")) << W(message.text);
    for (const std::string& warning : boxes.warnings)
        EXPECT_EQ(std::string::npos, warning.find("Pa55")) << warning;
    for (const std::string& asked : boxes.asked)
        EXPECT_EQ(std::string::npos, asked.find("Pa55")) << asked;
    EXPECT_EQ(std::wstring::npos, W(XML::CXmlElement(context->GetReportRoot()).Getxml()).find(L"Pa55"));
    for (const std::string& line : frame.GetTrace())
        EXPECT_EQ(std::string::npos, line.find("Pa55")) << line;
    // The checks above would prove little if the import had hit an internal error on the way.
    EXPECT_EQ(0u, errors.Count());
}

TEST_F(TABatchCallbacksTest, ImportSettingsThatReduceColourAreReported)
{
    CreatePages(1);
    // Black and white outweighs grayscale: 0x82 sets both bits and still gives the one message of
    // 0x2. With neither bit there is no message.
    const struct {
        uint32_t bits;
        std::vector<std::wstring> messages;
    } cases[] = {
        {0, {}},
        {0x2, {L"0 The pages are made black and white as they are added."}},
        {0x80, {L"0 The pages are made grayscale as they are added."}},
        {0x82, {L"0 The pages are made black and white as they are added."}},
    };
    IImagePreprocessOptions* import = document->Batch()->GetOptions()->ImagePreprocessOptions();
    for (const auto& c : cases) {
        // A new display for each case keeps the messages of one from being counted in the next.
        PObj::CPtr<CBatchProcessUI> display(new CBatchProcessUI());
        PObj::CPtr<CTABatchCallbacks> tested(new CTABatchCallbacks(display));
        import->ChangeAttributes(0x82, c.bits);
        PObj::CArray<int> pages;
        pages.Add(0);
        pages.Add(2);
        tested->GetPagesToOpen(L"/x/a.tif", L"", pages);
        // The callback only reports here. The request for pages 0 and 2 must keep its two entries.
        EXPECT_EQ(2, pages.Size());
        std::vector<std::wstring> texts;
        for (const CBatchProcessUI::CMessage& message : display->GetMessages())
            texts.push_back(std::to_wstring(message.severity) + L" " + W(message.text));
        EXPECT_EQ(c.messages, texts) << c.bits;
    }
}

TEST_F(TABatchCallbacksTest, APageDeletedDuringARunReachesThePageLinksUntilTheRunEnds)
{
    CreatePages(3);
    // The start of a run begins the watch on the batch's pages, and a second start before the end
    // is an internal error.
    callbacks->NotifyProcessingStart();
    ASSERT_NE(nullptr, callbacks->GetWatchedPages());
    EXPECT_TRUE(RaisesInternalError([&] { callbacks->NotifyProcessingStart(); }));
    const int before = ui->GetPageLinkUpdates();
    CBatchPagesArray third;
    third.Add(PObj::CPtr<IBatchPage>(Page(3)));
    document->Batch()->GetPages()->DeletePages(third);
    document->Batch()->GetPages()->Commit();
    // Only growth is checked, since one deletion may lead to more than one update of the links.
    EXPECT_LT(before, ui->GetPageLinkUpdates());
    callbacks->NotifyProcessingEnd();
    EXPECT_EQ(nullptr, callbacks->GetWatchedPages());
    // Counted anew after the end, so that the deletion of page 2 can be shown to add no update.
    const int after = ui->GetPageLinkUpdates();
    CBatchPagesArray second;
    second.Add(PObj::CPtr<IBatchPage>(Page(2)));
    document->Batch()->GetPages()->DeletePages(second);
    document->Batch()->GetPages()->Commit();
    EXPECT_EQ(after, ui->GetPageLinkUpdates());
}

TEST_F(TABatchCallbacksTest, ARecognitionRunReportsThroughTheCallbacks)
{
    CreatePages(2);
    std::unique_ptr<CTAOperation> crop = Operation(TAOT_CropPage);
    CTACropPageSettings settings;
    settings.cropRect = PObj::CRect(0, 0, 500, 400);
    // The factory returns the base type. The cast holds because the operation was created as
    // TAOT_CropPage.
    static_cast<CTACropPage*>(crop.get())->SetSettings(settings);
    // One object serves as all four callbacks of the run.
    context->SetRunCallbacks(callbacks, callbacks, callbacks, callbacks);
    callbacks->SetCurrentOperation(crop.get());
    ui->ShowProgressDialog(true);
    EXPECT_TRUE(crop->Execute(0, context));
    EXPECT_EQ(100, ui->GetProgress());
    // The page total can still be read from the state after the run has ended, while the watch on
    // the pages is gone.
    EXPECT_EQ(2, callbacks->GetState().process.total);
    EXPECT_EQ(nullptr, callbacks->GetWatchedPages());
    EXPECT_EQ(-1, Mark(1));
}

}  // namespace

namespace TABatchCallbacksTesting {

// Passes the page events on to the batch callbacks and begins every page twice.
class CDoubleBegin : public IPagesProcessingCallback {
public:
    explicit CDoubleBegin(CTABatchCallbacks* target) : target(target) {}
    void ReportPagesProcessingProgress(int done, int remaining) override
    {
        target->ReportPagesProcessingProgress(done, remaining);
    }
    void NotifyBeginProcessingPage(IBatchPage* page) override
    {
        // The first call puts the page in work, so the second one raises an internal error while
        // the engine is processing the page.
        target->NotifyBeginProcessingPage(page);
        target->NotifyBeginProcessingPage(page);
    }
    void NotifyEndProcessingPage(IBatchPage* page) override { target->NotifyEndProcessingPage(page); }
    void NotifyPageProcessingMessage(IBatchPage* page, const PObj::CUnicodeString& text, Engine::TWarningSeverity severity,
                                     Engine::TBatchPageWarningType type) override
    {
        target->NotifyPageProcessingMessage(page, text, severity, type);
    }
    void ReportPageProcessRect(IBatchPage* page, int kind, const PObj::CRect& rect) override
    {
        target->ReportPageProcessRect(page, kind, rect);
    }
    void ReportPagePercentage(IBatchPage* page, int percent) override { target->ReportPagePercentage(page, percent); }

private:
    // A counted pointer, so the target lives at least as long as this object.
    PObj::CPtr<CTABatchCallbacks> target;
};

}  // namespace TABatchCallbacksTesting

namespace {

TEST_F(TABatchCallbacksTest, AnInternalErrorOfACallbackLeavesTheOperationThroughTheEngine)
{
    CreatePages(1);
    std::unique_ptr<CTAOperation> crop = Operation(TAOT_CropPage);
    CTACropPageSettings settings;
    settings.cropRect = PObj::CRect(0, 0, 500, 400);
    static_cast<CTACropPage*>(crop.get())->SetSettings(settings);
    // Only the page events go through the doubling object. The other three callbacks stay the
    // batch callbacks themselves.
    PObj::CPtr<IPagesProcessingCallback> doubled(new TABatchCallbacksTesting::CDoubleBegin(callbacks));
    context->SetRunCallbacks(callbacks, doubled, callbacks, callbacks);
    callbacks->SetCurrentOperation(crop.get());
    try {
        crop->Execute(0, context);
        // Reached only if the internal error was lost on its way through the engine.
        ADD_FAILURE() << "no error";
    } catch (PObj::CInternalError* e) {
        // These exceptions are thrown as pointers, so whoever catches one has to delete it.
        e->Delete();
    } catch (PObj::CException* e) {
        ADD_FAILURE() << PObj::WideToUtf8(e->MessageText().Ptr(), e->MessageText().Length()).Ptr();
        e->Delete();
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    // The operation must leave its executing state on the error path too, and the context must
    // still give out the batch callbacks for processing.
    EXPECT_FALSE(crop->IsInExecute());
    EXPECT_EQ(static_cast<IProcessingCallback*>(callbacks), context->ProcessingCallback());
}

}  // namespace
