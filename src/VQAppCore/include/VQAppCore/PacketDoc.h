// The application's one document: the engine batch of a document folder and everything kept
// beside it (options, the modeless scenario executor, the page views' mediator, the page cache,
// the renumberer, the options listener and the text iterators). It opens, creates, recovers,
// closes, deletes and copies documents; runs page actions as scenarios, modally or step by step
// on its own timer; answers about its pages and the current page; offers undo and redo.
#pragma once

#include "Engine/Batch.h"
#include "Engine/Layout.h"
#include "Engine/UndoStack.h"
#include "PObj/DynamicBitSet.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "Toolset/Cocoa/Timer.h"
#include "VQAppCore/TaskAutomation.h"
#include "VQAppCore/VQAppCoreBase.h"

class CBatchHolder;
class CPacketOptions;
class CPageMediator;
class CPageLockWithCache;
class CPagesRenumberer;
class CBatchOptionsListener;
class CBatchTextIterators;
class NSBITMAP;
class CPIDL;
namespace WEMU {
class CWindow;
}  // namespace WEMU

extern VQAPPCORE_API const PObj::CError ERR_SH_NOT_BATCH_FOLDER;
extern VQAPPCORE_API const PObj::CError ERR_SH_CANT_CREATE_BATCH;
extern VQAPPCORE_API const PObj::CError ERR_SH_ANOTHER_TAST_RUNNING;
extern VQAPPCORE_API const PObj::CError ERR_SH_PAGE_NUMBER_IS_OUT_OF_RANGE;

// The name of the distributed notification that cancels the running processing is the shared
// library's PelmarkCancelProcess.
#include "VQSharedLib/SharedNames.h"

// A nesting counter held elsewhere: made locks it, destroyed unlocks it.
class VQAPPCORE_API CLockCount {
public:
    explicit CLockCount(int* counter);
    ~CLockCount();
    CLockCount(const CLockCount&) = delete;
    CLockCount& operator=(const CLockCount&) = delete;
    void Lock();
    void Unlock();
    // This holder is the outermost one.
    bool IsLockedOwner() const;

private:
    int* counter;
};

// One undo group on each of several undo stacks, all closed with one shared description: opened
// in order, closed in reverse order by EndGroup or the destructor.
class VQAPPCORE_API CUndoStackGroupWithInfoArray {
public:
    explicit CUndoStackGroupWithInfoArray(IUndoStackGroupInfo* info);
    ~CUndoStackGroupWithInfoArray();
    CUndoStackGroupWithInfoArray(const CUndoStackGroupWithInfoArray&) = delete;
    CUndoStackGroupWithInfoArray& operator=(const CUndoStackGroupWithInfoArray&) = delete;

    // Opens a group on the undo stack of every page of the set.
    void BeginGroup(const CBatchPagesArray& pages);
    // Opens a group on the stack; a null stack is ignored.
    void BeginGroup(IUndoStack* stack);
    void EndGroup();

private:
    PObj::CPtr<IUndoStackGroupInfo> info;
    PObj::CArray<PObj::CPtr<IUndoStack>> stacks;
};

class VQAPPCORE_API CPacketDoc : public PObjExt::CTimer {
public:
    CPacketDoc();
    ~CPacketDoc() override;

    // --- the document and its batch -----------------------------------------------------------
    bool HasBatch() const;
    bool IsUntitledBatch() const;
    IBatch* Batch();
    const IBatch* Batch() const;
    CPacketOptions* PacketOptions();
    IBatchPages* BatchPages();
    PObj::CUnicodeString GetBatchPath() const;
    PObj::CUnicodeString GetShellBatchPath() const;
    PObj::CUnicodeString GetBatchName() const;
    uint32_t setReportShowFlags(uint32_t flags);
    CBatchTextIterators* GetTextIterators() const { return textIterators; }

