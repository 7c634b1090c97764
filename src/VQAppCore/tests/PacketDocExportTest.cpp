// The document's export, send and mail actions, read back from the recording executor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/PageEditing.h"
#include "PObj/Core.h"
#include "PObj/Strings.h"
#include "PacketDocTesting.h"
#include "ShellTools/PIDL.h"
#include "VQAppCore/PacketDoc.h"

namespace {

// The document is called directly here, without the command target. CreateDocument fills the page
// list, an action hands a scenario to the recording factory, and LastRun and Settings read it
// back.
class PacketDocExportTest : public PacketDocTesting::CPacketDocTest {
protected:
    // A new untitled document whose pages are recognised or not, as listed.
    void CreateDocument(const std::vector<bool>& recognized)
    {
        document->CreateUntitledBatch(false);
        for (bool read : recognized) {
            EngineTesting::CPageFixture fixture;
            fixture.Width = 40;
            fixture.Height = 40;
            // A page becomes recognised through its event history: a recognition event followed by
            // a structure event. An unread page simply has no events.
            if (read) {
                fixture.Events.push_back(EngineTesting::CEventFixture{IBatchPageEditor::E_Recognized, L"r", L"", L""});
                fixture.Events.push_back(EngineTesting::CEventFixture{IBatchPageEditor::E_Structure, L"s", L"", L""});
            }
            EngineTesting::AddPage(document->Batch(), fixture);
        }
        // The added pages are committed before the list is read. A test therefore has to call
        // CreateDocument before it uses that list.
        document->Batch()->GetPages()->Commit();
        document->GetAllPages(all);
    }
    // It answers the newest run, so it has to be asked again after each action.
    const PacketDocTesting::CRecordedRun& LastRun()
    {
        EXPECT_FALSE(factory.recording.Runs.empty());
        return factory.recording.Runs.back();
    }
    // The scenario must hold exactly one operation, and the cast confirms that it is of the
    // expected type before its settings are compared.
    template <typename TOperation>
    const typename TOperation::TSettings& Settings()
    {
        const CTAScenario& scenario = *LastRun().Scenario;
        EXPECT_EQ(1, scenario.GetCount());
        auto operation = dynamic_cast<const TOperation*>(scenario.GetOperation(0));
        EXPECT_NE(nullptr, operation);
        return operation->GetSettings();
    }
    // An internal error alone gives true. A call that returns normally gives false, and any other
    // exception passes through and fails the test.
    static bool ThrowsInternal(const std::function<void()>& call)
    {
        try {
            call();
        } catch (PObj::CInternalError* e) {
            e->Delete();
            return true;
        }
        return false;
    }

