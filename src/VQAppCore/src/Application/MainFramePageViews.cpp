// The main frame's page views: their command targets and layout windows, the document's page
// mediator advised on them, and their native views given to the main window's view controllers.
#include "PObj/Base.h"
#include "Cocoa/NSScrollView.h"
#include "PelmUI/ImageViewSettings.h"
#include "PelmUI/ModifyImageView.h"
#include "PelmUI/OverViewInterfaces.h"
#include "VQAppCore/BlockEditorViewControllerDelegate.h"
#include "VQAppCore/EditorViewLayoutWindow.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/OverViewCmdTargets.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/PacketViewCmdTarget.h"
#include "VQAppCore/PelmApp.h"
#include "VQAppCore/ShellSettings.h"
#include "VQAppCore/UIController.h"
#include "VQAppCore/VQDocument.h"
#include "VQAppCore/ViewLayoutWindows.h"
#include "VQAppCore/ViewObjects.h"

namespace {

// A process that has no application object at all counts as having a UI: HasPelmApp() is false, so
// the result is false and WithoutUI() is never asked.
bool withoutUI()
{
    return HasPelmApp() && GetPelmApp()->WithoutUI();
}

// A null receiver and one that does not answer the selector both give an empty reference, so
// callers test the result and need no check of their own before asking.
NSRef<NSObject> ask(NSObject* receiver, SEL selector)
{
    if (!receiver || !receiver->respondsToSelector(selector))
        return NSRef<NSObject>();
    return receiver->performSelector(selector);
}

// The main window controller's view controllers, by their message.
NSRef<NSObject> viewController(SEL selector)
{
    // Without a UI controller, ask() is given a null receiver and the caller gets an empty
    // reference. The NSRef holds the controller while its window controller is being asked.
    NSRef<IUIController> controller = CGlobalInstances::globalInstances()->uiController();
    return ask(controller ? controller->mainWindowController().get() : nullptr, selector);
}

// There is no cast here: it compiles only where the result of GetNSView() converts to T* by
// itself. A null window gives a null view.
template <typename T>
T* viewOf(WEMU::CWindow* window)
{
    return window ? window->GetNSView() : nullptr;
}

}  // namespace

// Unlike the getters below, this one does not test its target, so packetViewTarget must be set
// before anything here asks for the document delegate.
CPacketWrapper* CMainFrame::GetBatchView() const
{
    return packetViewTarget->PacketView();
}

// The target is null until createPageViews() has made it, and HasOverView() is asked before the
// view itself is fetched. Callers must expect null from both causes.
IOverView* CMainFrame::GetOverViewInterface() const
{
    return overTarget && overTarget->HasOverView() ? overTarget->OverView() : nullptr;
}

IOverViewBase* CMainFrame::GetOverView() const
{
    return overTarget && overTarget->HasOverView() ? overTarget->OverViewBase() : nullptr;
}

IZoomView* CMainFrame::GetZoomViewInterface() const
{
    return zoomTarget && zoomTarget->HasZoomView() ? zoomTarget->ZoomView() : nullptr;
}

IOverViewBase* CMainFrame::GetZoomView() const
{
    return zoomTarget && zoomTarget->HasZoomView() ? zoomTarget->OverViewBase() : nullptr;
}

// This getter does not ask withoutUI(), while the box image view getter below does. In a run
// without UI the two can therefore answer differently for the same target.
IImageView* CMainFrame::GetOverImageView() const
{
    return overTarget && overTarget->HasImageView() ? overTarget->ImageView() : nullptr;
}

IBoxImageView* CMainFrame::GetOverBoxImageView() const
{
    if (withoutUI() || !overTarget || !overTarget->HasBoxImageView())
        return nullptr;
    return overTarget->BoxImageView();
}

IBoxImageView* CMainFrame::GetZoomBoxImageView() const
{
    if (withoutUI() || !zoomTarget || !zoomTarget->HasBoxImageView())
        return nullptr;
    return zoomTarget->BoxImageView();
}

IImageView* CMainFrame::GetZoomImageView() const
{
    if (withoutUI() || !zoomTarget || !zoomTarget->HasImageView())
        return nullptr;
    return zoomTarget->ImageView();
}

IImageView* CMainFrame::GetModifyView() const
{
    if (withoutUI() || !modifyTarget || !modifyTarget->HasImageView())
        return nullptr;
    return modifyTarget->ImageView();
}

// GetModifyView() contributes the test for a run without UI and for a missing image view, so the
// cast is reached only with a view in hand.
IModifyImageView* CMainFrame::GetModifyImageView() const
{
    if (!modifyTarget || !modifyTarget->HasModifyView() || !GetModifyView())
        return nullptr;
    return PObj::CheckCast<IModifyImageView>(GetModifyView());
}

