// Cells, button cells and matrices drawn through Core Graphics.
#include "Cocoa/NSMatrix.h"

#include <algorithm>
#include <cmath>

#include "Cocoa/NSGraphicsContext.h"
#include "Cocoa/NSKitSupport.h"

// Lays out a grid of cells, draws it and turns clicks and keys into a selection and an action.
// Cells sit in one row-major vector, so a cell's index divided by the column count gives its row
// and the remainder its column; resizing and adding rows keep that vector at rows times columns
// entries. Drawing and hit testing both take their rectangles from cellFrameAtRow. The chosen cell
// and the key cell, which carries the focus, are kept apart: arrows move only the key cell, while
// a click or an activating key selects a cell first and sends the action afterwards.
NS_IMPLEMENT_CLASS(NSCell, NSObject)
NS_IMPLEMENT_CLASS(NSButtonCell, NSCell)
NS_IMPLEMENT_CLASS(NSTextFieldCell, NSCell)
NS_IMPLEMENT_CLASS(NSMatrix, NSControl)

namespace {
// Only the address serves as the key; the value is not read. A static object has an address of its
// own, so no other association can share it by accident.
const char viewIdentifierKey = 0;

CTFontRef DefaultFont()
{
    // Made on the first call and kept for the whole run. Callers borrow it and must not release
    // it; it stands in wherever a cell has no font of its own.
    static CTFontRef font = CTFontCreateUIFontForLanguage(kCTFontUIFontSystem, 13);
    return font;
}

bool Finite(NSSize s)
{
    // Zero passes, while negative, infinite and NaN sizes fail. The setters then leave the old
    // value alone, so cell frames are not computed from such numbers.
    return std::isfinite(s.width) && std::isfinite(s.height) && s.width >= 0 && s.height >= 0;
}
}  // namespace

NSString* NSViewIdentifier(const NSView* view)
{
    // The plain cast relies on NSViewSetIdentifier being the one writer under this key, and it
    // stores strings only.
    return static_cast<NSString*>(objc_getAssociatedObject(view, &viewIdentifierKey));
}

void NSViewSetIdentifier(NSView* view, const NSString* identifier)
{
    // The temporary string lives until the end of the statement and the association takes its own
    // reference, so passing a raw pointer works. A null identifier removes the entry.
    objc_setAssociatedObject(view, &viewIdentifierKey, identifier ? NSString::stringWithString(identifier).get() : nullptr,
                             OBJC_ASSOCIATION_RETAIN_NONATOMIC);
}

// --- cells ----------------------------------------------------------------------------------------

NSCell::~NSCell()
{
    if (cellFont)
        CTFontRelease(cellFont);
}

void NSCell::setFont(CTFontRef value)
{
    // Retained before the old font is released, so setting the font the cell already holds cannot
    // destroy it in between.
    if (value)
        CTFontRetain(value);
    if (cellFont)
        CTFontRelease(cellFont);
    cellFont = value;
}

NSSize NSCell::cellSize() const
{
    // Default font if none is set, and opaque black: the three zeros are red, green and blue, the
    // 1 is alpha.
    CGTextAttributes attributes{cellFont ? cellFont : DefaultFont(), 0, 0, 0, 1};
    const CGSize t = CGTextGetSize(cellTitle ? cellTitle->UTF8String() : "", &attributes);
    return NSMakeSize(t.width + 4, t.height + 4);
}

void NSCell::drawWithFrame(NSRect frame, NSView* view)
{
    NSGraphicsContext* g = NSGraphicsContext::currentContext();
    if (!g || !cellTitle)
        return;
    CGTextAttributes attributes{cellFont ? cellFont : DefaultFont(), 0, 0, 0, 1};
    CGContextDrawTextInRect(g->graphicsPort(), cellTitle->UTF8String(), frame, &attributes, g->isFlipped());
}

namespace {
constexpr CGFloat TextCellMargin = 2;
}  // namespace

// The natural size plus a margin on both sides, cut to the bounds offered. Text 60 wide asks for
// 64, but gets 50 if the bounds are 50 wide.
NSSize NSTextFieldCell::cellSizeForBounds(NSRect bounds) const
{
    CGTextAttributes attributes{cellFont ? cellFont : DefaultFont(), 0, 0, 0, 1};
    const CGSize t = CGTextGetSize(cellTitle ? cellTitle->UTF8String() : "", &attributes);
    return NSMakeSize(std::min(bounds.size.width, t.width + 2 * TextCellMargin),
                      std::min(bounds.size.height, t.height + 2 * TextCellMargin));
}

