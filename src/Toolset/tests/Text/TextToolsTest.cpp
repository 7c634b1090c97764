// Line breaks, code pages, escaping, joining, splitting, indenting and wrapping.
#include "Toolset/Text/TextTools.h"

#include <gtest/gtest.h>

#include "PObj/CodePages.h"
#include "PObj/LastError.h"
#include "PObj/PortResources.h"
#include "PObjTesting.h"
#include "TextTesting.h"

using PObj::CUnicodeString;
using PObjTesting::CheckErrorOf;
using PObjTesting::RaisesInternalError;
using TextTesting::ToVector;
using TextTesting::W;
using namespace TextTools;

namespace {

// Checks the TextTools functions mostly by tables of input and expected result. Output arguments
// are often filled beforehand with a marker, -7 or a stale entry, which shows whether the function
// replaced them or left them alone. Text files are checked in two steps, first the bytes on disk
// and then the text read back, so that matching mistakes in writing and reading cannot hide each
// other. Wrong arguments must raise an internal error, malformed UTF-16 a named check error, and
// missing files or resources an exception caught by pointer.
typedef std::vector<std::wstring> Lines;

// --- line breaks ------------------------------------------------------------------------------

TEST(TextLineBreaks, EveryBreakIsFoundForwardAndBackward)
{
    // The literals are cut after \x2028 and \x2029 because b is a hexadecimal digit and would
    // otherwise become part of the escape.
    struct Case {
        const wchar_t* text;  // "a", the break, "b"
        int breakLength;
    } cases[] = {
        {L"a\nb", 1}, {L"a\vb", 1}, {L"a\fb", 1}, {L"a\rb", 1}, {L"a\r\nb", 2}, {L"a\x2028" L"b", 1},
        {L"a\x2029" L"b", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "break length " << c.breakLength << " code " << int(c.text[1]));
        int breakStart = -7;
        // The two searches swap their results: the forward one returns the start of the next line
        // and stores the start of the break, the backward one returns the break and stores the
        // line. For a, CR LF, b that is 3 and 1 forward, 1 and 3 backward.
        EXPECT_EQ(1 + c.breakLength, FindNextLine(c.text, 0, breakStart));
        EXPECT_EQ(1, breakStart);
        int lineStart = -7;
        EXPECT_EQ(1, FindPrevLine(c.text, 1 + c.breakLength, lineStart));
        EXPECT_EQ(1 + c.breakLength, lineStart);
    }
}

TEST(TextLineBreaks, SearchLimits)
{
    int out = -7;
    EXPECT_EQ(4, FindNextLine(L"ab\r\ncd", 0, out));
    EXPECT_EQ(2, out);
    EXPECT_EQ(2, FindPrevLine(L"ab\r\ncd", 4, out));
    EXPECT_EQ(4, out);

    // The marker is set again because a search that finds nothing returns -1 and must leave the
    // output untouched, as the check after the three calls shows.
    out = -7;
    EXPECT_EQ(-1, FindNextLine(L"ab\ncd", 3, out));  // from after the break: none before the end
    EXPECT_EQ(-1, FindPrevLine(L"ab\ncd", 0, out));
    EXPECT_EQ(-1, FindPrevLine(L"ab\ncd", 2, out));  // the break lies at the position, not before it
    EXPECT_EQ(-7, out);
    // A CR LF pair is one break backwards too; a leading LF has no CR before it.
    EXPECT_EQ(2, FindPrevLine(L"ab\r\ncd", 5, out));
    EXPECT_EQ(4, out);
    EXPECT_EQ(0, FindPrevLine(L"\nab", 2, out));
    EXPECT_EQ(1, out);
    // The search starts on the break itself and finds it. The result 2 equals the text's length,
    // which is where an empty last line would start.
    EXPECT_EQ(2, FindNextLine(L"a\n", 1, out));
}

TEST(TextLineBreaks, SplitIntoLines)
{
    // A break ends its line but opens no further one at the end of the text: a and CR LF give one
    // line, and a second CR LF adds one empty line. The empty text has no lines.
    struct Case {
        const wchar_t* text;
        Lines lines;
    } cases[] = {
        {L"", {}},
        {L"a", {L"a"}},
        {L"a\n\nb", {L"a", L"", L"b"}},
        {L"a\r\n", {L"a"}},
        {L"a\r\n\r\n", {L"a", L""}},
        {L"\n", {L""}},
        {L"one\vtwo\fthree\rfour\x2028" L"five\x2029" L"six", {L"one", L"two", L"three", L"four", L"five", L"six"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "text of length " << wcslen(c.text));
        PObj::CArray<CUnicodeString> lines;
        lines.Add(CUnicodeString(L"stale"));
        SplitIntoLines(c.text, lines);
        EXPECT_EQ(c.lines, ToVector(lines));
    }
}

// --- reading and writing in code pages ------------------------------------------------------

TEST(TextReading, MarksAndCodePages)
{
    // Bytes that contain zeros are built with an explicit length, since a string made from the
    // bare literal would end at the first zero.
    struct Case {
        std::string bytes;
        unsigned codePage;
        std::wstring text;
    } cases[] = {
        {std::string("\xFF\xFE" "A\0", 4), 0, L"A"},                   // the mark wins over the code page
        {std::string("\xFF\xFE" "A\0", 4), 65001, L"A"},
        {std::string("\xFE\xFF\0A\0B", 6), 0, L"AB"},                  // UTF-16 big-endian is read
        {std::string("\0A\xD8\x3D\xDE\x00", 6), 1201, L"A\xD83D\xDE00"},  // without a mark, by code page
        {std::string("A\0B\0", 4), 1200, L"AB"},
        {std::string("A\0\0\0B\0", 6), 1200, L"A B"},                  // zero characters become spaces
        {"\xEF\xBB\xBF" "A", 65001, L"A"},
        {"\xEF\xBB\xBF" "A", 0, L"\xFEFF" L"A"},                       // the UTF-8 mark only with 65001
        {"\xC3\xA9t\xC3\xA9", 65001, L"\xE9t\xE9"},
        {std::string("a\0b", 3), 65001, L"a b"},                       // zero bytes become spaces
        {"\xE9t\xE9", 28591, L"\xE9t\xE9"},                            // an 8-bit code page
        {"", 1200, L""},
        {std::string("\xFF\xFE", 2), 1200, L""},                      // only the mark
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code page " << c.codePage << ", " << c.bytes.size() << " bytes");
        EXPECT_EQ(c.text, W(ReadText(c.bytes.data(), static_cast<int>(c.bytes.size()), c.codePage)));
    }
}

TEST(TextReading, MalformedInput)
{
    // Bytes that are not UTF-8 become replacement characters.
    struct Case {
        // FF can start no UTF-8 sequence. C3 and E2 82 are sequences cut short by the end of the
        // input, and the whole remainder becomes one replacement character, not one for each byte.
        std::string bytes;
        std::wstring text;
    } utf8[] = {
        {"a\xFF" "b", L"a\xFFFD" L"b"},
        {"\xC3", L"\xFFFD"},
        {"\xE2\x82", L"\xFFFD"},
    };
    for (const Case& c : utf8)
        EXPECT_EQ(c.text, W(ReadText(c.bytes.data(), static_cast<int>(c.bytes.size()), 65001)));

    // UTF-16 of odd length or with an unpaired surrogate is a bad text file, in either byte order.
    const std::string badUtf16[] = {
        std::string("A", 1),
        std::string("\xFF\xFE" "A\0B", 5),
        std::string("\xFF\xFE\x3D\xD8" "A\0", 6),
        std::string("\xFE\xFF\xDE\x00", 4),
    };
    // The first two inputs end in half a code unit. The third has the high surrogate D83D followed
    // by A, and the fourth the low surrogate DE00 with nothing before it. The fourth is read as
    // big-endian because its mark overrides the 1200 passed here.
    for (const std::string& bytes : badUtf16)
        EXPECT_EQ(L"ERR_BAD_TEXT_FILE", CheckErrorOf([&] { ReadText(bytes.data(), int(bytes.size()), 1200); }));
}

TEST(TextReading, ArgumentErrorsAndDetection)
{
    EXPECT_TRUE(RaisesInternalError([] { ReadText("x", -1, 0); }));
    EXPECT_TRUE(RaisesInternalError([] { ReadText(nullptr, 2, 0); }));
    EXPECT_TRUE(RaisesInternalError([] { DetectTextEncoding(nullptr, 1, 0); }));
    EXPECT_TRUE(RaisesInternalError([] { ReadTextFile(static_cast<PObj::CBaseFile*>(nullptr), 0); }));
    // A null pointer is accepted with a length of zero, while the same pointer with a length of 2
    // raises an error above.
    EXPECT_EQ(L"", W(ReadText(nullptr, 0, 65001)));

    // The 7 is a default that comes back when no UTF-16 mark is found. The UTF-8 mark does not
    // change it, nor does FF alone, which is half a mark.
    EXPECT_EQ(1200u, DetectTextEncoding("\xFF\xFE", 2, 7));
    EXPECT_EQ(1201u, DetectTextEncoding("\xFE\xFF", 2, 7));
    EXPECT_EQ(7u, DetectTextEncoding("\xEF\xBB\xBF", 3, 7));
    EXPECT_EQ(7u, DetectTextEncoding("\xFF", 1, 7));
}

class TextFiles : public TextTesting::ScratchFolder {};

TEST_F(TextFiles, WrittenBytesAndReadBack)
{
    // The text mixes characters of different sizes: A takes one byte in UTF-8, E9 two and U+1F600
    // four. With the three-byte mark that makes 10 bytes, without it 7. In UTF-16 the mark, two
    // single units and a surrogate pair make 2 + 2 + 2 + 4 = 10 bytes.
    struct Case {
        unsigned codePage;
        std::string bytes;  // of the text "A\x{E9}\x{1F600}"
    } cases[] = {
        {1200, std::string("\xFF\xFE" "A\0\xE9\0\x3D\xD8\x00\xDE", 10)},
        {1201, std::string("\xFE\xFF\0A\0\xE9\xD8\x3D\xDE\x00", 10)},
        {65001, "\xEF\xBB\xBF" "A\xC3\xA9\xF0\x9F\x98\x80"},
        {0, "A\xC3\xA9\xF0\x9F\x98\x80"},
    };
    CUnicodeString text(L"A\xE9\xD83D\xDE00");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code page " << c.codePage);
        WriteTextFile(WidePath("t.txt"), text, c.codePage);
        EXPECT_EQ(c.bytes, ReadBytes("t.txt"));
        // The UTF-16 files are recognised by their mark, so 0 is enough to read them. The file
        // with the UTF-8 mark must be read as 65001, or the mark would stay in the text as U+FEFF.
        EXPECT_EQ(W(text), W(ReadTextFile(WidePath("t.txt"), c.codePage == 65001 ? 65001 : 0)));
    }
}

TEST_F(TextFiles, AppendingWritesNoMarkAndReadingStartsAtThePosition)
{
    // One open file takes the three writes in turn, so the second and third start past its
    // beginning and add no mark, even when the code page changes. The result is 2 + 2 + 2 + 1 = 7
    // bytes.
    PObj::CFile file(WidePath("a.txt"), PObj::CFile::modeCreate | PObj::CFile::modeReadWrite);
    WriteTextFile(&file, CUnicodeString(L"A"), 1200);
    WriteTextFile(&file, CUnicodeString(L"B"), 1200);
    WriteTextFile(&file, CUnicodeString(L"C"), 65001);
    file.Close();
    EXPECT_EQ(std::string("\xFF\xFE" "A\0B\0C", 7), ReadBytes("a.txt"));

    WriteBytes("b.txt", "skip:rest");
    PObj::CFile reader(WidePath("b.txt"), PObj::CFile::modeRead);
    // Position 5 is just after the colon, so the text read must begin with rest and not at the
    // start of the file.
    reader.Seek(5, PObj::CBaseFile::begin);
    EXPECT_EQ(L"rest", W(ReadTextFile(&reader, 65001)));
}

TEST_F(TextFiles, FailuresOfFiles)
{
    // After the two-byte mark one byte is left, half a code unit.
    WriteBytes("odd.txt", std::string("\xFF\xFE" "A", 3));
    std::wstring name;
    // The second argument receives the file name carried by the error, which the caller needs to
    // tell which file was bad.
    EXPECT_EQ(L"ERR_BAD_TEXT_FILE", CheckErrorOf([&] { ReadTextFile(WidePath("odd.txt"), 0); }, &name));
    EXPECT_EQ(W(WidePath("odd.txt")), name);

    bool fileError = false;
    try {
        ReadTextFile(WidePath("missing.txt"), 0);
    } catch (PObj::CFileException* e) {
        fileError = e->ErrorType() == ERROR_FILE_NOT_FOUND;
        e->Delete();
    }
    EXPECT_TRUE(fileError);
    // A resource that no module holds raises as a resource file does.
    DWORD missingCode = 0;
    try {
        ReadTextResource(L"Name", L"TEXT", 0);
    } catch (PObj::CLastErrorException* e) {
        // The code is copied out first, because the exception object may not be used after Delete.
        missingCode = e->GetErrorCode();
        e->Delete();
    }
    EXPECT_EQ(DWORD(ERROR_RESOURCE_NAME_NOT_FOUND), missingCode);
    EXPECT_TRUE(RaisesInternalError([] { WriteTextFile(static_cast<PObj::CBaseFile*>(nullptr), L"x", 0); }));
}

// --- escaping -------------------------------------------------------------------------------

TEST(TextEscaping, CoverAndUncover)
{
    // A covered character becomes the escape character and four hexadecimal digits, so % (U+0025)
    // turns into \0025. The backslash is covered without being listed, since otherwise uncovering
    // could mistake it for the start of an escape. The tab is covered as well.
    struct Case {
        const wchar_t* text;
        const wchar_t* covered;
    } cases[] = {
        {L"50%", L"50\\0025"},
        {L"a\\b", L"a\\005Cb"},
        {L"tab\there", L"tab\\0009here"},
        {L"plain", L"plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.covered);
        CUnicodeString covered = CoverSpecialCharacters(c.text, L"%", L'\\');
        EXPECT_EQ(std::wstring(c.covered), W(covered));
        EXPECT_EQ(std::wstring(c.text), W(UncoverSpecialCharacters(covered, L'\\')));
    }
    // Escapes that do not read as a non-zero code stay as they are.
    const wchar_t* unchanged[] = {L"\\0000", L"\\12", L"x\\zzzzy", L"end\\"};
    // Two digits are too few, zzzz are no digits, and nothing follows the last backslash. \0000 is
    // well formed but would put a zero character into the text.
    for (const wchar_t* text : unchanged)
        EXPECT_EQ(std::wstring(text), W(UncoverSpecialCharacters(text, L'\\')));
    EXPECT_EQ(L"%x", W(UncoverSpecialCharacters(L"\\0025x", L'\\')));
}

TEST(TextEscaping, CEscapes)
{
    // E9 passes through unchanged, while 1B has no letter escape and is written in octal. Octal
    // escapes are padded to three digits, the most that C reads, so a digit that follows in the
    // text cannot join them.
    EXPECT_STREQ("\\t\xE9\\033", EscapeString("\t\xE9\x1B").Ptr());
    EXPECT_STREQ("\\r\\n\\f\\v\\a\\\\\\?\\\"\\'", EscapeString("\r\n\f\v\a\\?\"'").Ptr());
    EXPECT_STREQ("\\000", EscapeChar('\0').Ptr());
    EXPECT_STREQ("\\037", EscapeChar('\x1F').Ptr());
    EXPECT_STREQ(" ", EscapeChar(' ').Ptr());
    EXPECT_TRUE(RaisesInternalError([] { EscapeString(nullptr); }));
}

TEST(TextEscaping, CharacterToString)
{
    // 1F600 less 10000 is F600. Its upper ten bits, 3D, added to D800 give D83D, and its lower ten
    // bits, 200, added to DC00 give DE00. FFFF is the last code that fits one unit, and 10FFFF the
    // last one accepted.
    EXPECT_EQ(L"\xD83D\xDE00", W(CharacterToString(0x1F600)));
    EXPECT_EQ(L"\xDBFF\xDFFF", W(CharacterToString(0x10FFFF)));
    EXPECT_EQ(L"\xFFFF", W(CharacterToString(0xFFFF)));
    EXPECT_EQ(L"A", W(CharacterToString(0x41)));
    EXPECT_TRUE(RaisesInternalError([] { CharacterToString(0x110000); }));
}

// --- joining, splitting, indenting, wrapping ----------------------------------------------

TEST(TextJoinSplit, Split)
{
    // Flag 1 trims the parts, flag 2 drops empty ones, and 3 does both. With 2 alone the parts of
    // " , " are single blanks, which are not empty and stay. In aaa the separator aa matches at 0
    // and the search goes on behind it, leaving an empty part and a.
    struct Case {
        const wchar_t* text;
        const wchar_t* separator;
        unsigned flags;
        Lines parts;
    } cases[] = {
        {L"a, b,,c", L",", 3, {L"a", L"b", L"c"}},
        {L"a, b,,c", L",", 0, {L"a", L" b", L"", L"c"}},
        {L"a, b,,c", L",", 1, {L"a", L"b", L"", L"c"}},
        {L" , ", L",", 2, {L" ", L" "}},
        {L"", L",", 0, {L""}},
        {L"", L",", 2, {}},
        {L"a::b::", L"::", 0, {L"a", L"b", L""}},
        {L"aaa", L"aa", 0, {L"", L"a"}},  // no overlap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << ", length " << wcslen(c.text));
        PObj::CArray<CUnicodeString> parts;
        parts.Add(CUnicodeString(L"stale"));
        Split(c.text, c.separator, parts, c.flags);
        EXPECT_EQ(c.parts, ToVector(parts));
    }
    PObj::CArray<CUnicodeString> parts;
    // An empty separator would match everywhere without moving forward, so it is refused.
    EXPECT_TRUE(RaisesInternalError([&] { Split(L"a", L"", parts, 0); }));
    EXPECT_TRUE(RaisesInternalError([&] { Split(nullptr, L",", parts, 0); }));
}

TEST(TextJoinSplit, Join)
{
    PObj::CArray<CUnicodeString> items;
    EXPECT_EQ(L"", W(Join(items, L", ")));
    items.Add(CUnicodeString(L"a"));
    EXPECT_EQ(L"a", W(Join(items, L", ")));
    // An empty item keeps its place between two separators, which is why a, an empty item and c
    // join to "a, , c".
    items.Add(CUnicodeString(L""));
    items.Add(CUnicodeString(L"c"));
    EXPECT_EQ(L"a, , c", W(Join(items, L", ")));
    EXPECT_TRUE(RaisesInternalError([&] { Join(items, nullptr); }));
}

TEST(TextJoinSplit, Indent)
{
    // The prefix goes before each line, an empty one included, and the original breaks are kept.
    // Nothing is added after a final break, because no line starts there, and for the same reason
    // the empty text stays empty.
    struct Case {
        const wchar_t* text;
        const wchar_t* indented;
    } cases[] = {
        {L"", L""},
        {L"a", L"> a"},
        {L"a\nb", L"> a\n> b"},
        {L"a\r\nb\r\n", L"> a\r\n> b\r\n"},
        {L"a\n\nb", L"> a\n> \n> b"},
        {L"\x2028", L"> \x2028"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::wstring(c.indented), W(Indent(c.text, L"> ")));
    EXPECT_TRUE(RaisesInternalError([] { Indent(L"a", nullptr); }));
}

TEST(TextJoinSplit, Wrap)
{
    // A line is cut at the last whitespace that still keeps it within the width; in the first row
    // aaa bbb fills the 7 characters, and the blank after it is dropped. With no whitespace to
    // use, the word is cut at the width. In the third row the cut falls on the leading blank, so
    // the first line is empty and the word then breaks into abc, def and gh.
    struct Case {
        const wchar_t* text;
        int width;
        const wchar_t* wrapped;
    } cases[] = {
        {L"aaa bbb ccc", 7, L"aaa bbb\nccc"},
        {L"abcdefgh", 3, L"abc\ndef\ngh"},
        {L" abcdefgh", 3, L"\nabc\ndef\ngh"},     // the only whitespace before the cut is the leading one
        {L"aa bb", 3, L"aa\nbb"},
        {L"aa   bb", 2, L"aa\nbb"},                // whitespace after a cut is skipped
        {L"ab cd", 10, L"ab cd"},
        {L"  ab", 10, L"  ab"},                    // leading whitespace is kept
        {L"one two\r\nthree", 4, L"one\ntwo\nthre\ne"},  // longer words are cut hard; breaks are replaced
        {L"a\r\n", 4, L"a\n"},
        {L"a\x2029\x2029" L"b", 4, L"a\n\nb"},
        {L"", 4, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << ", length " << wcslen(c.text));
        EXPECT_EQ(std::wstring(c.wrapped), W(Wrap(c.text, L"\n", c.width)));
    }
    EXPECT_EQ(L"aa|bb", W(Wrap(L"aa bb", L"|", 2)));
    // With a width of 0 no character would fit on a line, so wrapping could not advance.
    EXPECT_TRUE(RaisesInternalError([] { Wrap(L"a", L"\n", 0); }));
    EXPECT_TRUE(RaisesInternalError([] { Wrap(L"a", nullptr, 3); }));
}

TEST(TextJoinSplit, TrimCopies)
{
    CUnicodeString text(L"  a b \t");
    EXPECT_EQ(L"a b", W(Trim(text)));
    // Trim returns a new string, and its argument must keep its blanks.
    EXPECT_EQ(L"  a b \t", W(text));
}

}  // namespace
