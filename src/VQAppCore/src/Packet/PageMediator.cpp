// The page mediator: attaches the document's opened page to the page views and follows them.
#include "VQAppCore/PageMediator.h"

#include "Cocoa/NSObject.h"
#include "Engine/BinaryAttributes.h"
#include "Engine/Layout.h"
#include "Engine/Text.h"
#include "PObj/Base.h"
#include "PelmUI/ModifyImageView.h"
#include "PelmUI/OverViewInterfaces.h"
#include "VQAppCore/BatchTextIterators.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/PelmApp.h"
#include "VQAppCore/ShellEditorView.h"
#include "VQAppCore/ShellSettings.h"

namespace {

// Connects one opened page, or an error text in place of a page, to the overview, the zoom view,
// the image edit view and the text editor, and passes notifications between them. AttachPage and
// AttachErrorPage store the page state first; the attach methods then read it and fill the views
// that are advised and present in the main frame. A view advised later is filled from the same
// state, so a page or an error text has to be set before. DetachPage clears the state and empties
// the views, which must happen before the next page because the attach methods insist on an empty
// view.
template <typename I>
INotifySource<I>* sourceOf(PObj::IObject* object)
{
    return PObj::CheckCast<INotifySource<I>>(object);
}

// Runs the page path of a view; an exception of the engine or the view becomes the view's text.
template <typename F>
void guarded(PObj::CUnicodeString& text, F&& attach)
{
    // A text already set means an error is to be shown, so the attach step is skipped and the
    // caller goes straight to its error branch.
    if (!text.IsEmpty())
        return;
    try {
        attach();
    } catch (PObj::CInternalError*) {
        // Handlers are tried in order, so this one stands ahead of the general one: a broken
        // precondition travels on to the caller and is not shown as page text.
        throw;
    } catch (PObj::CException* e) {
        // The message has to be taken before Delete, which ends the life of the exception object.
        text = e->MessageText();
        e->Delete();
    }
}

}  // namespace

CPageMediator::~CPageMediator() = default;

// Keeps a bounded log of the attach and detach steps, oldest first.
void CPageMediator::traceStep(const char* step)
{
    constexpr size_t kept = 400;
    // At 400 entries the oldest 200 are dropped in one go, so the list continues with 201 after
    // the append and never grows past 400. Cutting by halves avoids shifting the whole list on
    // each later step.
    if (trace.size() >= kept)
        trace.erase(trace.begin(), trace.begin() + kept / 2);
    trace.emplace_back(step);
}

// --- views ------------------------------------------------------------------------------------------

void CPageMediator::AdvisePageViews(IOverViewBase* overView, CShellEditorView* editorHost)
{
    if (!overView)
        POBJ_INTERNAL_ERROR();
    // The overview is filled through the main frame, not through this argument, so the frame must
    // already return its overview when this is called.
    sourceOf<IBoxImageViewNotification>(overView)->Advise(this, 0);
    overViewAdvised = true;
    attachOverView();
    // The text editor follows the pages too, where the frame hosts one.
    if (IEditorView* editor = editorHost ? editorHost->GetEditor() : nullptr) {
        // One editor at a time: the earlier one has to be released through UnadvisePageViews
        // before another can be followed.
        if (advisedEditor)
            POBJ_INTERNAL_ERROR();
        sourceOf<IEditorViewNotification>(editor)->Advise(this, 1);
        advisedEditor = editor;
        // Unlike the overview, the editor may be advised while no page is attached; it then stays
        // empty until AttachPage or AttachErrorPage reaches attachEditor.
        if (GetCurrentOpenedPage() || IsErrorPage())
            attachEditor();
    }
}

