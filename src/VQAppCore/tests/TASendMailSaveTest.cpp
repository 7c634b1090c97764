// The send-to, mail and save operations on the document's pages: their checks and routes, the
// options lent for a send, the settings they store, their texts and what they write.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Cocoa/NSNumber.h"
#include "Cocoa/NSWorkspace.h"
#include "CmdTargetTesting.h"
#include "Engine/Options.h"
#include "PObj/MessageBox.h"
#include "PObj/Time.h"
#include "PObjTesting.h"
#include "TAOperationsTesting.h"
#include "TARestTesting.h"
#include "VQAppCore/DocumentSettings.h"
#include "VQAppCore/ExportInfo.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/ShellSettings.h"
#include "VQAppCore/ShellStatistic.h"
#include "VQAppCore/TAMailOperations.h"
#include "VQAppCore/TASaveOperations.h"
#include "VQAppCore/TASendToOperation.h"

namespace {

using PObjTesting::RaisesInternalError;
using PObjTesting::W;
using TARestTesting::Narrow;

// What one run of an operation ended in.
struct CRunResult {
    bool stopped = false;  // by the user exception that follows a warning
    bool internalError = false;
    std::vector<std::string> warnings;
};

// Tests build pages with CreateDocument, narrow the context with UsePages and drive an operation
// through Run. Sends and mails end in a recording plug-in whose record is shared: it notes the
// calls and the objects made, and it also steers the outcome through failWith and
// availableDestinations.
class TASendMailSaveTest : public TAOperationsTesting::CTAOperationsTest {
protected:
    // A new document with the pages, recognised or not, and a context over them all.
    void CreateDocument(const std::vector<bool>& recognized)
    {
        document->CreateUntitledBatch(false);
        for (bool read : recognized) {
            EngineTesting::CPageFixture fixture;
            fixture.Width = 60;
            fixture.Height = 40;
            if (read) {
                // A page counts as read when it has both events, recognition and structure. A page
                // with neither is what the checks for unrecognised pages look for.
                fixture.Events.push_back(EngineTesting::CEventFixture{IBatchPageEditor::E_Recognized, L"r", L"", L""});
                fixture.Events.push_back(EngineTesting::CEventFixture{IBatchPageEditor::E_Structure, L"s", L"", L""});
            }
            EngineTesting::AddPage(document->Batch(), fixture);
        }
        // The pages are committed before the list is taken, so the context gets pages that are
        // already part of the batch.
        document->Batch()->GetPages()->Commit();
        CBatchPagesArray pages;
        document->GetAllPages(pages);
        context->SetPages(pages);
    }
    void UsePages(const std::vector<int>& numbers)
    {
        CBatchPagesArray pages;
        // Page numbers start at one. An empty list gives the context no pages at all, which is how
        // the tests reach the "no pages" checks.
        for (int number : numbers)
            pages.Add(document->GetPageByNumber(number));
        context->SetPages(pages);
    }
    // Runs step 0, noting the warnings shown and how it ended.
    CRunResult Run(CTAOperation& operation)
    {
        CRunResult result;
        // Every box is answered with OK and its text kept. The boxes are declared before the
        // switcher, so they are destroyed after it and are never left installed when dead.
        PacketDocTesting::CScriptedMessageBoxes boxes(PObj::IDOK);
        PObj::CMessageHandlerSwitcher switcher(&boxes);
        // An internal error can be shown as a warning and leave the operation as a user exception.
        // Counting the errors as they are raised finds those too, which the catch blocks alone
        // would miss.
        PObjTesting::InternalErrorRecorder recorder;
        try {
            EXPECT_TRUE(operation.Execute(0, context));
        } catch (PObj::CUserException* e) {
            result.stopped = true;
            // Exceptions are thrown as pointers here, so the handler that ends one must also
            // delete it.
            e->Delete();
        } catch (PObj::CInternalError* e) {
            // The stopped flag stays false on this path: it speaks only for the user exception
            // that follows a warning.
            e->Delete();
        }
        result.internalError = recorder.Count() > 0;
        result.warnings = boxes.warnings;
        // These two checks hold for every outcome. An operation that leaves through an exception
        // must still clear its executing state and leave the context with the callback it had. A
        // test that gives the context another callback must therefore set run as well.
        EXPECT_FALSE(operation.IsInExecute());
        EXPECT_EQ(run.Ptr(), context->ProcessingCallback());
        return result;
    }
    static CTASendToSettings SendSettings(int destination, bool kindle = false, bool pdfa = false)
    {
        CTASendToSettings settings;
        settings.mode = CTASendToSettings::M_Execute;
        settings.sendToDestination = destination;
        settings.sendToKindle = kindle;
        settings.sendToAcrobatAsPDFA = pdfa;
        return settings;
    }
    // The counters are shared and keep growing from run to run, so tests compare the difference
    // before and after and not the value itself.
    int Statistic(const wchar_t* name) const { return GetShellStatistic()->exportStatistic.Get(name); }

