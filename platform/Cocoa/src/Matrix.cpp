// Cells, button cells and matrices: state, selection, target and action, and the cells' drawing.
#include <algorithm>
#include <cmath>

#include "Cocoa/NSArray.h"
#include "Cocoa/NSEvent.h"
#include "Cocoa/NSGraphicsContext.h"
#include "Cocoa/NSMatrix.h"
#include "CoreGraphics/CGImage.h"
#include "CoreGraphics/CGText.h"
#include "PObj/Base.h"

// Keeps a grid of cells as one row-major list and handles their layout, selection, clicks and
// drawing. A click is mapped from a point to a row and column, the cell there is selected and the
// action is sent; drawing goes the other way, from row and column to the frame handed to the cell.
// Cells draw through the current graphics context and draw nothing when there is none. A button
// cell adds a bezel and an image to the title. The index arithmetic relies on the list holding
// rows times columns entries.
NS_IMPLEMENT_CLASS(NSCell, NSObject)
NS_IMPLEMENT_CLASS(NSButtonCell, NSCell)
NS_IMPLEMENT_CLASS(NSMatrix, NSControl)

namespace {

// The system font, made once.
CTFontRef SystemFont()
{
    static CTFontRef font = CTFontCreateUIFontForLanguage(kCTFontUIFontSystem, 0);
    return font;
}

CGTextAttributes TitleAttributes(bool enabled)
{
    const CGFloat grey = enabled ? 0 : 0.5;
    return CGTextAttributes{SystemFont(), grey, grey, grey, 1};
}

NSSize TitleSize(const NSString* title)
{
    if (!title || title->length() == 0)
        return NSZeroSize;
    const CGTextAttributes attributes = TitleAttributes(true);
    const CGSize size = CGTextGetSize(title->UTF8String(), &attributes);
    // Rounded up to whole units so that the text is not cut short: 41.3 by 13.2 becomes 42 by 14.
    return NSMakeSize(std::ceil(size.width), std::ceil(size.height));
}

CGContextRef CurrentPort()
{
    NSGraphicsContext* context = NSGraphicsContext::currentContext();
    return context ? context->graphicsPort() : nullptr;
}

// The title centred in the frame; answers where it went.
NSRect DrawCentredTitle(const NSString* title, NSRect frame, NSView* view, bool enabled)
{
    const NSSize size = TitleSize(title);
    // Rounding down keeps the origin offset whole: a title 41 wide in a frame 100 wide starts 29
    // in, not 29.5. A title wider than the frame gets a negative offset and sticks out on both
    // sides.
    const NSRect place = NSMakeRect(frame.origin.x + std::floor((frame.size.width - size.width) / 2),
                                    frame.origin.y + std::floor((frame.size.height - size.height) / 2), size.width,
                                    size.height);
    CGContextRef port = CurrentPort();
    if (!port || size.width == 0)
        return place;
    const CGTextAttributes attributes = TitleAttributes(enabled);
    // The lowest y is the top left flipped and the bottom left unflipped: the text's origin either way.
    CGContextDrawTextAtPoint(port, title->UTF8String(), place.origin, &attributes, view && view->isFlipped());
    return place;
}

}  // namespace

// --- NSCell --------------------------------------------------------------------------------------

void NSCell::setTitle(const NSString* title)
{
    // Null is stored as an empty string, so the title drawn and measured later is a real string
    // after this call.
    titleText = title ? NSString::stringWithString(title) : NSStr("");
}

NSSize NSCell::cellSize() const
{
    // Title and picture are measured as a stack: a title of 42 by 14 with a picture of 16 by 16
    // needs 42 by 30.
    NSSize size = TitleSize(titleText.get());
    if (picture) {
        size.width = std::max(size.width, picture->size().width);
        size.height += picture->size().height;
    }
    return size;
}

void NSCell::drawWithFrame(NSRect frame, NSView* inView)
{
    drawInteriorWithFrame(frame, inView);
}

void NSCell::drawInteriorWithFrame(NSRect frame, NSView* inView)
{
    DrawCentredTitle(titleText.get(), frame, inView, enabled);
}

