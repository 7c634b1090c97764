// Export and the save operations: the target paths they hand on, the files the engine writes for
// them, opening after an export, and file names from scenarios that would leave their folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "AutoTasks/ExportOperations.h"
#include "AutoTasks/LayoutOperations.h"
#include "AutoTasksTesting.h"
#include "Cocoa/NSWorkspace.h"
#include "PObj/Object.h"
#include "PObj/Time.h"

namespace ExportTesting {

// Records the exports it is asked for and answers the given result.
class CRecordingTranslator : public TA::IExportToFileCallTranslator {
public:
    uint32_t ExportToFile(Engine::TBatchExportFormat format, Engine::TFileExportMode mode, const CBatchPagesArray& pages,
                          const PObj::CUnicodeString& target, IProcessingCallback*, IBatchOptions* options) override
    {
        targets.push_back(EngineTesting::Utf8Of(target));
        formats.push_back(format);
        modes.push_back(mode);
        pageCounts.push_back(pages.Size());
        lastOptions = options;
        return result;
    }
    std::vector<std::string> targets;
    std::vector<int> formats, modes, pageCounts;
    IBatchOptions* lastOptions = nullptr;
    uint32_t result = 0;
};

// Launches nothing: records what the workspace would open.
class CRecordingLauncher {
public:
    CRecordingLauncher()
    {
        previous = NSWorkspace::setLauncher([this](const std::vector<std::string>& argv) {
            launched.push_back(argv.back());
            return true;
        });
    }
    ~CRecordingLauncher() { NSWorkspace::setLauncher(previous); }
    CRecordingLauncher(const CRecordingLauncher&) = delete;
    CRecordingLauncher& operator=(const CRecordingLauncher&) = delete;

    std::vector<std::string> launched;

private:
    NSWorkspace::Launcher previous;
};

}  // namespace ExportTesting

namespace {

using namespace AutoTasksTesting;
using ExportTesting::CRecordingLauncher;
using ExportTesting::CRecordingTranslator;

std::set<std::string> filesUnder(const std::string& folder)
{
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files.insert(entry.path().string());
    }
    return files;
}

std::set<std::string> setOf(const PObj::CArray<PObj::CUnicodeString>& paths)
{
    std::set<std::string> set;
    for (int i = 0; i < paths.Size(); i++)
        set.insert(EngineTesting::Utf8Of(paths[i]));
    return set;
}

TEST(ExportXml, FormatsAndModesByName)
{
    PObj::CPtr<TA::IExportOperation> operation = PObj::CreateObject<TA::IExportOperation>(L"AutoTasks.ExportOperation");
    EXPECT_EQ(SettingsXml(operation), "<taSettings exportFormat=\"msword\" fileExportMode=\"singleFile\" fileName=\"\" "
                                      "filePath=\"\" needCreateTimeStampFolder=\"0\" openAfterExport=\"0\"/>");
    const struct {
        const wchar_t* name;
        int value;
        const char* written;
    } cases[] = {{L"TextUTF16", 8, "text"}, {L"textutf8", 8, "text"}, {L"HTMLUNIC", 14, "html"}, {L"csvUtf16", 11, "csv"},
                 {L"pdfa", 20, "pdfa"}};
    for (const auto& c : cases) {
        ReadSettings(operation, std::wstring(L"<taSettings exportFormat='") + c.name + L"' fileExportMode='WithImageFilesNames'/>");
        EXPECT_EQ(operation->Settings().exportFormat, c.value);
        EXPECT_EQ(operation->Settings().fileExportMode, Engine::FEM_WithImageFilesNames);
        EXPECT_NE(SettingsXml(operation).find(std::string("exportFormat=\"") + c.written + "\""), std::string::npos);
    }
    std::string name;
    EXPECT_EQ(CheckErrorOf([&] { ReadSettings(operation, L"<taSettings exportFormat='docm'/>"); }, &name), "ERR_XML_BAD_VALUE");
    EXPECT_EQ(name, "exportFormat");
    EXPECT_EQ(operation->Settings().exportFormat, Engine::BEF_PDFA);

    EXPECT_TRUE(operation->CanBeExecutedSilent());
    operation->Settings().openAfterExport = true;
    EXPECT_FALSE(operation->CanBeExecutedSilent());

    PObj::CPtr<TA::ISaveImagesOperation> images =
        PObj::CreateObject<TA::ISaveImagesOperation>(L"AutoTasks.SaveImagesOperation");
    EXPECT_EQ(SettingsXml(images),
              "<taSettings fileName=\"\" filePath=\"\" imageSaveFormat=\"tiffColorLZW\" mode=\"filePerPage\"/>");
    EXPECT_TRUE(images->CanBeExecuted());
    images->Settings().imageSaveFormat = Engine::SISF_Jbig;
    EXPECT_FALSE(images->CanBeExecuted()) << "the engine writes no JBIG images";
    PObj::CPtr<TA::ISaveBatchOperation> batch = PObj::CreateObject<TA::ISaveBatchOperation>(L"AutoTasks.SaveBatchOperation");
    EXPECT_EQ(SettingsXml(batch), "<taSettings batchPath=\"\" isBatchNameIncluded=\"0\"/>");
}

