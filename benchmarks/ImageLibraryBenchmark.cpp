// The views' picture path on big pages: an image modification with a clip rectangle and a scale of
// 1/4 applied by ReadRectsModified to a 2480 x 3508 colour page, against Leptonica's own
// pixClipRectangle then pixScale of the same page. Target: ReadRectsModified at most 1.5 times the
// plain Leptonica calls.
#include <benchmark/benchmark.h>

#include <leptonica/allheaders.h>

#include "Image/ImagePix.h"
#include "Image/ImageServices.h"
#include "PObj/Core.h"

namespace {

const PObj::CRect Clip(200, 300, 2200, 3300);

// A colour A4 page at 300 dpi with coloured bands and text-like dark blocks.
Pix* MakePage()
{
    const int width = 2480, height = 3508;
    Pix* pix = pixCreate(width, height, 32);
    pixSetResolution(pix, 300, 300);
    l_uint32* data = pixGetData(pix);
    const int wpl = pixGetWpl(pix);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const bool ink = (y / 40) % 2 == 0 && (x / 24) % 3 != 0 && x > 150 && x < width - 150;
            l_uint32 value = 0;
            composeRGBPixel(ink ? 30 : 250 - (y / 300), ink ? 30 : 245, ink ? 60 : 235 + (x / 400), &value);
            data[static_cast<ptrdiff_t>(y) * wpl + x] = value;
        }
    return pix;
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

BENCHMARK(LeptonicaClipThenScale)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadRectsModifiedClipAndQuarter)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
