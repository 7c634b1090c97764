// The image region of recognised characters, line by line and stretch by stretch.
#include "PelmUI/Editor/Tools/RecognizedTextRegionBuilder.h"

#include <algorithm>
#include <cstdlib>

#include "Engine/BinaryAttributes.h"

namespace {

// Characters of one stretch share this attribute's state; a change starts another rectangle.
const uint32_t StretchAttribute = 512;

}  // namespace

// Keeps the symbols of one text together, with the texts ordered by address and the symbols of a
// text in the order they were added. With text A before B, adding B1, A4, A2 gives A4, A2, B1.
// std::less is used because a plain comparison of unrelated pointers has no guaranteed order.
void CRecognizedTextRegionBuilder::AddSymbol(const IRecognizedText* text, int index, bool continues)
{
    int at = symbols.Size();
    while (at > 0 && std::less<const IRecognizedText*>()(text, symbols[at - 1].Text))
        at--;
    CRecognizedSymbol symbol;
    symbol.Text = text;
    symbol.Index = index;
    symbol.Continues = continues;
    symbols.InsertAt(symbol, at);
}

// Walks the symbols with one open stretch, from start to end. A symbol that continues widens it;
// any other closes it, adds it to the region and opens the next.
PObj::CPtr<Image::IRegion> CRecognizedTextRegionBuilder::GetRegion() const
{
    PObj::CPtr<Image::IRegion> region = PObj::CreateObject<Image::IRegion>(L"Image.Region");
    CPlace start, end;
    int i = 0;
    const int n = symbols.Size();
    while (i < n) {
        const IRecognizedText* text = symbols[i].Text;
        // Shows whether a pass took any symbol; without it, one outside every line would keep the
        // loop running for ever.
        const int before = i;
        const int lines = text->GetLinesCount();
        for (int line = 0; line < lines && i < n; line++) {
            const CRecognizedTextLine l = text->GetLine(line);
            // A symbol that lies in an earlier line ends this pass, and the outer loop takes the
            // same text again from its first line.
            while (i < n && symbols[i].Text == text && l.First <= symbols[i].Index && symbols[i].Index < l.First + l.Count) {
                const CRecognizedSymbol& symbol = symbols[i];
                // A continuing symbol with no stretch open starts one like any other.
                if (end.Text != nullptr && symbol.Continues) {
                    if (start.Text == text) {
                        if (line < start.Line) {
                            start.Line = line;
                            start.Char = symbol.Index;
                        } else {
                            // Symbols may come in descending order: after 12, the symbols 11 and
                            // 10 move the start to 10 while the end stays at 12.
                            start.Char = std::min(start.Char, symbol.Index);
                        }
                    }
                    if (end.Text != text) {
                        // The stretch now runs on into another text; the start stays where it was.
                        end = CPlace{text, line, symbol.Index};
                    } else if (end.Line < line) {
                        end.Line = line;
                        end.Char = symbol.Index;
                    } else {
                        end.Char = std::max(end.Char, symbol.Index);
                    }
                } else {
                    if (end.Text != nullptr)
                        addUnited(region.Ptr(), start, end);
                    start = end = CPlace{text, line, symbol.Index};
                }
                i++;
            }
        }
        // A symbol outside every line of its text is left out.
        if (i == before)
            i++;
    }
    // The last stretch is still open when the symbols run out.
    if (end.Text != nullptr)
        addUnited(region.Ptr(), start, end);
    return region;
}

// Adds a stretch line by line, both ends included. One that spans two texts is split at their
// border.
void CRecognizedTextRegionBuilder::addUnited(Image::IRegion* region, const CPlace& start, const CPlace& end)
{
    if (start.Text == end.Text) {
        const IRecognizedText* text = start.Text;
        if (start.Line == end.Line) {
            addInLine(region, text, std::min(start.Char, end.Char), std::abs(end.Char - start.Char) + 1);
            return;
        }
        const int first = std::min(start.Line, end.Line), last = std::max(start.Line, end.Line);
        // With lines of ten characters, a stretch from 7 to 22 adds 7 to 9, 10 to 19 and 20 to 22.
        for (int i = first; i <= last; i++) {
            const CRecognizedTextLine line = text->GetLine(i);
            const int from = i == first ? start.Char : line.First;
            const int to = i == last ? end.Char + 1 : line.First + line.Count;
            addInLine(region, text, from, to - from);
        }
        return;
    }
    const int lines = start.Text->GetLinesCount();
    if (lines < 1)
        POBJ_INTERNAL_ERROR();
    const CRecognizedTextLine lastLine = start.Text->GetLine(lines - 1);
    // In both calls start and end lie in the same text, so the recursion goes one level deep.
    addUnited(region, start, CPlace{start.Text, lines - 1, lastLine.First + lastLine.Count - 1});
    addUnited(region, CPlace{end.Text, 0, 0}, end);
}

// Joins the characters' rectangles into one for each stretch with the same attribute state.
void CRecognizedTextRegionBuilder::addInLine(Image::IRegion* region, const IRecognizedText* text, int first, int count)
{
    PObj::CRect current;
    bool previous = false;
    for (int k = first; k < first + count; k++) {
        PObj::CPtr<IRecognizedCharParams> params = text->GetCharParams(k);
        // A character without parameters adds nothing and does not end the stretch.
        if (!params)
            continue;
        const auto* attributes = dynamic_cast<const IBinaryAttributes*>(params.Ptr());
        const bool state = attributes != nullptr && attributes->HasAttribute(StretchAttribute);
        // If the very first character has the attribute, the state changes while current is still
        // empty, so nothing is added.
        if (state != previous) {
            if (!current.IsRectEmpty())
                region->AddRect(current);
            current = PObj::CRect();
        }
        previous = state;
        const PObj::CRect rect = params->GetRect();
        if (current.IsRectEmpty())
            current = rect;
        else
            current.UnionRect(current, rect);
    }
    if (!current.IsRectEmpty())
        region->AddRect(current);
}
