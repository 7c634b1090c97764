// A window that shows a page image in the image view, in a scroll view: the wheel scrolls, Control
// (or Command, the Ctrl key) and the wheel zoom about the pointer. Not part of the product: for the
// display tests, the repaint benchmark and a look by hand.
#pragma once

#include <memory>

#include "Cocoa/AppKit.h"
#include "PelmUI/ImageView.h"

namespace PelmUITesting {

class PageViewer : private IImageViewNotification {
public:
    // The window's content rectangle on the screen (points, origin bottom left).
    PageViewer(NSRect frame, const Image::IImage* page);
    virtual ~PageViewer();

    NSWindow* window() const { return cocoa.get(); }
    NSScrollView* scrollView() const { return scroll.get(); }
    CImageView* imageView() const { return view.get(); }
    // The zoom in percent.
    int zoom() const { return view->GetScaleValue(); }
    // The image point (pixels) under a point of the clip view.
    CGPoint imagePointAt(NSPoint inClip) const;
    // Zooms to the percentage keeping the image point under the point of the clip view in place.
    void zoomAbout(int percent, NSPoint inClip);

private:
    void NotifyImageChanged(IImageView*) override {}
    void NotifyZoomIn(IImageView*) override;
    void NotifyZoomOut(IImageView*) override;
    void NotifyZoomChanged(IImageView*) override {}
    void NotifyScrollBump(IImageView*, uint32_t, int32_t) override {}
    NSPoint pointerInClip() const;

    NSRef<NSWindow> cocoa;
    NSRef<NSScrollView> scroll;
    std::unique_ptr<CImageView> view;
};

}  // namespace PelmUITesting