// --- NSButtonCell --------------------------------------------------------------------------------

NSSize NSButtonCell::cellSize() const
{
    const NSSize text = TitleSize(title());
    const NSSize art = image() && position != NSNoImage ? image()->size() : NSZeroSize;
    NSSize size = text;
    switch (position) {
    case NSImageOnly:
        size = art;
        break;
    case NSImageLeft:
    case NSImageRight:
        // The gap of 2 counts only when both parts have a width. A title 60 by 14 beside an image
        // 16 by 16 gives 78 by 16, and the border below makes that 90 by 22.
        size = NSMakeSize(text.width + art.width + (text.width > 0 && art.width > 0 ? 2 : 0),
                          std::max(text.height, art.height));
        break;
    case NSImageAbove:
    case NSImageBelow:
        size = NSMakeSize(std::max(text.width, art.width), text.height + art.height);
        break;
    case NSImageOverlaps:
        size = NSMakeSize(std::max(text.width, art.width), std::max(text.height, art.height));
        break;
    default:
        break;
    }
    if (bordered) {
        size.width += 12;
        size.height += 6;
    }
    return size;
}

void NSButtonCell::drawWithFrame(NSRect frame, NSView* inView)
{
    if (bordered)
        drawBezelWithFrame(frame, inView);
    drawInteriorWithFrame(frame, inView);
}

void NSButtonCell::drawInteriorWithFrame(NSRect frame, NSView* inView)
{
    // Both frames start as the whole frame. The side positions then divide it, while overlapping
    // positions leave it alone, so the title is drawn over the image.
    NSRect titleFrame = frame;
    if (image() && position != NSNoImage) {
        const NSSize art = image()->size();
        const NSSize text = position == NSImageOnly ? NSZeroSize : TitleSize(title());
        NSRect artFrame = frame;
        const bool flipped = inView && inView->isFlipped();
        if (position == NSImageAbove || position == NSImageBelow) {
            // The image on the side of the frame named, the title in the rest.
            const bool atTop = position == NSImageAbove;
            // Low y is the top edge in a flipped view and the bottom edge in an unflipped one, so
            // the image belongs at low y when "above" and "flipped" are both true or both false.
            const bool atLowY = atTop == flipped;
            // The title keeps its full height and the image takes what is left, never less than 0.
            // In a frame 40 high with a title 14 high the image gets 26; the title starts at 26 if
            // the image is at low y, otherwise the image starts at 14.
            artFrame.size.height = std::max<CGFloat>(0, frame.size.height - text.height);
            titleFrame.size.height = text.height;
            if (atLowY)
                titleFrame.origin.y = frame.origin.y + artFrame.size.height;
            else
                artFrame.origin.y = frame.origin.y + text.height;
        } else if (position == NSImageLeft || position == NSImageRight) {
            // Here the image is served first, up to the frame's width. With an image 16 wide in a
            // frame of 100 the title gets 84: it starts at 16 for an image on the left, and the
            // image starts at 84 on the right.
            artFrame.size.width = std::min(art.width, frame.size.width);
            titleFrame.size.width = frame.size.width - artFrame.size.width;
            if (position == NSImageLeft)
                titleFrame.origin.x += artFrame.size.width;
            else
                artFrame.origin.x = frame.origin.x + titleFrame.size.width;
        }
        drawImage(image(), artFrame, inView);
        if (position == NSImageOnly)
            return;
    }
    drawTitle(title(), titleFrame, inView);
}

void NSButtonCell::drawBezelWithFrame(NSRect frame, NSView*)
{
    CGContextRef port = CurrentPort();
    if (!port)
        return;
    const CGFloat shade = isHighlighted() || state() == NSOnState ? 0.78 : 0.93;
    CGContextSetRGBFillColor(port, shade, shade, shade, 1);
    CGContextFillRect(port, frame);
    CGContextSetRGBStrokeColor(port, 0.6, 0.6, 0.6, 1);
    // A line of width 1 reaches half a unit to each side of its path, so the inset of 0.5 keeps
    // the border inside the frame.
    CGContextStrokeRectWithWidth(port, CGRectInset(frame, 0.5, 0.5), 1);
}

