// Views drawn into windows, scroll views, event delivery and monitors, modal sessions, cursors, the
// pasteboard and modal alerts.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Cocoa/NSAlert.h"
#include "Cocoa/NSApplication.h"
#include "Cocoa/NSCursor.h"
#include "Cocoa/NSException.h"
#include "Cocoa/NSFont.h"
#include "Cocoa/NSNotification.h"
#include "Cocoa/NSPasteboard.h"
#include "Cocoa/NSScrollView.h"
#include "CoreGraphics/CGContext.h"
#include "PObjTesting.h"

namespace {

struct Color {
    CGFloat r, g, b;
};
constexpr Color red{1, 0, 0}, green{0, 1, 0}, blue{0, 0, 1}, white{1, 1, 1};

// Fills its bounds with a colour and a 10×10 marker at its origin; records what it was asked to draw.
class PaintedView : public NSView {
public:
    PaintedView(NSRect frame, Color fill, Color marker, bool flipped, bool opaque = true)
        : NSView(frame), fill(fill), marker(marker), flipped(flipped), opaque(opaque)
    {
    }
    bool isFlipped() const override { return flipped; }
    bool isOpaque() const override { return opaque; }
    void drawRect(NSRect dirty) override
    {
        drawn.push_back(dirty);
        NSGraphicsContext* context = NSGraphicsContext::currentContext();
        ASSERT_TRUE(context);
        EXPECT_EQ(context->isFlipped(), flipped);
        CGContextRef port = context->graphicsPort();
        CGContextSetRGBFillColor(port, fill.r, fill.g, fill.b, 1);
        CGContextFillRect(port, bounds());
        CGContextSetRGBFillColor(port, marker.r, marker.g, marker.b, 1);
        CGContextFillRect(port, NSMakeRect(bounds().origin.x, bounds().origin.y, 10, 10));
    }
    Color fill, marker;
    bool flipped, opaque;
    std::vector<NSRect> drawn;
};

std::string PixelAt(CGContextRef c, size_t x, size_t row)
{
    const CGPixelRGBA p = CGBitmapContextGetPixel(c, x, row);
    auto level = [](uint8_t v) { return v > 200 ? '1' : v < 50 ? '0' : '?'; };
    return {level(p.red), level(p.green), level(p.blue)};
}

NSRef<NSWindow> MakeWindow(CGFloat width, CGFloat height)
{
    NSRef<NSWindow> window =
        NSMake<NSWindow>(NSMakeRect(300, 200, width, height), NSTitledWindowMask, NSBackingStoreBuffered, false);
    window->orderFront();
    return window;
}

// Records the events that reach it.
class EventView : public NSView {
public:
    EventView(NSRect frame, std::string name, std::vector<std::string>* log, bool accepts = true)
        : NSView(frame), name(std::move(name)), log(log), accepts(accepts)
    {
    }
    bool acceptsFirstResponder() const override { return accepts; }
    bool isFlipped() const override { return true; }
    void mouseDown(NSEvent*) override { note("mouseDown"); }
    void mouseUp(NSEvent*) override { note("mouseUp"); }
    void mouseDragged(NSEvent*) override { note("mouseDragged"); }
    void mouseMoved(NSEvent*) override { note("mouseMoved"); }
    void rightMouseDown(NSEvent*) override { note("rightMouseDown"); }
    void keyDown(NSEvent* e) override { note("keyDown " + std::to_string(e->keyCode())); }
    void scrollWheel(NSEvent*) override { note("scrollWheel"); }
    void magnifyWithEvent(NSEvent*) override { note("magnify"); }
    void note(const std::string& what) { log->push_back(name + "." + what); }
    std::string name;
    std::vector<std::string>* log;
    bool accepts;
};

class AppKit : public ::testing::Test {
protected:
    void TearDown() override { NSApp->discardEventsMatchingMask(NSAnyEventMask, nullptr); }
    VirtualClock clock{5000.0};
    NSAutoreleasePool pool;
};


TEST_F(AppKit, RendersAViewTreeWithFlippedAndScrolledViewsIntoThePng)
{
    NSRef<NSWindow> window = MakeWindow(100, 80);
    NSRef<PaintedView> root = NSMake<PaintedView>(NSMakeRect(0, 0, 100, 80), white, green, false);
    window->setContentView(root);
    // An unflipped and a flipped child: their markers sit bottom left and top left.
    NSRef<PaintedView> plain = NSMake<PaintedView>(NSMakeRect(10, 10, 30, 30), blue, red, false);
    NSRef<PaintedView> flipped = NSMake<PaintedView>(NSMakeRect(50, 10, 30, 30), blue, red, true);
    NSRef<PaintedView> hidden = NSMake<PaintedView>(NSMakeRect(0, 60, 20, 20), red, red, false);
    hidden->setHidden(true);
    root->addSubview(plain);
    root->addSubview(flipped);
    root->addSubview(hidden);
    window->display();

    CGContextRef pixels = window->backingContext();
    ASSERT_TRUE(pixels);
    const std::filesystem::path png = std::filesystem::temp_directory_path() / "cocoa-view-tree.png";
    ASSERT_TRUE(CGBitmapContextWritePNG(pixels, png.c_str()));
    EXPECT_GT(std::filesystem::file_size(png), 0u);
    std::filesystem::remove(png);

    struct Probe {
        size_t x, row;
        const char* rgb;
        const char* what;
    } probes[] = {
        {5, 75, "010", "root marker, bottom left of the window"},
        {5, 5, "111", "root fill; the hidden view is not drawn"},
        {15, 65, "100", "plain child's marker at its bottom left (rows 60..69)"},
        {15, 45, "001", "plain child's fill"},
        {55, 45, "100", "flipped child's marker at its top left (rows 40..49)"},
        {55, 65, "001", "flipped child's fill"},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(PixelAt(pixels, p.x, p.row), p.rgb) << p.what;

    // A scroll view showing a flipped document scrolled down by 50: the document's band at y 50..59
    // shows at the top of the clip view.
    NSRef<NSScrollView> scroll = NSMake<NSScrollView>(NSMakeRect(0, 0, 100, 80));
    NSRef<PaintedView> document = NSMake<PaintedView>(NSMakeRect(0, 0, 100, 300), white, green, true);
    scroll->setDocumentView(document);
    window->setContentView(scroll);
    document->scrollPoint(NSMakePoint(0, 50));
    EXPECT_TRUE(NSEqualRects(document->visibleRect(), NSMakeRect(0, 50, 100, 80)));
    EXPECT_TRUE(NSEqualRects(scroll->documentVisibleRect(), NSMakeRect(0, 50, 100, 80)));
    document->drawn.clear();
    window->display();
    EXPECT_EQ(PixelAt(pixels, 5, 5), "111");  // the marker at y 0..9 is scrolled away
    document->scrollPoint(NSMakePoint(0, -20));  // clamped to the top
    window->display();
    EXPECT_EQ(PixelAt(pixels, 5, 5), "010");
    ASSERT_FALSE(document->drawn.empty());
    EXPECT_TRUE(NSEqualRects(document->drawn.back(), NSMakeRect(0, 0, 100, 80)));  // only the visible part
}

// An opaque document view larger than its scroll view, asked to draw itself (as a view does when it
// changes), paints only what shows inside the clip view: the window around the scroll view stays.
TEST_F(AppKit, AViewDrawnByItselfStaysInsideItsClipView)
{
    NSRef<NSWindow> window = MakeWindow(100, 80);
    NSRef<PaintedView> root = NSMake<PaintedView>(NSMakeRect(0, 0, 100, 80), white, white, false);
    window->setContentView(root);
    NSRef<NSScrollView> scroll = NSMake<NSScrollView>(NSMakeRect(20, 20, 40, 40));
    NSRef<PaintedView> document = NSMake<PaintedView>(NSMakeRect(0, 0, 300, 300), blue, blue, true);
    scroll->setDocumentView(document);
    root->addSubview(scroll);
    window->display();
    document->display();
    document->displayRect(document->bounds());
    CGContextRef pixels = window->backingContext();
    EXPECT_EQ(PixelAt(pixels, 40, 40), "001");  // inside the scroll view
    for (auto [x, row] : {std::pair{10, 10}, std::pair{70, 40}, std::pair{40, 70}, std::pair{90, 5}})
        EXPECT_EQ(PixelAt(pixels, x, row), "111") << x << "," << row;
}

// Draws its marker through lockFocus from inside its own drawRect.
class RefocusingView : public NSView {
public:
    using NSView::NSView;
    void drawRect(NSRect) override
    {
        lockFocus();
        CGContextRef port = NSGraphicsContext::currentContext()->graphicsPort();
        CGContextSetRGBFillColor(port, 1, 0, 0, 1);
        CGContextFillRect(port, NSMakeRect(0, 0, 10, 10));
        unlockFocus();
    }
};

TEST_F(AppKit, FocusingAViewWhileItDrawsKeepsItsOwnTransform)
{
    NSRef<NSWindow> window = MakeWindow(100, 80);
    NSRef<PaintedView> root = NSMake<PaintedView>(NSMakeRect(0, 0, 100, 80), white, white, false);
    window->setContentView(root);
    NSRef<RefocusingView> child = NSMake<RefocusingView>(NSMakeRect(30, 20, 40, 40));
    root->addSubview(child);
    window->display();
    // The marker sits at the child's origin (30, 20) from the bottom left: rows count from the top.
    EXPECT_EQ(PixelAt(window->backingContext(), 35, 80 - 25), "100");
    EXPECT_EQ(PixelAt(window->backingContext(), 65, 80 - 45), "111");  // not shifted twice
}

TEST_F(AppKit, ConvertsPointsHitTestsAndClipsVisibleRectangles)
{
    NSRef<NSWindow> window = MakeWindow(200, 100);
    NSView* root = window->contentView();
    NSRef<PaintedView> flipped = NSMake<PaintedView>(NSMakeRect(20, 10, 100, 50), white, white, true);
    NSRef<PaintedView> inner = NSMake<PaintedView>(NSMakeRect(5, 5, 200, 10), white, white, false);
    root->addSubview(flipped);
    flipped->addSubview(inner);

    struct Case {
        NSPoint inWindow;
        NSPoint inFlipped;
        NSPoint inInner;
    } cases[] = {
        {{20, 60}, {0, 0}, {-5, 15}},    // the flipped view's top left
        {{20, 10}, {0, 50}, {-5, -35}},  // its bottom left
        {{30, 50}, {10, 10}, {5, 5}},
    };
    for (const Case& c : cases) {
        const NSPoint f = flipped->convertPointFromView(c.inWindow, nullptr);
        const NSPoint i = inner->convertPointFromView(c.inFlipped, flipped);
        EXPECT_TRUE(CGPointEqualToPoint(f, c.inFlipped)) << f.x << "," << f.y;
        EXPECT_TRUE(CGPointEqualToPoint(i, c.inInner)) << i.x << "," << i.y;
        const NSPoint back = inner->convertPointToView(c.inInner, nullptr);
        EXPECT_TRUE(CGPointEqualToPoint(back, c.inWindow));
    }
    EXPECT_EQ(root->hitTest(NSMakePoint(30, 48)), inner.get());
    EXPECT_EQ(root->hitTest(NSMakePoint(30, 20)), flipped.get());
    EXPECT_EQ(root->hitTest(NSMakePoint(150, 90)), root);
    EXPECT_EQ(root->hitTest(NSMakePoint(250, 90)), nullptr);

    // The inner view reaches past its superview: only the part inside shows.
    EXPECT_TRUE(NSEqualRects(inner->visibleRect(), NSMakeRect(0, 0, 95, 10)));
    inner->removeFromSuperview();
    EXPECT_TRUE(NSEqualRects(inner->visibleRect(), NSZeroRect));
    EXPECT_EQ(inner->window(), nullptr);
}

TEST_F(AppKit, DrawsOnlyWhatIsMarkedAndOnlyOnce)
{
    NSRef<NSWindow> window = MakeWindow(100, 100);
    NSRef<PaintedView> view = NSMake<PaintedView>(NSMakeRect(0, 0, 100, 100), white, white, true);
    window->setContentView(view);
    window->displayIfNeeded();  // a new content view is drawn whole first
    view->drawn.clear();

    view->setNeedsDisplayInRect(NSMakeRect(10, 10, 10, 10));
    view->setNeedsDisplayInRect(NSMakeRect(30, 10, 10, 20));
    EXPECT_TRUE(view->needsDisplay());
    view->displayIfNeededInRect(NSMakeRect(60, 60, 10, 10));  // outside the marks: nothing
    EXPECT_TRUE(view->drawn.empty());
    window->displayIfNeeded();
    ASSERT_EQ(view->drawn.size(), 1u);
    EXPECT_TRUE(NSEqualRects(view->drawn[0], NSMakeRect(10, 10, 30, 20)));  // the union of the marks
    EXPECT_FALSE(view->needsDisplay());
    window->displayIfNeeded();
    EXPECT_EQ(view->drawn.size(), 1u);

    // A view that is not opaque is drawn over its opaque ancestor.
    NSRef<PaintedView> overlay = NSMake<PaintedView>(NSMakeRect(0, 0, 20, 20), red, red, true, false);
    view->addSubview(overlay);
    view->drawn.clear();
    overlay->display();
    ASSERT_EQ(view->drawn.size(), 1u);
    EXPECT_TRUE(NSEqualRects(view->drawn[0], NSMakeRect(0, 0, 20, 20)));
    EXPECT_EQ(overlay->drawn.size(), 1u);

    // Views outside windows draw into any context through displayRectIgnoringOpacity.
    NSRef<PaintedView> loose = NSMake<PaintedView>(NSMakeRect(0, 0, 20, 20), blue, red, true);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef bitmap = CGBitmapContextCreate(nullptr, 20, 20, 8, 0, space, kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(space);
    NSRef<NSGraphicsContext> context = NSGraphicsContext::graphicsContextWithGraphicsPort(bitmap, false);
    loose->displayRectIgnoringOpacity(loose->bounds(), context);
    EXPECT_EQ(PixelAt(bitmap, 2, 2), "100");  // the flipped view's marker lands at the top
    EXPECT_EQ(PixelAt(bitmap, 2, 17), "001");
    CGContextRelease(bitmap);
}

// Red rows 30 points high with 10-point gaps that it leaves undrawn, as a list draws its rows.
class RowsView : public NSView {
public:
    using NSView::NSView;
    bool isFlipped() const override { return true; }
    void drawRect(NSRect) override
    {
        CGContextRef port = NSGraphicsContext::currentContext()->graphicsPort();
        CGContextSetRGBFillColor(port, 1, 0, 0, 1);
        for (CGFloat y = 10; y < bounds().size.height; y += 40)
            CGContextFillRect(port, NSMakeRect(0, y, bounds().size.width, 30));
    }
};

// What a document view that is not opaque leaves undrawn shows the clip view's white, before and
// after a scroll: nothing the window showed there before stays (the clip view is opaque, so a
// scroll draws from it).
TEST_F(AppKit, TheGapsOfADocumentThatIsNotOpaqueShowTheClipViewAfterAScroll)
{
    NSRef<NSWindow> window = MakeWindow(100, 100);
    NSRef<NSScrollView> scroll = NSMake<NSScrollView>(NSMakeRect(0, 0, 100, 100));
    window->setContentView(scroll);
    NSRef<RowsView> rows = NSMake<RowsView>(NSMakeRect(0, 0, 100, 400));
    scroll->setDocumentView(rows);
    window->display();
    CGContextRef pixels = window->backingContext();
    EXPECT_EQ(PixelAt(pixels, 50, 5), "111");   // the margin above the first row
    EXPECT_EQ(PixelAt(pixels, 50, 25), "100");  // the first row
    // Two lines of the wheel: 20 points down, half a row and its gap.
    scroll->scrollWheel(NSEvent::scrollWheelEvent(NSMakePoint(10, 10), 0, window->windowNumber(), 0, -2));
    window->displayIfNeeded();
    for (auto [row, shown] : {std::pair{5, "100"}, std::pair{25, "111"}, std::pair{45, "100"}, std::pair{65, "111"}})
        EXPECT_EQ(PixelAt(pixels, 50, row), shown) << "row " << row;
}

// A view that moves or changes size (as the rows of a list do in each step of an animation) has the
// place it left and the one it took drawn at the next pass, once however often it moved. A view
// that stays, a hidden one or one outside a window marks nothing.
TEST_F(AppKit, AViewWhoseFrameChangesHasItsOldAndNewPlacesDrawn)
{
    NSRef<NSWindow> window = MakeWindow(100, 100);
    NSRef<PaintedView> root = NSMake<PaintedView>(NSMakeRect(0, 0, 100, 100), white, white, false);
    window->setContentView(root);
    NSRef<PaintedView> row = NSMake<PaintedView>(NSMakeRect(10, 10, 20, 20), blue, blue, false);
    root->addSubview(row);
    window->display();
    CGContextRef pixels = window->backingContext();
    EXPECT_EQ(PixelAt(pixels, 15, 85), "001");  // rows count from the top
    root->drawn.clear();

    row->setFrame(row->frame());
    EXPECT_FALSE(root->needsDisplay());
    for (CGFloat x : {20, 40, 60})
        row->setFrameOrigin(NSMakePoint(x, 60));
    row->setFrameSize(NSMakeSize(30, 30));
    window->displayIfNeeded();
    ASSERT_EQ(root->drawn.size(), 1u);
    EXPECT_TRUE(NSEqualRects(root->drawn[0], NSMakeRect(10, 10, 80, 80)));  // every place it passed
    EXPECT_EQ(PixelAt(pixels, 15, 85), "111");  // the old place shows the superview again
    EXPECT_EQ(PixelAt(pixels, 85, 15), "001");  // the new one shows the view

    row->setHidden(true);
    window->displayIfNeeded();
    row->setFrameOrigin(NSMakePoint(0, 0));
    EXPECT_FALSE(root->needsDisplay());

    NSRef<PaintedView> loose = NSMake<PaintedView>(NSMakeRect(0, 0, 50, 50), white, white, false);
    NSRef<PaintedView> child = NSMake<PaintedView>(NSMakeRect(0, 0, 10, 10), blue, blue, false);
    loose->addSubview(child);
    child->setFrame(NSMakeRect(20, 20, 10, 10));
    EXPECT_FALSE(loose->needsDisplay());

    // A row of a scrolled list moving past the clip view: what shows is drawn once, and the marks
    // beyond it do not have every later pass draw it again.
    NSRef<NSScrollView> scroll = NSMake<NSScrollView>(NSMakeRect(0, 0, 100, 100));
    window->setContentView(scroll);
    NSRef<PaintedView> list = NSMake<PaintedView>(NSMakeRect(0, 0, 100, 400), white, white, true);
    scroll->setDocumentView(list);
    NSRef<PaintedView> moving = NSMake<PaintedView>(NSMakeRect(0, 80, 100, 40), blue, blue, true);
    list->addSubview(moving);
    window->display();
    list->drawn.clear();
    moving->setFrameOrigin(NSMakePoint(0, 300));
    window->displayIfNeeded();
    ASSERT_EQ(list->drawn.size(), 1u);
    EXPECT_TRUE(NSEqualRects(list->drawn[0], NSMakeRect(0, 80, 100, 20)));
    EXPECT_FALSE(list->needsDisplay());
    window->displayIfNeeded();
    EXPECT_EQ(list->drawn.size(), 1u);
}

// A view taken out of its superview leaves its place to be drawn again; one put in (above or below
// another, into another superview, or as the window's content) is drawn at its place. Hidden views
// mark nothing.
TEST_F(AppKit, AddingAndRemovingViewsHasTheirPlacesDrawn)
{
    NSRef<NSWindow> window = MakeWindow(100, 100);
    NSRef<PaintedView> root = NSMake<PaintedView>(NSMakeRect(0, 0, 100, 100), white, white, false);
    window->setContentView(root);
    NSRef<PaintedView> view = NSMake<PaintedView>(NSMakeRect(10, 10, 30, 30), blue, blue, false);
    root->addSubview(view);
    window->display();
    CGContextRef pixels = window->backingContext();

    view->removeFromSuperview();
    window->displayIfNeeded();
    EXPECT_EQ(PixelAt(pixels, 15, 85), "111");

    NSRef<PaintedView> cover = NSMake<PaintedView>(NSMakeRect(20, 20, 30, 30), red, red, false);
    root->addSubview(cover);
    root->addSubview(view, NSWindowBelow, cover);
    window->displayIfNeeded();
    EXPECT_EQ(PixelAt(pixels, 15, 85), "001");
    EXPECT_EQ(PixelAt(pixels, 25, 75), "100");  // the cover stays above

    NSRef<PaintedView> box = NSMake<PaintedView>(NSMakeRect(50, 50, 40, 40), green, green, false);
    root->addSubview(box);
    window->displayIfNeeded();
    box->addSubview(view);  // at 60…90 in the window
    window->displayIfNeeded();
    EXPECT_EQ(PixelAt(pixels, 15, 85), "111");
    EXPECT_EQ(PixelAt(pixels, 75, 25), "001");

    NSRef<PaintedView> ghost = NSMake<PaintedView>(NSMakeRect(0, 0, 10, 10), red, red, false);
    ghost->setHidden(true);
    root->addSubview(ghost);
    EXPECT_FALSE(root->needsDisplay());
    ghost->removeFromSuperview();
    EXPECT_FALSE(root->needsDisplay());

    NSRef<PaintedView> other = NSMake<PaintedView>(NSMakeRect(0, 0, 100, 100), green, green, false);
    window->setContentView(other);
    window->displayIfNeeded();
    EXPECT_EQ(PixelAt(pixels, 50, 50), "010");
}

// Draws like a painted view; when asked, it puts the window's context into an error as it draws and
// has the window draw again from inside its drawing.
class FailingView : public PaintedView {
public:
    using PaintedView::PaintedView;
    void drawRect(NSRect dirty) override
    {
        PaintedView::drawRect(dirty);
        if (!failing)
            return;
        failing = false;
        CGContextRef port = window()->backingContext();
        CGContextScaleCTM(port, 0, 0);
        window()->display();
        storeKeptWhileDrawing = window()->backingContext() == port && CGContextHasFailed(port);
    }
    bool failing = false;
    bool storeKeptWhileDrawing = false;
};

// A backing store whose context went into an error (drawing into it does nothing from then on) is
// made again before the window draws, and the whole window is drawn into the new one; never while a
// draw is using it: then the next pass does it.
TEST_F(AppKit, AWindowWhoseBackingStoreFailedDrawsIntoAFreshOne)
{
    NSRef<NSWindow> window = MakeWindow(100, 80);
    NSRef<FailingView> root = NSMake<FailingView>(NSMakeRect(0, 0, 100, 80), white, white, false);
    window->setContentView(root);
    window->display();

    struct Road {
        const char* name;
        std::function<void()> draw;
        Color fill;
        const char* shown;
    } roads[] = {
        {"window display", [&] { window->display(); }, blue, "001"},
        {"window displayIfNeeded", [&] { root->setNeedsDisplayInRect(NSMakeRect(0, 0, 10, 10)); window->displayIfNeeded(); }, red, "100"},
        {"view display", [&] { root->display(); }, green, "010"},
    };
    for (const Road& road : roads) {
        CGContextScaleCTM(window->backingContext(), 0, 0);  // a singular transform, as a zoom to nothing
        ASSERT_TRUE(CGContextHasFailed(window->backingContext()));
        root->fill = road.fill;
        road.draw();
        CGContextRef pixels = window->backingContext();
        EXPECT_FALSE(CGContextHasFailed(pixels)) << road.name;
        EXPECT_EQ(CGBitmapContextGetWidth(pixels), 100u) << road.name;
        EXPECT_EQ(PixelAt(pixels, 50, 40), road.shown) << road.name;  // the whole window, not just the mark
        EXPECT_FALSE(root->needsDisplay()) << road.name;
    }

    // Failing inside a draw: the store stays until the draw ends.
    root->fill = white;
    root->failing = true;
    window->display();
    EXPECT_TRUE(root->storeKeptWhileDrawing);
    EXPECT_FALSE(CGContextHasFailed(window->backingContext()));
    EXPECT_TRUE(root->needsDisplay());
    window->displayIfNeeded();
    EXPECT_EQ(PixelAt(window->backingContext(), 50, 40), "111");

    // Or while a view has the focus.
    ASSERT_TRUE(root->lockFocusIfCanDraw());
    CGContextRef focused = window->backingContext();
    CGContextScaleCTM(focused, 0, 0);
    window->display();
    EXPECT_EQ(window->backingContext(), focused);
    root->unlockFocus();
    EXPECT_FALSE(CGContextHasFailed(window->backingContext()));
    EXPECT_TRUE(root->needsDisplay());
}

// A window resized without drawing at once (setContentSize) has a new, blank backing store: its
// next pass draws the whole content into it.
TEST_F(AppKit, AWindowResizedDrawsItsWholeContentOnItsNextPass)
{
    NSRef<NSWindow> window = MakeWindow(100, 80);
    NSRef<PaintedView> root = NSMake<PaintedView>(NSMakeRect(0, 0, 100, 80), green, green, false);
    root->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
    window->setContentView(root);
    window->display();
    window->setContentSize(NSMakeSize(140, 90));
    EXPECT_TRUE(root->needsDisplay());
    window->displayIfNeeded();
    CGContextRef pixels = window->backingContext();
    ASSERT_EQ(CGBitmapContextGetWidth(pixels), 140u);
    EXPECT_EQ(PixelAt(pixels, 10, 10), "010");
    EXPECT_EQ(PixelAt(pixels, 130, 85), "010");
}

TEST_F(AppKit, ScrollViewsSizeTheirContentAndKeepTheClipInsideTheDocument)
{
    struct Case {
        bool horizontal, vertical;
        NSBorderType border;
        NSScrollerStyle style;
        NSSize content;
    } cases[] = {
        {true, true, NSNoBorder, NSScrollerStyleOverlay, {200, 100}},
        {true, true, NSNoBorder, NSScrollerStyleLegacy, {185, 85}},
        {false, true, NSBezelBorder, NSScrollerStyleLegacy, {183, 98}},
        {true, false, NSGrooveBorder, NSScrollerStyleOverlay, {196, 96}},
    };
    for (const Case& c : cases) {
        const NSSize computed = NSScrollView::contentSizeForFrameSize(
            NSMakeSize(200, 100), c.horizontal ? NSScroller::staticClass() : nullptr,
            c.vertical ? NSScroller::staticClass() : nullptr, c.border, NSControlSizeRegular, c.style);
        EXPECT_TRUE(CGSizeEqualToSize(computed, c.content)) << computed.width << "×" << computed.height;
        NSRef<NSScrollView> scroll = NSMake<NSScrollView>(NSMakeRect(0, 0, 200, 100));
        scroll->setHasHorizontalScroller(c.horizontal);
        scroll->setHasVerticalScroller(c.vertical);
        scroll->setBorderType(c.border);
        scroll->setScrollerStyle(c.style);
        EXPECT_TRUE(CGSizeEqualToSize(scroll->contentSize(), c.content));
    }

    NSRef<NSWindow> window = MakeWindow(100, 100);
    NSRef<NSScrollView> scroll = NSMake<NSScrollView>(NSMakeRect(0, 0, 100, 100));
    window->setContentView(scroll);
    NSRef<PaintedView> document = NSMake<PaintedView>(NSMakeRect(0, 0, 400, 300), white, white, true);
    scroll->setDocumentView(document);
    EXPECT_EQ(document->enclosingScrollView(), scroll.get());

    // Observers of the scroll view's frame find the clip view already laid out.
    NSSize seen{0, 0};
    NSObject* token = NSNotificationCenter::defaultCenter()->addObserverForName(
        NSViewFrameDidChangeNotification, scroll, [&](NSNotification*) { seen = scroll->contentSize(); });
    window->setContentSize(NSMakeSize(150, 120));
    NSNotificationCenter::defaultCenter()->removeObserver(token);
    EXPECT_TRUE(CGSizeEqualToSize(seen, NSMakeSize(150, 120)));

    document->scrollPoint(NSMakePoint(1000, 1000));
    EXPECT_TRUE(CGPointEqualToPoint(scroll->documentVisibleRect().origin, NSMakePoint(250, 180)));
    document->setFrameSize(NSMakeSize(200, 200));  // the clip view follows a shrinking document
    EXPECT_TRUE(CGPointEqualToPoint(scroll->documentVisibleRect().origin, NSMakePoint(50, 80)));

    // Autoscrolling: a drag 30 points beyond the bottom scrolls down by 30 (y grows downwards).
    NSRef<NSEvent> drag = NSEvent::mouseEventWithType(NSLeftMouseDragged, NSMakePoint(10, -30), 0, 0,
                                                      window->windowNumber(), nullptr, 0, 1, 0);
    document->scrollPoint(NSMakePoint(0, 0));
    EXPECT_TRUE(document->autoscroll(drag));
    EXPECT_TRUE(CGPointEqualToPoint(scroll->documentVisibleRect().origin, NSMakePoint(0, 30)));

    // The wheel scrolls ten points per line.
    scroll->scrollWheel(NSEvent::scrollWheelEvent(NSMakePoint(10, 10), 0, window->windowNumber(), 0, -2));
    EXPECT_TRUE(CGPointEqualToPoint(scroll->documentVisibleRect().origin, NSMakePoint(0, 50)));
}

// A scroll view of 115 x 115 points filling the window, with legacy scrollers beside and below.
NSRef<NSScrollView> LegacyScrollView(NSWindow* window)
{
    NSRef<NSScrollView> scroll = NSMake<NSScrollView>(NSMakeRect(0, 0, 115, 115));
    scroll->setScrollerStyle(NSScrollerStyleLegacy);
    scroll->setHasVerticalScroller(true);
    scroll->setHasHorizontalScroller(true);
    window->setContentView(scroll);
    return scroll;
}

// Scrollers that take room (the legacy style) stand beside and below the clip view, show where the
// visible part lies, and scroll: the knob dragged, a click beside it a page towards the click.
TEST_F(AppKit, LegacyScrollersShowTheVisiblePartAndScrollByTheirKnobsAndTracks)
{
    NSRef<NSWindow> window = MakeWindow(115, 115);
    NSRef<NSScrollView> scroll = LegacyScrollView(window.get());
    NSRef<PaintedView> document = NSMake<PaintedView>(NSMakeRect(0, 0, 400, 200), white, white, true);
    scroll->setDocumentView(document);
    NSScroller* vertical = scroll->verticalScroller();
    NSScroller* horizontal = scroll->horizontalScroller();
    ASSERT_EQ(vertical->superview(), scroll.get());
    EXPECT_TRUE(NSEqualRects(vertical->frame(), NSMakeRect(100, 0, 15, 100)));
    EXPECT_TRUE(NSEqualRects(horizontal->frame(), NSMakeRect(0, 100, 100, 15)));

    // The knob: the visible share of the track, at the visible part's place.
    struct Case {
        NSPoint origin;
        NSRect verticalKnob, horizontalKnob;
    } cases[] = {
        {{0, 0}, {{2, 0}, {11, 50}}, {{0, 2}, {25, 11}}},
        {{300, 100}, {{2, 50}, {11, 50}}, {{75, 2}, {25, 11}}},
        {{150, 50}, {{2, 25}, {11, 50}}, {{37.5, 2}, {25, 11}}},
    };
    for (const Case& c : cases) {
        document->scrollPoint(c.origin);
        EXPECT_TRUE(NSEqualRects(vertical->knobRect(), c.verticalKnob)) << c.origin.x << "," << c.origin.y;
        EXPECT_TRUE(NSEqualRects(horizontal->knobRect(), c.horizontalKnob)) << c.origin.x << "," << c.origin.y;
    }
    // Drawn: the knob darker than its track (rows count from the window's top).
    document->scrollPoint(NSMakePoint(0, 0));
    window->display();
    CGContextRef pixels = window->backingContext();
    ASSERT_TRUE(pixels);
    EXPECT_EQ(PixelAt(pixels, 107, 10), "???") << "knob";
    const CGPixelRGBA knob = CGBitmapContextGetPixel(pixels, 107, 10);
    const CGPixelRGBA track = CGBitmapContextGetPixel(pixels, 107, 80);
    EXPECT_LT(knob.red + 60, track.red);
    EXPECT_GT(track.red, 200);

    // Events at points of a scroller, through the window.
    const NSInteger number = window->windowNumber();
    auto at = [&](NSScroller* scroller, NSEventType type, CGFloat x, CGFloat y) {
        const NSPoint p = scroller->convertPointToView(NSMakePoint(x, y), nullptr);
        NSApp->sendEvent(NSEvent::mouseEventWithType(type, p, 0, 0, number, nullptr, 0, 1, 0));
    };
    // The vertical knob (0..50) taken at 10 and dragged by 25: the document follows by half its
    // hidden part.
    at(vertical, NSLeftMouseDown, 7, 10);
    at(vertical, NSLeftMouseDragged, 7, 35);
    at(vertical, NSLeftMouseUp, 7, 35);
    EXPECT_TRUE(CGPointEqualToPoint(scroll->documentVisibleRect().origin, NSMakePoint(0, 50)));
    // A drag after the button went up moves nothing.
    at(vertical, NSLeftMouseDragged, 7, 90);
    EXPECT_TRUE(CGPointEqualToPoint(scroll->documentVisibleRect().origin, NSMakePoint(0, 50)));
    // A click in the track after the horizontal knob (0..25): a page (100 points) to the right; a
    // click before it, back.
    at(horizontal, NSLeftMouseDown, 90, 7);
    at(horizontal, NSLeftMouseUp, 90, 7);
    EXPECT_TRUE(CGPointEqualToPoint(scroll->documentVisibleRect().origin, NSMakePoint(100, 50)));
    at(horizontal, NSLeftMouseDown, 2, 7);
    at(horizontal, NSLeftMouseUp, 2, 7);
    EXPECT_TRUE(CGPointEqualToPoint(scroll->documentVisibleRect().origin, NSMakePoint(0, 50)));

    // A document that fits shows no knob, and the scrollers go with the overlay style.
    document->setFrameSize(NSMakeSize(100, 100));
    EXPECT_TRUE(NSIsEmptyRect(vertical->knobRect()));
    scroll->setScrollerStyle(NSScrollerStyleOverlay);
    EXPECT_EQ(vertical->superview(), nullptr);
    EXPECT_TRUE(CGSizeEqualToSize(scroll->contentSize(), NSMakeSize(115, 115)));
}

// A clip view is flipped like its document: a flipped document that goes (taken out, or another
// document put in its place) leaves nothing of itself, though the clip view's coordinates turn over
// with it, and the scroller no longer shows it.
TEST_F(AppKit, ADocumentThatGoesLeavesNothingOfItselfInItsScrollView)
{
    enum class Change { Removed, RemovedFromItsClipView, ReplacedByAnUnflippedOne };
    const struct Case {
        Change change;
        CGFloat height;  // smaller than the clip view, or taller (the scroller's knob shows)
    } cases[] = {{Change::Removed, 90}, {Change::RemovedFromItsClipView, 90}, {Change::ReplacedByAnUnflippedOne, 90},
                 {Change::Removed, 400}, {Change::ReplacedByAnUnflippedOne, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.change)) + " " + std::to_string(c.height));
        NSRef<NSWindow> window = MakeWindow(115, 115);
        NSRef<NSScrollView> scroll = LegacyScrollView(window.get());
        // 60 points wide at the clip view's top left, beside the clip view's white.
        NSRef<PaintedView> page = NSMake<PaintedView>(NSMakeRect(0, 0, 60, c.height), blue, blue, true);
        scroll->setDocumentView(page);
        window->display();
        CGContextRef pixels = window->backingContext();
        ASSERT_EQ(PixelAt(pixels, 30, 2), "001");
        const CGPixelRGBA track = CGBitmapContextGetPixel(pixels, 107, 90);
        NSRef<PaintedView> other = NSMake<PaintedView>(NSMakeRect(0, 0, 20, 20), red, red, false);
        switch (c.change) {
        case Change::Removed:
            scroll->setDocumentView(nullptr);
            break;
        case Change::RemovedFromItsClipView:
            page->removeFromSuperview();
            break;
        case Change::ReplacedByAnUnflippedOne:
            scroll->setDocumentView(other);  // at the clip view's bottom left
            break;
        }
        window->displayIfNeeded();
        for (const size_t row : {0, 2, 5, 9, 50, 79})
            EXPECT_EQ(PixelAt(pixels, 30, row), "111") << "row " << row;
        // No knob: the track from end to end.
        for (const size_t row : {5, 45, 90}) {
            const CGPixelRGBA shown = CGBitmapContextGetPixel(pixels, 107, row);
            EXPECT_EQ(shown.red, track.red) << "scroller row " << row;
        }
    }
}

// A document view that scrolls itself stays the clip view's size: its scrollers show the extent it
// tells them and hand each move of the knob (drag or track click) to its action, the clip view left
// where it is; another document view takes the scrollers back.
TEST_F(AppKit, ScrollersOfADocumentThatScrollsItselfShowItsExtentAndReportTheKnobsMoves)
{
    NSRef<NSWindow> window = MakeWindow(115, 115);
    NSRef<NSScrollView> scroll = LegacyScrollView(window.get());
    NSRef<PaintedView> document = NSMake<PaintedView>(NSMakeRect(0, 0, 100, 100), white, white, true);
    scroll->setDocumentView(document);
    NSScroller* horizontal = scroll->horizontalScroller();
    NSScroller* vertical = scroll->verticalScroller();
    EXPECT_TRUE(NSIsEmptyRect(horizontal->knobRect()));
    // 1000 units wide, 250 of them shown from 250 on: a knob a quarter of the track, a third along.
    std::vector<CGFloat> moves;
    horizontal->setScrolledExtent(document.get(), 1000, 250, 250);
    horizontal->setScrolledAction([&](CGFloat position) { moves.push_back(position); });
    EXPECT_TRUE(NSEqualRects(horizontal->knobRect(), NSMakeRect(25, 2, 25, 11)));
    EXPECT_TRUE(NSIsEmptyRect(vertical->knobRect())) << "the vertical scroller was told nothing";
    vertical->setScrolledExtent(document.get(), 500, 500, 0);
    EXPECT_TRUE(NSIsEmptyRect(vertical->knobRect())) << "all of it shows";

    const NSInteger number = window->windowNumber();
    auto at = [&](NSEventType type, CGFloat x) {
        const NSPoint p = horizontal->convertPointToView(NSMakePoint(x, 7), nullptr);
        NSApp->sendEvent(NSEvent::mouseEventWithType(type, p, 0, 0, number, nullptr, 0, 1, 0));
    };
    // The knob taken at 30 and dragged by 25 (a third of the room, 75): a third of the hidden 750.
    at(NSLeftMouseDown, 30);
    at(NSLeftMouseDragged, 55);
    at(NSLeftMouseUp, 55);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves.back(), 500);
    EXPECT_TRUE(NSEqualRects(horizontal->knobRect(), NSMakeRect(50, 2, 25, 11)));
    EXPECT_TRUE(CGPointEqualToPoint(scroll->documentVisibleRect().origin, NSZeroPoint)) << "the clip view moved";
    // A click in the track after the knob: a page towards the click, to the end at most.
    at(NSLeftMouseDown, 95);
    at(NSLeftMouseUp, 95);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves.back(), 750);

    // Another document view: the scroller follows the clip view again.
    NSRef<PaintedView> other = NSMake<PaintedView>(NSMakeRect(0, 0, 400, 100), white, white, true);
    scroll->setDocumentView(other);
    EXPECT_TRUE(NSEqualRects(horizontal->knobRect(), NSMakeRect(0, 2, 25, 11)));
    at(NSLeftMouseDown, 10);
    at(NSLeftMouseDragged, 35);
    at(NSLeftMouseUp, 35);
    EXPECT_EQ(moves.size(), 2u);
    EXPECT_TRUE(CGPointEqualToPoint(scroll->documentVisibleRect().origin, NSMakePoint(100, 0)));
}

