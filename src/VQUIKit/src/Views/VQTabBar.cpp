// The matrix with dividers, the tab bar, its item cell and the tab view controller.
#include "VQUIKit/VQTabBar.h"

#include <cmath>

#include "Cocoa/NSGraphicsContext.h"
#include "Cocoa/NSUserDefaults.h"
#include "Cocoa/NSWindow.h"

// Builds a tab bar from what its delegate describes, one matrix of button cells for each group,
// and switches the content view of a controller to the chosen tab. reloadItems asks the delegate
// for groups, items and cells and caches the cells by item identifier; sizes are then measured
// lazily and the matrices are centred. A click travels from the matrix's action to
// selectedItemChanged and on to the delegate, while selection from code goes through
// selectItemWithIdentifier, which does not call the delegate. The controller makes itself the
// bar's delegate, swaps the content view and can keep the chosen tab in the user defaults.
NS_IMPLEMENT_CLASS(CVQMatrix, NSMatrix)
NS_IMPLEMENT_CLASS(CVQTabBarItemCell, NSButtonCell)
NS_IMPLEMENT_CLASS(CVQTabBar, CVQView)
NS_IMPLEMENT_CLASS(CVQTabViewController, CVQViewController)

// --- the matrix -----------------------------------------------------------------------------------

CVQMatrix::CVQMatrix(NSRect frame) : NSMatrix(frame)
{
    appearance = NSMake<CVQAppearance>(this);
}

void CVQMatrix::setDividerThickness(CGFloat value)
{
    NSParameterAssertText(std::isfinite(value) && value >= 0, "dividerThickness is finite and not negative");
    thickness = value;
    setNeedsDisplay(true);
}

// Divider i is centred in the gap after column i, so the last valid index is the column count
// minus 2. With cells 60 wide, a gap of 4 and a thickness of 2, divider 1 starts at 1 * 64 + 60 +
// 1 = 125.
NSRect CVQMatrix::rectForDividerAtIndex(NSUInteger index) const
{
    // Compared as signed numbers, so that a matrix without columns gives a limit of -1 and no
    // index passes.
    NSParameterAssertText(static_cast<NSInteger>(index) < numberOfColumns() - 1, "index < self.numberOfColumns - 1");
    // A divider may not cover the cells. Matrices made by createMatrixWithIdentifier start with no
    // gap at all, so widen the intercell spacing before giving them a thickness.
    NSParameterAssertText(thickness <= intercellSpacing().width, "self.dividerThickness <= self.intercellSpacing.width");
    const double w = cellSize().width, gap = intercellSpacing().width;
    return NSMakeRect(static_cast<double>(index) * (w + gap) + w + (gap - thickness) * 0.5, 0, thickness, bounds().size.height);
}

void CVQMatrix::drawDividerInRect(NSRect rect)
{
    NSColorSetFill(color ? color.get() : NSColorGray().get());
    NSRectFillUsingOperation(rect, NSCompositingOperationSourceOver);
}

void CVQMatrix::drawRect(NSRect dirtyRect)
{
    if (appearance && appearance->view())
        appearance->drawWithFrame(bounds(), dirtyRect);
    NSMatrix::drawRect(dirtyRect);
    // Drawn after the cells so that the dividers lie on top. Two columns give one divider, fewer
    // give none, and a thickness of 0 turns them off.
    if (thickness > 0 && numberOfColumns() >= 2)
        for (NSInteger i = 0; i <= numberOfColumns() - 2; ++i)
            drawDividerInRect(rectForDividerAtIndex(static_cast<NSUInteger>(i)));
}

// --- the item cell --------------------------------------------------------------------------------

CVQTabBarItemCell::CVQTabBarItemCell()
{
    setBezelStyle(NSShadowlessSquareBezelStyle);
    setImagePosition(NSImageAbove);
    setImageScaling(NSImageScaleProportionallyDown);
    // The create call hands over a reference, which is released once the cell has been given the
    // font.
    CTFontRef small = CTFontCreateUIFontForLanguage(kCTFontUIFontSystem, 11);
    setFont(small);
    CTFontRelease(small);
    setTitle(NSStr(""));
}

