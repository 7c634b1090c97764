// Cells and matrices of cells: a button cell draws its bezel, image and title through Core
// Graphics; a matrix lays cells out in rows and columns, selects the cell the user clicks and sends
// its action. No widget of the display stands under them: they draw and take events themselves.
#pragma once

#include <vector>

#include "Cocoa/NSColor.h"
#include "Cocoa/NSControl.h"
#include "Cocoa/NSImage.h"
#include "Cocoa/NSMenu.h"
#include "CoreGraphics/CGText.h"

// A view's identifier (NSUserInterfaceItemIdentification), kept beside the view.
COCOA_API NSString* NSViewIdentifier(const NSView* view);
COCOA_API void NSViewSetIdentifier(NSView* view, const NSString* identifier);

typedef NSInteger NSCellStateValue;
// NSOffState and NSOnState come with the menus.
// NSBezelStyle and NSCellImagePosition come with the buttons.
typedef NSUInteger NSImageScaling;
enum : NSImageScaling { NSImageScaleProportionallyDown = 0, NSImageScaleNone = 2, NSImageScaleProportionallyUpOrDown = 3 };
typedef NSUInteger NSMatrixMode;
enum : NSMatrixMode { NSRadioModeMatrix = 0, NSHighlightModeMatrix = 1, NSListModeMatrix = 2, NSTrackModeMatrix = 3 };

class COCOA_API NSCell : public NSObject {
    NS_DECLARE_CLASS(NSCell)

    NSString* title() const { return cellTitle.get(); }
    void setTitle(const NSString* value) { cellTitle = value ? NSString::stringWithString(value) : NSStr(""); }
    NSImage* image() const { return cellImage.get(); }
    void setImage(NSImage* value) { cellImage = NSRef<NSImage>::retain(value); }
    NSCellStateValue state() const { return cellState; }
    void setState(NSCellStateValue value) { cellState = value; }
    // The identifier the cell is known by (the tab bar's item identifier).
    NSString* identifier() const { return cellIdentifier.get(); }
    void setIdentifier(const NSString* value) { cellIdentifier = value ? NSString::stringWithString(value) : nullptr; }
    NSView* controlView() const { return control; }
    void setControlView(NSView* value) { control = value; }
    NSInteger tag() const { return cellTag; }
    void setTag(NSInteger value) { cellTag = value; }
    // A disabled cell takes no clicks; a highlighted one is being pressed.
    bool isEnabled() const { return cellEnabled; }
    void setEnabled(bool flag) { cellEnabled = flag; }
    bool isHighlighted() const { return cellHighlighted; }
    void setHighlighted(bool flag) { cellHighlighted = flag; }
    // The font (null: the system font at the size).
    CTFontRef font() const { return cellFont; }
    void setFont(CTFontRef value);
    ~NSCell() override;
    bool showsFirstResponder() const { return false; }
    // The size the content needs.
    virtual NSSize cellSize() const;
    virtual void drawWithFrame(NSRect frame, NSView* view);

protected:
    NSRef<NSString> cellTitle = NSStr("");
    NSRef<NSImage> cellImage;
    NSRef<NSString> cellIdentifier;
    NSCellStateValue cellState = NSOffState;
    NSView* control = nullptr;  // not retained
    NSInteger cellTag = 0;
    CTFontRef cellFont = nullptr;
    bool cellEnabled = true;
    bool cellHighlighted = false;
};

class COCOA_API NSButtonCell : public NSCell {
    NS_DECLARE_CLASS(NSButtonCell)

    NSBezelStyle bezelStyle() const { return bezel; }
    void setBezelStyle(NSBezelStyle value) { bezel = value; }
    NSCellImagePosition imagePosition() const { return position; }
    void setImagePosition(NSCellImagePosition value) { position = value; }
    NSImageScaling imageScaling() const { return scaling; }
    void setImageScaling(NSImageScaling value) { scaling = value; }

    NSSize cellSize() const override;
    // Bezel, then image, then title.
    void drawWithFrame(NSRect frame, NSView* view) override;
    virtual void drawBezelWithFrame(NSRect frame, NSView* view) {}
    // The image above the title, scaled down only, centred in the room above the title line.
    virtual void drawImage(NSImage* image, NSRect frame, NSView* view);
    // The title centred at the bottom of the frame; answers the rectangle it took.
    virtual NSRect drawTitle(const NSString* title, NSRect frame, NSView* view);
    virtual NSRect drawingRectForBounds(NSRect bounds) const { return bounds; }
    NSRect titleRectForBounds(NSRect bounds) const;
    NSRect imageRectForBounds(NSRect bounds) const;

private:
    NSBezelStyle bezel = NSRegularSquareBezelStyle;
    NSCellImagePosition position = NSImageAbove;
    NSImageScaling scaling = NSImageScaleProportionallyDown;
};