TEST_F(AppKit, WindowsDeliverEventsAlongTheResponderChain)
{
    std::vector<std::string> log;
    NSRef<NSWindow> window = MakeWindow(200, 100);
    NSRef<EventView> left = NSMake<EventView>(NSMakeRect(0, 0, 100, 100), "left", &log);
    NSRef<EventView> right = NSMake<EventView>(NSMakeRect(100, 0, 100, 100), "right", &log, false);
    window->contentView()->addSubview(left);
    window->contentView()->addSubview(right);
    const NSInteger number = window->windowNumber();
    auto mouse = [&](NSEventType type, CGFloat x) {
        return NSEvent::mouseEventWithType(type, NSMakePoint(x, 50), 0, 0, number, nullptr, 0, 1, 0);
    };
    auto key = [&](unsigned short code) {
        return NSEvent::keyEventWithType(NSKeyDown, NSZeroPoint, 0, 0, number, nullptr, NSStr("a"), nullptr, false, code);
    };

    struct Step {
        NSRef<NSEvent> event;
        const char* expected;  // "" when no view hears it
    } steps[] = {
        {key(1), ""},                                   // the window is first responder: nobody hears keys
        {mouse(NSLeftMouseDown, 50), "left.mouseDown"},  // and left becomes first responder
        {mouse(NSLeftMouseDragged, 150), "left.mouseDragged"},
        {mouse(NSLeftMouseUp, 150), "left.mouseUp"},
        {mouse(NSRightMouseDown, 150), "right.rightMouseDown"},
        {key(36), "left.keyDown 36"},
        {mouse(NSMouseMoved, 150), ""},  // the window does not take moves yet
        {NSEvent::scrollWheelEvent(NSMakePoint(150, 50), 0, number, 0, 1), "right.scrollWheel"},
        {NSEvent::magnifyEvent(NSMakePoint(50, 50), 0, number, 0.5), "left.magnify"},
        {mouse(NSLeftMouseDown, 150), "right.mouseDown"},  // right refuses to be first responder
        {key(53), "left.keyDown 53"},
    };
    for (const Step& s : steps) {
        log.clear();
        NSApp->sendEvent(s.event);
        EXPECT_EQ(log.empty() ? std::string() : log[0], s.expected) << "event type " << s.event->type();
        EXPECT_LE(log.size(), 1u);
    }
    EXPECT_TRUE(window->isKeyWindow());
    window->setAcceptsMouseMovedEvents(true);
    log.clear();
    NSApp->sendEvent(mouse(NSMouseMoved, 150));
    EXPECT_EQ(log, std::vector<std::string>{"left.mouseMoved"});

    // Dispatching records where the mouse is on the screen and which modifiers are held.
    NSApp->sendEvent(NSEvent::mouseEventWithType(NSMouseMoved, NSMakePoint(7, 8), NSShiftKeyMask, 0, number,
                                                 nullptr, 0, 0, 0));
    EXPECT_TRUE(CGPointEqualToPoint(NSEvent::mouseLocation(), NSMakePoint(307, 208)));
    EXPECT_TRUE(CGPointEqualToPoint(window->mouseLocationOutsideOfEventStream(), NSMakePoint(7, 8)));
    EXPECT_EQ(NSEvent::currentModifierFlags(), static_cast<NSUInteger>(NSShiftKeyMask));

    // Only key events have key codes.
    EXPECT_THROW(mouse(NSLeftMouseDown, 1)->keyCode(), NSException);
    EXPECT_EQ(key(49)->keyCode(), 49);

    // A view leaving the window stops being its first responder.
    left->removeFromSuperview();
    EXPECT_EQ(window->firstResponder(), window.get());
}

