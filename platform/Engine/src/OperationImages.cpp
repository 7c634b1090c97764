// Stand-ins for the pixel work of image operations until the image library's functions are in:
// orthogonal rotations, flips, inversion, black-and-white, crop, split, resolution and deskew
// through single Leptonica calls; the other operations leave the image as it is.
#include "OperationImages.h"

#include <leptonica/allheaders.h>

namespace EngineImpl {

namespace {

Pix* Rotated(Pix* source, int quads)
{
    return pixRotateOrth(source, quads);
}

Pix* Clipped(Pix* source, const PObj::CRect& rect)
{
    BOX* box = boxCreate(rect.left, rect.top, rect.Width(), rect.Height());
    Pix* clip = pixClipRectangle(source, box, nullptr);
    boxDestroy(&box);
    return clip;
}

void Apply(const CPageImageParams& params, Pix* source, std::vector<Pix*>& made)
{
    Pix* result = nullptr;
    switch (params.Operation) {
    case Engine::IO_RotateClockwise:
        result = Rotated(source, 1);
        break;
    case Engine::IO_RotateUpsideDown:
        result = Rotated(source, 2);
        break;
    case Engine::IO_RotateCounterclockwise:
        result = Rotated(source, 3);
        break;
    case Engine::IO_Rotate:
        if (params.Rotation != OC_None)
            result = Rotated(source, params.Rotation == OC_Clockwise ? 1 : params.Rotation == OC_UpsideDown ? 2 : 3);
        break;
    case Engine::IO_Invert:
        result = pixInvert(nullptr, source);
        break;
    case Engine::IO_FlipHorizontalAxis:
        result = pixFlipTB(nullptr, source);
        break;
    case Engine::IO_FlipVerticalAxis:
        result = pixFlipLR(nullptr, source);
        break;
    case Engine::IO_DiscardToBlackAndWhite:
        result = pixConvertTo1(source, 128);
        break;
    case Engine::IO_Deskew:
    case Engine::IO_PreprocessImage:
        result = pixGetDepth(source) == 1 || pixGetDepth(source) == 8 || pixGetDepth(source) == 32
                     ? pixDeskew(source, 0)
                     : nullptr;
        break;
    case Engine::IO_CorrectResolution:
        if (params.Resolution > 0 && pixGetXRes(source) > 0) {
            const float scale = static_cast<float>(params.Resolution) / static_cast<float>(pixGetXRes(source));
            result = scale == 1.0f ? pixCopy(nullptr, source) : pixScale(source, scale, scale);
            if (result)
                pixSetResolution(result, params.Resolution, params.Resolution);
        }
        break;
    case Engine::IO_Crop:
        if (!params.Rects.empty())
            result = Clipped(source, params.Rects[0]);
        break;
    case Engine::IO_Split:
        for (const PObj::CRect& rect : params.Rects)
            if (Pix* part = Clipped(source, rect))
                made.push_back(part);
        return;
    default:
        break;
    }
    if (result) {
        if (pixGetXRes(result) == 0)
            pixCopyResolution(result, source);
        made.push_back(result);
    }
}

void DetectSplitRects(Pix* source, std::vector<PObj::CRect>& rects)
{
    const int width = pixGetWidth(source), height = pixGetHeight(source);
    rects.clear();
    if (width > height) {
        rects.push_back(PObj::CRect(0, 0, width / 2, height));
        rects.push_back(PObj::CRect(width / 2, 0, width, height));
    } else {
        rects.push_back(PObj::CRect(0, 0, width, height));
    }
}

int DetectResolution(Pix* source)
{
    return pixGetXRes(source);
}

}  // namespace

const CImageFunctions& ImageFunctions()
{
    static const CImageFunctions functions{Apply, DetectSplitRects, DetectResolution};
    return functions;
}

}  // namespace EngineImpl
