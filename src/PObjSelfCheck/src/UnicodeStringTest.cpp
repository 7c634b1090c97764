// Wide strings: construction, editing, searching, comparing, numbers, formatting, trimming,
// replacing, conversions, COM strings, joining and splitting.
#include <cstdarg>

#include "PObj/Array.h"
#include "PObj/CharClass.h"
#include "PObj/ComStrings.h"
#include "PObj/EnumNames.h"
#include "PObj/Guid.h"
#include "PObj/PagedBitSet.h"
#include "PObj/Rational.h"
#include "PObj/Sort.h"
#include "PObj/StringLists.h"
#include "PObj/TextForms.h"
#include "StringChecks.h"
#include "Tests.h"

using PObj::CString;
using PObj::CUnicodeSet;
using PObj::CUnicodeString;

namespace {

// Runs wide strings through small fixed cases, each group building its own strings, so that the
// groups do not depend on one another. Positions are counted from 0, and -1 means not found.
// Checks written as templates in StringChecks are instantiated here for CUnicodeString and are
// given this path for their reports. A broken expectation does not end a group if the report
// returns, so later lines must stay valid after a failure.
const char* const selfCheckSource = "../UnicodeStringTest";

enum TTestEnum { TE_None = 0, TE_First = 1, TE_Second = 2 };

// The value 1 has two names: the first is the one written out, and either is accepted when read.
// The entry with the null name ends the table, so the value 0 has no name.
const PObj::CEnumItem conversionTable[] = {{1, L"First"}, {1, L"1"}, {2, L"Second"}, {0, nullptr}};

// Parameter %0 is the first entry and %9 the last, so %9 gives the text 10. FFFF shows that a
// parameter may be longer than its placeholder.
const wchar_t* const pUnicode[10] = {L"A", L"B", L"C", L"D", L"E", L"FFFF", L"7", L"8", L"9", L"10"};

const PObj::CMessage MSG_TST_1(L"MSG_TST_1");

// Counts how many characters agree going backwards from the end of s; t is a suffix when all of
// its characters do.
bool endsWith(const CUnicodeString& s, const wchar_t* t, int length)
{
    return s.commonSuffix(t, length, s.Length()) == length;
}

// Compares just the first t.Length() characters of s, starting at position 0, with t.
bool beginsWith(const CUnicodeString& s, const CUnicodeString& t)
{
    return s.CompareSubstr(0, t.Ptr(), t.Length()) == 0;
}

void testHasSuffixPref()
{
    const CUnicodeString s(L"1234567890");
    const CUnicodeString tail(L"7890");
    const CUnicodeString head(L"1234");
    // The failing rows are near misses: 123456789 is a prefix asked for as a suffix, 234567890 the
    // reverse, and 56789 and 23456 lie inside the string but touch neither end.
    struct {
        bool suffix;
        const wchar_t* text;
        bool expected;
    } rows[] = {
        {true, L"1234567890", true}, {false, L"1234567890", true}, {true, L"567890", true},
        {false, L"123456", true},    {true, L"123456789", false},  {false, L"234567890", false},
        {true, L"56789", false},     {false, L"23456", false},
    };
    for (const auto& row : rows) {
        const CUnicodeString t(row.text);
        SELF_CHECK((row.suffix ? endsWith(s, t.Ptr(), t.Length()) : beginsWith(s, t)) == row.expected);
    }
    SELF_CHECK(beginsWith(s, head));
    SELF_CHECK(endsWith(s, tail.Ptr(), tail.Length()));
}

// Turns its arguments into a va_list, which is what Vsprintf takes; the result is complete before
// va_end closes the list.
CUnicodeString formatList(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    CUnicodeString result = PObj::Vsprintf(format, args);
    va_end(args);
    return result;
}

// Formats its arguments with "Test %ls: %d" through the list form.
CUnicodeString testVsprintf(const wchar_t* text, ...)
{
    va_list args;
    va_start(args, text);
    // The argument after the text must be an int, as va_arg cannot check the type. It is read here
    // and passed on as an ordinary argument, because text is a named parameter and thus not part
    // of the list.
    const int number = va_arg(args, int);
    va_end(args);
    return formatList(L"Test %ls: %d", text, number);
}

void testEnumNames()
{
    SELF_CHECK(PObj::UnicodeStr(TE_Second, conversionTable) == L"Second");
    SELF_CHECK(PObj::UnicodeStr(TE_First, conversionTable) == L"First");
    TTestEnum value = TE_None;
    SELF_CHECK(!PObj::Value(CUnicodeString(L"abcd"), value, conversionTable));
    SELF_CHECK(PObj::Value(CUnicodeString(L"1"), value, conversionTable) && value == TE_First);
    // Reset so that the next check cannot pass on the value left by the previous one. The names
    // are then matched in another case than the table has.
    value = TE_None;
    SELF_CHECK(PObj::Value(CUnicodeString(L"first"), value, conversionTable) && value == TE_First);
    SELF_CHECK(PObj::Value(CUnicodeString(L"second"), value, conversionTable) && value == TE_Second);
}

void testConstruction()
{
    CUnicodeString s(L'a', 7);
    SELF_CHECK(s == L"aaaaaaa" && s.Length() == 7);
    SELF_CHECK(s.Compare(L"aaaaaaa") == 0);
    SELF_CHECK(s.Compare(L"aaaaaab") < 0);
    // A string that merely continues the other compares as greater: seven letters against six.
    SELF_CHECK(s.Compare(L"aaaaaa") > 0);
    SELF_CHECK(s.CompareNoCase(L"aAaaaAa") == 0);
    // B must be compared as b, which comes after a. By plain character codes B is less than a, and
    // the sign would be reversed.
    SELF_CHECK(s.CompareNoCase(L"aaaaaaB") < 0);
    SELF_CHECK(s.CompareNoCase(L"aaAaaa") > 0);
    s.Empty();
    SELF_CHECK(s.Length() == 0);
    s.assignStr(L"aaaaa", 5);
    CUnicodeString t = s;
    // Emptying s must not reach t, whatever the two share after the assignment.
    s.Empty();
    SELF_CHECK(s.Length() == 0 && t.Length() == 5 && t == L"aaaaa");
    const CUnicodeString empty;
    SELF_CHECK(s == empty && s.Length() == 0 && empty.Length() == 0);
    s.assignStr(L"x", 1);
    SELF_CHECK(s.First() == L'x' && s.Last() == L'x' && s.Length() == 1 && s[0] == L'x');
    SELF_CHECK(CUnicodeString(L"xxx") == CUnicodeString(L"xxx"));
}

void testSearch()
{
    CUnicodeString s;
    s.assignStr(L"Hello!", 6);
    SELF_CHECK(s.ReverseFind(L"Hello!", s.Length()) == 0);
    // The second argument is where the search ends, and the whole match must lie before it. In
    // Hello! the text o! takes positions 4 and 5, so an end of 5 cuts it off; el takes 1 and 2, so
    // an end of 3 is just enough.
    SELF_CHECK(s.ReverseFind(L"o!", 5) == -1);
    SELF_CHECK(s.ReverseFind(L"el", 3) == 1);
    SELF_CHECK(s.ReverseFind(L"el", 4) == 1);
    SELF_CHECK(s.ReverseFind(L'e', s.Length()) == 1);
    SELF_CHECK(s.ReverseFind(L'l', 2) == -1);
    // The end is again exclusive. In Hello! the e is at position 1, so abcde finds it with end 3
    // but not with end 1, and the exclamation mark at 5 is out of reach for end 3.
    struct {
        const wchar_t* set;
        int end;
        int expected;
    } reverseOneOf[] = {{L"ABC", 6, -1}, {L"ABCH", 6, 0}, {L"!.", 3, -1}, {L"abcde", 3, 1}, {L"abcde", 1, -1}};
    for (const auto& row : reverseOneOf) {
        SELF_CHECK(s.ReverseFindOneOf(row.set, row.end) == row.expected);
        // The same rows go through the overload that takes a set, which must agree with the one
        // that takes a text.
        SELF_CHECK(s.ReverseFindOneOf(CUnicodeSet(row.set), row.end) == row.expected);
    }
    // The letters h and H differ, so the comparison respects case and nothing is common.
    SELF_CHECK(s.CommonPref(L"hfjghj", 0) == 0);
    SELF_CHECK(s.commonSuffix(L"hfjghj", 6, s.Length()) == 0);
    // The second argument is the starting position in s: from 3 on it reads lo!, which shares lo
    // with low.
    SELF_CHECK(s.CommonPref(L"low", 3) == 2);
    // The last argument is the end position in s: the first 5 characters are Hello, which shares
    // the ending lo with qwalo.
    SELF_CHECK(s.commonSuffix(L"qwalo", 5, 5) == 2);
    // Keeps Hello! for a search below, after s has been given another text.
    CUnicodeString u = s;
    SELF_CHECK(s.Mid(0, 3) == L"Hel");
    SELF_CHECK(s.Mid(s.Length() - 2, 2) == L"o!");

    // Positions: ABC at 0 to 2, H 3, e 4, l 5 and 6, o 7, the exclamation mark 8 and a last l at
    // 9.
    s = L"ABCHello!l";
    SELF_CHECK(s.Find(L"o!", 0) == 7);
    SELF_CHECK(s.Find(u.Ptr(), 0) == 3);
    SELF_CHECK(s.Find(L"?", 0) == -1);
    SELF_CHECK(s.Find(L"ll", 3) == 5);
    // The pair begins at 5, so a search from 6 sees a single l there and another at 9, never two
    // together.
    SELF_CHECK(s.Find(L"ll", 6) == -1);
    SELF_CHECK(s.Mid(0, s.SpanIncludingLength(L"BCA", 0)) == L"ABC");
    SELF_CHECK(s.Mid(3, s.SpanIncludingLength(L"Hel", 3)) == L"Hell");
    // The result is the length of the run from the start position, not its end: from 3, Hell has 4
    // characters before the o stops it.
    SELF_CHECK(s.SpanIncludingLength(L"BCA", 0) == 3 && s.SpanIncludingLength(L"Hel", 3) == 4);
    SELF_CHECK(s.Mid(0, s.SpanExcludingLength(L"H", 0)) == L"ABC");
    SELF_CHECK(s.Mid(3, s.SpanExcludingLength(L"ABC!", 3)) == L"Hello");
    // Here the run goes on until a listed character appears: from 3, Hello has 5 characters before
    // the exclamation mark.
    SELF_CHECK(s.SpanExcludingLength(L"H", 0) == 3 && s.SpanExcludingLength(L"ABC!", 3) == 5);
    // From here the same spans are asked for with sets in place of texts, with the same results
    // expected.
    SELF_CHECK(s.Mid(0, s.SpanIncludingLength(CUnicodeSet(L"BCA"), 0)) == L"ABC");
    SELF_CHECK(s.Mid(3, s.SpanIncludingLength(CUnicodeSet(L"Hel"), 3)) == L"Hell");
    SELF_CHECK(s.SpanIncludingLength(CUnicodeSet(L"BCA"), 0) == 3);
    SELF_CHECK(s.SpanIncludingLength(CUnicodeSet(L"Hel"), 3) == 4);
    SELF_CHECK(s.Mid(0, s.SpanExcludingLength(CUnicodeSet(L"H"), 0)) == L"ABC");
    SELF_CHECK(s.Mid(3, s.SpanExcludingLength(CUnicodeSet(L"ABC!"), 3)) == L"Hello");
    SELF_CHECK(s.SpanExcludingLength(CUnicodeSet(L"H"), 0) == 3);
    SELF_CHECK(s.SpanExcludingLength(CUnicodeSet(L"ABC!"), 3) == 5);
    SELF_CHECK(s.Find(L'l', 0) == 5 && s.Find(L'l', 7) == 9);
    // With end 10 the last l, at 9, is found; with end 8 the one at 6; with end 0 there is nothing
    // to look at.
    SELF_CHECK(s.ReverseFind(L'l', s.Length()) == 9 && s.ReverseFind(L'l', 8) == 6 && s.ReverseFind(L'l', 0) == -1);
    // The two arrays go in parallel. The exclamation mark at 8 is the single match, so a search
    // from 9 finds nothing.
    const int starts[] = {0, 7, 9};
    const int found[] = {8, 8, -1};
    for (int i = 0; i < 3; i++) {
        SELF_CHECK(s.FindOneOf(L"?.,!:", starts[i]) == found[i]);
        SELF_CHECK(s.FindOneOf(CUnicodeSet(L"?.,!:"), starts[i]) == found[i]);
    }
    SELF_CHECK(s.FindOneOf(L"", 0) == -1);
    SELF_CHECK(s.FindOneOf(CUnicodeSet(), 0) == -1);
}

void testNumbers()
{
    SELF_CHECK(PObj::UnicodeStr(-100989898, 10) == L"-100989898");
    SELF_CHECK(PObj::UnicodeStr(4000000000u, 10) == L"4000000000");
    // A denominator of 1 is left out of the text, so 3/1 is written as 3.
    SELF_CHECK(PObj::UnicodeStr(PObj::rational(3, 2)) == L"3/2");
    SELF_CHECK(PObj::UnicodeStr(PObj::rational(3, 1)) == L"3");
    double d = 0;
    SELF_CHECK(!CString("").Value(d));
    unsigned u = 0;
    // 1FFFFFFFF needs 33 bits and so does not fit a 32-bit unsigned; the conversion must refuse it
    // and not drop the top bit.
    SELF_CHECK(!CUnicodeString(L"1FFFFFFFF").Value(u, 16));
    SELF_CHECK(CUnicodeString(L"4000000000").Value(u, 10) && u == 4000000000u);
    short sh = 0;
    // 100000 is above 32767, the largest value of a 16-bit short.
    SELF_CHECK(!CUnicodeString(L"100000").Value(sh, 10));
    SELF_CHECK(PObj::UnicodeStr(12345, 10).Value(sh, 10) && sh == 12345);
    // Starts as true, so that reading False has to change it. Words are read in any mix of case,
    // while UnicodeStr writes them in lower case.
    bool b = true;
    SELF_CHECK(CUnicodeString(L"False").Value(b) && !b);
    SELF_CHECK(CUnicodeString(L"YES").Value(b) && b);
    SELF_CHECK(PObj::UnicodeStr(true) == L"true" && PObj::UnicodeStr(false) == L"false");
    long long ll = 0;
    const CUnicodeString negative = PObj::UnicodeStr(-1234567890987654LL, 10);
    SELF_CHECK(negative == L"-1234567890987654");
    SELF_CHECK(negative.Value(ll, 10) && ll == -1234567890987654LL);
    // LLONG_MIN is one further from zero than LLONG_MAX, so a reader that builds the positive
    // number first and then negates it would overflow.
    for (long long extreme : {LLONG_MAX, LLONG_MIN})
        SELF_CHECK(PObj::UnicodeStr(extreme, 10).Value(ll, 10) && ll == extreme);
    unsigned long long ull = 0;
    const CUnicodeString positive = PObj::UnicodeStr(1234567890987654ULL, 10);
    SELF_CHECK(positive == L"1234567890987654");
    SELF_CHECK(positive.Value(ull, 10) && ull == 1234567890987654ULL);
    SELF_CHECK(PObj::UnicodeStr(ULLONG_MAX, 10).Value(ull, 10) && ull == ULLONG_MAX);
    // Each of the two types has values the other cannot hold: the largest unsigned one is too big
    // for long long, and a negative one has no place in unsigned long long.
    SELF_CHECK(!PObj::UnicodeStr(ULLONG_MAX, 10).Value(ll, 10));
    SELF_CHECK(!PObj::UnicodeStr(LLONG_MIN, 10).Value(ull, 10));
    // Base 0 takes the base from the prefix: 073 is octal, 7 * 8 + 3 = 59, and 0xB3 is
    // hexadecimal, 11 * 16 + 3 = 179.
    SELF_CHECK(CUnicodeString(L"073").Value(ll, 0) && ll == 59);
    SELF_CHECK(CUnicodeString(L"0xB3").Value(ll, 0) && ll == 179);
    int i = 0;
    SELF_CHECK(CUnicodeString(L"1000").Value(i, 16) && i == 4096);
    // Spaces on either side of the digits are accepted.
    SELF_CHECK(CUnicodeString(L" 1 ").Value(i, 10) && i == 1);
}

void testFormatting()
{
    // Uses %0, %1 and %2 twice, to show that a parameter may be repeated, and ends in a percent
    // sign without a number, which must stay as it is.
    const CUnicodeString t(L"[%0%0][%1] [%2]{%3}{%4}{%5}{%6}{%7}{%8}{%9}{%1}{%2} %");
    SELF_CHECK(t.SubstParam(pUnicode, 10) == L"[AA][B] [C]{D}{E}{FFFF}{7}{8}{9}{10}{B}{C} %");
    // With a single parameter, the placeholders %1 to %9 become empty and do not remain in the
    // text.
    SELF_CHECK(t.SubstParam(CUnicodeString(L"a")) == L"[aa][] []{}{}{}{}{}{}{}{}{} %");
    PObj::CArray<CUnicodeString> letters;
    for (wchar_t c = L'a'; c <= L'z'; c++)
        letters.Add(CUnicodeString(c, 1));
    // Two-digit numbers must be read whole: %10 is the letter k, not %1 followed by 0. There are
    // 26 letters, numbered 0 to 25, so %26 has no parameter and adds nothing.
    const CUnicodeString all(L"%0%1%2%3%4%5%6%7%8%9%10%11%12%13%14%15%16%17%18%19%20%21%22%23%24%25%26");
    SELF_CHECK(all.SubstParam(letters) == L"abcdefghijklmnopqrstuvwxyz");

    SELF_CHECK(PObj::Sprintf(L"Test %ls: %d", L"format", 5) == L"Test format: 5");
    SELF_CHECK(PObj::Format(L"Test %ls: %d", L"format", 5) == L"Test format: 5");
    SELF_CHECK(testVsprintf(L"format", 5) == L"Test format: 5");
    // Long enough to show that the formatters do not depend on a short result: 1000 letters and
    // two plus signs make 1002 characters.
    const CUnicodeString a(L'a', 1000);
    // The static concatStr joins two pieces into a new string, while the member form below appends
    // to an existing one.
    CUnicodeString expected(CUnicodeString::concatStr(L"+", 1, a.Ptr(), a.Length()));
    expected.concatStr(L"+", 1);
    SELF_CHECK(PObj::Format(L"+%ls+", a.Ptr()) == expected && expected.Length() == 1002);
    SELF_CHECK(PObj::Sprintf(L"+%ls+", a.Ptr()) == expected);
    SELF_CHECK(PObj::Format(L"+%ls+", a.Ptr()) == expected);
}

void testConversions()
{
    const CUnicodeString unicode("Unicode", 0u);
    SELF_CHECK(unicode == L"Unicode" && unicode.Length() == 7);
    // The length counts characters of the source, so the text stops after Uni.
    const CUnicodeString uni("Unicode", 3, 0);
    SELF_CHECK(uni == L"Uni" && uni.Length() == 3);
    const CString test("Test");
    SELF_CHECK(CUnicodeString(test.Ptr(), 0u) == L"Test");
    const CUnicodeString sample("Sample", 0u);
    SELF_CHECK(CString(sample.Ptr(), 0u) == "Sample");
    // In code page 1251 the bytes e0, e1 and e2 are the first three small Cyrillic letters, U+0430
    // to U+0432.
    SELF_CHECK(CUnicodeString("\xe0\xe1\xe2", 1251u) == L"\x0430\x0431\x0432");
    // The length 4 counts bytes, not characters. In UTF-8 each of these letters takes two bytes,
    // so d0 b0 and d0 b1 give two characters and the third letter is left out.
    const CUnicodeString two("\xd0\xb0\xd0\xb1\xd0\xb2", 4, 65001);
    SELF_CHECK(two.Length() == 2 && two[0] == 0x0430 && two[1] == 0x0431);
    const GUID guid = {0xA9A4EAD1, 0xB4D0, 0x434A, {0x92, 0xA3, 0x63, 0x9B, 0x95, 0x27, 0x6A, 0x59}};
    const CUnicodeString text = PObj::UnicodeStr(guid);
    // The first two of the eight final bytes form the fourth group and the other six the last one;
    // digits are in upper case and braces surround the whole.
    SELF_CHECK(text == L"{A9A4EAD1-B4D0-434A-92A3-639B95276A59}");
    GUID back = {};
    SELF_CHECK(PObj::Value(text, back) && memcmp(&back, &guid, sizeof guid) == 0);
}

void testSelfAssignment()
{
    CUnicodeString s(L"Test");
    // The source is the string's own buffer, so the assignment must not release or overwrite it
    // before the characters are taken.
    s.assignStr(s.Ptr(), 4);
    SELF_CHECK(s == L"Test");
    CUnicodeString t = s;
    // Now the source lies inside the buffer and t was copied from s just before. Characters 2 and
    // 3 become the new text st, and t must keep the old one.
    s.assignStr(s.Ptr() + 2, 2);
    SELF_CHECK(s == L"st" && t == L"Test");
}

void testSpaces()
{
    // U+2029, the paragraph separator, counts as a space too. The function and the set returned
    // below must give the same answer.
    SELF_CHECK(PObj::IsSpace(L' ') && PObj::IsSpace(L'\t') && PObj::IsSpace(L'\x2029') && !PObj::IsSpace(L'a'));
    const CUnicodeSet& spaces = PObj::GetUnicodeSpaces();
    SELF_CHECK(spaces.Has(L'\x2029') && spaces.Has(L'\t') && !spaces.Has(L'e'));
}

void testComStrings()
{
    // A _bstr_t made from a null pointer holds no string, and both ways of converting it must give
    // an empty text.
    _bstr_t b(static_cast<const wchar_t*>(nullptr));
    SELF_CHECK(PObj::CreateUnicodeString(b).Length() == 0);
    SELF_CHECK(CUnicodeString(b).Length() == 0);
    b = L"Test";
    SELF_CHECK(PObj::CreateUnicodeString(b) == L"Test");
    SELF_CHECK(CUnicodeString(b) == L"Test");
}

void testJoinAndSplit()
{
    PObj::CUnicodeStringArray a;
    // Empty strings and a string that is itself a space are included on purpose: none contains a
    // delimiter used below, so a split can restore them exactly.
    for (const wchar_t* text : {L"String1", L"", L"\x2029", L"", L" ", L"Lya-Lya!"})
        a.Add(CUnicodeString(text));
    const CUnicodeString joined = PObj::JoinStrings(a, CUnicodeString(L", "));
    PObj::CUnicodeStringArray parts;
    // With true as the last argument empty parts are kept, so all six strings come back in their
    // places.
    PObj::SplitStringsByDelimiter(parts, joined, CUnicodeString(L", "), true);
    SELF_CHECK(parts.Size() == 6);
    // A wrong size has merely been reported at this point, so the loop is bounded by both arrays
    // to avoid reading past the end of either.
    for (int i = 0; i < parts.Size() && i < a.Size(); i++)
        SELF_CHECK(parts[i] == a[i]);
    const CUnicodeString semicolons = PObj::JoinStrings(a, L';');
    parts.DeleteAll();
    // With false the two empty strings are dropped, leaving four; the single space is not empty
    // and stays.
    PObj::SplitStringsByDelimiter(parts, semicolons, L';', false);
    const wchar_t* const kept[] = {L"String1", L"\x2029", L" ", L"Lya-Lya!"};
    SELF_CHECK(parts.Size() == 4);
    for (int i = 0; i < parts.Size() && i < 4; i++)
        SELF_CHECK(parts[i] == kept[i]);
}

}  // namespace

void testUnicodeString()
{
    SetProgressText(L"Testing unicode strings");
    testHasSuffixPref();
    SetProgressText(L"\tMessages testing is disabled");
    testEnumNames();
    testConstruction();
    StringChecks::checkLongStrings<CUnicodeString>(selfCheckSource);
    testSearch();
    StringChecks::checkConcatenation<CUnicodeString>(selfCheckSource);
    testNumbers();
    testFormatting();
    // Three texts for the same check: one with spaces between single letters and two without
    // spaces and in mixed case.
    for (const wchar_t* s : {L"X A B C D", L"SomeLetteRS", L"someOtherLeTtErs"})
        StringChecks::checkRemoveSpaces(CUnicodeString(s), selfCheckSource);
    StringChecks::checkReplacing<CUnicodeString>(selfCheckSource);
    StringChecks::checkReservedBuffer<CUnicodeString>(selfCheckSource);
    StringChecks::checkSortNoCase<CUnicodeString>(selfCheckSource);
    StringChecks::checkCompareParts<CUnicodeString>(selfCheckSource);
    testConversions();
    testSelfAssignment();
    testSpaces();
    StringChecks::checkStops<CUnicodeString>(selfCheckSource);
    testComStrings();
    testJoinAndSplit();
}
