// The layer on a real X server (Xvfb): windows shown as toplevels, real input from xdotool arriving
// as the layer's events, what the server shows against what the window drew, and the main loop
// waiting on the display without using the processor.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "DisplayTesting.h"
#include "MinimalPdf.h"
#include "PrivateXServer.h"
#include "ServerCursor.h"
#include "ServerKeymap.h"
#include "Cocoa/NSNotification.h"
#include "Cocoa/NSPrintOperation.h"
#include "../../tests/DigitsFormatter.h"

using namespace DisplayTesting;

namespace {

// A flipped, opaque view that paints bands and text and records the events it gets.
class RecordingView : public NSView {
public:
    explicit RecordingView(NSRect frame) : NSView(frame) {}
    bool isFlipped() const override { return true; }
    bool isOpaque() const override { return true; }
    bool acceptsFirstResponder() const override { return true; }
    void drawRect(NSRect dirty) override
    {
        ++draws;
        CGContextRef port = NSGraphicsContext::currentContext()->graphicsPort();
        const NSRect b = bounds();
        CGContextSetRGBFillColor(port, 0.95, 0.95, 0.9, 1);
        CGContextFillRect(port, b);
        CGContextSetRGBFillColor(port, 0.8, 0.1, 0.1, 1);
        CGContextFillRect(port, CGRectMake(10, 10, 120, 40));
        CGContextSetRGBFillColor(port, 0.1, 0.5, 0.2, 1);
        CGContextFillRect(port, CGRectMake(150, 10, 120, 40));
        CGContextSetRGBFillColor(port, 0.1, 0.2, 0.7, 1);
        CGContextFillRect(port, CGRectMake(10, 60, 260, 20));
        CGTextAttributes text{nullptr, 0, 0, 0, 1};
        CGContextDrawTextAtPoint(port, "Frühstück bei Tiffany, Grüße", CGPointMake(12, 100), &text, true);
    }
    void record(NSEvent* event) { events.push_back(NSRef<NSEvent>::retain(event)); }
    void mouseDown(NSEvent* e) override { record(e); }
    void mouseUp(NSEvent* e) override { record(e); }
    void mouseDragged(NSEvent* e) override { record(e); }
    void mouseMoved(NSEvent* e) override { record(e); }
    void mouseEntered(NSEvent* e) override { record(e); }
    void mouseExited(NSEvent* e) override { record(e); }
    void rightMouseDown(NSEvent* e) override { record(e); }
    void rightMouseUp(NSEvent* e) override { record(e); }
    void keyDown(NSEvent* e) override { record(e); }
    void keyUp(NSEvent* e) override { record(e); }
    void flagsChanged(NSEvent* e) override { record(e); }
    void scrollWheel(NSEvent* e) override { record(e); }

    std::vector<NSRef<NSEvent>> of(NSEventType type) const
    {
        std::vector<NSRef<NSEvent>> found;
        for (const auto& e : events)
            if (e->type() == type)
                found.push_back(e);
        return found;
    }
    std::vector<NSRef<NSEvent>> events;
    int draws = 0;
};

// The window's place: 100 points from the screen's left and top edges.
constexpr int Left = 100, Top = 100, Width = 320, Height = 200;

class Display : public ::testing::Test {
protected:
    static void SetUpTestSuite() { connected = NSConnectDisplay(&reason); }
    void SetUp() override
    {
        ASSERT_TRUE(connected) << reason;
        const size_t before = ShownWindowCount();
        const NSRect screen = NSScreen::mainScreen()->frame();
        window = NSMake<NSWindow>(NSMakeRect(Left, screen.size.height - Top - Height, Width, Height),
                                  NSTitledWindowMask | NSClosableWindowMask, NSBackingStoreBuffered, false);
        window->setTitle(NSStr("Display test"));
        view = NSMake<RecordingView>(NSMakeRect(0, 0, Width, Height));
        window->setContentView(view);
        window->makeKeyAndOrderFront();
        window->makeFirstResponder(view);
        ASSERT_TRUE(PumpUntil([&] { return view->draws > 0; }));
        ASSERT_TRUE(PumpUntil([&] { return ShownWindowCount() > before; }, 30)) << "the window is not mapped";
        PumpPending();
        Xdotool({"mousemove", X(5), Y(5)});
        view->events.clear();
    }
    void TearDown() override
    {
        if (window) {
            window->orderOut();
            NSApp->setMainWindow(nullptr);
        }
        window = nullptr;
        view = nullptr;
        PumpPending();
    }
    // The X server's pixel of a point of the (flipped) view.
    static std::string Pixel(double points)
    {
        return std::to_string(static_cast<int>(std::lround(points * NSScreen::mainScreen()->backingScaleFactor())));
    }
    static std::string X(double x) { return Pixel(Left + x); }
    static std::string Y(double y) { return Pixel(Top + y); }
    // Waits until the X server shows as many windows of this process as the test expects.
    static bool WindowsShown(const std::function<bool(size_t)>& expected)
    {
        const bool shown = PumpUntil([&] { return expected(ShownWindowCount()); }, 30);
        PumpPending();
        return shown;
    }

    static inline bool connected = false;
    static inline std::string reason;
    NSRef<NSWindow> window;
    NSRef<RecordingView> view;
};

NSPoint InView(NSView* view, NSEvent* event)
{
    return view->convertPointFromView(event->locationInWindow(), nullptr);
}

TEST_F(Display, ScreenComesFromTheMonitor)
{
    const NSRect screen = NSScreen::mainScreen()->frame();
    const char* scale = std::getenv("GDK_SCALE");
    const CGFloat expected = scale ? std::atof(scale) : 1;
    EXPECT_EQ(NSScreen::mainScreen()->backingScaleFactor(), expected);
    EXPECT_EQ(screen.size.width * expected, 1280);
    EXPECT_EQ(screen.size.height * expected, 1024);
    EXPECT_EQ(window->backingScaleFactor(), expected);
    EXPECT_EQ(CGBitmapContextGetWidth(window->backingContext()), static_cast<size_t>(Width * expected));
}

TEST_F(Display, ClicksArriveAtTheFlippedViewPointWithTheirCount)
{
    Xdotool({"mousemove", X(40), Y(30), "click", "1"});
    ASSERT_TRUE(PumpUntil([&] { return view->of(NSLeftMouseUp).size() == 1; }));
    auto downs = view->of(NSLeftMouseDown);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0]->clickCount(), 1);
    EXPECT_EQ(downs[0]->windowNumber(), window->windowNumber());
    EXPECT_NEAR(InView(view, downs[0]).x, 40, 0.5);
    EXPECT_NEAR(InView(view, downs[0]).y, 30, 0.5);
    EXPECT_EQ(downs[0]->modifierFlags() & NSDeviceIndependentModifierFlagsMask, 0u);

    view->events.clear();
    Pump(0.6);  // past the double-click time
    Xdotool({"mousemove", X(200), Y(120), "click", "--repeat", "2", "--delay", "80", "1"});
    ASSERT_TRUE(PumpUntil([&] { return view->of(NSLeftMouseUp).size() == 2; }));
    downs = view->of(NSLeftMouseDown);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0]->clickCount(), 1);
    EXPECT_EQ(downs[1]->clickCount(), 2);
    EXPECT_NEAR(InView(view, downs[1]).y, 120, 0.5);

    view->events.clear();
    Xdotool({"mousemove", X(60), Y(60), "click", "3"});
    ASSERT_TRUE(PumpUntil([&] { return view->of(NSRightMouseUp).size() == 1; }));
    EXPECT_EQ(view->of(NSRightMouseDown).size(), 1u);
}

// The pointer coming in, moving and going out: an entry where it came in, moves where it went (the
// window asks for moves), an exit once it left.
TEST_F(Display, ThePointerEntersMovesAndLeaves)
{
    window->setAcceptsMouseMovedEvents(true);
    Xdotool({"mousemove", X(-40), Y(30)});
    view->events.clear();
    Xdotool({"mousemove", X(60), Y(40), "sleep", "0.1", "mousemove", X(90), Y(70)});
    ASSERT_TRUE(PumpUntil([&] {
        const auto moves = view->of(NSMouseMoved);
        return !moves.empty() && std::lround(InView(view, moves.back()).x) == 90;
    }));
    const auto entries = view->of(NSMouseEntered);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NEAR(InView(view, entries[0]).x, 60, 0.5);
    EXPECT_NEAR(InView(view, entries[0]).y, 40, 0.5);
    EXPECT_NEAR(InView(view, view->of(NSMouseMoved).back()).y, 70, 0.5);
    EXPECT_TRUE(view->of(NSMouseExited).empty());
    Xdotool({"mousemove", X(Width + 40), Y(70)});
    ASSERT_TRUE(PumpUntil([&] { return view->of(NSMouseExited).size() == 1; }));
    EXPECT_EQ(view->of(NSMouseEntered).size(), 1u);
}

// A window shown under the pointer is entered once the pointer moves, before the move arrives.
TEST_F(Display, AWindowShownUnderThePointerIsEnteredByTheFirstMove)
{
    window->setAcceptsMouseMovedEvents(true);
    const size_t withWindow = ShownWindowCount();
    window->orderOut();
    ASSERT_TRUE(WindowsShown([&](size_t shown) { return shown < withWindow; }));
    Xdotool({"mousemove", X(50), Y(60)});
    view->events.clear();
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(WindowsShown([&](size_t shown) { return shown >= withWindow; }));
    Xdotool({"mousemove", X(55), Y(60)});
    ASSERT_TRUE(PumpUntil([&] { return !view->of(NSMouseMoved).empty(); }));
    const auto entries = view->of(NSMouseEntered);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(view->events.front()->type(), NSMouseEntered) << "the entry comes first";
}

TEST_F(Display, DragsGoToTheViewThatGotThePress)
{
    Xdotool({"mousemove", X(20), Y(20), "mousedown", "1", "mousemove", X(80), Y(90), "mouseup", "1"});
    ASSERT_TRUE(PumpUntil([&] { return view->of(NSLeftMouseUp).size() == 1; }));
    const auto drags = view->of(NSLeftMouseDragged);
    ASSERT_FALSE(drags.empty());
    EXPECT_NEAR(InView(view, drags.back()).x, 80, 0.5);
    EXPECT_NEAR(InView(view, drags.back()).y, 90, 0.5);
}