void CPageMediator::UnadvisePageViews(IOverViewBase* overView, CShellEditorView*)
{
    if (!overView)
        POBJ_INTERNAL_ERROR();
    sourceOf<IBoxImageViewNotification>(overView)->Unadvise(this);
    overViewAdvised = false;
    if (advisedEditor) {
        // The local pointer holds the editor while the member is cleared ahead of the calls below,
        // so code reached from them already finds no advised editor.
        PObj::CPtr<IEditorView> editor = advisedEditor;
        advisedEditor.Release();
        sourceOf<IEditorViewNotification>(editor.Ptr())->Unadvise(this);
        if (editor->HasPageData())
            editor->ReleasePageData();
    }
    if (CMainFrame* frame = GetMainFrame())
        if (IOverViewBase* over = frame->GetOverView())
            over->ReleasePageLayout();
    // The shared layout sync is cleaned last, after the overview has let go of the layout it was
    // given together with this sync.
    synchronizer.GetLayoutSync()->Clean();
}

void CPageMediator::AdviseZoom(IOverViewBase* zoomView)
{
    if (!zoomView)
        POBJ_INTERNAL_ERROR();
    sourceOf<IBoxImageViewNotification>(zoomView)->Advise(this, 0);
    sourceOf<IImageViewBaseNotification>(zoomView)->Advise(this, 0);
    // Moves of the zoom image go to the separate listener zoomMoves, so three subscriptions are
    // made here and UnadviseZoom has to take back the same three.
    sourceOf<IImageViewNotification>(zoomView)->Advise(&zoomMoves, 0);
    zoomAdvised = true;
    attachZoomView();
}

void CPageMediator::UnadviseZoom(IOverViewBase* zoomView)
{
    if (!zoomView)
        POBJ_INTERNAL_ERROR();
    sourceOf<IBoxImageViewNotification>(zoomView)->Unadvise(this);
    sourceOf<IImageViewBaseNotification>(zoomView)->Unadvise(this);
    sourceOf<IImageViewNotification>(zoomView)->Unadvise(&zoomMoves);
    zoomAdvised = false;
    if (CMainFrame* frame = GetMainFrame())
        if (IOverViewBase* zoom = frame->GetZoomView())
            zoom->ReleasePageLayout();
}

void CPageMediator::AdviseEditImageView(IModifyImageView* view)
{
    if (!view)
        POBJ_INTERNAL_ERROR();
    sourceOf<IImageViewBaseNotification>(view)->Advise(this, 0);
    attachEditImageView();
    editViewAdvised = true;
}

void CPageMediator::UnadviseEditImageView(IModifyImageView* view)
{
    if (!view)
        POBJ_INTERNAL_ERROR();
    sourceOf<IImageViewBaseNotification>(view)->Unadvise(this);
    // The image is taken from the view the frame holds now, which may be none while the frame is
    // being taken down; the subscription is ended on the argument in either case.
    if (CMainFrame* frame = GetMainFrame())
        if (IModifyImageView* modify = frame->GetModifyImageView())
            PObj::CheckCast<IChangingImageView>(modify)->SetImageDocument(nullptr);
    editViewAdvised = false;
}

// --- attaching the views ------------------------------------------------------------------------------

void CPageMediator::attachOverView()
{
    CMainFrame* frame = GetMainFrame();
    IOverViewBase* over = frame ? frame->GetOverView() : nullptr;
    // Filling a view twice is refused: whoever changes the page must empty the overview first, as
    // detachViews does.
    if (!over || over->HasAnyPageLayout())
        POBJ_INTERNAL_ERROR();
    // Works on a copy of errorText, so an exception raised by this view marks this view alone and
    // the other views still try to show the page.
    PObj::CUnicodeString text = errorText;
    guarded(text, [&] {
        // Reached only with an empty error text; with no page either, there is nothing to show and
        // the call came too early.
        if (!currentPage)
            POBJ_INTERNAL_ERROR();
        over->SetPageLayout(currentPage, synchronizer.GetLayoutSync());
        frame->GetBatchView()->UpdateHilightedPage();
    });
    // Handles both sources of a text alike: the page's own error, for which the layout was never
    // tried, and a message caught while setting the layout.
    if (!text.IsEmpty())
        over->SetErrorLayout(text);
    traceStep(text.IsEmpty() ? "attach overview" : "error overview");
}

