// Paragraph redaction on rendered paragraphs (pango with the DejaVu faces): runs per line and word,
// symbol counts from the real full stop's width, hyperlinks, the order of the edits, one undo step,
// and the image region of the recognised characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorTesting.h"
#include "Engine/Text.h"
#include "PelmUI/Editor/Tools/ParagraphRedactionMaker.h"

namespace {

using EditorTesting::RaisesInternalError;
using EditorTesting::Wide;
using CRedactions = PObj::CArray<CParagraphRedactionMaker::CSingleRedaction>;

class Redaction : public EditorTesting::EditorFixture {
protected:
    TextRendering::IRenderedParagraph* Rendered(int index = 0) const { return P(index)->Paragraph(); }
    static void Intervals(PObj::CArray<CInterval>& out, std::initializer_list<std::pair<int, int>> list)
    {
        out.DeleteAll();
        for (const auto& i : list)
            out.Add(CInterval(i.first, i.second));
    }
    // The advances of the characters first to first + count - 1 of the line that holds them.
    int Width(int first, int count) const
    {
        int total = 0;
        const PObj::CUnicodeString text = Rendered()->GetText();
        for (int l = 0; l < Rendered()->GetLinesCount(); l++) {
            PObj::CPtr<TextRendering::IRenderedParagraphLine> line = Rendered()->GetLine(l);
            for (int p = first; p < first + count; p++)
                if (p >= line->GetFirst() && p < line->GetFirst() + line->GetCount()) {
                    int font = 0;
                    line->GetGlyphIndex(p - line->GetFirst(), font);
                    total += line->GetCharAdvance(font, text[p]);
                }
        }
        return total;
    }
    int Stop() const
    {
        PObj::CPtr<TextRendering::IRenderedParagraphLine> line = Rendered()->GetLine(0);
        int font = 0;
        line->GetGlyphIndex(0, font);
        return line->GetCharAdvance(font, L'.');
    }
};

TEST_F(Redaction, RunsPerWordAndLineWithSymbolsAsWideAsTheText)
{
    Show({L"alpha beta gamma delta epsilon zeta eta theta iota kappa"}, 2000);
    ASSERT_GT(Rendered()->GetLinesCount(), 1);
    CParagraphRedactionMaker maker(Rendered(), 0x000000);
    const int stop = Stop();
    ASSERT_GT(stop, 0);
    CRedactions runs;
    PObj::CArray<CInterval> intervals;

    // Inside one word: one run, no break at the paragraph's start.
    Intervals(intervals, {{1, 3}});
    maker.BuildRedactions(intervals, runs);
    ASSERT_EQ(1, runs.Size());
    EXPECT_EQ(CInterval(1, 3), runs[0].Interval);
    EXPECT_FALSE(runs[0].BreakBefore);
    EXPECT_EQ(std::max(1, Width(1, 3) / stop), runs[0].SymbolCount);
    EXPECT_EQ(Width(1, 3) - runs[0].SymbolCount * stop, runs[0].SpareWidth);

    // Over two words: the second word's run may break before it.
    Intervals(intervals, {{0, 10}});
    maker.BuildRedactions(intervals, runs);
    ASSERT_GE(runs.Size(), 2);
    EXPECT_EQ(0, runs[0].Interval.GetFirst());
    EXPECT_EQ(10, runs.Last().Interval.GetEnd());
    EXPECT_EQ(6, runs.Last().Interval.GetFirst());
    EXPECT_TRUE(runs.Last().BreakBefore);
    for (int i = 1; i < runs.Size(); i++)
        EXPECT_EQ(runs[i - 1].Interval.GetEnd(), runs[i].Interval.GetFirst());

    // Over the first line's end: the second line's first run breaks before it.
    PObj::CPtr<TextRendering::IRenderedParagraphLine> second = Rendered()->GetLine(1);
    Intervals(intervals, {{second->GetFirst() - 3, 6}});
    maker.BuildRedactions(intervals, runs);
    bool found = false;
    for (int i = 0; i < runs.Size(); i++)
        if (runs[i].Interval.GetFirst() == second->GetFirst()) {
            found = true;
            EXPECT_TRUE(runs[i].BreakBefore);
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(second->GetFirst() - 3, runs[0].Interval.GetFirst());

    // Narrower than one full stop (an "i"): still one symbol.
    const int i = static_cast<int>(std::wstring(L"alpha beta gamma delta epsilon zeta eta theta ").size());
    Intervals(intervals, {{i, 1}});
    maker.BuildRedactions(intervals, runs);
    ASSERT_EQ(1, runs.Size());
    EXPECT_EQ(1, runs[0].SymbolCount);
    EXPECT_EQ(Width(i, 1) - stop, runs[0].SpareWidth);
}

TEST_F(Redaction, EditsFromTheEndHyperlinksAndOneUndoStep)
{
    Show({L"alpha beta gamma"});
    TextRendering::IRenderedParagraph* paragraph = Rendered();
    PObj::CPtr<IHyperlink> link = PObj::CreateObject<IHyperlink>(L"Text::Hyperlink");
    link->SetAddress(L"https://example.org/");
    paragraph->SetHyperlink(6, 10, link);
    system->RenderItemsNeedToRender();
    const std::wstring before = Wide(paragraph->GetText());
    const int stop = Stop();
    const int alpha = std::max(1, Width(0, 5) / stop), gamma = std::max(1, Width(11, 5) / stop);

    PObj::CArray<CInterval> intervals;
    Intervals(intervals, {{0, 5}, {11, 5}});
    stack->BeginGroup();
    CParagraphRedactionMaker(paragraph, 0x102030).DoRedaction(nullptr, intervals);
    stack->EndGroup();
    system->RenderItemsNeedToRender();
    // Both runs replaced: the later edit did not move the earlier one. The blank before "gamma"
    // gives its run no break mark of its own.
    const std::wstring after = Wide(paragraph->GetText());
    EXPECT_EQ(std::wstring(static_cast<size_t>(alpha), L'.') + L" beta " + std::wstring(static_cast<size_t>(gamma), L'.') + L"\n",
              after);
    // The hyperlink over "beta gamma" went as a whole.
    EXPECT_FALSE(paragraph->GetHyperlink(alpha + 2));
    // The symbols are drawn in the redaction colour.
    PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    paragraph->GetCharParams(0, params);
    EXPECT_EQ(0x102030u, params->GetFontFormatting()->GetHighlightColor());
    EXPECT_EQ(1060u, params->GetFlags() & (1060u | 16u));
    // One undo step brings the text and its hyperlink back.
    stack->Undo();
    system->RenderItemsNeedToRender();
    EXPECT_EQ(before, Wide(paragraph->GetText()));
    EXPECT_TRUE(paragraph->GetHyperlink(7));
    // The step before it was the hyperlink's.
    stack->Undo();
    system->RenderItemsNeedToRender();
    EXPECT_FALSE(paragraph->GetHyperlink(7));
}

TEST_F(Redaction, ARunThatMayBreakStartsWithAZeroWidthSpace)
{
    Show({L"alpha beta gamma"});
    PObj::CArray<CInterval> intervals;
    Intervals(intervals, {{0, 10}});
    CParagraphRedactionMaker maker(Rendered(), 0);
    CRedactions runs;
    maker.BuildRedactions(intervals, runs);
    ASSERT_TRUE(runs.Last().BreakBefore);
    int symbols = 0;
    for (int i = 0; i < runs.Size(); i++)
        symbols += runs[i].SymbolCount + (runs[i].BreakBefore ? 1 : 0);
    maker.DoRedaction(nullptr, intervals);
    system->RenderItemsNeedToRender();
    const std::wstring after = Wide(Rendered()->GetText());
    EXPECT_EQ(L" gamma\n", after.substr(static_cast<size_t>(symbols)));
    const size_t space = after.find(L'\u200B');
    ASSERT_NE(std::wstring::npos, space);
    EXPECT_EQ(std::wstring::npos, after.substr(0, static_cast<size_t>(symbols)).find_first_not_of(L".\u200B"));
    EXPECT_EQ(static_cast<size_t>(symbols - runs.Last().SymbolCount - 1), space);
}

TEST_F(Redaction, ImageRegionOfTheRecognisedCharacters)
{
    Show({L"alpha beta"});
    // Characters 0 to 9 were read at 12-pixel steps on one image line.
    IAbstractTextParagraph* source = text->GetParagraph(0);
    for (int i = 0; i < 10; i++) {
        PObj::CPtr<IRecognizedCharParams> rect = PObj::CreateObject<IRecognizedCharParams>(L"Text.RecognizedCharParams");
        rect->SetRect(PObj::CRect(100 + 12 * i, 50, 110 + 12 * i, 70));
        source->SetRecognizedParams(i, rect);
    }
    PObj::CArray<CRecognizedTextLine> lines;
    CRecognizedTextLine line;
    line.First = 0;
    line.Count = 11;
    lines.Add(line);
    PObj::CheckCast<IRecognizedText>(text)->SetLines(lines);
    system->RenderItemsNeedToRender();
    CParagraphRedactionMaker maker(Rendered(), 0);
    PObj::CArray<CInterval> intervals;
    Intervals(intervals, {{6, 4}});
    EXPECT_EQ(PObj::CRect(172, 50, 218, 70), maker.BuildImageRegion(intervals)->GetBoundingRect());
    EXPECT_TRUE(maker.BuildImageRegion(intervals)->IsSingleRect());
    // A typed character without a recognised source adds nothing.
    Intervals(intervals, {{10, 1}});
    EXPECT_TRUE(maker.BuildImageRegion(intervals)->IsEmpty());
}

TEST_F(Redaction, BrokenInput)
{
    Show({L"alpha beta"});
    EXPECT_TRUE(RaisesInternalError([] { CParagraphRedactionMaker maker(nullptr, 0); }));
    PObj::CArray<CInterval> intervals;
    Intervals(intervals, {{6, 2}, {0, 2}});
    const std::wstring before = Wide(Rendered()->GetText());
    EXPECT_TRUE(RaisesInternalError([&] { CParagraphRedactionMaker(Rendered(), 0).DoRedaction(nullptr, intervals); }));
    EXPECT_EQ(before, Wide(Rendered()->GetText()));
}

}  // namespace