void NSTextFieldCell::drawInteriorWithFrame(NSRect frame, NSView*)
{
    NSGraphicsContext* g = NSGraphicsContext::currentContext();
    // A frame no larger than its two margins would leave an empty or inverted text rectangle after
    // the inset.
    if (!g || !cellTitle || frame.size.width <= 2 * TextCellMargin || frame.size.height <= 2 * TextCellMargin)
        return;
    CGTextAttributes attributes{cellFont ? cellFont : DefaultFont(), 0, 0, 0, 1};
    // Without a colour the text keeps the black of the attributes above.
    if (color) {
        attributes.red = color->redComponent();
        attributes.green = color->greenComponent();
        attributes.blue = color->blueComponent();
        attributes.alpha = color->alphaComponent();
    }
    CGContextRef port = g->graphicsPort();
    CGContextSaveGState(port);
    // The text rectangle below is far wider than the cell, so this clip is what stops a long title
    // from running over its neighbours. The saved state lifts it again afterwards.
    CGContextClipToRect(port, frame);
    // One line: the text is not wrapped at the frame's width.
    const NSRect inside = CGRectInset(frame, TextCellMargin, TextCellMargin);
    CGContextDrawTextInRect(port, cellTitle->UTF8String(), NSMakeRect(inside.origin.x, inside.origin.y, 1e6, inside.size.height),
                            &attributes, g->isFlipped());
    CGContextRestoreGState(port);
}

NSSize NSButtonCell::cellSize() const
{
    CGTextAttributes attributes{cellFont ? cellFont : DefaultFont(), 0, 0, 0, 1};
    const CGSize t = CGTextGetSize(cellTitle ? cellTitle->UTF8String() : "", &attributes);
    // A missing image, or one switched off by NSNoImage, counts as zero in size, so the sums below
    // need no special case.
    const NSSize i = cellImage && position != NSNoImage ? cellImage->size() : NSZeroSize;
    if (position == NSImageOnly)
        return NSMakeSize(i.width + 4, i.height + 4);
    // Stacked parts add their heights and take the larger width; parts side by side do the
    // reverse. A 50 by 16 title with a 20 by 20 image needs 54 by 40 stacked and 74 by 24 side by
    // side.
    if (position == NSImageAbove || position == NSImageBelow)
        return NSMakeSize(std::max(t.width, i.width) + 4, t.height + i.height + 4);
    return NSMakeSize(t.width + i.width + 4, std::max(t.height, i.height) + 4);
}

NSRect NSButtonCell::titleRectForBounds(NSRect bounds) const
{
    CGTextAttributes attributes{cellFont ? cellFont : DefaultFont(), 0, 0, 0, 1};
    const CGSize t = CGTextGetSize(cellTitle && cellTitle->length() ? cellTitle->UTF8String() : "", &attributes);
    // An empty title takes no height, whatever the text measurement gives for an empty string,
    // which leaves the room to the image.
    const double h = cellTitle && cellTitle->length() ? t.height : 0;
    // The title line at the bottom of a flipped control.
    return NSMakeRect(bounds.origin.x, CGRectGetMaxY(bounds) - h - 2, bounds.size.width, h);
}

NSRect NSButtonCell::imageRectForBounds(NSRect bounds) const
{
    // The image gets what the title leaves over. In bounds 80 high at y 0, a 16 high title starts
    // at 62, so the image runs from 2 to 60, 2 above the title. Small bounds give a zero size and
    // not a negative one.
    const NSRect title = titleRectForBounds(bounds);
    return NSMakeRect(bounds.origin.x + 2, bounds.origin.y + 2, std::max(0.0, bounds.size.width - 4),
                      std::max(0.0, title.origin.y - bounds.origin.y - 4));
}

void NSButtonCell::drawImage(NSImage* image, NSRect frame, NSView*)
{
    if (!image)
        return;
    const NSSize s = image->size();
    // Written as a negated test so that NaN is turned away too; the sizes are divisors below.
    if (!(s.width > 0) || !(s.height > 0))
        return;
    double scale = 1;
    if (scaling == NSImageScaleProportionallyDown || scaling == NSImageScaleProportionallyUpOrDown) {
        // The smaller ratio makes both sides fit. A 100 by 50 image in a 40 by 40 frame gets 0.4
        // and is drawn 40 by 20, centred with 10 free above and below. With the down-only mode a
        // 10 by 10 image stays at 1; the other mode enlarges it to 4. Remaining modes keep the
        // natural size, even beyond the frame.
        scale = std::min(frame.size.width / s.width, frame.size.height / s.height);
        if (scaling == NSImageScaleProportionallyDown)
            scale = std::min(1.0, scale);
    }
    // An empty frame gives a scale of 0, and then there is nothing to draw.
    if (!(scale > 0) || !std::isfinite(scale))
        return;
    const double w = s.width * scale, h = s.height * scale;
    const NSRect r = NSMakeRect(frame.origin.x + (frame.size.width - w) / 2, frame.origin.y + (frame.size.height - h) / 2, w, h);
    image->drawInRect(r, NSZeroRect, NSCompositingOperationSourceOver, 1.0, true, nullptr);
}

