// The application's task automation as the document sees it: scenarios holding operations with
// their settings records, the custom parameters of a run, the process-wide batch-process lock, the
// progress UI and execution context of a run, and the classes that run scenarios. Running goes
// through one factory (SetTAExecutionFactory) that the task-automation module installs; without it
// an executor is idle and every request to run raises an internal error.
#pragma once

#include <vector>

#include "AutoTasks/LayoutOperations.h"
#include "AutoTasks/Operation.h"
#include "Engine/Batch.h"
#include "Engine/Options.h"
#include "PObj/DynamicBitSet.h"
#include "PObj/Geometry.h"
#include "PObj/PointerArray.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "VQAppCore/VQAppCoreBase.h"

// "Cannot start the operation. Please wait until the previous operation is over."
extern VQAPPCORE_API const PObj::CError ERR_SH_BATCH_ALREADY_IN_PROCESS;

// The application operation types.
enum TTAOperationType : int {
    TAOT_ScanImages = 0,
    TAOT_UseBatch = 1,
    TAOT_OpenImages = 2,
    TAOT_LoadBlocks = 3,
    TAOT_Layout = 4,
    TAOT_Recognize = 5,
    TAOT_Spelling = 6,
    TAOT_Export = 7,
    TAOT_SendTo = 8,
    TAOT_MailDocument = 9,
    TAOT_SaveImages = 10,
    TAOT_MailImages = 11,
    TAOT_SaveBatch = 12,
    TAOT_CorrectResolution = 13,
    TAOT_ProcessImages = 14,
    TAOT_SetBatchOptions = 15,
    TAOT_CropPage = 16,
    TAOT_CorrectPerspective = 17,
    TAOT_DeleteText = 18,
    TAOT_DeleteLayout = 19,
    TAOT_Custom = 20,
    TAOT_SaveBlocks = 21,
    TAOT_SplitPage = 22,
    TAOT_CorrectBrightnessContrast = 23,
    TAOT_AdjustLevels = 24,
};

// The progress modes of a run: 0 document page actions, 1 adding and scanning images, 2 the
// scripting command that processes files.
enum TTAProgressMode : int { TAPM_PageActions = 0, TAPM_AddImages = 1, TAPM_ProcessFiles = 2 };

// Settings records; each field bears the name it is stored under, with its default.
typedef PObj::CDynamicBitSet<1> CTAPageSet;

class VQAPPCORE_API CTAOpenImagesSettings {
public:
    enum TMode : int { M_ShowDialog = 0, M_Execute = 1 };
    // One file to open; an empty page set opens every page.
    class CFile {
    public:
        CFile() {}
        explicit CFile(const PObj::CUnicodeString& name) : fileName(name) {}
        PObj::CUnicodeString fileName;
        CTAPageSet pages;
    };
    // One folder whose image files are opened.
    class CFolder {
    public:
        CFolder() {}
        explicit CFolder(const PObj::CUnicodeString& folder) : path(folder) {}
        PObj::CUnicodeString path;
        bool processSubfolders = false;
    };
    TMode mode = M_ShowDialog;
    bool waitOperationEnd = true;
    bool checkResult = false;
    std::vector<CFile> files;
    bool forceAsPhoto = false;
    std::vector<CFolder> folders;
};

class VQAPPCORE_API CTAScanImagesSettings {
public:
    bool waitOperationEnd = true;
    bool checkResult = false;
    PObj::CUnicodeString scannerName;
    bool useNativeInterface = false;
    Engine::TAddedPageProcessingMode pageProcessingMode = Engine::APPM_None;
};

class VQAPPCORE_API CTALayoutSettings {
public:
    enum TMode : int { M_BlockFileDialog = 0, M_BlockFile = 1, M_Analyze = 2, M_None = 3 };
    TMode mode = M_Analyze;
    PObj::CUnicodeString blockFileName;
    bool correctResults = false;
    bool inParallel = true;
    // The bytes of the block file as last read.
    TA::CLoadBlocksOperationSettings loadBlocks;

    // Reads the whole file into the load-blocks record and takes its name; the file exception of a
    // missing or unreadable file passes on.
    void LoadBlockFile(const PObj::CUnicodeString& fileName);
};

class VQAPPCORE_API CTARecognizeSettings {
public:
    bool askUserToRereadPages = false;
    bool inParallel = true;
    uint32_t mode = 0;
    bool checkResult = false;
};

