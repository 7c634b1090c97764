// Running scenarios: the execution context of a run, the process-wide batch-process lock, the
// simple batch process outside scenarios, the message handler that turns message boxes into pane
// messages, the processing-callback wrappers and the executor.
#pragma once

#include <functional>
#include <memory>

#include "AutoTasks/Operation.h"
#include "Toolset/Cocoa/Timer.h"
#include "Toolset/Xml/XmlTools.h"
#include "VQAppCore/BatchProcessUI.h"
#include "VQAppCore/LoopWakeUp.h"
#include "VQAppCore/TaskAutomation.h"

// "Cannot start the operation. Please wait until the previous operation is over."
extern VQAPPCORE_API const PObj::CError ERR_SH_BATCH_ALREADY_IN_PROCESS;

// The UI parameters of a run's context: the page new pages are inserted before.
class VQAPPCORE_API CUITAContextParams {
public:
    PObj::CPtr<IBatchPage> InsertionPage;
};

// The context of one run: the document's batch, the pages of the run, the callbacks the engine
// reports through (the batch callbacks unless overridden), the progress display, the cancel state
// and the run's report.
class VQAPPCORE_API CTAExecuteContext : public TA::IExecuteContext {
public:
    explicit CTAExecuteContext(CBatchProcessUI* ui);
    ~CTAExecuteContext() override;

    // The document's batch; an internal error without an open batch.
    IBatch* GetBatch() override;
    // Drops the deleted pages from the stored list first.
    CBatchPagesArray& GetPages() override;
    void SetPages(const CBatchPagesArray& pages) override;
    IBatchAddImagesCallback* AddImagesCallback() override;
    IPagesProcessingCallback* PagesProcessingCallback() override;
    IProcessingCallback* ProcessingCallback() override;
    IScanningCallback* ScanningCallback() override;
    XERCES_CPP_NAMESPACE::DOMElement* GetReportRoot() override;

    // The override; the batch callbacks themselves clear it.
    void SetProcessingCallback(IProcessingCallback* callback);
    void SetAddImagesCallback(IBatchAddImagesCallback* callback);
    void SetPagesProcessingCallback(IPagesProcessingCallback* callback);
    // Replaces the run's own callbacks, which the batch callbacks are by default (an operation's
    // tests run it over callbacks of their own); null: none.
    void SetRunCallbacks(IProcessingCallback* processing, IPagesProcessingCallback* pagesProcessing,
                         IBatchAddImagesCallback* addImages, IScanningCallback* scanning);
    CBatchProcessUI* GetUI() const { return ui.Ptr(); }
    CTABatchCallbacks* TABatchCallbacks() const { return callbacks.Ptr(); }
    CUITAContextParams& UITAContextParams() { return uiParams; }
    bool IsCancelled();
    void UpdateProcessingDialog();
    // With bit 2 (not all required pages processed) asks the processing callback whether the run
    // is cancelled, so that a cancel is noticed and recorded.
    void CheckOperationResult(uint32_t result);

private:
    CBatchPagesArray pages;
    PObj::CPtr<IProcessingCallback> processingCallback;
    PObj::CPtr<IBatchAddImagesCallback> addImagesCallback;
    PObj::CPtr<IPagesProcessingCallback> pagesProcessingCallback;
    PObj::CPtr<CTABatchCallbacks> callbacks;
    PObj::CPtr<IProcessingCallback> runProcessing;
    PObj::CPtr<IPagesProcessingCallback> runPagesProcessing;
    PObj::CPtr<IBatchAddImagesCallback> runAddImages;
    PObj::CPtr<IScanningCallback> runScanning;
    PObj::CPtr<CBatchProcessUI> ui;
    CUITAContextParams uiParams;
    XML::CXmlDocument reportDocument;
    XML::CXmlElement reportRoot;
};

// The process-wide lock that admits one batch process at a time: making one takes it (an internal
// error while one is held), destroying it releases it.
class VQAPPCORE_API CBatchProcessLock {
public:
    CBatchProcessLock();
    // A null display is an internal error.
    explicit CBatchProcessLock(CBatchProcessUI* ui);
    ~CBatchProcessLock();
    CBatchProcessLock(const CBatchProcessLock&) = delete;
    CBatchProcessLock& operator=(const CBatchProcessLock&) = delete;

