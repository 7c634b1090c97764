// The step protocol of operations over the engine: modal and batch operations, results, failing
// steps, stopping, and the archive form of settings.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "AutoTasks/OperationBridge.h"
#include "AutoTasks/OperationImplBase.h"
#include "AutoTasksTesting.h"
#include "PObj/Object.h"

namespace {

using AutoTasksTesting::CPagesBatch;
using AutoTasksTesting::CTestContext;

// This one error value stands for both the empty-page check and the modal operation's deliberate
// failure. Tests compare it with the caught exception's Error() to tell the expected failure from
// another check that happened to raise.
const PObj::CError ERR_TEST_NO_PAGES(L"ERR_TA_RECOGNIZE_PROCESS_NO_PAGES");

// A batch operation that recognises the context's pages; "mode" is its one setting.
class CTestRecognizeImpl : public TA::CBatchOperationImplBase {
public:
    CTestRecognizeImpl() : CBatchOperationImplBase(L"Test.RecognizeOperation") {}
    void DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode) override
    {
        // The same routine serves writing and reading, with the direction given by mode, so a
        // setting is named once and the report, the archive and a reload agree on it.
        CXMLDataExchange ddx(element, mode);
        // The parameter hides the field of the same name. Without this-> the exchange would bind
        // to the transfer direction instead of the setting.
        XMLDDX_Attribute(ddx, L"mode", this->mode);
    }
    bool CanBeExecuted() const override { return true; }
    bool CanBeExecutedSilent() const override { return true; }
    void CheckPagesBeforeProcess(TA::IExecuteContext* context) const override
    {
        // Raises a CCheckException out of Execute(0) when the context holds no pages.
        // ARaisingStepLeavesTheOperationIdle relies on this to fail a step before it has a run.
        PObj::check(context->GetPages().Size() > 0, ERR_TEST_NO_PAGES);
    }
    bool RunInParallel() const override { return false; }
    PObj::CPtr<IBatchOperation> CreateBatchOperation(TA::IExecuteContext* context) override
    {
        // The setting goes to the engine as a plain number with no range check here, so a negative
        // value would wrap to a large unsigned one.
        return context->GetBatch()->GetProcessor()->CreateRecognitionOperation(static_cast<uint32_t>(mode));
    }

    int mode = 0;
};

// A modal operation whose step sets the given result word, or raises when told to.
class CTestModalImpl : public TA::CModalOperationImplBase {
public:
    CTestModalImpl() : CModalOperationImplBase(L"Test.ModalOperation") {}
    void DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode) override
    {
        CXMLDataExchange ddx(element, mode);
        XMLDDX_Attribute(ddx, L"result", result);
        XMLDDX_Attribute(ddx, L"name", name);
    }
    bool ExecuteInternal(int step, TA::IExecuteContext* context, uint32_t& processResult) override
    {
        // A modal operation finishes within step 0, so any other step number breaks the protocol
        // and is treated as an internal error.
        if (step != 0) {
            POBJ_INTERNAL_ERROR();
            return false;
        }
        // Counted before the possible raise, so a failing step counts too: four cases with one
        // failure give 4.
        steps++;
        // Read before this step stores its own result, so it shows what the base class left there.
        // After a run that ended with 8, the next step must still see 0.
        seenResult = GetProcessResult();
        // Raises before processResult is assigned, which lets the test check that a failed step
        // leaves the result at 0 and not at the configured value.
        if (raise)
            PObj::check(false, ERR_TEST_NO_PAGES);
        processResult = static_cast<uint32_t>(result);
        return true;
    }

    int result = 0;
    PObj::CUnicodeString name;
    bool raise = false;
    int steps = 0;
    // Starts at a value that the test does not expect, so a step that never ran cannot pass for
    // one that saw 0.
    uint32_t seenResult = 99;
};

// Runs the action and hands back the internal error it raised, or nullptr when it returned
// normally. The exception is thrown as a pointer, so the caller takes it over and must call
// Delete; expectInternalError does that. Exceptions of unrelated types pass through to the test.
template <typename F>
PObj::CInternalError* internalErrorOf(F action)
{
    try {
        action();
    } catch (PObj::CInternalError* e) {
        return e;
    }
    return nullptr;
}

// Checks that an error was raised and, when path is given, the source unit and line it reports; a
// null path accepts an error from anywhere. The line numbers are part of the expectation, so a
// check that moves within its unit needs a new number here. ASSERT_NE leaves this helper alone,
// and the calling test goes on.
void expectInternalError(PObj::CInternalError* e, const char* path, int line)
{
    ASSERT_NE(e, nullptr);
    if (path) {
        EXPECT_STREQ(e->SourcePath(), path);
        EXPECT_EQ(e->Line(), line);
    }
    // EXPECT failures do not return, so the exception is released even when the path or line
    // differs.
    e->Delete();
}