class VQAPPCORE_API CTAProcessImagesSettings {
public:
    Engine::TImageOperation imageOperation = static_cast<Engine::TImageOperation>(0);
    bool runInParallel = true;
};

// File export modes: 0 "singleFile", 1 "filePerPage", 2 "createFileOnBlankPages",
// 3 "withImageFilesNames".
class VQAPPCORE_API CTAExportSettings {
public:
    enum TMode : int { M_ShowDialog = 0, M_Execute = 1 };
    // The export options start as new engine export options with the default picture options for
    // PDF and PDF/A. A copy holds a duplicate of the options; an assignment copies their content
    // into the target's own options object. Equality leaves the options out.
    CTAExportSettings();
    CTAExportSettings(const CTAExportSettings& other);
    CTAExportSettings& operator=(const CTAExportSettings& other);
    bool operator==(const CTAExportSettings& other) const;
    bool operator!=(const CTAExportSettings& other) const { return !(*this == other); }
    TMode mode = M_ShowDialog;
    int optionsMode = 0;
    int exportFormat = 0;
    int fileExportMode = 0;
    PObj::CUnicodeString filePath;
    PObj::CUnicodeString fileName;
    bool needCreateTimeStampFolder = false;
    bool openAfterExport = false;
    // The options exported with in options mode 1 ("loadOptions").
    PObj::CPtr<IExportOptions> exportOptions;
};

class VQAPPCORE_API CTASendToSettings {
public:
    int mode = 0;
    int optionsMode = 0;
    int sendToDestination = 0;
    bool sendToKindle = false;
    bool sendToAcrobatAsPDFA = false;
};

class VQAPPCORE_API CTAMailDocumentSettings {
public:
    int optionMode = 0;
    int exportFormat = 0;
    int fileExportMode = 0;
    PObj::CUnicodeString nameTemplate;
    PObj::CUnicodeString toList;
    bool ShowForm = true;
    bool needSendStatistic = true;
    bool isKindle = false;
};

class VQAPPCORE_API CTAMailImagesSettings {
public:
    int imageFormat = 0;
    bool multipageFile = false;
    PObj::CUnicodeString imageName;
    PObj::CUnicodeString toList;
    bool showForm = true;
};

class VQAPPCORE_API CTASaveImagesSettings {
public:
    int mode = 0;
    int imageSaveFormat = 0;
    // 0 "singleFile" (one multi-page file), 1 "filePerPage".
    int fileExportMode = 0;
    PObj::CUnicodeString filePath;
    PObj::CUnicodeString fileName;
};

class VQAPPCORE_API CTACorrectResolutionSettings {
public:
    int resolution = 0;
    bool runInParallel = true;
};

class VQAPPCORE_API CTACropPageSettings {
public:
    PObj::CRect cropRect;
};

class VQAPPCORE_API CTACorrectPerspectiveSettings {
public:
    PObj::CPoint topLeft, topRight, bottomRight, bottomLeft;
    bool runInParallel = true;
};

class VQAPPCORE_API CTASplitPageSettings {
public:
    std::vector<PObj::CRect> splitRects;
    bool autoDetectSplitRects = false;
    bool runInParallel = true;
};

class VQAPPCORE_API CTACorrectBrightnessContrastSettings {
public:
    int brightness = 0;
    int contrast = 0;
    bool runInParallel = true;
};

class VQAPPCORE_API CTAAdjustLevelsSettings {
public:
    int inputBlackPoint = 0;
    int inputWhitePoint = 255;
    double mediumPoint = 1.0;
    int outputBlackPoint = 0;
    int outputWhitePoint = 255;
    bool runInParallel = true;
};

class VQAPPCORE_API CTASaveBlocksSettings {
public:
    PObj::CUnicodeString fileName;
};

class VQAPPCORE_API CTAUseBatchSettings {
public:
    enum TMode : int { M_UseCurrent = 0, M_UseExisting = 1, M_ShowDialog = 2, M_LoadOptions = 3, M_CloseCurrent = 4 };
    // The options start as those of new default document options. A copy holds a duplicate of
    // the options; an assignment copies their content into the target's own options object.
    CTAUseBatchSettings();
    CTAUseBatchSettings(const CTAUseBatchSettings& other);
    CTAUseBatchSettings& operator=(const CTAUseBatchSettings& other);

