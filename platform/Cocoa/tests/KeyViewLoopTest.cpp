// The key-view loop of a window: the order Tab and Shift+Tab go through its views, and the focus
// ring of the first responder in the window's pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Cocoa/NSApplication.h"
#include "Cocoa/NSEvent.h"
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

}  // namespace
