// The pixel work of the image operations, through Leptonica.
#include "ImageOperations.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <unistd.h>

#include <leptonica/allheaders.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#endif

namespace EngineImpl {

namespace {

PObj::CError RegisteredError(const wchar_t* id, const wchar_t* text)
{
    PObj::RegisterMessageText(id, text);
    return PObj::CError(id);
}

// Leptonica images owned for the length of a scope.
struct CPixDeleter {
    void operator()(Pix* pix) const { pixDestroy(&pix); }
};
typedef std::unique_ptr<Pix, CPixDeleter> CPixHolder;

// The result of a Leptonica call that must not fail on a valid image.
Pix* Made(Pix* pix)
{
    if (!pix)
        POBJ_INTERNAL_ERROR();
    return pix;
}

}  // namespace

const PObj::CError ERR_EN_IMAGE_TOO_LARGE =
    RegisteredError(L"ERR_EN_IMAGE_TOO_LARGE", L"The image %0 is too large to be processed.");
const PObj::CError ERR_EN_RESOLUTION_NOT_FOUND =
    RegisteredError(L"ERR_EN_RESOLUTION_NOT_FOUND", L"The image holds no text by which to tell its resolution.");

bool IsImageSizeAllowed(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

namespace {

const PObj::CError ERR_EN_PAGE_TOO_LARGE_FOR_MEMORY = RegisteredError(
    L"ERR_EN_PAGE_TOO_LARGE_FOR_MEMORY",
    L"The image %0 is too large for the memory: its page needs %1 MB, and a page may take at most %2 MB.");

// The smallest of the limits the process runs under, in bytes.
int64_t ProcessMemory()
{
    int64_t memory = static_cast<int64_t>(::sysconf(_SC_PHYS_PAGES)) * static_cast<int64_t>(::sysconf(_SC_PAGE_SIZE));
    if (memory <= 0)
        memory = INT64_MAX;
    for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        struct rlimit limit;
        if (::getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            memory = std::min(memory, static_cast<int64_t>(std::min<rlim_t>(limit.rlim_cur, INT64_MAX)));
    }
    std::ifstream group("/sys/fs/cgroup/memory.max");
    std::string text;
    if (group >> text && !text.empty() && text.find_first_not_of("0123456789") == std::string::npos && text.size() < 19)
        memory = std::min(memory, static_cast<int64_t>(std::stoll(text)));
    return memory;
}

}  // namespace

int64_t PageWorkingBytes(int64_t width, int64_t height)
{
    return std::max<int64_t>(width, 0) * std::max<int64_t>(height, 0) * 4;
}

int64_t PageMemoryLimit()
{
    return ProcessMemory() / 4;
}

void CheckPageMemory(int64_t width, int64_t height, const PObj::CUnicodeString& name)
{
    const int64_t needed = PageWorkingBytes(width, height), limit = PageMemoryLimit();
    if (needed <= limit)
        return;
    const int64_t mb = 1024 * 1024;
    PObj::GenerateCheck(ERR_EN_PAGE_TOO_LARGE_FOR_MEMORY, name,
                        PObj::CUnicodeString(std::to_wstring((needed + mb - 1) / mb).c_str()),
                        PObj::CUnicodeString(std::to_wstring(limit / mb).c_str()));
}

CPixelsPtr PixelsOfDecoded(Pix* decoded, const PObj::CUnicodeString& name)
{
    CPixHolder held(decoded);
    if (!held)
        PObj::GenerateCheck(ERR_EN_BAD_IMAGE_FILE, name);
    if (!IsImageSizeAllowed(pixGetWidth(decoded), pixGetHeight(decoded)))
        PObj::GenerateCheck(ERR_EN_IMAGE_TOO_LARGE, name);
    if (pixGetColormap(held.get()))
        held.reset(pixRemoveColormap(held.get(), REMOVE_CMAP_BASED_ON_SRC));
    else if (pixGetDepth(held.get()) == 32 && pixGetSpp(held.get()) == 4)
        held.reset(pixAlphaBlendUniform(held.get(), 0xFFFFFF00));
    if (held && pixGetDepth(held.get()) != 1 && pixGetDepth(held.get()) != 8 && pixGetDepth(held.get()) != 32)
        held.reset(pixGetDepth(held.get()) == 24 ? pixConvert24To32(held.get()) : pixConvertTo8(held.get(), 0));
    if (!held)
        PObj::GenerateCheck(ERR_EN_BAD_IMAGE_FILE, name);
    if (pixGetDepth(held.get()) == 32)
        pixSetSpp(held.get(), 3);
    int x = pixGetXRes(held.get()), y = pixGetYRes(held.get());
    if (x <= 0 || x > 100000)
        x = y > 0 && y <= 100000 ? y : 300;
    if (y <= 0 || y > 100000)
        y = x;
    if (x != y) {
        const int resolution = std::max(x, y);
        const double scaleX = resolution / static_cast<double>(x), scaleY = resolution / static_cast<double>(y);
        if (!IsImageSizeAllowed(std::llround(pixGetWidth(held.get()) * scaleX), std::llround(pixGetHeight(held.get()) * scaleY)))
            PObj::GenerateCheck(ERR_EN_IMAGE_TOO_LARGE, name);
        held.reset(Made(pixScale(held.get(), static_cast<l_float32>(scaleX), static_cast<l_float32>(scaleY))));
        x = y = resolution;
    }
    pixSetResolution(held.get(), x, y);
    return std::make_shared<CPixels>(held.release());
}

TImageOperationFill FillOfOperation(Engine::TImageOperation operation)
{
    switch (operation) {
    case Engine::IO_Rotate:
        return IOF_Rotate;
    case Engine::IO_CorrectPerspective:
        return IOF_PerspectivePoints;
    case Engine::IO_CorrectResolution:
        return IOF_Resolution;
    case Engine::IO_Crop:
        return IOF_CropRect;
    case Engine::IO_Split:
        return IOF_SplitRects;
    case Engine::IO_CorrectBrightnessContrast:
        return IOF_BrightnessContrast;
    case Engine::IO_AdjustLevels:
        return IOF_AdjustLevels;
    default:
        if (operation < Engine::IO_RotateClockwise || operation > Engine::IO_StraightenPhotoTextLines)
            POBJ_INTERNAL_ERROR();
        return IOF_None;
    }
}

namespace {

// The image as 1, 8 or 32 bits without a colour map, with the source's resolution unless kept.
CPixelsPtr Finished(Pix* pix, Pix* source, bool keepResolution = false)
{
    CPixHolder held(Made(pix));
    if (pixGetColormap(held.get()))
        held.reset(Made(pixRemoveColormap(held.get(), REMOVE_CMAP_BASED_ON_SRC)));
    const int depth = pixGetDepth(held.get());
    if (depth != 1 && depth != 8 && depth != 32)
        held.reset(Made(depth == 24 ? pixConvert24To32(held.get()) : pixConvertTo8(held.get(), 0)));
    if (held.get() == source)  // Leptonica answers a clone when nothing changes
        held.reset(Made(pixCopy(nullptr, source)));
    if (!keepResolution)
        pixCopyResolution(held.get(), source);
    if (!IsImageSizeAllowed(pixGetWidth(held.get()), pixGetHeight(held.get())))
        PObj::GenerateCheck(ERR_EN_IMAGE_TOO_LARGE,
                            PObj::CUnicodeString::Formatted(L"%d×%d", pixGetWidth(held.get()), pixGetHeight(held.get())));
    return std::make_shared<CPixels>(held.release());
}

CPixelsPtr Copied(Pix* source)
{
    return Finished(pixCopy(nullptr, source), source);
}

// 8-bit grey of an 8- or 32-bit image (a new reference).
Pix* Grey(Pix* source)
{
    return Made(pixGetDepth(source) == 32 ? pixConvertRGBToLuminance(source) : pixConvertTo8(source, 0));
}

// Dark pixels as 1s (a new reference).
Pix* Binary(Pix* source)
{
    if (pixGetDepth(source) == 1)
        return pixClone(source);
    CPixHolder grey(Grey(source));
    return Made(pixThresholdToBinary(grey.get(), 128));
}

CPixelsPtr Rotated(Pix* source, int quads)
{
    Pix* rotated = Made(pixRotateOrth(source, quads));
    if (quads % 2)
        pixSetResolution(rotated, pixGetYRes(source), pixGetXRes(source));
    else
        pixCopyResolution(rotated, source);
    return Finished(rotated, source, true);
}

// The pixels of an 8-bit image (bytes) and of a 32-bit one (words), and the pixel between the
// four around a place (x0, above and x0 + 1, below it) a share fx across and fy down from the
// first (in 16ths): each channel the four weighed by how near the place lies to each, across a
// row first, then down, and rounded. The fourth byte of a colour is no colour: it comes out 0, as
// Leptonica's colours have it.
struct CGreyPixels {
    typedef l_uint8 TPixel;
    static constexpr TPixel White = 0xFF;
    static TPixel Between(const TPixel* above, const TPixel* below, int x0, uint32_t fx, uint32_t fy)
    {
        const TPixel p00 = above[At(x0)], p01 = above[At(x0 + 1)], p10 = below[At(x0)], p11 = below[At(x0 + 1)];
        // Plain paper (all four alike) costs no weighing.
        if (p00 == p01 && p10 == p11 && p00 == p10)
            return p00;
        const uint32_t ax = 16 - fx, ay = 16 - fy;
        return static_cast<TPixel>(((p00 * ax + p01 * fx) * ay + (p10 * ax + p11 * fx) * fy + 128) >> 8);
    }
    static const TPixel* Row(const l_uint32* line) { return reinterpret_cast<const l_uint8*>(line); }
    // Leptonica keeps four 8-bit pixels to a word, the first in its highest byte.
    static size_t At(int64_t x) { return static_cast<size_t>(x ^ 3); }
#if defined(__SSE2__)
    // Eight pixels at once (GroupOf): from the places of pixels x to x + 7 (a multiple of 8) of the
    // turned row, on one pair of source rows, each one source pixel right of the one before. The
    // rows are those of the source with their pixels in order (InOrder), so that the eight and
    // their right neighbours are two loads; the weighing is Between's, lane by lane.
    static constexpr int GroupOf = 8;
    static constexpr bool RowsInOrder = true;
    static void BetweenGroup(const l_uint8* above, const l_uint8* below, int x0, const int* fromXs, const int* fromYs,
                             l_uint32* words, int x)
    {
        const __m128i zero = _mm_setzero_si128(), sixteen = _mm_set1_epi16(16);
        auto bytes = [&](const l_uint8* at) {
            return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)), zero);
        };
        auto shares = [&](const int* from) {
            const __m128i low = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)), _mm_set1_epi32(15));
            const __m128i high = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 4)), _mm_set1_epi32(15));
            return _mm_packs_epi32(low, high);
        };
        const __m128i fx = shares(fromXs), fy = shares(fromYs);
        const __m128i ax = _mm_sub_epi16(sixteen, fx), ay = _mm_sub_epi16(sixteen, fy);
        const __m128i top = _mm_add_epi16(_mm_mullo_epi16(bytes(above + x0), ax), _mm_mullo_epi16(bytes(above + x0 + 1), fx));
        const __m128i bottom =
            _mm_add_epi16(_mm_mullo_epi16(bytes(below + x0), ax), _mm_mullo_epi16(bytes(below + x0 + 1), fx));
        const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(top, ay), _mm_mullo_epi16(bottom, fy)),
                                          _mm_set1_epi16(128));
        uint64_t eight = 0;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&eight), _mm_packus_epi16(_mm_srli_epi16(sum, 8), zero));
        // In order here, the first pixel in each word's highest byte there.
        words[x / 4] = __builtin_bswap32(static_cast<uint32_t>(eight));
        words[x / 4 + 1] = __builtin_bswap32(static_cast<uint32_t>(eight >> 32));
    }
    // Sixteen at once, where the processor has AVX2 (x a multiple of 16).
    static constexpr int WideGroupOf = 16;
    __attribute__((target("avx2"))) static __m256i WideBytes(const l_uint8* at)
    {
        return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
    }
    __attribute__((target("avx2"))) static __m256i WideShares(const int* from)
    {
        const __m256i low = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)), _mm256_set1_epi32(15));
        const __m256i high = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 8)), _mm256_set1_epi32(15));
        return _mm256_permute4x64_epi64(_mm256_packs_epi32(low, high), 0xD8);  // packed lane by lane
    }
    __attribute__((target("avx2"))) static void BetweenWideGroup(const l_uint8* above, const l_uint8* below, int x0,
                                                                 const int* fromXs, const int* fromYs, l_uint32* words,
                                                                 int x)
    {
        const __m256i sixteen = _mm256_set1_epi16(16);
        const __m256i fx = WideShares(fromXs), fy = WideShares(fromYs);
        const __m256i ax = _mm256_sub_epi16(sixteen, fx), ay = _mm256_sub_epi16(sixteen, fy);
        const __m256i top = _mm256_add_epi16(_mm256_mullo_epi16(WideBytes(above + x0), ax),
                                             _mm256_mullo_epi16(WideBytes(above + x0 + 1), fx));
        const __m256i bottom = _mm256_add_epi16(_mm256_mullo_epi16(WideBytes(below + x0), ax),
                                                _mm256_mullo_epi16(WideBytes(below + x0 + 1), fx));
        const __m256i sum = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(top, ay), _mm256_mullo_epi16(bottom, fy)),
                                             _mm256_set1_epi16(128));
        const __m256i packed = _mm256_packus_epi16(_mm256_srli_epi16(sum, 8), _mm256_setzero_si256());
        const __m128i inOrder = _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0x08));
        // Each word's first pixel in its highest byte.
        const __m128i reversed = _mm_shuffle_epi8(inOrder, _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(words + x / 4), reversed);
    }
