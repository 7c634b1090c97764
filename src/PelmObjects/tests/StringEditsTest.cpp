// Editing, searching and comparing of wide and byte strings, number texts, placeholders, code pages
// and COM strings.
#include <gtest/gtest.h>

#include "PObj/BitSet.h"
#include "PObj/CodePages.h"
#include "PObj/ComStrings.h"
#include "PObj/PagedBitSet.h"
#include "PObj/Strings.h"
#include "PObj/TextForms.h"

using PObj::CString;
using PObj::CUnicodeString;

namespace {

// Runs the wide and byte strings through the edge cases of editing, searching, comparing, number
// reading, placeholder substitution and code page conversion, and checks the COM string type
// beside them. Rules that both string kinds share are tested on both, in places from one table of
// narrow texts converted to wide. The expected values pin down where a search range ends, what a
// missing match returns and when data is shared or copied.
TEST(StringEdits, ReplaceAllIsOnePassFromTheLeftInBothStringKinds)
{
    struct {
        const char* start;
        const char* from;
        const char* to;
        const char* expected;
        int count;
    } rows[] = {
        {"aaaa", "aa", "a", "aa", 2},          // replacements are not searched again
        {"abab", "b", "bb", "abbabb", 2},      // nor is a replacement that holds the searched text
        {"xyz", "q", "", "xyz", 0},            // nothing found: unchanged
        {"ABCDABCDcd", "ABC", "", "DDcd", 2},  // empty replacement removes
        {"", "a", "b", "", 0},
    };
    for (const auto& row : rows) {
        CString bytes(row.start);
        // In "abab" the hits are at 1 and 3, and each b becomes bb, giving "abbabb" with a count
        // of 2. Searching the inserted text again would never end.
        EXPECT_EQ(row.count, bytes.ReplaceAll(row.from, row.to)) << row.start;
        EXPECT_STREQ(row.expected, bytes.Ptr()) << row.start;
        CUnicodeString wide(row.start, PObj::CP_UTF8);
        EXPECT_EQ(row.count, wide.ReplaceAll(CUnicodeString(row.from, PObj::CP_UTF8).Ptr(),
                                             CUnicodeString(row.to, PObj::CP_UTF8).Ptr()));
        EXPECT_EQ(CUnicodeString(row.expected, PObj::CP_UTF8), wide) << row.start;
    }
    CUnicodeString shared(L"a-b-c");
    // The copy shares the body of the original, so the edit below has to give the original a body
    // of its own first.
    const CUnicodeString copy = shared;
    EXPECT_EQ(2, shared.ReplaceAll(PObj::CUnicodeSet(L"-"), L'+'));
    EXPECT_EQ(CUnicodeString(L"a+b+c"), shared);
    EXPECT_EQ(CUnicodeString(L"a-b-c"), copy);  // the shared body was not written through
}

TEST(StringEdits, ReverseSearchesExcludeTheirEndAndCutsFollowStops)
{
    const CUnicodeString s(L"Hello!");
    // The whole match must lie before the end: "o!" covers 4 and 5, so an end of 5 is too small
    // and 6 is enough.
    EXPECT_EQ(-1, s.ReverseFind(L"o!", 5));
    EXPECT_EQ(4, s.ReverseFind(L"o!", 6));
    EXPECT_EQ(-1, s.ReverseFind(L'H', 0));
    EXPECT_EQ(3, s.ReverseFindNoCase(L"LO", 100));  // an end past the string is the string's end
    EXPECT_EQ(1, s.ReverseFindOneOf(L"xe", 2));
    // Left stops before the first l, at 2, and Right starts after the last one, at 3. When no stop
    // is found, Left returns the whole string.
    EXPECT_EQ(CUnicodeString(L"He"), s.Left(L'l'));
    EXPECT_EQ(CUnicodeString(L"o!"), s.Right(L'l'));
    EXPECT_EQ(s, s.Left(L"xyz"));
    const CString bytes("path/to/file");
    EXPECT_STREQ("path", bytes.Left('/').Ptr());
    EXPECT_STREQ("file", bytes.Right(PObj::CCharSet("/")).Ptr());
}

TEST(StringEdits, PartComparisonsStopAtCountOrTheTextsEnd)
{
    const CUnicodeString s(L"abcdefgh");
    EXPECT_EQ(0, s.CompareSubstr(6, L"ghj", 2));
    // The text ends after g while the string still has h within the count, so the string is the
    // greater one.
    EXPECT_GT(s.CompareSubstr(6, L"g", 2), 0);
    EXPECT_LT(s.CompareSubstr(7, L"hh", 2), 0);  // the string ends first
    EXPECT_EQ(0, s.CompareSubstrNoCase(0, L"ABC", 3));
    // The 3 is the length of the text and the 8 the end within the string. Going backwards, h and
    // g match and f differs from x, giving 2. With the end at 7 the string's last character is g,
    // which already differs from h.
    EXPECT_EQ(2, s.commonSuffix(L"xgh", 3, 8));
    EXPECT_EQ(0, s.commonSuffix(L"xgh", 3, 7));
}

TEST(StringEdits, PlaceholdersTakeAllTheirDigits)
{
    const wchar_t* params[12] = {L"a", L"b", L"c", L"d", L"e", L"f", L"g", L"h", L"i", L"j", L"k", L"l"};
    // All digits belong to the number, so %10 is k and not b followed by 0. %% gives a percent
    // sign and leaves the 0 after it as text, a % before a bar stays, and %12 is past the last
    // index, 11, and vanishes.
    EXPECT_EQ(CUnicodeString(L"k|b%0|% 100%|"), CUnicodeString(L"%10|%1%%0|%% 100%|%12").SubstParam(params, 12));
    // The messages' own substitution is the same rule.
    const CUnicodeString one[] = {CUnicodeString(L"x")};
    // Leading zeros count as digits too: %01 is number 1, which one parameter does not reach.
    EXPECT_EQ(CUnicodeString(L"[x][]"), PObj::SubstParam(CUnicodeString(L"[%0][%01]"), one, 1));
    EXPECT_STREQ("a|%", CString("%0%1|%").SubstParam(CString("a")).Ptr());
}

TEST(StringEdits, NumberTextsOfEveryWidthAndRadixZero)
{
    unsigned long long big = 0;
    EXPECT_TRUE(PObj::Value(PObj::UnicodeStr(18446744073709551615ULL), big));
    EXPECT_EQ(18446744073709551615ULL, big);
    // A negative number is refused for an unsigned target instead of wrapping around, but -0
    // passes because its value is zero.
    EXPECT_FALSE(PObj::Value(CUnicodeString(L"-1"), big));
    EXPECT_TRUE(PObj::Value(CUnicodeString(L"-0"), big));
    long long v = 0;
    struct {
        const wchar_t* text;
        long long value;
    } radixZero[] = {{L"073", 59}, {L"0xB3", 179}, {L"-0x10", -16}, {L"0", 0}, {L"19", 19}};
    for (const auto& row : radixZero) {
        // Radix 0 takes the base from the prefix: 073 is 7 * 8 + 3 = 59, 0xB3 is 11 * 16 + 3 =
        // 179, and 19 without a prefix is decimal.
        EXPECT_TRUE(PObj::Value(CUnicodeString(row.text), v, 0)) << row.text;
        EXPECT_EQ(row.value, v) << row.text;
    }
    EXPECT_FALSE(PObj::Value(CUnicodeString(L"08"), v, 0));  // 8 is no octal digit
    int i = 0;
    // An explicit radix of 16 still accepts the 0x prefix.
    EXPECT_TRUE(PObj::Value(CUnicodeString(L"0x1f"), i, 16));
    EXPECT_EQ(31, i);
    EXPECT_EQ(CUnicodeString(L"true"), PObj::UnicodeStr(true));
    EXPECT_EQ(CUnicodeString(L"false"), PObj::UnicodeStr(false));
    bool flag = false;
    EXPECT_TRUE(PObj::Value(CUnicodeString(L"1"), flag));  // texts written before keep reading back
    EXPECT_TRUE(flag);
    EXPECT_STREQ("-12", PObj::Str(-12).Ptr());
    EXPECT_TRUE(CString(" 12 ").Value(i, 10));
    EXPECT_EQ(12, i);
}

TEST(StringEdits, TrimmingTakesOnlyWhiteSpace)
{
    CString high("\xa0\xdb x \xcb");  // high bytes are letters of some code page, never white space
    high.Trim();
    EXPECT_STREQ("\xa0\xdb x \xcb", high.Ptr());
    CString blanks(" \t\r\n ab \v\f");
    blanks.Trim();
    EXPECT_STREQ("ab", blanks.Ptr());
    // In wide text the paragraph separator, the ideographic space and the no-break space are white
    // space, although the byte 0xA0 above is kept.
    CUnicodeString wide(L"\x2029\x3000 text\x00A0");
    wide.Trim();
    EXPECT_EQ(CUnicodeString(L"text"), wide);
}

TEST(StringEdits, CodePagesConvertOrSubstituteOneBytePerCharacter)
{
    EXPECT_TRUE(IsValidCodePage(1252));
    EXPECT_TRUE(IsValidCodePage(65001));
    EXPECT_FALSE(IsValidCodePage(4242));
    const wchar_t cyrillic[] = L"\x0430\x0431\x0432";
    EXPECT_STREQ("\xe0\xe1\xe2", CString(cyrillic, 1251u).Ptr());
    // Code page 1252 has no Cyrillic letters, so each becomes one substitute byte. Only the length
    // is checked, not which byte is used.
    EXPECT_EQ(3, CString(cyrillic, 1252u).Length());
    // The 1 limits the conversion to the first character, which takes two bytes in UTF-8.
    EXPECT_STREQ("\xd0\xb0", CString(cyrillic, 1, 65001u).Ptr());
}

TEST(StringEdits, ComStringsShareTheirDataAndKnowTheirLength)
{
    // A null text still gives an object with a reference count of 1, and it converts to an empty
    // string.
    _bstr_t empty(static_cast<const wchar_t*>(nullptr));
    EXPECT_EQ(nullptr, empty.GetText());
    EXPECT_EQ(1u, empty.RefCount());
    EXPECT_TRUE(PObj::CreateUnicodeString(empty).IsEmpty());
    _bstr_t text(L"Tex\x00E9");
    {
        _bstr_t copy = text;
        EXPECT_EQ(2u, text.RefCount());
        EXPECT_EQ(copy.GetText(), text.GetText());
    }
    EXPECT_EQ(1u, text.RefCount());
    EXPECT_EQ(4u, text.length());
    EXPECT_STREQ("Tex\xe9", PObj::CreateString(text, 1252).Ptr());
    // Without a source text the length comes from the argument and is stored with the string, so
    // it stays 3 although the first character is zero.
    BSTR withZeros = SysAllocStringLen(nullptr, 3);
    EXPECT_EQ(3u, SysStringLen(withZeros));
    EXPECT_EQ(0, withZeros[0]);
    SysFreeString(withZeros);
    try {
        // This error is thrown as an object and caught by reference, so it needs no Delete.
        _com_issue_error(static_cast<HRESULT>(E_OUTOFMEMORY));
        FAIL();
    } catch (const _com_error& error) {
        EXPECT_EQ(static_cast<HRESULT>(E_OUTOFMEMORY), error.Error());
    }
}

}  // namespace
