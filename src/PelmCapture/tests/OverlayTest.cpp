// The message overlay's layout, fades and progress bar, the placeholder view, and the device pane
// base's messages and close report; renderings are kept as PNG files.
#include <gtest/gtest.h>

#include <cmath>

#include "CaptureViewTesting.h"
#include "Cocoa/NSClock.h"
#include "Cocoa/NSException.h"
#include "Cocoa/NSKitSupport.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSStringDrawing.h"
#include "PelmCapture/DeviceViewController.h"

// Fills itself with one known grey, so that a pixel of another shade must come from whatever is
// drawn over it.
class CFilledView : public NSView {
public:
    CFilledView(NSRect frame, CGFloat white) : NSView(frame), level(white) {}
    void drawRect(NSRect r) override
    {
        NSColorSetFill(NSColorWithCalibratedWhite(level, 1));
        NSRectFill(r);
    }
    // True because drawRect covers every rectangle it is given with an alpha of 1.
    bool isOpaque() const override { return true; }

private:
    CGFloat level;
};

namespace {

// The measured text width at a size, as the overlay lays it out (integral, plus 8).
CGFloat TextWidth(const char* text, CGFloat size, NSSize room)
{
    // Uses the same font and options as the layout under test; with other ones the measured width
    // would not match.
    NSRef<NSMutableDictionary> attributes = NSMutableDictionary::dictionary();
    attributes->setObject(NSFont::systemFontOfSize(size).get(), NSFontAttributeName);
    const NSRect r = NSStringBoundingRect(NSStr(text), room, NSStringDrawingUsesLineFragmentOrigin, attributes);
    // Rounds both edges outwards before adding the 8: a text from -0.4 to 70.2 gives 71 + 1 + 8 =
    // 80.
    return std::ceil(r.origin.x + r.size.width) - std::floor(r.origin.x) + 8;
}

}  // namespace

// Gives each test a shown window with a filled target view. The window sits at (100, 100), so code
// that mixes up view and screen coordinates ends up visibly off.
class OverlayTest : public testing::Test {
protected:
    void SetUp() override
    {
        target = NSMake<CFilledView>(NSMakeRect(0, 0, 600, 400), 0.8);
        window = ShownWindow(NSMakeRect(100, 100, 600, 400), target);
    }
    // Comes first so that the virtual time is in place before SetUp creates the window, and goes
    // away after it. It starts at 1000 rather than 0.
    VirtualClock clock{1000.0};
    NSRef<CFilledView> target;
    NSRef<NSWindow> window;
};