#endif
};

struct CColourPixels {
    typedef l_uint32 TPixel;
    static constexpr TPixel White = 0xFFFFFF00u;
#if defined(__SSE2__)
    // Each channel in a 16-bit lane (its sum comes to 65280 at most): a pixel and the one right of
    // it side by side, times the weights across, then the row above beside the row below, times
    // the weights down, each half added to the other. The weights of a share f: 16 - f in the low
    // half, f in the high one.
    struct CWeights {
        __m128i Of[16];
        CWeights()
        {
            for (short f = 0; f < 16; f++) {
                const short a = static_cast<short>(16 - f);
                Of[f] = _mm_set_epi16(f, f, f, f, a, a, a, a);
            }
        }
    };
    static TPixel Between(const TPixel* above, const TPixel* below, int x0, uint32_t fx, uint32_t fy)
    {
        static const CWeights weights;
        const __m128i zero = _mm_setzero_si128();
        const __m128i across = weights.Of[fx];
        const __m128i top = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(above + x0)), zero), across);
        const __m128i bottom = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(below + x0)), zero), across);
        const __m128i rows = _mm_unpacklo_epi64(_mm_add_epi16(top, _mm_srli_si128(top, 8)), _mm_add_epi16(bottom, _mm_srli_si128(bottom, 8)));
        const __m128i down = _mm_mullo_epi16(rows, weights.Of[fy]);
        const __m128i sum = _mm_add_epi16(_mm_add_epi16(down, _mm_srli_si128(down, 8)), _mm_set1_epi16(128));
        return static_cast<TPixel>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_srli_epi16(sum, 8), zero))) & White;
    }
#else
    // Red and blue side by side in the halves of one word, green alone.
    static TPixel Between(const TPixel* above, const TPixel* below, int x0, uint32_t fx, uint32_t fy)
    {
        const TPixel p00 = above[x0], p01 = above[x0 + 1], p10 = below[x0], p11 = below[x0 + 1];
        const uint32_t ax = 16 - fx, ay = 16 - fy;
        auto redBlue = [](TPixel p) { return p >> 8 & 0x00FF00FFu; };
        auto green = [](TPixel p) { return p >> 16 & 0xFFu; };
        const uint32_t rb = (redBlue(p00) * ax + redBlue(p01) * fx) * ay + (redBlue(p10) * ax + redBlue(p11) * fx) * fy;
        const uint32_t g = (green(p00) * ax + green(p01) * fx) * ay + (green(p10) * ax + green(p11) * fx) * fy;
        // Red's sum over 256 lies where red goes, blue's where blue goes.
        return ((rb + 0x00800080u) & 0xFF00FF00u) | ((g + 128) >> 8) << 16;
    }
#endif
    static const TPixel* Row(const l_uint32* line) { return line; }
    static size_t At(int64_t x) { return static_cast<size_t>(x); }
#if defined(__SSE2__)
    // Four pixels at once, as the grey ones eight: Between's weighing of two pixels to a register.
    static constexpr int GroupOf = 4;
    static constexpr bool RowsInOrder = false;
    static void BetweenGroup(const TPixel* above, const TPixel* below, int x0, const int* fromXs, const int* fromYs,
                             l_uint32* words, int x)
    {
        const __m128i zero = _mm_setzero_si128(), sixteen = _mm_set1_epi16(16), half = _mm_set1_epi16(128);
        // Each pixel's share in the four lanes of its channels: the first two pixels', the last two's.
        auto shares = [](const int* from, __m128i& first, __m128i& last) {
            const __m128i four = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)), _mm_set1_epi32(15));
            const __m128i doubled = _mm_or_si128(four, _mm_slli_epi32(four, 16));
            first = _mm_unpacklo_epi32(doubled, doubled);
            last = _mm_unpackhi_epi32(doubled, doubled);
        };
        __m128i fx01, fx23, fy01, fy23;
        shares(fromXs, fx01, fx23);
        shares(fromYs, fy01, fy23);
        auto load = [](const TPixel* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
        const __m128i p00 = load(above + x0), p01 = load(above + x0 + 1), p10 = load(below + x0), p11 = load(below + x0 + 1);
        auto weigh = [&](__m128i q00, __m128i q01, __m128i q10, __m128i q11, __m128i fx, __m128i fy) {
            const __m128i ax = _mm_sub_epi16(sixteen, fx), ay = _mm_sub_epi16(sixteen, fy);
            const __m128i top = _mm_add_epi16(_mm_mullo_epi16(q00, ax), _mm_mullo_epi16(q01, fx));
            const __m128i bottom = _mm_add_epi16(_mm_mullo_epi16(q10, ax), _mm_mullo_epi16(q11, fx));
            return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(top, ay), _mm_mullo_epi16(bottom, fy)), half), 8);
        };
        const __m128i first = weigh(_mm_unpacklo_epi8(p00, zero), _mm_unpacklo_epi8(p01, zero), _mm_unpacklo_epi8(p10, zero),
                                    _mm_unpacklo_epi8(p11, zero), fx01, fy01);
        const __m128i last = weigh(_mm_unpackhi_epi8(p00, zero), _mm_unpackhi_epi8(p01, zero), _mm_unpackhi_epi8(p10, zero),
                                   _mm_unpackhi_epi8(p11, zero), fx23, fy23);
        const __m128i four = _mm_and_si128(_mm_packus_epi16(first, last), _mm_set1_epi32(static_cast<int>(White)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(words + x), four);
    }
    // Eight at once, where the processor has AVX2.
    static constexpr int WideGroupOf = 8;
    // The channels of four pixels of the eight (the last four with last), in 16-bit lanes.
    __attribute__((target("avx2"))) static __m256i WideChannels(__m256i pixels, bool last)
    {
        return _mm256_cvtepu8_epi16(last ? _mm256_extracti128_si256(pixels, 1) : _mm256_castsi256_si128(pixels));
    }
    // Each of four pixels' shares (of the eight, the last four with last) in the lanes of its channels.
    __attribute__((target("avx2"))) static __m256i WideShares(const int* from, bool last)
    {
        const __m256i eight = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)), _mm256_set1_epi32(15));
        const __m256i doubled = _mm256_or_si256(eight, _mm256_slli_epi32(eight, 16));
        const __m256i four = last ? _mm256_permute2x128_si256(doubled, doubled, 0x11) : doubled;
        return _mm256_permutevar8x32_epi32(four, _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3));
    }
    __attribute__((target("avx2"))) static __m256i WideWeighed(__m256i p00, __m256i p01, __m256i p10, __m256i p11,
                                                              const int* fromXs, const int* fromYs, bool last)
    {
        const __m256i sixteen = _mm256_set1_epi16(16);
        const __m256i fx = WideShares(fromXs, last), fy = WideShares(fromYs, last);
        const __m256i ax = _mm256_sub_epi16(sixteen, fx), ay = _mm256_sub_epi16(sixteen, fy);
        const __m256i top = _mm256_add_epi16(_mm256_mullo_epi16(WideChannels(p00, last), ax),
                                             _mm256_mullo_epi16(WideChannels(p01, last), fx));
        const __m256i bottom = _mm256_add_epi16(_mm256_mullo_epi16(WideChannels(p10, last), ax),
                                                _mm256_mullo_epi16(WideChannels(p11, last), fx));
        return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(top, ay), _mm256_mullo_epi16(bottom, fy)),
                                                  _mm256_set1_epi16(128)),
                                 8);
    }
    __attribute__((target("avx2"))) static void BetweenWideGroup(const TPixel* above, const TPixel* below, int x0,
                                                                 const int* fromXs, const int* fromYs, l_uint32* words,
                                                                 int x)
    {
        const __m256i p00 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(above + x0));
        const __m256i p01 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(above + x0 + 1));
        const __m256i p10 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(below + x0));
        const __m256i p11 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(below + x0 + 1));
        const __m256i packed = _mm256_packus_epi16(WideWeighed(p00, p01, p10, p11, fromXs, fromYs, false),
                                                   WideWeighed(p00, p01, p10, p11, fromXs, fromYs, true));  // lane by lane
        const __m256i eight = _mm256_and_si256(_mm256_permute4x64_epi64(packed, 0xD8), _mm256_set1_epi32(static_cast<int>(White)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(words + x), eight);
    }