    // --- lifecycle -------------------------------------------------------------------------------
    bool OpenBatch(const PObj::CUnicodeString& path);
    bool OpenUntitledBatch(const PObj::CUnicodeString& path);
    void CreateUntitledBatch(bool training);
    void CreateSpecialUntitledBatch(const PObj::CUnicodeString& optionsFile);
    bool OpenLastUntitledBatch();
    bool CloseBatch(bool ask);
    // Closes without questions when nobody can answer them (the display went away): a document
    // folder as CloseBatch does; an untitled document keeps its folder, which the next start
    // offers to recover.
    bool CloseBatchKeepingUntitled();
    // Marks the untitled document's folder as a command line job's working copy, which a later
    // job removes when this one is killed before it could.
    void MarkUntitledAsJob();
    bool CloseBatchTA(CTABatchCallbacks* callbacks, bool force);
    bool DeleteBatch(bool ask);
    // Writes the named document's pages and options into its own folder (an internal error for the
    // untitled document, which is saved by copying it, and without a document).
    void DoSaveBatch();
    bool DoCopyBatchTo(const PObj::CUnicodeString& folder);
    bool DoCopyBatchTo(const PObj::CUnicodeString& folder, CTABatchCallbacks* callbacks);
    PObj::CUnicodeString ShowSaveBatchAsDialog(WEMU::CWindow* window);

    // --- scenario execution ------------------------------------------------------------------
    void ExecuteScenario(const CTAScenario& scenario, const PObj::CUnicodeString& name, const CBatchPagesArray& pages,
                         CBatchPagesArray* outPages);
    // The same for a processing command line, whose scenario opens the images itself: when the run
    // ends, its pages are counted as an image import (the statistics' open event).
    void ExecuteScenarioCountingOpenedImages(const CTAScenario& scenario);
    PObj::CPtr<CTAExecuteContext> doExecuteModalScenario(const CTAScenario& scenario, const PObj::CUnicodeString& name,
                                                         bool unused, const CBatchPagesArray& pages,
                                                         const CTAExceuteCustomParams* params,
                                                         CBatchPagesArray* outPages);
    PObj::CPtr<CTAExecuteContext> doExecuteModalScenarioWithModalReport(const CTAScenario& scenario,
                                                                        const PObj::CUnicodeString& name,
                                                                        bool progress, const CBatchPagesArray& pages,
                                                                        const CTAExceuteCustomParams* params);
    void OnTimer() override;
    bool IsScenarioExecute() const;
    void StopScenarioExecute();
    void ShowProcessingDialog(bool show);
    static void CheckParallelProcess(IBatch* batch);
    bool needShowReport(uint32_t attributes) const;
    static void initTAExecutorCustomParams(CTAExecuteContext* context, const CTAExceuteCustomParams* params);
    void OnOuterProgressShow();
    void UpdatePageViews();
    void doAddImages(const PObj::CArray<PObj::CUnicodeString>& files, bool sequential,
                     const CTAExceuteCustomParams* params);
    void doAddImagePages(const PObj::CUnicodeString& file, const CTAPageSet& pageSet, bool sequential,
                         const CTAExceuteCustomParams* params);
    void doScanImages(const PObj::CUnicodeString& scannerName, bool unused, const CTAExceuteCustomParams* params);
    PObj::CUnicodeString GetAddImageMsg() const;
    bool ShowOpenImageDialog(WEMU::CWindow* window, PObj::CArray<PObj::CUnicodeString>& files, CTAPageSet& pageSet);
    static PObj::CUnicodeString trySelectScannerWithoutDialog(const PObj::CUnicodeString& name,
                                                              const PObj::CArray<PObj::CUnicodeString>& names);
    static Engine::TAddedPageProcessingMode getAddedPageProcessingMode(Engine::TOpenedPageProcessMode mode);
    static void addOpenImageOperation(CTAScenario& scenario, const PObj::CArray<PObj::CUnicodeString>& files,
                                      bool wait);
    static void addOpenImageOperation(CTAScenario& scenario, const PObj::CUnicodeString& file, const CTAPageSet& pages,
                                      bool wait);
    static void addProcessImagesOperation(CTAScenario& scenario, Engine::TImageOperation operation, bool inParallel);
    static void addRecognizeOperation(CTAScenario& scenario, bool askToReread, bool inParallel);
    static void addLayoutOperation(CTAScenario& scenario, bool correctResults, bool inParallel);
    static void addScanImageOperation(CTAScenario& scenario, const PObj::CUnicodeString& scannerName,
                                      Engine::TAddedPageProcessingMode mode, bool nativeInterface, bool unused);
    CTAExecutor* GetExecutor() const { return executor; }

