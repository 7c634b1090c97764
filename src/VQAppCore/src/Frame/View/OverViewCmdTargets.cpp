/*
 * Gives the over-view and the zoom view their command targets, on top of the box image view's
 * commands. The constructor takes a freshly created view object and advises for its notifications;
 * CreateView then sets the interface pointers level by level, applies the debug options and
 * connects the delegate. When the view announces its destruction, the layout is released, the
 * scale is saved to the shared CShellSettings and the pointers are cleared from derived class to
 * base.
 */
#include "VQAppCore/OverViewCmdTargets.h"

#include "PelmUI/ImageViewSettings.h"
#include "PelmUI/OverViewInterfaces.h"
#include "PelmUI/Scale.h"
#include "VQAppCore/DebugOptions.h"
#include "VQAppCore/ShellSettings.h"

const wchar_t* const OverViewClass = L"PelmUI.OverView";
const wchar_t* const ZoomViewClass = L"PelmUI.ZoomView";

namespace {

INotifySource<IImageViewBaseNotification>* baseSource(PObj::IObject* view)
{
    return PObj::CheckCast<INotifySource<IImageViewBaseNotification>>(view);
}

// Runs inside the initializer list, so a failed creation is caught before the constructor's body
// advises a null view.
PObj::IObject* checkedView(PObj::IObject* view)
{
    if (!view)
        POBJ_INTERNAL_ERROR();
    return view;
}

// The shell-UI debug attribute that shows the over-view's image in black and white.
const uint32_t MonochromeOverViewAttribute = 0x1000;

}  // namespace

// --- the common base ---

COverViewBaseCmdTarget::COverViewBaseCmdTarget(PObj::IObject* view, CShellSettings* settings)
    : createdView(checkedView(view)), settings(settings)
{
    if (!settings)
        POBJ_INTERNAL_ERROR();
    // Left until both checks have passed: if a constructor raises an error its destructor does not
    // run, and Unadvise would not be called.
    baseSource(createdView.Ptr())->Advise(this, 0);
}

COverViewBaseCmdTarget::~COverViewBaseCmdTarget()
{
    baseSource(createdView.Ptr())->Unadvise(this);
}

void COverViewBaseCmdTarget::CreateView()
{
    // Has to come before DoUpdateDebugOptions, which for the over-view calls OverView() and raises
    // an error until that pointer is set.
    OnCreateView(createdView.Ptr());
    DoUpdateDebugOptions();
    PObj::CheckCast<IImageViewBase>(createdView.Ptr())->SetOuterCmdTarget(this);
    blockEditorDelegate.SetImageView(PObj::CheckCast<IImageView>(createdView.Ptr()));
}

void COverViewBaseCmdTarget::OnCreateView(PObj::IObject* view)
{
    CBoxImageViewCmdTarget::OnCreateView(view);
    if (viewBase || !view)
        POBJ_INTERNAL_ERROR();
    viewBase = PObj::CheckCast<IOverViewBase>(view);
}

void COverViewBaseCmdTarget::OnDestroyView()
{
    if (!viewBase)
        POBJ_INTERNAL_ERROR();
    viewBase = nullptr;
    CBoxImageViewCmdTarget::OnDestroyView();
}

void COverViewBaseCmdTarget::NotifyImageOnDestroy(IImageViewBase* view)
{
    if (dynamic_cast<PObj::IObject*>(view) != createdView.Ptr())
        POBJ_INTERNAL_ERROR();
    // The layout is released while viewBase is still set; after OnDestroyView, OverViewBase()
    // would raise an error.
    OverViewBase()->ReleasePageLayout();
    OnDestroyView();
}

IOverViewBase* COverViewBaseCmdTarget::OverViewBase() const
{
    if (!viewBase)
        POBJ_INTERNAL_ERROR();
    return viewBase;
}

WEMU::CWindow* COverViewBaseCmdTarget::ViewWindow() const
{
    // Works only after CreateView, since OverViewBase() raises an error before it.
    return PObj::CheckCast<IImageViewBase>(OverViewBase())->GetWindow();
}

// --- the overview ---

COverViewCmdTarget::COverViewCmdTarget(CShellSettings* settings)
    : COverViewBaseCmdTarget(PObj::CreateObject<PObj::IObject>(OverViewClass), settings)
{
}

void COverViewCmdTarget::OnCreateView(PObj::IObject* view)
{
    COverViewBaseCmdTarget::OnCreateView(view);
    ImageView()->SetScale(Settings()->OverViewScale);
    if (overView || !view)
        POBJ_INTERNAL_ERROR();
    overView = PObj::CheckCast<IOverView>(view);
}

void COverViewCmdTarget::OnDestroyView()
{
    if (!overView)
        POBJ_INTERNAL_ERROR();
    overView = nullptr;
    // Writes the scale in use back to the settings, from which the next OnCreateView starts. It
    // must precede the base call, which clears the pointer behind ImageView().
    Settings()->OverViewScale->SetScale(ImageView()->GetScale());
    COverViewBaseCmdTarget::OnDestroyView();
}

void COverViewCmdTarget::DoUpdateDebugOptions()
{
    OverView()->SetSettings(Settings()->OverViewSettings);
    // A copy is changed, so the color mode chosen here does not reach the shared
    // ImageViewSettings.
    PObj::CPtr<IImageViewSettings> settings = PObj::DuplicateObject<IImageViewSettings>(Settings()->ImageViewSettings);
    settings->SetColorMode(!CPelmDebugSupport::HasShellUIDebugAttribute(MonochromeOverViewAttribute));
    ImageView()->SetSettings(settings);
}

IOverView* COverViewCmdTarget::OverView() const
{
    if (!overView)
        POBJ_INTERNAL_ERROR();
    return overView.Ptr();
}

// --- the zoom view ---

CZoomViewCmdTarget::CZoomViewCmdTarget(CShellSettings* settings)
    : COverViewBaseCmdTarget(PObj::CreateObject<PObj::IObject>(ZoomViewClass), settings)
{
}

void CZoomViewCmdTarget::OnCreateView(PObj::IObject* view)
{
    COverViewBaseCmdTarget::OnCreateView(view);
    ImageView()->SetScale(Settings()->ZoomViewScale);
    if (zoomView || !view)
        POBJ_INTERNAL_ERROR();
    zoomView = PObj::CheckCast<IZoomView>(view);
}

void CZoomViewCmdTarget::OnDestroyView()
{
    if (!zoomView)
        POBJ_INTERNAL_ERROR();
    zoomView = nullptr;
    // Saved to the zoom view's own setting, again before the base call makes ImageView() unusable.
    Settings()->ZoomViewScale->SetScale(ImageView()->GetScale());
    COverViewBaseCmdTarget::OnDestroyView();
}

IZoomView* CZoomViewCmdTarget::ZoomView() const
{
    if (!zoomView)
        POBJ_INTERNAL_ERROR();
    return zoomView;
}
