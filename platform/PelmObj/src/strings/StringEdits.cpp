// Editing, searching and comparing of wide and byte strings: one implementation over the character
// type, the members of both string classes hand their text to it.
#include <string>

#include "PObj/BitSet.h"
#include "PObj/CharClass.h"
#include "PObj/Object.h"
#include "PObj/PagedBitSet.h"
#include "PObj/Strings.h"
#include "PObj/TextForms.h"
#include "StringCodecs.h"

namespace PObj {

namespace {

// Implements the editing, searching and comparing members of both string classes once, as
// templates over the character type. CharRules supplies what differs between wide characters and
// bytes, Text runs the algorithms over a borrowed pointer and length, and the free templates build
// changed text in a separate buffer before assigning it, or write in place when the length stays
// the same. The members mostly choose a predicate or the case rule and pass it on. Positions count
// storage units, not whole characters: bytes in one class, wchar_t units in the other.
template <typename TChar>
struct CharRules;

// Letter case goes through FoldLower and FoldUpper, so comparisons without case do not depend on
// the process's locale.
template <>
struct CharRules<wchar_t> {
    typedef CUnicodeSet TSet;
    static wchar_t Lower(wchar_t c) { return FoldLower(c); }
    static wchar_t Upper(wchar_t c) { return FoldUpper(c); }
    static bool Space(wchar_t c) { return IsSpace(c); }
    static int Unit(wchar_t c) { return static_cast<int>(c); }
};

// Only the ASCII letters have case here. Bytes from 0x80 up stay as they are, so changing the case
// cannot damage a UTF-8 sequence.
template <>
struct CharRules<char> {
    typedef CCharSet TSet;
    static char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
    static char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
    static bool Space(char c) { return IsSpace(c); }
    // Goes through unsigned char so that bytes from 0x80 up sort after ASCII; a signed char would
    // make them negative and sort them first.
    static int Unit(char c) { return static_cast<unsigned char>(c); }
};

template <typename TChar>
int TextLength(const TChar* text)
{
    return static_cast<int>(std::char_traits<TChar>::length(text));
}

// Whether the character occurs in the zero-terminated text.
template <typename TChar>
bool InText(const TChar* text, TChar c)
{
    // The terminating zero is not part of the set, so a zero character is never found in it.
    for (; *text != 0; text++)
        if (*text == c)
            return true;
    return false;
}

// The text algorithms over the characters p[0..n) of a string.
template <typename TChar>
struct Text {
    typedef CharRules<TChar> R;
    typedef std::basic_string<TChar> TBuffer;

    // Borrowed from the string, not owned: the view is valid only until the string is changed.
    // Compare also relies on a zero behind the last character.
    const TChar* p;
    int n;

    static TChar Fold(TChar c, bool noCase) { return noCase ? R::Lower(c) : c; }

    // Does not check its range; callers make sure that at is not negative and at + length does not
    // exceed n.
    bool MatchAt(int at, const TChar* text, int length, bool noCase) const
    {
        for (int k = 0; k < length; k++)
            if (Fold(p[at + k], noCase) != Fold(text[k], noCase))
                return false;
        return true;
    }

    // A start outside 0 to n finds nothing. An empty text is found at start itself, even when
    // start is n.
    int Find(const TChar* text, int start, bool noCase) const
    {
        const int length = TextLength(text);
        if (start < 0 || start > n)
            return -1;
        for (int i = start; i + length <= n; i++)
            if (MatchAt(i, text, length, noCase))
                return i;
        return -1;
    }

    // The last occurrence lying wholly before end.
    int ReverseFind(const TChar* text, int end, bool noCase) const
    {
        const int length = TextLength(text);
        // An end beyond the text means its whole length. In "abab" the text "ab" is found at 2
        // with end 4, but at 0 with end 3, because the second occurrence would reach past the end.
        if (end > n)
            end = n;
        for (int i = end - length; i >= 0; i--)
            if (MatchAt(i, text, length, noCase))
                return i;
        return -1;
    }