TEST_F(OverlayTest, LaysOutTextAndIndicatorByStyle)
{
    NSRef<COverlay> overlay = NSMake<COverlay>();
    // The text that an overlay holds before any message has been set.
    EXPECT_EQ("Hello world and a long longword", overlay->text()->utf8());
    // R: the target on the screen less 10 on every side.
    const NSRect r = NSMakeRect(110, 110, 580, 380);
    struct Case {
        int style;
        CGFloat textY;
        CGFloat indicatorWidth;
    };
    // The text sits above the indicator with 15 around each: 15 alone without one, 15 + 32 + 15 =
    // 62 over the spinner, and 15 + 18 + 15 = 48 over the bar, which is 18 high.
    for (const Case& c : {Case{0, 15, 0}, Case{1, 62, 32}, Case{2, 48, 100}}) {
        SCOPED_TRACE(c.style);
        // Begins again without ending the previous style, so one overlay must replace its
        // indicator and lay itself out anew.
        overlay->beginForView(target, NSStr("Scanning"), c.style);
        EXPECT_EQ(target.get(), overlay->targetView());
        EXPECT_EQ(window.get(), overlay->window()->parentWindow());
        const NSRect text = overlay->textField()->frame();
        // The room for the text is the target's rectangle less 15 in each direction; the message
        // is short enough to keep the largest size, 18.
        const CGFloat width = TextWidth("Scanning", 18, NSMakeSize(r.size.width - 15, r.size.height - 15));
        EXPECT_EQ(18, overlay->textFontSize());
        EXPECT_DOUBLE_EQ(15, text.origin.x);
        EXPECT_DOUBLE_EQ(c.textY, text.origin.y);
        EXPECT_DOUBLE_EQ(width, text.size.width);
        const NSRect w = overlay->window()->frame();
        EXPECT_DOUBLE_EQ(width + 30, w.size.width);
        EXPECT_DOUBLE_EQ(text.origin.y + text.size.height + 15, w.size.height);
        EXPECT_DOUBLE_EQ(r.origin.x + (r.size.width - w.size.width) / 2, w.origin.x);
        // Only a third of the spare height goes below the overlay. Screen coordinates grow
        // upwards, so it sits lower than the middle.
        EXPECT_DOUBLE_EQ(r.origin.y + (r.size.height - w.size.height) / 3, w.origin.y);
        if (c.style == 0) {
            EXPECT_EQ(nullptr, overlay->progressIndicator());
        } else {
            // Centred under the text, reaching into the margins when the text is narrower.
            const NSRect i = overlay->progressIndicator()->frame();
            EXPECT_DOUBLE_EQ(c.indicatorWidth, i.size.width);
            // A text 80 wide over the bar of 100 gives (80 - 100) / 2 + 15 = 5, so the bar starts
            // 10 to the left of the text.
            EXPECT_DOUBLE_EQ((width - c.indicatorWidth) / 2 + 15, i.origin.x);
            EXPECT_DOUBLE_EQ(15, i.origin.y);
        }
    }
    overlay->setProgressStyle(2);
    const NSView* bar = overlay->progressIndicator();
    overlay->setProgressStyle(2);
    EXPECT_EQ(bar, overlay->progressIndicator());  // the same style keeps the indicator
    overlay->end();
    // Ending twice must be harmless, since a caller may not know whether a message is still shown.
    overlay->end();
    EXPECT_EQ(nullptr, overlay->targetView());
    // The overlay is a child window while shown; ending has to detach it at once and not only when
    // the fade is over.
    EXPECT_TRUE(window->childWindows().empty());
}

// Covers the lower limit of the font size, the overlay's following of its target, and a target
// that has no window.
TEST_F(OverlayTest, ShrinksTheFontToSixteenAndFollowsTheTarget)
{
    // A small target: the long text fits at none of the sizes and stays at 16.
    NSRef<NSView> small = NSMake<NSView>(NSMakeRect(200, 100, 140, 80));
    target->addSubview(small);
    NSRef<COverlay> overlay = NSMake<COverlay>();
    overlay->beginForView(small, NSStr("A message much too long for the small view it covers"), 0);
    EXPECT_EQ(16, overlay->textFontSize());
    // Window origin plus view origin plus the margin of 10. The size is the view's 140 × 80 less
    // 20 each way.
    const NSRect r = NSMakeRect(100 + 200 + 10, 100 + 100 + 10, 120, 60);
    NSRect w = overlay->window()->frame();
    // At size 16 the overlay is allowed to outgrow the target; the text isn't shrunk any further.
    EXPECT_GT(w.size.width * w.size.height, r.size.width * r.size.height);
    EXPECT_DOUBLE_EQ(r.origin.x + (r.size.width - w.size.width) / 2, w.origin.x);
    // Moving the target moves the overlay with it.
    small->setFrameOrigin(NSMakePoint(250, 120));
    const NSRect moved = overlay->window()->frame();
    EXPECT_DOUBLE_EQ(w.origin.x + 50, moved.origin.x);
    EXPECT_DOUBLE_EQ(w.origin.y + 20, moved.origin.y);
    // A view outside any window is refused.
    NSRef<NSView> loose = NSMake<NSView>(NSMakeRect(0, 0, 10, 10));
    NSRef<COverlay> other = NSMake<COverlay>();
    // Without a window there is no screen position and no parent to attach to, so the call throws.
    EXPECT_THROW(other->beginForView(loose), NSException);
}

