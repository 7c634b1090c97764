#include <gtest/gtest.h>

#include <cmath>

#include "KitTestSupport.h"
#include "Cocoa/NSGraphicsContext.h"
#include "Cocoa/NSKitSupport.h"
#include "Cocoa/NSPasteboard.h"

class ListView : public ::testing::Test {
protected:
    VirtualClock clock{1000.0};
};

TEST_F(ListView, GeometryOfRowsAndFrames)
{
    {
        ListWindow w(10, 200, 300, false);  // no delegate answer: 0.85 × the scroll view's width
        EXPECT_DOUBLE_EQ(w.list->heightOfRow(), 170);
        EXPECT_TRUE(NSEqualRects(w.list->rectForItemAtIndex(2), NSMakeRect(0, 370, 200, 170)));
    }
    {
        ListWindow w(10);  // rows of 50 in 300 points: 620 high, 8 rows loaded
        EXPECT_DOUBLE_EQ(w.list->frame().size.height, 620);
        EXPECT_EQ(w.list->cachedNumberOfVisibleItems(), 8u);
        EXPECT_EQ(w.list->visibleItems().size(), 8u);
        EXPECT_EQ(w.model->itemsAsked.size(), 8u);
    }
    {
        ListWindow w(0, 200, 12);
        EXPECT_TRUE(w.list->visibleItems().empty());
        EXPECT_DOUBLE_EQ(w.list->frame().size.height, 20);  // the visible height, but at least 20
    }
    // Row heights that cannot be drawn count as 0: no items, nothing divided by them.
    for (double bad : std::vector<double>{0.0, -4.0, std::nan(""), INFINITY}) {
        ListWindow w(0);
        w.model->rowHeight = bad;
        w.model->numbers = {1, 2, 3};
        w.list->reloadData();
        EXPECT_TRUE(w.list->visibleItems().empty()) << bad;
        EXPECT_EQ(w.list->cachedNumberOfVisibleItems(), 0u);
    }
}

TEST_F(ListView, ScrollingReusesItemsAndAsksOnlyForNewRows)
{
    ListWindow w(100);
    w.model->itemsAsked.clear();
    const int counts = w.model->countAsked;
    NSRef<CVQListViewItem> top = w.list->itemAtIndex(0, false);
    w.scroll->contentView()->scrollToPoint(NSMakePoint(0, 60));  // one row (50 + 10) down
    EXPECT_EQ(w.model->itemsAsked, (std::vector<NSUInteger>{8}));
    // The row that left the top went to the queue and came back for the new row.
    EXPECT_EQ(w.list->itemAtIndex(8, false).get(), top.get());
    EXPECT_EQ(w.list->reusableItemCount(), 0u);
    EXPECT_EQ(w.model->countAsked, counts);
    EXPECT_EQ(w.list->visibleItemsIndexes()->firstIndex(), 1u);

    // Fifteen items enqueued at once: ten wait, five are released.
    ListWindow tall(100, 200, 900);
    EXPECT_EQ(tall.list->visibleItems().size(), 20u);
    tall.list->enqueueItemsAtIndexesForReuse(NSIndexSet::indexSetWithIndexesInRange(NSMakeRange(0, 15)));
    EXPECT_EQ(tall.list->reusableItemCount(), 10u);
}

TEST_F(ListView, RemovalFadesClosesUpAndRunsTheBlockOnce)
{
    ListWindow w(5);
    const int counts = w.model->countAsked;
    NSRef<CVQListViewItem> two = w.list->itemAtIndex(2, false);
    int blocks = 0;
    w.list->removeItemsAtIndexes(NSIndexSet::indexSetWithIndex(2), [&] { ++blocks; });
    RunFor(0.05);
    EXPECT_GT(NSViewAlphaValue(two), 0.0);
    EXPECT_LT(NSViewAlphaValue(two), 1.0);
    RunFor(0.1);
    EXPECT_EQ(two->superview(), nullptr);  // faded out and queued for reuse
    EXPECT_EQ(blocks, 0);                  // the close-up still runs
    RunFor(0.3);
    EXPECT_EQ(blocks, 1);
    EXPECT_DOUBLE_EQ(w.list->itemAtIndex(3, false)->frame().origin.y, w.list->rectForItemAtIndex(2).origin.y);
    EXPECT_DOUBLE_EQ(w.list->itemAtIndex(4, false)->frame().origin.y, w.list->rectForItemAtIndex(3).origin.y);
    EXPECT_EQ(w.model->countAsked, counts);
    RunFor(1);
    EXPECT_EQ(blocks, 1);
}