    TARestTesting::CSendOutRegistration sendOut;
    // A reference to the shared record, not a copy: what a test sets here takes effect at the
    // plug-in's next call.
    TARestTesting::CSendOutRecord& record = TARestTesting::SendOutRecord();
};

// ------------------------------------------------------------------------------------------------
// Send to

TEST_F(TASendMailSaveTest, SendToTextsNameTheDestination)
{
    // Destination 0 has an action text of its own and an empty comment. The other two share the
    // action text and differ only in the comment.
    const struct {
        int destination;
        const wchar_t* action;
        const wchar_t* comment;
    } cases[] = {
        {0, L"Copying the document to the Clipboard...", L""},
        {8, L"Opening the document...", L"Opening the document in Lotus Word Pro"},
        {4, L"Opening the document...", L"Opening the document in Adobe Acrobat"},
    };
    for (const auto& c : cases) {
        CTASendTo send;
        send.SetSettings(SendSettings(c.destination));
        EXPECT_EQ(c.action, W(send.GetAction()));
        EXPECT_EQ(c.comment, W(send.GetProcessComments(CTABatchCallbacksState())));
    }
}

TEST_F(TASendMailSaveTest, SendToRoutesInTheirOrder)
{
    CreateDocument({true, true});
    // The kindle flag is looked at first, then the pdfa flag, which counts only together with
    // destination 4, and then comes the plain send. A recorded call reads as destination and page
    // count: "send 1 2" is destination 1 with two pages.
    const struct {
        bool kindle, pdfa;
        int destination;
        std::vector<std::string> calls;  // what reached the plug-in
        bool plugIn;                     // a plug-in object was made
        bool internalError;
    } cases[] = {
        {false, false, 1, {"send 1 2"}, true, false},
        // PDF/A is an Acrobat route only: Word is sent to as usual.
        {false, true, 1, {"send 1 2"}, true, false},
        {false, false, 4, {"send 4 2"}, true, false},
        {false, false, 0, {"send 0 2"}, true, false},
        // The Kindle route wins whatever the destination; its dialog is not available here.
        {true, false, 1, {}, false, true},
        {true, true, 4, {}, false, true},
        // The PDF/A file is written, but it cannot be handed to Acrobat here.
        {false, true, 4, {}, true, true},
    };
    // The path is taken before the sends, so the search at the end looks in the folder the routes
    // could have used.
    const std::string temporary = Narrow(document->Batch()->GetTempPath());
    for (const auto& c : cases) {
        // The record is shared by all the cases; without clearing it, the calls and objects of one
        // case would count for the next.
        record.calls.clear();
        record.created = 0;
        const int sendsBefore = Statistic(L"sendToEvents");
        CTASendTo send;
        send.SetSettings(SendSettings(c.destination, c.kindle, c.pdfa));
        const CRunResult result = Run(send);
        EXPECT_EQ(c.calls, record.calls) << c.destination << c.kindle << c.pdfa;
        // Making the plug-in and calling it are checked apart, because the last case makes an
        // object and still records no call.
        EXPECT_EQ(c.plugIn, record.created > 0) << c.destination << c.kindle << c.pdfa;
        EXPECT_EQ(c.internalError, result.internalError) << c.destination << c.kindle << c.pdfa;
        EXPECT_EQ(c.internalError, result.stopped);
        // A route that fails shows exactly one warning and stops, and it adds nothing to the send
        // counter. A route that goes through shows none and adds one.
        EXPECT_EQ(c.internalError ? 1u : 0u, result.warnings.size());
        EXPECT_EQ(c.internalError ? 0 : 1, Statistic(L"sendToEvents") - sendsBefore);
    }
    // The PDF/A route's file went again with the route.
    bool leftover = false;
    // The folder may not exist at all, and a directory iterator over a missing path throws.
    if (std::filesystem::exists(temporary))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(temporary))
            leftover = leftover || entry.path().extension() == ".pdf";
    EXPECT_FALSE(leftover);
}

TEST_F(TASendMailSaveTest, SendingPartOfTheDocumentHintsAtASeparateBatch)
{
    CreateDocument({true, true, true, true, true});
    const std::string hint =
        "0 To increase the quality of export, move all the selected pages to a separate batch.";
    // Two of the five pages are sent. The hint arrives as a message of the run and not as a
    // warning, so the send still goes through. The 2 in the recorded call is the number of pages,
    // not page 2.
    UsePages({2, 4});
    CTASendTo send;
    send.SetSettings(SendSettings(1));
    EXPECT_FALSE(Run(send).stopped);
    EXPECT_EQ(std::vector<std::string>{hint}, run->messages);
    EXPECT_EQ(std::vector<std::string>{"send 1 2"}, record.calls);

    // The same callback and record serve the second run, so both are emptied to show that sending
    // all the pages gives no hint.
    run->messages.clear();
    record.calls.clear();
    UsePages({1, 2, 3, 4, 5});
    EXPECT_FALSE(Run(send).stopped);
    EXPECT_TRUE(run->messages.empty());
    EXPECT_EQ(std::vector<std::string>{"send 1 5"}, record.calls);
}

