// The pixel work of image operations, as the operations call it: the image functions
// (ImageOperations.h) make new images and never change their source. Workers call them on
// snapshots.
#pragma once

#include <functional>
#include <vector>

#include "EngineInternal.h"
#include "ImageFiles.h"

struct Pix;

namespace EngineImpl {

// The parameters of one page, already clipped to its image.
struct CPageImageParams {
    Engine::TImageOperation Operation = Engine::IO_RotateClockwise;
    std::vector<PObj::CRect> Rects;  // split parts; the crop rectangle
    int Resolution = 0;
    PObj::CPoint Corners[4];  // top left, top right, bottom right, bottom left
    int Brightness = 0, Contrast = 0;
    CAdjustLevelsParams Levels;
    TOrientationCorrection Rotation = OC_None;
    uint32_t PreprocessAttributes = 0;  // IO_PreprocessImage: the batch's TImagePreprocessAttributes
    // IO_PreprocessImage: the turn found and made upright by the worker (0 none).
    TOrientationCorrection DetectedTurn = OC_None;
};

struct CImageFunctions {
    // The images the operation makes of the source (one; one per part for a split); none leaves
    // the page as it is.
    std::function<void(const CPageImageParams& params, Pix* source, std::vector<CPixelsPtr>& made)> Apply;
    // The parts of a two-page spread in pixels; one rectangle when the image is one page.
    std::function<void(Pix* source, std::vector<PObj::CRect>& rects)> DetectSplitRects;
    // Dots per inch of the text on the image; 0 when it cannot be told.
    std::function<int(Pix* source)> DetectResolution;
};

// The functions the processor uses.
const CImageFunctions& ImageFunctions();

}  // namespace EngineImpl
