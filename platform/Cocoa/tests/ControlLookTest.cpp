// What pictures of views show of their controls (the headless look): buttons with their image at
// its place against the title, check boxes by state, fields with value or placeholder; and PDF
// drawings read as images.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Cocoa/NSControl.h"
#include "Cocoa/NSGraphicsContext.h"
#include "Cocoa/NSWindow.h"
#include "CoreGraphics/CGContext.h"

namespace {

// A picture of the control alone on white.
struct Picture {
    CGContextRef port = nullptr;
    size_t width = 0, height = 0;
    explicit Picture(NSView* view) : width(size_t(view->bounds().size.width)), height(size_t(view->bounds().size.height))
    {
        CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
        port = CGBitmapContextCreate(nullptr, width, height, 8, 0, space, kCGImageAlphaPremultipliedFirst);
        CGColorSpaceRelease(space);
        CGContextSetRGBFillColor(port, 1, 1, 1, 1);
        CGContextFillRect(port, CGRectMake(0, 0, width, height));
        NSRef<NSGraphicsContext> context = NSGraphicsContext::graphicsContextWithGraphicsPort(port, false);
        view->displayRectIgnoringOpacity(view->bounds(), context.get());
    }
    ~Picture() { CGContextRelease(port); }
    CGPixelRGBA at(size_t x, size_t row) const { return CGBitmapContextGetPixel(port, x, row); }
    // The columns and rows (from the top) of the pixels the test takes: left, top, right, bottom;
    // all −1 when there is none.
    template <typename F>
    std::array<int, 4> box(F takes) const
    {
        std::array<int, 4> b{-1, -1, -1, -1};
        for (size_t row = 0; row < height; ++row)
            for (size_t x = 0; x < width; ++x)
                if (takes(at(x, row))) {
                    b[0] = b[0] < 0 ? int(x) : std::min(b[0], int(x));
                    b[1] = b[1] < 0 ? int(row) : b[1];
                    b[2] = std::max(b[2], int(x));
                    b[3] = int(row);
                }
        return b;
    }
};

bool Red(CGPixelRGBA p)
{
    return p.red > 200 && p.green < 60 && p.blue < 60;
}

bool Ink(CGPixelRGBA p)  // the title's dark glyphs
{
    return p.red < 120 && p.green < 120 && p.blue < 120;
}

NSRef<NSImage> RedSquare()
{
    NSRef<NSImage> image = NSMake<NSImage>();
    image->initWithSize(NSMakeSize(8, 8));
    image->lockFocus();
    CGContextRef c = NSGraphicsContext::currentContext()->graphicsPort();
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 8, 8));
    image->unlockFocus();
    return image;
}

}  // namespace

TEST(ControlLook, AButtonsImageStandsWhereItsPositionSays)
{
    struct Case {
        NSCellImagePosition position;
        const char* title;
        bool imageShown, titleShown;
        int imageAgainstTitle;  // −1 left of it, 1 right of it, 0 either (only one shows)
    };
    const Case cases[] = {
        {NSNoImage, "Languages", false, true, 0},
        {NSImageOnly, "Languages", true, false, 0},
        {NSImageLeft, "Languages", true, true, -1},
        {NSImageRight, "Languages", true, true, 1},
        {NSImageRight, "", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " at position " + std::to_string(c.position));
        NSRef<NSButton> button = NSMake<NSButton>(NSMakeRect(0, 0, 200, 24));
        button->setTitle(NSStr(c.title).get());
        button->setImage(RedSquare().get());
        button->setImagePosition(c.position);
        const Picture picture(button.get());
        const auto image = picture.box(Red);
        const auto title = picture.box(Ink);
        EXPECT_EQ(image[0] >= 0, c.imageShown);
        EXPECT_EQ(title[0] >= 0, c.titleShown);
        if (c.imageShown) {
            // At its own size, upright in the button's height.
            EXPECT_EQ(image[2] - image[0] + 1, 8);
            EXPECT_EQ(image[3] - image[1] + 1, 8);
            EXPECT_NEAR(image[1], 8, 1);
        }
        if (c.imageAgainstTitle < 0) {
            EXPECT_LT(image[2], title[0]);
        }
        if (c.imageAgainstTitle > 0) {
            EXPECT_GT(image[0], title[2]);
        }
        if (c.imageShown && !c.titleShown) {
            EXPECT_NEAR((image[0] + image[2]) / 2.0, 100, 1) << "alone, the image is centred";
        }
    }
}

TEST(ControlLook, CheckBoxesFieldsAndPopUpsShowTheirValues)
{
    // A check box that is on has its blue box; off, a white one; the title follows, grey when disabled.
    NSRef<NSButton> box = NSMake<NSButton>(NSMakeRect(0, 0, 200, 18));
    box->setButtonType(NSSwitchButton);
    box->setTitle(NSStr("Merge all files into one").get());
    auto Blue = [](CGPixelRGBA p) { return p.blue > 200 && p.red < 100; };
    EXPECT_LT(Picture(box.get()).box(Blue)[0], 0);
    box->setState(NSOnState);
    const auto on = Picture(box.get()).box(Blue);
    EXPECT_EQ(on[0], 0);
    EXPECT_EQ(on[2], 13);
    EXPECT_GE(Picture(box.get()).box(Ink)[0], 18) << "the title after the box";
    box->setEnabled(false);
    EXPECT_LT(Picture(box.get()).box(Ink)[0], 0) << "no dark title when disabled";

    // An empty field shows its placeholder in grey; a value in dark ink.
    NSRef<NSTextField> field = NSMake<NSTextField>(NSMakeRect(0, 0, 200, 22));
    field->setPlaceholderString(NSStr("Leave empty").get());
    auto Grey = [](CGPixelRGBA p) { return p.red > 130 && p.red < 165 && std::abs(int(p.red) - int(p.blue)) < 10; };
    const Picture empty(field.get());
    EXPECT_GE(empty.box(Grey)[0], 7) << "inside the border and padding";
    EXPECT_LT(empty.box(Ink)[0], 0);
    field->setStringValue(NSStr("book").get());
    EXPECT_GE(Picture(field.get()).box(Ink)[0], 7);

    // A pop-up shows the selected item's title; with no items, none.
    NSRef<NSPopUpButton> popUp = NSMake<NSPopUpButton>(NSMakeRect(0, 0, 200, 24), false);
    const auto arrowOnly = Picture(popUp.get()).box(Ink);
    popUp->addItemWithTitle(NSStr("Exact copy").get());
    const auto titled = Picture(popUp.get()).box(Ink);
    EXPECT_GT(arrowOnly[0], 150) << "only the arrow at the right";
    EXPECT_LT(titled[0], 20) << "the title at the left";
}

