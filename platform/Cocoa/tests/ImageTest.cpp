// Image data: TIFF pictures in the forms libtiff writes reach NSImage with their pixels.
#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Cocoa/NSGraphicsContext.h"
#include "Cocoa/NSImage.h"
#include "CoreGraphics/CGImage.h"
#include "CoreGraphics/CGColor.h"
#include "CoreGraphics/CGContext.h"

namespace {

// A 4 x 2 picture: top row red, green, blue, white; bottom row black, grey, yellow, half-clear cyan.
const uint8_t ImageTestRgba[8][4] = {{255, 0, 0, 255}, {0, 255, 0, 255},   {0, 0, 255, 255},   {255, 255, 255, 255},
                                     {0, 0, 0, 255},   {128, 128, 128, 255}, {255, 255, 0, 255}, {0, 255, 255, 128}};

// Writes a TIFF of the picture through libtiff with the fields the case sets, and answers its bytes.
std::string WriteTiff(const std::function<void(TIFF*)>& fields, const std::function<std::vector<uint8_t>(int row)>& rowBytes)
{
    // Has to be a writable array, because mkstemp puts the real name in place of the X characters.
    // The descriptor is closed at once, since libtiff opens the file by its path.
    char path[] = "/tmp/imagetest-XXXXXX";
    const int fd = mkstemp(path);
    close(fd);
    TIFF* tiff = TIFFOpen(path, "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 4);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 2);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Both rows go into one strip, so a compressed case is packed as a single block.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 2);
    // The case's fields must be set before the first scanline: libtiff sets up the compressor and
    // the row size from them when writing begins.
    fields(tiff);
    for (int row = 0; row < 2; row++) {
        // Each row goes in a buffer of its own, as libtiff takes a non-const pointer and some
        // codecs change the data in place. The buffer must hold a full scanline in the case's
        // sample form.
        std::vector<uint8_t> bytes = rowBytes(row);
        TIFFWriteScanline(tiff, bytes.data(), static_cast<uint32_t>(row), 0);
    }
    // Closing writes the directory and flushes the file, so the bytes can be read back only after
    // this.
    TIFFClose(tiff);
    FILE* file = fopen(path, "rb");
    std::string bytes;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.append(chunk, n);
    fclose(file);
    unlink(path);
    return bytes;
}

// One row of the reference as interleaved 8-bit samples: 4 pixels give 16 bytes with alpha and 12
// without, where the alpha is simply dropped.
std::vector<uint8_t> RgbRow(int row, bool alpha)
{
    std::vector<uint8_t> bytes;
    for (int column = 0; column < 4; column++)
        for (int sample = 0; sample < (alpha ? 4 : 3); sample++)
            bytes.push_back(ImageTestRgba[row * 4 + column][sample]);
    return bytes;
}

// Answers a function that sets the fields later, inside WriteTiff. It captures by value, because
// the parameters are gone by the time it runs.
std::function<void(TIFF*)> Rgb(uint16_t compression, bool alpha)
{
    return [=](TIFF* tiff) {
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, alpha ? 4 : 3);
        if (alpha) {
            // Marks the fourth sample as straight alpha, which is how the reference holds its
            // half-clear cyan: 0, 255, 255 with alpha 128. The field takes a count and a pointer,
            // and libtiff copies the array.
            uint16_t extra = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
        }
        // libtiff knows the quality field only once JPEG is the chosen compression, so this must
        // come after the compression field.
        if (compression == COMPRESSION_JPEG)
            TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, 100);
    };
}

// One form of the picture: fields and row tell WriteTiff what to write, and the rest tells the
// test what to expect when it is read back.
struct ImageTestCase {
    const char* what;
    std::function<void(TIFF*)> fields;
    std::function<std::vector<uint8_t>(int)> row;
    // The expected picture: the reference's pixels, or black and white for the 1-bit case.
    bool blackAndWhite;
    // Whether the file carries alpha. Without it each pixel is expected opaque, the half-clear
    // cyan too.
    bool alpha;
    // Largest difference allowed in a colour channel. JPEG loses detail and gets a wide one; alpha
    // has its own fixed limit in the test.
    int tolerance;
};