// A fade runs on the virtual clock, so the alpha is checked right after each call and again after
// a second, which is long enough for it to finish.
TEST_F(OverlayTest, FadesInNewMessagesOnly)
{
    NSRef<COverlay> overlay = NSMake<COverlay>();
    overlay->beginForView(target, NSStr("Waiting"), 1);
    RunFor(clock, 1);
    EXPECT_DOUBLE_EQ(1, overlay->window()->alphaValue());
    // The comparison goes by length, not by content: "Waiting" and "Pending" both have 7
    // characters. This lets a text that changes in place, such as a counter, update without
    // flicker.
    overlay->setText(NSStr("Pending"));  // same length: replaced without a fade
    EXPECT_DOUBLE_EQ(1, overlay->window()->alphaValue());
    EXPECT_EQ("Pending", overlay->text()->utf8());
    overlay->setText(NSStr("Scanning the page"));
    // The longer text starts again from fully transparent, before any time has passed.
    EXPECT_DOUBLE_EQ(0, overlay->window()->alphaValue());
    RunFor(clock, 1);
    EXPECT_DOUBLE_EQ(1, overlay->window()->alphaValue());
    CGBitmapContextWritePNG(overlay->window()->backingContext(), RenderPath("overlay-spinner.png").c_str());
    overlay->end();
    // The overlay's window stays available after end, which is why its alpha can still be read
    // here.
    RunFor(clock, 1);
    EXPECT_DOUBLE_EQ(0, overlay->window()->alphaValue());
}

// Checks first how the overlay passes progress on to its indicator, then the pixels of a bar on
// its own.
TEST_F(OverlayTest, TheBarFillsFromTheLeftAndKeepsItsRange)
{
    NSRef<COverlay> overlay = NSMake<COverlay>();
    overlay->beginForView(target, NSStr("Scanning"), 1);
    // The value is dropped, not kept for later: progress still reads 0 afterwards.
    overlay->setProgress(50);  // a spinner takes no progress
    EXPECT_EQ(0, overlay->progress());
    overlay->setProgressStyle(2);
    overlay->setProgress(50);
    EXPECT_EQ(50, overlay->progress());
    // This cast is valid only after style 2 has been set; with the spinner the indicator is of
    // another kind.
    auto* bar = static_cast<COverlayProgressIndicator*>(overlay->progressIndicator());
    EXPECT_FLOAT_EQ(50, bar->progress());
    // The bar itself accepts 0 to 100 and throws outside that range instead of limiting the value.
    EXPECT_THROW(bar->setProgress(101), NSException);
    try {
        bar->setProgress(-1);
        FAIL();
    } catch (const NSException& e) {
        // Matches the wording of the reason letter by letter, so any change to that text has to be
        // made here as well.
        EXPECT_NE(std::string::npos, e.reason()->utf8().find("Progress must be grater or equal to 0"));
    }
    overlay->window()->display();
    CGBitmapContextWritePNG(overlay->window()->backingContext(), RenderPath("overlay-bar.png").c_str());

    // The 100 × 18 bar alone on black: filled up to x = 50 inside its inner outline.
    NSRef<CFilledView> black = NSMake<CFilledView>(NSMakeRect(0, 0, 120, 40), 0);
    // The bar covers y from 11 to 29 in a view 40 high. Its middle is 20 counted from either end,
    // so the pixel row needs no flipping.
    NSRef<COverlayProgressIndicator> alone = NSMake<COverlayProgressIndicator>(NSMakeRect(10, 11, 100, 18));
    black->addSubview(alone);
    NSRef<NSWindow> w = ShownWindow(NSMakeRect(0, 0, 120, 40), black);
    alone->setProgress(50);
    w->display();
    CGContextRef c = w->backingContext();
    const int row = 20;  // the bar's middle
    // Every x is the bar's offset of 10 plus a place in the bar. Places 48 and 53 lie close to the
    // edge at 50 on either side, leaving a little room for its smoothing.
    EXPECT_GT(Grey(c, 10 + 30, row), 200);  // filled
    EXPECT_GT(Grey(c, 10 + 48, row), 200);
    EXPECT_LT(Grey(c, 10 + 53, row), 60);   // not filled
    EXPECT_LT(Grey(c, 10 + 90, row), 60);
    EXPECT_GT(Grey(c, 10 + 99, row), 120);  // the outline's inner half
    CGBitmapContextWritePNG(c, RenderPath("overlay-progress-50.png").c_str());
}

