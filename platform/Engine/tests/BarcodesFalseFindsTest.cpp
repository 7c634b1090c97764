// Barcodes and prose: pages of text with two-digit numbers, prices and dates hold no barcode for
// the decoder, quietly; real EAN-13, Code 128 and QR symbols on such pages are still found; and a
// page read with barcodes sought keeps its words and gets its symbols as barcode blocks.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <leptonica/allheaders.h>

#include "../src/Barcodes.h"
#include "Prose.h"
#include "ProsePages.h"
#include "ReadingTesting.h"

namespace {

using PageGenerator::CProsePage;
using ReadingTesting::CLocked;

// Pages of figures and prose, on white and on a grey background, and a few of each kind.
std::vector<CProsePage> ProseWithFigures()
{
    std::vector<CProsePage> pages = PageGenerator::ProsePageTable({PageGenerator::PK_Figures}, 3);
    for (CProsePage& page : PageGenerator::ProsePageTable(PageGenerator::ProseKinds(), 1))
        pages.push_back(page);
    return pages;
}

// Lines of large figures in several faces: the glyphs of digits set big are what two-digit
// add-on symbols were decoded from.
PageGenerator::CPage BigFigures()
{
    PageGenerator::CPage page;
    page.Height = 1200;
    const char* const faces[] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono", "DejaVu Sans Bold"};
    const char* const lines[] = {"88 40 87 12 33 90", "$40.87 $12.50 $99.99", "12/03/1851 01.07.1862", "11 111 1111 88888"};
    int top = 60;
    for (int i = 0; i < 8; i++) {
        PageGenerator::CText text;
        text.Left = 70;
        text.Top = top;
        text.Width = 1100;
        text.Font = faces[i % 4];
        text.Points = 14 + 4 * (i % 3);
        text.Text = lines[i % 4];
        page.Texts.push_back(text);
        top += 130;
    }
    return page;
}

// An A4 page of prose with runs of figures in a monospaced face: its glyphs once led the DataBar
// decoder into printing warnings on the terminal.
Pix* MonospacedFigures()
{
    PageGenerator::CPage page;
    page.Width = 2480;
    page.Height = 3508;
    for (int p = 0; p < 4; p++) {
        PageGenerator::CText text;
        text.Left = 150;
        text.Top = 150 + p * 1050;
        text.Width = 2180;
        text.Points = 14;
        text.Font = "DejaVu Sans Mono";
        text.Text = "88 40 87 12 33 90 11 77 00 $40.87 $12.50 1851 03/07/1862 " +
                    PageGenerator::ProsePassage(static_cast<size_t>(6 + p)) + " 88 40 87 41 14 44 111 1111";
        page.Texts.push_back(text);
    }
    Pix* pix = PageGenerator::Render(page);
    Pix* gray = pix ? pixConvertRGBToLuminance(pix) : nullptr;
    pixDestroy(&pix);
    return gray;
}

TEST(BarcodesFalseFinds, ProseFiguresAndPricesHoldNoBarcodeAndTheDecoderStaysQuiet)
{
    std::vector<CProsePage> pages = ProseWithFigures();
    for (CProsePage& page : pages) {
        Pix* pix = PageGenerator::RenderProsePage(page);
        ASSERT_NE(nullptr, pix) << page.Name;
        ::testing::internal::CaptureStderr();
        const std::vector<EngineImpl::CFoundBarcode> found = EngineImpl::DecodeBarcodes(pix);
        const std::string said = ::testing::internal::GetCapturedStderr();
        pixDestroy(&pix);
        EXPECT_TRUE(found.empty()) << page.Name;
        EXPECT_EQ("", said) << page.Name;
    }
    PageGenerator::CPage figures = BigFigures();
    Pix* pix = PageGenerator::Render(figures);
    ASSERT_NE(nullptr, pix);
    EXPECT_TRUE(EngineImpl::DecodeBarcodes(pix).empty());
    pixDestroy(&pix);
    pix = MonospacedFigures();
    ASSERT_NE(nullptr, pix);
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(EngineImpl::DecodeBarcodes(pix).empty());
    EXPECT_EQ("", ::testing::internal::GetCapturedStderr());
    pixDestroy(&pix);
}

// A page of prose with an EAN-13, a Code 128 and a QR symbol below it.
struct CSymbolsPage {
    std::string ean = "400638133393", code128 = "PLM-2026/0042", qr = "https://example.org/order?id=88";
    CProsePage prose = PageGenerator::ProsePageTable({PageGenerator::PK_Plain}, 1)[0];
    int symbolsTop = 0;
    Pix* Render(int module)
    {
        symbolsTop = prose.Layout.Height;
        prose.Layout.Height += 640;
        prose.Layout.Barcodes.push_back(PageGenerator::CBarcode{PageGenerator::BK_Ean13, ean, 80, symbolsTop + 20, module});
        prose.Layout.Barcodes.push_back(PageGenerator::CBarcode{PageGenerator::BK_QrCode, qr, 900, symbolsTop + 20, module + 2});
        Pix* pix = PageGenerator::Render(prose.Layout);
        if (pix && !PageGenerator::DrawCode128(pix, code128, 80, symbolsTop + 340, module))
            pixDestroy(&pix);
        return pix;
    }
};

TEST(BarcodesFalseFinds, RealSymbolsBesideProseAreStillFound)
{
    struct CCase {
        int module;
        PageGenerator::TProseKind spoiled;
    } cases[] = {{3, PageGenerator::PK_Plain}, {4, PageGenerator::PK_Plain}, {4, PageGenerator::PK_Grey},
                 {4, PageGenerator::PK_Noise}, {4, PageGenerator::PK_Jpeg40}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.module) + " " + PageGenerator::ProseKindName(c.spoiled));
        CSymbolsPage page;
        Pix* pix = page.Render(c.module);
        ASSERT_NE(nullptr, pix);
        if (c.spoiled != PageGenerator::PK_Plain) {
            Pix* spoiled = PageGenerator::Spoiled(pix, c.spoiled, 7);
            pixDestroy(&pix);
            pix = spoiled;
            ASSERT_NE(nullptr, pix);
        }
        std::map<int, std::string> found;
        for (const EngineImpl::CFoundBarcode& symbol : EngineImpl::DecodeBarcodes(pix)) {
            const PObj::CString text = symbol.Text.CreateString(PObj::CP_UTF8);
            found[symbol.Type] = std::string(text.Ptr(), static_cast<size_t>(text.Length()));
            EXPECT_GE(symbol.Rect.top, page.symbolsTop);
        }
        pixDestroy(&pix);
        EXPECT_EQ(3u, found.size());
        EXPECT_EQ(page.ean + PageGenerator::Ean13CheckDigit(page.ean), found[Engine::SBT_EAN13]);
        EXPECT_EQ(page.code128, found[Engine::SBT_Code128]);
        EXPECT_EQ(page.qr, found[Engine::SBT_QRCode]);
    }
}

