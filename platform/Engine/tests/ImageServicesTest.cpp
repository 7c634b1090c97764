// The image library's header operations and transformers: colour values, the one-call
// transformations, ReadRectsModified's order and edge cases, garbage sizes, the pixel limit and the
// internal errors with their source and line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ImageTesting.h"
#include "PObjTesting.h"

namespace ImageServicesTesting {

using ImageTesting::HashOf;
using ImageTesting::MakeImage;
using ImageTesting::PixelAt;
using ImageTesting::RegionOf;
using ImageTesting::Rgb;

// Two grey scales run against each other here: luminance grows with light (white 255), while
// GetGray() counts darkness (white 0, black 255), so the two add up to 255 for each colour in the
// table. Mixing them up inverts an image.
TEST(ColorValue, LuminanceGreyAndBlackOrWhite)
{
    struct Case {
        uint8_t r, g, b;
        int luminance;
        Image::TBWColor bw;
    };
    // The last two rows pin the black-or-white threshold from both sides: luminance 129 is white
    // and 128 is still black. The pure primaries give 76, 150 and 29, which add up to 255, the
    // luminance of white.
    const Case cases[] = {
        {255, 0, 0, 76, Image::BWC_Black},      {0, 255, 0, 150, Image::BWC_White}, {0, 0, 255, 29, Image::BWC_Black},
        {255, 255, 255, 255, Image::BWC_White}, {0, 0, 0, 0, Image::BWC_Black},     {129, 129, 129, 129, Image::BWC_White},
        {128, 128, 128, 128, Image::BWC_Black},
    };
    for (const Case& c : cases) {
        Image::CColorValue color(c.r, c.g, c.b);
        EXPECT_EQ(c.luminance, Image::fromRGBToLuminance(color.GetRGB())) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_EQ(255 - c.luminance, color.GetGray());
        EXPECT_EQ(c.bw, color.GetBWValue()) << "grey " << int(color.GetGray());
        // Packed colours hold red in the lowest byte and blue in the third, so pure blue is 255 <<
        // 16 = 16711680. The 32-bit pixels that Rgb() composes are laid out the other way round,
        // with red in the top byte, so the two kinds of value can't be compared directly.
        EXPECT_EQ(uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16, color.GetPackedColor());
    }
    // A colour made without arguments equals black, which the tests below rely on where they pass
    // CColorValue() as a fill.
    Image::CColorValue white(Image::BWC_White), black(Image::BWC_Black), byDefault;
    EXPECT_EQ(16777215u, white.GetPackedColor());
    EXPECT_EQ(255, white.Red());
    EXPECT_EQ(0, white.GetGray());
    EXPECT_EQ(0u, black.GetPackedColor());
    EXPECT_EQ(255, black.GetGray());
    EXPECT_TRUE(byDefault == black);
}

// Colour, grey and black-and-white images of 40 x 30 with some structure.
std::vector<PObj::CPtr<Image::IImage>> SampleImages()
{
    // The order matters to callers that pick an image by index: 0 is colour, 1 is grey, 2 is
    // black-and-white. The colour factors keep each channel within a byte (at most 39 * 6 = 234,
    // 29 * 8 = 232 and 68 * 3 = 204), so no channel needs a modulo as the grey level does.
    return {MakeImage(40, 30, 32, [](int x, int y) { return Rgb(x * 6, y * 8, (x + y) * 3); }),
            MakeImage(40, 30, 8, [](int x, int y) { return uint32_t((x * 7 + y * 3) % 256); }),
            MakeImage(40, 30, 1, [](int x, int y) { return uint32_t((x / 3 + y / 2) % 2); })};
}

TEST(Transformers, LeaveTheirInputUnchangedAndMakeTheRightSizes)
{
    // The two rectangles share the edge y = 14 but are shifted sideways, so the region is no
    // rectangle. Its bounding box runs from (5, 4) to (30, 20), which is where the 25 x 16
    // expected of the cut comes from.
    PObj::CPtr<Image::IRegion> clip = RegionOf({PObj::CRect(5, 4, 25, 14), PObj::CRect(10, 14, 30, 20)});
    PObj::CPtr<Image::IPaintRegions> paint = PObj::CreateObject<Image::IPaintRegions>(L"Image.PaintRegions");
    paint->Add(RegionOf({PObj::CRect(0, 0, 10, 10)}), Image::CColorValue(200, 10, 10));
    struct Case {
        const char* name;
        std::function<PObj::CPtr<Image::IImage>(const Image::IImage*)> run;
        // The expected size is a function because for most rows it depends on the input image; the
        // rows with a fixed answer ignore their argument.
        std::function<PObj::CSize(const Image::IImage*)> size;
    };
    auto same = [](const Image::IImage* image) { return image->GetSize(); };
    // The black-and-white sample has the same 40 x 30 size as the images it is used on, as a
    // replacement source must match its image.
    PObj::CPtr<Image::IImage> source = SampleImages()[2];
    // The lambdas hold clip, source and paint by reference, so those must outlive the table. The
    // stretch rows compare the real result with the size announced beforehand, which keeps the two
    // calculations in step. For 45/2 degrees the box is 40 cos + 30 sin = 48.4 wide and 40 sin +
    // 30 cos = 43.02 high, each rounded up: 49 x 44.
    const Case cases[] = {
        {"invert", [&](const Image::IImage* i) { return Image::InvertImage(i, clip); }, same},
        {"grey", [](const Image::IImage* i) { return Image::ConvertToGrayImage(i); }, same},
        {"cut", [&](const Image::IImage* i) { return Image::CutImage(i, clip, Image::CColorValue(Image::BWC_White)); },
         [](const Image::IImage*) { return PObj::CSize(25, 16); }},
        {"paint", [&](const Image::IImage* i) { return Image::PaintImage(i, paint); }, same},
        {"replace black", [&](const Image::IImage* i) { return Image::ReplaceBlackPixels(i, source, paint); }, same},
        {"replace white", [&](const Image::IImage* i) { return Image::ReplaceWhitePixels(i, nullptr, paint); }, same},
        {"stretch", [](const Image::IImage* i) { return Image::StretchImage(i, 0.37, Image::SM_Default); },
         [](const Image::IImage* i) { return Image::GetStretchedImageSize(i, 0.37); }},
        {"stretch smooth", [](const Image::IImage* i) { return Image::StretchImage(i, 2.5, Image::SM_Smooth); },
         [](const Image::IImage* i) { return Image::GetStretchedImageSize(i, 2.5, Image::SM_Smooth); }},
        {"rotate 90", [](const Image::IImage* i) { return Image::RotateImage(i, PObj::rational(90), Image::CColorValue()); },
         [](const Image::IImage* i) { return PObj::CSize(i->GetHeight(), i->GetWidth()); }},
        {"rotate -270", [](const Image::IImage* i) { return Image::RotateImage(i, PObj::rational(-270), Image::CColorValue()); },
         [](const Image::IImage* i) { return PObj::CSize(i->GetHeight(), i->GetWidth()); }},
        {"rotate 45/2", [](const Image::IImage* i) { return Image::RotateImage(i, PObj::rational(45, 2), Image::CColorValue()); },
         [](const Image::IImage*) { return PObj::CSize(49, 44); }},
    };
    for (const PObj::CPtr<Image::IImage>& image : SampleImages()) {
        // The hash is taken once per image and compared after each transformation, so the first
        // message names the one that wrote into its input.
        const uint64_t before = HashOf(image);
        for (const Case& c : cases) {
            PObj::CPtr<Image::IImage> result = c.run(image);
            // This has to stop the test, since the result is dereferenced in the next checks.
            ASSERT_TRUE(result) << c.name;
            EXPECT_EQ(before, HashOf(image)) << c.name << " changed its input of format " << image->GetInternalFormat();
            EXPECT_EQ(c.size(image), result->GetSize()) << c.name;
            EXPECT_GT(result->GetResolution(), 0);  // equal resolutions, or the internal error
        }
        EXPECT_EQ(Image::IIF_Gray, Image::ConvertToGrayImage(image)->GetInternalFormat());
        PObj::CPtr<Image::IRegion> whole = RegionOf({image->GetRect()});
        // Inverting twice must restore the pixels bit for bit. A transformer that did nothing
        // would pass this too, so the next check demands that a single inversion does change them.
        EXPECT_EQ(before, HashOf(Image::InvertImage(Image::InvertImage(image, whole), whole)));
        EXPECT_NE(before, HashOf(Image::InvertImage(image, whole)));
        // Four quarter turns give the original.
        PObj::CPtr<Image::IImage> turned(image);
        // The size goes through 30 x 40 and back twice. Because the hash covers width and height
        // as well as pixels, a lost row or a turn in mixed directions shows up here.
        for (int i = 0; i < 4; i++)
            turned = Image::RotateImage(turned, PObj::rational(90), Image::CColorValue());
        EXPECT_EQ(before, HashOf(turned));
    }
    // Grey of the colour image is the luminance of the exact formula.
    PObj::CPtr<Image::IImage> grey = Image::ConvertToGrayImage(SampleImages()[0]);
    // The arguments repeat the colour sample's formula at (7, 5): 42, 40 and 36. The grey image
    // stores luminance, not GetGray(), whose scale is reversed.
    EXPECT_EQ(Image::fromRGBToLuminance(Image::CColorValue(6 * 7, 8 * 5, 12 * 3).GetRGB()), PixelAt(grey, 7, 5));
}

TEST(Transformers, BlackAndWhiteFiltersLeaveTheirInputUnchanged)
{
    // A lone dot at (5, 5), a 2 x 2 speck at (20, 20) and a 10 x 10 block at (30, 5).
    PObj::CPtr<Image::IImage> image = MakeImage(50, 30, 1, [](int x, int y) {
        // Only pixels that are set count as black, so the three shapes have 1, 4 and 100 black
        // pixels and lie far enough apart not to touch.
        return uint32_t((x == 5 && y == 5) || (x >= 20 && x < 22 && y >= 20 && y < 22) ||
                        (x >= 30 && x < 40 && y >= 5 && y < 15));
    });
    const uint64_t before = HashOf(image);
    PObj::CPtr<Image::IRegion> whole = RegionOf({image->GetRect()});
    PObj::CPtr<Image::IImage> dotless = Image::RemoveIsolatedPoints(image, whole);
    // The 3 is no limit on the number of black pixels: the 2 x 2 speck has four of them and is
    // still expected to go, while the 10 x 10 block stays.
    PObj::CPtr<Image::IImage> clean = Image::RemoveGarbage(image, whole, 3);
    // This region ends at x = 15, so it takes in the dot but neither the speck nor the block.
    PObj::CPtr<Image::IImage> leftOnly = Image::RemoveGarbage(image, RegionOf({PObj::CRect(0, 0, 15, 30)}), 3);
    EXPECT_EQ(before, HashOf(image));
    EXPECT_EQ(0u, PixelAt(dotless, 5, 5));
    // Each pixel of the speck has black neighbours, so it isn't isolated and survives the point
    // filter, though garbage removal takes it.
    EXPECT_EQ(1u, PixelAt(dotless, 20, 20));
    EXPECT_EQ(0u, PixelAt(clean, 5, 5));
    EXPECT_EQ(0u, PixelAt(clean, 21, 21));
    EXPECT_EQ(1u, PixelAt(clean, 35, 10));
    EXPECT_EQ(1u, PixelAt(leftOnly, 20, 20));  // outside the region: kept
}

TEST(Images, UnequalResolutionsAreResampledToEqualOnes)
{
    struct Case {
        int x, y;
        int resolution;
        PObj::CSize size;
    };
    // The lower resolution is raised to the higher one and that side grows with it: 300 x 150
    // doubles the height from 10 to 20, 200 x 400 doubles the width from 20 to 40. A zero means no
    // resolution is set: the other direction's value is taken over, or 300 when both are zero, and
    // the size stays.
    const Case cases[] = {{300, 150, 300, PObj::CSize(20, 20)}, {200, 400, 400, PObj::CSize(40, 10)},
                          {0, 0, 300, PObj::CSize(20, 10)}, {0, 96, 96, PObj::CSize(20, 10)}};
    for (const Case& c : cases) {
        Pix* pix = pixCreate(20, 10, 8);
        pixSetResolution(pix, c.x, c.y);
        PObj::CPtr<Image::IImage> image = Image::ImageFromPix(pix);
        EXPECT_EQ(c.x, pixGetXRes(pix));  // the caller's pixels stay as they were
        // The caller's handle goes before the image is looked at, so the image must hold its
        // pixels by itself.
        pixDestroy(&pix);
        EXPECT_EQ(c.resolution, image->GetResolution()) << c.x << " x " << c.y;
        EXPECT_EQ(c.size, image->GetSize()) << c.x << " x " << c.y;
    }
}

TEST(Transformers, BrightnessAndLevelsMapGreyLevels)
{
    // The four pixels hold the levels 0, 80, 160 and 240.
    PObj::CPtr<Image::IImage> image = MakeImage(4, 1, 8, [](int x, int) { return uint32_t(x * 80); });
    PObj::CPtr<Image::IBrightnessContrastCorrectionParams> bc =
        PObj::CreateObject<Image::IBrightnessContrastCorrectionParams>(L"Image.BrightnessContrastCorrectionParams");
    // A brightness of 20 shifts the levels by 51, a fifth of 255: 0 becomes 51 and 80 becomes 131.
    bc->SetBrightness(20);
    // The algorithm object joins a transformer, chosen by its class name, with the parameters made
    // for it. It is used again further down, where both are replaced together, since each
    // transformer has its own parameter type.
    PObj::CPtr<Image::IAlgorithm> algorithm = PObj::CreateObject<Image::IAlgorithm>(L"Image.AlgorithmClass");
    algorithm->SetTransformer(L"Image.BrightnessContrastCorrectionTransformer");
    algorithm->SetParams(bc);
    PObj::CPtr<Image::IImage> brighter = Image::ApplyAlgorithm(image, algorithm, nullptr);
    EXPECT_EQ(51u, PixelAt(brighter, 0, 0));
    EXPECT_EQ(131u, PixelAt(brighter, 1, 0));

    PObj::CPtr<Image::ILevelsAdjustmentParams> levels =
        PObj::CreateObject<Image::ILevelsAdjustmentParams>(L"Image.LevelsAdjustmentParams");
    // The input range 80 to 160 is spread over 0 to 255. The two pixels checked sit exactly on the
    // ends of that range, so they show the mapping of the ends and not the course between them.
    levels->SetLevels(80, 160, 0.5, 0, 255);
    algorithm->SetTransformer(L"Image.LevelsAdjustmentTransformer");
    algorithm->SetParams(levels);
    PObj::CPtr<Image::IImage> stretched = Image::ApplyAlgorithm(image, algorithm, nullptr);
    EXPECT_EQ(0u, PixelAt(stretched, 1, 0));
    EXPECT_EQ(255u, PixelAt(stretched, 2, 0));
}

TEST(Transformers, ResultsAboveThePixelLimitAreRefusedBeforeAllocation)
{
    PObj::CPtr<Image::IImage> image = MakeImage(100, 100, 8, [](int, int) { return 255u; });
    // The strip has only 80000 pixels, but turned by 45 degrees its bounding box has sides of
    // about 40002 * 0.707 = 28286, some 800 million pixels. A small input can therefore still give
    // a result that is too large.
    PObj::CPtr<Image::IImage> strip = MakeImage(40000, 2, 8, [](int, int) { return 255u; });
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    // The stretch by 2000 would give 200000 x 200000 pixels, and the scale of a million a product
    // of 10 to the 16th, far beyond 32 bits. The second row only asks for a size, so the size
    // calculation itself has to refuse.
    const Case cases[] = {
        {"stretch", [&] { Image::StretchImage(image, 2000.0, Image::SM_Default); }},
        {"stretch size", [&] { Image::GetStretchedImageSize(image, 1e6); }},
        {"rotation", [&] { Image::RotateImage(strip, PObj::rational(45), Image::CColorValue()); }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(L"ERR_EN_IMAGE_TOO_LARGE", PObjTesting::CheckErrorOf(c.run)) << c.name;
}

// Pixels whose unequal resolutions would square past the pixel limit are refused, and the image
// made of them keeps no reference to them.
TEST(Transformers, PixelsSquaredPastThePixelLimitAreRefusedAndLetGo)
{
    // Raising the horizontal resolution from 10 to 300 multiplies the width by 30, from 50000 to
    // 1500000, while the height stays 2.
    Pix* pix = pixCreate(50000, 2, 8);
    pixSetResolution(pix, 10, 300);
    EXPECT_EQ(L"ERR_EN_IMAGE_TOO_LARGE", PObjTesting::CheckErrorOf([&] { Image::ImageFromPix(pix); }));
    // One reference is the test's own. A second one left behind by the refused image would keep
    // the pixels alive after the pixDestroy below.
    EXPECT_EQ(1, pixGetRefcount(pix));
    pixDestroy(&pix);
}

// Pixel data allocation fails while it is set.
void* FailingPixAllocation(size_t)
{
    // Null is how malloc reports failure, so Leptonica takes this for memory that has run out.
    return nullptr;
}

TEST(Transformers, LeptonicasAllocationFailuresBecomeTheMemoryException)
{
    // The input has to be built before the allocator is replaced, as making it needs pixel memory
    // too.
    PObj::CPtr<Image::IImage> image = MakeImage(50, 40, 32, [](int x, int) { return Rgb(x, 0, 0); });
    PObj::CPtr<Image::IRegion> clip = RegionOf({PObj::CRect(5, 5, 20, 20)});
    // The memory manager is global to Leptonica. The real free stays in place, so that pixels
    // allocated earlier with malloc can still be released while allocation fails.
    setPixMemoryManager(FailingPixAllocation, free);
    bool memory = false;
    PObj::CPtr<Image::IImage> result;
    try {
        result = Image::CutImage(image, clip, Image::CColorValue());
    } catch (PObj::CException* e) {
        // Exceptions are thrown as pointers here and the catcher releases them with Delete(), so
        // the type has to be tested before that call.
        memory = dynamic_cast<PObj::CMemoryException*>(e) != nullptr;
        e->Delete();
    }
    // The allocator is restored before any check runs. The cut at the end of this test repeats the
    // failed call and shows that the library works again after the failure.
    setPixMemoryManager(malloc, free);
    EXPECT_TRUE(memory);
    EXPECT_FALSE(result);
    EXPECT_EQ(PObj::CSize(15, 15), Image::CutImage(image, clip, Image::CColorValue())->GetSize());
}

// A colour page of 400 x 300: white, with a black dot at (50, 100) and a dark grey block at
// (200, 100)-(210, 110).
PObj::CPtr<Image::IImage> Page()
{
    // The shapes are placed to suit ClipWithPaint(): its clip, starting at x = 100, contains the
    // grey block and leaves out the dot.
    return MakeImage(400, 300, 32, [](int x, int y) {
        if (x == 50 && y == 100)
            return Rgb(0, 0, 0);
        if (x >= 200 && x < 210 && y >= 100 && y < 110)
            return Rgb(40, 40, 40);
        return Rgb(255, 255, 255);
    });
}

PObj::CPtr<Image::IImageModification> ClipWithPaint()
{
    PObj::CPtr<Image::IImageModification> modification =
        PObj::CreateObject<Image::IImageModification>(L"Image.ImageModification");
    modification->RegionToClip()->SetRect(PObj::CRect(100, 50, 300, 200));
    // Paint regions are given in page coordinates, not relative to the clip. After the cut at
    // (100, 50) this square is found at (20, 10)-(30, 20).
    modification->RegionsToPaint()->Add(RegionOf({PObj::CRect(120, 60, 130, 70)}), Image::CColorValue(255, 0, 0));
    // Blue occurs nowhere else on the page, so fill that leaks into a result is noticed by the
    // probes.
    modification->SetFillColor(Image::CColorValue(0, 0, 255));
    return modification;
}

TEST(ReadRectsModified, ClipPaintAndTheLeftStrip)
{
    PObj::CPtr<Image::IImageServices> services = PObj::CreateObject<Image::IImageServices>(L"Image.ImageServices");
    PObj::CPtr<Image::IImage> page = Page();
    const uint64_t before = HashOf(page);
    struct Probe {
        int x, y;
        uint32_t value;
    };
    struct Case {
        const char* what;
        uint32_t flags;
        PObj::CSize size;
        std::vector<Probe> probes;
    };
    const uint32_t red = Rgb(255, 0, 0), white = Rgb(255, 255, 255), grey = Rgb(40, 40, 40);
    // Without flag 4 the clip's corner becomes the origin, and page pixel (200, 100) of the grey
    // block lands on (100, 50). With it the result starts at the page's left edge, so x stays and
    // only y moves by 50. Probe (50, 50) of that row is the page's black dot at (50, 100) and must
    // come out white: the strip shows neither the page's pixels nor the blue fill.
    const Case cases[] = {
        {"clip only", 0, PObj::CSize(200, 150),
         {{20, 10, red}, {29, 19, red}, {19, 10, white}, {30, 20, white}, {100, 50, grey}}},
        {"with the left strip", 4, PObj::CSize(300, 150),
         {{120, 10, red}, {129, 19, red}, {119, 10, white}, {50, 50, white}, {0, 0, white}, {200, 50, grey}}},
    };
    for (const Case& c : cases) {
        // The call hands back the converter through this reference; a fresh one per case keeps
        // results apart.
        PObj::CPtr<Image::ICoordinatesConverter> converter;
        PObj::CPtr<Image::IImage> result = services->ReadRectsModified(page, nullptr, ClipWithPaint(), c.flags, converter);
        ASSERT_TRUE(result) << c.what;
        EXPECT_EQ(c.size, result->GetSize()) << c.what;
        for (const Probe& p : c.probes)
            EXPECT_EQ(p.value, PixelAt(result, p.x, p.y)) << c.what << " at " << p.x << ", " << p.y;
        // One step, the cut: a scale of 1 makes no stretch step.
        EXPECT_EQ(1, PObj::CheckCast<Image::ICompoundCoordinatesConverter>(converter.Ptr())->Count()) << c.what;
        // The converter maps page points to result points. Both starting points must reach (20,
        // 10): (120, 60) less the clip's corner (100, 50), or (20, 60) less only the 50 rows above
        // the clip when the strip is kept.
        EXPECT_EQ(PObj::CPoint(20, 10), converter->ConvertPoint(PObj::CPoint(c.flags & 4 ? 20 : 120, 60)));
    }
    EXPECT_EQ(before, HashOf(page));

    // An empty clip keeps the whole image; a scale other than 1 adds the stretch.
    PObj::CPtr<Image::IImageModification> scaled = PObj::CreateObject<Image::IImageModification>(L"Image.ImageModification");
    // A quarter of 400 x 300 is 100 x 75. With no clip set there is no cut step, so the one step
    // counted below is the stretch.
    scaled->SetScale(PObj::rational(1, 4));
    PObj::CPtr<Image::ICoordinatesConverter> converter;
    PObj::CPtr<Image::IImage> quarter = services->ReadRectsModified(page, nullptr, scaled, 0, converter);
    EXPECT_EQ(PObj::CSize(100, 75), quarter->GetSize());
    EXPECT_EQ(1, PObj::CheckCast<Image::ICompoundCoordinatesConverter>(converter.Ptr())->Count());
    // A newly created modification must leave the size alone; this call also leaves out the
    // converter, which is optional.
    EXPECT_EQ(PObj::CSize(400, 300),
              services->ReadRectsModified(page, nullptr, PObj::CreateObject<Image::IImageModification>(L"Image.ImageModification"), 0)
                  ->GetSize());
}

TEST(ReadRectsModified, BackgroundFillAroundAClipThatIsNoRectangle)
{
    PObj::CPtr<Image::IImageServices> services = PObj::CreateObject<Image::IImageServices>(L"Image.ImageServices");
    PObj::CPtr<Image::IImage> page = MakeImage(100, 100, 32, [](int, int) { return Rgb(200, 220, 240); });
    PObj::CPtr<Image::IImageModification> modification =
        PObj::CreateObject<Image::IImageModification>(L"Image.ImageModification");
    // The two squares meet only at (50, 50). Their bounding box is the whole 100 x 100 page, and
    // (75, 25), the pixel probed below, lies in that box but in neither square, so its colour can
    // only come from the fill.
    modification->RegionToClip()->SetRect(PObj::CRect(0, 0, 50, 50));
    modification->RegionToClip()->AddRect(PObj::CRect(50, 50, 100, 100));
    modification->SetFillColor(Image::CColorValue(0, 0, 0));
    // Flag 16 takes the fill from the background; without it the modification's colour stays.
    EXPECT_EQ(Rgb(200, 220, 240), PixelAt(services->ReadRectsModified(page, nullptr, modification, 16), 75, 25));
    EXPECT_EQ(Rgb(0, 0, 0), PixelAt(services->ReadRectsModified(page, nullptr, modification, 0), 75, 25));
}

TEST(ReadRectsModified, FlagTwoRemovesIsolatedPointsOfBlackAndWhiteImages)
{
    PObj::CPtr<Image::IImageServices> services = PObj::CreateObject<Image::IImageServices>(L"Image.ImageServices");
    PObj::CPtr<Image::IImage> page = MakeImage(30, 30, 1, [](int x, int y) { return uint32_t(x == 10 && y == 10); });
    // The modification stays empty, so whatever differs between the two calls comes from the flag
    // alone.
    PObj::CPtr<Image::IImageModification> modification =
        PObj::CreateObject<Image::IImageModification>(L"Image.ImageModification");
    EXPECT_EQ(0u, PixelAt(services->ReadRectsModified(page, nullptr, modification, 2), 10, 10));
    EXPECT_EQ(1u, PixelAt(services->ReadRectsModified(page, nullptr, modification, 0), 10, 10));
}

TEST(ReadRectsModified, FlagsInvertAndGreyFirst)
{
    PObj::CPtr<Image::IImageServices> services = PObj::CreateObject<Image::IImageServices>(L"Image.ImageServices");
    PObj::CPtr<Image::IImage> page = Page();
    // A null modification is accepted, and the flags still apply. The white page gives 0 and the
    // black dot 255, both read as grey levels because the result has 8 bits.
    PObj::CPtr<Image::IImage> result = services->ReadRectsModified(page, nullptr, nullptr, 1 | 8);
    EXPECT_EQ(Image::IIF_Gray, result->GetInternalFormat());
    EXPECT_EQ(0u, PixelAt(result, 0, 0));
    EXPECT_EQ(255u, PixelAt(result, 50, 100));
}

TEST(ReadRectsModified, OnAColourImageGarbageIsLeftAloneAndReplacementsUseTheSource)
{
    PObj::CPtr<Image::IImageServices> services = PObj::CreateObject<Image::IImageServices>(L"Image.ImageServices");
    PObj::CPtr<Image::IImage> page = Page();
    // The mask has the page's size and is black at (10, 10) only. The replacement region covers
    // the whole page, so the mask alone decides which pixels turn green; the page's own dot is
    // white in the mask and stays black.
    PObj::CPtr<Image::IImage> mask = MakeImage(400, 300, 1, [](int x, int y) { return uint32_t(x == 10 && y == 10); });
    PObj::CPtr<Image::IImageModification> modification =
        PObj::CreateObject<Image::IImageModification>(L"Image.ImageModification");
    PObj::CPtr<Image::IRegion> whole = RegionOf({PObj::CRect(0, 0, 400, 300)});
    // A size of -1 asks for the size to be detected.
    modification->RegionsWithGarbageToRemove()->Add(whole, -1, Image::IRegionsWithGarbage::F_WholeImage);
    modification->RegionsWithBlackPixelsToReplace()->Add(whole, Image::CColorValue(0, 255, 0));
    PObj::CPtr<Image::IImage> result = services->ReadRectsModified(page, mask, modification, 0);
    EXPECT_EQ(Rgb(0, 0, 0), PixelAt(result, 50, 100));  // the dot is no garbage here
    EXPECT_EQ(Rgb(0, 255, 0), PixelAt(result, 10, 10));  // black in the source: replaced
    EXPECT_EQ(Rgb(255, 255, 255), PixelAt(result, 11, 10));
    // The entry still holds -1: nothing was detected for a colour page, and the caller's
    // modification wasn't written to.
    EXPECT_EQ(-1, modification->RegionsWithGarbageToRemove()->GetSize(0));
}

// A black-and-white page of 600 x 400 with 40 letters (rings of 14 x 20, stroke 3) and specks of
// 1 to 3 pixels between them.
PObj::CPtr<Image::IImage> SpeckledPage()
{
    // The page is divided into cells of 60 x 80, ten across and five down, with one letter and one
    // speck each. A speck is a square with a side of 1 to 3, chosen by (column + row) % 3. The
    // shifts by 17 and 11 put its corner at (43, 69) of the cell, clear of the ring at (20,
    // 20)-(34, 40).
    return MakeImage(600, 400, 1, [](int x, int y) {
        const int cx = x % 60, cy = y % 80;
        const bool letter = cx >= 20 && cx < 34 && cy >= 20 && cy < 40 && (cx < 23 || cx >= 31 || cy < 23 || cy >= 37);
        const int sx = (x + 17) % 60, sy = (y + 11) % 80;
        const int speck = 1 + (x / 60 + y / 80) % 3;
        return uint32_t(letter || (sx < speck && sy < speck));
    });
}

int BlackIn(const Image::IImage* image, const PObj::CRect& rect)
{
    // Any nonzero pixel counts, which means black only in a 1-bit image; in a grey one it would
    // count the light pixels. Right and bottom edges are excluded.
    int count = 0;
    for (int y = rect.top; y < rect.bottom; y++)
        for (int x = rect.left; x < rect.right; x++)
            count += PixelAt(image, x, y) ? 1 : 0;
    return count;
}

TEST(ReadRectsModified, GarbageIsDetectedAndRemovedOnABlackAndWhitePage)
{
    PObj::CPtr<Image::IImage> page = SpeckledPage();
    PObj::CPtr<Image::IRegionsWithGarbage> list = PObj::CreateObject<Image::IRegionsWithGarbage>(L"Image.RegionsWithGarbage");
    list->Add(RegionOf({page->GetRect()}), -1, 0);
    // The list is completed in place: the -1 is replaced by a size measured on the page. It has to
    // stay below 14, the width of a letter, or letters would be taken for garbage.
    Image::completeGarbageRegions(page, list);
    ASSERT_EQ(1, list->Count());
    EXPECT_GT(list->GetSize(0), 0);
    EXPECT_LT(list->GetSize(0), 14);

    PObj::CPtr<Image::IImageModification> modification =
        PObj::CreateObject<Image::IImageModification>(L"Image.ImageModification");
    // The region covers a single pixel, so specks elsewhere can only disappear because the flag
    // extends the removal to the whole image.
    modification->RegionsWithGarbageToRemove()->Add(RegionOf({PObj::CRect(0, 0, 1, 1)}), -1,
                                                    Image::IRegionsWithGarbage::F_WholeImage);
    PObj::CPtr<Image::IImageServices> services = PObj::CreateObject<Image::IImageServices>(L"Image.ImageServices");
    PObj::CPtr<Image::IImage> clean = services->ReadRectsModified(page, nullptr, modification, 0);
    ASSERT_TRUE(clean);
    // The ring's box of 280 pixels less its hole of 8 x 14 = 112 leaves 168 black pixels. An exact
    // count shows that letters lose nothing and gain nothing.
    const int letterPixels = 14 * 20 - 8 * 14;
    for (int row = 0; row < 5; row++)
        for (int column = 0; column < 10; column++) {
            const PObj::CRect letter(column * 60 + 20, row * 80 + 20, column * 60 + 34, row * 80 + 40);
            EXPECT_EQ(letterPixels, BlackIn(clean, letter)) << "letter " << column << ", " << row;
            // The 3 x 3 box starts at the speck's corner and holds even the largest one. The page
            // is checked first, so that an empty box in the cleaned image proves a removal.
            const PObj::CRect speck(column * 60 + 43, row * 80 + 69, column * 60 + 46, row * 80 + 72);
            EXPECT_GT(BlackIn(page, speck), 0);
            EXPECT_EQ(0, BlackIn(clean, speck)) << "speck " << column << ", " << row;
        }
}

TEST(ImageServicesHeader, InternalErrorsNameTheirSourceAndLine)
{
    // Without this policy an internal error wouldn't return to the test; its destructor puts the
    // previous policy back even when an assertion ends the test early.
    ImageTesting::CReportAndReturn policy;
    PObjTesting::InternalErrorRecorder errors;
    PObj::CPtr<Image::IImage> colour = Page();
    PObj::CPtr<Image::IImage> blackWhite = SpeckledPage();
    PObj::CPtr<Image::IRegionsWithGarbage> list = PObj::CreateObject<Image::IRegionsWithGarbage>(L"Image.RegionsWithGarbage");
    PObj::CPtr<Image::IImageServices> services = PObj::CreateObject<Image::IImageServices>(L"Image.ImageServices");
    struct Case {
        const char* what;
        // The two functions without a return value simply report true, so for them the recorded
        // error is the whole test.
        std::function<bool()> run;  // true: no result was handed out
        int line;
    };
    // The expected lines are part of what is checked: an edit that moves a reported line makes its
    // row fail. A colour image and a missing one share a line, as one check covers both. The
    // rectangle outside the image passes the 600-pixel right edge by ten.
    const Case cases[] = {
        {"garbage size of a colour image", [&] { return Image::detectGarbageSize(colour, RegionOf({PObj::CRect(0, 0, 5, 5)}), false) == 0; }, 80},
        {"garbage size of no image", [&] { return Image::detectGarbageSize(nullptr, RegionOf({PObj::CRect(0, 0, 5, 5)}), false) == 0; }, 80},
        {"garbage size in an empty region", [&] { return Image::detectGarbageSize(blackWhite, RegionOf({}), false) == 0; }, 81},
        {"garbage size outside the image", [&] { return Image::detectGarbageSize(blackWhite, RegionOf({PObj::CRect(590, 0, 610, 5)}), true) == 0; }, 88},
        {"completing without an image", [&] { Image::completeGarbageRegions(nullptr, list); return true; }, 111},
        {"completing without a list", [&] { Image::completeGarbageRegions(blackWhite, nullptr); return true; }, 112},
        {"modifying no image", [&] { return !services->ReadRectsModified(nullptr, nullptr, nullptr, 0); }, 294},
    };
    for (const Case& c : cases) {
        // Clearing first makes the count belong to one case. Exactly one error is allowed, so a
        // function must stop at its first failed check and not stumble into the next.
        errors.Clear();
        EXPECT_TRUE(c.run()) << c.what;
        ASSERT_EQ(1u, errors.Count()) << c.what;
        EXPECT_EQ("Image/inc/ImageServices", errors.Entries()[0].sourcePath) << c.what;
        EXPECT_EQ(c.line, errors.Entries()[0].line) << c.what;
    }
}

TEST(ImageServicesHeader, NullInputsGiveNoPartialResult)
{
    ImageTesting::CReportAndReturn policy;
    PObjTesting::InternalErrorRecorder errors;
    PObj::CPtr<Image::IImage> image = Page();
    // Each of these six calls breaks a different precondition, and each has to report an error and
    // give no image. Together they must leave at least six entries.
    EXPECT_FALSE(Image::InvertImage(image, nullptr));
    EXPECT_FALSE(Image::CutImage(image, RegionOf({}), Image::CColorValue()));
    EXPECT_FALSE(Image::PaintImage(nullptr, nullptr));
    EXPECT_FALSE(Image::RemoveGarbage(image, RegionOf({image->GetRect()}), 3));  // colour: black-and-white only
    EXPECT_FALSE(Image::StretchImage(image, -1, Image::SM_Default));
    EXPECT_FALSE(Image::ApplyAlgorithm(image, nullptr, nullptr));
    EXPECT_GE(errors.Count(), 6u);
    // A step that fails ends the whole modification without a result.
    PObj::CPtr<Image::IImageModification> modification =
        PObj::CreateObject<Image::IImageModification>(L"Image.ImageModification");
    modification->RegionsWithBlackPixelsToReplace()->Add(RegionOf({PObj::CRect(0, 0, 10, 10)}), Image::CColorValue());
    // The region to replace would fit into this 10 x 10 source; what fails is that the source is
    // smaller than the 400 x 300 page. A single error is expected, so no later step may run after
    // the failed one.
    PObj::CPtr<Image::IImage> smaller = MakeImage(10, 10, 1, [](int, int) { return 1u; });
    PObj::CPtr<Image::IImageServices> services = PObj::CreateObject<Image::IImageServices>(L"Image.ImageServices");
    errors.Clear();
    EXPECT_FALSE(services->ReadRectsModified(image, smaller, modification, 0));
    EXPECT_EQ(1u, errors.Count());
}

TEST(ImageServices, BackgroundColourWithinARegion)
{
    PObj::CPtr<Image::IImageServices> services = PObj::CreateObject<Image::IImageServices>(L"Image.ImageServices");
    PObj::CPtr<Image::IImage> page = Page();
    // The colour that prevails in the region wins. On the whole page all but 101 of 120000 pixels
    // are white; the second region has 12 x 10 pixels, 100 of them grey and 20 white, so grey is
    // the answer there.
    EXPECT_EQ(Image::CColorValue(255, 255, 255), services->GetBackgroundColor(page, RegionOf({page->GetRect()})));
    EXPECT_EQ(Image::CColorValue(40, 40, 40),
              services->GetBackgroundColor(page, RegionOf({PObj::CRect(198, 100, 210, 110)})));
}

}  // namespace ImageServicesTesting