    // --- pages, current page and page views ----------------------------------------------------
    bool HasPages() const;
    int GetPagesCount() const;
    PObj::CPtr<IBatchPage> GetPageByNumber(int number) const;
    IBatchPage* GetNextPage(IBatchPage* page) const;
    IBatchPage* GetPrevPage(IBatchPage* page) const;
    IBatchPage* GetCurrentPage() const;
    bool HasCurrentPage() const;
    bool OpenPage(IBatchPage* page, int viewMode);
    void ReopenCurrentPage();
    void CloseCurrentPage();
    bool CloseAllPagesInCache();
    void GetAllPages(CBatchPagesArray& pages) const;
    void GetSelection(CBatchPagesArray& pages) const;
    int GetSelectedPagesCount() const;
    bool HasSelection() const;
    IBatchPage* GetCurrentOpenedPage() const;
    CPageMediator* GetPageMediator() const { return pageMediator; }
    CPageLockWithCache* GetPageLockCache() const { return pageLockCache; }
    CPagesRenumberer* GetRenumberer() const { return renumberer; }
    void TryActivateTextPane();
    // Splitting a document is not available here (an internal error).
    void SplitDocument(WEMU::CWindow* window, bool selectionOnly);
    PObj::CUnicodeString CreateUntitledBatchWithPages(const CBatchPagesArray& pages);

    // --- current page switch, undo and redo ------------------------------------------------------
    static bool isPageInSet(const IBatchPage* page, const CBatchPagesArray& pages);
    void updateOutOfDateBlocksOnCurrentPage();
    void setActiveFirstBlockOnCurrentPage();
    void updatePageStatistics();
    bool HasUndo() const;
    bool HasRedo() const;
    void DoUndo();
    void DoRedo();
    void DoUndoAll();
    void DoRedoAll();
    IUndoStack* getUndoStack() const;
    void openViewbyChangedData() {}
    CTAOperation* GetCurrentModellesOperation() const;
    void UpdateShellDebugOptions();

    // --- page sets, deletion and renumbering -------------------------------------------------
    bool DoDeletePages(const CBatchPagesArray& pages, bool unused);
    void DoRenumberPage(IBatchPage* page, int newNumber);
    bool userAllowMultipageOperation(const CBatchPagesArray& pages, const PObj::CMessage& message) const;
    static PObj::CUnicodeString numbersToString(const CBatchPagesArray& pages);
    PObj::CPtr<IBatchPage> findNearestPageNotFromSet(IBatchPage* page, const CBatchPagesArray& pages) const;
    void updateViewsStateOnOperation(const CBatchPagesArray& pages, uint32_t flags);
    void updateViewsStateOnOperation(IBatchPage* page, uint32_t flags);
    uint32_t getOpenImageViewFlags() const;
    static bool IsAllPagesRecognized(const CBatchPagesArray& pages);
    static bool IsAllPagesRecognized();

    // --- reading, analysing and clearing pages ----------------------------------------------------
    bool DoReadPages(const CBatchPagesArray& pages);
    bool DoModalReadPages(const CBatchPagesArray& pages);
    void DoAnalyzePages(const CBatchPagesArray& pages);
    void DoDeleteText(const CBatchPagesArray& pages);
    void DoDeleteLayout(const CBatchPagesArray& pages);

    // --- adding, re-opening and re-scanning pages ------------------------------------------------
    void AddImages(const PObj::CArray<PObj::CUnicodeString>& files, bool sequential);
    void AddImagePages(const PObj::CUnicodeString& file, const CTAPageSet& pageSet, bool sequential);
    void ScanImages(const PObj::CUnicodeString& scannerName, bool unused);
    // Screenshots are not available here: an internal error, then the files are added.
    void AddScreenshot(const PObj::CArray<PObj::CUnicodeString>& files, bool sequential);
    void AddAndReadImages(const PObj::CArray<PObj::CUnicodeString>& files, bool sequential);
    void AddDragDropImages(const PObj::CArray<PObj::CUnicodeString>& files);
    void AddDib(const void* dib, int size, int flags);
    void AddBitmap(NSBITMAP* bitmap);
    // Choosing a scanner is not available here: an internal error and an empty name.
    PObj::CUnicodeString SelectScanner(const PObj::CUnicodeString& name);
    void ReopenPages(const CBatchPagesArray& pages);
    void RescanPages(const CBatchPagesArray& pages);