TEST_F(AppKit, LocalMonitorsSeeReplaceOrDropDispatchedEvents)
{
    std::vector<std::string> log;
    NSRef<NSWindow> window = MakeWindow(100, 100);
    NSRef<EventView> view = NSMake<EventView>(NSMakeRect(0, 0, 100, 100), "view", &log);
    window->contentView()->addSubview(view);
    const NSInteger number = window->windowNumber();
    auto event = [&](NSEventType type) {
        return NSEvent::mouseEventWithType(type, NSMakePoint(10, 10), 0, 0, number, nullptr, 0, 1, 0);
    };

    int seen = 0;
    NSObject* counter = NSEvent::addLocalMonitorForEventsMatchingMask(
        NSRightMouseDownMask | NSMouseMovedMask | NSFlagsChangedMask, [&](NSEvent* e) {
            ++seen;
            return e;
        });
    NSObject* dropper =
        NSEvent::addLocalMonitorForEventsMatchingMask(NSRightMouseDownMask, [](NSEvent*) -> NSEvent* { return nullptr; });
    NSApp->sendEvent(event(NSRightMouseDown));
    NSApp->sendEvent(event(NSLeftMouseDown));
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(log, std::vector<std::string>{"view.mouseDown"});  // the right press was dropped

    NSEvent::removeMonitor(dropper);
    NSEvent::removeMonitor(counter);

    // A monitor already sees the modifiers that the event it inspects carries.
    NSUInteger flagsSeen = 0;
    NSObject* flags = NSEvent::addLocalMonitorForEventsMatchingMask(NSFlagsChangedMask, [&](NSEvent* e) {
        flagsSeen = NSEvent::currentModifierFlags();
        return e;
    });
    NSApp->sendEvent(NSEvent::keyEventWithType(NSFlagsChanged, NSMakePoint(0, 0), NSShiftKeyMask, 0, number,
                                               nullptr, NSStr(""), NSStr(""), false, 56));
    EXPECT_EQ(flagsSeen, static_cast<NSUInteger>(NSShiftKeyMask));
    NSEvent::removeMonitor(flags);
    log.clear();
    NSApp->sendEvent(event(NSRightMouseDown));
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(log, std::vector<std::string>{"view.rightMouseDown"});
}