    TMode mode = M_LoadOptions;
    int optionsMode = 0;
    // The options the document takes with options mode 1 ("loadOptions").
    PObj::CPtr<IBatchOptions> batchOptions;
    // Offer the opened document for checking (modes 1 and 2).
    bool checkAfterExecute = false;
    // The document folder to open (mode 1).
    PObj::CUnicodeString batchOrOptionsPath;
};

// An operation that has no settings of its own.
class VQAPPCORE_API CTANoSettings {};

class CTAExecuteContext;
class CTABatchCallbacks;
class CTABatchCallbacksState;

// The root of the application operations. The executor drives an operation in numbered steps:
// Execute answers true when the operation has finished; false with IsAsyncStepCompleted true asks
// for the next step at once, false with it false for the next step once the interaction it opened
// is over (the executor polls UpdateAsyncStep meanwhile). An operation does its work through the
// task-automation library's operation of its kind, which it creates for each run.
class VQAPPCORE_API CTAOperation {
public:
    explicit CTAOperation(TTAOperationType type) : type(type) {}
    virtual ~CTAOperation() {}
    TTAOperationType GetType() const { return type; }

    virtual bool CanBeExecute() const { return true; }
    virtual bool Execute(int step, CTAExecuteContext* context) = 0;
    // True exactly while Execute runs.
    virtual bool IsInExecute() const = 0;
    virtual bool IsAsyncStepCompleted() const { return true; }
    virtual void UpdateAsyncStep() {}
    virtual bool IsPageLockedForProcessing(const IBatchPage* page) const = 0;
    virtual void GetProcessingPages(CBatchPagesArray& pages) const = 0;
    // The run is broken off (by the user when the flag is set); an internal error inside Execute.
    virtual void BreakProcessing(CTAExecuteContext* context, bool byUser);
    // The caption of the operation's progress.
    virtual PObj::CUnicodeString GetAction() const = 0;
    // The comment line below the caption.
    virtual PObj::CUnicodeString GetProcessComments(const CTABatchCallbacksState& state) const = 0;
    // Storing (modeWrite): copies the settings into the library operation and writes the
    // application's own settings under the element; loading (modeRead): the reverse.
    virtual void DoDataExchangeWithTa(TA::IOperation* operation, XERCES_CPP_NAMESPACE::DOMElement* element,
                                      IXMLDDXObject::TMode mode) = 0;
    // A new operation of the same type with the same settings.
    virtual CTAOperation* Clone() const = 0;

private:
    TTAOperationType type;
};

// An operation of one type with its settings record that has no work of its own yet: running it or
// binding it to a library operation is an internal error.
template <TTAOperationType Type, typename Settings>
class CTASettingsOperation : public CTAOperation {
public:
    typedef Settings TSettings;
    CTASettingsOperation() : CTAOperation(Type) {}
    const Settings& GetSettings() const { return settings; }
    void SetSettings(const Settings& value) { settings = value; }
    CTAOperation* Clone() const override { return new CTASettingsOperation(*this); }

    bool Execute(int, CTAExecuteContext*) override
    {
        POBJ_INTERNAL_ERROR();
        return true;
    }
    bool IsInExecute() const override { return false; }
    bool IsPageLockedForProcessing(const IBatchPage*) const override { return false; }
    void GetProcessingPages(CBatchPagesArray&) const override { POBJ_INTERNAL_ERROR(); }
    PObj::CUnicodeString GetAction() const override { return PObj::CUnicodeString(); }
    PObj::CUnicodeString GetProcessComments(const CTABatchCallbacksState&) const override
    {
        return PObj::CUnicodeString();
    }
    void DoDataExchangeWithTa(TA::IOperation*, XERCES_CPP_NAMESPACE::DOMElement*, IXMLDDXObject::TMode) override
    {
        POBJ_INTERNAL_ERROR();
    }

private:
    Settings settings;
};

typedef CTASettingsOperation<TAOT_SendTo, CTASendToSettings> CTASendTo;
typedef CTASettingsOperation<TAOT_MailDocument, CTAMailDocumentSettings> CTAMailDocument;
typedef CTASettingsOperation<TAOT_SaveImages, CTASaveImagesSettings> CTASaveImages;
typedef CTASettingsOperation<TAOT_MailImages, CTAMailImagesSettings> CTAMailImages;
typedef CTASettingsOperation<TAOT_SaveBatch, CTANoSettings> CTASaveBatch;
typedef CTASettingsOperation<TAOT_SaveBlocks, CTASaveBlocksSettings> CTASaveBlocks;