class OperationFramework : public ::testing::Test {
protected:
    OperationFramework()
    {
        first = pages.AddPage("first", "text 100 100 900 300 English\n> Hello world\n");
        second = pages.AddPage("second", "text 100 100 900 300 English\n> Second page\n");
        context = new CTestContext(pages.batch);
        context->SetPages(pages.pages);
        // The SetPages call above was counted as well. Clearing the counter lets tests count the
        // calls made by the operation under test, such as 0 before step 1 and 1 after it.
        context->setPagesCalls = 0;
    }
    // Updates until the operation no longer runs (10 s at most); answers the number of polls.
    int pollToEnd(TA::IOperation* operation)
    {
        int polls = 0;
        // The steady clock does not jump when the system time is changed, so the limit stays a
        // true ten seconds.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Updating once before the loop means an operation that ends on its first update answers 0
        // polls.
        operation->Update();
        while (operation->IsRunning() && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            operation->Update();
            polls++;
        }
        // The loop also ends on the time limit, so this check turns a hung operation into a test
        // failure instead of an endless wait.
        EXPECT_FALSE(operation->IsRunning());
        return polls;
    }

    // Declared before the context, so the batch is built first and destroyed last, after the
    // fixture has released its context and page pointers.
    CPagesBatch pages;
    PObj::CPtr<IBatchPage> first, second;
    PObj::CPtr<CTestContext> context;
};

TEST_F(OperationFramework, BatchOperationStartsAtStepZeroAndCollectsAtStepOne)
{
    PObj::CPtr<CTestRecognizeImpl> operation(new CTestRecognizeImpl);
    EXPECT_FALSE(operation->IsRunning());
    // False means the step has started work that goes on: the caller polls with Update until
    // IsRunning is false and then calls the next step. True means the operation is complete.
    EXPECT_FALSE(operation->Execute(0, context));
    EXPECT_TRUE(context->callbacks->log.empty()) << "no callback before the first update";
    EXPECT_TRUE(operation->IsRunning());
    EXPECT_FALSE(operation->IsPageLockedForProcessing(first));
    CBatchPagesArray processing;
    operation->GetProcessingPages(processing);
    EXPECT_EQ(processing.Size(), 2);

    pollToEnd(operation);
    EXPECT_FALSE(context->callbacks->log.empty());
    // The end of polling does not deliver anything by itself. The pages go back to the context in
    // step 1, so the count is still 0 here.
    EXPECT_EQ(context->setPagesCalls, 0);

    // Step 1 collects into the context of step 0, whatever context it is handed.
    PObj::CPtr<CTestContext> other(new CTestContext(pages.batch));
    EXPECT_TRUE(operation->Execute(1, other));
    EXPECT_EQ(context->setPagesCalls, 1);
    EXPECT_EQ(other->setPagesCalls, 0);
    ASSERT_EQ(context->pages.Size(), 2);
    EXPECT_EQ(context->pages[0].Ptr(), first.Ptr());
    EXPECT_EQ(context->pages[1].Ptr(), second.Ptr());
    EXPECT_TRUE(first->IsRecognized());
    // The engine's result word: recognised pages ask for the document structure.
    EXPECT_EQ(operation->GetProcessResult(), static_cast<uint32_t>(TA::PPR_DocumentSynthesysNeeded));
    EXPECT_FALSE(operation->IsRunning());
    // The list of pages exists during a run. Once step 1 has collected, asking for it is an
    // internal error, whereas the same call after step 0 answered two pages.
    expectInternalError(internalErrorOf([&] {
                            CBatchPagesArray list;
                            operation->GetProcessingPages(list);
                        }),
                        "Source/Operations/BatchOperationImplBase", 37);

    // The object runs again from step 0.
    EXPECT_FALSE(operation->Execute(0, context));
    pollToEnd(operation);
    EXPECT_TRUE(operation->Execute(1, context));
}