TEST_F(TASendMailSaveTest, SendToWithItsOwnOptionsGivesTheDocumentItsOptionsBack)
{
    CreateDocument({true});
    IExportOptions* documentOptions = document->Batch()->GetOptions()->ExportOptions();
    // The document has quality 1 and the operation's own options have 0. If the lent options
    // stayed in the document, its archived bytes would differ.
    documentOptions->PDFExportOptions()->SetQuality(1);
    // The archive covers the stored options as a whole, so a change to some other option would
    // show as well as the quality.
    const std::vector<unsigned char> before = EngineTesting::ArchivedBytes(documentOptions);

    CTASendToSettings settings = SendSettings(4);
    // Mode 1, written as "loadOptions" in the XML, is what makes the send use the options held in
    // the settings.
    settings.optionsMode = 1;
    settings.exportOptions->PDFExportOptions()->SetQuality(0);
    CTASendTo send;
    send.SetSettings(settings);
    // The failing round matters most: the exception leaves the send halfway, and the document must
    // get its options back on that way out too.
    for (bool fail : {false, true}) {
        record.failWith = fail ? L"ERR_SH_TEST_SEND_FAILED" : L"";
        const CRunResult result = Run(send);
        EXPECT_EQ(fail, result.stopped);
        EXPECT_EQ(fail ? 1u : 0u, result.warnings.size());
        EXPECT_EQ(before, EngineTesting::ArchivedBytes(documentOptions)) << fail;
    }
    // Both sends are recorded, so the failure happens in the plug-in after the options were lent,
    // not in a check before it.
    EXPECT_EQ(2u, record.calls.size());
    // The stored settings are the operation's own.
    EXPECT_EQ(0, send.GetSettings().exportOptions->PDFExportOptions()->GetQuality());
}

TEST_F(TASendMailSaveTest, SendToChecksBeforeItSends)
{
    // Only page 1 is read. Sending pages 1 and 2 is refused, so a single unread page among read
    // ones is enough.
    CreateDocument({true, false});
    const struct {
        const char* what;
        std::vector<int> pages;
        int mode;
        const char* warning;  // null: an internal error
    } cases[] = {
        {"no pages", {}, CTASendToSettings::M_Execute, "No pages to send."},
        {"unread page", {1, 2}, CTASendToSettings::M_Execute,
         "Some of the pages have not been recognized and cannot be saved."},
        {"dialog mode", {1}, CTASendToSettings::M_ShowDialog, nullptr},
    };
    for (const auto& c : cases) {
        // The dialog case uses the read page alone, so the page checks pass and the mode is the
        // only reason left to stop.
        UsePages(c.pages);
        CTASendToSettings settings = SendSettings(1);
        settings.mode = c.mode;
        CTASendTo send;
        send.SetSettings(settings);
        const CRunResult result = Run(send);
        EXPECT_TRUE(result.stopped) << c.what;
        ASSERT_EQ(1u, result.warnings.size()) << c.what;
        // For the internal error only the presence of one warning is required; its wording is left
        // open.
        if (c.warning) {
            EXPECT_EQ(c.warning, result.warnings[0]) << c.what;
        }
        EXPECT_EQ(c.warning == nullptr, result.internalError) << c.what;
    }
    // Checked after the whole table: none of the three refusals got as far as the plug-in.
    EXPECT_TRUE(record.calls.empty());
    CTASendTo send;
    // The operation has step 0 only, so another step number is a programming error and not
    // something to tell the user. Asking it for processing pages is treated the same way.
    EXPECT_TRUE(RaisesInternalError([&] { send.Execute(1, context); }));
    EXPECT_TRUE(RaisesInternalError([&] {
        CBatchPagesArray pages;
        send.GetProcessingPages(pages);
    }));
}

TEST_F(TASendMailSaveTest, SendToCanBeExecutedWhenTheDestinationIsReachable)
{
    CTASendTo send;
    EXPECT_TRUE(send.CanBeExecute());
    // Asking whether the operation can run makes no plug-in object, so the question has no such
    // side effect.
    EXPECT_EQ(0, record.created);
    // With 0 and 2 reachable, destination 1 is refused and destination 2 accepted, so the answer
    // follows the operation's current settings.
    record.availableDestinations = {0, 2};
    send.SetSettings(SendSettings(1));
    EXPECT_FALSE(send.CanBeExecute());
    send.SetSettings(SendSettings(2));
    EXPECT_TRUE(send.CanBeExecute());
}

