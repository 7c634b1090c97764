// What the editor draws over pages the engine read (Tesseract, zbar), headless: the spelling waves
// under misspelt words together with the words' descenders, a barcode block with its text, and
// hidden running titles on screen and in print.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "EditorGolden.h"
#include "EditorTesting.h"
#include "EditorTreeWalk.h"
#include "PelmUI/Editor/EditorBlocks.h"
#include "ProsePages.h"
#include "TitledPageReading.h"

namespace {

using EditorTesting::CCanvas;
using EditorTesting::Collect;

// The page image at 150 dpi: half its pixels.
constexpr int HalfScale = 15000;

// The pixels of the rectangle that the test accepts.
int Count(const CCanvas& canvas, const PObj::CRect& r, bool (*accept)(uint32_t))
{
    int count = 0;
    for (int y = r.top; y < r.bottom; y++)
        for (int x = r.left; x < r.right; x++)
            count += accept(canvas.At(x, y)) ? 1 : 0;
    return count;
}

bool IsRed(uint32_t rgb) { return ((rgb >> 16) & 0xFF) > 0xC0 && ((rgb >> 8) & 0xFF) < 0x60 && (rgb & 0xFF) < 0x60; }
bool IsDark(uint32_t rgb) { return ((rgb >> 16) & 0xFF) < 0x80 && ((rgb >> 8) & 0xFF) < 0x80 && (rgb & 0xFF) < 0x80; }

// A sheet of one line of text in the given face, wrapped to the given width, read by the engine
// and shown by the editor at half scale (Read is null when the engine read nothing).
struct CShownLine {
    std::unique_ptr<EditorPageTesting::CSheetRead> Read;
    EditorTesting::CShownPage Shown;
};

CShownLine ShowLine(const char* text, int width, const char* font = "DejaVu Serif")
{
    PageGenerator::CPage sheet;
    sheet.Height = 800;
    PageGenerator::CText line;
    line.Left = 100, line.Top = 200, line.Width = width;
    line.Text = text;
    line.Font = font;
    sheet.Texts = {line};
    CShownLine shown;
    shown.Read = EditorPageTesting::ReadSheet(sheet);
    if (shown.Read == nullptr)
        return shown;
    shown.Shown = EditorTesting::ShowRead(shown.Read->Page(), 2);
    shown.Shown.System->ScaleSystem()->SetScale(HalfScale);
    return shown;
}

// The shown paragraph whose text holds the word (the last such; null if none).
CEditorParagraph* ParagraphWith(CRenderSystemX* system, const wchar_t* word)
{
    std::vector<CEditorParagraph*> paragraphs;
    Collect(system->Tree(), paragraphs);
    CEditorParagraph* found = nullptr;
    for (CEditorParagraph* p : paragraphs)
        if (EditorTesting::Wide(p->Paragraph()->GetText()).find(word) != std::wstring::npos)
            found = p;
    return found;
}

}  // namespace

