// The paragraph item: lines, positions, caret, range, editing with keys and mouse, drawing and
// spelling.
#include "PelmUI/Editor/EditorParagraph.h"

#include <algorithm>
#include <cstdlib>

#include "Cocoa/NSClock.h"
#include "CoreGraphics/CGContext.h"
#include "PelmUI/Editor/EditorDrawing.h"
#include "PelmUI/EditorViewSettings.h"

using TextRendering::CDirectionTools;
using TextRendering::CRenderedGlyphGroupHeight;
using TextRendering::IRenderedParagraphLine;

namespace {

// Marks the end of an item. setCursor stores it for a position at or past the text's length, and
// selectionGetIndex turns it back into the length, so a cursor left at the end follows the text as
// it grows.
constexpr int End = CEditorCursor::End;
// Breaks a line without ending the paragraph, unlike L'\n', which splits it.
constexpr wchar_t LineSeparator = 0x2028;
constexpr wchar_t ObjectReplacement = 0xFFFC;

// Mouse flags of button events.
enum : unsigned { MF_LeftButton = 0x1, MF_Shift = 0x4, MF_Control = 0x8 };

// Gives 0 outside the text, so callers may ask about the position after the last character, as
// GetCaret does with a caret at the end, without testing the bounds first.
wchar_t charAt(const PObj::CUnicodeString& text, int index)
{
    return index >= 0 && index < text.Length() ? text.Ptr()[index] : 0;
}

// The double goes through int64_t because converting a value too large for uint32_t directly is
// undefined. The result wraps after about 49.7 days, so compare two times only by unsigned
// subtraction.
uint32_t nowMilliseconds() { return static_cast<uint32_t>(static_cast<int64_t>(NSCurrentClock().now() * 1000.0)); }

// An undo group on the render system's stack for the scope.
class CEditGroup {
public:
    // The destructor closes the group, so the early return for a new paragraph in insertChar
    // leaves the group balanced too.
    explicit CEditGroup(CRenderSystemX* system) : system(system) { system->BeginSelectionUndoGroup(); }
    ~CEditGroup() { system->EndSelectionUndoGroup(); }

private:
    CRenderSystemX* system;
};

}  // namespace

// Shared by all paragraph items, so a click sequence keeps its count even when the next click is
// delivered to another item.
CEditorParagraph::CClickInfo CEditorParagraph::lastClickInfo;

// --- construction -------------------------------------------------------------------------------

CEditorParagraph::CEditorParagraph(CRenderSystemX* system, TextRendering::IRenderedText* text,
                                   TextRendering::IRenderedParagraph* paragraph)
    : CEditorDefaultItem(system), rendered(paragraph), text(text), words(system->LanguageNameCache(), system->LanguageDatabase())
{
    SetRenderedItem(paragraph);
    words.SetParagraph(text, paragraph);
    // From here on the rendered paragraph reports its changes to this object. The destructor must
    // undo it with Unadvise on the same interface.
    PObj::CheckCast<INotifySource<TextRendering::IRenderedParagraphNotification>>(paragraph)->Advise(this, 0);
}

CEditorParagraph::~CEditorParagraph()
{
    // Ends the subscription made in the constructor; without it the paragraph would go on
    // notifying a destroyed object.
    PObj::CheckCast<INotifySource<TextRendering::IRenderedParagraphNotification>>(Paragraph())->Unadvise(this);
}

void CEditorParagraph::Create()
{
    CreateWith([&] {
        // The array starts empty and the whole text counts as inserted, so one entry is made for
        // each character.
        correctInlinePicturesOnReplace(0, 0, GetLength());
        // The rule for the whole life of the item: pictures has exactly one entry per character,
        // null where the character has no picture.
        if (static_cast<int>(pictures.size()) != GetLength())
            POBJ_INTERNAL_ERROR();
    });
    SetAttributeUp(A_SpellingPending, true);
}

void CEditorParagraph::Delete()
{
    // The pictures were built with a pointer to this item, so they are let go before the base
    // class takes the item down.
    pictures.clear();
    CEditorDefaultItem::Delete();
}

TextRendering::IRenderedParagraph* CEditorParagraph::Paragraph() const { return rendered; }

PObj::CRect CEditorParagraph::GetRenderedRect() const { return Paragraph()->GetRect(); }

// Both parts matter: the text may still be valid while the paragraph is no longer in it, which
// shows as a negative index.
bool CEditorParagraph::IsRenderedValid() const { return text->IsValid() && text->GetParagraphIndex(Paragraph()) >= 0; }

bool CEditorParagraph::IsRTL() const
{
    // A paragraph without parameters counts as left to right.
    const IParagraphParams* params = Paragraph()->GetParagraphParams();
    return params && params->IsRightToLeft();
}

// Offset of this paragraph in the whole text. Positions in this class count from the paragraph's
// start, so edits on the text must add this value. It is looked up anew on each call because edits
// in earlier paragraphs shift it.
int CEditorParagraph::paragraphStart() const { return text->GetParagraphStart(text->GetParagraphIndex(Paragraph())); }

void CEditorParagraph::NotifyBeforeRenderedParagraphTextChanged(TextRendering::IRenderedParagraph* paragraph)
{
    if (paragraph != Paragraph())
        POBJ_INTERNAL_ERROR();
}