void CVQTabBarItemCell::drawBezelWithFrame(NSRect frame, NSView*)
{
    // A bezel is drawn just for the chosen item; the others show the bar's background.
    if (state() != NSOnState)
        return;
    NSGraphicsContext* g = NSGraphicsContext::currentContext();
    if (!g)
        return;
    NSGraphicsContext::saveGraphicsState();
    // Without antialiasing the edges, one point wide, stay sharp. The setting is part of the saved
    // graphics state and ends with the restore below.
    CGContextSetShouldAntialias(g->graphicsPort(), false);
    // The fill runs from fully transparent to opaque grey, so the background shows through at one
    // end. The two side edges use the same fade in a darker grey.
    NSGradient::gradientWithStartingColor(NSColorWithCalibratedWhite(0.82, 0), NSColorWithCalibratedWhite(0.82, 1))
        ->drawInRect(frame, 90);
    NSRef<NSGradient> edge =
        NSGradient::gradientWithStartingColor(NSColorWithCalibratedWhite(0.7, 0), NSColorWithCalibratedWhite(0.7, 1));
    edge->drawInRect(NSMakeRect(frame.origin.x, frame.origin.y, 1, frame.size.height), 90);
    edge->drawInRect(NSMakeRect(CGRectGetMaxX(frame) - 1, frame.origin.y, 1, frame.size.height), 90);
    NSGraphicsContext::restoreGraphicsState();
}

void CVQTabBarItemCell::drawImage(NSImage* image, NSRect frame, NSView* view)
{
    if (NSView* control = controlView())
        control->setKeyboardFocusRingNeedsDisplayInRect(frame);
    NSGraphicsContext::saveGraphicsState();
    NSButtonCell::drawImage(image, frame, view);
    NSGraphicsContext::restoreGraphicsState();
}

NSRect CVQTabBarItemCell::drawTitle(const NSString* title, NSRect frame, NSView* view)
{
    if (NSView* control = controlView())
        control->setKeyboardFocusRingNeedsDisplayInRect(frame);
    NSGraphicsContext::saveGraphicsState();
    const NSRect drawn = NSButtonCell::drawTitle(title, frame, view);
    NSGraphicsContext::restoreGraphicsState();
    return drawn;
}

NSRect CVQTabBarItemCell::drawingRectForBounds(NSRect bounds) const
{
    // Keeps 10 points free at the low y end for the cell's content: bounds of 60 by 50 at the
    // origin become 60 by 40 starting at y 10.
    return NSMakeRect(bounds.origin.x, bounds.origin.y + 10, bounds.size.width, bounds.size.height - 10);
}

// --- the tab bar ----------------------------------------------------------------------------------

CVQTabBar::CVQTabBar(NSRect frame, CVQAppearance* appearance) : CVQView(frame, appearance) {}

bool CVQTabBar::answersSelector(SEL s) const
{
    // The matrices send this name as their action. It has to match the one set in
    // createMatrixWithIdentifier and the one tested in answerSelector.
    return sel_isEqual(s, "selectedItemChanged:") || CVQView::answersSelector(s);
}

NSRef<NSObject> CVQTabBar::answerSelector(SEL s, NSObject* argument)
{
    if (sel_isEqual(s, "selectedItemChanged:")) {
        // A sender that is not a matrix becomes null here, and selectedItemChanged ignores null.
        selectedItemChanged(dynamic_cast<NSMatrix*>(argument));
        return nullptr;
    }
    return CVQView::answerSelector(s, argument);
}

void CVQTabBar::setDelegate(CVQTabBarDelegate* value)
{
    // Setting the same delegate again does not rebuild the bar; call reloadItems when its items
    // have changed.
    if (value == barDelegate)
        return;
    barDelegate = value;
    reloadItems();
}

namespace {
bool Answers(const void* delegate, SEL s)
{
    // The pointer arrives untyped and is cast straight back, so callers must pass exactly a
    // CVQTabBarDelegate pointer. A delegate that is not an NSObject counts as answering every
    // selector.
    const auto* o = dynamic_cast<const NSObject*>(static_cast<const CVQTabBarDelegate*>(delegate));
    return delegate && (!o || o->respondsToSelector(s));
}
}  // namespace