// The result is the address of the object the editor window refers to, not a copy, so it must not
// be kept beyond editorWindow. It is null as long as the shell view has no editor, even if the
// window exists.
CShellEditorView* CMainFrame::GetShellEditorView()
{
    return editorWindow && editorWindow->ShellEditorView().GetEditor() ? &editorWindow->ShellEditorView() : nullptr;
}

const CShellEditorView* CMainFrame::GetShellEditorView() const
{
    return editorWindow && editorWindow->ShellEditorView().GetEditor() ? &editorWindow->ShellEditorView() : nullptr;
}

IEditorView* CMainFrame::GetEditorView() const
{
    return editorWindow ? editorWindow->ShellEditorView().GetEditor() : nullptr;
}

// GetWindow() is reached through IImageViewBase, hence the cast from the overview interface. The
// null test comes first, so a missing overview gives a null window.
WEMU::CWindow* CMainFrame::GetOverViewWindow() const
{
    IOverViewBase* over = GetOverView();
    return over ? PObj::CheckCast<IImageViewBase>(over)->GetWindow() : nullptr;
}

WEMU::CWindow* CMainFrame::GetZoomViewWindow() const
{
    IOverViewBase* zoom = GetZoomView();
    return zoom ? PObj::CheckCast<IImageViewBase>(zoom)->GetWindow() : nullptr;
}

WEMU::CWindow* CMainFrame::GetModifyImageViewWindow() const
{
    if (withoutUI() || !modifyWindow)
        return nullptr;
    return modifyWindow->GetViewWindow();
}

// Runs once per frame, since OpenPageViews() calls it only while overTarget is null. The getters
// are used here without null tests: that relies on OpenPageViews() having ruled out a run without
// UI, and on each Create() call coming before the getter that needs its view.
void CMainFrame::createPageViews()
{
    CShellSettings* settings = GetShellSettings();
    overTarget = std::make_unique<COverViewCmdTarget>(settings);
    overWindow = std::make_unique<CViewLayoutWindow>();
    zoomTarget = std::make_unique<CZoomViewCmdTarget>(settings);
    zoomWindow = std::make_unique<CZoomViewLayoutWindow>();
    modifyTarget = std::make_unique<CModifyViewCmdTarget>();
    modifyWindow = std::make_unique<CEditViewLayoutWindow>();

    overWindow->Create(overTarget.get());
    overWindow->GetViewWindow()->SetViewName(L"Blocks editor");
    GetOverViewInterface()->SetSettings(settings->OverViewSettings);

    zoomWindow->Create(zoomTarget.get());
    zoomWindow->GetViewWindow()->SetViewName(L"Zoom editor");
    zoomWindow->GetViewWindow()->EnableWindow(false);
    GetZoomViewInterface()->SetSettings(settings->ZoomViewSettings);

    modifyWindow->Create(modifyTarget.get());
    modifyWindow->GetViewWindow()->SetViewName(L"Image editor");
    GetOverBoxImageView()->SetBoxImageViewSettings(settings->BoxImageViewSettings);

    zoomWindow->GetViewWindow()->EnableWindow(false);

    editorWindow = std::make_unique<CEditorViewLayoutWindow>();
    editorWindow->Create(nullptr);
    editorWindow->GetRoutingChild()->SetViewName(L"Text editor");

    // The overview and the image editor share one cache of the page's bitmap. Each keeps its own
    // zoom: the cache carries the other view's scale, which would leave the overview at the image
    // editor's percentage instead of the whole page of the settings.
    if (IImageView* modify = GetModifyView())
        if (PObj::CPtr<const PObj::IObject> bitmaps = modify->GetBitmapDataObject()) {
            IImageView* over = GetOverImageView();
            // Both scales are rebuilt from type and value before either view gets the shared
            // bitmap. If the overview stands at 40 and the image editor at 100, those two values
            // are recorded here and put back after the exchange. Reading them after
            // SetBitmapDataObject() could pick up the other view's scale.
            const PObj::CPtr<IScale> overScale = CreateScale(over->GetScale()->GetType(), over->GetScale()->GetValue());
            const PObj::CPtr<IScale> modifyScale =
                CreateScale(modify->GetScale()->GetType(), modify->GetScale()->GetValue());
            over->SetBitmapDataObject(bitmaps);
            // The image editor gets the object read back from the overview, not the local one, so
            // both end up with what the overview reports as its bitmap data.
            modify->SetBitmapDataObject(over->GetBitmapDataObject());
            over->SetScale(overScale);
            modify->SetScale(modifyScale);
        }
}

// Advising and unadvising fetch the views through the same getters, so both calls name the same
// objects as long as the views live on between opening and closing. The document must still exist
// when the views are unadvised.
void CMainFrame::advisePageViews(bool on)
{
    CPageMediator* mediator = GetPacketDoc()->GetPageMediator();
    if (on) {
        mediator->AdvisePageViews(GetOverView(), GetShellEditorView());
        mediator->AdviseZoom(GetZoomView());
        mediator->AdviseEditImageView(GetModifyImageView());
    } else {
        mediator->UnadvisePageViews(GetOverView(), GetShellEditorView());
        mediator->UnadviseZoom(GetZoomView());
        mediator->UnadviseEditImageView(GetModifyImageView());
    }
}