    // --- image processing with undo groups ---------------------------------------------------------
    void DoCorrectResolution(const CBatchPagesArray& pages, int resolution);
    void DoProcessImages(const CBatchPagesArray& pages, bool first, bool second, bool third);
    void DoProcessImages(const CBatchPagesArray& pages, Engine::TImageOperation operation);
    void DoSplitPages(const CBatchPagesArray& pages, const PObj::CArray<PObj::CRect>& rects);
    bool DoCropPages(const CBatchPagesArray& pages, const PObj::CRect& rect);
    void DoCorrectPerspective(const CBatchPagesArray& pages, const PObj::CPoint& topLeft, const PObj::CPoint& topRight,
                              const PObj::CPoint& bottomRight, const PObj::CPoint& bottomLeft);
    void DoCorrectBrightnessContrast(const CBatchPagesArray& pages, int brightness, int contrast);
    void DoAdjustLevels(const CBatchPagesArray& pages, const CAdjustLevelsParams& params);
    int DoAutoDetectResolution(IBatchPage* page);
    void GetDefaultPerspactivePoints(const IBatchPage* page, PObj::CPoint& topLeft, PObj::CPoint& topRight,
                                     PObj::CPoint& bottomRight, PObj::CPoint& bottomLeft) const;
    static void addCorrectResolutionOperation(CTAScenario& scenario, int resolution, bool inParallel);
    static void addCropOperation(CTAScenario& scenario, const PObj::CRect& rect, bool inParallel);
    static void addPerspectiveOperation(CTAScenario& scenario, const PObj::CPoint& topLeft,
                                        const PObj::CPoint& topRight, const PObj::CPoint& bottomRight,
                                        const PObj::CPoint& bottomLeft, bool inParallel);
    static void addSplitOperation(CTAScenario& scenario, const PObj::CArray<PObj::CRect>& rects, bool inParallel);
    static void addBrightnessContrastOperation(CTAScenario& scenario, int brightness, int contrast, bool inParallel);
    static void addAdjustLevelsOperation(CTAScenario& scenario, const CAdjustLevelsParams& params, bool inParallel);

    // --- block actions and block templates ---------------------------------------------------------
    void AnalyzeBlock(const PObj::CPtr<IBatchPage>& page, const PObj::CPtr<IBlock>& block);
    void AnalyzeTable(const PObj::CPtr<IBatchPage>& page, const PObj::CPtr<IBlock>& block);
    bool ReadBlocks(const PObj::CPtr<IBatchPage>& page, const CBlocksArray& blocks);
    bool ReadAndCopyBlocks(const PObj::CPtr<IBatchPage>& page, const CBlocksArray& blocks);
    void SaveBlocksTemplate(const IBatchPage* page, const PObj::CUnicodeString& path);
    void LoadBlocksTemplate(const CBatchPagesArray& pages, const PObj::CUnicodeString& path);
    static void getAnalyzedPages(const CBatchPagesArray& pages, CBatchPagesArray& analyzed);
    static void addSaveBlocksOperation(CTAScenario& scenario, const PObj::CUnicodeString& path);
    static void addLoadBlocksOperation(CTAScenario& scenario, const PObj::CUnicodeString& path);