NSRef<CVQMatrix> CVQTabBar::createMatrixWithIdentifier(NSString* group, const std::vector<NSRef<NSCell>>& cells)
{
    NSRef<CVQMatrix> m = NSMake<CVQMatrix>(NSZeroRect);
    m->setMode(NSHighlightModeMatrix);
    // drawRect finds the group's title through this identifier.
    NSViewSetIdentifier(m, group);
    // At most one item is chosen across all groups, so the other matrices must be able to have
    // none.
    m->setAllowsEmptySelection(true);
    m->setIntercellSpacing(NSZeroSize);
    m->setTarget(this);
    m->setAction("selectedItemChanged:");
    m->addRowWithCells(cells);
    // selectItemWithIdentifier goes from a cached cell to its matrix through the control view.
    for (const NSRef<NSCell>& c : cells)
        c->setControlView(m);
    return m;
}

void CVQTabBar::reloadItems()
{
    // Everything is built anew: the old matrices leave the view before the list that names them is
    // emptied.
    for (const NSRef<CVQMatrix>& m : groups)
        m->removeFromSuperview();
    groups.clear();
    hasGroupTitles = false;
    groupTitles = NSMutableDictionary::dictionary();
    cachedCells = NSMutableDictionary::dictionary();
    if (barDelegate) {
        NSRef<NSArray> ids = barDelegate->tabbarGroupIdentifiers(this);
        for (NSUInteger g = 0; ids && g < ids->count(); ++g) {
            auto* group = dynamic_cast<NSString*>(ids->objectAtIndex(g));
            // Titles are optional for each group. One title is enough to reserve the title strip
            // for the whole bar, and a group without one leaves its part blank.
            if (Answers(barDelegate, "tabbar:titleForGroupIdentifier:")) {
                if (NSRef<NSString> title = barDelegate->tabbarTitleForGroupIdentifier(this, group)) {
                    groupTitles->setObject(title, group);
                    hasGroupTitles = true;
                }
            }
            std::vector<NSRef<NSCell>> cells;
            NSRef<NSArray> items = barDelegate->tabbarItemIdentifiersForGroupIdentifier(this, group);
            for (NSUInteger i = 0; items && i < items->count(); ++i) {
                auto* itemId = dynamic_cast<NSString*>(items->objectAtIndex(i));
                // One cache serves all groups, so an item identifier must be unique in the whole
                // bar, not just in its group.
                NSAssertText(!cachedCells->objectForKey(itemId),
                             std::string("Duplicated item identifier \"") + itemId->UTF8String() + "\"");
                NSRef<NSButtonCell> cell = barDelegate->tabbarCellForItemIdentifier(this, itemId);
                NSAssertText(cell != nullptr, std::string("Undefined item identifier \"") + itemId->UTF8String() + "\"");
                // The delegate may leave the identifier unset and have it filled in. A cell that
                // already carries a different one fails the assertion below, since a click would
                // then report an item the cache does not know.
                if (!cell->identifier())
                    cell->setIdentifier(itemId);
                NSAssertText(cell->identifier()->isEqualToString(itemId),
                             std::string("Undefined item identifier \"") + itemId->UTF8String() + "\"");
                cachedCells->setObject(cell, itemId);
                cells.push_back(cell);
            }
            NSRef<CVQMatrix> m = createMatrixWithIdentifier(group, cells);
            if (Answers(barDelegate, "tabbar:toolTipForItemIdentifier:"))
                for (const NSRef<NSCell>& c : cells)
                    m->setToolTip(barDelegate->tabbarToolTipForItemIdentifier(this, c->identifier()), c);
            groups.push_back(m);
            addSubview(m);
        }
    }
    // Marked before the layout, because layoutSubviews measures the new cells only when the size
    // is marked as out of date.
    setNeedsUpdateIntrinsicContentSize();
    layoutSubviews();
}

NSButtonCell* CVQTabBar::cellForItemIdentifier(NSString* identifier) const
{
    return identifier ? dynamic_cast<NSButtonCell*>(cachedCells->objectForKey(identifier)) : nullptr;
}