#endif
};

// The rows of the image turned by the angle (radians clockwise) about its centre into the
// destination of its size, as Leptonica's area mapping turns them, to the last pixel: each pixel
// comes from the place the turn back takes it to (in 16ths of a pixel, reckoned in single
// precision), between the four source pixels there, white where that lies off the image. A page
// in greys turns to the same greys as an 8-bit image and in colour.
template <typename TPixels, bool Wide>
__attribute__((always_inline)) inline void TurnRows(Pix* source, Pix* turned, float radians)
{
    typedef typename TPixels::TPixel TPixel;
    const int width = pixGetWidth(source), height = pixGetHeight(source);
    const int wplIn = pixGetWpl(source), wplOut = pixGetWpl(turned);
    const l_uint32* in = pixGetData(source);
    l_uint32* out = pixGetData(turned);
    const double angle = radians;
    const float cosine = static_cast<float>(16.0 * std::cos(angle)), sine = static_cast<float>(16.0 * std::sin(angle));
    const int xMiddle = width / 2, yMiddle = height / 2, lastX = width - 2, lastY = height - 2;
    // A row's places first, in a loop the compiler makes four pixels a step.
    std::vector<int> fromXs(static_cast<size_t>(width)), fromYs(static_cast<size_t>(width));
#if defined(__SSE2__)
    // A group of pixels whose places lie on one pair of source rows, one source pixel apart (as
    // most do on a page turned by a few degrees), is weighed at once; the others one by one.
    // Where the wide group does not run on, its halves may.
    constexpr int group = TPixels::GroupOf, wide = Wide ? TPixels::WideGroupOf : group;
    const __m128i steps = _mm_setr_epi32(0, 1, 2, 3);
    // Whether the places of the group of pixels (of count) run on from (x0, y0) as one, and lie
    // on the image: four places at a time.
    auto runsOn = [&](const int* xs, const int* ys, int x0, int y0, int count) {
        if (x0 < 0 || x0 + count - 1 > lastX || y0 < 0 || y0 > lastY)
            return false;
        __m128i same = _mm_set1_epi32(-1);
        for (int i = 0; i < count; i += 4) {
            const __m128i columns = _mm_srai_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(xs + i)), 4);
            const __m128i rows = _mm_srai_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ys + i)), 4);
            same = _mm_and_si128(same, _mm_cmpeq_epi32(columns, _mm_add_epi32(steps, _mm_set1_epi32(x0 - xMiddle + i))));
            same = _mm_and_si128(same, _mm_cmpeq_epi32(rows, _mm_set1_epi32(y0 - yMiddle)));
        }
        return _mm_movemask_epi8(same) == 0xFFFF;
    };
    // The source's rows with their pixels in order, where the group reads them so.
    std::vector<l_uint32> inOrder;
    int wplInOrder = wplIn + 1;  // a word to spare past each row: the group reads a pixel beyond its last
    if (TPixels::RowsInOrder) {
        inOrder.resize(static_cast<size_t>(wplInOrder) * static_cast<size_t>(height));
        for (int y = 0; y < height; y++)
            for (int w = 0; w < wplIn; w++)
                inOrder[static_cast<size_t>(y) * wplInOrder + w] = __builtin_bswap32(in[static_cast<ptrdiff_t>(y) * wplIn + w]);
    }
    auto groupRow = [&](int y0) {
        return TPixels::RowsInOrder ? reinterpret_cast<const TPixel*>(inOrder.data() + static_cast<size_t>(y0) * wplInOrder)
                                    : TPixels::Row(in + static_cast<ptrdiff_t>(y0) * wplIn);
    };
#endif
    for (int y = 0; y < height; y++) {
        l_uint32* words = out + static_cast<ptrdiff_t>(y) * wplOut;
        words[wplOut - 1] = 0;  // the bytes past a row's last pixel are zeros, not whatever was there
        TPixel* line = reinterpret_cast<TPixel*>(words);
        // A pixel (x, y) comes from (xm + (x - xm) cos + (y - ym) sin, ym + (y - ym) cos - (x - xm) sin).
        const float upSine = static_cast<float>(yMiddle - y) * sine, downCosine = static_cast<float>(y - yMiddle) * cosine;
        int* __restrict xs = fromXs.data();
        int* __restrict ys = fromYs.data();
        for (int x = 0; x < width; x++) {
            xs[x] = static_cast<int>(static_cast<float>(x - xMiddle) * cosine - upSine);
            ys[x] = static_cast<int>(downCosine + static_cast<float>(xMiddle - x) * sine);
        }
        // The source rows change every so many pixels along a row: they are found only then.
        int rowsAt = -1;
        const TPixel* above = nullptr;
        const TPixel* below = nullptr;
        for (int x = 0; x < width; x++) {
            const int fromX = xs[x], fromY = ys[x];
#if defined(__SSE2__)
            if (x % group == 0 && x + group <= width) {
                const int x0 = xMiddle + (fromX >> 4), y0 = yMiddle + (fromY >> 4);
                if constexpr (Wide) {
                    if (x % wide == 0 && x + wide <= width && runsOn(xs + x, ys + x, x0, y0, wide)) {
                        TPixels::BetweenWideGroup(groupRow(y0), groupRow(y0 + 1), x0, xs + x, ys + x, words, x);
                        x += wide - 1;
                        continue;
                    }
                }
                if (runsOn(xs + x, ys + x, x0, y0, group)) {
                    TPixels::BetweenGroup(groupRow(y0), groupRow(y0 + 1), x0, xs + x, ys + x, words, x);
                    x += group - 1;
                    continue;
                }
            }
#endif
            const int x0 = xMiddle + (fromX >> 4), y0 = yMiddle + (fromY >> 4);
            TPixel& pixel = line[TPixels::At(x)];
            // Off the image (a place left of or above it wraps round to a large one).
            if (static_cast<unsigned>(x0) > static_cast<unsigned>(lastX) || static_cast<unsigned>(y0) > static_cast<unsigned>(lastY)) {
                pixel = TPixels::White;
                continue;
            }
            if (y0 != rowsAt) {
                rowsAt = y0;
                above = TPixels::Row(in + static_cast<ptrdiff_t>(y0) * wplIn);
                below = TPixels::Row(in + static_cast<ptrdiff_t>(y0 + 1) * wplIn);
            }
            pixel = TPixels::Between(above, below, x0, static_cast<uint32_t>(fromX & 15), static_cast<uint32_t>(fromY & 15));
        }
    }
}

// The rows of a grey or colour image turned, in the wider groups where the processor has AVX2.
#if defined(__SSE2__)
template <typename TPixels>
__attribute__((target("avx2"))) void TurnRowsAvx2(Pix* source, Pix* turned, float radians)
{
    TurnRows<TPixels, true>(source, turned, radians);
}
#endif

template <typename TPixels>
void TurnRowsHere(Pix* source, Pix* turned, float radians)
{
#if defined(__SSE2__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        return TurnRowsAvx2<TPixels>(source, turned, radians);
#endif
    TurnRows<TPixels, false>(source, turned, radians);
}

// Turns the image by the angle (degrees clockwise) about its centre, keeping its size and
// bringing in white; null below a tenth of a degree (nothing to level). Grey and colour pages are
// turned here, to the same pixels as Leptonica's area mapping in a little over half its work;
// other images by Leptonica.
CPixelsPtr TurnedBy(Pix* source, float degrees)
{
    if (std::fabs(degrees) < MinSkewCorrection)
        return CPixelsPtr();
    const float radians = degrees * static_cast<float>(M_PI / 180.0);
    const int depth = pixGetDepth(source);
    const bool grey = depth == 8 && !pixGetColormap(source), colour = depth == 32 && pixGetSpp(source) != 4;
    if ((!grey && !colour) || pixGetWidth(source) < 2 || pixGetHeight(source) < 2)
        return Finished(pixRotate(source, radians, L_ROTATE_AREA_MAP, L_BRING_IN_WHITE, 0, 0), source);
    CPixHolder turned(Made(pixCreateNoInit(pixGetWidth(source), pixGetHeight(source), depth)));
    pixCopyResolution(turned.get(), source);
    pixCopyInputFormat(turned.get(), source);
    pixSetSpp(turned.get(), pixGetSpp(source));
    if (grey)
        TurnRowsHere<CGreyPixels>(source, turned.get(), radians);
    else
        TurnRowsHere<CColourPixels>(source, turned.get(), radians);
    return Finished(turned.release(), source);
}

CPixelsPtr Deskewed(Pix* source)
{
    float skew = 0;
    CPixelsPtr level;
    if (MeasureSkew(source, skew))
        level = TurnedBy(source, -skew);
    return level ? level : Copied(source);
}

// Curved text lines are straightened where the page has enough of them; otherwise the page is
// deskewed.
CPixelsPtr Straightened(Pix* source, bool photo)
{
    if (pixGetWidth(source) >= 100 && pixGetHeight(source) >= 100) {
        Pix* straight = nullptr;
        L_DEWARPA* model = nullptr;
        const l_int32 failed = dewarpSinglePage(source, 130, photo ? 1 : 0, 1, 1, &straight, &model, 0);
        dewarpaDestroy(&model);
        if (!failed && straight)
            return Finished(straight, source);
        pixDestroy(&straight);
    }
    return Deskewed(source);
}

