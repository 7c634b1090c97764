// The export, send and mail commands of the command target, with a user-interface controller that
// answers the location prompt with a path in the test's folder; the document's actions are read
// back from the recording executor.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Cocoa/NSAlert.h"
#include "Cocoa/NSException.h"
#include "Cocoa/NSWorkspace.h"
#include "CmdTargetTesting.h"
#include "Engine/Options.h"
#include "PObjTesting.h"
#include "SettingsTesting.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/PacketDocCmdTarget.h"
#include "VQAppCore/ShellSettings.h"

namespace {

using CmdTargetTesting::P_Blank;
using CmdTargetTesting::P_Read;
using CmdTargetTesting::P_Unread;

// Fixture for the export, send and mail commands. A test sets document settings and page states,
// calls one command on target, then checks what the command left behind: recorded runs, the
// controller's prompts, the shell's stored SaveCommand and files in the test's folder. The opened
// list holds what the command itself asked the launcher to open, which is separate from the
// openAfterExport flag handed to the export.
class PacketDocCmdTargetExportTest : public CmdTargetTesting::CCmdTargetTest {
protected:
    void SetUp() override
    {
        CmdTargetTesting::CCmdTargetTest::SetUp();
        // The replacement records the last argument, the item to open, and reports success, so
        // nothing is really started. It captures this, so it must not outlive the fixture.
        previousLauncher = NSWorkspace::setLauncher([this](const std::vector<std::string>& argv) {
            opened.push_back(argv.back());
            return true;
        });
        // Opening after the export is off unless a test turns it on, so opened stays empty in the
        // tests that don't deal with it.
        SetDocumentSetting(L"exportOpenAfterExport", 0);
    }
    void TearDown() override
    {
        // The launcher goes back before the fixture is destroyed; otherwise a later test could
        // call a lambda holding a dangling this.
        NSWorkspace::setLauncher(previousLauncher);
        CmdTargetTesting::CCmdTargetTest::TearDown();
    }
    // Answers the next prompt with the name in the test's folder.
    std::string AnswerWith(const std::string& name)
    {
        // A test that expects a cancelled prompt simply never calls this and leaves Answer at its
        // initial value.
        controller->Answer = folder + "/" + name;
        return controller->Answer;
    }
    // Marks the pages read (with a block) when the next run ends.
    void ReadWhenRun(const std::vector<int>& numbers)
    {
        // The page numbers are captured by value, because the effect runs after this function has
        // returned.
        PacketDocTesting::CScriptedRun run;
        run.Effect = [this, numbers] {
            for (int number : numbers)
                MarkRead(Page(number), true);
        };
        Script(run);
    }
    // The reason of the Cocoa exception the statement raised, or "" when none.
    template <typename F>
    std::string CocoaExceptionOf(F&& statement)
    {
        // Only NSException is caught; any other exception type escapes and fails the test. The
        // name is checked here, so callers compare just the reason, and comparing with "" tells
        // whether anything was raised.
        try {
            statement();
        } catch (const NSException& e) {
            EXPECT_EQ(std::string("Engine internal error"), e.name()->UTF8String());
            return e.reason()->UTF8String();
        }
        return std::string();
    }

