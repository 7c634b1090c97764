// The scan operation through the scanning session, with files handed on as the document object
// does, and the export operation: its dialog flow as the Cocoa side answers it, files written and
// read back, stored options, refusals and the format names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Cocoa/NSNumber.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSWorkspace.h"
#include "PObjTesting.h"
#include "PageGenerator.h"
#include "TAOperationsTesting.h"
#include "VQAppCore/DocumentGlobalSettingsWrapper.h"
#include "VQAppCore/DocumentSettings.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/ShellSettings.h"
#include "VQAppCore/ICAScanSession.h"
#include "VQAppCore/PacketDocCmdTarget.h"
#include "VQAppCore/ShellStatistic.h"
#include "VQAppCore/TAConversionTables.h"
#include "VQAppCore/TAExportOperation.h"
#include "VQAppCore/TAScanOperation.h"
#include "VQAppCore/UIController.h"

namespace {

using PObjTesting::CheckErrorOf;
using PObjTesting::RaisesInternalError;
using PObjTesting::W;

// The export dialog of the Cocoa side: answers the URL it was given and records the questions.
class CExportDialogController : public CHeadlessUIController {
public:
    NSRef<NSURL> getExportDocumentURLWithExportFormat(int command, NSUInteger pages, const NSString*) override
    {
        // The question is recorded before the answer is looked at, so a dialog that ends in a
        // cancel is counted too.
        commands.push_back(command);
        pageCounts.push_back(static_cast<int>(pages));
        // An empty answer stands for the user closing the dialog without choosing a target.
        if (answer.empty())
            return nullptr;
        return NSURL::fileURLWithPath(NSStr(answer).get());
    }
    std::string answer;
    std::vector<int> commands;
    std::vector<int> pageCounts;
};

// Pages read by the engine's test reader from the text beside each image.
class TAScanExport : public TAOperationsTesting::CTAOperationsTest {
protected:
    void SetUp() override
    {
        TAOperationsTesting::CTAOperationsTest::SetUp();
        debug = PObj::CreateObject<IBinaryAttributes>(L"Engine.DebugEngineSupportClass");
        // The attributes are saved before the test reader is switched on, so that TearDown can put
        // back exactly what was there.
        savedDebug = debug->GetAllAttributes();
        debug->SetAttribute(Engine::DEA_TestReader, true);
        dialogs = NSMake<CExportDialogController>();
        CGlobalInstances::globalInstances()->setUiController(dialogs.get());
        // Nothing is really started: the last argument of each launch is noted and success
        // reported. The function captures the fixture, so it must be replaced before the fixture
        // goes away.
        NSWorkspace::setLauncher([this](const std::vector<std::string>& argv) {
            opened.push_back(argv.back());
            return true;
        });
        switcher.reset(new PObj::CMessageHandlerSwitcher(&boxes));
    }
    void TearDown() override
    {
        // The message handler is switched back first, while the boxes it points to and the rest of
        // the set-up still exist.
        switcher.reset();
        NSWorkspace::setLauncher(NSWorkspace::Launcher());
        // The controller was handed over as a plain pointer, so it is withdrawn before the fixture
        // releases its dialogs.
        CGlobalInstances::globalInstances()->setUiController(nullptr);
        // Ends an import that a test may have left open when it stopped early, so that it does not
        // reach the next test.
        CICAScanSession::EndLongImportOperation();
        // The mask covers all 32 bits, so every attribute returns to its saved value, not just the
        // test reader's.
        debug->ChangeAttributes(0xFFFFFFFFu, savedDebug);
        TAOperationsTesting::CTAOperationsTest::TearDown();
    }
    // A page image with its text beside it for the test reader.
    std::string ScannedFile(const std::string& name, const std::string& text)
    {
        // The words come from the text file and not from the image: for "scan1.png" it is
        // "scan1.png.txt", with the image's extension kept. The text box from 10,10 to 290,60 lies
        // inside the 300 by 200 page.
        PageGenerator::CPage page;
        page.Width = 300;
        page.Height = 200;
        const std::string path = Path(name);
        EXPECT_TRUE(PageGenerator::WritePng(page, path));
        std::ofstream(path + ".txt") << "text 10 10 290 60\n> " << text << "\n";
        return path;
    }
    // A new document of pages with these texts, read, and a context over them.
    void CreateReadPages(const std::vector<std::string>& texts)
    {
        document->CreateUntitledBatch(false);
        for (size_t i = 0; i < texts.size(); i++) {
            EngineTesting::CPageFixture fixture;
            fixture.Width = 300;
            fixture.Height = 200;
            fixture.Source.Kind = 1;
            fixture.Source.Path = SettingsTesting::Wide(ScannedFile("page" + std::to_string(i) + ".png", texts[i]));
            EngineTesting::AddPage(document->Batch(), fixture);
        }
        // The added pages are committed before they are collected for the context.
        document->Batch()->GetPages()->Commit();
        CBatchPagesArray pages;
        document->GetAllPages(pages);
        std::unique_ptr<CTARecognize> recognize(new CTARecognize);
        CTARecognizeSettings settings;
        // Without parallel work the recognition finishes within step 0, which is why a single
        // Execute must return true below.
        settings.inParallel = false;
        recognize->SetSettings(settings);
        context->SetPages(pages);
        // A failed assertion leaves only this helper; the calling test goes on with unread pages.
        ASSERT_TRUE(recognize->Execute(0, context));
        // The pages are set again so that the test starts from the full list, whatever the
        // recognition left in the context.
        context->SetPages(pages);
    }
    // Hands the files on as the document object does once the wait loop turns, then ends the import.
    void DeliverDuringTheWait(const std::vector<std::string>& files)
    {
        // Call this before Execute. The import is opened at once, but the files arrive only when
        // the run loop turns, so they reach a scan that is already waiting. An empty list still
        // ends the import, which is how a scan without pages is played.
        CICAScanSession::BeginLongImportOperation();
        // The list is captured by value because the block runs after this method has returned and
        // the caller's temporary list is gone.
        NSRunLoop::currentRunLoop()->performBlock([files] {
            PObj::CArray<PObj::CUnicodeString> paths;
            for (const std::string& file : files)
                paths.Add(SettingsTesting::Wide(file));
            CICAScanSession::ImportScanImages(paths);
            CICAScanSession::EndLongImportOperation();
        });
    }
    // As the executor does between steps: polls the step until it has completed.
    static void PollUntilCompleted(CTAOperation* operation)
    {
        // The limit of 200 polls turns a step that never completes into a failed expectation in
        // the test instead of a hang.
        for (int polls = 0; polls < 200 && !operation->IsAsyncStepCompleted(); polls++)
            operation->UpdateAsyncStep();
    }
    std::unique_ptr<CTAScanImages> Scan(Engine::TAddedPageProcessingMode mode, bool wait = true)
    {
        std::unique_ptr<CTAScanImages> operation(new CTAScanImages);
        CTAScanImagesSettings settings;
        settings.pageProcessingMode = mode;
        // The native interface is switched off on purpose: the first test checks that the scan is
        // counted as native all the same.
        settings.useNativeInterface = false;
        settings.waitOperationEnd = wait;
        operation->SetSettings(settings);
        return operation;
    }
    std::unique_ptr<CTAExport> Export(Engine::TBatchExportFormat format, CTAExportSettings::TMode mode,
                                      const std::string& fileName = std::string())
    {
        std::unique_ptr<CTAExport> operation(new CTAExport);
        // Starts from the operation's own settings, so whatever is not set here keeps its default,
        // the export options among them. The target is the folder "out" under the test's root plus
        // the file name; tests with the dialog leave the name empty.
        CTAExportSettings settings = operation->GetSettings();
        settings.mode = mode;
        settings.exportFormat = format;
        settings.filePath = SettingsTesting::Wide(Path("out"));
        settings.fileName = SettingsTesting::Wide(fileName);
        operation->SetSettings(settings);
        return operation;
    }
    static bool IsRecognized(IBatchPage* page) { return page->GetRecognizedEvent() != nullptr; }
    int Recognitions() const
    {
        // Both modes are added up, so the tests do not depend on which one a recognition is
        // counted under. They compare the sum before and after, never its absolute value.
        const CRecognitionStatistic& statistic = GetShellStatistic()->recognition;
        return statistic.Get(L"fastModeRecognitions") + statistic.Get(L"normalModeRecognitions");
    }
    // Keeps the two lowest attribute bits. The tests see 1 after a dialog closed without a URL and
    // 2 after a scan that brought no pages.
    uint32_t Cancels() const { return ui->GetAttributes()->GetAllAttributes() & 3u; }
    static void SetDocumentSetting(const wchar_t* key, int value)
    {
        VQDocumentSettings::instance()->setValueForKey(NSNumber::numberWithInt(value).get(), key);
    }