// The block's clip holds its lines whole: the waves under both misspelt words and the descender of
// the "p" below them are drawn.
TEST(EditorReadPageDrawing, MisspeltWordsAreWavedAndTheirLineKeepsItsDescenders)
{
    CShownLine shown = ShowLine("We recieve parcels, we recieve mail.", 1040);
    ASSERT_NE(nullptr, shown.Read);
    CRenderSystemX* system = shown.Shown.System.get();
    system->SetLanguageDatabase(EngineTesting::CreateLanguageDatabase());
    system->SetSpellSettings(shown.Shown.Settings);
    shown.Shown.Settings->SetShowCheckSpelling(true);
    while (system->IdleCheckSpelling()) {
    }
    CEditorParagraph* paragraph = ParagraphWith(system, L"recieve");
    ASSERT_NE(nullptr, paragraph) << "the engine did not read the misspelt words";
    const std::wstring text = EditorTesting::Wide(paragraph->Paragraph()->GetText());
    // The page's face sets the words a hair wider than their ink, which is the block's width: the
    // line is set a little smaller rather than wrapped; the misspelt words and the "p" stand on it.
    ASSERT_EQ(1, paragraph->GetLinesCount()) << "the line is wrapped";
    PObj::CPtr<TextRendering::IRenderedParagraphLine> rendered = paragraph->GetLine(0);
    ASSERT_GT(rendered->GetFirst() + rendered->GetCount(), static_cast<int>(text.find(L"parcels")) + 7) << "the line is wrapped early";

    CCanvas canvas(620, 400);
    system->Tree()->Draw(canvas.Context(), EDL_All, PObj::CRect(0, 0, 1 << 20, 1 << 20));
    const PObj::CRect shownLine = system->ScaleSystem()->RenderToVisible(rendered->GetRect());
    PObj::CPoint baseline;
    TextRendering::CRenderedGlyphGroupHeight height;
    int direction = 0;
    rendered->GetCaretInfo(0, baseline, height, direction);
    const int base = system->ScaleSystem()->RenderToVisible(baseline).y;
    // Below the baseline of each word: the wave under the misspelt ones, nothing red elsewhere.
    auto under = [&](size_t at, size_t length) {
        PObj::CRect r = system->ScaleSystem()->RenderToVisible(CEditorParagraph::RunRect(rendered, int(at), int(length)));
        return PObj::CRect(r.left - 1, base, r.right + 2, shownLine.bottom + 1);  // a zigzag's last step may pass the end
    };
    const size_t first = text.find(L"recieve"), second = text.find(L"recieve", first + 1), parcels = text.find(L"parcels");
    ASSERT_NE(std::wstring::npos, second);
    EXPECT_GT(Count(canvas, under(first, 7), IsRed), 10);
    EXPECT_GT(Count(canvas, under(second, 7), IsRed), 10);
    EXPECT_EQ(Count(canvas, PObj::CRect(0, 0, 620, 400), IsRed),
              Count(canvas, under(first, 7), IsRed) + Count(canvas, under(second, 7), IsRed));
    ASSERT_NE(std::wstring::npos, parcels);
    const PObj::CRect descender = under(parcels, 1);
    EXPECT_GT(Count(canvas, PObj::CRect(descender.left, base + 2, descender.right, descender.bottom), IsDark), 4)
        << "the descender of the p";
    system->Delete();
}

// A block is as wide as its lines' ink, which the editor's face sets a hair wider: in the page view
// every word of the block is still drawn inside it (none wraps onto a line below the block, which
// the block's clip would hide), and no line passes its right edge.
TEST(EditorReadPageDrawing, ABlockAsWideAsItsInkShowsEveryWord)
{
    struct CCase {
        const char* Text;
        const char* Font;
        int Width;  // page pixels the text is wrapped to
    };
    const CCase cases[] = {
        {"We recieve mail, we recieve parcels.", "DejaVu Serif", 1040},
        {"Letters come by post, parcels by van.", "DejaVu Sans", 1040},
        {"Ships bring grain from the south and timber from the north to every port of the coast.", "DejaVu Serif", 900},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.Text);
        CShownLine shown = ShowLine(c.Text, c.Width, c.Font);
        ASSERT_NE(nullptr, shown.Read);
        CRenderSystemX* system = shown.Shown.System.get();
        std::vector<CEditorTextOrBarcodeBlock*> blocks;
        Collect(system->Tree(), blocks);
        CEditorParagraph* paragraph = ParagraphWith(system, L"parcels");
        if (paragraph == nullptr)
            paragraph = ParagraphWith(system, L"coast");
        ASSERT_NE(nullptr, paragraph) << "the engine did not read the text";
        CEditorTextOrBarcodeBlock* block = nullptr;
        for (CEditorTextOrBarcodeBlock* b : blocks)
            if (b->GetRenderedRect().PtInRect(paragraph->GetLine(0)->GetRect().TopLeft()))
                block = b;
        ASSERT_NE(nullptr, block);
        const PObj::CRect area = block->GetRenderedRect();
        for (int i = 0; i < paragraph->GetLinesCount(); i++) {
            const PObj::CRect r = paragraph->GetLine(i)->GetRect();
            EXPECT_LE(r.bottom, area.bottom) << "line " << i << " stands below its block";
            EXPECT_LE(r.right, area.right) << "line " << i << " passes the block's right edge";
        }

        CCanvas canvas(620, 400);
        system->Tree()->Draw(canvas.Context(), EDL_All, PObj::CRect(0, 0, 1 << 20, 1 << 20));
        // The ink of the paragraph's last word, where its line stands.
        const std::wstring text = EditorTesting::Wide(paragraph->Paragraph()->GetText());
        const size_t end = text.find_last_not_of(L" .\n\r\u2029") + 1, start = text.find_last_of(L' ', end - 1) + 1;
        PObj::CPtr<TextRendering::IRenderedParagraphLine> last = paragraph->GetLine(paragraph->GetLinesCount() - 1);
        const PObj::CRect word = system->ScaleSystem()->RenderToVisible(
            CEditorParagraph::RunRect(last, int(start), int(end - start)));
        EXPECT_GT(Count(canvas, word, IsDark), 20) << "the last word is not drawn";
        system->Delete();
    }
}