TEST(ControlLook, TheDisclosureTrianglePointsRightWhenOffAndDownWhenOn)
{
    // A 13 × 13 on/off button with the disclosure bezel: no frame, only the dark triangle; a click
    // turns it on and the triangle points down, another turns it back.
    NSRef<NSButton> triangle = NSMake<NSButton>(NSMakeRect(0, 0, 13, 13));
    triangle->setButtonType(NSPushOnPushOffButton);
    triangle->setBezelStyle(NSDisclosureBezelStyle);
    struct Pixel {
        size_t x, row;
        bool dark;
    };
    struct Case {
        NSInteger state;
        std::vector<Pixel> pixels;
    };
    const Case cases[] = {
        // Right: the broad left edge, the point at the middle of the right side.
        {NSOffState,
         {{4, 3, true}, {9, 6, true}, {3, 9, true}, {9, 3, false}, {9, 9, false}, {6, 12, false}, {0, 0, false}, {12, 12, false}}},
        // Down: the broad top edge, the point at the middle of the bottom.
        {NSOnState,
         {{3, 4, true}, {9, 4, true}, {9, 3, true}, {6, 8, true}, {3, 9, false}, {9, 9, false}, {9, 6, false}, {0, 0, false}}},
        {NSOffState, {{9, 6, true}, {3, 9, true}, {9, 3, false}}},
    };
    for (const Case& c : cases) {
        if (triangle->state() != c.state)
            triangle->performClick(nullptr);
        ASSERT_EQ(triangle->state(), c.state) << "a click toggles it";
        const Picture picture(triangle.get());
        for (const Pixel& pixel : c.pixels)
            EXPECT_EQ(Ink(picture.at(pixel.x, pixel.row)), pixel.dark)
                << "state " << c.state << ", pixel " << pixel.x << "," << pixel.row;
    }
    // The same button without the bezel keeps a push button's frame.
    triangle->setBezelStyle(NSRegularSquareBezelStyle);
    EXPECT_LT(Picture(triangle.get()).at(6, 0).red, 200);
}

TEST(ControlLook, ControlsLeaveTheWindowStoreToTheDisplaysWidgets)
{
    // Without a display a window's store shows the control; a picture always does. (With a display
    // the widget shows it: tested by the display tests.)
    NSRef<NSWindow> window = NSMake<NSWindow>(NSMakeRect(0, 0, 200, 24), NSTitledWindowMask, NSBackingStoreBuffered, false);
    NSRef<NSButton> button = NSMake<NSButton>(NSMakeRect(0, 0, 200, 24));
    button->setTitle(NSStr("OK").get());
    window->setContentView(button.get());
    window->display();
    const CGPixelRGBA border = CGBitmapContextGetPixel(window->backingContext(), 100, 0);
    EXPECT_LT(border.red, 200) << "the button's border is in the store";
}

TEST(ControlLook, PdfDrawingsAreReadAtTheirSizeInPoints)
{
    // The arrow: a triangle pointing down over a 9 × 6 point page.
    const std::string pdf = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                            "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
                            "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 9 6] /Contents 4 0 R /Resources << >> >>\nendobj\n"
                            "4 0 obj\n<< /Length 38 >>\nstream\n0 g\n0.5 5.5 m\n8.5 5.5 l\n4.5 0.5 l\nh\nf\nendstream\nendobj\n"
                            "trailer\n<< /Size 5 /Root 1 0 R >>\n%%EOF\n";
    NSRef<NSImage> image = NSMake<NSImage>();
    ASSERT_TRUE(image->initWithData(NSData::dataWithBytes(pdf.data(), pdf.size()).get()));
    EXPECT_EQ(image->size().width, 9);
    EXPECT_EQ(image->size().height, 6);
    NSBitmapPixels pixels;
    ASSERT_TRUE(NSReadCGImagePixels(image->CGImage(), pixels));
    EXPECT_GT(pixels.width, 9u) << "more pixels than points";
    auto Alpha = [&](double x, double yFromTop) {
        const size_t px = size_t(x / 9 * pixels.width), row = size_t(yFromTop / 6 * pixels.height);
        return pixels.rgba[(row * pixels.width + px) * 4 + 3];
    };
    EXPECT_GT(Alpha(4.5, 1), 200) << "the broad top";
    EXPECT_LT(Alpha(0.5, 5), 20) << "transparent beside the point";
    // Not a picture at all: refused, the image stays empty.
    NSRef<NSImage> other = NSMake<NSImage>();
    EXPECT_FALSE(other->initWithData(NSData::dataWithBytes("%PDF-1.4 broken", 15).get()));
    EXPECT_EQ(other->size().width, 0);
}
