// The barcode decoder on symbols drawn with zint at about 300 dpi: EAN-13 and QR codes with their
// texts, kinds and places, an area that holds one of two symbols, every image depth, and images
// that hold nothing to find.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <leptonica/allheaders.h>
#include <zint.h>

#include "../src/Barcodes.h"
#include "PObjTesting.h"

namespace BarcodesDecoderTesting {
namespace {

using PObjTesting::W;

struct CPage {
    Pix* pix = nullptr;
    CPage(int width, int height) : pix(pixCreate(width, height, 8))
    {
        pixSetAllArbitrary(pix, 255);
        pixSetResolution(pix, 300, 300);
    }
    explicit CPage(Pix* taken) : pix(taken) {}
    ~CPage() { pixDestroy(&pix); }
    CPage(const CPage&) = delete;
    CPage& operator=(const CPage&) = delete;
};

// Draws a symbol with zint at the place (scale 2: four pixels to a module) and answers the box of
// the drawn bitmap.
PObj::CRect DrawSymbol(Pix* page, int symbology, const std::string& data, int x, int y, float scale)
{
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = symbology;
    symbol->scale = scale;
    symbol->show_hrt = 0;
    const int error = ZBarcode_Encode_and_Buffer(symbol, reinterpret_cast<const unsigned char*>(data.data()),
                                                 static_cast<int>(data.size()), 0);
    EXPECT_LT(error, ZINT_ERROR) << symbol->errtxt;
    const int w = symbol->bitmap_width, h = symbol->bitmap_height;
    for (int row = 0; row < h; row++)
        for (int col = 0; col < w; col++) {
            const unsigned char* rgb = symbol->bitmap + 3 * (static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(col));
            if (rgb[0] < 128)
                pixSetPixel(page, static_cast<l_int32>(x + col), static_cast<l_int32>(y + row), 0);
        }
    ZBarcode_Delete(symbol);
    return PObj::CRect(x, y, x + w, y + h);
}

// Whether a found place lies on the drawn symbol; zbar places a QR code's corners on the outer
// edges of its corner modules, a pixel or two out.
bool Inside(const PObj::CRect& inner, const PObj::CRect& outer)
{
    const int slack = 3;
    return !inner.IsRectEmpty() && inner.left >= outer.left - slack && inner.top >= outer.top - slack &&
           inner.right <= outer.right + slack && inner.bottom <= outer.bottom + slack;
}

const char* const kQrPayload = "Pelmark \xE2\x80\x93 page 7: https://example.org/a?b=1";
const wchar_t* const kQrText = L"Pelmark \u2013 page 7: https://example.org/a?b=1";

class BarcodesDecoderTest : public ::testing::Test {
protected:
    // A page with an EAN-13 above and a QR code below.
    void SetUp() override
    {
        eanBox = DrawSymbol(page.pix, BARCODE_EANX, "590123412345", 150, 120, 2.0f);
        qrBox = DrawSymbol(page.pix, BARCODE_QRCODE, kQrPayload, 700, 700, 3.0f);
    }
    CPage page{1400, 1200};
    PObj::CRect eanBox, qrBox;
};

TEST_F(BarcodesDecoderTest, FindsEachSymbolWithItsTextKindAndPlaceAtEveryDepth)
{
    struct Case {
        int depth;
    };
    for (const Case& c : {Case{8}, Case{1}, Case{32}}) {
        CPage converted(c.depth == 8 ? pixClone(page.pix)
                        : c.depth == 1 ? pixConvertTo1(page.pix, 128)
                                       : pixConvertTo32(page.pix));
        ASSERT_NE(converted.pix, nullptr);
        std::vector<EngineImpl::CFoundBarcode> found = EngineImpl::DecodeBarcodes(converted.pix);
        ASSERT_EQ(found.size(), 2u) << "depth " << c.depth;
        // The zint check digit completes the twelve digits given.
        EXPECT_EQ(W(found[0].Text), L"5901234123457") << "depth " << c.depth;
        EXPECT_EQ(found[0].Type, Engine::SBT_EAN13);
        EXPECT_TRUE(Inside(found[0].Rect, eanBox));
        EXPECT_GT(found[0].Rect.Width(), eanBox.Width() / 2);
        EXPECT_EQ(W(found[1].Text), kQrText) << "depth " << c.depth;
        EXPECT_EQ(found[1].Type, Engine::SBT_QRCode);
        EXPECT_TRUE(Inside(found[1].Rect, qrBox));
        EXPECT_GT(found[1].Rect.Width(), qrBox.Width() / 2);
        EXPECT_GT(found[1].Rect.Height(), qrBox.Height() / 2);
    }
}

TEST_F(BarcodesDecoderTest, AnAreaLimitsTheSearchAndPlacesStayInPageCoordinates)
{
    // The area ends tight at the QR code's modules: the decoder's own margin keeps it readable.
    PObj::CRect area(qrBox.left - 2, qrBox.top - 2, page.pix->w, page.pix->h);
    std::vector<EngineImpl::CFoundBarcode> found = EngineImpl::DecodeBarcodes(page.pix, &area);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Type, Engine::SBT_QRCode);
    EXPECT_TRUE(Inside(found[0].Rect, qrBox));

