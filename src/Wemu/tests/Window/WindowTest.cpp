// The window and its view: painting into the Cocoa window's bitmap, geometry, the window context, and
// what is left of a window's ties once it is destroyed.
#include <filesystem>
#include <string>
#include <vector>

#include "Cocoa/NSException.h"
#include "Cocoa/NSLog.h"
#include "Cocoa/NSNotification.h"
#include "CoreGraphics/CGContext.h"
#include "Wemu/GdiWrappers.h"
#include "WindowTesting.h"

using namespace WindowTesting;

namespace {

std::string Pixel(CGContextRef c, size_t x, size_t row)
{
    const CGPixelRGBA p = CGBitmapContextGetPixel(c, x, row);
    auto level = [](uint8_t v) { return v > 200 ? '1' : v < 50 ? '0' : '?'; };
    return {level(p.red), level(p.green), level(p.blue)};
}

// Paints the client area white and a red 10×10 square at (10, 60), through a paint context.
void PaintWhiteWithRedSquare(RecordingWindow& w)
{
    WEMU::CPaintDC dc(w.Handle());
    ASSERT_TRUE(dc.GetContext());
    EXPECT_EQ(dc.GetContext(), w.CurrentContext());
    BRUSH* white = CreateSolidBrush(RGB(255, 255, 255));
    BRUSH* red = CreateSolidBrush(RGB(255, 0, 0));
    const RECT all = w.GetClientRect();
    const RECT square{10, 60, 20, 70};
    FillRect(dc, &all, white);
    FillRect(dc, &square, red);
    DeleteObject(white);
    DeleteObject(red);
}

using Window = WindowFixture;

// A controller that takes "copy:" and "zoomIn:", and records what reached it.
class ForwardingController : public NSObject {
public:
    bool answersSelector(SEL selector) const override
    {
        return sel_isEqual(selector, "copy:") || sel_isEqual(selector, "zoomIn:") || NSObject::answersSelector(selector);
    }
    std::vector<std::string> received;
    std::vector<NSObject*> arguments;

protected:
    NSRef<NSObject> answerSelector(SEL selector, NSObject* argument) override
    {
        received.push_back(selector);
        arguments.push_back(argument);
        return NSStr("done");
    }
};

}  // namespace

TEST_F(Window, PaintsThroughItsHandlerIntoThePngScrolledInItsScrollView)
{
    window->paintHook = PaintWhiteWithRedSquare;
    // Scrolled down by 50: the square shows at rows 10..19 of the Cocoa window.
    EXPECT_TRUE(window->Scroll(PObj::CPoint(0, 50)));
    EXPECT_EQ(window->Only("DoScroll"), std::vector<std::string>{"DoScroll 0,0"});
    EXPECT_TRUE(UpdateWindow(window->Handle()));
    EXPECT_EQ(window->paints, 1);
    EXPECT_EQ(window->CurrentContext(), nullptr) << "a paint's context ends with the paint";

    CGContextRef pixels = cocoa->backingContext();
    const std::filesystem::path png = std::filesystem::path(::testing::TempDir()) / "wemu-window-paint.png";
    ASSERT_TRUE(CGBitmapContextWritePNG(pixels, png.c_str()));
    EXPECT_GT(std::filesystem::file_size(png), 0u);
    EXPECT_EQ(Pixel(pixels, 15, 15), "100");
    EXPECT_EQ(Pixel(pixels, 5, 15), "111");
    EXPECT_EQ(Pixel(pixels, 15, 25), "111");

    EXPECT_EQ(window->GetVisibleRect(), PObj::CRect(0, 50, 100, 130));
    EXPECT_EQ(window->GetClientRect(), PObj::CRect(0, 0, 200, 300));
    EXPECT_TRUE(window->IsWindowVisible());
    EXPECT_TRUE(window->IsScrollingPossible(WEMU::ScrollHorizontal));
    EXPECT_TRUE(window->IsScrollingPossible(WEMU::ScrollVertical));
    EXPECT_FALSE(window->IsScrollingPossible(static_cast<WEMU::TScrollDirections>(2)));

    // Scrolling past the end comes to rest at the end; DoScroll gets what is left over.
    window->Scroll(PObj::CPoint(150, 250));
    EXPECT_EQ(window->Only("DoScroll").back(), "DoScroll 50,30");
    EXPECT_FALSE(window->IsScrollingPossible(WEMU::ScrollHorizontal));
    EXPECT_FALSE(window->IsScrollingPossible(WEMU::ScrollVertical));
    EXPECT_EQ(window->GetContainerRect(), NSMakeRect(0, 0, 100, 80));

    // Resizing the scroll view tells the window its (document) size.
    scroll->setFrame(NSMakeRect(0, 0, 90, 70));
    EXPECT_EQ(window->Only("OnSize").back(), "OnSize 0 200x300");
    // UpdateWindow of anything but a view does nothing.
    NSRef<NSObject> other = NSMake<NSObject>();
    EXPECT_FALSE(UpdateWindow(other.get()));
    EXPECT_FALSE(UpdateWindow(nullptr));
}