    NSWorkspace::Launcher previousLauncher;
    std::vector<std::string> opened;
};

TEST_F(PacketDocCmdTargetExportTest, PagesNotYetReadAreReadFirstOrTheExportIsCancelled)
{
    // Pages 1 and 5 are read and 2, 3 and 4 are not, so the question should merge the gap into the
    // range 2-4.
    CreateDocument({P_Read, P_Unread, P_Unread, P_Unread, P_Read});
    SetDocumentSetting(L"exportFormat", 40619);  // DOCX
    AnswerWith("out");

    // Cancel: nothing is asked further, nothing runs.
    NSAlertResponder::scriptButton(1);
    target->OnSaveAs();
    ASSERT_EQ(1u, NSAlertResponder::questions().size());
    const NSAlertResponder::Question question = NSAlertResponder::questions()[0];
    EXPECT_EQ("Some of the pages have not been recognized: 2-4. Click Read to recognize the pages or click Cancel "
              "to abort the operation.",
              question.informativeText);
    // The order fixes the meaning of the scripted index: button 1 is Cancel. The later calls
    // script no button and still go on to recognition, so the unscripted answer acts as Read.
    EXPECT_EQ((std::vector<std::string>{"Read", "Cancel"}), question.buttons);
    EXPECT_TRUE(Runs().empty());
    EXPECT_TRUE(controller->Prompts.empty());
    EXPECT_TRUE(target->GetProcessingPages().IsEmpty());
    // The command is stored even though the user cancelled: format 40619 is kept as save command
    // 40564.
    EXPECT_EQ(40564, GetShellSettings()->SaveCommand);

    // Read, but the recognition is cancelled: nothing is exported.
    PacketDocTesting::CScriptedRun cancelled;
    cancelled.CancelReason = CBatchProcessUI::A_CancelledByUser;
    Script(cancelled);
    target->OnSaveAs();
    ASSERT_EQ(1u, Runs().size());
    EXPECT_EQ((std::vector<int>{TAOT_Recognize}), RunTypes(0));
    // Only the unread pages are sent to recognition; 1 and 5 are not read again.
    EXPECT_EQ((std::vector<int>{2, 3, 4}), Numbers(Runs()[0].Pages));
    // The location is asked for after recognition, so cancelling recognition also means no prompt
    // appears.
    EXPECT_TRUE(controller->Prompts.empty());

    // Read: the pages read are exported with the others; the recognition ran with the report flags
    // 4, which are restored afterwards.
    ReadWhenRun({2, 3, 4});
    uint32_t flagsWhileReading = 0;
    // Wraps the effect that ReadWhenRun has just scripted. The init capture copies the old effect
    // before the assignment replaces it, so previous() still marks the pages read.
    factory.recording.Script.back().Effect = [this, previous = factory.recording.Script.back().Effect,
                                              &flagsWhileReading] {
        // setReportShowFlags returns the flags that were in force, so it doubles as the getter.
        // Passing the expected value 4 leaves the state unchanged when the expectation holds.
        flagsWhileReading = document->setReportShowFlags(4);
        previous();
    };
    target->OnSaveAs();
    EXPECT_EQ(4u, flagsWhileReading);
    // Runs accumulate over the whole test: 0 is the cancelled recognition, 1 the successful one
    // and 2 the export.
    ASSERT_EQ(3u, Runs().size());
    EXPECT_EQ((std::vector<int>{TAOT_Export}), RunTypes(2));
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), Numbers(Runs()[2].Pages));
    // The same read-by-writing step: the returned value is what the command left behind, and 5
    // means the flags in force outside recognition are back.
    const uint32_t flags = document->setReportShowFlags(5);
    EXPECT_EQ(5u, flags);
    EXPECT_TRUE(target->GetProcessingPages().IsEmpty());
}

TEST_F(PacketDocCmdTargetExportTest, PagesThatStayUnreadAreLeftOutAndBlankPagesAloneAreRefused)
{
    CreateDocument({P_Read, P_Unread, P_Blank});
    SetDocumentSetting(L"exportFormat", 40612);
    AnswerWith("out.pdf");
    target->OnSaveAs();  // Read, but the recognition leaves page 2 unread
    ASSERT_EQ(2u, Runs().size());
    // The blank page 3 is exported along with the read page 1, while page 2, still unread after
    // its recognition run, is dropped without a further error.
    EXPECT_EQ((std::vector<int>{1, 3}), Numbers(Runs()[1].Pages));

    // Nothing but blank (or no) pages left: the check error, shown as a Cocoa exception by save as.
    Select({2, 3});
    // Page 2 is unread, so both commands first try recognition and fail only afterwards. Save as
    // turns the check error into an NSException with readable text, whereas send to lets the error
    // through with its identifier.
    EXPECT_EQ("There are no recognized pages in the selection.", CocoaExceptionOf([&] { target->OnSaveAsSelected(); }));
    EXPECT_EQ(L"ERR_SH_NO_READ_PAGES_SELECTED", PObjTesting::CheckErrorOf([&] { target->OnSendToSelected(40541); }));
    EXPECT_EQ(4u, Runs().size());  // the two recognition runs only
    EXPECT_EQ((std::vector<int>{TAOT_Recognize}), RunTypes(3));
}