// A modal window's child windows (its pop-overs) take their input with it; other windows' is dropped.
TEST_F(AppKit, AModalWindowsChildWindowsKeepTheirInput)
{
    std::vector<std::string> log;
    NSRef<NSWindow> modal = MakeWindow(100, 100), child = MakeWindow(100, 100), grandchild = MakeWindow(100, 100),
                    other = MakeWindow(100, 100);
    modal->addChildWindow(child, NSWindowAbove);
    child->addChildWindow(grandchild, NSWindowAbove);
    struct Case {
        NSWindow* window;
        const char* name;
    };
    const Case cases[] = {{modal, "modal"}, {child, "child"}, {grandchild, "grandchild"}, {other, "other"}};
    std::vector<NSRef<EventView>> views;
    for (const Case& c : cases) {
        views.push_back(NSMake<EventView>(NSMakeRect(0, 0, 100, 100), c.name, &log));
        c.window->contentView()->addSubview(views.back());
    }
    NSModalSession session = NSApp->beginModalSessionForWindow(modal);
    for (const Case& c : cases)
        NSApp->postEvent(NSEvent::mouseEventWithType(NSLeftMouseDown, NSMakePoint(5, 5), 0, 0, c.window->windowNumber(),
                                                     nullptr, 0, 1, 0),
                         false);
    EXPECT_EQ(NSApp->runModalSession(session), NSModalResponseContinue);
    EXPECT_EQ(log, (std::vector<std::string>{"modal.mouseDown", "child.mouseDown", "grandchild.mouseDown"}));
    NSApp->endModalSession(session);
    child->removeChildWindow(grandchild);
    modal->removeChildWindow(child);
}