CPixelsPtr BlackAndWhite(Pix* source)
{
    if (pixGetDepth(source) == 1)
        return Copied(source);
    CPixHolder grey(Grey(source));
    const int width = pixGetWidth(grey.get()), height = pixGetHeight(grey.get());
    if (width < 16 || height < 16)
        return Finished(pixThresholdToBinary(grey.get(), 128), source);
    // One tile: the Otsu threshold of the whole page.
    Pix* binary = nullptr;
    if (pixOtsuAdaptiveThreshold(grey.get(), width, height, 0, 0, 0.1f, nullptr, &binary) != 0 || !binary)
        return Finished(pixThresholdToBinary(grey.get(), 128), source);
    return Finished(binary, source);
}

CPixelsPtr Equalized(Pix* source)
{
    if (pixGetDepth(source) == 1)
        return Copied(source);
    Pix* normal = pixBackgroundNormSimple(source, nullptr, nullptr);
    return normal ? Finished(normal, source) : Copied(source);
}

CPixelsPtr Sharpened(Pix* source)
{
    if (pixGetDepth(source) == 1)
        return Copied(source);
    return Finished(pixUnsharpMasking(source, 2, 0.5f), source);
}

CPixelsPtr Denoised(Pix* source)
{
    if (pixGetDepth(source) == 1)  // specks smaller than 3×3 go
        return Finished(pixSelectBySize(source, 3, 3, 8, L_SELECT_IF_EITHER, L_SELECT_IF_GTE, nullptr), source);
    return Finished(pixMedianFilter(source, 3, 3), source);
}

// The source mapped through a table of 256 values; a B/W image stays as it is.
CPixelsPtr Mapped(Pix* source, const double (&table)[256])
{
    if (pixGetDepth(source) == 1)
        return Copied(source);
    CPixHolder copy(Made(pixCopy(nullptr, source)));
    NUMA* values = numaCreate(256);
    for (double value : table)
        numaAddNumber(values, static_cast<l_float32>(std::clamp(std::lround(value), 0L, 255L)));
    pixTRCMap(copy.get(), nullptr, values);
    numaDestroy(&values);
    return Finished(copy.release(), source);
}

CPixelsPtr BrightnessContrast(Pix* source, int brightness, int contrast)
{
    brightness = std::clamp(brightness, -100, 100);
    contrast = std::clamp(contrast, -100, 100);
    const double factor = std::pow(4.0, contrast / 100.0);
    double table[256];
    for (int v = 0; v < 256; v++)
        table[v] = (v - 127.5) * factor + 127.5 + brightness * 1.275;
    return Mapped(source, table);
}

// Levels: input black and white points, the middle point (0..1 of the input range that becomes
// middle grey), output black and white points. Levels that make no range change nothing.
CPixelsPtr Levels(Pix* source, const CAdjustLevelsParams& levels)
{
    const int inBlack = std::clamp(levels.InputBlack, 0, 255), inWhite = std::clamp(levels.InputWhite, 0, 255);
    const int outBlack = std::clamp(levels.OutputBlack, 0, 255), outWhite = std::clamp(levels.OutputWhite, 0, 255);
    if (inBlack >= inWhite || !(levels.Gamma > 0.0 && levels.Gamma < 1.0))
        return CPixelsPtr();
    const double exponent = std::log(0.5) / std::log(levels.Gamma);
    double table[256];
    for (int v = 0; v < 256; v++) {
        const double x = std::clamp((v - inBlack) / static_cast<double>(inWhite - inBlack), 0.0, 1.0);
        table[v] = outBlack + std::pow(x, exponent) * (outWhite - outBlack);
    }
    return Mapped(source, table);
}

CPixelsPtr Perspective(Pix* source, const CImageOperationParams& params)
{
    const int width = pixGetWidth(source), height = pixGetHeight(source);
    PObj::CPoint corners[4] = {params.TopLeft, params.TopRight, params.BottomRight, params.BottomLeft};
    for (PObj::CPoint& p : corners) {
        p.x = std::clamp(p.x, 0, width - 1);
        p.y = std::clamp(p.y, 0, height - 1);
    }
    // A convex quadrilateral in the order given, turning one way.
    int sign = 0;
    for (int i = 0; i < 4; i++) {
        const PObj::CPoint &a = corners[i], &b = corners[(i + 1) % 4], &c = corners[(i + 2) % 4];
        const int64_t cross = static_cast<int64_t>(b.x - a.x) * (c.y - b.y) - static_cast<int64_t>(b.y - a.y) * (c.x - b.x);
        const int turn = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        if (!turn || (sign && turn != sign))
            return CPixelsPtr();
        sign = turn;
    }
    auto length = [](const PObj::CPoint& a, const PObj::CPoint& b) { return std::hypot(double(b.x - a.x), double(b.y - a.y)); };
    const int targetWidth =
        std::min(width, static_cast<int>(std::lround(std::max(length(corners[0], corners[1]), length(corners[3], corners[2])))) + 1);
    const int targetHeight =
        std::min(height, static_cast<int>(std::lround(std::max(length(corners[0], corners[3]), length(corners[1], corners[2])))) + 1);
    if (targetWidth < 2 || targetHeight < 2)
        return CPixelsPtr();
    PTA* from = ptaCreate(4);
    PTA* to = ptaCreate(4);
    const PObj::CPoint targets[4] = {{0, 0}, {targetWidth - 1, 0}, {targetWidth - 1, targetHeight - 1}, {0, targetHeight - 1}};
    for (int i = 0; i < 4; i++) {
        ptaAddPt(from, static_cast<l_float32>(corners[i].x), static_cast<l_float32>(corners[i].y));
        ptaAddPt(to, static_cast<l_float32>(targets[i].x), static_cast<l_float32>(targets[i].y));
    }
    CPixHolder whole(pixProjectivePta(source, to, from, L_BRING_IN_WHITE));
    ptaDestroy(&from);
    ptaDestroy(&to);
    Made(whole.get());
    BOX* box = boxCreate(0, 0, targetWidth, targetHeight);
    Pix* cut = pixClipRectangle(whole.get(), box, nullptr);
    boxDestroy(&box);
    return Finished(cut, source);
}

CPixelsPtr Resampled(Pix* source, int resolution)
{
    if (resolution <= 0)
        return CPixelsPtr();
    const int xResolution = pixGetXRes(source) > 0 ? pixGetXRes(source) : 300;
    const int yResolution = pixGetYRes(source) > 0 ? pixGetYRes(source) : 300;
    const double scaleX = resolution / static_cast<double>(xResolution);
    const double scaleY = resolution / static_cast<double>(yResolution);
    if (!IsImageSizeAllowed(std::llround(pixGetWidth(source) * scaleX), std::llround(pixGetHeight(source) * scaleY)))
        PObj::GenerateCheck(ERR_EN_IMAGE_TOO_LARGE, PObj::CUnicodeString::Formatted(L"%d dpi", resolution));
    Pix* scaled = resolution == xResolution && resolution == yResolution
                      ? pixCopy(nullptr, source)
                      : pixScale(source, static_cast<l_float32>(scaleX), static_cast<l_float32>(scaleY));
    pixSetResolution(Made(scaled), resolution, resolution);
    return Finished(scaled, source, true);
}

Pix* Clipped(Pix* source, const PObj::CRect& rect)
{
    BOX* box = boxCreate(rect.left, rect.top, rect.Width(), rect.Height());
    Pix* cut = pixClipRectangle(source, box, nullptr);
    boxDestroy(&box);
    return cut;
}

CPixelsPtr Preprocessed(Pix* source, uint32_t attributes)
{
    CPixelsPtr current;
    Pix* at = source;
    auto step = [&](CPixelsPtr next) {
        if (next) {
            current = std::move(next);
            at = current->Get();
        }
    };
    if (attributes & Engine::IPA_DetectOrientation) {
        const TOrientationCorrection turn = DetectOrientation(at);
        if (turn != OC_None)
            step(Rotated(at, turn));
    }
    step(Deskewed(at));
    if ((attributes & Engine::IPA_DiscardColor) && pixGetDepth(at) == 32)
        step(Finished(Grey(at), at));
    if (attributes & Engine::IPA_EnhanceImages)
        step(Equalized(at));
    if (attributes & Engine::IPA_BlackAndWhite)
        step(BlackAndWhite(at));
    pixCopyResolution(current->Get(), source);
    return current;
}

}  // namespace

CPixelsPtr ApplyImageOperation(Engine::TImageOperation operation, const CImageOperationParams& params, Pix* source)
{
    if (!source) {
        POBJ_INTERNAL_ERROR();
        return CPixelsPtr();
    }
    switch (operation) {
    case Engine::IO_RotateClockwise:
        return Rotated(source, 1);
    case Engine::IO_RotateUpsideDown:
        return Rotated(source, 2);
    case Engine::IO_RotateCounterclockwise:
        return Rotated(source, 3);
    case Engine::IO_Rotate:
        if (params.Rotation < OC_Clockwise || params.Rotation > OC_Counterclockwise)
            return CPixelsPtr();
        return Rotated(source, params.Rotation);
    case Engine::IO_Invert:
        return Finished(pixInvert(nullptr, source), source);
    case Engine::IO_FlipHorizontalAxis:
        return Finished(pixFlipTB(nullptr, source), source);
    case Engine::IO_FlipVerticalAxis:
        return Finished(pixFlipLR(nullptr, source), source);
    case Engine::IO_StraightenTextLines:
        return Straightened(source, false);
    case Engine::IO_StraightenPhotoTextLines:
        return Straightened(source, true);
    case Engine::IO_Deskew:
        return Deskewed(source);
    case Engine::IO_EqualizeBrightness:
        return Equalized(source);
    case Engine::IO_RemoveMotionBlur:
        return Sharpened(source);
    case Engine::IO_ReduceISONoise:
        return Denoised(source);
    case Engine::IO_DiscardToBlackAndWhite:
        return BlackAndWhite(source);
    case Engine::IO_CorrectPerspective:
        return Perspective(source, params);
    case Engine::IO_CorrectResolution:
        return Resampled(source, params.Resolution);
    case Engine::IO_Crop: {
        const PObj::CRect rect = ClipToImage(params.CropRect, source);
        if (rect.IsRectEmpty())
            return CPixelsPtr();
        return Finished(Clipped(source, rect), source);
    }
    case Engine::IO_CorrectBrightnessContrast:
        return BrightnessContrast(source, params.Brightness, params.Contrast);
    case Engine::IO_AdjustLevels:
        return Levels(source, params.Levels);
    case Engine::IO_PreprocessImage:
        return Preprocessed(source, params.PreprocessAttributes);
    case Engine::IO_Split:
    default:
        POBJ_INTERNAL_ERROR();
        return CPixelsPtr();
    }
}

