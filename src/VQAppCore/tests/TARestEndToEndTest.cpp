// End to end through the real modules: a named scenario (use the document, open a folder of
// generated pages, recognise them, export their text into a time-stamped folder) stored in a
// named-scenario file, imported by the manager and run on the document's modeless road by the
// system's own executor leaves text files with the pages' words.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "Engine/BinaryAttributes.h"
#include "PageGenerator.h"
#include "TATesting.h"
#include "TARestTesting.h"
#include "VQAppCore/TAExportOperation.h"
#include "VQAppCore/TAManager.h"
#include "VQAppCore/TAOpenOperations.h"

namespace {

using TARestTesting::Narrow;

class TARestEndToEnd : public TATesting::CTATest {
protected:
    // The engine reads the pages with its real reader.
    void SetUp() override
    {
        TATesting::CTATest::SetUp();
        debug = PObj::CreateObject<IBinaryAttributes>(L"Engine.DebugEngineSupportClass");
        savedDebug = debug->GetAllAttributes();
        debug->SetAttribute(Engine::DEA_TestReader, false);
    }
    void TearDown() override
    {
        debug->ChangeAttributes(0xFFFFFFFFu, savedDebug);
        TATesting::CTATest::TearDown();
    }
    // Lets the document's poll run the scenario to its end (at most a minute of real time).
    void RunToEnd()
    {
        const auto start = std::chrono::steady_clock::now();
        do
            RunForSeconds(1.0);
        while (document->IsScenarioExecute() && std::chrono::steady_clock::now() - start < std::chrono::seconds(60));
    }

    PObj::CPtr<IBinaryAttributes> debug;
    uint32_t savedDebug = 0;
};

TEST_F(TARestEndToEnd, AnImportedScenarioReadsGeneratedPagesIntoTextFiles)
{
    const std::vector<std::string> texts = {"Harbour lights glow over quiet water", "Seven bright lanterns guide travellers home"};
    const std::string pages = Path("pages");
    std::filesystem::create_directories(pages);
    for (size_t i = 0; i < texts.size(); i++) {
        PageGenerator::CPage page;
        PageGenerator::CText text;
        text.Left = 150;
        text.Top = 200;
        text.Width = 1000;
        text.Points = 20;
        text.Text = texts[i];
        page.Texts.push_back(text);
        ASSERT_TRUE(PageGenerator::WritePng(page, pages + "/page" + std::to_string(i + 1) + ".png"));
    }

    // The scenario as the user composed it, kept in a named-scenario file.
    CTAScenario composed;
    CTAUseBatch* useBatch = dynamic_cast<CTAUseBatch*>(composed.AddByType(TAOT_UseBatch, -1));
    CTAUseBatchSettings useSettings(useBatch->GetSettings());
    useSettings.mode = CTAUseBatchSettings::M_UseCurrent;
    useBatch->SetSettings(useSettings);
    CTAOpenImages* open = dynamic_cast<CTAOpenImages*>(composed.AddByType(TAOT_OpenImages, -1));
    CTAOpenImagesSettings openSettings(open->GetSettings());
    openSettings.mode = CTAOpenImagesSettings::M_Execute;
    openSettings.folders.push_back(CTAOpenImagesSettings::CFolder(TARestTesting::Wide(pages)));
    open->SetSettings(openSettings);
    composed.AddByType(TAOT_Recognize, -1);
    CTAExport* exportOperation = dynamic_cast<CTAExport*>(composed.AddByType(TAOT_Export, -1));
    CTAExportSettings exportSettings(exportOperation->GetSettings());
    exportSettings.mode = CTAExportSettings::M_Execute;
    exportSettings.exportFormat = Engine::BEF_TXT;
    exportSettings.fileExportMode = Engine::FEM_FilePerPage;
    exportSettings.filePath = TARestTesting::Wide(Path("results"));
    exportSettings.fileName = L"page.txt";
    exportSettings.needCreateTimeStampFolder = true;
    exportOperation->SetSettings(exportSettings);
    {
        CTAManager author;
        author.Add(L"Read the pages", composed);
        author.SaveUserScenarios(TARestTesting::Wide(Path("scenarios.fta")));
    }

    CTAManager manager;
    std::vector<CTAScenarioID> ids;
    manager.ImportScenarios(TARestTesting::Wide(Path("scenarios.fta")), ids);
    ASSERT_EQ(1u, ids.size());
    ASSERT_TRUE(manager.CanBeExecute(manager.GetIndex(ids[0])));
    CreateDocument(0);
    document->ExecuteScenario(manager.Get(ids[0]).scenario, manager.GetName(0), CBatchPagesArray(), nullptr);
    RunToEnd();
    EXPECT_FALSE(document->IsScenarioExecute());
    EXPECT_FALSE(CBatchProcessLock::IsInProcess());
    ASSERT_EQ(2, document->Batch()->GetPages()->GetCount());

    // One time-stamped folder with a text file a page.
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::directory_iterator(Path("results")))
        folders.push_back(entry.path());
    ASSERT_EQ(1u, folders.size());
    std::string all;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folders[0])) {
        EXPECT_EQ(".txt", entry.path().extension().string());
        all += TARestTesting::ReadFile(entry.path().string()) + "\n";
        files++;
    }
    EXPECT_EQ(2, files);
    const std::vector<std::string> expected = PageGenerator::WordsOf(texts[0] + " " + texts[1]);
    EXPECT_GE(PageGenerator::WordAccuracy(expected, PageGenerator::WordsOf(all)), 0.8) << all;
}

}  // namespace