void CPageMediator::attachZoomView()
{
    CMainFrame* frame = GetMainFrame();
    IOverViewBase* zoom = frame ? frame->GetZoomView() : nullptr;
    // The same rule as for the overview: a frame with an empty zoom view is required.
    if (!zoom || zoom->HasAnyPageLayout())
        POBJ_INTERNAL_ERROR();
    PObj::CUnicodeString text = errorText;
    guarded(text, [&] {
        if (!currentPage)
            POBJ_INTERNAL_ERROR();
        // Gets the same sync object as the overview, which is what ties the two block views
        // together.
        zoom->SetPageLayout(currentPage, synchronizer.GetLayoutSync());
    });
    if (!text.IsEmpty())
        zoom->SetErrorLayout(text);
    traceStep(text.IsEmpty() ? "attach zoom" : "error zoom");
}

void CPageMediator::attachEditImageView()
{
    CMainFrame* frame = GetMainFrame();
    IModifyImageView* modify = frame ? frame->GetModifyImageView() : nullptr;
    IChangingImageView* view = modify ? PObj::CheckCast<IChangingImageView>(modify) : nullptr;
    if (!view || view->HasImageDocument())
        POBJ_INTERNAL_ERROR();
    PObj::CUnicodeString text = errorText;
    guarded(text, [&] {
        if (!currentPage)
            POBJ_INTERNAL_ERROR();
        view->SetImageDocument(currentPage->GetImage());
    });
    if (!text.IsEmpty()) {
        view->SetErrorText(text);
        // With no usable image the edit pane has nothing to work on, so it is hidden along with
        // showing the text.
        frame->HideImageEditPane();
    }
    traceStep(text.IsEmpty() ? "attach image" : "error image");
}

void CPageMediator::attachEditor()
{
    // The editor follows the page only where the main frame hosts one and the mediator listens to it.
    CMainFrame* frame = GetMainFrame();
    CShellEditorView* host = frame ? frame->GetShellEditorView() : nullptr;
    // A frame without a text editor is a normal case here, so the method leaves quietly, while the
    // other attach methods treat an absent view as an error.
    if (!host || !advisedEditor)
        return;
    IEditorView* editor = host->GetEditor();
    if (!editor || editor->HasPageData())
        POBJ_INTERNAL_ERROR();
    PObj::CUnicodeString text = errorText;
    guarded(text, [&] {
        if (!currentPage)
            POBJ_INTERNAL_ERROR();
        // The recognise mode is set from the page before the data goes in; if a later call in this
        // block fails, it is taken back below with a null page.
        host->UpdateRecognizeMode(currentPage.Ptr());
        // A page may have no batch; the editor then gets a null recogniser.
        IBatch* batch = currentPage->GetBatch();
        editor->SetPageData(currentPage->GetLayout(), currentPage->GetTextStorage(), currentPage->GetPageStructure(),
                            currentPage->GetImage(), nullptr, -1, batch ? batch->GetCharRecognizer() : nullptr);
    });
    if (!text.IsEmpty())
        host->UpdateRecognizeMode(nullptr);
    // Called on success too, where the empty text clears an error left by an earlier page.
    editor->SetPageError(text);
    editor->ScrollToPageTopLeft();
    traceStep(text.IsEmpty() ? "attach editor" : "error editor");
}

