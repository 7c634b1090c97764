// Table views: rows from a data source, a selection of one or several rows, a double action, and
// row views that draw the rows' background and selection (a subclass may draw them its own way).
#pragma once

#include <vector>

#include "Cocoa/NSControl.h"
#include "Cocoa/NSIndexSet.h"

class NSTableView;

class COCOA_API NSTableColumn : public NSObject {
    NS_DECLARE_CLASS(NSTableColumn)

    NSTableColumn() = default;
    explicit NSTableColumn(const NSString* identifier) { setIdentifier(identifier); }  // initWithIdentifier
    NSString* identifier() const { return name.get(); }
    void setIdentifier(const NSString* value) { name = value ? NSString::stringWithString(value) : nullptr; }
    CGFloat width() const { return columnWidth; }
    void setWidth(CGFloat value) { columnWidth = value; }

private:
    NSRef<NSString> name;
    CGFloat columnWidth = 100;
};

// The view behind one row: its background, and its selection while selected.
class COCOA_API NSTableRowView : public NSView {
    NS_DECLARE_CLASS(NSTableRowView)

    NSTableRowView() = default;
    explicit NSTableRowView(NSRect frame) : NSView(frame) {}
    bool isSelected() const { return selectedFlag; }
    void setSelected(bool flag);
    // Emphasized while its table view is its window's first responder.
    bool isEmphasized() const { return emphasizedFlag; }
    void setEmphasized(bool flag);
    bool isGroupRowStyle() const { return groupStyle; }
    void setGroupRowStyle(bool flag) { groupStyle = flag; }
    bool isFlipped() const override { return true; }
    // Nothing by default (the table's background shows).
    virtual void drawBackgroundInRect(NSRect dirtyRect) {}
    // The selection colour over the bounds: blue when emphasized, grey when not.
    virtual void drawSelectionInRect(NSRect dirtyRect);
    void drawRect(NSRect dirtyRect) override;

private:
    bool selectedFlag = false;
    bool emphasizedFlag = false;
    bool groupStyle = false;
};

// What a table view asks of its data source and its delegate (each with the table first).
class COCOA_API NSTableViewDataSource {
public:
    virtual ~NSTableViewDataSource() = default;
    virtual NSInteger numberOfRowsInTableView(NSTableView* tableView) = 0;
    virtual NSRef<NSObject> objectValueForTableColumn(NSTableView* tableView, NSTableColumn* column, NSInteger row) = 0;
};

class COCOA_API NSTableViewDelegate {
public:
    virtual ~NSTableViewDelegate() = default;
    // Null: a plain NSTableRowView.
    virtual NSRef<NSTableRowView> rowViewForRow(NSTableView* tableView, NSInteger row) { return {}; }
    // Below 1: the table's row height.
    virtual CGFloat heightOfRow(NSTableView* tableView, NSInteger row) { return 0; }
    virtual void selectionDidChange(NSTableView* tableView) {}
};

class COCOA_API NSTableView : public NSControl {
    NS_DECLARE_CLASS(NSTableView)

    NSTableView() = default;
    explicit NSTableView(NSRect frame) : NSControl(frame) {}
    bool isFlipped() const override { return true; }
    bool drawsItself() const override { return true; }
    bool acceptsFirstResponder() const override { return true; }
    NSRect focusRingMaskBounds() const override { return bounds(); }

    // Not retained.
    NSTableViewDataSource* dataSource() const { return source; }
    void setDataSource(NSTableViewDataSource* value)
    {
        source = value;
        reloadData();
    }
    NSTableViewDelegate* delegate() const { return tableDelegate; }
    void setDelegate(NSTableViewDelegate* value)
    {
        tableDelegate = value;
        reloadData();
    }
    void addTableColumn(NSTableColumn* column);
    NSRef<NSArray> tableColumns() const;

    CGFloat rowHeight() const { return height; }
    void setRowHeight(CGFloat value)
    {
        height = value;
        reloadData();
    }
    SEL doubleAction() const { return doubleActionName; }
    void setDoubleAction(SEL action) { doubleActionName = action; }

    // Asks the data source and the delegate again: rows, heights and row views; the frame's height
    // follows the rows; a selection beyond the rows is dropped.
    void reloadData();
    NSInteger numberOfRows() const { return static_cast<NSInteger>(rows.size()); }
    NSRect rectOfRow(NSInteger row) const;
    // −1 below the rows.
    NSInteger rowAtPoint(NSPoint point) const;
    NSTableRowView* rowViewAtRow(NSInteger row) const;
    NSRef<NSObject> objectValueAtRow(NSInteger row, NSTableColumn* column = nullptr) const;

    // The row selected last (−1 for none).
    NSInteger selectedRow() const { return selected; }
    NSIndexSet* selectedRowIndexes() const { return selection.get(); }
    NSInteger numberOfSelectedRows() const { return static_cast<NSInteger>(selection->count()); }
    bool isRowSelected(NSInteger row) const { return row >= 0 && selection->containsIndex(static_cast<NSUInteger>(row)); }
    // Rows beyond the table are dropped; without multiple selection only the last named stays. The
    // delegate hears of a change.
    void selectRowIndexes(const NSIndexSet* indexes, bool byExtendingSelection);
    // Selects only the row; −1 deselects all.
    void selectRow(NSInteger row);
    void deselectRow(NSInteger row);
    void deselectAll(NSObject* sender) { selectRow(-1); }
    bool allowsMultipleSelection() const { return multiple; }
    void setAllowsMultipleSelection(bool flag) { multiple = flag; }
    // The row clicked last (−1 outside the rows).
    NSInteger clickedRow() const { return clicked; }

