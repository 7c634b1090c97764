// The batch callbacks of a run: what the engine and the task automation library report while a
// scenario or a simple batch process runs becomes the progress display and its messages, the
// progress marks of the page list and the page in work shown in the page views.
// The application operations' header includes this one at its end: it comes first, and the guard
// below it.
#include "VQAppCore/TaskAutomation.h"

#ifndef PELM_VQAPPCORE_TABATCHCALLBACKS_H
#define PELM_VQAPPCORE_TABATCHCALLBACKS_H

#include "Engine/Callbacks.h"
#include "PObj/Array.h"
#include "PObj/Geometry.h"
#include "VQAppCore/TAOperation.h"

class VQAPPCORE_API CTABatchCallbacks : public IProcessingCallback,
                                        public IBatchAddImagesCallback,
                                        public IPagesProcessingCallback,
                                        public IScanningCallback,
                                        public IBatchPagesNotification {
public:
    // The display rules of an operation.
    enum TRules : uint32_t {
        // Scroll the page list to each page whose progress changes.
        R_FollowPageInWork = 0x20,
        // Show the page in work in the page views.
        R_ShowPageInWork = 0x40,
    };

    // A page in processing: its last percentage and the rectangles reported as processed on it.
    class VQAPPCORE_API CProcessingPageInfo {
    public:
        CProcessingPageInfo() {}
        CProcessingPageInfo(const CProcessingPageInfo& other) { *this = other; }
        CProcessingPageInfo& operator=(const CProcessingPageInfo& other)
        {
            page = other.page;
            percentage = other.percentage;
            other.rects.CopyTo(rects);
            other.kinds.CopyTo(kinds);
            return *this;
        }

        PObj::CPtr<const IBatchPage> page;
        int percentage = 0;
        PObj::CArray<PObj::CRect> rects;
        PObj::CArray<int> kinds;
    };

    // A null display is an internal error.
    explicit CTABatchCallbacks(CBatchProcessUI* ui);
    ~CTABatchCallbacks() override;
    CTABatchCallbacks(const CTABatchCallbacks&) = delete;
    CTABatchCallbacks& operator=(const CTABatchCallbacks&) = delete;

    // The operation that runs now (null: none) and its display rules.
    void SetCurrentOperation(CTAOperation* operation);
    CTAOperation* GetCurrentOperation() const { return operation; }
    uint32_t GetRules() const { return rules; }
    // The rules of an operation type; an internal error for type 3 and types above 24.
    static uint32_t RulesOf(const CTAOperation* operation);
    // Forgets the operation, its rules and the pages in processing.
    void Clean();
    // Refreshes the texts of the display.
    void UpdateProcessDialog();
    const CTABatchCallbacksState& GetState() const { return state; }
    const PObj::CArray<CProcessingPageInfo>& GetProcessingPages() const { return processing; }
    CBatchProcessUI* GetUI() const { return ui.Ptr(); }
    // The page collection watched while processing runs; null when none.
    IBatchPages* GetWatchedPages() const { return watched.Ptr(); }

    // What callers outside scenarios hand to the engine.
    IProcessingCallback* ProcessingCallback() { return this; }
    IPagesProcessingCallback* PagesProcessingCallback() { return this; }
    IBatchAddImagesCallback* AddImagesCallback() { return this; }
    IScanningCallback* ScanningCallback() { return this; }

    // IProcessingCallback
    void PumpMessages() override;
    bool IsCancelled() override;
    void ReportPercentage(int percent) override;
    void NotifyProcessingMessage(const PObj::CUnicodeString& text, Engine::TWarningSeverity severity) override;
    void NotifyProcessingStart() override;
    void NotifyProcessingEnd() override;

    // IPagesProcessingCallback
    void ReportPagesProcessingProgress(int processed, int remaining) override;
    void NotifyBeginProcessingPage(IBatchPage* page) override;
    void NotifyEndProcessingPage(IBatchPage* page) override;
    void NotifyPageProcessingMessage(IBatchPage* page, const PObj::CUnicodeString& text,
                                     Engine::TWarningSeverity severity, Engine::TBatchPageWarningType type) override;
    void ReportPageProcessRect(IBatchPage* page, int kind, const PObj::CRect& rect) override;
    void ReportPagePercentage(IBatchPage* page, int percent) override;

    // IBatchAddImagesCallback
    void ReportProcessingProgress(int pageInFile, int pagesInFile, int fileNumber, int fileCount) override;
    void ReportAddImageError(const PObj::CUnicodeString& file, const PObj::CUnicodeString& text) override;
    // The password the user types goes only into the caller's string.
    bool RequestPasswordCallback(const PObj::CUnicodeString& file, PObj::CUnicodeString& password, bool retry) override;
    void GetPagesToOpen(const PObj::CUnicodeString& path, const PObj::CUnicodeString& password,
                        PObj::CArray<int>& pages) override;

    // IScanningCallback
    void OnScanStart() override;
    void OnImageScanned(const PObj::CUnicodeString& path) override;
    void OnScanComplete() override;
    bool OnChangeRecognizingOptions(bool changed) override { return changed; }

    // IBatchPagesNotification
    void NotifyBatchPagesDeleted(const CBatchPagesArray& pages) override;
    void NotifyBatchPagesAdded(const CBatchPagesArray&) override {}
    void NotifyBatchPagesChanged(const CBatchPagesArray& pages) override;

private:
    int findPage(const IBatchPage* page) const;
    void markPage(IBatchPage* page, int position);
    void showPageInWork();
    bool recognisesPages() const;
    void advise();
    void unadvise();

    PObj::CPtr<CBatchProcessUI> ui;
    CTAOperation* operation = nullptr;
    uint32_t rules = 0;
    CTABatchCallbacksState state;
    PObj::CPtr<IBatchPages> watched;
    PObj::CArray<CProcessingPageInfo> processing;
};

// Passes a processed rectangle to the page overview (kind -1 ends the marks); an error of the
// overview is shown as a warning.
VQAPPCORE_API void processedRectHilight(int kind, const PObj::CRect& rect);

#endif  // PELM_VQAPPCORE_TABATCHCALLBACKS_H