class Export : public ::testing::Test {
protected:
    Export()
        : root(EngineTesting::Utf8Of(folder.GetName())),
          context(new CTestContext(pages.batch)),
          translator(new CRecordingTranslator),
          operation(PObj::CreateObject<TA::IExportOperation>(L"AutoTasks.ExportOperation"))
    {
        pages.AddPage("first", "text 100 100 900 300 English\n> First page\n");
        pages.AddPage("second", "text 100 100 900 300 English\n> Second page\n");
        context->SetPages(pages.pages);
    }
    void recognize()
    {
        PObj::CPtr<TA::IOperation> recognize = PObj::CreateObject<TA::IOperation>(L"AutoTasks.RecognizeOperation");
        RunToEnd(recognize, context);
    }

    CPagesBatch pages;
    CTempFolder folder{PObj::TempFile::GetTemporaryDir()};
    std::string root;
    PObj::CPtr<CTestContext> context;
    PObj::CPtr<CRecordingTranslator> translator;
    PObj::CPtr<TA::IExportOperation> operation;
};

TEST_F(Export, TheTargetPathsHandedToTheExporter)
{
    operation->SetExternalProcessor(translator);
    setenv("AUTOTASKS_TEST_OUT", root.c_str(), 1);
    PObj::CTime::SetCurrentTimeOverride(PObj::CTime(2013, 12, 15, 21, 30, 0, 0, 0));
    const struct {
        Engine::TBatchExportFormat format;
        Engine::TFileExportMode mode;
        std::string path, name;
        bool stamp;
        std::string target;  // "<root>" stands for the temporary folder
    } cases[] = {
        {Engine::BEF_DOCX, Engine::FEM_WithImageFilesNames, "<root>/out", "ignored.doc", false, "<root>/out/*.docx"},
        {Engine::BEF_TXT, Engine::FEM_FilePerPage, "%AUTOTASKS_TEST_OUT%/env", "a.txt", false, "<root>/env/a.txt"},
        {Engine::BEF_RTF, Engine::FEM_SingleFile, "", "a.rtf", true, "a.rtf"},
        {Engine::BEF_TXT, Engine::FEM_SingleFile, "<root>/stamped", "r.txt", true,
         "<root>/stamped/Export results 12.15.13 21.30.00/r.txt"},
        {Engine::BEF_TXT, Engine::FEM_SingleFile, "<root>/stamped", "r.txt", true,
         "<root>/stamped/Export results 12.15.13 21.30.001/r.txt"},
        {Engine::BEF_TXT, Engine::FEM_SingleFile, "<root>/stamped", "r.txt", true,
         "<root>/stamped/Export results 12.15.13 21.30.002/r.txt"},
    };
    auto substitute = [&](std::string text) {
        const size_t at = text.find("<root>");
        return at == std::string::npos ? text : text.replace(at, 6, root);
    };
    for (const auto& c : cases) {
        TA::CExportOperationSettings& s = operation->Settings();
        s.exportFormat = c.format;
        s.fileExportMode = c.mode;
        s.filePath = Wide(substitute(c.path));
        s.fileName = Wide(c.name);
        s.needCreateTimeStampFolder = c.stamp;
        EXPECT_TRUE(operation->Execute(0, context));
        ASSERT_FALSE(translator->targets.empty());
        EXPECT_EQ(translator->targets.back(), substitute(c.target));
        EXPECT_EQ(translator->formats.back(), c.format);
        EXPECT_EQ(translator->modes.back(), c.mode);
        EXPECT_EQ(translator->pageCounts.back(), 2);
        if (!c.path.empty()) {
            EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(substitute(c.target)).parent_path()));
        }
    }
    EXPECT_FALSE(std::filesystem::exists("Export results 12.15.13 21.30.00")) << "no folder without a path";
    PObj::CTime::SetCurrentTimeOverride(PObj::CTime());
    unsetenv("AUTOTASKS_TEST_OUT");

    // The options travel as given.
    PObj::CPtr<IBatchOptions> options = PObj::CreateObject<IBatchOptions>(L"Engine::IBatchOptions");
    operation->Settings().batchOptions = options;
    operation->Settings().needCreateTimeStampFolder = false;
    operation->Execute(0, context);
    EXPECT_EQ(translator->lastOptions, options.Ptr());

    // A format without a file mask cannot name files after their images.
    const size_t calls = translator->targets.size();
    operation->Settings().exportFormat = Engine::BEF_WordML;
    operation->Settings().fileExportMode = Engine::FEM_WithImageFilesNames;
    PObj::CInternalError* e = InternalErrorOf([&] { operation->Execute(0, context); });
    ASSERT_NE(e, nullptr);
    e->Delete();
    EXPECT_EQ(translator->targets.size(), calls);
}

