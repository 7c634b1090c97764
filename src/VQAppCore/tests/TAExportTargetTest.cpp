// Preparing export targets, switching export options for a send, the settings records that hold
// options objects, and the document settings' calls that the operations make.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Cocoa/NSAlert.h"
#include "EngineTesting.h"
#include "PObjTesting.h"
#include "SettingsTesting.h"
#include "VQAppCore/DocumentGlobalSettingsWrapper.h"
#include "VQAppCore/ExportOptionsSwitcher.h"
#include "VQAppCore/SystemHelpers.h"
#include "VQAppCore/TaskAutomation.h"

namespace {

// Checks the steps around an export against real files in the test's folder and against options
// objects from the engine. The fixture clears the alert responder on both sides of a test, because
// the tests judge success and failure by the questions it has recorded. Options are told apart by
// their text encoding: a test sets a distinct value on each object and later reads which object,
// or whose content, is in effect.
class TAExportTarget : public SettingsTesting::CSettingsTest {
protected:
    void SetUp() override
    {
        SettingsTesting::CSettingsTest::SetUp();
        NSAlertResponder::reset();
        NSAlertResponder::setEchoToStderr(false);
    }
    void TearDown() override
    {
        NSAlertResponder::reset();
        SettingsTesting::CSettingsTest::TearDown();
    }
    NSRef<NSURL> Url(const std::string& path) const
    {
        return NSURL::fileURLWithPath(NSStr(path).get());
    }
    // A missing URL becomes a readable text, so a failed answer shows up as a mismatch instead of
    // a null access.
    static std::string PathOf(const NSURL* url) { return url ? url->path()->utf8() : std::string("(none)"); }
};

TEST_F(TAExportTarget, PrepareDirectoryRemovesWhatIsThereAndMakesTheFolderOfAManyFileExport)
{
    namespace fs = std::filesystem;
    const std::string out = folder + "/out";
    fs::create_directories(out);
    SettingsTesting::WriteFile(out + "/old.txt", "old");
    fs::create_directories(out + "/old folder/inner");
    SettingsTesting::WriteFile(out + "/old folder/inner/f.txt", "x");
    SettingsTesting::WriteFile(out + "/kept.txt", "kept");
    // The link points at kept.txt, whose content is read again at the end to show that preparing
    // link.txt does not reach through to the target.
    fs::create_symlink(out + "/kept.txt", out + "/link.txt");
    // A non-empty folder under a file's name: a single-file export can use the path only once the
    // whole folder is gone.
    fs::create_directories(out + "/a folder.txt/inner");

    VQSystemHelpers* helpers = VQSystemHelpers::instance();
    // For one file the answer is the path itself. For many files a folder is made at that path and
    // the answer is a file of the same name inside it, so new.rtf becomes new.rtf/new.rtf.
    const struct {
        std::string name;
        bool single;
        std::string answer;  // relative to out
        bool folderMade;
    } cases[] = {
        {"old.txt", true, "old.txt", false},
        {"old folder", false, "old folder/old folder", true},
        {"new.rtf", false, "new.rtf/new.rtf", true},
        {"link.txt", true, "link.txt", false},
        {"a folder.txt", true, "a folder.txt", false},  // a folder where one file goes is removed
    };
    for (const auto& c : cases) {
        NSRef<NSURL> answer = helpers->prepareDirectory(Url(out + "/" + c.name).get(), c.single);
        EXPECT_EQ(out + "/" + c.answer, PathOf(answer.get())) << c.name;
        EXPECT_EQ(c.folderMade, fs::is_directory(out + "/" + c.name)) << c.name;
    }
    // A file or link in the place of one file stays until the export's finished file replaces it.
    EXPECT_EQ("old", SettingsTesting::ReadFile(out + "/old.txt"));
    EXPECT_TRUE(fs::is_symlink(out + "/link.txt"));
    // The old folder was emptied and made anew: the path exists again, but its former content does
    // not.
    EXPECT_FALSE(fs::exists(out + "/old folder/inner"));
    EXPECT_EQ("kept", SettingsTesting::ReadFile(out + "/kept.txt"));
    EXPECT_TRUE(NSAlertResponder::questions().empty());

    // A folder that cannot be made: the alert shows why and nothing is answered.
    NSRef<NSURL> failed = helpers->prepareDirectory(Url(folder + "/missing/parent/target").get(), false);
    EXPECT_FALSE(failed);
    // ASSERT stops the test here if no alert came, since the next check reads the first entry.
    ASSERT_EQ(1u, NSAlertResponder::questions().size());
    EXPECT_NE(std::string::npos, NSAlertResponder::questions()[0].messageText.find("could not be created"));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { helpers->prepareDirectory(nullptr, true); }));
}

