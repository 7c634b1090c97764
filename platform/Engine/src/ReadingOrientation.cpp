// Orientation of page images, told by the reader's orientation data.
#include <leptonica/allheaders.h>

#include "ImageOperations.h"
#include "ReadingTesseract.h"

namespace EngineImpl {

namespace {
// Below this the reader is guessing: the page stays as it is.
const float OrientationConfidence = 1.0f;
}  // namespace

TOrientationCorrection DetectOrientation(Pix* source)
{
    if (!source || pixGetWidth(source) < 16 || pixGetHeight(source) < 16)
        return OC_None;
    CReaderLease reader(std::string{});
    int degrees = 0;
    float confidence = 0;
    if (!reader->DetectOrientation(source, pixGetXRes(source), degrees, confidence) ||
        confidence < OrientationConfidence)
        return OC_None;
    // The reader tells how far the text is turned clockwise; the correction turns it back.
    switch (degrees) {
    case 90:
        return OC_Counterclockwise;
    case 180:
        return OC_UpsideDown;
    case 270:
        return OC_Clockwise;
    default:
        return OC_None;
    }
}

}  // namespace EngineImpl
