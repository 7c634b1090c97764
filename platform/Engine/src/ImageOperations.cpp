// The pixel work of the image operations, through Leptonica.
#include "ImageOperations.h"

#include <leptonica/allheaders.h>

namespace EngineImpl {

bool IsImageSizeAllowed(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

TImageOperationFill FillOfOperation(Engine::TImageOperation)
{
    ENGINE_NOT_YET();
    return IOF_None;
}

CPixelsPtr ApplyImageOperation(Engine::TImageOperation, const CImageOperationParams&, Pix*)
{
    ENGINE_NOT_YET();
    return CPixelsPtr();
}

PObj::CRect ClipToImage(const PObj::CRect&, Pix*)
{
    ENGINE_NOT_YET();
    return PObj::CRect();
}

std::vector<CPixelsPtr> SplitImage(Pix*, const PObj::CArray<PObj::CRect>&)
{
    ENGINE_NOT_YET();
    return {};
}

void DetectSplitRects(Pix*, PObj::CArray<PObj::CRect>&)
{
    ENGINE_NOT_YET();
}

int DetectResolution(Pix*)
{
    ENGINE_NOT_YET();
    return 0;
}

TOrientationCorrection DetectOrientation(Pix*)
{
    ENGINE_NOT_YET();
    return OC_None;
}

}  // namespace EngineImpl