namespace {

// A new image of half the width and height of the one given, at half its resolution.
Pix* HalfSized(Pix* source, int depth)
{
    // Every word of it is written.
    Pix* half = Made(pixCreateNoInit(pixGetWidth(source) / 2, pixGetHeight(source) / 2, depth));
    pixCopyResolution(half, source);
    pixScaleResolution(half, 0.5f, 0.5f);
    return half;
}

}  // namespace

#if defined(__SSE2__)
namespace {

// The sums of the eight squares of two pixels side by side in four words of two rows, in the
// order of their bytes in memory (a word's last two pixels first).
inline __m128i PairSums(const l_uint32* top, const l_uint32* bottom)
{
    const __m128i low = _mm_set1_epi16(0x00ff);
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom));
    return _mm_add_epi16(_mm_add_epi16(_mm_and_si128(a, low), _mm_srli_epi16(a, 8)),
                         _mm_add_epi16(_mm_and_si128(b, low), _mm_srli_epi16(b, 8)));
}

// Bytes in memory order of pairs of squares made into words of the half: each word's two halves
// (a word's first pixels are its last bytes) change places.
inline __m128i SwappedHalves(__m128i bytes)
{
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(bytes, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1));
}

// 32 bits, one for each square of four words (the bit of byte g's pairs in memory order: a word's
// last two pixels' square first), as a word of the half: its first pixel in the top bit.
inline l_uint32 HalfWord(uint32_t squares)
{
    uint32_t swapped = (squares & 0x33333333u) << 2 | (squares >> 2 & 0x33333333u);
    swapped = (swapped & 0x0F0F0F0Fu) << 4 | (swapped >> 4 & 0x0F0F0F0Fu);
    return __builtin_bswap32(swapped);
}

}  // namespace
#endif

void GreyBytesOfWords(const uint32_t* words, size_t count, unsigned char* bytes)
{
    size_t k = 0;
#if defined(__SSE2__)
    // Four words at once: the bytes of each 16-bit half change places, then the halves.
    for (; k + 4 <= count; k += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + k));
        const __m128i pairs = _mm_or_si128(_mm_slli_epi16(four, 8), _mm_srli_epi16(four, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + 4 * k), SwappedHalves(pairs));
    }
#endif
    for (; k < count; k++) {
        const uint32_t word = words[k];
        bytes[4 * k] = static_cast<unsigned char>(word >> 24);
        bytes[4 * k + 1] = static_cast<unsigned char>(word >> 16);
        bytes[4 * k + 2] = static_cast<unsigned char>(word >> 8);
        bytes[4 * k + 3] = static_cast<unsigned char>(word);
    }
}

Pix* HalvedMean(Pix* grey)
{
    if (!grey || pixGetWidth(grey) < 2 || pixGetHeight(grey) < 2) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    if (pixGetDepth(grey) != 8 || pixGetColormap(grey))
        return Made(pixScaleAreaMap2(grey));
    Pix* out = HalfSized(grey, 8);
    const int hd = pixGetHeight(out), wplIn = pixGetWpl(grey), wplOut = pixGetWpl(out);
    const l_uint32* data = pixGetData(grey);
    l_uint32* dataOut = pixGetData(out);
    // Two of a word's four pixels (the first in its top byte) in the halves of a word: the sums of
    // the four pixels of two squares at once, each shifted down by two as Leptonica rounds.
    constexpr l_uint32 lanes = 0x00ff00ffu;
    auto means = [&](const l_uint32* top, const l_uint32* bottom, int k) -> l_uint32 {
        if (k >= wplIn)
            return 0;
        const l_uint32 a = top[k], b = bottom[k];
        const l_uint32 sums = (a >> 8 & lanes) + (a & lanes) + (b >> 8 & lanes) + (b & lanes);
        return sums >> 2 & lanes;
    };
    for (int y = 0; y < hd; y++) {
        const l_uint32* top = data + static_cast<ptrdiff_t>(2 * y) * wplIn;
        const l_uint32* bottom = top + wplIn;
        l_uint32* line = dataOut + static_cast<ptrdiff_t>(y) * wplOut;
        int k = 0;
#if defined(__SSE2__)
        // Four words of the half from eight of each row, sixteen squares at once.
        for (; k + 4 <= wplOut && 2 * k + 8 <= wplIn; k += 4) {
            const __m128i sums = PairSums(top + 2 * k, bottom + 2 * k), later = PairSums(top + 2 * k + 4, bottom + 2 * k + 4);
            const __m128i bytes = _mm_packus_epi16(_mm_srli_epi16(sums, 2), _mm_srli_epi16(later, 2));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line + k), SwappedHalves(bytes));
        }
#endif
        for (; k < wplOut; k++) {
            const l_uint32 first = means(top, bottom, 2 * k), second = means(top, bottom, 2 * k + 1);
            line[k] = (first >> 16) << 24 | (first & 0xffu) << 16 | (second >> 16) << 8 | (second & 0xffu);
        }
    }
    pixSetPadBits(out, 0);
    return out;
}

Pix* HalvedMeanBelow(Pix* grey, int top, int rows, int threshold)
{
    if (!grey || pixGetDepth(grey) != 8 || pixGetColormap(grey) || pixGetWidth(grey) < 2 || top < 0 || rows < 2 ||
        top + rows > pixGetHeight(grey)) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    Pix* out = Made(pixCreateNoInit(pixGetWidth(grey) / 2, rows / 2, 1));
    pixCopyResolution(out, grey);
    pixScaleResolution(out, 0.5f, 0.5f);
    const int hd = pixGetHeight(out), wplIn = pixGetWpl(grey), wplOut = pixGetWpl(out);
    const l_uint32* data = pixGetData(grey) + static_cast<ptrdiff_t>(top) * wplIn;
    l_uint32* dataOut = pixGetData(out);
    // The sums of two squares' four pixels in the halves of a word, as HalvedMean makes them; a
    // mean (the sum shifted down by two) is below the threshold where the sum is below four times
    // it. Each word of the half holds 32 pixels, the first in its top bit.
    constexpr l_uint32 lanes = 0x00ff00ffu;
    const l_uint32 below = 4 * static_cast<l_uint32>(std::max(threshold, 0));
    for (int y = 0; y < hd; y++) {
        const l_uint32* upper = data + static_cast<ptrdiff_t>(2 * y) * wplIn;
        const l_uint32* lower = upper + wplIn;
        l_uint32* line = dataOut + static_cast<ptrdiff_t>(y) * wplOut;
        int k = 0;
#if defined(__SSE2__)
        // A word of the half from sixteen of each row: each square's sum below four times the
        // threshold, eight squares a compare.
        const __m128i limit = _mm_set1_epi16(static_cast<short>(below));
        for (; below <= 0x7fff && k < wplOut && 16 * k + 16 <= wplIn; k++) {
            const l_uint32* a = upper + 16 * k;
            const l_uint32* b = lower + 16 * k;
            uint32_t squares = 0;
            for (int g = 0; g < 4; g++) {
                const __m128i first = _mm_cmplt_epi16(PairSums(a + 4 * g, b + 4 * g), limit);
                squares |= static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(first, first)) & 0xff) << (8 * g);
            }
            line[k] = HalfWord(squares);
        }
#endif
        for (; k < wplOut; k++) {
            l_uint32 bits = 0;
            const int first = 16 * k, last = std::min(wplIn, first + 16);
            for (int i = first; i < last; i++) {
                const l_uint32 a = upper[i], b = lower[i];
                const l_uint32 sums = (a >> 8 & lanes) + (a & lanes) + (b >> 8 & lanes) + (b & lanes);
                const l_uint32 pair = static_cast<l_uint32>((sums >> 16) < below) << 1 | static_cast<l_uint32>((sums & 0xffffu) < below);
                bits |= pair << (30 - 2 * (i - first));
            }
            line[k] = bits;
        }
    }
    pixSetPadBits(out, 0);
    return out;
}

namespace {

// The dark pixels of 8-bit rows halved into the 1-bit `out`: `data` is the first row's first
// word, rows are `wpl` words apart, and `words` of each row may be read. A word holds four grey
// pixels, the first in its top byte; a pixel is dark below 128, where its top bit is clear. Of
// two rows' words, the pixels of a pair are both light where the top bits of all four are set.
// Each word of the half holds 32 pixels, the first in its top bit; its pad bits are cleared.
void HalveDark(const l_uint32* data, int wpl, int words, Pix* out)
{
    const int hd = pixGetHeight(out), wplOut = pixGetWpl(out);
    l_uint32* dataOut = pixGetData(out);
    for (int y = 0; y < hd; y++) {
        const l_uint32* top = data + static_cast<ptrdiff_t>(2 * y) * wpl;
        const l_uint32* bottom = top + wpl;
        l_uint32* line = dataOut + static_cast<ptrdiff_t>(y) * wplOut;
        int k = 0;
#if defined(__SSE2__)
        // A word of the half from sixteen of each row: the top bits of both rows' bytes, both
        // pixels of a pair light, the pairs' bits gathered.
        for (; k < wplOut && 16 * k + 16 <= words; k++) {
            uint64_t light = 0;
            for (int g = 0; g < 4; g++) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + 16 * k + 4 * g));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + 16 * k + 4 * g));
                light |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_and_si128(a, b)))) << (16 * g);
            }
            uint64_t pairs = light & light >> 1 & 0x5555555555555555ull;
            pairs = (pairs | pairs >> 1) & 0x3333333333333333ull;
            pairs = (pairs | pairs >> 2) & 0x0F0F0F0F0F0F0F0Full;
            pairs = (pairs | pairs >> 4) & 0x00FF00FF00FF00FFull;
            pairs = (pairs | pairs >> 8) & 0x0000FFFF0000FFFFull;
            pairs = (pairs | pairs >> 16) & 0x00000000FFFFFFFFull;
            line[k] = ~HalfWord(static_cast<uint32_t>(pairs));
        }
#endif
        for (; k < wplOut; k++) {
            l_uint32 bits = 0;
            const int first = 16 * k, last = std::min(words, first + 16);
            for (int i = first; i < last; i++) {
                const l_uint32 light = top[i] & bottom[i] & 0x80808080u;
                const l_uint32 pairs = (light >> 31 & light >> 23 & 1u) << 1 | (light >> 15 & light >> 7 & 1u);
                bits |= (pairs ^ 3u) << (30 - 2 * (i - first));
            }
            line[k] = bits;
        }
    }
    pixSetPadBits(out, 0);
}

}  // namespace

