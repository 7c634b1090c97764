// What the line painter and the hidden-item drawer paint, against checked-in pictures (DejaVu
// faces, the tests' fixed scale, a white background) within a small tolerance per pixel, and the
// geometry of the spelling wave. PELM_REWRITE_GOLDEN=1 rewrites the pictures instead of comparing.
#include <string>
#include <vector>

#include "EditorGolden.h"
#include "EditorTesting.h"
#include "EditorTreeWalk.h"
#include "PelmUI/Editor/EditorBlocks.h"

using EditorTesting::CCanvas;
using EditorTesting::CompareWithGoldenPicture;

namespace EditorPaintingTesting {

// Takes 0xRRGGBB. Red must exceed 192 while green and blue stay below 96, so a pale blend such as
// (255, 128, 128) at a stroke's edge is not counted.
bool IsRed(uint32_t rgb) { return ((rgb >> 16) & 0xFF) > 0xC0 && ((rgb >> 8) & 0xFF) < 0x60 && (rgb & 0xFF) < 0x60; }

class EditorPainting : public EditorTesting::EditorFixture {
protected:
    // A square of 1048576 units a side, far larger than the canvases here, so the drawing calls
    // that take it leave nothing out for lying outside the area.
    PObj::CRect Everything() const { return PObj::CRect(0, 0, 1 << 20, 1 << 20); }
    // Gives the first length characters of a paragraph a language. Call it before CheckAll, which
    // runs the spelling check to its end.
    void English(int paragraph, int length)
    {
        PObj::CPtr<ICharParams> english = PObj::CreateObject<ICharParams>(L"Text::CharParams");
        english->SetLanguageName(L"English");
        english->SetLanguageId(0x0409);
        // The fourth argument selects the character properties to apply and the fifth the font
        // properties. Here the language id and name go in together and the font is left alone.
        text->GetParagraph(paragraph)->ApplyParams(0, length, english, ICharParams::CP_LanguageId | ICharParams::CP_LanguageName, 0, 1);
    }
    // Lays out the changed items, supplies the dictionaries and settings, switches the check on,
    // then repeats the idle step until it reports nothing left to do. Text and languages must be
    // in place by then, since the tests look at the results straight afterwards.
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
    // 23 and 18 are the full lengths of the two lines, so the correctly spelled words are checked
    // as well and would show up as stray waves.
    English(0, 23);
    English(1, 18);
    CheckAll();
    constexpr int W = 420, H = 80;
    CCanvas canvas(W, H);
    Root()->Draw(canvas.Context(), EDL_All, Everything());
    EXPECT_EQ("", CompareWithGoldenPicture(canvas, W, H, "spelling-wave"));
    // Red only under "recieve" (characters 3 to 9 of the first line).
    PObj::CPtr<TextRendering::IRenderedParagraphLine> line = P(0)->GetLine(0);
    // RunRect takes a start and a length, so 3 and 7 cover characters 3 to 9. Its result is in
    // render units and must become pixels before it is compared with canvas positions.
    const PObj::CRect word = system->ScaleSystem()->RenderToVisible(CEditorParagraph::RunRect(line, 3, 7));
    // top starts at the canvas height, so the first red pixel under the word replaces it.
    int inside = 0, outside = 0, top = H;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            if (IsRed(canvas.At(x, y))) {
                // Only the column decides, with one pixel of slack on the left and two on the
                // right. Red at any height within those columns counts as belonging to the word.
                const bool under = x >= word.left - 1 && x <= word.right + 2;
                (under ? inside : outside)++;
                if (under)
                    top = std::min(top, y);
            }
    EXPECT_GT(inside, word.Width() / 2);
    EXPECT_EQ(0, outside);
    // The wave's top lies at least 3 pixels above the wave band's bottom (max(3, descent / 2)).
    PObj::CPtr<Image::IRegion> band = line->GetRegion(3, 7, TextRendering::IRenderedParagraphLine::RK_Wave);
    // Converts the region in place: the bounding rectangle read below is in pixels.
    system->ScaleSystem()->RenderToVisible(band);
    TextRendering::CRenderedGlyphGroupHeight height;
    PObj::CPoint baseline;
    int direction = 0;
    line->GetCaretInfo(3, baseline, height, direction);
    // Half the descent in whole pixels, but never under 3: a descent of 10 gives 5, a descent of 4
    // gives 3.
    const int s = std::max(3, system->ScaleSystem()->RenderToVisible(height.Descent()) / 2);
    EXPECT_NEAR(band->GetBoundingRect().bottom - s, top, 1);
    // Nothing of it while printing or with the setting off.
    settings->SetShowCheckSpelling(false);
    CCanvas off(W, H);
    // Draws the foreground layer alone, which leaves the characters out, so a single inked pixel
    // would be a leftover wave. Nothing is laid out or checked again after the setting changes, so
    // the setting has to take effect at drawing time.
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
    // The drawer works in render units, so the pixel positions are converted first. That lets the
    // samples below use plain pixels.
    drawer.DrawPicture(canvas.Context(), PObj::CRect(scale->VisibleToRender(10), scale->VisibleToRender(10), scale->VisibleToRender(150),
                                                     scale->VisibleToRender(90)));
    drawer.DrawRunningTitle(canvas.Context(), PObj::CRect(scale->VisibleToRender(10), scale->VisibleToRender(110), scale->VisibleToRender(300),
                                                          scale->VisibleToRender(180)));
    EXPECT_EQ("", CompareWithGoldenPicture(canvas, W, H, "hidden-items"));
    // Fill and frame: picture (247, 241, 241) framed (208, 168, 168); title (241, 244, 241) framed (168, 188, 168).
    EXPECT_EQ(0xF7F1F1u, canvas.At(20, 20));
    // One pixel inside the left edge at 10, where the frame runs. The fill samples sit ten pixels
    // in from the corner, clear of it.
    EXPECT_EQ(0xD0A8A8u, canvas.At(11, 50));
    EXPECT_EQ(0xF1F4F1u, canvas.At(20, 120));
    EXPECT_EQ(0xA8BCA8u, canvas.At(11, 150));
}

TEST_F(EditorPainting, ControlCharactersLoneSurrogatesAndAVeryLongWordAreCheckedAndPainted)
{
    std::wstring odd = L"ab\x0001cd ef";
    // A high surrogate with no low one after it, since the next character is "g".
    odd += static_cast<wchar_t>(0xD800);
    odd += L"gh recieve ";
    // Ten thousand letters without a space, so the line has no word boundary to break at.
    odd += std::wstring(10000, L'w');
    Show({odd});
    English(0, static_cast<int>(odd.size()));
    CheckAll();
    // CheckAll stopped at the first false. Another call must also return false, which shows that
    // the check has settled and does not start over.
    EXPECT_FALSE(system->IdleCheckSpelling());
    CCanvas canvas(600, 400);
    // The picture is not inspected; the drawing only has to run to its end.
    Root()->Draw(canvas.Context(), EDL_All, Everything());
    int bad = 0;
    const CParagraphWordSet& words = P(0)->ParagraphWordSet();
    for (int i = 0; i < words.Count(); i++)
        bad += CInlineSpellingChecker::IsWordSpelledAsBad(words.GetWord(i)) ? 1 : 0;
    // A lower bound, because "recieve" must be found while the verdict on the other odd words is
    // left open.
    EXPECT_GE(bad, 1);
}

namespace EditorPaintingTesting {

// The pixels of the rectangle whose colour lies within 24 of the colour (0xRRGGBB) in every channel.
int CountNear(const CCanvas& canvas, const PObj::CRect& r, uint32_t rgb)
{
    int count = 0;
    // Negative left and top edges are clamped to zero; right and bottom are exclusive and taken as
    // given.
    for (int y = std::max(0, int(r.top)); y < r.bottom; y++)
        for (int x = std::max(0, int(r.left)); x < r.right; x++) {
            const uint32_t p = canvas.At(x, y);
            bool near = true;
            // The channels are compared as signed ints, since an unsigned difference would wrap
            // below zero. Against 0xFF, a channel of 0xF0 is 15 away and passes, while 0xE0 is 31
            // away and fails.
            for (int shift : {0, 8, 16})
                near = near && std::abs(int((p >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) <= 24;
            count += near ? 1 : 0;
        }
    return count;
}

// A Windows colour (0x00BBGGRR) as 0xRRGGBB.
uint32_t RGBOf(uint32_t colorref) { return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF); }

}  // namespace EditorPaintingTesting

// A run whose background colour differs from its paragraph's is painted under its characters; a run
// in the paragraph's own colour, and characters without a colour, are not.
TEST_F(EditorPainting, SymbolBackgroundsOnlyWhereTheRunsColourDiffersFromTheParagraphs)
{
    Show({L"plain marked plain", L"same colour as its paragraph"});
    PObj::CPtr<ICharParams> yellow = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    // Yellow in 0x00BBGGRR order. The canvas reports 0xRRGGBB, so the counts below look for
    // 0xFFFF00.
    yellow->GetFontFormatting()->SetBackgroundColor(0x00FFFF);
    text->GetParagraph(0)->ApplyParams(6, 6, yellow, 0, IFontFormatting::F_Background, 1);
    PObj::CPtr<IParagraphParams> grey = PObj::CreateObject<IParagraphParams>(L"Text::ParagraphParams");
    grey->SetBackground(0xE0E0E0);
    // The mask limits the copy to the background, so the paragraph keeps its other properties.
    text->GetParagraph(1)->GetParagraphParams()->CopyFrom(grey, IParagraphParams::PP_Background);
    PObj::CPtr<ICharParams> same = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    same->GetFontFormatting()->SetBackgroundColor(0xE0E0E0);
    text->GetParagraph(1)->ApplyParams(0, 4, same, 0, IFontFormatting::F_Background, 1);
    system->RenderItemsNeedToRender();
    constexpr int W = 420, H = 80;
    CCanvas canvas(W, H);
    Root()->Draw(canvas.Context(), EDL_All, Everything());
    // The second paragraph, with the run in its own colour, is checked by this picture alone; the
    // counts below concern the yellow run.
    EXPECT_EQ("", CompareWithGoldenPicture(canvas, W, H, "symbol-backgrounds"));
    const PObj::CRect marked = system->ScaleSystem()->RenderToVisible(CEditorParagraph::RunRect(P(0)->GetLine(0), 6, 6));
    const int yellowAll = CountNear(canvas, PObj::CRect(0, 0, W, H), 0xFFFF00);
    // A third is enough because the glyphs cover part of the background.
    EXPECT_GT(CountNear(canvas, marked, 0xFFFF00), marked.Width() * marked.Height() / 3);
    EXPECT_EQ(yellowAll, CountNear(canvas, marked, 0xFFFF00)) << "yellow only under the marked run";
}

// Uncertain characters get the settings' uncertain colour on screen with the setting on, a single
// one at the line's end too; neither while printing nor with the setting off.
TEST_F(EditorPainting, UncertainMarksOnlyOnScreenWithTheSettingOn)
{
    Show({L"an uncertain letter x"});
    PObj::CPtr<ICharParams> uncertain = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    uncertain->ChangeFlags(ICharParams::CP_Uncertain, ICharParams::CP_Uncertain);
    // "uncertain" starts at 3 and has 9 letters; the closing "x" is character 20, the last of the
    // line.
    text->GetParagraph(0)->ApplyParams(3, 9, uncertain, ICharParams::CP_Uncertain, 0, 1);
    text->GetParagraph(0)->ApplyParams(20, 1, uncertain, ICharParams::CP_Uncertain, 0, 1);
    system->RenderItemsNeedToRender();
    const uint32_t colour = RGBOf(settings->GetUncertainColor());
    // With white as the mark colour the empty background would be counted too, and the counts
    // below would mean nothing.
    ASSERT_NE(0xFFFFFFu, colour);
    constexpr int W = 420, H = 60;
    PObj::CPtr<TextRendering::IRenderedParagraphLine> line = P(0)->GetLine(0);
    const PObj::CRect word = system->ScaleSystem()->RenderToVisible(CEditorParagraph::RunRect(line, 3, 9));
    const PObj::CRect last = system->ScaleSystem()->RenderToVisible(CEditorParagraph::RunRect(line, 20, 1));
    // The printing case keeps the setting on, so that printing alone must account for the missing
    // marks.
    struct CCase {
        const char* what;
        bool show, printing;
        bool marked;
    } cases[] = {{"on screen", true, false, true}, {"setting off", false, false, false}, {"printing", true, true, false}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.what);
        settings->SetShowUncertainSymbols(c.show);
        system->SetPrinting(c.printing);
        CCanvas canvas(W, H);
        Root()->Draw(canvas.Context(), EDL_All, Everything());
        // Reset before the checks, because the unmarked cases leave the loop body early and the
        // flag would otherwise carry over.
        system->SetPrinting(false);
        const int all = CountNear(canvas, PObj::CRect(0, 0, W, H), colour);
        if (!c.marked) {
            EXPECT_EQ(0, all);
            continue;
        }
        EXPECT_EQ("", CompareWithGoldenPicture(canvas, W, H, "uncertain-marks"));
        EXPECT_GT(CountNear(canvas, word, colour), word.Width() * word.Height() / 3);
        EXPECT_GT(CountNear(canvas, last, colour), 0) << "the single character at the line's end";
        // The two runs do not overlap, so their sum equals the total only if no marked pixel lies
        // elsewhere.
        EXPECT_EQ(all, CountNear(canvas, word, colour) + CountNear(canvas, last, colour));
    }
}

// A hidden running title whose region is L-shaped, its centre outside it, is washed in its colours
// and gets no word at any size.
TEST_F(EditorPainting, AnLShapedHiddenRegionGetsNoWord)
{
    Show({L"x"});
    constexpr int W = 320, H = 200;
    CCanvas canvas(W, H);
    const CScaleSystemX* scale = system->ScaleSystem();
    auto render = [&](int l, int t, int r, int b) {
        return PObj::CRect(scale->VisibleToRender(l), scale->VisibleToRender(t), scale->VisibleToRender(r), scale->VisibleToRender(b));
    };
    PObj::CPtr<Image::IRegion> shape = PObj::CreateObject<Image::IRegion>(L"Image.Region");
    // A bar across the top and a leg down the left. Together they span (10, 10) to (300, 190),
    // whose centre (155, 100) lies right of the leg and below the bar.
    shape->SetRect(render(10, 10, 300, 60));
    shape->AddRect(render(10, 60, 60, 190));
    CHiddenEditorItemDrawer(system.get()).DrawRunningTitle(canvas.Context(), shape);
    EXPECT_EQ("", CompareWithGoldenPicture(canvas, W, H, "hidden-l-shape"));
    EXPECT_EQ(0xF1F4F1u, canvas.At(200, 35));
    EXPECT_EQ(0xF1F4F1u, canvas.At(35, 150));
    // Inside the bounding rectangle but outside the L, so it stays white unless the wash fills the
    // whole rectangle.
    EXPECT_EQ(0xFFFFFFu, canvas.At(200, 150));
    // Counts pixels with green below 160. The frame's green is 188 and the fill's 244, so neither
    // is counted and lettering darker than the frame would be.
    int dark = 0;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            dark += ((canvas.At(x, y) >> 8) & 0xFF) < 0xA0 ? 1 : 0;
    EXPECT_EQ(0, dark) << "no word";
}

class EditorPageMessages : public EditorTesting::PageFixture {};

// A text block the engine did not read shows "Area not recognized" in grey, centred in its area,
// where its border is not drawn (here while printing).
TEST_F(EditorPageMessages, AnUnreadBlockShowsAreaNotRecognizedGreyAndCentred)
{
    // The area's centre is (40 + 1000) / 2 = 520 by (40 + 160) / 2 = 100, the point the message is
    // measured against below.
    EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Text, PObj::CRect(40, 40, 1000, 160));
    ShowPage(2, EVF_Default);
    std::vector<CEditorTextOrBarcodeBlock*> blocks;
    EditorTesting::Collect(system->Tree(), blocks);
    // Stops the test here if the count is wrong, since the next line reads the first element.
    ASSERT_EQ(1u, blocks.size());
    EXPECT_FALSE(blocks[0]->IsRecognized());
    constexpr int W = 1040, H = 200;
    CCanvas canvas(W, H);
    // The extent below takes in every pixel that is not white. A drawn border would stretch it to
    // the whole area and make it look centred whatever the message did.
    system->SetPrinting(true);
    system->Tree()->Draw(canvas.Context(), EDL_All, PObj::CRect(0, 0, 1 << 20, 1 << 20));
    system->SetPrinting(false);
    EXPECT_EQ("", CompareWithGoldenPicture(canvas, W, H, "area-not-recognized"));
    // The extent starts inside out, so with nothing drawn x0 stays 1040 and x1 stays 0, and the
    // assertion after the loop fails.
    int x0 = W, x1 = 0, y0 = H, y1 = 0, black = 0;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            const uint32_t p = canvas.At(x, y);
            if (p == 0xFFFFFF)
                continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            // Blue alone is enough to tell grey from black, because a grey has equal channels.
            black += (p & 0xFF) < 0x40 ? 1 : 0;
        }
    ASSERT_LT(x0, x1) << "a message is drawn";
    // Dividing by 2.0 keeps the half pixel. The slack of 3 allows for letter shapes whose ink is
    // not symmetrical about the centre.
    EXPECT_NEAR((x0 + x1) / 2.0, 520, 3);
    EXPECT_NEAR((y0 + y1) / 2.0, 100, 3);
    EXPECT_EQ(0, black) << "grey, not black";
}
