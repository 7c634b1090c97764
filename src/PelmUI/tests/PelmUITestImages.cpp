// Page images made through Leptonica.
#include "PelmUITestImages.h"

#include <leptonica/allheaders.h>

#include "Image/ImagePix.h"

namespace PelmUITesting {

PObj::CPtr<Image::IImage> BlankImage(int width, int height, int dpi)
{
    Pix* pix = pixCreate(width, height, 1);
    pixSetResolution(pix, dpi, dpi);
    PObj::CPtr<Image::IImage> image = Image::ImageFromPix(pix);
    pixDestroy(&pix);
    return image;
}

}  // namespace PelmUITesting