Pix* HalvedDark(Pix* source)
{
    if (!source || pixGetWidth(source) < 2 || pixGetHeight(source) < 2) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    if (pixGetDepth(source) == 1)
        return Made(pixReduceRankBinaryCascade(source, 1, 0, 0, 0));
    // An 8-bit image is read as it is; others through their grey.
    CPixHolder grey(pixGetDepth(source) == 8 && !pixGetColormap(source) ? nullptr : Grey(source));
    Pix* in = grey ? grey.get() : source;
    Pix* out = HalfSized(in, 1);
    HalveDark(pixGetData(in), pixGetWpl(in), pixGetWpl(in), out);
    return out;
}

Pix* HalvedDark(Pix* source, int left, int width)
{
    if (!source || left < 0 || width < 2 || left + width > pixGetWidth(source) || pixGetHeight(source) < 2) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    if (pixGetDepth(source) != 8 || pixGetColormap(source)) {
        Box* box = boxCreate(left, 0, width, pixGetHeight(source));
        CPixHolder band(Made(pixClipRectangle(source, box, nullptr)));
        boxDestroy(&box);
        return HalvedDark(band.get());
    }
    // The band is read in place from the word that holds its first pixel.
    const int word = left / 4;
    Pix* out = Made(pixCreateNoInit(width / 2, pixGetHeight(source) / 2, 1));
    pixCopyResolution(out, source);
    pixScaleResolution(out, 0.5f, 0.5f);
    HalveDark(pixGetData(source) + word, pixGetWpl(source), pixGetWpl(source) - word, out);
    return out;
}

bool MeasureSkew(Pix* source, float& degrees)
{
    degrees = 0;
    if (!source || pixGetWidth(source) < 100 || pixGetHeight(source) < 100)
        return false;
    // Dark pixels at half size; the search halves them again for the sweep, and searches finer on
    // these, which keeps it cheap on a whole page.
    CPixHolder binary(HalvedDark(source));
    l_float32 angle = 0, confidence = 0;
    const int failed = pixFindSkewSweepAndSearch(binary.get(), &angle, &confidence, 2, 1, SkewSweepRange, 1.0f, 0.01f);
    if (failed != 0 || confidence < MinSkewConfidence)
        return false;
    // Leptonica answers the clockwise turn that levels the lines.
    degrees = -angle;
    return true;
}

CPixelsPtr PreparedForReading(Pix* source, uint32_t attributes, TOrientationCorrection& turn, CPreparationSteps* steps)
{
    turn = OC_None;
    if (!source) {
        POBJ_INTERNAL_ERROR();
        return CPixelsPtr();
    }
    CPreparationSteps made;
    const bool enhance = (attributes & Engine::IPA_EnhanceImages) != 0;
    // Levelled, when its lines run across it (upright or upside down); null when already level.
    // Whether the skew of the page as it came was measured: its lines run across it.
    bool across = false;
    auto levelled = [enhance, &across](Pix* at, float& turnedBy) {
        float skew = 0;
        CPixelsPtr level;
        across = enhance && MeasureSkew(at, skew);
        if (across)
            level = TurnedBy(at, -skew);
        if (level)
            turnedBy = -skew;
        return level;
    };
    auto done = [&](CPixelsPtr result) {
        made.Turn = turn;
        if (steps)
            *steps = made;
        return result;
    };
    // Level first: the orientation is told best on level lines. A page turned by a quarter had its
    // lines running down it, so its skew is measured again once it is upright.
    CPixelsPtr current = levelled(source, made.FirstLevelling);
    if (!(attributes & Engine::IPA_DetectOrientation))
        return done(current);
    turn = DetectOrientation(current ? current->Get() : source, across);
    if (turn == OC_None)
        return done(current);
    if (turn == OC_UpsideDown)
        return done(Rotated(current ? current->Get() : source, turn));
    made.FirstLevelling = 0;  // the turn starts from the page as it came
    CPixelsPtr upright = Rotated(source, turn);
    CPixelsPtr level = levelled(upright->Get(), made.SecondLevelling);
    return done(level ? level : upright);
}

CPixelsPtr Prepared(Pix* source, const CPreparationSteps& steps)
{
    if (!source) {
        POBJ_INTERNAL_ERROR();
        return CPixelsPtr();
    }
    CPixelsPtr current;
    auto at = [&] { return current ? current->Get() : source; };
    if (steps.FirstLevelling != 0)
        if (CPixelsPtr level = TurnedBy(at(), steps.FirstLevelling))
            current = level;
    if (steps.Turn != OC_None)
        current = Rotated(at(), steps.Turn);
    if (steps.SecondLevelling != 0)
        if (CPixelsPtr level = TurnedBy(at(), steps.SecondLevelling))
            current = level;
    return current;
}

namespace {

// The median of the values (which it reorders); 0 for none.
double PaperMedian(std::vector<double>& values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + static_cast<ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// A running mean over the values, the window reaching this far either way.
std::vector<double> Smoothed(const std::vector<double>& values, int reach)
{
    std::vector<double> out(values.size());
    const int n = static_cast<int>(values.size());
    for (int i = 0; i < n; i++) {
        double sum = 0;
        int count = 0;
        for (int j = std::max(0, i - reach); j <= std::min(n - 1, i + reach); j++, count++)
            sum += values[static_cast<size_t>(j)];
        out[static_cast<size_t>(i)] = sum / count;
    }
    return out;
}

// The value of a profile of cells at a pixel's place, between the middles of the cells around it.
double ProfileAt(const std::vector<double>& profile, int pixel, int cell)
{
    const double at = (pixel + 0.5) / cell - 0.5;
    const int below = std::clamp(static_cast<int>(std::floor(at)), 0, static_cast<int>(profile.size()) - 1);
    const int above = std::min(below + 1, static_cast<int>(profile.size()) - 1);
    const double share = std::clamp(at - below, 0.0, 1.0);
    return profile[static_cast<size_t>(below)] * (1 - share) + profile[static_cast<size_t>(above)] * share;
}

}  // namespace

Pix* BrightestOfBlocks(Pix* grey, int step)
{
    if (!grey) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    const int w = pixGetWidth(grey), h = pixGetHeight(grey);
    if (pixGetDepth(grey) != 8 || pixGetColormap(grey) || step < 3 || w < std::max(3, step) || h < std::max(3, step)) {
        CPixHolder smooth(Made(pixBlockconv(grey, 1, 1)));
        return Made(pixScaleGrayMinMax(smooth.get(), step, step, L_CHOOSE_MAX));
    }
    // Leptonica's 3 x 3 mean (pixBlockconv) rounds the sum of the nine pixels, in the same steps
    // as it does, and mends the first two and the last row and column by its own factors; the
    // mean of the inner pixels rises with their sum, so a block's brightest is found from its
    // largest sum. Only the rows and columns the blocks cover are looked at.
    const int wd = w / step, hd = h / step, wc = wd * step, hc = hd * step;
    const l_float32 norm = 1.0 / (static_cast<l_float32>(3) * 3);
    const l_uint32* data = pixGetData(grey);
    const int wpl = pixGetWpl(grey);
    auto at = [&](int y, int x) { return static_cast<l_uint32>(GET_DATA_BYTE(data + static_cast<ptrdiff_t>(y) * wpl, x)); };
    // The mean at a pixel of the first two or the last row or column, as Leptonica reckons it.
    auto edgeMean = [&](int i, int j) {
        const int imin = std::max(i - 2, 0), imax = std::min(i + 1, h - 1);
        const int jmin = std::max(j - 2, 0), jmax = std::min(j + 1, w - 1);
        l_uint32 sum = 0;
        for (int y = imin + 1; y <= imax; y++)
            for (int x = jmin + 1; x <= jmax; x++)
                sum += at(y, x);
        l_uint32 val = static_cast<l_uint8>(norm * sum + 0.5);
        const bool top = i <= 1, bottom = !top && i >= h - 1;
        const l_float32 normh = top      ? static_cast<l_float32>(3) / static_cast<l_float32>(std::max(1, 1 + i))
                                : bottom ? static_cast<l_float32>(3) / static_cast<l_float32>(1 + h - i)
                                         : 1;
        l_float32 normw = 0;
        if (j <= 1)
            normw = static_cast<l_float32>(3) / static_cast<l_float32>(top ? std::max(1, 1 + j) : 1 + j);
        else if (j >= w - 1)
            normw = static_cast<l_float32>(3) / static_cast<l_float32>(1 + w - j);
        if (top || bottom)
            val = normw > 0 ? static_cast<l_uint8>(L_MIN(val * normh * normw, 255))
                            : static_cast<l_uint8>(L_MIN(val * normh, 255));
        else if (normw > 0)
            val = static_cast<l_uint8>(L_MIN(val * normw, 255));
        return val;
    };
    std::vector<l_uint32> largestSum(static_cast<size_t>(wd) * hd, 0), edge(static_cast<size_t>(wd) * hd, 0);
    std::vector<char> inner(static_cast<size_t>(wd) * hd, 0);
    // The rows as bytes (a word's four pixels, its top byte first), each column's sum over the row
    // and the ones above and below it (765 at most), and each place's largest sum of three such
    // columns over the inner rows of the row of blocks so far (2295 at most): a block's largest
    // sum is the largest of its places', taken once its rows are done.
    const size_t rowBytes = static_cast<size_t>(wpl) * 4;
    std::vector<unsigned char> rows(3 * rowBytes);
    auto unpack = [&](int y, unsigned char* bytes) {
        GreyBytesOfWords(data + static_cast<ptrdiff_t>(y) * wpl, static_cast<size_t>(wpl), bytes);
    };
    std::vector<uint16_t> columns(static_cast<size_t>(w)), largestAt(static_cast<size_t>(w), 0);
    // The places whose three columns the blocks' inner pixels cover: from the third column to
    // before the last, inside the blocks.
    const int placesEnd = std::min(w - 1, wc), reach = std::min(w, wc + 1);
    bool innerRows = false;
    for (int i = 0; i < hc; i++) {
        const size_t rowOfBlocks = static_cast<size_t>(i / step) * static_cast<size_t>(wd);
        if (i <= 1 || i >= h - 1) {
            for (int j = 0; j < wc; j++) {
                const size_t block = rowOfBlocks + static_cast<size_t>(j / step);
                edge[block] = std::max(edge[block], edgeMean(i, j));
            }
        } else {
            unsigned char* above = rows.data() + static_cast<size_t>((i - 1) % 3) * rowBytes;
            unsigned char* line = rows.data() + static_cast<size_t>(i % 3) * rowBytes;
            unsigned char* below = rows.data() + static_cast<size_t>((i + 1) % 3) * rowBytes;
            if (i == 2) {
                unpack(i - 1, above);
                unpack(i, line);
            }
            unpack(i + 1, below);
            uint16_t* sums = columns.data();
            uint16_t* largest = largestAt.data();
            int x = 0;
#if defined(__SSE2__)
            const __m128i zero = _mm_setzero_si128();
            for (; x + 16 <= reach; x += 16) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + x));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x));
                const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + x));
                const __m128i low = _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)),
                                                  _mm_unpacklo_epi8(c, zero));
                const __m128i high = _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero)),
                                                   _mm_unpackhi_epi8(c, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + x), low);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + x + 8), high);
            }
