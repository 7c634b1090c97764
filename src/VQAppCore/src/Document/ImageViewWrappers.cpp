// The image-view wrappers and the sink that keeps their zoom properties current.
#include "VQAppCore/ImageViewWrappers.h"

#include "Cocoa/NSString.h"
#include "Engine/Batch.h"
#include "PObj/Base.h"
#include "PObj/Object.h"
#include "PelmUI/BoxImageView.h"
#include "PelmUI/ChangingImageView.h"
#include "PelmUI/ImageView.h"
#include "PelmUI/ModifyImageView.h"
#include "PelmUI/OverViewInterfaces.h"
#include "VQAppCore/PacketDocCmdTarget.h"
#include "VQAppCore/ViewObjects.h"
#include "Wemu/CocoaMessageBox.h"

// Wraps an engine image view in a Cocoa-side object whose scale can be observed. setImageView
// subscribes a callback to the view, and the view's notifications come back through updateScale,
// which makes observers read the scale again. Scale reads and writes go straight to the view, so
// the wrapper holds no copy that could grow stale. The derived wrappers keep no second pointer:
// their typed getters and setters cast to and from the one view of the base. Drawing is cancelled
// through a flag that drawing() turns into a user exception.
NS_IMPLEMENT_CLASS(CVQImageWrapper, NSObject)
NS_IMPLEMENT_CLASS(CChangingVQImageView, CVQImageWrapper)
NS_IMPLEMENT_CLASS(CBoxVQImageView, CChangingVQImageView)
NS_IMPLEMENT_CLASS(CModifyVQImageView, CBoxVQImageView)
NS_IMPLEMENT_CLASS(COverVQImageView, CBoxVQImageView)
NS_IMPLEMENT_CLASS(CZoomVQImageView, CBoxVQImageView)

// Tells the wrapper of every zoom and image change of its view.
class CImageViewCallback final : public IImageViewNotification {
public:
    // The subscription lasts as long as this object, and the destructor casts the raw view pointer
    // again to end it, so the view must outlive the callback.
    CImageViewCallback(CVQImageWrapper* wrapper, IImageView* view) : wrapper(wrapper), view(view)
    {
        source()->Advise(this, 0);
    }
    ~CImageViewCallback() { source()->Unadvise(this); }
    CImageViewCallback(const CImageViewCallback&) = delete;
    CImageViewCallback& operator=(const CImageViewCallback&) = delete;

    void NotifyImageChanged(IImageView*) override { wrapper->updateScale(); }
    void NotifyImageVisibleRectChanged(IImageView*, const PObj::CRect&) override { wrapper->updateScale(); }
    void NotifyZoomIn(IImageView*) override { wrapper->updateScale(); }
    void NotifyZoomOut(IImageView*) override { wrapper->updateScale(); }
    void NotifyZoomChanged(IImageView*) override { wrapper->updateScale(); }

private:
    INotifySource<IImageViewNotification>* source() const
    {
        auto* notifications = dynamic_cast<INotifySource<IImageViewNotification>*>(view);
        if (!notifications)
            POBJ_INTERNAL_ERROR();
        return notifications;
    }

    CVQImageWrapper* wrapper;
    IImageView* view;
};

namespace {

// The Cocoa side's scale types 1 to 5 are the view's 0 to 4; a value without its pair is an
// internal error, after which the first pair stands.
int toViewScale(int type)
{
    if (type < 1 || type > 5) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    return type - 1;
}

int fromViewScale(int type)
{
    if (type < 0 || type > 4) {
        POBJ_INTERNAL_ERROR();
        return 1;
    }
    // The result is never 0, which leaves 0 free for scaleType() to mean that there is no view or
    // no scale. View type 2 becomes 3 here, and toViewScale takes 3 back to 2.
    return type + 1;
}

// Shows an object-library exception through the Cocoa message handler.
void showException(PObj::CException* exception)
{
    // The exception arrives by pointer and is deleted here once shown, so a caller must not touch
    // it after this call.
    PObj::CMessageHandlerSwitcher switcher(GetCocoaMessageHandler());
    GetCocoaMessageHandler()->ShowWarning(exception);
    exception->Delete();
}

// Sends one half of a change notification. A call with true must be followed by one with false for
// the same key, on error paths too.
void announce(NSObject* object, const char* key, bool will)
{
    const NSRef<NSString> name = NSStr(key);
    if (will)
        object->willChangeValueForKey(name.get());
    else
        object->didChangeValueForKey(name.get());
}

// A null view gives null quietly, while a view that lacks the interface is an internal error and
// also gives null.
template <class T>
T* viewAs(IImageView* view)
{
    if (!view)
        return nullptr;
    T* typed = dynamic_cast<T*>(view);
    if (!typed)
        POBJ_INTERNAL_ERROR();
    return typed;
}

template <class T>
IImageView* asImageView(T* view)
{
    if (!view)
        return nullptr;
    IImageView* image = dynamic_cast<IImageView*>(view);
    if (!image)
        POBJ_INTERNAL_ERROR();
    return image;
}

}  // namespace

CVQImageWrapper::CVQImageWrapper() = default;

