/*
 * Checks the string helpers of PObjExt, mostly with tables that pair an input with its expected
 * result. S and W turn results into standard strings, which the test library can compare and
 * print. Broken preconditions are expected as internal errors. Wide text is treated as UTF-16, so
 * a character above U+FFFF takes two units even where wchar_t could hold it in one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PObjTesting.h"
#include "Toolset/Strings/StringTools.h"

using namespace PObjExt;

namespace {

using PObjTesting::W;
// Goes by the stored length, so a zero byte inside the text would not cut it short.
std::string S(const PObj::CString& text)
{
    return std::string(text.Ptr(), static_cast<size_t>(text.Length()));
}

}  // namespace

TEST(CharacterClasses, AsciiClassesOfBytesAndWideCharacters)
{
    EXPECT_TRUE(IsAscii('\x7F'));
    EXPECT_FALSE(IsAscii('\x80'));
    // 0x10041 cut to 16 bits is 0x41, the letter A.
    EXPECT_TRUE(IsAscii(static_cast<wchar_t>(0x10041)));  // the low 16 bits count
    EXPECT_FALSE(IsAscii(L'\u00E9'));
    // 0x7F passes as non-control here, although ASCII counts DEL among the control characters.
    EXPECT_TRUE(IsAsciiNonControl('\x7F'));
    EXPECT_FALSE(IsAsciiNonControl('\x1F'));
    // Where char is signed this byte is negative, so a bare "less than" test could misjudge it.
    EXPECT_FALSE(IsAsciiNonControl('\xE9'));
    EXPECT_TRUE(IsAsciiDigitOrLetter(L'z'));
    EXPECT_FALSE(IsAsciiLetter(L'\u00E9'));
    EXPECT_TRUE(IsHexDigit('F'));
    EXPECT_TRUE(IsHexDigit(L'a'));
    EXPECT_FALSE(IsHexDigit('g'));
    for (wchar_t c : {L'\n', L'\v', L'\f', L'\r', L'\u2028', L'\u2029'})
        EXPECT_TRUE(IsLineBreak(c)) << static_cast<int>(c);
    EXPECT_FALSE(IsLineBreak(L'\t'));
    // The next-line character U+0085 is not a break here, unlike U+2028 and U+2029.
    EXPECT_FALSE(IsLineBreak(L'\u0085'));
}

TEST(CharacterToString, SurrogatePairsAboveTheBasicPlane)
{
    EXPECT_EQ(std::wstring(1, L'A'), W(CharacterToString(0x41)));
    // 0x1F600 - 0x10000 = 0xF600. Its upper ten bits, 0x3D, are added to 0xD800 and its lower ten,
    // 0x200, to 0xDC00.
    EXPECT_EQ((std::wstring{static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)}),
              W(CharacterToString(0x1F600)));
    EXPECT_EQ((std::wstring{static_cast<wchar_t>(0xDBFF), static_cast<wchar_t>(0xDFFF)}),
              W(CharacterToString(0x10FFFF)));
    // One past U+10FFFF, the last code point.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CharacterToString(0x110000); }));
}

TEST(Escapes, CharactersOfBothWidths)
{
    struct Case {
        wchar_t character;
        const char* byteForm;  // nullptr: not a byte
        const char* wideForm;
    };
    // Characters without a short escape get hexadecimal digits, two for a byte and four for a wide
    // character, so 0x1B becomes 1B or 001B. 0x7F passes through unchanged.
    const Case cases[] = {
        {L'\n', "\\n", "\\n"},       {L'\t', "\\t", "\\t"},         {L'\v', "\\v", "\\v"},
        {L'\b', "\\b", "\\b"},       {L'\r', "\\r", "\\r"},         {L'\f', "\\f", "\\f"},
        {L'\a', "\\a", "\\a"},       {L'\\', "\\\\", "\\\\"},       {L'?', "\\?", "\\?"},
        {L'\'', "\\'", "\\'"},       {L'"', "\\\"", "\\\""},        {0, "\\0", "\\0"},
        {L'a', "a", "a"},            {0x7F, "\x7F", "\x7F"},        {0x1B, "\\x1B", "\\x001B"},
        {0x80, "\\x80", "\\x0080"},  {0xE9, "\\xE9", "\\x00E9"},    {0x20AC, nullptr, "\\x20AC"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.wideForm, S(EscapeChar(c.character))) << static_cast<int>(c.character);
        if (c.byteForm) {
            // The cast picks the overload for bytes; the call above takes the wide one.
            EXPECT_EQ(c.byteForm, S(EscapeChar(static_cast<char>(c.character)))) << static_cast<int>(c.character);
        }
    }
}

TEST(Escapes, StringsAreTheConcatenationOfTheirCharacters)
{
    EXPECT_EQ("say \\\"hi\\\"\\n\\xFF", S(EscapeString(PObj::CString("say \"hi\"\n\xFF"))));
    EXPECT_EQ("tab\\t\\x00E9", S(EscapeString(PObj::CUnicodeString(L"tab\t\u00E9"))));
    EXPECT_EQ("", S(EscapeString(PObj::CUnicodeString())));
}

TEST(Uri, EncodingAndDecoding)
{
    struct Case {
        const wchar_t* text;
        const char* encoded;
    };
    // Other characters are encoded by their UTF-8 bytes, so U+00E9 becomes C3 A9. Reserved signs
    // such as & and / stay as they are, but the percent sign must become %25, or decoding could
    // not tell it from the start of an escape.
    const Case cases[] = {
        {L"a b", "a%20b"},
        {L"abcXYZ019!#$&'()*+,-./:;=?@_~", "abcXYZ019!#$&'()*+,-./:;=?@_~"},
        {L"100%", "100%25"},
        {L"line\nbreak", "line%0Abreak"},  // a byte below 16 still takes two digits
        {L"caf\u00E9", "caf%C3%A9"},
        {L"\U0001F600", "%F0%9F%98%80"},
        {L"", ""},
    };
    for (const Case& c : cases) {
        PObj::CString encoded = EncodeStringAsUri(c.text);
        EXPECT_EQ(c.encoded, S(encoded)) << S(EscapeString(PObj::CUnicodeString(c.text)));
        EXPECT_TRUE(IsCorrectUriEncodedString(encoded)) << c.encoded;
        EXPECT_EQ(W(PObj::CUnicodeString(c.text)), W(DecodeStringAsUri(encoded))) << c.encoded;
    }
    EXPECT_EQ(L"a b", W(DecodeStringAsUri("a%20b")));
    EXPECT_EQ(L"\u00E9", W(DecodeStringAsUri("%c3%a9")));  // lower-case digits decode too
}

TEST(Uri, MalformedTextIsRefused)
{
    // Covers escapes cut off at the end, digits that are not hexadecimal, and a bare space and
    // bytes above 0x7F, which should have been encoded.
    for (const char* bad : {"%2", "a%", "%G0", "a b", "\xC3\xA9", "a%2x"}) {
        EXPECT_FALSE(IsCorrectUriEncodedString(bad)) << bad;
        // Decoding is tried on the texts with a percent sign; for the other two just the check is
        // tested.
        if (strchr(bad, '%')) {
            EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { DecodeStringAsUri(bad); })) << bad;
        }
    }
    EXPECT_TRUE(IsCorrectUriEncodedString("%2a%2B"));
}

TEST(WrapText, BreaksAtSpacesAndCutsLongWords)
{
    struct Case {
        const wchar_t* text;
        int width;
        const wchar_t* wrapped;
    };
    // "aaa bbb" is exactly 7 wide and fits, but not in 5. A word longer than the width is cut, ten
    // letters into 4, 4 and 2. Spaces at the ends and at a break are dropped.
    const Case cases[] = {
        {L"aaa bbb ccc", 7, L"aaa bbb|ccc"},
        {L"aaa bbb ccc", 5, L"aaa|bbb|ccc"},
        {L"abcdefghij", 4, L"abcd|efgh|ij"},
        {L"  lead   and trail  ", 5, L"lead|and|trail"},
        {L"short", 80, L"short"},
        {L"", 3, L""},
        {L"a b", 1, L"a|b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.wrapped, W(WrapText(c.text, L"|", c.width))) << c.text << " / " << c.width;
    // With a width of 0 no character would fit on a line.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { WrapText(L"x", L"|", 0); }));
}

TEST(IndentText, EveryLineButNothingAfterAFinalBreak)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* indented;
    };
    // CR LF is one break, so no prefix comes between the two. Empty lines do get the prefix, but
    // the end of the text after a final break does not.
    const Case cases[] = {
        {L"", L""},
        {L"one", L"> one"},
        {L"one\ntwo", L"> one\n> two"},
        {L"one\r\ntwo\r\n", L"> one\r\n> two\r\n"},
        {L"\n\nx", L"> \n> \n> x"},
        {L"a\u2028b", L"> a\u2028> b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.indented, W(IndentText(c.text, L"> "))) << c.text;
    std::wstring many;
    for (int i = 0; i < 200; i++)
        many += L"line\n";
    // 200 lines of 5 characters are 1000, and the prefixes add 400.
    EXPECT_EQ(many.size() + 200 * 2, W(IndentText(many.c_str(), L"  ")).size());
}

TEST(SplitIntoLines, LinesWithoutTheirBreaks)
{
    struct Case {
        const wchar_t* text;
        std::vector<std::wstring> lines;
    };
    // There is one line more than there are breaks, so a final break leaves an empty last line and
    // an empty text is one empty line. Two CR are two breaks, while CR LF is one.
    const Case cases[] = {
        {L"", {L""}},
        {L"a", {L"a"}},
        {L"a\r\nb", {L"a", L"b"}},
        {L"a\n", {L"a", L""}},
        {L"a\r\rb", {L"a", L"", L"b"}},
        {L"\n", {L"", L""}},
        {L"x\u2029y\fz", {L"x", L"y", L"z"}},
    };
    for (const Case& c : cases) {
        PObj::CArray<PObj::CUnicodeString> lines;
        // An entry left from before must vanish, since the array is refilled and not extended.
        lines.Add(L"stale");
        SplitIntoLines(c.text, lines);
        std::vector<std::wstring> got;
        for (int i = 0; i < lines.Size(); i++)
            got.push_back(W(lines[i]));
        EXPECT_EQ(c.lines, got) << c.text;
    }
}

TEST(FindLines, NextAndPreviousBreaks)
{
    // Positions: a 0, b 1, CR 2, LF 3, c 4, d 5, LF 6, e 7, f 8, and 9 is the end.
    const wchar_t* text = L"ab\r\ncd\nef";
    struct Case {
        int index;
        // The start of the following line and the position where its break begins, or -1 for both
        // if no break follows. From 0 that is 4 and 2.
        int next, nextBreak;  // FindNextLine
        // The position where the break before the index begins, and the one just behind that
        // break. From 7 that is 6 and 7.
        int prev, prevStart;  // FindPrevLine
    };
    const Case cases[] = {
        {0, 4, 2, -1, -1},
        {2, 4, 2, -1, -1},
        {3, 4, 3, 2, 3},    // from the LF of the pair: a break of one character
        {4, 7, 6, 2, 4},    // the previous break is the CR LF pair, begun at its CR
        {7, -1, -1, 6, 7},
        {9, -1, -1, 6, 7},
    };
    for (const Case& c : cases) {
        // 99 fits no row, so it shows up if a call leaves its output unset, also when nothing is
        // found.
        int at = 99;
        EXPECT_EQ(c.next, FindNextLine(text, c.index, &at)) << c.index;
        EXPECT_EQ(c.nextBreak, at) << c.index;
        at = 99;
        EXPECT_EQ(c.prev, FindPrevLine(text, c.index, &at)) << c.index;
        EXPECT_EQ(c.prevStart, at) << c.index;
    }
    EXPECT_EQ(4, FindNextLine(text, 0));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { FindNextLine(nullptr, 0); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { FindNextLine(text, -1); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { FindPrevLine(text, -1); }));
}
