// Paragraph redaction: runs per line and glyph group, full stops as wide as the characters they
// replace, applied from the paragraph's end backwards; the recognised characters' image region.
#include "PelmUI/Editor/Tools/ParagraphRedactionMaker.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Engine/Text.h"
#include "PelmUI/Editor/Tools/RecognizedTextRegionBuilder.h"

namespace {

// Replaces the given intervals of a paragraph with full stops in the redaction colour and returns
// the image region of the recognised characters among them. DoRedaction first cuts the intervals
// into runs and gathers the region, both from the unchanged paragraph, and only then lets perform
// edit the text. Runs carry their position, the number of stops and the width left over. They are
// applied from last to first, so that a change of length does not move the runs still waiting.
const wchar_t ReplacementSymbol = L'.';
const wchar_t ZeroWidthSpace = 0x200B;
// Character flags of the replacement: the recognition mark goes, the redaction marks come.
const uint32_t ClearedFlags = 16;
const uint32_t RedactionFlags = 1060;
// Spacing in twips.
const int SpacingUnit = 3;

}  // namespace

CParagraphRedactionMaker::CParagraphRedactionMaker(TextRendering::IRenderedParagraph* paragraph, uint32_t color)
    : paragraph(paragraph), color(color)
{
    if (paragraph == nullptr)
        POBJ_INTERNAL_ERROR();
}

PObj::CPtr<Image::IRegion> CParagraphRedactionMaker::DoRedaction(CGContext*, const PObj::CArray<CInterval>& intervals)
{
    // Intervals must come in ascending order of their first position, since perform relies on
    // ascending runs.
    for (int i = 1; i < intervals.Size(); i++)
        if (intervals[i].GetFirst() < intervals[i - 1].GetFirst())
            POBJ_INTERNAL_ERROR();
    PObj::CArray<CSingleRedaction> redactions;
    BuildRedactions(intervals, redactions);
    // Taken before perform, which deletes the very characters whose recognised source the region
    // is built from.
    PObj::CPtr<Image::IRegion> region = BuildImageRegion(intervals);
    perform(redactions);
    return region;
}

void CParagraphRedactionMaker::BuildRedactions(const PObj::CArray<CInterval>& intervals,
                                               PObj::CArray<CSingleRedaction>& redactions) const
{
    redactions.DeleteAll();
    int lastRedacted = -1;
    bool any = false;
    for (int l = 0; l < paragraph->GetLinesCount(); l++) {
        PObj::CPtr<TextRendering::IRenderedParagraphLine> line = paragraph->GetLine(l);
        const CInterval lineInterval(line->GetFirst(), line->GetCount());
        for (int k = 0; k < intervals.Size(); k++) {
            CInterval x = lineInterval.IntersectInterval(intervals[k]);
            if (x.IsEmpty())
                continue;
            // From here on x counts from the line's start, as the glyph groups do: in a line that
            // starts at 40, position 45 becomes 5.
            x.SetFirst(x.GetFirst() - line->GetFirst());
            for (int g = 0; g < line->GetGlyphGroupsCount(); g++) {
                const TextRendering::CGlyphGroup group = line->GetGlyphGroup(g);
                // Breaks and optional hyphens give no run, so they stay in the paragraph between
                // the replaced pieces.
                if (group.Kind == TextRendering::CGlyphGroup::GK_Break || group.Kind == TextRendering::CGlyphGroup::GK_OptionalHyphen)
                    continue;
                const CInterval y = CInterval(group.First, group.Count).IntersectInterval(x);
                if (y.IsEmpty())
                    continue;
                const bool joins = any && lastRedacted + 1 == y.GetFirst();
                buildGroupRedactions(line.Ptr(), group, y, joins, redactions);
                lastRedacted = y.GetEnd() - 1;
                any = true;
            }
        }
    }
}

