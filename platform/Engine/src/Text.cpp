// The text model: font formatting, character and paragraph parameters, texts and paragraphs, and
// a page's text storage. Changes of a page's texts are recorded on the page's undo stack.
#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "Model.h"
#include "TextModel.h"
#include "Engine/PageEditing.h"
#include "Image/ImageInterfaces.h"

namespace EngineImpl {

// --- font formatting ----------------------------------------------------------------------------

bool CFontFormatting::IsEqual(const IFontFormatting* other, uint32_t mask) const
{
    if (!other) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    // A property outside the mask counts as equal, so a mask of 0 matches any formatting. The face
    // name bit covers the font family as well.
    return (!(mask & F_Bold) || IsBold() == other->IsBold()) && (!(mask & F_Italic) || IsItalic() == other->IsItalic()) &&
           (!(mask & F_Underline) || IsUnderline() == other->IsUnderline()) &&
           (!(mask & F_Strikeout) || IsStrikeout() == other->IsStrikeout()) &&
           (!(mask & F_Size) || GetSize(3) == other->GetSize(3)) &&
           (!(mask & F_WidthScale) || GetWidthScale() == other->GetWidthScale()) &&
           (!(mask & F_FaceName) || (GetFaceName() == other->GetFaceName() && GetFamily() == other->GetFamily())) &&
           (!(mask & F_Spacing) || GetSpacing(3) == other->GetSpacing(3)) &&
           (!(mask & F_Highlight) || GetHighlightColor() == other->GetHighlightColor()) &&
           (!(mask & F_Background) || GetBackgroundColor() == other->GetBackgroundColor());
}

void CFontFormatting::CopyFrom(const IFontFormatting* source, uint32_t mask)
{
    // Checked before anything is written, so a null source or an unknown mask bit leaves the
    // formatting as it was.
    if (!source || (mask & ~static_cast<uint32_t>(F_All))) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (mask & F_Bold)
        bold = source->IsBold();
    if (mask & F_Italic)
        italic = source->IsItalic();
    if (mask & F_Underline)
        underline = source->IsUnderline();
    if (mask & F_Strikeout)
        strikeout = source->IsStrikeout();
    if (mask & F_Size)
        size = source->GetSize(3);
    if (mask & F_WidthScale)
        widthScale = source->GetWidthScale();
    // Name and family travel under one bit, as IsEqual compares them under it; splitting them
    // would leave a copied font unequal to its source.
    if (mask & F_FaceName) {
        faceName = source->GetFaceName();
        family = source->GetFamily();
    }
    if (mask & F_Spacing)
        spacing = source->GetSpacing(3);
    if (mask & F_Highlight)
        highlight = source->GetHighlightColor();
    if (mask & F_Background)
        backgroundColor = source->GetBackgroundColor();
}

// Another unit is reported, but the size in twips is still returned; SetSize, by contrast, leaves
// the size alone.
int CFontFormatting::GetSize(int unit) const
{
    if (unit != 3)
        POBJ_INTERNAL_ERROR();  // sizes are kept in twips
    return size;
}

void CFontFormatting::SetSize(int value, int unit)
{
    if (unit != 3) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    size = value;
}

// --- character parameters -----------------------------------------------------------------------

void CCharParams::CopyFrom(const ICharParams* source, uint32_t mask, uint32_t fontMask)
{
    if (!source || (mask & ~static_cast<uint32_t>(CP_All))) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // The flags in the mask come from the source and the others stay: with flags 1010, mask 0011
    // and source 0101 the result is 1001. The remaining properties go by whole mask bits.
    uint32_t low = mask & CP_Flags;
    flags = (flags & ~low) | (source->GetFlags() & low);
    if (mask & CP_Style)
        styleId = source->GetStyleId();
    if (mask & CP_LanguageId)
        languageId = source->GetLanguageId();
    if (mask & CP_LanguageName)
        languageName = source->GetLanguageName();
    // The values are written into this object's own font, so source and target don't share one. A
    // font mask of 0 leaves the font untouched.
    if (fontMask)
        font->CopyFrom(source->GetFontFormatting(), fontMask);
}

// Same masks as CopyFrom. Paragraphs call this with full masks to decide whether neighbouring
// characters belong in one run, so a property left out here would be lost when runs are merged.
bool CCharParams::IsEqual(const ICharParams* other, uint32_t mask, uint32_t fontMask) const
{
    if (!other) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    uint32_t low = mask & CP_Flags;
    return (flags & low) == (other->GetFlags() & low) && (!(mask & CP_Style) || styleId == other->GetStyleId()) &&
           (!(mask & CP_LanguageId) || languageId == other->GetLanguageId()) &&
           (!(mask & CP_LanguageName) || languageName == other->GetLanguageName()) &&
           font->IsEqual(other->GetFontFormatting(), fontMask);
}

// An independent copy, its font included; the slices kept for undo rely on it.
PObj::CPtr<CCharParams> CCharParams::Copy() const
{
    PObj::CPtr<CCharParams> copy(new CCharParams);
    copy->CopyFrom(this, CP_All, IFontFormatting::F_All);
    return copy;
}

// --- paragraph parameters ---------------------------------------------------------------------------

void CParagraphParams::Assign(const CValues& next)
{
    // Sets the values and tells the owning paragraph, but records nothing. Undo and redo come
    // through here, while edits go through change().
    values = next;
    if (owner)
        owner->NotifyWholeChange();
}

// The recorded way to set values. Equal values return early, so they cause neither a notification
// nor an undo step; without an owner the values are set, but no step is recorded.
void CParagraphParams::change(const CValues& next)
{
    if (next == values)
        return;
    const CValues before = values;
    Assign(next);
    if (!owner)
        return;
    // The counted pointer keeps the parameters alive for as long as the undo step exists. Both
    // actions call Assign, since going through change() would record a new step while undoing.
    PObj::CPtr<CParagraphParams> self(this);
    RecordUndo(owner->UndoOwner(), [self, before] { self->Assign(before); }, [self, next] { self->Assign(next); });
}

// --- paragraphs -----------------------------------------------------------------------------------

const IUndoable* CParagraph::undoOwner() const
{
    return text ? text->undoOwner : nullptr;
}

int CParagraph::index() const
{
    return text ? text->GetParagraphIndex(this) : -1;
}

// Reports the whole paragraph as changed, from 0 to its length, because paragraph parameters apply
// to all its characters. A paragraph that is in no text has nobody to tell.
void CParagraph::NotifyWholeChange()
{
    if (!text)
        return;
    text->Touched();
    const int p = index();
    const int length = GetLength();
    text->ForEachSink([&](ITextNotification* sink) { sink->NotifyAfterParagraphRangeChange(text, p, 0, length); });
}

wchar_t CParagraph::GetChar(int position) const
{
    if (position < 0 || position >= GetLength()) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    return chars[static_cast<size_t>(position)];
}

PObj::CUnicodeString CParagraph::GetText() const
{
    return PObj::CUnicodeString(chars.data(), static_cast<int>(chars.size()));
}

// Spreads the runs into one parameter pointer per character, so that edits can work by position;
// implode() folds them back. The pointers are not counted: the runs, or the piece they came from,
// must stay alive until implode() has finished.
std::vector<CCharParams*> CParagraph::explode() const
{
    std::vector<CCharParams*> perChar;
    perChar.reserve(chars.size());
    for (const CRun& run : runs)
        perChar.insert(perChar.end(), static_cast<size_t>(run.length), run.params.Ptr());
    return perChar;
}

// Builds the shortest list of runs: neighbours with the same object, or with equal parameters,
// become one run that keeps the first one's object. Pointers A, A, B with B equal to A give one
// run of 3.
void CParagraph::implode(const std::vector<CCharParams*>& perChar)
{
    std::vector<CRun> next;
    for (CCharParams* params : perChar) {
        if (!next.empty() &&
            (next.back().params.Ptr() == params ||
             next.back().params->IsEqual(params, ICharParams::CP_All, IFontFormatting::F_All))) {
            next.back().length++;
            continue;
        }
        next.push_back(CRun{1, PObj::CPtr<CCharParams>(params)});
    }
    // Replaced only at the end, because the old runs may be the sole owners of the objects that
    // perChar points to.
    runs = std::move(next);
}

// Copies a range with its formatting, links and recognition data; the paragraph is not changed.
// The range is not checked here, so callers must pass one that lies inside the paragraph.
CParagraph::CPiece CParagraph::Slice(int position, int length) const
{
    CPiece piece;
    piece.chars = chars.substr(static_cast<size_t>(position), static_cast<size_t>(length));
    int at = 0;
    for (const CRun& run : runs) {
        // The part of this run within the range. With runs of 3 and 4 characters, a slice at 2 of
        // length 3 takes 1 character of the first run and 2 of the second; a run outside gives
        // from >= to and is skipped.
        int from = std::max(at, position), to = std::min(at + run.length, position + length);
        if (from < to)
            piece.runs.push_back(CRun{to - from, run.params->Copy()});
        at += run.length;
    }
    if (!extras.empty())
        piece.extras.assign(extras.begin() + position, extras.begin() + position + length);
    return piece;
}

// For filling a paragraph without telling sinks, the edit callback or the undo stack. The
// parameters are copied, so the caller may go on using its object, and the last run is extended
// when they are equal.
void CParagraph::AppendQuietly(const std::wstring& added, const ICharParams* params)
{
    if (added.empty())
        return;
    PObj::CPtr<CCharParams> copy(new CCharParams);
    copy->CopyFrom(params, ICharParams::CP_All, IFontFormatting::F_All);
    chars += added;
    if (!runs.empty() && runs.back().params->IsEqual(copy, ICharParams::CP_All, IFontFormatting::F_All))
        runs.back().length += static_cast<int>(added.size());
    else
        runs.push_back(CRun{static_cast<int>(added.size()), copy});
}

// Inserts and notifies but records no undo step, so it serves both edits and their undo actions;
// the public methods do the recording. The position must lie between 0 and the length.
void CParagraph::InsertPiece(int position, const CPiece& piece)
{
    int p = index();
    int newEnd = position + static_cast<int>(piece.chars.size());
    // Sinks hear of the change while the old text is still in place, and again once it is
    // replaced. The empty range at the position becomes the range up to newEnd.
    if (text)
        text->ForEachSink([&](ITextNotification* sink) {
            sink->NotifyBeforeParagraphRangeReplace(text, p, position, position, newEnd);
        });
    std::vector<CCharParams*> perChar = explode();
    std::vector<CCharParams*> added;
    for (const CRun& run : piece.runs)
        added.insert(added.end(), static_cast<size_t>(run.length), run.params.Ptr());
    perChar.insert(perChar.begin() + position, added.begin(), added.end());
    if (!extras.empty() || !piece.extras.empty()) {
        // The extras are either empty or one per character. They are brought to the old length
        // first, so this has to happen before the characters are inserted; a piece without extras
        // then adds blank ones.
        extras.resize(chars.size());
        if (piece.extras.empty())
            extras.insert(extras.begin() + position, piece.chars.size(), CCharExtra());
        else
            extras.insert(extras.begin() + position, piece.extras.begin(), piece.extras.end());
    }
    chars.insert(static_cast<size_t>(position), piece.chars);
    implode(perChar);
    if (text) {
        text->Touched();
        text->ForEachSink([&](ITextNotification* sink) {
            sink->NotifyAfterParagraphRangeReplace(text, p, position, position, newEnd);
        });
    }
}

// Counterpart of InsertPiece: it returns what it removed, and inserting that at the same position
// restores the text. It records no undo step either, and the caller has to check the range.
CParagraph::CPiece CParagraph::ErasePiece(int position, int length)
{
    int p = index();
    if (text)
        text->ForEachSink([&](ITextNotification* sink) {
            sink->NotifyBeforeParagraphRangeReplace(text, p, position, position + length, position);
        });
    // Taken before anything is erased, as the removed characters and their formatting are gone
    // afterwards.
    CPiece removed = Slice(position, length);
    std::vector<CCharParams*> perChar = explode();
    perChar.erase(perChar.begin() + position, perChar.begin() + position + length);
    if (!extras.empty())
        extras.erase(extras.begin() + position, extras.begin() + position + length);
    chars.erase(static_cast<size_t>(position), static_cast<size_t>(length));
    implode(perChar);
    if (text) {
        text->Touched();
        text->ForEachSink([&](ITextNotification* sink) {
            sink->NotifyAfterParagraphRangeReplace(text, p, position, position + length, position);
        });
    }
    return removed;
}

// Lays the given runs over the characters from the position on. Together they must not reach past
// the end of the paragraph. Only formatting changes, so sinks get one range change afterwards and
// no replacement.
void CParagraph::setRuns(int position, const std::vector<CRun>& replaced)
{
    std::vector<CCharParams*> perChar = explode();
    int length = 0;
    for (const CRun& run : replaced) {
        for (int i = 0; i < run.length; i++)
            perChar[static_cast<size_t>(position + length + i)] = run.params.Ptr();
        length += run.length;
    }
    implode(perChar);
    if (text) {
        text->Touched();
        int p = index();
        text->ForEachSink(
            [&](ITextNotification* sink) { sink->NotifyAfterParagraphRangeChange(text, p, position, position + length); });
    }
}

// The position may equal the length, which appends. The parameters are copied, so later changes of
// the caller's object reach neither the text nor the undo step.
void CParagraph::InsertChar(int position, wchar_t c, const ICharParams* params)
{
    if (position < 0 || position > GetLength() || !params) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    PObj::CPtr<CCharParams> copy(new CCharParams);
    copy->CopyFrom(params, ICharParams::CP_All, IFontFormatting::F_All);
    CPiece piece;
    piece.chars = std::wstring(1, c);
    piece.runs.push_back(CRun{1, copy});
    InsertPiece(position, piece);
    // Undo and redo use the methods that don't record. The step holds the paragraph and the piece,
    // so it works even if nobody else keeps the paragraph.
    PObj::CPtr<CParagraph> self(this);
    RecordUndo(undoOwner(), [self, position] { self->ErasePiece(position, 1); },
               [self, position, piece] { self->InsertPiece(position, piece); });
}

void CParagraph::InsertTab(int position, int value)
{
    if (value != 0 || position < 0 || position > GetLength()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // A tab takes the formatting of the character before it, and default parameters at the start
    // of a paragraph. InsertChar records the undo step.
    PObj::CPtr<CCharParams> params(new CCharParams);
    if (position > 0)
        GetParams(position - 1, params);
    InsertChar(position, L'\t', params);
}

// A length of 0 is accepted and does nothing, so it leaves no undo step behind.
void CParagraph::DeleteRange(int position, int length)
{
    if (position < 0 || length < 0 || position + length > GetLength()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (length == 0)
        return;
    // The removed piece carries links and recognition data too, so undo brings back more than the
    // characters.
    CPiece removed = ErasePiece(position, length);
    PObj::CPtr<CParagraph> self(this);
    RecordUndo(undoOwner(), [self, position, removed] { self->InsertPiece(position, removed); },
               [self, position, length] { self->ErasePiece(position, length); });
}

void CParagraph::GetParams(int position, ICharParams* params) const
{
    if (!params || position < 0 || position > GetLength() || (chars.empty() && position > 0)) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // An empty paragraph has no parameters to give, and the caller's object keeps what it held.
    if (chars.empty())
        return;
    // The end of the paragraph answers the last character's parameters.
    int at = position < GetLength() ? position : position - 1;
    // Walks the runs, taking each one's length off the position. With runs of 3 and 4, position 5
    // passes the first and is 2 in the second.
    for (const CRun& run : runs) {
        if (at < run.length) {
            params->CopyFrom(run.params, ICharParams::CP_All, IFontFormatting::F_All);
            return;
        }
        at -= run.length;
    }
}

// Changes the masked properties run by run, so characters keep their other differences: making a
// range bold leaves an italic word in it italic.
void CParagraph::ApplyParams(int start, int length, const ICharParams* params, uint32_t mask, uint32_t fontMask,
                             int last)
{
    if (!params || start < 0 || length < 0 || start + length > GetLength()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    std::vector<CRun> before = Slice(start, length).runs, after;
    for (const CRun& run : before) {
        // The change is made on a copy, never on the run's own object, because pieces held by undo
        // steps may share that object with the paragraph.
        PObj::CPtr<CCharParams> changed = run.params->Copy();
        changed->CopyFrom(params, mask, fontMask);
        after.push_back(CRun{run.length, changed});
    }
    // "before" and "after" cover the same characters, so putting either back with setRuns is all
    // that undo and redo need.
    setRuns(start, after);
    PObj::CPtr<CParagraph> self(this);
    RecordUndo(undoOwner(), [self, start, before] { self->setRuns(start, before); },
               [self, start, after] { self->setRuns(start, after); });
}

// --- hyperlinks and recognised characters ------------------------------------------------------------

int CHyperlink::KindOf(const PObj::CUnicodeString& value)
{
    // Sorts an address by its start, ignoring case; an empty or unrecognised one gives 0. The
    // order of the tests counts: "#a@b" is 1 although it contains an "@".
    std::wstring address(value.Ptr(), static_cast<size_t>(value.Length()));
    std::wstring lower;
    for (wchar_t c : address)
        lower += static_cast<wchar_t>(std::towlower(c));
    auto starts = [&](const wchar_t* prefix) { return lower.rfind(prefix, 0) == 0; };
    if (lower.empty())
        return 0;
    if (starts(L"#"))
        return 1;
    if (starts(L"mailto:") || (lower.find(L'@') != std::wstring::npos && lower.find(L'/') == std::wstring::npos))
        return 4;
    if (starts(L"file:") || starts(L"/"))
        return 3;
    if (starts(L"http://") || starts(L"https://") || starts(L"ftp://") || starts(L"www."))
        return 2;
    return 0;
}

namespace {
// The address schemes by number; 1 is not one.
const wchar_t* const SchemePrefixes[] = {nullptr,     nullptr,    L"ftp://",  L"gopher://", L"http://",
                                         L"https://", L"file://", L"news:",   L"mailto:"};
// The table has 9 entries, so valid numbers run from 2 to 8, with 0 for no scheme. A new prefix
// must go at the end, because its index is the scheme's number.
constexpr int SchemeCount = static_cast<int>(sizeof SchemePrefixes / sizeof SchemePrefixes[0]);
}  // namespace

int CHyperlink::SchemeOf(const PObj::CUnicodeString& value)
{
    // Starts at 2 because the first two entries are null and can't be made into a string.
    for (int scheme = 2; scheme < SchemeCount; scheme++) {
        const std::wstring prefix = SchemePrefixes[scheme];
        if (value.Length() < static_cast<int>(prefix.size()))
            continue;
        bool same = true;
        for (size_t i = 0; i < prefix.size() && same; i++)
            same = std::towlower(static_cast<wint_t>(value[static_cast<int>(i)])) == static_cast<wint_t>(prefix[i]);
        if (same)
            return scheme;
    }
    return 0;
}

// Stores the scheme found as well as returning it, so it replaces a number set earlier with
// SetScheme, by 0 if there is none.
int CHyperlink::RecognizeScheme(const PObj::CUnicodeString& value, int)
{
    scheme = SchemeOf(value);
    return scheme;
}

void CHyperlink::SetScheme(int value)
{
    if (value != 0 && (value < 2 || value >= SchemeCount)) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    scheme = value;
}

// A field added to the class must be copied here too: SetHyperlink puts a copy into the text, and
// the new value would be lost on the way.
PObj::CPtr<CHyperlink> CHyperlink::Copy() const
{
    PObj::CPtr<CHyperlink> copy(new CHyperlink);
    copy->kind = kind;
    copy->address = address;
    copy->flag = flag;
    copy->scheme = scheme;
    return copy;
}

void CRecognizedCharParams::GetVariants(PObj::CArray<PObj::CUnicodeString>& out) const
{
    out.DeleteAll();
    for (const std::wstring& variant : variants)
        out.Add(PObj::CUnicodeString(variant.c_str()));
}

void CRecognizedCharParams::SetVariants(const PObj::CArray<PObj::CUnicodeString>& values)
{
    variants.clear();
    for (int i = 0; i < values.Size(); i++)
        variants.push_back(std::wstring(values[i].Ptr(), static_cast<size_t>(values[i].Length())));
}

PObj::CPtr<IHyperlink> CParagraph::GetHyperlink(int position) const
{
    if (position < 0 || position >= GetLength()) {
        POBJ_INTERNAL_ERROR();
        return PObj::CPtr<IHyperlink>();
    }
    // Empty extras mean that no character of the paragraph has a link or recognition data.
    return extras.empty() ? PObj::CPtr<IHyperlink>() : extras[static_cast<size_t>(position)].link;
}

// Widens from the position for as long as the neighbours hold the same link object; the end is
// exclusive. Objects are compared, not addresses, so equal links set by two calls stay two ranges.
// Without a link the outputs are not touched.
bool CParagraph::GetHyperlinkRange(int position, int& start, int& end) const
{
    PObj::CPtr<IHyperlink> link = GetHyperlink(position);
    if (!link)
        return false;
    start = end = position;
    while (start > 0 && extras[static_cast<size_t>(start) - 1].link == link)
        start--;
    while (end < GetLength() && extras[static_cast<size_t>(end)].link == link)
        end++;
    return true;
}

// Sets one link per character from the position on, a null one removing the link. The resize gives
// a paragraph without extras one for each character, as indexing by position needs.
void CParagraph::setLinks(int position, const std::vector<PObj::CPtr<IHyperlink>>& links)
{
    extras.resize(chars.size());
    for (size_t i = 0; i < links.size(); i++)
        extras[static_cast<size_t>(position) + i].link = links[i];
    if (text) {
        text->Touched();
        int p = index();
        int end = position + static_cast<int>(links.size());
        text->ForEachSink([&](ITextNotification* sink) { sink->NotifyAfterParagraphRangeChange(text, p, position, end); });
    }
}

void CParagraph::SetHyperlink(int start, int length, IHyperlink* link)
{
    // Another implementation of the interface is refused, since the copy below is made by
    // CHyperlink. A null link is allowed and clears the range.
    if (start < 0 || length < 0 || start + length > GetLength() || (link && !dynamic_cast<CHyperlink*>(link))) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    std::vector<PObj::CPtr<IHyperlink>> before, after;
    // The range keeps its own copy: later changes of the caller's object do not reach the text.
    PObj::CPtr<IHyperlink> kept;
    if (link)
        kept = PObj::CPtr<IHyperlink>(dynamic_cast<CHyperlink*>(link)->Copy().Ptr());
    // The old links are kept per character because the range may have held several. The new one is
    // the same object throughout, which lets GetHyperlinkRange see a single range.
    for (int i = start; i < start + length; i++) {
        before.push_back(extras.empty() ? PObj::CPtr<IHyperlink>() : extras[static_cast<size_t>(i)].link);
        after.push_back(kept);
    }
    setLinks(start, after);
    PObj::CPtr<CParagraph> self(this);
    RecordUndo(undoOwner(), [self, start, before] { self->setLinks(start, before); },
               [self, start, after] { self->setLinks(start, after); });
}

PObj::CPtr<IRecognizedCharParams> CParagraph::GetRecognizedParams(int position) const
{
    if (position < 0 || position >= GetLength()) {
        POBJ_INTERNAL_ERROR();
        return PObj::CPtr<IRecognizedCharParams>();
    }
    if (extras.empty() || !extras[static_cast<size_t>(position)].recognized)
        return PObj::CPtr<IRecognizedCharParams>();
    const CCharExtra& extra = extras[static_cast<size_t>(position)];
    // A new object is built on each call, so changing it does not change the paragraph;
    // SetRecognizedParams writes it back. Null means that the character has no recognition data.
    PObj::CPtr<CRecognizedCharParams> made(new CRecognizedCharParams);
    made->rect = extra.rect;
    made->variants = extra.variants;
    made->SetAttributes(extra.attributes);
    return PObj::CPtr<IRecognizedCharParams>(made.Ptr());
}

// Replaces a character's recognition data, or clears it when the parameters are null. Attributes
// are read through a second interface and become 0 if the object does not offer it.
void CParagraph::SetRecognizedParams(int position, const IRecognizedCharParams* params)
{
    if (position < 0 || position >= GetLength()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    const CCharExtra before = extras.empty() ? CCharExtra() : extras[static_cast<size_t>(position)];
    CCharExtra extra = before;  // keeps the hyperlink
    extra.recognized = params != nullptr;
    extra.rect = params ? params->GetRect() : PObj::CRect();
    const auto* attributes = dynamic_cast<const IBinaryAttributes*>(params);
    extra.attributes = attributes ? attributes->GetAllAttributes() : 0;
    PObj::CArray<PObj::CUnicodeString> variants;
    if (params)
        params->GetVariants(variants);
    extra.variants.clear();
    for (int i = 0; i < variants.Size(); i++)
        extra.variants.push_back(std::wstring(variants[i].Ptr(), static_cast<size_t>(variants[i].Length())));
    AssignExtra(position, extra);
    PObj::CPtr<CParagraph> self(this);
    RecordUndo(undoOwner(), [self, position, before] { self->AssignExtra(position, before); },
               [self, position, extra] { self->AssignExtra(position, extra); });
}

// Puts a whole record in place, its hyperlink included. It sends no notification and records
// nothing, so SetRecognizedParams and its undo actions can share it.
void CParagraph::AssignExtra(int position, const CCharExtra& extra)
{
    extras.resize(chars.size());
    extras[static_cast<size_t>(position)] = extra;
}

// --- texts ----------------------------------------------------------------------------------------

CAbstractText::~CAbstractText()
{
    // Undo steps or callers may hold paragraphs longer than the text lives. Without this their
    // pointer back to it would dangle; with null they act as paragraphs that are in no text.
    for (auto& paragraph : paragraphs)
        paragraph->text = nullptr;
}

IAbstractTextParagraph* CAbstractText::GetParagraph(int index) const
{
    if (index < 0 || index >= GetParagraphsCount()) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    return paragraphs[static_cast<size_t>(index)].Ptr();
}

// Adds an empty paragraph without sinks, edit callback or undo step. The returned pointer is not
// counted; the text owns the paragraph.
CParagraph* CAbstractText::AppendQuietly()
{
    PObj::CPtr<CParagraph> paragraph(new CParagraph);
    paragraph->text = this;
    paragraphs.push_back(paragraph);
    return paragraph.Ptr();
}

// Used by edits and their undo actions, so it records nothing. The paragraph gets its text before
// the second notification, when sinks may already ask it for its index.
void CAbstractText::insertParagraph(int index, const PObj::CPtr<CParagraph>& paragraph)
{
    ForEachSink([&](ITextNotification* sink) { sink->NotifyBeforeParagraphsInsert(this, index, 1); });
    paragraph->text = this;
    paragraphs.insert(paragraphs.begin() + index, paragraph);
    Touched();
    ForEachSink([&](ITextNotification* sink) { sink->NotifyAfterParagraphsInsert(this, index, 1); });
}

PObj::CPtr<CParagraph> CAbstractText::eraseParagraph(int index)
{
    ForEachSink([&](ITextNotification* sink) { sink->NotifyBeforeParagraphsDelete(this, index, 1); });
    // Keeps the paragraph alive once the list has let go of it, so that it can be returned and
    // later inserted again.
    PObj::CPtr<CParagraph> paragraph = paragraphs[static_cast<size_t>(index)];
    paragraphs.erase(paragraphs.begin() + index);
    // A detached paragraph must no longer notify this text or record on its undo stack.
    paragraph->text = nullptr;
    Touched();
    ForEachSink([&](ITextNotification* sink) { sink->NotifyAfterParagraphsDelete(this, index, 1); });
    return paragraph;
}

IAbstractTextParagraph* CAbstractText::InsertParagraph(int index)
{
    if (index < 0 || index > GetParagraphsCount()) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    // Redo inserts this same object instead of a new one. Later undo steps hold pointers to it,
    // and they would otherwise change a paragraph that is no longer in the text.
    PObj::CPtr<CParagraph> paragraph(new CParagraph);
    insertParagraph(index, paragraph);
    PObj::CPtr<CAbstractText> self(this);
    RecordUndo(undoOwner, [self, index] { self->eraseParagraph(index); },
               [self, index, paragraph] { self->insertParagraph(index, paragraph); });
    return paragraph.Ptr();
}

void CAbstractText::DeleteParagraph(int index)
{
    if (index < 0 || index >= GetParagraphsCount()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // The undo step keeps the removed paragraph, so its characters and formatting return with it
    // without being copied.
    PObj::CPtr<CParagraph> paragraph = eraseParagraph(index);
    PObj::CPtr<CAbstractText> self(this);
    RecordUndo(undoOwner, [self, index, paragraph] { self->insertParagraph(index, paragraph); },
               [self, index] { self->eraseParagraph(index); });
}

// Looks for the object itself, not for equal content, and gives -1 if it isn't in this text. The
// search is linear, and each notifying edit of a paragraph makes one.
int CAbstractText::GetParagraphIndex(const IAbstractTextParagraph* paragraph) const
{
    for (size_t i = 0; i < paragraphs.size(); i++)
        if (static_cast<const IAbstractTextParagraph*>(paragraphs[i].Ptr()) == paragraph)
            return static_cast<int>(i);
    return -1;
}

// Texts made by a storage get its callback; a text without one is simply not reported.
void CAbstractText::Touched()
{
    if (onEdit)
        onEdit();
}

CRecognizedTextLine CText::GetLine(int index) const
{
    if (index < 0 || index >= GetLinesCount()) {
        POBJ_INTERNAL_ERROR();
        return CRecognizedTextLine();
    }
    return lines[static_cast<size_t>(index)];
}

void CText::SetLines(const PObj::CArray<CRecognizedTextLine>& values)
{
    // All entries are checked before the first change, so a bad one leaves the former lines in
    // place. Only negative numbers are refused; the entries are not compared with the text's
    // length.
    for (int i = 0; i < values.Size(); i++)
        if (values[i].First < 0 || values[i].Count < 0) {
            POBJ_INTERNAL_ERROR();
            return;
        }
    std::vector<CRecognizedTextLine> before = lines, after = VectorOf(values);
    lines = after;
    PObj::CPtr<CText> self(this);
    RecordUndo(undoOwner, [self, before] { self->lines = before; }, [self, after] { self->lines = after; });
}

// Shared by the three setters below: an equal value is dropped without an undo step, and otherwise
// the old and new values are recorded. The member pointer tells the undo actions which field to
// write.
template <typename T>
void CText::setValue(T CText::*member, T value)
{
    if (this->*member == value)
        return;
    const T before = this->*member;
    this->*member = value;
    PObj::CPtr<CText> self(this);
    RecordUndo(undoOwner, [self, member, before] { self.Ptr()->*member = before; },
               [self, member, value] { self.Ptr()->*member = value; });
}

void CText::SetReadOnly(bool value)
{
    setValue(&CText::readOnly, value);
}

void CText::SetModifiedByUser(bool value)
{
    setValue(&CText::modifiedByUser, value);
}

void CText::SetOrientation(int value)
{
    setValue(&CText::orientation, value);
}

// The index runs through the whole text with its paragraph breaks. With a break counted as one,
// "abc" and "de" put index 2 on c, 3 on the break and 4 on d. At a break the subtraction goes
// below 0, which ends the loop.
PObj::CPtr<IRecognizedCharParams> CText::GetCharParams(int index) const
{
    for (int p = 0; p < GetParagraphsCount() && index >= 0; p++) {
        const CParagraph* paragraph = Paragraph(p);
        if (index < paragraph->GetLength())
            return paragraph->GetRecognizedParams(index);
        index -= paragraph->LengthWithParagraphBreak();
    }
    return PObj::CPtr<IRecognizedCharParams>();  // a paragraph break or past the end
}

int CText::GetParagraphLength(int index) const
{
    IAbstractTextParagraph* paragraph = GetParagraph(index);
    return paragraph ? paragraph->GetLength() : 0;
}

// --- text storage ---------------------------------------------------------------------------------

PObj::CPtr<IPageElement> CTextStorage::GetPageElement(const DocumentProcessing::CPageElementId& id) const
{
    for (auto& element : elements)
        if (element->GetId() == id)
            return PObj::CPtr<IPageElement>(element.Ptr());
    return PObj::CPtr<IPageElement>();
}

// Fills a member list and returns a pointer to it, so the result holds only until the next call,
// even one for another block. A block without texts gives null, not an empty list.
const PObj::CArray<PObj::CPtr<IPageElement>>* CTextStorage::GetTextsOfTextBlock(
    const DocumentProcessing::CBlockId& blockId) const
{
    byBlock.DeleteAll();
    if (const auto* found = ElementsOf(blockId))
        for (CPageElement* element : *found)
            if (element->GetKind() == IPageElement::PEK_Text)
                byBlock.Add(PObj::CPtr<IPageElement>(element));
    return byBlock.Size() ? &byBlock : nullptr;
}

// Gives the first element of the block, whatever its kind.
PObj::CPtr<IPageElement> CTextStorage::GetPageElementByBlock(const DocumentProcessing::CBlockId& blockId) const
{
    const auto* found = ElementsOf(blockId);
    return found && !found->empty() ? PObj::CPtr<IPageElement>(found->front()) : PObj::CPtr<IPageElement>();
}

// Rebuilds one block's index entry in the order of the element list, needed after an insertion in
// the middle. The index holds plain pointers, the list owns the elements. A block left without
// elements loses its entry.
void CTextStorage::reindex(const DocumentProcessing::CBlockId& block)
{
    std::vector<CPageElement*> found;
    for (const auto& element : elements)
        if (element->GetBlockId() == block)
            found.push_back(element.Ptr());
    if (found.empty())
        byBlockIndex.erase(keyOf(block));
    else
        byBlockIndex[keyOf(block)] = std::move(found);
}

// Creates and indexes an element without an undo step. It goes to the end of both lists, so their
// orders agree without reindexing. Only a text element gets a text; for other kinds the pointer
// stays null and must be tested.
PObj::CPtr<CPageElement> CTextStorage::MakeElement(const DocumentProcessing::CBlockId& blockId, int kind)
{
    PObj::CPtr<CPageElement> element(new CPageElement(kind, blockId));
    if (kind == IPageElement::PEK_Text) {
        element->text = new CText;
        element->text->undoOwner = page;
        element->text->onEdit = onEdit;
    }
    elements.push_back(element);
    byBlockIndex[keyOf(blockId)].push_back(element.Ptr());
    return element;
}

PObj::CPtr<IPageElement> CTextStorage::AddPageElement(const DocumentProcessing::CBlockId& blockId, int kind)
{
    if (blockId.IsEmpty() || (kind != IPageElement::PEK_Text && kind != IPageElement::PEK_Barcode)) {
        POBJ_INTERNAL_ERROR();
        return PObj::CPtr<IPageElement>();
    }
    // Changes to a block's elements stand between these two calls, false before and true after;
    // the other methods that insert or erase elements keep the same pair.
    blockTexts(blockId, false);
    PObj::CPtr<CPageElement> element = MakeElement(blockId, kind);
    blockTexts(blockId, true);
    // The position just filled, so that redo puts the element back where it was.
    int index = static_cast<int>(elements.size()) - 1;
    PObj::CPtr<CTextStorage> self(this);
    RecordUndo(page, [self, element] { self->EraseElement(element); },
               [self, index, element] { self->InsertElements({{index, element}}); });
    return PObj::CPtr<IPageElement>(element.Ptr());
}

// Puts elements back at the positions they were removed from. Entries must ascend and belong to
// one block: removing b and d from a, b, c, d leaves a, c, and inserting at 1 and then at 3
// restores the list, as each position counts the earlier insertions.
void CTextStorage::InsertElements(const std::vector<std::pair<int, PObj::CPtr<CPageElement>>>& entries)
{
    if (entries.empty())
        return;
    const DocumentProcessing::CBlockId block = entries.front().second->GetBlockId();
    blockTexts(block, false);
    for (const auto& entry : entries) {
        // A position beyond the end is cut to the end, in case the list has become shorter.
        elements.insert(elements.begin() + std::min<long>(entry.first, static_cast<long>(elements.size())), entry.second);
        // Connects the text to this storage's page and callback again, so that edits made after an
        // undo are recorded and reported.
        if (entry.second->text) {
            entry.second->text->undoOwner = page;
            entry.second->text->onEdit = onEdit;
        }
    }
    for (const auto& entry : entries)
        reindex(entry.second->GetBlockId());
    if (onEdit)
        onEdit();
    blockTexts(block, true);
}

// Takes the element out of the list and the index. The reference passed must not be one inside the
// list itself, because it is used again after the removal.
void CTextStorage::EraseElement(const PObj::CPtr<CPageElement>& element)
{
    blockTexts(element->GetBlockId(), false);
    elements.erase(std::remove(elements.begin(), elements.end(), element), elements.end());
    auto found = byBlockIndex.find(keyOf(element->GetBlockId()));
    if (found != byBlockIndex.end()) {
        auto& list = found->second;
        list.erase(std::remove(list.begin(), list.end(), element.Ptr()), list.end());
        if (list.empty())
            byBlockIndex.erase(found);
    }
    if (onEdit)
        onEdit();
    blockTexts(element->GetBlockId(), true);
}

// Removes the block's elements and returns them with their former positions in ascending order,
// just as InsertElements wants them. It records nothing, and a block without elements returns
// early, with no call to blockTexts or onEdit.
std::vector<std::pair<int, PObj::CPtr<CPageElement>>> CTextStorage::EraseElementsOfBlock(
    const DocumentProcessing::CBlockId& block)
{
    std::vector<std::pair<int, PObj::CPtr<CPageElement>>> removed;
    std::vector<PObj::CPtr<CPageElement>> left;
    const bool any = ElementsOf(block) != nullptr;
    if (!any)
        return removed;
    blockTexts(block, false);
    for (size_t i = 0; i < elements.size(); i++)
        if (elements[i]->GetBlockId() == block)
            removed.push_back({static_cast<int>(i), elements[i]});
        else
            left.push_back(elements[i]);
    elements = std::move(left);
    byBlockIndex.erase(keyOf(block));
    if (!removed.empty() && onEdit)
        onEdit();
    blockTexts(block, true);
    return removed;
}

// The recorded form of EraseElementsOfBlock. Redo looks the elements up by block again, while undo
// restores the very same objects, so pointers held by other undo steps stay good.
void RemoveBlockTexts(CTextStorage* storage, const DocumentProcessing::CBlockId& block)
{
    auto removed = storage->EraseElementsOfBlock(block);
    if (removed.empty())
        return;
    PObj::CPtr<CTextStorage> self(storage);
    RecordUndo(storage->page, [self, removed] { self->InsertElements(removed); },
               [self, block] { self->EraseElementsOfBlock(block); });
}

// Copies the source block's paragraphs to the end of the target's first text; the source keeps its
// own. If the source has no texts, the target doesn't get one either.
void AppendBlockTexts(CTextStorage* storage, const DocumentProcessing::CBlockId& target,
                      const DocumentProcessing::CBlockId& source)
{
    std::vector<CText*> from;
    if (const auto* elements = storage->ElementsOf(source))
        for (CPageElement* element : *elements)
            if (element->text)
                from.push_back(element->text.Ptr());
    if (from.empty())
        return;
    CText* to = nullptr;
    if (const auto* elements = storage->ElementsOf(target))
        for (CPageElement* element : *elements)
            if (!to && element->text)
                to = element->text.Ptr();
    // AddPageElement records its own step, so undoing also takes away a text that was created for
    // this.
    if (!to)
        to = dynamic_cast<CText*>(storage->AddPageElement(target, IPageElement::PEK_Text)->GetAsText());
    for (CText* text : from)
        for (int p = 0; p < text->GetParagraphsCount(); p++) {
            const CParagraph* paragraph = text->Paragraph(p);
            auto* added = static_cast<CParagraph*>(to->InsertParagraph(to->GetParagraphsCount()));
            added->GetParagraphParams()->CopyFrom(paragraph->GetParagraphParams(), 0xFFFFFFFF);
            added->GetParagraphParams()->SetBorders(paragraph->GetParagraphParams()->GetBorders());
            // An empty paragraph is still added, which keeps the blank lines; there are just no
            // characters to insert.
            if (paragraph->GetLength() == 0)
                continue;
            CParagraph::CPiece piece = paragraph->Slice(0, paragraph->GetLength());
            // InsertPiece brings formatting, links and recognition data over in one go but records
            // nothing, so the step is recorded here. It follows the paragraph's own step and is
            // undone first, while the paragraph is still in the text.
            added->InsertPiece(0, piece);
            PObj::CPtr<CParagraph> self(added);
            RecordUndo(storage->page, [self, piece] { self->ErasePiece(0, static_cast<int>(piece.chars.size())); },
                       [self, piece] { self->InsertPiece(0, piece); });
        }
}

// --- the character recogniser ----------------------------------------------------------------------

namespace {
// Reads a character image for real, or, when the test reader attribute is on, answers from queued
// variants and notes each call so that tests can inspect it.
class CScriptedCharRecognizer : public IBatchCharRecognizer, public IScriptedCharRecognizer {
public:
    void RecognizeChar(const Image::IImage* image, const PObj::CArray<PObj::CUnicodeString>& languages,
                       int heightInPixels, int mode, PObj::CArray<PObj::CUnicodeString>& variants) override
    {
        // Looked up on every call, so the attribute can be switched while callers hold the
        // recogniser.
        PObj::CPtr<IDebugEngineSupport> debug = PObj::CreateObject<IDebugEngineSupport>(L"Engine.DebugEngineSupportClass");
        const auto* bits = dynamic_cast<const IBinaryAttributes*>(debug.Ptr());
        if (!image || heightInPixels <= 0) {
            POBJ_INTERNAL_ERROR();  // a character image and its height
            return;
        }
        if (!bits || !bits->HasAttribute(Engine::DEA_TestReader)) {
            std::vector<PObj::CUnicodeString> names;
            for (int i = 0; i < languages.Size(); i++)
                names.push_back(languages[i]);
            std::vector<PObj::CUnicodeString> read;
            ReadCharVariants(image, names, heightInPixels, read);
            variants.DeleteAll();
            for (const PObj::CUnicodeString& variant : read)
                variants.Add(variant);
            return;
        }
        // One line per call: languages, height, mode and image size. English and German with
        // height 32, mode 0 and an image of 20 by 30 give "English;German|32|0|20x30".
        std::wstring call;
        for (int i = 0; i < languages.Size(); i++)
            call += (i ? L";" : L"") + std::wstring(languages[i].Ptr(), static_cast<size_t>(languages[i].Length()));
        call += L"|" + std::to_wstring(heightInPixels) + L"|" + std::to_wstring(mode) + L"|" +
                std::to_wstring(image->GetWidth()) + L"x" + std::to_wstring(image->GetHeight());
        calls.push_back(call);
        variants.DeleteAll();
        // With nothing queued the answer has no variants, but the call has been noted all the
        // same.
        if (queue.empty())
            return;
        for (const std::wstring& variant : queue.front())
            variants.Add(PObj::CUnicodeString(variant.c_str()));
        // Entries are used in the order they were queued, one a call. An empty entry is used up
        // too and gives an answer without variants.
        queue.erase(queue.begin());
    }
    void QueueVariants(const PObj::CArray<PObj::CUnicodeString>& variants) override
    {
        std::vector<std::wstring> entry;
        for (int i = 0; i < variants.Size(); i++)
            entry.push_back(std::wstring(variants[i].Ptr(), static_cast<size_t>(variants[i].Length())));
        queue.push_back(entry);
    }
    void GetCalls(PObj::CArray<PObj::CUnicodeString>& out) const override
    {
        out.DeleteAll();
        for (const std::wstring& call : calls)
            out.Add(PObj::CUnicodeString(call.c_str()));
    }
    // Clears both the waiting answers and the noted calls. The recogniser is shared by the
    // process, so whatever is left would reach its next user.
    void Reset() override
    {
        queue.clear();
        calls.clear();
    }

private:
    std::vector<std::vector<std::wstring>> queue;
    std::vector<std::wstring> calls;
};
}  // namespace

IBatchCharRecognizer* CharRecognizer()
{
    // One for the process, never destroyed: batches hand out plain pointers to it.
    static CScriptedCharRecognizer* recognizer = [] {
        auto* made = new CScriptedCharRecognizer;
        // A reference held by the process itself: when callers release theirs, the count does not
        // fall to zero and the object is not deleted.
        made->addRef();
        return made;
    }();
    return recognizer;
}

namespace {
// These objects register the classes by name when the program starts. The names are looked up as
// text, so their spelling, with "::" in some and "." in the last, has to stay as it is.
PObj::CClassRegistrar<CAbstractText> abstractTextRegistrar(L"Text::AbstractText");
PObj::CClassRegistrar<CCharParams> charParamsRegistrar(L"Text::CharParams");
PObj::CClassRegistrar<CFontFormatting> fontFormattingRegistrar(L"Text::FontFormatting");
PObj::CClassRegistrar<CParagraphParams> paragraphParamsRegistrar(L"Text::ParagraphParams");
PObj::CClassRegistrar<CHyperlink> hyperlinkRegistrar(L"Text::Hyperlink");
PObj::CClassRegistrar<CRecognizedCharParams> recognizedCharParamsRegistrar(L"Text.RecognizedCharParams");
}  // namespace

}  // namespace EngineImpl