// Goes from plain geometry through the click to two drawings, all with the same view, so later
// steps build on the settings made before them.
TEST(PlaceholderView, PictureAreaTextAndClick)
{
    NSRef<CPlaceholderView> view = NSMake<CPlaceholderView>(NSMakeRect(0, 0, 300, 200));
    struct Case {
        const char* text;
        NSRect expected;
    };
    // The margin is 20 on every side. A text takes 40 more from the bottom, moving y from 20 to 60
    // and the height from 160 to 120; an empty text counts as none.
    for (const Case& c : {Case{nullptr, NSMakeRect(20, 20, 260, 160)}, Case{"", NSMakeRect(20, 20, 260, 160)},
                          Case{"No Photos", NSMakeRect(20, 60, 260, 120)}}) {
        // The temporary string lives until the end of this statement, so its raw pointer is valid
        // for the whole call.
        view->setText(c.text ? NSStr(c.text).get() : nullptr);
        EXPECT_TRUE(NSEqualRects(c.expected, view->imageRect())) << (c.text ? c.text : "none");
    }
    // Holds although the view hasn't been put into a window yet.
    EXPECT_TRUE(view->isInMainWindow());

    struct CClickTarget : NSObject {
        // Stays null until the action arrives, which is how the test tells a sent click from one
        // that was not.
        NSObject* sender = nullptr;
        bool answersSelector(SEL s) const override { return sel_isEqual(s, "placeholderClicked:"); }
        NSRef<NSObject> answerSelector(SEL, NSObject* argument) override
        {
            sender = argument;
            return nullptr;
        }
    };
    NSRef<CClickTarget> receiver = NSMake<CClickTarget>();
    view->setTarget(receiver);
    // A target without an action must send nothing, so this comes before setAction.
    view->mouseUp(nullptr);  // no action: nothing
    EXPECT_EQ(nullptr, receiver->sender);
    view->setAction("placeholderClicked:");
    view->mouseUp(nullptr);
    EXPECT_EQ(view.get(), receiver->sender);

    // Text only: drawn at the bottom in light grey on the kit's background.
    NSRef<CVQAppearance> look = NSMake<CVQAppearance>();
    // White, so any darker pixel found below must belong to the text.
    look->setBackgroundColor(NSColorWithCalibratedWhite(1, 1));
    view->setVqAppearance(look);
    NSRef<NSWindow> w = ShownWindow(NSMakeRect(0, 0, 300, 200), view);
    w->display();
    CGContextRef c = w->backingContext();
    int darkest = 255;
    // Pixel rows count from the top, so 130 to 189 are the strip at the bottom where the text
    // stands.
    for (int row = 200 - 70; row < 200 - 10; row++)
        for (int x = 0; x < 300; x++)
            darkest = std::min(darkest, Grey(c, x, row));
    EXPECT_LT(darkest, 200);  // some text was drawn there
    int aboveDarkest = 255;
    for (int row = 10; row < 100; row++)
        for (int x = 0; x < 300; x++)
            aboveDarkest = std::min(aboveDarkest, Grey(c, x, row));
    // Nothing in the upper part is as dark as the text, so the text was not drawn there as well.
    EXPECT_GT(aboveDarkest, darkest);
    CGBitmapContextWritePNG(c, RenderPath("placeholder-text.png").c_str());

    // The camera pane's placeholder: its picture from the library's bundle above the text.
    NSRef<NSImage> picture = NSImage_VQUIKit::imageNamed(NSStr("ImportNoPhotos"), CLocalizedMessages::FrameworkBundle());
    ASSERT_NE(nullptr, picture.get());
    view->setImage(picture);
    view->setText(NSStr("No Photos"));
    w->display();
    int pictureDarkest = 255;
    // Rows 20 to 139 are the picture's rectangle, y from 60 to 180, counted from the top. Column
    // 150 is the middle of the view.
    for (int row = 20; row < 200 - 60; row++)
        pictureDarkest = std::min(pictureDarkest, Grey(c, 150, row));
    EXPECT_LT(pictureDarkest, 200);  // the camera's lens crosses the middle column
    CGBitmapContextWritePNG(c, RenderPath("placeholder-no-photos.png").c_str());
}

