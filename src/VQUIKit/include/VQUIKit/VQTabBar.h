// A matrix that draws an appearance and dividers; the tab bar of icon-and-title items in groups;
// its item cell; and the tab view controller that shows one content view per selected tab.
#pragma once

#include "Cocoa/NSMatrix.h"
#include "VQUIKit/VQControllers.h"
#include "VQUIKit/VQView.h"

// Lets a delegate describe a bar of tabs, and lets a controller turn the chosen tab into a content
// view. The delegate's questions go from group identifiers to the item identifiers of one group to
// the button cell of one item, and the bar holds its groups as a list of matrices.
// CVQTabViewController is such a delegate: it answers from its own virtual methods, which
// subclasses override, and hands a reported selection to selectTabWithIdentifier. Ownership runs
// one way, as the controller retains its bar while the bar keeps its delegate as a plain pointer.
class VQUIKIT_API CVQMatrix : public NSMatrix, public VQAppearanceCarrier {
    NS_DECLARE_CLASS(CVQMatrix)

    CVQMatrix() : CVQMatrix(NSZeroRect) {}
    explicit CVQMatrix(NSRect frame);

    CVQAppearance* vqAppearance() const override { return appearance.get(); }
    // Only retains the object: unlike CVQAppearanceView's setter it neither binds the appearance
    // to this view nor asks for a redisplay, so a caller who wants the change seen at once must do
    // both.
    void setVqAppearance(CVQAppearance* value) override { appearance = NSRef<CVQAppearance>::retain(value); }
    // Worked out anew on each call, where CVQAppearanceView keeps a flag that its window's
    // notifications update.
    bool isInMainWindow() const override { return NSView_VQUIKit::isInMainWindow(this); }
    CGFloat dividerThickness() const { return thickness; }
    // A NaN, infinite or negative thickness is refused by the kit's parameter assertion.
    void setDividerThickness(CGFloat value);
    NSColor* dividerColor() const { return color.get(); }
    // Stores the colour without asking for a redisplay; null is accepted and leaves no colour.
    void setDividerColor(NSColor* value) { color = NSRef<NSColor>::retain(value); }
    void drawRect(NSRect dirtyRect) override;
    NSRect rectForDividerAtIndex(NSUInteger index) const;
    void drawDividerInRect(NSRect rect);

private:
    NSRef<CVQAppearance> appearance;
    CGFloat thickness = 0;
    NSRef<NSColor> color;
};

class CVQTabBar;

class VQUIKIT_API CVQTabBarDelegate {
public:
    virtual ~CVQTabBarDelegate() = default;
    // The three pure virtual methods are the least a delegate must supply. The answers are NSRef,
    // so the bar holds a reference of its own while it uses them.
    virtual NSRef<NSArray> tabbarGroupIdentifiers(CVQTabBar* bar) = 0;
    virtual NSRef<NSArray> tabbarItemIdentifiersForGroupIdentifier(CVQTabBar* bar, NSString* group) = 0;
    virtual NSRef<NSButtonCell> tabbarCellForItemIdentifier(CVQTabBar* bar, NSString* item) = 0;
    // Optional, answered when respondsToSelector says so (or always for non-NSObject delegates).
    virtual NSRef<NSString> tabbarToolTipForItemIdentifier(CVQTabBar* bar, NSString* item) { return nullptr; }
    virtual NSRef<NSString> tabbarTitleForGroupIdentifier(CVQTabBar* bar, NSString* group) { return nullptr; }
    virtual void tabbarDidSelectItemWithIdentifier(CVQTabBar* bar, NSString* item) {}
};

class VQUIKIT_API CVQTabBarItemCell : public NSButtonCell {
    NS_DECLARE_CLASS(CVQTabBarItemCell)

    CVQTabBarItemCell();
    void drawBezelWithFrame(NSRect frame, NSView* view) override;
    // Each marks its frame on the control view for the keyboard focus ring, then draws as a
    // button cell does.
    void drawImage(NSImage* image, NSRect frame, NSView* view) override;
    NSRect drawTitle(const NSString* title, NSRect frame, NSView* view) override;
    NSRect drawingRectForBounds(NSRect bounds) const override;
};

// The appearance comes from CVQView, whose setter binds it to this view and redisplays; the
// matrices inside are carriers too, but their setter does neither.
class VQUIKIT_API CVQTabBar : public CVQView, public NSIntrinsicSizing {
    NS_DECLARE_CLASS(CVQTabBar)

    CVQTabBar() : CVQTabBar(NSZeroRect, nullptr) {}
    explicit CVQTabBar(NSRect frame) : CVQTabBar(frame, nullptr) {}
    CVQTabBar(NSRect frame, CVQAppearance* appearance);