TEST_F(Window, ClientAndVisibleRectanglesTruncateTowardZero)
{
    struct Case {
        NSRect frame;
        PObj::CRect client;
    } cases[] = {
        {NSMakeRect(0.5, 0.5, 10.7, 10.7), PObj::CRect(0, 0, 11, 11)},
        {NSMakeRect(-0.5, -1.7, 3.2, 2.9), PObj::CRect(0, -1, 2, 1)},
        {NSMakeRect(2.9, 3.1, 0.05, 0.05), PObj::CRect(2, 3, 2, 3)},
    };
    for (const Case& c : cases) {
        window->SetCGClientRect(c.frame);
        EXPECT_EQ(window->GetClientRect(), c.client) << c.frame.origin.x;
        EXPECT_EQ(window->GetCGScrollTotalSize(), c.frame.size);
    }
    // A window outside any Cocoa window sees nothing; the view of no window answers zero everywhere.
    RecordingWindow loose;
    loose.SetCGClientRect(NSMakeRect(0.5, 0.5, 10.7, 10.7));
    EXPECT_EQ(loose.GetClientRect(), PObj::CRect(0, 0, 11, 11));
    EXPECT_EQ(loose.GetVisibleRect(), PObj::CRect());
    EXPECT_FALSE(loose.IsWindowVisible());
}

TEST_F(Window, ViewOutsideAScrollViewGetsAZeroFrameAndStillReportsItsSize)
{
    RecordingWindow plain;
    plain.SetCGClientRect(NSMakeRect(5, 6, 40, 30));
    NSRef<NSView> parent = NSMake<NSView>(NSMakeRect(0, 0, 100, 80));
    parent->addSubview(plain.GetNSView());
    EXPECT_EQ(plain.GetCGClientRect(), NSMakeRect(5, 6, 0, 0));
    EXPECT_EQ(plain.Only("OnSize"), std::vector<std::string>{"OnSize 0 0x0"});
    EXPECT_EQ(plain.GetScrollView(), nullptr);
    EXPECT_EQ(window->GetScrollView(), scroll.get());
}

TEST_F(Window, DisabledWindowIsNotPaintedAndItsHandleLeadsNowhere)
{
    EXPECT_EQ(WEMU::CWindow::FromHandle(window->Handle()), window.get());
    window->EnableWindow(false);
    window->Invalidate(false);
    EXPECT_EQ(window->paints, 0);
    EXPECT_EQ(WEMU::CWindow::FromHandle(window->Handle()), nullptr);
    // Put into a scroll view again while disabled, it is still told its new size (so that it can
    // size itself back to its document and scroll once enabled).
    window->log.clear();
    scroll->setDocumentView(nullptr);
    scroll->setDocumentView(window->GetNSView());
    EXPECT_EQ(window->Only("OnSize"), std::vector<std::string>{"OnSize 0 100x80"});
    window->SetScrollTotalSize(PObj::CSize(200, 300));
    window->EnableWindow(true);
    window->Invalidate(false);  // at once, as with true
    EXPECT_EQ(window->paints, 1);
    window->InvalidateRect(PObj::CRect(0, 0, 10, 10), false);
    EXPECT_EQ(window->paints, 2);

    NSRef<NSObject> other = NSMake<NSObject>();
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { WEMU::CWindow::FromHandle(other.get()); }));
    EXPECT_EQ(WEMU::CWindow::FromHandle(nullptr), nullptr);
    // A window that is not in a Cocoa window has no graphics port: no handler runs.
    RecordingWindow loose;
    loose.Invalidate();
    loose.SmartPaint();
    EXPECT_EQ(loose.paints, 0);
}

TEST_F(Window, ExceptionsInPaintingAreLoggedAndOnlyObjectLibraryOnesSwallowed)
{
    window->paintHook = [](RecordingWindow&) { throw new PObj::CInternalError(0, "painter.cpp", 7, 0); };
    ::testing::internal::CaptureStderr();
    window->Invalidate();
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ERROR IN DRAWING!!! Catch PObj exception"), std::string::npos) << err;

    window->paintHook = [](RecordingWindow&) { throw std::runtime_error("boom"); };
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(window->Invalidate(), std::runtime_error);
    err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ERROR IN DRAWING!!! Catch undefined exception in drawing process"), std::string::npos);
    EXPECT_EQ(window->GetNSView()->dirtyRect(), NSZeroRect);
}

