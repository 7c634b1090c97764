// The page viewer: an image view in a scroll view in a window, zooming about the pointer.
#include "PageViewer.h"

#include <algorithm>
#include <cmath>

#include "PelmUI/Scale.h"

namespace PelmUITesting {

// Builds a window whose scroll view holds an image view, and turns the image view's zoom
// notifications into a zoom about the mouse pointer. The constructor subscribes to the view before
// handing it the page, and the destructor unsubscribes before the view is destroyed. A
// notification doubles or halves the current percentage, clamps it to the view's limits and passes
// it to zoomAbout with the pointer's place in the clip view. zoomAbout reads the image point there
// before it changes the scale, then scrolls that point back.
PageViewer::PageViewer(NSRect frame, const Image::IImage* page)
{
    cocoa = NSMake<NSWindow>(frame, NSTitledWindowMask | NSClosableWindowMask | NSResizableWindowMask,
                             NSBackingStoreBuffered, false);
    cocoa->setTitle(NSStr("Page"));
    scroll = NSMake<NSScrollView>(NSMakeRect(0, 0, frame.size.width, frame.size.height));
    scroll->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
    cocoa->setContentView(scroll);
    view = std::make_unique<CImageView>();
    scroll->setDocumentView(view->GetNSView());
    static_cast<INotifySource<IImageViewNotification>*>(view.get())->Advise(this, 0);
    view->SetImage(page);
    cocoa->makeKeyAndOrderFront();
    cocoa->makeFirstResponder(view->GetNSView());
}

PageViewer::~PageViewer()
{
    static_cast<INotifySource<IImageViewNotification>*>(view.get())->Unadvise(this);
    cocoa->orderOut();
    view.reset();
}

NSPoint PageViewer::pointerInClip() const
{
    NSClipView* clip = scroll->contentView();
    const NSPoint base = cocoa->convertPointFromScreen(NSEvent::mouseLocation());
    return clip->convertPointFromView(base, nullptr);
}

CGPoint PageViewer::imagePointAt(NSPoint inClip) const
{
    // The document view is flipped: its points are the picture's pixels at the zoom.
    NSClipView* clip = scroll->contentView();
    const NSPoint inDocument = view->GetNSView()->convertPointFromView(inClip, clip);
    const PObj::CRect image = view->GetImageRect();
    const NSSize shown = view->GetNSView()->frame().size;
    // An empty frame would make the divisions below divide by zero.
    if (shown.width <= 0 || shown.height <= 0)
        return CGPointZero;
    return CGPointMake(inDocument.x * image.Width() / shown.width, inDocument.y * image.Height() / shown.height);
}

void PageViewer::zoomAbout(int percent, NSPoint inClip)
{
    const CGPoint fixed = imagePointAt(inClip);
    NSClipView* clip = scroll->contentView();
    // The distance from the visible corner has to be kept through the zoom. With the clip origin
    // at y 30 and the pointer at y 180 it is 150; going from 100 to 200 percent moves image row
    // 180 to 360, so the scroll target is 360 - 150 = 210.
    const NSPoint offset = NSMakePoint(inClip.x - clip->bounds().origin.x, inClip.y - clip->bounds().origin.y);
    view->SetScale(PelmUI::CreateScale(ST_Normal, percent));
    const PObj::CRect image = view->GetImageRect();
    const NSSize shown = view->GetNSView()->frame().size;
    // The same image point under the same place of the clip view.
    const NSPoint target = NSMakePoint(fixed.x * shown.width / image.Width() - offset.x,
                                       fixed.y * shown.height / image.Height() - offset.y);
    view->GetNSView()->scrollPoint(NSMakePoint(std::round(target.x), std::round(target.y)));
}

void PageViewer::NotifyZoomIn(IImageView*)
{
    zoomAbout(std::min(view->GetMaxScale(), zoom() * 2), pointerInClip());
}

void PageViewer::NotifyZoomOut(IImageView*)
{
    zoomAbout(std::max(view->GetMinScale(), zoom() / 2), pointerInClip());
}

}  // namespace PelmUITesting
