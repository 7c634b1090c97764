// The use-batch and open-images operations against the document and the engine: the use-batch mode
// table, its stored form, the import dialog as the Cocoa side answers it, folders of generated
// pages, and the import progress comment.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Cocoa/NSArray.h"
#include "Cocoa/NSNumber.h"
#include "PObjTesting.h"
#include "PageGenerator.h"
#include "TAOperationsTesting.h"
#include "Cocoa/NSAlert.h"
#include "VQAppCore/DocumentGlobalSettingsWrapper.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/TAOpenOperations.h"
#include "VQAppCore/UIController.h"

namespace {

using PObjTesting::CheckErrorOf;
using PObjTesting::RaisesInternalError;
using PObjTesting::W;

// The import dialog of the Cocoa side: answers the files and, when given, page indexes.
class COpenDialogController : public CHeadlessUIController {
public:
    NSRef<NSArray> getImportFileURLsWithPagesIndexes(NSRef<NSObject>* indexes) override
    {
        asked++;
        if (files.empty())
            return nullptr;
        NSRef<NSMutableArray> urls = NSMake<NSMutableArray>();
        for (const std::string& file : files)
            urls->addObject(NSURL::fileURLWithPath(NSStr(file).get()).get());
        if (!pages.empty()) {
            NSRef<NSMutableArray> numbers = NSMake<NSMutableArray>();
            for (int page : pages)
                numbers->addObject(NSNumber::numberWithInt(page).get());
            *indexes = numbers;
        }
        return urls;
    }
    std::vector<std::string> files;
    std::vector<int> pages;
    int asked = 0;
};

class TAOpenOperations : public TAOperationsTesting::CTAOperationsTest {
protected:
    void SetUp() override
    {
        TAOperationsTesting::CTAOperationsTest::SetUp();
        dialogs = NSMake<COpenDialogController>();
        CGlobalInstances::globalInstances()->setUiController(dialogs.get());
    }
    void TearDown() override
    {
        CGlobalInstances::globalInstances()->setUiController(nullptr);
        TAOperationsTesting::CTAOperationsTest::TearDown();
    }
    // A small page image file in the folder.
    std::string Image(const std::string& folderName, const std::string& name)
    {
        const std::string folderPath = Path(folderName);
        std::filesystem::create_directories(folderPath);
        PageGenerator::CPage page;
        page.Width = 160;
        page.Height = 120;
        const std::string path = folderPath + "/" + name;
        EXPECT_TRUE(PageGenerator::WritePng(page, path));
        return path;
    }
    std::vector<std::string> SourceNames() const
    {
        CBatchPagesArray pages;
        document->GetAllPages(pages);
        std::vector<std::string> names;
        for (int i = 0; i < pages.Size(); i++)
            names.push_back(
                std::filesystem::path(EngineTesting::Utf8Of(pages[i]->GetImageSource().Path)).filename().string());
        return names;
    }
    std::unique_ptr<CTAUseBatch> UseBatch(CTAUseBatchSettings::TMode mode, int optionsMode = 0,
                                          const std::string& path = std::string())
    {
        std::unique_ptr<CTAUseBatch> operation(new CTAUseBatch);
        CTAUseBatchSettings settings = operation->GetSettings();
        settings.mode = mode;
        settings.optionsMode = optionsMode;
        settings.batchOrOptionsPath = SettingsTesting::Wide(path);
        operation->SetSettings(settings);
        return operation;
    }
    std::unique_ptr<CTAOpenImages> Open(CTAOpenImagesSettings::TMode mode)
    {
        std::unique_ptr<CTAOpenImages> operation(new CTAOpenImages);
        CTAOpenImagesSettings settings;
        settings.mode = mode;
        operation->SetSettings(settings);
        return operation;
    }
    uint32_t Cancels() const { return ui->GetAttributes()->GetAllAttributes() & 3u; }