TEST_F(TASendMailSaveTest, SendToStoresItsOwnSettings)
{
    CTASendToSettings settings = SendSettings(6, true, true);
    settings.optionsMode = 1;
    settings.exportOptions->PDFExportOptions()->SetQuality(0);
    CPDFSecurity security;
    security.Enabled = true;
    // The password is set to a distinctive text so that the stored XML can be searched for it
    // further down.
    security.OpenPassword = L"secret-open";
    settings.exportOptions->PDFExportOptions()->SetSecurity(security);
    CTASendTo send;
    send.SetSettings(settings);
    std::string xml;
    std::unique_ptr<CTAOperation> read = TAOperationsTesting::RoundTrip(&send, &xml);
    ASSERT_NE(nullptr, read);
    // A dynamic_cast to a reference throws when the type is wrong, so an operation of another
    // class cannot pass unnoticed. The settings belong to the object read back and live only as
    // long as it does.
    const CTASendToSettings& back = dynamic_cast<CTASendTo&>(*read).GetSettings();
    EXPECT_EQ(CTASendToSettings::M_Execute, back.mode);
    EXPECT_EQ(6, back.sendToDestination);
    EXPECT_EQ(1, back.optionsMode);
    EXPECT_TRUE(back.sendToKindle);
    EXPECT_TRUE(back.sendToAcrobatAsPDFA);
    EXPECT_EQ(0, back.exportOptions->PDFExportOptions()->GetQuality());
    EXPECT_NE(std::string::npos, xml.find("sendToDestination=\"openOffice\"")) << xml;
    EXPECT_NE(std::string::npos, xml.find("optionsMode=\"loadOptions\"")) << xml;
    EXPECT_NE(std::string::npos, xml.find("<ExportSettings")) << xml;
    // The other options survive the round trip, but the password must not appear in the XML as
    // readable text.
    EXPECT_EQ(std::string::npos, xml.find("secret-open")) << xml;

    // Without its element the operation executes with the destination the library read; its own
    // fields stay as they were. Names are read without regard to case.
    PObj::CPtr<TA::ISendToOperation> library = PObj::CreateObject<TA::ISendToOperation>(L"AutoTasks.SendToOperation");
    // The library's object supplies the destination, and the XML element supplies the fields the
    // library does not know. The next lines read with the first alone, then with both.
    library->Settings().destination = 3;
    CTASendTo plain;
    CTASendToSettings kept;
    // A value of 1 is put in beforehand so that it can be seen to survive a read without an
    // element.
    kept.optionsMode = 1;
    plain.SetSettings(kept);
    plain.DoDataExchangeWithTa(library, nullptr, IXMLDDXObject::modeRead);
    EXPECT_EQ(CTASendToSettings::M_Execute, plain.GetSettings().mode);
    EXPECT_EQ(3, plain.GetSettings().sendToDestination);
    EXPECT_EQ(1, plain.GetSettings().optionsMode);

    XML::CXmlDocument document;
    XML::CXmlElement element = document.SetRootElement(L"root");
    // Read in capitals, the value turns the 1 kept above into 0, which shows both that the
    // attribute was read and that case does not matter.
    element.SetAttribute(L"optionsMode", L"USECURRENTOPTIONS");
    element.SetAttribute(L"mode", L"ShowDialog");
    plain.DoDataExchangeWithTa(library, element.GetInterfacePtr(), IXMLDDXObject::modeRead);
    EXPECT_EQ(0, plain.GetSettings().optionsMode);
    EXPECT_EQ(CTASendToSettings::M_ShowDialog, plain.GetSettings().mode);
    // An unknown value is refused with an error and not quietly replaced by a default.
    element.SetAttribute(L"optionsMode", L"someOptions");
    EXPECT_EQ(L"ERR_XML_BAD_VALUE", PObjTesting::CheckErrorOf(
        [&] { plain.DoDataExchangeWithTa(library, element.GetInterfacePtr(), IXMLDDXObject::modeRead); }));
    // A library object of another operation is an internal error: the pairing is made by the
    // program, not by the user's file.
    PObj::CPtr<TA::IOperation> other = PObj::CreateObject<TA::IOperation>(L"AutoTasks.MailImagesOperation");
    EXPECT_TRUE(RaisesInternalError([&] { plain.DoDataExchangeWithTa(other, nullptr, IXMLDDXObject::modeRead); }));
}

// ------------------------------------------------------------------------------------------------
// Mail

