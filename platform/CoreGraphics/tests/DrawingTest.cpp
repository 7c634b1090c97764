// Drawing into bitmap contexts: colours, paths, state, clipping, transforms and PNG output.
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGImageFilters.h"
#include "PObjTesting.h"

namespace {

// The tests below count on this size in their literal coordinates: the top row is y 29, and
// halving the scale of the whole bitmap gives a clip of 20 by 15.
constexpr size_t W = 40, H = 30;

// Components run from 0 to 255. They are plain ints so that they can be compared with a tolerance
// and divided by 255.0 without casts.
struct Color {
    int r, g, b, a;
};
constexpr Color White{255, 255, 255, 255}, Red{255, 0, 0, 255}, Blue{0, 0, 255, 255}, Green{0, 255, 0, 255},
    Black{0, 0, 0, 255};

// Gives each test a bitmap of its own, painted opaque white, so that a pixel nothing was drawn on
// is told apart from black and from transparent. White stays the fill colour until a test sets
// another.
class Drawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
        // Null data and a row length of 0 leave the memory and its layout to the context. The
        // flags describe native 32-bit words with alpha in the top byte on a little-endian
        // machine.
        c = CGBitmapContextCreate(nullptr, W, H, 8, 0, rgb, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
        CGColorSpaceRelease(rgb);
        // A fatal failure here keeps the test body from running, so the tests use c without
        // checking it again.
        ASSERT_NE(c, nullptr);
        CGContextSetRGBFillColor(c, 1, 1, 1, 1);
        CGContextFillRect(c, CGRectMake(0, 0, W, H));
    }
    void TearDown() override { CGContextRelease(c); }

    // The pixel at a point of the base space (origin bottom left, y up).
    CGPixelRGBA at(size_t x, size_t y) { return CGBitmapContextGetPixel(c, x, H - 1 - y); }
    // Takes base-space coordinates, so y 0 is looked up in the last row, 29. The tolerance holds
    // for each component separately, and the trace adds the coordinates to a failure message,
    // which would otherwise point only into this helper.
    void expectAt(size_t x, size_t y, Color want, int tolerance = 0)
    {
        CGPixelRGBA p = at(x, y);
        SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
        EXPECT_NEAR(p.red, want.r, tolerance);
        EXPECT_NEAR(p.green, want.g, tolerance);
        EXPECT_NEAR(p.blue, want.b, tolerance);
        EXPECT_NEAR(p.alpha, want.a, tolerance);
    }

    CGContextRef c = nullptr;
};

TEST_F(Drawing, FillsAndStrokesLandUprightAndSurviveAPngFile)
{
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 10, 10));  // bottom left in the picture
    CGContextSetRGBStrokeColor(c, 0, 0, 1, 1);
    CGContextSetLineWidth(c, 2);
    CGContextStrokeRect(c, CGRectMake(20, 10, 10, 10));

    expectAt(0, 0, Red);
    // The square spans 0…10, so pixel 9 is the last one inside and pixel 10 the first one outside.
    expectAt(9, 9, Red);
    expectAt(10, 10, White);
    // Read without the flip in at(). Green tells the two colours apart, since red is 255 in both
    // white and red.
    EXPECT_EQ(CGBitmapContextGetPixel(c, 0, 0).green, 255);  // the top row of the data stays white
    expectAt(20, 15, Blue);                                  // the left edge (19…21)
    expectAt(25, 15, White);                                 // inside the frame
    expectAt(25, 20, Blue);                                  // the top edge

    // The process id keeps test processes running at the same time out of each other's folder.
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("cg-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::string png = (folder / "drawing.png").string();
    ASSERT_TRUE(CGBitmapContextWritePNG(c, png.c_str()));
    cairo_surface_t* read = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(read), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(read), static_cast<int>(W));
    EXPECT_EQ(cairo_image_surface_get_height(read), static_cast<int>(H));
    // Counts rows from the top, as the PNG does, and reads a pixel as a native 0xAARRGGBB word; a
    // pixel takes 4 bytes.
    auto pixel = [&](int column, int row) {
        return *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(read) +
                                                  row * cairo_image_surface_get_stride(read) + column * 4);
    };
    EXPECT_EQ(pixel(0, H - 1), 0xFFFF0000u);   // red at the bottom left
    EXPECT_EQ(pixel(0, 0), 0xFFFFFFFFu);       // white at the top left
    // The left edge of the frame again: y 15 is row 30 - 1 - 15 = 14 of the picture.
    EXPECT_EQ(pixel(20, H - 1 - 15), 0xFF0000FFu);
    cairo_surface_destroy(read);
    // The parent folder "missing" does not exist, so the write has to report failure. This must
    // come before the folder itself is removed.
    EXPECT_FALSE(CGBitmapContextWritePNG(c, (folder / "missing" / "x.png").c_str()));
    std::filesystem::remove_all(folder);
}

