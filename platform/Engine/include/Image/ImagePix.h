// Images of the library and Leptonica images (1, 8 or 32 bits per pixel): for the engine's own
// processing and for tests that build or read pixels.
#pragma once

#include "Image/ImageInterfaces.h"

struct Pix;

namespace Image {

// A new image over the pixels (a reference of its own is taken: the caller keeps its pixels and
// must not change them afterwards). Other depths and unequal resolutions are converted first (an
// unset resolution becomes 300 dpi); a null pix is an internal error and gives null.
PELM_EXPORT PObj::CPtr<IImage> ImageFromPix(Pix* pix);
// A new reference to the image's pixels (white ones of its size and format for an image of another
// library), which the caller destroys; read only.
PELM_EXPORT Pix* PixFromImage(const IImage* image);

}  // namespace Image