// A barcode read by zbar is a block of its own: shown with its decoded text, recognised, and never
// hidden (the hidden-text attribute is a text block's only).
TEST(EditorReadPageDrawing, ABarcodeBlockShowsItsTextAndIsNeverHidden)
{
    const std::string digits = "400638133393";
    PageGenerator::CPage sheet;
    sheet.Height = 700;
    sheet.Barcodes.push_back(PageGenerator::CBarcode{PageGenerator::BK_Ean13, digits, 120, 200, 4});
    auto read = EditorPageTesting::ReadSheet(sheet, true);
    ASSERT_NE(nullptr, read);
    EditorTesting::CShownPage shown = EditorTesting::ShowRead(read->Page(), 2);
    CRenderSystemX* system = shown.System.get();
    system->ScaleSystem()->SetScale(HalfScale);
    std::vector<CEditorTextOrBarcodeBlock*> blocks;
    Collect(system->Tree(), blocks);
    CEditorTextOrBarcodeBlock* barcode = nullptr;
    for (CEditorTextOrBarcodeBlock* block : blocks)
        if (block->Block()->GetBlock()->GetType() == TextRendering::IBlock::BT_Barcode)
            barcode = block;
    ASSERT_NE(nullptr, barcode) << "zbar found no barcode";
    EXPECT_TRUE(barcode->IsRecognized());
    EXPECT_FALSE(barcode->IsHidden());
    std::vector<CEditorParagraph*> paragraphs;
    Collect(barcode, paragraphs);
    ASSERT_EQ(1u, paragraphs.size());
    const std::wstring text = EditorTesting::Wide(paragraphs[0]->Paragraph()->GetText());
    EXPECT_EQ(0u, text.find(std::wstring(digits.begin(), digits.end()))) << "the EAN-13 digits and their check digit";

    PObj::CRect area = system->ScaleSystem()->RenderToVisible(barcode->GetRenderedRect());
    area.InflateRect(8, 8);
    CCanvas canvas(area.Width(), area.Height());
    CGContextTranslateCTM(canvas.Context(), -area.left, -area.top);
    system->Tree()->Draw(canvas.Context(), EDL_All, PObj::CRect(0, 0, 1 << 20, 1 << 20));
    EXPECT_EQ("", EditorTesting::CompareWithGoldenPicture(canvas, area.Width(), area.Height(), "barcode-block"));
    EXPECT_GT(Count(canvas, PObj::CRect(0, 0, area.Width(), area.Height()), IsDark), 20) << "its text is drawn";

    ::IBlock* block = system->GetBlockById(barcode->Block()->GetBlock()->GetId());
    ASSERT_NE(nullptr, block);
    PObj::CheckCast<IBinaryAttributes>(block)->ChangeAttributes(0, 16);
    EXPECT_FALSE(barcode->IsHidden());
    PObj::CheckCast<IBinaryAttributes>(block)->ChangeAttributes(16, 0);
    system->Delete();
}