TEST_F(AppKit, ModalSessionsNestStopAndLetTimersRun)
{
    PObjTesting::InternalErrorRecorder errors;
    std::vector<std::string> log;
    NSRef<NSWindow> outer = MakeWindow(100, 100);
    NSRef<NSWindow> inner = MakeWindow(100, 100);
    NSRef<EventView> outerView = NSMake<EventView>(NSMakeRect(0, 0, 100, 100), "outer", &log);
    NSRef<EventView> innerView = NSMake<EventView>(NSMakeRect(0, 0, 100, 100), "inner", &log);
    outer->contentView()->addSubview(outerView);
    inner->contentView()->addSubview(innerView);
    auto press = [&](NSWindow* w) {
        NSApp->postEvent(NSEvent::mouseEventWithType(NSLeftMouseDown, NSMakePoint(5, 5), 0, 0, w->windowNumber(),
                                                     nullptr, 0, 1, 0),
                         false);
    };

    NSModalSession first = NSApp->beginModalSessionForWindow(outer);
    NSModalSession second = NSApp->beginModalSessionForWindow(inner);
    EXPECT_EQ(NSApp->modalWindow(), inner.get());
    EXPECT_TRUE(inner->isKeyWindow());

    int ticks = 0;
    NSRef<NSTimer> timer = NSTimer::timerWithTimeInterval(0.2, true, [&](NSTimer*) { ++ticks; });
    NSRunLoop::mainRunLoop()->addTimer(timer, NSModalPanelRunLoopMode);
    press(outer);
    press(inner);
    clock.advance(0.25);
    EXPECT_EQ(NSApp->runModalSession(second), NSModalResponseContinue);
    EXPECT_EQ(log, std::vector<std::string>{"inner.mouseDown"});  // the other window's press is dropped
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(NSApp->queuedEventCount(), 0u);

    NSApp->stopModalWithCode(7);
    EXPECT_EQ(NSApp->runModalSession(second), 7);
    NSApp->endModalSession(second);
    EXPECT_EQ(NSApp->modalWindow(), outer.get());
    EXPECT_EQ(NSApp->runModalSession(first), NSModalResponseContinue);
    outer->close();
    EXPECT_EQ(NSApp->runModalSession(first), NSModalResponseStop);
    EXPECT_EQ(errors.Count(), 0u);

    // Ending out of order is an internal error; the session ends all the same.
    outer->orderFront();
    NSModalSession a = NSApp->beginModalSessionForWindow(outer);
    NSModalSession b = NSApp->beginModalSessionForWindow(inner);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { NSApp->endModalSession(first); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { NSApp->endModalSession(a); }));
    NSApp->endModalSession(b);
    EXPECT_EQ(NSApp->modalSessionCount(), 0u);

    // A blocking run ends with the code a timer stops it with (the clock jumps to the timer).
    NSRef<NSTimer> stopper = NSTimer::timerWithTimeInterval(3, false, [](NSTimer*) { NSApp->stopModalWithCode(42); });
    NSRunLoop::mainRunLoop()->addTimer(stopper, NSRunLoopCommonModes);
    timer->invalidate();
    const NSTimeInterval start = clock.now();
    EXPECT_EQ(NSApp->runModalForWindow(inner), 42);
    EXPECT_DOUBLE_EQ(clock.now() - start, 3.0);
    // With nothing that could ever stop it, the run gives up instead of hanging.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { NSApp->runModalForWindow(inner); }));
    EXPECT_EQ(NSApp->modalSessionCount(), 0u);
}

