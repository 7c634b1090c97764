// End to end: a scenario that creates a document, opens a folder of generated pages, reads them
// with the recognition engine and exports their text into a time-stamped folder, run by the
// document as its modeless scenario; and the executor's handling of steps that poll or fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Cocoa/NSDate.h"
#include "Cocoa/NSRunLoop.h"
#include "ExportFixture.h"
#include "PObjTesting.h"
#include "PageGenerator.h"
#include "TATesting.h"
#include "VQAppCore/ICAScanSession.h"
#include "VQAppCore/TAExportOperation.h"
#include "VQAppCore/TAOpenOperations.h"
#include "VQAppCore/TAScanOperation.h"

namespace {

// The document with the system's own executor; the engine reads pages with its test reader, from
// the text beside each generated page image.
class TAMainEndToEnd : public TATesting::CTATest {
protected:
    void SetUp() override
    {
        TATesting::CTATest::SetUp();
        debug = PObj::CreateObject<IBinaryAttributes>(L"Engine.DebugEngineSupportClass");
        // The attributes are saved before the test reader is switched on, so that TearDown can put
        // back the state found here.
        savedDebug = debug->GetAllAttributes();
        debug->SetAttribute(Engine::DEA_TestReader, true);
    }
    void TearDown() override
    {
        // The mask has all 32 bits set, so the whole saved value is restored and not just the bit
        // this fixture changed. It is done before the base class takes down its own part.
        debug->ChangeAttributes(0xFFFFFFFFu, savedDebug);
        TATesting::CTATest::TearDown();
    }
    // Turns the main run loop until the document's modeless run is over (at most the polls).
    bool RunUntilIdle(int polls)
    {
        // Each turn runs the loop for 0.2 seconds, so 50 polls wait at most about 10 seconds and
        // 3000 about 10 minutes. The state is asked before each turn, so a finished run costs no
        // further waiting.
        for (int i = 0; i < polls && document->IsScenarioExecute(); i++)
            RunForSeconds(0.2);
        // Asks once more instead of looking at the counter, so a run that ends during the last
        // turn still counts as finished.
        return !document->IsScenarioExecute();
    }
    // A page of text in a large font, as a scanner would deliver it.
    std::vector<std::string> GeneratePage(const std::string& path, unsigned seed)
    {
        // Draws 24 words chosen by the seed into an image and writes the same words into a text
        // file beside it. Returns the words for the later comparison.
        PageGenerator::CPage page;
        page.Width = 1240;
        page.Height = 900;
        PageGenerator::CText text;
        text.Left = 110;
        text.Top = 120;
        text.Width = 1020;
        text.Points = 14;
        text.Text = PageGenerator::SampleWords(seed, 24);
        page.Texts.push_back(text);
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns one.
        EXPECT_TRUE(PageGenerator::WritePng(page, path));
        // The side file's name is the full image name plus .txt, as in "page 1.png.txt". The
        // temporary stream is closed at the end of the statement, so the file is complete when the
        // function returns.
        std::ofstream(path + ".txt") << "text 100 100 1140 400\n> " << text.Text << "\n";
        return EngineTesting::SplitWords(text.Text);
    }
    // Returns the share of the expected words found in the text, regardless of their order. Words
    // count with their repetitions: expecting "a a b" and finding "a b" gives 2 of 3.
    static double ShareOfWords(const std::vector<std::string>& expected, const std::string& text)
    {
        std::map<std::string, int> found;
        for (const std::string& word : EngineTesting::SplitWords(text))
            found[word]++;
        int hits = 0;
        // Each hit uses up one occurrence. A word that is absent is inserted with 0, fails the
        // test and drops below zero, so it can never match later.
        for (const std::string& word : expected)
            if (found[word]-- > 0)
                hits++;
        // No expected words gives 0, which avoids a division by zero and keeps an empty
        // expectation from passing as a full match.
        return expected.empty() ? 0 : static_cast<double>(hits) / static_cast<double>(expected.size());
    }

