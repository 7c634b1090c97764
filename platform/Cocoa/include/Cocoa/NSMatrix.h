// Cells and matrices of cells: a matrix is one control holding a grid of cells of one size, with a
// selection kept by its mode and one target and action for all of them. Matrices draw themselves
// (their cells' drawing), on a display too.
#pragma once

#include <vector>

#include "Cocoa/NSControl.h"
#include "Cocoa/NSImage.h"

class COCOA_API NSCell : public NSObject {
    NS_DECLARE_CLASS(NSCell)

    NSCell() = default;
    explicit NSCell(const NSString* title) { setTitle(title); }

    NSString* title() const { return titleText.get(); }
    void setTitle(const NSString* title);
    NSString* identifier() const { return name.get(); }
    void setIdentifier(const NSString* value) { name = value ? NSString::stringWithString(value) : nullptr; }
    // NSOffState, NSOnState or NSMixedState.
    NSInteger state() const { return cellState; }
    void setState(NSInteger value) { cellState = value; }
    bool isHighlighted() const { return highlighted; }
    void setHighlighted(bool flag) { highlighted = flag; }
    bool isEnabled() const { return enabled; }
    void setEnabled(bool flag) { enabled = flag; }
    NSInteger tag() const { return cellTag; }
    void setTag(NSInteger value) { cellTag = value; }
    NSImage* image() const { return picture.get(); }
    void setImage(NSImage* image) { picture = NSRef<NSImage>::retain(image); }
    // The view the cell is shown in (not retained).
    NSView* controlView() const { return view; }
    void setControlView(NSView* value) { view = value; }

    // The smallest size that shows the cell's content: its title in the system font, with its image.
    virtual NSSize cellSize() const;
    // Draws the cell into the current graphics context: the interior (its title centred).
    virtual void drawWithFrame(NSRect frame, NSView* inView);
    virtual void drawInteriorWithFrame(NSRect frame, NSView* inView);

private:
    NSRef<NSString> titleText = NSStr("");
    NSRef<NSString> name;
    NSRef<NSImage> picture;
    NSView* view = nullptr;
    NSInteger cellState = NSOffState;
    NSInteger cellTag = 0;
    bool highlighted = false;
    bool enabled = true;
};

typedef NSUInteger NSBezelStyle;
enum : NSBezelStyle { NSRoundedBezelStyle = 1, NSRegularSquareBezelStyle = 2, NSShadowlessSquareBezelStyle = 6 };
typedef NSUInteger NSCellImagePosition;
enum : NSCellImagePosition {
    NSNoImage = 0,
    NSImageOnly = 1,
    NSImageLeft = 2,
    NSImageRight = 3,
    NSImageBelow = 4,
    NSImageAbove = 5,
    NSImageOverlaps = 6,
};
typedef NSUInteger NSImageScaling;
enum : NSImageScaling {
    NSImageScaleProportionallyDown = 0,
    NSImageScaleAxesIndependently = 1,
    NSImageScaleNone = 2,
    NSImageScaleProportionallyUpOrDown = 3,
};

// A button's cell: its drawing in three steps a subclass may replace (bezel, image, title).
class COCOA_API NSButtonCell : public NSCell {
    NS_DECLARE_CLASS(NSButtonCell)

    NSButtonCell() = default;
    explicit NSButtonCell(const NSString* title) : NSCell(title) {}

    NSButtonType buttonType() const { return type; }
    void setButtonType(NSButtonType value) { type = value; }
    NSBezelStyle bezelStyle() const { return bezel; }
    void setBezelStyle(NSBezelStyle value) { bezel = value; }
    bool isBordered() const { return bordered; }
    void setBordered(bool flag) { bordered = flag; }
    NSCellImagePosition imagePosition() const { return position; }
    void setImagePosition(NSCellImagePosition value) { position = value; }
    NSImageScaling imageScaling() const { return scaling; }
    void setImageScaling(NSImageScaling value) { scaling = value; }

    // The title and the image placed by the image position, with a border's margin when bordered.
    NSSize cellSize() const override;
    // Bezel (when bordered), then the image and the title.
    void drawWithFrame(NSRect frame, NSView* inView) override;
    void drawInteriorWithFrame(NSRect frame, NSView* inView) override;
    // Fills the frame with the control colour and outlines it, lighter while highlighted or on.
    virtual void drawBezelWithFrame(NSRect frame, NSView* inView);
    virtual void drawImage(NSImage* image, NSRect frame, NSView* inView);
    // Answers the rectangle the title took.
    virtual NSRect drawTitle(const NSString* title, NSRect frame, NSView* inView);

private:
    NSButtonType type = NSMomentaryPushInButton;
    NSBezelStyle bezel = NSRoundedBezelStyle;
    NSCellImagePosition position = NSNoImage;
    NSImageScaling scaling = NSImageScaleProportionallyDown;
    bool bordered = true;
};

