// Split views: panes side by side (vertical dividers) or stacked (horizontal dividers, from the
// top), laid out with a divider between neighbours; the user drags a divider within the delegate's
// limits and may collapse a pane the delegate allows.
#pragma once

#include "Cocoa/NSView.h"

// Posted by the split view after its panes were resized.
extern COCOA_API NSString* const NSSplitViewDidResizeSubviewsNotification;

typedef NSInteger NSSplitViewDividerStyle;
enum : NSSplitViewDividerStyle { NSSplitViewDividerStyleThick = 1, NSSplitViewDividerStyleThin = 2, NSSplitViewDividerStylePaneSplitter = 3 };

class NSSplitView;

// All optional.
class COCOA_API NSSplitViewDelegate {
public:
    virtual ~NSSplitViewDelegate() = default;
    // The smallest and largest divider position (along the split axis) while dragging.
    virtual CGFloat constrainMinCoordinate(NSSplitView* splitView, CGFloat proposedMinimum, NSInteger dividerIndex)
    {
        return proposedMinimum;
    }
    virtual CGFloat constrainMaxCoordinate(NSSplitView* splitView, CGFloat proposedMaximum, NSInteger dividerIndex)
    {
        return proposedMaximum;
    }
    virtual bool canCollapseSubview(NSSplitView* splitView, NSView* subview) { return false; }
};

class COCOA_API NSSplitView : public NSView {
    NS_DECLARE_CLASS(NSSplitView)

    NSSplitView() = default;
    explicit NSSplitView(NSRect frame) : NSView(frame) {}
    ~NSSplitView() override;

    bool isVertical() const { return vertical; }
    void setVertical(bool value);
    NSSplitViewDividerStyle dividerStyle() const { return style; }
    virtual void setDividerStyle(NSSplitViewDividerStyle value);
    // 1 for thin dividers, 9 for thick ones, unless a subclass says otherwise.
    virtual CGFloat dividerThickness() const;
    NSSplitViewDelegate* delegate() const { return splitDelegate; }
    void setDelegate(NSSplitViewDelegate* value) { splitDelegate = value; }

    // Fits the panes into the bounds: their sizes along the axis scale to the room left by the
    // dividers, collapsed (hidden) panes keep none; then posts the resize notification.
    void adjustSubviews();
    // Whether the pane is collapsed: hidden, or without room along the axis.
    bool isSubviewCollapsed(const NSView* subview) const;
    // Fills the divider's rectangle (grey); subclasses draw their own.
    virtual void drawDividerInRect(NSRect rect);
    NSRect dividerRectAtIndex(NSUInteger index) const;
    // Moves the divider to the position (along the axis), resizing its two neighbours.
    void setPositionOfDivider(CGFloat position, NSInteger dividerIndex);
    // Whether the user is dragging a divider (the split view's live resize).
    bool isInLiveDividerDrag() const { return dragIndex >= 0; }

    bool isFlipped() const override { return true; }
    void drawRect(NSRect dirtyRect) override;
    void mouseDown(NSEvent* event) override;
    void mouseDragged(NSEvent* event) override;
    void mouseUp(NSEvent* event) override;
    void resizeSubviewsWithOldSize(NSSize oldSize) override { adjustSubviews(); }
    void didAddSubview(NSView* subview) override;
    void willRemoveSubview(NSView* subview) override;

protected:
    // Places the panes one after another with their present sizes (positions only).
    void placePanes();

private:
    CGFloat along(NSSize s) const { return vertical ? s.width : s.height; }
    bool vertical = false;
    NSSplitViewDividerStyle style = NSSplitViewDividerStyleThick;
    NSSplitViewDelegate* splitDelegate = nullptr;
    NSInteger dragIndex = -1;
    bool placing = false;
};
