// The scan-area view: its transform, drags and keys with their limits, the area set from outside,
// the hit test, the tooltip's place, the converter, and the ants (which redraw only their band).
#include <gtest/gtest.h>

#include <cmath>

#include "CaptureViewTesting.h"
#include "Cocoa/NSClock.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSScreen.h"
#include "PelmCapture/ImageView.h"

namespace {

// Sets only the size, which is what the geometry checks depend on; no picture content is added
// here.
NSRef<NSImage> Picture(CGFloat width, CGFloat height)
{
    NSRef<NSImage> image = NSMake<NSImage>();
    image->initWithSize(NSMakeSize(width, height));
    return image;
}

// Counts the view's drawing and what it was asked to draw.
class CCountingImageView : public CImageView {
public:
    using CImageView::CImageView;
    // Counts calls of drawRect, so a redraw split into several rectangles counts once for each.
    int draws = 0;
    // Sum of the rectangles passed in, in square view points; overlapping parts count twice.
    double drawnArea = 0;
    void drawRect(NSRect r) override
    {
        draws++;
        drawnArea += r.size.width * r.size.height;
        CImageView::drawRect(r);
    }
};

// Puts a view that fills its window under a virtual clock. The minimum of 150 × 150 image pixels
// set here limits the drags in the tests below.
struct ViewInWindow {
    ViewInWindow(NSSize viewSize, NSSize imageSize)
    {
        view = NSMake<CCountingImageView>(NSMakeRect(0, 0, viewSize.width, viewSize.height));
        window = ShownWindow(NSMakeRect(0, 0, viewSize.width, viewSize.height), view);
        view->setImage(Picture(imageSize.width, imageSize.height));
        view->setMinSelectedAreaSize(NSMakeSize(150, 150));
    }
    // A mouse event at a point of the (flipped) view.
    NSRef<NSEvent> Mouse(NSEventType type, NSPoint p) const
    {
        // Window coordinates grow upwards and the view's grow downwards, so y is mirrored: in a
        // view 340 high, 70 becomes 270. This works without a further offset only because the view
        // fills the window.
        const NSPoint inWindow = NSMakePoint(p.x, view->bounds().size.height - p.y);
        return NSEvent::mouseEventWithType(type, inWindow, 0, 0, window->windowNumber(), nullptr, 0, 1, 1);
    }
    // Turns image pixels into view points. In a 540 × 340 view with a 1000 × 600 image, pixel
    // (200, 100) lands at (200 × 0.5 + 20, 100 × 0.5 + 20) = (120, 70).
    NSPoint ViewPoint(NSPoint imagePoint) const { return CGPointApplyAffineTransform(imagePoint, view->drawingTransform()); }
    // Starts at an image pixel but moves by view points. The two drag events, at half and at full
    // distance, catch a view that adds the whole offset from the start at every event: it would
    // end 1.5 times too far.
    void Drag(NSPoint fromImage, NSPoint byView)
    {
        // Worked out once before the press, so all four events refer to the same starting point.
        const NSPoint from = ViewPoint(fromImage);
        view->mouseDown(Mouse(NSLeftMouseDown, from));
        view->mouseDragged(Mouse(NSLeftMouseDragged, NSMakePoint(from.x + byView.x / 2, from.y + byView.y / 2)));
        view->mouseDragged(Mouse(NSLeftMouseDragged, NSMakePoint(from.x + byView.x, from.y + byView.y)));
        view->mouseUp(Mouse(NSLeftMouseUp, NSMakePoint(from.x + byView.x, from.y + byView.y)));
    }
    // Declared before the view and the window, so the clock exists when they are created and is
    // destroyed after them.
    VirtualClock clock;
    NSRef<CCountingImageView> view;
    NSRef<NSWindow> window;
};

// Compares with a small tolerance because areas pass through the scaling between view and image,
// which leaves rounding errors.
void ExpectRect(NSRect expected, NSRect actual)
{
    EXPECT_NEAR(expected.origin.x, actual.origin.x, 1e-6);
    EXPECT_NEAR(expected.origin.y, actual.origin.y, 1e-6);
    EXPECT_NEAR(expected.size.width, actual.size.width, 1e-6);
    EXPECT_NEAR(expected.size.height, actual.size.height, 1e-6);
}

}  // namespace