TEST_F(TAExportTarget, TheSwitcherLendsTheOperationsOptionsAndGivesTheOwnBackAlsoAfterAnError)
{
    PObj::CPtr<IBatchOptions> options = PObj::CreateObject<IBatchOptions>(L"Engine::IBatchOptions");
    // The security record is a copy, so it has to be set back to take effect. The password and
    // encoding 1252 mark the document's options, 65001 marks the operation's own.
    CPDFSecurity security = options->ExportOptions()->PDFExportOptions()->GetSecurity();
    security.Enabled = true;
    security.OpenPassword = L"document secret";
    options->ExportOptions()->PDFExportOptions()->SetSecurity(security);
    options->ExportOptions()->TextExportOptions()->SetEncoding(1252);
    PObj::CPtr<IExportOptions> own = PObj::CreateObject<IExportOptions>(L"Engine::IExportOptions");
    own->TextExportOptions()->SetEncoding(65001);

    try {
        CExportOptionsSwitcher switcher(options.Ptr(), own.Ptr());
        EXPECT_EQ(65001, options->ExportOptions()->TextExportOptions()->GetEncoding());
        // The password is empty during the switch because the lent options come with their own
        // security record.
        EXPECT_EQ(L"", PObjTesting::W(options->ExportOptions()->PDFExportOptions()->GetSecurity().OpenPassword));
        // The exception leaves the block while the switcher is alive, so its destructor puts the
        // document's options back during unwinding, before the handler runs.
        PObj::GenerateCheck(PObj::CError(L"ERR_SH_TA_NO_BATCH"));
    } catch (PObj::CCheckException* e) {
        // The exception is caught by pointer, so the handler has to dispose of it.
        e->Delete();
    }
    EXPECT_EQ(1252, options->ExportOptions()->TextExportOptions()->GetEncoding());
    EXPECT_EQ(L"document secret",
              PObjTesting::W(options->ExportOptions()->PDFExportOptions()->GetSecurity().OpenPassword))
        << "the document's password comes back with its options";
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { CExportOptionsSwitcher bad(options.Ptr(), nullptr); }));
}

TEST_F(TAExportTarget, SettingsRecordsCopyTheirOptionsObjects)
{
    CTAExportSettings exportSettings;
    // A default-made record already owns an options object, so it can be filled without creating
    // one first.
    ASSERT_TRUE(exportSettings.exportOptions);
    exportSettings.exportOptions->TextExportOptions()->SetEncoding(1251);
    exportSettings.exportFormat = Engine::BEF_TXT;
    CTAExportSettings copy(exportSettings);
    EXPECT_NE(copy.exportOptions.Ptr(), exportSettings.exportOptions.Ptr()) << "a copy holds a duplicate";
    EXPECT_EQ(1251, copy.exportOptions->TextExportOptions()->GetEncoding());
    CTAExportSettings assigned;
    // Remembers the address of the object to show that an assignment copies the content into it
    // and does not replace it; pointers taken earlier stay valid.
    IExportOptions* kept = assigned.exportOptions.Ptr();
    assigned = exportSettings;
    EXPECT_EQ(kept, assigned.exportOptions.Ptr()) << "an assignment keeps its own object";
    EXPECT_EQ(1251, kept->TextExportOptions()->GetEncoding());
    // The two records now differ in encoding, 65001 against 1251, and still compare equal.
    copy.exportOptions->TextExportOptions()->SetEncoding(65001);
    EXPECT_TRUE(copy == exportSettings) << "the options are not compared";

    CTAUseBatchSettings useBatch;
    EXPECT_EQ(CTAUseBatchSettings::M_LoadOptions, useBatch.mode);
    EXPECT_EQ(0, useBatch.optionsMode);
    EXPECT_FALSE(useBatch.checkAfterExecute);
    ASSERT_TRUE(useBatch.batchOptions);
    useBatch.batchOptions->ExportOptions()->TextExportOptions()->SetEncoding(1250);
    // The batch record follows the same rules: copy construction makes a second object, assignment
    // fills the existing one.
    CTAUseBatchSettings other(useBatch);
    EXPECT_NE(other.batchOptions.Ptr(), useBatch.batchOptions.Ptr());
    CTAUseBatchSettings target;
    IBatchOptions* own = target.batchOptions.Ptr();
    target = useBatch;
    EXPECT_EQ(own, target.batchOptions.Ptr());
    EXPECT_EQ(1250, own->ExportOptions()->TextExportOptions()->GetEncoding());
}

TEST_F(TAExportTarget, TheDocumentSettingsCallsOfTheOperations)
{
    EXPECT_EQ(L"exportOpenAfterExport", std::wstring(ExportOpenAfterExport));
    EXPECT_FALSE(VQDocumentGlobalSettingsWrapper::IsStopSyncToGlobal());
    // The call returns the state before it: false on the first call, true on the second, and true
    // again when the flag is cleared. A caller can therefore keep the result and restore it later.
    EXPECT_FALSE(VQDocumentGlobalSettingsWrapper::StopSyncToGlobal(true));
    EXPECT_TRUE(VQDocumentGlobalSettingsWrapper::StopSyncToGlobal(true));
    EXPECT_TRUE(VQDocumentGlobalSettingsWrapper::StopSyncToGlobal(false));
    EXPECT_FALSE(VQDocumentGlobalSettingsWrapper::IsStopSyncToGlobal());

    // XLS and DjVu are offered for export but have no settings of their own: they push nothing.
    for (Engine::TBatchExportFormat format : {Engine::BEF_RTF, Engine::BEF_TXT, Engine::BEF_CSV, Engine::BEF_HTML,
                                              Engine::BEF_PDFA, Engine::BEF_EPUB, Engine::BEF_XLS, Engine::BEF_DjVu})
        EXPECT_FALSE(PObjTesting::RaisesInternalError(
            [&] { VQDocumentGlobalSettingsWrapper::SetExportOptionsToEngineForCurrentMode(format); }))
            << format;
    // These formats raise an internal error, so a caller must not pass every value of the format
    // type without checking it first.
    for (Engine::TBatchExportFormat format : {Engine::BEF_WordML, Engine::BEF_TXTUnicode, Engine::BEF_HTMLUnicode,
                                              Engine::BEF_XPS})
        EXPECT_TRUE(PObjTesting::RaisesInternalError(
            [&] { VQDocumentGlobalSettingsWrapper::SetExportOptionsToEngineForCurrentMode(format); }))
            << format;
}

}  // namespace