// Makes the operation of a type: a new object owned by the caller. Type 20 and types outside 0 to
// 24 are an internal error.
VQAPPCORE_API CTAOperation* CreateTAOperationByType(TTAOperationType type);

// An ordered list of operations, owned.
class VQAPPCORE_API CTAScenario {
public:
    CTAScenario() {}
    ~CTAScenario() { DeleteAll(); }
    CTAScenario(const CTAScenario&) = delete;
    CTAScenario& operator=(const CTAScenario&) = delete;

    // Makes the operation of the type and appends it (position -1) or inserts it before the
    // position; a position outside -1 and 0 to the count is an internal error.
    CTAOperation* AddByType(TTAOperationType type, int position);
    // The operation added last; null when none was added since the last DeleteAll.
    CTAOperation* LastOperation() const { return last; }
    int GetCount() const { return operations.Size(); }
    CTAOperation* GetOperation(int index) const;
    void DeleteAll();
    // Replaces the target's operations by copies of the source's.
    static void CopyScenario(const CTAScenario& source, CTAScenario& target);

private:
    PObj::CPointerArray<CTAOperation> operations;
    CTAOperation* last = nullptr;
};

// The custom parameters of a run: the page new pages are inserted before, and the warning types
// of the pages.
class VQAPPCORE_API CTAExceuteCustomParams {
public:
    PObj::CPtr<IBatchPage> InsertionPage;
    std::vector<Engine::TBatchPageWarningType> WarningTypes;
};

// The process-wide lock that admits one batch process at a time: making one takes it, destroying
// it releases it.
class VQAPPCORE_API CBatchProcessLock {
public:
    CBatchProcessLock();
    ~CBatchProcessLock();
    CBatchProcessLock(const CBatchProcessLock&) = delete;
    CBatchProcessLock& operator=(const CBatchProcessLock&) = delete;

    static bool IsInProcess();
    // Raises ERR_SH_BATCH_ALREADY_IN_PROCESS while the lock is held.
    static void CheckInProcess();
};

// The progress UI of a run: its attributes (cancel reasons 0x10, 0x20, 0x80; processing messages
// of severity 2, 1 and 0 as 0x100, 0x200, 0x400) and the visibility of its progress dialog.
class VQAPPCORE_API CBatchProcessUI : public PObj::IObject {
public:
    enum TAttributes : uint32_t {
        A_CancelledByUser = 0x10,
        A_CancelledByStop = 0x20,
        A_CancelledOther = 0x80,
        A_CancelMask = 0xB3,
        A_Severity2Messages = 0x100,
        A_Severity1Messages = 0x200,
        A_Severity0Messages = 0x400,
        A_ProgressShown = 0x80000,
        A_DenyUpdateProgressMessage = 0x2000000,
    };
    explicit CBatchProcessUI(const PObj::CUnicodeString& text = PObj::CUnicodeString());

    uint32_t GetAttributes() const { return attributes; }
    void ChangeAttributes(uint32_t clear, uint32_t set) { attributes = (attributes & ~clear) | set; }
    const PObj::CUnicodeString& GetText() const { return text; }
    virtual void ShowProgressDialog(bool show) { progressVisible = show; }
    bool IsProgressDialogVisible() const { return progressVisible; }
    bool IsCancelled() const { return (attributes & A_CancelMask) != 0; }
    void SetCancelled(uint32_t reason) { attributes |= reason; }
    // The report is not shown by this system; the requests are counted.
    virtual void ShowExecuteReport(bool modal);
    int GetShownReportsCount() const { return shownReports; }

