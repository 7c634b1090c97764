// The page-image readers on any bytes: the metadata check, the plain-PNG reader and the decoder
// of every kind of image file the engine takes. A file the quick PNG decoder takes must decode to
// the same pixels through Leptonica; any difference aborts, as a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <leptonica/allheaders.h>

#include "../platform/Engine/src/ImageFiles.h"
#include "../platform/Engine/src/ImageOperations.h"
#include "../platform/Engine/src/PngDecode.h"
#include "FuzzStartup.h"

namespace EngineImpl {

// The readers never turn a page: the orientation reader (over Tesseract) stays out of this harness.
TOrientationCorrection DetectOrientation(Pix*)
{
    return OC_None;
}

}  // namespace EngineImpl

namespace {

bool SameDecoding(Pix* a, Pix* b)
{
    l_int32 same = 0;
    const char* textA = pixGetText(a);
    const char* textB = pixGetText(b);
    return pixEqual(a, b, &same) == 0 && same && pixGetDepth(a) == pixGetDepth(b) && pixGetSpp(a) == pixGetSpp(b) &&
           pixGetWpl(a) == pixGetWpl(b) && pixGetXRes(a) == pixGetXRes(b) && pixGetYRes(a) == pixGetYRes(b) &&
           pixGetInputFormat(a) == pixGetInputFormat(b) && (textA == nullptr) == (textB == nullptr) &&
           (!textA || std::strcmp(textA, textB) == 0) &&
           std::memcmp(pixGetData(a), pixGetData(b),
                       sizeof(l_uint32) * static_cast<size_t>(pixGetWpl(a)) * static_cast<size_t>(pixGetHeight(a))) == 0;
}

void CheckQuickPng(const EngineImpl::CBytes& bytes)
{
    EngineImpl::CPixelsPtr quick = EngineImpl::DecodePlainPng(bytes);
    if (!quick)
        return;
    EngineImpl::CPixelsPtr leptonica;
    Fuzzing::Refusing([&] { leptonica = EngineImpl::DecodeImageByLeptonica(bytes, L"fuzzed"); });
    if (!leptonica || !SameDecoding(quick->Get(), leptonica->Get()))
        std::abort();
}

}  // namespace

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
    Fuzzing::Refusing([&] { CheckQuickPng(bytes); });
    Fuzzing::Refusing([&] { EngineImpl::DecodeImage(bytes, L"fuzzed"); });
    return 0;
}
