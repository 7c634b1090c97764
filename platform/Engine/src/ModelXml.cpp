// The XML form of a page's model. Every element and attribute beyond the plain blocks, regions
// and paragraph texts is optional, so earlier page files read back unchanged; the page XML comes
// from outside, so every number, index and grid is checked before it is used.
#include "ModelXml.h"

#include <cerrno>
#include <cwchar>
#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "TableModel.h"
#include "TextModel.h"
#include "Toolset/Tools/ComGuid.h"

namespace EngineImpl {

namespace {

// Depth 1 is a block directly in the container given to ReadBlocksXml, and each container or table
// cell entered adds one, so depth 64 is still read and depth 65 is refused. The limit bounds the
// recursion of CReader::block, which otherwise would go as deep as the page XML nests its blocks
// and could use up the stack.
const int MaxDepth = 64;

// The value's decimal digits (a minus before a negative one) after the text, as std::to_wstring
// writes them, without its formatting: a page's characters each write five numbers.
void AppendNumber(std::wstring& text, int64_t value)
{
    // The digits are made from the last to the first, so the buffer is filled from its end. An
    // int64_t needs at most 19 digits and a minus, which leaves room to spare.
    wchar_t digits[24];
    wchar_t* at = digits + 24;
    // The negation is done on the unsigned value because -INT64_MIN does not fit an int64_t; here
    // it gives 9223372036854775808, whose digits then come out right.
    uint64_t left = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    // The test stands at the end so that zero still writes one digit instead of an empty text,
    // which ReadNumber would refuse.
    do {
        *--at = static_cast<wchar_t>(L'0' + left % 10);
        left /= 10;
    } while (left > 0);
    if (value < 0)
        *--at = L'-';
    text.append(at, digits + 24);
}

PObj::CUnicodeString Number(int64_t value)
{
    std::wstring text;
    AppendNumber(text, value);
    return PObj::CUnicodeString(text.c_str());
}

// Takes the attribute as a whole decimal number between low and high, both included. A missing or
// empty attribute, trailing characters ("12a") and a number out of range all give false and leave
// the value as it was, so a caller's default survives a failed read.
bool ReadNumber(const XML::CXmlElement& element, const wchar_t* name, int64_t& value, int64_t low, int64_t high)
{
    XML::CXmlAttribute attribute = element.GetAttribute(name);
    if (attribute.IsNull())
        return false;
    PObj::CUnicodeString text = attribute.GetText();
    if (text.IsEmpty())
        return false;
    wchar_t* end = nullptr;
    // wcstoll reports overflow only through errno and does not clear it on success, so a stale
    // ERANGE from an earlier call would make a good number fail.
    errno = 0;
    long long read = std::wcstoll(text.Ptr(), &end, 10);
    if (errno != 0 || !end || *end != 0 || read < low || read > high)
        return false;
    value = read;
    return true;
}

// The cast loses nothing only while low and high fit T, and the callers choose them so: a uint16_t
// language is read within 0 to 0xFFFF. A new caller must narrow its bounds to the type it reads
// into.
template <typename T>
bool Read(const XML::CXmlElement& element, const wchar_t* name, T& value, int64_t low, int64_t high)
{
    int64_t read = 0;
    if (!ReadNumber(element, name, read, low, high))
        return false;
    value = static_cast<T>(read);
    return true;
}

// An optional attribute: missing keeps the value.
template <typename T>
bool ReadOptional(const XML::CXmlElement& element, const wchar_t* name, T& value, int64_t low, int64_t high)
{
    // An attribute that is there but malformed or out of range is still a failure; it does not
    // fall back to the value the caller set before.
    return element.GetAttribute(name).IsNull() || Read(element, name, value, low, high);
}

// Gives a null element when there is no child of the name, so callers test IsNull before they read
// from it. Further children of the same name are ignored.
XML::CXmlElement FirstChild(const XML::CXmlElement& element, const wchar_t* name)
{
    PObj::CArray<XML::CXmlElement> children;
    element.GetChildrenByName(name, children);
    return children.Size() ? children[0] : XML::CXmlElement();
}

// Built from the pointer and the length, so a NUL inside the text is kept and reaches CannotCarry
// instead of cutting the text short.
std::wstring Wstring(const PObj::CUnicodeString& text)
{
    return std::wstring(text.Ptr(), static_cast<size_t>(text.Length()));
}

// Characters XML 1.0 cannot carry as they are: most C0 controls and NUL, CR (readers turn it into
// LF), surrogate code points, U+FFFE and U+FFFF, and anything past U+10FFFF.
bool CannotCarry(wchar_t c)
{
    // Where wchar_t is signed, a negative value becomes a very large unsigned one here and is
    // caught by the test against 0x10FFFF.
    const auto code = static_cast<uint32_t>(c);
    return (code < 0x20 && code != 0x9 && code != 0xA) || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE ||
           code == 0xFFFF || code > 0x10FFFF;
}

// Sets an element's text. A text holding a character XML cannot carry is written escaped: the
// element gets escaped="1", a backslash is doubled and each such character becomes "\u" and eight
// hex digits. Other texts, and so the files of earlier versions, are written and read as they are.
void SetItemText(XML::CXmlElement element, const std::wstring& text)
{
    // A backslash alone does not cause escaping: the text C:\temp is written unchanged and without
    // the attribute, and GetItemText returns it untouched for the same reason. Backslashes are
    // doubled only in a text that is escaped for another character.
    if (std::none_of(text.begin(), text.end(), CannotCarry)) {
        element.SetText(PObj::CUnicodeString(text.data(), static_cast<int>(text.size())));
        return;
    }
    std::wstring escaped;
    for (wchar_t c : text) {
        if (c == L'\\') {
            escaped += L"\\\\";
        } else if (CannotCarry(c)) {
            wchar_t code[16];
            std::swprintf(code, 16, L"\\u%08X", static_cast<unsigned>(static_cast<uint32_t>(c)));
            escaped += code;
        } else {
            escaped += c;
        }
    }
    element.SetAttribute(L"escaped", L"1");
    element.SetText(PObj::CUnicodeString(escaped.data(), static_cast<int>(escaped.size())));
}

// An element's text as SetItemText wrote it; false for a malformed escape.
bool GetItemText(const XML::CXmlElement& element, std::wstring& text)
{
    text = Wstring(element.GetText(PObj::CUnicodeString()));
    XML::CXmlAttribute escaped = element.GetAttribute(L"escaped");
    if (escaped.IsNull())
        return true;
    if (escaped.GetText() != L"1")
        return false;
    std::wstring plain;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] != L'\\') {
            plain += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == L'\\') {
            plain += L'\\';
            i++;
            continue;
        }
        // A whole escape takes ten characters from i: the backslash, the u and eight digits. With
        // i = 3 the text must hold at least 13 characters. The length is tested first, so text[i +
        // 1] and the digits after it are within the text.
        if (i + 10 > text.size() || text[i + 1] != L'u')
            return false;
        uint32_t code = 0;
        for (size_t d = i + 2; d < i + 10; d++) {
            const wchar_t h = text[d];
            // Only the upper-case digits that SetItemText writes are taken; a lower-case a to f
            // makes the escape malformed.
            const int digit = h >= L'0' && h <= L'9' ? h - L'0' : h >= L'A' && h <= L'F' ? h - L'A' + 10 : -1;
            if (digit < 0)
                return false;
            // Eight hex digits fill the 32 bits exactly, so the sum cannot overflow.
            code = code * 16 + static_cast<uint32_t>(digit);
        }
        plain += static_cast<wchar_t>(code);
        // Nine here and one from the loop's own step pass over the ten characters of the escape.
        i += 9;
    }
    text = std::move(plain);
    return true;
}

