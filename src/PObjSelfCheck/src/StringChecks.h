// Steps that the wide and the byte string self-checks share: the same operations with the same data
// on both string kinds. A broken expectation is reported with the calling self-check's source path.
#pragma once

#include <type_traits>

#include "PObj/Array.h"
#include "PObj/BitSet.h"
#include "PObj/PagedBitSet.h"
#include "PObj/Sort.h"
#include "PObj/Strings.h"
#include "Tests.h"

namespace StringChecks {

// A string of the kind from a plain ASCII literal, and the set type of its characters.
template <typename TString>
TString text(const char* ascii);
template <>
inline PObj::CUnicodeString text<PObj::CUnicodeString>(const char* ascii)
{
    return PObj::CUnicodeString(ascii, PObj::CP_UTF8);
}
template <>
inline PObj::CString text<PObj::CString>(const char* ascii)
{
    return PObj::CString(ascii);
}
template <typename TString>
struct SetOf;
template <>
struct SetOf<PObj::CUnicodeString> {
    typedef PObj::CUnicodeSet Type;
};
template <>
struct SetOf<PObj::CString> {
    typedef PObj::CCharSet Type;
};
template <typename TString>
typename SetOf<TString>::Type setOf(const char* ascii)
{
    return typename SetOf<TString>::Type(text<TString>(ascii).Ptr());
}

// The trimming rows for s, which has no white space at either end.
template <typename TString>
void checkRemoveSpaces(const TString& s, const char* selfCheckSource)
{
    auto t_ = [](const char* ascii) { return text<TString>(ascii); };
    TString t = s;
    t.Trim();
    SELF_CHECK(t == s);
    t = t_("   \r\t") + s + t_(" \n \t\t");
    t.Trim();
    SELF_CHECK(t == s);
    t = s + t_("  \t\t");
    t.Trim();
    SELF_CHECK(t == s);
    t = t_("   \t") + s;
    t.Trim();
    SELF_CHECK(t == s);
    t = t_("");
    t.Trim();
    SELF_CHECK(t.Ptr()[0] == 0 && t.Length() == 0);
    t = t_("\t  \t");
    t.Trim();
    SELF_CHECK(t.Ptr()[0] == 0 && t.Length() == 0);
    t = t_("  ") + s;
    t.TrimLeft();
    SELF_CHECK(t == s);
    t = s + t_(" \n  ");
    TString u = t;
    t.TrimLeft();
    SELF_CHECK(t == u);
    t.TrimRight();
    SELF_CHECK(t == s);
    t = t_("\t ") + s;
    u = t;
    t.TrimRight();
    SELF_CHECK(t == u);
}

// Replacing a range and every occurrence, in one pass from the left.
template <typename TString>
void checkReplacing(const char* selfCheckSource)
{
    auto t_ = [](const char* ascii) { return text<TString>(ascii); };
    TString s = t_("ABCD");
    s.replaceStr(1, 2, t_("DDD").Ptr(), 3);
    SELF_CHECK(s == t_("ADDDD"));
    s.replaceStr(0, 3, t_("").Ptr(), 0);
    SELF_CHECK(s == t_("DD"));
    const TString many(t_("D").Ptr()[0], 998);
    s.replaceStr(1, 0, many.Ptr(), 998);
    SELF_CHECK(s == TString(t_("D").Ptr()[0], 1000));
    s = t_("ababcd");
    s.ReplaceAll(t_("a").Ptr()[0], t_("A").Ptr()[0]);
    SELF_CHECK(s == t_("AbAbcd"));
    s.ReplaceAll(t_("Ab").Ptr(), t_("ABCD").Ptr());
    SELF_CHECK(s == t_("ABCDABCDcd"));
    s.ReplaceAll(t_("ABC").Ptr(), t_("").Ptr());
    SELF_CHECK(s == t_("DDcd"));
    s = t_("abcdadbc");
    s.ReplaceAll(t_("b").Ptr()[0], t_("DbB").Ptr());
    SELF_CHECK(s == t_("aDbBcdadDbBc"));
    s = t_("aaaa");
    s.ReplaceAll(t_("b").Ptr()[0], t_("").Ptr());
    SELF_CHECK(s == t_("aaaa"));
    s = t_("ADBCCBBC");
    s.ReplaceAll(t_("BC").Ptr(), t_("B").Ptr()[0]);
    SELF_CHECK(s == t_("ADBCBB"));
}

// Comparing parts: at most count characters, a shorter text ending there.
template <typename TString>
void checkCompareParts(const char* selfCheckSource)
{
    auto t_ = [](const char* ascii) { return text<TString>(ascii); };
    const TString parts = t_("abcdefgh");
    SELF_CHECK(parts.CompareSubstr(0, t_("").Ptr(), 0) == 0);
    SELF_CHECK(parts.CompareSubstr(1, t_("bcd").Ptr(), 3) == 0);
    SELF_CHECK(parts.CompareSubstrNoCase(1, t_("BCD").Ptr(), 3) == 0);
    SELF_CHECK(parts.CompareSubstr(6, t_("gh").Ptr(), 2) == 0);
    SELF_CHECK(parts.CompareSubstr(6, t_("g").Ptr(), 2) > 0);
    SELF_CHECK(parts.CompareSubstr(6, t_("h").Ptr(), 2) < 0);
    SELF_CHECK(parts.CompareSubstr(6, t_("ghj").Ptr(), 2) == 0);
}

// Cutting at stop characters and searching without regard to case.
template <typename TString>
void checkStops(const char* selfCheckSource)
{
    auto t_ = [](const char* ascii) { return text<TString>(ascii); };

    const auto stops = setOf<TString>("stop here");
    const TString b = t_("but not here");
    const TString s = t_("Abidhvvvswqky");
    SELF_CHECK(s.Left(s.Ptr()).Length() == 0);
    SELF_CHECK(s.Left(t_("12323").Ptr()) == s);
    SELF_CHECK(s.Left(t_("v").Ptr()[0]) == t_("Abidh"));
    SELF_CHECK(s.Left(stops) == t_("Abid"));
    SELF_CHECK(s.Left(b.Ptr()) == t_("A"));
    SELF_CHECK(s.Right(s.Ptr()).Length() == 0);
    SELF_CHECK(s.Right(t_("12323").Ptr()) == s);
    SELF_CHECK(s.Right(t_("i").Ptr()[0]) == t_("dhvvvswqky"));
    SELF_CHECK(s.Right(stops) == t_("wqky"));
    SELF_CHECK(s.Right(b.Ptr()) == t_("vvvswqky"));

    const int p = s.Find(t_("dhv").Ptr(), 0);
    for (const char* key : {"dhv", "dHv", "DHV"})
        SELF_CHECK(s.FindNoCase(t_(key).Ptr(), 0) == p);
    SELF_CHECK(s.FindNoCase(t_("Vv").Ptr(), 0) < s.ReverseFindNoCase(t_("vV").Ptr(), s.Length()));
    const int q = s.ReverseFind(t_("vsw").Ptr(), s.Length());
    SELF_CHECK(q == 7);
    for (const char* key : {"vsw", "vSw", "VSW"})
        SELF_CHECK(s.FindNoCase(t_(key).Ptr(), 0) == q);
}

// The long string: characters set and read back, reversal and case; then inserting and deleting.
template <typename TString>
void checkLongStrings(const char* selfCheckSource)
{
    typedef std::remove_cv_t<std::remove_pointer_t<decltype(TString().Ptr())>> TChar;
    TString s(static_cast<TChar>('x'), 4352);
    for (int i = 0; i < s.Length(); i++) {
        const TChar c = static_cast<TChar>((i & 0xFE) + 1);
        s.SetAt(i, c);
        SELF_CHECK(s[i] == c);
        SELF_CHECK(s.GetAt(i) == c);
    }
    SELF_CHECK(s.Mid(4096, 1) == TString(static_cast<TChar>(1), 1));
    TString u = s;
    s.MakeReverse();
    s.MakeReverse();
    SELF_CHECK(s == u);
    s.MakeUpper();
    s.MakeLower();
    s.MakeUpper();
    u.MakeUpper();
    SELF_CHECK(s == u);

    TString t = text<TString>("ABC");
    SELF_CHECK(t.First() == 'A' && t.Last() == 'C');
    t.MakeLower();
    SELF_CHECK(t == text<TString>("abc"));
    t.MakeUpper();
    SELF_CHECK(t == text<TString>("ABC"));
    SELF_CHECK(t.CompareNoCase(text<TString>("AbC").Ptr()) == 0);

    const int n = u.Length();
    s.insertStr(u.Ptr(), n, s.Length() - 1);
    SELF_CHECK(s[1] == s[n] && s.Length() == 2 * n);
    s.StrDel(n - 1, n);
    SELF_CHECK(s.Length() == n);
    u = s;
    s.insertStr(text<TString>("!").Ptr(), 1, s.Length() - 2);
    SELF_CHECK(s.Length() == n + 1 && s[s.Length() - 3] == '!' && s[s.Length() - 2] == u[n - 2]);
    s.StrDel(s.Length() - 3, 1);
    SELF_CHECK(s == u);
    SELF_CHECK(s.CommonPref(u.Ptr(), 0) == s.Length());
    SELF_CHECK(s.commonSuffix(u.Ptr(), n, s.Length()) == s.Length());
}

// Concatenation with one character, a text and a string, in place and into new strings.
template <typename TString>
void checkConcatenation(const char* selfCheckSource)
{
    typedef std::remove_cv_t<std::remove_pointer_t<decltype(TString().Ptr())>> TChar;
    auto t_ = [](const char* ascii) { return text<TString>(ascii); };
    const TChar y = 'y';
    TString s = t_("x");
    SELF_CHECK(s + y == t_("xy") && y + s == t_("yx") && s + t_("y").Ptr() == t_("xy"));
    SELF_CHECK(t_("y").Ptr() + s == t_("yx") && s + s == t_("xx"));
    s = static_cast<TChar>('x');
    s += y;
    SELF_CHECK(s == t_("xy"));
    s += s;
    SELF_CHECK(s == t_("xyxy"));
    s += t_("!").Ptr();
    SELF_CHECK(s == t_("xyxy!"));
    s.concatStr(t_("abcd").Ptr(), 2);
    SELF_CHECK(s == t_("xyxy!ab"));
}

// Reserved room: appends within it keep the text where it is, and a smaller request moves nothing.
template <typename TString>
void checkReservedBuffer(const char* selfCheckSource)
{
    TString s;
    s.SetBufferLength(100);
    SELF_CHECK(s.Length() == 0);
    const auto* buffer = s.Ptr();
    const TString a = text<TString>("a");
    for (int i = 0; i < 100; i++) {
        s.concatStr(a.Ptr(), 1);
        SELF_CHECK(s.Ptr() == buffer);
    }
    s.SetBufferLength(10);
    SELF_CHECK(s.Ptr() == buffer);
}

// The 52 one-character strings sorted without regard to case: each small letter beside its capital.
template <typename TString>
void checkSortNoCase(const char* selfCheckSource)
{
    typedef std::remove_cv_t<std::remove_pointer_t<decltype(TString().Ptr())>> TChar;
    PObj::CArray<TString> letters;
    for (char c = 'a'; c <= 'z'; c++)
        letters.Add(TString(static_cast<TChar>(c), 1));
    for (char c = 'A'; c <= 'Z'; c++)
        letters.Add(TString(static_cast<TChar>(c), 1));
    PObj::CCompareByFunction<TString> compare(TString::CmpNoCase);
    PObj::doQuickSort(letters.GetPtr(), letters.Size(), &compare);
    for (int k = 0; k < 26; k++)
        SELF_CHECK(letters[2 * k].CompareNoCase(letters[2 * k + 1].Ptr()) == 0);
    for (int i = 0; i + 1 < letters.Size(); i++)
        SELF_CHECK(letters[i].CompareNoCase(letters[i + 1].Ptr()) <= 0);
    letters.DeleteAt(0, letters.Size());
    letters.FreeBuffer();
}

}  // namespace StringChecks