TEST_F(AppKit, CursorStackPushesPopsAndHides)
{
    NSCursor* arrow = NSCursor::arrowCursor();
    NSRef<NSCursor> made = NSMake<NSCursor>(NSStr("image"), NSMakePoint(7.5, 3));
    const NSUInteger depth = NSCursor::stackDepth();
    arrow->set();
    made->push();
    EXPECT_EQ(NSCursor::currentCursor(), made.get());
    NSCursor::resizeUpDownCursor()->set();  // set leaves the stack alone
    NSCursor::pop();
    EXPECT_EQ(NSCursor::currentCursor(), arrow);
    NSCursor::pop();  // the last cursor stays
    EXPECT_EQ(NSCursor::stackDepth(), depth);
    EXPECT_EQ(NSCursor::currentCursor(), arrow);
    EXPECT_EQ(arrow->description()->utf8(), "arrowCursor");
    EXPECT_EQ(made->hotSpot().x, 7.5);

    NSCursor::hide();
    NSCursor::hide();
    NSCursor::unhide();
    EXPECT_TRUE(NSCursor::isHidden());
    NSCursor::unhide();
    EXPECT_FALSE(NSCursor::isHidden());
}

// Tip rectangles: the latest one over a point gives its owner's text, the view's own tip applies
// elsewhere; a removed rectangle no longer answers.
TEST_F(AppKit, ToolTipRectanglesAnswerForTheirAreaBeforeTheViewsOwnTip)
{
    NSRef<NSView> view = NSMake<NSView>(NSMakeRect(0, 0, 200, 100));
    auto tipAt = [&](CGFloat x, CGFloat y) {
        NSRef<NSString> tip = view->toolTipAtPoint(NSMakePoint(x, y));
        return tip ? std::string(tip->UTF8String()) : std::string("(none)");
    };
    EXPECT_EQ("(none)", tipAt(10, 10));
    view->setToolTip(NSStr("whole view"));
    const NSToolTipTag link = view->addToolTipRect(NSMakeRect(10, 10, 50, 20), NSStr("https://example.com/"), nullptr);
    const NSToolTipTag over = view->addToolTipRect(NSMakeRect(40, 10, 50, 20), NSStr("over it"), nullptr);
    EXPECT_NE(link, over);
    NSRect area = NSZeroRect;
    view->toolTipAtPoint(NSMakePoint(45, 15), &area);
    EXPECT_TRUE(NSEqualRects(area, NSMakeRect(40, 10, 50, 20)));
    EXPECT_EQ("https://example.com/", tipAt(15, 15));
    EXPECT_EQ("over it", tipAt(45, 15));
    EXPECT_EQ("whole view", tipAt(150, 80));
    EXPECT_EQ("whole view", tipAt(60, 30));  // the far edges lie outside
    view->removeToolTip(over);
    EXPECT_EQ("https://example.com/", tipAt(45, 15));
    view->removeAllToolTips();
    view->setToolTip(nullptr);
    EXPECT_EQ("(none)", tipAt(15, 15));
    EXPECT_TRUE(view->toolTipRects().empty());
}