    // --- export, send and mail -------------------------------------------------------------------
    void DoSaveAs(const CBatchPagesArray& pages, Engine::TBatchExportFormat format, Engine::TFileExportMode mode,
                  const PObj::CUnicodeString& path, bool openAfterSave);
    void DoSendTo(const CBatchPagesArray& pages, int destination);
    void DoEMail(const CBatchPagesArray& pages, Engine::TBatchExportFormat format, Engine::TFileExportMode mode,
                 PObj::CUnicodeString recipients, const PObj::CUnicodeString& nameTemplate, bool eBookReader);
    void DoSavePageAsImage(const CBatchPagesArray& pages, Engine::TShellImageSaveFormat format,
                           const PObj::CUnicodeString& folder, const PObj::CUnicodeString& fileName, bool oneFile);
    void DoMailPageAsImage(const CBatchPagesArray& pages, Engine::TShellImageSaveFormat format, bool oneFile);
    // Saving to the web is not available here: an internal error.
    void DoSaveToWeb(const CBatchPagesArray& pages, Engine::TBatchExportFormat format, Engine::TFileExportMode mode,
                     const CPIDL& folder, const PObj::CUnicodeString& text);
    // The e-book reader dialog is not available here: an internal error, false.
    static bool ShowSendToKindleDlg(Engine::TFileExportMode& mode, PObj::CUnicodeString& account,
                                    PObj::CUnicodeString& name);
    static bool openFile(const PObj::CUnicodeString& path, HWND window);
    static void addSaveDocumentOperation(CTAScenario& scenario, Engine::TBatchExportFormat format,
                                         Engine::TFileExportMode mode, const PObj::CUnicodeString& path,
                                         bool openAfterSave);
    static void addSendDocomentOperation(CTAScenario& scenario, int destination);
    static void addMailDocumentOperation(CTAScenario& scenario, Engine::TBatchExportFormat format,
                                         Engine::TFileExportMode mode, const PObj::CUnicodeString& recipients,
                                         const PObj::CUnicodeString& nameTemplate, bool needSendStatistic,
                                         bool isKindle);
    static void addMailDocumentOperation(CTAScenario& scenario, Engine::TBatchExportFormat format,
                                         Engine::TFileExportMode mode);
    static void addSaveImageOperation(CTAScenario& scenario, Engine::TShellImageSaveFormat format,
                                      const PObj::CUnicodeString& folder, const PObj::CUnicodeString& fileName,
                                      bool oneFile);
    static void addMailImageOperation(CTAScenario& scenario, Engine::TShellImageSaveFormat format, bool oneFile);
    static void addSaveToWebOperation(CTAScenario& scenario, Engine::TBatchExportFormat format,
                                      Engine::TFileExportMode mode, const CPIDL& folder,
                                      const PObj::CUnicodeString& text);

    // Internal steps, public for the document's collaborators.
    void setCurrentPage(IBatchPage* page);

private:
    bool openBatch(const PObj::CUnicodeString& path, bool untitled);
    void doOpenBatch(const PObj::CUnicodeString& path, bool untitled);
    void afterOpenBatch(bool restored, bool ownOptionsFile, bool training);
    void beforeCloseBatch();
    void afterCloseBatch();
    bool showCloseQuestion();
    bool showCopyQuestion();
    bool checkScenarioStop();
    bool checkUntitledBatchClose(CTABatchCallbacks* callbacks);
    bool showDeleteQuestion();
    bool checkDeleteBatch();
    void doExecuteModelessScenarioSteps(CBatchPagesArray* outPages);
    void executeModelessScenario(const CTAScenario& scenario, const PObj::CUnicodeString& name,
                                 const CBatchPagesArray& pages, CBatchPagesArray* outPages, bool countOpenedImages);
    void releasePendingProcessUI();
    bool trySetCurrentPage(IBatchPage* page);
    void detachPage();
    void openPageViews(int viewMode);
    bool sequentialSwitch(bool sequential) const;

    // Members in construction order; the owners delete them in reverse order.
    PObjExt::CPtrOwner<CBatchHolder> batchHolder;
    PObjExt::CPtrOwner<CPacketOptions> packetOptions;
    PObjExt::CPtrOwner<CTAExecutor> executor;
    PObj::CPtr<CBatchProcessUI> pendingProcessUI;
    bool countsOpenedImages = false;  // the running scenario's pages are counted as opened at its end
    uint32_t reportShowFlags = 5;
    bool saveUntitledOptions = true;
    PObjExt::CPtrOwner<CPageMediator> pageMediator;
    PObjExt::CPtrOwner<CPageLockWithCache> pageLockCache;
    PObjExt::CPtrOwner<CPagesRenumberer> renumberer;
    PObjExt::CPtrOwner<CBatchOptionsListener> optionsListener;
    int pageViewsLockCount = 0;
    PObjExt::CPtrOwner<CBatchTextIterators> textIterators;
};

// A modal page action shows its progress dialog for more than one page.
VQAPPCORE_API bool needShowProcessDialog(const CBatchPagesArray& pages);
