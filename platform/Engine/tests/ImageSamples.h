// Sample images for tests whose sources cannot include Leptonica (its SEL clashes with Cocoa's).
#pragma once

#include <vector>

#include "Image/ImageInterfaces.h"

namespace ImageSamples {

// A colour, a grey and a black-and-white image of 9 x 7 pixels.
std::vector<PObj::CPtr<Image::IImage>> ThreeFormats();
// The red, green and blue the image's pixels stand for, row by row from the top.
std::vector<int> RgbOf(const Image::IImage* image);

}  // namespace ImageSamples