TEST_F(TASendMailSaveTest, MailDocumentRemembersTheFormatEvenWhenTheMailFails)
{
    CreateDocument({true, true});
    CTAMailDocumentSettings settings;
    settings.exportFormat = Engine::BEF_PDF;
    settings.nameTemplate = L"Pages";
    CTAMailDocument mail;
    mail.SetSettings(settings);
    // The remembered format starts as another one, so the change to the mailed format can be seen
    // although the mail itself fails.
    GetShellSettings()->SaveToFormat = Engine::BEF_RTF;
    record.failWith = L"ERR_SH_TEST_MAIL_FAILED";
    const int mailsBefore = Statistic(L"emailEvents");
    const CRunResult failed = Run(mail);
    EXPECT_TRUE(failed.stopped);
    EXPECT_EQ(1u, failed.warnings.size());
    EXPECT_EQ(Engine::BEF_PDF, GetShellSettings()->SaveToFormat);
    ASSERT_EQ(1u, record.calls.size());
    // The call is recorded even though it failed. It carries the format, the name template and the
    // page count of 2.
    EXPECT_EQ("mail document " + std::to_string(Engine::BEF_PDF) + " 0 Pages 2  form", record.calls[0]);
    EXPECT_EQ(mailsBefore, Statistic(L"emailEvents"));
    // The trace is checked first because back() on an empty one is undefined.
    ASSERT_FALSE(frame.GetTrace().empty());
    // The frame gets the command that fits both the base command and the format. The kindle flag
    // further down changes the base command, so the same format leads to another last command.
    EXPECT_EQ("SetLastExportCommand " + std::to_string(ExportInfo::GetBestCommand(40885, Engine::BEF_PDF)),
              frame.GetTrace().back());

    // A mail that goes through is counted, unless the settings say not to; a Kindle mail names the
    // Kindle commands.
    const CRunResult sent = Run(mail);
    // failWith has not been reset, yet this run goes through: the record uses a failure up with
    // one call.
    EXPECT_FALSE(sent.stopped);
    EXPECT_EQ(mailsBefore + 1, Statistic(L"emailEvents"));
    settings.needSendStatistic = false;
    settings.isKindle = true;
    mail.SetSettings(settings);
    EXPECT_FALSE(Run(mail).stopped);
    // The mail was sent, as the third recorded call shows, but needSendStatistic was off, so the
    // count stays one above the start.
    EXPECT_EQ(mailsBefore + 1, Statistic(L"emailEvents"));
    EXPECT_EQ("SetLastExportCommand " + std::to_string(ExportInfo::GetBestCommand(40219, Engine::BEF_PDF)),
              frame.GetTrace().back());
    EXPECT_EQ(3u, record.calls.size());
}

TEST_F(TASendMailSaveTest, MailDocumentReadsOptionModeAndNotOptionsMode)
{
    PObj::CPtr<TA::IMailDocumentOperation> library =
        PObj::CreateObject<TA::IMailDocumentOperation>(L"AutoTasks.MailDocumentOperaion");
    // The format comes from the library's settings and not from the element, so it must be the
    // same in every case, whichever attribute was written.
    library->Settings().exportFormat = Engine::BEF_TXT;
    const struct {
        const wchar_t* attribute;
        const wchar_t* value;
        int optionMode;
    } cases[] = {
        {L"optionMode", L"loadOptions", 1},
        {L"optionMode", L"LOADOPTIONS", 1},
        {L"optionsMode", L"loadOptions", 0},
    };
    for (const auto& c : cases) {
        XML::CXmlDocument document;
        XML::CXmlElement element = document.SetRootElement(L"root");
        element.SetAttribute(c.attribute, c.value);
        // The text "0" reads as false. It is set in every case, so the last one fails to match
        // only by its attribute name, not because the element went unread.
        element.SetAttribute(L"needSendStatistic", L"0");
        CTAMailDocument mail;
        mail.DoDataExchangeWithTa(library, element.GetInterfacePtr(), IXMLDDXObject::modeRead);
        EXPECT_EQ(c.optionMode, mail.GetSettings().optionMode) << Narrow(c.attribute);
        EXPECT_FALSE(mail.GetSettings().needSendStatistic);
        EXPECT_EQ(Engine::BEF_TXT, mail.GetSettings().exportFormat);
    }

    XML::CXmlDocument unknown;
    XML::CXmlElement unknownElement = unknown.SetRootElement(L"root");
    unknownElement.SetAttribute(L"optionMode", L"ownOptions");
    CTAMailDocument refused;
    EXPECT_EQ(L"ERR_XML_BAD_VALUE", PObjTesting::CheckErrorOf(
        [&] { refused.DoDataExchangeWithTa(library, unknownElement.GetInterfacePtr(), IXMLDDXObject::modeRead); }));

    CTAMailDocumentSettings settings;
    settings.optionMode = 1;
    settings.isKindle = true;
    settings.toList = L"someone@example.org";
    CTAMailDocument mail;
    mail.SetSettings(settings);
    std::string xml;
    std::unique_ptr<CTAOperation> read = TAOperationsTesting::RoundTrip(&mail, &xml);
    ASSERT_NE(nullptr, read);
    const CTAMailDocumentSettings& back = dynamic_cast<CTAMailDocument&>(*read).GetSettings();
    EXPECT_EQ(1, back.optionMode);
    EXPECT_TRUE(back.isKindle);
    EXPECT_EQ(L"someone@example.org", W(back.toList));
    EXPECT_NE(std::string::npos, xml.find("optionMode=\"loadOptions\"")) << xml;
    // The search cannot hit the right spelling by accident, since "optionMode" does not contain
    // "optionsMode". The send operation uses the longer name, so the two must not be merged.
    EXPECT_EQ(std::string::npos, xml.find("optionsMode")) << xml;
}

