// End to end through the document and the system's own executor: generated pages read with
// Tesseract by the document's modeless run, the re-recognition question on pages read already, and
// an internal error of the batch callbacks ending a run at the executor.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Engine/BinaryAttributes.h"
#include "PObj/MessageBox.h"
#include "PObjTesting.h"
#include "EngineTesting.h"
#include "PageGenerator.h"
#include "TATesting.h"
#include "Toolset/Interfaces/UndoImpl.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/ShellStatistic.h"
#include "VQAppCore/TABatchCallbacks.h"

namespace {

class TAOperationsEndToEndTest : public TATesting::CTATest {
protected:
    void SetUp() override
    {
        TATesting::CTATest::SetUp();
        debug = PObj::CreateObject<IBinaryAttributes>(L"Engine.DebugEngineSupportClass");
        savedDebug = debug->GetAllAttributes();
    }
    void TearDown() override
    {
        debug->ChangeAttributes(0xFFFFFFFFu, savedDebug);
        TATesting::CTATest::TearDown();
    }
    // A new document with generated pages of sample words, read with Tesseract; the words of each.
    std::vector<std::string> CreateGeneratedPages(int count)
    {
        debug->SetAttribute(Engine::DEA_TestReader, false);
        CreateDocument(0);
        std::vector<std::string> texts;
        PObj::CArray<PObj::CUnicodeString> paths;
        for (int i = 0; i < count; i++) {
            PageGenerator::CPage page;
            page.Height = 500;
            PageGenerator::CText text;
            text.Left = 100;
            text.Top = 100;
            text.Width = 1000;
            text.Points = 16;
            text.Text = PageGenerator::SampleWords(21 + i, 10);
            page.Texts.push_back(text);
            const std::string path = Path("generated" + std::to_string(i) + ".png");
            EXPECT_TRUE(PageGenerator::WritePng(page, path));
            paths.Add(SettingsTesting::Wide(path));
            texts.push_back(text.Text);
        }
        CBatchPagesArray added;
        document->Batch()->GetProcessor()->AddImages(paths, false, nullptr, nullptr, nullptr, added);
        document->Batch()->GetPages()->Commit();
        document->OpenPage(document->GetPageByNumber(1), 2);
        return texts;
    }
    // Pages read by the test reader from the texts beside their images.
    void CreateReadablePages(int count)
    {
        debug->SetAttribute(Engine::DEA_TestReader, true);
        CreateDocument(0);
        for (int i = 0; i < count; i++) {
            const std::string image = Path("page" + std::to_string(i) + ".png");
            std::ofstream(image + ".txt") << "text 10 10 290 60\n> words of page " << i << "\n";
            EngineTesting::CPageFixture fixture;
            fixture.Width = 300;
            fixture.Height = 200;
            fixture.Source.Kind = 1;
            fixture.Source.Path = SettingsTesting::Wide(image);
            EngineTesting::AddPage(document->Batch(), fixture);
        }
        document->Batch()->GetPages()->Commit();
        document->OpenPage(document->GetPageByNumber(1), 2);
    }
    // The document's read: a recognition scenario run modelessly; its passes come from the poll.
    void Read(bool askToReread)
    {
        CTAScenario scenario;
        CPacketDoc::addRecognizeOperation(scenario, askToReread, false);
        CBatchPagesArray pages, result;
        document->GetAllPages(pages);
        document->ExecuteScenario(scenario, L"Reading", pages, &result);
        for (int polls = 0; polls < 100 && document->GetExecutor()->InProcess(); polls++)
            RunForSeconds(0.2);
        EXPECT_FALSE(document->GetExecutor()->InProcess());
        EXPECT_EQ(Numbers(pages), Numbers(result));
    }
    // The share of the words found in the page's stored form.
    static double WordsFound(const std::string& words, IBatchPage* page)
    {
        const std::string stored = EngineTesting::PageXml(page);
        const std::vector<std::string> expected = PageGenerator::WordsOf(words);
        int found = 0;
        for (const std::string& word : expected)
            if (stored.find(word) != std::string::npos)
                found++;
        return expected.empty() ? 0 : static_cast<double>(found) / static_cast<double>(expected.size());
    }
    int Recognitions() const
    {
        const CRecognitionStatistic& statistic = GetShellStatistic()->recognition;
        return statistic.Get(L"fastModeRecognitions") + statistic.Get(L"normalModeRecognitions");
    }

