// What stands in for Leptonica's functions in the process: the brick erosions, dilations, openings
// and closings give the same pixels, pad bits included, as Leptonica's own functions; the reader's
// PNG files in memory decode to the pixels written, and other writers still get Leptonica's files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <leptonica/allheaders.h>

#include "../src/BrickMorphology.h"
#include "../src/LeptonicaStandIns.h"
#include "PixOwner.h"

namespace BrickMorphologyTesting {
namespace {

using EngineImpl::TBrick;

using PixTesting::CPixOwner;

const char* const OperationNames[] = {"erode", "dilate", "open", "close"};

// A 1-bit image of random pixels, about one in `sparseness` + 1 on (0: half of them), its pad bits
// random too, with a few long rules across and down when asked.
Pix* RandomImage(int width, int height, uint32_t seed, int sparseness, bool rules)
{
    Pix* pix = pixCreate(width, height, 1);
    pixSetResolution(pix, 300, 300);
    uint32_t state = seed * 2654435761u + 1;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    l_uint32* data = pixGetData(pix);
    const size_t words = static_cast<size_t>(pixGetWpl(pix)) * static_cast<size_t>(height);
    for (size_t i = 0; i < words; i++) {
        uint32_t word = next();
        for (int k = 0; k < sparseness; k++)
            word &= next();
        data[i] = word;
    }
    if (rules) {
        for (int y = height / 5; y < height; y += height / 3 + 1)
            pixRasterop(pix, width / 10, y, width * 7 / 10, 2, PIX_SET, nullptr, 0, 0);
        for (int x = width / 7; x < width; x += width / 2 + 1)
            pixRasterop(pix, x, height / 8, 3, height * 3 / 4, PIX_SET, nullptr, 0, 0);
    }
    return pix;
}

// Both answers: null alike, or the same size, resolution and words.
::testing::AssertionResult SameAnswer(Pix* ours, Pix* leptonicas)
{
    if (!ours || !leptonicas) {
        if (!ours && !leptonicas)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << (ours ? "Leptonica answered null" : "ours is null");
    }
    if (pixGetWidth(ours) != pixGetWidth(leptonicas) || pixGetHeight(ours) != pixGetHeight(leptonicas) ||
        pixGetDepth(ours) != pixGetDepth(leptonicas) || pixGetWpl(ours) != pixGetWpl(leptonicas) ||
        pixGetXRes(ours) != pixGetXRes(leptonicas))
        return ::testing::AssertionFailure() << "the images differ in size, depth or resolution";
    const int wpl = pixGetWpl(ours);
    for (int y = 0; y < pixGetHeight(ours); y++) {
        const l_uint32* a = pixGetData(ours) + static_cast<ptrdiff_t>(y) * wpl;
        const l_uint32* b = pixGetData(leptonicas) + static_cast<ptrdiff_t>(y) * wpl;
        for (int w = 0; w < wpl; w++)
            if (a[w] != b[w])
                return ::testing::AssertionFailure()
                       << "row " << y << " word " << w << ": " << std::hex << a[w] << " against " << b[w];
    }
    return ::testing::AssertionSuccess();
}

void ExpectSameAsLeptonica(Pix* source, int hsize, int vsize, const std::string& what)
{
    for (int operation = 0; operation < 4; operation++) {
        const TBrick brick = static_cast<TBrick>(operation);
        CPixOwner ours(EngineImpl::BrickMorphed(brick, nullptr, source, hsize, vsize));
        CPixOwner leptonicas(EngineImpl::LeptonicaBrick(brick, nullptr, source, hsize, vsize));
        EXPECT_TRUE(SameAnswer(ours.pix, leptonicas.pix))
            << what << ", " << OperationNames[operation] << " by " << hsize << "x" << vsize;
    }
}

TEST(BrickMorphology, EveryBrickGivesLeptonicasPixelsAtTheEdgesAndInside)
{
    struct CSize {
        int width, height;
    };
    // Widths on and off word boundaries, down to one pixel; bricks of even and odd sizes, longer
    // than a word, and longer than the image.
    const CSize sizes[] = {{1, 1}, {1, 9}, {31, 5}, {32, 32}, {33, 17}, {95, 40}, {200, 77}};
    const CSize bricks[] = {{2, 1}, {1, 2}, {3, 1}, {1, 3}, {5, 5}, {4, 6}, {15, 15}, {32, 1},
                            {33, 2}, {1, 64}, {75, 1}, {1, 75}, {250, 1}, {3, 120}};
    uint32_t seed = 1;
    for (const CSize& size : sizes)
        for (const int sparseness : {0, 2})
            for (const CSize& brick : bricks) {
                CPixOwner source(RandomImage(size.width, size.height, seed++, sparseness, false));
                ExpectSameAsLeptonica(source.pix, brick.width, brick.height,
                                      std::to_string(size.width) + "x" + std::to_string(size.height) +
                                          " sparseness " + std::to_string(sparseness));
            }
}

TEST(BrickMorphology, APageWithRulesIsOpenedAsTheLineSearchOpensIt)
{
    // Sparse ink with rules across and down, opened and closed by the bricks the search for rule
    // lines uses at 300 dpi: a quarter of an inch across and down, and a square the width of a
    // thick line.
    CPixOwner page(RandomImage(1237, 1754, 7, 3, true));
    ExpectSameAsLeptonica(page.pix, 75, 1, "page");
    ExpectSameAsLeptonica(page.pix, 1, 75, "page");
    ExpectSameAsLeptonica(page.pix, 15, 15, "page");
    ExpectSameAsLeptonica(page.pix, 5, 5, "page");
    // The rules survive the opening across; the sparse ink does not.
    CPixOwner across(EngineImpl::BrickMorphed(TBrick::Open, nullptr, page.pix, 75, 1));
    l_int32 left = 0;
    pixCountPixels(across.pix, &left, nullptr);
    EXPECT_GT(left, 3 * 1237 * 7 / 10);
    EXPECT_LT(left, 8 * 1237 * 7 / 10);
}

TEST(BrickMorphology, CallsItDoesNotServeGoToLeptonica)
{
    CPixOwner source(RandomImage(90, 60, 3, 1, true));
    // Into a destination given, the source itself among them.
    for (int operation = 0; operation < 4; operation++) {
        const TBrick brick = static_cast<TBrick>(operation);
        CPixOwner a(pixCopy(nullptr, source.pix)), b(pixCopy(nullptr, source.pix));
        EngineImpl::BrickMorphed(brick, a.pix, a.pix, 7, 3);
        EngineImpl::LeptonicaBrick(brick, b.pix, b.pix, 7, 3);
        EXPECT_TRUE(SameAnswer(a.pix, b.pix)) << OperationNames[operation] << " in place";
    }
    // A one-pixel brick (a copy) and a grey image (refused).
    ExpectSameAsLeptonica(source.pix, 1, 1, "one pixel");
    CPixOwner grey(pixConvert1To8(nullptr, source.pix, 255, 0));
    ExpectSameAsLeptonica(grey.pix, 5, 1, "grey");
    // The symmetric boundary condition, in which erosions take the outside as ink.
    resetMorphBoundaryCondition(SYMMETRIC_MORPH_BC);
    ExpectSameAsLeptonica(source.pix, 9, 4, "symmetric");
    resetMorphBoundaryCondition(ASYMMETRIC_MORPH_BC);
}

TEST(BrickMorphology, TheProcessCallsThemUnderLeptonicasNames)
{
    // The reader calls these through Leptonica's names: they must be found here, before Leptonica.
    Dl_info info;
    void* found = ::dlsym(RTLD_DEFAULT, "pixOpenBrick");
    ASSERT_NE(found, nullptr);
    ASSERT_NE(::dladdr(found, &info), 0);
    EXPECT_NE(std::string(info.dli_fname).find("libEngine.so"), std::string::npos) << info.dli_fname;
}


TEST(ReaderPngInMemory, TheQuickFileDecodesToThePixelsAndOtherWritersGetLeptonicas)
{
    // A grey text line as the reader keeps it, and a colour one; then a 1-bit image, left alone.
    CPixOwner ink(RandomImage(301, 47, 11, 2, true));
    CPixOwner grey(pixConvert1To8(nullptr, ink.pix, 235, 18));
    pixSetResolution(grey.pix, 300, 300);
    CPixOwner colour(pixConvertTo32(grey.pix));
    pixSetSpp(colour.pix, 3);
    for (Pix* pix : {grey.pix, colour.pix}) {
        l_uint8* data = nullptr;
        size_t size = 0;
        ASSERT_TRUE(EngineImpl::QuickPngInMemory(pix, &data, &size));
        CPixOwner back(pixReadMem(data, size));
        std::free(data);
        ASSERT_NE(back.pix, nullptr);
        l_int32 same = 0;
        pixEqual(back.pix, pix, &same);
        EXPECT_TRUE(same) << "depth " << pixGetDepth(pix);
        EXPECT_EQ(pixGetXRes(back.pix), 300);
    }
    l_uint8* data = nullptr;
    size_t size = 0;
    EXPECT_FALSE(EngineImpl::QuickPngInMemory(ink.pix, &data, &size));
    // This program is not the reader: its PNG files in memory are Leptonica's, byte for byte.
    using TWriteMem = l_ok (*)(l_uint8**, size_t*, PIX*, l_int32);
    const auto own = reinterpret_cast<TWriteMem>(EngineImpl::LeptonicaOwnFunction("pixWriteMem"));
    ASSERT_NE(own, nullptr);
    l_uint8 *ours = nullptr, *leptonicas = nullptr;
    size_t oursSize = 0, leptonicasSize = 0;
    ASSERT_EQ(pixWriteMem(&ours, &oursSize, grey.pix, IFF_PNG), 0);
    ASSERT_EQ(own(&leptonicas, &leptonicasSize, grey.pix, IFF_PNG), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(ours), oursSize),
              std::string(reinterpret_cast<char*>(leptonicas), leptonicasSize));
    std::free(ours);
    std::free(leptonicas);
}

}  // namespace
}  // namespace BrickMorphologyTesting