// Cuts one part of a glyph group into runs at the possible line breaks, then measures each run in
// full stops. The part counts from the line's start, the runs it adds from the paragraph's.
void CParagraphRedactionMaker::buildGroupRedactions(const TextRendering::IRenderedParagraphLine* line,
                                                    const TextRendering::CGlyphGroup& group, const CInterval& part,
                                                    bool joins, PObj::CArray<CSingleRedaction>& redactions) const
{
    using TextRendering::IRenderedParagraphLine;
    PObj::CArray<CSingleRedaction> runs;
    for (int i = part.GetFirst(); i < part.GetEnd(); i++) {
        // A run begins wherever the line may break before a character, and at the start of each
        // line but the paragraph's first. The zero width space put there later lets the stops wrap
        // at the same places.
        bool breakHere = (line->GetLogicalAttributes(i) & IRenderedParagraphLine::LA_Break) != 0 ||
                         (i == 0 && line->GetFirst() != 0);
        // If the part does not join an earlier one, a white character just before it cancels the
        // break at its start.
        if (i == part.GetFirst() && i > 0 && !joins && (line->GetLogicalAttributes(i - 1) & IRenderedParagraphLine::LA_White))
            breakHere = false;
        // A part from 3 up to 9 with a break before 6 gives the runs 3 to 5 and 6 to 8, the second
        // with BreakBefore.
        if (i == part.GetFirst() || breakHere) {
            CSingleRedaction run;
            run.Interval = CInterval(line->GetFirst() + i, 1);
            run.BreakBefore = breakHere;
            runs.Add(run);
        } else {
            runs.Last().Interval.SetCount(runs.Last().Interval.GetCount() + 1);
        }
    }
    // The width of one replacement symbol: the full stop's advance in the group's font.
    const int symbolWidth = line->GetCharAdvance(group.FontIndex, ReplacementSymbol);
    const PObj::CUnicodeString text = paragraph->GetText();
    for (int r = 0; r < runs.Size(); r++) {
        CSingleRedaction& run = runs[r];
        int total = 0;
        for (int p = run.Interval.GetFirst(); p < run.Interval.GetEnd(); p++) {
            int fontIndex = -1;
            line->GetGlyphIndex(p - line->GetFirst(), fontIndex);
            // The symbol width was measured in the group's font, so a character in another font
            // would make the count meaningless.
            if (fontIndex != group.FontIndex)
                POBJ_INTERNAL_ERROR();
            // A position behind the text's end is measured as a space.
            total += line->GetCharAdvance(fontIndex, p < text.Length() ? text[p] : L' ');
        }
        // As many stops as fit, but at least one; the inner limit prevents a division by zero. A
        // run 100 wide with stops of 30 gets 3 stops and 10 to spare; a run 20 wide gets one stop
        // and a spare width of -10.
        run.SymbolCount = std::max(1, total / std::max(1, symbolWidth));
        run.SpareWidth = total - run.SymbolCount * symbolWidth;
        redactions.Add(run);
    }
}

void CParagraphRedactionMaker::perform(const PObj::CArray<CSingleRedaction>& redactions)
{
    for (int k = redactions.Size() - 1; k >= 0; k--) {
        const CSingleRedaction& run = redactions[k];
        // Runs must ascend without overlap, or an edit would reach into a run that is still to be
        // replaced.
        if (k > 0 && run.Interval.GetFirst() < redactions[k - 1].Interval.GetEnd())
            POBJ_INTERNAL_ERROR();
        const int first = run.Interval.GetFirst();

        // The replacement: the characters' parameters in the redaction colour.
        PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
        paragraph->GetCharParams(first, params.Ptr());
        IFontFormatting* font = params->GetFontFormatting();
        font->SetHighlightColor(color);
        font->SetBackgroundColor(color);
        params->ChangeFlags(ClearedFlags, 0);
        params->ChangeFlags(RedactionFlags, RedactionFlags);
        PObj::CPtr<IAbstractText> replacement = PObj::CreateObject<IAbstractText>(L"Text::AbstractText");
        IAbstractTextParagraph* symbols = replacement->InsertParagraph(0);
        if (const IParagraphParams* paragraphParams = paragraph->GetParagraphParams())
            symbols->GetParagraphParams()->CopyFrom(paragraphParams, 0xFFFFFFFF);
        // The spare width is spread so that the spacings add up to it exactly. 10 over 3 stops
        // gives 4, 3 and 3 in order of insertion; -10 gives -4, -3 and -3, because division
        // truncates towards zero and leaves a negative remainder.
        const int quotient = run.SpareWidth / run.SymbolCount;
        int remainder = run.SpareWidth % run.SymbolCount;
        std::vector<int> spacings;  // of the symbols in text order
        for (int s = 0; s < run.SymbolCount; s++) {
            const int step = remainder > 0 ? 1 : remainder < 0 ? -1 : 0;
            font->SetSpacing(quotient + step, SpacingUnit);
            remainder -= step;
            // Each stop goes in front of the earlier ones, so its spacing does too, and both lists
            // keep the same order.
            symbols->InsertChar(0, ReplacementSymbol, params.Ptr());
            spacings.insert(spacings.begin(), quotient + step);
        }
        // The zero width space comes before the stops and gets no spacing, so it offers a line
        // break without adding to the width.
        if (run.BreakBefore) {
            font->SetSpacing(0, SpacingUnit);
            symbols->InsertChar(0, ZeroWidthSpace, params.Ptr());
            spacings.insert(spacings.begin(), 0);
        }
        if (replacement->GetParagraphsCount() < 1)
            POBJ_INTERNAL_ERROR();

        // Hyperlinks that touch the run go over their whole range.
        for (int p = first; p < run.Interval.GetEnd();) {
            // The link is removed over its full range, even where that reaches beyond the run. The
            // walk then jumps to the link's end, and by at least one character, so it cannot
            // stall.
            int start = 0, end = 0;
            if (paragraph->GetHyperlink(p) && paragraph->GetHyperlinkRange(p, start, end) && end > start) {
                paragraph->SetHyperlink(start, end - start, nullptr);
                p = std::max(end, p + 1);
            } else {
                p++;
            }
        }
        // Inserted in front of the old characters, which are deleted last.
        paragraph->InsertAbstractText(first, replacement.Ptr());
        const int inserted = symbols->GetLength();
        // The inserted characters take the replacement's parameters, each symbol its spacing.
        const uint32_t fontMask = IFontFormatting::F_Highlight | IFontFormatting::F_Background;
        paragraph->ApplyParams(first, inserted, params.Ptr(), ClearedFlags | RedactionFlags, fontMask, true);
        for (int s = 0; s < inserted; s++) {
            font->SetSpacing(spacings[static_cast<size_t>(s)], SpacingUnit);
            paragraph->ApplyParams(first + s, 1, params.Ptr(), 0, IFontFormatting::F_Spacing, true);
        }
        // The old characters now stand behind the new ones: for a run of 5 at 10 with 4 inserted,
        // 14 to 18 go.
        paragraph->DeleteChars(first + inserted, run.Interval.GetCount());
    }
}

