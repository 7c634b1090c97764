// Colour filters over whole images, computed per pixel on 8-bit components (the stand-ins of the
// colour filters the views use). Each answers a new image owned by the caller, or null for no image.
#pragma once

#include "CoreGraphics/CGImage.h"

// Every colour component c becomes 1 − c; alpha is kept.
CG_API CGImageRef CGImageCreateInverted(CGImageRef image);
// Each colour component keeps one of 'levels' evenly spaced values (at least 2): the nearest one,
// so that 2 levels leave 0 or 1.
CG_API CGImageRef CGImageCreatePosterized(CGImageRef image, int levels);
// Saturation s mixes each component with the pixel's luminance L (0.2125 R + 0.7154 G + 0.0721 B):
// L + s (c − L); then brightness b is added; then contrast k scales around the middle:
// (c − 0.5) k + 0.5; the result is clamped to 0 … 1.
CG_API CGImageRef CGImageCreateWithColorControls(CGImageRef image, CGFloat saturation, CGFloat brightness, CGFloat contrast);