void CVQTabBar::selectedItemChanged(NSMatrix* matrix)
{
    NSCell* cell = matrix ? matrix->selectedCell() : nullptr;
    if (!cell)
        return;
    // Keeps the cell alive through the deselection and the delegate call, which may rebuild the
    // bar.
    NSRef<NSCell> keep = NSRef<NSCell>::retain(cell);
    // Each matrix knows just its own selection, so all are cleared and the clicked cell is chosen
    // again. That moves the selection from one group to another.
    for (const NSRef<CVQMatrix>& m : groups)
        m->deselectAllCells();
    matrix->selectCell(cell);
    // Set before the delegate is told, so that a call back into the bar sees the new choice.
    selected = cell->identifier() ? NSString::stringWithString(cell->identifier()) : nullptr;
    if (Answers(barDelegate, "tabbar:didSelectItemWithIdentifier:"))
        barDelegate->tabbarDidSelectItemWithIdentifier(this, selected);
    // The delegate may have shown other views for the item: Tab goes through those now. (Its own
    // selectItemWithIdentifier: finds the item chosen already and does nothing.)
    recalculateKeyViewLoop();
}

void CVQTabBar::recalculateKeyViewLoop()
{
    if (NSWindow* w = window())
        w->recalculateKeyViewLoop();
}

void CVQTabBar::setSelectedIdentifier(NSString* identifier)
{
    if (!identifier) {
        selected.reset();
        return;
    }
    selectItemWithIdentifier(identifier);
}

void CVQTabBar::selectItemWithIdentifier(NSString* identifier)
{
    // Choosing the current item again is a no-op, which also ends the round trip when the delegate
    // answers a click by selecting the same item.
    if (identifier && selected && identifier->isEqualToString(selected))
        return;
    if (!identifier && !selected)
        return;
    for (const NSRef<CVQMatrix>& m : groups)
        m->deselectAllCells();
    // A null or unknown identifier finds no cell and leaves the bar with nothing selected.
    NSButtonCell* cell = cellForItemIdentifier(identifier);
    if (cell) {
        if (auto* m = dynamic_cast<NSMatrix*>(cell->controlView()))
            m->selectCell(cell);
        selected = NSString::stringWithString(identifier);
    } else {
        selected.reset();
    }
    setNeedsDisplay(true);
    recalculateKeyViewLoop();
}

NSSize CVQTabBar::intrinsicContentSize() const
{
    // The size is measured on first demand after a change, which is why a const method has to cast
    // here.
    const_cast<CVQTabBar*>(this)->updateIntrinsicContentSizeIfNeeded();
    return size;
}

void CVQTabBar::setNeedsUpdateIntrinsicContentSize()
{
    // Only marks the size and asks the superview for a layout, so several changes in a row cost
    // one measurement.
    needsSize = true;
    if (superview())
        NSViewSetNeedsLayout(superview(), true);
}

void CVQTabBar::updateIntrinsicContentSizeIfNeeded()
{
    if (needsSize)
        updateIntrinsicContentSize();
}

void CVQTabBar::updateIntrinsicContentSize()
{
    const CVQAppearance* a = vqAppearance();
    double width = a ? a->borderWidthLeft() + a->borderWidthRight() : 0;
    double height = a ? a->borderWidthBottom() + a->borderWidthTop() : 0;
    if (hasGroupTitles)
        height += 24;
    if (!groups.empty()) {
        height += item.height;
        // All cells of a group get the width of its widest cell plus 2, but at least the item
        // width. With a widest cell of 58 and an item width of 50, three cells make 180; a second
        // group of two such cells makes 120, and with a spacing of 10 the groups take 310.
        for (const NSRef<CVQMatrix>& m : groups) {
            double widest = 0;
            for (const NSRef<NSCell>& c : m->cells())
                widest = std::max(widest, c->cellSize().width);
            const double cellWidth = std::max(widest + 2, item.width);
            m->setCellSize(NSMakeSize(cellWidth, item.height));
            // The frame must fit the new cell size before its width is added, and layoutSubviews
            // relies on the same frame.
            m->sizeToCells();
            width += m->frame().size.width + spacing;
        }
        // The loop adds a spacing after every group, so the one after the last is taken off.
        width -= spacing;
    }
    size = NSMakeSize(width, height);
    needsSize = false;
}