TEST_F(TASendMailSaveTest, MailTextsAndImageFormats)
{
    CTAMailDocument mail;
    CTAMailDocumentSettings settings;
    settings.isKindle = true;
    mail.SetSettings(settings);
    EXPECT_EQ(L"Send to Kindle...", W(mail.GetAction()));
    EXPECT_EQ(L"Creates a document and sends it to Kindle", W(mail.GetProcessComments(CTABatchCallbacksState())));
    // Fresh settings bring the ordinary texts back, so the texts follow the current settings and
    // are not fixed when the operation is made.
    mail.SetSettings(CTAMailDocumentSettings());
    EXPECT_EQ(L"Creating an e-mail attachment...", W(mail.GetAction()));
    EXPECT_EQ(L"Creating a Microsoft Word attachment.", W(mail.GetProcessComments(CTABatchCallbacksState())));

    CTAMailImages images;
    EXPECT_EQ(L"Creating an e-mail attachment...", W(images.GetAction()));
    EXPECT_EQ(L"Creating an e-mail with images attached in TIFF format",
              W(images.GetProcessComments(CTABatchCallbacksState())));
    EXPECT_TRUE(images.CanBeExecute());
    CTAMailImagesSettings imageSettings;
    // The number is not an image format the engine can save, and the operation reports that before
    // it is run.
    imageSettings.imageFormat = 99;
    images.SetSettings(imageSettings);
    EXPECT_FALSE(images.CanBeExecute());
}

TEST_F(TASendMailSaveTest, MailImagesHandsTheSavedImagesOn)
{
    // Neither page is read. Images can be mailed without recognition, unlike the send operation,
    // which refuses such pages.
    CreateDocument({false, false});
    CTAMailImages images;
    CTAMailImagesSettings settings;
    settings.imageFormat = Engine::SISF_PngColor;
    settings.imageName = L"page.png";
    images.SetSettings(settings);
    EXPECT_FALSE(Run(images).stopped);
    EXPECT_EQ(std::vector<std::string>{"mail files 2"}, record.calls);

    UsePages({});
    // The operation is called directly and not through Run, because this refusal leaves as a check
    // exception whose error id is to be compared.
    bool refused = false;
    try {
        images.Execute(0, context);
    } catch (PObj::CCheckException* e) {
        refused = e->Error().Id() == PObj::CUnicodeString(L"ERR_SH_TA_MAILIMAGES_PROCESS_NO_PAGES");
        e->Delete();
    }
    EXPECT_TRUE(refused);
}

// ------------------------------------------------------------------------------------------------
// Save

TEST_F(TASendMailSaveTest, SaveBatchWritesACopyUnderATimedName)
{
    CreateDocument({false, false});
    // With the clock fixed at 21:30 on 15 December 2013 the name can be foretold: "Report" gains "
    // 15.12.2013 21-30-00".
    PObj::CTime::SetCurrentTimeOverride(PObj::CTime(2013, 12, 15, 21, 30, 0, 0, 0));
    CTASaveBatchSettings settings;
    settings.mode = CTASaveBatchSettings::M_Execute;
    settings.operationSettings.batchPath = TARestTesting::Wide(Path("copies/Report"));
    settings.operationSettings.isBatchNameIncluded = true;
    CTASaveBatch save;
    save.SetSettings(settings);
    EXPECT_TRUE(save.Execute(0, context));
    // The override is lifted before the checks, so an assertion that ends the test early cannot
    // leave the clock fixed for later tests.
    PObj::CTime::SetCurrentTimeOverride(PObj::CTime());
    const std::string copy = Path("copies/Report 15.12.2013 21-30-00");
    ASSERT_TRUE(std::filesystem::is_directory(copy));
    // Opening the copy and counting its pages shows that it is a complete batch and not merely a
    // folder of the right name.
    PObj::CPtr<IBatch> reopened = PObj::CreateObject<IBatch>(L"Engine::IBatch");
    reopened->Open(TARestTesting::Wide(copy));
    EXPECT_EQ(2, reopened->GetPages()->GetCount());
    reopened->Close();
    EXPECT_EQ(L"Saving the document...", W(save.GetAction()));

    // Saving through the dialog is not available here.
    settings.mode = CTASaveBatchSettings::M_ShowDialog;
    save.SetSettings(settings);
    EXPECT_TRUE(RaisesInternalError([&] { save.Execute(0, context); }));
    // The error must also clear the executing state, or the operation would go on looking busy.
    EXPECT_FALSE(save.IsInExecute());
}

TEST_F(TASendMailSaveTest, SaveBatchIsRefusedWhileABackgroundProcessRuns)
{
    CreateDocument({false});
    PObj::CPtr<IBatchOperation> background = document->Batch()->GetProcessor()->CreateLayoutAnalysisOperation();
    CBatchPagesArray pages;
    document->GetAllPages(pages);
    background->SetPages(pages);
    background->Start(nullptr, nullptr, true);
    // The analysis may be over before it can be seen running. The refusal cannot be provoked then,
    // so the test is skipped.
    if (!document->Batch()->GetProcessor()->IsProcessing()) {
        background->Stop();
        GTEST_SKIP() << "the engine finished at once";
    }
    CTASaveBatchSettings settings;
    settings.mode = CTASaveBatchSettings::M_Execute;
    settings.operationSettings.batchPath = TARestTesting::Wide(Path("refused"));
    CTASaveBatch save;
    save.SetSettings(settings);
    EXPECT_EQ(L"ERR_SH_TA_SAVE_BATCH_CANTCOPY_BACKGROUND", PObjTesting::CheckErrorOf([&] { save.Execute(0, context); }));
    // The refusal comes before anything is written, so not even the target folder is made.
    EXPECT_FALSE(std::filesystem::exists(Path("refused")));
    // Stopping is only a request here: Update must be called until the operation reports that it
    // is complete, and only then may the batch be torn down.
    background->Stop();
    while (!background->IsCompleted())
        background->Update();
}

