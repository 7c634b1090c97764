// Images as platform bitmaps: the toolset's converter over the real image services, and the
// services' own bitmaps, give the pixels of colour, grey and black-and-white images unchanged.
#include <gtest/gtest.h>

#include <vector>

#include "Cocoa/NSObject.h"
#include "CoreGraphics/CGColor.h"
#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGImage.h"
#include "Image/ImageLibrary.h"
#include "ImageSamples.h"
#include "PObjTesting.h"
#include "Toolset/Cocoa/ImageConverter.h"
#include "Wemu/Gdi.h"

namespace ImageBitmapsTesting {

// The red, green and blue of every pixel of the picture, row by row from the top.
std::vector<int> PixelsOfPicture(CGImageRef picture)
{
    const size_t width = CGImageGetWidth(picture), height = CGImageGetHeight(picture);
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGContextRef c = CGBitmapContextCreate(nullptr, width, height, 8, 0, rgb, kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(rgb);
    CGContextDrawImage(c, CGRectMake(0, 0, width, height), picture);
    std::vector<int> out;
    for (size_t y = 0; y < height; y++)
        for (size_t x = 0; x < width; x++) {
            const CGPixelRGBA p = CGBitmapContextGetPixel(c, x, y);
            out.insert(out.end(), {p.red, p.green, p.blue});
        }
    CGContextRelease(c);
    return out;
}

TEST(ImageBitmaps, PixelsComeThroughUnchanged)
{
    NSAutoreleasePool pool;
    const std::vector<PObj::CPtr<Image::IImage>> images = ImageSamples::ThreeFormats();
    PObj::CPtr<Image::IImageProcessingServices> services =
        PObj::CreateObject<Image::IImageProcessingServices>(L"Image.ImageServices");
    for (const PObj::CPtr<Image::IImage>& image : images) {
        const std::vector<int> expected = ImageSamples::RgbOf(image);
        NSBITMAP* converted = VQImageToNSImage_void(image);
        ASSERT_NE(nullptr, converted);
        EXPECT_EQ(expected, PixelsOfPicture(converted->Ptr())) << "converter, format " << image->GetInternalFormat();
        DeleteObject(converted);
        NSBITMAP* own = services->ConvertToBitmap(image, nullptr, 4);
        ASSERT_NE(nullptr, own);
        EXPECT_EQ(expected, PixelsOfPicture(own->Ptr())) << "services, format " << image->GetInternalFormat();
        DeleteObject(own);
    }
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { services->ConvertToBitmap(images[0], nullptr, 5); }));
}

}  // namespace ImageBitmapsTesting