// Empties each view that is both advised and still held by the frame; the others are passed over.
// A view left filled here would make the next attach of that view fail its check.
void CPageMediator::detachViews()
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    if (IOverViewBase* zoom = zoomAdvised ? frame->GetZoomView() : nullptr) {
        zoom->ReleasePageLayout();
        traceStep("detach zoom");
    }
    if (IOverViewBase* over = overViewAdvised ? frame->GetOverView() : nullptr) {
        over->ReleasePageLayout();
        traceStep("detach overview");
    }
    if (IModifyImageView* modify = editViewAdvised ? frame->GetModifyImageView() : nullptr) {
        PObj::CheckCast<IChangingImageView>(modify)->SetImageDocument(nullptr);
        traceStep("detach image");
    }
    CShellEditorView* host = advisedEditor ? frame->GetShellEditorView() : nullptr;
    IEditorView* editor = host ? host->GetEditor() : nullptr;
    // The editor may be advised yet empty, so its data is released only when there is some.
    if (editor && editor->HasPageData()) {
        editor->ReleasePageData();
        traceStep("detach editor");
    }
}

// --- the page -------------------------------------------------------------------------------------------

void CPageMediator::adviseBatchPages(IBatchPage* page)
{
    // One page list is followed at a time. A second Advise without unadviseBatchPages would lose
    // track of the first source.
    if (pagesSource)
        POBJ_INTERNAL_ERROR();
    IBatch* batch = page->GetBatch();
    if (!batch)
        POBJ_INTERNAL_ERROR();
    PObj::CPtr<INotifySource<IBatchPagesNotification>> source =
        sourceOf<IBatchPagesNotification>(batch->GetPages());
    source->Advise(this, 0);
    // Remembered only after Advise has returned, so a stored source is one that was really
    // subscribed to.
    pagesSource = source;
}

void CPageMediator::unadviseBatchPages()
{
    // Nothing to undo is a normal case: an error page that was already deleted is attached without
    // following a page list.
    if (!pagesSource)
        return;
    PObj::CPtr<INotifySource<IBatchPagesNotification>> source = pagesSource;
    pagesSource.Release();
    source->Unadvise(this);
}

void CPageMediator::AttachPage(IBatchPage* page)
{
    NSAutoreleasePool pool;
    // Pages are not replaced in place; DetachPage comes first, then the new page.
    if (GetCurrentOpenedPage())
        POBJ_INTERNAL_ERROR();
    if (!page || !page->IsOpened())
        POBJ_INTERNAL_ERROR();
    // Stored before anything else, since the attach methods below take the page from this field
    // and not from a parameter.
    currentPage = page;
    adviseBatchPages(page);
    CMainFrame* frame = GetMainFrame();
    if (frame)
        frame->GetBatchView()->SetHilightedPage(page);
    if (frame && overViewAdvised && frame->GetOverView())
        attachOverView();
    if (frame && editViewAdvised && frame->GetModifyImageView()) {
        attachEditImageView();
        // Comes after the image has been attached, so the pane is updated against the new page's
        // image.
        frame->UpdateImageEditPaneOnPageChange();
    }
    if (frame && zoomAdvised && frame->GetZoomView())
        attachZoomView();
    attachEditor();
    CRedactionSynchronizer::ResetRedactionIfDisabled();
    if (frame)
        frame->UpdateTitle();
}

// Shows a text in all advised views instead of a page. The text must not be empty: with no current
// page either, the attach methods would raise an internal error.
void CPageMediator::AttachErrorPage(IBatchPage* page, const PObj::CUnicodeString& text)
{
    NSAutoreleasePool pool;
    if (GetCurrentOpenedPage())
        POBJ_INTERNAL_ERROR();
    if (!page)
        POBJ_INTERNAL_ERROR();
    // A deleted page is neither kept nor followed; only its text is shown, errorPage stays null,
    // and null is what the batch view gets to highlight.
    if (!page->IsDeleted()) {
        adviseBatchPages(page);
        errorPage = page;
    }
    errorText = text;
    CMainFrame* frame = GetMainFrame();
    if (frame && overViewAdvised && frame->GetOverView())
        attachOverView();
    if (frame && editViewAdvised && frame->GetModifyImageView())
        attachEditImageView();
    if (frame && zoomAdvised && frame->GetZoomView())
        attachZoomView();
    attachEditor();
    if (frame) {
        frame->GetBatchView()->SetHilightedPage(errorPage);
        frame->UpdateTitle();
    }
}

