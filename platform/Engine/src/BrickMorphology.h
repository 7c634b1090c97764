// Erosion, dilation, opening and closing of black-and-white images by bricks, which stand in for
// Leptonica's functions of the same names (pixErodeBrick, pixDilateBrick, pixOpenBrick,
// pixCloseBrick) in the whole process and give the same pixels.
#pragma once

#include <leptonica/allheaders.h>

#include "PObj/Base.h"

namespace EngineImpl {

enum class TBrick { Erode = 0, Dilate = 1, Open = 2, Close = 3 };

// The operation by a brick of hsize by vsize, as Leptonica's function of its name answers it: a new
// image, or null. 1-bit images without a destination are done here; other calls go to Leptonica.
// Raises nothing: its callers under Leptonica's names are C and C++ that take no exception.
PELM_EXPORT PIX* BrickMorphed(TBrick operation, PIX* pixd, PIX* pixs, l_int32 hsize, l_int32 vsize);
// Leptonica's own function of the operation, whatever stands before it in the process.
PELM_EXPORT PIX* LeptonicaBrick(TBrick operation, PIX* pixd, PIX* pixs, l_int32 hsize, l_int32 vsize);

}  // namespace EngineImpl