TEST_F(Window, LocksCountAndUnsupportedCallsRaiseInternalErrors)
{
    EXPECT_EQ(window->Lock(), 1);
    EXPECT_EQ(window->Lock(), 2);
    EXPECT_FALSE(window->CanRedraw());
    EXPECT_FALSE(PObjTesting::RaisesInternalError([&] {
        window->UnLock();
        window->UnLock();
    }));
    EXPECT_TRUE(window->CanRedraw());
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { window->UnLock(); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { window->EnableAutoScroll(true); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { window->attachToNSView(NSMake<CView>().get()); }));

    EXPECT_EQ(CGraphicsContext::sharedInstance() ? CGraphicsContext::sharedInstance()->stack : 0, 0);
    CGraphicsContext::saveGraphicsState();
    CGraphicsContext::saveGraphicsState();
    EXPECT_EQ(CGraphicsContext::sharedInstance()->stack, 2);
    CGraphicsContext::restoreGraphicsState();
    CGraphicsContext::restoreGraphicsState();
    EXPECT_EQ(CGraphicsContext::sharedInstance()->stack, 0);
}

TEST_F(Window, WindowContextDrawsInPlaceInsideAndOutsideAPaint)
{
    // Outside a paint the context locks the view's focus: document (10, 10) shows at window row 10.
    {
        WEMU::CWindowDC dc(window->Handle());
        ASSERT_TRUE(dc.Handle());
        CGContextSetRGBFillColor(dc, 0, 0, 1, 1);
        CGContextFillRect(dc, CGRectMake(10, 10, 10, 10));
    }
    EXPECT_EQ(Pixel(cocoa->backingContext(), 15, 15), "001");
    // Inside, it is the paint's own context.
    CGContextRef seen = nullptr;
    window->paintHook = [&](RecordingWindow& w) {
        WEMU::CWindowDC dc(w.Handle());
        seen = dc;
    };
    window->Invalidate();
    EXPECT_NE(seen, nullptr);
    // No window: a screen context to measure text with; another object is a wrong cast.
    EXPECT_NE(WEMU::CWindowDC(nullptr, WEMU::WindowContextScreen).Handle(), nullptr);
    NSRef<NSObject> other = NSMake<NSObject>();
    std::string logged;
    NSLogSetHook([&logged](const std::string& line) { logged += line + "\n"; });
    try {
        WEMU::CWindowDC dc(other.get());
        ADD_FAILURE() << "no cast exception";
    } catch (const NSException& e) {
        EXPECT_EQ(e.name()->utf8(), "Cast exception");
        EXPECT_EQ(e.reason()->utf8(), "wrong cast");
    }
    NSLogSetHook(nullptr);
    EXPECT_NE(logged.find("Error obj-c type cast from NSObject to CView"), std::string::npos);
}

TEST_F(Window, ScreenPointsBecomeFlippedClientPoints)
{
    window->Scroll(PObj::CPoint(0, 50));
    struct Case {
        PObj::CPoint screen, client;
    } cases[] = {
        {{300, 280}, {0, 50}},      // top left of the Cocoa window
        {{310, 270}, {10, 60}},     // 10 right, 10 down
        {{399, 201}, {99, 129}},    // bottom right
        {{300, 290}, {0, 40}},      // above the window
    };
    for (const Case& c : cases) {
        PObj::CPoint p = c.screen;
        window->ScreenToClient(p);
        EXPECT_EQ(p, c.client) << c.screen.x << "," << c.screen.y;
    }
}

TEST_F(Window, DestroyedWindowIsReachedByNothingItsViewStillGets)
{
    CView* view = window->GetNSView();
    NSRef<CView> keep = NSRef<CView>::retain(view);
    const int sourcesBefore = dispatch_source_count();
    window->SetTimer(1, 100, nullptr);
    window->addHandlingEvents();
    window->PreprocessEvent(true);
    EXPECT_EQ(dispatch_source_count(), sourcesBefore + 1);
    window.reset();

    EXPECT_EQ(dispatch_source_count(), sourcesBefore);
    EXPECT_EQ(view->userData(), nullptr);
    EXPECT_EQ(view->monitor(), nullptr);
    EXPECT_EQ(WEMU::CWindow::FromHandle(view), nullptr);
    // Paints, frame changes, backing changes, events and timers all find no window to call.
    view->display();
    scroll->setFrame(NSMakeRect(0, 0, 60, 60));
    NSNotificationCenter::defaultCenter()->postNotificationName(NSWindowDidChangeBackingPropertiesNotification, cocoa);
    NSApp->sendEvent(NSEvent::mouseEventWithType(NSRightMouseDown, NSMakePoint(5, 5), 0, -1, cocoa->windowNumber(),
                                                 nullptr, 0, 1, 0));
    NSApp->sendEvent(NSEvent::mouseEventWithType(NSMouseMoved, NSMakePoint(5, 5), 0, -1, cocoa->windowNumber(), nullptr,
                                                 0, 0, 0));
    // The timer would have fired five times by now.
    NSRunLoop::mainRunLoop()->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(0.5));
}

