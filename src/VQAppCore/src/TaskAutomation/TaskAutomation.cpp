// Scenarios, their operations and settings, the batch-process lock and the running classes' idle
// forms.
#include "VQAppCore/TaskAutomation.h"

#include "PObj/Base.h"
#include "PObj/Messages.h"

const PObj::CError ERR_SH_BATCH_ALREADY_IN_PROCESS(L"ERR_SH_BATCH_ALREADY_IN_PROCESS");

namespace {

ITAExecutionFactory* executionFactory = nullptr;
int batchProcessLocks = 0;

}  // namespace

CTAOperation* CTAScenario::AddByType(TTAOperationType type, int position)
{
    if (position < -1 || position > operations.Size()) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    CTAOperation* operation = CreateTAOperationByType(type);
    if (position == -1)
        operations.Add(operation);
    else
        operations.InsertAt(operation, position);
    last = operation;
    return operation;
}

CTAOperation* CTAScenario::GetOperation(int index) const
{
    if (index < 0 || index >= operations.Size()) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    return operations[index];
}

void CTAScenario::DeleteAll()
{
    last = nullptr;
    operations.DeleteAll();
}

void CTAScenario::CopyScenario(const CTAScenario& source, CTAScenario& target)
{
    if (&source == &target)
        return;
    target.DeleteAll();
    for (int i = 0; i < source.operations.Size(); i++) {
        target.operations.Add(source.operations[i]->Clone());
        if (source.operations[i] == source.last)
            target.last = target.operations.Last();
    }
}

CBatchProcessLock::CBatchProcessLock()
{
    batchProcessLocks++;
}

CBatchProcessLock::~CBatchProcessLock()
{
    batchProcessLocks--;
}

bool CBatchProcessLock::IsInProcess()
{
    return batchProcessLocks > 0;
}

void CBatchProcessLock::CheckInProcess()
{
    if (IsInProcess())
        PObj::GenerateCheck(ERR_SH_BATCH_ALREADY_IN_PROCESS);
}

CBatchProcessUI::CBatchProcessUI(const PObj::CUnicodeString& text) : text(text) {}

void CBatchProcessUI::ShowExecuteReport(bool)
{
    shownReports++;
}

void CBatchProcessUI::DoDelayedDialogShow()
{
    if ((attributes & A_ProgressShown) == 0)
        return;
    attributes &= ~static_cast<uint32_t>(A_ProgressShown);
    if (!progressVisible)
        ShowProgressDialog(true);
}

void CBatchProcessUI::addMessage(const CMessage& message)
{
    switch (message.severity) {
    case Engine::WS_Info: attributes |= A_Severity0Messages; break;
    case Engine::WS_Warning: attributes |= A_Severity1Messages; break;
    case Engine::WS_Error: attributes |= A_Severity2Messages; break;
    default: POBJ_INTERNAL_ERROR(); return;
    }
    messages.push_back(message);
    if (message.severity == Engine::WS_Error && !progressVisible)
        ShowProgressDialog(true);
    DoDelayedDialogShow();
}

void CBatchProcessUI::AddCommonProcessingMessage(const PObj::CUnicodeString& text, Engine::TWarningSeverity severity)
{
    CMessage message;
    message.text = text;
    message.severity = severity;
    addMessage(message);
}

void CBatchProcessUI::AddPageProcessingMessage(IBatchPage* page, const PObj::CUnicodeString& text,
                                               Engine::TWarningSeverity severity, Engine::TBatchPageWarningType)
{
    CMessage message;
    message.page = page;
    message.text = text;
    message.severity = severity;
    addMessage(message);
}

void CBatchProcessUI::AddAddImageError(const PObj::CUnicodeString& fileName, const PObj::CUnicodeString& text)
{
    CMessage message;
    message.fileName = fileName;
    message.text = text;
    message.severity = Engine::WS_Error;
    addMessage(message);
}

CTAExecutor* CTAExecutor::Create()
{
    if (executionFactory)
        return executionFactory->CreateExecutor();
    return new CTAExecutor();
}

void CTAExecutor::Init(const CTAScenario&, const PObj::CUnicodeString&, TTAProgressMode, const CBatchPagesArray&)
{
    // Scenarios run once the task-automation module provides its executor.
    POBJ_INTERNAL_ERROR();
}

bool CTAExecutor::Execute()
{
    POBJ_INTERNAL_ERROR();
    return true;
}

CTAExecuteContext* CTAExecutor::GetExecuteContext() const
{
    if (!context)
        POBJ_INTERNAL_ERROR();
    return context.Ptr();
}

void CTAExecutor::ReleaseContext()
{
    context.Release();
}

void CTAExecutor::DenyUpdateProgressMessage()
{
    if (context && context->GetUI())
        context->GetUI()->ChangeAttributes(0, CBatchProcessUI::A_DenyUpdateProgressMessage);
}

ITAExecutionFactory* SetTAExecutionFactory(ITAExecutionFactory* factory)
{
    ITAExecutionFactory* previous = executionFactory;
    executionFactory = factory;
    return previous;
}

ITAExecutionFactory* GetTAExecutionFactory()
{
    return executionFactory;
}

CSimpleBatchProcess::CSimpleBatchProcess(const PObj::CUnicodeString& text, int value)
{
    if (!executionFactory)
        POBJ_INTERNAL_ERROR();
    ui = executionFactory->CreateSimpleProcessUI(text, value);
    callbacks = executionFactory->CreateBatchCallbacks(ui.Ptr());
    lock = new CBatchProcessLock();
}

CSimpleBatchProcess::~CSimpleBatchProcess()
{
    delete lock;
}