    PObj::CPtr<IBinaryAttributes> debug;
    uint32_t savedDebug = 0;
};

TEST_F(TAOperationsEndToEndTest, TheReadCommandRecognisesGeneratedPagesModelessly)
{
    const std::vector<std::string> texts = CreateGeneratedPages(2);
    const int recognitions = Recognitions();
    recording->recordTexts = true;
    Read(false);
    for (int number : {1, 2}) {
        IBatchPage* page = Page(number);
        ASSERT_NE(nullptr, page->GetRecognizedEvent()) << number;
        // Synthesis ran on the result that asked for it.
        EXPECT_NE(nullptr, page->GetStructureEvent()) << number;
        EXPECT_GT(WordsFound(texts[number - 1], page), 0.8) << EngineTesting::PageXml(page);
    }
    EXPECT_EQ(recognitions + 1, Recognitions());
    // The document object heard the progress of both parts and the status line before synthesis.
    const std::vector<std::string>& calls = recording->calls;
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), "setProgress 85"));
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), "setProgress 100"));
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), "setSourceText Recognizing the document..."));
    EXPECT_NE(calls.end(),
              std::find(calls.begin(), calls.end(), "setCommentString Please wait while the recognizing completes."));
    EXPECT_TRUE(PaneMessages().empty());
    // One undo step on the current page.
    IUndoStack* stack = PObj::CheckCast<IUndoable>(Page(1))->GetUndoStack();
    ASSERT_NE(nullptr, stack);
    EXPECT_TRUE(stack->CanUndo());
    stack->Undo();
    EXPECT_FALSE(stack->CanUndo());
}

TEST_F(TAOperationsEndToEndTest, ReadingAReadDocumentAsksWhetherToReadItAgain)
{
    for (int answer : {PObj::IDOK, PObj::IDCANCEL}) {
        SCOPED_TRACE(answer);
        CreateReadablePages(2);
        Read(true);
        const int recognitions = Recognitions();
        PacketDocTesting::CScriptedMessageBoxes boxes(answer);
        PObj::CMessageHandlerSwitcher switcher(&boxes);
        Read(true);
        ASSERT_EQ(1u, boxes.asked.size());
        EXPECT_EQ("The pages have already been recognized.\nClick OK to re-recognize the pages.", boxes.asked[0]);
        // OK reads the pages again (and synthesises them); Cancel does nothing more.
        EXPECT_EQ(recognitions + (answer == PObj::IDOK ? 1 : 0), Recognitions());
        EXPECT_TRUE(boxes.warnings.empty());
        document->CloseBatch(false);
    }
}

TEST_F(TAOperationsEndToEndTest, APageBegunTwiceEndsTheRunWithOneErrorMessage)
{
    CreateDocument(2);
    auto script = TATesting::SyncScript(1);
    script->steps[0].action = [this](CTAExecuteContext* context) {
        PObj::CPtr<IBatchPage> page = document->GetPageByNumber(1);
        context->TABatchCallbacks()->NotifyBeginProcessingPage(page);
        context->TABatchCallbacks()->NotifyBeginProcessingPage(page);
    };
    auto next = TATesting::SyncScript(1);
    CTAScenario scenario;
    scenario.Add(new TATesting::CScriptedOperation(script));
    scenario.Add(new TATesting::CScriptedOperation(next));
    TATesting::CInspectableExecutor executor;
    executor.Init(scenario, L"Run", TAPM_PageActions, CBatchPagesArray());
    PObjTesting::InternalErrorRecorder errors;
    EXPECT_TRUE(executor.Execute());
    EXPECT_TRUE(errors.RaisedIn("TABatchCallbacks.cpp"));
    const std::vector<std::string> messages = PaneMessages();
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ(0u, messages[0].find("2 ")) << messages[0];
    EXPECT_TRUE(executor.GetBatchUI()->HasAttribute(CBatchProcessUI::A_CancelledBroken));
    EXPECT_TRUE(next->executed.empty());
    EXPECT_FALSE(executor.InProcess());
}

}  // namespace