// "1 0 3": a list of segment kinds of the given length.
PObj::CUnicodeString KindsText(const std::vector<int>& kinds)
{
    std::wstring text;
    for (int kind : kinds) {
        if (!text.empty())
            text += L' ';
        text += std::to_wstring(kind);
    }
    return PObj::CUnicodeString(text.c_str());
}

// Each kind is a single digit from 0 to 3, so spaces need not be checked as separators: "1 0 3"
// and "103" both give 1, 0, 3. The list must hold exactly count kinds, and the loop stops at the
// first one too many, so a long attribute cannot grow the vector past the grid's size. A missing
// attribute counts as an empty list, which fails for a count above zero.
bool ReadKinds(const XML::CXmlElement& element, size_t count, std::vector<int>& kinds)
{
    XML::CXmlAttribute attribute = element.GetAttribute(L"kinds");
    std::wstring text = attribute.IsNull() ? std::wstring() : Wstring(attribute.GetText());
    kinds.clear();
    for (wchar_t c : text) {
        if (c == L' ')
            continue;
        if (c < L'0' || c > L'3' || kinds.size() >= count)
            return false;
        kinds.push_back(c - L'0');
    }
    return kinds.size() == count;
}

// The edges go on the element itself, so the same pair of functions serves a block's "rect"
// children and the "cell" elements of a grid, which carry their place in the grid as these
// attributes.
void WriteRect(XML::CXmlElement element, const PObj::CRect& rect)
{
    element.SetAttribute(L"left", Number(rect.left));
    element.SetAttribute(L"top", Number(rect.top));
    element.SetAttribute(L"right", Number(rect.right));
    element.SetAttribute(L"bottom", Number(rect.bottom));
}

// All four edges are required. The rectangle may be partly filled when this gives false, so
// callers drop it then.
bool ReadRect(const XML::CXmlElement& element, PObj::CRect& rect)
{
    return Read(element, L"left", rect.left, INT32_MIN, INT32_MAX) && Read(element, L"top", rect.top, INT32_MIN, INT32_MAX) &&
           Read(element, L"right", rect.right, INT32_MIN, INT32_MAX) &&
           Read(element, L"bottom", rect.bottom, INT32_MIN, INT32_MAX);
}

// --- character and paragraph parameters ----------------------------------------------------------

void WriteCharParams(XML::CXmlElement run, const ICharParams* p)
{
    const IFontFormatting* f = p->GetFontFormatting();
    run.SetAttribute(L"flags", Number(p->GetFlags()));
    run.SetAttribute(L"style", Number(p->GetStyleId()));
    run.SetAttribute(L"language", Number(p->GetLanguageId()));
    // Empty names are left out, and ReadCharParams takes a missing attribute as an empty name, so
    // nothing is lost. The face name is handled the same way.
    if (!p->GetLanguageName().IsEmpty())
        run.SetAttribute(L"languageName", p->GetLanguageName());
    // Four font switches share one number: bold 1, italic 2, underline 4, strikeout 8. Bold
    // underlined text is written as 5, and ReadCharParams takes the same bits apart, which is why
    // it accepts 0 to 15.
    run.SetAttribute(L"font", Number((f->IsBold() ? 1 : 0) | (f->IsItalic() ? 2 : 0) | (f->IsUnderline() ? 4 : 0) |
                                     (f->IsStrikeout() ? 8 : 0)));
    run.SetAttribute(L"size", Number(f->GetSize(3)));
    run.SetAttribute(L"width", Number(f->GetWidthScale()));
    if (!f->GetFaceName().IsEmpty())
        run.SetAttribute(L"face", f->GetFaceName());
    run.SetAttribute(L"family", Number(f->GetFamily()));
    run.SetAttribute(L"spacing", Number(f->GetSpacing(3)));
    run.SetAttribute(L"highlight", Number(f->GetHighlightColor()));
    run.SetAttribute(L"fontBackground", Number(f->GetBackgroundColor()));
}