// The one modifier rule: physical Ctrl is Command, Super is Control, Alt is Option, Shift is Shift;
// each key sets one flag.
TEST_F(Display, ModifierKeysHeldAreInTheFlags)
{
    struct Case {
        const char* key;
        NSUInteger flag;
        unsigned short keyCode;
    };
    const Case cases[] = {
        {"Control_L", NSCommandKeyMask, 55},
        {"Super_L", NSControlKeyMask, 59},
        {"Alt_L", NSAlternateKeyMask, 58},
        {"Shift_L", NSShiftKeyMask, 56},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        view->events.clear();
        Xdotool({"mousemove", X(50), Y(50), "keydown", c.key, "click", "1", "keyup", c.key});
        ASSERT_TRUE(PumpUntil([&] { return view->of(NSFlagsChanged).size() == 2; }));
        const auto downs = view->of(NSLeftMouseDown);
        ASSERT_EQ(downs.size(), 1u);
        EXPECT_EQ(downs[0]->modifierFlags() & NSDeviceIndependentModifierFlagsMask, c.flag);
        const auto flags = view->of(NSFlagsChanged);
        EXPECT_EQ(flags[0]->modifierFlags() & NSDeviceIndependentModifierFlagsMask, c.flag);
        EXPECT_EQ(flags[0]->keyCode(), c.keyCode);
        EXPECT_EQ(flags[1]->modifierFlags() & NSDeviceIndependentModifierFlagsMask, 0u);
    }
}

TEST_F(Display, KeysCarryTheLayersCodesAndCharacters)
{
    struct Case {
        const char* key;
        unsigned short code;
        std::u16string characters;
        NSUInteger flags;
    };
    const Case cases[] = {
        {"a", 0, u"a", 0},
        {"shift+a", 0, u"A", NSShiftKeyMask},
        {"ctrl+s", 1, u"s", NSCommandKeyMask},
        {"Return", 36, u"\r", 0},
        {"BackSpace", 51, u"\x7f", 0},
        {"Delete", 117, u"\xF728", 0},
        {"Left", 123, u"\xF702", 0},
        {"Up", 126, u"\xF700", 0},
        {"F1", 122, u"\xF704", 0},
        {"Tab", 48, u"\t", 0},
        {"space", 49, u" ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        view->events.clear();
        Xdotool({"key", c.key});
        ASSERT_TRUE(PumpUntil([&] { return !view->of(NSKeyUp).empty(); }));
        const auto downs = view->of(NSKeyDown);
        ASSERT_EQ(downs.size(), 1u);
        EXPECT_EQ(downs[0]->keyCode(), c.code);
        NSString* characters = downs[0]->characters();
        ASSERT_TRUE(characters);
        EXPECT_EQ(characters->utf8(), NSString::stringWithCharacters(reinterpret_cast<const unichar*>(c.characters.data()),
                                                                      c.characters.size())
                                          ->utf8());
        EXPECT_EQ(downs[0]->modifierFlags() & NSDeviceIndependentModifierFlagsMask, c.flags);
        EXPECT_FALSE(downs[0]->isARepeat());
    }
}

TEST_F(Display, KeysWithoutACodePassAsCharacters)
{
    const ServerKeys sharp({"ssharp"});
    Xdotool({"type", "ß"});
    ASSERT_TRUE(PumpUntil([&] { return !view->of(NSKeyDown).empty(); }));
    const auto downs = view->of(NSKeyDown);
    EXPECT_EQ(downs[0]->keyCode(), 0xFFFF);
    EXPECT_EQ(downs[0]->characters()->utf8(), "ß");
}

// Keys typed into a view that draws itself pass the desktop's input method: a dead key reaches no
// view, and the next key arrives once, with the composed character and its own key code.
TEST_F(Display, DeadKeysComposeForSelfDrawingViews)
{
    struct Case {
        const char* dead;
        const char* key;
        const char* composed;
        unsigned short code;
    };
    const Case cases[] = {
        {"dead_acute", "e", "é", 14},
        {"dead_diaeresis", "u", "ü", 32},
        {"dead_circumflex", "a", "â", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.composed);
        view->events.clear();
        Xdotool({"key", c.dead});
        EXPECT_TRUE(view->events.empty());
        Xdotool({"key", c.key});
        ASSERT_TRUE(PumpUntil([&] { return !view->of(NSKeyUp).empty(); }));
        const auto downs = view->of(NSKeyDown);
        ASSERT_EQ(downs.size(), 1u);
        EXPECT_EQ(downs[0]->characters()->utf8(), c.composed);
        EXPECT_EQ(downs[0]->charactersIgnoringModifiers()->utf8(), c.key);
        EXPECT_EQ(downs[0]->keyCode(), c.code);
        EXPECT_EQ(view->of(NSKeyUp).size(), 1u);
    }
    view->events.clear();  // without a dead key before it a key is itself
    Xdotool({"key", "e"});
    ASSERT_TRUE(PumpUntil([&] { return !view->of(NSKeyUp).empty(); }));
    EXPECT_EQ(view->of(NSKeyDown)[0]->characters()->utf8(), "e");
}

TEST_F(Display, WheelNotchesAreLines)
{
    Xdotool({"mousemove", X(100), Y(100), "click", "4"});
    ASSERT_TRUE(PumpUntil([&] { return !view->of(NSScrollWheel).empty(); }));
    PumpPending();  // a second event the notch made would be in by now
    auto wheels = view->of(NSScrollWheel);
    ASSERT_EQ(wheels.size(), 1u);
    EXPECT_EQ(wheels[0]->deltaY(), 1);
    view->events.clear();
    Xdotool({"click", "5"});
    ASSERT_TRUE(PumpUntil([&] { return !view->of(NSScrollWheel).empty(); }));
    wheels = view->of(NSScrollWheel);
    EXPECT_EQ(wheels[0]->deltaY(), -1);
    EXPECT_NEAR(InView(view, wheels[0]).x, 100, 0.5);
}

// What the X server shows is what the window drew, pixel for pixel within a small tolerance; at a
// scale of 2 the backing store has twice the pixels and the screen shows them all.
TEST_F(Display, TheScreenShowsTheBackingStore)
{
    Xdotool({"mousemove", "0", "0"});
    const Picture drawn = FromContext(window->backingContext());
    const std::string png = ::testing::TempDir() + "display-window.png";
    ASSERT_TRUE(CGBitmapContextWritePNG(window->backingContext(), png.c_str()));
    const Picture rendered = FromPNG(png);
    // The screen follows once the server has drawn what the window handed it.
    Picture screen;
    PumpUntil([&] {
        screen = CaptureScreen();
        return !screen.pixels.empty() && Compare(screen, Left * window->backingScaleFactor(), Top * window->backingScaleFactor(), rendered, 4).share == 0;
    }, 30);
    ASSERT_FALSE(screen.pixels.empty());
    const double scale = window->backingScaleFactor();
    EXPECT_EQ(drawn.width, static_cast<size_t>(Width * scale));
    const Difference difference = Compare(screen, Left * scale, Top * scale, rendered, 4);
    EXPECT_LE(difference.largest, 4);
    EXPECT_EQ(difference.share, 0);
}

// A part of the screen once it holds still between two looks (what the last move brought up or
// took away has been drawn).
Picture StillPart(const std::function<Picture()>& look)
{
    Picture last = look();
    PumpUntil([&] {
        const Picture now = look();
        const bool still = !now.pixels.empty() && now.width == last.width && now.height == last.height &&
                           Compare(now, 0, 0, last, 0).share == 0;
        last = now;
        return still;
    }, 30);
    return last;
}

// A view's tool tip shows while the mouse rests over it.
TEST_F(Display, ToolTipsShowWhileTheMouseRests)
{
    NSRef<NSView> tipped = NSMake<NSView>(NSMakeRect(200, 100, 60, 40));
    tipped->setToolTip(NSStr("Zoom to the selection"));
    view->addSubview(tipped);
    // Where the tip appears: below and right of the pointer.
    auto below = [&](const Picture& screen) {
        Picture part;
        const int scale = static_cast<int>(NSScreen::mainScreen()->backingScaleFactor());
        part.width = 200 * scale;
        part.height = 60 * scale;
        for (size_t y = 0; y < part.height; ++y)
            for (size_t x = 0; x < part.width; ++x)
                part.pixels.push_back(screen.at((Left + 150) * scale + x, (Top + 330 - 200) * scale + y));
        return part;
    };
    Xdotool({"mousemove", X(10), Y(180)});
    const Picture before = StillPart([&] { return below(CaptureScreen()); });
    Xdotool({"mousemove", X(220), Y(170 - 60)});
    EXPECT_TRUE(PumpUntil([&] { return Compare(below(CaptureScreen()), 0, 0, before, 16).share > 0.01; }, 30))
        << "nothing appeared under the view";
}

// A tip rectangle shows its text while the mouse rests inside it, and nothing elsewhere on its view.
TEST_F(Display, ToolTipRectanglesShowOnlyOverTheirArea)
{
    view->addToolTipRect(NSMakeRect(200, 100, 60, 40), NSStr("https://example.com/"), nullptr);
    // What shows under the pointer resting at a point of the view.
    auto below = [&](int x, int y) {
        const int scale = static_cast<int>(NSScreen::mainScreen()->backingScaleFactor());
        const Picture screen = CaptureScreen();
        Picture part;
        part.width = 200 * scale;
        part.height = 60 * scale;
        for (size_t row = 0; row < part.height; ++row)
            for (size_t column = 0; column < part.width; ++column)
                part.pixels.push_back(screen.at((Left + x - 50) * scale + column, (Top + y + 10) * scale + row));
        return part;
    };
    const auto tipped = [&](int x, int y, const Picture& calm) { return Compare(below(x, y), 0, 0, calm, 16).share > 0.01; };
    Xdotool({"mousemove", X(5), Y(5)});
    const Picture calmOutside = StillPart([&] { return below(100, 110); }), calmInside = below(220, 110);
    // Inside: the tip shows after the pointer has rested for the tip's delay.
    Xdotool({"mousemove", X(220), Y(110)});
    const NSTimeInterval rested = Now();
    EXPECT_TRUE(PumpUntil([&] { return tipped(220, 110, calmInside); }, 30)) << "nothing appeared over the rectangle";
    const NSTimeInterval delay = Now() - rested;
    Xdotool({"mousemove", X(5), Y(5)});
    EXPECT_TRUE(PumpUntil([&] { return !tipped(220, 110, calmInside); }, 30)) << "the tip stayed";
    // Outside, on the same view: nothing shows, however long the pointer rests (twice what the tip
    // above took).
    Xdotool({"mousemove", X(100), Y(110)});
    Pump(2 * delay + 0.5);
    EXPECT_EQ(Compare(below(100, 110), 0, 0, calmOutside, 16).share, 0) << "a tip showed outside the rectangle";
    view->removeAllToolTips();
}

// Views marked as needing display are drawn by the loop, and the screen follows.
TEST_F(Display, MarkedViewsAreDrawnByTheLoop)
{
    const int before = view->draws;
    view->setNeedsDisplayInRect(NSMakeRect(0, 0, 50, 50));
    ASSERT_TRUE(PumpUntil([&] { return view->draws > before; }, 2));
    EXPECT_FALSE(view->needsDisplay());
}

// Waiting for input costs no processor time, and timers fire on time while the window is shown.
TEST_F(Display, AnIdleWindowUsesNoProcessorTime)
{
    auto cpuTicks = [] {
        std::ifstream stat("/proc/self/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        long ticks = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i)
            if (i == 14 || i == 15)
                ticks += std::stol(field);
        return ticks;
    };
    const long before = cpuTicks();
    const NSTimeInterval start = Now();
    NSRunLoop::mainRunLoop()->runUntilDate(NSMake<NSDate>(start + 5).get());
    const double used = double(cpuTicks() - before) / double(sysconf(_SC_CLK_TCK));
    EXPECT_LT(used / (Now() - start), 0.01);

    std::vector<NSTimeInterval> fired;
    NSRef<NSTimer> timer = NSTimer::scheduledTimerWithTimeInterval(0.05, true, [&](NSTimer*) { fired.push_back(Now()); });
    const NSTimeInterval armed = Now();
    ASSERT_TRUE(PumpUntil([&] { return fired.size() >= 10; }, 3));
    timer->invalidate();
    // A tick is never early; on a machine busy with other work one may come late, but most are on time
    // and a late one does not push the later ones back.
    std::vector<double> late;
    for (size_t i = 0; i < fired.size(); ++i) {
        late.push_back(fired[i] - armed - 0.05 * double(i + 1));
        EXPECT_GT(late.back(), -0.005) << i;
    }
    std::sort(late.begin(), late.end());
    EXPECT_LT(late[late.size() / 2], 0.02) << "the median tick's delay";
}

// Timers of the common modes keep firing during a modal run; a timer of the default mode waits.
TEST_F(Display, ModalRunsKeepCommonTimersOnly)
{
    NSRef<NSWindow> panel = NSMake<NSWindow>(NSMakeRect(200, 200, 200, 100), NSTitledWindowMask,
                                             NSBackingStoreBuffered, false);
    int common = 0, defaultOnly = 0;
    NSRef<NSTimer> commonTimer = NSTimer::timerWithTimeInterval(0.02, true, [&](NSTimer*) {
        if (++common == 5)
            NSApp->stopModalWithCode(7);
    });
    NSRunLoop::mainRunLoop()->addTimer(commonTimer, NSRunLoopCommonModes);
    NSRef<NSTimer> defaultTimer = NSTimer::scheduledTimerWithTimeInterval(0.01, true, [&](NSTimer*) { ++defaultOnly; });
    EXPECT_EQ(NSApp->runModalForWindow(panel), 7);
    EXPECT_EQ(common, 5);
    EXPECT_EQ(defaultOnly, 0);
    commonTimer->invalidate();
    defaultTimer->invalidate();
    panel->orderOut();
}

TEST_F(Display, TheCloseBoxAsksTheWindow)
{
    // The close box's request (without a window manager under Xvfb there is no box to click).
    class Refusing : public NSWindow {
    public:
        using NSWindow::NSWindow;
        bool windowShouldClose(NSObject*) override { return ++asked > 1; }
        int asked = 0;
    };
    NSRef<Refusing> other = NSMake<Refusing>(NSMakeRect(300, 300, 100, 80), NSTitledWindowMask | NSClosableWindowMask,
                                             NSBackingStoreBuffered, false);
    const size_t before = ShownWindowCount();
    other->orderFront();
    ASSERT_TRUE(WindowsShown([&](size_t shown) { return shown > before; }));
    other->performClose(nullptr);
    EXPECT_TRUE(other->isVisible());
    other->performClose(nullptr);
    EXPECT_FALSE(other->isVisible());
    EXPECT_EQ(other->asked, 2);
}

// Takes the test window's actions and validates its menu items.
class Receiver : public NSObject, public NSMenuItemValidation {
public:
    bool answersSelector(SEL selector) const override
    {
        for (SEL known : {"pressed:", "entered:", "run:", "never:"})
            if (sel_isEqual(selector, known))
                return true;
        return NSObject::answersSelector(selector);
    }
    NSRef<NSObject> answerSelector(SEL selector, NSObject* argument) override
    {
        if (!answersSelector(selector) || !sel_isEqual(selector, selector))
            return NSObject::answerSelector(selector, argument);
        calls.push_back(selector);
        return nullptr;
    }
    bool validateMenuItem(NSMenuItem* item) override { return !sel_isEqual(item->action(), "never:"); }
    int count(SEL selector) const
    {
        return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const std::string& s) { return s == selector; }));
    }
    std::vector<std::string> calls;
};