namespace {

// Records every report in order, so a missing or a repeated close shows in the list.
class CPaneDelegate : public CDeviceViewControllerDelegate {
public:
    std::vector<CDeviceViewController*> closed;
    void deviceViewControllerDidCloseDevice(CDeviceViewController* pane) override { closed.push_back(pane); }
};

}  // namespace

// Plays the device by hand: the test sets its open state and then calls its delegate, as a real
// device would once it had finished.
TEST(DeviceViewController, ShowsMessagesOnlyInAVisibleWindowAndReportsTheClose)
{
    VirtualClock clock;
    NSRef<CDeviceViewController> pane = NSMake<CDeviceViewController>();
    pane->hideMessage();  // nothing shown yet: nothing happens
    NSRef<NSView> view = NSMake<NSView>(NSMakeRect(0, 0, 400, 300));
    pane->setView(view);
    NSRef<CScriptedDevice> device = NSMake<CScriptedDevice>("scanner");
    NSRef<CDeviceController> session = NSMake<CDeviceController>();
    // The session starts without a device; the pane hands it over later, through setDevice.
    session->initWithDevice(nullptr);
    pane->setDeviceController(session);
    NSRef<CPaneDelegate> delegate = NSMake<CPaneDelegate>();
    pane->setDelegate(delegate);

    // Created but not ordered in, so the view has a window that is not yet visible.
    NSRef<NSWindow> window = NSMake<NSWindow>(NSMakeRect(0, 0, 400, 300), NSTitledWindowMask, NSBackingStoreBuffered, false);
    window->setContentView(view);
    pane->showMessage(NSStr("Waiting for the device"), 1);  // hidden window: nothing shown
    // The overlay exists after the first message even though nothing is shown, so its missing
    // target is what marks it as hidden.
    ASSERT_NE(nullptr, pane->overlay());
    EXPECT_EQ(nullptr, pane->overlay()->targetView());
    window->makeKeyAndOrderFront();
    pane->showMessage(NSStr("Waiting for the device"), 1);
    EXPECT_EQ(view.get(), pane->overlay()->targetView());
    window->orderOut();
    // A message for a hidden window must not leave the old one up: the overlay loses its target.
    pane->showMessage(NSStr("Scanning"), 2);  // ends the shown one, shows nothing
    EXPECT_EQ(nullptr, pane->overlay()->targetView());
    pane->hideMessage();

    pane->setDevice(device);
    EXPECT_EQ(device.get(), session->device());
    pane->openDevice();
    // Set before the callback, so that whoever handles it finds the device already open.
    device->setOpen(true);
    device->delegate()->deviceDidOpenSessionWithError(device, nullptr);
    EXPECT_EQ(CDeviceController::S_Ready, session->state());  // the pane answers the open
    pane->closeDevice();
    device->setOpen(false);
    device->delegate()->deviceDidCloseSessionWithError(device, nullptr);
    // Exactly one report, carrying this pane, and only after the device has confirmed that its
    // session is closed.
    EXPECT_EQ((std::vector<CDeviceViewController*>{pane.get()}), delegate->closed);
}