TEST_F(ListView, ScrollingToAnItem)
{
    ListWindow w(20);
    w.list->scrollItemIndexToVisible(1, true);  // fully visible: no scroll, no flash
    EXPECT_EQ(w.list->scrollerFlashCount(), 0u);
    w.list->scrollItemIndexToVisible(10, true);
    RunFor(0.3);
    const NSRect r = w.list->rectForItemAtIndex(10);
    EXPECT_DOUBLE_EQ(w.scroll->documentVisibleRect().origin.y, CGRectGetMaxY(r) - 300 + 10);
    EXPECT_EQ(w.list->scrollerFlashCount(), 1u);
}

// Rows the data source gives again (reused items, filled while they had no size) are drawn in
// their places: reloaded whole, one by one, and when scrolled in.
TEST_F(ListView, RowsGivenAgainAreDrawnInTheirPlaces)
{
    ListWindow w(20);
    auto unmarked = [&] {
        std::vector<NSUInteger> rows;
        for (const NSRef<CVQListViewItem>& item : w.list->visibleItems())
            if (!item->needsDisplay())
                rows.push_back(item->index());
        return rows;
    };
    const std::vector<NSUInteger> none;
    w.window->displayIfNeeded();
    w.list->reloadData();
    EXPECT_EQ(unmarked(), none);
    w.window->displayIfNeeded();
    w.list->reloadItemsAtIndexes(NSIndexSet::indexSetWithIndex(2));
    EXPECT_TRUE(w.list->itemAtIndex(2, false)->needsDisplay());
    w.window->displayIfNeeded();
    w.scroll->contentView()->scrollToPoint(NSMakePoint(0, 60));
    EXPECT_TRUE(w.list->itemAtIndex(8, false)->needsDisplay());
}

TEST_F(ListView, ClickShiftAndCommandSequences)
{
    struct Step {
        char kind;  // c click, s Shift-click, m Command-click, d down, u up
        NSUInteger row;
        const char* selection;
    };
    const std::vector<std::vector<Step>> sequences = {
        {{'c', 3, "(3)"}, {'s', 6, "(3-6)"}, {'s', 1, "(1-3)"}, {'s', 2, "(2-3)"}},
        {{'c', 3, "(3)"}, {'s', 6, "(3-6)"}, {'s', 4, "(3-4)"}},
        {{'c', 3, "(3)"}, {'s', 4, "(3-4)"}, {'m', 5, "(3-5)"}, {'m', 5, "(3-4)"}, {'d', 0, "(5)"}},
        {{'c', 3, "(3)"}, {'d', 0, "(4)"}, {'u', 0, "(3)"}},
        {{'c', 0, "(0)"}, {'u', 0, "(0)"}},
        {{'c', 19, "(19)"}, {'d', 0, "(19)"}},
        {{'d', 0, "(19)"}},  // nothing ever selected: the last item
    };
    for (const auto& sequence : sequences) {
        ListWindow w(20, 200, 1300);
        for (const Step& s : sequence) {
            switch (s.kind) {
            case 'c': w.click(s.row); break;
            case 's': w.click(s.row, NSShiftKeyMask); break;
            case 'm': w.click(s.row, NSCommandKeyMask); break;
            case 'd': w.key(0xF701); break;
            case 'u': w.key(0xF700); break;
            }
            RunFor(0.3);
            EXPECT_EQ(w.selection(), s.selection) << s.kind << s.row;
        }
    }
    ListWindow w(20);
    w.click(3);
    EXPECT_EQ(w.model->log, (std::vector<std::string>{"selection (3) complete"}));
    EXPECT_EQ(w.list->selectedIndex(), 3);
    w.click(3);  // the same selection again: nothing told
    EXPECT_EQ(w.model->log.size(), 1u);
    ListWindow empty(0);
    empty.key(0xF701);
    EXPECT_EQ(empty.selection(), "()");
}

TEST_F(ListView, HeldArrowScrollsWithoutAnimation)
{
    ListWindow w(40);
    w.click(4);
    w.key(0xF701, 0, true);
    w.key(0xF701, 0, true);
    w.key(0xF701, 0, true);
    EXPECT_EQ(w.selection(), "(7)");
    // Scrolled at once: the row's bottom 10 points above the visible bottom.
    EXPECT_DOUBLE_EQ(w.scroll->documentVisibleRect().origin.y, CGRectGetMaxY(w.list->rectForItemAtIndex(7)) - 300 + 10);
    EXPECT_EQ(NSAnimationContext::runningAnimationCount(), 0u);
    w.key(0xF701);
    EXPECT_GT(NSAnimationContext::runningAnimationCount(), 0u);  // a plain press animates
    RunFor(0.3);
}