// A "Press" button at the view's top left that sends "pressed:" to the receiver.
NSRef<NSButton> PressButton(Receiver& receiver)
{
    NSRef<NSButton> button = NSMake<NSButton>(NSMakeRect(20, 20, 100, 30));
    button->setTitle(NSStr("Press"));
    button->setTarget(&receiver);
    button->setAction("pressed:");
    return button;
}

// Standard controls are the desktop's widgets at their views' frames: a real click presses the
// button, typed text (input method and all) becomes the field's value and Return sends its action;
// the menu's key equivalents run their actions, a disabled item's do nothing.
TEST_F(Display, ControlsAndMenusAnswerTheUser)
{
    // Lives as long as the process: menus and controls keep it as their target, not retained.
    Receiver& receiver = *new Receiver;
    NSRef<NSButton> button = PressButton(receiver);
    NSRef<NSTextField> field = NSMake<NSTextField>(NSMakeRect(20, 70, 200, 30));
    field->setTarget(&receiver);
    field->setAction("entered:");
    // The view is flipped: frames count from the top.
    view->addSubview(button);
    view->addSubview(field);
    NSRef<NSMenu> bar = NSMake<NSMenu>(NSStr("Main"));
    NSRef<NSMenu> file = NSMake<NSMenu>(NSStr("File"));
    bar->addItemWithTitle(NSStr("File"), nullptr, NSStr(""))->setSubmenu(file);
    file->addItemWithTitle(NSStr("Run"), "run:", NSStr("r"))->setTarget(&receiver);
    file->addItemWithTitle(NSStr("Never"), "never:", NSStr("n"))->setTarget(&receiver);
    NSApp->setMainMenu(bar);
    Pump(0.5);

    Xdotool({"mousemove", X(70), Y(35), "click", "1"});
    ASSERT_TRUE(PumpUntil([&] { return receiver.count("pressed:") == 1; }));

    Xdotool({"mousemove", X(120), Y(85), "click", "1"});
    const ServerKeys umlauts({"udiaeresis", "ssharp"});
    Xdotool({"type", "--delay", "50", "Grüße"});
    ASSERT_TRUE(PumpUntil([&] { return field->stringValue()->utf8() == "Grüße"; })) << field->stringValue()->utf8();
    Xdotool({"key", "Return"});
    ASSERT_TRUE(PumpUntil([&] { return receiver.count("entered:") == 1; }));

    Xdotool({"mousemove", X(250), Y(150), "click", "1", "key", "ctrl+r"});
    ASSERT_TRUE(PumpUntil([&] { return receiver.count("run:") == 1; }));
    Xdotool({"key", "ctrl+n"});
    EXPECT_EQ(receiver.count("never:"), 0);
    EXPECT_EQ(receiver.count("run:"), 1);
    EXPECT_EQ(receiver.count("pressed:"), 1);
    NSApp->setMainMenu(nullptr);
}

// A menu of the menu bar that the user opened stays open while the application changes the menus
// (a list of recent files brought up to date, an item's title), and its items still run their
// actions: the bar is not made anew under the user's click.
TEST_F(Display, AnOpenMenuStaysWhileTheMenusChange)
{
    Receiver& receiver = *new Receiver;
    NSRef<NSMenu> bar = NSMake<NSMenu>(NSStr("Main"));
    NSRef<NSMenu> file = NSMake<NSMenu>(NSStr("File"));
    bar->addItemWithTitle(NSStr("File"), nullptr, NSStr(""))->setSubmenu(file);
    NSRef<NSMenuItem> run = file->addItemWithTitle(NSStr("Run"), "run:", NSStr("r"));
    run->setTarget(&receiver);
    NSRef<NSMenu> recent = NSMake<NSMenu>(NSStr("Recent"));
    file->addItemWithTitle(NSStr("Recent"), nullptr, NSStr(""))->setSubmenu(recent);
    recent->addItemWithTitle(NSStr("one.pdf"), "pressed:", NSStr(""))->setTarget(&receiver);
    NSApp->setMainMenu(bar);
    Pump(0.5);
    const size_t before = ShownWindowCount();
    // File, on the bar above the content.
    Xdotool({"mousemove", Pixel(Left + 20), Pixel(Top - 12), "click", "1"});
    ASSERT_TRUE(WindowsShown([&](size_t shown) { return shown > before; })) << "the File menu does not open";
    const size_t open = ShownWindowCount();
    recent->addItemWithTitle(NSStr("two.pdf"), "pressed:", NSStr(""))->setTarget(&receiver);
    run->setTitle(NSStr("Run Again"));
    file->addItem(NSMenuItem::separatorItem());
    Pump(0.5);
    EXPECT_EQ(ShownWindowCount(), open) << "the File menu closed when the menus changed";
    // Its first item, Run Again, runs.
    Xdotool({"mousemove", Pixel(Left + 45), Pixel(Top + 19), "click", "1"});
    EXPECT_TRUE(PumpUntil([&] { return receiver.count("run:") == 1; })) << "the open menu's item does nothing";
    EXPECT_TRUE(WindowsShown([&](size_t shown) { return shown == before; })) << "the menu stays after its choice";
    // Its key equivalent runs as before the change.
    Xdotool({"mousemove", X(250), Y(150), "click", "1", "key", "ctrl+r"});
    EXPECT_TRUE(PumpUntil([&] { return receiver.count("run:") == 2; }));
    NSApp->setMainMenu(nullptr);
}

