// Pages of the export tests: columns of real prose with a picture, as grey and black-and-white
// scans.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "PageGenerator.h"

namespace PageGenerator {

// An A4 page of two columns of prose, each column two passages (from the given passage on, the
// left column first); with a picture, the picture stands across the page above the columns.
CPage ProseColumnsPage(size_t firstPassage, bool withPicture);
// The image as 8-bit grey or as 1-bit black and white pixels (a new image at the same resolution).
Pix* GreyOf(Pix* pix);
Pix* BlackAndWhiteOf(Pix* pix);

}  // namespace PageGenerator
