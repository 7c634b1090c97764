// Send-to, mail a document and mail the page images, against a send-out plug-in of the tests (the
// plug-in hands files to programs outside the machine) and the engine's exporter.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AutoTasks/MailOperations.h"
#include "AutoTasksTesting.h"
#include "PObj/Object.h"

namespace MailTesting {

// What the plug-in of the tests was asked, and what it answers; shared by all its objects.
struct CSendOutRecord {
    // Counts constructor calls, which lets a test prove that a refused run did not even create the
    // plug-in.
    int created = 0;
    std::vector<std::string> calls;
    // Runs in step with mailedFilesExisted: entry i of both lists belongs to the same file.
    std::vector<std::string> mailedFiles;
    std::vector<bool> mailedFilesExisted;
    // Returned by each sending method. Tests set it before a run to see how the operation turns it
    // into a process result.
    uint32_t answer = 0;
    bool available = true;
};
// Global because the code under test creates the plug-in itself by class name, so a test has no
// pointer to the object. The fixture resets it for each test.
CSendOutRecord record;

// Sends nothing. Each sending call is written to the record as one line of text, which the tests
// compare literally, so changing a format here changes the expected strings below.
class CTestSendOut : public ISendOut {
public:
    CTestSendOut() { record.created++; }
    // Destination 0 is available whatever the record says; every other one follows the available
    // flag.
    bool IsDestinationAvailable(int destination) override { return destination == 0 || record.available; }
    uint32_t ExportAndSend(int destination, IBatchExporter* exporter, const CBatchPagesArray& pages, IProcessingCallback*,
                           HWND) override
    {
        // Destination 1 with two pages and an exporter gives "send 1 2 exporter"; without an
        // exporter the last word is missing.
        record.calls.push_back("send " + std::to_string(destination) + " " + std::to_string(pages.Size()) +
                               (exporter ? " exporter" : ""));
        return record.answer;
    }
    bool IsSendByMailAvailable() override { return record.available; }
    int GetApplicationVersion(int) override { return 0; }
    int FormatFromDestination(int) const override { return Engine::BEF_DOCX; }
    int GetOfficeVersion() override { return 0; }
    bool Send(int, const PObj::CUnicodeString&, HWND) override { return false; }
    void InsertIntoCurrentWordDocument(IDispatch*, const PObj::CUnicodeString&) override {}
    uint32_t ExportAndSendByMail(Engine::TBatchExportFormat format, Engine::TFileExportMode mode,
                                 const PObj::CUnicodeString& nameTemplate, IBatchExporter*, const CBatchPagesArray& pages,
                                 IProcessingCallback*, HWND, const PObj::CUnicodeString& toList, bool showForm) override
    {
        record.calls.push_back("mail document " + std::to_string(format) + " " + std::to_string(mode) + " " +
                               EngineTesting::Utf8Of(nameTemplate) + " " + std::to_string(pages.Size()) + " " +
                               EngineTesting::Utf8Of(toList) + " " + (showForm ? "form" : "no form"));
        return record.answer;
    }
    uint32_t SendByMail(const PObj::CArray<PObj::CUnicodeString>& paths, HWND, const PObj::CUnicodeString& toList,
                        bool showForm) override
    {
        record.calls.push_back("mail " + std::to_string(paths.Size()) + " " + EngineTesting::Utf8Of(toList) + " " +
                               (showForm ? "form" : "no form"));
        for (int i = 0; i < paths.Size(); i++) {
            record.mailedFiles.push_back(EngineTesting::Utf8Of(paths[i]));
            // Existence has to be checked during the call. The operation removes its folder when
            // it is done, so a test looking afterwards would find nothing.
            record.mailedFilesExisted.push_back(std::filesystem::exists(record.mailedFiles.back()));
        }
        return record.answer;
    }
};
// The registration happens while statics are initialised, before any test runs, so that creating
// "SendOutClass" by name yields the recording plug-in.
PObj::CClassRegistrar<CTestSendOut> sendOutRegistrar(L"SendOutClass");

// A call translator of the tests.
class CRecordingSendTo : public TA::ISendToCallTranslator, public TA::ISendByMailCallTranslator {
public:
    uint32_t SendTo(int destination, const CBatchPagesArray& pages, IProcessingCallback*, HWND window) override
    {
        // The window's value is not recorded, only that there was one.
        calls.push_back("translated send " + std::to_string(destination) + " " + std::to_string(pages.Size()) +
                        (window ? " window" : ""));
        return answer;
    }
    uint32_t SendByMail(Engine::TBatchExportFormat format, Engine::TFileExportMode, const PObj::CUnicodeString& name,
                        const CBatchPagesArray&, IProcessingCallback*, HWND, const PObj::CUnicodeString&, bool) override
    {
        calls.push_back("translated mail " + std::to_string(format) + " " + EngineTesting::Utf8Of(name));
        return answer;
    }
    std::vector<std::string> calls;
    uint32_t answer = 0;
};

// Answers the first cancel question with yes, every later one with no.
class CCancelOnce : public AutoTasksTesting::CRecordingCallbacks {
public:
    // The comparison uses the count before the increment: 0 on the first question gives true, 1
    // and above give false. The count also tells a test how often the run asked.
    bool IsCancelled() override { return questions++ == 0; }
    int questions = 0;
};

}  // namespace MailTesting

