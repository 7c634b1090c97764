// Byte strings: the wide string's checks over bytes, numbers as byte text, white space, code pages
// and COM strings.
#include <cstdarg>

#include "PObj/Array.h"
#include "PObj/BitSet.h"
#include "PObj/CharClass.h"
#include "PObj/CodePages.h"
#include "PObj/ComStrings.h"
#include "PObj/PagedBitSet.h"
#include "PObj/Rational.h"
#include "PObj/Sort.h"
#include "PObj/TextForms.h"
#include "StringChecks.h"
#include "Tests.h"

using PObj::CCharSet;
using PObj::CString;
using PObj::CUnicodeString;

namespace {

const char* const selfCheckSource = "../StringTest";

const char* const p[10] = {"A", "B", "C", "D", "E", "FFFF", "7", "8", "9", "10"};
const wchar_t unicode[] = L"\x0430\x0431\x0432";
const wchar_t japaneseText[] = L"\xFF9E\x005C\x6559\x4EA8\x003A";

CString testVsprintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    CString result = PObj::Vsprintf(format, args);
    va_end(args);
    return result;
}

void testConstruction()
{
    CString s('a', 7);
    SELF_CHECK(s == "aaaaaaa" && s.Length() == 7);
    SELF_CHECK(s.Compare("aaaaaaa") == 0 && s.Compare("aaaaaab") < 0 && s.Compare("aaaaaa") > 0);
    SELF_CHECK(s.CompareNoCase("aAaaaAa") == 0 && s.CompareNoCase("aaaaaaB") < 0 && s.CompareNoCase("aaAaaa") > 0);
    s.Empty();
    const CString empty;
    SELF_CHECK(s == empty && s.Length() == 0 && empty.Length() == 0);
    s.assignStr("x", 1);
    SELF_CHECK(s.First() == 'x' && s.Last() == 'x' && s.Length() == 1 && s[0] == 'x');
    SELF_CHECK(CString("xxx") == CString("xxx"));
}

void testSearch()
{
    CString s;
    s.assignStr("Hello!", 6);
    SELF_CHECK(s.ReverseFind("Hello!", s.Length()) == 0);
    SELF_CHECK(s.ReverseFind("o!", 5) == -1);
    SELF_CHECK(s.ReverseFind("el", 3) == 1 && s.ReverseFind("el", 4) == 1);
    SELF_CHECK(s.ReverseFind('e', s.Length()) == 1 && s.ReverseFind('l', 2) == -1);
    struct {
        const char* set;
        int end;
        int expected;
    } reverseOneOf[] = {{"ABC", 6, -1}, {"ABCH", 6, 0}, {"!.", 3, -1}, {"abcde", 3, 1}, {"abcde", 1, -1}};
    for (const auto& row : reverseOneOf) {
        SELF_CHECK(s.ReverseFindOneOf(row.set, row.end) == row.expected);
        SELF_CHECK(s.ReverseFindOneOf(CCharSet(row.set), row.end) == row.expected);
    }
    SELF_CHECK(s.CommonPref("hfjghj", 0) == 0 && s.commonSuffix("hfjghj", 6, s.Length()) == 0);
    SELF_CHECK(s.CommonPref("low", 3) == 2);
    SELF_CHECK(s.commonSuffix("qwlo", 4, 5) == 2);
    CString u = s;
    SELF_CHECK(s.Mid(0, 3) == "Hel" && s.Mid(s.Length() - 2, 2) == "o!");

    s = "ABCHello!l";
    SELF_CHECK(s.Find("o!", 0) == 7 && s.Find(u.Ptr(), 0) == 3 && s.Find('?', 0) == -1);
    SELF_CHECK(s.Find("ll", 3) == 5 && s.Find("ll", 6) == -1);
    SELF_CHECK(s.Mid(0, s.SpanIncludingLength("BCA", 0)) == "ABC");
    SELF_CHECK(s.Mid(3, s.SpanIncludingLength("Hel", 3)) == "Hell");
    SELF_CHECK(s.Mid(0, s.SpanExcludingLength("H", 0)) == "ABC");
    SELF_CHECK(s.Mid(3, s.SpanExcludingLength("ABC!", 3)) == "Hello");
    SELF_CHECK(s.SpanIncludingLength(CCharSet("BCA"), 0) == 3 && s.SpanIncludingLength(CCharSet("Hel"), 3) == 4);
    SELF_CHECK(s.SpanExcludingLength(CCharSet("H"), 0) == 3 && s.SpanExcludingLength(CCharSet("ABC!"), 3) == 5);
    SELF_CHECK(s.Find('l', 0) == 5 && s.Find('l', 7) == 9);
    SELF_CHECK(s.ReverseFind('l', s.Length()) == 9 && s.ReverseFind('l', 8) == 6 && s.ReverseFind('l', 0) == -1);
    const int starts[] = {0, 7, 9};
    const int found[] = {8, 8, -1};
    for (int i = 0; i < 3; i++) {
        SELF_CHECK(s.FindOneOf("?.,!:", starts[i]) == found[i]);
        SELF_CHECK(s.FindOneOf(CCharSet("?.,!:"), starts[i]) == found[i]);
    }
    SELF_CHECK(s.FindOneOf("", 0) == -1 && s.FindOneOf(CCharSet(), 0) == -1);
}