void NSButtonCell::drawImage(NSImage* image, NSRect frame, NSView*)
{
    CGContextRef port = CurrentPort();
    if (!port || !image || !image->CGImage() || frame.size.width <= 0 || frame.size.height <= 0)
        return;
    // Scaled down to fit, keeping its proportions (up too, when asked), centred.
    NSSize size = image->size();
    if (size.width <= 0 || size.height <= 0)
        return;
    // The smaller ratio makes both sides fit: an image of 64 by 32 in a frame of 32 by 32 gets
    // min(0.5, 1) = 0.5, is drawn 32 by 16 and sits 8 from the low edge. With no scaling the
    // factor is 1 and a large image reaches past the frame.
    CGFloat scale = std::min(frame.size.width / size.width, frame.size.height / size.height);
    if (scaling == NSImageScaleProportionallyDown)
        scale = std::min<CGFloat>(scale, 1);
    else if (scaling == NSImageScaleNone)
        scale = 1;
    NSRect place = NSMakeRect(0, 0, size.width * scale, size.height * scale);
    if (scaling == NSImageScaleAxesIndependently)
        place.size = frame.size;
    place.origin.x = frame.origin.x + (frame.size.width - place.size.width) / 2;
    place.origin.y = frame.origin.y + (frame.size.height - place.size.height) / 2;
    CGContextDrawImage(port, place, image->CGImage());
}

NSRect NSButtonCell::drawTitle(const NSString* title, NSRect frame, NSView* inView)
{
    return DrawCentredTitle(title, frame, inView, isEnabled());
}

// --- NSMatrix ------------------------------------------------------------------------------------

NSMatrix::NSMatrix(NSRect frame, NSMatrixMode mode, const NSClass* cellClass, NSInteger rowCount, NSInteger columnCount)
    : NSControl(frame), prototypeClass(cellClass ? cellClass : NSCell::staticClass()), matrixMode(mode)
{
    if (rowCount < 0 || columnCount < 0)
        POBJ_INTERNAL_ERROR();
    // Must be set before the loop, because addRow reads it to know how many cells to make.
    columns = columnCount;
    for (NSInteger row = 0; row < rowCount; ++row)
        addRow();
}

NSRef<NSCell> NSMatrix::makeCell() const
{
    // The cell class is only known at run time, so the instance is created as a plain object and
    // then checked to be a cell. The first reference takes over the new object and the second
    // keeps it alive after the first goes.
    NSRef<NSObject> made = NSRef<NSObject>::adopt(class_createInstance(prototypeClass));
    NSRef<NSCell> cell = NSRef<NSCell>::retain(dynamic_cast<NSCell*>(made.get()));
    if (!cell)
        POBJ_INTERNAL_ERROR();  // the cell class makes no cells
    return cell;
}

// Maps a place to its index in the row-major list, or to null outside the grid: in a matrix of 3
// columns, row 1 and column 2 give index 5. The pointer goes into the vector, so adding or
// removing rows can invalidate it.
const NSMatrix::Entry* NSMatrix::entryAt(NSInteger row, NSInteger column) const
{
    if (row < 0 || column < 0 || row >= rows || column >= columns)
        return nullptr;
    return &entries[static_cast<size_t>(row * columns + column)];
}

NSRef<NSArray> NSMatrix::cells() const
{
    NSRef<NSMutableArray> all = NSMutableArray::array();
    for (const Entry& entry : entries)
        all->addObject(entry.cell.get());
    return all;
}

NSCell* NSMatrix::cellAtRow(NSInteger row, NSInteger column) const
{
    const Entry* entry = entryAt(row, column);
    return entry ? entry->cell.get() : nullptr;
}

// Searches row by row, so of several cells with the same tag the first in that order is returned.
NSCell* NSMatrix::cellWithTag(NSInteger tag) const
{
    for (const Entry& entry : entries)
        if (entry.cell->tag() == tag)
            return entry.cell.get();
    return nullptr;
}