class BarcodesOnReadPages : public ReadingTesting::CReadingFixture {};

// Read with barcodes sought: the symbols are barcode blocks of their own, no text block of the
// prose goes for them, and a page of figures gets none.
TEST_F(BarcodesOnReadPages, SymbolsAreBlocksAndTheProseAroundThemKeepsItsWords)
{
    batch->GetOptions()->OCROptions()->SetAttribute(Engine::OOA_SeekBarcodes, true);
    CSymbolsPage symbols;
    Pix* pix = symbols.Render(4);
    ASSERT_NE(nullptr, pix);
    CBatchPagesArray pages;
    pages.Add(AddImage(pix, "symbols"));
    pixDestroy(&pix);
    CProsePage figures = PageGenerator::ProsePageTable({PageGenerator::PK_Figures}, 2)[1];
    pix = PageGenerator::RenderProsePage(figures);
    ASSERT_NE(nullptr, pix);
    pages.Add(AddImage(pix, "figures"));
    pixDestroy(&pix);
    ASSERT_EQ(static_cast<uint32_t>(Engine::PPR_DocumentSynthesysNeeded), Recognize(pages));

    struct CExpected {
        const CProsePage* prose;
        size_t barcodes;
    } expected[] = {{&symbols.prose, 3}, {&figures, 0}};
    for (int i = 0; i < pages.Size(); i++) {
        CLocked locked(batch, pages[i]);
        size_t barcodes = 0;
        for (IBlock* block : ReadingTesting::BlocksOf(pages[i], Engine::BS_All))
            barcodes += block->GetType() == Engine::BT_Barcode;
        EXPECT_EQ(expected[i].barcodes, barcodes) << i;
        const std::string text = ReadingTesting::PageText(pages[i]);
        EXPECT_GE(PageGenerator::WordAccuracy(PageGenerator::ProseWords(*expected[i].prose), PageGenerator::WordsOf(text)),
                  0.97)
            << text;
    }
}

}  // namespace