// A window that scrolls itself shows its scroll values on the enclosing scroll view's scrollers,
// where it has them, and hears the knobs' moves as OnHScroll and OnVScroll; once the window is gone
// a knob moved reaches nothing.
TEST_F(Window, ScrollBarValuesShowOnTheScrollersAndTheirKnobsMovesComeBack)
{
    // Without scrollers the values go nowhere.
    window->SetScrollBar(WEMU::ScrollHorizontal, 999, 250, 250);
    scroll->setScrollerStyle(NSScrollerStyleLegacy);
    scroll->setHasHorizontalScroller(true);
    scroll->setHasVerticalScroller(true);
    NSScroller* horizontal = scroll->horizontalScroller();
    NSScroller* vertical = scroll->verticalScroller();
    // Positions 0 to 750 of 1000 with 250 shown, from 250 on; the vertical one shows it all.
    window->SetScrollBar(WEMU::ScrollHorizontal, 999, 250, 250);
    window->SetScrollBar(WEMU::ScrollVertical, 99, 100, 0);
    const NSRect knob = horizontal->knobRect();
    ASSERT_FALSE(NSIsEmptyRect(knob));
    const CGFloat track = horizontal->frame().size.width;
    EXPECT_NEAR(knob.size.width, track / 4, 0.01);
    EXPECT_NEAR(knob.origin.x, (track - knob.size.width) / 3, 0.01);
    EXPECT_TRUE(NSIsEmptyRect(vertical->knobRect()));

    // The knob dragged to the end of its track.
    auto drag = [&](CGFloat from, CGFloat to) {
        for (const auto& [type, x] : {std::pair<NSEventType, CGFloat>{NSLeftMouseDown, from}, {NSLeftMouseDragged, to}, {NSLeftMouseUp, to}}) {
            const NSPoint p = horizontal->convertPointToView(NSMakePoint(x, 5), nullptr);
            NSApp->sendEvent(NSEvent::mouseEventWithType(type, p, 0, -1, cocoa->windowNumber(), nullptr, 0, 1, 0));
        }
    };
    drag(knob.origin.x + 2, track + 20);
    EXPECT_EQ(window->Only("OnHScroll"), std::vector<std::string>({"OnHScroll 5 750"}));
    EXPECT_TRUE(window->Only("OnVScroll").empty());

    window.reset();
    drag(track - 3, 0);
}

// The view hands every message it does not take itself to its controller, and only while it has one.
TEST_F(Window, ViewForwardsWhatItDoesNotTakeToItsController)
{
    RecordingWindow window;
    CView* view = window.GetNSView();
    NSRef<ForwardingController> controller = NSMake<ForwardingController>();
    NSRef<NSString> sender = NSStr("menu item");

    struct Case {
        const char* selector;
        bool withController;
        bool responds;
    };
    const Case cases[] = {
        {"copy:", false, false}, {"copy:", true, true}, {"zoomIn:", true, true}, {"paste:", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.selector) + (c.withController ? " with controller" : " alone"));
        window.AttachToController(c.withController ? controller.get() : nullptr);
        controller->received.clear();
        EXPECT_EQ(c.responds, view->respondsToSelector(c.selector));
        EXPECT_EQ(c.responds ? controller.get() : nullptr, view->forwardingTargetForSelector(c.selector));
        if (c.responds) {
            NSRef<NSObject> result = view->performSelector(c.selector, sender);
            EXPECT_EQ("done", NSDynamicCast<NSString>(result)->utf8());
            EXPECT_EQ(std::vector<std::string>{c.selector}, controller->received);
            EXPECT_EQ(sender.get(), controller->arguments.back());
        } else {
            try {
                view->performSelector(c.selector, sender);
                ADD_FAILURE() << "no exception";
            } catch (const NSException& e) {
                EXPECT_TRUE(e.name()->isEqualToString(NSInvalidArgumentException));
                EXPECT_NE(std::string::npos, e.reason()->utf8().find(std::string(c.selector) + "]: unrecognized selector"));
            }
            EXPECT_TRUE(controller->received.empty());
        }
    }

    // An action sent along the responder chain from a subview reaches the controller through the view.
    window.AttachToController(controller.get());
    controller->received.clear();
    NSRef<NSView> inner = NSMake<NSView>(NSMakeRect(0, 0, 5, 5));
    view->addSubview(inner);
    EXPECT_TRUE(inner->tryToPerform("zoomIn:", nullptr));
    EXPECT_FALSE(inner->tryToPerform("paste:", nullptr));
    EXPECT_EQ(std::vector<std::string>{"zoomIn:"}, controller->received);
    inner->removeFromSuperview();
    window.AttachToController(nullptr);
}
