/*
 * Hosts the text editor inside a layout window, sizes it to a Cocoa view or to the window itself,
 * and answers the editor's callbacks. Following a view installs frame observers that refit the
 * editor whenever the frame changes. Scrolling past a page's edge just records the wanted page and
 * where the caret should land; the idle update opens that page later. Create must run before the
 * editor is used, and Destroy unhooks the callback and the observers before it deletes the editor.
 */
#include "VQAppCore/EditorViewLayoutWindow.h"

#include "Cocoa/NSNotification.h"
#include "Cocoa/NSScrollView.h"
#include "Engine/Batch.h"
#include "PObj/Base.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/PageSwitcher.h"
#include "VQAppCore/RedactionSynchronizer.h"

CEditorViewLayoutWindow::CEditorViewLayoutWindow() = default;

CEditorViewLayoutWindow::~CEditorViewLayoutWindow()
{
    // The observer blocks capture this object, so they have to be removed before it is gone.
    FollowArea(nullptr);
}

void CEditorViewLayoutWindow::Create(WEMU::CWindow*)
{
    createLayout();
    if (!routingChild)
        POBJ_INTERNAL_ERROR();
}

void CEditorViewLayoutWindow::createLayout()
{
    host.Create(this);
    // Both the editor and its window must exist before the callback is set and the routing child
    // is taken.
    if (!host.GetEditor() || !host.GetEditorWindow())
        POBJ_INTERNAL_ERROR();
    host.GetEditor()->SetHelperCallback(this);
    routingChild = host.GetEditorWindow();
}

void CEditorViewLayoutWindow::Destroy()
{
    FollowArea(nullptr);
    // Without an editor there is nothing to unhook, so a repeated call ends here.
    if (!host.GetEditor())
        return;
    // The callback is cleared while the editor still exists; host.Delete() is what removes it.
    host.GetEditor()->SetHelperCallback(nullptr);
    routingChild = nullptr;
    host.Delete();
}

void CEditorViewLayoutWindow::FitEditor(CGSize size)
{
    WEMU::CFrameWindow* editorWindow = host.GetEditorWindow();
    if (!editorWindow)
        return;
    editorWindow->SetCGClientSize(size);
    // The size handler is called directly with whole numbers, so fractions are cut off: a width of
    // 300.7 arrives as 300.
    editorWindow->OnSize(0, static_cast<int>(size.width), static_cast<int>(size.height));
}

void CEditorViewLayoutWindow::fitToArea()
{
    if (!area)
        return;
    NSScrollView* scroll = dynamic_cast<NSScrollView*>(area);
    FitEditor(scroll ? scroll->contentView()->frame().size : area->frame().size);
}

void CEditorViewLayoutWindow::FollowArea(NSView* view)
{
    // Old observers go first, so following another view, or the same one again, leaves no earlier
    // subscription behind.
    for (NSObject** observer : {&areaObserver, &contentObserver})
        if (*observer) {
            NSNotificationCenter::defaultCenter()->removeObserver(*observer);
            *observer = nullptr;
        }
    area = view;
    if (!area)
        return;
    areaObserver = NSNotificationCenter::defaultCenter()->addObserverForName(NSViewFrameDidChangeNotification, area,
                                                                             [this](NSNotification*) { fitToArea(); });
    // The editor fits the clip view, which a scroller that comes or goes narrows or widens while the
    // scroll view keeps its frame.
    if (NSScrollView* scroll = dynamic_cast<NSScrollView*>(area))
        contentObserver = NSNotificationCenter::defaultCenter()->addObserverForName(
            NSViewFrameDidChangeNotification, scroll->contentView(), [this](NSNotification*) { fitToArea(); });
    // The observers report later changes, so the present size has to be applied here.
    fitToArea();
}

// While a view is followed, its frame rules and this size is ignored; empty sizes are ignored in
// both cases.
void CEditorViewLayoutWindow::OnSize(UINT, int cx, int cy)
{
    // The editor's window fills the layout window.
    if (!area && cx > 0 && cy > 0)
        FitEditor(CGSizeMake(cx, cy));
}

// --- moving between pages -----------------------------------------------------------------------------

void CEditorViewLayoutWindow::pageUp()
{
    // Page numbers start at 0, so a current page below 1 has no predecessor. The caret goes to the
    // bottom, where reading upwards continues.
    const int current = GetPacketPageSwitcher()->GetCurrentPage();
    if (current < 1)
        return;
    pendingPage = current - 1;
    caretToTop = false;
}

void CEditorViewLayoutWindow::pageDown()
{
    IPageSwitcher* switcher = GetPacketPageSwitcher();
    const int next = switcher->GetCurrentPage() + 1;
    // With 5 pages and page 4 current, next is 5 and no request is made.
    if (next < switcher->GetPagesCount()) {
        pendingPage = next;
        caretToTop = true;
    }
}

void CEditorViewLayoutWindow::OnIdleUpdate()
{
    // A request stays pending until the editor's window has its native view.
    if (!routingChild || !routingChild->GetNSView())
        return;
    IPageSwitcher* switcher = GetPacketPageSwitcher();
    // -1 means no request; asking for the page that is already current is dropped the same way.
    if (pendingPage == -1 || pendingPage == switcher->GetCurrentPage()) {
        pendingPage = -1;
        return;
    }
    const int page = pendingPage;
    // Cleared before the page is opened, so a failure or another idle call during opening does not
    // repeat the request.
    pendingPage = -1;
    // Checked again here because the number of pages may have changed since the request was made.
    if (page < 0 || page >= switcher->GetPagesCount())
        POBJ_INTERNAL_ERROR();
    switcher->OpenPage(page);
    if (IEditorView* editor = host.GetEditor()) {
        if (caretToTop)
            editor->TryScrollAndPlaceCursorTopLeft();
        else
            editor->TryScrollAndPlaceCursorBottomLeft();
    }
}

void CEditorViewLayoutWindow::DoInterpageScrolling(unsigned int, int amount)
{
    // A negative amount goes to the previous page; zero counts as moving forward.
    if (amount < 0)
        pageUp();
    else
        pageDown();
}

// --- the editor's other callbacks -------------------------------------------------------------------------

void CEditorViewLayoutWindow::DoZoomIn()
{
    if (!host.GetEditor())
        POBJ_INTERNAL_ERROR();
    // The new scale goes to the shared settings, not to the editor directly, as in the zoom
    // commands of CEditorCmdTarget.
    CShellEditorView::GetEditorSettings()->SetScale(host.GetEditorScaleExpert()->ZoomIn(2).Ptr());
}

void CEditorViewLayoutWindow::DoZoomOut()
{
    if (!host.GetEditor())
        POBJ_INTERNAL_ERROR();
    CShellEditorView::GetEditorSettings()->SetScale(host.GetEditorScaleExpert()->ZoomOut(2).Ptr());
}

void CEditorViewLayoutWindow::PaintImageRegion(const Image::IRegion* region, unsigned int color)
{
    IBatchPage* page = GetPacketDoc()->GetCurrentOpenedPage();
    if (!page)
        POBJ_INTERNAL_ERROR();
    page->PaintRegion(region, color);
}

void CEditorViewLayoutWindow::ExitRedactionMode()
{
    // The editor leaves its redaction mode, then the block views get their tool back.
    if (CRedactionSynchronizer::IsInEditorRedactionMode())
        CShellEditorView::GetEditorSettings()->ReverseRedactionMode();
    CRedactionSynchronizer::ReverseEditorRedactionMode();
}