bool ReadCharParams(const XML::CXmlElement& run, ICharParams* p)
{
    // These are the values of a run that lacks the attributes. They stand in one place with the
    // reading below, so a bare run element gets a size of 240, a width scale of 1000 and no
    // language.
    uint32_t flags = 0, highlight = 0xFFFFFFFF, fontBackground = 0xFFFFFFFF;
    int style = 0, font = 0, size = 240, width = 1000, family = 0, spacing = 0;
    uint16_t language = ICharParams::NoLanguage;
    if (!ReadOptional(run, L"flags", flags, 0, 0x7FF) || !ReadOptional(run, L"style", style, INT32_MIN, INT32_MAX) ||
        !ReadOptional(run, L"language", language, 0, 0xFFFF) || !ReadOptional(run, L"font", font, 0, 15) ||
        !ReadOptional(run, L"size", size, 0, 1000000) || !ReadOptional(run, L"width", width, 0, 1000000) ||
        !ReadOptional(run, L"family", family, INT32_MIN, INT32_MAX) ||
        !ReadOptional(run, L"spacing", spacing, INT32_MIN, INT32_MAX) ||
        !ReadOptional(run, L"highlight", highlight, 0, UINT32_MAX) ||
        !ReadOptional(run, L"fontBackground", fontBackground, 0, UINT32_MAX))
        return false;
    // Nothing is set until every number has passed its check, so a false result leaves the
    // parameters as they came in. The setters are called whether or not an attribute was there, so
    // the object's former values do not show through.
    p->ChangeFlags(ICharParams::CP_Flags, flags);
    p->SetStyleId(style);
    p->SetLanguageId(language);
    XML::CXmlAttribute name = run.GetAttribute(L"languageName");
    p->SetLanguageName(name.IsNull() ? PObj::CUnicodeString() : name.GetText());
    IFontFormatting* f = p->GetFontFormatting();
    f->SetBold((font & 1) != 0, 3);
    f->SetItalic((font & 2) != 0);
    f->SetUnderline((font & 4) != 0);
    f->SetStrikeout((font & 8) != 0);
    f->SetSize(size, 3);
    f->SetWidthScale(width);
    XML::CXmlAttribute face = run.GetAttribute(L"face");
    f->SetFace(face.IsNull() ? PObj::CUnicodeString() : face.GetText(), family, 3);
    f->SetSpacing(spacing, 3);
    f->SetHighlightColor(highlight);
    f->SetBackgroundColor(fontBackground);
    return true;
}

// Writes the paragraph in three layers that all count characters from the paragraph's start: the
// runs, which carry the text itself, then the links as ranges, then the recognised characters by
// index. ReadParagraph depends on this split, since it needs the whole text before a range or an
// index can be checked.
void WriteParagraph(XML::CXmlElement element, const CParagraph* paragraph)
{
    const IParagraphParams* p = paragraph->GetParagraphParams();
    element.SetAttribute(L"alignment", Number(p->GetAlignment()));
    element.SetAttribute(L"rtl", Number(p->IsRightToLeft()));
    element.SetAttribute(L"bits", Number(p->GetBits()));
    element.SetAttribute(L"background", Number(p->GetBackground()));
    element.SetAttribute(L"borders", Number(p->GetBorders()));
    if (p->GetSpaceBefore() > 0)
        element.SetAttribute(L"spaceBefore", Number(p->GetSpaceBefore()));
    int at = 0;
    // The run lengths cut this text into consecutive pieces: for "Hello world" and runs of 6 and
    // 5, the first run gets "Hello " and the second "world". The lengths must not add up to more
    // than the text, as substr throws when its start lies past the end.
    const std::wstring all = Wstring(paragraph->GetText());
    for (const CParagraph::CRun& run : paragraph->Runs()) {
        XML::CXmlElement item = element.AppendChild(L"run");
        WriteCharParams(item, run.params);
        SetItemText(item, all.substr(static_cast<size_t>(at), static_cast<size_t>(run.length)));
        at += run.length;
    }
    const std::vector<CCharExtra>& extras = paragraph->Extras();
    // Neighbouring characters with an equal link become one element with a range whose end is not
    // included. For the links none, A, A, none, B this writes 1 to 3 for A and 4 to 5 for B; the
    // stretches without a link are stepped over.
    for (size_t i = 0; i < extras.size();) {
        size_t end = i + 1;
        while (end < extras.size() && extras[end].link == extras[i].link)
            end++;
        if (const IHyperlink* link = extras[i].link.Ptr()) {
            XML::CXmlElement item = element.AppendChild(L"link");
            item.SetAttribute(L"start", Number(static_cast<int64_t>(i)));
            item.SetAttribute(L"end", Number(static_cast<int64_t>(end)));
            item.SetAttribute(L"kind", Number(link->GetKind()));
            item.SetAttribute(L"flag", Number(link->GetFlag()));
            SetItemText(item, Wstring(link->GetAddress()));
        }
        i = end;
    }
    // Recognised characters in one text: "index:left,top,right,bottom,attributes" separated by
    // ";"; their variants as children of the characters that have any.
    std::wstring recognized;
    for (size_t i = 0; i < extras.size(); i++) {
        if (!extras[i].recognized)
            continue;
        const CCharExtra& e = extras[i];
        if (!recognized.empty())
            recognized += L';';
        AppendNumber(recognized, static_cast<int64_t>(i));
        recognized += L':';
        AppendNumber(recognized, e.rect.left);
        recognized += L',';
        AppendNumber(recognized, e.rect.top);
        recognized += L',';
        AppendNumber(recognized, e.rect.right);
        recognized += L',';
        AppendNumber(recognized, e.rect.bottom);
        recognized += L',';
        AppendNumber(recognized, e.attributes);
    }
    // Variants hang under the "recognized" element, so a paragraph without recognised characters
    // writes neither.
    if (recognized.empty())
        return;
    XML::CXmlElement item = element.AppendChild(L"recognized");
    item.SetAttribute(L"chars", PObj::CUnicodeString(recognized.c_str()));
    for (size_t i = 0; i < extras.size(); i++) {
        if (!extras[i].recognized || extras[i].variants.empty())
            continue;
        XML::CXmlElement variants = item.AppendChild(L"variants");
        variants.SetAttribute(L"index", Number(static_cast<int64_t>(i)));
        for (const std::wstring& variant : extras[i].variants)
            SetItemText(variants.AppendChild(L"variant"), variant);
    }
}