namespace {

using namespace AutoTasksTesting;
using MailTesting::record;

// Two empty pages and a context listing them. The pages member is declared before context because
// the context is built from its batch in the initialiser list.
class Mail : public ::testing::Test {
protected:
    Mail() : context(new CTestContext(pages.batch))
    {
        // The record outlives a single test, so calls and answers of an earlier one have to be
        // wiped first.
        record = MailTesting::CSendOutRecord();
        pages.AddPage("first", "");
        pages.AddPage("second", "");
        context->SetPages(pages.pages);
    }

    CPagesBatch pages;
    PObj::CPtr<CTestContext> context;
};

TEST_F(Mail, SettingsInXml)
{
    PObj::CPtr<TA::ISendToOperation> sendTo = PObj::CreateObject<TA::ISendToOperation>(L"AutoTasks.SendToOperation");
    // The destination is stored as a number and written as a word: clipboard is 0, and the
    // default, word, is the 1 that later reaches the plug-in.
    EXPECT_EQ(SettingsXml(sendTo), "<taSettings sendToDestination=\"word\"/>");
    // The value is matched without regard to case but written back in its own spelling, so
    // CLIPBOARD returns as clipboard.
    ReadSettings(sendTo, L"<taSettings sendToDestination='CLIPBOARD'/>");
    EXPECT_EQ(sendTo->Settings().destination, 0);
    EXPECT_EQ(SettingsXml(sendTo), "<taSettings sendToDestination=\"clipboard\"/>");
    std::string name;
    EXPECT_EQ(CheckErrorOf([&] { ReadSettings(sendTo, L"<taSettings sendToDestination='fax'/>"); }, &name),
              "ERR_XML_BAD_VALUE");
    EXPECT_EQ(name, "sendToDestination");

    PObj::CPtr<TA::IMailDocumentOperation> document =
        PObj::CreateObject<TA::IMailDocumentOperation>(L"AutoTasks.MailDocumentOperaion");
    // In the alphabetical order of attributes a capital letter sorts before the small ones, which
    // puts ShowForm first.
    EXPECT_EQ(SettingsXml(document), "<taSettings ShowForm=\"1\" exportFormat=\"msword\" fileExportMode=\"singleFile\" "
                                     "nameTemplate=\"\" toList=\"\"/>");
    // Attribute names, unlike values, are matched with their case. So exportFormat is consumed,
    // while showForm is unknown here and comes back as a leftover.
    EXPECT_EQ(ReadSettings(document, L"<taSettings showForm='0' exportFormat='pdf'/>"), "<taSettings showForm=\"0\"/>");
    EXPECT_TRUE(document->Settings().showForm) << "the attribute of mailDocument is \"ShowForm\"";
    PObj::CPtr<TA::IMailImagesOperation> images =
        PObj::CreateObject<TA::IMailImagesOperation>(L"AutoTasks.MailImagesOperation");
    // For the image operation the attribute is spelled showForm, so the same text that was left
    // over above takes effect here.
    ReadSettings(images, L"<taSettings showForm='0' imageFormat='PNGCOLORPNG' multipageFile='1'/>");
    EXPECT_FALSE(images->Settings().showForm);
    EXPECT_EQ(images->Settings().imageFormat, Engine::SISF_PngColor);
    EXPECT_EQ(SettingsXml(images), "<taSettings imageFormat=\"pngColorPng\" imageName=\"\" multipageFile=\"1\" "
                                   "showForm=\"0\" toList=\"\"/>");

    // What can run: the plug-in's availability, and for images the engine's save formats.
    record.available = false;
    EXPECT_TRUE(sendTo->CanBeExecuted()) << "the clipboard is always there";
    // From here on the answer depends on the plug-in, because destination 0 was the one that
    // ignores the available flag.
    sendTo->Settings().destination = 1;
    EXPECT_FALSE(sendTo->CanBeExecuted());
    EXPECT_FALSE(document->CanBeExecuted());
    record.available = true;
    EXPECT_TRUE(document->CanBeExecuted());
    EXPECT_TRUE(images->CanBeExecuted());
    // The plug-in is available at this point, so the refusal can only come from the image format.
    images->Settings().imageFormat = Engine::SISF_Xps;
    EXPECT_FALSE(images->CanBeExecuted());
    // Even an operation that could run is never offered for a silent run; the plug-in has just
    // been made available again and the answer is still no.
    for (TA::IOperation* operation : {static_cast<TA::IOperation*>(sendTo.Ptr()), static_cast<TA::IOperation*>(document.Ptr()),
                                      static_cast<TA::IOperation*>(images.Ptr())})
        EXPECT_FALSE(operation->CanBeExecutedSilent());
}

TEST_F(Mail, SendToAndMailDocumentGoToTheTranslatorOrThePlugIn)
{
    PObj::CPtr<TA::ISendToOperation> sendTo = PObj::CreateObject<TA::ISendToOperation>(L"AutoTasks.SendToOperation");
    PObj::CPtr<TA::IMailDocumentOperation> document =
        PObj::CreateObject<TA::IMailDocumentOperation>(L"AutoTasks.MailDocumentOperaion");
    document->Settings().exportFormat = Engine::BEF_PDF;
    document->Settings().nameTemplate = L"Report";
    document->Settings().toList = L"a@example.org";

    // An answer of 0, 1 or 2 is the result; 3 is an internal error.
    for (uint32_t answer : {0u, 1u, 2u, 3u}) {
        record.answer = answer;
        for (TA::IOperation* operation : {static_cast<TA::IOperation*>(sendTo.Ptr()), static_cast<TA::IOperation*>(document.Ptr())}) {
            // The inner expectation is reached only when Execute returns. For answer 3 it throws
            // first, and the helper hands back the exception, which is null in the other cases.
            PObj::CInternalError* e = InternalErrorOf([&] { EXPECT_TRUE(operation->Execute(0, context)); });
            EXPECT_EQ(e != nullptr, answer == 3);
            if (e)
                e->Delete();
            else
                EXPECT_EQ(operation->GetProcessResult(), answer);
        }
    }
    // The first two lines come from the round with answer 0, one for each operation in loop order;
    // the later rounds add the same pair again.
    EXPECT_EQ(record.calls[0], "send 1 2 exporter");
    EXPECT_EQ(record.calls[1], "mail document 6 0 Report 2 a@example.org form");

    // Once an external processor is set, it receives the call in place of the plug-in, which the
    // emptied record below confirms.
    PObj::CPtr<MailTesting::CRecordingSendTo> translator(new MailTesting::CRecordingSendTo);
    sendTo->SetExternalProcessor(translator);
    // The handle only has to differ from null, which makes the translator add "window" to its
    // line; it is not used as a window.
    sendTo->SetParentWindow(reinterpret_cast<HWND>(0x10));
    document->SetExternalProcessor(translator);
    record.calls.clear();
    EXPECT_TRUE(sendTo->Execute(0, context));
    EXPECT_TRUE(document->Execute(0, context));
    EXPECT_EQ(translator->calls, (std::vector<std::string>{"translated send 1 2 window", "translated mail 6 Report"}));
    EXPECT_TRUE(record.calls.empty());

    // No pages: the check error, and no plug-in is made.
    context->SetPages(CBatchPagesArray());
    // The count so far is kept rather than compared with 0, because the runs above have already
    // created plug-ins.
    const int created = record.created;
    EXPECT_EQ(CheckErrorOf([&] { sendTo->Execute(0, context); }), "ERR_TA_SENDTO_PROCESS_NO_PAGES");
    EXPECT_EQ(CheckErrorOf([&] { document->Execute(0, context); }), "ERR_TA_MAILDOC_PROCESS_NO_PAGES");
    EXPECT_EQ(record.created, created);

    // A name template that would leave the plug-in's folder.
    context->SetPages(pages.pages);
    document->Settings().nameTemplate = L"../Report";
    // The translator is still set, so the name template is checked on that path too, not only
    // before a call to the plug-in.
    EXPECT_EQ(CheckErrorOf([&] { document->Execute(0, context); }), "ERR_TA_UNSAFE_FILE_NAME");
}

TEST_F(Mail, MailImagesSavesIntoAFolderThatGoesAndHandsOverOnlyWithoutCancelAndFlag2)
{
    PObj::CPtr<TA::IMailImagesOperation> images =
        PObj::CreateObject<TA::IMailImagesOperation>(L"AutoTasks.MailImagesOperation");
    images->Settings().toList = L"b@example.org";
    images->Settings().showForm = false;
    EXPECT_TRUE(images->Execute(0, context));
    EXPECT_EQ(images->GetProcessResult(), 0u);
    // The 2 is the number of files, one for each page of the context. The assertions here stop the
    // test before the loop indexes lists of another length.
    ASSERT_EQ(record.calls, std::vector<std::string>{"mail 2 b@example.org form"});
    ASSERT_EQ(record.mailedFiles.size(), 2u);
    for (size_t i = 0; i < record.mailedFiles.size(); i++) {
        EXPECT_TRUE(record.mailedFilesExisted[i]) << "the files are there while the plug-in takes them";
        const std::filesystem::path file(record.mailedFiles[i]);
        // A search that may match only at position 0 is a test for the prefix. With no image name
        // set, the files get names starting with "image_".
        EXPECT_EQ(file.filename().string().rfind("image_", 0), 0u) << file;
        EXPECT_EQ(file.extension().string(), ".tif");
        // The folder was there during the plug-in's call and is gone once Execute has returned, so
        // a plug-in must take what it needs before it answers.
        EXPECT_FALSE(std::filesystem::exists(file.parent_path())) << "the temporary folder is gone";
    }

    // One multi-page file under the name given, whatever the format.
    record = MailTesting::CSendOutRecord();
    images->Settings().multipageFile = true;
    // The extension given is kept: the file is named scan.png although the format, unchanged since
    // the run above, gave .tif there.
    images->Settings().imageName = L"scan.png";
    EXPECT_TRUE(images->Execute(0, context));
    ASSERT_EQ(record.mailedFiles.size(), 1u);
    EXPECT_EQ(std::filesystem::path(record.mailedFiles[0]).filename().string(), "scan.png");

    // A cancelled run hands nothing over; a plug-in answer joins the save's.
    record = MailTesting::CSendOutRecord();
    // This flag answers yes to every question of the run, unlike the single yes used further down.
    context->callbacks->cancelled = true;
    images->Execute(0, context);
    EXPECT_TRUE(record.calls.empty());
    // Has to be reset, or the next runs would hold the files back and never see the plug-in's
    // answer.
    context->callbacks->cancelled = false;
    record.answer = 1;
    EXPECT_TRUE(images->Execute(0, context));
    // The save contributes 0 and the plug-in 1, and the two are joined into 1.
    EXPECT_EQ(images->GetProcessResult(), 1u);
    // An answer outside the accepted range is not joined into the result but raises an internal
    // error, as for the other mail operations.
    record.answer = 7;
    PObj::CInternalError* e = InternalErrorOf([&] { images->Execute(0, context); });
    ASSERT_NE(e, nullptr);
    e->Delete();

    // The save ends early and answers 1|2, but the run goes on: flag 2 alone keeps the files back.
    record = MailTesting::CSendOutRecord();
    PObj::CPtr<MailTesting::CCancelOnce> cancelOnce(new MailTesting::CCancelOnce);
    context->callbacks = PObj::CPtr<CRecordingCallbacks>(cancelOnce.Ptr());
    EXPECT_TRUE(images->Execute(0, context));
    // At least one question after the first was asked and answered no. The run was therefore not
    // cancelled at the end, and the files stayed back because of flag 2 in the result.
    EXPECT_GE(cancelOnce->questions, 2);
    EXPECT_EQ(images->GetProcessResult(), 3u);
    EXPECT_TRUE(record.calls.empty());

    // Names that would leave the temporary folder, and no pages.
    for (const wchar_t* name : {L"../../x.tif", L"a/b.tif", L".."}) {
        images->Settings().imageName = name;
        EXPECT_EQ(CheckErrorOf([&] { images->Execute(0, context); }), "ERR_TA_UNSAFE_FILE_NAME");
    }
    context->SetPages(CBatchPagesArray());
    EXPECT_EQ(CheckErrorOf([&] { images->Execute(0, context); }), "ERR_TA_MAILIMAGES_PROCESS_NO_PAGES");
}

}  // namespace
