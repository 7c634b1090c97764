// A split view whose panes collapse and expand by code, with or without animation, remembering
// their size; a thin divider of its own colour and thickness, paler outside the main window.
#pragma once

#include <map>

#include "Cocoa/NSIndexSet.h"
#include "Cocoa/NSSplitView.h"
#include "VQUIKit/VQView.h"

class CVQSplitView;

class VQUIKIT_API CVQSplitViewDelegate : public NSSplitViewDelegate {
public:
    // Optional: answered when the object says so through respondsToSelector, or always for
    // delegates that are not NSObjects.
    virtual NSSize splitViewMinSizeOfSubview(CVQSplitView* splitView, NSView* subview) { return NSMakeSize(200, 200); }
    virtual void splitViewDidCollapseSubview(CVQSplitView* splitView, NSView* subview) {}
    virtual void splitViewDidExpandSubview(CVQSplitView* splitView, NSView* subview) {}
};

class VQUIKIT_API CVQSplitView : public NSSplitView, public VQAppearanceCarrier {
    NS_DECLARE_CLASS(CVQSplitView)

    CVQSplitView() : CVQSplitView(NSZeroRect) {}
    explicit CVQSplitView(NSRect frame);
    ~CVQSplitView() override;

    CVQSplitViewDelegate* delegate() const { return kitDelegate; }
    void setDelegate(CVQSplitViewDelegate* value);

    NSIndexSet* collapsedSubviewsIndexes() const { return collapsed.get(); }
    void setDividerStyle(NSSplitViewDividerStyle) override;
    NSColor* dividerColor() const { return color.get(); }
    void setDividerColor(NSColor* value);
    CGFloat dividerThickness() const override { return thickness; }
    // A NaN, infinite or negative thickness is refused by the kit's parameter assertion.
    void setDividerThickness(CGFloat value);
    void drawDividerInRect(NSRect rect) override;
    void drawRect(NSRect dirtyRect) override;
    void willRemoveSubview(NSView* subview) override;

    CVQAppearance* vqAppearance() const override { return appearance.get(); }
    // Stored unchanged (not bound to the split view, no redisplay).
    void setVqAppearance(CVQAppearance* value) override { appearance = NSRef<CVQAppearance>::retain(value); }
    bool isInMainWindow() const override { return NSView_VQUIKit::isInMainWindow(this); }

    NSView* subviewAtIndex(NSUInteger index) const;
    NSUInteger indexOfSubview(const NSView* subview) const;
    NSSize minSizeForSubview(NSView* subview);
    void didResizeSubviews(NSNotification* notification);
    void toggleSubview(NSView* subview, bool animated);
    void collapseSubview(NSView* subview, bool animated);
    void expandSubview(NSView* subview, bool animated);
    // The size a pane had before it was last collapsed by code (zero for none).
    NSSize rememberedSizeOfSubview(const NSView* subview) const;

private:
    NSRef<NSMutableIndexSet> collapsed = NSMutableIndexSet::indexSet();
    std::map<const NSView*, NSSize> sizes;  // by pane; forgotten when the pane leaves
    NSRef<NSColor> color;
    CGFloat thickness = 1.0;
    NSRef<CVQAppearance> appearance;
    CVQSplitViewDelegate* kitDelegate = nullptr;
    bool answersMinSize = false, answersCollapse = false, answersExpand = false;
};
