// The highlight of a paragraph style on real rendered paragraphs: the region command, the painter
// and the page-elements drawer; and the speller-proofed mark in the idle spelling check.
#include "EditorTesting.h"
#include "PelmUI/Editor/EditorClip.h"
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/Tools/ParagraphStylePainter.h"

using EditorTesting::CCanvas;
using EditorTesting::RaisesInternalError;

namespace EditorStylesTesting {

// The tests style characters straight in the engine's text, render again, and then compare what
// the commands and painters report with rectangles measured on the rendered lines. ShowStyled has
// to come first, because Run and Visible read lines that exist only once the text is shown.
class EditorStyles : public EditorTesting::EditorFixture {
protected:
    // Paragraph 0: "Heading words here" with its first 7 characters in style 5; paragraph 1 all in
    // style 7.
    void ShowStyled()
    {
        Show({L"Heading words here", L"Body text of the page"});
        Style(0, 0, 7, 5);
        Style(1, 0, 21, 7);
        // Style changes the text after Show has already rendered it, so the items are rendered
        // again before a test measures runs on them.
        system->RenderItemsNeedToRender();
        settings->SetParagraphStyleHighlightColors(0x0000FF, 0xFF0000);  // COLORREF: red, blue
    }
    // The style id is a number here, while the commands and the highlight settings name the same
    // style as text: 5 here is L"5" there. The CP_Style mask limits the change to the style.
    void Style(int paragraph, int start, int count, int id) const
    {
        PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
        params->SetStyleId(id);
        text->GetParagraph(paragraph)->ApplyParams(start, count, params, ICharParams::CP_Style, 0, 1);
    }
    // Measures on the paragraph's first line only, so the texts must be short enough not to wrap.
    // The result is in render units.
    PObj::CRect Run(int paragraph, int start, int count) const { return CEditorParagraph::RunRect(P(paragraph)->GetLine(0), start, count); }
    // Canvas pixels are in visible units, so a run has to pass through here before its corners are
    // looked up on a canvas.
    PObj::CRect Visible(const PObj::CRect& render) const { return system->ScaleSystem()->RenderToVisible(render); }
    // The command must answer true even when it finds nothing, as for style 9. Only the bounding
    // rectangle comes back, so it stands for the whole region just where the style forms one run.
    PObj::CRect Region(CGetParagraphStyleRegionCommand& command) const
    {
        EXPECT_TRUE(command.Execute(Root()));
        return command.GetRegion()->GetBoundingRect();
    }
    static PObj::CRect Everything() { return PObj::CRect(0, 0, 1 << 20, 1 << 20); }
};

}  // namespace EditorStylesTesting

using namespace EditorStylesTesting;

TEST_F(EditorStyles, RegionCommandGathersTheRunsOfTheStyleOnThePageOrInTheSelection)
{
    ShowStyled();
    struct CCase {
        const wchar_t* Style;
        bool Selection;
        PObj::CRect Expected;
    };
    // The expected rectangles are measured as the array is built, hence after ShowStyled. "Heading
    // words here" has 18 characters; style 5 takes 0..7, which leaves 11 from index 7 without a
    // style. Paragraph 1 has 21 characters, all in style 7, so it adds nothing to the empty style.
    const CCase cases[] = {
        {L"5", false, Run(0, 0, 7)},
        {L"7", false, Run(1, 0, 21)},
        {L"9", false, PObj::CRect()},  // no character carries it
        {L"", false, Run(0, 7, 11)},   // characters without a style
        {L"5", true, Run(0, 3, 4)},    // the selection 3..12 holds 3..7 of it
        {L"7", true, PObj::CRect()},
    };
    // The anchor is placed at 3 and then only the cursor moves to 12. Of style 5's 0..7 that
    // leaves 3..7, which is Run(0, 3, 4), and nothing of paragraph 1.
    Place(P(0), 3);
    Range().SetLocation(P(0), 12, false, 3);
    for (const CCase& c : cases) {
        SCOPED_TRACE(testing::Message() << EditorTesting::Wide(c.Style) << (c.Selection ? " selection" : " page"));
        // Passing the range is what limits the search to the selection; without it the whole page
        // counts.
        std::unique_ptr<CGetParagraphStyleRegionCommand> command =
            c.Selection ? std::make_unique<CGetParagraphStyleRegionCommand>(c.Style, &Range())
                        : std::make_unique<CGetParagraphStyleRegionCommand>(c.Style);
        EXPECT_EQ(c.Expected, Region(*command));
    }
    // A second run starts from an empty region.
    CGetParagraphStyleRegionCommand twice(L"5");
    Region(twice);
    EXPECT_EQ(Run(0, 0, 7), Region(twice));
}