// "index:left,top,right,bottom,attributes;..." into the paragraph's characters; false on anything
// malformed or out of range.
bool ReadRecognizedChars(const std::wstring& text, CParagraph* paragraph)
{
    size_t at = 0;
    // Reads one number at the current position and steps over the separator expected after it; a
    // separator of 0 means that none is expected, as after the last field. In "2:10,20,30,40,5"
    // the index ends at the colon, the edges at commas, and the attributes at the end or at a
    // semicolon that the loop below handles.
    auto number = [&](int64_t& value, int64_t low, int64_t high, wchar_t next) {
        size_t start = at;
        if (at < text.size() && text[at] == L'-')
            at++;
        // At most 12 characters are taken, the minus included. That holds the longest allowed
        // number, -2147483648 with 11, and keeps stoll from throwing on overflow. The digits of a
        // longer number are left over and then fail the test for the separator or the semicolon.
        while (at < text.size() && text[at] >= L'0' && text[at] <= L'9' && at - start < 12)
            at++;
        if (at == start || (at == start + 1 && text[start] == L'-'))
            return false;
        value = std::stoll(text.substr(start, at - start));
        if (value < low || value > high)
            return false;
        if (next) {
            if (at >= text.size() || text[at] != next)
                return false;
            at++;
        }
        return true;
    };
    while (at < text.size()) {
        int64_t index = 0, left = 0, top = 0, right = 0, bottom = 0, attributes = 0;
        // For an empty paragraph the highest index is -1, so no entry can pass and the indexing
        // below is never reached.
        if (!number(index, 0, paragraph->GetLength() - 1, L':') || !number(left, INT32_MIN, INT32_MAX, L',') ||
            !number(top, INT32_MIN, INT32_MAX, L',') || !number(right, INT32_MIN, INT32_MAX, L',') ||
            !number(bottom, INT32_MIN, INT32_MAX, L',') || !number(attributes, 0, UINT32_MAX, 0))
            return false;
        if (at < text.size()) {
            if (text[at] != L';')
                return false;
            at++;
        }
        // Starts from what the character already has, so the link that ReadParagraph gave it
        // before is kept. The list of extras is either empty or covers the whole text, which is
        // why one test for empty is enough before indexing. An index listed twice ends with the
        // values of its last entry.
        CCharExtra extra = paragraph->Extras().empty() ? CCharExtra() : paragraph->Extras()[static_cast<size_t>(index)];
        extra.recognized = true;
        extra.rect = PObj::CRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom));
        extra.attributes = static_cast<uint32_t>(attributes);
        paragraph->AssignExtra(static_cast<int>(index), extra);
    }
    return true;
}

// Has two uses. For a page's text it fills the paragraph: parameters, runs, links, then recognised
// characters. For a style the caller passes only the parameters to fill and a null paragraph, and
// the function returns before it would touch the paragraph. On false the paragraph may be partly
// filled, and the callers give up the whole read.
bool ReadParagraph(const XML::CXmlElement& element, CParagraph* paragraph, IParagraphParams* only = nullptr)
{
    IParagraphParams* p = only ? only : paragraph->GetParagraphParams();
    int alignment = 0, rtl = 0, background = -1, spaceBefore = 0;
    uint32_t bits = 0, borders = 0;
    if (!ReadOptional(element, L"alignment", alignment, 0, 100) || !ReadOptional(element, L"rtl", rtl, 0, 1) ||
        !ReadOptional(element, L"bits", bits, 0, UINT32_MAX) ||
        !ReadOptional(element, L"background", background, INT32_MIN, INT32_MAX) ||
        !ReadOptional(element, L"borders", borders, 0, 31) || !ReadOptional(element, L"spaceBefore", spaceBefore, 0, 31680))
        return false;
    // The module's own parameters take all values at once, and other implementations of the
    // interface are filled through their setters. A new paragraph value has to be added to both
    // branches.
    if (auto* own = dynamic_cast<CParagraphParams*>(p)) {
        own->AssignQuietly(CParagraphParams::CValues{alignment, rtl != 0, bits, background, borders, spaceBefore});
    } else {
        p->SetAlignment(alignment);
        p->SetRightToLeft(rtl != 0);
        p->SetBits(0xFFFFFFFF, bits);
        p->SetBackground(background);
        p->SetBorders(borders);
        p->SetSpaceBefore(spaceBefore);
    }
    // The paragraph may be null from here up, so whatever needs it belongs below this line.
    if (only)
        return true;
    PObj::CArray<XML::CXmlElement> runs;
    element.GetChildrenByName(L"run", runs);
    PObj::CPtr<CCharParams> params(new CCharParams);
    if (!runs.Size()) {
        // The plain form of earlier files: the paragraph's text with default parameters.
        paragraph->AppendQuietly(Wstring(element.GetText(PObj::CUnicodeString())), params);
        return true;
    }
    for (int r = 0; r < runs.Size(); r++) {
        // Each run gets its own parameters object, so runs are not tied together through a shared
        // one.
        PObj::CPtr<CCharParams> runParams(new CCharParams);
        if (!ReadCharParams(runs[r], runParams))
            return false;
        std::wstring text;
        if (!GetItemText(runs[r], text))
            return false;
        paragraph->AppendQuietly(text, runParams);
    }
    // Taken after all runs have been appended, since links and recognised characters count over
    // the whole text and not within a run.
    const int length = paragraph->GetLength();
    PObj::CArray<XML::CXmlElement> links, recognized;
    element.GetChildrenByName(L"link", links);
    element.GetChildrenByName(L"recognized", recognized);
    for (int i = 0; i < links.Size(); i++) {
        int start = 0, end = 0, kind = 0, flag = 0;
        // The end must be at least one past the start, so an empty link is refused, and so is any
        // link in an empty paragraph. In a text of 5 characters, start 4 and end 5 is the last
        // range that passes.
        if (!Read(links[i], L"start", start, 0, length) || !Read(links[i], L"end", end, start + 1, length) ||
            !ReadOptional(links[i], L"kind", kind, 0, 4) || !ReadOptional(links[i], L"flag", flag, 0, 1))
            return false;
        PObj::CPtr<CHyperlink> link(new CHyperlink);
        std::wstring address;
        if (!GetItemText(links[i], address))
            return false;
        link->SetAddress(PObj::CUnicodeString(address.data(), static_cast<int>(address.size())));
        link->AssignKind(kind);
        link->SetFlag(flag != 0);
        for (int c = start; c < end; c++) {
            // The extras are copied, changed and given back through AssignExtra instead of being
            // edited in place. Where two ranges overlap, the later link element wins.
            CCharExtra extra = paragraph->Extras().empty() ? CCharExtra() : paragraph->Extras()[static_cast<size_t>(c)];
            extra.link = PObj::CPtr<IHyperlink>(link.Ptr());
            paragraph->AssignExtra(c, extra);
        }
    }
    // The writer makes at most one such element, so a second one marks the file as malformed.
    if (recognized.Size() > 1)
        return false;
    if (recognized.Size()) {
        XML::CXmlAttribute chars = recognized[0].GetAttribute(L"chars");
        if (chars.IsNull() || !ReadRecognizedChars(Wstring(chars.GetText()), paragraph))
            return false;
        PObj::CArray<XML::CXmlElement> variants;
        recognized[0].GetChildrenByName(L"variants", variants);
        for (int v = 0; v < variants.Size(); v++) {
            int at = 0;
            // Variants are accepted only for a character that the "chars" list has marked as
            // recognised, so that list must be read first. The writer keeps the same rule.
            if (!Read(variants[v], L"index", at, 0, length - 1) || paragraph->Extras().empty() ||
                !paragraph->Extras()[static_cast<size_t>(at)].recognized)
                return false;
            CCharExtra extra = paragraph->Extras()[static_cast<size_t>(at)];
            PObj::CArray<XML::CXmlElement> items;
            variants[v].GetChildrenByName(L"variant", items);
            // The list is replaced, not extended, so a second "variants" element for the same
            // index overrides the first.
            extra.variants.clear();
            for (int i = 0; i < items.Size(); i++) {
                std::wstring variant;
                if (!GetItemText(items[i], variant))
                    return false;
                extra.variants.push_back(variant);
            }
            paragraph->AssignExtra(at, extra);
        }
    }
    return true;
}