// A button whose action turns the run loop until another button is pressed (as a long command
// that shows its progress and offers Cancel): what the action draws meanwhile reaches the screen,
// and the other button takes the user's click.
class ColourView : public NSView {
public:
    using NSView::NSView;
    void drawRect(NSRect) override
    {
        CGContextRef port = NSGraphicsContext::currentContext()->graphicsPort();
        CGContextSetRGBFillColor(port, red ? 1 : 0, 0, red ? 0 : 1, 1);
        CGContextFillRect(port, bounds());
    }
    bool red = false;
};

class LongAction : public NSObject {
public:
    bool answersSelector(SEL selector) const override
    {
        return sel_isEqual(selector, "long:") || sel_isEqual(selector, "stop:") || NSObject::answersSelector(selector);
    }
    NSRef<NSObject> answerSelector(SEL selector, NSObject* argument) override
    {
        if (sel_isEqual(selector, "stop:")) {
            stopped = true;
            stoppedInside = stoppedInside || running;
        } else if (sel_isEqual(selector, "long:")) {
            running = true;
            progress->red = true;
            progress->setNeedsDisplay(true);
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!stopped && std::chrono::steady_clock::now() < end) {
                DisplayTesting::Pump(0.02);
                if (!screenChecked && std::chrono::steady_clock::now() > end - std::chrono::milliseconds(9300)) {
                    screenChecked = true;
                    const DisplayTesting::Picture screen = DisplayTesting::CaptureScreen();
                    shownRed = screen.width > pixelX && screen.height > pixelY &&
                               (screen.at(pixelX, pixelY) & 0xFFFFFF) == 0xFF0000;
                }
            }
            running = false;
            finished = true;
        } else {
            return NSObject::answerSelector(selector, argument);
        }
        return nullptr;
    }
    ColourView* progress = nullptr;
    size_t pixelX = 0, pixelY = 0;
    bool running = false, stopped = false, stoppedInside = false, finished = false, screenChecked = false,
         shownRed = false;
};

// A push button clicked with the mouse does its action and leaves the keyboard where it was: the
// view keeps its keys, and they still pass the input method (a dead key composes). The button
// takes no focus of the toolkit's either, so that going disabled on its click (a run's Cancel)
// moves no focus under a menu opened right after.
TEST_F(Display, AClickedButtonLeavesTheKeysToTheViewThatHadThem)
{
    Receiver& receiver = *new Receiver;
    NSRef<NSButton> button = PressButton(receiver);
    view->addSubview(button);
    Pump(0.5);
    Xdotool({"mousemove", X(70), Y(35), "click", "1"});
    ASSERT_TRUE(PumpUntil([&] { return receiver.count("pressed:") == 1; }));
    view->events.clear();
    Xdotool({"key", "dead_acute", "key", "e"});
    ASSERT_TRUE(PumpUntil([&] { return !view->of(NSKeyUp).empty(); }));
    const auto downs = view->of(NSKeyDown);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0]->characters()->utf8(), "é");
}

TEST_F(Display, AButtonsLongActionShowsItsDrawingAndLeavesTheOtherControlsToTheUser)
{
    // Controls keep their target unretained: the test holds it until the controls are gone.
    NSRef<LongAction> held = NSMake<LongAction>();
    LongAction& target = *held;
    NSRef<NSButton> start = NSMake<NSButton>(NSMakeRect(20, 20, 100, 30));
    start->setTitle(NSStr("Read"));
    start->setTarget(&target);
    start->setAction("long:");
    NSRef<NSButton> stop = NSMake<NSButton>(NSMakeRect(20, 70, 100, 30));
    stop->setTitle(NSStr("Cancel"));
    stop->setTarget(&target);
    stop->setAction("stop:");
    NSRef<ColourView> progress = NSMake<ColourView>(NSMakeRect(150, 20, 60, 60));
    target.progress = progress.get();
    target.pixelX = std::stoul(X(180));
    target.pixelY = std::stoul(Y(50));
    view->addSubview(start);
    view->addSubview(stop);
    view->addSubview(progress);
    Pump(0.5);
    // One run of xdotool plays both clicks: the second comes while the first button's action runs.
    const pid_t user = Start({"xdotool", "mousemove", X(70), Y(35), "click", "1", "sleep", "1.5", "mousemove", X(70),
                              Y(85), "click", "1"});
    ASSERT_GT(user, 0);
    EXPECT_TRUE(PumpUntil([&] { return target.finished; }, 20));
    EXPECT_EQ(0, Finish(user));
    EXPECT_TRUE(target.screenChecked);
    EXPECT_TRUE(target.shownRed);
    EXPECT_TRUE(target.stoppedInside);
    for (NSView* added : {static_cast<NSView*>(start.get()), static_cast<NSView*>(stop.get()), static_cast<NSView*>(progress.get())})
        added->removeFromSuperview();
}

// Plays a user while a modal run goes on: finds the window of the title, moves the pointer to the
// point the function gives for its geometry (left, top, width, height in pixels) and acts there
// (xdotool's commands: a click unless others are given). Runs in every mode.
class ModalPlayer {
public:
    ModalPlayer(std::string title, std::function<std::pair<int, int>(int, int, int, int)> where,
                std::vector<std::string> actions = {"click", "1"})
        : title(std::move(title)), where(std::move(where)), actions(std::move(actions))
    {
        timer = NSTimer::timerWithTimeInterval(0.05, true, [this](NSTimer* t) { step(t); });
        NSRunLoop::mainRunLoop()->addTimer(timer, NSRunLoopCommonModes);
    }
    ~ModalPlayer() { timer->invalidate(); }
    bool clicked = false;

private:
    void step(NSTimer* t)
    {
        int status = 0;
        if (!finder) {
            finder = Start({"xdotool", "search", "--sync", "--name", title, "getwindowgeometry"}, {}, file);
        } else if (!clicker && waitpid(finder, &status, WNOHANG) == finder) {
            std::ifstream in(file);
            std::string line;
            int left = 0, top = 0, width = 0, height = 0;
            while (std::getline(in, line)) {
                std::sscanf(line.c_str(), " Position: %d,%d", &left, &top);
                std::sscanf(line.c_str(), " Geometry: %dx%d", &width, &height);
            }
            const auto [x, y] = where(left, top, width, height);
            std::vector<std::string> command{"xdotool", "mousemove", std::to_string(x), std::to_string(y), "sleep", "0.5"};
            command.insert(command.end(), actions.begin(), actions.end());
            clicker = Start(command);
        } else if (clicker && waitpid(clicker, &status, WNOHANG) == clicker) {
            clicked = true;
            t->invalidate();
        }
    }
    std::string title;
    std::function<std::pair<int, int>(int, int, int, int)> where;
    std::vector<std::string> actions;
    std::string file = ::testing::TempDir() + "display-geometry.txt";
    pid_t finder = 0, clicker = 0;
    NSRef<NSTimer> timer;
};

// The alert's second button from the right (buttons 100 × 32 points, 8 apart, 16 from the edges).
std::pair<int, int> SecondButton(int left, int top, int width, int height)
{
    const double scale = NSScreen::mainScreen()->backingScaleFactor();
    return {left + width - static_cast<int>((16 + 100 + 8 + 50) * scale), top + height - static_cast<int>((16 + 16) * scale)};
}

// Alerts on a display are answered by the user: a real click on a button gives its code, in a
// modal run as in a sheet (whose did-end message comes once).
TEST_F(Display, AlertsAreAnsweredByTheUsersClick)
{
    NSAlertResponder::reset();
    NSRef<NSAlert> alert = NSMake<NSAlert>();
    alert->setMessageText(NSStr("Save the page?"));
    alert->setInformativeText(NSStr("The corrections of this page are not saved yet."));
    for (const char* title : {"Save", "Discard", "Cancel"})
        alert->addButtonWithTitle(NSStr(title));
    {
        ModalPlayer player("Save the page", SecondButton);
        EXPECT_EQ(alert->runModal(), NSAlertSecondButtonReturn);
        EXPECT_TRUE(player.clicked || PumpUntil([&] { return player.clicked; }));
    }

    NSRef<NSAlert> legacy = NSAlert::alertWithMessageText(NSStr("Replace the file?"), NSStr("Replace"),
                                                          NSStr("Keep"), nullptr, NSStr("A file of that name exists."));
    std::vector<NSInteger> ended;
    {
        ModalPlayer player("Replace the file", SecondButton);
        legacy->beginSheetModalForWindow(window, [&](NSAlert*, NSInteger code, void*) { ended.push_back(code); }, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return !ended.empty(); }, 10));
        PumpPending();
    }
    EXPECT_EQ(ended, std::vector<NSInteger>{NSAlertAlternateReturn});
    const auto questions = NSAlertResponder::questions();
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[1].buttons, (std::vector<std::string>{"Replace", "Keep"}));
}

// Ends the sheet it is given with a code when its button is pressed.
class SheetEnder : public NSObject {
public:
    bool answersSelector(SEL selector) const override
    {
        return sel_isEqual(selector, "done:") || NSObject::answersSelector(selector);
    }
    NSRef<NSObject> answerSelector(SEL selector, NSObject* argument) override
    {
        if (!sel_isEqual(selector, "done:"))
            return NSObject::answerSelector(selector, argument);
        NSApp->endSheet(sheet, code);
        return nullptr;
    }
    NSWindow* sheet = nullptr;
    NSInteger code = 0;
};

// A sheet is a modal window at the top of its window: the window takes no clicks while it shows, a
// real click on the sheet's button ends it, and its did-end handler runs once with the code.
TEST_F(Display, SheetsEndOnceAndHoldTheirWindowMeanwhile)
{
    constexpr int SheetWidth = 200, SheetHeight = 80;
    NSRef<NSWindow> sheet = NSMake<NSWindow>(NSMakeRect(0, 0, SheetWidth, SheetHeight), NSTitledWindowMask,
                                             NSBackingStoreBuffered, false);
    sheet->setTitle(NSStr("Sheet test"));
    NSRef<SheetEnder> ender = NSMake<SheetEnder>();
    ender->sheet = sheet.get();
    ender->code = 5;
    NSRef<NSButton> done = NSMake<NSButton>(NSMakeRect(20, 20, 100, 30));  // from the bottom left
    done->setTitle(NSStr("Done"));
    done->setTarget(ender);
    done->setAction("done:");
    sheet->contentView()->addSubview(done);
    int context = 0;
    std::vector<NSInteger> ended;
    const size_t withoutSheet = ShownWindowCount();
    NSApp->beginSheet(sheet, window, [&](NSWindow* which, NSInteger code, void* info) {
        EXPECT_EQ(info, &context);
        ended.push_back(code);
        which->orderOut();
    }, &context);
    ASSERT_TRUE(PumpUntil([&] { return sheet->isVisible(); }, 30));
    ASSERT_TRUE(WindowsShown([&](size_t shown) { return shown > withoutSheet; })) << "the sheet is not shown";

    Xdotool({"mousemove", X(250), Y(150), "click", "1"});
    EXPECT_TRUE(view->of(NSLeftMouseDown).empty());
    // The sheet hangs centred from the window's top edge.
    Xdotool({"mousemove", X((Width - SheetWidth) / 2 + 70), Y(SheetHeight - 35), "click", "1"});
    ASSERT_TRUE(PumpUntil([&] { return !ended.empty(); }));
    PumpPending();
    EXPECT_EQ(ended, std::vector<NSInteger>{5});
    EXPECT_FALSE(sheet->isVisible());
    Xdotool({"mousemove", X(250), Y(150), "click", "1"});
    EXPECT_TRUE(PumpUntil([&] { return view->of(NSLeftMouseDown).size() == 1; }));
}