TEST(ImageView, FitsTheImageIntoTheViewLessItsMargins)
{
    struct Case {
        NSSize image;
        double ratio, tx, ty;
    };
    // Less 20 on each side, the view leaves 560 × 760. The height decides here, since 760 / 1754 =
    // 0.433 is smaller than 560 / 1275 = 0.439.
    const double r = 760.0 / 1754.0;
    // The second image is smaller than the room and isn't enlarged: its ratio stays 1 and it is
    // centred, at (560 - 200) / 2 + 20 = 200 and (760 - 100) / 2 + 20 = 350.
    for (const Case& c : {Case{{1275, 1754}, r, (560 - 1275 * r) / 2 + 20, 20}, Case{{200, 100}, 1, 200, 350}}) {
        ViewInWindow f(NSMakeSize(600, 800), c.image);
        EXPECT_DOUBLE_EQ(c.ratio, f.view->ratio());
        const CGAffineTransform t = f.view->drawingTransform();
        EXPECT_NEAR(c.tx, t.tx, 1e-9);
        EXPECT_NEAR(c.ty, t.ty, 1e-9);
        ExpectRect(NSMakeRect(c.tx, c.ty, c.image.width * c.ratio, c.image.height * c.ratio), f.view->imageFrame());
    }
    ViewInWindow f(NSMakeSize(600, 800), NSMakeSize(1275, 1754));
    // A plain number beside the formula above: 1275 × 0.4333 is 552.45, which leaves 7.55 of the
    // 560 points, and half of that plus 20 is 23.77.
    EXPECT_NEAR(23.77, f.view->drawingTransform().tx, 0.005);
}