    void SetBatchProcessUI(CBatchProcessUI* value) { ui = value; }
    CBatchProcessUI* BatchProcessUIInternal() const { return ui.Ptr(); }

    static bool IsInProcess() { return locked != nullptr; }
    // Raises ERR_SH_BATCH_ALREADY_IN_PROCESS while the lock is held.
    static void CheckInProcess();
    // Cancels the held process with reason 16; an internal error when no lock is held.
    static void ForceStopProcess();

    static CBatchProcessLock* locked;

private:
    void take();

    PObj::CPtr<CBatchProcessUI> ui;
};

// While an operation runs: plain OK message boxes and warnings go into the processing pane.
class VQAPPCORE_API CTAMessageHandler : public PObj::CMessageHandler {
public:
    // Without a current handler an internal error.
    explicit CTAMessageHandler(CBatchProcessUI* ui);
    int ShowMessage(HWND window, const PObj::CUnicodeString& text, const PObj::CUnicodeString& caption,
                    UINT type) override;
    int ShowMessageWithIcon(HWND window, const PObj::CUnicodeString& text, const PObj::CUnicodeString& caption,
                            UINT type, const PObj::CUnicodeString& icon) override;
    void ShowWarning(PObj::CException* exception) override;

protected:
    void setUI(CBatchProcessUI* value) { ui = value; }

private:
    void addToPane(const PObj::CUnicodeString& text, Engine::TWarningSeverity severity);

    PObj::CMessageHandler* previous;
    CBatchProcessUI* ui;
};

// A batch action outside scenarios: holds the lock, a display and batch callbacks, and routes
// messages into the processing pane, for its lifetime.
class VQAPPCORE_API CSimpleBatchProcess : public CBatchProcessLock, private CTAMessageHandler {
public:
    CSimpleBatchProcess(const PObj::CUnicodeString& title, bool showDialog);
    ~CSimpleBatchProcess() override;
    CSimpleBatchProcess(const CSimpleBatchProcess&) = delete;
    CSimpleBatchProcess& operator=(const CSimpleBatchProcess&) = delete;

    CTABatchCallbacks* TABatchCallbacks() const { return callbacks.Ptr(); }
    CBatchProcessUI* BatchProcessUI() const { return BatchProcessUIInternal(); }

private:
    PObj::CPtr<CTABatchCallbacks> callbacks;
    PObj::CMessageHandlerSwitcher handlerSwitch;
    CModalState modalState;
};

// Forwards to an outer callback (none: not cancelled, nothing reported).
class VQAPPCORE_API COuterProcessingCallback : public IProcessingCallback {
public:
    explicit COuterProcessingCallback(IProcessingCallback* outer) : outer(outer) {}
    void PumpMessages() override;
    bool IsCancelled() override;
    void ReportPercentage(int percent) override;
    void NotifyProcessingMessage(const PObj::CUnicodeString& text, Engine::TWarningSeverity severity) override;
    void NotifyProcessingStart() override;
    void NotifyProcessingEnd() override;

private:
    PObj::CPtr<IProcessingCallback> outer;
};

// Passes percentages on to the main frame as well.
class VQAPPCORE_API COperationExecutorProcessingCallback : public COuterProcessingCallback {
public:
    COperationExecutorProcessingCallback(IProcessingCallback* outer, bool reportToMainFrame)
        : COuterProcessingCallback(outer), reportToMainFrame(reportToMainFrame)
    {
    }
    void ReportPercentage(int percent) override;

private:
    bool reportToMainFrame;
};

// Keeps the display referenced for a pass and ends a modal part it began.
class VQAPPCORE_API CBatchProcessUIModalPartLock {
public:
    // A null display is an internal error.
    explicit CBatchProcessUIModalPartLock(CBatchProcessUI* ui);
    ~CBatchProcessUIModalPartLock();
    CBatchProcessUIModalPartLock(const CBatchProcessUIModalPartLock&) = delete;
    CBatchProcessUIModalPartLock& operator=(const CBatchProcessUIModalPartLock&) = delete;
    void End();

private:
    PObj::CPtr<CBatchProcessUI> ui;
    bool begun = false;
};