TEST(NSImageTiff, EveryCompressionAndSampleFormReadsItsPixels)
{
    const ImageTestCase cases[] = {
        {"uncompressed RGBA", Rgb(COMPRESSION_NONE, true), [](int r) { return RgbRow(r, true); }, false, true, 1},
        {"PackBits RGB", Rgb(COMPRESSION_PACKBITS, false), [](int r) { return RgbRow(r, false); }, false, false, 0},
        {"LZW RGBA", Rgb(COMPRESSION_LZW, true), [](int r) { return RgbRow(r, true); }, false, true, 1},
        {"Deflate RGB", Rgb(COMPRESSION_ADOBE_DEFLATE, false), [](int r) { return RgbRow(r, false); }, false, false, 0},
        {"JPEG RGB", Rgb(COMPRESSION_JPEG, false), [](int r) { return RgbRow(r, false); }, false, false, 40},
        {"16-bit RGB",
         [](TIFF* tiff) {
             TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
             TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
             TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
             TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
         },
         [](int r) {
             std::vector<uint8_t> bytes;
             for (uint8_t sample : RgbRow(r, false)) {
                 // Multiplying by 257 repeats the byte in both halves, so the full range maps
                 // exactly: 255 becomes 65535 and 128 becomes 32896.
                 const uint16_t wide = static_cast<uint16_t>(sample * 257);
                 bytes.push_back(static_cast<uint8_t>(wide & 0xFF));  // host order: little-endian
                 bytes.push_back(static_cast<uint8_t>(wide >> 8));
             }
             return bytes;
         },
         false, false, 1},
        {"8-bit palette",
         [](TIFF* tiff) {
             TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
             TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
             TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
             TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
             // An 8-bit palette needs 256 entries in each channel, though the picture uses eight;
             // being static, the others start at zero. Entries are 16 bits wide, hence the factor
             // 257 again.
             static uint16_t red[256], green[256], blue[256];
             for (int i = 0; i < 8; i++) {
                 red[i] = static_cast<uint16_t>(ImageTestRgba[i][0] * 257);
                 green[i] = static_cast<uint16_t>(ImageTestRgba[i][1] * 257);
                 blue[i] = static_cast<uint16_t>(ImageTestRgba[i][2] * 257);
             }
             TIFFSetField(tiff, TIFFTAG_COLORMAP, red, green, blue);
         },
         [](int r) {
             // Each pixel is its own palette index, counted along the rows: row 1, column 2 gives
             // 6, the yellow entry.
             std::vector<uint8_t> bytes;
             for (int column = 0; column < 4; column++)
                 bytes.push_back(static_cast<uint8_t>(r * 4 + column));
             return bytes;
         },
         false, false, 0},
        {"CCITT group 4, 1 bit",
         [](TIFF* tiff) {
             TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
             TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
             TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
             TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
         },
         // Black where the reference is dark (its green below 128): 1 bits with white as 0.
         [](int r) {
             // Pixels fill the byte from its highest bit. Row 0 has green values 0, 255, 0, 255,
             // which gives 0xA0. Row 1 has 0, 128, 255, 255, which gives 0x80: grey, at exactly
             // 128, counts as white.
             uint8_t bits = 0;
             for (int column = 0; column < 4; column++)
                 if (ImageTestRgba[r * 4 + column][1] < 128)
                     bits |= static_cast<uint8_t>(0x80 >> column);
             return std::vector<uint8_t>{bits};
         },
         true, false, 0},
    };
    for (const ImageTestCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = WriteTiff(c.fields, c.row);
        NSRef<NSImage> image = NSMake<NSImage>();
        // On success initWithData answers the image itself, so comparing the pointers checks for
        // more than a result that is not null.
        ASSERT_EQ(image.get(), image->initWithData(NSData::dataWithBytes(bytes.data(), bytes.size())));
        EXPECT_EQ(4, image->size().width);
        EXPECT_EQ(2, image->size().height);

        CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
        CGContextRef context = CGBitmapContextCreate(nullptr, 4, 2, 8, 0, space, kCGImageAlphaPremultipliedFirst);
        CGColorSpaceRelease(space);
        CGContextDrawImage(context, CGRectMake(0, 0, 4, 2), image->CGImage());
        for (int i = 0; i < 8; i++) {
            // The index runs along the rows from the top: pixel 6 is column 2 of row 1.
            const CGPixelRGBA got = CGBitmapContextGetPixel(context, static_cast<size_t>(i % 4), static_cast<size_t>(i / 4));
            uint8_t want[4] = {ImageTestRgba[i][0], ImageTestRgba[i][1], ImageTestRgba[i][2],
                               c.alpha ? ImageTestRgba[i][3] : uint8_t(255)};
            // Uses the same threshold as the row writer of the 1-bit case; the two must change
            // together.
            if (c.blackAndWhite) {
                const uint8_t level = ImageTestRgba[i][1] < 128 ? 0 : 255;
                want[0] = want[1] = want[2] = level;
            }
            // The context holds premultiplied colour, so a partly clear pixel is rounded on the
            // way in and again on the way back. The cyan at alpha 128 therefore gets at least 2,
            // even where the case allows 1.
            const int tolerance = want[3] < 255 ? std::max(c.tolerance, 2) : c.tolerance;
            EXPECT_NEAR(want[0], got.red, tolerance) << "pixel " << i;
            EXPECT_NEAR(want[1], got.green, tolerance) << "pixel " << i;
            EXPECT_NEAR(want[2], got.blue, tolerance) << "pixel " << i;
            EXPECT_NEAR(want[3], got.alpha, 1) << "pixel " << i;
        }
        CGContextRelease(context);
    }
}