// --- blocks ---------------------------------------------------------------------------------------

// The page elements of each block, in storage order (one pass over the storage per page).
typedef std::map<std::wstring, std::vector<const CPageElement*>> CElementsByBlock;

void WriteBlock(XML::CXmlElement parent, const CBlock* block, const CElementsByBlock& elements);

// Looks the block up by its id text in the map that WriteBlocksXml built, so the cost per block is
// one lookup and not a walk over the page's storage. A block that has no elements writes nothing
// here.
void WriteTexts(XML::CXmlElement element, const CBlock* block, const CElementsByBlock& elements)
{
    auto found = elements.find(Wstring(block->GetId()));
    if (found == elements.end())
        return;
    for (const CPageElement* item : found->second) {
        // Barcode elements keep their value as a plain string without paragraphs, so they get an
        // element name of their own, by which the reader chooses the kind to make.
        if (item->GetKind() == IPageElement::PEK_Barcode) {
            XML::CXmlElement barcode = element.AppendChild(L"barcodeText");
            barcode.SetAttribute(L"id", item->GetId().ToString());
            SetItemText(barcode, Wstring(item->barcodeText));
            continue;
        }
        if (!item->text)
            continue;
        XML::CXmlElement text = element.AppendChild(L"text");
        text.SetAttribute(L"id", item->GetId().ToString());
        text.SetAttribute(L"readOnly", Number(item->text->IsReadOnly()));
        text.SetAttribute(L"modified", Number(item->text->IsModifiedByUser()));
        text.SetAttribute(L"orientation", Number(item->text->GetOrientation()));
        for (int p = 0; p < item->text->GetParagraphsCount(); p++)
            WriteParagraph(text.AppendChild(L"paragraph"), item->text->Paragraph(p));
        for (const CRecognizedTextLine& line : item->text->lines) {
            XML::CXmlElement lineElement = text.AppendChild(L"line");
            lineElement.SetAttribute(L"first", Number(line.First));
            lineElement.SetAttribute(L"count", Number(line.Count));
        }
    }
}

