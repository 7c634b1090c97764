// Table views: rows from a data source, one row selected, a double action, and row views that draw
// the rows' background and selection (a subclass may draw them its own way).
#pragma once

#include <vector>

#include "Cocoa/NSControl.h"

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

    // −1 for none.
    NSInteger selectedRow() const { return selected; }
    // −1 deselects; the delegate hears of a change.
    void selectRow(NSInteger row);
    void deselectAll(NSObject* sender) { selectRow(-1); }
    // The row clicked last (−1 outside the rows).
    NSInteger clickedRow() const { return clicked; }

    // A click selects its row and sends the action; a second click of a double click sends the
    // double action. Up and down arrows move the selection.
    void mouseDown(NSEvent* event) override;
    void keyDown(NSEvent* event) override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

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
    NSInteger selected = -1;
    NSInteger clicked = -1;
};