void CPageMediator::DetachPage()
{
    NSAutoreleasePool pool;
    // Page state goes first and the page list is unadvised straight after, because
    // NotifyBatchPagesChanged raises an error when neither a page nor an error page is set. The
    // views are emptied only after that.
    outOfDateBlocks = false;
    currentPage.Release();
    errorPage.Release();
    errorText = PObj::CUnicodeString();
    unadviseBatchPages();
    CMainFrame* frame = GetMainFrame();
    if (frame)
        frame->GetBatchView()->SetHilightedPage(nullptr);
    detachViews();
    if (frame)
        frame->UpdateTitle();
}

void CPageMediator::ResetViewModificationFlags()
{
    // Clears the three change flags and counts the reset. outOfDateBlocks is not among them; it
    // lives until DetachPage.
    imageChanged = false;
    blocksChanged = false;
    editorParamsChanged = false;
    resets++;
}

// --- the batch's page list ---------------------------------------------------------------------------

void CPageMediator::NotifyBatchPagesDeleted(const CBatchPagesArray&)
{
    if (errorPage && errorPage->IsDeleted()) {
        // DetachPage releases errorPage, so this reference keeps the page for the call that
        // follows. That call finds it deleted and shows the deleted-page text without following
        // the list again.
        PObj::CPtr<IBatchPage> deleted = errorPage;
        DetachPage();
        PObj::CPtr<IBatchSupport> support = PObj::CreateObject<IBatchSupport>(L"Engine::IBatchSupport");
        AttachErrorPage(deleted, support->GetDeletedPageText());
    }
    if (HasBatch())
        if (CBatchTextIterators* iterators = GetPacketDoc()->GetTextIterators())
            iterators->OnPageDeleted();
    CMainFrame* frame = GetMainFrame();
    // With the last page gone the warnings panel is hidden; NotifyBatchPagesAdded brings it back
    // as the ShowWarnings setting says.
    if (frame && HasPacketDoc() && !GetPacketDoc()->HasPages())
        frame->ShowWarningsPanel(false);
}

void CPageMediator::NotifyBatchPagesAdded(const CBatchPagesArray&)
{
    CMainFrame* frame = GetMainFrame();
    if (frame && HasPelmApp() && GetPelmApp()->HasShellSettings())
        frame->ShowWarningsPanel(GetShellSettings()->ShowWarnings);
}

void CPageMediator::NotifyBatchPagesChanged(const CBatchPagesArray&)
{
    // An error page has no recognise mode to refresh. One attached as already deleted leaves this
    // field null, but then no page list is followed for it.
    if (errorPage)
        return;
    if (!currentPage)
        POBJ_INTERNAL_ERROR();
    CMainFrame* frame = GetMainFrame();
    if ((currentPage->GetStateFlags(2) & 2) && frame && frame->GetShellEditorView() &&
        GetCurrentOpenedPage() == currentPage.Ptr())
        frame->GetShellEditorView()->UpdateRecognizeMode(currentPage.Ptr());
}

// --- the block views -----------------------------------------------------------------------------------

void CPageMediator::NotifyImageAfterClick(IBoxImageView* view, const PObj::CPoint& point)
{
    CMainFrame* frame = GetMainFrame();
    IImageView* zoom = frame ? frame->GetZoomImageView() : nullptr;
    // A click inside the zoom view itself must not recentre it under the pointer.
    if (!zoom || view == frame->GetZoomBoxImageView())
        return;
    // The same lock guards NotifyEditorLetterRectChanged, so a click and a caret move that set
    // each other off do not both steer the zoom view.
    CLockCount lock(&zoomFollowLock);
    if (lock.IsLockedOwner())
        zoom->SetCenterPoint(point);
}