std::pair<int, int> Middle(int left, int top, int width, int height)
{
    return {left + width / 2, top + height / 2};
}

// Open and save panels are the desktop's file chooser: what the user types there is the panel's
// answer, application-modal and as a sheet.
TEST_F(Display, FilePanelsAreTheDesktopsChooser)
{
    NSFilePanelResponder::reset();
    const std::string folder = ::testing::TempDir() + "panel-files";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (const char* name : {"Seite eins.png", "Seite zwei.png"})
        std::ofstream(folder + "/" + name) << "not really a picture\n";

    NSRef<NSSavePanel> save = NSSavePanel::savePanel();
    save->setTitle(NSStr("Export the page"));
    save->setDirectoryURL(NSURL::fileURLWithPath(NSString::stringWithUTF8String(folder.c_str()), true));
    save->setNameFieldStringValue(NSStr("Seite"));
    save->setAllowedFileTypes(NSArray::arrayWithObjects({NSStr("pdf").get()}));
    {
        ModalPlayer player("Export the page", Middle, {"key", "ctrl+a", "type", "--delay", "40", "Bericht"});
        ModalPlayer confirm("Export the page", Middle, {"sleep", "1.5", "key", "Return"});  // after the typing
        EXPECT_EQ(save->runModal(), NSModalResponseOK);
    }
    ASSERT_TRUE(save->URL());
    EXPECT_EQ(save->URL()->path()->utf8(), folder + "/Bericht.pdf");

    NSRef<NSOpenPanel> open = NSOpenPanel::openPanel();
    open->setTitle(NSStr("Open the pages"));
    open->setAllowsMultipleSelection(true);
    open->setAllowedFileTypes(NSArray::arrayWithObjects({NSStr("png").get()}));
    // The sheet's handler owns what it fills: an answer that comes after this test gave up waiting
    // lands there, not in a frame that has gone.
    const auto answers = std::make_shared<std::vector<NSModalResponse>>();
    {
        const std::string chosen = folder + "/Seite zwei.png";
        // xdotool's type takes the rest of its command line as text: Return comes from a second player.
        ModalPlayer player("Open the pages", Middle, {"type", "--delay", "40", chosen});
        ModalPlayer confirm("Open the pages", Middle, {"sleep", "2.5", "key", "Return"});
        open->beginSheetModalForWindow(window, [answers](NSModalResponse r) { answers->push_back(r); });
        ASSERT_TRUE(PumpUntil([&] { return !answers->empty(); }, 60));
    }
    EXPECT_EQ(*answers, std::vector<NSModalResponse>{NSModalResponseOK});
    ASSERT_EQ(open->URLs()->count(), 1u);
    EXPECT_EQ(open->URL()->path()->utf8(), folder + "/Seite zwei.png");
    EXPECT_EQ(NSFilePanelResponder::questions().size(), 2u);
}

// What a program prints (never through a shell), or "".
std::string OutputOf(const std::vector<std::string>& command)
{
    const std::string file = ::testing::TempDir() + "display-output.txt";
    const pid_t pid = Start(command, {}, file);
    if (pid <= 0 || Finish(pid) != 0)
        return "";
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A job without a file goes through GTK's print dialog: the user's Print (here to GTK's file printer,
// preset through the job's settings) writes every page as drawn, and keeps the dialog's choices for
// the next job; Escape cancels: false, and nothing written.
TEST_F(Display, PrintJobsGoThroughThePrintDialog)
{
    const std::string folder = ::testing::TempDir() + "print-dialog";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    NSRef<NSPrintInfo> info = NSMake<NSPrintInfo>();
    info->setJobName(NSStr("Seiten"));
    info->setPrintSetting("printer", "Print to File");
    info->setPrintSetting("output-file-format", "pdf");
    std::vector<NSInteger> drawn;
    NSRef<NSPrintOperation> job = NSPrintOperation::printOperation(info, 2, [&](CGContextRef context, NSInteger page) {
        drawn.push_back(page);
        CGTextAttributes text{nullptr, 0, 0, 0, 1};
        const std::string line = "Gedruckte Seite " + std::to_string(page + 1);
        CGContextScaleCTM(context, 300.0 / 72, 300.0 / 72);  // points
        CGContextDrawTextAtPoint(context, line.c_str(), CGPointMake(72, 700), &text, false);
    });
    const std::string printed = folder + "/printed.pdf";
    info->setPrintSetting("output-uri", "file://" + printed);
    {
        ModalPlayer player("^Print$", Middle, {"sleep", "1.5", "key", "Return"});
        EXPECT_TRUE(job->runOperation());
    }
    EXPECT_EQ(drawn, (std::vector<NSInteger>{0, 1}));
    // The file is there once the job begins writing it: it is whole once its pages can be counted.
    ASSERT_TRUE(PumpUntil([&] { return OutputOf({"pdfinfo", printed}).find("Pages:") != std::string::npos; }, 30));
    const std::string about = OutputOf({"pdfinfo", printed});
    int pages = 0;
    if (const size_t at = about.find("Pages:"); at != std::string::npos)
        pages = std::atoi(about.c_str() + at + 6);
    EXPECT_EQ(pages, 2) << about;
    EXPECT_NE(about.find("(A4)"), std::string::npos) << about;  // the job's paper
    const std::string text = OutputOf({"pdftotext", printed, "-"});
    EXPECT_NE(text.find("Gedruckte Seite 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Gedruckte Seite 2"), std::string::npos) << text;
    EXPECT_EQ(info->printSettings().at("printer"), "Print to File");

    const std::string cancelled = folder + "/cancelled.pdf";
    info->setPrintSetting("output-uri", "file://" + cancelled);
    drawn.clear();
    {
        ModalPlayer player("^Print$", Middle, {"sleep", "1.5", "key", "Escape"});
        EXPECT_FALSE(job->runOperation());
        EXPECT_TRUE(player.clicked || PumpUntil([&] { return player.clicked; }));
    }
    Pump(0.5);
    EXPECT_TRUE(drawn.empty());
    EXPECT_FALSE(std::filesystem::exists(cancelled));

    // A drawing that raises stops the job; its exception reaches the caller of the run.
    NSRef<NSPrintOperation> failing = NSPrintOperation::printOperation(info, 3, [&](CGContextRef, NSInteger page) {
        drawn.push_back(page);
        if (page == 1)
            throw std::runtime_error("the drawing failed");
    });
    info->setPrintSetting("output-uri", "file://" + folder + "/failed.pdf");
    {
        ModalPlayer player("^Print$", Middle, {"sleep", "1.5", "key", "Return"});
        EXPECT_THROW(failing->runOperation(), std::runtime_error);
    }
    EXPECT_EQ(drawn, (std::vector<NSInteger>{0, 1}));
    Pump(0.5);
    EXPECT_FALSE(std::filesystem::exists(folder + "/failed.pdf"));

    // A job naming no printer, on a machine without a default printer (this one has no print
    // server), starts on the file printer: Print at once writes "<job>.pdf" in the user's documents.
    const std::string home = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", folder.c_str(), 1);
    NSRef<NSPrintInfo> plain = NSMake<NSPrintInfo>();
    const std::string jobName = "pelm-print-" + std::to_string(getpid());
    plain->setJobName(NSStr(jobName));
    NSRef<NSPrintOperation> first = NSPrintOperation::printOperation(plain, 1, [&](CGContextRef context, NSInteger) {
        CGTextAttributes text{nullptr, 0, 0, 0, 1};
        CGContextScaleCTM(context, 300.0 / 72, 300.0 / 72);
        CGContextDrawTextAtPoint(context, "Erste Seite", CGPointMake(72, 700), &text, false);
    });
    {
        // Escape ends a dialog that Return could not print from (no printer chosen).
        // The dialog finds its printers in the background: Return waits until the file printer can be listed.
        ModalPlayer player("^Print$", Middle, {"sleep", "3", "key", "Return", "sleep", "4", "key", "Escape"});
        EXPECT_TRUE(first->runOperation());
        EXPECT_TRUE(player.clicked || PumpUntil([&] { return player.clicked; }));
    }
    const std::map<std::string, std::string> chosen = plain->printSettings();
    ASSERT_EQ(chosen.count("output-uri"), 1u);
    EXPECT_EQ(chosen.at("printer"), "Print to File");
    const std::string uri = chosen.at("output-uri");
    ASSERT_EQ(uri.rfind("file:///", 0), 0u) << uri;
    const std::string written = uri.substr(7);
    EXPECT_EQ(std::filesystem::path(written).filename().string(), jobName + ".pdf");
    EXPECT_TRUE(PumpUntil([&] { return std::filesystem::exists(written); }, 10)) << written;
    EXPECT_TRUE(PumpUntil([&] { return OutputOf({"pdftotext", written, "-"}).find("Erste Seite") != std::string::npos; }, 30));
    std::filesystem::remove(written);
    setenv("HOME", home.c_str(), 1);
}

// Marks its right half for the I-beam.
class TextAreaView : public NSView {
public:
    using NSView::NSView;
    void resetCursorRects() override
    {
        addCursorRect(NSMakeRect(bounds().size.width / 2, 0, bounds().size.width / 2, bounds().size.height),
                      NSCursor::IBeamCursor());
    }
};

// The pointer moved by the user over a cursor rectangle sets its cursor, and the arrow once it
// leaves, whether or not the window takes mouse-moved events.
TEST_F(Display, CursorRectsFollowThePointer)
{
    NSRef<TextAreaView> area = NSMake<TextAreaView>(NSMakeRect(0, 0, 200, 100));
    view->addSubview(area);
    window->invalidateCursorRectsForView(area);
    NSCursor::arrowCursor()->set();
    Xdotool({"mousemove", X(150), Y(50)});
    EXPECT_TRUE(PumpUntil([&] { return NSCursor::currentCursor() == NSCursor::IBeamCursor(); }));
    Xdotool({"mousemove", X(50), Y(50)});
    EXPECT_TRUE(PumpUntil([&] { return NSCursor::currentCursor() == NSCursor::arrowCursor(); }));
}

// An image cursor is the X server's cursor while the pointer is over the window: its pixels and its
// hot spot (points from the image's top left), read back from the server.
// A 16 x 16 picture: blue, with a red band 8 wide and 4 high along its top left.
NSRef<NSImage> BandedImage()
{
    NSRef<NSImage> image = NSMake<NSImage>();
    image->initWithSize(NSMakeSize(16, 16));
    image->lockFocusFlipped(true);
    CGContextRef port = NSGraphicsContext::currentContext()->graphicsPort();
    CGContextSetRGBFillColor(port, 0, 0, 1, 1);
    CGContextFillRect(port, CGRectMake(0, 0, 16, 16));
    CGContextSetRGBFillColor(port, 1, 0, 0, 1);
    CGContextFillRect(port, CGRectMake(0, 0, 8, 4));
    image->unlockFocus();
    return image;
}

TEST_F(Display, ImageCursorsReachTheServerWithTheirHotSpot)
{
    NSRef<NSImage> image = BandedImage();
    NSRef<NSCursor> cursor = NSMake<NSCursor>(image.get(), NSMakePoint(3, 5));
    Xdotool({"mousemove", X(60), Y(60)});
    cursor->set();
    Xdotool({"mousemove", X(62), Y(61)});

    // (The server's own cursor is 16 × 16 too, with its hot spot at 7, 7.)
    ServerCursor shown;
    EXPECT_TRUE(PumpUntil([&] { return ReadServerCursor(&shown) && shown.xhot == 3 && shown.yhot == 5; }))
        << shown.width << "x" << shown.height << " at " << shown.xhot << "," << shown.yhot;
    ASSERT_EQ(shown.width, 16);
    ASSERT_EQ(shown.height, 16);
    EXPECT_EQ(shown.pixels[1 * 16 + 1] & 0xFFFFFFu, 0xFF0000u);  // top left: red
    EXPECT_EQ(shown.pixels[12 * 16 + 12] & 0xFFFFFFu, 0x0000FFu);

    NSCursor::arrowCursor()->set();  // a named cursor again: not the image
    EXPECT_TRUE(PumpUntil([&] { return ReadServerCursor(&shown) && !(shown.width == 16 && shown.xhot == 3 && shown.yhot == 5); }));
}


// A minimal PDF of one 16 x 16 page: blue, with a red band 8 wide and 4 high along its top left.
std::string BandedPdf()
{
    const std::string page = "0 0 1 rg 0 0 16 16 re f 1 0 0 rg 0 12 8 4 re f\n";
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 16 16] /Contents 4 0 R >>",
        "<< /Length " + std::to_string(page.size()) + " >>\nstream\n" + page + "endstream"};
    return PObjTesting::PdfOfObjects(objects);
}

