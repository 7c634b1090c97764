// Book pages bent into the spine: found by the slant of their lines on either side, straightened
// with Leptonica's model of the lines' vertical disparity.
#include <cmath>
#include <memory>

#include <leptonica/allheaders.h>

#include "ImageOperations.h"
#include "ReadingPaper.h"

namespace EngineImpl {

namespace {

struct CPixDeleter {
    void operator()(Pix* pix) const { pixDestroy(&pix); }
};
typedef std::unique_ptr<Pix, CPixDeleter> CPixHolder;

// Dark pixels of an 8- or 32-bit image as 1s (null for other depths).
Pix* Ink(Pix* source)
{
    const int depth = pixGetDepth(source);
    if (depth != 8 && depth != 32)
        return nullptr;
    CPixHolder grey(depth == 32 ? pixConvertRGBToLuminance(source) : pixClone(source));
    return grey ? pixThresholdToBinary(grey.get(), 128) : nullptr;
}

// The slant of the lines in the band of columns of an 8- or 32-bit image (degrees), false when
// too few lines to tell. Only the band is made black and white.
bool SlantOf(Pix* source, int left, int width, float& degrees)
{
    CPixHolder ink(HalvedDark(source, left, width));
    l_float32 angle = 0, confidence = 0;
    // Swept a degree apart at a quarter of the size, then sought at half the size: the bend is a
    // degree or more, no finer search is needed. A band of a quarter of the page tells its slant
    // with less confidence than a whole page.
    const int failed = pixFindSkewSweepAndSearch(ink.get(), &angle, &confidence, 2, 1, 7.0f, 1.0f, 0.05f);
    if (failed != 0 || confidence < 1.0f)
        return false;
    degrees = angle;
    return true;
}

// The slants of a quarter of the page's width at either side differ by this much on a bent page;
// a flat page (skewed or not, photographed with a slight tilt) by a few tenths at most.
constexpr float MinBend = 1.0f;

}  // namespace

bool LinesBend(Pix* source)
{
    if (!source)
        return false;
    const int width = pixGetWidth(source), height = pixGetHeight(source);
    if (width < 400 || height < 400)
        return false;
    const int depth = pixGetDepth(source);
    if (depth != 8 && depth != 32)
        return false;
    float near = 0, far = 0;
    const int band = width / 4;
    return SlantOf(source, width / 20, band, near) && SlantOf(source, width - width / 20 - band, band, far) &&
           std::fabs(near - far) >= MinBend;
}

bool Flattened(Pix* read, Pix* own, CPixelsPtr& flatRead, CPixelsPtr& flatOwn)
{
    flatRead.reset();
    flatOwn.reset();
    if (!read || !own || pixGetWidth(read) != pixGetWidth(own) || pixGetHeight(read) != pixGetHeight(own))
        return false;
    Pix* ink = Ink(read);
    if (!ink)
        return false;
    // One page; lines sampled every 30 pixels at full size; a model from 8 lines on.
    L_DEWARPA* model = dewarpaCreate(1, 30, 1, 8, 0);
    if (!model) {
        pixDestroy(&ink);
        return false;
    }
    dewarpaUseBothArrays(model, 0);
    L_DEWARP* page = dewarpCreate(ink, 0);
    pixDestroy(&ink);  // the page holds its own copy
    l_int32 vertical = 0, horizontal = 0;
    bool made = page && dewarpaInsertDewarp(model, page) == 0 && dewarpBuildPageModel(page, nullptr) == 0 &&
                dewarpaModelStatus(model, 0, &vertical, &horizontal) == 0 && vertical;
    // A model whose lines curve past what a page bends (a page of few, short lines) is no model:
    // Leptonica then answers the page as it was.
    auto apply = [model, page](Pix* pix) -> CPixelsPtr {
        Pix* flat = nullptr;
        if (dewarpaApplyDisparity(model, 0, pix, 255, 0, 0, &flat, nullptr) != 0 || !flat || flat == pix || !page->vvalid) {
            pixDestroy(&flat);
            return CPixelsPtr();
        }
        pixCopyResolution(flat, pix);
        return std::make_shared<CPixels>(flat);
    };
    if (made)
        flatRead = apply(read);
    if (flatRead)
        flatOwn = own == read ? flatRead : apply(own);
    dewarpaDestroy(&model);
    if (!flatRead || !flatOwn) {
        flatRead.reset();
        flatOwn.reset();
        return false;
    }
    return true;
}

}  // namespace EngineImpl