void CEditorParagraph::NotifyAfterRenderedParagraphTextChanged(TextRendering::IRenderedParagraph* paragraph)
{
    if (paragraph != Paragraph()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // The pictures are rebuilt from the new text; the item keeps its identity and the ranges that
    // end in it (a paragraph being typed into keeps its caret).
    pictures.clear();
    Create();
    // The caret and range rectangles were computed from the old lines and have to be worked out
    // again.
    SelectionSystem()->Range().Invalidate();
}

// Handles a replacement of known extent: the picture entries outside it are kept, while spelling
// becomes pending for the whole paragraph.
void CEditorParagraph::OnReplace(int start, int removed, int inserted)
{
    correctInlinePicturesOnReplace(start, removed, inserted);
    SetAttributeUp(A_SpellingPending, true);
    SelectionSystem()->Range().Invalidate();
}

// No characters come or go here, so the picture array keeps its size and is left alone; the bounds
// are not needed because spelling is pending per paragraph.
void CEditorParagraph::OnChange(int, int)
{
    SetAttributeUp(A_SpellingPending, true);
    SelectionSystem()->Range().Invalidate();
}

// Splices the picture array to match the new text. With 10 entries, start 4, removed 2 and
// inserted 3 the text is now 11 long; 11 - 3 + 2 = 10 agrees with the array, so entries 4 and 5 go
// and three new ones take indices 4 to 6. Later entries shift but keep their objects.
void CEditorParagraph::correctInlinePicturesOnReplace(int start, int removed, int inserted)
{
    const int length = GetLength();
    // The renderer may have told the whole new text already: then the array is rebuilt at once.
    if (static_cast<int>(pictures.size()) != length - inserted + removed || start < 0 ||
        start + removed > static_cast<int>(pictures.size())) {
        // The numbers do not fit the array, so the call is turned into one that inserts the whole
        // text into an empty array.
        pictures.clear();
        start = 0;
        removed = 0;
        inserted = length;
    }
    // Erasing comes before the insertion below, so start means the same place for both steps.
    pictures.erase(pictures.begin() + start, pictures.begin() + start + removed);
    const PObj::CUnicodeString chars = Paragraph()->GetText();
    Image::IUndoableImageDocument* document = RenderSystem()->ImageDocument();
    std::vector<PObj::CPtr<CEditorInlinePicture>> added;
    for (int i = start; i < start + inserted; i++) {
        PObj::CPtr<CEditorInlinePicture> picture;
        if (charAt(chars, i) == ObjectReplacement && document) {
            const PObj::CRect rect = Paragraph()->GetPictureRect(i);
            // A picture whose rectangle is empty gets no item and leaves a null entry, just as an
            // ordinary character does.
            if (!rect.IsRectEmpty())
                picture = new CEditorInlinePicture(this, rect);
        }
        // Null entries are added too; leaving them out would break the match between index and
        // character.
        added.push_back(picture);
    }
    pictures.insert(pictures.begin() + start, added.begin(), added.end());
}

// Null is a normal answer for a character without a picture. An index outside the array is
// reported as an internal error and gives null as well.
CEditorInlinePicture* CEditorParagraph::GetInlinePicture(int index) const
{
    if (index < 0 || index >= static_cast<int>(pictures.size())) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    return pictures[static_cast<size_t>(index)].Ptr();
}

// --- lines and positions -------------------------------------------------------------------------

int CEditorParagraph::FindLineIndexBySymbol(int position, bool atLineEnd) const
{
    const int count = GetLinesCount();
    for (int i = 0; i < count; i++) {
        PObj::CPtr<IRenderedParagraphLine> line = GetLine(i);
        const int first = line->GetFirst(), end = first + line->GetCount();
        if ((first <= position && position < end) || (atLineEnd && position == end))
            return i;
    }
    // The paragraph's end, and its mark where the last line does not hold it, belong to the last
    // line.
    if (count == 0 || position > GetLength() || position < GetLine(count - 1)->GetFirst()) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    return count - 1;
}

// Finds the line whose search point is nearest to the point, so a point above, below or between
// the lines still gives a line.
int CEditorParagraph::FindLineIndexByPoint(const PObj::CPoint& point, int* distance) const
{
    const int count = GetLinesCount();
    if (count == 0) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    // The area before the first line counts as line 0.
    if (Paragraph()->GetLeadingArea().PtInRect(point)) {
        if (distance)
            *distance = 0;
        return 0;
    }
    // Lines stack across the text in the paragraph's search direction (2 for horizontal lines); the
    // line tells how far along that direction its search point lies.
    const CDirectionTools tools(Paragraph()->GetDirection());
    int best = -1, bestDistance = 0;
    for (int i = 0; i < count; i++) {
        PObj::CPtr<IRenderedParagraphLine> line = GetLine(i);
        PObj::CPoint corner = tools.TopLeft(line->GetRect());
        tools.MoveForward(corner, line->GetOffset());
        const int d = std::abs(tools.ParallelPart(corner - point));
        // The strict comparison keeps the earlier line when two are equally near.
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    if (distance)
        *distance = bestDistance;
    return best;
}

bool CEditorParagraph::selectionIsInside(const CEditorCursor& cursor) const
{
    return cursor.IsSet() && cursor.GetItem() == this;
}

int CEditorParagraph::selectionGetIndex(const CEditorCursor& cursor) const
{
    if (!selectionIsInside(cursor)) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    // The End mark becomes the current length here, so callers can calculate with the result.
    return cursor.GetIndex() == End ? GetLength() : cursor.GetIndex();
}

int CEditorParagraph::GetCursorPosition(const CEditorCursor& cursor) const { return selectionGetIndex(cursor); }

// The caret may not stand behind the paragraph mark: "abc\n" has length 4 and gives 3, while "abc"
// without a mark also gives 3.
int CEditorParagraph::GetLastAcceptableCursorPosition() const
{
    const PObj::CUnicodeString chars = Paragraph()->GetText();
    const int length = chars.Length();
    return length > 0 && chars.Ptr()[length - 1] == L'\n' ? length - 1 : length;
}

// A line that ends in a line separator stops before it, others stop after their last character.
// For a line holding 0 to 9 that is 9 with a separator at 9, otherwise 10. That 10 is also the
// start of the next line, so callers need the line-end affinity to keep the caret on this one.
int CEditorParagraph::GetLastAcceptableCursorPositionInLine(int index) const
{
    if (index == GetLinesCount() - 1)
        return GetLastAcceptableCursorPosition();
    PObj::CPtr<IRenderedParagraphLine> line = GetLine(index);
    if (line->GetCount() < 1) {
        POBJ_INTERNAL_ERROR();
        return line->GetFirst();
    }
    const int k = line->GetFirst() + line->GetCount() - 1;
    return charAt(Paragraph()->GetText(), k) == LineSeparator ? k : k + 1;
}

// Walks forward to the next character flagged as a caret stop, line by line because the flags are
// read from the line. If characters 0 and 2 are stops and 1 is not, the step from 0 goes to 2.
// Returns -1 when the caret is already at the last acceptable position.
int CEditorParagraph::getNextCursorPosition(int position) const
{
    const int last = GetLastAcceptableCursorPosition();
    if (position >= last)
        return -1;
    int p = position + 1;
    while (p < last) {
        PObj::CPtr<IRenderedParagraphLine> line = GetLine(FindLineIndexBySymbol(p, false));
        const int end = line->GetFirst() + line->GetCount();
        for (int k = p; k < end && k < last; k++)
            if (LineAttributes(line, k) & IRenderedParagraphLine::LA_CaretStop)
                return k;
        // Going on at the line's end guarantees progress when the rest of the line has no caret
        // stop.
        p = end;
    }
    // The last acceptable position is valid even if no stop is flagged there.
    return last;
}

// The mirror of getNextCursorPosition. Returns -1 at the paragraph's start and also when no caret
// stop lies before the position.
int CEditorParagraph::getPrevCursorPosition(int position) const
{
    if (position <= 0)
        return -1;
    int p = position - 1;
    while (p >= 0) {
        PObj::CPtr<IRenderedParagraphLine> line = GetLine(FindLineIndexBySymbol(p, false));
        const int first = line->GetFirst();
        // A line that starts after p would make the search run forward and perhaps never end, so
        // it gives up.
        if (first > p) {
            POBJ_INTERNAL_ERROR();
            return -1;
        }
        for (int k = p; k >= first; k--)
            if (LineAttributes(line, k) & IRenderedParagraphLine::LA_CaretStop)
                return k;
        p = first - 1;
    }
    return -1;
}

// The area runs from the start of a word to the start of the next, gap included. In "one two" the
// area of the first word starts at 0 and has length 4. With index -1 it is the text before the
// first word, since index + 1 is then word 0; after the last word's start it reaches to the
// paragraph's end.
void CEditorParagraph::GetWordAreaBounds(int position, int& start, int& length) const
{
    const int index = words.GetLeftWordIndex(position);
    start = index < 0 ? 0 : words.GetWord(index).Start;
    const int next = index + 1 < words.Count() ? words.GetWord(index + 1).Start : GetLength();
    length = next - start;
}

// Goes to the start of the next word, past the gap, but not past the paragraph mark. Ctrl with
// Delete uses it, so the spaces after a word go with it.
int CEditorParagraph::getNextCursorPositionByWords(int position) const
{
    const int last = GetLastAcceptableCursorPosition();
    if (position >= last)
        return -1;
    int start = 0, length = 0;
    GetWordAreaBounds(position, start, length);
    return std::min(start + length, last);
}

// Goes to the end of a word, unlike getNextCursorPositionByWords. In "one two" from 3 the scan
// finds no word at 3, meets the second one at 4 and returns 7. Without a further word it returns
// the last acceptable position.
int CEditorParagraph::getNextWordEnd(int position) const
{
    const int last = GetLastAcceptableCursorPosition();
    if (position >= last)
        return -1;
    for (int at = position; at < last; at++) {
        int start = 0, length = 0;
        if (GetWordBounds(at, start, length) && start + length > position)
            return std::min(start + length, last);
    }
    return last;
}

int CEditorParagraph::getPrevCursorPositionByWords(int position) const
{
    if (position <= 0)
        return -1;
    int start = 0, length = 0;
    // Asking about the character before the caret lets a caret at a word's start reach the
    // previous word: in "one two" position 4 looks at 3 and returns 0.
    GetWordAreaBounds(position - 1, start, length);
    return start;
}

// The end is exclusive, so a position right after the last letter is not in the word. When it
// returns false, start and length are left as they were.
bool CEditorParagraph::GetWordBounds(int position, int& start, int& length) const
{
    const int index = words.GetLeftWordIndex(position);
    if (index < 0)
        return false;
    const CParagraphWord& word = words.GetWord(index);
    if (position < word.Start || position >= word.Start + word.Length)
        return false;
    start = word.Start;
    length = word.Length;
    return true;
}

// Finds the first word that the range touches. In "one two" with start 3 and count 2 position 3 is
// in no word; the next word starts at 4, which is before 5, so 4 is tried and index 1 is returned.
// The loop ends because next grows on each turn.
int CEditorParagraph::GetWordIndex(int start, int count) const
{
    if (words.Count() == 0)
        return -1;
    int position = start;
    for (int next = words.GetLeftWordIndex(start) + 1;; next++) {
        const int index = words.GetLeftWordIndex(position);
        if (index >= 0) {
            const CParagraphWord& word = words.GetWord(index);
            if (position >= word.Start && position < word.Start + word.Length)
                return index;
        }
        if (next >= words.Count() || words.GetWord(next).Start >= start + count)
            return -1;
        position = words.GetWord(next).Start;
    }
}

// Works for either order of the two ends: anchor 7 and cursor 2 give start 2 and count 5. Both
// ends must lie in this paragraph; an end elsewhere is reported and counts as 0.
void CEditorParagraph::GetRangeBounds(const CEditorRange* range, int& start, int& count) const
{
    const int a = selectionGetIndex(range->Anchor()), c = selectionGetIndex(range->Cursor());
    start = std::min(a, c);
    count = std::abs(a - c);
}

int CEditorParagraph::GetWordIndex(const CEditorRange* range) const
{
    int start = 0, count = 0;
    GetRangeBounds(range, start, count);
    return GetWordIndex(start, count);
}

void CEditorParagraph::GetAllWords(PObj::CArray<CParagraphWord>& out) const
{
    // Appends to what the caller's array already holds.
    for (int i = 0; i < words.Count(); i++)
        out.Add(words.GetWord(i));
}

// In a hidden paragraph the cursor is reset, so callers must be ready for one that is not set.
// With length 5, position 4 is stored as it is, while 5 and above become End.
void CEditorParagraph::setCursor(CEditorCursor* cursor, int position)
{
    if (IsHidden()) {
        cursor->Reset();
        return;
    }
    cursor->SetLocation(this, position >= GetLength() ? End : position);
}

// The cursor goes to the start and the anchor to the end, the reverse of a selection dragged
// forward.
void CEditorParagraph::setRange(CEditorRange* range, int start, int count)
{
    setCursor(&range->Cursor(), start);
    setCursor(&range->Anchor(), start + count);
}

// --- line geometry --------------------------------------------------------------------------------

PObj::CPoint CEditorParagraph::CaretPoint(const IRenderedParagraphLine* line, int position, CRenderedGlyphGroupHeight& height)
{
    PObj::CPoint baseline;
    int direction = 0;
    // The line wants an offset from its own first character, not a position in the paragraph.
    line->GetCaretInfo(position - line->GetFirst(), baseline, height, direction);
    return baseline;
}

PObj::CRect CEditorParagraph::RunRect(const IRenderedParagraphLine* line, int start, int count)
{
    PObj::CPtr<Image::IRegion> region = PObj::CreateObject<Image::IRegion>(L"Image.Region");
    AddRunRegion(line, start, count, region);
    return region->GetBoundingRect();
}

// Cuts the run to the line first, so callers may pass runs that span several lines. For a line
// holding 10 to 19, start 5 and count 8 leave 10 to 12, asked for as offset 0 and count 3. A run
// outside the line adds nothing.
void CEditorParagraph::AddRunRegion(const IRenderedParagraphLine* line, int start, int count, Image::IRegion* region)
{
    const int first = line->GetFirst();
    const int a = std::max(start, first), b = std::min(start + count, first + line->GetCount());
    if (a < b)
        region->AddRegion(line->GetRegion(a - first, b - a, IRenderedParagraphLine::RK_Highlight));
}

// --- caret and range ----------------------------------------------------------------------------

bool CEditorParagraph::GetCaret(CEditorRange* range)
{
    if (!IsRenderedValid())
        POBJ_INTERNAL_ERROR();
    if (IsHidden())
        return false;
    if (range->Cursor().GetItem() != this) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    const int pos = selectionGetIndex(range->Cursor());
    const bool affinity = (range->GetCaretBindingMask() & CEditorRange::LineEndAffinity) != 0;
    // The same position can be the end of one line or the start of the next; the range's affinity
    // decides where the caret appears.
    const int lineIndex = FindLineIndexBySymbol(pos, affinity);
    PObj::CPtr<IRenderedParagraphLine> line = GetLine(lineIndex);
    const int i = pos - line->GetFirst();
    CRenderedGlyphGroupHeight height;
    const PObj::CPoint point = CaretPoint(line, pos, height);
    // Saved before the shape is chosen: Up, Down and Page keys aim at this point, so it must be
    // the text position and not a corner of the caret rectangle.
    range->SetCaretBindingPointRender(point);
    // Gives the extent of the character under the caret in overwrite mode. It is -1 at the end,
    // where there is nothing to cover and the thin caret is used.
    const int next = getNextCursorPosition(pos);
    PObj::CRect caret;
    // A thin caret is also used in overwrite mode before a line separator, which insertChar does
    // not overwrite.
    if (EditorSettings()->IsInInsertMode() || next == -1 || charAt(Paragraph()->GetText(), pos) == LineSeparator) {
        // The width is 2 units on screen, converted so that the caret keeps its thickness at every
        // zoom; half of it lies before the text position.
        const int w = ScaleSystem()->VisibleToRender(2);
        caret = CDirectionTools(line->GetDirection()).BuildRect(point, w / 2, height.Ascent(), w, height.Height());
    } else if (affinity && i == line->GetCount() && lineIndex + 1 < GetLinesCount()) {
        // The caret is bound to this line's end, but the character it would overwrite is the first
        // one of the next line, so the block is taken from there.
        PObj::CPtr<IRenderedParagraphLine> following = GetLine(lineIndex + 1);
        if (following->GetFirst() != pos)
            POBJ_INTERNAL_ERROR();
        caret = RunRect(following, following->GetFirst(), next - pos);
    } else {
        caret = RunRect(line, pos, next - pos);
    }
    range->SetCaretRect(caret);
    setCurrentBlock(pos);
    return true;
}

void CEditorParagraph::setCurrentBlock(int position) const
{
    // The block of the page element the character belongs to; none clears the current block.
    PObj::CUnicodeString blockId;
    const TextRendering::IRenderedParagraph* rendered = Paragraph();
    ITextStorage* storage = RenderSystem()->TextStorage();
    // The length bounds the position below: a caret after the last character uses that character,
    // so length 5 and position 5 look up 4. An empty paragraph leaves the block id empty.
    const int length = rendered ? rendered->GetLength() : 0;
    DocumentProcessing::CPageElementId element;
    TextRendering::CTextPos place;
    if (rendered && storage && length > 0 &&
        rendered->GetDocumentPosition(std::clamp(position, 0, length - 1), element, place))
        if (PObj::CPtr<IPageElement> found = storage->GetPageElement(element))
            blockId = found->GetBlockId().ToString();
    // Called in every case, so a block set for an earlier caret position does not linger.
    RenderSystem()->SetCurrentBlock(blockId);
}

// An empty selection at End would put the caret behind the paragraph mark, so it is moved before
// it. A non-empty selection keeps End, because there it means that the mark is selected too.
// Returns true only if the range was moved.
bool CEditorParagraph::correctRange(CEditorRange* range)
{
    if (!range->IsEmpty() || range->Cursor().GetItem() != this || range->Cursor().GetIndex() != End)
        return false;
    range->SetLocation(this, GetLastAcceptableCursorPosition(), true, 3);
    return true;
}

bool CEditorParagraph::GetRange(CEditorRange* range)
{
    if (!IsRenderedValid())
        POBJ_INTERNAL_ERROR();
    if (IsHidden())
        return false;
    // The correction applies to the main selection, whichever range was passed in, and comes first
    // so that a main range passed here is measured at its final place.
    const bool result = correctRange(&SelectionSystem()->Range());
    CEditorRange& error = SelectionSystem()->ErrorRange();
    // The error range is refreshed along with any other range; it has to lie within a single
    // paragraph.
    if (selectionIsInside(error.Cursor())) {
        if (!selectionIsInside(error.Anchor()))
            POBJ_INTERNAL_ERROR();
        else
            getRange(&error, true);
    }
    const bool flag = !(RenderSystem()->IsInsideSelection() && EditorSettings()->IsInRedactionMode());
    if (range->Cursor().GetItem() == this && range->Anchor().GetItem() == this)
        getRange(range, flag);
    return result;
}

void CEditorParagraph::getRange(CEditorRange* range, bool) const
{
    if (!selectionIsInside(range->Cursor()) || !selectionIsInside(range->Anchor())) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    Image::IRegion* region = range->GetRangeRegion();
    // The region is emptied first, so an empty range ends with an empty region and not with the
    // one from the last call.
    region->SetRect(PObj::CRect());
    int start = 0, count = 0;
    GetRangeBounds(range, start, count);
    const bool affinity = (range->GetCaretBindingMask() & CEditorRange::LineEndAffinity) != 0;
    int position = start;
    for (int index = FindLineIndexBySymbol(start, affinity); index < GetLinesCount() && position < start + count; index++) {
        PObj::CPtr<IRenderedParagraphLine> line = GetLine(index);
        const int first = line->GetFirst(), end = first + line->GetCount();
        const int a = std::max(position, first), b = std::min(start + count, end);
        if (a < b)
            AddRunRegion(line, a, b - a, region);
        position = end;
    }
}

// --- keys ---------------------------------------------------------------------------------------

bool CEditorParagraph::OnKeyDown(unsigned key, bool shift, bool control, CEditorRange* range)
{
    if (!IsRenderedValid())
        POBJ_INTERNAL_ERROR();
    if (IsHidden())
        return false;
    // On read-only text the editing keys fall through to the base class, while the movement keys
    // work as usual.
    const bool editable = !IsReadOnly();
    switch (key) {
    case 33:
    case 34:
        return keydownPage(key == 34, shift, range);
    case 35:
    case 36:
        return keydownHomeEnd(key == 35, shift, control, range);
    case 37:
    case 39:
        return keydownLeftRight(key == 39, shift, control, range);
    case 38:
    case 40:
        return keydownUpDown(key == 40, shift, control, range);
    case 46:
        if (editable)
            return keydownDelete(control);
        break;
    case 8:
        if (editable)
            return keydownBack(control);
        break;
    case 13:
        // With Shift the line breaks inside the paragraph; without it the paragraph is split.
        if (editable)
            return insertChar(shift ? LineSeparator : L'\n');
        break;
    case 9:
        if (editable)
            return insertChar(L'\t');
        break;
    case 189:
        if (editable)
            return control ? insertChar(0x00AC) : false;
        break;
    default:
        break;
    }
    return CEditorDefaultItem::OnKeyDown(key, shift, control, range);
}

bool CEditorParagraph::selectionEmptyLeftHere(CEditorRange* range) { return collapseHere(range, false); }
bool CEditorParagraph::selectionEmptyRightHere(CEditorRange* range) { return collapseHere(range, true); }

// Collapses the main selection to one end of the given range. With anchor 2 and cursor 7, right
// picks the cursor at 7 and left the anchor at 2; with the two swapped the comparison still picks
// the greater or the lesser one. Both ends must lie in this paragraph and the main selection must
// not be empty.
bool CEditorParagraph::collapseHere(CEditorRange* range, bool right)
{
    CEditorRange& main = SelectionSystem()->Range();
    if (main.IsEmpty() || !selectionIsInside(range->Cursor()) || !selectionIsInside(range->Anchor())) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    const bool anchorFirst = selectionGetIndex(range->Anchor()) < selectionGetIndex(range->Cursor());
    const CEditorCursor& end = anchorFirst != right ? range->Anchor() : range->Cursor();
    main.SetLocation(end.GetItem(), end.GetIndex(), true, 3);
    return true;
}

bool CEditorParagraph::keydownLeftRight(bool right, bool shift, bool ctrl, CEditorRange* range)
{
    CEditorRange& main = SelectionSystem()->Range();
    // A plain arrow on a selection only drops it to the matching side and moves no further.
    if (!shift && !main.IsEmpty()) {
        right ? selectionEmptyRightHere(range) : selectionEmptyLeftHere(range);
        return main.IsEmpty();
    }
    int position;
    if (selectionIsInside(main.Cursor())) {
        const int pos = selectionGetIndex(main.Cursor());
        position = right ? (ctrl ? getNextWordEnd(pos) : getNextCursorPosition(pos))
                         : (ctrl ? getPrevCursorPositionByWords(pos) : getPrevCursorPosition(pos));
        // There is no place left in this paragraph. The selection is untouched and false is
        // returned.
        if (position == -1)
            return false;
    } else {
        // The cursor comes from another item: moving right enters at the start, moving left at the
        // last character. Length 4 gives 3; the lower bound of 0 serves an empty paragraph.
        position = right ? 0 : std::max(0, GetLength() - 1);
    }
    // The third argument says whether the anchor moves along; with Shift it stays and the
    // selection grows.
    main.SetLocation(this, position, !shift, 3);
    return true;
}

// Moves by lines, or by whole paragraphs with Control. At the first or last line it puts the caret
// on the paragraph's edge and still returns false, so false does not mean that nothing has
// changed.
bool CEditorParagraph::keydownUpDown(bool down, bool shift, bool ctrl, CEditorRange* range)
{
    CEditorRange& main = SelectionSystem()->Range();
    if (!shift && !main.IsEmpty()) {
        down ? selectionEmptyRightHere(range) : selectionEmptyLeftHere(range);
        return main.IsEmpty();
    }
    const bool inside = selectionIsInside(main.Cursor());
    if (ctrl) {
        if (!down) {
            if (inside && main.Cursor().GetIndex() < 1)
                return false;
            main.SetLocation(this, 0, !shift, 3);
            return true;
        }
        if (inside) {
            main.SetLocation(this, GetLastAcceptableCursorPosition(), !shift, 3);
            return false;
        }
        main.SetLocation(this, 0, !shift, 3);
        return true;
    }
    const uint32_t affinity = main.GetCaretBindingMask() & CEditorRange::LineEndAffinity;
    int target;
    if (inside) {
        const int current = FindLineIndexBySymbol(selectionGetIndex(main.Cursor()), affinity != 0);
        if (!down && current == 0) {
            main.SetLocation(this, 0, !shift, affinity | 2);
            return false;
        }
        if (down && current == GetLinesCount() - 1) {
            main.SetLocation(this, GetLastAcceptableCursorPosition(), !shift, affinity | 2);
            return false;
        }
        target = down ? current + 1 : current - 1;
    } else {
        if (GetLinesCount() == 0) {
            POBJ_INTERNAL_ERROR();
            return false;
        }
        // A cursor that comes from another item enters by the near side: the first line going
        // down, the last one going up.
        target = down ? 0 : GetLinesCount() - 1;
    }
    PObj::CPtr<IRenderedParagraphLine> line = GetLine(target);
    // The hit uses the saved caret point and not the character index, so the caret keeps its place
    // across lines of different lengths.
    const int i = LineHit(line, main.GetCaretBindingPointRender()) - line->GetFirst();
    // A hit behind the last character gives a position that the next line shares. For a line
    // holding 10 to 19, i is 10 and the position 20; only the line-end affinity keeps the caret on
    // the target line.
    uint32_t mask = affinity;
    if (i == line->GetCount())
        mask = CEditorRange::LineEndAffinity;
    // Keeps the caret before a line separator or paragraph mark even if the hit lies behind it.
    const int position = std::min(line->GetFirst() + i, GetLastAcceptableCursorPositionInLine(target));
    main.SetLocation(this, position, !shift, mask | 2);
    return true;
}

bool CEditorParagraph::keydownHomeEnd(bool end, bool shift, bool ctrl, CEditorRange* range)
{
    CEditorRange& main = SelectionSystem()->Range();
    // Unlike the arrow keys, this goes on after the selection is dropped and moves from the end it
    // was dropped to.
    if (!shift && !main.IsEmpty())
        end ? selectionEmptyRightHere(range) : selectionEmptyLeftHere(range);
    int position;
    if (ctrl) {
        position = end ? GetLastAcceptableCursorPosition() : 0;
    } else {
        // Without Control the target is a line of this paragraph, so the cursor must be in it.
        if (!selectionIsInside(main.Cursor()))
            return false;
        const bool affinity = (main.GetCaretBindingMask() & CEditorRange::LineEndAffinity) != 0;
        // With affinity, a caret shown at a line's end stays on that line; a second press of End
        // would otherwise run to the next line.
        const int index = FindLineIndexBySymbol(selectionGetIndex(main.Cursor()), affinity);
        position = end ? GetLastAcceptableCursorPositionInLine(index) : GetLine(index)->GetFirst();
    }
    main.SetLocation(this, position, !shift, end ? 7 : 3);
    return true;
}

bool CEditorParagraph::keydownPage(bool down, bool shift, CEditorRange* range)
{
    CEditorRange& main = SelectionSystem()->Range();
    if (!shift && !main.IsEmpty())
        down ? selectionEmptyRightHere(range) : selectionEmptyLeftHere(range);
    const int edge = down ? GetLastAcceptableCursorPosition() : 0;
    // A page move that starts here goes to the edge and returns false, as the target lies outside
    // this paragraph.
    if (selectionIsInside(main.Cursor())) {
        main.SetLocation(this, edge, !shift, 0);
        return false;
    }
    const PObj::CPoint point = main.GetCaretBindingPointRender();
    const PObj::CRect rect = GetRenderedRect();
    // Decides whether the page target falls in this paragraph. With a rectangle from 100 to 200
    // and a move down, y 150 stops at the nearest line, while y 250 is beyond it, so the cursor is
    // put on the far edge and false is returned.
    if (down ? point.y < rect.bottom : point.y >= rect.top) {
        const int index = FindLineIndexByPoint(point);
        PObj::CPtr<IRenderedParagraphLine> line = GetLine(index);
        main.SetLocation(this, std::min(LineHit(line, point), GetLastAcceptableCursorPositionInLine(index)), !shift, 0);
        return true;
    }
    main.SetLocation(this, edge, !shift, 0);
    return false;
}

// The shared start of both delete keys. The caller must already have dealt with a non-empty
// selection and with read-only text; both are reported here. A caret in another item is no error
// and also gives -1.
int CEditorParagraph::deletionCaret() const
{
    CEditorRange& main = SelectionSystem()->Range();
    if (!main.IsEmpty() || IsReadOnly()) {
        POBJ_INTERNAL_ERROR();
        return -1;
    }
    return selectionIsInside(main.Cursor()) ? selectionGetIndex(main.Cursor()) : -1;
}

bool CEditorParagraph::keydownDelete(bool ctrl)
{
    const int pos = deletionCaret();
    if (pos < 0)
        return false;
    int end = ctrl ? getNextCursorPositionByWords(pos) : getNextCursorPosition(pos);
    // There is no next position at the paragraph's end, so end becomes equal to pos and nothing is
    // deleted. In "abc\n" with the caret at 3 the mark therefore stays.
    if (end == -1)
        end = GetLastAcceptableCursorPosition();
    if (end < pos) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    if (end == pos)
        return false;
    // Recorded before the text changes, so that undo can bring back the selection as it was.
    RenderSystem()->CreateSelectionUndoEvent();
    deleteChars(pos, end - pos);
    return true;
}

bool CEditorParagraph::keydownBack(bool ctrl)
{
    const int pos = deletionCaret();
    if (pos < 0)
        return false;
    int start;
    if (ctrl) {
        start = getPrevCursorPositionByWords(pos);
        if (start == -1 && pos > 0)
            start = 0;
    } else {
        start = getPrevCursorPosition(pos);
    }
    // At the paragraph's start there is nothing to remove here: false is returned and no undo
    // event has been made.
    if (start == -1)
        return false;
    RenderSystem()->CreateSelectionUndoEvent();
    deleteChars(start, pos - start);
    return true;
}

bool CEditorParagraph::OnChar(wchar_t c)
{
    // Typing into read-only text is an ordinary case and is refused quietly; insertChar treats the
    // same state as an internal error.
    if (IsReadOnly())
        return false;
    return insertChar(c);
}

bool CEditorParagraph::insertChar(wchar_t c)
{
    if (IsReadOnly()) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    CEditorRange& main = SelectionSystem()->Range();
    if (!selectionIsInside(main.Cursor()))
        return false;
    CRenderSystemX* system = RenderSystem();
    // Joins the insertion and the deletion of the overwritten characters, so one undo takes back
    // both.
    CEditGroup group(system);
    system->CreateSelectionUndoEvent();
    const int pos = selectionGetIndex(main.Cursor());
    // Made before the insertion, because the properties come from the character that now stands
    // before the caret.
    PObj::CPtr<ICharParams> params = createCharParamsForInsertChar(pos);
    if (c == L'\n') {
        // The paragraph splits; the caret goes to the start of the new paragraph.
        const int index = text->GetParagraphIndex(Paragraph());
        insertChars(pos, PObj::CUnicodeString(L"\n", 1), params);
        if (CEditorItem* parent = Parent())
            for (CEditorItem* item = parent->First(); item; item = item->Next()) {
                // Siblings may be items of other kinds. The new paragraph is found by its index in
                // the text, one after this one, and not by its place among the items.
                auto* paragraph = dynamic_cast<CEditorParagraph*>(item);
                if (paragraph && text->GetParagraphIndex(paragraph->Paragraph()) == index + 1) {
                    main.SetLocation(paragraph, 0, true, 3);
                    break;
                }
            }
        return true;
    }
    // Measured on the old text. One caret step may span several characters, and all of them are
    // overwritten together.
    const int next = getNextCursorPosition(pos);
    const int overwrite = !EditorSettings()->IsInInsertMode() && next != -1 ? next - pos : 0;
    const int oldLength = GetLength();
    insertChars(pos, PObj::CUnicodeString(&c, 1), params);
    if (c != LineSeparator && overwrite > 0) {
        // Only a text that grew has the typed character before the overwritten ones.
        const int newLength = GetLength();
        // With "abc", the caret at 1 and X typed over b, the text first becomes "aXbc". It grew
        // from 3 to 4, so p is 2 and deleting one character leaves "aXc". If the text did not
        // grow, nothing is deleted.
        const int p = newLength > oldLength ? pos + 1 : pos;
        if (newLength > oldLength && p < newLength && charAt(Paragraph()->GetText(), p) != LineSeparator)
            deleteChars(p, overwrite);
    }
    return true;
}

PObj::CPtr<ICharParams> CEditorParagraph::createCharParamsForInsertChar(int position) const
{
    PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    IAbstractTextParagraph* source = Paragraph()->GetSource();
    // Takes the character before the caret, or the first one when the caret is at 0. For a source
    // of length 5, position 5 uses index 4. An empty source leaves the new object as created.
    if (source && source->GetLength() > 0)
        source->GetParams(std::min(std::max(0, position - 1), source->GetLength() - 1), params);
    uint32_t mask = 0, fontMask = 0;
    // Comes after the neighbour's properties, so those chosen for the next typed text win, but
    // only the ones named in the two masks.
    if (ICharParams* current = SelectionSystem()->CurrentCharParams(mask, fontMask))
        params->CopyFrom(current, mask, fontMask);
    // Typed text is never shown as uncertain.
    params->ChangeFlags(ICharParams::CP_Uncertain | ICharParams::CP_Uncertain2 | ICharParams::CP_Suspicious, 0);
    return params;
}

int CEditorParagraph::getInsertCharRenderPosition(int position) const
{
    PObj::CPtr<IRenderedParagraphLine> line = GetLine(FindLineIndexBySymbol(position, false));
    const CDirectionTools tools(line->GetDirection());
    // Measured from the left edge of the whole paragraph and not of the line, so a line's indent
    // is part of the result.
    return tools.ParallelDifference(LinePosition(line, position), tools.Left(GetRenderedRect()));
}

// With the paragraph at 100 in the text, position 3 and count 2 delete from 103 up to but not
// including 105.
void CEditorParagraph::deleteChars(int position, int count)
{
    const int start = paragraphStart();
    text->DeleteRange(start + position, start + position + count);
}

void CEditorParagraph::insertChars(int position, const PObj::CUnicodeString& chars, const ICharParams* params)
{
    text->InsertChars(paragraphStart() + position, chars, params);
}

// --- mouse --------------------------------------------------------------------------------------

bool CEditorParagraph::OnLButton(PObj::CPoint point, unsigned flags, bool down, bool outside)
{
    if (!IsRenderedValid())
        POBJ_INTERNAL_ERROR();
    if (IsHidden())
        return false;
    // Stored for press and release alike, so a mouse move reported at the same point is recognised
    // and ignored.
    lastMousePoint = point;
    if (!down)
        return true;
    return mouseOnLButtonDown(point, flags, outside);
}

bool CEditorParagraph::mouseIsInsideNClick(uint32_t time, const PObj::CPoint& point) const
{
    // Unsigned subtraction stays right when the clock wraps: a click at 5 after one at 4294967290
    // is 11 milliseconds later. The distance is tested on each axis separately.
    return time - lastClickInfo.Time <= static_cast<uint32_t>(DoubleClickTime) &&
           std::abs(point.x - lastClickInfo.Point.x) <= DoubleClickArea &&
           std::abs(point.y - lastClickInfo.Point.y) <= DoubleClickArea;
}

bool CEditorParagraph::mouseOnLButtonDown(const PObj::CPoint& point, unsigned flags, bool margin)
{
    const uint32_t time = nowMilliseconds();
    bool handled;
    // Shift or Control makes the click a single one and starts a new sequence, since such clicks
    // extend or modify a selection.
    if (!(flags & (MF_Shift | MF_Control)) && lastClickInfo.Count > 0 && mouseIsInsideNClick(time, point)) {
        lastClickInfo.Count++;
        if (lastClickInfo.Count < 2)
            POBJ_INTERNAL_ERROR();
        // The second click selects as a double click and the third as a triple one. A fourth
        // raises the count to 4, is handled as a double click and sets it back to 2, so further
        // fast clicks alternate.
        if (lastClickInfo.Count == 3) {
            handled = mouseTripleClickLeft(point, flags, margin);
        } else {
            handled = mouseDoubleClickLeft(point, flags, margin);
            lastClickInfo.Count = 2;
        }
        lastClickInfo.Time = time;
    } else {
        handled = mouseSingleClickLeft(point, flags, margin);
        lastClickInfo.Time = time;
        lastClickInfo.Count = 1;
    }
    // The next click is compared with this one and not with the first of the sequence.
    lastClickInfo.Point = point;
    return handled;
}

void CEditorParagraph::mouseSelectLine(int index)
{
    PObj::CPtr<IRenderedParagraphLine> line = GetLine(index);
    CEditorRange& main = SelectionSystem()->Range();
    // The anchor goes to the line's start first and the cursor then extends to its end, the order
    // SetLocation needs to form a range.
    main.SetLocation(this, line->GetFirst(), true, 3);
    main.SetLocation(this, line->GetFirst() + line->GetCount(), false, 3);
    // The mode decides how OnMouseMove extends the selection while the button is held.
    RenderSystem()->BeginSelection(CRenderSystemX::SM_Line);
}

bool CEditorParagraph::mouseSingleClickLeft(const PObj::CPoint& point, unsigned flags, bool margin)
{
    if (margin) {
        mouseSelectLine(FindLineIndexByPoint(point));
        return true;
    }
    const int index = FindLineIndexByPoint(point);
    PObj::CPtr<IRenderedParagraphLine> line = GetLine(index);
    const int i = LineHit(line, point) - line->GetFirst();
    const int position = std::min(line->GetFirst() + i, GetLastAcceptableCursorPositionInLine(index));
    CEditorRange& main = SelectionSystem()->Range();
    // Shift extends only if there is an anchor to extend from; otherwise the click places the
    // caret as usual.
    const bool extend = (flags & MF_Shift) && main.Anchor().IsSet();
    // A click behind the last character gets its own binding mask, because the same position is
    // also the start of the next line.
    main.SetLocation(this, position, !extend, i == line->GetCount() ? 7 : 3);
    RenderSystem()->BeginSelection(CRenderSystemX::SM_Symbol);
    return true;
}

bool CEditorParagraph::mouseDoubleClickLeft(const PObj::CPoint& point, unsigned flags, bool margin)
{
    if (flags & (MF_Shift | MF_Control))
        POBJ_INTERNAL_ERROR();
    // A double click in the margin selects the paragraph, except in a system created on an IText,
    // where it selects a word like any other.
    if (margin && !RenderSystem()->IsCreatedOnIText())
        mouseSelectParagraph();
    else
        mouseSelectWord(point);
    return true;
}

bool CEditorParagraph::mouseTripleClickLeft(const PObj::CPoint&, unsigned flags, bool margin)
{
    if (flags & (MF_Shift | MF_Control))
        POBJ_INTERNAL_ERROR();
    // Counted as handled, but the word selected by the second click stays selected.
    if (RenderSystem()->IsCreatedOnIText())
        return true;
    if (margin)
        mouseSelectDocument();
    else
        mouseSelectParagraph();
    return true;
}

void CEditorParagraph::mouseSelectWord(const PObj::CPoint& point)
{
    const int index = FindLineIndexByPoint(point);
    PObj::CPtr<IRenderedParagraphLine> line = GetLine(index);
    const int p = LineHit(line, point);
    const int last = GetLastAcceptableCursorPositionInLine(index);
    CEditorRange& main = SelectionSystem()->Range();
    // Handles a hit within the line's text. In the last item of a system created on an IText a hit
    // behind it is also pulled back to the text, so the end is not selected there.
    if (p <= last || (RenderSystem()->IsCreatedOnIText() && Next() == nullptr)) {
        const int q = std::min(p, last);
        int start = 0, length = 0;
        if (GetWordBounds(q, start, length)) {
            main.SetLocation(this, start, true, 3);
            main.SetLocation(this, start + length, false, 3);
        } else {
            // Between words there is nothing to select, so only the caret is placed.
            main.SetLocation(this, q, true, 3);
        }
    } else {
        // The hit lies behind the last caret position. In "abc\n" a hit at 4 with last at 3
        // selects from 3 to End, which is the paragraph mark.
        main.SetLocation(this, last, true, 3);
        main.SetLocation(this, End, false, 3);
    }
    RenderSystem()->BeginSelection(CRenderSystemX::SM_Word);
}

void CEditorParagraph::mouseSelectParagraph()
{
    CEditorRange& main = SelectionSystem()->Range();
    main.SetLocation(this, 0, true, 3);
    // End takes in the paragraph mark, which the last acceptable cursor position would leave out.
    main.SetLocation(this, End, false, 3);
    RenderSystem()->BeginSelection(CRenderSystemX::SM_Paragraph);
}

void CEditorParagraph::mouseSelectDocument()
{
    CEditorRange& main = SelectionSystem()->Range();
    // The range is set on the topmost item, so it covers all that lies below it and not just this
    // paragraph.
    CEditorItem* top = GetTopParent();
    main.SetLocation(top, 0, true, 3);
    main.SetLocation(top, End, false, 3);
    RenderSystem()->BeginSelection(CRenderSystemX::SM_Document);
}

bool CEditorParagraph::OnMouseMove(PObj::CPoint point, unsigned flags)
{
    if (!IsRenderedValid())
        POBJ_INTERNAL_ERROR();
    if (IsHidden())
        return false;
    // The mouse has not really moved since the last event, so a selection made by the click is not
    // disturbed.
    if (point == lastMousePoint)
        return true;
    lastMousePoint = point;
    if (!(flags & MF_LeftButton))
        return false;
    switch (RenderSystem()->GetSelectionMode()) {
    case CRenderSystemX::SM_Symbol:
        return mouseSymbolMove(point);
    case CRenderSystemX::SM_Line:
        return mouseLineMove(point);
    case CRenderSystemX::SM_Word:
    case CRenderSystemX::SM_Paragraph:
    case CRenderSystemX::SM_Document:
        // Moves after a double or triple click are swallowed, so a small slip of the hand does not
        // shrink the selected word or paragraph.
        return true;
    case CRenderSystemX::SM_None:
    case CRenderSystemX::SM_Redaction:
        return false;
    default:
        POBJ_INTERNAL_ERROR();
        return false;
    }
}

bool CEditorParagraph::mouseSymbolMove(const PObj::CPoint& point)
{
    const int index = FindLineIndexByPoint(point);
    PObj::CPtr<IRenderedParagraphLine> line = GetLine(index);
    const CDirectionTools tools(line->GetDirection());
    CEditorRange& main = SelectionSystem()->Range();
    // In this case there is nothing behind the text to select, so a drag past the right edge stays
    // within the line's acceptable positions.
    const bool lastOfText = RenderSystem()->IsCreatedOnIText() && Next() == nullptr;
    if (tools.IsOnRightEq(point, tools.BottomRight(line->GetRect())) && !lastOfText)
        main.SetLocation(this, End, false, 3);
    else
        main.SetLocation(this, std::min(LineHit(line, point), GetLastAcceptableCursorPositionInLine(index)), false, 3);
    return true;
}

bool CEditorParagraph::mouseLineMove(const PObj::CPoint& point)
{
    const int target = FindLineIndexByPoint(point);
    PObj::CPtr<IRenderedParagraphLine> line = GetLine(target);
    const int lineFirst = line->GetFirst(), lineEnd = lineFirst + line->GetCount();
    CEditorRange& main = SelectionSystem()->Range();
    // The selection grows by whole lines. If the anchor is here, its line is known and both ends
    // can be set directly.
    if (main.Anchor().GetItem() == this) {
        const int anchorLine = FindLineIndexBySymbol(selectionGetIndex(main.Anchor()), false);
        if (anchorLine == target) {
            mouseSelectLine(target);
            return true;
        }
        PObj::CPtr<IRenderedParagraphLine> a = GetLine(anchorLine);
        if (anchorLine < target) {
            main.Anchor().SetLocation(this, a->GetFirst());
            main.SetLocation(this, lineEnd, false, 3);
        } else {
            main.Anchor().SetLocation(this, a->GetFirst() + a->GetCount());
            main.SetLocation(this, lineFirst, false, 3);
        }
        return true;
    }
    // The anchor is in another item. If that item comes first, this line is taken to its end,
    // otherwise to its start, so the line under the mouse is always included.
    const bool anchorFirst = main.Anchor().GetItem() && CEditorItem::Compare(main.Anchor().GetItem(), this) < 0;
    main.SetLocation(this, anchorFirst ? lineEnd : lineFirst, false, 3);
    // The anchor has to reach the edge of a line that belongs to its own item, so a command
    // started from the top item does it. It runs after the cursor is set because it works on the
    // finished range.
    CMoveAnchorToLineBeginOrEndCommand command(&main, anchorFirst);
    if (!command.Execute(GetTopParent()))
        POBJ_INTERNAL_ERROR();
    return true;
}

HCURSOR CEditorParagraph::GetCursor(PObj::CPoint point) const
{
    if (!IsRenderedValid())
        POBJ_INTERNAL_ERROR();
    const int index = FindLineIndexByPoint(point);
    PObj::CPtr<IRenderedParagraphLine> line = GetLine(index);
    const int direction = line->GetDirection();
    const bool redaction = EditorSettings()->IsInRedactionMode();
    const CPelmUIGDIStorage& storage = PelmUIGDIStorage();
    switch (direction) {
    case 0:
    case 1:
        // The line's direction is added to the first redaction cursor, so the four cursors must
        // stay next to each other in the enumeration, in the order of directions 0 to 3.
        return redaction ? storage.Cursor(static_cast<CPelmUIGDIStorage::TCursor>(CPelmUIGDIStorage::C_RedactionLeftToRight + direction))
                         : storage.IBeam();
    case 2:
    case 3:
        return redaction ? storage.Cursor(static_cast<CPelmUIGDIStorage::TCursor>(CPelmUIGDIStorage::C_RedactionLeftToRight + direction))
                         : storage.Cursor(CPelmUIGDIStorage::C_HBeam);
    default:
        POBJ_INTERNAL_ERROR();
        return ViewportSystem()->GetDefaultCursor();
    }
}

// --- drawing and spelling -----------------------------------------------------------------------

void CEditorParagraph::Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const
{
    if (!IsRenderedValid())
        POBJ_INTERNAL_ERROR();
    // The order is the stacking order: what is drawn later covers what came before, so both
    // backgrounds precede the text.
    if (layers & EDL_Background)
        drawBackground(context, clip);
    if (layers & EDL_SymbolBackground)
        drawSymbolsBackground(context, clip);
    // The layers come in this fixed order, whatever the order of the bits in the request.
    for (unsigned layer : {EDL_Uncertain, EDL_Text, EDL_Foreground})
        if (layers & layer)
            drawLayer(context, clip, layer);
}

void CEditorParagraph::drawBackground(CGContext* context, const PObj::CRect& clip) const
{
    const IParagraphParams* params = Paragraph()->GetParagraphParams();
    // -1 stands for no background colour, and a paragraph without parameters is treated the same
    // way.
    const int color = params ? params->GetBackground() : -1;
    if (color == -1)
        return;
    PObj::CRect r;
    if (!r.IntersectRect(GetRenderedRect(), clip))
        return;
    const PObj::CRect visible = ScaleSystem()->RenderToVisible(r);
    DrawSupport::CBackgroundColor background(context, static_cast<uint32_t>(color));
    CGContextFillRect(context, CGRectMake(visible.left, visible.top, visible.Width(), visible.Height()));
}

void CEditorParagraph::drawSymbolsBackground(CGContext* context, const PObj::CRect& clip) const
{
    // Drawn before the symbol backgrounds, which therefore lie on top of it, and left out on
    // paper.
    if (EditorStaticConfig()->ShowErrorRange() && !RenderSystem()->IsPrinting())
        drawErrorRange(context);
    drawLayer(context, clip, EDL_SymbolBackground);
}

void CEditorParagraph::drawErrorRange(CGContext* context) const
{
    CEditorRange& error = SelectionSystem()->ErrorRange();
    if (!error.IsSet() || error.Cursor().GetItem() != this || error.Anchor().GetItem() != this)
        return;
    IEditorViewSettings* settings = EditorSettings();
    const uint32_t color = SelectionSystem()->IsErrorRangeSuspicious() ? settings->GetUncertainColor() : settings->GetErrorColor();
    PObj::CPtr<Image::IRegion> region = PObj::CreateObject<Image::IRegion>(L"Image.Region");
    // Works on a copy, because the conversion below changes the region in place and the range must
    // keep its own in render coordinates.
    region->CopyFrom(error.GetRangeRegion());
    ScaleSystem()->RenderToVisible(region);
    PObj::CArray<PObj::CRect> rects;
    const PObj::CRect screen = ViewportSystem()->GetViewScreenRect();
    // Leaves before the graphics state is saved, so each save has its restore.
    if (!DrawSupport::CreateRgnByImageRegion(region, &screen, rects))
        return;
    CGContextSaveGState(context);
    DrawSupport::SetFillColor(context, color);
    DrawSupport::FillRects(context, rects);
    CGContextRestoreGState(context);
}

void CEditorParagraph::drawLayer(CGContext* context, const PObj::CRect& clip, unsigned layer) const
{
    if (layer == EDL_Foreground && !IsRenderedValid())
        POBJ_INTERNAL_ERROR();
    for (int i = 0; i < GetLinesCount(); i++) {
        PObj::CPtr<IRenderedParagraphLine> line = GetLine(i);
        PObj::CRect part;
        // Lines outside the clip are skipped before a painter is built for them.
        if (!part.IntersectRect(line->GetRect(), clip))
            continue;
        CParagraphLinePainter painter(line, this, context, clip);
        switch (layer) {
        case EDL_SymbolBackground:
            painter.DrawSymbolsBackground();
            break;
        case EDL_Uncertain:
            painter.DrawUncertainSymbols();
            break;
        case EDL_Text:
            painter.Draw();
            break;
        default:
            // The default stands for EDL_Foreground, the only other layer passed in by this class.
            painter.DrawForeground();
        }
    }
}

// Does one step of the check. True means that the checker did some work and the paragraph stays
// pending, so the caller should call again; false means that nothing is left to do here. Read-only
// text is marked as done without being checked.
bool CEditorParagraph::CheckSpelling()
{
    if (RenderSystem()->GetSpellSettings() == nullptr) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    if (HasAttribute(A_SpellingPending) && !IsReadOnly()) {
        CInlineSpellingChecker checker(&words, RenderSystem()->GetSpellSettings(), RenderSystem()->IgnoredWordsStorage());
        if (checker.CheckSpelling()) {
            if (EditorSettings()->IsShowCheckSpelling())
                checkSpellingUpdateWords(checker);
            return true;
        }
    }
    // Cleared only when the checker has no more to report. OnReplace and OnChange set it again.
    SetAttribute(A_SpellingPending, false);
    return false;
}

void CEditorParagraph::checkSpellingUpdateWords(CInlineSpellingChecker& checker)
{
    int start = 0, end = 0;
    // The interval is half-open and counts characters of the paragraph; an empty one means that no
    // word changed its look.
    checker.GetUpdateInterval(start, end);
    if (start >= end)
        return;
    PObj::CRect united;
    for (int i = 0; i < GetLinesCount(); i++) {
        PObj::CPtr<IRenderedParagraphLine> line = GetLine(i);
        const int a = std::max(start, line->GetFirst()), b = std::min(end, line->GetFirst() + line->GetCount());
        if (a >= b)
            continue;
        // Only the changed part of each line is taken, converted to screen units before any margin
        // is added.
        PObj::CRect visible = ScaleSystem()->RenderToVisible(RunRect(line, a, b - a));
        // The wave is drawn in the words' wave region and its zigzag reaches past that region's
        // box by its step: all of it is repainted.
        if (PObj::CPtr<Image::IRegion> wave = line->GetRegion(a - line->GetFirst(), b - a, IRenderedParagraphLine::RK_Wave)) {
            ScaleSystem()->RenderToVisible(wave);
            const PObj::CRect box = wave->GetBoundingRect();
            if (!box.IsRectEmpty())
                visible.UnionRect(visible, box);
        }
        // The margin of 3 is in screen units, so it is the same at every zoom.
        visible.InflateRect(3, 3);
        if (united.IsRectEmpty())
            united = visible;
        else
            united.UnionRect(united, visible);
    }
    // The interval has been turned into rectangles and is cleared, so the next update starts
    // afresh.
    checker.ResetUpdateInterval();
    // One rectangle around all changed parts is repainted, which may include unchanged text
    // between them.
    if (!united.IsRectEmpty())
        ViewportSystem()->InvalidateRect(united);
}
