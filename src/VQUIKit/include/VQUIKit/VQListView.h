// A vertical list of item views of equal size in a scroll view: items are made only for the rows
// that can be seen (plus two) and reused; selection by click, modifier keys, arrow keys and rubber
// band; reordering by dragging; drops from outside handed to the delegate.
#pragma once

#include <string>

#include "Cocoa/NSImage.h"
#include "Cocoa/NSIndexSet.h"
#include "Cocoa/NSMenu.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSScrollView.h"
#include "VQUIKit/VQView.h"

class CVQListView;
class CVQDraggingPlaceholder;

class VQUIKIT_API CVQListViewItem : public NSView {
    NS_DECLARE_CLASS(CVQListViewItem)

    CVQListViewItem() = default;
    explicit CVQListViewItem(NSRect frame) : NSView(frame) {}

    bool selected() const { return isSelected; }
    void setSelected(bool value) { setSelected(value, false); }
    virtual void setSelected(bool value, bool animated);
    NSUInteger index() const { return itemIndex; }
    void setIndex(NSUInteger value) { itemIndex = value; }
    // Fills with the system blue when selected, white otherwise (at the item's alpha value).
    void drawRect(NSRect dirtyRect) override;
    virtual void prepareForReuse();
    // In the item's own unflipped coordinates.
    virtual NSRect hotArea() const { return bounds(); }
    virtual NSRef<NSImage> draggingImage() const { return nullptr; }
    virtual NSPoint draggingImageOrigin() const { return NSMakePoint(CGRectGetMinX(bounds()), CGRectGetMaxY(bounds())); }

private:
    bool isSelected = false;
    NSUInteger itemIndex = 0;
};

// A row with a title line, an optional second line below it and an optional picture at the left.
// With a picture box, the box keeps its place while the row has no picture yet (a light
// placeholder is drawn in it); the picture is fitted into the box, its proportions kept.
class VQUIKIT_API CVQTitledListViewItem : public CVQListViewItem {
    NS_DECLARE_CLASS(CVQTitledListViewItem)

    CVQTitledListViewItem() = default;
    explicit CVQTitledListViewItem(NSRect frame) : CVQListViewItem(frame) {}

    const std::string& title() const { return titleText; }
    void setTitle(const std::string& value);
    const std::string& subtitle() const { return subtitleText; }
    void setSubtitle(const std::string& value);
    NSImage* image() const { return picture.get(); }
    void setImage(NSImage* value);
    // The size of the picture's box (zero: the row has no picture column).
    NSSize imageBoxSize() const { return boxSize; }
    void setImageBoxSize(NSSize value);
    // Where the box lies in the item (the picture is fitted into it); zero without a box.
    NSRect imageBoxRect() const;
    // Where the picture is drawn: fitted into the box, centred; zero without a picture.
    NSRect imageRect() const;
    void drawRect(NSRect dirtyRect) override;
    // Title, second line and picture drawn on a light ground, for a drag.
    NSRef<NSImage> draggingImage() const override;

private:
    // The lines and the picture; the ground is the caller's.
    void drawContent(CGContextRef port, bool flipped, bool highlighted) const;

    std::string titleText, subtitleText;
    NSRef<NSImage> picture;
    NSSize boxSize = NSZeroSize;
};

// Both protocols' methods are optional: the list view asks respondsToSelector with the selector
// texts when the data source or delegate is set (objects that are not NSObjects answer every one).
class VQUIKIT_API CVQListViewDataSource {
public:
    virtual ~CVQListViewDataSource() = default;
    virtual NSUInteger numberOfItemsInListView(CVQListView* listView) { return 0; }
    virtual NSRef<CVQListViewItem> listViewItemAtIndex(CVQListView* listView, NSUInteger index) { return nullptr; }
};

class VQUIKIT_API CVQListViewDelegate {
public:
    virtual ~CVQListViewDelegate() = default;
    virtual double listViewHeightOfRow(CVQListView* listView) { return 0; }
    virtual void listViewSelectionDidChange(CVQListView* listView, bool complete) {}
    virtual void listViewRemoveItemsAtIndexes(CVQListView* listView, NSIndexSet* indexes) {}
    virtual NSMenu* listViewMenuForItemAtIndex(CVQListView* listView, NSUInteger index) { return nullptr; }
    virtual void listViewDidMoveItemsAtIndexes(CVQListView* listView, NSIndexSet* indexes, NSUInteger toIndex) {}
    virtual NSRef<NSArray> draggedTypesForListView(CVQListView* listView) { return nullptr; }
    virtual NSDragOperation listViewDraggingEntered(CVQListView* listView, NSDraggingInfo* info) { return 0; }
    virtual bool listViewPerformDragOperation(CVQListView* listView, NSDraggingInfo* info) { return false; }
};