TEST_F(PacketDocCmdTargetExportTest, TheRangeListOfTheQuestionIsCutAtAHundredCharacters)
{
    // Index 0 is page 1, so the odd pages are unread and no two are adjacent to merge into a
    // range. The full list of 30 numbers would take 5 + 50 digits and 29 separators of two
    // characters, 113 in all, which is past the limit.
    std::vector<CmdTargetTesting::TPage> pages;
    for (int i = 0; i < 60; i++)
        pages.push_back(i % 2 == 0 ? P_Unread : P_Read);
    CreateDocument(pages);
    NSAlertResponder::scriptButton(1);
    // Send to asks the same question as save as, and the scripted Cancel stops it before any run.
    target->OnSendTo(40521);
    ASSERT_EQ(1u, NSAlertResponder::questions().size());
    const std::string text = NSAlertResponder::questions()[0].informativeText;
    const std::string prefix = "Some of the pages have not been recognized: ";
    // An assertion rather than an expectation, because the substring arithmetic below relies on
    // the prefix being at position 0.
    ASSERT_EQ(0u, text.find(prefix));
    const std::string list = text.substr(prefix.size(), text.find(". Click Read") - prefix.size());
    EXPECT_EQ(0u, list.find("1, 3, 5, 7"));
    // The bound is 100 characters of list plus the three dots.
    EXPECT_LE(list.size(), 103u);
    EXPECT_EQ("...", list.substr(list.size() - 3));
    EXPECT_TRUE(Runs().empty());
}

TEST_F(PacketDocCmdTargetExportTest, SaveAsPreparesTheLocationAndAddsTheExtensionOnlyWhenMissing)
{
    // exportFormat is the command number put into the settings, promptCommand the one the
    // controller is asked with and saveCommand the one remembered afterwards; the three can
    // differ, as with PDF/A: 40621, 40612 and 40575. A folder is expected for HTML, even with one
    // page, and for one file per page when there are several pages.
    const struct {
        const char* name;
        int exportFormat;
        bool pdfA;
        int pages;
        int exportMode;
        // A name that already has an extension is kept, even one foreign to the format:
        // "report.final" stays as it is for DOC, while "out" becomes "out.docx".
        const char* answer;
        int promptCommand;
        Engine::TBatchExportFormat format;
        bool folder;             // the location becomes a folder
        const char* targetPath;  // relative to the test's folder
        int saveCommand;
    } cases[] = {
        {"one DOCX page per page is one file", 40619, false, 1, 1, "out", 40619, Engine::BEF_DOCX, false, "out.docx",
         40564},
        {"HTML always prepares a folder", 40613, false, 1, 0, "page", 40613, Engine::BEF_HTML, true, "page/page.html",
         40566},
        {"PDF/A is asked as PDF", 40621, false, 2, 0, "a", 40612, Engine::BEF_PDFA, false, "a.pdf", 40575},
        {"PDF made PDF/A by the setting", 40612, true, 2, 0, "b.PDF", 40612, Engine::BEF_PDFA, false, "b.PDF", 40575},
        {"DOC, the first save-as command", 40610, false, 2, 0, "report.final", 40610, Engine::BEF_DOC, false,
         "report.final", 40561},
        {"RTF, the last, file per page", 40626, false, 3, 1, "many", 40626, Engine::BEF_RTF, true, "many/many.rtf",
         40562},
    };
    for (const auto& c : cases) {
        CreateDocument(std::vector<CmdTargetTesting::TPage>(c.pages, P_Read));
        SetDocumentSetting(L"exportFormat", c.exportFormat);
        SetDocumentSetting(L"exportPdfMakePdfACompliant", c.pdfA ? 1 : 0);
        SetDocumentSetting(L"exportSaveOption", c.exportMode);
        AnswerWith(c.answer);
        // Prompts are cleared for each case but runs are not, so the run count is remembered and
        // the new run is found at index runs.
        controller->Prompts.clear();
        const size_t runs = Runs().size();
        target->OnSaveAs();
        // These two assertions guard the indexing below; without the new run or prompt, the
        // lookups would go out of range.
        ASSERT_EQ(runs + 1, Runs().size()) << c.name;
        ASSERT_EQ(1u, controller->Prompts.size()) << c.name;
        EXPECT_EQ(c.promptCommand, controller->Prompts[0].Command) << c.name;
        EXPECT_EQ(c.pages, controller->Prompts[0].Pages) << c.name;
        const CTAExportSettings& saved = SettingsOf<CTAExport>(runs);
        EXPECT_EQ(c.format, saved.exportFormat) << c.name;
        EXPECT_EQ(c.exportMode, saved.fileExportMode) << c.name;
        // The folder and the name are joined without adding a separator, so filePath has to end
        // with one. When the location becomes a folder, the file inside repeats its name: "many"
        // gives "many/many.rtf".
        EXPECT_EQ(folder + "/" + c.targetPath, Text(saved.filePath + saved.fileName)) << c.name;
        // The command itself must have created the folder by now. In the single-file cases no
        // directory of that name may exist.
        EXPECT_EQ(c.folder, std::filesystem::is_directory(folder + "/" + c.answer)) << c.name;
        EXPECT_EQ(c.saveCommand, GetShellSettings()->SaveCommand) << c.name;
        EXPECT_TRUE(target->GetProcessingPages().IsEmpty());
        // Closes this case's document before the next iteration creates another.
        document->CloseBatch(false);
    }
}