TEST_F(EditorStyles, PainterFillsTheStyledTextInTheHighlightColour)
{
    ShowStyled();
    // The unstyled rest starts at 8, not 7: the space between keeps the highlight's edge out of
    // the check. 8 + 10 reaches the end of the 18 characters.
    const PObj::CRect styled = Visible(Run(0, 0, 7)), rest = Visible(Run(0, 8, 10)), body = Visible(P(1)->GetRenderedRect());
    struct CCase {
        const wchar_t* Style;
        bool Start, End;
        bool Drawn;
    };
    const CCase cases[] = {
        {L"", false, false, false},  // nothing highlighted
        {L"9", false, false, false}, // a style no paragraph uses
        {L"5", false, false, true},
        {L"5", true, false, true},   // one position only: no hot part
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(testing::Message() << EditorTesting::Wide(c.Style) << " " << c.Start << c.End);
        // These params live in the system and keep the values of the case before, so each case
        // writes all three.
        system->StyleHighlightParams().StyleId = c.Style;
        system->StyleHighlightParams().Start.IsSet = c.Start;
        system->StyleHighlightParams().End.IsSet = c.End;
        CCanvas canvas(600, 200);
        CParagraphStylePainter(Root(), system.get()).Draw(canvas.Context());
        EXPECT_EQ(c.Drawn, canvas.HasInk(styled));
        if (c.Drawn) {
            // The canvas gives pixels as 0xRRGGBB, so the COLORREF 0x0000FF, the first highlight
            // colour, reads here as 0xFF0000. It is not the second colour, although that one has
            // the same digits.
            EXPECT_EQ(0xFF0000u, canvas.At(styled.left + 1, styled.top + 1));
            EXPECT_EQ(0xFF0000u, canvas.At(styled.right - 2, styled.bottom - 2));
        }
        // Both areas hold characters, so the absence of ink also shows that the painter draws no
        // glyphs, only the highlight.
        EXPECT_FALSE(canvas.HasInk(rest));
        EXPECT_FALSE(canvas.HasInk(body));
    }
    EXPECT_TRUE(RaisesInternalError([&] { CParagraphStylePainter(nullptr, system.get()); }));
    EXPECT_TRUE(RaisesInternalError([&] { CParagraphStylePainter(Root(), nullptr); }));
}

TEST_F(EditorStyles, PageElementsDrawerPutsTheHighlightUnderTheText)
{
    ShowStyled();
    // A holder of a text flow over the same rendered text, as a page stream holds its texts.
    CEditorDefaultItem holder(system.get());
    // The owner holds the flow while Create runs; Detach then hands it to the holder, so that it
    // has one owner at a time.
    PObjExt::CPtrOwner<CEditorText> flow(new CEditorText(system.get(), Root()->RenderedText()));
    flow->Create();
    holder.AddLast(flow.Detach());
    system->StyleHighlightParams().StyleId = L"7";
    const PObj::CRect body = Visible(Run(1, 0, 21));
    CCanvas canvas(600, 200);
    CPageElementsItemDrawer(&holder).Draw(canvas.Context(), EDL_Text, Everything());
    // The highlight is there, and the glyphs drawn over it are darker than it.
    EXPECT_EQ(0xFF0000u, canvas.At(body.left + 1, body.top + 1));
    // Counts pixels that are neither pure highlight nor white paper. A highlight painted over the
    // text would cover the glyphs and leave the count near zero.
    int glyphs = 0;
    for (int y = body.top; y < body.bottom; y++)
        for (int x = body.left; x < body.right; x++)
            glyphs += canvas.At(x, y) != 0xFF0000u && canvas.At(x, y) != 0xFFFFFFu;
    EXPECT_GT(glyphs, 20);
    // The heading carries style 5 while style 7 is highlighted, so its corner must not take the
    // colour.
    const PObj::CRect heading = Visible(Run(0, 0, 7));
    EXPECT_NE(0xFF0000u, canvas.At(heading.left + 1, heading.top + 1));
    // Other layers draw no highlight.
    CCanvas background(600, 200);
    CPageElementsItemDrawer(&holder).Draw(background.Context(), EDL_Background, Everything());
    EXPECT_NE(0xFF0000u, background.At(body.left + 1, body.top + 1));
}