    PObj::CPtr<IBinaryAttributes> debug;
    uint32_t savedDebug = 0;
};

TEST_F(TAMainEndToEnd, AScenarioOpensAFolderReadsItAndExportsTheTextIntoATimeStampedFolder)
{
    namespace fs = std::filesystem;
    fs::create_directories(Path("scans"));
    const std::vector<std::string> first = GeneratePage(Path("scans/page 1.png"), 11);
    const std::vector<std::string> second = GeneratePage(Path("scans/page 2.png"), 12);
    fs::create_directories(Path("results"));

    CTAScenario scenario;
    // The operations run in the order they are added here: get a document, open the images, read
    // them, export the text.
    scenario.AddByType(TAOT_UseBatch, -1);
    scenario.AddByType(TAOT_OpenImages, -1);
    {
        // The operation just added is the last one. Its settings are copied, changed and set back,
        // so what is not mentioned keeps its default; the same pattern follows for the other
        // steps.
        CTAOpenImages* open = dynamic_cast<CTAOpenImages*>(scenario.LastOperation());
        ASSERT_NE(nullptr, open);
        CTAOpenImagesSettings settings = open->GetSettings();
        settings.mode = CTAOpenImagesSettings::M_Execute;
        settings.folders.push_back(CTAOpenImagesSettings::CFolder(SettingsTesting::Wide(Path("scans"))));
        open->SetSettings(settings);
    }
    scenario.AddByType(TAOT_Recognize, -1);
    {
        CTARecognize* recognize = dynamic_cast<CTARecognize*>(scenario.LastOperation());
        ASSERT_NE(nullptr, recognize);
        CTARecognizeSettings settings = recognize->GetSettings();
        settings.inParallel = false;
        recognize->SetSettings(settings);
    }
    scenario.AddByType(TAOT_Export, -1);
    {
        CTAExport* exportOperation = dynamic_cast<CTAExport*>(scenario.LastOperation());
        ASSERT_NE(nullptr, exportOperation);
        CTAExportSettings settings = exportOperation->GetSettings();
        settings.mode = CTAExportSettings::M_Execute;
        settings.exportFormat = Engine::BEF_TXT;
        // One file for each page, which is why two text files are expected in the end.
        settings.fileExportMode = Engine::FEM_FilePerPage;
        settings.filePath = SettingsTesting::Wide(Path("results"));
        settings.fileName = L"pages.txt";
        settings.needCreateTimeStampFolder = true;
        exportOperation->SetSettings(settings);
    }

    recording = NSRef<TATesting::CRecordingDocument>::adopt(
        new TATesting::CRecordingDocument(document, frame.GetBatchView()));
    frame.GetBatchView()->SetDocumentDelegate(recording.get());
    // Declared in the test's own scope, so it outlives the run whose result it is passed to
    // receive.
    CBatchPagesArray result;
    // The run is modeless and goes on after this call returns, so nothing about its outcome may be
    // checked before RunUntilIdle has answered true.
    document->ExecuteScenario(scenario, L"Read the scans", CBatchPagesArray(), &result);
    ASSERT_TRUE(RunUntilIdle(3000));
    // A successful run leaves no messages in the pane; if there are some, each is reported with
    // its text, which explains the failures after it.
    for (const std::string& message : PaneMessages())
        ADD_FAILURE() << message;
    for (int number : {1, 2})
        EXPECT_NE(nullptr, Page(number)->GetRecognizedEvent()) << number;
    ASSERT_TRUE(document->HasBatch());
    // The folder holds four files, two images and the two texts beside them, yet two pages are
    // expected: the text files must not become pages.
    EXPECT_EQ(2, document->GetPagesCount());

    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(Path("results")))
        folders.push_back(entry.path());
    ASSERT_EQ(1u, folders.size());
    // With start position 0, rfind can match nowhere but at the beginning, so this is a test for
    // the prefix. The time stamp after it is left unchecked.
    EXPECT_EQ(0u, folders[0].filename().string().rfind("Export results ", 0)) << folders[0];
    std::string all;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folders[0])) {
        EXPECT_EQ(".txt", entry.path().extension().string());
        // A directory is listed in no fixed order, so the texts are joined and compared as one
        // collection of words. The line break keeps the last word of one file from merging with
        // the first of the next.
        all += SettingsTesting::ReadFile(entry.path().string()) + "\n";
        files++;
    }
    EXPECT_EQ(2, files);
    // The exact comparison with 1.0 is sound, because equal whole numbers divide to exactly 1.
    EXPECT_EQ(1.0, ShareOfWords(first, all)) << all;
    EXPECT_EQ(1.0, ShareOfWords(second, all)) << all;
}

}  // namespace