TEST_F(PacketDocCmdTargetExportTest, SaveAsReplacesWhatTheLocationNamesWithoutFollowingLinks)
{
    CreateDocument({P_Read, P_Read});
    SetDocumentSetting(L"exportFormat", 40626);
    SetDocumentSetting(L"exportSaveOption", 1);
    SetDocumentSetting(L"exportOpenAfterExport", 1);
    std::filesystem::create_directories(folder + "/keep");
    std::ofstream(folder + "/keep/precious.txt") << "data";
    // The answer will name a link to a folder with content. Replacing the location must remove the
    // link alone; following it would delete precious.txt in keep.
    std::filesystem::create_directory_symlink(folder + "/keep", folder + "/linked");
    AnswerWith("linked");
    target->OnSaveAs();
    ASSERT_EQ(1u, Runs().size());
    EXPECT_TRUE(std::filesystem::exists(folder + "/keep/precious.txt"));
    EXPECT_FALSE(std::filesystem::is_symlink(folder + "/linked"));
    // Two pages with one file per page need a folder, so a real directory now stands where the
    // link was.
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/linked"));
    // Several files: the folder is opened, the export itself opens nothing.
    EXPECT_FALSE(SettingsOf<CTAExport>(0).openAfterExport);
    ASSERT_EQ(1u, opened.size());
    EXPECT_NE(std::string::npos, opened[0].find("/linked")) << opened[0];

    // One file: an existing file stays until the export's finished file replaces it; the export opens it.
    std::ofstream(folder + "/one.rtf") << "old";
    // With save option 0 both pages go into a single file, so the location is a file and no folder
    // is prepared.
    SetDocumentSetting(L"exportSaveOption", 0);
    AnswerWith("one.rtf");
    target->OnSaveAs();
    // The recorded run writes no file, so finding "old" shows that the command did not delete the
    // existing file beforehand.
    EXPECT_EQ("old", SettingsTesting::ReadFile(folder + "/one.rtf"));
    EXPECT_TRUE(SettingsOf<CTAExport>(1).openAfterExport);
    // Still only the folder from the first half: for a single file the command leaves the opening
    // to the export.
    EXPECT_EQ(1u, opened.size());
}