TEST_F(EditorStyles, WordsTheSpellerProofedWhollyAreCorrectWithoutALookup)
{
    struct CCase {
        const char* What;
        int ProofedStart, ProofedCount;  // of "xqzvbnmw" at 10..18
        uint32_t Expected;
    };
    // "the quick " takes 10 characters, so the word lies at 10..18. A mark at 12 for 6 reaches the
    // word's end but misses 10 and 11, and one at 10 for 3 stops at 13; neither saves the word
    // from being wrong.
    const CCase cases[] = {
        {"no mark", 0, 0, CParagraphWord::F_Checked | CParagraphWord::F_Wrong},
        {"part of the word", 12, 6, CParagraphWord::F_Checked | CParagraphWord::F_Wrong},
        {"the word's first characters only", 10, 3, CParagraphWord::F_Checked | CParagraphWord::F_Wrong},
        {"the whole word", 10, 8, CParagraphWord::F_Checked},
        {"the whole paragraph", 0, 18, CParagraphWord::F_Checked},
    };
    const int count = static_cast<int>(std::size(cases));
    Show(std::vector<std::wstring>(static_cast<size_t>(count), L"the quick xqzvbnmw"));
    PObj::CPtr<ICharParams> english = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    english->SetLanguageName(L"English");
    english->SetLanguageId(0x0409);
    PObj::CPtr<ICharParams> proofed = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    proofed->ChangeFlags(CInlineSpellingChecker::CA_SpellerProofed, CInlineSpellingChecker::CA_SpellerProofed);
    for (int i = 0; i < count; i++) {
        text->GetParagraph(i)->ApplyParams(0, 18, english, ICharParams::CP_LanguageId | ICharParams::CP_LanguageName, 0, 1);
        // A count of 0 stands for no mark at all, so nothing is applied.
        if (cases[i].ProofedCount > 0)
            text->GetParagraph(i)->ApplyParams(cases[i].ProofedStart, cases[i].ProofedCount, proofed,
                                               CInlineSpellingChecker::CA_SpellerProofed, 0, 1);
    }
    system->RenderItemsNeedToRender();
    system->SetLanguageDatabase(EngineTesting::CreateLanguageDatabase());
    system->SetSpellSettings(settings);
    for (int i = 0; i < count; i++) {
        SCOPED_TRACE(cases[i].What);
        CParagraphWordSet& words = P(i)->ParagraphWordSet();
        // One step of a first checker must already have split the paragraph into its three words,
        // so that a flag can be put on word 2 before the full check.
        CInlineSpellingChecker(&words, system->GetSpellSettings(), system->IgnoredWordsStorage()).CheckSpelling();
        ASSERT_EQ(3, words.Count());
        // Flags of their own that words may carry stay.
        words.GetWord(2).Flags |= 0x100;
        CInlineSpellingChecker checker(&words, system->GetSpellSettings(), system->IgnoredWordsStorage());
        // Each call does a part of the work and returns true while there is more, so the flags are
        // final only after the first false.
        while (checker.CheckSpelling()) {
        }
        // The extra 0x100 must survive both outcomes: the word is checked and wrong, or only
        // checked.
        EXPECT_EQ(cases[i].Expected | 0x100, words.GetWord(2).Flags);
        EXPECT_EQ(static_cast<uint32_t>(CParagraphWord::F_Checked), words.GetWord(0).Flags);
    }
}