void NSMatrix::addRowWithCells(const NSArray* newCells)
{
    const auto count = static_cast<NSInteger>(newCells ? newCells->count() : 0);
    // A matrix without rows or columns takes its width from the first row added. The width then
    // stays, even when all rows are removed again, and later rows must match it.
    if (rows == 0 && entries.empty() && columns == 0)
        columns = count;
    if (count != columns)
        POBJ_INTERNAL_ERROR();  // a row has as many cells as the matrix has columns
    // The row is gathered apart, and the matrix's own list is not touched until the loop has gone
    // through all the new cells.
    std::vector<Entry> row;
    for (NSInteger i = 0; i < count; ++i) {
        auto* cell = dynamic_cast<NSCell*>(newCells->objectAtIndex(static_cast<NSUInteger>(i)));
        if (!cell)
            POBJ_INTERNAL_ERROR();
        row.push_back(Entry{NSRef<NSCell>::retain(cell), nullptr});
    }
    for (Entry& entry : row) {
        entry.cell->setControlView(this);
        entries.push_back(std::move(entry));
    }
    ++rows;
    setNeedsDisplay(true);
}

void NSMatrix::addRow()
{
    NSRef<NSMutableArray> row = NSMutableArray::array();
    for (NSInteger i = 0; i < columns; ++i)
        row->addObject(makeCell().get());
    if (columns == 0) {
        ++rows;  // a row of no cells
        return;
    }
    addRowWithCells(row.get());
}

void NSMatrix::removeRow(NSInteger row)
{
    if (row < 0 || row >= rows)
        POBJ_INTERNAL_ERROR();
    const auto begin = entries.begin() + row * columns;
    // A cell may have been given to another view in the meantime; its link to that view is left
    // alone.
    for (auto at = begin; at != begin + columns; ++at)
        if (at->cell->controlView() == this)
            at->cell->setControlView(nullptr);
    entries.erase(begin, begin + columns);
    --rows;
    // The selection follows its cell: with row 3 selected, removing row 1 makes it row 2, and
    // removing row 3 itself leaves nothing selected.
    if (selectedRowIndex == row)
        selectedRowIndex = selectedColumnIndex = -1;
    else if (selectedRowIndex > row)
        --selectedRowIndex;
    setNeedsDisplay(true);
}

// Finds the cell by identity and turns its index back into a place: index 5 with 3 columns is row
// 1, column 2. Either output may be null, and neither is written when the cell is not found. A
// found entry implies at least one column, so the division is never by zero.
bool NSMatrix::getRowColumnOfCell(NSInteger* row, NSInteger* column, const NSCell* cell) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].cell.get() == cell) {
            if (row)
                *row = static_cast<NSInteger>(i) / columns;
            if (column)
                *column = static_cast<NSInteger>(i) % columns;
            return true;
        }
    return false;
}

void NSMatrix::setCellSize(NSSize value)
{
    size = value;
    setNeedsDisplay(true);
}

void NSMatrix::setIntercellSpacing(NSSize value)
{
    spacing = value;
    setNeedsDisplay(true);
}

void NSMatrix::sizeToCells()
{
    // Gaps lie only between cells: 3 columns of 20 with a gap of 2 need 3 * 20 + 2 * 2 = 64.
    auto extent = [](NSInteger count, CGFloat cell, CGFloat gap) {
        return count > 0 ? count * cell + (count - 1) * gap : 0;
    };
    setFrameSize(NSMakeSize(extent(columns, size.width, spacing.width), extent(rows, size.height, spacing.height)));
}

// Plain arithmetic with no check against the grid. Cells of 20 by 10 with a spacing of 2 by 2 put
// row 2, column 1 at x 22, y 24.
NSRect NSMatrix::cellFrameAtRow(NSInteger row, NSInteger column) const
{
    return NSMakeRect(column * (size.width + spacing.width), row * (size.height + spacing.height), size.width,
                      size.height);
}