    CVQTabBarDelegate* delegate() const { return barDelegate; }
    // The delegate is not retained, so it must outlive the bar or be replaced here before it goes.
    void setDelegate(CVQTabBarDelegate* value);
    void reloadItems();
    NSRef<CVQMatrix> createMatrixWithIdentifier(NSString* group, const std::vector<NSRef<NSCell>>& cells);
    void selectedItemChanged(NSMatrix* matrix);
    NSString* selectedIdentifier() const { return selected.get(); }
    void setSelectedIdentifier(NSString* identifier);
    void selectItemWithIdentifier(NSString* identifier);
    NSSize intrinsicContentSize() const override;
    void setNeedsUpdateIntrinsicContentSize();
    void updateIntrinsicContentSizeIfNeeded();
    void updateIntrinsicContentSize();
    NSSize itemSize() const { return item; }
    void setItemSize(NSSize value);
    CGFloat intergroupSpacing() const { return spacing; }
    void setIntergroupSpacing(CGFloat value);
    void layoutSubviews();
    // The old size is dropped: layoutSubviews takes no argument, so the layout has to follow from
    // the bar's present state and not from the change in size.
    void resizeSubviewsWithOldSize(NSSize) override { layoutSubviews(); }
    void drawRect(NSRect dirtyRect) override;
    void drawGroupTitle(NSString* title, NSRect rect);
    NSRect titleRectForMatrix(NSMatrix* matrix) const;
    // A reference to the live list, not a copy: take a copy before looping if the loop's body can
    // make the bar change its groups.
    const std::vector<NSRef<CVQMatrix>>& matrices() const { return groups; }
    NSButtonCell* cellForItemIdentifier(NSString* identifier) const;
    bool answersSelector(SEL s) const override;

protected:
    NSRef<NSObject> answerSelector(SEL s, NSObject* argument) override;

private:
    // Asks the window to link its key views again.
    void recalculateKeyViewLoop();
    std::vector<NSRef<CVQMatrix>> groups;
    NSRef<NSMutableDictionary> cachedCells = NSMutableDictionary::dictionary();
    bool hasGroupTitles = false;
    NSRef<NSMutableDictionary> groupTitles = NSMutableDictionary::dictionary();
    // Starts true because size below is still zero, which is a starting value and not a measured
    // one.
    bool needsSize = true;
    NSSize size = NSZeroSize;
    // Not owned. A controller that retains this bar and is also its delegate would form a
    // reference cycle with it if this were an NSRef.
    CVQTabBarDelegate* barDelegate = nullptr;
    NSRef<NSString> selected;
    CGFloat spacing = 32;
    NSSize item = NSMakeSize(50, 70);
};

class VQUIKIT_API CVQTabViewController : public CVQViewController, public CVQTabBarDelegate {
    NS_DECLARE_CLASS(CVQTabViewController)

    CVQTabBar* tabbar() const { return bar.get(); }
    // Retains the bar and nothing more; the bar's delegate is not set here, so the two still have
    // to be connected for selections to arrive.
    void setTabbar(CVQTabBar* value) { bar = NSRef<CVQTabBar>::retain(value); }
    NSString* autosaveName() const { return autosave.get(); }
    void setAutosaveName(NSString* value);
    NSView* currentView() const { return current.get(); }

    void vqviewDidLoad() override;
    void selectTabWithIdentifier(NSString* identifier);
    NSRef<NSString> validateTabIdentifier(NSString* identifier);

    // For subclasses.
    virtual NSRef<NSArray> tabGroupIdentifiers();
    virtual NSRef<NSString> titleForTabGroupIdentifier(NSString* group) { return nullptr; }
    // The group is ignored, so with groups A and B and tabs x and y both groups would list x and
    // y. A subclass with more than one group overrides this one; with a single group, overriding
    // tabIdentifiers is enough.
    virtual NSRef<NSArray> tabIdentifiersForTabGroupIdentifier(NSString* group) { return tabIdentifiers(); }
    virtual NSRef<NSArray> tabIdentifiers() { return nullptr; }
    virtual NSRef<NSButtonCell> cellForTabIdentifier(NSString* identifier);
    // Null unless overridden, so a subclass must supply the content view for each of its
    // identifiers.
    virtual NSRef<NSView> viewForTabIdentifier(NSString* identifier) { return nullptr; }

    // The tab bar's delegate.
    NSRef<NSArray> tabbarGroupIdentifiers(CVQTabBar*) override { return tabGroupIdentifiers(); }
    NSRef<NSArray> tabbarItemIdentifiersForGroupIdentifier(CVQTabBar*, NSString* group) override
    {
        return tabIdentifiersForTabGroupIdentifier(group);
    }
    NSRef<NSButtonCell> tabbarCellForItemIdentifier(CVQTabBar*, NSString* item) override
    {
        return cellForTabIdentifier(item);
    }
    NSRef<NSString> tabbarTitleForGroupIdentifier(CVQTabBar*, NSString* group) override
    {
        return titleForTabGroupIdentifier(group);
    }
    // The way back from the bar: a selection reported there takes the same path as a call of
    // selectTabWithIdentifier from code.
    void tabbarDidSelectItemWithIdentifier(CVQTabBar*, NSString* item) override { selectTabWithIdentifier(item); }
    bool answersSelector(SEL s) const override;

private:
    NSRef<NSView> current;
    NSRef<CVQTabBar> bar;
    NSRef<NSString> autosave;
};
