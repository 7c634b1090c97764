// Pixels of images through Leptonica.
#include "ImageBytes.h"

#include <leptonica/allheaders.h>

#include "Image/ImagePix.h"

namespace PelmUITesting {

std::vector<uint32_t> ImagePixels(const Image::IImage* image)
{
    Pix* pix = Image::PixFromImage(image);
    // Converting to 32 bits lets one loop read images of different depths. The result is a
    // reference of its own, so it and pix are both destroyed after the loop.
    Pix* rgb = pixConvertTo32(pix);
    std::vector<uint32_t> pixels;
    const int w = static_cast<int>(pixGetWidth(rgb)), h = static_cast<int>(pixGetHeight(rgb));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            l_int32 r = 0, g = 0, b = 0;
            l_uint32 value = 0;
            pixGetPixel(rgb, x, y, &value);
            extractRGBValues(value, &r, &g, &b);
            pixels.push_back((static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b));
        }
    pixDestroy(&rgb);
    pixDestroy(&pix);
    return pixels;
}

uint32_t PixelAt(const Image::IImage* image, int x, int y)
{
    // The vector runs row by row: in an image 400 wide, (95, 70) is entry 70 * 400 + 95 = 28095.
    // The point must lie inside the image.
    return ImagePixels(image)[static_cast<size_t>(y) * static_cast<size_t>(image->GetWidth()) + static_cast<size_t>(x)];
}

}  // namespace PelmUITesting