TEST_F(Drawing, PathsFillWithNonZeroWindingAndStrokeWithTheirOwnColour)
{
    // Two overlapping squares drawn the same way round: the overlap stays filled.
    CGContextSetRGBFillColor(c, 0, 1, 0, 1);
    CGContextBeginPath(c);
    CGContextAddRect(c, CGRectMake(0, 0, 10, 10));
    CGContextAddRect(c, CGRectMake(5, 5, 10, 10));
    EXPECT_FALSE(CGContextIsPathEmpty(c));
    CGRect box = CGContextGetPathBoundingBox(c);
    // The box is the union of both squares, 0…10 and 5…15.
    EXPECT_TRUE(CGRectEqualToRect(box, CGRectMake(0, 0, 15, 15)));
    CGContextFillPath(c);
    // Painting uses up the path; otherwise the squares would be painted again along with the
    // triangle below.
    EXPECT_TRUE(CGContextIsPathEmpty(c));
    // The point lies in both squares and has winding number 2. The even-odd rule would leave it
    // white.
    expectAt(7, 7, Green);

    // Triangle, filled and stroked in one go.
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextSetRGBStrokeColor(c, 0, 0, 0, 1);
    CGContextSetLineWidth(c, 2);
    CGContextMoveToPoint(c, 20, 2);
    CGContextAddLineToPoint(c, 38, 2);
    CGContextAddLineToPoint(c, 29, 20);
    CGContextClosePath(c);
    CGContextDrawPath(c, kCGPathFillStroke);
    expectAt(29, 8, Red);
    // The stroke along the base covers y 1…3, and the fill begins at y 2. Black here shows that
    // the stroke is painted over the fill, not under it.
    expectAt(29, 2, Black);
    // Inside the triangle's bounding box but left of its slanted side, which is at about x 28 at
    // this height.
    expectAt(21, 18, White);

    CGContextSetRGBFillColor(c, 0, 0, 1, 1);
    // A circle of radius 6 about (6, 24). The centre of the corner pixel is 5.5 away in both
    // directions, about 7.8 in all.
    CGContextFillEllipseInRect(c, CGRectMake(0, 18, 12, 12));
    expectAt(6, 24, Blue);
    expectAt(0, 29, White);  // the corner lies outside the circle
}

TEST_F(Drawing, SavedStateComesBackWithColoursClipAndTransform)
{
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextSaveGState(c);
    CGContextSetRGBFillColor(c, 0, 0, 1, 1);
    // The clip is set before the translation, so it stays at 0…20 of the base space while the
    // rectangle below moves by 10.
    CGContextClipToRect(c, CGRectMake(0, 0, 20, 30));
    CGRect clip = CGContextGetClipBoundingBox(c);
    EXPECT_TRUE(CGRectEqualToRect(clip, CGRectMake(0, 0, 20, 30)));
    CGContextTranslateCTM(c, 10, 0);
    CGContextFillRect(c, CGRectMake(0, 0, 20, 5));  // 10…30, clipped at 20
    CGContextRestoreGState(c);
    expectAt(15, 2, Blue);
    expectAt(25, 2, White);

    EXPECT_TRUE(CGAffineTransformIsIdentity(CGContextGetCTM(c)));
    EXPECT_TRUE(CGRectEqualToRect(CGContextGetClipBoundingBox(c), CGRectMake(0, 0, W, H)));
    // Lies wholly outside the former clip and sets no colour, so a red pixel at 27 needs the clip,
    // the colour and the transform all to be back.
    CGContextFillRect(c, CGRectMake(25, 0, 5, 5));
    expectAt(27, 2, Red);

    // The one saved state has been used up, so a further restore is an error of the caller.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { CGContextRestoreGState(c); }));
}

