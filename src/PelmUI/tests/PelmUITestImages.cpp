// Page images made through Leptonica.
#include "PelmUITestImages.h"

#include <leptonica/allheaders.h>

#include "Image/ImagePix.h"

namespace PelmUITesting {

// Each function here creates a Leptonica Pix, sets its resolution, wraps it through
// Image::ImageFromPix and destroys its own Pix before returning. pixCreate clears the pixels, and
// 0 is white at one bit per pixel, so a blank page needs no painting.
PObj::CPtr<Image::IImage> BlankImage(int width, int height, int dpi)
{
    Pix* pix = pixCreate(width, height, 1);
    pixSetResolution(pix, dpi, dpi);
    PObj::CPtr<Image::IImage> image = Image::ImageFromPix(pix);
    pixDestroy(&pix);
    return image;
}

PObj::CPtr<Image::IImage> MarkedImage(int width, int height, int dpi)
{
    Pix* pix = pixCreate(width, height, 1);
    pixSetResolution(pix, dpi, dpi);
    pixRasterop(pix, 0, 0, width / 4, height / 4, PIX_SET, nullptr, 0, 0);
    // The height is taken by subtraction so that an odd page is marked down to its last row: 101
    // rows give 50 + 51.
    pixRasterop(pix, width - width / 8, height / 2, width / 8, height - height / 2, PIX_SET, nullptr, 0, 0);
    PObj::CPtr<Image::IImage> image = Image::ImageFromPix(pix);
    pixDestroy(&pix);
    return image;
}

PObj::CPtr<Image::IImage> ColorImage(int width, int height, int dpi, uint32_t rgb)
{
    Pix* pix = pixCreate(width, height, 32);
    pixSetResolution(pix, dpi, dpi);
    l_uint32 value = 0;
    // Leptonica keeps red in the top byte, so 0x112233 must become 0x11223300.
    composeRGBPixel((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, &value);
    pixSetAllArbitrary(pix, value);
    PObj::CPtr<Image::IImage> image = Image::ImageFromPix(pix);
    pixDestroy(&pix);
    return image;
}

}  // namespace PelmUITesting
