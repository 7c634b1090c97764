// End to end: the document runs a reading scenario on its modeless road, through the system's own
// executor, the recognition operation, the batch callbacks and the engine's test reader, and the
// document object sees the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "Engine/BinaryAttributes.h"
#include "Engine/Options.h"
#include "Engine/UndoStack.h"
#include "TATesting.h"
#include "VQAppCore/ShellStatistic.h"
#include "VQAppCore/TARecognitionOperations.h"

namespace {

class TAEndToEndTest : public TATesting::CTATest {
protected:
    void SetUp() override
    {
        TATesting::CTATest::SetUp();
        debug = PObj::CreateObject<IBinaryAttributes>(L"Engine.DebugEngineSupportClass");
        savedDebug = debug->GetAllAttributes();
        debug->SetAttribute(Engine::DEA_TestReader, true);
    }
    void TearDown() override
    {
        debug->ChangeAttributes(0xFFFFFFFFu, savedDebug);
        TATesting::CTATest::TearDown();
    }
    // Pages whose source images have texts beside them for the test reader.
    void CreateReadablePages(const std::vector<std::string>& texts)
    {
        document->CreateUntitledBatch(false);
        for (size_t i = 0; i < texts.size(); i++) {
            const std::string image = Path("page" + std::to_string(i) + ".png");
            std::ofstream(image + ".txt") << "text 10 10 290 60\n> " << texts[i] << "\n";
            EngineTesting::CPageFixture fixture;
            fixture.Width = 300;
            fixture.Height = 200;
            fixture.Source.Kind = 1;
            fixture.Source.Path = SettingsTesting::Wide(image);
            EngineTesting::AddPage(document->Batch(), fixture);
        }
        document->Batch()->GetPages()->Commit();
        document->OpenPage(document->GetPageByNumber(1), 2);
        recording = NSRef<TATesting::CRecordingDocument>::adopt(
            new TATesting::CRecordingDocument(document, frame.GetBatchView()));
        frame.GetBatchView()->SetDocumentDelegate(recording.get());
    }
    int Recognitions() const
    {
        const CRecognitionStatistic& statistic = GetShellStatistic()->recognition;
        return statistic.Get(L"fastModeRecognitions") + statistic.Get(L"normalModeRecognitions");
    }
    bool Saw(const std::string& call) const
    {
        return std::find(recording->calls.begin(), recording->calls.end(), call) != recording->calls.end();
    }

    PObj::CPtr<IBinaryAttributes> debug;
    uint32_t savedDebug = 0;
};

TEST_F(TAEndToEndTest, TheDocumentReadsPagesOnItsModelessRoad)
{
    CreateReadablePages({"alpha beta", "gamma delta"});
    const int recognitions = Recognitions();
    CTAScenario scenario;
    CPacketDoc::addRecognizeOperation(scenario, false, false);
    CBatchPagesArray pages, out;
    document->GetAllPages(pages);
    recording->calls.clear();
    document->ExecuteScenario(scenario, L"Reading", pages, &out);
    RunForSeconds(1.0);
    EXPECT_FALSE(document->IsScenarioExecute());
    EXPECT_FALSE(CBatchProcessLock::IsInProcess());
    EXPECT_FALSE(document->GetExecutor()->HasContext());
    for (int number : {1, 2}) {
        EXPECT_NE(nullptr, Page(number)->GetRecognizedEvent()) << number;
        EXPECT_NE(nullptr, Page(number)->GetStructureEvent()) << number;
    }
    EXPECT_EQ(Numbers(pages), Numbers(out));
    EXPECT_EQ(recognitions + 1, Recognitions());
    // The document object saw the report open and close, and the progress reach its end.
    EXPECT_TRUE(Saw("beginProcessReport"));
    EXPECT_TRUE(Saw("endProcessReport"));
    EXPECT_TRUE(Saw("setProgress 100"));
    EXPECT_EQ(0, recording->processState());
    EXPECT_EQ(nullptr, recording->batchProcess());
    // One undo step on the current page.
    IUndoStack* stack = PObj::CheckCast<IUndoable>(Page(1))->GetUndoStack();
    ASSERT_NE(nullptr, stack);
    EXPECT_TRUE(stack->CanUndo());
    stack->Undo();
    EXPECT_FALSE(stack->CanUndo());
}

}  // namespace