    // A click selects its row and sends the action (with multiple selection, Command adds or
    // removes the row and Shift selects the rows from the last one clicked without Shift); a second click of a
    // double click sends the double action. Up and down arrows move the selection to one row
    // (with Shift and multiple selection they extend it).
    void mouseDown(NSEvent* event) override;
    void keyDown(NSEvent* event) override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

protected:
    // Makes the set (already within the rows) the selection with the row as the last selected
    // (another row when the set lacks it); the delegate hears of a change.
    void applySelection(NSRef<NSIndexSet> rowsNow, NSInteger last);

private:
    struct Row {
        NSRef<NSTableRowView> view;
        CGFloat top;
        CGFloat height;
    };
    void emphasize(bool flag);
    NSTableViewDataSource* source = nullptr;
    NSTableViewDelegate* tableDelegate = nullptr;
    std::vector<NSRef<NSTableColumn>> columns;
    std::vector<Row> rows;
    CGFloat height = 17;
    SEL doubleActionName = nullptr;
    NSRef<NSIndexSet> selection = NSIndexSet::indexSet();
    NSInteger selected = -1;
    NSInteger clicked = -1;
    NSInteger anchor = -1;  // where a Shift-click's rows start
    bool multiple = false;
};

class NSOutlineView;

// What an outline view asks of its data source and its delegate; a null item is the root.
class COCOA_API NSOutlineViewDataSource {
public:
    virtual ~NSOutlineViewDataSource() = default;
    virtual NSInteger numberOfChildrenOfItem(NSOutlineView* outlineView, NSObject* item) = 0;
    virtual NSObject* child(NSOutlineView* outlineView, NSInteger index, NSObject* item) = 0;
    virtual bool isItemExpandable(NSOutlineView* outlineView, NSObject* item) = 0;
    virtual NSRef<NSObject> objectValueForItem(NSOutlineView* outlineView, NSTableColumn* column, NSObject* item) = 0;
};

class COCOA_API NSOutlineViewDelegate {
public:
    virtual ~NSOutlineViewDelegate() = default;
    virtual bool isGroupItem(NSOutlineView* outlineView, NSObject* item) { return false; }
    // Null: a plain NSTableRowView.
    virtual NSRef<NSTableRowView> rowViewForItem(NSOutlineView* outlineView, NSObject* item) { return {}; }
    // Below 1: the row height.
    virtual CGFloat heightOfRowByItem(NSOutlineView* outlineView, NSObject* item) { return 0; }
    virtual void selectionDidChange(NSOutlineView* outlineView) {}
};

// A table of items in a tree: the children of expanded items follow them, a level deeper.
class COCOA_API NSOutlineView : public NSTableView, private NSTableViewDataSource, private NSTableViewDelegate {
    NS_DECLARE_CLASS(NSOutlineView)

    NSOutlineView() = default;
    explicit NSOutlineView(NSRect frame) : NSTableView(frame) {}

    // Not retained.
    void setDataSource(NSOutlineViewDataSource* value);
    void setDelegate(NSOutlineViewDelegate* value);
    NSOutlineViewDataSource* outlineDataSource() const { return outlineSource; }
    NSOutlineViewDelegate* outlineDelegate() const { return outlineDelegateObject; }

    // The items (children of the root and of every expanded item) become the rows again.
    void reloadItems() { reloadData(); }
    void expandItem(NSObject* item);
    void collapseItem(NSObject* item);
    bool isItemExpanded(const NSObject* item) const;
    // Null outside the rows; −1 for an item not shown.
    NSObject* itemAtRow(NSInteger row) const;
    NSInteger rowForItem(const NSObject* item) const;
    // 0 for the root's children; −1 for an item not shown.
    NSInteger levelForRow(NSInteger row) const;
    NSInteger levelForItem(const NSObject* item) const { return levelForRow(rowForItem(item)); }
    NSObject* parentForItem(const NSObject* item) const;

private:
    struct Shown {
        NSRef<NSObject> item;
        NSInteger level;
        NSObject* parent;
    };
    // The selected items, kept while the rows change under them.
    struct SelectedItems {
        std::vector<NSRef<NSObject>> items;
        NSRef<NSObject> last;
    };
    SelectedItems selectedItems() const;
    void reselect(const SelectedItems& held);
    void collect(NSObject* parent, NSInteger level);
    NSInteger numberOfRowsInTableView(NSTableView* tableView) override;
    NSRef<NSObject> objectValueForTableColumn(NSTableView* tableView, NSTableColumn* column, NSInteger row) override;
    NSRef<NSTableRowView> rowViewForRow(NSTableView* tableView, NSInteger row) override;
    CGFloat heightOfRow(NSTableView* tableView, NSInteger row) override;
    void selectionDidChange(NSTableView* tableView) override;
    NSOutlineViewDataSource* outlineSource = nullptr;
    NSOutlineViewDelegate* outlineDelegateObject = nullptr;
    std::vector<Shown> shown;
    std::vector<NSRef<NSObject>> expanded;
};