TEST_F(PacketDocCmdTargetExportTest, SaveAsCommandsOutsideTheSaveAsRangeAndCancelledPrompts)
{
    CreateDocument({P_Read, P_Read});
    // 40609 and 40627 lie just outside the accepted range 40610 to 40626. 40561 is a stored save
    // command, the one kept for DOC, and is not accepted as an export format.
    for (int command : {40609, 40627, 40561}) {
        SetDocumentSetting(L"exportFormat", command);
        EXPECT_NE("", CocoaExceptionOf([&] { target->OnSaveAs(); })) << command;
    }
    EXPECT_TRUE(controller->Prompts.empty());

    // A cancelled prompt changes nothing but the stored command.
    SetDocumentSetting(L"exportFormat", 40614);
    // No answer was set in this test, so the prompt is recorded and counts as cancelled.
    target->OnSaveAs();
    EXPECT_EQ(1u, controller->Prompts.size());
    EXPECT_EQ(40567, GetShellSettings()->SaveCommand);
    EXPECT_TRUE(Runs().empty());

    // The image format saves the page images.
    SetDocumentSetting(L"exportFormat", 40720);
    target->OnSaveAs();
    ASSERT_EQ(2u, controller->Prompts.size());
    // The image format goes through the same location prompt under its own number, and cancelling
    // it again leaves no run.
    EXPECT_EQ(40720, controller->Prompts[1].Command);
    EXPECT_TRUE(Runs().empty());
}

TEST_F(PacketDocCmdTargetExportTest, SendToSendsAndKeepsTheSelectedPagesCommand)
{
    CreateDocument({P_Read, P_Read, P_Read});
    target->OnSendTo(40521);
    ASSERT_EQ(1u, Runs().size());
    EXPECT_EQ(STD_MSWord, SettingsOf<CTASendTo>(0).sendToDestination);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), Numbers(Runs()[0].Pages));
    // The command for the whole document, 40521, is stored as its selected-pages counterpart
    // 40541, both meaning Word.
    EXPECT_EQ(40541, GetShellSettings()->SaveCommand);

    // While the command runs, the Cocoa side sees the pages it works on.
    Select({2});
    // -1 cannot be a size, so it would show that the effect never ran.
    int processingWhileRunning = -1;
    PacketDocTesting::CScriptedRun run;
    // The effect runs inside OnSendToSelected, which is why it may capture locals by reference and
    // can see the processing pages before the command empties them.
    run.Effect = [&] { processingWhileRunning = target->GetProcessingPages().Size(); };
    Script(run);
    target->OnSendToSelected(40543);
    EXPECT_EQ(1, processingWhileRunning);
    EXPECT_EQ(STD_MSExcel, SettingsOf<CTASendTo>(1).sendToDestination);
    EXPECT_EQ((std::vector<int>{2}), Numbers(Runs()[1].Pages));
    EXPECT_EQ(40543, GetShellSettings()->SaveCommand);
    EXPECT_TRUE(target->GetProcessingPages().IsEmpty());
    EXPECT_TRUE(controller->Prompts.empty());
}