CVQImageWrapper::~CVQImageWrapper()
{
    // Ends the subscription while the wrapper is still whole, because the callback holds a bare
    // pointer to it.
    setImageView(nullptr);
}

void CVQImageWrapper::setImageView(IImageView* newView)
{
    // The old callback goes first, so the old view is unsubscribed before the new one is
    // subscribed. Plain assignment below would build the new callback before destroying the old
    // one.
    callback.reset();
    view = newView;
    if (view)
        callback = std::make_unique<CImageViewCallback>(this, view);
}

int CVQImageWrapper::scaleType() const
{
    if (!view)
        return 0;
    try {
        IScale* scale = view->GetScale();
        return scale ? fromViewScale(scale->GetType()) : 0;
    } catch (PObj::CException* exception) {
        showException(exception);
        return 0;
    }
}

void CVQImageWrapper::setScaleType(int type)
{
    if (!view)
        return;
    announce(this, "ScaleType", true);
    // While this flag is set, notifications that the view sends during the change announce the
    // type but not the value.
    scaleTypeChanging = true;
    try {
        // A scale is created from type and value together, so the current value goes along with
        // the new type. It is 0 when the view has no image.
        setScale(toViewScale(type), static_cast<int>(scaleValue()));
    } catch (...) {
        // setScale shows object-library exceptions itself; for anything else the flag and the open
        // notification are closed before the exception goes on.
        scaleTypeChanging = false;
        announce(this, "ScaleType", false);
        throw;
    }
    scaleTypeChanging = false;
    announce(this, "ScaleType", false);
}

long long CVQImageWrapper::scaleValue() const
{
    if (!view)
        return 0;
    try {
        return view->HasImage() ? view->GetScaleValue() : 0;
    } catch (PObj::CException* exception) {
        showException(exception);
        return 0;
    }
}

void CVQImageWrapper::setScaleValue(long long value)
{
    if (!view)
        return;
    announce(this, "scaleValue", true);
    IScale* scale = view->GetScale();
    // A view without a scale gets ST_Normal as its type. The value is narrowed to int here.
    setScale(scale ? scale->GetType() : ST_Normal, static_cast<int>(value));
    announce(this, "scaleValue", false);
}

// Takes the type in the view's own numbering, so Cocoa-side values must pass through toViewScale
// first.
void CVQImageWrapper::setScale(int viewType, int value)
{
    if (!view)
        return;
    try {
        PObj::CPtr<IScale> scale = CreateScale(static_cast<TScaleType>(viewType), value);
        view->SetScale(scale.Ptr());
    } catch (PObj::CException* exception) {
        showException(exception);
    }
}

// Nothing changes between the paired calls: the view already holds the new scale, and the pairs
// only tell observers to read it again.
void CVQImageWrapper::updateScale()
{
    announce(this, "scaleType", true);
    announce(this, "scaleType", false);
    if (!scaleTypeChanging) {
        announce(this, "scaleValue", true);
        announce(this, "scaleValue", false);
    }
}

void CVQImageWrapper::beginDrawing()
{
    cancelled = false;
    drawingNow = true;
}

void CVQImageWrapper::cacelDrawing()
{
    // A cancel outside a drawing pass is ignored, so it cannot stop a later one.
    if (drawingNow)
        cancelled = true;
}

void CVQImageWrapper::drawing(int)
{
    // The exception unwinds the drawing code that reports its progress here.
    if (cancelled)
        PObj::ThrowUserException();
}

void CVQImageWrapper::endDrawing()
{
    // The cancelled flag is left as it is, and beginDrawing clears it for the next pass.
    drawingNow = false;
}

void CVQImageWrapper::nextPage()
{
    if (IPacketDocCmdTarget* target = GetPacketCmdTarget())
        target->OnNextPage();
}

void CVQImageWrapper::previousPage()
{
    if (IPacketDocCmdTarget* target = GetPacketCmdTarget())
        target->OnPrevPage();
}

IChangingImageView* CChangingVQImageView::changingVQImageView() const
{
    return viewAs<IChangingImageView>(imageView());
}

void CChangingVQImageView::setChangingVQImageView(IChangingImageView* value)
{
    setImageView(asImageView(value));
}

IBoxImageView* CBoxVQImageView::boxImageView() const
{
    return viewAs<IBoxImageView>(imageView());
}

void CBoxVQImageView::setBoxImageView(IBoxImageView* value)
{
    setImageView(asImageView(value));
}

IModifyImageView* CModifyVQImageView::modifyImageView() const
{
    return viewAs<IModifyImageView>(imageView());
}

void CModifyVQImageView::setModifyImageView(IModifyImageView* value)
{
    setImageView(asImageView(value));
}

IOverView* COverVQImageView::overView() const
{
    return viewAs<IOverView>(imageView());
}

void COverVQImageView::setOverView(IOverView* value)
{
    setImageView(asImageView(value));
}

IZoomView* CZoomVQImageView::zoomView() const
{
    return viewAs<IZoomView>(imageView());
}

void CZoomVQImageView::setZoomView(IZoomView* value)
{
    setImageView(asImageView(value));
}