void CVQTabBar::setItemSize(NSSize value)
{
    if (CGSizeEqualToSize(value, item))
        return;
    NSParameterAssertText(std::isfinite(value.width) && std::isfinite(value.height) && value.width >= 0 && value.height >= 0,
                          "itemSize is finite and not negative");
    item = value;
    setNeedsUpdateIntrinsicContentSize();
}

void CVQTabBar::setIntergroupSpacing(CGFloat value)
{
    if (value == spacing)
        return;
    // A negative spacing is accepted and makes the groups overlap.
    NSParameterAssertText(std::isfinite(value), "intergroupSpacing is finite");
    spacing = value;
    setNeedsUpdateIntrinsicContentSize();
}

void CVQTabBar::layoutSubviews()
{
    // Has to come first: both the total width and the width of each matrix are read below.
    updateIntrinsicContentSizeIfNeeded();
    const CVQAppearance* a = vqAppearance();
    const double left = a ? a->borderWidthLeft() : 0, right = a ? a->borderWidthRight() : 0;
    const double bottom = a ? a->borderWidthBottom() : 0;
    // Centres the groups and cuts to whole points. Without borders, 310 points of groups in a bar
    // 401.5 wide start at trunc((401 - 310) * 0.5) = 45. Groups wider than the bar start at a
    // negative x and stick out on both sides.
    double x = std::trunc((std::trunc(bounds().size.width - left - right) - size.width) * 0.5 + left);
    const double y = std::trunc(bottom);
    for (const NSRef<CVQMatrix>& m : groups) {
        m->setFrameOrigin(NSMakePoint(x, y));
        x += m->frame().size.width + spacing;
    }
}

NSRect CVQTabBar::titleRectForMatrix(NSMatrix* matrix) const
{
    const NSRect f = matrix->frame();
    // The strip sits directly above the matrix; its 24 points are the ones
    // updateIntrinsicContentSize adds for titles, so change both together.
    return NSMakeRect(f.origin.x, CGRectGetMaxY(f), f.size.width, 24);
}

namespace {
CTFontRef GroupTitleFont()
{
    // Made on first use and kept for the life of the process, so callers must not release it.
    static CTFontRef font = CTFontCreateWithName("Helvetica", 11);
    return font;
}
}  // namespace

void CVQTabBar::drawGroupTitle(NSString* title, NSRect rect)
{
    NSGraphicsContext* g = NSGraphicsContext::currentContext();
    if (!g || !title)
        return;
    const NSRect r = CGRectIntegral(rect);
    NSRef<NSColor> frameColor = NSColorWindowFrame();
    CGTextAttributes attributes{GroupTitleFont(), frameColor->redComponent(), frameColor->greenComponent(),
                                frameColor->blueComponent(), 1};
    const CGSize t = CGTextGetSize(title->UTF8String(), &attributes);
    CGContextSaveGState(g->graphicsPort());
    CGContextClipToRect(g->graphicsPort(), r);
    // A title of 60 points in a strip of 100 starts 20 points in. One that is too long starts at
    // the left edge, and the clip cuts off its end.
    const double x = r.origin.x + std::max(0.0, (r.size.width - t.width) / 2);
    CGContextDrawTextAtPoint(g->graphicsPort(), title->UTF8String(), CGPoint{x, g->isFlipped() ? r.origin.y : r.origin.y},
                             &attributes, g->isFlipped());
    CGContextRestoreGState(g->graphicsPort());
}

void CVQTabBar::drawRect(NSRect dirtyRect)
{
    CVQView::drawRect(dirtyRect);
    if (!hasGroupTitles)
        return;
    for (const NSRef<CVQMatrix>& m : groups) {
        auto* title = dynamic_cast<NSString*>(groupTitles->objectForKey(NSViewIdentifier(m)));
        if (!title)
            continue;
        // These attributes serve to measure the text, so the colour does not matter;
        // drawGroupTitle picks its own.
        CGTextAttributes attributes{GroupTitleFont(), 0, 0, 0, 1};
        NSRect r = titleRectForMatrix(m);
        r.size.height = CGTextGetSize(title->UTF8String(), &attributes).height;
        drawGroupTitle(title, r);
    }
}

