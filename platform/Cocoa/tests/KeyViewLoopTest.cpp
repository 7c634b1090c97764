// The key-view loop of a window: the order Tab and Shift+Tab go through its views, and the focus
// ring of the first responder in the window's pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Cocoa/NSApplication.h"
#include "Cocoa/NSEvent.h"
#include "Cocoa/NSMatrix.h"
#include "Cocoa/NSTabView.h"
#include "Cocoa/NSWindow.h"
#include "CoreGraphics/CGContext.h"
#include "PObjTesting.h"

namespace {

// A white view; it takes the keyboard and draws a focus ring when asked to.
class KeyView : public NSView {
public:
    KeyView(NSRect frame, std::string name, bool accepts = true, bool ring = true)
        : NSView(frame), name(std::move(name)), accepts(accepts), ring(ring)
    {
    }
    bool acceptsFirstResponder() const override { return accepts; }
    NSRect focusRingMaskBounds() const override { return ring ? bounds() : NSZeroRect; }
    bool isOpaque() const override { return true; }
    void drawRect(NSRect) override
    {
        if (!paints)
            return;
        CGContextRef port = NSGraphicsContext::currentContext()->graphicsPort();
        CGContextSetRGBFillColor(port, 1, 1, 1, 1);
        CGContextFillRect(port, bounds());
    }
    std::string name;
    bool accepts, ring;
    bool paints = true;  // false: claims to be opaque but draws nothing (a view still waiting for its picture)
};

class KeyViewLoop : public ::testing::Test {
protected:
    KeyViewLoop()
    {
        window = NSMake<NSWindow>(NSMakeRect(300, 200, 200, 160), NSTitledWindowMask, NSBackingStoreBuffered, false);
        window->orderFront();
        content = NSMake<KeyView>(NSMakeRect(0, 0, 200, 160), "content", false);
        window->setContentView(content);
        // Read from the top: a and b side by side, then the group holding c; h is hidden, n takes no
        // keyboard.
        a = add(content, NSMakeRect(10, 100, 50, 50), "a");
        b = add(content, NSMakeRect(100, 100, 50, 50), "b");
        NSRef<KeyView> group = NSMake<KeyView>(NSMakeRect(0, 0, 200, 90), "group", false);
        content->addSubview(group);
        c = add(group, NSMakeRect(10, 10, 140, 40), "c");
        h = add(group, NSMakeRect(160, 60, 20, 20), "h");
        h->setHidden(true);
        n = add(group, NSMakeRect(160, 10, 20, 20), "n", false);
        window->displayIfNeeded();
    }
    void TearDown() override { NSApp->discardEventsMatchingMask(NSAnyEventMask, nullptr); }

    static KeyView* add(NSView* parent, NSRect frame, const char* name, bool accepts = true)
    {
        NSRef<KeyView> view = NSMake<KeyView>(frame, name, accepts);
        parent->addSubview(view);
        return view.get();
    }
    void Tab(NSUInteger flags = 0)
    {
        NSApp->sendEvent(NSEvent::keyEventWithType(NSKeyDown, NSZeroPoint, flags, -1, window->windowNumber(), nullptr,
                                                   NSStr("\t").get(), NSStr("\t").get(), false, 48));
    }
    std::string First() const
    {
        auto* view = dynamic_cast<KeyView*>(window->firstResponder());
        return view ? view->name : "window";
    }
    // Whether the ring's blue shows at the point (window base coordinates) after the window drew.
    bool RingAt(CGFloat x, CGFloat y)
    {
        window->displayIfNeeded();
        const CGPixelRGBA p = CGBitmapContextGetPixel(window->backingContext(), static_cast<size_t>(x), static_cast<size_t>(159 - y));
        return p.blue > 200 && p.red < 90 && p.green > 100 && p.green < 160;
    }