NSRect NSButtonCell::drawTitle(const NSString* title, NSRect frame, NSView*)
{
    NSGraphicsContext* g = NSGraphicsContext::currentContext();
    if (!g || !title || title->length() == 0)
        return frame;
    CGTextAttributes attributes{cellFont ? cellFont : DefaultFont(), 0, 0, 0, 1};
    const CGSize t = CGTextGetSize(title->UTF8String(), &attributes);
    // Centred while it fits. A title wider than the frame starts at the left edge, so its
    // beginning stays readable and the clip cuts the end.
    const CGPoint at{frame.origin.x + std::max(0.0, (frame.size.width - t.width) / 2), frame.origin.y};
    CGContextSaveGState(g->graphicsPort());
    CGContextClipToRect(g->graphicsPort(), frame);
    CGContextDrawTextAtPoint(g->graphicsPort(), title->UTF8String(), at, &attributes, g->isFlipped());
    CGContextRestoreGState(g->graphicsPort());
    return frame;
}

void NSButtonCell::drawWithFrame(NSRect frame, NSView* view)
{
    drawBezelWithFrame(frame, view);
    // Image and title share the rectangle inside the bezel, and imageRectForBounds repeats the
    // title's layout, so both must be given the same one.
    const NSRect inner = drawingRectForBounds(frame);
    if (position != NSNoImage)
        drawImage(cellImage, imageRectForBounds(inner), view);
    if (position != NSImageOnly)
        drawTitle(cellTitle, titleRectForBounds(inner), view);
}

// --- matrices -------------------------------------------------------------------------------------

void NSMatrix::setCellSize(NSSize value)
{
    if (!Finite(value))
        return;
    size = value;
    setNeedsDisplay(true);
}

void NSMatrix::setIntercellSpacing(NSSize value)
{
    if (!Finite(value))
        return;
    spacing = value;
    setNeedsDisplay(true);
}

void NSMatrix::renewRows(NSInteger newRows, NSInteger newColumns)
{
    rows = std::max<NSInteger>(0, newRows);
    columns = std::max<NSInteger>(0, newColumns);
    // Growing adds null entries, filled below; shrinking drops cells from the end. Cells keep
    // their index and not their row and column: with 2 columns index 2 is row 1, column 0, but
    // with 3 columns it is row 0, column 2.
    all.resize(static_cast<size_t>(rows * columns));
    for (NSRef<NSCell>& c : all) {
        if (!c)
            c = NSMake<NSButtonCell>();
        c->setControlView(this);
    }
    // Both pointers are compared by address and not followed, because the resize may just have
    // released the cell they name.
    if (selected && std::none_of(all.begin(), all.end(), [this](const NSRef<NSCell>& c) { return c.get() == selected; }))
        selected = nullptr;
    if (key && std::none_of(all.begin(), all.end(), [this](const NSRef<NSCell>& c) { return c.get() == key; }))
        key = nullptr;
}

void NSMatrix::addRowWithCells(const std::vector<NSRef<NSCell>>& cells)
{
    if (static_cast<NSInteger>(cells.size()) > columns) {
        // Widen every row first.
        std::vector<NSRef<NSCell>> wider;
        const NSInteger newColumns = static_cast<NSInteger>(cells.size());
        // The old column count is still needed to read the old vector, so columns changes only
        // after the swap. Going from 2 to 3 columns, the cell at row 1, column 1 moves from index
        // 3 to index 4, and index 5 gets a new button cell.
        for (NSInteger r = 0; r < rows; ++r)
            for (NSInteger c = 0; c < newColumns; ++c)
                wider.push_back(c < columns ? all[static_cast<size_t>(r * columns + c)] : NSMake<NSButtonCell>());
        all.swap(wider);
        columns = newColumns;
    }
    // A row shorter than the matrix is filled up with new button cells, which keeps the vector
    // rectangular.
    for (NSInteger c = 0; c < columns; ++c)
        all.push_back(c < static_cast<NSInteger>(cells.size()) ? cells[static_cast<size_t>(c)] : NSMake<NSButtonCell>());
    ++rows;
    for (const NSRef<NSCell>& c : all)
        c->setControlView(this);
}

