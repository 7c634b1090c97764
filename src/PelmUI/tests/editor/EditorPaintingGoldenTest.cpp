// What the line painter and the hidden-item drawer paint, against checked-in pictures (DejaVu
// faces, the tests' fixed scale, a white background) within a small tolerance per pixel, and the
// geometry of the spelling wave. PELM_REWRITE_GOLDEN=1 rewrites the pictures instead of comparing.
#include <string>

#include "EditorGolden.h"
#include "EditorTesting.h"

using EditorTesting::CCanvas;
using EditorTesting::CompareWithGoldenPicture;

namespace EditorPaintingTesting {

bool IsRed(uint32_t rgb) { return ((rgb >> 16) & 0xFF) > 0xC0 && ((rgb >> 8) & 0xFF) < 0x60 && (rgb & 0xFF) < 0x60; }

class EditorPainting : public EditorTesting::EditorFixture {
protected:
    PObj::CRect Everything() const { return PObj::CRect(0, 0, 1 << 20, 1 << 20); }
    void English(int paragraph, int length)
    {
        PObj::CPtr<ICharParams> english = PObj::CreateObject<ICharParams>(L"Text::CharParams");
        english->SetLanguageName(L"English");
        english->SetLanguageId(0x0409);
        text->GetParagraph(paragraph)->ApplyParams(0, length, english, ICharParams::CP_LanguageId | ICharParams::CP_LanguageName, 0, 1);
    }
    void CheckAll()
    {
        system->RenderItemsNeedToRender();
        system->SetLanguageDatabase(EngineTesting::CreateLanguageDatabase());
        system->SetSpellSettings(settings);
        settings->SetShowCheckSpelling(true);
        while (system->IdleCheckSpelling()) {
        }
    }
};

}  // namespace EditorPaintingTesting

using namespace EditorPaintingTesting;

TEST_F(EditorPainting, SpellingWavesLieUnderTheWrongWordsOnly)
{
    Show({L"We recieve many letters", L"Nothing wrong here"});
    English(0, 23);
    English(1, 18);
    CheckAll();
    constexpr int W = 420, H = 80;
    CCanvas canvas(W, H);
    Root()->Draw(canvas.Context(), EDL_All, Everything());
    EXPECT_EQ("", CompareWithGoldenPicture(canvas, W, H, "spelling-wave"));
    // Red only under "recieve" (characters 3 to 9 of the first line).
    PObj::CPtr<TextRendering::IRenderedParagraphLine> line = P(0)->GetLine(0);
    const PObj::CRect word = system->ScaleSystem()->RenderToVisible(CEditorParagraph::RunRect(line, 3, 7));
    int inside = 0, outside = 0, top = H;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            if (IsRed(canvas.At(x, y))) {
                const bool under = x >= word.left - 1 && x <= word.right + 2;
                (under ? inside : outside)++;
                if (under)
                    top = std::min(top, y);
            }
    EXPECT_GT(inside, word.Width() / 2);
    EXPECT_EQ(0, outside);
    // The wave's top lies at least 3 pixels above the wave band's bottom (max(3, descent / 2)).
    PObj::CPtr<Image::IRegion> band = line->GetRegion(3, 7, TextRendering::IRenderedParagraphLine::RK_Wave);
    system->ScaleSystem()->RenderToVisible(band);
    TextRendering::CRenderedGlyphGroupHeight height;
    PObj::CPoint baseline;
    int direction = 0;
    line->GetCaretInfo(3, baseline, height, direction);
    const int s = std::max(3, system->ScaleSystem()->RenderToVisible(height.Descent()) / 2);
    EXPECT_NEAR(band->GetBoundingRect().bottom - s, top, 1);
    // Nothing of it while printing or with the setting off.
    settings->SetShowCheckSpelling(false);
    CCanvas off(W, H);
    Root()->Draw(off.Context(), EDL_Foreground, Everything());
    EXPECT_FALSE(off.HasInk(PObj::CRect(0, 0, W, H)));
}

TEST_F(EditorPainting, HiddenPicturesAndTitlesInTheirColours)
{
    Show({L"x"});
    constexpr int W = 320, H = 200;
    CCanvas canvas(W, H);
    CHiddenEditorItemDrawer drawer(system.get());
    const CScaleSystemX* scale = system->ScaleSystem();
    drawer.DrawPicture(canvas.Context(), PObj::CRect(scale->VisibleToRender(10), scale->VisibleToRender(10), scale->VisibleToRender(150),
                                                     scale->VisibleToRender(90)));
    drawer.DrawRunningTitle(canvas.Context(), PObj::CRect(scale->VisibleToRender(10), scale->VisibleToRender(110), scale->VisibleToRender(300),
                                                          scale->VisibleToRender(180)));
    EXPECT_EQ("", CompareWithGoldenPicture(canvas, W, H, "hidden-items"));
    // Fill and frame: picture (247, 241, 241) framed (208, 168, 168); title (241, 244, 241) framed (168, 188, 168).
    EXPECT_EQ(0xF7F1F1u, canvas.At(20, 20));
    EXPECT_EQ(0xD0A8A8u, canvas.At(11, 50));
    EXPECT_EQ(0xF1F4F1u, canvas.At(20, 120));
    EXPECT_EQ(0xA8BCA8u, canvas.At(11, 150));
}

TEST_F(EditorPainting, ControlCharactersLoneSurrogatesAndAVeryLongWordAreCheckedAndPainted)
{
    std::wstring odd = L"ab\x0001cd ef";
    odd += static_cast<wchar_t>(0xD800);
    odd += L"gh recieve ";
    odd += std::wstring(10000, L'w');
    Show({odd});
    English(0, static_cast<int>(odd.size()));
    CheckAll();
    EXPECT_FALSE(system->IdleCheckSpelling());
    CCanvas canvas(600, 400);
    Root()->Draw(canvas.Context(), EDL_All, Everything());
    int bad = 0;
    const CParagraphWordSet& words = P(0)->ParagraphWordSet();
    for (int i = 0; i < words.Count(); i++)
        bad += CInlineSpellingChecker::IsWordSpelledAsBad(words.GetWord(i)) ? 1 : 0;
    EXPECT_GE(bad, 1);
}