TEST_F(TASendMailSaveTest, SaveImagesWritesTheImageFiles)
{
    CreateDocument({false, false});
    CTASaveImagesSettings settings;
    settings.mode = CTASaveImagesSettings::M_Execute;
    settings.imageSaveFormat = Engine::SISF_PngColor;
    // One file for each page, so two pages must give two PNG files in the folder.
    settings.fileExportMode = Engine::FEM_FilePerPage;
    settings.filePath = TARestTesting::Wide(Path("images/new"));
    settings.fileName = L"page.png";
    CTASaveImages save;
    save.SetSettings(settings);
    EXPECT_EQ(L"Saving images in PNG format", W(save.GetProcessComments(CTABatchCallbacksState())));
    EXPECT_FALSE(Run(save).stopped);
    int written = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Path("images/new")))
        written += entry.path().extension() == ".png" ? 1 : 0;
    EXPECT_EQ(2, written);

    UsePages({});
    const CRunResult empty = Run(save);
    EXPECT_TRUE(empty.stopped);
    EXPECT_EQ(std::vector<std::string>{"No images to save."}, empty.warnings);

    // The engine's formats decide whether a stored save can run; the dialog always can.
    EXPECT_TRUE(save.CanBeExecute());
    // The format 99 blocks a stored save. With the same format the dialog mode can still run,
    // because the format is chosen later.
    settings.imageSaveFormat = 99;
    save.SetSettings(settings);
    EXPECT_FALSE(save.CanBeExecute());
    settings.mode = CTASaveImagesSettings::M_ShowDialog;
    save.SetSettings(settings);
    EXPECT_TRUE(save.CanBeExecute());
}

// Notes the operation's progress comment at every percentage reported.
class CCommentRecorder : public TAOperationsTesting::CRecordingProcessing {
public:
    // Only a reference is kept, so the operation must outlive the recorder.
    explicit CCommentRecorder(const CTAOperation& operation) : operation(operation) {}
    void ReportPercentage(int percent) override
    {
        CRecordingProcessing::ReportPercentage(percent);
        // The comment has to be sampled while the save runs: afterwards the operation describes
        // its stored settings again, and the format chosen in the dialog can no longer be seen.
        comments.push_back(Narrow(operation.GetProcessComments(CTABatchCallbacksState())));
    }
    const CTAOperation& operation;
    std::vector<std::string> comments;
};

TEST_F(TASendMailSaveTest, SaveImagesThroughTheDialog)
{
    CreateDocument({false, false, false});
    NSRef<CmdTargetTesting::CExportController> controller = NSMake<CmdTargetTesting::CExportController>();
    // The controller stands in for the dialog and is reached through a global, so it must be taken
    // out again before it is destroyed at the end of the test.
    CGlobalInstances::globalInstances()->setUiController(controller.get());
    VQDocumentSettings::instance()->setValueForKey(NSNumber::numberWithInt(5).get(), L"exportImageFormat");
    VQDocumentSettings::instance()->setValueForKey(NSNumber::numberWithInt(1).get(), L"exportSaveMultyPageImage");
    VQDocumentSettings::instance()->setValueForKey(NSNumber::numberWithInt(1).get(), L"exportOpenAfterExport");
    std::vector<std::vector<std::string>> opened;
    // The launcher notes the commands instead of starting them. It captures a local vector by
    // reference, so the previous launcher must be back before the test returns.
    NSWorkspace::Launcher previous = NSWorkspace::setLauncher([&](const std::vector<std::string>& argv) {
        opened.push_back(argv);
        return true;
    });

    CTASaveImages save;
    CTASaveImagesSettings settings;
    // The stored format is PNG while the document settings lead to TIFF. The difference tells the
    // format in use during the run from the stored one.
    settings.imageSaveFormat = Engine::SISF_PngColor;
    save.SetSettings(settings);
    PObj::CPtr<CCommentRecorder> comments(new CCommentRecorder(save));
    // The member is replaced along with the context's callback because Run compares the two at its
    // end.
    run = PObj::CPtr<TAOperationsTesting::CRecordingProcessing>(comments.Ptr());
    context->SetRunCallbacks(run, nullptr, nullptr, nullptr);

    // Cancelled: nothing is written and the run is cancelled.
    EXPECT_FALSE(Run(save).stopped);
    // The controller has no answer yet, which counts as a cancel. It is marked on the run's
    // interface object, with neither a warning nor an exception.
    EXPECT_TRUE(ui->HasAnyAttribute(1u));  // cancelled by the user
    EXPECT_TRUE(opened.empty());

    // Three pages into one multi-page TIFF file.
    ui = new CBatchProcessUI();
    context = new CTAExecuteContext(ui);
    context->SetRunCallbacks(run, nullptr, nullptr, nullptr);
    CBatchPagesArray pages;
    document->GetAllPages(pages);
    context->SetPages(pages);
    // The answer has no extension. The save adds ".tiff" and writes a single file, so no folder
    // named "shots" may appear.
    controller->Answer = Path("shots");
    const CRunResult result = Run(save);
    EXPECT_FALSE(result.stopped);
    EXPECT_TRUE(std::filesystem::is_regular_file(Path("shots.tiff")));
    EXPECT_FALSE(std::filesystem::exists(Path("shots")));
    bool namedTiff = false;
    // One sample with the TIFF text is enough; which percentages are reported does not matter.
    for (const std::string& comment : comments->comments)
        namedTiff = namedTiff || comment == "Saving images in TIFF format";
    EXPECT_TRUE(namedTiff);
    EXPECT_EQ("Saving images in PNG format", Narrow(save.GetProcessComments(CTABatchCallbacksState())));
    // The folder of the file is opened.
    ASSERT_EQ(1u, opened.size());
    // The folder is opened and not the file itself. The cancelled run opened nothing, so this is
    // the only launch.
    EXPECT_EQ("file://" + folder + "/", opened[0].back());

    NSWorkspace::setLauncher(previous);
    VQDocumentSettings::instance()->setValueForKey(NSNumber::numberWithInt(0).get(), L"exportOpenAfterExport");
    CGlobalInstances::globalInstances()->setUiController(nullptr);
}