void CPageMediator::NotifyImageAfterDblClick(IBoxImageView*, const PObj::CPoint& point, const IBlock* block)
{
    CMainFrame* frame = GetMainFrame();
    if (!block || !frame || !frame->GetShellEditorView())
        return;
    // Not every block carries attributes, hence the cast and its null check; blocks without
    // attribute 2 do not open the text.
    const IBinaryAttributes* attributes = dynamic_cast<const IBinaryAttributes*>(block);
    if (!attributes || !attributes->HasAttribute(2))
        return;
    IEditorView* editor = frame->GetShellEditorView()->GetEditor();
    if (!editor || !editor->HasPageData())
        return;
    // The text view is brought up first, then the editor is placed on the clicked point.
    frame->ActivateTextView();
    editor->ActivateOn(point, block);
}

void CPageMediator::NotifyImageOnActivateBlock(IBoxImageView*, const IBlock* block, const ITableCell* cell)
{
    // Shared with NotifyEditorBlockChanged: activating a block in the editor can select it in the
    // image and the other way round, and the lock stops that circle after one step.
    CLockCount lock(&blockActivationLock);
    CMainFrame* frame = GetMainFrame();
    if (lock.IsLockedOwner() && frame && frame->GetShellEditorView() && block)
        frame->GetShellEditorView()->GetEditor()->ActivateBlock(block, cell);
}

void CPageMediator::NotifyEditorLetterRectChanged(WEMU::CFrameWindow*, const PObj::CRect& letter, const PObj::CRect& context)
{
    CMainFrame* frame = GetMainFrame();
    IZoomView* zoom = frame ? frame->GetZoomViewInterface() : nullptr;
    if (!zoom)
        return;
    CLockCount lock(&zoomFollowLock);
    // The symbol rectangle is passed on even when the lock is held elsewhere; the last argument
    // tells the zoom view which case it is.
    zoom->SetSymbolRect(letter, context, lock.IsLockedOwner());
}

void CPageMediator::NotifyEditorBlockChanged(WEMU::CFrameWindow*, const IBlock* block, const ITableCell* cell)
{
    CMainFrame* frame = GetMainFrame();
    IBoxImageView* over = frame ? frame->GetOverBoxImageView() : nullptr;
    if (!over || !block)
        return;
    CLockCount lock(&blockActivationLock);
    if (lock.IsLockedOwner())
        over->SetSelection(block, cell);
}

void CPageMediator::NotifyImageOnActiveBlockChanged(IBoxImageView*, const IBlock* block)
{
    if (!block)
        return;
    CLockCount lock(&activeBlockLock);
    if (lock.IsLockedOwner())
        outOfDateBlocks = true;
}

void CPageMediator::NotifyImageVisibleRectChanged(const PObj::CRect& visible)
{
    CMainFrame* frame = GetMainFrame();
    IImageView* zoom = frame ? frame->GetZoomImageView() : nullptr;
    WEMU::CWindow* window = frame ? frame->GetZoomViewWindow() : nullptr;
    if (!zoom || !window)
        return;
    // A hidden zoom window gives an empty rectangle, whatever was passed in. For a shown window an
    // empty argument means the zoom view is asked for its current one.
    PObj::CRect rect = visible;
    if (!window->IsWindowVisible())
        rect = PObj::CRect();
    else if (rect.IsRectEmpty())
        rect = zoom->GetVisibleImageRect();
    if (IOverView* over = frame->GetOverViewInterface()) {
        over->SetZoomFrame(rect);
        // The overview window is repainted at once only when ShowImageRect returns true.
        if (PObj::CheckCast<IImageView>(over)->ShowImageRect(rect))
            if (WEMU::CWindow* overWindow = frame->GetOverViewWindow())
                overWindow->UpdateWindow(true);
    }
}