void WriteBlock(XML::CXmlElement parent, const CBlock* block, const CElementsByBlock& elements)
{
    // The id, type, layer, attributes and background are written for every block, and
    // CReader::block refuses a block that lacks one of them. What follows depends on the block's
    // type and is optional when read.
    XML::CXmlElement element = parent.AppendChild(L"block");
    element.SetAttribute(L"id", block->GetId());
    element.SetAttribute(L"type", Number(block->GetType()));
    element.SetAttribute(L"layer", Number(block->GetLayer()));
    element.SetAttribute(L"attributes", Number(block->GetAllAttributes()));
    element.SetAttribute(L"background", Number(block->GetBackgroundColor()));
    CRegionRects rects;
    block->GetRegion(rects);
    for (int r = 0; r < rects.Size(); r++)
        WriteRect(element.AppendChild(L"rect"), rects[r]);
    if (auto* text = dynamic_cast<const ITextBlock*>(block)) {
        XML::CXmlElement values = element.AppendChild(L"textBlock");
        values.SetAttribute(L"language", text->GetLanguage());
        values.SetAttribute(L"textType", Number(text->GetTextType()));
        values.SetAttribute(L"orientation", Number(text->GetOrientation()));
        values.SetAttribute(L"direction", Number(text->GetDirection()));
        values.SetAttribute(L"inversion", Number(text->GetInversion()));
        values.SetAttribute(L"role", Number(text->GetRole()));
    }
    if (auto* barcode = dynamic_cast<const IBarcodeBlock*>(block))
        element.AppendChild(L"barcode").SetAttribute(L"type", Number(barcode->GetBarcodeType()));
    WriteTexts(element, block, elements);
    // Each column line carries one kind for each row step it passes, and each row line one for
    // each column step. A cell element holds its place in the grid as attributes and its block as
    // the only child, written by the same function, so a cell's texts are saved like those of
    // other blocks.
    if (const CTableGrid* grid = TableGridOf(block)) {
        XML::CXmlElement table = element.AppendChild(L"grid");
        for (size_t i = 0; i < grid->columns.size(); i++) {
            XML::CXmlElement line = table.AppendChild(L"column");
            line.SetAttribute(L"position", Number(grid->columns[i]));
            line.SetAttribute(L"kinds", KindsText(grid->columnKinds[i]));
        }
        for (size_t i = 0; i < grid->rows.size(); i++) {
            XML::CXmlElement line = table.AppendChild(L"row");
            line.SetAttribute(L"position", Number(grid->rows[i]));
            line.SetAttribute(L"kinds", KindsText(grid->rowKinds[i]));
        }
        for (const auto& cell : grid->cells) {
            XML::CXmlElement item = table.AppendChild(L"cell");
            WriteRect(item, cell.grid);
            WriteBlock(item, cell.block, elements);
        }
    }
    // The type is tested because tables also list their cell blocks as children; without the test
    // those blocks, already written in the grid, would be written a second time.
    if (block->GetType() == Engine::BT_Container)
        for (int i = 0; i < block->ChildCount(); i++)
            WriteBlock(element, block->Child(i), elements);
}

// The state of one read of a page: where the texts go and which block ids have been met. The block
// method makes a block with its texts and its grid, and calls itself for table cells and, through
// the children method, for the blocks of a container. The first failure comes back up as a null
// block or false and ends the whole read.
struct CReader {
    CTextStorage* storage;
    // The ids are collected over the whole tree, cells and nested containers included, because
    // texts are tied to their blocks by id alone and two blocks with one id would share them.
    std::set<std::wstring> ids;

    PObj::CPtr<CBlock> block(const XML::CXmlElement& element, int depth);
    // The container gets its list only after all blocks have been made, so a failure in the middle
    // leaves its children as they were.
    bool children(const XML::CXmlElement& parent, CContainerBlock* container, int depth)
    {
        PObj::CArray<XML::CXmlElement> items;
        parent.GetChildrenByName(L"block", items);
        std::vector<PObj::CPtr<CBlock>> blocks;
        for (int i = 0; i < items.Size(); i++) {
            PObj::CPtr<CBlock> made = block(items[i], depth);
            if (!made)
                return false;
            blocks.push_back(made);
        }
        container->AssignChildren(std::move(blocks));
        return true;
    }
    // Goes through all children in document order, so text and barcode elements that are mixed
    // come back in the order in which they were stored. Children with other names, such as "rect"
    // or "grid", are read elsewhere and passed over here.
    bool texts(const XML::CXmlElement& element, const DocumentProcessing::CBlockId& blockId)
    {
        PObj::CArray<XML::CXmlElement> children;
        element.GetAllChildren(children);
        for (int c = 0; c < children.Size(); c++) {
            const PObj::CUnicodeString name = children[c].GetName();
            bool isText = name == PObj::CUnicodeString(L"text");
            if (!isText && name != PObj::CUnicodeString(L"barcodeText"))
                continue;
            // Without a storage there is nowhere to put the texts, so they are skipped and not
            // checked; the blocks are still read.
            if (!storage)
                continue;
            PObj::CPtr<CPageElement> item =
                storage->MakeElement(blockId, isText ? IPageElement::PEK_Text : IPageElement::PEK_Barcode);
            XML::CXmlAttribute id = children[c].GetAttribute(L"id");
            // An id in the file replaces the one the new element has, so a saved element keeps its
            // identity. An element without the attribute keeps the id it was made with, while an
            // id that does not parse is a failure.
            if (!id.IsNull()) {
                DocumentProcessing::CPageElementId read;
                read.CreateFromString(id.GetText());
                if (read.IsEmpty())
                    return false;
                item->id = read;
            }
            if (!isText) {
                std::wstring barcodeText;
                if (!GetItemText(children[c], barcodeText))
                    return false;
                item->barcodeText = PObj::CUnicodeString(barcodeText.data(), static_cast<int>(barcodeText.size()));
                continue;
            }
            int readOnly = 0, modified = 0, orientation = 0;
            if (!ReadOptional(children[c], L"readOnly", readOnly, 0, 1) ||
                !ReadOptional(children[c], L"modified", modified, 0, 1) ||
                !ReadOptional(children[c], L"orientation", orientation, 0, 3))
                return false;
            item->text->AssignQuietly(readOnly != 0, modified != 0, orientation);
            PObj::CArray<XML::CXmlElement> paragraphs;
            children[c].GetChildrenByName(L"paragraph", paragraphs);
            for (int p = 0; p < paragraphs.Size(); p++)
                if (!ReadParagraph(paragraphs[p], item->text->AppendQuietly()))
                    return false;
            PObj::CArray<XML::CXmlElement> lines;
            children[c].GetChildrenByName(L"line", lines);
            for (int l = 0; l < lines.Size(); l++) {
                CRecognizedTextLine line;
                if (!Read(lines[l], L"first", line.First, 0, INT32_MAX) || !Read(lines[l], L"count", line.Count, 0, INT32_MAX))
                    return false;
                item->text->lines.push_back(line);
            }
        }
        return true;
    }
};

