// Page images of known size, resolution and pixels for the view tests.
#pragma once

#include <cstdint>
#include <functional>

#include "Image/ImageInterfaces.h"
#include "PObj/Ptr.h"

namespace PelmUITesting {

// A white black-and-white image at the resolution (dots per inch).
PObj::CPtr<Image::IImage> BlankImage(int width, int height, int dpi);

}  // namespace PelmUITesting
