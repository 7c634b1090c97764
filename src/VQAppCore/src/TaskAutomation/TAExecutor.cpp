// The executor of scenarios, the message handler of a pass, the processing-callback wrappers, the
// modal-part guard and the execution factory.
#include "VQAppCore/TAExecutor.h"
#include "VQAppCore/TAOpenOperations.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "PObj/Base.h"
#include "PObj/CurrentMessageHandler.h"
#include "PObj/TempFile.h"
#include "Toolset/Diagnostics/DumpTools.h"
#include "Toolset/Xml/XMLFunctions.h"
#include "VQAppCore/DebugOptions.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/TABatchCallbacks.h"

namespace {

// The interval of the fallback poll for a pending step. Operations that accept a wake-up function
// are usually noticed sooner.
constexpr int AsyncPollMilliseconds = 500;
constexpr uint32_t CancelledByApplication = 0x10;
// Recorded by breakProcess when a run ends through an error and no other cancel reason has been
// set.
constexpr uint32_t CancelledBroken = 0x2;
// Message box type 0: a plain message with only an OK button.
constexpr UINT PlainMessageType = 0;

// Null stands for the default factory. The pointer is not owned, so whoever installs a factory
// keeps it alive until it is replaced.
ITAExecutionFactory* installedFactory = nullptr;

// The system's own factory.
class CDefaultExecutionFactory : public ITAExecutionFactory {
public:
    // Each call makes a new executor, and nothing here keeps a reference to it.
    CTAExecutor* CreateExecutor() override { return new CTAExecutor(); }
};

CDefaultExecutionFactory defaultFactory;

// A new empty file "ScenarioReport<unique>.xml" in the process's private temporary folder, made
// exclusively, so that no existing file is written through.
PObj::CUnicodeString newReportFile()
{
    const PObj::CUnicodeString folder = PObj::TempFile::GetTemporaryDir();
    std::string pattern = PObj::WideToUtf8(folder.Ptr(), folder.Length()).Ptr();
    pattern += "/ScenarioReportXXXXXX.xml";
    // mkstemps replaces the six X characters inside the string and creates the file. The 4 is the
    // length of ".xml", which must stay behind the X characters.
    const int descriptor = mkstemps(pattern.data(), 4);
    if (descriptor < 0)
        PObj::ThrowFileException(static_cast<int>(GetLastError()),
                                 PObj::Utf8ToWide(pattern.c_str(), static_cast<int>(pattern.size())));
    // The file exists now and just its name is needed; writeReport fills it later through that
    // path.
    close(descriptor);
    return PObj::Utf8ToWide(pattern.c_str(), static_cast<int>(pattern.size()));
}

}  // namespace

// --- the factory ---

PObj::CPtr<CTABatchCallbacks> ITAExecutionFactory::CreateBatchCallbacks(CBatchProcessUI* ui)
{
    return PObj::CPtr<CTABatchCallbacks>(new CTABatchCallbacks(ui));
}

ITAExecutionFactory* SetTAExecutionFactory(ITAExecutionFactory* factory)
{
    // Handing the returned pointer back restores the earlier state. It is null when the default
    // factory was in use, and null selects that one again.
    ITAExecutionFactory* previous = installedFactory;
    installedFactory = factory;
    return previous;
}

ITAExecutionFactory* GetTAExecutionFactory()
{
    return installedFactory ? installedFactory : &defaultFactory;
}

// --- the message handler of a pass ---

CTAMessageHandler::CTAMessageHandler(CBatchProcessUI* ui) : previous(PObj::GetCurrentMessageHandler()), ui(ui)
{
    // The other methods call the previous handler without a test, so it has to exist. It is read
    // at construction, which is why a handler is made before it is switched in; afterwards it
    // would find itself.
    if (!previous)
        POBJ_INTERNAL_ERROR();
}

void CTAMessageHandler::addToPane(const PObj::CUnicodeString& text, Engine::TWarningSeverity severity)
{
    // A message that cannot be added to the pane must not break the operation that sent it. The
    // failure goes to the previous handler instead.
    try {
        if (ui)
            ui->AddCommonProcessingMessage(text, severity);
    } catch (PObj::CException* e) {
        previous->ShowWarning(e);
        e->Delete();
    }
}

