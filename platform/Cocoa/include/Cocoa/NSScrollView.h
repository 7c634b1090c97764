// Scroll views: a clip view shows part of a document view; scrollers are headless and take room only
// in the legacy style (the default style is overlay, scrollers 0 wide).
#pragma once

#include "Cocoa/NSView.h"

typedef NSUInteger NSBorderType;
enum : NSBorderType { NSNoBorder = 0, NSLineBorder = 1, NSBezelBorder = 2, NSGrooveBorder = 3 };
typedef NSUInteger NSControlSize;
enum : NSControlSize { NSControlSizeRegular = 0, NSControlSizeSmall = 1, NSControlSizeMini = 2 };
typedef NSInteger NSScrollerStyle;
enum : NSScrollerStyle { NSScrollerStyleLegacy = 0, NSScrollerStyleOverlay = 1 };

class NSScrollView;

// A scroll view's scroller. In the legacy style it stands beside (or below) the clip view, shows
// where the visible part lies in the document (its knob) and scrolls: the knob dragged, a click
// beside the knob a page towards the click.
class COCOA_API NSScroller : public NSView {
    NS_DECLARE_CLASS(NSScroller)

    NSScroller() = default;
    // 15 points regular and 11 small or mini in the legacy style; 0 for overlay scrollers.
    static CGFloat scrollerWidthForControlSize(NSControlSize size, NSScrollerStyle style);
    NSControlSize controlSize() const { return size; }
    void setControlSize(NSControlSize value) { size = value; }
    // Across the scroll view's width (horizontal) or along its height.
    bool isHorizontal() const;
    // The knob in the scroller's coordinates (flipped); empty when the whole document shows.
    NSRect knobRect() const;

    // A document view that scrolls itself stays as large as the clip view: it tells the scroller
    // where its visible part lies (the document's length, the visible length and its start, in a
    // unit of its own), and each move of the knob goes to the action with the new start instead of
    // moving the clip view. Only while the view is the scroll view's document view.
    void setScrolledExtent(NSView* owner, CGFloat document, CGFloat visible, CGFloat position);
    void setScrolledAction(std::function<void(CGFloat position)> action) { scrolledAction = std::move(action); }

    bool isFlipped() const override { return true; }
    bool isOpaque() const override { return true; }
    void drawRect(NSRect dirtyRect) override;
    void mouseDown(NSEvent* event) override;
    void mouseDragged(NSEvent* event) override;
    void mouseUp(NSEvent* event) override;

private:
    NSScrollView* scrollView() const;
    // Along the scroller: the point's position, and the document's origin for a knob at that start.
    CGFloat along(NSPoint point) const { return isHorizontal() ? point.x : point.y; }
    // The scroller's length, the document's length and its visible part's length and start.
    struct CExtent {
        CGFloat track = 0, document = 0, visible = 0, position = 0;
    };
    CExtent extent() const;
    // Whether the document view scrolls itself and has told its extent.
    bool scrolledByOwner() const;
    void scrollKnobTo(CGFloat knobStart);

    NSControlSize size = NSControlSizeRegular;
    // While the knob is dragged: the pointer's distance from the knob's start; negative otherwise.
    CGFloat grab = -1;
    NSRef<NSView> owner;
    CExtent owned;
    std::function<void(CGFloat)> scrolledAction;
};

class COCOA_API NSClipView : public NSView {
    NS_DECLARE_CLASS(NSClipView)

    NSClipView() = default;
    ~NSClipView() override;

    NSView* documentView() const { return subviews().empty() ? nullptr : subviews().front().get(); }
    void setDocumentView(NSView* view);
    // Flipped like its document view.
    bool isFlipped() const override;
    // A document that comes or goes may turn the clip view's coordinates over: a place marked for
    // drawing before would be drawn mirrored (what the old document covered stays where the new
    // coordinates miss it), so the whole clip view is drawn again, and the scrollers with it.
    void didAddSubview(NSView* subview) override;
    void willRemoveSubview(NSView* subview) override;
    bool isOpaque() const override { return true; }
    // Opaque: what the document view leaves uncovered, and all that a document view which is not
    // opaque leaves undrawn, shows the clip view's white background.
    void drawRect(NSRect dirtyRect) override;
    // The bounds origin moved to the point as far as the document allows.
    void scrollToPoint(NSPoint point);
    NSRect constrainBoundsRect(NSRect proposed) const;
    // The part of the document shown, in the document's coordinates.
    NSRect documentVisibleRect() const;
    bool autoscroll(NSEvent* event);
    void setFrame(NSRect frame) override;

private:
    void documentChanged(NSView* subview);
};

class COCOA_API NSScrollView : public NSView {
    NS_DECLARE_CLASS(NSScrollView)

    NSScrollView();
    explicit NSScrollView(NSRect frame);

    // The content size that a scroll view of the frame size shows, with scrollers of the classes
    // (null: none) and the border.
    static NSSize contentSizeForFrameSize(NSSize frameSize, const NSClass* horizontalScrollerClass,
                                          const NSClass* verticalScrollerClass, NSBorderType borderType,
                                          NSControlSize controlSize, NSScrollerStyle scrollerStyle);

    NSClipView* contentView() const { return clip.get(); }
    NSView* documentView() const { return clip->documentView(); }
    void setDocumentView(NSView* view) { clip->setDocumentView(view); }
    NSSize contentSize() const { return clip->frame().size; }
    NSRect documentVisibleRect() const { return clip->documentVisibleRect(); }

    bool hasHorizontalScroller() const { return horizontal != nullptr; }
    void setHasHorizontalScroller(bool value);
    bool hasVerticalScroller() const { return vertical != nullptr; }
    void setHasVerticalScroller(bool value);
    NSScroller* horizontalScroller() const { return horizontal.get(); }
    NSScroller* verticalScroller() const { return vertical.get(); }
    NSBorderType borderType() const { return border; }
    void setBorderType(NSBorderType value);
    NSScrollerStyle scrollerStyle() const { return style; }
    void setScrollerStyle(NSScrollerStyle value);

    // Lays the clip view out inside the border and the scrollers.
    void tile();
    // The scrollers show the clip view's new place (or its document's new size).
    void reflectScrolledClipView(NSClipView* clipView);
    void flashScrollers() {}
    bool isFlipped() const override { return true; }
    void setFrame(NSRect frame) override;
    // Scrolls by ten points per line of the wheel.
    void scrollWheel(NSEvent* event) override;

private:
    NSRef<NSClipView> clip;
    NSRef<NSScroller> horizontal;
    NSRef<NSScroller> vertical;
    NSBorderType border = NSNoBorder;
    NSScrollerStyle style = NSScrollerStyleOverlay;
};