// Runs a scenario operation by operation and, inside each, step by step; an asynchronous step is
// updated when its operation wakes the executor (and polled by a 500 ms timer in any case), and the
// caller resumes the run with Execute, told by the step-completed handler when a wake-up completed
// the step. Calling order: Init, then Execute until it answers true (or ReleaseContext to abandon
// the run).
class VQAPPCORE_API CTAExecutor : private PObjExt::CTimer {
public:
    CTAExecutor();
    ~CTAExecutor() override;
    CTAExecutor(const CTAExecutor&) = delete;
    CTAExecutor& operator=(const CTAExecutor&) = delete;

    // The executor of the installed factory, else a new one of this class.
    static CTAExecutor* Create();

    // An internal error while in process.
    virtual void Init(const CTAScenario& scenario, const PObj::CUnicodeString& name, TTAProgressMode mode,
                      const CBatchPagesArray& pages);
    // True when the run is over; false while an asynchronous step is pending or when a cancel in the
    // middle of an operation is completed by the next call.
    virtual bool Execute();
    virtual bool InProcess() const;
    bool HasContext() const { return context != nullptr; }
    virtual bool IsOperationRunning() const;
    virtual bool IsBatchChangeStepExecute() const;
    virtual CTAOperation* CurrentOperation() const;
    // An internal error without a context.
    CTAExecuteContext* GetExecuteContext() const;
    CBatchProcessUI* GetBatchUI() const;
    // Cancels a run still in process with reason 16 and breaks it; then drops the context.
    virtual void ReleaseContext();
    void DenyUpdateProgressMessage();
    void SetManageMainFrameProgress(bool manage) { manageMainFrameProgress = manage; }
    bool IsManageMainFrameProgress() const { return manageMainFrameProgress; }
    const PObj::CUnicodeString& GetScenarioName() const { return scenarioName; }
    // The step of the current operation (-1 before a run).
    int GetStep() const { return step; }
    bool IsPollTimerActive() const { return IsTimerActive(); }
    // Called on the executor's thread when a wake-up of the operation completed its asynchronous
    // step: the run may go on at once.
    void SetAsyncStepCompletedHandler(std::function<void()> handler) { stepCompleted = std::move(handler); }
    // Whether the pending asynchronous step wakes the executor, and how often wake-ups came.
    bool IsListeningForWakeUps() const { return waking != nullptr; }
    int GetWakeUps() const { return wakeUps; }

protected:
    void OnTimer() override;

    PObj::CPtr<IProcessingCallback> savedCallback;
    PObj::CPtr<CTAExecuteContext> context;
    CTAScenario scenario;
    PObj::CUnicodeString scenarioName;
    int index = -1;
    int step = -1;
    TTAProgressMode progressMode = TAPM_PageActions;
    bool manageMainFrameProgress = false;

private:
    void listenForWakeUps(CTAOperation* operation);
    void stopWakeUps();
    void woken();
    void updateAsyncStep();

    std::unique_ptr<CLoopWakeUp> waking;
    std::function<void()> stepCompleted;
    int wakeUps = 0;

    void startProcess();
    bool execute();
    bool doExecute();
    void completeProcessing();
    void breakProcess();
    void addReportFileLinkToReport();
    void writeReport(const PObj::CUnicodeString& path);
};

// What creates executors and batch callbacks; tests install their own. Without one installed, the
// system's own executor and batch callbacks are made.
class VQAPPCORE_API ITAExecutionFactory {
public:
    virtual ~ITAExecutionFactory() {}
    virtual CTAExecutor* CreateExecutor() = 0;
    // The batch callbacks over the display; by default the system's own.
    virtual PObj::CPtr<CTABatchCallbacks> CreateBatchCallbacks(CBatchProcessUI* ui);
    // Told the title of every simple batch process that starts.
    virtual void NotifySimpleBatchProcess(const PObj::CUnicodeString&) {}
};

// Installs the factory (null: the system's own); answers the previous one. The factory must
// outlive its use.
VQAPPCORE_API ITAExecutionFactory* SetTAExecutionFactory(ITAExecutionFactory* factory);
// The installed factory, or the system's own.
VQAPPCORE_API ITAExecutionFactory* GetTAExecutionFactory();

namespace TA {
// Makes sure the folder exists, creating every missing folder along the path; '\' and '/' both
// separate, repeated separators are skipped.
VQAPPCORE_API void CheckFolderExistOrCreate(const PObj::CUnicodeString& path);
}  // namespace TA
