// Running an algorithm's transformer over an image.
#include "ImageLib.h"

namespace Image {

PObj::CPtr<IImage> ApplyAlgorithm(const IImage* image, const IAlgorithm* algorithm, ICompoundCoordinatesConverter* converter)
{
    if (!image || !algorithm || algorithm->GetTransformer().IsEmpty() || !algorithm->GetParams()) {
        POBJ_INTERNAL_ERROR();  // nothing to run, or nothing to run it on
        return PObj::CPtr<IImage>();
    }
    PObj::CPtr<IImageTransformer> transformer = PObj::CreateObject<IImageTransformer>(algorithm->GetTransformer());
    if (!transformer)
        return PObj::CPtr<IImage>();  // reported by CreateObject
    return transformer->Transform(image, algorithm->GetParams(), converter);
}

}  // namespace Image