bool NSMatrix::getRowColumnForPoint(NSInteger* row, NSInteger* column, NSPoint point) const
{
    const CGFloat strideX = size.width + spacing.width;
    const CGFloat strideY = size.height + spacing.height;
    // Negative points must go first, since the casts below round towards zero and would place x =
    // -5 in column 0.
    if (point.x < 0 || point.y < 0 || strideX <= 0 || strideY <= 0)
        return false;
    const auto c = static_cast<NSInteger>(point.x / strideX);
    const auto r = static_cast<NSInteger>(point.y / strideY);
    // A point in the gap belongs to no cell. With cells 20 wide and a gap of 2, x = 41 is 19 into
    // column 1 and hits, while x = 43 is 21 into it and misses.
    if (r >= rows || c >= columns || point.x - c * strideX >= size.width || point.y - r * strideY >= size.height)
        return false;
    if (row)
        *row = r;
    if (column)
        *column = c;
    return true;
}

bool NSMatrix::selectCell(NSCell* cell)
{
    NSInteger row = -1;
    NSInteger column = -1;
    if (!getRowColumnOfCell(&row, &column, cell))
        return false;
    selectCellAtRow(row, column);
    return true;
}

void NSMatrix::selectCellAtRow(NSInteger row, NSInteger column)
{
    NSCell* cell = cellAtRow(row, column);
    if (!cell) {
        deselectAllCells();
        return;
    }
    // Only radio mode switches the others off. In the other modes several cells can be on at once,
    // and the selected row and column name just the latest.
    if (matrixMode == NSRadioModeMatrix)
        for (const Entry& entry : entries)
            if (entry.cell.get() != cell)
                entry.cell->setState(NSOffState);
    cell->setState(NSOnState);
    selectedRowIndex = row;
    selectedColumnIndex = column;
    setNeedsDisplay(true);
}

void NSMatrix::deselectAllCells()
{
    // A radio matrix that forbids an empty selection keeps the one it has, so selecting a place
    // outside the grid changes nothing there either.
    if (matrixMode == NSRadioModeMatrix && !emptySelection && selectedCell())
        return;
    for (const Entry& entry : entries)
        entry.cell->setState(NSOffState);
    selectedRowIndex = selectedColumnIndex = -1;
    setNeedsDisplay(true);
}

void NSMatrix::deselectSelectedCell()
{
    if (NSCell* cell = selectedCell())
        cell->setState(NSOffState);
    selectedRowIndex = selectedColumnIndex = -1;
    setNeedsDisplay(true);
}

void NSMatrix::setToolTip(const NSString* toolTip, NSCell* cell)
{
    NSInteger row = -1;
    // The tip is stored in the cell's entry and so disappears with its row. A null tip clears it,
    // and a cell from elsewhere is ignored.
    NSInteger column = -1;
    if (getRowColumnOfCell(&row, &column, cell))
        entries[static_cast<size_t>(row * columns + column)].tip =
            toolTip ? NSString::stringWithString(toolTip) : nullptr;
}

NSString* NSMatrix::toolTipForCell(NSCell* cell) const
{
    NSInteger row = -1;
    NSInteger column = -1;
    if (!getRowColumnOfCell(&row, &column, cell))
        return nullptr;
    return entryAt(row, column)->tip.get();
}

void NSMatrix::mouseDown(NSEvent* event)
{
    NSInteger row = -1;
    NSInteger column = -1;
    if (!isEnabled() || !getRowColumnForPoint(&row, &column, convertPointFromView(event->locationInWindow(), nullptr)))
        return;
    // Held for the rest of the click, so the cell outlives any change to the matrix made along the
    // way.
    NSRef<NSCell> cell = NSRef<NSCell>::retain(cellAtRow(row, column));
    if (!cell->isEnabled())
        return;
    cell->setHighlighted(true);
    selectCellAtRow(row, column);
    cell->setHighlighted(false);
    // Sent last, so the target already finds the new selection in place.
    sendAction(action(), target());
}

void NSMatrix::drawRect(NSRect dirtyRect)
{
    for (NSInteger row = 0; row < rows; ++row)
        for (NSInteger column = 0; column < columns; ++column) {
            const NSRect frame = cellFrameAtRow(row, column);
            if (CGRectIntersectsRect(frame, dirtyRect))
                cellAtRow(row, column)->drawWithFrame(frame, this);
        }
}