// A cursor made of an image file's bytes (as the named cursors are made of their files) is decoded
// for the server, PNG and PDF alike.
TEST_F(Display, CursorsOfImageFileBytesReachTheServer)
{
    NSRef<NSImage> drawn = BandedImage();
    std::vector<unsigned char> png;
    ASSERT_TRUE(CGImageCopyPNGData(drawn->CGImage(), png));
    const std::string pdf = BandedPdf();
    const struct {
        const char* kind;
        std::vector<uint8_t> bytes;
        int hotX, hotY;
    } files[] = {{"PNG", {png.begin(), png.end()}, 2, 9}, {"PDF", {pdf.begin(), pdf.end()}, 6, 1}};
    int nudge = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.kind);
        NSRef<NSData> bytes = NSMake<NSData>(std::vector<uint8_t>(file.bytes));
        NSRef<NSCursor> cursor = NSMake<NSCursor>(bytes.get(), NSMakePoint(file.hotX, file.hotY));
        Xdotool({"mousemove", X(60 + nudge), Y(60)});
        cursor->set();
        Xdotool({"mousemove", X(62 + nudge), Y(61)});
        nudge += 10;
        ServerCursor shown;
        EXPECT_TRUE(PumpUntil([&] { return ReadServerCursor(&shown) && shown.xhot == file.hotX && shown.yhot == file.hotY; }))
            << shown.width << "x" << shown.height << " at " << shown.xhot << "," << shown.yhot;
        ASSERT_EQ(shown.width, 16);
        ASSERT_EQ(shown.height, 16);
        EXPECT_EQ(shown.pixels[1 * 16 + 1] & 0xFFFFFFu, 0xFF0000u);  // top left: red
        EXPECT_EQ(shown.pixels[12 * 16 + 12] & 0xFFFFFFu, 0x0000FFu);
    }
    NSCursor::arrowCursor()->set();
}

// Takes dropped files and records their paths.
class FileTaker : public NSView {
public:
    explicit FileTaker(NSRect frame) : NSView(frame)
    {
        registerForDraggedTypes(NSArray::arrayWithObjects({NSFilenamesPboardType}));
    }
    NSDragOperation draggingEntered(NSDraggingInfo* info) override
    {
        return info->draggingSourceOperationMask() & NSDragOperationCopy;
    }
    bool performDragOperation(NSDraggingInfo* info) override
    {
        auto paths = NSDynamicCast<NSArray>(info->draggingPasteboard()->propertyListForType(NSFilenamesPboardType));
        for (NSUInteger i = 0; paths && i < paths->count(); ++i)
            dropped.push_back(dynamic_cast<NSString*>(paths->objectAtIndex(i))->utf8());
        return !dropped.empty();
    }
    std::vector<std::string> dropped;
};

// A file manager's drop (a GdkFileList on the canvas's drop target) reaches the view registered for
// files at the flipped point, with the local files only: other URIs are left out. (xdotool cannot
// drag between programs under Xvfb, so the drop enters at the backend's drop steps.)
TEST_F(Display, DroppedFilesReachTheViewAsLocalPaths)
{
    using TDrop = bool (*)(NSWindow*, const char* const*, size_t, double, double, int*);
    auto drop = reinterpret_cast<TDrop>(BackendEntry("PelmCocoaGtkDropForTesting"));
    ASSERT_TRUE(drop);

    NSRef<FileTaker> taker = NSMake<FileTaker>(NSMakeRect(0, 0, 160, Height));  // the left half
    view->addSubview(taker);
    const char* uris[] = {"file:///tmp/Seite%20eins.png", "https://example.com/page.png", "sftp://elsewhere/etc/passwd",
                          "file:///tmp/Stra%C3%9Fe.tiff"};
    int operation = -1;
    EXPECT_FALSE(drop(window, uris, 4, 250, 50, &operation));  // over the right half: nobody takes files
    EXPECT_EQ(operation, 0);
    EXPECT_TRUE(drop(window, uris, 4, 50, 50, &operation));
    EXPECT_EQ(operation, 1);  // GDK_ACTION_COPY
    EXPECT_EQ(taker->dropped, (std::vector<std::string>{"/tmp/Seite eins.png", "/tmp/Straße.tiff"}));
}

// Check boxes, radio buttons, sliders and pop-up buttons are the desktop's widgets: real clicks and
// keys change their values and send their actions; menu items that are on or mixed show their marks.
TEST_F(Display, ControlsOfEveryKindAnswerTheUser)
{
    Receiver& receiver = *new Receiver;  // lives as long as the process, as the controls' target
    auto place = [&](NSControl* control) {
        control->setTarget(&receiver);
        control->setAction("pressed:");
        view->addSubview(control);
    };
    NSRef<NSButton> check = NSMake<NSButton>(NSMakeRect(20, 20, 120, 24));
    check->setButtonType(NSSwitchButton);
    check->setTitle(NSStr("Gitter"));
    NSRef<NSButton> first = NSMake<NSButton>(NSMakeRect(20, 60, 120, 24));
    NSRef<NSButton> second = NSMake<NSButton>(NSMakeRect(20, 100, 120, 24));
    for (NSButton* radio : {first.get(), second.get()}) {
        radio->setButtonType(NSRadioButton);
        radio->setTitle(NSStr(radio == first.get() ? "Hochformat" : "Querformat"));
    }
    first->setState(NSOnState);
    NSRef<NSSlider> slider = NSMake<NSSlider>(NSMakeRect(160, 20, 140, 24));
    slider->setMaxValue(200);
    NSRef<NSPopUpButton> popUp = NSMake<NSPopUpButton>(NSMakeRect(160, 60, 140, 34), false);
    popUp->addItemsWithTitles(NSArray::arrayWithObjects({NSStr("Seite").get(), NSStr("Zeile").get(), NSStr("Wort").get()}));
    NSRef<NSProgressIndicator> progress = NSMake<NSProgressIndicator>(NSMakeRect(160, 150, 140, 20));
    progress->setIndeterminate(false);
    progress->setDoubleValue(50);
    for (NSControl* control : {static_cast<NSControl*>(check.get()), static_cast<NSControl*>(first.get()),
                               static_cast<NSControl*>(second.get()), static_cast<NSControl*>(slider.get()),
                               static_cast<NSControl*>(popUp.get()), static_cast<NSControl*>(progress.get())})
        place(control);
    Pump(0.5);

    Xdotool({"mousemove", X(30), Y(32), "click", "1"});
    ASSERT_TRUE(PumpUntil([&] { return check->state() == NSOnState; }));
    Xdotool({"mousemove", X(30), Y(112), "click", "1"});
    ASSERT_TRUE(PumpUntil([&] { return second->state() == NSOnState; }));
    EXPECT_EQ(first->state(), NSOffState);
    Xdotool({"mousemove", X(292), Y(32), "click", "1"});
    ASSERT_TRUE(PumpUntil([&] { return slider->doubleValue() > 150; })) << slider->doubleValue();
    const size_t withoutList = ShownWindowCount();
    Xdotool({"mousemove", X(230), Y(77), "click", "1"});
    ASSERT_TRUE(WindowsShown([&](size_t shown) { return shown > withoutList; })) << "the pop-up's list is not shown";
    Xdotool({"key", "Down", "key", "Return"});
    ASSERT_TRUE(PumpUntil([&] { return popUp->indexOfSelectedItem() == 1; })) << popUp->indexOfSelectedItem();
    EXPECT_TRUE(WindowsShown([&](size_t shown) { return shown <= withoutList; })) << "the pop-up's list stays";
    EXPECT_EQ(receiver.count("pressed:"), 4);

    // A text view takes lines of text through the input method; a box frames its content.
    NSRef<NSBox> box = NSMake<NSBox>(NSMakeRect(10, 130, 140, 65));
    box->setTitle(NSStr("Notiz"));
    NSRef<NSTextView> note = NSMake<NSTextView>(NSMakeRect(0, 0, 130, 40));
    box->setContentView(note);
    view->addSubview(box);
    Pump(0.3);
    Xdotool({"mousemove", X(60), Y(175), "click", "1"});
    Xdotool({"type", "--delay", "50", "Zeile eins"});
    Xdotool({"key", "Return"});
    const ServerKeys umlauts({"udiaeresis", "ssharp"});
    Xdotool({"type", "--delay", "50", "Grüße"});
    EXPECT_TRUE(PumpUntil([&] { return note->string()->utf8() == "Zeile eins\nGrüße"; })) << note->string()->utf8();

    using TMark = int (*)(const char*);
    auto mark = reinterpret_cast<TMark>(BackendEntry("PelmCocoaGtkMenuMarkForTesting"));
    ASSERT_TRUE(mark);
    NSRef<NSMenu> bar = NSMake<NSMenu>(NSStr("Main"));
    NSRef<NSMenu> show = NSMake<NSMenu>(NSStr("Show"));
    bar->addItemWithTitle(NSStr("Show"), nullptr, NSStr(""))->setSubmenu(show);
    NSRef<NSMenuItem> grid = show->addItemWithTitle(NSStr("Grid"), "run:", NSStr(""));
    show->addItemWithTitle(NSStr("Rulers"), "run:", NSStr(""))->setState(NSMixedState);
    show->addItemWithTitle(NSStr("Plain"), "run:", NSStr(""));
    grid->setState(NSOnState);
    NSApp->setMainMenu(bar);
    EXPECT_EQ(mark("Grid"), 1);
    EXPECT_EQ(mark("Rulers"), 2);
    EXPECT_EQ(mark("Plain"), 0);
    grid->setState(NSOffState);
    EXPECT_EQ(mark("Grid"), 0);
    NSApp->setMainMenu(nullptr);
}

