/*
 * Ties command targets to an image view and raises an internal error when the view is asked for
 * outside its lifetime. CModifyViewCmdTarget creates its view object in the constructor and
 * advises itself there, while CreateView sets the interface pointers. When the view announces its
 * destruction, NotifyImageOnDestroy detaches the image document and clears them again.
 */
#include "VQAppCore/ImageViewCmdTargets.h"

#include "Wemu/Window.h"

// --- the base ---

CImageViewCmdTarget::~CImageViewCmdTarget() {}

void CImageViewCmdTarget::OnCreateView(PObj::IObject* view)
{
    if (imageView || !view)
        POBJ_INTERNAL_ERROR();
    imageView = PObj::CheckCast<IImageView>(view);
}

void CImageViewCmdTarget::OnDestroyView()
{
    if (!imageView)
        POBJ_INTERNAL_ERROR();
    imageView = nullptr;
}

IImageView* CImageViewCmdTarget::ImageView() const
{
    if (!imageView)
        POBJ_INTERNAL_ERROR();
    return imageView.Ptr();
}

// --- the image-editing pane ---

namespace {
INotifySource<IImageViewBaseNotification>* baseSource(PObj::IObject* view)
{
    return PObj::CheckCast<INotifySource<IImageViewBaseNotification>>(view);
}
}  // namespace

CModifyViewCmdTarget::CModifyViewCmdTarget() : viewObject(PObj::CreateObject<PObj::IObject>(L"ModifyImageView"))
{
    if (!viewObject)
        POBJ_INTERNAL_ERROR();
    baseSource(viewObject.Ptr())->Advise(this, 0);
}

CModifyViewCmdTarget::~CModifyViewCmdTarget()
{
    baseSource(viewObject.Ptr())->Unadvise(this);
}

void CModifyViewCmdTarget::CreateView()
{
    // Comes first so that ImageView() and ModifyView() already work during the steps that follow.
    OnCreateView(viewObject.Ptr());
    DoUpdateDebugOptions();
    PObj::CheckCast<IImageViewBase>(viewObject.Ptr())->SetOuterCmdTarget(this);
    editorDelegate.SetImageView(PObj::CheckCast<IImageView>(viewObject.Ptr()));
}

void CModifyViewCmdTarget::OnCreateView(PObj::IObject* view)
{
    CImageViewCmdTarget::OnCreateView(view);
    if (modifyView || !view)
        POBJ_INTERNAL_ERROR();
    modifyView = PObj::CheckCast<IModifyImageView>(view);
}

void CModifyViewCmdTarget::OnDestroyView()
{
    if (!modifyView)
        POBJ_INTERNAL_ERROR();
    // Cleared from derived class to base, the reverse of OnCreateView.
    modifyView = nullptr;
    CImageViewCmdTarget::OnDestroyView();
}

IModifyImageView* CModifyViewCmdTarget::ModifyView() const
{
    if (!modifyView)
        POBJ_INTERNAL_ERROR();
    return modifyView.Ptr();
}

IBoxImageView* CModifyViewCmdTarget::BoxImageView() const
{
    return PObj::CheckCast<IBoxImageView>(ModifyView());
}

WEMU::CWindow* CModifyViewCmdTarget::ViewWindow() const
{
    // Goes through viewObject, which is set from construction on, so unlike ModifyView() it does
    // not depend on CreateView.
    return PObj::CheckCast<IImageViewBase>(viewObject.Ptr())->GetWindow();
}

void CModifyViewCmdTarget::NotifyImageOnDestroy(IImageViewBase* view)
{
    // Both sides are compared as IObject pointers, because one object can have different addresses
    // when seen through different interfaces.
    if (dynamic_cast<PObj::IObject*>(view) != viewObject.Ptr())
        POBJ_INTERNAL_ERROR();
    PObj::CheckCast<IChangingImageView>(viewObject.Ptr())->SetImageDocument(nullptr);
    OnDestroyView();
}