class VQUIKIT_API CVQDraggingPlaceholder : public NSView {
    NS_DECLARE_CLASS(CVQDraggingPlaceholder)

    CVQDraggingPlaceholder() = default;
    CVQDraggingPlaceholder(CVQListViewItem* item, NSUInteger count);  // initWithItem:count:
    CVQListViewItem* item() const { return draggedItem.get(); }
    NSPoint originOffset() const { return offset; }
    NSImage* image() const { return picture.get(); }
    void drawRect(NSRect dirtyRect) override;

    static NSRef<NSImage> createStackImageWithImage(const NSImage* image, NSUInteger count);
    static void drawBadgeImageWithText(const NSString* text, NSPoint point);
    static NSSize badgeSizeForString(const NSString* text);

private:
    NSRef<NSImage> picture;
    NSRef<CVQListViewItem> draggedItem;
    NSPoint offset = NSZeroPoint;
};

class VQUIKIT_API CVQListView : public NSView {
    NS_DECLARE_CLASS(CVQListView)

    CVQListView() : CVQListView(NSZeroRect) {}
    explicit CVQListView(NSRect frame);
    ~CVQListView() override;

    // --- set-up and data ---
    CVQListViewDataSource* dataSource() const { return source; }
    void setDataSource(CVQListViewDataSource* value);
    CVQListViewDelegate* delegate() const { return listDelegate; }
    void setDelegate(CVQListViewDelegate* value);
    void reloadData();
    void setNeedsReloadData(bool flag) { needsReload = flag; }
    void reloadDataIfNeeded();
    void reloadItemsAtIndexes(const NSIndexSet* indexes);
    // The block runs once, after the faded items' gap has closed.
    void removeItemsAtIndexes(const NSIndexSet* indexes, std::function<void()> completion);

    // --- items and geometry ---
    double heightOfRow();
    NSSize itemSize();
    NSRect rectForItemAtIndex(NSUInteger index) const { return rectForItemAtIndex(index, false); }
    NSRect rectForItemAtIndex(NSUInteger index, bool respectReordering) const;
    NSUInteger indexOfItem(const CVQListViewItem* item) const { return indexOfItem(item, false); }
    NSUInteger indexOfItem(const CVQListViewItem* item, bool respectReordering) const;
    NSRef<CVQListViewItem> itemAtIndex(NSUInteger index, bool makeIfNecessary);
    NSRef<CVQListViewItem> dequeueReusableItem();
    void enqueueItemForReuse(CVQListViewItem* item);
    void enqueueItemsAtIndexesForReuse(const NSIndexSet* indexes);
    const std::vector<NSRef<CVQListViewItem>>& visibleItems() const { return visible; }
    NSIndexSet* visibleItemsIndexes() const { return visibleIndexes.get(); }
    NSUInteger reusableItemCount() const { return reusable.size(); }
    // The display slot of a data index (reordering respected).
    NSUInteger displaySlot(NSUInteger index) const;

    // --- layout and scrolling ---
    void setNeedsLayoutItems(bool needs, bool animated);
    void layoutItemsIfNeeded();
    void layoutItemsAnimated(bool animated);
    void updateCachedValuesAndQueryForDataChange(bool query);
    void reloadVisibleItems();
    void scrollItemIndexToVisible(NSUInteger index) { scrollItemIndexToVisible(index, true); }
    void scrollItemIndexToVisible(NSUInteger index, bool animated);
    void clipViewFrameChanged(NSNotification* notification);
    bool isFlipped() const override { return true; }
    void viewWillMoveToSuperview(NSView* newSuperview) override;
    NSUInteger cachedNumberOfItems() const { return cachedCount; }
    NSUInteger cachedNumberOfVisibleItems() const { return cachedVisibleCount; }
    // How many times the scroll view's scrollers were flashed (they are drawn by the display).
    NSUInteger scrollerFlashCount() const { return flashes; }

    // --- selection ---
    bool allowsEmptySelection() const { return emptyAllowed; }
    void setAllowsEmptySelection(bool v) { emptyAllowed = v; }
    NSIndexSet* selectedIndexes() const { return selection.get(); }
    void setSelectedIndexes(NSIndexSet* v) { selection = v ? v->copy() : NSIndexSet::indexSet(); }
    NSInteger selectedIndex() const { return current; }
    void setSelectedIndex(NSInteger v) { current = v; }
    void selectItemsAtIndexes(const NSIndexSet* indexes, bool extend);
    void selectItemsAtIndexesAndNotifyDelegate(const NSIndexSet* indexes, bool complete, bool extend);
    void selectItemsForMouseEvent(NSEvent* event);
    void selectItemsForKeyboardEvent(NSEvent* event);
    void performSelectionWithEvent(NSEvent* event);
    void stopSelection();
    NSRef<NSIndexSet> itemIndexesInRect(NSRect rect);
    void selectAll(NSObject* sender);
    void deselectAll(NSObject* sender);
    void deleteItems(NSObject* sender);  // delete:
    bool validateMenuItem(NSMenuItem* item) const;