// Passes each character that has a recognised source to the builder, in interval order. One
// without a source is skipped and does not by itself end the stretch, as the previous position is
// left alone.
PObj::CPtr<Image::IRegion> CParagraphRedactionMaker::BuildImageRegion(const PObj::CArray<CInterval>& intervals) const
{
    CRecognizedTextRegionBuilder builder;
    int previousPosition = -1, previousIndex = -1;
    for (int k = 0; k < intervals.Size(); k++)
        for (int p = intervals[k].GetFirst(); p < intervals[k].GetEnd(); p++) {
            PObj::CPtr<IRecognizedText> source;
            int index = -1;
            if (!paragraph->GetRecognizedSource(p, source, index) || !source)
                continue;
            // A character continues the stretch if its source index is next to the previous one,
            // on either side, or if the text between the two keeps one direction. Going from
            // position 5 to 8 checks the four characters 5 to 8. The first character never
            // continues.
            const bool continues = previousPosition >= 0 && (std::abs(index - previousIndex) == 1 ||
                                                             !directionChanges(previousPosition, p - previousPosition + 1));
            builder.AddSymbol(source.Ptr(), index, continues);
            previousPosition = p;
            previousIndex = index;
        }
    return builder.GetRegion();
}

// Tells whether the characters mix left-to-right and right-to-left glyph groups. Those in no group
// are ignored, and the first mismatch ends the search.
bool CParagraphRedactionMaker::directionChanges(int start, int count) const
{
    int covered = 0;
    int direction = -1;
    for (int l = 0; l < paragraph->GetLinesCount(); l++) {
        PObj::CPtr<TextRendering::IRenderedParagraphLine> line = paragraph->GetLine(l);
        const int from = std::max(start, line->GetFirst()), to = std::min(start + count, line->GetFirst() + line->GetCount());
        for (int p = from; p < to; p++) {
            covered++;
            const int group = line->GetGlyphGroupOfChar(p - line->GetFirst());
            if (group < 0)
                continue;
            const int rtl = (line->GetGlyphGroup(group).Flags & TextRendering::CGlyphGroup::GF_RightToLeft) != 0 ? 1 : 0;
            if (direction == -1)
                direction = rtl;
            else if (rtl != direction)
                return true;
        }
    }
    // Without a mismatch, each position asked about must have been found in some line.
    if (covered < count)
        POBJ_INTERNAL_ERROR();
    return false;
}