typedef NSUInteger NSMatrixMode;
enum : NSMatrixMode {
    NSRadioModeMatrix = 0,      // one cell on at a time
    NSHighlightModeMatrix = 1,  // a cell is highlighted while pressed
    NSListModeMatrix = 2,
    NSTrackModeMatrix = 3,
};

// Rows of cells in a flipped grid (row 0 at the top), every cell of the cell size with the
// intercell spacing between them.
class COCOA_API NSMatrix : public NSControl {
    NS_DECLARE_CLASS(NSMatrix)

    NSMatrix() : NSMatrix(NSZeroRect, NSRadioModeMatrix, NSCell::staticClass(), 0, 0) {}
    // New cells are instances of the cell class (NSCell when null).
    NSMatrix(NSRect frame, NSMatrixMode mode, const NSClass* cellClass, NSInteger rows, NSInteger columns);

    NSMatrixMode mode() const { return matrixMode; }
    void setMode(NSMatrixMode value) { matrixMode = value; }
    bool isFlipped() const override { return true; }
    bool drawsItself() const override { return true; }

    NSInteger numberOfRows() const { return rows; }
    NSInteger numberOfColumns() const { return columns; }
    // All cells, row after row.
    NSRef<NSArray> cells() const;
    NSCell* cellAtRow(NSInteger row, NSInteger column) const;
    NSCell* cellWithTag(NSInteger tag) const;
    // Appends a row of the given cells (a matrix without columns takes their number); a row of a
    // different length is an internal error. The cells' control view becomes the matrix.
    void addRowWithCells(const NSArray* newCells);
    // Appends a row of new cells.
    void addRow();
    void removeRow(NSInteger row);
    // Whether the cell is in the matrix, with its place.
    bool getRowColumnOfCell(NSInteger* row, NSInteger* column, const NSCell* cell) const;

    NSSize cellSize() const { return size; }
    void setCellSize(NSSize value);
    NSSize intercellSpacing() const { return spacing; }
    void setIntercellSpacing(NSSize value);
    // The frame takes the size of the cells with the spacing between them.
    void sizeToCells();
    NSRect cellFrameAtRow(NSInteger row, NSInteger column) const;
    // The cell under a point of the matrix's bounds (not in the spacing); false for none.
    bool getRowColumnForPoint(NSInteger* row, NSInteger* column, NSPoint point) const;

    bool allowsEmptySelection() const { return emptySelection; }
    void setAllowsEmptySelection(bool flag) { emptySelection = flag; }
    NSCell* selectedCell() const { return cellAtRow(selectedRowIndex, selectedColumnIndex); }
    NSInteger selectedRow() const { return selectedRowIndex; }
    NSInteger selectedColumn() const { return selectedColumnIndex; }
    // Selects the cell and turns it on; in radio mode the others go off. Answers whether the matrix
    // holds the cell.
    bool selectCell(NSCell* cell);
    // −1, −1 deselects all.
    void selectCellAtRow(NSInteger row, NSInteger column);
    // Turns every cell off and leaves no selection; nothing in radio mode without empty selection.
    void deselectAllCells();
    void deselectSelectedCell();

    void setToolTip(const NSString* toolTip, NSCell* cell);
    NSString* toolTipForCell(NSCell* cell) const;

    // A click on an enabled cell: highlighted while pressed, selected, then the matrix's action.
    void mouseDown(NSEvent* event) override;
    // Draws every cell in its frame.
    void drawRect(NSRect dirtyRect) override;

private:
    struct Entry {
        NSRef<NSCell> cell;
        NSRef<NSString> tip;
    };
    const Entry* entryAt(NSInteger row, NSInteger column) const;
    NSRef<NSCell> makeCell() const;
    std::vector<Entry> entries;  // row after row
    const NSClass* prototypeClass = nullptr;
    NSMatrixMode matrixMode = NSRadioModeMatrix;
    NSInteger rows = 0;
    NSInteger columns = 0;
    NSSize size = NSMakeSize(100, 17);
    NSSize spacing = NSMakeSize(1, 1);
    NSInteger selectedRowIndex = -1;
    NSInteger selectedColumnIndex = -1;
    bool emptySelection = false;
};
