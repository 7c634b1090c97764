// Running an algorithm of transformers over an image.
#include "EngineInternal.h"

namespace Image {

PObj::CPtr<IImage> ApplyAlgorithm(const IImage* image, const IAlgorithm* algorithm, ICoordinatesConverter* converter)
{
    ENGINE_NOT_YET();
    return PObj::CPtr<IImage>();
}

}  // namespace Image