    bool HasAttribute(uint32_t bits) const { return (attributes & bits) == bits; }
    bool HasAnyAttribute(uint32_t bits) const { return (attributes & bits) != 0; }
    // Shows the display when its showing waits for the first progress (0x80000).
    void DoDelayedDialogShow();
    // The progress, the operation's title and the status line of the display.
    void SetProgress(int value) { progress = value; }
    int GetProgress() const { return progress; }
    void SetSourceText(const PObj::CUnicodeString& value) { sourceText = value; }
    PObj::CUnicodeString GetSourceText() const { return sourceText; }
    void SetCommentText(const PObj::CUnicodeString& value) { commentText = value; }
    PObj::CUnicodeString GetCommentText() const { return commentText; }
    // Processing messages: each sets the attribute of its severity (0x400, 0x200, 0x100); an error
    // shows the display.
    class VQAPPCORE_API CMessage {
    public:
        PObj::CPtr<IBatchPage> page;
        PObj::CUnicodeString fileName;
        PObj::CUnicodeString text;
        Engine::TWarningSeverity severity = Engine::WS_Info;
    };
    void AddCommonProcessingMessage(const PObj::CUnicodeString& text, Engine::TWarningSeverity severity);
    void AddPageProcessingMessage(IBatchPage* page, const PObj::CUnicodeString& text, Engine::TWarningSeverity severity,
                                  Engine::TBatchPageWarningType type);
    void AddAddImageError(const PObj::CUnicodeString& fileName, const PObj::CUnicodeString& text);
    const std::vector<CMessage>& GetMessages() const { return messages; }
    // The pages the messages name changed: the message pane keeps no links to follow.
    void UpdatePageLinks() { pageLinkUpdates++; }
    int GetPageLinkUpdates() const { return pageLinkUpdates; }

private:
    void addMessage(const CMessage& message);

    PObj::CUnicodeString text;
    uint32_t attributes = 0;
    bool progressVisible = false;
    int shownReports = 0;
    int progress = 0;
    PObj::CUnicodeString sourceText;
    PObj::CUnicodeString commentText;
    std::vector<CMessage> messages;
    int pageLinkUpdates = 0;
};

// The UI parameters of a run's context.
class VQAPPCORE_API CUITAContextParams {
public:
    PObj::CPtr<IBatchPage> InsertionPage;
};

// The context of one run: its progress UI, the pages it produced or processed, its UI parameters,
// and what the library's operations ask of a run (the document's batch, the callbacks through which
// the engine reports, the report root). An operation may put a callback of its own in front of the
// run's callbacks for the length of its work.
class VQAPPCORE_API CTAExecuteContext : public TA::IExecuteContext {
public:
    explicit CTAExecuteContext(CBatchProcessUI* ui);
    ~CTAExecuteContext() override;
    CBatchProcessUI* GetUI() const { return ui.Ptr(); }
    CUITAContextParams& UITAContextParams() { return uiParams; }

    // The document's batch; an internal error without one.
    IBatch* GetBatch() override;
    // The pages, after the deleted ones were taken out of the list.
    CBatchPagesArray& GetPages() override;
    void SetPages(const CBatchPagesArray& pages) override;
    // The override when one is set, else the run's own callbacks (null when the run has none).
    IBatchAddImagesCallback* AddImagesCallback() override;
    IPagesProcessingCallback* PagesProcessingCallback() override;
    IProcessingCallback* ProcessingCallback() override;
    IScanningCallback* ScanningCallback() override;
    XERCES_CPP_NAMESPACE::DOMElement* GetReportRoot() override;

    // Sets the override; the run's own callback (or null) clears it.
    void SetProcessingCallback(IProcessingCallback* callback);
    void SetAddImagesCallback(IBatchAddImagesCallback* callback);
    void SetPagesProcessingCallback(IPagesProcessingCallback* callback);
    // The run's batch callbacks over its display, made with the context.
    CTABatchCallbacks* TABatchCallbacks() const { return batchCallbacks.Ptr(); }
    // Replaces the run's own callbacks (the batch callbacks at first); null: none.
    void SetRunCallbacks(IProcessingCallback* processing, IPagesProcessingCallback* pagesProcessing,
                         IBatchAddImagesCallback* addImages, IScanningCallback* scanning);

    bool IsCancelled() const;
    // Lets the processing callback notice a cancel when not every page was processed.
    void CheckOperationResult(uint32_t result);

private:
    class CReport;

    PObj::CPtr<CBatchProcessUI> ui;
    CBatchPagesArray pages;
    PObj::CPtr<IProcessingCallback> processingCallback;
    PObj::CPtr<IBatchAddImagesCallback> addImagesCallback;
    PObj::CPtr<IPagesProcessingCallback> pagesProcessingCallback;
    PObj::CPtr<IProcessingCallback> runProcessing;
    PObj::CPtr<IPagesProcessingCallback> runPagesProcessing;
    PObj::CPtr<IBatchAddImagesCallback> runAddImages;
    PObj::CPtr<IScanningCallback> runScanning;
    CUITAContextParams uiParams;
    PObj::CPtr<CTABatchCallbacks> batchCallbacks;
    CReport* report = nullptr;
};