void CMainFrame::OpenPageViews(int viewMode)
{
    traceLine("OpenPageViews " + std::to_string(viewMode));
    // The views need the application's settings and a document.
    if (withoutUI() || !HasPacketDoc() || !HasPelmApp() || !GetPelmApp()->HasShellSettings())
        return;
    NSAutoreleasePool pool;
    // Creation and attachment are separate stages. The targets and windows are made on the first
    // opening and reused later, while viewsAttached tells whether they are connected at the
    // moment. A second call without a close between them stops at that flag.
    if (!overTarget)
        createPageViews();
    if (viewsAttached)
        return;
    NSObject* document = GetBatchView()->GetDocumentDelegate();
    // A missing delegate, or one of another class, gives null here. The steps that need the
    // document are then skipped, and the controllers still get their views.
    VQDocument* cocoaDocument = dynamic_cast<VQDocument*>(document);
    NSRef<NSObject> blocksController = viewController("blocksEditorViewController");
    NSRef<NSObject> zoomController = viewController("zoomViewController");
    NSRef<NSObject> imageController = viewController("imageEditorViewController");
    NSRef<NSObject> textController = viewController("textEditorViewController");

    // The delegates go to the controllers the main window has (none while it does not exist).
    if (blocksController)
        overTarget->CocoaCmdDelegateWrapper()->AttachToController(blocksController.get());
    if (cocoaDocument)
        cocoaDocument->attachOverView(overWindow->GetOverView());
    SendIfAnswered(blocksController.get(), "setEditorView:", viewOf<CView>(overWindow->GetViewWindow()));
    // The document's overView() is read only after attachOverView() has handed it the new
    // overview, so this line must stay below that call.
    overWindow->GetViewWindow()->AttachToController(cocoaDocument ? cocoaDocument->overView() : nullptr);
    SendIfAnswered(zoomController.get(), "setZoomView:", viewOf<CView>(zoomWindow->GetViewWindow()));
    if (imageController)
        modifyTarget->CocoaCmdDelegateWrapper()->AttachToController(imageController.get());
    if (cocoaDocument)
        cocoaDocument->attachZoomView(zoomWindow->GetZoomView());
    SendIfAnswered(imageController.get(), "setEditorView:", viewOf<CView>(modifyWindow->GetViewWindow()));
    if (cocoaDocument)
        cocoaDocument->attachModifyView(modifyWindow->GetModifyImageView());
    // The editor's window fills the area its controller gives it.
    CView* editorView = viewOf<CView>(editorWindow->GetRoutingChild());
    SendIfAnswered(textController.get(), "setEditorView:", editorView);
    if (NSScrollView* area = editorWindow->GetRoutingChild()->GetScrollView())
        editorWindow->FollowArea(area);
    // Every attachment advises the mediator again: a document closed and opened again keeps its
    // views following each other. The views take their page once they stand in the window's panes,
    // at the size they show it.
    advisePageViews(true);
    // Set last, so that an exception in an earlier step leaves the flag false and the next opening
    // goes through the attachment again.
    viewsAttached = true;
}

void CMainFrame::ClosePageViews()
{
    traceLine("ClosePageViews");
    // A close without an opening, or a second close, does nothing, which keeps each unadvise
    // paired with an earlier advise.
    if (!viewsAttached)
        return;
    NSAutoreleasePool pool;
    // The mediator lets go of the views first, while they are still connected to the document and
    // the controllers. This mirrors the opening, where advising comes last.
    advisePageViews(false);
    VQDocument* cocoaDocument = dynamic_cast<VQDocument*>(GetBatchView()->GetDocumentDelegate());
    SendIfAnswered(viewController("blocksEditorViewController").get(), "setEditorView:", nullptr);
    if (cocoaDocument)
        cocoaDocument->attachOverView(nullptr);
    overWindow->GetViewWindow()->AttachToController(nullptr);
    SendIfAnswered(viewController("zoomViewController").get(), "setZoomView:", nullptr);
    if (cocoaDocument)
        cocoaDocument->attachZoomView(nullptr);
    SendIfAnswered(viewController("imageEditorViewController").get(), "setEditorView:", nullptr);
    if (cocoaDocument)
        cocoaDocument->attachModifyView(nullptr);
    SendIfAnswered(viewController("textEditorViewController").get(), "setEditorView:", nullptr);
    editorWindow->FollowArea(nullptr);
    // Only the connection ends here. The targets and windows stay, so the next OpenPageViews()
    // skips createPageViews() and attaches the same views.
    viewsAttached = false;
}