    VirtualClock clock{5000.0};
    NSAutoreleasePool pool;
    NSRef<NSWindow> window;
    NSRef<KeyView> content;
    KeyView *a, *b, *c, *h, *n;
};

TEST_F(KeyViewLoop, TabAndShiftTabGoRoundTheViewsInReadingOrder)
{
    std::vector<std::string> forward, backward;
    for (int i = 0; i < 4; i++) {
        Tab();
        forward.push_back(First());
    }
    EXPECT_EQ(forward, (std::vector<std::string>{"a", "b", "c", "a"})) << "hidden views and views without the keyboard are passed by";
    for (int i = 0; i < 4; i++) {
        Tab(NSShiftKeyMask);
        backward.push_back(First());
    }
    EXPECT_EQ(backward, (std::vector<std::string>{"c", "b", "a", "c"}));
    EXPECT_EQ(a->nextKeyView(), b);
    EXPECT_EQ(b->previousKeyView(), a);

    // A view shown again takes its place (h stands higher than c); a view that goes leaves the loop.
    h->setHidden(false);
    window->makeFirstResponder(b);
    Tab();
    EXPECT_EQ(First(), "h");
    Tab();
    EXPECT_EQ(First(), "c");
    window->makeFirstResponder(a);
    b->removeFromSuperview();
    window->recalculateKeyViewLoop();
    Tab();
    EXPECT_EQ(First(), "h");
    // From the window itself Shift+Tab goes to the last view.
    window->makeFirstResponder(nullptr);
    Tab(NSShiftKeyMask);
    EXPECT_EQ(First(), "c");
}

TEST_F(KeyViewLoop, TheFirstResponderShowsItsRingAndTheOldOneLosesIt)
{
    // Points on the left edges of a and c, and one in a's middle.
    const NSPoint leftOfA{11, 125}, leftOfC{11, 30}, insideA{30, 125};
    EXPECT_FALSE(RingAt(leftOfA.x, leftOfA.y));
    Tab();
    ASSERT_EQ(First(), "a");
    EXPECT_TRUE(RingAt(leftOfA.x, leftOfA.y));
    EXPECT_FALSE(RingAt(insideA.x, insideA.y)) << "the ring runs along the view's edge only";
    Tab();
    Tab();
    ASSERT_EQ(First(), "c");
    EXPECT_TRUE(RingAt(leftOfC.x, leftOfC.y));
    EXPECT_FALSE(RingAt(leftOfA.x, leftOfA.y)) << "the old ring stays";
    // A view that paints nothing over its ring loses it all the same.
    const NSPoint leftOfB{101, 125};
    b->paints = false;
    window->makeFirstResponder(b);
    EXPECT_TRUE(RingAt(leftOfB.x, leftOfB.y));
    b->setNeedsDisplay(true);  // drawn again under its ring, painting nothing
    EXPECT_TRUE(RingAt(leftOfB.x, leftOfB.y));
    window->makeFirstResponder(c);
    EXPECT_FALSE(RingAt(leftOfB.x, leftOfB.y)) << "the ring stays on a view that paints nothing";
    // A view that draws no ring shows none.
    window->makeFirstResponder(a);
    EXPECT_FALSE(RingAt(leftOfC.x, leftOfC.y));
    c->ring = false;
    window->makeFirstResponder(c);
    EXPECT_FALSE(RingAt(leftOfC.x, leftOfC.y));
    EXPECT_FALSE(RingAt(leftOfA.x, leftOfA.y));
}

// Counts the actions a control sends.
class ChoiceCounter : public NSObject {
public:
    bool answersSelector(SEL selector) const override { return sel_isEqual(selector, "chosen:") || NSObject::answersSelector(selector); }
    int count = 0;

protected:
    NSRef<NSObject> answerSelector(SEL selector, NSObject* argument) override
    {
        if (!sel_isEqual(selector, "chosen:"))
            return NSObject::answerSelector(selector, argument);
        count++;
        return nullptr;
    }
};

class KeyViewLoopControls : public KeyViewLoop {
protected:
    void Key(unsigned short code, const char* characters = "")
    {
        NSApp->sendEvent(NSEvent::keyEventWithType(NSKeyDown, NSZeroPoint, 0, -1, window->windowNumber(), nullptr,
                                                   NSStr(characters).get(), NSStr(characters).get(), false, code));
    }
    static constexpr unsigned short Left = 123, Right = 124, Down = 125, Space = 49, Return = 36;
};

// A radio matrix between a and b: Tab enters it at the chosen cell, the arrows move its key cell
// past a disabled one, Space and Return choose as a click does, Tab goes on to b.
TEST_F(KeyViewLoopControls, AMatrixIsAStopWhoseArrowsMoveAndSpaceChooses)
{
    c->removeFromSuperview();
    NSRef<NSMatrix> matrix = NSMake<NSMatrix>(NSMakeRect(10, 20, 180, 40));
    matrix->setCellSize(NSMakeSize(40, 20));
    matrix->renewRows(2, 4);
    matrix->cellAtRow(0, 2)->setEnabled(false);
    NSRef<ChoiceCounter> target = NSMake<ChoiceCounter>();
    matrix->setTarget(target.get());
    matrix->setAction("chosen:");
    matrix->selectCell(matrix->cellAtRow(0, 1));
    content->addSubview(matrix);
    window->recalculateKeyViewLoop();
    window->makeFirstResponder(b);
    Tab();
    ASSERT_EQ(window->firstResponder(), matrix.get()) << "Tab passes the matrix by";
    EXPECT_EQ(matrix->keyCell(), matrix->cellAtRow(0, 1));
    // The ring frames the key cell (base coordinates: the matrix's top row is its upper half).
    EXPECT_TRUE(RingAt(52, 58));
    EXPECT_FALSE(RingAt(12, 58));
    Key(Right);
    EXPECT_EQ(matrix->keyCell(), matrix->cellAtRow(0, 3)) << "the disabled cell is passed by";
    Key(Right);
    EXPECT_EQ(matrix->keyCell(), matrix->cellAtRow(0, 3)) << "at the edge the key cell stays";
    EXPECT_TRUE(RingAt(134, 58));
    EXPECT_FALSE(RingAt(52, 58)) << "the old cell keeps its ring";
    EXPECT_EQ(target->count, 0) << "moving chooses nothing";
    EXPECT_EQ(matrix->selectedCell(), matrix->cellAtRow(0, 1));
    Key(Space, " ");
    EXPECT_EQ(matrix->selectedCell(), matrix->cellAtRow(0, 3));
    EXPECT_EQ(matrix->cellAtRow(0, 1)->state(), NSOffState);
    EXPECT_EQ(target->count, 1);
    Key(Down);
    Key(Left);
    EXPECT_EQ(matrix->keyCell(), matrix->cellAtRow(1, 2));
    Key(Return, "\r");
    EXPECT_EQ(matrix->selectedCell(), matrix->cellAtRow(1, 2));
    EXPECT_EQ(target->count, 2);
    Tab();
    EXPECT_EQ(First(), "a") << "Tab does not leave the matrix";
    Tab(NSShiftKeyMask);
    EXPECT_EQ(window->firstResponder(), matrix.get());
    // A matrix whose cells are all disabled is passed by.
    for (const NSRef<NSCell>& cell : matrix->cells())
        cell->setEnabled(false);
    window->makeFirstResponder(b);
    Tab();
    EXPECT_EQ(First(), "a");
}

// A tab view showing its tabs: Tab enters it at the selected tab, Left and Right move the ring from
// tab to tab, Space selects the tab's item, Tab leaves it.
TEST_F(KeyViewLoopControls, ATabViewIsAStopWhoseArrowsMoveAndSpaceSelects)
{
    c->removeFromSuperview();
    NSRef<NSTabView> tabs = NSMake<NSTabView>(NSMakeRect(10, 10, 180, 80));
    for (const char* label : {"One", "Two", "Three"}) {
        NSRef<NSTabViewItem> item = NSMake<NSTabViewItem>(NSStr(label).get());
        item->setLabel(NSStr(label).get());
        item->setView(NSMake<NSView>(NSMakeRect(0, 0, 10, 10)).get());
        tabs->addTabViewItem(item.get());
    }
    content->addSubview(tabs);
    window->recalculateKeyViewLoop();
    window->makeFirstResponder(b);
    Tab();
    ASSERT_EQ(window->firstResponder(), tabs.get()) << "Tab passes the tab view by";
    EXPECT_EQ(tabs->keyTabIndex(), 0);
    const NSRect second = tabs->convertRectToView(tabs->tabRectAtIndex(1), nullptr);
    EXPECT_FALSE(RingAt(CGRectGetMinX(second) + 1, CGRectGetMidY(second)));
    Key(Right);
    EXPECT_EQ(tabs->keyTabIndex(), 1);
    EXPECT_TRUE(RingAt(CGRectGetMinX(second) + 1, CGRectGetMidY(second)));
    EXPECT_EQ(tabs->indexOfTabViewItem(tabs->selectedTabViewItem()), 0) << "moving selects nothing";
    Key(Space, " ");
    EXPECT_EQ(tabs->indexOfTabViewItem(tabs->selectedTabViewItem()), 1);
    Key(Right);
    Key(Right);
    EXPECT_EQ(tabs->keyTabIndex(), 2) << "past the last tab the ring stays";
    Key(Left);
    EXPECT_EQ(tabs->keyTabIndex(), 1);
    Tab();
    EXPECT_EQ(First(), "a");
    // Without tabs it takes no keyboard.
    tabs->setTabViewType(NSNoTabsNoBorder);
    window->makeFirstResponder(b);
    Tab();
    EXPECT_EQ(First(), "a");
}

}  // namespace