    // Unlike Find, a negative start is taken as 0.
    template <typename TPredicate>
    int FindIf(int start, TPredicate is) const
    {
        for (int i = start < 0 ? 0 : start; i < n; i++)
            if (is(p[i]))
                return i;
        return -1;
    }

    // The character at end itself is not looked at; with end 0 or less nothing is found.
    template <typename TPredicate>
    int ReverseFindIf(int end, TPredicate is) const
    {
        for (int i = (end > n ? n : end) - 1; i >= 0; i--)
            if (is(p[i]))
                return i;
        return -1;
    }

    // Answers a length and not a position: 0 when the first character already fails or start lies
    // outside the text.
    template <typename TPredicate>
    int Span(int start, TPredicate is) const
    {
        if (start < 0 || start > n)
            return 0;
        int i = start;
        while (i < n && is(p[i]))
            i++;
        return i - start;
    }

    // Compares at most count characters, and the string reads as zeros beyond its end. "abc" from
    // index 1 equals "bcd" for count 2; for count 3 the zero after "c" meets "d" and the result is
    // -1. An index equal to the length is allowed, one outside the string is an internal error.
    int CompareSubstr(int index, const TChar* text, int count, bool noCase) const
    {
        if (index < 0 || index > n) {
            POBJ_INTERNAL_ERROR();
            return 0;
        }
        for (int i = 0; i < count; i++) {
            const TChar a = index + i < n ? Fold(p[index + i], noCase) : TChar(0);
            const TChar b = Fold(text[i], noCase);
            if (a != b)
                return R::Unit(a) < R::Unit(b) ? -1 : 1;
            // Both texts ended at the same place. Going on would read the other text beyond its
            // zero.
            if (a == 0)
                return 0;
        }
        return 0;
    }

    // Runs to the terminating zeros and ignores n. A shorter text sorts before a longer one that
    // begins with it, as its zero is less than any other unit.
    int Compare(const TChar* text, bool noCase) const
    {
        for (int i = 0;; i++) {
            const TChar a = Fold(p[i], noCase);
            const TChar b = Fold(text[i], noCase);
            if (a != b)
                return R::Unit(a) < R::Unit(b) ? -1 : 1;
            if (a == 0)
                return 0;
        }
    }

    // Counts equal characters backwards from end in this text and from the end of the other, with
    // case respected: "report.txt" with end 10 and "a.txt" share the four of ".txt".
    int CommonSuffix(const TChar* text, int textLength, int end) const
    {
        if (end > n)
            end = n;
        int k = 0;
        while (k < end && k < textLength && p[end - 1 - k] == text[textLength - 1 - k])
            k++;
        return k;
    }

    // Every match from the left, each replaced by the replacement; the text after a match is
    // searched on behind it. matchLength answers the length of a match at a position or 0.
    template <typename TMatch>
    int ReplaceAll(TMatch matchLength, const TChar* replacement, int replacementLength, TBuffer& out) const
    {
        int count = 0;
        for (int i = 0; i < n;) {
            // A length of 0 means no match, and the character is copied, so each round moves i
            // forward. Matches do not overlap: "aa" to "b" turns "aaa" into "ba" and counts one.
            const int length = matchLength(i);
            if (length > 0) {
                out.append(replacement, static_cast<size_t>(replacementLength));
                i += length;
                count++;
            } else {
                out.push_back(p[i++]);
            }
        }
        return count;
    }