// --- the tab view controller ----------------------------------------------------------------------

bool CVQTabViewController::answersSelector(SEL s) const
{
    if (sel_isEqual(s, "tabbar:toolTipForItemIdentifier:"))
        return false;  // no tool tips
    return true;
}

NSRef<NSArray> CVQTabViewController::tabGroupIdentifiers()
{
    return NSArray::arrayWithObjects({NSStr("tabGroup").get()});
}

NSRef<NSButtonCell> CVQTabViewController::cellForTabIdentifier(NSString* identifier)
{
    NSRef<CVQTabBarItemCell> cell = NSMake<CVQTabBarItemCell>();
    cell->setTitle(identifier);
    return cell;
}

void CVQTabViewController::vqviewDidLoad()
{
    // Setting the delegate makes the bar build its items, so this comes before a tab is selected;
    // otherwise the bar would find no cell for it.
    if (bar)
        bar->setDelegate(this);
    if (autosave) {
        NSRef<NSObject> stored = NSUserDefaults::standardUserDefaults()->objectForKey(autosave);
        // A stored value that is not a string counts as absent.
        selectTabWithIdentifier(dynamic_cast<NSString*>(stored.get()));
    }
}

// Returns the tab equal to the identifier, or else the first tab of the first group that has one.
// With tabs "a" and "b", asking for "c" or for null gives "a"; without any tabs the result is
// null.
NSRef<NSString> CVQTabViewController::validateTabIdentifier(NSString* identifier)
{
    NSRef<NSArray> groupsOfTabs = tabGroupIdentifiers();
    NSRef<NSString> first;
    for (NSUInteger g = 0; groupsOfTabs && g < groupsOfTabs->count(); ++g) {
        NSRef<NSArray> tabs = tabIdentifiersForTabGroupIdentifier(dynamic_cast<NSString*>(groupsOfTabs->objectAtIndex(g)));
        for (NSUInteger t = 0; tabs && t < tabs->count(); ++t) {
            auto* tab = dynamic_cast<NSString*>(tabs->objectAtIndex(t));
            if (!tab)
                continue;
            if (!first)
                first = NSRef<NSString>::retain(tab);
            if (identifier && tab->isEqualToString(identifier))
                return NSRef<NSString>::retain(tab);
        }
    }
    return first;
}

void CVQTabViewController::selectTabWithIdentifier(NSString* identifier)
{
    NSView* own = view();
    // The old view is taken out even when the same tab is asked for again or no valid tab is left.
    if (current)
        current->removeFromSuperview();
    current.reset();
    NSRef<NSString> valid = validateTabIdentifier(identifier);
    if (valid) {
        NSRef<NSView> next = viewForTabIdentifier(valid);
        NSParameterAssertText(next != nullptr, "newView");
        next->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
        // The content reaches from the bottom up to the lower edge of the bar: with the bar at y
        // 350 in a view 400 high it is 350 high. Without a bar it fills the view.
        const double height = bar ? bar->frame().origin.y : own->bounds().size.height;
        next->setFrame(NSMakeRect(0, 0, own->bounds().size.width, height));
        own->addSubview(next);
        current = next;
    }
    own->setNextKeyView(current.get());
    // The bar does not tell its delegate about a selection made this way, so this cannot come back
    // here in a loop.
    if (bar)
        bar->selectItemWithIdentifier(valid);
    // The validated identifier is stored, so a saved tab that no longer exists is replaced by the
    // one now shown.
    if (autosave)
        NSUserDefaults::standardUserDefaults()->setObject(valid, autosave);
}

void CVQTabViewController::setAutosaveName(NSString* value)
{
    if ((!value && !autosave) || (value && autosave && value->isEqualToString(autosave)))
        return;
    autosave = value ? NSString::stringWithString(value) : nullptr;
    // Before the view is loaded the name is just kept, and vqviewDidLoad restores the tab later.
    // With the view in place the tab saved under the new name is shown at once.
    if (autosave && isViewLoaded()) {
        NSRef<NSObject> stored = NSUserDefaults::standardUserDefaults()->objectForKey(autosave);
        selectTabWithIdentifier(dynamic_cast<NSString*>(stored.get()));
    }
}