    PObj::CPtr<IBinaryAttributes> debug;
    uint32_t savedDebug = 0;
    NSRef<CExportDialogController> dialogs;
    // The last argument of each launch, normally the path that was to be opened.
    std::vector<std::string> opened;
    PacketDocTesting::CScriptedMessageBoxes boxes{1};
    // Holds the address of the boxes, so it is declared after them and destroyed before them.
    std::unique_ptr<PObj::CMessageHandlerSwitcher> switcher;
};

TEST_F(TAScanExport, AScanTakesTheHandedOnFilesUnprocessedAndCountsANativeScan)
{
    CreatePages(0);
    const std::string first = ScannedFile("scan1.png", "alpha"), second = ScannedFile("scan2.png", "beta");
    // The statistic outlives a single test, so the counts are taken first and only their growth is
    // checked.
    const int nativeScans = GetShellStatistic()->scan.Counters[0];
    const int recognitions = Recognitions();
    std::unique_ptr<CTAScanImages> scan = Scan(Engine::APPM_None);
    DeliverDuringTheWait({first, second});
    // False means that a step is still to come. Step 0 starts the scan, the polls carry it to
    // completion, and step 1 closes the session and puts the pages into the context.
    EXPECT_FALSE(scan->Execute(0, context));
    PollUntilCompleted(scan.get());
    EXPECT_TRUE(scan->IsAsyncStepCompleted());
    EXPECT_NE(nullptr, CICAScanSession::GetCurrentICAScanSession()) << "the session lives with the scan";
    EXPECT_TRUE(scan->Execute(1, context));
    EXPECT_EQ(nullptr, CICAScanSession::GetCurrentICAScanSession());
    ASSERT_EQ(2, context->GetPages().Size());
    EXPECT_FALSE(IsRecognized(context->GetPages()[0]));
    EXPECT_EQ(2, document->GetPagesCount());
    EXPECT_EQ(nativeScans + 1, GetShellStatistic()->scan.Counters[0]) << "a stored false still scans natively";
    EXPECT_EQ(recognitions, Recognitions());
    EXPECT_EQ(0u, Cancels());
    EXPECT_EQ(L"Scanning images...", W(scan->GetAction()));

    // A scan in which no page arrives: cancelled with flag 2 after step 1.
    std::unique_ptr<CTAScanImages> empty = Scan(Engine::APPM_None);
    DeliverDuringTheWait({});
    EXPECT_FALSE(empty->Execute(0, context));
    PollUntilCompleted(empty.get());
    EXPECT_TRUE(empty->Execute(1, context));
    EXPECT_EQ(2u, Cancels());
}

TEST_F(TAScanExport, ARecognisingScanCountsFirstReadsTheScanAndSynthesisesAfter)
{
    CreatePages(0);
    const std::string first = ScannedFile("scan1.png", "gamma delta");
    const int recognitions = Recognitions();
    std::unique_ptr<CTAScanImages> scan = Scan(Engine::APPM_Recognize);
    DeliverDuringTheWait({first});
    EXPECT_FALSE(scan->Execute(0, context));
    // Checked before any poll, when no page has been delivered yet, so the count cannot come from
    // the reading itself.
    EXPECT_EQ(recognitions + 1, Recognitions()) << "counted when the scan starts";
    PollUntilCompleted(scan.get());
    EXPECT_TRUE(scan->Execute(1, context));
    ASSERT_EQ(1, context->GetPages().Size());
    EXPECT_TRUE(IsRecognized(context->GetPages()[0]));
    // The scan fills 0 to 85 of the scale, the synthesis 85 to 100.
    const std::vector<int>& reported = run->percentages;
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(0, reported.front());
    EXPECT_EQ(100, reported.back());
    bool sawSecondStep = false;
    // Until 85 has been reported, no value may lie above it; afterwards any value passes. So 0,
    // 40, 85, 92, 100 is accepted, while 0, 90, 85, 100 fails at 90. The flag also proves that 85
    // itself was reported and not jumped over.
    for (int percent : reported) {
        if (percent == 85)
            sawSecondStep = true;
        if (!sawSecondStep) {
            EXPECT_LE(percent, 85);
        }
    }
    EXPECT_TRUE(sawSecondStep);
    // The comment is built from the state passed in, not from the scan that just ran: that one had
    // a single page, yet the text names 3 scanned and 2 recognized.
    CTABatchCallbacksState state;
    state.addScan.fileNumber = 3;
    state.process.processed = 2;
    EXPECT_EQ(L"3 pages scanned. Pages recognized: 2.", W(scan->GetProcessComments(state)));
}

TEST_F(TAScanExport, AScanThatDoesNotWaitGoesOnThroughTheExecutorsPolls)
{
    CreatePages(0);
    const std::string first = ScannedFile("scan1.png", "epsilon");
    std::unique_ptr<CTAScanImages> scan = Scan(Engine::APPM_None, false);
    // The import is opened by hand and not through the helper, because the settings have to change
    // between the start of the scan and the arrival of the file.
    CICAScanSession::BeginLongImportOperation();
    EXPECT_FALSE(scan->Execute(0, context));
    EXPECT_FALSE(scan->IsAsyncStepCompleted());
    // A changed page processing applies at the library operation's next update.
    CTAScanImagesSettings settings = scan->GetSettings();
    // The scan started without processing. That the page is recognized at the end shows that
    // settings changed during the run are taken over.
    settings.pageProcessingMode = Engine::APPM_Recognize;
    scan->SetSettings(settings);
    PObj::CArray<PObj::CUnicodeString> files;
    files.Add(SettingsTesting::Wide(first));
    EXPECT_EQ(1, CICAScanSession::ImportScanImages(files));
    CICAScanSession::EndLongImportOperation();
    EXPECT_FALSE(scan->IsAsyncStepCompleted()) << "nothing has updated the library operation yet";
    int polls = 0;
    // At most 100 polls, so a scan that gets stuck fails the next expectation instead of looping
    // forever.
    while (!scan->IsAsyncStepCompleted() && polls < 100) {
        scan->UpdateAsyncStep();
        polls++;
    }
    EXPECT_TRUE(scan->IsAsyncStepCompleted());
    EXPECT_TRUE(scan->Execute(1, context));
    ASSERT_EQ(1, context->GetPages().Size());
    EXPECT_TRUE(IsRecognized(context->GetPages()[0])) << "the new processing read the page";

    // The check step is not available for scanned pages.
    std::unique_ptr<CTAScanImages> checked = Scan(Engine::APPM_None);
    settings = checked->GetSettings();
    // With the check requested, step 1 returns false because another step follows, and that step 2
    // raises an internal error. Without it, step 1 was the last and returned true.
    settings.checkResult = true;
    checked->SetSettings(settings);
    DeliverDuringTheWait({first});
    EXPECT_FALSE(checked->Execute(0, context));
    PollUntilCompleted(checked.get());
    EXPECT_FALSE(checked->Execute(1, context));
    EXPECT_TRUE(RaisesInternalError([&] { checked->Execute(2, context); }));
}

TEST_F(TAScanExport, ExecuteModeWritesTheRecognisedTextInEachFormat)
{
    CreateReadPages({"Quarterly report north", "Second page words"});
    const struct {
        Engine::TBatchExportFormat format;
        const char* name;
    } cases[] = {
        {Engine::BEF_TXT, "result.txt"},
        {Engine::BEF_CSV, "result.csv"},
        {Engine::BEF_RTF, "result.rtf"},
        {Engine::BEF_HTML, "result.htm"},
    };
    for (const auto& c : cases) {
        // The names carry their extensions here. HTML is given "htm", although the extension of
        // the format is "html", and the file is read back under the name exactly as given.
        std::unique_ptr<CTAExport> operation = Export(c.format, CTAExportSettings::M_Execute, c.name);
        EXPECT_TRUE(operation->Execute(0, context)) << c.name;
        const std::string written = SettingsTesting::ReadFile(Path("out/") + c.name);
        EXPECT_NE(std::string::npos, written.find("Quarterly")) << c.name << ":\n" << written;
        // The word stands only on the second page, so finding it shows that both pages went into
        // the same file.
        EXPECT_NE(std::string::npos, written.find("Second")) << c.name;
        EXPECT_EQ(std::string("Saving the document in ") + SettingsTesting::Narrow(GetBatchExportFormatName(c.format)) +
                      " format.",
                  SettingsTesting::Narrow(operation->GetProcessComments(CTABatchCallbacksState())));
    }
    // In execute mode the export runs without questions: no warning is shown and no result is
    // opened.
    EXPECT_TRUE(boxes.warnings.empty());
    EXPECT_TRUE(opened.empty());
}

TEST_F(TAScanExport, TheDialogFlow)
{
    CreateReadPages({"One page text"});
    namespace fs = std::filesystem;
    // Only the parent folder is made beforehand; the targets inside it come from the export.
    fs::create_directories(Path("chosen"));

    // No URL: cancelled, nothing written.
    std::unique_ptr<CTAExport> cancelled = Export(Engine::BEF_PDFA, CTAExportSettings::M_ShowDialog);
    // A cancel also returns true, as nothing is left to do. Only the flag checked next tells it
    // from a finished export.
    EXPECT_TRUE(cancelled->Execute(0, context));
    EXPECT_EQ(1u, Cancels());
    ASSERT_EQ(1u, dialogs->commands.size());
    EXPECT_EQ(40612, dialogs->commands[0]) << "PDF/A is asked as PDF";
    EXPECT_EQ(1, dialogs->pageCounts[0]);
    // Clears the cancel flag, so that it does not carry over into the exports below.
    ui->ChangeAttributes(0xFFFFFFFFu, 0);

    // One page, one file: the extension of the format is appended, the result is opened by the
    // library, "SaveToFormat" remembers the format.
    SetDocumentSetting(ExportOpenAfterExport, 1);
    dialogs->answer = Path("chosen/letter");
    std::unique_ptr<CTAExport> single = Export(Engine::BEF_TXT, CTAExportSettings::M_ShowDialog);
    EXPECT_TRUE(single->Execute(0, context));
    EXPECT_NE(std::string::npos, SettingsTesting::ReadFile(Path("chosen/letter.txt")).find("One page"));
    EXPECT_TRUE(single->GetSettings().openAfterExport) << "stored";
    EXPECT_EQ(Engine::BEF_TXT, GetShellSettings()->SaveToFormat);
    ASSERT_EQ(1u, opened.size());
    EXPECT_NE(std::string::npos, opened[0].find("letter.txt"));

    // HTML is never one file: the chosen name becomes a folder holding the export, which is opened.
    opened.clear();
    // The document option to open the result is still on from the export before. For a folder the
    // operation's own flag ends up false, and yet exactly one launch is recorded.
    dialogs->answer = Path("chosen/site");
    std::unique_ptr<CTAExport> html = Export(Engine::BEF_HTML, CTAExportSettings::M_ShowDialog);
    EXPECT_TRUE(html->Execute(0, context));
    EXPECT_TRUE(fs::is_directory(Path("chosen/site")));
    EXPECT_FALSE(html->GetSettings().openAfterExport);
    bool written = false;
    // Searching backwards from position 0 tests for a beginning: "site.html" gives 0 and counts,
    // while "my-site.html" gives no position. One such entry is enough.
    for (const auto& entry : fs::directory_iterator(Path("chosen/site")))
        written = written || entry.path().filename().string().rfind("site", 0) == 0;
    EXPECT_TRUE(written);
    ASSERT_EQ(1u, opened.size());
    EXPECT_NE(std::string::npos, opened[0].find("chosen/site")) << opened[0];
    EXPECT_EQ(Engine::BEF_HTML, GetShellSettings()->SaveToFormat);
    EXPECT_TRUE(boxes.warnings.empty());
}

TEST_F(TAScanExport, UnrecognisedPagesGiveOneWarningStopTheRunAndLeaveTheOldTarget)
{
    // This page is created but never read, which is what the export has to refuse.
    CreatePages(1);
    std::filesystem::create_directories(Path("chosen"));
    // The target exists already with known content, so a refusal that came only after the file was
    // opened for writing would show up below.
    SettingsTesting::WriteFile(Path("chosen/old.txt"), "the user's file");
    dialogs->answer = Path("chosen/old.txt");
    std::unique_ptr<CTAExport> operation = Export(Engine::BEF_TXT, CTAExportSettings::M_ShowDialog);
    bool stopped = false;
    // The exception is thrown as a pointer, so the handler has to release it with Delete. The flag
    // is needed because the test must go on after the stop.
    try {
        operation->Execute(0, context);
    } catch (PObj::CUserException* e) {
        e->Delete();
        stopped = true;
    }
    EXPECT_TRUE(stopped);
    ASSERT_EQ(1u, boxes.warnings.size());
    EXPECT_EQ("Some of the pages have not been recognized and cannot be saved.", boxes.warnings[0]);
    EXPECT_EQ("the user's file", SettingsTesting::ReadFile(Path("chosen/old.txt")));
    // The operation must leave its executing state even when the run ends by an exception.
    EXPECT_FALSE(operation->IsInExecute());

    // No pages at all.
    boxes.warnings.clear();
    context->SetPages(CBatchPagesArray());
    stopped = false;
    try {
        // Execute mode is used here, so the refusal of an empty page list does not depend on the
        // dialog.
        Export(Engine::BEF_TXT, CTAExportSettings::M_Execute, "x.txt")->Execute(0, context);
    } catch (PObj::CUserException* e) {
        e->Delete();
        stopped = true;
    }
    EXPECT_TRUE(stopped);
    ASSERT_EQ(1u, boxes.warnings.size());
    EXPECT_EQ("No pages to export.", boxes.warnings[0]);
    // Here step 1 raises an internal error, whereas the refusals above are user exceptions with a
    // warning.
    EXPECT_TRUE(RaisesInternalError([&] { Export(Engine::BEF_TXT, CTAExportSettings::M_Execute)->Execute(1, context); }));
}

TEST_F(TAScanExport, StoredOptionsExportWithADuplicateAndNeverCarryPasswords)
{
    CreateReadPages({"Encoded words"});
    IBatchOptions* batchOptions = document->Batch()->GetOptions();
    // The batch and the operation get different encodings, 65001 and 1200, so the file written at
    // the end shows whose options were used.
    batchOptions->ExportOptions()->TextExportOptions()->SetEncoding(65001);
    std::unique_ptr<CTAExport> operation = Export(Engine::BEF_TXT, CTAExportSettings::M_Execute, "stored.txt");
    CTAExportSettings settings = operation->GetSettings();
    settings.optionsMode = UOM_LoadOptions;
    settings.exportOptions->TextExportOptions()->SetEncoding(1200);
    // The security values are changed in a copy and take effect only once they are set back.
    CPDFSecurity security = settings.exportOptions->PDFExportOptions()->GetSecurity();
    security.Enabled = true;
    security.OpenPassword = L"stored secret";
    security.PermissionPassword = L"owner secret";
    settings.exportOptions->PDFExportOptions()->SetSecurity(security);
    operation->SetSettings(settings);

    std::string xml;
    std::unique_ptr<CTAOperation> read = TAOperationsTesting::RoundTrip(operation.get(), &xml);
    EXPECT_NE(std::string::npos, xml.find("optionsMode=\"loadOptions\"")) << xml;
    EXPECT_NE(std::string::npos, xml.find("<ExportSettings")) << xml;
    // Both passwords contain the word "secret", so this one search covers the two of them.
    EXPECT_EQ(std::string::npos, xml.find("secret")) << "passwords stay out of scenario files";
    // The pointer only looks into the operation that was read; "read" keeps the ownership and must
    // outlive it.
    CTAExport* back = dynamic_cast<CTAExport*>(read.get());
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(CTAExportSettings::M_Execute, back->GetSettings().mode);
    EXPECT_EQ(1200, back->GetSettings().exportOptions->TextExportOptions()->GetEncoding());

    // The operation read back is run, not the original, so its encoding must have come through the
    // XML.
    EXPECT_TRUE(back->Execute(0, context));
    const std::string written = SettingsTesting::ReadFile(Path("out/stored.txt"));
    // The size is checked first, because the first two bytes are compared with the UTF-16 byte
    // order mark FF FE.
    ASSERT_GE(written.size(), 2u);
    EXPECT_EQ("\xFF\xFE", written.substr(0, 2)) << "written with the stored UTF-16 encoding";
    // Exporting with the stored options must work on a duplicate: the batch still has 65001
    // although the file was written with 1200.
    EXPECT_EQ(65001, batchOptions->ExportOptions()->TextExportOptions()->GetEncoding()) << "the batch keeps its own";
}

TEST_F(TAScanExport, FormatNamesAndExtensions)
{
    const struct {
        Engine::TBatchExportFormat format;
        const wchar_t* name;
        const wchar_t* extension;
    } cases[] = {
        {Engine::BEF_RTF, L"RTF", L"rtf"},          {Engine::BEF_DOC, L"Microsoft Word", L"doc"},
        {Engine::BEF_DOCX, L"Microsoft Word 2007", L"docx"}, {Engine::BEF_XLSX, L"Microsoft Excel 2007", L"xlsx"},
        {Engine::BEF_PDF, L"Adobe PDF", L"pdf"},     {Engine::BEF_TXT, L"Text", L"txt"},
        {Engine::BEF_CSV, L"CSV", L"csv"},           {Engine::BEF_HTML, L"HTML", L"html"},
        {Engine::BEF_PDFA, L"Adobe PDF/A", L"pdf"},  {Engine::BEF_EPUB, L"EPUB", L"epub"},
        {Engine::BEF_DjVu, L"DjVu", L"djvu"},        {Engine::BEF_XPS, L"XPS", L"xps"},
    };
    // PDF and PDF/A share the extension "pdf" but not the name, so a format cannot be told from
    // its extension alone.
    for (const auto& c : cases) {
        EXPECT_EQ(c.name, W(GetBatchExportFormatName(c.format)));
        EXPECT_EQ(c.extension, W(GetExtentionForFormat(c.format)));
    }
    // These formats have no display name, and asking for one is an internal error, not an empty
    // text.
    for (Engine::TBatchExportFormat format : {Engine::BEF_WordML, Engine::BEF_DBF, Engine::BEF_TXTUnicode,
                                              Engine::BEF_HTMLUnicode, Engine::BEF_PPT, Engine::BEF_LIT})
        EXPECT_TRUE(RaisesInternalError([&] { GetBatchExportFormatName(format); })) << format;
    EXPECT_EQ(L"txt", W(GetExtentionForFormat(Engine::BEF_TXTUtf8)));

    // The comment names the settings' format before the first run.
    CTAExport operation;
    CTAExportSettings settings = operation.GetSettings();
    settings.exportFormat = Engine::BEF_DOCX;
    operation.SetSettings(settings);
    EXPECT_EQ(L"Saving the document in Microsoft Word 2007 format.",
              W(operation.GetProcessComments(CTABatchCallbacksState())));
    EXPECT_EQ(L"Saving the document...", W(operation.GetAction()));
    // Read without user-interface settings: "execute", the options mode unchanged.
    PObj::CPtr<TA::IOperation> library = GetTAOperationFactory().CreateTaOperationByType(&operation);
    // Show-dialog is set first so that the change to execute can be seen. The null argument stands
    // for the absent user-interface settings: reading then resets the mode, while the load-options
    // choice made here survives.
    settings.mode = CTAExportSettings::M_ShowDialog;
    settings.optionsMode = UOM_LoadOptions;
    operation.SetSettings(settings);
    operation.DoDataExchangeWithTa(library, nullptr, IXMLDDXObject::modeRead);
    EXPECT_EQ(CTAExportSettings::M_Execute, operation.GetSettings().mode);
    EXPECT_EQ(UOM_LoadOptions, operation.GetSettings().optionsMode);
}

}  // namespace