TEST_F(OperationFramework, StepsOutOfTheProtocolAreInternalErrors)
{
    PObj::CPtr<CTestRecognizeImpl> operation(new CTestRecognizeImpl);
    // A later step without a run.
    expectInternalError(internalErrorOf([&] { operation->Execute(1, context); }),
                        "Source/Operations/OperationImplBase", 27);
    // Step 1 after Stop: the run is over.
    EXPECT_FALSE(operation->Execute(0, context));
    operation->Stop();
    EXPECT_FALSE(operation->IsRunning());
    operation->Stop();  // idle: nothing
    // The place differs from the first failure above. An operation that never ran is refused by
    // the common base, while one that was started and then stopped is refused by the batch base.
    expectInternalError(internalErrorOf([&] { operation->Execute(1, context); }),
                        "Source/Operations/BatchOperationImplBase", 89);
    // An unexpected step number ends the run as well.
    EXPECT_FALSE(operation->Execute(0, context));
    // Step 2 arrives while the run of step 0 is still open, so this also shows that the failure
    // closes that run instead of leaving it active.
    expectInternalError(internalErrorOf([&] { operation->Execute(2, context); }),
                        "Source/Operations/BatchOperationImplBase", 60);
    EXPECT_FALSE(operation->IsRunning());
    // After each failure a new run starts at step 0 and completes.
    EXPECT_FALSE(operation->Execute(0, context));
    pollToEnd(operation);
    EXPECT_TRUE(operation->Execute(1, context));
    // A null context at step 0.
    expectInternalError(internalErrorOf([&] { operation->Execute(0, nullptr); }), nullptr, 0);
}

TEST_F(OperationFramework, ARaisingStepLeavesTheOperationIdle)
{
    PObj::CPtr<CTestRecognizeImpl> operation(new CTestRecognizeImpl);
    // An empty array makes CheckPagesBeforeProcess raise within step 0.
    context->SetPages(CBatchPagesArray());
    bool raised = false;
    try {
        operation->Execute(0, context);
    } catch (PObj::CCheckException* e) {
        raised = e->Error() == ERR_TEST_NO_PAGES;
        e->Delete();
    }
    EXPECT_TRUE(raised);
    EXPECT_FALSE(operation->IsRunning());
    // The same object is used again with pages, so anything left over from the failed step would
    // show in the full run that follows.
    context->SetPages(pages.pages);
    EXPECT_FALSE(operation->Execute(0, context)) << "the held context was released by the failure";
    pollToEnd(operation);
    EXPECT_TRUE(operation->Execute(1, context));
}

TEST_F(OperationFramework, ModalOperationsFinishAtStepZeroAndTheResultRestartsAtEveryStep)
{
    PObj::CPtr<CTestModalImpl> operation(new CTestModalImpl);
    // One operation object goes through all rows in order, so leftovers would be visible. The row
    // {2, true} follows 8 and must end with 0, neither 8 nor 2; the row after it must then end
    // with 1.
    struct {
        int result;
        bool raise;
    } const cases[] = {{4, false}, {8, false}, {2, true}, {1, false}};
    for (const auto& c : cases) {
        operation->result = c.result;
        operation->raise = c.raise;
        bool raised = false;
        try {
            EXPECT_TRUE(operation->Execute(0, context));
        } catch (PObj::CCheckException* e) {
            raised = true;
            e->Delete();
        }
        EXPECT_EQ(raised, c.raise);
        EXPECT_EQ(operation->seenResult, 0u) << "0 as the step begins";
        EXPECT_EQ(operation->GetProcessResult(), c.raise ? 0u : static_cast<uint32_t>(c.result));
        EXPECT_FALSE(operation->IsRunning());
    }
    EXPECT_EQ(operation->steps, 4);
    // A finished modal operation has no pages in process either, but the error comes from the
    // modal base class and not from the batch one.
    expectInternalError(internalErrorOf([&] {
                            CBatchPagesArray list;
                            operation->GetProcessingPages(list);
                        }),
                        "Source/Operations/ModalOperationImplBase", 18);
}

TEST_F(OperationFramework, StepOneWritesTheEngineTimersUnderTheReportOnly)
{
    PObj::CPtr<CTestRecognizeImpl> operation(new CTestRecognizeImpl);
    operation->mode = 2;
    // Called before step 0 so that the context has a report root while the operation runs.
    context->KeepReport();
    EXPECT_FALSE(operation->Execute(0, context));
    pollToEnd(operation);
    EXPECT_TRUE(operation->Execute(1, context));
    XML::CXmlElement taOperation = context->reportRoot.GetFirstChild();
    ASSERT_FALSE(taOperation.IsNull());
    EXPECT_EQ(taOperation.GetName(), PObj::CUnicodeString(L"taOperation"));
    const std::string xml = EngineTesting::Utf8Of(taOperation.Getxml());
    // The element is filled by DoDataExchage, so the 2 set above appears as its mode attribute.
    EXPECT_NE(xml.find("<settings mode=\"2\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<debugTimers"), std::string::npos) << xml;
}