// Each row grabs the same starting area at a different place. Resizing keeps the opposite edge or
// corner fixed, whereas moving keeps the size.
TEST(ImageView, DragsMoveAndResizeWithinTheImageAndTheMinimum)
{
    // Image 1000 × 600 in a 540 × 340 view: ratio 0.5, one view point is 2 image pixels.
    struct Case {
        const char* what;
        NSPoint grab;    // image pixels
        NSPoint byView;  // view points
        NSRect expected;
    };
    // Its right and bottom edges lie at 600 and 400, the values that the resizing rows count from.
    const NSRect start = NSMakeRect(200, 100, 400, 300);
    // Offsets double on their way to pixels: 20 points on the left edge move it by 40, from 200 to
    // 240, and the width drops from 400 to 360. At the minimum the top left corner stops at 600 -
    // 150 = 450 and 400 - 150 = 250. A move stops at 1000 - 400 = 600 and 600 - 300 = 300 with its
    // size unchanged.
    const std::vector<Case> cases = {
        {"top left past the corner", {200, 100}, {-500, -500}, {{0, 0}, {600, 400}}},
        {"top left to the minimum", {200, 100}, {400, 400}, {{450, 250}, {150, 150}}},
        {"bottom right past the edges", {600, 400}, {500, 500}, {{200, 100}, {800, 500}}},
        {"bottom right to the minimum", {600, 400}, {-400, -400}, {{200, 100}, {150, 150}}},
        {"left edge", {200, 250}, {20, 0}, {{240, 100}, {360, 300}}},
        {"top edge", {400, 100}, {0, 30}, {{200, 160}, {400, 240}}},
        {"move", {400, 250}, {30, 40}, {{260, 180}, {400, 300}}},
        {"move past the image", {400, 250}, {1000, 1000}, {{600, 300}, {400, 300}}},
        // A point inside both a knob and the frame resizes.
        {"knob inside the frame", {202, 102}, {10, 10}, {{220, 120}, {380, 280}}},
        {"outside: nothing", {100, 50}, {50, 50}, start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new view for every row, so no drag state or area carries over from the row before.
        ViewInWindow f(NSMakeSize(540, 340), NSMakeSize(1000, 600));
        // The expected rectangles hold only at this ratio, so the test stops here if it differs.
        ASSERT_DOUBLE_EQ(0.5, f.view->ratio());
        f.view->setSelectedArea(start);
        f.Drag(c.grab, c.byView);
        ExpectRect(c.expected, f.view->selectedArea());
        // Releasing the button must clear the drag type, also after a press outside the area that
        // started nothing.
        EXPECT_EQ(0, f.view->selectionDragType());
    }
}

// One key press moves the area by one view point, which is 2 image pixels at the ratio of 0.5.
TEST(ImageView, ArrowKeysMoveByOneViewPoint)
{
    ViewInWindow f(NSMakeSize(540, 340), NSMakeSize(1000, 600));
    f.view->setSelectedArea(NSMakeRect(0, 100, 400, 300));
    // Sends the function-key character as both the plain and the unmodified text of the event,
    // straight to keyDown without going through the window.
    auto key = [&](unichar c) {
        NSRef<NSString> text = NSString::stringWithCharacters(&c, 1);
        f.view->keyDown(NSEvent::keyEventWithType(NSKeyDown, NSZeroPoint, 0, 0, f.window->windowNumber(), nullptr, text, text, false, 0));
    };
    key(0xF703);  // right
    ExpectRect(NSMakeRect(2, 100, 400, 300), f.view->selectedArea());
    // Down adds to y because the image's coordinates start at the top.
    key(0xF701);  // down
    ExpectRect(NSMakeRect(2, 102, 400, 300), f.view->selectedArea());
    key(0xF702);
    // The first press has brought x from 2 to 0; the second must neither go below 0 nor shrink the
    // area.
    key(0xF702);  // at the left edge: stays
    ExpectRect(NSMakeRect(0, 102, 400, 300), f.view->selectedArea());
    key(0xF700);
    ExpectRect(NSMakeRect(0, 100, 400, 300), f.view->selectedArea());
    // Disabled: no focus, no drag, no menu.
    f.view->setMenu(NSMake<NSMenu>());
    // Checked while enabled first, so the null menu further down can come only from disabling the
    // view.
    EXPECT_NE(nullptr, f.view->menuForEvent(f.Mouse(NSRightMouseDown, f.ViewPoint(NSMakePoint(10, 10)))));
    f.view->setEnabled(false);
    EXPECT_FALSE(f.view->acceptsFirstResponder());
    EXPECT_EQ(nullptr, f.view->menuForEvent(f.Mouse(NSRightMouseDown, f.ViewPoint(NSMakePoint(10, 10)))));
    // This point lies inside the area, so the same drag would move it if the view were enabled.
    f.Drag(NSMakePoint(200, 250), NSMakePoint(30, 30));
    ExpectRect(NSMakeRect(0, 100, 400, 300), f.view->selectedArea());
}

// An area set by code follows other rules than a drag: it is fitted to the image's right and
// bottom edges, but neither the minimum size nor the left and top edges are enforced.
TEST(ImageView, AnAreaSetFromOutsideIsNarrowedToTheImageAndReported)
{
    ViewInWindow f(NSMakeSize(540, 340), NSMakeSize(1000, 600));
    struct Case {
        NSRect set, expected;
    };
    // The first area is wider than the image, so its width is cut to 1000 and x becomes 0. The
    // second fits once moved, to 1000 - 300 = 700 and 600 - 300 = 300. The third keeps its
    // negative origin and its size of 100 × 100, though the minimum is 150.
    for (const Case& c : {Case{{{100, 50}, {1200, 300}}, {{0, 50}, {1000, 300}}}, Case{{{900, 500}, {300, 300}}, {{700, 300}, {300, 300}}},
                          Case{{{-20, -10}, {100, 100}}, {{-20, -10}, {100, 100}}}}) {
        f.view->setSelectedArea(c.set);
        ExpectRect(c.expected, f.view->selectedArea());
    }
    // Bound to a model's key, the narrowed area goes back to the model.
    struct CModel : NSObject {
        // What the view writes back lands here, so the test can read it without asking the view.
        NSRect area = NSZeroRect;
        NSRef<NSObject> valueForKey(const NSString*) const override { return NSValue::valueWithRect(area); }
        void setValueForKey(NSObject* value, const NSString*) override
        {
            area = static_cast<NSValue*>(value)->rectValue();
            // Announces the key that the view is bound to; under another name the binding would
            // not hear of the change.
            didChangeValueForKey(NSStr("scanArea"));
        }
    };
    NSRef<CModel> model = NSMake<CModel>();
    f.view->bind(NSStr("selectedArea"), model, NSStr("scanArea"), nullptr);
    // The same numbers as in the first row above, now followed through to the model.
    f.view->setSelectedArea(NSMakeRect(100, 50, 1200, 300));
    ExpectRect(NSMakeRect(0, 50, 1000, 300), model->area);
    // Unbound before selectAll, so the last check concerns the view alone.
    f.view->unbind(NSStr("selectedArea"));
    f.view->selectAll(nullptr);
    ExpectRect(NSMakeRect(0, 0, 1000, 600), f.view->selectedArea());
}

TEST(ImageView, TooltipStaysInsideAndTheConverterGoesBothWays)
{
    const NSRect bounds = NSMakeRect(20, 20, 500, 300);
    const NSRect box = NSMakeRect(0, 0, 80, 16);
    struct Case {
        NSPoint base, expected;
    };
    // The bounds end at x = 520 and y = 320. A box 80 × 16 can therefore start no further than 440
    // and 304, nor before 20 and 20.
    for (const Case& c : {Case{{100, 100}, {100, 100}}, Case{{480, 100}, {440, 100}}, Case{{100, 310}, {100, 304}},
                          Case{{5, 5}, {20, 20}}}) {
        const NSPoint p = CSelectionSizeTooltip::originForFrame(box, bounds, c.base);
        EXPECT_DOUBLE_EQ(c.expected.x, p.x);
        EXPECT_DOUBLE_EQ(c.expected.y, p.y);
    }
    // The left and top edges win when the box does not fit.
    const NSPoint p = CSelectionSizeTooltip::originForFrame(NSMakeRect(0, 0, 600, 400), bounds, NSMakePoint(100, 100));
    // Fitting the right edge alone would give 520 - 600 = -80; the left limit is applied after it
    // and raises that to 20.
    EXPECT_DOUBLE_EQ(20, p.x);
    EXPECT_DOUBLE_EQ(20, p.y);

    // The first argument is the pixels per inch, the second picks the unit: 0 for inches, 1 for
    // centimetres.
    NSRef<CPixelsToMeasurmentUnitsTransformer> inches = NSMake<CPixelsToMeasurmentUnitsTransformer>(150, 0);
    NSRef<CPixelsToMeasurmentUnitsTransformer> cm = NSMake<CPixelsToMeasurmentUnitsTransformer>(150, 1);
    auto value = [](NSRef<NSObject> v) { return static_cast<NSNumber*>(v.get())->floatValue(); };
    EXPECT_FLOAT_EQ(2.0f, value(inches->transformedValue(NSNumber::numberWithDouble(300))));
    // 300 pixels at 150 per inch are 2 inches, and 2 × 2.54 = 5.08. The reverse below takes 2.54
    // cm back to one inch, or 150 pixels.
    EXPECT_FLOAT_EQ(5.08f, value(cm->transformedValue(NSNumber::numberWithDouble(300))));
    EXPECT_FLOAT_EQ(150.0f, value(cm->reverseTransformedValue(NSNumber::numberWithDouble(2.54))));
    EXPECT_TRUE(cm->allowsReverse());

    // The tooltip shows the area through the converter.
    ViewInWindow f(NSMakeSize(540, 340), NSMakeSize(1000, 600));
    // The converter is set before the area, so the text made for the new area already uses
    // centimetres.
    f.view->setValueTransformerForTooltip(cm);
    f.view->setSelectedArea(NSMakeRect(0, 0, 300, 150));
    EXPECT_EQ("5.08 x 2.54", f.view->selectionTooltip()->text()->utf8());
}

// Steps the animation by hand first, to check exact phases and the cost of one redraw, and only
// then lets the timer run on the virtual clock.
TEST(ImageView, TheAntsMarchThroughEightPhasesAndRedrawOnlyTheirBand)
{
    ViewInWindow f(NSMakeSize(600, 800), NSMakeSize(1275, 1754));
    f.view->setSelectedArea(NSMakeRect(100, 100, 1000, 1400));
    // Draws everything that is still pending, so that later counts contain only what an animation
    // step causes.
    f.window->display();
    CSelectionFrame* frame = f.view->selectionFrame();
    EXPECT_TRUE(frame->isAnimating());
    std::vector<int64_t> phases;
    // Nine steps, one more than there are phases, so the list shows both the wrap from 7 to 0 and
    // the start of the next round.
    for (int i = 0; i < 9; i++) {
        frame->handleAnimationTimer(nullptr);
        phases.push_back(frame->antsPhase());
    }
    EXPECT_EQ((std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7, 0, 1}), phases);

    // Cleared after the full drawing and the nine steps; from here a single step is measured.
    f.view->draws = 0;
    f.view->drawnArea = 0;
    frame->handleAnimationTimer(nullptr);
    // Four separate rectangles instead of one around the whole area. That one would be about 433 ×
    // 607 points, more than half of the view, against the tenth allowed below.
    EXPECT_EQ(4, f.view->draws);
    EXPECT_LT(f.view->drawnArea, 0.1 * 600 * 800);

    // The timer runs in the default mode and in modal panels.
    const int64_t before = frame->antsPhase();
    RunFor(f.clock, 0.35, NSModalPanelRunLoopMode);
    // Adding 8 before the remainder keeps the difference positive when the phase wraps: from 6 to
    // 1 it gives (1 - 6 + 8) % 8 = 3.
    EXPECT_GE((frame->antsPhase() - before + 8) % 8, 3);

    // A new image restarts the ants; none stops them and leaves only the background.
    f.view->setImage(nullptr);
    EXPECT_FALSE(frame->isAnimating());
    f.view->setImage(Picture(1275, 1754));
    // The area isn't set again here: a new image alone is enough to start the animation.
    EXPECT_TRUE(frame->isAnimating());
    f.window->display();
    CGBitmapContextWritePNG(f.window->backingContext(), RenderPath("scan-area-view.png").c_str());
}