TEST_F(PacketDocCmdTargetExportTest, MailAttachesOneSafeNameInTheBatchTemporaryFolder)
{
    CreateDocument({P_Read, P_Read});
    const std::string temp = Text(document->Batch()->GetTempPath());
    // An empty title and ".." both fall back to "Untitled", and slashes become underscores, so
    // "../../etc/passwd" turns into ".._.._etc_passwd". The cases share one document and depend on
    // their order: the PDF/A setting turned on in the fourth is still on for the fifth.
    const struct {
        const wchar_t* title;
        std::function<void()> command;
        Engine::TBatchExportFormat format;
        const char* name;
        int saveCommand;
    } cases[] = {
        {L"", [&] { target->OnEMail(40593); }, Engine::BEF_DOCX, "Untitled.docx", 40564},
        {L"../../etc/passwd", [&] { target->OnEMail(40594); }, Engine::BEF_PDF, ".._.._etc_passwd.pdf", 40565},
        {L"..", [&] { target->OnEMail(40591); }, Engine::BEF_RTF, "Untitled.rtf", 40562},
        {L"Q3 Report", [&] {
             // With this setting on, command 40594, which gave plain PDF and 40565 in the second
             // case, gives PDF/A and 40575.
             SetDocumentSetting(L"exportPdfMakePdfACompliant", 1);
             Select({2});
             target->OnEMailSelected(40594);
         },
         Engine::BEF_PDFA, "Q3 Report.pdf", 40575},
        {L"Q3 Report", [&] { target->OnMailPages(); }, Engine::BEF_PDFA, "Q3 Report.pdf", 40575},
    };
    for (const auto& c : cases) {
        // The attachment name is built from the document title, so the title has to be set before
        // the command runs.
        document->Batch()->GetOptions()->DocumentInfo()->SetField(IDocumentInfo::DI_Title, c.title);
        const size_t runs = Runs().size();
        c.command();
        ASSERT_EQ(runs + 1, Runs().size()) << c.name;
        const CTAMailDocumentSettings& mail = SettingsOf<CTAMailDocument>(runs);
        EXPECT_EQ(c.format, mail.exportFormat) << c.name;
        const std::filesystem::path attachment(Text(mail.nameTemplate));
        // Checking the parent folder shows that no title can move the attachment out of the
        // batch's temporary folder. Both paths are normalized so that differences in spelling
        // alone, such as doubled separators, do not count.
        EXPECT_EQ(std::filesystem::path(temp).lexically_normal(), attachment.parent_path().lexically_normal())
            << c.name;
        EXPECT_EQ(c.name, attachment.filename().string());
        EXPECT_TRUE(mail.toList.IsEmpty());
        EXPECT_FALSE(mail.isKindle);
        EXPECT_EQ(c.saveCommand, GetShellSettings()->SaveCommand) << c.name;
    }
    // The image export format mails the page images.
    SetDocumentSetting(L"exportFormat", 40720);
    target->OnMailPages();
    EXPECT_EQ((std::vector<int>{TAOT_MailImages}), RunTypes(Runs().size() - 1));
    Select({1});
    target->OnMailSelectedPages();
    EXPECT_EQ((std::vector<int>{1}), Numbers(Runs().back().Pages));
    EXPECT_EQ((std::vector<int>{TAOT_MailImages}), RunTypes(Runs().size() - 1));
    // Leaves the image format again, so the next OnMailPages mails a document and not page images.
    SetDocumentSetting(L"exportFormat", 40612);

    // An existing attachment is never replaced: the next free name is taken.
    std::ofstream(temp + "/Q3 Report.pdf") << "old";
    target->OnMailPages();
    // The title is still "Q3 Report". The two earlier cases both received the plain name because
    // their recorded runs wrote no file; only the file created just above makes it taken.
    EXPECT_EQ("Q3 Report (2).pdf", std::filesystem::path(Text(SettingsOf<CTAMailDocument>(Runs().size() - 1).nameTemplate))
                                       .filename()
                                       .string());
}