TEST_F(ListView, EmptySelectionRubberBandMenusAndDelete)
{
    ListWindow w(10, 200, 700);
    w.click(2);
    w.list->deselectAll(nullptr);  // empty selection not allowed: nothing
    w.send(NSLeftMouseDown, NSMakePoint(100, 5));
    w.send(NSLeftMouseUp, NSMakePoint(100, 5));  // a click on the gap above row 0
    EXPECT_EQ(w.selection(), "(2)");
    EXPECT_EQ(w.model->log.size(), 1u);

    // The rubber band: partial changes while dragging, one complete change at the end.
    w.model->log.clear();
    w.send(NSLeftMouseDown, NSMakePoint(100, 5));
    w.send(NSLeftMouseDragged, NSMakePoint(120, 75));
    w.send(NSLeftMouseDragged, NSMakePoint(120, 135));
    w.send(NSLeftMouseDragged, NSMakePoint(125, 136));  // no change: nothing told
    w.send(NSLeftMouseUp, NSMakePoint(125, 136));
    EXPECT_EQ(w.model->log, (std::vector<std::string>{"selection (0-1) partial", "selection (0-2) partial",
                                                      "selection (0-2) complete"}));
    EXPECT_EQ(w.list->selectionOverlay(), nullptr);

    // Delete asks the delegate; with nothing selected it beeps.
    const NSUInteger beeps = NSBeepCount();
    w.key(8);
    EXPECT_EQ(w.model->log.back(), "remove (0-2)");
    w.list->setAllowsEmptySelection(true);
    w.list->deselectAll(nullptr);
    w.key(127);
    EXPECT_EQ(NSBeepCount(), beeps + 1);

    // A right click on an unselected item selects it alone.
    w.click(5);
    w.click(6, NSShiftKeyMask);
    const NSRect r8 = w.list->rectForItemAtIndex(8);
    w.send(NSRightMouseDown, NSMakePoint(20, CGRectGetMidY(r8)));
    EXPECT_EQ(w.selection(), "(8)");
}

TEST_F(ListView, EveryItemSelectedMakesAPressAndMoveAClick)
{
    ListWindow w(4);
    w.list->selectAll(nullptr);
    const NSRect r = w.list->rectForItemAtIndex(1);
    const NSPoint p{20, CGRectGetMidY(r)};
    w.send(NSLeftMouseDown, p);
    w.send(NSLeftMouseDragged, NSMakePoint(p.x + 3, p.y + 40));
    EXPECT_FALSE(w.list->isDragging());
    w.send(NSLeftMouseUp, NSMakePoint(p.x + 3, p.y + 40));
    EXPECT_EQ(w.selection(), "(2)");  // a click where the pointer was let go
}

TEST_F(ListView, DraggingReordersAndSelectsTheMovedItems)
{
    struct Case {
        std::vector<NSUInteger> selectedFirst;
        NSUInteger grab;
        double dropY;  // where the pointer is let go, in list coordinates
        const char* moved;
        const char* selection;
        std::vector<int> order;
    };
    const Case cases[] = {
        // Item 1 dragged below item 4: the remaining items 0, 2, 3, 4 put it in slot 4.
        {{}, 1, 4 * 60 + 35, "moved (1) to 4", "(4)", {0, 2, 3, 4, 1, 5}},
        // Dropped where it came from: still reported.
        {{}, 2, 2 * 60 + 35, "moved (2) to 2", "(2)", {0, 1, 2, 3, 4, 5}},
        // Three selected items move together.
        {{0, 1, 2}, 1, 3 * 60 + 35, "moved (0-2) to 3", "(3-5)", {3, 4, 5, 0, 1, 2}},
        // Below the last item: the end.
        {{}, 0, 395, "moved (0) to 5", "(5)", {1, 2, 3, 4, 5, 0}},
    };
    for (const Case& c : cases) {
        ListWindow w(6, 200, 400);
        if (!c.selectedFirst.empty()) {
            w.click(c.selectedFirst.front());
            w.click(c.selectedFirst.back(), NSShiftKeyMask);
        }
        w.model->log.clear();
        const NSRect r = w.list->rectForItemAtIndex(c.grab);
        NSPoint p{100, CGRectGetMidY(r)};
        w.send(NSLeftMouseDown, p);
        for (int step = 1; step <= 10; ++step) {
            p.y += (c.dropY - CGRectGetMidY(r)) / 10;
            p.x += 2;
            w.send(NSLeftMouseDragged, p);
            RunFor(0.05);
        }
        ASSERT_TRUE(w.list->isDragging());
        if (c.selectedFirst.size() > 1) {
            EXPECT_GT(w.list->draggingPlaceholder()->frame().size.width, w.list->itemAtIndex(5, false)->frame().size.width / 4);
        }
        w.send(NSLeftMouseUp, p);
        RunFor(0.5);
        EXPECT_FALSE(w.list->isDragging());
        EXPECT_EQ(w.list->draggingPlaceholder(), nullptr);
        ASSERT_FALSE(w.model->log.empty());
        EXPECT_EQ(w.model->log.front(), c.moved);
        EXPECT_EQ(w.model->log.back(), std::string("selection ") + c.selection + " complete");
        EXPECT_EQ(w.selection(), c.selection);
        EXPECT_EQ(w.model->numbers, c.order);
    }
}