// The drag type reads as bits, one for each edge that moves: 1 and 4 are one pair of opposite
// edges, 2 and 8 the other. Sums such as 3 = 1 + 2 are corners, and 15, all four together, moves
// the area.
TEST(ImageView, CursorsFollowTheKnobTable)
{
    struct Case {
        int dragType;
        NSCursor* standard;  // null: a diagonal cursor of the library's pictures
    };
    for (const Case& c : {Case{1, NSCursor::resizeUpDownCursor()}, Case{4, NSCursor::resizeUpDownCursor()},
                          Case{2, NSCursor::resizeLeftRightCursor()}, Case{8, NSCursor::resizeLeftRightCursor()},
                          Case{15, NSCursor::closedHandCursor()}, Case{3, nullptr}, Case{12, nullptr}, Case{6, nullptr},
                          Case{9, nullptr}}) {
        NSCursor* cursor = CImageView::cursorForDragType(c.dragType);
        ASSERT_NE(nullptr, cursor) << c.dragType;
        if (c.standard) {
            EXPECT_EQ(c.standard, cursor) << c.dragType;
        } else {
            // The diagonal cursors carry a picture of their own, so the test checks its type and
            // the hot spot instead of comparing with a standard cursor.
            auto* picture = dynamic_cast<NSImage*>(cursor->image());
            ASSERT_NE(nullptr, picture) << c.dragType;
            EXPECT_DOUBLE_EQ(8, cursor->hotSpot().x);
            EXPECT_DOUBLE_EQ(8, cursor->hotSpot().y);
        }
    }
    // Compares pointers: opposite corners, 3 with 12 and 6 with 9, must share one cursor object,
    // not merely look alike.
    EXPECT_EQ(CImageView::cursorForDragType(3), CImageView::cursorForDragType(12));
    EXPECT_EQ(CImageView::cursorForDragType(6), CImageView::cursorForDragType(9));
    EXPECT_NE(CImageView::cursorForDragType(3), CImageView::cursorForDragType(6));
    // Type 0 means no drag, so there is no cursor to set and callers must expect null.
    EXPECT_EQ(nullptr, CImageView::cursorForDragType(0));
}
