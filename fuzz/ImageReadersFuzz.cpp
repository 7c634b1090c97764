// The page-image readers on any bytes: the metadata check, the plain-PNG reader and the decoder
// of every kind of image file the engine takes.
#include <cstddef>
#include <cstdint>

#include <leptonica/allheaders.h>

#include "../platform/Engine/src/ImageFiles.h"
#include "../platform/Engine/src/ImageOperations.h"
#include "FuzzStartup.h"

namespace EngineImpl {

// The readers never turn a page: the orientation reader (over Tesseract) stays out of this harness.
TOrientationCorrection DetectOrientation(Pix*)
{
    return OC_None;
}

}  // namespace EngineImpl

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzzing::Start();
    setLeptDebugOK(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const EngineImpl::CBytes bytes(data, data + size);
    EngineImpl::AreImageLengthsSound(bytes);
    EngineImpl::CPlainPng facts;
    EngineImpl::ReadPlainPng(bytes, facts);
    Fuzzing::Refusing([&] { EngineImpl::DecodeImage(bytes, L"fuzzed"); });
    return 0;
}