TEST_F(TASendMailSaveTest, SaveOperationsReadWithoutTheirElementExecute)
{
    PObj::CPtr<TA::ISaveBatchOperation> batchLibrary =
        PObj::CreateObject<TA::ISaveBatchOperation>(L"AutoTasks.SaveBatchOperation");
    batchLibrary->Settings().batchPath = L"/copies";
    CTASaveBatch batch;
    batch.DoDataExchangeWithTa(batchLibrary, nullptr, IXMLDDXObject::modeRead);
    EXPECT_EQ(CTASaveBatchSettings::M_Execute, batch.GetSettings().mode);
    EXPECT_EQ(L"/copies", W(batch.GetSettings().operationSettings.batchPath));

    PObj::CPtr<TA::ISaveImagesOperation> imagesLibrary =
        PObj::CreateObject<TA::ISaveImagesOperation>(L"AutoTasks.SaveImagesOperation");
    imagesLibrary->Settings().imageSaveFormat = Engine::SISF_JpegColor;
    CTASaveImages images;
    images.DoDataExchangeWithTa(imagesLibrary, nullptr, IXMLDDXObject::modeRead);
    EXPECT_EQ(CTASaveImagesSettings::M_Execute, images.GetSettings().mode);
    EXPECT_EQ(Engine::SISF_JpegColor, images.GetSettings().imageSaveFormat);

    // The dialog mode and the template's name survive the scenario's XML form.
    CTASaveImagesSettings dialog;
    // Reading without an element has just set the execute mode. These default settings bring the
    // dialog mode, so the mode found after the round trip must come from the XML.
    images.SetSettings(dialog);
    std::string xml;
    std::unique_ptr<CTAOperation> read = TAOperationsTesting::RoundTrip(&images, &xml);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(CTASaveImagesSettings::M_ShowDialog, dynamic_cast<CTASaveImages&>(*read).GetSettings().mode);
    EXPECT_NE(std::string::npos, xml.find("mode=\"showDialog\"")) << xml;
    CTASaveBlocks blocks;
    CTASaveBlocksSettings blockSettings;
    blockSettings.fileName = L"/templates/areas.blk";
    blocks.SetSettings(blockSettings);
    // The pointer is used again, which destroys the operation read before; no reference to its
    // settings may be kept past this line.
    read = TAOperationsTesting::RoundTrip(&blocks, &xml);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(L"/templates/areas.blk", W(dynamic_cast<CTASaveBlocks&>(*read).GetSettings().fileName));
    // This attribute is written with a capital F, unlike the mode above, and the exact spelling is
    // part of the stored form.
    EXPECT_NE(std::string::npos, xml.find("FileName=\"/templates/areas.blk\"")) << xml;
    XML::CXmlDocument document;
    XML::CXmlElement element = document.SetRootElement(L"root");
    element.SetAttribute(L"mode", L"later");
    EXPECT_EQ(L"ERR_XML_BAD_VALUE", PObjTesting::CheckErrorOf(
        [&] { images.DoDataExchangeWithTa(imagesLibrary, element.GetInterfacePtr(), IXMLDDXObject::modeRead); }));
}

}  // namespace