    // --- events ---
    void mouseDown(NSEvent* event) override;
    void mouseDragged(NSEvent* event) override;
    void mouseUp(NSEvent* event) override;
    void rightMouseDown(NSEvent* event) override;
    void scrollWheel(NSEvent* event) override;
    void keyDown(NSEvent* event) override;
    NSMenu* menuForEvent(NSEvent* event);
    NSView* hitTest(NSPoint point) override;
    NSPoint pointForEvent(NSEvent* event) const;
    NSView* viewAtPoint(NSPoint point) const;
    CVQListViewItem* itemAtPoint(NSPoint point) const;
    bool acceptsFirstResponder() const override { return true; }
    bool acceptsFirstMouse(NSEvent*) const { return true; }
    NSRect focusRingMaskBounds() const override { return bounds(); }

    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void handleScrollingForEvent(NSEvent* event);
    void startScrolling();
    void stopScrolling();
    void handleScrollTimer(NSTimer* timer);
    bool isScrolling() const { return autoscrollTimer != nullptr; }

    // --- dragging ---
    void startDraggingWithEvent(NSEvent* event);
    void captureDraggingPlaceholderForItem(CVQListViewItem* item);
    void performDraggingWithEvent(NSEvent* event, bool fromScroll);
    void translatePlaceholderBy(CGFloat dx, CGFloat dy);
    void stopDragging();
    NSDragOperation draggingEntered(NSDraggingInfo* info) override;
    bool performDragOperation(NSDraggingInfo* info) override;
    bool isDragging() const { return dragging; }
    bool isSelecting() const { return selecting; }
    CVQDraggingPlaceholder* draggingPlaceholder() const { return placeholder.get(); }
    NSUInteger insertionIndex() const { return insertion; }
    NSIndexSet* deletionIndexes() const { return deletion.get(); }
    NSIndexSet* draggingIndexes() const { return draggingSet.get(); }
    CVQListViewSelectionOverlay* selectionOverlay() const { return overlay.get(); }

private:
    struct SourceAnswers {
        bool numberOfItems = false, itemAtIndex = false;
    };
    struct DelegateAnswers {
        bool removeItems = false, didMoveItems = false, heightOfRow = false, selectionDidChange = false,
             menuForItem = false, draggedTypes = false, draggingEntered = false, performDragOperation = false;
    };
    NSRect visibleArea() const;
    void notifySelectionChange(bool complete);
    void applyRangeRule(NSMutableIndexSet* s, NSInteger target);
    // Ends a gesture after a data source or delegate raised inside an event handler.
    void endGestureAfterFailure(const char* where);
    template <class F>
    void guarded(const char* where, F body);
    NSClipView* observedClip = nullptr;

    NSUInteger cachedCount = 0;
    NSUInteger cachedVisibleCount = 0;
    NSSize cachedVisibleSize = NSZeroSize;
    NSSize cachedItemSize = NSZeroSize;
    std::vector<NSRef<CVQListViewItem>> visible;
    NSRef<NSMutableIndexSet> visibleIndexes = NSMutableIndexSet::indexSet();
    std::vector<NSRef<CVQListViewItem>> reusable;
    bool needsReload = false;
    bool needsLayout = false;
    bool animateLayout = false;
    NSRef<NSTimer> autoscrollTimer;
    NSRef<NSEvent> lastDraggedEvent;
    NSRef<NSMutableIndexSet> deletion = NSMutableIndexSet::indexSet();
    NSUInteger insertion = NSNotFound;
    NSPoint clickPoint = NSZeroPoint;
    NSInteger lastSelected = static_cast<NSInteger>(NSNotFound);
    NSInteger baseSelected = static_cast<NSInteger>(NSNotFound);
    bool dragging = false;
    bool selecting = false;
    NSRef<NSMutableIndexSet> draggingSet = NSMutableIndexSet::indexSet();
    NSRef<CVQDraggingPlaceholder> placeholder;
    NSPoint initialPlaceholderOrigin = NSZeroPoint;
    SourceAnswers sourceAnswers;
    DelegateAnswers delegateAnswers;
    NSRef<CVQListViewSelectionOverlay> overlay;
    bool emptyAllowed = false;
    CVQListViewDataSource* source = nullptr;
    CVQListViewDelegate* listDelegate = nullptr;
    NSRef<NSIndexSet> selection = NSIndexSet::indexSet();
    NSInteger current = static_cast<NSInteger>(NSNotFound);
    // Re-entry guards, one per list view.
    bool measuring = false;
    bool scrollingToItem = false;
    NSUInteger flashes = 0;
};