int CTAMessageHandler::ShowMessage(HWND window, const PObj::CUnicodeString& text, const PObj::CUnicodeString& caption,
                                   UINT type)
{
    // Other types may ask the user something, and the caller needs the answer, so they go to the
    // previous handler as a real box. Plain messages go to the pane, and 0 is returned because no
    // button was pressed.
    if (type != PlainMessageType)
        return previous->ShowMessage(window, text, caption, type);
    addToPane(text, Engine::WS_Info);
    return 0;
}

int CTAMessageHandler::ShowMessageWithIcon(HWND window, const PObj::CUnicodeString& text,
                                           const PObj::CUnicodeString& caption, UINT type,
                                           const PObj::CUnicodeString& icon)
{
    if (type != PlainMessageType)
        return previous->ShowMessageWithIcon(window, text, caption, type, icon);
    addToPane(text, Engine::WS_Info);
    return 0;
}

void CTAMessageHandler::ShowWarning(PObj::CException* exception)
{
    const PObj::CUnicodeString text = exception->MessageText();
    // The dump is stored even when the text is empty and nothing reaches the pane. The exception
    // is not deleted here; that stays with the caller.
    DebugTools::CDebugMessageHandler::StoreDump(exception);
    if (!text.IsEmpty())
        addToPane(text, Engine::WS_Error);
}

// --- processing-callback wrappers ---

void COuterProcessingCallback::PumpMessages()
{
    if (outer)
        outer->PumpMessages();
}

bool COuterProcessingCallback::IsCancelled()
{
    // With no outer callback there is no source of a cancel, so the work runs on.
    return outer ? outer->IsCancelled() : false;
}

void COuterProcessingCallback::ReportPercentage(int percent)
{
    if (outer)
        outer->ReportPercentage(percent);
}

void COuterProcessingCallback::NotifyProcessingMessage(const PObj::CUnicodeString& text,
                                                       Engine::TWarningSeverity severity)
{
    if (outer)
        outer->NotifyProcessingMessage(text, severity);
}

void COuterProcessingCallback::NotifyProcessingStart()
{
    if (outer)
        outer->NotifyProcessingStart();
}

void COuterProcessingCallback::NotifyProcessingEnd()
{
    if (outer)
        outer->NotifyProcessingEnd();
}

void COperationExecutorProcessingCallback::ReportPercentage(int percent)
{
    // The outer callback hears the percentage first. The main window follows if this wrapper was
    // asked to report there and the window exists.
    COuterProcessingCallback::ReportPercentage(percent);
    if (reportToMainFrame)
        if (CMainFrame* frame = GetMainFrame())
            frame->SetProgressPercentage(percent);
}

// --- modal-part guard ---

CBatchProcessUIModalPartLock::CBatchProcessUIModalPartLock(CBatchProcessUI* value) : ui(value)
{
    if (!value)
        POBJ_INTERNAL_ERROR();
}

CBatchProcessUIModalPartLock::~CBatchProcessUIModalPartLock()
{
    End();
}

void CBatchProcessUIModalPartLock::End()
{
    // Clearing the flag makes a second call harmless, so End can be called early and again by the
    // destructor.
    if (begun && ui)
        ui->EndModalPart();
    begun = false;
}

// --- the executor ---

CTAExecutor::CTAExecutor() {}

CTAExecutor::~CTAExecutor() {}

CTAExecutor* CTAExecutor::Create()
{
    // Goes through the factory, so an installed factory can supply a derived executor.
    return GetTAExecutionFactory()->CreateExecutor();
}

bool CTAExecutor::InProcess() const
{
    // The index is -1 between runs and equals the size after the last operation. With three
    // operations, 0 to 2 give true, -1 and 3 give false.
    return index != -1 && index < scenario.Size();
}

CTAOperation* CTAExecutor::CurrentOperation() const
{
    return InProcess() ? scenario.Operation(index) : nullptr;
}

CTAExecuteContext* CTAExecutor::GetExecuteContext() const
{
    // Code that may run without a context has to test the member first instead of calling this.
    if (!context)
        POBJ_INTERNAL_ERROR();
    return context.Ptr();
}

CBatchProcessUI* CTAExecutor::GetBatchUI() const
{
    return GetExecuteContext()->GetUI();
}

void CTAExecutor::DenyUpdateProgressMessage()
{
    GetBatchUI()->GetAttributes()->SetAttribute(CBatchProcessUI::A_DenyUpdateProgressMessage, true);
}