    // Entries follow page order, so index 0 is page 1.
    CBatchPagesArray all;
};

TEST_F(PacketDocExportTest, SaveSendAndImageActionsRunOneOperation)
{
    // The second page is left unread on purpose: saving must accept it, while mailing refuses the
    // same mix in the next test.
    CreateDocument({true, false});
    // Saving does not ask for recognised pages (the command target does).
    document->DoSaveAs(all, Engine::BEF_DOCX, Engine::FEM_FilePerPage, L"/tmp/out dir/Result ü.docx", true);
    EXPECT_EQ("Saving to file", LastRun().Name);
    EXPECT_EQ((std::vector<int>{1, 2}), Numbers(LastRun().Pages));
    const CTAExportSettings& saved = Settings<CTAExport>();
    EXPECT_EQ(CTAExportSettings::M_Execute, saved.mode);
    EXPECT_EQ(Engine::BEF_DOCX, saved.exportFormat);
    EXPECT_EQ(Engine::FEM_FilePerPage, saved.fileExportMode);
    // The one path given to DoSaveAs is split after its last slash: the folder keeps that slash
    // and the rest becomes the file name. The space and the letter ü show that neither is changed
    // on the way.
    EXPECT_EQ(PObj::CUnicodeString(L"/tmp/out dir/"), saved.filePath);
    EXPECT_EQ(PObj::CUnicodeString(L"Result ü.docx"), saved.fileName);
    EXPECT_TRUE(saved.openAfterExport);

    document->DoSendTo(all, STD_MSExcel);
    EXPECT_EQ("Sending results to an external application", LastRun().Name);
    EXPECT_EQ(1, Settings<CTASendTo>().mode);
    EXPECT_EQ(STD_MSExcel, Settings<CTASendTo>().sendToDestination);

    // The same call runs with both values of the flag: true must arrive as a single file, false as
    // one file per page.
    for (bool oneFile : {true, false}) {
        document->DoSavePageAsImage(all, static_cast<Engine::TShellImageSaveFormat>(2), L"/tmp/imgs", L"scan", oneFile);
        EXPECT_EQ("Saving images to file", LastRun().Name);
        const CTASaveImagesSettings& images = Settings<CTASaveImages>();
        EXPECT_EQ(1, images.mode);
        EXPECT_EQ(2, images.imageSaveFormat);
        EXPECT_EQ(oneFile ? Engine::FEM_SingleFile : Engine::FEM_FilePerPage, images.fileExportMode);
        // Here folder and name are passed separately, and the folder arrives as given, without the
        // closing slash that DoSaveAs leaves on its folder.
        EXPECT_EQ(PObj::CUnicodeString(L"/tmp/imgs"), images.filePath);
        EXPECT_EQ(PObj::CUnicodeString(L"scan"), images.fileName);
    }

    document->DoMailPageAsImage(all, static_cast<Engine::TShellImageSaveFormat>(1), true);
    EXPECT_EQ("E-mail to", LastRun().Name);
    EXPECT_TRUE(Settings<CTAMailImages>().multipageFile);
    EXPECT_TRUE(Settings<CTAMailImages>().showForm);

    // An empty page set is an internal error; saving to the web is not available.
    const size_t runs = factory.recording.Runs.size();
    // An empty page set is refused by the document itself, so this guard holds even when no
    // command target has checked the pages first.
    EXPECT_TRUE(ThrowsInternal([&] { document->DoSaveAs(CBatchPagesArray(), Engine::BEF_RTF, Engine::FEM_SingleFile, L"/tmp/a.rtf", false); }));
    EXPECT_TRUE(ThrowsInternal([&] { document->DoSaveToWeb(all, Engine::BEF_RTF, Engine::FEM_SingleFile, CPIDL(), L""); }));
    EXPECT_EQ(runs, factory.recording.Runs.size());
    // The arguments are passed by reference, so they start with recognisable values. If the call
    // touched them before failing, the comparison would show it.
    Engine::TFileExportMode mode = Engine::FEM_WithImageFilesNames;
    PObj::CUnicodeString account = L"keep", name = L"keep";
    EXPECT_TRUE(ThrowsInternal([&] { CPacketDoc::ShowSendToKindleDlg(mode, account, name); }));
    EXPECT_EQ(Engine::FEM_WithImageFilesNames, mode);
    EXPECT_EQ(PObj::CUnicodeString(L"keep"), account);
}

TEST_F(PacketDocExportTest, MailNeedsRecognisedPagesAndCountsOnlyOrdinaryMail)
{
    CreateDocument({true, false});
    // The two kinds of error are caught separately because they mean different things. Unread
    // pages must give a message for the user, while an internal error or a quiet return counts as
    // a failure here.
    try {
        document->DoEMail(all, Engine::BEF_PDF, Engine::FEM_SingleFile, L"a@example.org", L"Doc", false);
        ADD_FAILURE() << "mailing an unread page ran";
    } catch (PObj::CInternalError* e) {
        e->Delete();
        ADD_FAILURE() << "internal error";
    } catch (PObj::CException* e) {
        EXPECT_EQ("Some of the pages have not been recognized and cannot be saved.",
                  SettingsTesting::Narrow(e->MessageText()));
        e->Delete();
    }
    EXPECT_TRUE(factory.recording.Runs.empty());

    // Page 1 is the recognised one, so a list with that page alone passes the check that refused
    // the full list.
    CBatchPagesArray first;
    first.Add(all[0]);
    // The reader flag changes more than the text of the run: with true the mail is marked for the
    // device and left out of the statistics, with false it is the other way round.
    const struct {
        bool reader;
        const char* text;
    } cases[] = {{false, "E-mail to"}, {true, "Send to Kindle"}};
    for (const auto& c : cases) {
        document->DoEMail(first, Engine::BEF_PDF, Engine::FEM_SingleFile, L"a@example.org", L"Doc", c.reader);
        EXPECT_EQ(c.text, LastRun().Name);
        const CTAMailDocumentSettings& mail = Settings<CTAMailDocument>();
        EXPECT_EQ(Engine::BEF_PDF, mail.exportFormat);
        EXPECT_EQ(PObj::CUnicodeString(L"a@example.org"), mail.toList);
        EXPECT_EQ(PObj::CUnicodeString(L"Doc"), mail.nameTemplate);
        EXPECT_TRUE(mail.ShowForm);
        EXPECT_EQ(!c.reader, mail.needSendStatistic);
        EXPECT_EQ(c.reader, mail.isKindle);
    }
}

}  // namespace