// Running titles the settings hide are washed in the title colours with their word on screen, and
// not drawn at all while printing.
TEST(EditorReadPageDrawing, HiddenRunningTitlesAreWashedOnScreenAndNotPrinted)
{
    auto read = EditorPageTesting::ReadTitledPage();
    ASSERT_NE(nullptr, read);
    EditorTesting::CShownPage shown = EditorTesting::ShowRead(read->Page(), 2);
    CRenderSystemX* system = shown.System.get();
    system->ScaleSystem()->SetScale(HalfScale);
    shown.Settings->SetFlags(EVF_HideRunningTitles, true);
    system->NotifyEditorViewSettingsChanged(EVF_HideRunningTitles);
    system->RenderItemsNeedToRender();
    // The header's area on the page image at half its pixels, a margin around it.
    const PObj::CRect header = read->Header();
    const PObj::CRect area(header.left / 2 - 10, header.top / 2 - 10, header.right / 2 + 10, header.bottom / 2 + 10);
    auto drawn = [&](bool printing) {
        auto canvas = std::make_unique<CCanvas>(area.Width(), area.Height());
        CGContextTranslateCTM(canvas->Context(), -area.left, -area.top);
        system->SetPrinting(printing);
        system->Tree()->Draw(canvas->Context(), EDL_All, PObj::CRect(0, 0, 1 << 20, 1 << 20));
        system->SetPrinting(false);
        return canvas;
    };
    auto wash = [](uint32_t rgb) { return rgb == 0xF1F4F1; };
    const auto screen = drawn(false);
    EXPECT_GT(Count(*screen, PObj::CRect(0, 0, area.Width(), area.Height()), wash), area.Width() * area.Height() / 4) << "the title's wash";
    const auto printed = drawn(true);
    EXPECT_EQ(0, Count(*printed, PObj::CRect(0, 0, area.Width(), area.Height()), wash));
    EXPECT_EQ(0, Count(*printed, PObj::CRect(0, 0, area.Width(), area.Height()), IsDark)) << "no title, no word";
    system->Delete();
}

// A page as a magazine sets it (a heading across two columns, a paragraph across the page under
// them), read and its document structure found, in the flowing layout of the formatted formats: the
// editor draws its text in reading order, the heading, then each column in turn, then the paragraph
// under them (the columns were once laid one under the other at the whole width, and each clipped
// to the width between its neighbours: nothing at all).
TEST(EditorReadPageDrawing, AHeadedTwoColumnPageFlowsInReadingOrder)
{
    std::unique_ptr<EditorPageTesting::CSheetRead> read = EditorPageTesting::ReadSheet(PageGenerator::HeadedColumnsPage());
    ASSERT_NE(nullptr, read);
    CBatchPagesArray pages;
    pages.Add(PObj::CPtr<IBatchPage>(read->Page()));
    read->Batch()->GetProcessor()->SynthesizeDocument(pages, nullptr);
    EditorTesting::CShownPage shown = EditorTesting::ShowRead(read->Page(), EVM_PageStructure);
    CRenderSystemX* system = shown.System.get();
    shown.Settings->ApplyFlags(0x832C);  // the formatted formats' flow
    system->ScaleSystem()->SetScale(HalfScale);
    CCanvas canvas(620, 880);
    system->Tree()->Draw(canvas.Context(), EDL_All, PObj::CRect(0, 0, 1 << 20, 1 << 20));
    EXPECT_GT(Count(canvas, PObj::CRect(0, 0, 620, 880), IsDark), 20000) << "the text is not drawn";
    // The paragraphs by the passages they start: heading, left column, right column, the one under.
    std::vector<CEditorParagraph*> paragraphs;
    Collect(system->Tree(), paragraphs);
    std::vector<size_t> at;
    for (const wchar_t* start : {L"Notes from a Journey", L"You will rejoice", L"He was, I take it", L"Alice was beginning", L"Most of the adventures"}) {
        size_t found = paragraphs.size();
        for (size_t p = 0; p < paragraphs.size() && found == paragraphs.size(); p++)
            if (EditorTesting::Wide(paragraphs[p]->Paragraph()->GetText()).rfind(start, 0) == 0)
                found = p;
        ASSERT_LT(found, paragraphs.size()) << std::wstring(start).size();
        at.push_back(found);
    }
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << at[0] << " " << at[1] << " " << at[2] << " " << at[3] << " " << at[4];
    system->Delete();
}
