// Orientation of page images, told by the reader's orientation data.
#include <memory>

#include <leptonica/allheaders.h>

#include "ImageOperations.h"
#include "ReadingTesseract.h"

namespace EngineImpl {

namespace {
// Below this the reader is guessing: the page stays as it is.
const float OrientationConfidence = 1.0f;
// Pages finer than this are halved before the orientation is sought: the shapes of letters at
// half the usual scan resolution tell their turn as well, at a quarter of the work.
const int ReducedFrom = 250;

struct CPixDeleter {
    void operator()(Pix* pix) const { pixDestroy(&pix); }
};
typedef std::unique_ptr<Pix, CPixDeleter> CPixHolder;

// The grey image at half size (a new reference); null when Leptonica cannot make it.
Pix* HalvedGrey(Pix* source)
{
    if (pixGetDepth(source) == 1)
        return pixScaleToGray2(source);
    CPixHolder grey(pixGetDepth(source) == 32 ? pixConvertRGBToLuminance(source) : pixConvertTo8(source, 0));
    return grey ? pixScaleAreaMap2(grey.get()) : nullptr;
}
}  // namespace

TOrientationCorrection DetectOrientation(Pix* source)
{
    if (!source || pixGetWidth(source) < 16 || pixGetHeight(source) < 16)
        return OC_None;
    int resolution = pixGetXRes(source);
    CPixHolder reduced;
    if (resolution >= ReducedFrom && pixGetWidth(source) >= 64 && pixGetHeight(source) >= 64) {
        reduced.reset(HalvedGrey(source));
        if (reduced)
            resolution /= 2;
    }
    Pix* seen = reduced ? reduced.get() : source;
    CReaderLease reader(std::string{});
    int degrees = 0;
    float confidence = 0;
    if (!reader->DetectOrientation(seen, resolution, degrees, confidence) || confidence < OrientationConfidence)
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