    PObj::CRect top(0, 0, page.pix->w, eanBox.bottom + 20);
    found = EngineImpl::DecodeBarcodes(page.pix, &top);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Type, Engine::SBT_EAN13);
    EXPECT_TRUE(Inside(found[0].Rect, eanBox));

    // Areas partly or wholly outside the image, and an empty one.
    PObj::CRect beyond(-500, -500, page.pix->w + 500, page.pix->h + 500);
    EXPECT_EQ(EngineImpl::DecodeBarcodes(page.pix, &beyond).size(), 2u);
    PObj::CRect outside(page.pix->w + 10, 0, page.pix->w + 400, 400);
    EXPECT_TRUE(EngineImpl::DecodeBarcodes(page.pix, &outside).empty());
    PObj::CRect empty(100, 100, 100, 400);
    EXPECT_TRUE(EngineImpl::DecodeBarcodes(page.pix, &empty).empty());
}

TEST(BarcodesDecoderKindsTest, EanSymbolsKeepTheirThirteenDigitsAndOtherKindsAreNamed)
{
    struct Case {
        int symbology;
        const char* data;
        const wchar_t* text;
        Engine::TStdBarcodeType type;
    };
    const Case cases[] = {
        {BARCODE_EANX, "012345678905", L"0123456789050", Engine::SBT_EAN13},  // a UPC-A number
        {BARCODE_EANX, "978030640615", L"9780306406157", Engine::SBT_EAN13},  // an ISBN
        {BARCODE_EANX, "9638507", L"96385074", Engine::SBT_EAN8},
        {BARCODE_CODE128, "Pelm-128/x", L"Pelm-128/x", Engine::SBT_Code128},
        {BARCODE_CODE39, "PELM 39", L"PELM 39", Engine::SBT_Code39},
    };
    for (const Case& c : cases) {
        CPage page(1000, 500);
        PObj::CRect box = DrawSymbol(page.pix, c.symbology, c.data, 100, 100, 2.0f);
        std::vector<EngineImpl::CFoundBarcode> found = EngineImpl::DecodeBarcodes(page.pix);
        ASSERT_EQ(found.size(), 1u) << c.data;
        EXPECT_EQ(W(found[0].Text), c.text) << c.data;
        EXPECT_EQ(found[0].Type, c.type) << c.data;
        EXPECT_TRUE(Inside(found[0].Rect, box)) << c.data;
    }
}

// One symbol on a page of white paper much larger than it, wherever it stands: near a corner, at
// an edge, on pages of odd sizes, turned a quarter, small and with large modules. The decoder
// reads the ink with little paper around it; each symbol is still found, and only it.
TEST(BarcodesDecoderAloneTest, ASymbolAloneOnALargePageIsFoundWhereverItStands)
{
    struct Case {
        const char* name;
        int symbology;
        const char* data;
        const wchar_t* text;
        float scale;
        int width, height, x, y;
        bool turned;  // a quarter turn of the page: the bars run across it
    };
    const Case cases[] = {
        {"small EAN-8 near the top left", BARCODE_EANX, "9638507", L"96385074", 1.0f, 2480, 3508, 3, 5, false},
        {"small EAN-8 at the bottom right, odd size", BARCODE_EANX, "9638507", L"96385074", 1.0f, 2481, 3507, 2310, 3380, false},
        {"EAN-13 turned, odd width", BARCODE_EANX, "590123412345", L"5901234123457", 1.5f, 1701, 2338, 900, 1500, true},
        {"Code 128 at the right edge", BARCODE_CODE128, "Pelm-128/x", L"Pelm-128/x", 1.5f, 2480, 3508, 2042, 1001, false},
        {"QR code of large modules", BARCODE_QRCODE, "large modules", L"large modules", 8.0f, 2480, 3508, 1101, 1703, false},
        {"small QR code near the bottom", BARCODE_QRCODE, kQrPayload, kQrText, 1.5f, 2479, 3509, 37, 3390, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPage page(c.width, c.height);
        PObj::CRect box = DrawSymbol(page.pix, c.symbology, c.data, c.x, c.y, c.scale);
        ASSERT_LE(box.right, c.width);
        ASSERT_LE(box.bottom, c.height);
        if (c.turned) {
            Pix* turned = pixRotateOrth(page.pix, 1);
            pixDestroy(&page.pix);
            page.pix = turned;
            // A clockwise quarter: (x, y) goes to (h - 1 - y, x).
            box = PObj::CRect(c.height - box.bottom, box.left, c.height - box.top, box.right);
        }
        const std::vector<EngineImpl::CFoundBarcode> found = EngineImpl::DecodeBarcodes(page.pix);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(W(found[0].Text), c.text);
        EXPECT_TRUE(Inside(found[0].Rect, box));
    }
}

// Grain left in a photographed page's shadow after its light is evened: single dark pixels and
// clumps of two to four, about a hundred dark pixels in all, spread over the box from the corner
// (left, top) to (right, bottom) of the buffer.
void SprinkleSpecks(std::vector<unsigned char>& bytes, int w, int left, int top, int right, int bottom)
{
    unsigned seed = 12345;
    auto next = [&seed](int below) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<unsigned>(below));
    };
    for (int i = 0; i < 60; i++) {
        const int x = left + next(right - left - 2), y = top + next(bottom - top - 2);
        const int size = i < 43 ? 1 : 2;  // 43 alone, the rest in squares of four
        for (int dy = 0; dy < size; dy++)
            for (int dx = 0; dx < size; dx++)
                bytes[static_cast<size_t>(y + dy) * static_cast<size_t>(w) + static_cast<size_t>(x + dx)] = 0;
    }
}