void testNumbers()
{
    double d = 0;
    SELF_CHECK(!CString("").Value(d));
    SELF_CHECK(PObj::Str(235621u, 10) == "235621");
    unsigned u = 0;
    SELF_CHECK(CString("234567").Value(u, 10) && u == 234567);
    SELF_CHECK(!CString("1FFFFFFFF").Value(u, 16));
    SELF_CHECK(CString("1234567").Value(u, 10) && u == 1234567);
    SELF_CHECK(PObj::Str(-100989898, 10) == "-100989898");
    SELF_CHECK(PObj::Str(4000000000ULL, 10) == "4000000000");
    SELF_CHECK(PObj::Str(PObj::rational(3, 2)) == "3/2" && PObj::Str(PObj::rational(3, 1)) == "3");
    long long ll = 0;
    const CString negative = PObj::Str(-1234567890987654LL, 10);
    SELF_CHECK(negative == "-1234567890987654" && negative.Value(ll, 10) && ll == -1234567890987654LL);
    for (long long extreme : {LLONG_MAX, LLONG_MIN})
        SELF_CHECK(PObj::Str(extreme, 10).Value(ll, 10) && ll == extreme);
    unsigned long long ull = 0;
    const CString positive = PObj::Str(1234567890987654ULL, 10);
    SELF_CHECK(positive == "1234567890987654" && positive.Value(ull, 10) && ull == 1234567890987654ULL);
    SELF_CHECK(PObj::Str(ULLONG_MAX, 10).Value(ull, 10) && ull == ULLONG_MAX);
    SELF_CHECK(!PObj::Str(ULLONG_MAX, 10).Value(ll, 10));
    SELF_CHECK(!PObj::Str(LLONG_MIN, 10).Value(ull, 10));
    SELF_CHECK(CString("073").Value(ll, 0) && ll == 59 && CString("0xB3").Value(ll, 0) && ll == 179);
    bool b = true;
    SELF_CHECK(CString("False").Value(b) && !b && CString("YES").Value(b) && b);
    SELF_CHECK(PObj::Str(true) == "true" && PObj::Str(false) == "false");
    SELF_CHECK(CString("4000000000").Value(u, 10) && u == 4000000000u);
    short sh = 0;
    SELF_CHECK(!CString("100000").Value(sh, 10));
    SELF_CHECK(PObj::Str(12345, 10).Value(sh, 10) && sh == 12345);
    int i = 0;
    SELF_CHECK(CString("1000").Value(i, 16) && i == 4096 && CString(" 1 ").Value(i, 10) && i == 1);
}

void testFormatting()
{
    const CString t("[%0%0][%1] [%2]{%3}{%4}{%5}{%6}{%7}{%8}{%9}{%1}{%2} %");
    SELF_CHECK(t.SubstParam(p, 10) == "[AA][B] [C]{D}{E}{FFFF}{7}{8}{9}{10}{B}{C} %");
    SELF_CHECK(t.SubstParam(CString("a")) == "[aa][] []{}{}{}{}{}{}{}{}{} %");
    PObj::CArray<CString> letters;
    for (char c = 'a'; c <= 'z'; c++)
        letters.Add(CString(c, 1));
    const CString all("%0%1%2%3%4%5%6%7%8%9%10%11%12%13%14%15%16%17%18%19%20%21%22%23%24%25%26");
    SELF_CHECK(all.SubstParam(letters) == "abcdefghijklmnopqrstuvwxyz");

    SELF_CHECK(PObj::Sprintf("Test %s: %d", "format", 5) == "Test format: 5");
    SELF_CHECK(PObj::Format("Test %s: %d", "format", 5) == "Test format: 5");
    SELF_CHECK(testVsprintf("Test %s: %d", "format", 5) == "Test format: 5");
    const CString a('a', 1000);
    CString expected(CString::concatStr("+", 1, a.Ptr(), a.Length()));
    expected.concatStr("+", 1);
    SELF_CHECK(PObj::Format("+%s+", a.Ptr()) == expected && expected.Length() == 1002);
    SELF_CHECK(PObj::Sprintf("+%s+", a.Ptr()) == expected);
    SELF_CHECK(PObj::Format("+%s+", a.Ptr()) == expected);
}