#endif
            for (; x < reach; x++)
                sums[x] = static_cast<uint16_t>(above[x] + line[x] + below[x]);
            for (int j : {0, 1, w - 1})
                if (j < wc) {
                    const size_t block = rowOfBlocks + static_cast<size_t>(j / step);
                    edge[block] = std::max(edge[block], edgeMean(i, j));
                }
            int j = 2;
#if defined(__SSE2__)
            for (; j + 8 <= placesEnd; j += 8) {
                const __m128i three = _mm_add_epi16(
                    _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + j - 1)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + j))),
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + j + 1)));
                __m128i* kept = reinterpret_cast<__m128i*>(largest + j);
                _mm_storeu_si128(kept, _mm_max_epi16(_mm_loadu_si128(kept), three));
            }
#endif
            for (; j < placesEnd; j++)
                largest[j] = std::max(largest[j], static_cast<uint16_t>(sums[j - 1] + sums[j] + sums[j + 1]));
            innerRows = true;
        }
        if ((i + 1) % step != 0)
            continue;
        // The row of blocks is done.
        if (innerRows)
            for (int bx = 0; bx < wd; bx++) {
                const int from = std::max(2, bx * step), to = std::min(w - 1, (bx + 1) * step);
                if (from >= to)
                    continue;
                const uint16_t most = *std::max_element(largestAt.begin() + from, largestAt.begin() + to);
                const size_t block = rowOfBlocks + static_cast<size_t>(bx);
                largestSum[block] = std::max(largestSum[block], static_cast<l_uint32>(most));
                inner[block] = 1;
            }
        std::fill(largestAt.begin(), largestAt.end(), 0);
        innerRows = false;
    }
    Pix* out = Made(pixCreate(wd, hd, 8));
    l_uint32* outData = pixGetData(out);
    const int outWpl = pixGetWpl(out);
    for (int y = 0; y < hd; y++)
        for (int x = 0; x < wd; x++) {
            const size_t block = static_cast<size_t>(y) * static_cast<size_t>(wd) + static_cast<size_t>(x);
            l_uint32 value = edge[block];
            if (inner[block])
                value = std::max(value, static_cast<l_uint32>(static_cast<l_uint8>(norm * largestSum[block] + 0.5)));
            SET_DATA_BYTE(outData + static_cast<ptrdiff_t>(y) * outWpl, x, value);
        }
    return out;
}

namespace {

// One row of an evenly lit page, eight pixels at a time, as the loop of EvenlyLit does it pixel
// by pixel: the grey of each (a colour page's Leptonica's luminance, rounded), times its factor
// (250 over the light that reached it, at most 250), lifted by 255 / 232 and rounded, at most 255.
// The same floating-point steps in the same order (no fused multiply-add), so the same bytes.
// Answers how many pixels it took (a multiple of eight) and counts those brighter than 330.
__attribute__((target("avx2,no-fma"))) int EvenRowAvx2(const l_uint32* lineIn, bool colour, const float* overAcross,
                                                      float overDown, l_uint8* row, int width, int& brighter)
{
    const __m256 red = _mm256_set1_ps(L_RED_WEIGHT), green = _mm256_set1_ps(L_GREEN_WEIGHT),
                 blue = _mm256_set1_ps(L_BLUE_WEIGHT), half = _mm256_set1_ps(0.5f), level = _mm256_set1_ps(250.0f),
                 bright = _mm256_set1_ps(330.0f), lift = _mm256_set1_ps(255.0f / 232.0f),
                 white = _mm256_set1_ps(255.0f), down = _mm256_set1_ps(overDown);
    const __m256i byte = _mm256_set1_epi32(0xff);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        __m256i grey;
        if (colour) {
            const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lineIn + x));
            const __m256 r = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(pixels, L_RED_SHIFT), byte));
            const __m256 g = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(pixels, L_GREEN_SHIFT), byte));
            const __m256 b = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(pixels, L_BLUE_SHIFT), byte));
            const __m256 sum = _mm256_add_ps(
                _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(red, r), _mm256_mul_ps(green, g)), _mm256_mul_ps(blue, b)), half);
            grey = _mm256_cvttps_epi32(sum);
        } else {
            grey = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + x)));
        }
        const __m256 factor = _mm256_min_ps(_mm256_mul_ps(_mm256_loadu_ps(overAcross + x), down), level);
        const __m256 lit = _mm256_mul_ps(_mm256_cvtepi32_ps(grey), factor);
        brighter += __builtin_popcount(static_cast<unsigned>(_mm256_movemask_ps(_mm256_cmp_ps(lit, bright, _CMP_GT_OQ))));
        const __m256i out = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_add_ps(_mm256_mul_ps(lit, lift), half), white));
        // Eight values of 0 to 255 as eight bytes.
        const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(out), _mm256_extracti128_si256(out, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(row + x), _mm_packus_epi16(words, words));
    }
    return x;
}

}  // namespace

CPixelsPtr EvenlyLit(Pix* source, bool vectors)
{
    if (!source || pixGetDepth(source) == 1)
        return CPixelsPtr();
    const int width = pixGetWidth(source), height = pixGetHeight(source);
    const int dpi = pixGetXRes(source) > 0 ? pixGetXRes(source) : 300;
    // Cells of a fifteenth of an inch: most hold some paper between the strokes and lines.
    const int step = std::max(4, dpi / 30), cell = 2 * step;
    const int columns = width / cell, rows = height / cell;
    if (columns < 8 || rows < 8)
        return CPixelsPtr();
    // The paper of each cell: its brightest pixel once grain is smoothed away (on the page halved,
    // each pixel the mean of four: the look at the light costs a twentieth of a page's reading).
    CPixHolder half;
    if (pixGetDepth(source) == 32) {
        half.reset(Made(pixScaleRGBToGray2(source, 0.299f, 0.587f, 0.114f)));
    } else {
        // An 8-bit page is halved as it is, not copied first.
        CPixHolder grey(pixGetDepth(source) == 8 && !pixGetColormap(source) ? nullptr : Grey(source));
        half.reset(HalvedMean(grey ? grey.get() : source));
    }
    CPixHolder paper(BrightestOfBlocks(half.get(), step));
    const int pw = std::min(columns, static_cast<int>(pixGetWidth(paper.get())));
    const int ph = std::min(rows, static_cast<int>(pixGetHeight(paper.get())));
    // The paper's blocks are 8-bit.
    const l_uint32* paperData = pixGetData(paper.get());
    const int paperWpl = pixGetWpl(paper.get());
    auto paperAt = [&](int x, int y) {
        const l_uint32 value = GET_DATA_BYTE(paperData + static_cast<ptrdiff_t>(y) * paperWpl, x);
        return std::max(1.0, static_cast<double>(value));
    };
    // The light as a profile across the page times one down it: light that falls off toward a
    // side or an edge in shadow has that shape, and the median of each column or row of cells is
    // its paper even where a picture or a dark box covers some of them.
    std::vector<double> across(static_cast<size_t>(pw)), down(static_cast<size_t>(ph));
    std::vector<double> values;
    for (int x = 0; x < pw; x++) {
        values.clear();
        for (int y = 0; y < ph; y++)
            values.push_back(paperAt(x, y));
        across[static_cast<size_t>(x)] = PaperMedian(values);
    }
    // Light changes gently, even into a shadow; a profile that steps from one cell to the next is
    // the page's own content (a shaded box, a band of colour), which stays as it is.
    auto light = [](std::vector<double> profile, double flat) {
        const double top = *std::max_element(profile.begin(), profile.end());
        for (size_t i = 1; i < profile.size(); i++)
            if (std::fabs(profile[i] - profile[i - 1]) > 0.1 * top)
                return std::vector<double>(profile.size(), flat);
        return Smoothed(profile, 1);
    };
    std::vector<double> sorted = across;
    across = light(across, PaperMedian(sorted));
    for (int y = 0; y < ph; y++) {
        values.clear();
        for (int x = 0; x < pw; x++)
            values.push_back(paperAt(x, y) / across[static_cast<size_t>(x)]);
        down[static_cast<size_t>(y)] = PaperMedian(values);
    }
    down = light(down, 1.0);
    // Evenly lit: the darkest paper is within a quarter of the brightest (a scan's grey, uneven
    // ground stays as it is).
    double darkest = HUGE_VAL, brightest = 0;
    for (double a : across)
        for (double d : {*std::min_element(down.begin(), down.end()), *std::max_element(down.begin(), down.end())}) {
            darkest = std::min(darkest, a * d);
            brightest = std::max(brightest, a * d);
        }
    if (brightest <= 0 || darkest >= 0.75 * brightest)
        return CPixelsPtr();
    // Each pixel over the light that reached it: the paper at 250 where the light was brightest,
    // the ink as dark as it was there. The grain and blocks a camera leaves on the paper spread it
    // down to about 232: that spread is lifted to full white, so that the paper is one plain white
    // and the ink keeps its depth (the reader's lines of plain white cost it far less work).
    constexpr float paperLevel = 250.0f, paperWhite = 232.0f;
    // 250 / max(1, light across times light down), as a factor for each pixel of a row.
    std::vector<float> overAcross(static_cast<size_t>(width)), factor(static_cast<size_t>(width));
    for (int x = 0; x < width; x++)
        overAcross[static_cast<size_t>(x)] = static_cast<float>(paperLevel / ProfileAt(across, x, cell));
    // A colour page's grey (Leptonica's luminance) is taken a row at a time; a grey page is read
    // as it is.
    const bool colour = pixGetDepth(source) == 32;
    CPixHolder grey;
    if (!colour && (pixGetDepth(source) != 8 || pixGetColormap(source)))
        grey.reset(Grey(source));
    Pix* in = grey ? grey.get() : source;
    const int wplIn = pixGetWpl(in);
    std::vector<l_uint8> row(static_cast<size_t>(width));
    CPixHolder even(Made(pixCreate(width, height, 8)));
    const int wplOut = pixGetWpl(even.get());
    l_uint32* out = pixGetData(even.get());
    // Pixels far brighter than the paper found are no ink on paper but light text on a dark
    // ground, which the division would wash out: such a page stays as it is.
    int64_t brighter = 0;
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    const bool wide = vectors && avx2;
#else
    const bool wide = false;
    (void)vectors;
#endif
    for (int y = 0; y < height; y++) {
        const l_uint32* lineIn = pixGetData(in) + static_cast<ptrdiff_t>(y) * wplIn;
        const float overDown = static_cast<float>(1.0 / ProfileAt(down, y, cell));
        int brighterInRow = 0;
        if (!colour) {
            for (int x = 0; x < width; x++)
                row[static_cast<size_t>(x)] = static_cast<l_uint8>(GET_DATA_BYTE(lineIn, x));
        }
        // The vectors take the row's first pixels eight at a time, the loops below the rest.
        int from = 0;
#if defined(__x86_64__)
        if (wide)
            from = EvenRowAvx2(lineIn, colour, overAcross.data(), overDown, row.data(), width, brighterInRow);
#endif
        if (colour) {
            for (int x = from; x < width; x++) {
                const l_uint32 pixel = lineIn[x];
                row[static_cast<size_t>(x)] = static_cast<l_uint8>(
                    L_RED_WEIGHT * static_cast<l_float32>(pixel >> L_RED_SHIFT & 0xff) +
                    L_GREEN_WEIGHT * static_cast<l_float32>(pixel >> L_GREEN_SHIFT & 0xff) +
                    L_BLUE_WEIGHT * static_cast<l_float32>(pixel >> L_BLUE_SHIFT & 0xff) + 0.5f);
            }
        }
        for (int x = from; x < width; x++)
            factor[static_cast<size_t>(x)] = std::min(paperLevel, overAcross[static_cast<size_t>(x)] * overDown);
        for (int x = from; x < width; x++) {
            const float level = static_cast<float>(row[static_cast<size_t>(x)]) * factor[static_cast<size_t>(x)];
            brighterInRow += level > 330.0f;
            row[static_cast<size_t>(x)] = static_cast<l_uint8>(std::min(255.0f, level * (255.0f / paperWhite) + 0.5f));
        }
        brighter += brighterInRow;
        // Four pixels to a word, the first in its top byte.
        l_uint32* lineOut = out + static_cast<ptrdiff_t>(y) * wplOut;
        int x = 0;
        for (; x + 4 <= width; x += 4)
            lineOut[x / 4] = static_cast<l_uint32>(row[static_cast<size_t>(x)]) << 24 |
                             static_cast<l_uint32>(row[static_cast<size_t>(x) + 1]) << 16 |
                             static_cast<l_uint32>(row[static_cast<size_t>(x) + 2]) << 8 | row[static_cast<size_t>(x) + 3];
        for (; x < width; x++)
            SET_DATA_BYTE(lineOut, x, row[static_cast<size_t>(x)]);
    }
    if (brighter * 200 > static_cast<int64_t>(width) * height)
        return CPixelsPtr();
    return Finished(even.release(), source);
}