    // Replaces "%" and a number by the parameter with that number, counted from 0, and "%%" by
    // "%". "%1 of %0" with "5" and "3" gives "3 of 5". A number without a parameter, or with a
    // null one, vanishes; a "%" before anything else stays. Inserted text is not searched for
    // further parameters.
    TBuffer Substituted(const TChar* const* params, int count) const
    {
        TBuffer out;
        for (int i = 0; i < n; i++) {
            if (p[i] == '%' && i + 1 < n && p[i + 1] == '%') {
                out.push_back('%');
                i++;
            } else if (p[i] == '%' && i + 1 < n && p[i + 1] >= '0' && p[i + 1] <= '9') {
                long long number = 0;
                int k = i + 1;
                // All digits are consumed, but the number stops growing once it reaches
                // 1000000000, so a long run of digits cannot overflow it.
                for (; k < n && p[k] >= '0' && p[k] <= '9'; k++)
                    if (number < 1000000000)
                        number = number * 10 + (p[k] - '0');
                if (number < count && params[number] != nullptr)
                    out.append(params[number]);
                // Stops on the last digit, as the loop's own i++ steps past it.
                i = k - 1;
            } else {
                out.push_back(p[i]);
            }
        }
        return out;
    }
};

// Takes the character type from what Ptr() points to, so one call serves both string classes.
template <typename TString>
auto TextOf(const TString& s)
{
    typedef std::remove_cv_t<std::remove_pointer_t<decltype(s.Ptr())>> TChar;
    return Text<TChar>{s.Ptr(), s.Length()};
}

// Replaces all matches in the string; answers their number.
template <typename TString, typename TChar, typename TMatch>
int ReplaceMatches(TString& s, TMatch matchLength, const TChar* replacement, int replacementLength)
{
    // The new text is collected apart from the string. The matchers, and a replacement that may
    // lie in the string itself, thus read the old text until the search is over.
    typename Text<TChar>::TBuffer out;
    const int count = TextOf(s).ReplaceAll(matchLength, replacement, replacementLength, out);
    // Without a match the string is not assigned at all.
    if (count)
        s.assignStr(out.data(), static_cast<int>(out.size()));
    return count;
}

template <typename TString, typename TChar>
int ReplaceText(TString& s, const TChar* from, const TChar* to, int toLength)
{
    const Text<TChar> text = TextOf(s);
    const int fromLength = TextLength(from);
    // An empty search text replaces nothing; a match of length 0 would mean no match to ReplaceAll
    // anyway.
    if (fromLength == 0)
        return 0;
    // The bound is tested first because MatchAt does not check it.
    return ReplaceMatches(
        s, [&](int i) { return i + fromLength <= text.n && text.MatchAt(i, from, fromLength, false) ? fromLength : 0; },
        to, toLength);
}

template <typename TString, typename TChar, typename TPredicate>
int ReplaceCharacters(TString& s, TPredicate is, const TChar* to, int toLength)
{
    const Text<TChar> text = TextOf(s);
    return ReplaceMatches(s, [&](int i) { return is(text.p[i]) ? 1 : 0; }, to, toLength);
}

template <typename TString, typename TChar>
void ReplaceRange(TString& s, int index, int count, const TChar* text, int length)
{
    const int n = s.Length();
    // The index may equal the length, which appends; other values outside the string are an
    // internal error and leave it unchanged.
    if (index < 0 || index > n || count < 0 || length < 0) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // A count reaching past the end is cut to the rest of the string. Comparing with n - index
    // avoids the sum index + count, which could overflow.
    if (count > n - index)
        count = n - index;
    // Joins the part before the range, the new text and the part behind it: "abcdef" with index 2,
    // count 3 and "X" becomes "abXf". As this is a separate buffer, the text may point into the
    // string being changed.
    typename Text<TChar>::TBuffer out(s.Ptr(), static_cast<size_t>(index));
    out.append(text, static_cast<size_t>(length));
    out.append(s.Ptr() + index + count, static_cast<size_t>(n - index - count));
    s.assignStr(out.data(), static_cast<int>(out.size()));
}

// Here the index must be below the length, so the terminating zero cannot be overwritten. The
// length does not change.
template <typename TString, typename TChar>
void SetCharacter(TString& s, int index, TChar ch)
{
    if (index < 0 || index >= s.Length()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    const int n = s.Length();
    s.GetBuffer(n)[index] = ch;
}

template <typename TString>
void Reverse(TString& s)
{
    const int n = s.Length();
    auto* p = s.GetBuffer(n);
    // Swaps from both ends towards the middle; the middle character of an odd length stays, and an
    // empty string never enters the loop.
    for (int i = 0, j = n - 1; i < j; i++, j--) {
        auto c = p[i];
        p[i] = p[j];
        p[j] = c;
    }
}

// Cuts before the first stop, which is not included: "key=value" with "=" gives "key". Without a
// stop the whole string is returned, so the caller cannot tell this from a result by its being
// empty.
template <typename TString, typename TPredicate>
TString LeftOfFirst(const TString& s, TPredicate is)
{
    const int at = TextOf(s).FindIf(0, is);
    return at < 0 ? s : s.Mid(0, at);
}

// Takes what follows the last stop: "a/b/c" with "/" gives "c". A stop at the very end gives an
// empty string, no stop at all the whole string.
template <typename TString, typename TPredicate>
TString RightOfLast(const TString& s, TPredicate is)
{
    const int at = TextOf(s).ReverseFindIf(s.Length(), is);
    return at < 0 ? s : s.Mid(at + 1, s.Length() - at - 1);
}

}  // namespace

// --- wide strings -----------------------------------------------------------------------------

void CUnicodeString::SetAt(int index, wchar_t ch)
{
    SetCharacter(*this, index, ch);
}
void CUnicodeString::replaceStr(int index, int count, const wchar_t* text, int length)
{
    ReplaceRange(*this, index, count, text, length);
}
void CUnicodeString::MakeReverse()
{
    Reverse(*this);
}
int CUnicodeString::ReplaceAll(wchar_t from, wchar_t to)
{
    // A single character is passed as a text of length 1 by its address; it needs no terminating
    // zero because the length goes with it.
    return ReplaceCharacters(*this, [from](wchar_t c) { return c == from; }, &to, 1);
}
int CUnicodeString::ReplaceAll(const wchar_t* from, const wchar_t* to)
{
    return ReplaceText(*this, from, to, safeStrLen(to));
}
int CUnicodeString::ReplaceAll(wchar_t from, const wchar_t* to)
{
    return ReplaceCharacters(*this, [from](wchar_t c) { return c == from; }, to, safeStrLen(to));
}
int CUnicodeString::ReplaceAll(const wchar_t* from, wchar_t to)
{
    return ReplaceText(*this, from, &to, 1);
}
int CUnicodeString::ReplaceAll(const CUnicodeSet& from, wchar_t to)
{
    return ReplaceCharacters(*this, [&from](wchar_t c) { return from.Has(c); }, &to, 1);
}
int CUnicodeString::Replace(const wchar_t* from, const wchar_t* to)
{
    // Replaces every occurrence, just as ReplaceAll does, not only the first.
    return ReplaceAll(from, to);
}
CUnicodeString CUnicodeString::Left(const wchar_t* stops) const
{
    return LeftOfFirst(*this, [stops](wchar_t c) { return InText(stops, c); });
}
CUnicodeString CUnicodeString::Left(wchar_t stop) const
{
    return LeftOfFirst(*this, [stop](wchar_t c) { return c == stop; });
}
CUnicodeString CUnicodeString::Left(const CUnicodeSet& stops) const
{
    return LeftOfFirst(*this, [&stops](wchar_t c) { return stops.Has(c); });
}
CUnicodeString CUnicodeString::Right(const wchar_t* stops) const
{
    return RightOfLast(*this, [stops](wchar_t c) { return InText(stops, c); });
}
CUnicodeString CUnicodeString::Right(wchar_t stop) const
{
    return RightOfLast(*this, [stop](wchar_t c) { return c == stop; });
}
CUnicodeString CUnicodeString::Right(const CUnicodeSet& stops) const
{
    return RightOfLast(*this, [&stops](wchar_t c) { return stops.Has(c); });
}
int CUnicodeString::CompareSubstr(int index, const wchar_t* text, int count) const
{
    return TextOf(*this).CompareSubstr(index, text, count, false);
}
int CUnicodeString::CompareSubstrNoCase(int index, const wchar_t* text, int count) const
{
    return TextOf(*this).CompareSubstr(index, text, count, true);
}
// Takes pointers to two strings and answers a negative, zero or positive number, the form a
// sorting routine expects of its comparison.
int CUnicodeString::CmpNoCase(const CUnicodeString* a, const CUnicodeString* b)
{
    return a->CompareNoCase(b->Ptr());
}
int CUnicodeString::commonSuffix(const wchar_t* text, int textLength, int end) const
{
    return TextOf(*this).CommonSuffix(text, textLength, end);
}
int CUnicodeString::FindNoCase(const wchar_t* text, int start) const
{
    return TextOf(*this).Find(text, start, true);
}
int CUnicodeString::ReverseFind(const wchar_t* text, int end) const
{
    return TextOf(*this).ReverseFind(text, end, false);
}
int CUnicodeString::ReverseFindNoCase(const wchar_t* text, int end) const
{
    return TextOf(*this).ReverseFind(text, end, true);
}
int CUnicodeString::FindOneOf(const CUnicodeSet& set, int start) const
{
    return TextOf(*this).FindIf(start, [&set](wchar_t c) { return set.Has(c); });
}
int CUnicodeString::ReverseFindOneOf(const wchar_t* set, int end) const
{
    return TextOf(*this).ReverseFindIf(end, [set](wchar_t c) { return InText(set, c); });
}
int CUnicodeString::ReverseFindOneOf(const CUnicodeSet& set, int end) const
{
    return TextOf(*this).ReverseFindIf(end, [&set](wchar_t c) { return set.Has(c); });
}
int CUnicodeString::SpanExcludingLength(const CUnicodeSet& set, int start) const
{
    // The predicate is negated: the span runs up to the first character of the set, or to the end
    // of the text.
    return TextOf(*this).Span(start, [&set](wchar_t c) { return !set.Has(c); });
}
int CUnicodeString::SpanIncludingLength(const wchar_t* set, int start) const
{
    return TextOf(*this).Span(start, [set](wchar_t c) { return InText(set, c); });
}
int CUnicodeString::SpanIncludingLength(const CUnicodeSet& set, int start) const
{
    return TextOf(*this).Span(start, [&set](wchar_t c) { return set.Has(c); });
}
CUnicodeString CUnicodeString::SubstParam(const wchar_t* const* params, int count) const
{
    const std::wstring out = TextOf(*this).Substituted(params, count);
    return CUnicodeString(out.data(), static_cast<int>(out.size()));
}
// The only parameter has the number 0, so "%0" is replaced, while "%1" and higher numbers vanish
// from the result.
CUnicodeString CUnicodeString::SubstParam(const CUnicodeString& param) const
{
    const wchar_t* text = param.Ptr();
    return SubstParam(&text, 1);
}

// --- byte strings -----------------------------------------------------------------------------

void CString::insertStr(const char* text, int length, int index)
{
    // An insertion outside the string is moved to its nearer end, where replaceStr would report an
    // internal error.
    if (index < 0)
        index = 0;
    if (index > Length())
        index = Length();
    ReplaceRange(*this, index, 0, text, length < 0 ? 0 : length);
}
// An index outside the string or a count below 1 does nothing, without an error. A count beyond
// the end deletes the rest, since ReplaceRange cuts it.
void CString::Delete(int index, int count)
{
    if (index < 0 || index >= Length() || count <= 0)
        return;
    ReplaceRange(*this, index, count, "", 0);
}
void CString::SetAt(int index, char ch)
{
    SetCharacter(*this, index, ch);
}
void CString::replaceStr(int index, int count, const char* text, int length)
{
    ReplaceRange(*this, index, count, text, length);
}
// Works in place, as the ASCII case rule never changes the number of bytes.
void CString::MakeUpper()
{
    const int n = Length();
    char* p = GetBuffer(n);
    for (int i = 0; i < n; i++)
        p[i] = CharRules<char>::Upper(p[i]);
}
void CString::MakeLower()
{
    const int n = Length();
    char* p = GetBuffer(n);
    for (int i = 0; i < n; i++)
        p[i] = CharRules<char>::Lower(p[i]);
}
void CString::MakeReverse()
{
    Reverse(*this);
}
void CString::TrimLeft()
{
    const int i = TextOf(*this).Span(0, [](char c) { return IsSpace(c); });
    // The string is assigned only when there is something to remove.
    if (i)
        *this = Mid(i, Length() - i);
}
void CString::TrimRight()
{
    // Goes down from the end; a string of nothing but white space reaches 0 and becomes empty.
    int n = Length();
    while (n > 0 && IsSpace(Ptr()[n - 1]))
        n--;
    if (n != Length())
        *this = Mid(0, n);
}
// The right side goes first, so TrimLeft has less to copy, and nothing at all when the string was
// only white space.
void CString::Trim()
{
    TrimRight();
    TrimLeft();
}
int CString::ReplaceAll(char from, char to)
{
    return ReplaceCharacters(*this, [from](char c) { return c == from; }, &to, 1);
}
int CString::ReplaceAll(const char* from, const char* to)
{
    return ReplaceText(*this, from, to, TextLength(to));
}
int CString::ReplaceAll(char from, const char* to)
{
    return ReplaceCharacters(*this, [from](char c) { return c == from; }, to, TextLength(to));
}
int CString::ReplaceAll(const char* from, char to)
{
    return ReplaceText(*this, from, &to, 1);
}
int CString::ReplaceAll(const CCharSet& from, char to)
{
    return ReplaceCharacters(*this, [&from](char c) { return from.Has(c); }, &to, 1);
}
CString CString::Left(const char* stops) const
{
    return LeftOfFirst(*this, [stops](char c) { return InText(stops, c); });
}
CString CString::Left(char stop) const
{
    return LeftOfFirst(*this, [stop](char c) { return c == stop; });
}
CString CString::Left(const CCharSet& stops) const
{
    return LeftOfFirst(*this, [&stops](char c) { return stops.Has(c); });
}
CString CString::Right(const char* stops) const
{
    return RightOfLast(*this, [stops](char c) { return InText(stops, c); });
}
CString CString::Right(char stop) const
{
    return RightOfLast(*this, [stop](char c) { return c == stop; });
}
CString CString::Right(const CCharSet& stops) const
{
    return RightOfLast(*this, [&stops](char c) { return stops.Has(c); });
}
int CString::CompareNoCase(const char* text) const
{
    // Compares up to the terminating zeros, so a zero byte inside either text ends the comparison
    // there.
    return TextOf(*this).Compare(text, true);
}
int CString::CompareSubstr(int index, const char* text, int count) const
{
    return TextOf(*this).CompareSubstr(index, text, count, false);
}
int CString::CompareSubstrNoCase(int index, const char* text, int count) const
{
    return TextOf(*this).CompareSubstr(index, text, count, true);
}
int CString::CmpNoCase(const CString* a, const CString* b)
{
    return a->CompareNoCase(b->Ptr());
}
int CString::CommonPref(const char* text, int position) const
{
    // A position equal to the length is valid and gives 0, since only the terminating zero is
    // left.
    if (position < 0 || position > Length() || text == nullptr) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    const char* a = Ptr() + position;
    int i = 0;
    // Stops at the string's own zero, and at the end of the other text because its zero differs
    // from a[i]; neither is read beyond its end.
    while (a[i] && a[i] == text[i])
        i++;
    return i;
}
int CString::commonSuffix(const char* text, int textLength, int end) const
{
    return TextOf(*this).CommonSuffix(text, textLength, end);
}
int CString::Find(const char* text, int start) const
{
    return TextOf(*this).Find(text, start, false);
}
int CString::FindNoCase(const char* text, int start) const
{
    return TextOf(*this).Find(text, start, true);
}
int CString::ReverseFind(char ch, int end) const
{
    // The end is exclusive: a character found at position k is left out of the next search by
    // passing k as the end.
    return TextOf(*this).ReverseFindIf(end, [ch](char c) { return c == ch; });
}
int CString::ReverseFind(const char* text, int end) const
{
    return TextOf(*this).ReverseFind(text, end, false);
}
int CString::ReverseFindNoCase(const char* text, int end) const
{
    return TextOf(*this).ReverseFind(text, end, true);
}
int CString::FindOneOf(const char* set, int start) const
{
    return TextOf(*this).FindIf(start, [set](char c) { return InText(set, c); });
}
int CString::FindOneOf(const CCharSet& set, int start) const
{
    return TextOf(*this).FindIf(start, [&set](char c) { return set.Has(c); });
}
int CString::ReverseFindOneOf(const char* set, int end) const
{
    return TextOf(*this).ReverseFindIf(end, [set](char c) { return InText(set, c); });
}
int CString::ReverseFindOneOf(const CCharSet& set, int end) const
{
    return TextOf(*this).ReverseFindIf(end, [&set](char c) { return set.Has(c); });
}
int CString::SpanExcludingLength(const char* set, int start) const
{
    // Characters are matched byte by byte, so the set should hold single-byte characters.
    return TextOf(*this).Span(start, [set](char c) { return !InText(set, c); });
}
int CString::SpanExcludingLength(const CCharSet& set, int start) const
{
    return TextOf(*this).Span(start, [&set](char c) { return !set.Has(c); });
}
int CString::SpanIncludingLength(const char* set, int start) const
{
    return TextOf(*this).Span(start, [set](char c) { return InText(set, c); });
}
int CString::SpanIncludingLength(const CCharSet& set, int start) const
{
    return TextOf(*this).Span(start, [&set](char c) { return set.Has(c); });
}
CString CString::SubstParam(const char* const* params, int count) const
{
    const std::string out = TextOf(*this).Substituted(params, count);
    return CString(out.data(), static_cast<int>(out.size()));
}
CString CString::SubstParam(const CString& param) const
{
    // The array of parameters is this one local pointer; param must keep its text unchanged until
    // the call returns.
    const char* text = param.Ptr();
    return SubstParam(&text, 1);
}

// Numbers in bytes are read as the wide string reads them (each byte one character).
bool CString::Value(bool& out) const
{
    return ToUnicode(CP_LATIN1).Value(out);
}
bool CString::Value(short& out, int radix) const
{
    return ToUnicode(CP_LATIN1).Value(out, radix);
}
bool CString::Value(int& out, int radix) const
{
    return ToUnicode(CP_LATIN1).Value(out, radix);
}
bool CString::Value(unsigned& out, int radix) const
{
    return ToUnicode(CP_LATIN1).Value(out, radix);
}
bool CString::Value(long long& out, int radix) const
{
    return ToUnicode(CP_LATIN1).Value(out, radix);
}
bool CString::Value(unsigned long long& out, int radix) const
{
    return ToUnicode(CP_LATIN1).Value(out, radix);
}
bool CString::Value(double& out) const
{
    return ToUnicode(CP_LATIN1).Value(out);
}

// --- white space ------------------------------------------------------------------------------

const CUnicodeSet& GetUnicodeSpaces()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid and later calls cost no scan.
    static const CUnicodeSet spaces = [] {
        CUnicodeSet set;
        // The bound takes in U+3000, the ideographic space, as the last character tested; IsSpace
        // decides on each one.
        for (int c = 0; c < 0x3001; c++)
            if (IsSpace(static_cast<wchar_t>(c)))
                set.Set(c);
        return set;
    }();
    return spaces;
}

const CCharSet& GetSpaces()
{
    static const CCharSet spaces = [] {
        CCharSet set;
        // Only ASCII is tested: bytes from 0x80 up can be parts of a UTF-8 sequence and are not
        // white space by themselves.
        for (int c = 0; c < 128; c++)
            if (IsSpace(static_cast<char>(c)))
                set.Set(c);
        return set;
    }();
    return spaces;
}

}  // namespace PObj
