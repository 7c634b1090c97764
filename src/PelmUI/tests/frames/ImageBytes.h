// The pixels of images, read through Leptonica for the tests.
#pragma once

#include <cstdint>
#include <vector>

#include "Image/ImageInterfaces.h"

namespace PelmUITesting {

// Every pixel as 0xRRGGBB, row by row.
std::vector<uint32_t> ImagePixels(const Image::IImage* image);
uint32_t PixelAt(const Image::IImage* image, int x, int y);

}  // namespace PelmUITesting