// The part the decoder reads holds the ink and its margin, not the specks of grain around it: on
// a page whose text fills its top and a page that holds one small symbol in a corner, each with
// specks over the rest of the page. A symbol among specks is still found.
TEST(BarcodesDecoderInkTest, GrainSpecksApartFromTheInkDoNotWidenThePartRead)
{
    struct Case {
        const char* name;
        PObj::CRect ink;     // a block of dark lines (text) or the symbol drawn there
        PObj::CRect specks;  // where the grain lies
        bool symbol;
    };
    const int w = 2480 + 64, h = 3508 + 64;
    const Case cases[] = {
        {"text at the top, grain in the shadow below", PObj::CRect(232, 200, 2300, 1400), PObj::CRect(40, 1700, 2500, 3530), false},
        {"text at the top, grain at its right", PObj::CRect(232, 200, 1600, 1400), PObj::CRect(1800, 100, 2500, 3530), false},
        {"a small symbol at the bottom right, grain at the top left", PObj::CRect(2200, 3300, 0, 0), PObj::CRect(40, 40, 1200, 1500), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPage page(w, h);
        PObj::CRect ink = c.ink;
        if (c.symbol) {
            ink = DrawSymbol(page.pix, BARCODE_EANX, "9638507", c.ink.left, c.ink.top, 1.0f);
        } else {
            // Lines of letters: dark strokes 30 rows high every 50 rows, broken by word gaps.
            for (int y = ink.top; y + 30 <= ink.bottom; y += 50)
                for (int x = ink.left; x + 4 <= ink.right; x += 7)
                    if ((x / 7) % 9 != 0)
                        pixRasterop(page.pix, x, y, 4, 30, PIX_CLR, nullptr, 0, 0);
        }
        std::vector<unsigned char> bytes(static_cast<size_t>(w) * static_cast<size_t>(h));
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                l_uint32 value = 0;
                pixGetPixel(page.pix, x, y, &value);
                bytes[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = value < 128 ? 0 : 255;
            }
        SprinkleSpecks(bytes, w, c.specks.left, c.specks.top, c.specks.right, c.specks.bottom);
        const PObj::CRect part = EngineImpl::InkWithMargin(bytes.data(), w, h);
        // The ink, its margin of 32 and the rounding of the part's corner, no more.
        EXPECT_LE(part.left, ink.left);
        EXPECT_LE(part.top, ink.top);
        EXPECT_GE(part.right, ink.right);
        EXPECT_GE(part.bottom, ink.bottom);
        EXPECT_GE(part.left, ink.left - 36);
        EXPECT_GE(part.top, ink.top - 36);
        EXPECT_LE(part.right, ink.right + 33);
        EXPECT_LE(part.bottom, ink.bottom + 33);
        if (c.symbol) {
            for (size_t i = 0; i < bytes.size(); i++)
                if (bytes[i] == 0)
                    pixSetPixel(page.pix, static_cast<l_int32>(i % static_cast<size_t>(w)),
                                static_cast<l_int32>(i / static_cast<size_t>(w)), 0);
            const std::vector<EngineImpl::CFoundBarcode> found = EngineImpl::DecodeBarcodes(page.pix);
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(W(found[0].Text), L"96385074");
        }
    }
}

TEST(BarcodesDecoderEmptyTest, ImagesWithoutSymbolsGiveNothing)
{
    CPage blank(1200, 900);
    EXPECT_TRUE(EngineImpl::DecodeBarcodes(blank.pix).empty());
    CPage black(300, 200);
    pixSetAllArbitrary(black.pix, 0);
    EXPECT_TRUE(EngineImpl::DecodeBarcodes(black.pix).empty());
    for (int depth : {1, 8, 32}) {
        CPage tiny(pixCreate(1, 1, depth));
        EXPECT_TRUE(EngineImpl::DecodeBarcodes(tiny.pix).empty()) << depth;
        PObj::CRect area(0, 0, 1, 1);
        EXPECT_TRUE(EngineImpl::DecodeBarcodes(tiny.pix, &area).empty()) << depth;
    }
    EXPECT_TRUE(EngineImpl::DecodeBarcodes(nullptr).empty());
}

}  // namespace
}  // namespace BarcodesDecoderTesting
