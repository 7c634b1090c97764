// The pixel work of image operations: the image functions of ImageOperations.h.
#include "OperationImages.h"

#include "ImageOperations.h"

namespace EngineImpl {

namespace {

void Apply(const CPageImageParams& page, Pix* source, std::vector<CPixelsPtr>& made)
{
    if (page.Operation == Engine::IO_Split) {
        PObj::CArray<PObj::CRect> rects;
        for (const PObj::CRect& rect : page.Rects)
            rects.Add(rect);
        made = SplitImage(source, rects);
        return;
    }
    CImageOperationParams params;
    params.Rotation = page.Rotation;
    if (!page.Rects.empty())
        params.CropRect = page.Rects[0];
    params.Resolution = page.Resolution;
    params.TopLeft = page.Corners[0];
    params.TopRight = page.Corners[1];
    params.BottomRight = page.Corners[2];
    params.BottomLeft = page.Corners[3];
    params.Brightness = page.Brightness;
    params.Contrast = page.Contrast;
    params.Levels = page.Levels;
    params.PreprocessAttributes = page.PreprocessAttributes;
    if (CPixelsPtr result = ApplyImageOperation(page.Operation, params, source))
        made.push_back(result);
}

void FindSplitRects(Pix* source, std::vector<PObj::CRect>& rects)
{
    PObj::CArray<PObj::CRect> found;
    DetectSplitRects(source, found);
    rects.clear();
    for (int i = 0; i < found.Size(); i++)
        rects.push_back(found[i]);
}

int FindResolution(Pix* source)
{
    return DetectResolution(source);
}

}  // namespace

const CImageFunctions& ImageFunctions()
{
    static const CImageFunctions functions{Apply, FindSplitRects, FindResolution};
    return functions;
}

}  // namespace EngineImpl