TEST_F(Drawing, TransformsScaleTranslateAndFlip)
{
    // Each call acts in the user space left by the one before: the offset is not scaled, and a
    // point (x, y) lands at (20 + 2x, 10 + 2y). In the other order the offset would be (40, 20).
    CGContextTranslateCTM(c, 20, 10);
    CGContextScaleCTM(c, 2, 2);
    CGAffineTransform ctm = CGContextGetCTM(c);
    EXPECT_TRUE(CGAffineTransformEqualToTransform(ctm, CGAffineTransformMake(2, 0, 0, 2, 20, 10)));
    CGContextSetRGBFillColor(c, 0, 0, 1, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 5, 5));  // 20…30 × 10…20
    expectAt(20, 10, Blue);
    expectAt(29, 19, Blue);
    expectAt(30, 19, White);
    // The whole bitmap seen from user space: the left is (0 - 20) / 2 = -10, the bottom (0 - 10) /
    // 2 = -5, and the size 40 / 2 by 30 / 2.
    EXPECT_TRUE(CGRectEqualToRect(CGContextGetClipBoundingBox(c), CGRectMake(-10, -5, 20, 15)));

    // A flipped view's transform: y down from the top.
    CGContextConcatCTM(c, CGAffineTransformInvert(ctm));
    // The inverse has brought the transform back to identity, so this flip stands alone: y becomes
    // 30 - y, and the square at 0…4 lands on 26…30, at the top.
    CGContextConcatCTM(c, CGAffineTransformMake(1, 0, 0, -1, 0, H));
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 4, 4));
    expectAt(0, H - 1, Red);
    expectAt(0, 0, White);
}

// The ways a context goes into an error; it stays there, and nothing more is drawn into it.
TEST(FailedContext, ReportsTheErrorOfItsCairoContext)
{
    // In turn: a matrix that cannot be inverted, a restore without a save, and a source pattern
    // that is itself in an error. The index in the failure messages refers to this order.
    const std::function<void(CGContextRef)> failures[] = {
        [](CGContextRef c) { CGContextScaleCTM(c, 0, 0); },
        [](CGContextRef c) { cairo_restore(CGContextGetCairo(c)); },
        [](CGContextRef c) {
            cairo_pattern_t* bad = cairo_pattern_create_for_surface(nullptr);  // a pattern in an error
            cairo_set_source(CGContextGetCairo(c), bad);
            cairo_pattern_destroy(bad);
        },
    };
    // No context at all does not count as a failed one.
    EXPECT_FALSE(CGContextHasFailed(nullptr));
    for (size_t i = 0; i < std::size(failures); ++i) {
        CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
        CGContextRef c = CGBitmapContextCreate(nullptr, 4, 4, 8, 0, rgb, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
        CGColorSpaceRelease(rgb);
        EXPECT_FALSE(CGContextHasFailed(c)) << i;
        failures[i](c);
        EXPECT_TRUE(CGContextHasFailed(c)) << i;
        // Cairo keeps an error once it has one, so neither a save and restore nor further drawing
        // may clear it.
        CGContextSaveGState(c);
        CGContextRestoreGState(c);
        CGContextSetRGBFillColor(c, 1, 0, 0, 1);
        CGContextFillRect(c, CGRectMake(0, 0, 4, 4));
        EXPECT_TRUE(CGContextHasFailed(c)) << i;
        // The bitmap was never painted, so red stays 0 as long as the fill above has no effect.
        EXPECT_EQ(CGBitmapContextGetPixel(c, 1, 1).red, 0) << i;
        CGContextRelease(c);
    }
}

TEST_F(Drawing, AlphaAndHairlines)
{
    CGContextSetAlpha(c, 0.5);
    CGContextSetRGBFillColor(c, 0, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 10, 10));
    // Half of black over white is 255 * 0.5 = 127.5, which may round either way, hence the
    // tolerance. The white below is opaque, so the result stays opaque.
    expectAt(5, 5, Color{128, 128, 128, 255}, 1);
    CGContextSetAlpha(c, 1);

    // Width 0 is one device pixel even when the user space is scaled up.
    CGContextScaleCTM(c, 10, 10);
    // With antialiasing the line could spread over neighbouring columns as a paler blue, and the
    // exact comparison would fail.
    CGContextSetShouldAntialias(c, false);
    CGContextSetLineWidth(c, 0);
    CGContextSetRGBStrokeColor(c, 0, 0, 1, 1);
    // Scaled by 10, x is 20.5, the middle of column 20, and the line runs from y 5 to 25. A pen of
    // one user unit would be 10 pixels wide and colour columns 18 and 22 as well.
    CGContextMoveToPoint(c, 2.05, 0.5);
    CGContextAddLineToPoint(c, 2.05, 2.5);
    CGContextStrokePath(c);
    expectAt(20, 15, Blue);
    expectAt(22, 15, White);
    expectAt(18, 15, White);
}