// A context menu pops up at the right click's point; a click chooses in it; its action goes to its
// target; an item its validation disables is never run.
TEST_F(Display, ContextMenusRunTheChosenItem)
{
    Receiver& receiver = *new Receiver;  // lives as long as the process, as the menu's target
    NSRef<NSMenu> menu = NSMake<NSMenu>(NSStr("Context"));
    menu->addItemWithTitle(NSStr("Never"), "never:", NSStr(""))->setTarget(&receiver);
    menu->addItemWithTitle(NSStr("Run"), "run:", NSStr(""))->setTarget(&receiver);
    for (int round = 1; round <= 2; ++round) {
        view->events.clear();
        Xdotool({"mousemove", X(80), Y(60), "click", "3"});
        ASSERT_TRUE(PumpUntil([&] { return !view->of(NSRightMouseDown).empty(); }));
        const NSRef<NSEvent> press = view->of(NSRightMouseDown)[0];
        const size_t withoutMenu = ShownWindowCount();
        NSMenu::popUpContextMenu(menu.get(), press.get(), view.get());
        ASSERT_TRUE(WindowsShown([&](size_t shown) { return shown > withoutMenu; })) << "the menu is not shown";
        // The menu hangs below the pointer, an item about 30 points high: "Never", then "Run". A
        // click on the disabled item does nothing and leaves the menu up.
        Xdotool({"mousemove", X(80), Y(60 + 21), "click", "1"});
        EXPECT_EQ(receiver.count("never:"), 0);
        Xdotool({"mousemove", X(80), Y(60 + 51), "click", "1"});
        ASSERT_TRUE(PumpUntil([&] { return receiver.count("run:") == round; })) << round;
        EXPECT_EQ(receiver.count("never:"), 0);
        EXPECT_TRUE(WindowsShown([&](size_t shown) { return shown <= withoutMenu; })) << "the menu stays";
    }
}

// A matrix draws itself and takes real clicks on its cells; typing into a field with a formatter
// keeps only what the formatter lets stand, in the desktop's entry too.
TEST_F(Display, MatricesAndFormattedFieldsAnswerTheUser)
{
    Receiver& receiver = *new Receiver;  // lives as long as the process, as the controls' target
    NSRef<NSMatrix> matrix = NSMake<NSMatrix>(NSMakeRect(20, 20, 0, 0));
    matrix->setMode(NSHighlightModeMatrix);
    matrix->renewRows(1, 3);
    matrix->setCellSize(NSMakeSize(60, 30));
    matrix->setIntercellSpacing(NSZeroSize);
    matrix->sizeToCells();
    matrix->setTarget(&receiver);
    matrix->setAction("pressed:");
    for (NSInteger column = 0; column < 3; ++column)
        matrix->cellAtRow(0, column)->setTitle(NSString::stringWithUTF8String(std::to_string(column + 1).c_str()).get());
    view->addSubview(matrix.get());
    NSRef<NSTextField> field = NSMake<NSTextField>(NSMakeRect(20, 80, 120, 30));
    field->setFormatter(NSMake<DigitsUpTo50>().get());
    view->addSubview(field.get());
    Pump(0.5);

    Xdotool({"mousemove", X(20 + 90), Y(20 + 15), "click", "1"});
    ASSERT_TRUE(PumpUntil([&] { return receiver.count("pressed:") == 1; }));
    EXPECT_EQ(matrix->selectedCell(), matrix->cellAtRow(0, 1));
    EXPECT_EQ(matrix->cellAtRow(0, 1)->state(), NSOnState);

    const NSUInteger beeps = NSBeepCount();
    Xdotool({"mousemove", X(60), Y(95), "click", "1"});
    Xdotool({"type", "--delay", "80", "4x7"});
    ASSERT_TRUE(PumpUntil([&] { return field->stringValue()->utf8() == "47"; })) << field->stringValue()->utf8();
    EXPECT_EQ(NSBeepCount() - beeps, 1u);
    Xdotool({"type", "--delay", "80", "1"});
    ASSERT_TRUE(PumpUntil([&] { return field->stringValue()->utf8() == "50"; })) << field->stringValue()->utf8();
    EXPECT_EQ(NSBeepCount() - beeps, 2u);
    Xdotool({"type", "--delay", "80", "9"});  // "509": above 50 again
    ASSERT_TRUE(PumpUntil([&] { return NSBeepCount() - beeps == 3u; }));
    PumpPending();
    EXPECT_EQ(field->stringValue()->utf8(), "50");
}

}  // namespace