TEST_F(ListView, PlaceholderStaysInsideTheList)
{
    ListWindow w(6, 200, 400);
    const NSRect r = w.list->rectForItemAtIndex(1);
    w.send(NSLeftMouseDown, NSMakePoint(100, CGRectGetMidY(r)));
    w.send(NSLeftMouseDragged, NSMakePoint(100, CGRectGetMidY(r) + 10));
    w.send(NSLeftMouseDragged, NSMakePoint(900, CGRectGetMidY(r) + 10));
    RunFor(0.05);  // outside the list the autoscroll timer moves the placeholder
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(w.list->draggingPlaceholder()->frame()), CGRectGetMaxX(w.list->bounds()));
    w.send(NSLeftMouseUp, NSMakePoint(900, CGRectGetMidY(r) + 10));
    RunFor(0.5);
}

TEST_F(ListView, OneReentryGuardPerList)
{
    // The first list's delegate reloads a second list while the first is being measured.
    ListWindow second(5);
    ListWindow first(5);
    second.model->numbers = {10, 11, 12};
    first.model->onHeight = [&] { second.list->reloadData(); };
    first.list->reloadData();
    EXPECT_EQ(second.list->visibleItems().size(), 3u);
    EXPECT_EQ(second.list->cachedNumberOfItems(), 3u);
}

TEST_F(ListView, ARaisingDataSourceEndsTheGestureCleanly)
{
    ListWindow w(30);
    const NSRect r = w.list->rectForItemAtIndex(1);
    w.send(NSLeftMouseDown, NSMakePoint(100, CGRectGetMidY(r)));
    w.send(NSLeftMouseDragged, NSMakePoint(100, CGRectGetMidY(r) + 20));
    ASSERT_TRUE(w.list->isDragging());
    w.model->raiseInItem = true;
    w.send(NSLeftMouseDragged, NSMakePoint(100, 295));   // the gap moves, items newly shown are asked for
    w.send(NSLeftMouseDragged, NSMakePoint(100, 330));   // below the list: autoscroll asks for more
    RunFor(0.2);
    EXPECT_FALSE(w.list->isDragging());
    EXPECT_EQ(w.list->draggingPlaceholder(), nullptr);
    EXPECT_FALSE(w.list->isScrolling());
    w.model->raiseInItem = false;
    w.send(NSLeftMouseUp, NSMakePoint(100, 330));
    w.list->reloadData();
    EXPECT_FALSE(w.list->visibleItems().empty());
}

// Files dragged in from another program reach the list through the window: the delegate's types are
// registered, its answer is the drag's operation and its perform takes the files.
TEST_F(ListView, OutsideDropsOfTheDelegatesTypes)
{
    class CDropModel : public CListModel {
    public:
        NSRef<NSArray> draggedTypesForListView(CVQListView*) override
        {
            return NSArray::arrayWithObjects({NSFilenamesPboardType});
        }
        NSDragOperation listViewDraggingEntered(CVQListView*, NSDraggingInfo*) override
        {
            log.push_back("entered");
            return NSDragOperationCopy;
        }
        bool listViewPerformDragOperation(CVQListView*, NSDraggingInfo* info) override
        {
            auto* paths = dynamic_cast<NSArray*>(info->draggingPasteboard()->propertyListForType(NSFilenamesPboardType).get());
            for (NSUInteger i = 0; paths && i < paths->count(); ++i)
                log.push_back(static_cast<NSString*>(paths->objectAtIndex(i))->utf8());
            return true;
        }
    };
    ListWindow w(3);
    EXPECT_EQ(w.list->registeredDraggedTypes()->count(), 0u);  // the plain model takes no drops
    NSRef<CDropModel> drops = NSMake<CDropModel>();
    drops->answered.insert({"draggedTypesForListView:", "listView:draggingEntered:", "listView:performDragOperation:"});
    w.list->setDelegate(drops);
    ASSERT_EQ(w.list->registeredDraggedTypes()->count(), 1u);

    NSRef<NSPasteboard> pasteboard = NSMake<NSPasteboard>();
    ASSERT_TRUE(pasteboard->writeObjects(NSArray::arrayWithObjects(
        {NSURL::fileURLWithPath(NSStr("/tmp/page one.png")).get(), NSURL::fileURLWithPath(NSStr("/tmp/page two.tiff")).get()})));
    NSRef<NSDraggingInfo> drag = NSMake<NSDraggingInfo>(pasteboard.get(), w.window.get(), NSMakePoint(100, 100), NSDragOperationEvery);
    EXPECT_EQ(w.window->dragMoved(drag), NSDragOperationCopy);  // over an item: the list takes it
    EXPECT_TRUE(w.window->dragDropped(drag));
    EXPECT_EQ(drops->log, (std::vector<std::string>{"entered", "entered", "/tmp/page one.png", "/tmp/page two.tiff"}));

    w.list->setDelegate(w.model);  // the types go with the delegate
    EXPECT_EQ(w.list->registeredDraggedTypes()->count(), 0u);
    EXPECT_FALSE(w.window->dragDropped(drag));
}

