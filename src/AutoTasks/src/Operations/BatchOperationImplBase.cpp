// Batch operations: the engine works through the pages in the background between step 0 and step 1.
#include "AutoTasks/OperationImplBase.h"

#include "../Tools/OperationTools.h"

#include "PObj/Object.h"
#include "Toolset/Xml/XmlTools.h"

namespace TA {

namespace {

// Runs one engine operation in two steps: step 0 creates and starts it and returns with the work
// under way, step 1 hands the processed pages and the result back. Step 0 sets context and
// batchOperation, which the other methods share. CleanInternal must release them before this
// object can start again.
const char sourcePath[] = "Source/Operations/BatchOperationImplBase";

}  // namespace

// False before step 0 has created the operation as well as after the engine has completed it.
bool CBatchOperationImplBase::IsRunning() const
{
    return batchOperation && !batchOperation->IsCompleted();
}

void CBatchOperationImplBase::Update()
{
    if (batchOperation)
        batchOperation->Update();
}

bool CBatchOperationImplBase::IsPageLockedForProcessing(const IBatchPage* page) const
{
    if (IsRunning()) {
        if (!batchOperation)
            PObj::GenerateInternalError(0, sourcePath, 29);
        else
            batchOperation->IsPageInProcess(page);
    }
    return false;
}

void CBatchOperationImplBase::GetProcessingPages(CBatchPagesArray& pages)
{
    if (!IsRunning()) {
        PObj::GenerateInternalError(0, sourcePath, 37);
        return;
    }
    if (!batchOperation) {
        PObj::GenerateInternalError(0, sourcePath, 38);
        return;
    }
    batchOperation->GetProcessingPages(pages);
}

// A completed operation is left held, so step 1 can still collect its pages and result.
void CBatchOperationImplBase::Stop()
{
    if (!IsRunning())
        return;
    batchOperation->Stop();
    CleanInternal();
}

// The return value tells whether the operation is over: false after step 0 asks for step 1, which
// returns true.
bool CBatchOperationImplBase::ExecuteInternal(int step, IExecuteContext* givenContext, uint32_t& processResult)
{
    switch (step) {
    case 0:
        start(givenContext);
        return false;
    case 1:
        collect(givenContext, processResult);
        return true;
    default:
        PObj::GenerateInternalError(0, sourcePath, 60);
        return false;
    }
}

void CBatchOperationImplBase::start(IExecuteContext* givenContext)
{
    if (context || !givenContext) {
        PObj::GenerateInternalError(0, sourcePath, 77);
        return;
    }
    context = givenContext;
    // Checked before the engine operation exists, so a throw leaves only context set, until
    // CleanInternal drops it.
    CheckPagesBeforeProcess(context.Ptr());
    batchOperation = CreateBatchOperation(context.Ptr());
    // Passed on before Start, so that even an operation that completes at once can wake its
    // waiter.
    if (auto* waking = dynamic_cast<IOperationWakeUp*>(batchOperation.Ptr()))
        waking->SetWakeUp(wakeUp);
    batchOperation->SetPages(context->GetPages());
    batchOperation->Start(context->ProcessingCallback(), context->PagesProcessingCallback(), RunInParallel());
}

void CBatchOperationImplBase::collect(IExecuteContext* givenContext, uint32_t& processResult)
{
    // Both steps must get the same context object.
    if (!context || givenContext != context.Ptr()) {
        PObj::GenerateInternalError(0, sourcePath, 89);
        return;
    }
    if (!batchOperation) {
        PObj::GenerateInternalError(0, sourcePath, 90);
        return;
    }
    CBatchPagesArray processed;
    batchOperation->GetProcessedPages(processed);
    // From here the context holds the pages the engine returned instead of those given to start.
    context->SetPages(processed);
    processResult = batchOperation->GetResult();
    dumpDebugTimers();
}

void CBatchOperationImplBase::dumpDebugTimers()
{
    if (!context) {
        PObj::GenerateInternalError(0, sourcePath, 108);
        return;
    }
    if (!batchOperation) {
        PObj::GenerateInternalError(0, sourcePath, 109);
        return;
    }
    XERCES_CPP_NAMESPACE::DOMElement* root = context->GetReportRoot();
    if (!root)
        return;
    CBatchOperationTimers timers;
    batchOperation->GetDebugTimers(timers);
    OperationTools::ReportDebugTimers(context, timers);
}

bool CBatchOperationImplBase::SetWakeUp(std::function<void()> given)
{
    wakeUp = std::move(given);
    // An engine operation that cannot wake anybody leaves its waiter to poll.
    auto* waking = dynamic_cast<IOperationWakeUp*>(batchOperation.Ptr());
    // Without an operation yet the answer is true, and start passes the stored function on later.
    if (batchOperation && !waking)
        return false;
    return !waking || waking->SetWakeUp(wakeUp);
}

void CBatchOperationImplBase::CleanInternal()
{
    context = PObj::CPtr<IExecuteContext>();
    if (batchOperation) {
        batchOperation->Stop();
        batchOperation = PObj::CPtr<IBatchOperation>();
    }
}

void CModalOperationImplBase::GetProcessingPages(CBatchPagesArray&)
{
    PObj::GenerateInternalError(0, "Source/Operations/ModalOperationImplBase", 18);
}

}  // namespace TA