void CTAExecutor::Init(const CTAScenario& source, const PObj::CUnicodeString& name, TTAProgressMode mode,
                       const CBatchPagesArray& pages)
{
    // Replacing the scenario and context under a running operation would pull them away from it,
    // so a run must be completed or released first.
    if (InProcess()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    context.Release();
    savedCallback.Release();
    progressMode = mode;
    index = -1;
    // -1 marks a prepared run that has not started; startProcess sets 0. Execute treats -1 during
    // a run as an internal error.
    step = -1;
    scenarioName = name;
    // The executor works on its own scenario object, since completeProcessing empties it at the
    // end of the run.
    CTAScenario::CopyScenario(source, scenario);
    PObj::CPtr<CBatchProcessUI> ui(new CBatchProcessUI(nullptr, name));
    context = new CTAExecuteContext(ui.Ptr());
    context->SetPages(pages);
    if (mode != TAPM_ProcessFiles)
        ui->GetAttributes()->SetAttribute(CBatchProcessUI::A_DelayedShow, true);
}

bool CTAExecutor::IsOperationRunning() const
{
    // This is more than a query: after a cancel it also asks a pending operation to stop. An
    // operation inside its Execute is left alone and reported as running; otherwise the answer is
    // whether its asynchronous step is still open.
    if (!InProcess())
        return false;
    CTAOperation* operation = CurrentOperation();
    if (operation->IsInExecute())
        return true;
    if (context && context->IsCancelled())
        operation->BreakProcessing(context.Ptr(), false);
    return !operation->IsAsyncStepCompleted();
}

bool CTAExecutor::IsBatchChangeStepExecute() const
{
    // The use-batch operation answers while it closes the batch.
    const CTAUseBatch* useBatch = dynamic_cast<const CTAUseBatch*>(CurrentOperation());
    // Between runs the current operation is null. The cast then gives null too, and the answer is
    // false.
    return useBatch != nullptr && useBatch->IsClosingBatch();
}

bool CTAExecutor::Execute()
{
    // A nested call while an operation works, or a call before Init, is refused. True tells the
    // caller that the run is over, false that Execute has to be called again once the pending step
    // completes.
    if (IsOperationRunning() || !context) {
        POBJ_INTERNAL_ERROR();
        return true;
    }
    // The display and context stay alive for the whole call, whatever the operations do.
    PObj::CPtr<CTAExecuteContext> running = context;
    PObj::CPtr<CBatchProcessUI> ui(running->GetUI());
    bool result = true;
    bool over = false;
    if (!InProcess()) {
        startProcess();
    } else if (running->IsCancelled()) {
        // Cancelled while waiting: no operation is started, the result stays true, and the run is
        // completed below.
        over = true;
    } else {
        if (step == -1) {
            POBJ_INTERNAL_ERROR();
            return true;
        }
        // The step that was waited for is done, so its successor is due. If step 2 had started the
        // asynchronous work, the operation is now called with 3.
        step++;
    }
    if (!over) {
        // The lock ends with this block, so the delayed actions and the completion below run when
        // it is no longer held.
        CBatchProcessLock lock(ui.Ptr());
        result = execute();
    }
    ui->DoDelayedModelessActions();
    if (result)
        completeProcessing();
    return result;
}

void CTAExecutor::startProcess()
{
    if (InProcess()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    index = 0;
    step = 0;
    CBatchProcessUI* ui = context->GetUI();
    switch (progressMode) {
    case TAPM_PageActions: ui->GetProcessPane()->SetState(PPS_None); break;
    case TAPM_AddImages: {
        ui->GetProcessPane()->SetState(PPS_Running);
        // Wraps the callback of the run so that percentages reach the main window as well as the
        // processing dialog.
        PObj::CPtr<IProcessingCallback> wrapper(
            new COperationExecutorProcessingCallback(context->ProcessingCallback(), true));
        context->SetProcessingCallback(wrapper.Ptr());
        if (manageMainFrameProgress)
            if (CMainFrame* frame = GetMainFrame())
                frame->ShowProgressBar(true);
        break;
    }
    case TAPM_ProcessFiles: break;
    }
    // Taken after the switch so that it includes the wrapper where one was made. doExecute puts it
    // back before each operation, and completeProcessing uses it as the sign of a run that is not
    // yet completed.
    savedCallback = context->ProcessingCallback();
}

bool CTAExecutor::execute()
{
    if (index >= scenario.Size()) {
        POBJ_INTERNAL_ERROR();
        return true;
    }
    try {
        return doExecute();
    } catch (PObj::CException* e) {
        // The text is copied out before the exception is deleted. An empty text ends the run
        // without a message. breakProcess already completes the run, so the completion that
        // Execute does afterwards finds no saved callback and returns early.
        const PObj::CUnicodeString text = e->MessageText();
        e->Delete();
        if (!text.IsEmpty())
            context->GetUI()->AddCommonProcessingMessage(text, Engine::WS_Error);
        breakProcess();
        return true;
    }
}

bool CTAExecutor::doExecute()
{
    if (context->IsCancelled()) {
        POBJ_INTERNAL_ERROR();
        return true;
    }
    if (index >= scenario.Size())
        return false;
    CBatchProcessUI* ui = context->GetUI();
    CBatchProcessUIModalPartLock modalPart(ui);
    // When images are being added, the dialog stays open after this pass; the other modes hide it.
    const bool hideAtEnd = progressMode != TAPM_AddImages;
    ui->ShowProgressDialog(true);
    if (progressMode == TAPM_PageActions)
        ui->GetAttributes()->SetAttribute(CBatchProcessUI::A_DelayedShow, true);
    bool finished = false;
    bool waiting = false;
    // The outer loop goes through the operations, the inner one through the steps of one
    // operation. The pass ends at the end of the scenario, on a cancel, or when a step has to be
    // waited for.
    while (index < scenario.Size() && !context->IsCancelled() && !waiting) {
        finished = false;
        waiting = false;
        // Made anew for each operation. The switcher is declared after the handler and so is
        // destroyed first, while the handler it refers to still exists.
        CTAMessageHandler handler(ui);
        PObj::CMessageHandlerSwitcher switcher(&handler);
        // Drops a callback that the previous operation may have left in the context.
        context->SetProcessingCallback(savedCallback.Ptr());
        CTAOperation* operation = scenario.Operation(index);
        // Announced at its first step alone; a pass that resumes the operation at a later step
        // does not announce it again.
        if (step == 0 && context->TABatchCallbacks())
            context->TABatchCallbacks()->SetCurrentOperation(operation);
        do {
            // True means that the operation is finished, and no asynchronous work may be left open
            // then. False with a completed step goes straight to the next step. False with an open
            // step leaves both loops and waits.
            if (operation->Execute(step, context.Ptr())) {
                if (!operation->IsAsyncStepCompleted())
                    POBJ_INTERNAL_ERROR();
                finished = true;
            } else if (operation->IsAsyncStepCompleted()) {
                step++;
            } else {
                // The timer is set in every case; wake-ups come on top of it when the operation
                // supports them.
                SetTimer(AsyncPollMilliseconds);
                listenForWakeUps(operation);
                waiting = true;
            }
            // An operation may have hidden the dialog during its step, for example to show a
            // window of its own.
            if (!ui->IsProgressDialogVisible())
                ui->ShowProgressDialog(true);
        } while (!finished && !waiting && !context->IsCancelled());
        // While waiting, index and step stay as they are, because Execute continues from them.
        if (finished) {
            index++;
            step = 0;
        }
    }
    if (hideAtEnd)
        ui->ShowProgressDialog(false);
    // False after a wait, or after a cancel between two steps. In the second case the next Execute
    // sees the cancel and completes the run.
    return finished;
}

void CTAExecutor::OnTimer()
{
    // The timer has no caller that could handle an exception, so it is reported and ends here.
    try {
        updateAsyncStep();
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
}

// Updates the pending asynchronous step; polls on while it is not complete.
void CTAExecutor::updateAsyncStep()
{
    // A late timer or wake-up can arrive after the run has ended.
    if (!InProcess()) {
        stopWakeUps();
        return;
    }
    CTAOperation* operation = CurrentOperation();
    if (!operation) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // The state is asked again below because the update itself may complete the step.
    if (!operation->IsAsyncStepCompleted())
        operation->UpdateAsyncStep();
    // Once complete, neither the wake-ups nor the poll is needed. Otherwise the timer is started
    // if it has stopped, so a wake-up that came too early does not end the waiting.
    if (operation->IsAsyncStepCompleted()) {
        stopWakeUps();
        SetTimer(0);
    } else if (!IsTimerActive()) {
        SetTimer(AsyncPollMilliseconds);
    }
}

void CTAExecutor::listenForWakeUps(CTAOperation* operation)
{
    stopWakeUps();
    // The executor's thread updates the step at its next pass.
    waking = std::make_unique<CLoopWakeUp>([this] { woken(); });
    // An operation that cannot wake the executor refuses the function. The wake-up object is
    // dropped, and the timer alone watches the step.
    if (!operation->SetAsyncWakeUp(waking->Function())) {
        waking.reset();
        return;
    }
    // A Cancel is taken up at once, not at the next poll: the operation stops its pages then.
    if (CTAExecuteContext* context = GetExecuteContext(); context && context->GetUI())
        context->GetUI()->SetCancelWakeUp(waking->Function());
}

void CTAExecutor::stopWakeUps()
{
    // Calls with nothing to stop end here. This also keeps a repeated completion away from
    // GetExecuteContext, which raises an error when there is no context.
    if (!waking)
        return;
    waking.reset();
    if (CTAExecuteContext* context = GetExecuteContext(); context && context->GetUI())
        context->GetUI()->SetCancelWakeUp(nullptr);
    if (CTAOperation* operation = CurrentOperation())
        operation->SetAsyncWakeUp(nullptr);
}

void CTAExecutor::woken()
{
    wakeUps++;
    try {
        updateAsyncStep();
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
        return;
    }
    // Asked again after the update, which may have completed the step.
    CTAOperation* operation = CurrentOperation();
    // The function is copied before the call, so it stays alive even if the handler replaces or
    // clears the member. Nothing of this object is used after the call.
    if (operation && operation->IsAsyncStepCompleted() && stepCompleted) {
        // The handler may resume the run, which may end it and release this executor's context.
        std::function<void()> handler = stepCompleted;
        handler();
    }
}

void CTAExecutor::completeProcessing()
{
    // Must come before the index is reset: stopWakeUps finds the operation whose function it
    // clears through that index.
    stopWakeUps();
    index = -1;
    step = 0;
    scenario.DeleteAll();
    if (manageMainFrameProgress)
        if (CMainFrame* frame = GetMainFrame())
            frame->ShowProgressBar(false);
    // A second completion of the same run ends here, so the report link is not added twice.
    if (!context || !savedCallback)
        return;
    if (CPelmDebugSupport::HasShellUIDebugAttribute(CPelmDebugSupport::SUI_WriteTAReport))
        addReportFileLinkToReport();
    // The context itself is kept, so its pages and messages can still be read until Init or
    // ReleaseContext.
    context->SetProcessingCallback(savedCallback.Ptr());
    savedCallback.Release();
}

void CTAExecutor::breakProcess()
{
    if (!InProcess() || !context) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // A reason that is already recorded, such as a cancel by the application, is not overwritten.
    if (!context->IsCancelled())
        context->GetUI()->SetCancelled(CancelledBroken);
    // Before completeProcessing, which resets the index and empties the scenario, so there would
    // be no current operation left to break.
    CurrentOperation()->BreakProcessing(context.Ptr(), true);
    completeProcessing();
}

void CTAExecutor::ReleaseContext()
{
    if (InProcess()) {
        if (!context) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        // Set before breakProcess, which would otherwise record the run as broken by an error.
        context->GetUI()->SetCancelled(CancelledByApplication);
        breakProcess();
    }
    context.Release();
}

void CTAExecutor::addReportFileLinkToReport()
{
    const PObj::CUnicodeString path = newReportFile();
    // The link is added after the file has been written, so an exception while writing leaves no
    // link to an empty report.
    writeReport(path);
    context->GetUI()->AddPath(path);
}

void CTAExecutor::writeReport(const PObj::CUnicodeString& path)
{
    if (!context) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    XML::CXmlDocument document;
    XML::CXmlElement root = document.SetRootElement(L"Report");
    // The content is copied into a document of its own, so saving leaves the report held by the
    // context unchanged.
    XMLFunctions::CopyElement(context->GetReportRoot(), root.GetInterfacePtr());
    document.SaveToFile(path);
}