    NSRef<COpenDialogController> dialogs;
};

TEST_F(TAOpenOperations, UseBatchModesChooseTheDocumentAndGiveTheContextItsPages)
{
    // The defaults: mode 3 without loading options closes the document as a task and creates an
    // untitled one.
    CreatePages(2);
    NSAlertResponder::scriptButton(1);  // the untitled document with pages: do not save
    CTAUseBatch defaults;
    EXPECT_EQ(CTAUseBatchSettings::M_LoadOptions, defaults.GetSettings().mode);
    EXPECT_TRUE(defaults.Execute(0, context));
    EXPECT_EQ(0u, Cancels());
    ASSERT_TRUE(document->HasBatch());
    EXPECT_EQ(0, document->GetPagesCount());
    EXPECT_EQ(0, context->GetPages().Size());
    EXPECT_NE(0u, ui->GetAttributes()->GetAllAttributes() & 0x10000u);
    EXPECT_FALSE(defaults.IsClosingBatch());

    // Mode 0 with options mode 1 loads the stored options into the open document.
    std::unique_ptr<CTAUseBatch> current = UseBatch(CTAUseBatchSettings::M_UseCurrent, 1);
    CTAUseBatchSettings settings = current->GetSettings();
    settings.batchOptions->ExportOptions()->TextExportOptions()->SetEncoding(1251);
    current->SetSettings(settings);
    AddPages(1);
    EXPECT_TRUE(current->Execute(0, context));
    EXPECT_EQ(1251, document->Batch()->GetOptions()->ExportOptions()->TextExportOptions()->GetEncoding());
    EXPECT_EQ(1, context->GetPages().Size());

    // Mode 3 with options mode 1: the new document takes the stored options.
    NSAlertResponder::scriptButton(1);
    std::unique_ptr<CTAUseBatch> fresh = UseBatch(CTAUseBatchSettings::M_LoadOptions, 1);
    fresh->SetSettings(settings);
    EXPECT_TRUE(fresh->Execute(0, context));
    EXPECT_EQ(1251, document->Batch()->GetOptions()->ExportOptions()->TextExportOptions()->GetEncoding());
    EXPECT_FALSE(VQDocumentGlobalSettingsWrapper::IsStopSyncToGlobal()) << "the previous state comes back";

    // Mode 1 opens a document folder.
    const std::string existing = MakeDocumentFolder("existing", 3);
    EXPECT_TRUE(UseBatch(CTAUseBatchSettings::M_UseExisting, 0, existing)->Execute(0, context));
    EXPECT_EQ(3, context->GetPages().Size());
    EXPECT_EQ(SettingsTesting::Wide(existing), document->GetBatchPath());

    // Mode 4 closes the document and ends; without a document it does nothing.
    context->SetPages(CBatchPagesArray());
    EXPECT_TRUE(UseBatch(CTAUseBatchSettings::M_CloseCurrent)->Execute(0, context));
    EXPECT_FALSE(document->HasBatch());
    EXPECT_TRUE(UseBatch(CTAUseBatchSettings::M_CloseCurrent)->Execute(0, context));
    EXPECT_FALSE(document->HasBatch());
    EXPECT_EQ(0u, Cancels());

    // Mode 0 without a document.
    EXPECT_EQ(L"ERR_SH_TA_NO_BATCH", CheckErrorOf([&] { UseBatch(CTAUseBatchSettings::M_UseCurrent)->Execute(0, context); }));
}

TEST_F(TAOpenOperations, UseBatchRefusalsAndModesThatAreNotAvailable)
{
    // A folder that is no document folder.
    std::filesystem::create_directories(Path("plain"));
    std::wstring parameter;
    EXPECT_EQ(L"ERR_SH_TA_NOT_BATCH_FOLDER",
              CheckErrorOf([&] { UseBatch(CTAUseBatchSettings::M_UseExisting, 0, Path("plain"))->Execute(0, context); },
                           &parameter));
    EXPECT_EQ(SettingsTesting::Wide(Path("plain")).Ptr(), parameter);
    const PObj::CUnicodeString plain = SettingsTesting::Wide(Path("plain"));
    EXPECT_EQ(L"The folder '" + W(plain) + L"' is not a document folder.", W(ERR_SH_TA_NOT_BATCH_FOLDER.Format(&plain, 1)));
    EXPECT_EQ(L"ERR_SH_TA_NOT_BATCH_FOLDER",
              CheckErrorOf([&] { UseBatch(CTAUseBatchSettings::M_UseExisting, 0, Path("missing"))->Execute(0, context); }));

    // The user keeps the untitled document with pages (cancels the question): the run is cancelled.
    CreatePages(1);
    NSAlertResponder::scriptButton(2);
    EXPECT_TRUE(UseBatch(CTAUseBatchSettings::M_LoadOptions)->Execute(0, context));
    EXPECT_EQ(1u, Cancels());
    EXPECT_EQ(1, document->GetPagesCount());

    // Letting the user choose a document is not available: an internal error.
    ui->ChangeAttributes(0xFFFFFFFFu, 0);
    NSAlertResponder::scriptButton(1);
    EXPECT_TRUE(RaisesInternalError([&] { UseBatch(CTAUseBatchSettings::M_ShowDialog)->Execute(0, context); }));
    // The check window of an opened document is not available either.
    const std::string existing = MakeDocumentFolder("checked", 1);
    std::unique_ptr<CTAUseBatch> checked = UseBatch(CTAUseBatchSettings::M_UseExisting, 0, existing);
    CTAUseBatchSettings settings = checked->GetSettings();
    settings.checkAfterExecute = true;
    checked->SetSettings(settings);
    EXPECT_FALSE(checked->Execute(0, context)) << "step 1 opens the check window";
    EXPECT_TRUE(RaisesInternalError([&] { checked->Execute(1, context); }));
    EXPECT_TRUE(RaisesInternalError([&] { CBatchPagesArray pages; checked->GetProcessingPages(pages); }));
}

TEST_F(TAOpenOperations, UseBatchIsStoredInItsOwnChildWithTheOptions)
{
    CTAUseBatch operation;
    CTAUseBatchSettings settings = operation.GetSettings();
    settings.mode = CTAUseBatchSettings::M_UseExisting;
    settings.optionsMode = 1;
    settings.checkAfterExecute = true;
    settings.batchOrOptionsPath = L"/docs/Letters";
    settings.batchOptions->ExportOptions()->TextExportOptions()->SetEncoding(1250);
    operation.SetSettings(settings);
    std::string xml;
    std::unique_ptr<CTAOperation> read = TAOperationsTesting::RoundTrip(&operation, &xml);
    EXPECT_NE(std::string::npos, xml.find("<useBatch batchOrOptionsPath=\"/docs/Letters\" checkAfterExecute=\"1\" "
                                          "mode=\"useExisting\" optionsMode=\"loadOptions\"><BatchOptions"))
        << xml;
    CTAUseBatch* back = dynamic_cast<CTAUseBatch*>(read.get());
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(CTAUseBatchSettings::M_UseExisting, back->GetSettings().mode);
    EXPECT_EQ(1, back->GetSettings().optionsMode);
    EXPECT_TRUE(back->GetSettings().checkAfterExecute);
    EXPECT_EQ(L"/docs/Letters", W(back->GetSettings().batchOrOptionsPath));
    EXPECT_EQ(1250, back->GetSettings().batchOptions->ExportOptions()->TextExportOptions()->GetEncoding());

    // A missing child, an unknown mode name.
    XML::CXmlDocument empty;
    XML::CXmlElement root = empty.SetRootElement(L"root");
    EXPECT_TRUE(RaisesInternalError([&] { operation.DoDataExchangeWithTa(nullptr, root.GetInterfacePtr(), IXMLDDXObject::modeRead); }));
    EXPECT_TRUE(RaisesInternalError([&] { operation.DoDataExchangeWithTa(nullptr, nullptr, IXMLDDXObject::modeRead); }));
    XML::CXmlDocument bad;
    bad.LoadFromString(L"<root><useBatch mode='pickOne'/></root>");
    EXPECT_EQ(L"ERR_XML_BAD_VALUE", PObjTesting::CheckErrorOf(
        [&] { operation.DoDataExchangeWithTa(nullptr, bad.GetRootElement().GetInterfacePtr(), IXMLDDXObject::modeRead); }));
    EXPECT_EQ(CTAUseBatchSettings::M_UseExisting, operation.GetSettings().mode) << "an unknown name changes nothing";
}

TEST_F(TAOpenOperations, TheImportDialogAndItsAnswers)
{
    CreatePages(0);
    const std::string book = Image("in", "book.png");
    const std::string second = Image("in", "page 10.png"), first = Image("in", "page 9.png");

    // Declined: cancelled by the user.
    std::unique_ptr<CTAOpenImages> declined = Open(CTAOpenImagesSettings::M_ShowDialog);
    EXPECT_TRUE(declined->Execute(0, context));
    EXPECT_EQ(1u, Cancels());
    EXPECT_EQ(1, dialogs->asked);

    // Two files in logical order.
    ui->ChangeAttributes(0xFFFFFFFFu, 0);
    dialogs->files = {second, first};
    std::unique_ptr<CTAOpenImages> open = Open(CTAOpenImagesSettings::M_ShowDialog);
    EXPECT_FALSE(open->Execute(0, context));
    EXPECT_TRUE(open->Execute(1, context));
    EXPECT_EQ((std::vector<std::string>{"page 9.png", "page 10.png"}), SourceNames());
    EXPECT_EQ(2, context->GetPages().Size());
    EXPECT_NE(0u, ui->GetAttributes()->GetAllAttributes() & 0x10000u);

    // Pages chosen for two files.
    dialogs->pages = {0};
    EXPECT_TRUE(RaisesInternalError([&] { Open(CTAOpenImagesSettings::M_ShowDialog)->Execute(0, context); }));
    // One file with chosen pages: the entry carries them.
    dialogs->files = {book};
    dialogs->pages = {0};
    std::unique_ptr<CTAOpenImages> chosen = Open(CTAOpenImagesSettings::M_ShowDialog);
    EXPECT_FALSE(chosen->Execute(0, context));
    EXPECT_TRUE(chosen->Execute(1, context));
    EXPECT_EQ((std::vector<std::string>{"page 9.png", "page 10.png", "book.png"}), SourceNames());
}

TEST_F(TAOpenOperations, OpeningFoldersAndWhatAnOpenWithoutPagesDoes)
{
    CreatePages(0);
    for (const char* name : {"p2.png", "p10.png", "p1.png"})
        Image("scans", name);
    std::filesystem::create_directories(Path("empty"));
    std::filesystem::create_directories(Path("empty too"));

    std::unique_ptr<CTAOpenImages> open = Open(CTAOpenImagesSettings::M_Execute);
    CTAOpenImagesSettings settings = open->GetSettings();
    settings.folders.push_back(CTAOpenImagesSettings::CFolder(SettingsTesting::Wide(Path("scans"))));
    open->SetSettings(settings);
    EXPECT_FALSE(open->Execute(0, context));
    EXPECT_TRUE(open->IsAsyncStepCompleted());
    EXPECT_TRUE(open->Execute(1, context));
    EXPECT_EQ((std::vector<std::string>{"p1.png", "p2.png", "p10.png"}), SourceNames());
    EXPECT_EQ(0u, Cancels());

    // No page added to a context without pages: cancelled at step 1 with flag 2.
    context->SetPages(CBatchPagesArray());
    std::unique_ptr<CTAOpenImages> nothing = Open(CTAOpenImagesSettings::M_Execute);
    settings.folders.clear();
    settings.folders.push_back(CTAOpenImagesSettings::CFolder(SettingsTesting::Wide(Path("empty"))));
    settings.folders.push_back(CTAOpenImagesSettings::CFolder(SettingsTesting::Wide(Path("empty too"))));
    nothing->SetSettings(settings);
    EXPECT_FALSE(nothing->Execute(0, context));
    EXPECT_EQ(0u, Cancels());
    EXPECT_TRUE(nothing->Execute(1, context));
    EXPECT_EQ(2u, Cancels());

    // One folder without images: the library's check error leaves the step.
    ui->ChangeAttributes(0xFFFFFFFFu, 0);
    settings.folders.pop_back();
    std::unique_ptr<CTAOpenImages> empty = Open(CTAOpenImagesSettings::M_Execute);
    empty->SetSettings(settings);
    EXPECT_EQ(L"ERR_TA_PROCESS_OPEN_IMAGES_DIR_EMPTY", CheckErrorOf([&] { empty->Execute(0, context); }));
    EXPECT_FALSE(empty->IsInExecute());

    // The check step is not available.
    ui->ChangeAttributes(0xFFFFFFFFu, 0);
    settings.folders.clear();
    settings.files.push_back(CTAOpenImagesSettings::CFile(SettingsTesting::Wide(Path("scans/p1.png"))));
    settings.checkResult = true;
    std::unique_ptr<CTAOpenImages> checked = Open(CTAOpenImagesSettings::M_Execute);
    checked->SetSettings(settings);
    EXPECT_FALSE(checked->Execute(0, context));
    EXPECT_FALSE(checked->Execute(1, context));
    EXPECT_TRUE(RaisesInternalError([&] { checked->Execute(2, context); }));
}

TEST_F(TAOpenOperations, TheImportCommentCountsPagesOverFiles)
{
    CTAOpenImages operation;
    CTABatchCallbacksState state;
    EXPECT_EQ(L"Importing images...", W(operation.GetAction()));
    EXPECT_EQ(L"", W(operation.GetProcessComments(state)));
    const struct {
        int values[4];
        const wchar_t* comment;
    } reports[] = {
        {{1, 3, 1, 2}, L"Imported pages: 1 of 3; files: 1 of 2. "},
        {{2, 3, 1, 2}, L"Imported pages: 2 of 3; files: 1 of 2. "},
        {{1, 4, 2, 2}, L"Imported pages: 4 of 7; files: 2 of 2. "},
        {{2, 4, 2, 0}, L"Imported pages: 5 of 7. "},
    };
    for (const auto& report : reports) {
        state.addScan.pageInFile = report.values[0];
        state.addScan.pagesInFile = report.values[1];
        state.addScan.fileNumber = report.values[2];
        state.addScan.fileCount = report.values[3];
        EXPECT_EQ(report.comment, W(operation.GetProcessComments(state)));
    }
    // The folder notifications belong to a run.
    EXPECT_TRUE(RaisesInternalError([&] { operation.NotifyStartProcessingFolder(); }));
}

TEST_F(TAOpenOperations, AnOpenReadWithoutModeOpensItsFilesWithoutTheDialog)
{
    CTAOpenImages operation;
    CTAOpenImagesSettings settings;
    settings.mode = CTAOpenImagesSettings::M_ShowDialog;
    settings.waitOperationEnd = false;
    settings.files.push_back(CTAOpenImagesSettings::CFile(L"/in/a.png"));
    settings.folders.push_back(CTAOpenImagesSettings::CFolder(L"/in/more"));
    settings.folders.back().processSubfolders = true;
    operation.SetSettings(settings);
    std::unique_ptr<CTAOperation> read = TAOperationsTesting::RoundTrip(&operation);
    const CTAOpenImagesSettings& back = dynamic_cast<CTAOpenImages&>(*read).GetSettings();
    EXPECT_EQ(CTAOpenImagesSettings::M_ShowDialog, back.mode) << "a stored mode is read";
    EXPECT_FALSE(back.waitOperationEnd);
    ASSERT_EQ(1u, back.files.size());
    EXPECT_EQ(L"/in/a.png", W(back.files[0].fileName));
    ASSERT_EQ(1u, back.folders.size());
    EXPECT_TRUE(back.folders[0].processSubfolders);

    // Without the attribute: "execute".
    PObj::CPtr<TA::IOperation> library = GetTAOperationFactory().CreateTaOperationByType(&operation);
    XML::CXmlDocument ui;
    ui.LoadFromString(L"<root waitOperationEnd='0'/>");
    CTAOpenImages plain;
    plain.DoDataExchangeWithTa(library, ui.GetRootElement().GetInterfacePtr(), IXMLDDXObject::modeRead);
    EXPECT_EQ(CTAOpenImagesSettings::M_Execute, plain.GetSettings().mode);
    ui.LoadFromString(L"<root mode='browse'/>");
    EXPECT_EQ(L"ERR_XML_BAD_VALUE", PObjTesting::CheckErrorOf(
        [&] { plain.DoDataExchangeWithTa(library, ui.GetRootElement().GetInterfacePtr(), IXMLDDXObject::modeRead); }));
}

}  // namespace