CPixelsPtr GreyOfNeutralColour(Pix* source)
{
    if (!source || pixGetDepth(source) != 32 || pixGetColormap(source))
        return CPixelsPtr();
    const int width = pixGetWidth(source), height = pixGetHeight(source);
    CPixHolder grey(Made(pixCreate(width, height, 8)));
    const int wplIn = pixGetWpl(source), wplOut = pixGetWpl(grey.get());
    const l_uint32* in = pixGetData(source);
    l_uint32* out = pixGetData(grey.get());
    // Red, green and blue in the top three bytes; the fourth is no colour. A pixel is grey where
    // red equals green and green blue: (p ^ p >> 8) & 0x00FFFF00 is zero.
    auto mixed = [](l_uint32 p) { return (p ^ (p >> 8)) & 0x00FFFF00u; };
    for (int y = 0; y < height; y++) {
        const l_uint32* lineIn = in + static_cast<ptrdiff_t>(y) * wplIn;
        l_uint32* lineOut = out + static_cast<ptrdiff_t>(y) * wplOut;
        l_uint32 colours = 0;
        int x = 0;
        // Four pixels a word of grey bytes, the first the highest byte.
        for (; x + 4 <= width; x += 4) {
            const l_uint32 a = lineIn[x], b = lineIn[x + 1], c = lineIn[x + 2], d = lineIn[x + 3];
            colours |= mixed(a) | mixed(b) | mixed(c) | mixed(d);
            lineOut[x / 4] = (a & 0xFF000000u) | (b >> 8 & 0x00FF0000u) | (c >> 16 & 0x0000FF00u) | d >> 24;
        }
        for (; x < width; x++) {
            colours |= mixed(lineIn[x]);
            SET_DATA_BYTE(lineOut, x, lineIn[x] >> 24);
        }
        if (colours)
            return CPixelsPtr();  // a colour: the page is read as it is
    }
    return Finished(grey.release(), source);
}

CPixelsPtr ColourOfGrey(Pix* source)
{
    if (!source || pixGetDepth(source) != 8 || pixGetColormap(source)) {
        POBJ_INTERNAL_ERROR();
        return CPixelsPtr();
    }
    // The words pixConvert8To32 makes, each grey thrice and the fourth byte 0, written into a
    // buffer made present at once instead of cleared first (a page's is some forty megabytes).
    const int width = pixGetWidth(source), height = pixGetHeight(source);
    CPixHolder colour(Made(pixCreateNoInit(width, height, 32)));
    pixCopyResolution(colour.get(), source);
    pixCopyInputFormat(colour.get(), source);
    const int wplIn = pixGetWpl(source), wplOut = pixGetWpl(colour.get());
    MakePresent(pixGetData(colour.get()), sizeof(l_uint32) * static_cast<size_t>(wplOut) * static_cast<size_t>(height));
    const l_uint32* in = pixGetData(source);
    l_uint32* out = pixGetData(colour.get());
    for (int y = 0; y < height; y++) {
        const l_uint32* lineIn = in + static_cast<ptrdiff_t>(y) * wplIn;
        l_uint32* lineOut = out + static_cast<ptrdiff_t>(y) * wplOut;
        for (int x = 0; x < width; x++)
            lineOut[x] = static_cast<l_uint32>(GET_DATA_BYTE(lineIn, x)) * 0x01010100u;
    }
    pixSetSpp(colour.get(), 3);
    return Finished(colour.release(), source);
}

PObj::CRect ClipToImage(const PObj::CRect& rect, Pix* source)
{
    PObj::CRect normal = rect;
    normal.NormalizeRect();
    PObj::CRect clipped(std::max(normal.left, 0), std::max(normal.top, 0),
                        std::min(normal.right, static_cast<int32_t>(pixGetWidth(source))),
                        std::min(normal.bottom, static_cast<int32_t>(pixGetHeight(source))));
    return clipped.IsRectEmpty() ? PObj::CRect() : clipped;
}

std::vector<CPixelsPtr> SplitImage(Pix* source, const PObj::CArray<PObj::CRect>& rects)
{
    std::vector<CPixelsPtr> parts;
    for (int i = 0; i < rects.Size(); i++) {
        const PObj::CRect rect = ClipToImage(rects[i], source);
        if (!rect.IsRectEmpty())
            parts.push_back(Finished(Clipped(source, rect), source));
    }
    return parts;
}

void DetectSplitRects(Pix* source, PObj::CArray<PObj::CRect>& rects)
{
    rects.DeleteAll();
    const int width = pixGetWidth(source), height = pixGetHeight(source);
    rects.Add(PObj::CRect(0, 0, width, height));
    if (width < 20 || height < 20)
        return;
    CPixHolder binary(Binary(source));
    NUMA* counts = pixCountPixelsByColumn(binary.get());
    if (!counts)
        return;
    std::vector<int> dark(static_cast<size_t>(width));
    for (int x = 0; x < width; x++) {
        l_int32 value = 0;
        numaGetIValue(counts, x, &value);
        dark[static_cast<size_t>(x)] = value;
    }
    numaDestroy(&counts);
    // The longest band of nearly empty columns in the middle part.
    const int quiet = std::max(1, height / 200);
    const int from = width * 3 / 10, to = width * 7 / 10;
    int bestStart = -1, bestLength = 0;
    for (int x = from; x < to;) {
        if (dark[static_cast<size_t>(x)] > quiet) {
            x++;
            continue;
        }
        int end = x;
        while (end < to && dark[static_cast<size_t>(end)] <= quiet)
            end++;
        if (end - x > bestLength) {
            bestStart = x;
            bestLength = end - x;
        }
        x = end;
    }
    if (bestStart < 0 || bestLength < std::max(3, width / 100))
        return;
    int64_t left = 0, right = 0;
    for (int x = 0; x < bestStart; x++)
        left += dark[static_cast<size_t>(x)];
    for (int x = bestStart + bestLength; x < width; x++)
        right += dark[static_cast<size_t>(x)];
    const int64_t enough = std::max(10, height / 50);
    if (left < enough || right < enough)
        return;
    const int middle = bestStart + bestLength / 2;
    rects.DeleteAll();
    rects.Add(PObj::CRect(0, 0, middle, height));
    rects.Add(PObj::CRect(middle, 0, width, height));
}

int DetectResolution(Pix* source)
{
    CPixHolder binary(Binary(source));
    BOXA* boxes = pixConnCompBB(binary.get(), 8);
    std::vector<int> heights;
    const int count = boxes ? boxaGetCount(boxes) : 0;
    const int tallest = std::max(3, pixGetHeight(source) / 10);
    for (int i = 0; i < count; i++) {
        l_int32 x = 0, y = 0, w = 0, h = 0;
        boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h);
        // Character-like: not specks, rules or pictures.
        if (h >= 4 && h <= tallest && w <= 3 * h && w * 8 >= h)
            heights.push_back(h);
    }
    boxaDestroy(&boxes);
    if (heights.size() < 10)
        PObj::GenerateCheck(ERR_EN_RESOLUTION_NOT_FOUND);
    std::nth_element(heights.begin(), heights.begin() + static_cast<ptrdiff_t>(heights.size() / 2), heights.end());
    const int median = heights[heights.size() / 2];
    // Body text is about a twelfth of an inch high, counting letters with and without ascenders.
    const double estimate = median * 12.0;
    int best = 300;
    double bestDistance = 1e9;
    for (int resolution : {150, 200, 300, 400, 600}) {
        const double distance = std::fabs(std::log(estimate / resolution));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = resolution;
        }
    }
    return best;
}

}  // namespace EngineImpl