TEST(NSImageTiff, DataThatIsNoPictureLeavesTheImageEmpty)
{
    const std::string good = WriteTiff(Rgb(COMPRESSION_LZW, false), [](int r) { return RgbRow(r, false); });
    // Empty data, text, and a real TIFF cut short at two places: after 12 bytes and at half its
    // length.
    const std::string cases[] = {std::string(), "not a picture", good.substr(0, 12), good.substr(0, good.size() / 2)};
    for (const std::string& bytes : cases) {
        NSRef<NSImage> image = NSMake<NSImage>();
        EXPECT_EQ(nullptr, image->initWithData(NSData::dataWithBytes(bytes.data(), bytes.size()))) << bytes.size();
        // The image must also hold no picture afterwards, for a caller that kept the pointer and
        // ignored the null answer.
        EXPECT_EQ(nullptr, image->CGImage());
    }
}

// The pixel of a picture (row 0 at the top) as "r,g,b,a".
std::string ImagePixel(CGImageRef picture, int x, int y)
{
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef c = CGBitmapContextCreate(nullptr, CGImageGetWidth(picture), CGImageGetHeight(picture), 8, 0, space,
                                           kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(space);
    // The picture fills a new context of its own size, so coordinates match pixel for pixel.
    // Copying rather than blending keeps its alpha, and a clear pixel reads "0,0,0,0".
    CGContextDrawImageCopy(c, CGRectMake(0, 0, CGImageGetWidth(picture), CGImageGetHeight(picture)), picture);
    const CGPixelRGBA p = CGBitmapContextGetPixel(c, x, y);
    CGContextRelease(c);
    return std::to_string(p.red) + "," + std::to_string(p.green) + "," + std::to_string(p.blue) + "," +
           std::to_string(p.alpha);
}

// A picture drawn through focus: white at first, a red square at the top left when drawn flipped
// at (0, 0), at the bottom left when drawn unflipped; copies keep their own pixels.
TEST(ImageFocus, WhiteImagesTakeDrawingFlippedOrNotAndCopiesKeepTheirPixels)
{
    for (bool flipped : {true, false}) {
        NSRef<NSImage> image = NSMake<NSImage>();
        ASSERT_NE(nullptr, image->initWithSize(NSMakeSize(20, 10)));
        EXPECT_EQ("255,255,255,255", ImagePixel(image->CGImage(), 5, 5));
        // Taken before the drawing, so it must stay white when the original turns red.
        NSRef<NSImage> before = image->copy();
        // Makes the image the target of the current graphics context, which the next line fetches.
        // The matching unlockFocus must come before the pixels are read.
        image->lockFocusFlipped(flipped);
        CGContextRef c = NSGraphicsContext::currentContext()->graphicsPort();
        CGContextSetRGBFillColor(c, 1, 0, 0, 1);
        CGContextFillRect(c, CGRectMake(0, 0, 4, 4));
        image->unlockFocus();
        // Here top is the row expected to be red. The 4 x 4 square covers rows 0 to 3 when
        // flipped, so row 1 is red and row 8 white. Unflipped, y runs up from the bottom of the 10
        // rows and the square covers rows 6 to 9, so it is the other way round.
        const int top = flipped ? 1 : 8;
        const int bottom = flipped ? 8 : 1;
        EXPECT_EQ("255,0,0,255", ImagePixel(image->CGImage(), 1, top)) << flipped;
        EXPECT_EQ("255,255,255,255", ImagePixel(image->CGImage(), 1, bottom)) << flipped;
        EXPECT_EQ("255,255,255,255", ImagePixel(before->CGImage(), 1, top)) << "the copy keeps its pixels";
    }
}

// Copy mode replaces what is under the image, with its alpha; source over composites; drawing
// respecting a flipped context keeps the image upright there.
TEST(ImageFocus, DrawingModesAndRespectForFlippedContexts)
{
    // A 2 x 2 picture, top row clear, bottom row blue.
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef source = CGBitmapContextCreate(nullptr, 2, 2, 8, 0, space, kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(space);
    CGContextSetRGBFillColor(source, 0, 0, 1, 1);
    // In this context y runs upwards, so the rectangle from 0 to 1 is the bottom row. The top row
    // is never painted and stays clear.
    CGContextFillRect(source, CGRectMake(0, 0, 2, 1));
    CGImageRef picture = CGBitmapContextCreateImage(source);
    CGContextRelease(source);
    NSRef<NSImage> piece = NSMake<NSImage>();
    piece->initWithCGImage(picture, NSZeroSize);
    CGImageRelease(picture);

    // One drawing of the piece into a white target, with the colours expected in its left column.
    struct Case {
        NSCompositingOperation operation;
        bool flippedTarget;
        bool respect;
        const char* top;     // the target's pixel at row 0
        const char* bottom;  // at row 1
    };
    const Case cases[] = {
        {NSCompositingOperationSourceOver, false, false, "255,255,255,255", "0,0,255,255"},
        {NSCompositingOperationCopy, false, false, "0,0,0,0", "0,0,255,255"},
        // A flipped target without respect shows the image upside down; with respect upright.
        {NSCompositingOperationCopy, true, false, "0,0,255,255", "0,0,0,0"},
        {NSCompositingOperationCopy, true, true, "0,0,0,0", "0,0,255,255"},
    };
    for (const Case& c : cases) {
        NSRef<NSImage> target = NSMake<NSImage>();
        // Each case starts from a new white image. White at the top after source over is thus the
        // target showing through the clear row, and "0,0,0,0" after a copy is the piece's own
        // clear row.
        target->initWithSize(NSMakeSize(2, 2));
        target->lockFocusFlipped(c.flippedTarget);
        // The empty source rectangle stands for the whole piece, here drawn at its full 2 x 2
        // size.
        piece->drawInRect(NSMakeRect(0, 0, 2, 2), NSZeroRect, c.operation, 1.0, c.respect, nullptr);
        target->unlockFocus();
        EXPECT_EQ(c.top, ImagePixel(target->CGImage(), 0, 0)) << c.operation << c.flippedTarget << c.respect;
        EXPECT_EQ(c.bottom, ImagePixel(target->CGImage(), 0, 1)) << c.operation << c.flippedTarget << c.respect;
    }
    // drawAtPoint: the part fromRect (y up) at its own size.
    NSRef<NSImage> target = NSMake<NSImage>();
    target->initWithSize(NSMakeSize(2, 2));
    target->lockFocus();
    // The source rectangle takes the piece's lower left pixel, which is blue. Point (1, 1) with y
    // up is the target's upper right pixel, so blue lands in column 1 of row 0. The neighbours
    // stay white, which shows that the part was not stretched.
    piece->drawAtPoint(NSMakePoint(1, 1), NSMakeRect(0, 0, 1, 1), NSCompositingOperationCopy, 1.0);
    target->unlockFocus();
    EXPECT_EQ("0,0,255,255", ImagePixel(target->CGImage(), 1, 0));
    EXPECT_EQ("255,255,255,255", ImagePixel(target->CGImage(), 0, 0));
    EXPECT_EQ("255,255,255,255", ImagePixel(target->CGImage(), 1, 1));
}

// Pixels written as TIFF read back the same, through an image of Core Graphics and straight from
// the bytes: opaque pictures as RGB, others with their alpha; rows stay in order.
TEST(NSImageTiff, PixelsWrittenAsTiffReadBackTheSame)
{
    struct Case {
        const char* name;
        uint8_t alpha;
        // Samples per pixel expected in the file: 3 for RGB, 4 with alpha.
        uint16_t samplesWritten;
    };
    const Case cases[] = {{"opaque", 255, 3}, {"translucent", 128, 4}, {"clear corner", 0, 4}};
    for (const Case& c : cases) {
        NSBitmapPixels pixels;
        pixels.width = 5;
        pixels.height = 3;
        for (uint32_t y = 0; y < pixels.height; y++)
            for (uint32_t x = 0; x < pixels.width; x++) {
                // The case's alpha goes into this one pixel and the others stay opaque, so a
                // single pixel that is not opaque must be enough to make the writer keep alpha.
                const bool corner = x == 0 && y == 0;
                const uint8_t a = corner ? c.alpha : 255;
                // Straight samples that survive premultiplication: full values where alpha is partial.
                const uint8_t red = static_cast<uint8_t>(a == 0 ? 0 : (a == 255 ? 40 * x : 255));
                pixels.rgba.insert(pixels.rgba.end(), {red, static_cast<uint8_t>(a == 0 ? 0 : 100 * y),
                                                       static_cast<uint8_t>(a == 0 ? 0 : 255), a});
            }
        NSRef<NSData> tiff = NSTIFFDataWithPixels(pixels);
        ASSERT_TRUE(tiff) << c.name;
        NSBitmapPixels read;
        ASSERT_TRUE(NSReadTIFFPixels(tiff->bytes(), tiff->length(), read)) << c.name;
        EXPECT_EQ(pixels.width, read.width);
        EXPECT_EQ(pixels.height, read.height);
        // Compared exactly, alpha included: the opaque case is stored without alpha, so reading
        // has to supply 255.
        EXPECT_EQ(pixels.rgba, read.rgba) << c.name;

        // The same pixels through an image of Core Graphics.
        CGImageRef image = NSCreateCGImageWithPixels(pixels);
        NSBitmapPixels fromImage;
        // Reads while the image is still held; it is released right after.
        ASSERT_TRUE(NSReadCGImagePixels(image, fromImage));
        CGImageRelease(image);
        EXPECT_EQ(pixels.rgba, fromImage.rgba) << c.name;

        // What was written: RGB for an opaque picture, RGB with alpha otherwise.
        const std::string path = ::testing::TempDir() + "written.tif";
        // The cases share this path, and opening with "wb" empties what the previous one wrote.
        FILE* file = fopen(path.c_str(), "wb");
        ASSERT_TRUE(file);
        fwrite(tiff->bytes(), 1, tiff->length(), file);
        fclose(file);
        TIFF* written = TIFFOpen(path.c_str(), "r");
        ASSERT_TRUE(written);
        // Must be a 16-bit variable, since libtiff stores this field through the pointer as 16
        // bits.
        uint16_t samples = 0;
        TIFFGetField(written, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFClose(written);
        EXPECT_EQ(c.samplesWritten, samples) << c.name;
    }
    // Nothing to write, or nothing to read.
    EXPECT_FALSE(NSTIFFDataWithPixels(NSBitmapPixels()));
    NSBitmapPixels none;
    EXPECT_FALSE(NSReadCGImagePixels(nullptr, none));
}

// A picture wider or taller than an image can be (32,767 pixels a side) is no image: null, as for
// any picture that cannot be made, and no internal error.
TEST(NSImageTiff, APictureTooLargeForAnImageIsNone)
{
    // Each case goes one pixel over the limit on one side and keeps the other at 1, so the buffer
    // is only 131,072 bytes.
    for (const auto& [width, height] : {std::pair<uint32_t, uint32_t>{32768, 1}, {1, 32768}}) {
        NSBitmapPixels pixels;
        pixels.width = width;
        pixels.height = height;
        // The cast comes first, so the whole product is computed as size_t and not in 32 bits.
        pixels.rgba.assign(size_t(width) * height * 4, 255);
        CGImageRef image = nullptr;
        // The assignment sits inside the check, so the result can still be compared afterwards;
        // the failure must show as null and not as an exception.
        EXPECT_NO_THROW(image = NSCreateCGImageWithPixels(pixels)) << width << "x" << height;
        EXPECT_EQ(nullptr, image);
        // The limit is the image's and not the file's: the TIFF itself has to be made, so that the
        // image is given real data to refuse.
        NSRef<NSData> tiff = NSTIFFDataWithPixels(pixels);
        ASSERT_TRUE(tiff);
        NSRef<NSImage> picture = NSMake<NSImage>();
        // Starts as the picture itself, so the comparison with null passes only if initWithData
        // really answered null.
        NSImage* made = picture.get();
        EXPECT_NO_THROW(made = picture->initWithData(tiff.get())) << width << "x" << height;
        EXPECT_EQ(nullptr, made);
    }
    // The largest side an image takes still makes one.
    NSBitmapPixels largest;
    // The other side of the boundary: 32,767 must work where 32,768 did not, which catches a limit
    // that is off by one.
    largest.width = 32767;
    largest.height = 1;
    largest.rgba.assign(size_t(32767) * 4, 255);
    CGImageRef image = NSCreateCGImageWithPixels(largest);
    EXPECT_NE(nullptr, image);
    CGImageRelease(image);
}

}  // namespace