PObj::CPtr<CBlock> CReader::block(const XML::CXmlElement& element, int depth)
{
    PObj::CPtr<CBlock> none;
    // Tested before anything is made or any id recorded, so a block nested too deep costs nothing
    // further.
    if (depth > MaxDepth)
        return none;
    int type = 0, layer = 0;
    uint32_t attributes = 0, background = 0;
    DocumentProcessing::CBlockId blockId;
    XML::CXmlAttribute idText = element.GetAttribute(L"id");
    if (idText.IsNull())
        return none;
    blockId.CreateFromString(idText.GetText());
    // The parsed id is compared, not the attribute's text, so two spellings of one id count as the
    // same. The insertion is part of the test: its second member is false when the id was there
    // already. The type is checked against the enumeration's first and last values before it is
    // cast below.
    if (blockId.IsEmpty() || !ids.insert(Wstring(blockId.ToString())).second ||
        !Read(element, L"type", type, Engine::BT_Text, Engine::BT_Container) ||
        !Read(element, L"layer", layer, INT32_MIN, INT32_MAX) || !Read(element, L"attributes", attributes, 0, UINT32_MAX) ||
        !Read(element, L"background", background, 0, UINT32_MAX))
        return none;  // no id, one seen before, or a bad value
    PObj::CPtr<CBlock> made = NewBlock(static_cast<Engine::TBlockType>(type));
    made->AssignId(blockId);
    CRegionRects rects;
    PObj::CArray<XML::CXmlElement> rectElements;
    element.GetChildrenByName(L"rect", rectElements);
    for (int r = 0; r < rectElements.Size(); r++) {
        PObj::CRect rect;
        if (!ReadRect(rectElements[r], rect))
            return none;
        rects.Add(rect);
    }
    made->AssignRegion(rects);
    made->AssignValues(layer, attributes, background);
    // Values of blocks out of any layout: set without undo.
    if (auto* text = dynamic_cast<ITextBlock*>(made.Ptr()); text && !FirstChild(element, L"textBlock").IsNull()) {
        // Reached only when the block made for the type is a text block, so a "textBlock" element
        // under another type is ignored. All numbers are checked before the first setter is
        // called.
        XML::CXmlElement values = FirstChild(element, L"textBlock");
        int textType = 0, orientation = 0, direction = 0, inversion = 0, role = 0;
        if (!ReadOptional(values, L"textType", textType, 0, 11) || !ReadOptional(values, L"orientation", orientation, 0, 3) ||
            !ReadOptional(values, L"direction", direction, 0, 2) || !ReadOptional(values, L"inversion", inversion, 0, 2) ||
            !ReadOptional(values, L"role", role, 0, 6))
            return none;
        XML::CXmlAttribute language = values.GetAttribute(L"language");
        if (!language.IsNull())
            text->SetLanguage(language.GetText());
        text->SetTextType(textType);
        text->SetOrientation(orientation);
        text->SetDirection(direction);
        text->SetInversion(inversion);
        text->SetRole(role);
    }
    if (auto* barcode = dynamic_cast<IBarcodeBlock*>(made.Ptr()); barcode && !FirstChild(element, L"barcode").IsNull()) {
        int barcodeType = 0;
        if (!Read(FirstChild(element, L"barcode"), L"type", barcodeType, 0, 100))
            return none;
        barcode->SetBarcodeType(barcodeType);
    }
    // The texts are made with the block's id, so the id must have been read and accepted by now.
    if (!texts(element, blockId))
        return none;
    if (type == Engine::BT_Table && !FirstChild(element, L"grid").IsNull()) {
        XML::CXmlElement gridElement = FirstChild(element, L"grid");
        CTableGrid grid;
        PObj::CArray<XML::CXmlElement> columns, rows, cells;
        gridElement.GetChildrenByName(L"column", columns);
        gridElement.GetChildrenByName(L"row", rows);
        gridElement.GetChildrenByName(L"cell", cells);
        // At least two lines each way are needed to enclose one cell. This also keeps the "minus
        // one" counts below at 1 or more, so they cannot wrap as unsigned numbers. The upper limit
        // bounds the work and memory a file can ask for.
        if (columns.Size() < 2 || rows.Size() < 2 || columns.Size() > 10000 || rows.Size() > 10000)
            return none;
        for (int i = 0; i < columns.Size(); i++) {
            int position = 0;
            std::vector<int> kinds;
            if (!Read(columns[i], L"position", position, INT32_MIN, INT32_MAX) ||
                !ReadKinds(columns[i], static_cast<size_t>(rows.Size()) - 1, kinds))
                return none;
            grid.columns.push_back(position);
            grid.columnKinds.push_back(kinds);
        }
        for (int i = 0; i < rows.Size(); i++) {
            int position = 0;
            std::vector<int> kinds;
            if (!Read(rows[i], L"position", position, INT32_MIN, INT32_MAX) ||
                !ReadKinds(rows[i], static_cast<size_t>(columns.Size()) - 1, kinds))
                return none;
            grid.rows.push_back(position);
            grid.rowKinds.push_back(kinds);
        }
        for (int c = 0; c < cells.Size(); c++) {
            CTableGrid::CCellEntry cell;
            PObj::CArray<XML::CXmlElement> inner;
            cells[c].GetChildrenByName(L"block", inner);
            // A cell has exactly one block; what else it holds must be inside that block, for
            // example when it is a container.
            if (!ReadRect(cells[c], cell.grid) || inner.Size() != 1)
                return none;
            cell.block = block(inner[0], depth + 1);
            if (!cell.block)
                return none;
            grid.cells.push_back(cell);
        }
        if (!AssignTableGrid(made, std::move(grid)))
            return none;  // cells that overlap or leave holes
    }
    // The cast relies on NewBlock giving a CContainerBlock for this type. The children are read
    // last, when the container's own values are complete.
    if (type == Engine::BT_Container && !children(element, static_cast<CContainerBlock*>(made.Ptr()), depth + 1))
        return none;
    return made;
}

}  // namespace

// Writes the blocks inside the container but not the container itself, whose id and values are
// therefore not in the XML. With a null storage the blocks are written without texts.
void WriteBlocksXml(XML::CXmlElement parent, const CBlock* container, const CTextStorage* storage)
{
    // Holds plain pointers into the storage, so the storage must not change until the last block
    // is written. Elements whose block is not under this container are collected too, but are
    // never looked up.
    CElementsByBlock elements;
    if (storage)
        for (const auto& element : storage->Elements())
            elements[Wstring(element->GetBlockId().ToString())].push_back(element.Ptr());
    for (int i = 0; i < container->ChildCount(); i++)
        WriteBlock(parent, container->Child(i), elements);
}

