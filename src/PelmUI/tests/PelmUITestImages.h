// Page images of known size, resolution and pixels for the view tests.
#pragma once

#include <cstdint>
#include <functional>

#include "Image/ImageInterfaces.h"
#include "PObj/Ptr.h"

namespace PelmUITesting {

// A white black-and-white image at the resolution (dots per inch).
PObj::CPtr<Image::IImage> BlankImage(int width, int height, int dpi);

// A black-and-white image at the resolution, white but for two black marks that show any flip: the
// top-left quarter (x < width / 4, y < height / 4) and, in the lower half, the right eighth
// (x >= width - width / 8, y >= height / 2).
PObj::CPtr<Image::IImage> MarkedImage(int width, int height, int dpi);

// A colour image of one colour (0xRRGGBB) at the resolution.
PObj::CPtr<Image::IImage> ColorImage(int width, int height, int dpi, uint32_t rgb);

}  // namespace PelmUITesting