NSCell* NSMatrix::cellAtRow(NSInteger row, NSInteger column) const
{
    // The bounds are tested per axis: a column past the end would otherwise land on a cell of the
    // next row.
    if (row < 0 || column < 0 || row >= rows || column >= columns)
        return nullptr;
    return all[static_cast<size_t>(row * columns + column)].get();
}

NSRect NSMatrix::cellFrameAtRow(NSInteger row, NSInteger column) const
{
    // Spacing lies between cells, with none before the first. Cells of 20 by 10 with spacing 2 put
    // row 1, column 3 at (66, 12).
    return NSMakeRect(static_cast<double>(column) * (size.width + spacing.width),
                      static_cast<double>(row) * (size.height + spacing.height), size.width, size.height);
}

bool NSMatrix::getRow(NSInteger* row, NSInteger* column, NSPoint point) const
{
    // A point in the spacing hits nothing. The outputs are written only on a hit, so callers must
    // check the result before reading them.
    for (NSInteger r = 0; r < rows; ++r)
        for (NSInteger c = 0; c < columns; ++c)
            if (NSPointInRect(point, cellFrameAtRow(r, c))) {
                *row = r;
                *column = c;
                return true;
            }
    return false;
}

void NSMatrix::sizeToCells()
{
    // One gap fewer than there are columns: 3 columns of 20 with spacing 2 are 64 wide. The test
    // for zero avoids a negative gap count.
    const double w = columns > 0 ? static_cast<double>(columns) * size.width + static_cast<double>(columns - 1) * spacing.width : 0;
    const double h = rows > 0 ? static_cast<double>(rows) * size.height + static_cast<double>(rows - 1) * spacing.height : 0;
    setFrameSize(NSMakeSize(w, h));
}

bool NSMatrix::selectCell(NSCell* cell)
{
    // A cell from elsewhere is refused with nothing changed. Null is accepted and clears the
    // selection.
    if (cell && std::none_of(all.begin(), all.end(), [cell](const NSRef<NSCell>& c) { return c.get() == cell; }))
        return false;
    // In list mode other cells keep their state, so several can be on while selected names just
    // the latest.
    if (matrixMode != NSListModeMatrix)
        for (const NSRef<NSCell>& c : all)
            if (c.get() != cell)
                c->setState(NSOffState);
    selected = cell;
    if (cell)
        cell->setState(NSOnState);
    setNeedsDisplay(true);
    return true;
}

void NSMatrix::deselectAllCells()
{
    // A radio matrix that must have a choice keeps the one it has.
    if (matrixMode == NSRadioModeMatrix && !emptyAllowed && selected)
        return;
    for (const NSRef<NSCell>& c : all)
        c->setState(NSOffState);
    selected = nullptr;
    setNeedsDisplay(true);
}

void NSMatrix::setToolTip(const NSString* tip, NSCell* cell)
{
    // The old entry goes first, so a cell has at most one tip, and a null tip simply removes it.
    std::erase_if(tips, [cell](const auto& t) { return t.first == cell; });
    if (tip)
        tips.emplace_back(cell, NSString::stringWithString(tip));
}

NSString* NSMatrix::toolTipForCell(NSCell* cell) const
{
    for (const auto& t : tips)
        if (t.first == cell)
            return t.second.get();
    return nullptr;
}

void NSMatrix::drawRect(NSRect)
{
    for (NSInteger r = 0; r < rows; ++r)
        for (NSInteger c = 0; c < columns; ++c)
            if (NSCell* cell = cellAtRow(r, c))
                cell->drawWithFrame(cellFrameAtRow(r, c), this);
}

void NSMatrix::mouseDown(NSEvent* event)
{
    NSInteger r, c;
    // The reference keeps the pressed cell alive until the button is released, even if the rows
    // are renewed in between.
    pressed = NSRef<NSCell>::retain(getRow(&r, &c, convertPointFromView(event->locationInWindow(), nullptr)) ? cellAtRow(r, c) : nullptr);
    if (pressed && pressed->isEnabled() && isEnabled()) {
        pressed->setHighlighted(true);
        setNeedsDisplay(true);
    }
}