// Runs scenarios. This base is idle: it is never in process, has no context, and Init and Execute
// raise an internal error; the task-automation module's factory makes executors that run.
class VQAPPCORE_API CTAExecutor {
public:
    CTAExecutor() {}
    virtual ~CTAExecutor() {}
    CTAExecutor(const CTAExecutor&) = delete;
    CTAExecutor& operator=(const CTAExecutor&) = delete;

    // The executor of the installed factory, or an idle one.
    static CTAExecutor* Create();

    // An internal error while in process.
    virtual void Init(const CTAScenario& scenario, const PObj::CUnicodeString& name, TTAProgressMode mode,
                      const CBatchPagesArray& pages);
    // Runs until the scenario finishes, is cancelled or waits for an asynchronous step; true when
    // finished.
    virtual bool Execute();
    virtual bool InProcess() const { return false; }
    virtual bool HasContext() const { return context != nullptr; }
    virtual bool IsOperationRunning() const { return false; }
    virtual CTAOperation* CurrentOperation() const { return nullptr; }
    // The running step is a use-batch operation that closes the batch.
    virtual bool IsBatchChangeStepExecute() const { return false; }
    // An internal error without a context.
    CTAExecuteContext* GetExecuteContext() const;
    // Releases the context; a run still in process is cancelled with reason 16 and broken off.
    virtual void ReleaseContext();
    CBatchProcessUI* GetBatchUI() const { return context ? context->GetUI() : nullptr; }
    void DenyUpdateProgressMessage();
    void SetManageMainFrameProgress(bool manage) { manageMainFrameProgress = manage; }
    bool IsManageMainFrameProgress() const { return manageMainFrameProgress; }
    const PObj::CUnicodeString& GetScenarioName() const { return scenarioName; }

protected:
    PObj::CPtr<CTAExecuteContext> context;
    PObj::CUnicodeString scenarioName;
    bool manageMainFrameProgress = false;
};

// What the task-automation module provides for running.
class VQAPPCORE_API ITAExecutionFactory {
public:
    virtual ~ITAExecutionFactory() {}
    virtual CTAExecutor* CreateExecutor() = 0;
    // The progress UI and the batch callbacks of a batch process outside scenarios.
    virtual PObj::CPtr<CBatchProcessUI> CreateSimpleProcessUI(const PObj::CUnicodeString& text, int value) = 0;
    virtual PObj::CPtr<CTABatchCallbacks> CreateBatchCallbacks(CBatchProcessUI* ui) = 0;
};

// Installs the factory (null: none); answers the previous one. The factory must outlive its use.
VQAPPCORE_API ITAExecutionFactory* SetTAExecutionFactory(ITAExecutionFactory* factory);
VQAPPCORE_API ITAExecutionFactory* GetTAExecutionFactory();

// A batch process outside scenarios: a progress UI with the text, holding the batch-process lock
// for its lifetime. Without a factory making one is an internal error.
class VQAPPCORE_API CSimpleBatchProcess {
public:
    CSimpleBatchProcess(const PObj::CUnicodeString& text, int value);
    ~CSimpleBatchProcess();
    CSimpleBatchProcess(const CSimpleBatchProcess&) = delete;
    CSimpleBatchProcess& operator=(const CSimpleBatchProcess&) = delete;

    CTABatchCallbacks* TABatchCallbacks() const { return callbacks.Ptr(); }
    CBatchProcessUI* BatchProcessUI() const { return ui.Ptr(); }

private:
    PObj::CPtr<CBatchProcessUI> ui;
    PObj::CPtr<CTABatchCallbacks> callbacks;
    CBatchProcessLock* lock = nullptr;
};

// The operations of their own headers.
#include "VQAppCore/TAImageOperations.h"
#include "VQAppCore/TASpellingOperation.h"
#include "VQAppCore/TARecognitionOperations.h"
#include "VQAppCore/TAOpenOperations.h"
#include "VQAppCore/TAScanOperation.h"
#include "VQAppCore/TAExportOperation.h"
#include "VQAppCore/TABatchCallbacks.h"
