// What the editor draws over pages the engine read (Tesseract, zbar), headless: the spelling waves
// under misspelt words together with the words' descenders, and a barcode block with its text.
#include <gtest/gtest.h>

#include <string>

#include "EditorGolden.h"
#include "EditorTesting.h"
#include "PelmUI/Editor/EditorBlocks.h"
#include "TitledPageReading.h"

namespace {

using EditorTesting::CCanvas;

// The page image at 150 dpi: half its pixels.
constexpr int HalfScale = 15000;

template <class T>
void Collect(CEditorItem* item, std::vector<T*>& found)
{
    if (auto* match = dynamic_cast<T*>(item))
        found.push_back(match);
    for (CEditorItem* child = item->First(); child; child = child->Next())
        Collect(child, found);
}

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

}  // namespace

// The block's clip holds its lines whole: the waves under both misspelt words and the descender of
// the "p" below them are drawn.
TEST(EditorReadPageDrawing, MisspeltWordsAreWavedAndTheirLineKeepsItsDescenders)
{
    PageGenerator::CPage sheet;
    sheet.Height = 800;
    PageGenerator::CText line;
    line.Left = 100, line.Top = 200, line.Width = 1040;
    line.Text = "We recieve mail, we recieve parcels.";
    sheet.Texts = {line};
    auto read = EditorPageTesting::ReadSheet(sheet);
    ASSERT_NE(nullptr, read);
    EditorTesting::CShownPage shown = EditorTesting::ShowRead(read->Page(), 2);
    CRenderSystemX* system = shown.System.get();
    system->ScaleSystem()->SetScale(HalfScale);
    system->SetLanguageDatabase(EngineTesting::CreateLanguageDatabase());
    system->SetSpellSettings(shown.Settings);
    shown.Settings->SetShowCheckSpelling(true);
    while (system->IdleCheckSpelling()) {
    }
    std::vector<CEditorParagraph*> paragraphs;
    Collect(system->Tree(), paragraphs);
    CEditorParagraph* paragraph = nullptr;
    for (CEditorParagraph* p : paragraphs)
        if (EditorTesting::Wide(p->Paragraph()->GetText()).find(L"recieve") != std::wstring::npos)
            paragraph = p;
    ASSERT_NE(nullptr, paragraph) << "the engine did not read the misspelt words";
    const std::wstring text = EditorTesting::Wide(paragraph->Paragraph()->GetText());
    ASSERT_EQ(1, paragraph->GetLinesCount()) << "the line is wrapped";
    PObj::CPtr<TextRendering::IRenderedParagraphLine> rendered = paragraph->GetLine(0);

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