bool ReadBlocksXml(const XML::CXmlElement& parent, CContainerBlock* container, CTextStorage* storage)
{
    CReader reader{storage, {}};
    // The container's own id is taken from the start, so no block in the file can claim it and
    // pick up its texts.
    reader.ids.insert(Wstring(container->GetId()));
    return reader.children(parent, container, 1);
}

void WriteStylesXml(XML::CXmlElement parent, const CStyleStorage* storage)
{
    XML::CXmlElement element = parent.AppendChild(L"styles");
    element.SetAttribute(L"nextFontStyle", Number(storage->nextFontStyleId));
    for (const auto& style : storage->styles) {
        // Built-in styles are left out together with their fonts; ReadStylesXml expects them in
        // the storage already and refuses a file that brings one of their ids.
        if (style->builtIn)
            continue;
        XML::CXmlElement item = element.AppendChild(L"style");
        item.SetAttribute(L"id", style->id);
        item.SetAttribute(L"name", style->name);
        item.SetAttribute(L"kind", Number(style->kind));
        item.SetAttribute(L"alignment", Number(style->params->GetAlignment()));
        item.SetAttribute(L"rtl", Number(style->params->IsRightToLeft()));
        item.SetAttribute(L"bits", Number(style->params->GetBits()));
        item.SetAttribute(L"background", Number(style->params->GetBackground()));
        item.SetAttribute(L"borders", Number(style->params->GetBorders()));
        for (const auto& font : style->fonts) {
            XML::CXmlElement fontElement = item.AppendChild(L"font");
            // The font's id has no attribute of its own: it travels as the "style" number among
            // the character parameters, from which the reader takes it. So the parameters must
            // carry the font's id when they are written.
            WriteCharParams(fontElement, font->params);
            fontElement.SetAttribute(L"name", font->name);
        }
    }
    for (const std::wstring& id : storage->deleted)
        element.AppendChild(L"deleted").SetAttribute(L"id", PObj::CUnicodeString(id.c_str()));
}

// Reads into local lists, checks everything and only then changes the storage, so a false result
// leaves the storage's styles as they were.
bool ReadStylesXml(const XML::CXmlElement& parent, CStyleStorage* storage)
{
    XML::CXmlElement element = FirstChild(parent, L"styles");
    if (element.IsNull())
        return true;  // earlier files have none
    int next = 1;
    // Read before the styles because it is the upper limit for their font ids: with a value of 4
    // the fonts may use 1 to 3. It is required once the "styles" element is there.
    if (!Read(element, L"nextFontStyle", next, 1, INT32_MAX))
        return false;
    std::vector<PObj::CPtr<CParagraphStyle>> read;
    std::set<int> fontIds;
    std::set<std::wstring> styleIds;
    for (const auto& style : storage->styles)
        if (style->builtIn) {
            // The ids of built-in styles and their fonts are entered first, so the duplicate
            // checks below also stop a file from redefining one of them.
            styleIds.insert(Wstring(style->id));
            for (const auto& font : style->fonts)
                fontIds.insert(font->id);
        }
    PObj::CArray<XML::CXmlElement> items, deletedItems;
    element.GetChildrenByName(L"style", items);
    element.GetChildrenByName(L"deleted", deletedItems);
    for (int i = 0; i < items.Size(); i++) {
        PObj::CPtr<CParagraphStyle> style(new CParagraphStyle);
        XML::CXmlAttribute id = items[i].GetAttribute(L"id"), name = items[i].GetAttribute(L"name");
        COM::CGuid guid;
        // The id must be written just as the GUID prints itself, which lets ids be compared as
        // plain strings: a different spelling of a known GUID is refused here instead of passing
        // as a new style.
        if (id.IsNull() || name.IsNull() || !guid.FromString(id.GetText()) || guid.ToString() != id.GetText() ||
            !styleIds.insert(Wstring(id.GetText())).second || !Read(items[i], L"kind", style->kind, 0, 3) ||
            !ReadParagraph(items[i], nullptr, style->params))
            return false;
        style->id = id.GetText();
        style->name = name.GetText();
        PObj::CArray<XML::CXmlElement> fonts;
        items[i].GetChildrenByName(L"font", fonts);
        for (int f = 0; f < fonts.Size(); f++) {
            PObj::CPtr<CFontStyle> font(new CFontStyle);
            XML::CXmlAttribute fontName = fonts[f].GetAttribute(L"name");
            // A font id must be above zero, below the next free number and not used by any style
            // read so far or built in. An id at or above that number would later be handed out a
            // second time.
            if (!ReadCharParams(fonts[f], font->params) || font->params->GetStyleId() <= 0 ||
                font->params->GetStyleId() >= next || !fontIds.insert(font->params->GetStyleId()).second)
                return false;
            font->id = font->params->GetStyleId();
            font->name = fontName.IsNull() ? PObj::CUnicodeString() : fontName.GetText();
            style->fonts.push_back(font);
        }
        read.push_back(style);
    }
    std::vector<std::wstring> deleted;
    for (int i = 0; i < deletedItems.Size(); i++) {
        XML::CXmlAttribute id = deletedItems[i].GetAttribute(L"id");
        COM::CGuid guid;
        if (id.IsNull() || !guid.FromString(id.GetText()))
            return false;
        deleted.push_back(Wstring(id.GetText()));
    }
    // The styles read are added after those already there, while the list of deleted ids is
    // replaced by the file's.
    for (const auto& style : read)
        storage->styles.push_back(style);
    storage->deleted = deleted;
    // The counter never goes down, so numbers the storage has already passed are not given out
    // again: with 5 in the storage and 3 in the file it stays 5.
    storage->nextFontStyleId = std::max(storage->nextFontStyleId, next);
    return true;
}

}  // namespace EngineImpl
