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

TEST(ImageBitmaps, ModeFiveDrawsTheClipRegionAtItsScaleAtTheOrigin)
{
    NSAutoreleasePool pool;
    const PObj::CPtr<Image::IImage> image = ImageSamples::ThreeFormats()[0];
    const std::vector<int> rgb = ImageSamples::RgbOf(image);
    PObj::CPtr<Image::IImageProcessingServices> services =
        PObj::CreateObject<Image::IImageProcessingServices>(L"Image.ImageServices");
    PObj::CPtr<Image::IImageModification> modification = PObj::CreateObject<Image::IImageModification>(L"Image.ImageModification");
    // The image's top-left pixel at twice its size, at (3, 3) of a context whose y runs down.
    modification->RegionToClip()->SetRect(PObj::CRect(0, 0, 1, 1));
    modification->SetScale(PObj::rational(2, 1));
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef c = CGBitmapContextCreate(nullptr, 8, 8, 8, 0, space, kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(space);
    CGContextSetRGBFillColor(c, 1, 1, 1, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 8, 8));
    CGContextTranslateCTM(c, 0, 8);
    CGContextScaleCTM(c, 1, -1);
    EXPECT_EQ(0, services->ConvertToBitmap(image, modification, 5, c, PObj::CPoint(3, 3)));
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{3, 3}, {4, 4}}) {
        const CGPixelRGBA p = CGBitmapContextGetPixel(c, static_cast<size_t>(x), static_cast<size_t>(y));
        EXPECT_EQ((std::vector<int>{rgb[0], rgb[1], rgb[2]}), (std::vector<int>{p.red, p.green, p.blue})) << x;
    }
    const CGPixelRGBA outside = CGBitmapContextGetPixel(c, 5, 5);
    EXPECT_EQ(255, outside.red);
    // An empty clip (which would mean the whole image) and another mode are refused.
    modification->RegionToClip()->Clear();
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { services->ConvertToBitmap(image, modification, 5, c, PObj::CPoint()); }));
    CGContextRelease(c);
}

}  // namespace ImageBitmapsTesting