// A program that asks for a display where there is none gets one line and goes on headless.
TEST(NoDisplay, AskingGivesOneLineAndGoesOnHeadless)
{
    const char* child = std::getenv("PELM_DISPLAY_TEST_CHILD");
    if (child) {
        std::string reason;
        const bool connected = NSConnectDisplay(&reason);
        std::printf("connected=%d\n", connected ? 1 : 0);
        NSRef<NSWindow> window = NSMake<NSWindow>(NSMakeRect(0, 0, 50, 50), NSTitledWindowMask, NSBackingStoreBuffered, false);
        window->orderFront();
        window->display();
        std::printf("headless window drawn=%d\n", window->backingContext() ? 1 : 0);
        return;
    }
    struct Case {
        std::vector<std::pair<std::string, const char*>> variables;
        std::string line;  // expected on stderr ("" for none)
    };
    const Case cases[] = {
        {{{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}}, "no display: neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {{{"DISPLAY", ":97"}, {"WAYLAND_DISPLAY", nullptr}}, "no display: cannot open the display :97"},
        {{{"PELM_DISPLAY", "headless"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto variables = c.variables;
        variables.emplace_back("PELM_DISPLAY_TEST_CHILD", "1");
        const std::string output = ::testing::TempDir() + "display-child.txt";
        char self[4096] = {};
        ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
        const pid_t pid = Start({self, "--gtest_filter=NoDisplay.*"}, variables, output);
        ASSERT_GT(pid, 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        std::ifstream file(output);
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("connected=0"), std::string::npos) << text;
        EXPECT_NE(text.find("headless window drawn=1"), std::string::npos) << text;
        size_t lines = 0;
        for (size_t at = text.find("no display:"); at != std::string::npos; at = text.find("no display:", at + 1))
            ++lines;
        if (c.line.empty()) {
            EXPECT_EQ(lines, 0u) << text;
        } else {
            EXPECT_EQ(lines, 1u) << text;
            EXPECT_NE(text.find(c.line + "\n"), std::string::npos) << text;
        }
    }
}

// The pasteboard is the desktop's clipboard: text written by one program is read by another, both
// ways (the second program is this test program again).
TEST(Clipboard, TextCrossesToAndFromAnotherProgram)
{
    std::string reason;
    ASSERT_TRUE(NSConnectDisplay(&reason)) << reason;
    NSPasteboard* pasteboard = NSPasteboard::generalPasteboard();
    if (const char* child = std::getenv("PELM_CLIPBOARD_CHILD")) {
        if (std::string(child) == "write") {
            pasteboard->clearContents();
            pasteboard->setString(NSStr("Grüße aus dem anderen Programm"), NSPasteboardTypeString);
            // The clipboard's owner answers while it lives: until the test has read (it makes the
            // file named by the variable), on a loaded machine too.
            const char* done = getenv("PELM_CLIPBOARD_READ");
            PumpUntil([&] { return done && access(done, F_OK) == 0; }, 30);
        } else {
            NSRef<NSString> text = pasteboard->stringForType(NSPasteboardTypeString);
            std::printf("read=%s\n", text ? text->UTF8String() : "(none)");
        }
        return;
    }
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string filter = "--gtest_filter=Clipboard.*";

    // A clear and a write are one claim of the clipboard (two claims in one millisecond made GDK
    // drop the second one's offer now and then).
    pasteboard->clearContents();
    pasteboard->setString(NSStr("Straße, Maß und Fuß"), NSPasteboardTypeString);
    const std::string output = ::testing::TempDir() + "clipboard-child.txt";
    // A reader started while the machine is busy may give up before this program answers: it is
    // started again, three times at most.
    std::string text;
    for (int attempt = 0; attempt < 3 && text.find("read=Straße, Maß und Fuß\n") == std::string::npos; attempt++) {
        const pid_t reader = Start({self, filter}, {{"PELM_CLIPBOARD_CHILD", "read"}}, output);
        ASSERT_GT(reader, 0);
        EXPECT_EQ(Finish(reader), 0);
        std::ifstream file(output);
        text.assign((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }
    EXPECT_NE(text.find("read=Straße, Maß und Fuß\n"), std::string::npos) << text;
    // The application's own clipboard is read from the pasteboard itself.
    EXPECT_EQ(pasteboard->stringForType(NSPasteboardTypeString)->utf8(), "Straße, Maß und Fuß");

    const std::string readMark = ::testing::TempDir() + "clipboard-read";
    std::remove(readMark.c_str());
    const pid_t writer =
        Start({self, filter}, {{"PELM_CLIPBOARD_CHILD", "write"}, {"PELM_CLIPBOARD_READ", readMark.c_str()}});
    ASSERT_GT(writer, 0);
    NSRef<NSString> read;
    EXPECT_TRUE(PumpUntil(
        [&] {
            read = pasteboard->stringForType(NSPasteboardTypeString);
            return read && read->utf8() == "Grüße aus dem anderen Programm";
        },
        25))
        << (read ? read->utf8() : "(nothing)");
    // An owner that does not answer in time: the read gives up and keeps what was read last; the
    // answer that comes once the owner runs again is dropped, and the next read is answered.
    kill(writer, SIGSTOP);
    read = pasteboard->stringForType(NSPasteboardTypeString);
    EXPECT_EQ(read ? read->utf8() : "(nothing)", "Grüße aus dem anderen Programm");
    kill(writer, SIGCONT);
    Pump(1.0);
    read = pasteboard->stringForType(NSPasteboardTypeString);
    EXPECT_EQ(read ? read->utf8() : "(nothing)", "Grüße aus dem anderen Programm");
    std::ofstream(readMark) << "read\n";
    EXPECT_EQ(Finish(writer), 0);
}

namespace {

// This test program run as a child on an X server of its own, which is taken away once the window
// titled so shows there; the child's output, and its exit status (-1: killed after two minutes).
struct LostDisplayRun {
    std::string output;
    int status = -1;
};

LostDisplayRun RunUntilTheDisplayGoes(const std::string& filter, const char* variable, const char* value,
                                      const std::string& shownTitle, const std::string& readyLine = std::string())
{
    LostDisplayRun run;
    CPrivateXServer server;
    EXPECT_TRUE(server.Start());
    if (server.Pid() <= 0)
        return run;
    const std::string display = server.Display();
    char self[4096] = {};
    EXPECT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string output = ::testing::TempDir() + "lost-display.txt";
    const pid_t child = Start({self, "--gtest_filter=" + filter},
                              {{variable, value}, {"DISPLAY", display.c_str()}, {"WAYLAND_DISPLAY", nullptr}}, output);
    EXPECT_GT(child, 0);
    // Once the window shows (a program started now may take its time to get there).
    const std::string found = ::testing::TempDir() + "lost-display-search.txt";
    const pid_t search =
        Start({"xdotool", "search", "--sync", "--onlyvisible", "--name", shownTitle}, {{"DISPLAY", display.c_str()}}, found);
    EXPECT_EQ(Finish(search, 120), 0) << shownTitle;
    // A child that says when it is ready has said so; a question is taken away once the toolkit has
    // built and drawn it (until then its window shows the screen's black below it).
    if (readyLine.empty()) {
        std::string window;
        std::getline(std::ifstream(found), window);
        const std::string picture = ::testing::TempDir() + "lost-display-question.png";
        const std::string brightness = ::testing::TempDir() + "lost-display-brightest.txt";
        EXPECT_TRUE(PumpUntil(
            [&] {
                if (Finish(Start({"import", "-window", window, picture}, {{"DISPLAY", display.c_str()}}), 30) != 0 ||
                    Finish(Start({"convert", picture, "-format", "%[max]", "info:"}, {}, brightness), 30) != 0)
                    return false;
                std::ifstream brightest(brightness);
                double value = 0;
                brightest >> value;
                return value > 0;
            },
            120))
            << "the question is not drawn";
    }
    const NSTimeInterval readyBy = Now() + 120;
    while (!readyLine.empty() && Now() < readyBy) {
        std::ifstream said(output);
        const std::string text((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
        if (text.find(readyLine + "\n") != std::string::npos)
            break;
        usleep(20000);
    }
    server.Stop();
    int status = 0;
    const NSTimeInterval until = Now() + 120;
    pid_t done = 0;
    while (child > 0 && (done = waitpid(child, &status, WNOHANG)) == 0 && Now() < until)
        usleep(50000);
    if (child > 0 && done == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    } else if (WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    }
    std::ifstream file(output);
    run.output.assign((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return run;
}

}  // namespace

// A display that goes away while the application runs ends it as a quit does: a message, exit
// status 0, no core dump (the X server here is one of the test's own).
TEST(LostDisplay, EndsTheApplicationLikeAQuit)
{
    if (std::getenv("PELM_LOST_DISPLAY_CHILD")) {
        ASSERT_TRUE(NSConnectDisplay());
        NSRef<NSWindow> window = NSMake<NSWindow>(NSMakeRect(10, 10, 100, 80), NSTitledWindowMask, NSBackingStoreBuffered, false);
        window->setTitle(NSStr("Lost display"));
        window->orderFront();
        NSNotificationCenter::defaultCenter()->addObserverForName(NSApplicationWillTerminateNotification, nullptr,
                                                                  [](NSNotification*) { std::printf("kept the user's work\n"); });
        std::printf("shown\n");
        std::fflush(stdout);
        Pump(20);
        std::printf("still running\n");
        return;
    }
    const LostDisplayRun run = RunUntilTheDisplayGoes("LostDisplay.EndsTheApplicationLikeAQuit", "PELM_LOST_DISPLAY_CHILD",
                                                      "1", "^Lost display$", "shown");
    const std::string& text = run.output;
    EXPECT_NE(text.find("shown"), std::string::npos) << text;
    EXPECT_EQ(text.find("still running"), std::string::npos) << text;
    EXPECT_NE(text.find("the display closed: quitting\n"), std::string::npos) << text;
    EXPECT_NE(text.find("kept the user's work"), std::string::npos) << text;  // the quit's announcement ran
    EXPECT_EQ(run.status, 0) << text;
}

// A display that goes away while a question waits for the user (an alert, a file panel, a print
// dialog, a modal window; run modally or as a sheet) ends the question as the user's Cancel, so
// that an application which handles the quit itself comes back from its modal loop and ends as it
// ends a quit.
TEST(LostDisplay, EndsTheQuestionOnScreenAsACancel)
{
    if (const char* asked = std::getenv("PELM_LOST_DISPLAY_QUESTION")) {
        ASSERT_TRUE(NSConnectDisplay());
        NSRef<NSWindow> window = NSMake<NSWindow>(NSMakeRect(10, 200, 300, 200), NSTitledWindowMask, NSBackingStoreBuffered, false);
        window->setTitle(NSStr("Lost display"));
        window->makeKeyAndOrderFront();
        Pump(0.3);
        NSApp->setTerminationHandler([] {
            std::printf("quit asked\n");
            std::fflush(stdout);
        });
        const std::string question = asked;
        constexpr NSInteger unanswered = 12345;
        NSInteger answer = unanswered;
        const auto sheetEnded = [&] { return PumpUntil([&] { return answer != unanswered; }, 30); };
        if (question == "alert") {
            NSRef<NSAlert> alert = NSMake<NSAlert>();
            alert->setMessageText(NSStr("Save the pages?"));
            for (const char* title : {"Save", "Discard", "Cancel"})
                alert->addButtonWithTitle(NSStr(title));
            answer = alert->runModal();
        } else if (question == "alert sheet") {
            NSRef<NSAlert> alert = NSAlert::alertWithMessageText(NSStr("Replace the file?"), NSStr("Replace"),
                                                                 NSStr("Keep"), nullptr, NSStr("A file of that name exists."));
            alert->beginSheetModalForWindow(window, [&](NSAlert*, NSInteger code, void*) { answer = code; }, nullptr);
            sheetEnded();
        } else if (question == "open panel") {
            NSRef<NSOpenPanel> panel = NSOpenPanel::openPanel();
            panel->setTitle(NSStr("Open the pages"));
            answer = panel->runModal();
        } else if (question == "save sheet") {
            NSRef<NSSavePanel> panel = NSSavePanel::savePanel();
            panel->setTitle(NSStr("Export the page"));
            panel->beginSheetModalForWindow(window, [&](NSModalResponse code) { answer = code; });
            sheetEnded();
        } else if (question == "print") {
            NSRef<NSPrintInfo> info = NSMake<NSPrintInfo>();
            NSRef<NSPrintOperation> job = NSPrintOperation::printOperation(info, 1, [](CGContextRef, NSInteger) {});
            answer = job->runOperation() ? 1 : 0;
        } else if (question == "modal window") {
            NSRef<NSWindow> modal = NSMake<NSWindow>(NSMakeRect(40, 100, 200, 100), NSTitledWindowMask, NSBackingStoreBuffered, false);
            modal->setTitle(NSStr("Modal question"));
            answer = NSApp->runModalForWindow(modal);
        }
        std::printf("answer=%ld\n", static_cast<long>(answer));
        std::fflush(stdout);
        NSApp->setTerminationHandler(nullptr);
        return;
    }
    struct Case {
        const char* question;
        const char* title;   // of the question's window
        NSInteger answer;
    };
    const Case cases[] = {
        {"alert", "^Save the pages\\?$", NSAlertThirdButtonReturn},  // its button "Cancel"
        {"alert sheet", "^Replace the file\\?$", NSAlertAlternateReturn},  // no "Cancel": the last button
        {"open panel", "^Open the pages$", NSModalResponseCancel},
        {"save sheet", "^Export the page$", NSModalResponseCancel},
        {"print", "^Print$", 0},  // nothing printed
        {"modal window", "^Modal question$", NSModalResponseAbort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        const LostDisplayRun run =
            RunUntilTheDisplayGoes("LostDisplay.EndsTheQuestionOnScreenAsACancel", "PELM_LOST_DISPLAY_QUESTION", c.question, c.title);
        const std::string& text = run.output;
        EXPECT_NE(text.find("the display closed: quitting\n"), std::string::npos) << text;
        EXPECT_NE(text.find("quit asked\n"), std::string::npos) << text;
        EXPECT_NE(text.find("answer=" + std::to_string(c.answer) + "\n"), std::string::npos) << text;
        EXPECT_EQ(run.status, 0) << text;
    }
}