TEST_F(AppKit, GeneralPasteboardKeepsTypedRepresentations)
{
    NSPasteboard* board = NSPasteboard::generalPasteboard();
    const NSInteger count = board->clearContents();
    board->setString(NSStr(u"Текст \U0001F600"), NSStringPboardType);
    board->setData(NSData::dataWithBytes("{\\rtf1}", 7), NSRTFPboardType);
    board->setString(NSStr("later"), NSPasteboardTypeString);  // the same type: replaced
    EXPECT_EQ(board->types()->count(), 2u);
    EXPECT_EQ(board->stringForType(NSStringPboardType)->utf8(), "later");
    EXPECT_EQ(board->stringForType(NSRTFPboardType)->utf8(), "{\\rtf1}");
    EXPECT_EQ(board->dataForType(NSStringPboardType)->length(), 5u);
    EXPECT_FALSE(board->dataForType(NSTIFFPboardType));
    EXPECT_EQ(board->clearContents(), count + 1);
    EXPECT_EQ(board->types()->count(), 0u);
}

TEST_F(AppKit, ModalAlertsAreAnsweredByTheResponder)
{
    NSAlertResponder::setEchoToStderr(false);
    NSAlertResponder::reset();
    NSRef<NSAlert> legacy =
        NSAlert::alertWithMessageText(NSStr("Save?"), NSStr("Yes"), NSStr("No"), NSStr("Cancel"), NSStr("100%s"));
    NSAlertResponder::scriptButton(2);
    EXPECT_EQ(legacy->runModal(), NSAlertOtherReturn);
    EXPECT_EQ(legacy->runModal(), NSAlertDefaultReturn);
    NSRef<NSAlert> modern = NSMake<NSAlert>();
    modern->addButtonWithTitle(NSStr("OK"));
    modern->addButtonWithTitle(NSStr("Cancel"));
    NSAlertResponder::scriptButton(1);
    EXPECT_EQ(modern->runModal(), NSAlertSecondButtonReturn);
    const auto questions = NSAlertResponder::questions();
    ASSERT_EQ(questions.size(), 3u);
    EXPECT_EQ(questions[0].informativeText, "100%s");
    EXPECT_EQ(questions[0].buttons, (std::vector<std::string>{"Yes", "No", "Cancel"}));
    NSAlertResponder::reset();
}

TEST(Fonts, ByNameAndSizeOverTheGraphicsLayersFonts)
{
    const NSRef<NSFont> arial = NSFont::fontWithName(NSStr("Arial"), 18);
    ASSERT_NE(arial, nullptr);
    EXPECT_EQ(arial->fontName()->utf8(), "Arial");
    EXPECT_EQ(arial->pointSize(), 18);
    ASSERT_NE(arial->CTFont(), nullptr);
    EXPECT_EQ(CTFontGetSize(arial->CTFont()), 18);
    // A family the machine lacks still gives a font (the font configuration's substitute).
    EXPECT_NE(NSFont::fontWithName(NSStr("No Such Family"), 10), nullptr);
    const struct {
        const char* name;
        CGFloat size;
    } refused[] = {{"", 12}, {"Arial", 0}, {"Arial", -3}};
    for (const auto& c : refused)
        EXPECT_EQ(NSFont::fontWithName(NSStr(c.name), c.size), nullptr) << c.name << " " << c.size;
}

}  // namespace