TEST_F(Export, NamesThatWouldLeaveTheFolderAndEmptyPageListsWriteNothing)
{
    operation->SetExternalProcessor(translator);
    operation->Settings().filePath = Wide(root + "/out");
    for (const wchar_t* name : {L"../escape.txt", L"sub/a.txt", L"..", L".", L"a\\b.txt"}) {
        operation->Settings().fileName = name;
        std::string parameter;
        EXPECT_EQ(CheckErrorOf([&] { operation->Execute(0, context); }, &parameter), "ERR_TA_UNSAFE_FILE_NAME");
        EXPECT_EQ(parameter, EngineTesting::Utf8Of(name));
    }
    EXPECT_TRUE(translator->targets.empty());
    EXPECT_FALSE(std::filesystem::exists(root + "/out"));

    operation->Settings().fileName = L"fine.txt";
    context->SetPages(CBatchPagesArray());
    EXPECT_EQ(CheckErrorOf([&] { operation->Execute(0, context); }), "ERR_TA_EXPORT_PROCESS_NO_PAGES");
    EXPECT_TRUE(translator->targets.empty());

    PObj::CPtr<TA::ISaveImagesOperation> images =
        PObj::CreateObject<TA::ISaveImagesOperation>(L"AutoTasks.SaveImagesOperation");
    images->Settings().filePath = Wide(root + "/images");
    images->Settings().fileName = L"../up.png";
    context->SetPages(pages.pages);
    EXPECT_EQ(CheckErrorOf([&] { images->Execute(0, context); }), "ERR_TA_UNSAFE_FILE_NAME");
    context->SetPages(CBatchPagesArray());
    EXPECT_EQ(CheckErrorOf([&] { images->Execute(0, context); }), "ERR_TA_SAVEIMAGES_PROCESS_NO_PAGES");
    EXPECT_FALSE(std::filesystem::exists(root + "/images"));
}