TEST_F(PacketDocCmdTargetExportTest, PageImagesAreSavedAsOneFileOnlyForMultiPageTiffAndDcx)
{
    // A single file results when there is only one page, as with the JPEG, or when the multi-page
    // setting is on and the type is TIFF (5) or DCX (1). Otherwise the answer becomes a folder, as
    // in "scan/scan.tiff".
    const struct {
        const char* name;
        int imageType;
        bool multipage;
        int pages;
        const char* answer;
        bool oneFile;
        const char* targetPath;
    } cases[] = {
        {"three pages into one TIFF", 5, true, 3, "scan", true, "scan.tiff"},
        {"three TIFF pages one by one", 5, false, 3, "scan", false, "scan/scan.tiff"},
        {"one JPEG page", 2, true, 1, "photo", false, "photo.jpeg"},
        {"one DCX file, named by the user", 1, true, 2, "pages.img", true, "pages.img"},
    };
    for (const auto& c : cases) {
        // The pages are unread on purpose: saving images needs no recognition, so exactly one run
        // is expected.
        CreateDocument(std::vector<CmdTargetTesting::TPage>(c.pages, P_Unread));
        SetDocumentSetting(L"exportImageFormat", c.imageType);
        SetDocumentSetting(L"exportSaveMultyPageImage", c.multipage ? 1 : 0);
        AnswerWith(c.answer);
        controller->Prompts.clear();
        const size_t runs = Runs().size();
        target->OnSaveImage();
        ASSERT_EQ(runs + 1, Runs().size()) << c.name;
        // The prompt carries 40720 whatever the image type; at() throws if no prompt was made.
        EXPECT_EQ(40720, controller->Prompts.at(0).Command);
        const CTASaveImagesSettings& saved = SettingsOf<CTASaveImages>(runs);
        EXPECT_EQ(c.oneFile ? Engine::FEM_SingleFile : Engine::FEM_FilePerPage, saved.fileExportMode) << c.name;
        EXPECT_EQ(folder + "/" + c.targetPath, Text(saved.filePath + saved.fileName)) << c.name;
        // This only ties the run to the shell's stored format; the concrete value for JPEG is
        // checked after the loop.
        EXPECT_EQ(GetShellSettings()->SaveImageFormat, saved.imageSaveFormat);
        document->CloseBatch(false);
    }
    // The JPEG colour images of the defaults.
    SetDocumentSetting(L"exportImageFormat", 2);
    CreateDocument({P_Unread});
    AnswerWith("x");
    target->OnSaveImage();
    EXPECT_EQ(Engine::SISF_JpegColor, GetShellSettings()->SaveImageFormat);

    // Mailing: only TIFF goes into one multi-page attachment.
    CreateDocument({P_Unread, P_Unread});
    // Type 1, DCX, was saved as one multi-page file above but must not be mailed as one, even with
    // the same setting on.
    for (int type : {1, 5}) {
        SetDocumentSetting(L"exportImageFormat", type);
        SetDocumentSetting(L"exportSaveMultyPageImage", 1);
        target->OnMailImage();
        EXPECT_EQ(type == 5, SettingsOf<CTAMailImages>(Runs().size() - 1).multipageFile);
    }
}

TEST_F(PacketDocCmdTargetExportTest, SaveToWebOnlyStoresTheCommandAndFileExtensions)
{
    CreateDocument({P_Read});
    // Save to web takes its format from the shell settings rather than from the exportFormat
    // setting, and PDF maps to 40565 as it does when mailing.
    GetShellSettings()->SaveToFormat = Engine::BEF_PDF;
    target->OnSaveToWeb();
    EXPECT_EQ(40565, GetShellSettings()->SaveCommand);
    EXPECT_TRUE(Runs().empty());

    const struct {
        int format;
        const char* extension;
    } formats[] = {{0, "rtf"}, {1, "doc"}, {3, "docx"}, {8, "txt"}, {11, "csv"}, {14, "html"}, {17, "pptx"},
                   {20, "pdf"}, {21, "odt"}, {22, "fb2"}, {23, "epub"}, {24, "djvu"}, {25, "xps"}};
    for (const auto& f : formats)
        EXPECT_EQ(f.extension, Text(GetExtentionForFormat(static_cast<Engine::TBatchExportFormat>(f.format))));
    // 2 lies between the valid values 1 and 3, so a plain range check would not be enough; 26 and
    // -1 lie beyond the values listed above.
    for (int bad : {2, 26, -1})
        EXPECT_TRUE(PObjTesting::RaisesInternalError(
            [&] { GetExtentionForFormat(static_cast<Engine::TBatchExportFormat>(bad)); }));
    // The position in the array is the image type's value; "jpeg" appears at both 2 and 7 because
    // two types share that extension.
    const char* images[] = {"bmp", "dcx", "jpeg", "pcx", "png", "tiff", "pdf", "jpeg", "gif", "djvu", "jbig", "xps"};
    for (int type = 0; type < 12; type++)
        EXPECT_EQ(images[type], Text(GetExtentionForFormat(static_cast<TImageExportType>(type))));
    // The image overload answers an unknown type with an empty string, whereas the document
    // overload raises an internal error.
    EXPECT_EQ("", Text(GetExtentionForFormat(static_cast<TImageExportType>(12))));
}

}  // namespace