void NSMatrix::mouseUp(NSEvent* event)
{
    NSInteger r, c;
    NSCell* over = getRow(&r, &c, convertPointFromView(event->locationInWindow(), nullptr)) ? cellAtRow(r, c) : nullptr;
    // Moving it out empties the member, so one press can lead to one click at most.
    NSRef<NSCell> was = std::move(pressed);
    // The highlight is taken off before the checks below, since the button may come up outside the
    // cell or over another one.
    if (was && was->isHighlighted()) {
        was->setHighlighted(false);
        setNeedsDisplay(true);
    }
    if (!over || over != was.get() || !isEnabled() || !over->isEnabled())
        return;
    // Key cell and selection are set before the action goes out, so the target already sees the
    // new choice.
    setKeyCell(over);
    selectCell(over);
    sendAction(action(), target());
}

namespace {

constexpr unsigned short ReturnKeyCode = 36, EnterKeyCode = 76, SpaceKeyCode = 49;
constexpr unsigned short LeftArrowKeyCode = 123, RightArrowKeyCode = 124, DownArrowKeyCode = 125, UpArrowKeyCode = 126;

}  // namespace

bool NSMatrix::locate(const NSCell* cell, NSInteger* row, NSInteger* column) const
{
    // The column test guards the division. With 3 columns, index 7 is row 2, column 1. A null or
    // foreign cell gives false and leaves the outputs unwritten.
    for (size_t i = 0; cell && columns > 0 && i < all.size(); ++i)
        if (all[i].get() == cell) {
            *row = static_cast<NSInteger>(i) / columns;
            *column = static_cast<NSInteger>(i) % columns;
            return true;
        }
    return false;
}

void NSMatrix::setKeyCell(NSCell* cell)
{
    NSInteger r, c;
    if (cell && !locate(cell, &r, &c))
        return;
    if (cell == key)
        return;
    // Called on both sides of the change because focusRingMaskBounds follows the key cell: first
    // for the old frame, then for the new one.
    noteFocusRingMaskChanged();
    key = cell;
    noteFocusRingMaskChanged();
}

bool NSMatrix::acceptsFirstResponder() const
{
    return isEnabled() && std::any_of(all.begin(), all.end(), [](const NSRef<NSCell>& c) { return c->isEnabled(); });
}

bool NSMatrix::becomeFirstResponder()
{
    // The focus comes to the chosen cell, else to the first one that can be chosen.
    NSInteger r, c;
    // An earlier key cell is kept if it is still in the matrix and enabled. The lookup comes
    // before isEnabled, so the pointer is known to belong to a live cell before it is followed.
    if (!key || !locate(key, &r, &c) || !key->isEnabled()) {
        key = nullptr;
        if (selected && selected->isEnabled() && locate(selected, &r, &c))
            key = selected;
        for (size_t i = 0; !key && i < all.size(); ++i)
            if (all[i]->isEnabled())
                key = all[i].get();
    }
    return true;
}

void NSMatrix::moveKeyCell(NSInteger rowStep, NSInteger columnStep)
{
    NSInteger r, c;
    // With no key cell there is no starting point, and arrows do nothing.
    if (!locate(key, &r, &c))
        return;
    // The next enabled cell that way; at the edge the key cell stays.
    for (r += rowStep, c += columnStep; r >= 0 && r < rows && c >= 0 && c < columns; r += rowStep, c += columnStep)
        if (NSCell* cell = cellAtRow(r, c); cell && cell->isEnabled()) {
            setKeyCell(cell);
            return;
        }
}

void NSMatrix::keyDown(NSEvent* event)
{
    // Combinations with command, control or alternate belong to the superclass; shift is not in
    // the mask and does not matter here.
    if (!event || (event->modifierFlags() & (NSCommandKeyMask | NSControlKeyMask | NSAlternateKeyMask))) {
        NSControl::keyDown(event);
        return;
    }
    switch (event->keyCode()) {
    case LeftArrowKeyCode:
        moveKeyCell(0, -1);
        return;
    case RightArrowKeyCode:
        moveKeyCell(0, 1);
        return;
    case UpArrowKeyCode:
        moveKeyCell(-1, 0);
        return;
    case DownArrowKeyCode:
        moveKeyCell(1, 0);
        return;
    case SpaceKeyCode:
    case ReturnKeyCode:
    case EnterKeyCode:
        // The key is used up even when nothing can be chosen; it does not go on to the superclass.
        if (key && key->isEnabled() && isEnabled()) {
            selectCell(key);
            sendAction(action(), target());
        }
        return;
    default:
        NSControl::keyDown(event);
    }
}

NSRect NSMatrix::focusRingMaskBounds() const
{
    NSInteger r, c;
    if (!locate(key, &r, &c))
        return NSZeroRect;
    return cellFrameAtRow(r, c);
}