// A cell of text: its string, as one line in its font and text colour, from the top left corner of
// its frame (2 points in), cut off at the frame.
class COCOA_API NSTextFieldCell : public NSCell {
    NS_DECLARE_CLASS(NSTextFieldCell)

    NSString* stringValue() const { return title(); }
    void setStringValue(const NSString* value) { setTitle(value); }
    // Null: black.
    NSColor* textColor() const { return color.get(); }
    void setTextColor(NSColor* value) { color = NSRef<NSColor>::retain(value); }
    // The size the text takes with its margins, no larger than the bounds.
    virtual NSSize cellSizeForBounds(NSRect bounds) const;
    // The interior: the text.
    void drawWithFrame(NSRect frame, NSView* view) override { drawInteriorWithFrame(frame, view); }
    virtual void drawInteriorWithFrame(NSRect frame, NSView* view);

private:
    NSRef<NSColor> color;
};

class COCOA_API NSMatrix : public NSControl {
    NS_DECLARE_CLASS(NSMatrix)

    NSMatrix() = default;
    explicit NSMatrix(NSRect frame) : NSControl(frame) {}

    NSMatrixMode mode() const { return matrixMode; }
    void setMode(NSMatrixMode value) { matrixMode = value; }
    bool allowsEmptySelection() const { return emptyAllowed; }
    void setAllowsEmptySelection(bool value) { emptyAllowed = value; }
    NSSize cellSize() const { return size; }
    void setCellSize(NSSize value);
    NSSize intercellSpacing() const { return spacing; }
    void setIntercellSpacing(NSSize value);
    NSInteger numberOfRows() const { return rows; }
    NSInteger numberOfColumns() const { return columns; }
    // New places get button cells; every cell's control view is the matrix.
    void renewRows(NSInteger newRows, NSInteger newColumns);
    // Adds a row of cells (as many as the columns; more columns are made when needed, a shorter row
    // is filled with button cells).
    void addRowWithCells(const std::vector<NSRef<NSCell>>& cells);
    NSCell* cellAtRow(NSInteger row, NSInteger column) const;
    const std::vector<NSRef<NSCell>>& cells() const { return all; }
    NSRect cellFrameAtRow(NSInteger row, NSInteger column) const;
    bool getRow(NSInteger* row, NSInteger* column, NSPoint point) const;
    // The frame becomes exactly the cells and their spacing.
    void sizeToCells();
    NSCell* selectedCell() const { return selected; }
    // Selects the cell and turns it on (in every mode but list mode the others go off); false, and
    // nothing changes, for a cell the matrix does not hold.
    bool selectCell(NSCell* cell);
    // Turns every cell off; in radio mode without empty selection the selection stays.
    void deselectAllCells();
    void setToolTip(const NSString* tip, NSCell* cell);
    NSString* toolTipForCell(NSCell* cell) const;

    bool isFlipped() const override { return true; }
    bool drawsItself() const override { return true; }
    void drawRect(NSRect dirtyRect) override;
    // The pressed cell is highlighted; when the button goes up over it, an enabled cell is
    // selected and the action sent.
    void mouseDown(NSEvent* event) override;
    void mouseUp(NSEvent* event) override;

    // The keyboard: a matrix with an enabled cell is a stop of the key-view loop. Its key cell
    // (framed by the focus ring) starts at the selected cell; the arrow keys move it to the next
    // enabled cell that way, Space and Return choose it as a click does.
    NSCell* keyCell() const { return key; }
    void setKeyCell(NSCell* cell);
    bool acceptsFirstResponder() const override;
    bool becomeFirstResponder() override;
    void keyDown(NSEvent* event) override;
    NSRect focusRingMaskBounds() const override;

private:
    bool locate(const NSCell* cell, NSInteger* row, NSInteger* column) const;
    void moveKeyCell(NSInteger rowStep, NSInteger columnStep);
    NSMatrixMode matrixMode = NSRadioModeMatrix;
    bool emptyAllowed = false;
    NSSize size = NSMakeSize(100, 17);
    NSSize spacing = NSMakeSize(1, 1);
    NSInteger rows = 0;
    NSInteger columns = 0;
    std::vector<NSRef<NSCell>> all;  // row by row
    NSCell* selected = nullptr;
    NSCell* key = nullptr;  // one of 'all', or null
    NSRef<NSCell> pressed;  // between a press and its release
    std::vector<std::pair<NSCell*, NSRef<NSString>>> tips;
};