TEST_F(OperationFramework, ArchiveFormCarriesTheSettingsOnly)
{
    PObj::CPtr<CTestModalImpl> operation(new CTestModalImpl);
    operation->result = 4;
    // Markup characters and a character outside ASCII would be damaged by a form that failed to
    // escape or encode them.
    operation->name = L"<&> \x4319";
    // Running first raises steps to 1 in the source object, which makes the later check for 0 in
    // the loaded one meaningful.
    EXPECT_TRUE(operation->Execute(0, context));
    const std::vector<unsigned char> bytes = EngineTesting::ArchivedBytes(operation);
    // Guards the indexing below and requires at least one byte of content after the two version
    // values.
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 0);

    PObj::CPtr<CTestModalImpl> loaded(new CTestModalImpl);
    EngineTesting::LoadFromBytes(loaded, bytes);
    EXPECT_EQ(loaded->result, 4);
    EXPECT_EQ(loaded->name, operation->name);
    EXPECT_EQ(loaded->steps, 0);

    // A newer version word, first or second, is refused.
    for (size_t at : {size_t(0), size_t(1)}) {
        std::vector<unsigned char> newer = bytes;
        // One byte changes and the rest stays a valid archive, so the refusal can be put down to
        // the version alone.
        newer[at] = 1;
        bool refused = false;
        try {
            EngineTesting::LoadFromBytes(loaded, newer, L"operation");
        } catch (PObj::CCheckException* e) {
            refused = e->Error() == PObj::ERR_BAD_ARCHIVE_VERSION;
            e->Delete();
        }
        EXPECT_TRUE(refused) << at;
    }
}

}  // namespace

namespace BridgeTesting {

struct CProbeSettings {
    int level = 1;
};

class IProbeOperation : public TA::IOperation {
public:
    // Returns a reference, so callers change the implementation's own settings and no copy has to
    // be written back.
    virtual CProbeSettings& Settings() = 0;
};

// The implementation of the probe: a modal operation that records its steps.
class CProbeOperationImpl : public TA::CModalOperationImplBase {
public:
    CProbeOperationImpl() : CModalOperationImplBase(L"Test.BridgeProbe") {}
    void DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode) override
    {
        CXMLDataExchange ddx(element, mode);
        XMLDDX_Attribute(ddx, L"level", settings.level);
    }
    bool ExecuteInternal(int, TA::IExecuteContext*, uint32_t& processResult) override
    {
        // The result repeats the setting, so a level set through the public class can be followed
        // into the implementation and back out through GetProcessResult.
        processResult = static_cast<uint32_t>(settings.level);
        return true;
    }
    // Differs from the true expected of CanBeExecuted, so the test can tell the two queries apart
    // when they pass through the bridge.
    bool CanBeExecutedSilent() const override { return false; }

    CProbeSettings settings;
};

class CProbeOperation : public TA::COperationBridge<IProbeOperation> {
public:
    CProbeOperation() : impl(new CProbeOperationImpl) {}
    CProbeSettings& Settings() override { return impl->settings; }
    // The bridge reaches the implementation through this pointer. Ownership stays with impl, so
    // the pointer must not outlive this object.
    TA::IOperation* GetImpl() const override { return impl.Ptr(); }

private:
    PObj::CPtr<CProbeOperationImpl> impl;
};

}  // namespace BridgeTesting

namespace {

TEST_F(OperationFramework, APublicClassAndItsImplementationBehaveAsOne)
{
    PObj::CPtr<BridgeTesting::CProbeOperation> operation(new BridgeTesting::CProbeOperation);
    operation->Settings().level = 4;
    EXPECT_TRUE(operation->Execute(0, context));
    EXPECT_EQ(operation->GetProcessResult(), 4u);
    EXPECT_FALSE(operation->IsRunning());
    EXPECT_TRUE(operation->CanBeExecuted());
    EXPECT_FALSE(operation->CanBeExecutedSilent());
    EXPECT_FALSE(operation->IsPageLockedForProcessing(first));
    // The operation is already finished, so this checks that stopping an idle one through the
    // bridge does not raise.
    operation->Stop();

    PObj::CPtr<BridgeTesting::CProbeOperation> copy(new BridgeTesting::CProbeOperation);
    // The level of 4 differs from the default of 1, so an archive that skipped the
    // implementation's settings would be noticed.
    EngineTesting::LoadFromBytes(copy, EngineTesting::ArchivedBytes(operation));
    EXPECT_EQ(copy->Settings().level, 4);
    XML::CXmlDocument document;
    XML::CXmlElement root = document.SetRootElement(L"taSettings");
    copy->DoDataExchage(root.GetInterfacePtr(), IXMLDDXObject::modeWrite);
    EXPECT_EQ(EngineTesting::Utf8Of(root.Getxml()), "<taSettings level=\"4\"/>");
}

}  // namespace
