// Orientation of page images: the ascenders of Latin text where they tell it, else the reader's
// orientation data.
#include <cmath>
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
// The ascenders decide from this confidence on, when it stands this many times above the other
// direction's (Leptonica's measure: how far out on the tail of chance the counts lie).
const float AscendersConfidence = 10.0f;
const float AscendersRatio = 3.0f;
// Grey below this is the letters' ink the ascenders are counted on.
const int AscendersThreshold = 140;
// A page of fewer rows than three times this is looked at whole at once.
const int UprightBandFrom = 300;

struct CPixDeleter {
    void operator()(Pix* pix) const { pixDestroy(&pix); }
};
typedef std::unique_ptr<Pix, CPixDeleter> CPixHolder;

// The grey image at half size (a new reference); null when Leptonica cannot make it.
Pix* HalvedGrey(Pix* source)
{
    if (pixGetDepth(source) == 1)
        return pixScaleToGray2(source);
    // An 8-bit image is halved as it is, not copied first.
    if (pixGetDepth(source) == 8 && !pixGetColormap(source))
        return HalvedMean(source);
    CPixHolder grey(pixGetDepth(source) == 32 ? pixConvertRGBToLuminance(source) : pixConvertTo8(source, 0));
    return grey ? pixScaleAreaMap2(grey.get()) : nullptr;
}
// Latin text tells its turn by its ascenders: Leptonica counts the letters whose strokes stand up,
// down, left or right of them on the dark pixels (1 bit, 150 to 300 dpi). OC_None with `known`
// false when the counts are too few or too even to tell. `upOrDown`: the lines are known to run
// across the image, so only up and down are counted (half the work).
TOrientationCorrection TurnOfAscenders(Pix* seen, int resolution, bool& known, bool upOrDown = false)
{
    known = false;
    if (resolution < 140 || resolution > 320)
        return OC_None;
    CPixHolder binary(pixGetDepth(seen) == 1 ? pixClone(seen) : pixConvertTo1(seen, AscendersThreshold));
    if (!binary)
        return OC_None;
    l_float32 up = 0, left = 0;
    if (upOrDown) {
        if (pixUpDownDetect(binary.get(), &up, 0, 0, 0) != 0 || std::fabs(up) < AscendersConfidence)
            return OC_None;
        known = true;
        return up > 0 ? OC_None : OC_UpsideDown;
    }
    l_int32 orientation = L_TEXT_ORIENT_UNKNOWN;
    if (pixOrientDetect(binary.get(), &up, &left, 0, 0) != 0 ||
        makeOrientDecision(up, left, AscendersConfidence, AscendersRatio, &orientation, 0) != 0)
        return OC_None;
    switch (orientation) {
    case L_TEXT_ORIENT_UP:
        known = true;
        return OC_None;
    case L_TEXT_ORIENT_LEFT:
        known = true;
        return OC_Clockwise;
    case L_TEXT_ORIENT_DOWN:
        known = true;
        return OC_UpsideDown;
    case L_TEXT_ORIENT_RIGHT:
        known = true;
        return OC_Counterclockwise;
    default:
        return OC_None;
    }
}

}  // namespace

TOrientationCorrection DetectOrientation(Pix* source, bool linesAcross)
{
    if (!source || pixGetWidth(source) < 16 || pixGetHeight(source) < 16)
        return OC_None;
    int resolution = pixGetXRes(source);
    // Most pages come upright: where the ascenders of a third of the page (the top one first, where
    // most pages' text begins) tell it is, it is, at a third of the work of looking at the whole
    // page. A third that tells a turn, and a page no third of which tells its orientation (too few
    // letters, pictures), are left to the whole page. Where the lines are known to run across the
    // page (a page turned by a quarter has none that do), a third's ascenders are only counted up
    // and down.
    if (resolution >= ReducedFrom && pixGetWidth(source) >= 64 && pixGetHeight(source) >= 3 * UprightBandFrom) {
        const int height = pixGetHeight(source);
        for (int third = 0; third < 3; third++) {
            CPixHolder halved;
            if (pixGetDepth(source) == 8 && !pixGetColormap(source)) {
                // Its dark pixels at half size, as the ascenders are counted on them.
                halved.reset(HalvedMeanBelow(source, third * height / 3, height / 3, AscendersThreshold));
            } else {
                Box* band = boxCreate(0, third * height / 3, pixGetWidth(source), height / 3);
                CPixHolder part(band ? pixClipRectangle(source, band, nullptr) : nullptr);
                boxDestroy(&band);
                halved.reset(part ? HalvedGrey(part.get()) : nullptr);
            }
            bool known = false;
            const TOrientationCorrection turn = halved ? TurnOfAscenders(halved.get(), resolution / 2, known, linesAcross) : OC_None;
            if (known && turn == OC_None)
                return OC_None;
            if (known)
                break;
        }
    }
    CPixHolder reduced;
    if (resolution >= ReducedFrom && pixGetWidth(source) >= 64 && pixGetHeight(source) >= 64) {
        reduced.reset(HalvedGrey(source));
        if (reduced)
            resolution /= 2;
    }
    Pix* seen = reduced ? reduced.get() : source;
    // The ascenders answer most pages at a small part of the reader's cost; the reader's
    // orientation data (any script) decides the others.
    bool known = false;
    const TOrientationCorrection turn = TurnOfAscenders(seen, resolution, known);
    if (known)
        return turn;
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
