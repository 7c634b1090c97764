// The scan-area view: a scanner's overview image scaled to fit, with the scan area drawn on it as a
// frame of moving dashes ("marching ants") with eight knobs that the user drags, and a size tooltip
// while resizing. Also the converter between overview pixels and inches or centimetres.
#pragma once

#include "Cocoa/NSCursor.h"
#include "Cocoa/NSImage.h"
#include "Cocoa/NSKitSupport.h"
#include "Cocoa/NSMenu.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSView.h"
#include "PelmCapture/LocalizedMessages.h"

// In a namespace of the library: the page views of the recognition side have a class of the same
// name, and both libraries live in one process.
namespace PelmCaptureViews {

class CImageView;

// The frame and knobs of the selected area, in view coordinates, with the ants' animation.
class PELMCAPTURE_API CSelectionFrame : public NSObject {
    NS_DECLARE_CLASS(CSelectionFrame)

    CSelectionFrame() = default;
    explicit CSelectionFrame(NSView* view) : owner(view) {}  // initWithView:
    ~CSelectionFrame() override;

    NSRect frame() const { return frameRect; }
    void setFrame(NSRect value) { frameRect = value; }
    NSView* view() const { return owner; }
    void setView(NSView* value) { owner = value; }
    int64_t antsPhase() const { return phase; }

    void draw();
    // Knob k's 8 × 8 square; another index is centred on the frame's origin.
    NSRect rectForKnob(int knob) const;
    static NSRect rectForKnobWithCenterAt(NSPoint centre);
    // Every 0.1 s, in the default and the modal-panel modes.
    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return timer != nullptr; }
    // One step of the ants: only the band along the frame (with its knobs) is drawn again.
    void handleAnimationTimer(NSTimer* timer);
    // The four strips along the frame's edges that one step of the ants changes.
    void bandRects(NSRect strips[4]) const;

private:
    NSRef<NSTimer> timer;
    int64_t phase = 0;
    NSView* owner = nullptr;
    NSRect frameRect = NSZeroRect;
};

// The size shown beside the mouse while the area is resized.
class PELMCAPTURE_API CSelectionSizeTooltip : public NSObject {
    NS_DECLARE_CLASS(CSelectionSizeTooltip)

    NSSize size() const { return value; }
    void setSize(NSSize newValue) { value = newValue; }
    NSRef<NSString> text() const;
    // The box's origin: at the base point, moved left and up to stay inside the bounding rectangle,
    // then right and down when it still does not fit (left and top edges win).
    static NSPoint originForFrame(NSRect frame, NSRect bounds, NSPoint basePoint);
    NSRect boxForPoint(NSPoint point, NSRect bounds) const;
    void drawAtPoint(NSPoint point, NSRect bounds) const;

private:
    NSSize value = NSZeroSize;
};

// Overview pixels ↔ inches (or centimetres, unit 1), as single-precision numbers.
class PELMCAPTURE_API CPixelsToMeasurmentUnitsTransformer : public NSValueTransformer {
    NS_DECLARE_CLASS(CPixelsToMeasurmentUnitsTransformer)

    CPixelsToMeasurmentUnitsTransformer() = default;
    CPixelsToMeasurmentUnitsTransformer(int64_t dpi, int64_t unit) : imageDPIValue(dpi), unitValue(unit) {}
    int64_t imageDPI() const { return imageDPIValue; }
    void setImageDPI(int64_t value) { imageDPIValue = value; }
    int64_t measurmentUnit() const { return unitValue; }
    void setMeasurmentUnit(int64_t value) { unitValue = value; }
    bool allowsReverse() const override { return true; }
    NSRef<NSObject> transformedValue(NSObject* value) const override;
    NSRef<NSObject> reverseTransformedValue(NSObject* value) const override;

private:
    int64_t imageDPIValue = 150;
    int64_t unitValue = 0;
};

class PELMCAPTURE_API CImageView : public NSView {
    NS_DECLARE_CLASS(CImageView)

