// Tab views: one view of several shown at a time, chosen by its tab. The tabs are drawn by the tab
// view itself (a band of labels along its top); a tabless tab view shows only the chosen view.
#pragma once

#include <vector>

#include "Cocoa/NSView.h"

class NSTabView;

class COCOA_API NSTabViewItem : public NSObject {
    NS_DECLARE_CLASS(NSTabViewItem)

    NSTabViewItem() = default;
    explicit NSTabViewItem(NSObject* identifier) { setIdentifier(identifier); }  // initWithIdentifier

    NSObject* identifier() const { return name.get(); }
    void setIdentifier(NSObject* value) { name = NSRef<NSObject>::retain(value); }
    NSString* label() const { return title.get(); }
    void setLabel(const NSString* text) { title = text ? NSString::stringWithString(text) : NSStr(""); }
    NSView* view() const { return content.get(); }
    void setView(NSView* view);
    // The tab view the item is in (not retained), or null.
    NSTabView* tabView() const { return owner; }

private:
    NSRef<NSObject> name;
    NSRef<NSString> title = NSStr("");
    NSRef<NSView> content;
    NSTabView* owner = nullptr;
    friend class NSTabView;
};

typedef NSUInteger NSTabViewType;
enum : NSTabViewType { NSTopTabsBezelBorder = 0, NSNoTabsBezelBorder = 4, NSNoTabsLineBorder = 5, NSNoTabsNoBorder = 6 };

class COCOA_API NSTabView : public NSView {
    NS_DECLARE_CLASS(NSTabView)

    NSTabView() = default;
    explicit NSTabView(NSRect frame) : NSView(frame) {}
    ~NSTabView() override;

    NSTabViewType tabViewType() const { return type; }
    void setTabViewType(NSTabViewType value);
    bool isFlipped() const override { return true; }

    NSInteger numberOfTabViewItems() const { return static_cast<NSInteger>(items.size()); }
    NSRef<NSArray> tabViewItems() const;
    NSTabViewItem* tabViewItemAtIndex(NSInteger index) const;
    // The first item added becomes the selected one.
    void addTabViewItem(NSTabViewItem* item);
    void insertTabViewItem(NSTabViewItem* item, NSInteger index);
    // The next item (else the one before) is selected in place of a removed selected item.
    void removeTabViewItem(NSTabViewItem* item);
    // NSNotFound for an item or identifier the tab view does not hold (identifiers by isEqual).
    NSInteger indexOfTabViewItem(const NSTabViewItem* item) const;
    NSInteger indexOfTabViewItemWithIdentifier(const NSObject* identifier) const;

    NSTabViewItem* selectedTabViewItem() const { return selected; }
    // The item's view fills the content rect (sized with the tab view); the previous one leaves.
    void selectTabViewItem(NSTabViewItem* item);
    void selectTabViewItemAtIndex(NSInteger index);
    void selectTabViewItemWithIdentifier(const NSObject* identifier);
    // At the first or last item these stay where they are.
    void selectFirstTabViewItem(NSObject* sender);
    void selectLastTabViewItem(NSObject* sender);
    void selectNextTabViewItem(NSObject* sender);
    void selectPreviousTabViewItem(NSObject* sender);

    // The bounds below the band of tabs (the whole bounds when there are no tabs).
    NSRect contentRect() const;
    // The tab of the item at the index along the band (zero when there are no tabs).
    NSRect tabRectAtIndex(NSInteger index) const;

    // A click on a tab selects its item.
    void mouseDown(NSEvent* event) override;
    void drawRect(NSRect dirtyRect) override;
    NSRef<NSObject> valueForKey(const NSString* key) const override;

    // The keyboard: a tab view that shows its tabs is a stop of the key-view loop. Its key tab
    // (framed by the focus ring) starts at the selected one; Left and Right move it, Space and
    // Return select its item.
    NSInteger keyTabIndex() const;
    bool acceptsFirstResponder() const override;
    bool becomeFirstResponder() override;
    void keyDown(NSEvent* event) override;
    NSRect focusRingMaskBounds() const override;

private:
    void show(NSTabViewItem* item);
    void setKeyTab(NSInteger index);
    NSTabViewItem* keyItem = nullptr;  // one of 'items', or null
    std::vector<NSRef<NSTabViewItem>> items;
    NSTabViewItem* selected = nullptr;
    NSTabViewType type = NSTopTabsBezelBorder;
};