void testReplacingSets()
{
    CUnicodeString wide(L"boobooboo");
    wide.ReplaceAll(L"boo", L'X');
    SELF_CHECK(wide == L"XXX");
    CString s("boobooboo");
    s.ReplaceAll("boo", 'X');
    SELF_CHECK(s == "XXX");
    wide = L"1234ab56c7d89a";
    wide.ReplaceAll(PObj::CUnicodeSet(L"abcd"), L'0');
    SELF_CHECK(wide == L"12340056070890");
    s = "1234ab56c7d89a";
    s.ReplaceAll(CCharSet("abcd"), '0');
    SELF_CHECK(s == "12340056070890");
}

void testConversions()
{
    const CString unicodeText(L"Unicode", 0u);
    SELF_CHECK(unicodeText == "Unicode" && unicodeText.Length() == 7);
    const CString uni(L"Unicode", 3, 0u);
    SELF_CHECK(uni == "Uni" && uni.Length() == 3);

    CString s("Test");
    s.assignStr(s.Ptr(), 4);
    SELF_CHECK(s == "Test");
    CString t = s;
    s.assignStr(s.Ptr() + 2, 2);
    SELF_CHECK(s == "st" && t == "Test");

    SELF_CHECK(PObj::IsSpace(' ') && PObj::IsSpace('\t') && !PObj::IsSpace('a'));
    const CCharSet& spaces = PObj::GetSpaces();
    SELF_CHECK(spaces.Has('\x09') && spaces.Has('\x20') && !spaces.Has('e'));
}

void testCodePages()
{
    SELF_CHECK(IsValidCodePage(1252));
    CString s(unicode, 1251u);
    if (IsValidCodePage(1251))
        SELF_CHECK(s == "\xe0\xe1\xe2");
    s = CString(unicode, 1252u);
    SELF_CHECK(s.Length() == 3 && s != CString("\xe0\xe1\xe2"));
    s = CString(unicode, 2, 65001u);
    SELF_CHECK(s == "\xd0\xb0\xd0\xb1");
    _bstr_t b(static_cast<const wchar_t*>(nullptr));
    SELF_CHECK(PObj::CreateString(b, 0).Ptr()[0] == 0);
    b = L"Test";
    SELF_CHECK(PObj::CreateString(b, 1252) == "Test");
    if (IsValidCodePage(932)) {
        const CString a(japaneseText, 932u);
        const CUnicodeString w = a.CreateUnicodeString(932);
        SELF_CHECK(CString(w.Ptr(), 932u) == a);
    } else {
        AddProgressMessage(L"WARNING: Japanese code page is not supported. Skipping MBCS conversion test.");
    }
}

}  // namespace

void testString()
{
    SetProgressText(L"Testing strings");
    testConstruction();
    StringChecks::checkLongStrings<CString>(selfCheckSource);
    testSearch();
    StringChecks::checkConcatenation<CString>(selfCheckSource);
    testNumbers();
    testFormatting();
    // High bytes at either end are letters of some code page, never white space.
    const char* const highBytes[] = {
        "\xdb\x20\x41\x20\x42\x20\x43\x20\x44",
        "\xcc\xd7\xce\xdb\xd0\xc0\xd1\xc1\xc4\xc2\xd0\xcb\xc8\xd1\xd2\xdb\xc0\xc2\xd0\xd0\xcb",
        "\xff\xfc\xe1\xf1\xf2\xd9\xc3\xc2\xcb\xfe\xe8\xf1\xec\xfc\xeb\xe3\xef\xc4\xd9\xc2\xd7",
    };
    for (const char* bytes : highBytes)
        StringChecks::checkRemoveSpaces(CString(bytes), selfCheckSource);
    testReplacingSets();
    StringChecks::checkReplacing<CString>(selfCheckSource);
    StringChecks::checkReservedBuffer<CString>(selfCheckSource);
    StringChecks::checkSortNoCase<CString>(selfCheckSource);
    StringChecks::checkCompareParts<CString>(selfCheckSource);
    testConversions();
    StringChecks::checkStops<CString>(selfCheckSource);
    testCodePages();
}