TEST_F(Export, TheEngineWritesExactlyTheFilesItListsAndTheFirstOpensAfterASuccess)
{
    recognize();
    CRecordingLauncher launcher;
    TA::CExportOperationSettings& s = operation->Settings();
    s.exportFormat = Engine::BEF_TXT;
    s.fileExportMode = Engine::FEM_FilePerPage;
    s.filePath = Wide(root + "/text");
    s.fileName = L"result.txt";
    s.openAfterExport = true;
    EXPECT_TRUE(operation->Execute(0, context));
    EXPECT_EQ(operation->GetProcessResult(), 0u);
    PObj::CArray<PObj::CUnicodeString> files, second;
    pages.batch->GetExporter()->GetExportedFiles(Engine::BEF_TXT, Engine::FEM_FilePerPage, pages.pages,
                                                 Wide(root + "/text/result.txt"), files, second);
    EXPECT_EQ(files.Size(), 2);
    EXPECT_EQ(filesUnder(root + "/text"), setOf(files));
    ASSERT_EQ(launcher.launched.size(), 1u);
    EXPECT_NE(launcher.launched[0].find("result_001.txt"), std::string::npos) << launcher.launched[0];

    // A failed export opens nothing.
    operation->SetExternalProcessor(translator);
    translator->result = 2;
    EXPECT_TRUE(operation->Execute(0, context));
    EXPECT_EQ(operation->GetProcessResult(), 2u);
    EXPECT_EQ(launcher.launched.size(), 1u);
}

TEST_F(Export, SaveImagesBatchAndBlocks)
{
    // Images: one PNG per page, exactly the exporter's list.
    PObj::CPtr<TA::ISaveImagesOperation> images =
        PObj::CreateObject<TA::ISaveImagesOperation>(L"AutoTasks.SaveImagesOperation");
    images->Settings().imageSaveFormat = Engine::SISF_PngColor;
    images->Settings().filePath = Wide(root + "/images");
    images->Settings().fileName = L"page.png";
    EXPECT_TRUE(images->Execute(0, context));
    EXPECT_EQ(images->GetProcessResult(), 0u);
    PObj::CArray<PObj::CUnicodeString> written;
    pages.batch->GetExporter()->GetImageFiles(Engine::SISF_PngColor, pages.pages, Wide(root + "/images/page.png"),
                                              Engine::FEM_FilePerPage, written);
    EXPECT_EQ(written.Size(), 2);
    EXPECT_EQ(filesUnder(root + "/images"), setOf(written));

    // The batch: into the folder under the batch's own name, or to the path itself.
    PObj::CPtr<TA::ISaveBatchOperation> save = PObj::CreateObject<TA::ISaveBatchOperation>(L"AutoTasks.SaveBatchOperation");
    save->Settings().batchPath = Wide(root + "/copies");
    std::filesystem::create_directories(root + "/copies");
    EXPECT_TRUE(save->Execute(0, context));
    EXPECT_EQ(save->GetProcessResult(), 0u);
    const std::string name = std::filesystem::path(EngineTesting::Utf8Of(pages.batch->GetPath())).filename().string();
    EXPECT_TRUE(std::filesystem::exists(root + "/copies/" + name + "/engine.xml")) << name;
    save->Settings().batchPath = Wide(root + "/named copy");
    save->Settings().isBatchNameIncluded = true;
    EXPECT_TRUE(save->Execute(0, context));
    EXPECT_TRUE(std::filesystem::exists(root + "/named copy/engine.xml"));

    // Blocks: of exactly one page.
    recognize();
    PObj::CPtr<TA::ISaveBlocksOperation> blocks =
        PObj::CreateObject<TA::ISaveBlocksOperation>(L"AutoTasks.SaveBlocksOperation");
    blocks->Settings().fileName = Wide(root + "/blocks.xml");
    PObj::CInternalError* e = InternalErrorOf([&] { blocks->Execute(0, context); });
    ASSERT_NE(e, nullptr);
    e->Delete();
    CBatchPagesArray one;
    one.Add(pages.pages[0]);
    context->SetPages(one);
    EXPECT_TRUE(blocks->Execute(0, context));
    EXPECT_EQ(blocks->GetProcessResult(), 0u);
    EXPECT_TRUE(std::filesystem::exists(root + "/blocks.xml"));
}

}  // namespace