TEST(CGContextCreation, UnsupportedLayoutsAreRefused)
{
    // Each refused call has to do both: raise the internal error and return null. The first one
    // fails because a row of 3 bytes cannot hold 4 grey pixels.
    CGColorSpaceRef gray = CGColorSpaceCreateDeviceGray();
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    // Grey: 8 bits, no alpha, rows at least the width.
    EXPECT_TRUE(PObjTesting::RaisesInternalError(
        [&] { EXPECT_EQ(CGBitmapContextCreate(nullptr, 4, 4, 8, 3, gray, kCGImageAlphaNone), nullptr); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError(
        [&] { EXPECT_EQ(CGBitmapContextCreate(nullptr, 4, 4, 8, 4, gray, kCGImageAlphaPremultipliedLast), nullptr); }));
    // The row of 8 bytes would be long enough for 4 pixels of 16 bits, so it is the depth that is
    // refused.
    EXPECT_TRUE(PObjTesting::RaisesInternalError(
        [&] { EXPECT_EQ(CGBitmapContextCreate(nullptr, 4, 4, 16, 8, gray, kCGImageAlphaNone), nullptr); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError(
        [&] { EXPECT_EQ(CGBitmapContextCreate(nullptr, 4, 4, 16, 0, rgb, kCGImageAlphaPremultipliedLast), nullptr); }));
    uint32_t pixels[4 * 2] = {};
    // The context draws into the caller's array here, 4 words or 16 bytes a row, so the array has
    // to outlive it.
    CGContextRef wrapped = CGBitmapContextCreate(pixels, 4, 2, 8, 16, rgb, kCGImageAlphaPremultipliedFirst);
    ASSERT_NE(wrapped, nullptr);
    CGContextSetRGBFillColor(wrapped, 0, 1, 0, 1);
    CGContextFillRect(wrapped, CGRectMake(0, 0, 1, 1));
    // The array is read directly below, so drawing still pending must be written to it first.
    CGContextFlush(wrapped);
    EXPECT_EQ(pixels[4], 0xFF00FF00u);  // bottom-left pixel: the first of the second row
    EXPECT_EQ(pixels[0], 0u);

    CGColorRef color = CGColorCreateGenericRGB(0.25, 0.5, 0.75, 1);
    EXPECT_EQ(CGColorGetNumberOfComponents(color), 4u);
    EXPECT_DOUBLE_EQ(CGColorGetComponents(color)[1], 0.5);
    // Created separately from the first colour, so the comparison goes by components.
    CGColorRef same = CGColorCreateGenericRGB(0.25, 0.5, 0.75, 1);
    EXPECT_TRUE(CGColorEqualToColor(color, same));
    CGColorRelease(same);
    CGColorRelease(color);
    CGContextRelease(wrapped);
    CGColorSpaceRelease(rgb);
    CGColorSpaceRelease(gray);
}

// A device-grey context: one byte a pixel, rows from the top, colours drawn as their grey, images grey.
TEST(GreyContext, DrawsColoursAsTheirGreyInRowsOfTheWidth)
{
    CGColorSpaceRef gray = CGColorSpaceCreateDeviceGray();
    CGContextRef c = CGBitmapContextCreate(nullptr, 5, 3, 8, 0, gray, kCGImageAlphaNone);
    CGColorSpaceRelease(gray);
    ASSERT_NE(c, nullptr);
    // Rows are as long as the width, without padding to a multiple of four. The comparison of 15
    // consecutive bytes below relies on that.
    EXPECT_EQ(5u, CGBitmapContextGetBytesPerRow(c));
    CGContextSetRGBFillColor(c, 1, 1, 1, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 5, 3));
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 2, 1));  // bottom row, two pixels
    const auto* bytes = static_cast<const unsigned char*>(CGBitmapContextGetData(c));
    ASSERT_NE(bytes, nullptr);
    // Rows run from the top, so the two red pixels of the bottom row are bytes 2 * 5 + 0 and 2 * 5
    // + 1; red is expected as grey 76.
    const std::vector<int> expected{255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 76, 76, 255, 255, 255};
    EXPECT_EQ(expected, std::vector<int>(bytes, bytes + 15));

    // The image of the context is grey, the same way up.
    CGImageRef image = CGBitmapContextCreateImage(c);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(5u, CGImageGetWidth(image));
    EXPECT_EQ(3u, CGImageGetHeight(image));
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGContextRef view = CGBitmapContextCreate(nullptr, 5, 3, 8, 0, rgb, kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(rgb);
    CGContextDrawImage(view, CGRectMake(0, 0, 5, 3), image);
    // Different channels are read on purpose: grey 76 has to arrive in red and in blue alike. The
    // white top row shows that the image was not turned over.
    EXPECT_EQ(76, CGBitmapContextGetPixel(view, 0, 2).red);
    EXPECT_EQ(76, CGBitmapContextGetPixel(view, 1, 2).blue);
    EXPECT_EQ(255, CGBitmapContextGetPixel(view, 2, 2).green);
    EXPECT_EQ(255, CGBitmapContextGetPixel(view, 0, 0).red);
    CGContextRelease(view);
    CGImageRelease(image);
    CGContextRelease(c);
}

TEST(GreyContext, KeepsTheCallersBytesAndWhatTheCallerWrites)
{
    // Rows of 8 bytes for a width of 3: the caller's picture is drawn over, the padding untouched.
    std::vector<unsigned char> pixels(8 * 2, 200);
    CGColorSpaceRef gray = CGColorSpaceCreateDeviceGray();
    CGContextRef c = CGBitmapContextCreate(pixels.data(), 3, 2, 8, 8, gray, kCGImageAlphaNone);
    CGColorSpaceRelease(gray);
    ASSERT_NE(c, nullptr);
    CGContextSetRGBFillColor(c, 0, 0, 0, 1);
    // In a picture 2 rows high, y 1 is the first row in memory, so this is byte 2.
    CGContextFillRect(c, CGRectMake(2, 1, 1, 1));  // top right
    CGContextFlush(c);
    EXPECT_EQ(0, pixels[2]);
    EXPECT_EQ(200, pixels[0]);
    // Byte 9 is the second pixel of the second row (8 + 1): drawing changes only the pixel it
    // covers.
    EXPECT_EQ(200, pixels[9]);
    EXPECT_EQ(200, pixels[5]);  // padding
    // A byte written after the data was asked for is part of the picture from then on.
    static_cast<unsigned char*>(CGBitmapContextGetData(c))[8] = 10;
    CGContextSetRGBFillColor(c, 1, 1, 1, 1);
    CGContextFillRect(c, CGRectMake(2, 0, 1, 1));
    // The later fill touches only the pixel beside it. The 10 written by hand and the black pixel
    // drawn earlier both have to survive, so the context may not draw from an outdated copy.
    EXPECT_EQ(10, CGBitmapContextGetPixel(c, 0, 1).red);
    EXPECT_EQ(255, CGBitmapContextGetPixel(c, 2, 1).red);
    EXPECT_EQ(0, CGBitmapContextGetPixel(c, 2, 0).red);
    CGContextRelease(c);
}

// The colour filters, pixel by pixel: each row gives a filter, the colour in and the colour out.
TEST(ImageFilters, InvertPosterizeAndColorControls)
{
    struct Row {
        const char* name;
        std::function<CGImageRef(CGImageRef)> filter;
        Color in, out;
    };
    // The expected values can be worked out by hand. Inverting takes 51 to 255 - 51 = 204. Three
    // levels are 0, 128 and 255, so 160 goes to 128 and 60 to 0. Contrast 4 spreads about the
    // middle: (140 - 127.5) * 4 + 127.5 = 177.5, while 255 is held at 255. Brightness 0.5 adds
    // 127.5, so 51 becomes 178.5.
    const std::vector<Row> rows{
        {"invert", [](CGImageRef i) { return CGImageCreateInverted(i); }, {255, 0, 51, 255}, {0, 255, 204, 255}},
        {"posterize 2", [](CGImageRef i) { return CGImageCreatePosterized(i, 2); }, {200, 100, 128, 255}, {255, 0, 255, 255}},
        {"posterize 3", [](CGImageRef i) { return CGImageCreatePosterized(i, 3); }, {160, 60, 128, 255}, {128, 0, 128, 255}},
        {"saturation 0", [](CGImageRef i) { return CGImageCreateWithColorControls(i, 0, 0, 1); }, {255, 0, 0, 255}, {54, 54, 54, 255}},
        {"contrast 4", [](CGImageRef i) { return CGImageCreateWithColorControls(i, 1, 0, 4); }, {140, 100, 255, 255}, {178, 17, 255, 255}},
        {"brightness", [](CGImageRef i) { return CGImageCreateWithColorControls(i, 1, 0.5, 1); }, {0, 51, 200, 255}, {128, 179, 255, 255}},
    };
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CGContextRef source = CGBitmapContextCreate(nullptr, 2, 1, 8, 0, rgb, kCGImageAlphaPremultipliedFirst);
        CGContextSetRGBFillColor(source, row.in.r / 255.0, row.in.g / 255.0, row.in.b / 255.0, 1);
        CGContextFillRect(source, CGRectMake(0, 0, 2, 1));
        CGImageRef image = CGBitmapContextCreateImage(source);
        CGImageRef filtered = row.filter(image);
        ASSERT_NE(filtered, nullptr);
        CGContextRef out = CGBitmapContextCreate(nullptr, 2, 1, 8, 0, rgb, kCGImageAlphaPremultipliedFirst);
        // The result is read by drawing it into a fresh context, so the check does not depend on
        // how the filtered image stores its pixels.
        CGContextDrawImage(out, CGRectMake(0, 0, 2, 1), filtered);
        const CGPixelRGBA p = CGBitmapContextGetPixel(out, 1, 0);
        // One step either way is allowed for values that fall between two integers, such as 177.5.
        EXPECT_NEAR(row.out.r, p.red, 1);
        EXPECT_NEAR(row.out.g, p.green, 1);
        EXPECT_NEAR(row.out.b, p.blue, 1);
        CGImageRelease(filtered);
        CGImageRelease(image);
        CGContextRelease(out);
        CGContextRelease(source);
    }
    CGColorSpaceRelease(rgb);
    EXPECT_EQ(nullptr, CGImageCreateInverted(nullptr));
}

// A page drawn through a print dialog's cairo context: dots at the resolution, y up from the page's
// bottom, on top of the owner's device transform (here twice the points, 10 pixels in).
TEST(CairoPage, DrawsDotsUprightThroughTheOwnersTransform)
{
    // Room for the page at twice its points, 100 by 200, with a margin of 10 on each side.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 120, 220);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // The owner's transform has to be in place before the page is made, since the page's own space
    // is built on top of it.
    cairo_translate(cr, 10, 10);
    cairo_scale(cr, 2, 2);
    CGContextRef page = CGContextCreateWithCairoPage(cr, CGSizeMake(50, 100), 144);  // 2 dots a point
    ASSERT_NE(page, nullptr);
    const CGSize size = CGContextGetPageSize(page);
    EXPECT_DOUBLE_EQ(size.width, 50);
    EXPECT_DOUBLE_EQ(size.height, 100);
    EXPECT_DOUBLE_EQ(CGContextGetDotsPerInch(page), 144);
    CGContextSetRGBFillColor(page, 1, 0, 0, 1);
    // Given in dots: 20 dots at 144 to the inch are 10 points, which the owner's scale turns into
    // 20 device pixels.
    CGContextFillRect(page, CGRectMake(0, 0, 20, 20));  // the page's bottom left 10 × 10 points
    CGContextRelease(page);
    cairo_destroy(cr);
    // The pixels are read straight from memory, so the surface is flushed after the last drawing.
    cairo_surface_flush(surface);
    const auto pixel = [&](int x, int y) {
        const unsigned char* data = cairo_image_surface_get_data(surface);
        return *reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(surface) + x * 4) & 0xFFFFFF;
    };
    EXPECT_EQ(pixel(11, 208), 0xFF0000u);  // device: 10 + 2 × (0…10) across, 10 + 2 × (90…100) down
    EXPECT_EQ(pixel(29, 191), 0xFF0000u);
    // These two lie just past the square, which ends at 30 across and begins at 190 down; a wrong
    // scale or offset would colour them.
    EXPECT_EQ(pixel(31, 208), 0xFFFFFFu);
    EXPECT_EQ(pixel(11, 189), 0xFFFFFFu);
    cairo_surface_destroy(surface);

    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CGContextCreateWithCairoPage(nullptr, CGSizeMake(50, 100), 144); }));
}

}  // namespace