namespace {

// Runs of one operation through the document's executor.
class TAMainRuns : public TAMainEndToEnd {
protected:
    void Attach()
    {
        recording = NSRef<TATesting::CRecordingDocument>::adopt(
            new TATesting::CRecordingDocument(document, frame.GetBatchView()));
        frame.GetBatchView()->SetDocumentDelegate(recording.get());
    }
};

TEST_F(TAMainRuns, ChoosingADocumentByDialogEndsTheRunAtTheExecutorsBarrier)
{
    CreateDocument(0);
    CTAScenario scenario;
    scenario.AddByType(TAOT_UseBatch, -1);
    CTAUseBatch* useBatch = dynamic_cast<CTAUseBatch*>(scenario.LastOperation());
    CTAUseBatchSettings settings = useBatch->GetSettings();
    settings.mode = CTAUseBatchSettings::M_ShowDialog;
    useBatch->SetSettings(settings);
    // A second operation stands behind the failing one, so the executor has something it must not
    // go on to.
    scenario.AddByType(TAOT_Recognize, -1);
    // Set up before the run starts, so the error raised inside it is recorded.
    PObjTesting::InternalErrorRecorder errors;
    document->ExecuteScenario(scenario, L"Choose", CBatchPagesArray(), nullptr);
    EXPECT_TRUE(RunUntilIdle(50));
    ASSERT_EQ(1u, errors.Count()) << "the executor breaks the run off without a second error";
    EXPECT_TRUE(errors.RaisedIn("TAOpenOperations.cpp"));
    // A run that was broken off has to release the process lock and its context like a finished
    // one, or the next scenario could not start cleanly.
    EXPECT_FALSE(CBatchProcessLock::IsInProcess());
    EXPECT_FALSE(document->GetExecutor()->HasContext());
}

TEST_F(TAMainRuns, AScanThatDoesNotWaitEndsFromTheExecutorsPolls)
{
    CreateDocument(0);
    const std::string first = Path("scan1.png"), second = Path("scan2.png");
    GeneratePage(first, 21);
    GeneratePage(second, 22);
    CTAScenario scenario;
    scenario.AddByType(TAOT_ScanImages, -1);
    CTAScanImages* scan = dynamic_cast<CTAScanImages*>(scenario.LastOperation());
    CTAScanImagesSettings settings = scan->GetSettings();
    settings.waitOperationEnd = false;
    // The scenario has no recognition step of its own; this setting is what makes the imported
    // pages come out recognized.
    settings.pageProcessingMode = Engine::APPM_Recognize;
    scan->SetSettings(settings);
    // The import is opened before the scenario starts, so the scan finds it in progress and stays
    // active although it was told not to wait.
    CICAScanSession::BeginLongImportOperation();
    document->ExecuteScenario(scenario, L"Scan", CBatchPagesArray(), nullptr);
    RunForSeconds(1.0);
    EXPECT_TRUE(document->IsScenarioExecute()) << "the scan waits for the import";
    PObj::CArray<PObj::CUnicodeString> files;
    files.Add(SettingsTesting::Wide(first));
    files.Add(SettingsTesting::Wide(second));
    // The answer is the number of files taken in. The import is still open here; closing it on the
    // next line is what lets the run come to its end.
    EXPECT_EQ(2, CICAScanSession::ImportScanImages(files));
    CICAScanSession::EndLongImportOperation();
    EXPECT_TRUE(RunUntilIdle(100));
    ASSERT_EQ(2, document->GetPagesCount());
    for (int number : {1, 2})
        EXPECT_NE(nullptr, Page(number)->GetRecognizedEvent()) << number;
    // The scan session must be gone with the run, so that no later scan meets a leftover one.
    EXPECT_EQ(nullptr, CICAScanSession::GetCurrentICAScanSession());
}

TEST_F(TAMainRuns, AnExportOfUnreadPagesShowsOneWarningAndStopsTheRun)
{
    CreateDocument(2);
    CTAScenario scenario;
    scenario.AddByType(TAOT_Export, -1);
    CTAExport* exportOperation = dynamic_cast<CTAExport*>(scenario.LastOperation());
    CTAExportSettings settings = exportOperation->GetSettings();
    settings.mode = CTAExportSettings::M_Execute;
    settings.exportFormat = Engine::BEF_TXT;
    settings.filePath = SettingsTesting::Wide(Path("out"));
    settings.fileName = L"unread.txt";
    exportOperation->SetSettings(settings);
    // A second export follows the one that fails. If the run went on, it would be reached, and the
    // single message expected below would no longer be certain.
    scenario.AddByType(TAOT_Export, -1);
    CBatchPagesArray pages;
    document->GetAllPages(pages);
    document->ExecuteScenario(scenario, L"Export", pages, nullptr);
    EXPECT_TRUE(RunUntilIdle(50));
    const std::vector<std::string> messages = PaneMessages();
    // Has to stop the test when the count is wrong, because the next line reads element 0.
    ASSERT_EQ(1u, messages.size());
    EXPECT_NE(std::string::npos, messages[0].find("Some of the pages have not been recognized")) << messages[0];
    EXPECT_FALSE(std::filesystem::exists(Path("out/unread.txt")));
}

}  // namespace
