// Keeps the page views of the main window on the page the document has opened: the overview, the
// zoom view, the image-editing view and the page list. A switch detaches the old page from all of
// them and attaches the new one; a page that cannot be opened shows its failure text in every view.
// It also follows the views (a click in the overview centres the zoom view) and the batch's page list
// (a deleted error page is replaced by the engine's text).
#pragma once

#include <string>
#include <vector>

#include "Engine/Batch.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "PelmUI/BoxImageView.h"
#include "PelmUI/Editor/EditorView.h"
#include "PelmUI/ImageView.h"
#include "VQAppCore/RedactionSynchronizer.h"
#include "VQAppCore/VQAppCoreBase.h"

class IOverViewBase;
class IModifyImageView;
class CShellEditorView;

class VQAPPCORE_API CPageMediator : public IBatchPagesNotification,
                                    public IImageViewBaseNotification,
                                    public IBoxImageViewNotification,
                                    public IEditorViewNotification {
public:
    CPageMediator() {}
    virtual ~CPageMediator();
    CPageMediator(const CPageMediator&) = delete;
    CPageMediator& operator=(const CPageMediator&) = delete;

    // --- the views (the main frame advises once it made them) ---
    void AdvisePageViews(IOverViewBase* overView, CShellEditorView* editor);
    void UnadvisePageViews(IOverViewBase* overView, CShellEditorView* editor);
    void AdviseZoom(IOverViewBase* zoomView);
    void UnadviseZoom(IOverViewBase* zoomView);
    void AdviseEditImageView(IModifyImageView* view);
    void UnadviseEditImageView(IModifyImageView* view);

    // --- the page ---
    // The page must be opened; a page or error page attached already is an internal error.
    void AttachPage(IBatchPage* page);
    // Shows the text in every view instead of the page; a deleted page is not held.
    void AttachErrorPage(IBatchPage* page, const PObj::CUnicodeString& text);
    void DetachPage();
    // The attached page, or else the error page, or null.
    IBatchPage* GetCurrentOpenedPage() const { return currentPage ? currentPage.Ptr() : errorPage.Ptr(); }
    // Whether the views show a failure text instead of a page.
    bool IsErrorPage() const { return !errorText.IsEmpty(); }
    const PObj::CUnicodeString& GetErrorText() const { return errorText; }
    CRedactionSynchronizer* GetRedactionSynchronizer() { return &synchronizer; }
    void ResetViewModificationFlags();
    void SetNeedUpdateOutOfDateBlocks(bool need) { outOfDateBlocks = need; }
    bool NeedsUpdateOutOfDateBlocks() const { return outOfDateBlocks; }
    bool IsImageChanged() const { return imageChanged; }
    bool AreBlocksChanged() const { return blocksChanged; }
    int GetResetsCount() const { return resets; }

    // --- the batch's page list ---
    void NotifyBatchPagesDeleted(const CBatchPagesArray& pages) override;
    void NotifyBatchPagesAdded(const CBatchPagesArray& pages) override;
    void NotifyBatchPagesChanged(const CBatchPagesArray& pages) override;

    // --- the views' notifications ---
    void NotifyImageOnDestroy(IImageViewBase*) override {}
    void NotifyImageAfterClick(IBoxImageView* view, const PObj::CPoint& point) override;
    void NotifyImageAfterDblClick(IBoxImageView* view, const PObj::CPoint& point, const IBlock* block) override;
    void NotifyImageOnActivateBlock(IBoxImageView* view, const IBlock* block, const ITableCell* cell) override;
    void NotifyImageOnBlocksChanged(IBoxImageView*) override { blocksChanged = true; }
    void NotifyImageOnActiveBlockChanged(IBoxImageView* view, const IBlock* block) override;
    void NotifyImageChanged() { imageChanged = true; }
    // Keeps the overview's zoom frame on the zoom view's visible part.
    void NotifyImageVisibleRectChanged(const PObj::CRect& rect);

    // --- the editor's notifications ---
    // The zoom view shows the editor's letter; it scrolls only when not already following a view.
    void NotifyEditorLetterRectChanged(WEMU::CFrameWindow* window, const PObj::CRect& letter, const PObj::CRect& context) override;
    void NotifyEditorRangeUpdated(WEMU::CFrameWindow*) override {}
    void NotifyEditorCurrentParamsChanged() override { editorParamsChanged = true; }
    // A block activated in the editor is selected in the overview.
    void NotifyEditorBlockChanged(WEMU::CFrameWindow* window, const IBlock* block, const ITableCell* cell) override;
    bool AreEditorParamsChanged() const { return editorParamsChanged; }

    // The steps taken, most recent last ("attach overview", "error zoom", "detach editor", ...); only
    // the recent ones are kept.
    const std::vector<std::string>& GetTrace() const { return trace; }
    void ClearTrace() { trace.clear(); }

private:
    void adviseBatchPages(IBatchPage* page);
    void unadviseBatchPages();
    void attachOverView();
    void attachZoomView();
    void attachEditImageView();
    void attachEditor();
    void detachViews();
    void traceStep(const char* step);

    // Hands the mediator every move of the zoom view (scrolled, zoomed, resized), which the overview's
    // zoom frame follows.
    class CZoomMoves : public IImageViewNotification {
    public:
        explicit CZoomMoves(CPageMediator* mediator) : mediator(mediator) {}
        void NotifyImageVisibleRectChanged(IImageView*, const PObj::CRect& visible) override
        {
            mediator->NotifyImageVisibleRectChanged(visible);
        }

    private:
        CPageMediator* mediator;
    };

    CZoomMoves zoomMoves{this};
    PObj::CPtr<IBatchPage> currentPage;
    PObj::CPtr<IBatchPage> errorPage;
    PObj::CPtr<INotifySource<IBatchPagesNotification>> pagesSource;
    PObj::CUnicodeString errorText;
    CRedactionSynchronizer synchronizer;
    // The views follow the pages only while advised: a view closed keeps no page.
    bool overViewAdvised = false;
    bool zoomAdvised = false;
    bool editViewAdvised = false;
    // The editor the mediator listens to (the host's, while advised).
    PObj::CPtr<IEditorView> advisedEditor;
    int zoomFollowLock = 0;
    int activeBlockLock = 0;
    int blockActivationLock = 0;
    bool imageChanged = false;
    bool blocksChanged = false;
    bool editorParamsChanged = false;
    bool outOfDateBlocks = false;
    int resets = 0;
    std::vector<std::string> trace;
};
