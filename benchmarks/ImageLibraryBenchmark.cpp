// The views' picture path on big pages: an image modification with a clip rectangle and a scale of
// 1/4 applied by ReadRectsModified to a 2480 x 3508 colour page, against Leptonica's own
// pixClipRectangle then pixScale of the same page. Target: ReadRectsModified at most 1.5 times the
// plain Leptonica calls.
// Opening a page: its PNG file (1000 x 1400 colour, as the batch writes it) decoded by DecodeImage's
// quick path against Leptonica's decoding of the same file; a text page and a photo-like one.
#include <benchmark/benchmark.h>

#include <leptonica/allheaders.h>

#include "../platform/Engine/src/ImageFiles.h"
#include "../platform/Engine/src/PngDecode.h"
#include "Image/ImagePix.h"
#include "Image/ImageServices.h"
#include "PObj/Core.h"

namespace {

const PObj::CRect Clip(200, 300, 2200, 3300);

// A colour page of the size at 300 dpi, each pixel's red, green and blue given by colour(x, y, rgb).
template <typename F>
Pix* ColourPage(int width, int height, F colour)
{
    Pix* pix = pixCreate(width, height, 32);
    pixSetResolution(pix, 300, 300);
    l_uint32* data = pixGetData(pix);
    const int wpl = pixGetWpl(pix);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            int rgb[3] = {0, 0, 0};
            colour(x, y, rgb);
            composeRGBPixel(rgb[0], rgb[1], rgb[2], &data[static_cast<ptrdiff_t>(y) * wpl + x]);
        }
    return pix;
}

// A colour A4 page at 300 dpi with coloured bands and text-like dark blocks.
Pix* MakePage()
{
    return ColourPage(2480, 3508, [](int x, int y, int* rgb) {
        const bool ink = (y / 40) % 2 == 0 && (x / 24) % 3 != 0 && x > 150 && x < 2480 - 150;
        rgb[0] = ink ? 30 : 250 - (y / 300);
        rgb[1] = ink ? 30 : 245;
        rgb[2] = ink ? 60 : 235 + (x / 400);
    });
}

struct CPage {
    CPage() : pix(MakePage()), image(Image::ImageFromPix(pix)) {}
    ~CPage() { pixDestroy(&pix); }
    Pix* pix;
    PObj::CPtr<Image::IImage> image;
};

CPage& Page()
{
    static CPage page;
    return page;
}

void ReadRectsModifiedClipAndQuarter(benchmark::State& state)
{
    CPage& page = Page();
    PObj::CPtr<Image::IImageServices> services = PObj::CreateObject<Image::IImageServices>(L"Image.ImageServices");
    PObj::CPtr<Image::IImageModification> modification =
        PObj::CreateObject<Image::IImageModification>(L"Image.ImageModification");
    modification->RegionToClip()->SetRect(Clip);
    modification->SetScale(PObj::rational(1, 4));
    for (auto _ : state) {
        PObj::CPtr<Image::IImage> picture = services->ReadRectsModified(page.image, nullptr, modification, 0);
        benchmark::DoNotOptimize(picture.Ptr());
    }
}

void LeptonicaClipThenScale(benchmark::State& state)
{
    CPage& page = Page();
    Box* box = boxCreate(Clip.left, Clip.top, Clip.Width(), Clip.Height());
    for (auto _ : state) {
        Pix* clipped = pixClipRectangle(page.pix, box, nullptr);
        Pix* scaled = pixScale(clipped, 0.25f, 0.25f);
        benchmark::DoNotOptimize(scaled);
        pixDestroy(&scaled);
        pixDestroy(&clipped);
    }
    boxDestroy(&box);
}

// The PNG file of a 1000 x 1400 colour page at 300 dpi, written as the batch writes its pages: text
// lines of dark blocks on white, or (photo) smooth shading with a little noise everywhere.
EngineImpl::CBytes PagePng(bool photo)
{
    Pix* pix = ColourPage(1000, 1400, [photo](int x, int y, int* rgb) {
        if (photo) {
            const int noise = static_cast<int>((static_cast<unsigned>(x * 7919 + y * 104729) * 2654435761u) >> 29);
            rgb[0] = (x / 5 + noise) & 0xFF;
            rgb[1] = (y / 7 + noise) & 0xFF;
            rgb[2] = ((x + y) / 11) & 0xFF;
        } else {
            const bool ink = (y / 40) % 2 == 0 && (y % 40) > 8 && (x / 12) % 4 != 0 && x > 100 && x < 900;
            rgb[0] = rgb[1] = ink ? 20 : 255;
            rgb[2] = ink ? 30 : 255;
        }
    });
    l_uint8* bytes = nullptr;
    size_t size = 0;
    pixWriteMem(&bytes, &size, pix, IFF_PNG);
    EngineImpl::CBytes file(bytes, bytes + size);
    lept_free(bytes);
    pixDestroy(&pix);
    return file;
}

const EngineImpl::CBytes& PageFile(bool photo)
{
    static const EngineImpl::CBytes text = PagePng(false), picture = PagePng(true);
    return photo ? picture : text;
}

void DecodePageQuickly(benchmark::State& state)
{
    const EngineImpl::CBytes& file = PageFile(state.range(0) != 0);
    EngineImpl::CPixelsPtr quick = EngineImpl::DecodePlainPng(file);
    EngineImpl::CPixelsPtr leptonica = EngineImpl::DecodeImageByLeptonica(file, L"page.png");
    l_int32 same = 0;
    if (!quick || pixEqual(quick->Get(), leptonica->Get(), &same) != 0 || !same)
        state.SkipWithError("the quick path refused the page or decoded it otherwise");
    for (auto _ : state) {
        EngineImpl::CPixelsPtr pixels = EngineImpl::DecodeImage(file, L"page.png");
        benchmark::DoNotOptimize(pixels.get());
    }
    state.counters["file KB"] = static_cast<double>(file.size()) / 1024;
}

void DecodePageByLeptonica(benchmark::State& state)
{
    const EngineImpl::CBytes& file = PageFile(state.range(0) != 0);
    for (auto _ : state) {
        EngineImpl::CPixelsPtr pixels = EngineImpl::DecodeImageByLeptonica(file, L"page.png");
        benchmark::DoNotOptimize(pixels.get());
    }
    state.counters["file KB"] = static_cast<double>(file.size()) / 1024;
}

BENCHMARK(LeptonicaClipThenScale)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadRectsModifiedClipAndQuarter)->Unit(benchmark::kMillisecond);
// Argument 0: the text page; 1: the photo-like page.
BENCHMARK(DecodePageByLeptonica)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodePageQuickly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