// A titled row: the picture fitted into its box at the left, proportions kept and centred; a
// placeholder while the box has none; the texts beside the box (or at the left edge without one).
TEST_F(ListView, TitledRowsFitTheirPictureIntoTheBox)
{
    struct {
        NSSize box, picture;
        NSRect expected;  // in the row's own coordinates (y up)
    } cases[] = {
        {NSMakeSize(40, 56), NSMakeSize(400, 560), NSMakeRect(8, 4, 40, 56)},
        {NSMakeSize(40, 56), NSMakeSize(560, 400), NSMakeRect(8, 17, 40, 29)},
        {NSMakeSize(40, 56), NSMakeSize(100, 100), NSMakeRect(8, 12, 40, 40)},
        {NSMakeSize(40, 56), NSMakeSize(10, 14), NSMakeRect(8, 4, 40, 56)},
        {NSZeroSize, NSMakeSize(100, 100), NSZeroRect},
    };
    for (const auto& c : cases) {
        NSRef<CVQTitledListViewItem> row = NSMake<CVQTitledListViewItem>(NSMakeRect(0, 0, 200, 64));
        row->setImageBoxSize(c.box);
        NSRef<NSImage> picture = NSMake<NSImage>();
        picture->initWithSize(c.picture);
        row->setImage(picture.get());
        EXPECT_TRUE(CGRectEqualToRect(c.expected, row->imageRect()))
            << c.picture.width << "x" << c.picture.height << " in " << c.box.width << "x" << c.box.height;
    }

    // Drawn: black picture in the box, the light placeholder without it, the title beside the box.
    NSRef<CVQTitledListViewItem> row = NSMake<CVQTitledListViewItem>(NSMakeRect(0, 0, 200, 64));
    row->setTitle("Page 1");
    row->setSubtitle("not read");
    row->setImageBoxSize(NSMakeSize(40, 56));
    NSRef<NSWindow> window = NSMake<NSWindow>(NSMakeRect(0, 0, 200, 64), NSTitledWindowMask, NSBackingStoreBuffered, false);
    window->setContentView(row);
    window->display();
    const CGPixelRGBA placeholder = CGBitmapContextGetPixel(window->backingContext(), 28, 32);
    EXPECT_EQ(placeholder.red, placeholder.blue);
    EXPECT_GT(placeholder.red, 200);
    EXPECT_LT(placeholder.red, 250);
    NSRef<NSImage> black = NSMake<NSImage>();
    black->initWithSize(NSMakeSize(40, 56));
    black->lockFocus();
    CGContextSetRGBFillColor(NSGraphicsContext::currentContext()->graphicsPort(), 0, 0, 0, 1);
    CGContextFillRect(NSGraphicsContext::currentContext()->graphicsPort(), CGRectMake(0, 0, 40, 56));
    black->unlockFocus();
    row->setImage(black.get());
    window->display();
    EXPECT_EQ(0, CGBitmapContextGetPixel(window->backingContext(), 28, 32).red);
    // The texts start right of the box.
    int ink = 0;
    for (size_t x = 56; x < 120; x++)
        for (size_t y = 0; y < 64; y++)
            ink += CGBitmapContextGetPixel(window->backingContext(), x, y).red < 128 ? 1 : 0;
    EXPECT_GT(ink, 20);
}