    // Drag types: edge bits, 15 moves the whole area.
    enum : int { DragTop = 1, DragLeft = 2, DragBottom = 4, DragRight = 8, DragMove = 15 };

    CImageView() : CImageView(NSZeroRect) {}
    explicit CImageView(NSRect frame);  // initWithFrame:
    ~CImageView() override;

    NSImage* image() const { return picture.get(); }
    void setImage(NSImage* value);
    bool enabled() const { return isEnabled; }
    void setEnabled(bool value);
    NSRect selectedArea() const { return area; }
    void setSelectedArea(NSRect value);
    NSSize minSelectedAreaSize() const { return minSize; }
    void setMinSelectedAreaSize(NSSize value) { minSize = value; }
    NSValueTransformer* valueTransformerForTooltip() const { return tooltipTransformer.get(); }
    void setValueTransformerForTooltip(NSValueTransformer* value);
    // The context menu offered over the image while enabled.
    NSMenu* menu() const { return contextMenu.get(); }
    void setMenu(NSMenu* value) { contextMenu = NSRef<NSMenu>::retain(value); }

    void setFrame(NSRect frame) override;
    void drawRect(NSRect dirtyRect) override;
    bool isOpaque() const override { return true; }
    bool isFlipped() const override { return true; }
    void mouseDown(NSEvent* event) override;
    void mouseDragged(NSEvent* event) override;
    void mouseUp(NSEvent* event) override;
    NSMenu* menuForEvent(NSEvent* event) const;
    bool acceptsFirstResponder() const override { return isEnabled; }
    void keyDown(NSEvent* event) override;
    void selectAll(NSObject* sender);
    void resetCursorRects() override;

    // Key-value coding of the bound keys ("image", "selectedArea", "enabled").
    NSRef<NSObject> valueForKey(const NSString* key) const override;
    void setValueForKey(NSObject* value, const NSString* key) override;

    int dragTypeForPoint(NSPoint point) const;
    void moveSelectedAreaBy(double dx, double dy);
    void resizeSelectedAreaTopBy(double d);
    void resizeSelectedAreaLeftBy(double d);
    void resizeSelectedAreaBottomBy(double d);
    void resizeSelectedAreaRightBy(double d);

    // For tests and the benchmark.
    double ratio() const { return scale; }
    NSRect imageFrame() const { return imageRect; }
    CGAffineTransform drawingTransform() const { return toView; }
    CSelectionFrame* selectionFrame() const { return frameDrawer.get(); }
    CSelectionSizeTooltip* selectionTooltip() const { return tooltip.get(); }
    int selectionDragType() const { return dragType; }
    static NSCursor* cursorForDragType(int type);

private:
    void setCursorForDragType(int type);
    void updateSelectionFrame();
    void updateSelectionTooltip();
    void updateDrawingTransform();
    void reportSelectedArea();

    NSPoint initialDragLocation = NSZeroPoint;
    NSRect initialSelectedArea = NSZeroRect;
    NSRect imageRect = NSZeroRect;
    CGAffineTransform toView = CGAffineTransformIdentity;
    CGAffineTransform toImage = CGAffineTransformIdentity;
    double scale = 1;
    NSRef<CSelectionFrame> frameDrawer;
    NSRef<CSelectionSizeTooltip> tooltip;
    int dragType = 0;
    bool isEnabled = true;
    NSRef<NSImage> picture;
    NSRef<NSValueTransformer> tooltipTransformer;
    NSSize minSize = NSZeroSize;
    NSRect area = NSZeroRect;
    NSRef<NSMenu> contextMenu;
};

}  // namespace PelmCaptureViews

using PelmCaptureViews::CImageView;
using PelmCaptureViews::CPixelsToMeasurmentUnitsTransformer;
using PelmCaptureViews::CSelectionFrame;
using PelmCaptureViews::CSelectionSizeTooltip;
