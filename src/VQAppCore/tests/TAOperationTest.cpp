// The operation base: the factory's tables, the scaled progress of an operation's processing
// callback, the callback helper on a context, and the context's callback override rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PObjTesting.h"
#include "Toolset/Xml/XmlTools.h"
#include "VQAppCore/TAOperation.h"

namespace {

using PObjTesting::RaisesInternalError;

// Records what reaches it, in order.
class CRecordingProcessing : public IProcessingCallback {
public:
    void PumpMessages() override { log.push_back("pump"); }
    bool IsCancelled() override { return cancelled; }
    void ReportPercentage(int percent) override { log.push_back(std::to_string(percent)); }
    void NotifyProcessingMessage(const PObj::CUnicodeString&, Engine::TWarningSeverity severity) override
    {
        log.push_back("message " + std::to_string(severity));
    }
    void NotifyProcessingStart() override { log.push_back("start"); }
    void NotifyProcessingEnd() override { log.push_back("end"); }

    std::vector<std::string> log;
    bool cancelled = false;
};

// An operation of any type that does nothing.
class CBareOperation : public CTAOperation {
public:
    explicit CBareOperation(TTAOperationType type) : CTAOperation(type) {}
    bool Execute(int, CTAExecuteContext*) override { return true; }
    bool IsInExecute() const override { return inExecute; }
    bool IsPageLockedForProcessing(const IBatchPage*) const override { return false; }
    void GetProcessingPages(CBatchPagesArray&) const override {}
    PObj::CUnicodeString GetAction() const override { return PObj::CUnicodeString(); }
    PObj::CUnicodeString GetProcessComments(const CTABatchCallbacksState&) const override
    {
        return PObj::CUnicodeString();
    }
    void DoDataExchangeWithTa(TA::IOperation*, XERCES_CPP_NAMESPACE::DOMElement*, IXMLDDXObject::TMode) override {}
    CTAOperation* Clone() const override { return new CBareOperation(GetType()); }
    bool inExecute = false;
};

std::string ClassNameOf(const PObj::CPtr<TA::IOperation>& operation)
{
    const PObj::CUnicodeString name = PObj::GetObjectClassName(operation.Ptr());
    return PObj::WideToUtf8(name.Ptr(), name.Length()).Ptr();
}

TEST(TAOperationFactoryTest, EveryTypeMakesItsOperationAndItsLibraryOperation)
{
    const struct {
        int type;
        int madeType;
        const char* className;
    } cases[] = {
        {0, 0, "AutoTasks.ScanImagesOperation"},
        {1, 1, "AutoTasks.CustomOperation"},
        {2, 2, "AutoTasks.OpenImagesOperation"},
        {3, 4, "AutoTasks.AnalyzeOperation"},
        {4, 4, "AutoTasks.AnalyzeOperation"},
        {5, 5, "AutoTasks.RecognizeOperation"},
        {6, 6, "AutoTasks.CustomOperation"},
        {7, 7, "AutoTasks.ExportOperation"},
        {8, 8, "AutoTasks.SendToOperation"},
        {9, 9, "AutoTasks.MailDocumentOperaion"},
        {10, 10, "AutoTasks.SaveImagesOperation"},
        {11, 11, "AutoTasks.MailImagesOperation"},
        {12, 12, "AutoTasks.SaveBatchOperation"},
        {13, 13, "PelmIU.TA.CorrectResolutionOperation"},
        {14, 14, "AutoTasks.ProcessImageOperation"},
        {15, 15, "AutoTasks.SetBatchOptionsOperation"},
        {16, 16, "AutoTasks.CropOperation"},
        {17, 17, "AutoTasks.CorrectPerspectiveOperation"},
        {18, 18, "AutoTasks.DeleteTextOperation"},
        {19, 19, "AutoTasks.DeleteLayoutOperation"},
        {21, 21, "AutoTasks.SaveBlocksOperation"},
        {22, 22, "AutoTasks.SplitOperation"},
        {23, 23, "AutoTasks.CorrectBrightnessContrastOperation"},
        {24, 24, "AutoTasks.AdjustLevelsOperation"},
    };
    const CTAOperationFactory& factory = GetTAOperationFactory();
    for (const auto& c : cases) {
        std::unique_ptr<CTAOperation> operation(factory.CreateOperationByType(static_cast<TTAOperationType>(c.type)));
        ASSERT_NE(nullptr, operation) << c.type;
        EXPECT_EQ(c.madeType, operation->GetType()) << c.type;
        EXPECT_EQ(c.className, ClassNameOf(factory.CreateTaOperationByType(operation.get()))) << c.type;
        // Reading the library operation back gives the type again.
        PObj::CPtr<TA::IOperation> library = factory.CreateTaOperationByType(operation.get());
        XML::CXmlDocument document;
        XML::CXmlElement ui = document.SetRootElement(L"uiSettings");
        if (c.type == 1)
            ui.AppendChild(L"useBatch");
        if (c.type == 6)
            ui.AppendChild(L"spelling");
        std::unique_ptr<CTAOperation> read(factory.CreateOperationByTa(library.Ptr(), ui.GetInterfacePtr()));
        ASSERT_NE(nullptr, read) << c.type;
        EXPECT_EQ(c.madeType, read->GetType()) << c.type;
    }
}

TEST(TAOperationFactoryTest, InvalidTypesAndCustomOperationsWithoutTheirNodeAreInternalErrors)
{
    const CTAOperationFactory& factory = GetTAOperationFactory();
    EXPECT_TRUE(RaisesInternalError([&] { factory.CreateOperationByType(TAOT_Custom); }));
    EXPECT_TRUE(RaisesInternalError([&] { factory.CreateOperationByType(static_cast<TTAOperationType>(25)); }));
    EXPECT_TRUE(RaisesInternalError([&] { factory.CreateOperationByType(static_cast<TTAOperationType>(-1)); }));
    CBareOperation loadBlocks(TAOT_LoadBlocks), beyond(static_cast<TTAOperationType>(25));
    EXPECT_TRUE(RaisesInternalError([&] { factory.CreateTaOperationByType(&loadBlocks); }));
    EXPECT_TRUE(RaisesInternalError([&] { factory.CreateTaOperationByType(&beyond); }));

    PObj::CPtr<TA::IOperation> custom = PObj::CreateObject<TA::IOperation>(L"AutoTasks.CustomOperation");
    const struct {
        std::vector<const wchar_t*> children;
        bool withElement;
    } cases[] = {
        {{}, false}, {{}, true}, {{L"spelling", L"useBatch"}, true}, {{L"spellingX"}, true}, {{L"Spelling"}, true},
    };
    for (const auto& c : cases) {
        XML::CXmlDocument document;
        XML::CXmlElement ui = document.SetRootElement(L"uiSettings");
        for (const wchar_t* child : c.children)
            ui.AppendChild(child);
        EXPECT_TRUE(RaisesInternalError(
            [&] { factory.CreateOperationByTa(custom.Ptr(), c.withElement ? ui.GetInterfacePtr() : nullptr); }))
            << c.children.size();
    }
    // A library operation the application never stores.
    PObj::CPtr<TA::IOperation> synthesis = PObj::CreateObject<TA::IOperation>(L"AutoTasks.DocumentSynthesisOperation");
    EXPECT_TRUE(RaisesInternalError([&] { factory.CreateOperationByTa(synthesis.Ptr(), nullptr); }));
}

TEST(TAOperationFactoryTest, ClassNamesAreMatchedExactlyAndTheLayoutModeChoosesItsLibraryOperation)
{
    EXPECT_EQ(TAOT_CropPage, CTAOperationFactory::TaClassNameToType(L"AutoTasks.CropOperation"));
    EXPECT_EQ(-1, CTAOperationFactory::TaClassNameToType(L"autotasks.cropoperation"));
    EXPECT_EQ(TAOT_LoadBlocks, CTAOperationFactory::TaClassNameToType(L"AutoTasks.LoadBlocksOperation"));
    EXPECT_EQ(TAOT_Layout, CTAOperationFactory::TaClassNameToType(L"AutoTasks.AnalyzeOperation"));
    EXPECT_EQ(-1, CTAOperationFactory::TaClassNameToType(L"AutoTasks.CustomOperation"));

    const struct {
        CTALayoutSettings::TMode mode;
        const char* className;
    } cases[] = {
        {CTALayoutSettings::M_BlockFileDialog, "AutoTasks.LoadBlocksOperation"},
        {CTALayoutSettings::M_BlockFile, "AutoTasks.LoadBlocksOperation"},
        {CTALayoutSettings::M_Analyze, "AutoTasks.AnalyzeOperation"},
        {CTALayoutSettings::M_None, "AutoTasks.AnalyzeOperation"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<CTAOperation> operation(GetTAOperationFactory().CreateOperationByType(TAOT_LoadBlocks));
        CTALayout* layout = dynamic_cast<CTALayout*>(operation.get());
        ASSERT_NE(nullptr, layout);
        CTALayoutSettings settings = layout->GetSettings();
        settings.mode = c.mode;
        layout->SetSettings(settings);
        EXPECT_EQ(c.className, ClassNameOf(GetTAOperationFactory().CreateTaOperationByType(layout))) << c.mode;
    }
}

TEST(TAOperationFactoryTest, ARegisteredClassWinsOverTheSettingsOperationUntilItIsUnregistered)
{
    std::unique_ptr<CTAOperation> plain(GetTAOperationFactory().CreateOperationByType(TAOT_SaveBlocks));
    EXPECT_EQ(nullptr, dynamic_cast<CBareOperation*>(plain.get()));
    {
        struct CSaveBlocks : CBareOperation {
            CSaveBlocks() : CBareOperation(TAOT_SaveBlocks) {}
        };
        CTAOperationRegistrar<CSaveBlocks> registrar(TAOT_SaveBlocks);
        std::unique_ptr<CTAOperation> registered(GetTAOperationFactory().CreateOperationByType(TAOT_SaveBlocks));
        EXPECT_NE(nullptr, dynamic_cast<CBareOperation*>(registered.get()));
    }
    std::unique_ptr<CTAOperation> again(GetTAOperationFactory().CreateOperationByType(TAOT_SaveBlocks));
    EXPECT_EQ(nullptr, dynamic_cast<CBareOperation*>(again.get()));
}

TEST(TAOperationProcessingCallbackTest, ProgressIsScaledToTheStepsShare)
{
    const struct {
        int share;
        bool secondStep;
        std::vector<int> reported;
        std::vector<std::string> expected;
    } cases[] = {
        {85, false, {0, 50, 100}, {"0", "42", "85"}},
        {85, true, {0, 50, 100}, {"85", "92", "100"}},
        {100, false, {0, 33, 100}, {"0", "33", "100"}},
        {100, true, {0, 33, 100}, {"100", "100", "100"}},
        {0, false, {0, 50, 100}, {"0", "0", "0"}},
        {0, true, {0, 50, 100}, {"0", "50", "100"}},
    };
    for (const auto& c : cases) {
        PObj::CPtr<CRecordingProcessing> previous(new CRecordingProcessing);
        PObj::CPtr<CTAOperationProcessingCallback> callback(new CTAOperationProcessingCallback(previous, c.share));
        if (c.secondStep) {
            callback->StartSecondStep();
            previous->log.clear();
        }
        for (int percent : c.reported)
            callback->ReportPercentage(percent);
        EXPECT_EQ(c.expected, previous->log) << c.share << " " << c.secondStep;
    }
}

TEST(TAOperationProcessingCallbackTest, StepsStartAndEndAndInvalidValuesAreInternalErrors)
{
    PObj::CPtr<CRecordingProcessing> previous(new CRecordingProcessing);
    PObj::CPtr<CTAOperationProcessingCallback> callback(new CTAOperationProcessingCallback(previous, 85));
    callback->StartProcessing();
    callback->NotifyProcessingStart();
    callback->NotifyProcessingEnd();
    callback->StartSecondStep();
    EXPECT_TRUE(RaisesInternalError([&] { callback->StartSecondStep(); }));
    callback->BackToFirstStep();
    callback->PumpMessages();
    callback->NotifyProcessingMessage(L"text", Engine::WS_Warning);
    callback->EndProcessing();
    EXPECT_EQ((std::vector<std::string>{"start", "0", "85", "0", "pump", "message 1", "100", "end"}), previous->log);

    EXPECT_TRUE(RaisesInternalError([&] { CTAOperationProcessingCallback(previous, 101); }));
    EXPECT_TRUE(RaisesInternalError([&] { CTAOperationProcessingCallback(previous, -1); }));
    EXPECT_TRUE(RaisesInternalError([&] { callback->ReportPercentage(120); }));
    EXPECT_TRUE(RaisesInternalError([&] { callback->ReportPercentage(-2); }));
}

TEST(TAOperationCallbackHelperTest, HelpersNestOnTheContextAndGiveBackThePreviousCallback)
{
    PObj::CPtr<CBatchProcessUI> ui(new CBatchProcessUI());
    PObj::CPtr<CTAExecuteContext> context(new CTAExecuteContext(ui));
    PObj::CPtr<CRecordingProcessing> run(new CRecordingProcessing);
    context->SetRunCallbacks(run, nullptr, nullptr, nullptr);
    EXPECT_EQ(run.Ptr(), context->ProcessingCallback());
    {
        CTAOperationCallbackHelper outer(context, 85);
        EXPECT_EQ(outer.Callback(), context->ProcessingCallback());
        {
            CTAOperationCallbackHelper inner(context);
            EXPECT_EQ(outer.Callback(), inner.Callback()->GetPrevCallback());
            inner.Callback()->ReportPercentage(50);
        }
        EXPECT_EQ(outer.Callback(), context->ProcessingCallback());
        run->cancelled = true;
        EXPECT_TRUE(outer.Callback()->IsCancelled());
    }
    EXPECT_EQ(run.Ptr(), context->ProcessingCallback());
    // The inner 0, 50 and 100 reach the run through the outer share of 85.
    EXPECT_EQ((std::vector<std::string>{"start", "0", "0", "42", "85", "100", "end"}), run->log);

    // Without a callback the helper's callback reports nothing and is never cancelled.
    PObj::CPtr<CTAExecuteContext> bare(new CTAExecuteContext(ui));
    EXPECT_EQ(static_cast<IProcessingCallback*>(bare->TABatchCallbacks()), bare->ProcessingCallback());
    bare->SetRunCallbacks(nullptr, nullptr, nullptr, nullptr);
    CTAOperationCallbackHelper helper(bare);
    helper.Callback()->ReportPercentage(50);
    EXPECT_FALSE(helper.Callback()->IsCancelled());
    EXPECT_EQ(nullptr, helper.Callback()->GetPrevCallback());
    EXPECT_TRUE(RaisesInternalError([] { CTAOperationCallbackHelper none(nullptr); }));
}

TEST(TAExecuteContextTest, AnOverrideIsClearedBySettingTheRunsOwnCallback)
{
    PObj::CPtr<CTAExecuteContext> context(new CTAExecuteContext(new CBatchProcessUI()));
    PObj::CPtr<CRecordingProcessing> run(new CRecordingProcessing), other(new CRecordingProcessing);
    context->SetRunCallbacks(run, nullptr, nullptr, nullptr);
    context->SetProcessingCallback(other);
    EXPECT_EQ(other.Ptr(), context->ProcessingCallback());
    context->SetProcessingCallback(run);
    EXPECT_EQ(run.Ptr(), context->ProcessingCallback());
    context->SetProcessingCallback(other);
    context->SetProcessingCallback(nullptr);
    EXPECT_EQ(run.Ptr(), context->ProcessingCallback());

    // Only a result that left pages unprocessed asks the callback about a cancel.
    context->CheckOperationResult(TA::PPR_NothingToDo | TA::PPR_DocumentSynthesysNeeded);
    EXPECT_TRUE(run->log.empty());
    ASSERT_NE(nullptr, context->GetReportRoot());
    EXPECT_EQ(L"report", PObjTesting::W(XML::CXmlElement(context->GetReportRoot()).GetName()));
}

TEST(TAOperationTest, BreakingAnOperationInsideExecuteIsAnInternalError)
{
    CBareOperation operation(TAOT_Recognize);
    operation.BreakProcessing(nullptr, true);
    operation.inExecute = true;
    EXPECT_TRUE(RaisesInternalError([&] { operation.BreakProcessing(nullptr, false); }));
}

}  // namespace
