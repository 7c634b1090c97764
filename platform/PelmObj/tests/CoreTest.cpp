// The core's conversions, formatting, primes, command-line parsing and files.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "PObj/Archive.h"
#include "PObj/CommandLine.h"
#include "PObj/Core.h"
#include "PObjTesting.h"

using PObj::CString;
using PObj::CUnicodeString;

namespace {

// Gives the text as UTF-8 for comparisons and failure messages. The length is passed along, so a
// null character inside the text does not cut it short.
std::string Utf8Of(const CUnicodeString& s)
{
    CString b = s.CreateString(PObj::CP_UTF8);
    return std::string(b.Ptr(), static_cast<size_t>(b.Length()));
}

TEST(Utf8, SurrogatePairsBothWays)
{
    CUnicodeString wide("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", PObj::CP_UTF8);  // a é € 😀
    // Four characters give five units, because the last lies beyond U+FFFF and takes two.
    ASSERT_EQ(5, wide.Length());
    EXPECT_EQ(0xE9, wide[1]);
    EXPECT_EQ(0x20AC, wide[2]);
    // U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, added to 0xD800 give 0xD83D; its
    // lower ten, 0x200, added to 0xDC00 give 0xDE00.
    EXPECT_EQ(0xD83D, wide[3]);
    EXPECT_EQ(0xDE00, wide[4]);
    EXPECT_EQ("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", Utf8Of(wide));
}

TEST(Utf8, MalformedInputGivesReplacementCharacters)
{
    // A sequence that starts correctly but breaks off gives one replacement for all its bytes: E2
    // 82 becomes a single U+FFFD. Bytes that can never form a valid character give one each, so
    // the encoded surrogate ED A0 80 becomes three. The literal "\x80" "b" is split because the
    // escape would otherwise take the b as another hex digit.
    struct {
        const char* what;
        std::string bytes;
        std::wstring expected;
    } cases[] = {
        {"lone continuation", "a\x80" "b", L"a\xFFFD" L"b"},
        {"truncated sequence", "\xE2\x82", L"\xFFFD"},
        {"overlong slash", "\xC0\xAF", L"\xFFFD\xFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", L"\xFFFD\xFFFD\xFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", L"\xFFFD\xFFFD\xFFFD\xFFFD"},
        {"invalid byte", "\xFF", L"\xFFFD"},
        {"truncated at end after text", "ok\xF0\x9F", L"ok\xFFFD"},
    };
    for (const auto& c : cases) {
        CUnicodeString s(c.bytes.data(), static_cast<int>(c.bytes.size()), PObj::CP_UTF8);
        EXPECT_EQ(c.expected, std::wstring(s.Ptr(), static_cast<size_t>(s.Length()))) << c.what;
    }
    // Unpaired surrogates in a wide string become U+FFFD in UTF-8.
    wchar_t lone[] = {L'x', 0xD800, L'y', 0xDC00, 0};
    // Both kinds of lone surrogate are covered: a high one followed by a letter, which must
    // survive, and a low one at the very end.
    EXPECT_EQ("x\xEF\xBF\xBDy\xEF\xBF\xBD", Utf8Of(CUnicodeString(lone, 4)));
}

TEST(CodePages, Utf16AndSingleByteTables)
{
    CUnicodeString text(L"A\u00e9\u20ac");
    CString le = text.CreateString(PObj::CP_UTF16LE);
    // Six bytes for three characters also shows that no byte order mark is put in front. The
    // comparison uses memcmp, since the zero bytes would end a string comparison early.
    ASSERT_EQ(6, le.Length());
    EXPECT_EQ(0, memcmp(le.Ptr(), "A\0\xE9\0\xAC\x20", 6));
    CString be = text.CreateString(PObj::CP_UTF16BE);
    EXPECT_EQ(0, memcmp(be.Ptr(), "\0A\0\xE9\x20\xAC", 6));
    EXPECT_EQ(text, be.ToUnicode(PObj::CP_UTF16BE));

    CString cp1252 = text.CreateString(1252);
    ASSERT_EQ(3, cp1252.Length());
    // The euro sign shows that a table is used: its code is 0x20AC, yet in code page 1252 it is
    // the byte 0x80, which no cut to the low byte would give.
    EXPECT_EQ(0, memcmp(cp1252.Ptr(), "A\xE9\x80", 3));
    EXPECT_EQ(text, cp1252.ToUnicode(1252));
    // A character the code page lacks becomes "?".
    EXPECT_TRUE(CUnicodeString(L"\u4e2d!").CreateString(1252) == "?!");
}

// A long text converts in one pass: every character the code page has keeps its place, every one it
// lacks (also beyond the basic plane) becomes one "?".
TEST(CodePages, LongTextsEncodeWhole)
{
    // Each piece mixes characters the code page has with some it lacks. In the first, the Chinese
    // character and the emoji give exactly two question marks, so the emoji must not count as two.
    const struct {
        unsigned codePage;
        const wchar_t* piece;
        const char* bytes;
    } cases[] = {
        {1251, L"\u0416\u0438z \u4e2d\U0001F600.", "\xC6\xE8z ??."},
        {1252, L"\u00e9\u20ac\u0416x", "\xE9\x80?x"},
        {PObj::CP_LATIN1, L"\u00ff\u0100", "\xFF?"},
    };
    // With 100000 repeats the first case expects 700000 bytes, long enough for a conversion that
    // restarts or searches again for each missing character to show in the running time.
    const int repeats = 100000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        CUnicodeString text;
        std::string expected;
        for (int i = 0; i < repeats; i++) {
            text += c.piece;
            expected += c.bytes;
        }
        const CString encoded = text.CreateString(c.codePage);
        // The length is asserted first because the next line reads expected.size() bytes from the
        // result.
        ASSERT_EQ(expected.size(), static_cast<size_t>(encoded.Length()));
        EXPECT_EQ(expected, std::string(encoded.Ptr(), expected.size()));
    }
}

TEST(Format, WideFormatTakesWideStringsWithSAndByteStringsWithCapitalS)
{
    // Plain %s takes a wide string and %S a byte string, whose UTF-8 bytes are decoded: C3 A9
    // arrives as one character. The prefixes h and l fix the kind whatever the letter. A star
    // takes the width from the arguments, so 4 and 9 give three blanks and a 9. A null string
    // prints as (null); the cast is needed to pass a pointer of the right type through the
    // variable arguments.
    struct {
        CUnicodeString got;
        const wchar_t* expected;
    } cases[] = {
        {CUnicodeString::Formatted(L"%s|%S", L"wide\u00e9", "byte\xC3\xA9"), L"wide\u00e9|byte\u00e9"},
        {CUnicodeString::Formatted(L"%hs|%ls", "h", L"l"), L"h|l"},
        {CUnicodeString::Formatted(L"[%5s][%-4s][%.2s]", L"ab", L"c", L"xyz"), L"[   ab][c   ][xy]"},
        {CUnicodeString::Formatted(L"%d %i %u %x %X %o", -5, 7, 3000000000u, 255, 255, 8), L"-5 7 3000000000 ff FF 10"},
        {CUnicodeString::Formatted(L"%05d|%+d|%*d", 42, 3, 4, 9), L"00042|+3|   9"},
        {CUnicodeString::Formatted(L"%lld %I64d %ld", -9000000000LL, 9000000000LL, 123L), L"-9000000000 9000000000 123"},
        {CUnicodeString::Formatted(L"%.2f %g %e", 3.14159, 0.5, 1000.0), L"3.14 0.5 1.000000e+03"},
        {CUnicodeString::Formatted(L"%c%C%%", L'\u00e9', 'x'), L"\u00e9x%"},
        {CUnicodeString::Formatted(L"%s", static_cast<const wchar_t*>(nullptr)), L"(null)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CUnicodeString(c.expected), c.got) << Utf8Of(c.got);
}

TEST(Primes, UpperPrimeNumberGivesAPrimeAboveAndKeepsItsOwnPrimes)
{
    // An independent check by trial division. It works in long long because near the largest int
    // the last d * d exceeds the int range: 46341 squared is 2147488281.
    auto isPrime = [](long long p) {
        if (p < 2)
            return false;
        for (long long d = 2; d * d <= p; d++)
            if (p % d == 0)
                return false;
        return true;
    };
    // The arguments include negatives and zero, for which the answer must still be at least 2,
    // primes themselves, which must give a larger one, and 2147483646, where the only int left
    // above is 2147483647, itself a prime.
    const int arguments[] = {-5, 0, 1, 2, 6, 7, 16, 100, 1008, 65536, 1000000, 2147483646};
    for (int n : arguments) {
        int p = PObj::UpperPrimeNumber(n);
        EXPECT_GT(p, n);
        EXPECT_GE(p, 2);
        EXPECT_TRUE(isPrime(p)) << p;
        // Asking again from p - 1 must return p, so a prime is not passed over when it is the very
        // next number.
        EXPECT_EQ(p, PObj::UpperPrimeNumber(p - 1)) << p;
    }
}

TEST(CommandLine, ParsingAndQuotingRoundTrip)
{
    // Quotes protect blanks and may open in the middle of a word, so a"b c"d is the one argument
    // ab cd. Backslashes are special only before a quote: two of them give one and leave the quote
    // its meaning, one makes the quote a plain character. Elsewhere they stay as they are, as in
    // a\b\\c. An empty pair of quotes is an empty argument, not nothing.
    struct {
        const wchar_t* line;
        std::vector<std::wstring> arguments;
    } cases[] = {
        {L"", {}},
        {L"  a  b\tc ", {L"a", L"b", L"c"}},
        {L"\"a b\" c", {L"a b", L"c"}},
        {L"a\"b c\"d", {L"ab cd"}},
        {L"\\\\\"x\\\" y\"", {L"\\x\" y"}},
        {L"a\\b\\\\c", {L"a\\b\\\\c"}},
        {L"\"\" x", {L"", L"x"}},
    };
    for (const auto& c : cases) {
        std::vector<CUnicodeString> parsed = PObj::ParseCommandLine(c.line);
        ASSERT_EQ(c.arguments.size(), parsed.size()) << c.line;
        for (size_t i = 0; i < parsed.size(); i++)
            EXPECT_EQ(c.arguments[i], parsed[i].Ptr()) << c.line;
    }
    // These need care when quoted: an empty argument would vanish without quotes, and backslashes
    // at the end of a quoted one would turn the closing quote into text. Joined by blanks, they
    // must come back as exactly six.
    const wchar_t* tricky[] = {L"plain", L"with blank", L"", L"quote\"inside", L"trailing\\", L"both \\\" \\\\"};
    CUnicodeString line;
    for (const wchar_t* a : tricky)
        line += PObj::QuoteCommandLineArgument(a) + L" ";
    std::vector<CUnicodeString> back = PObj::ParseCommandLine(line.Ptr());
    ASSERT_EQ(6u, back.size()) << Utf8Of(line);
    for (size_t i = 0; i < 6; i++)
        EXPECT_EQ(CUnicodeString(tricky[i]), back[i]);
}

TEST(CommandLine, SwitchesInTheirThreeForms)
{
    // argument, any switch, is "lnk", is "lnk" with a value, that value
    struct {
        const wchar_t* argument;
        bool any;
        bool named;
        bool withValue;
        const wchar_t* value;
    } cases[] = {
        {L"-lnk", true, true, false, L"?"},
        {L"-LNK", true, true, false, L"?"},
        {L"-Lnk:print", true, true, true, L"print"},
        {L"-lnk:", true, true, true, L""},
        {L"-lnk:a:b", true, true, true, L"a:b"},
        {L"-lnkx", true, false, false, L"?"},
        {L"-ln", true, false, false, L"?"},
        {L"-file", true, false, false, L"?"},
        {L"/lnk", false, false, false, L"?"},
        {L"/home/user/lnk", false, false, false, L"?"},
        {L"lnk", false, false, false, L"?"},
        {L"-", false, false, false, L"?"},
        {L"-1", false, false, false, L"?"},
        {L"--lnk", false, false, false, L"?"},
        {L"-:lnk", false, false, false, L"?"},
        {L"", false, false, false, L"?"},
    };
    for (const auto& c : cases) {
        // The question mark is a marker: it must survive each call that answers false. A switch
        // with a colon and nothing after it does set the value, to the empty text, and only the
        // first colon separates, so -lnk:a:b gives a:b.
        CUnicodeString value = L"?";
        EXPECT_EQ(c.any, PObj::IsSwitch(c.argument)) << Utf8Of(c.argument);
        EXPECT_EQ(c.named, PObj::IsSwitch(c.argument, L"lnk")) << Utf8Of(c.argument);
        EXPECT_EQ(c.withValue, PObj::IsSwitch(c.argument, L"lnk", value)) << Utf8Of(c.argument);
        EXPECT_EQ(CUnicodeString(c.value), value) << Utf8Of(c.argument);
    }
    CUnicodeString value;
    // A null or empty name matches no switch; it does not mean any switch, which is what the call
    // without a name asks.
    EXPECT_FALSE(PObj::IsSwitch(L"-lnk", nullptr));
    EXPECT_FALSE(PObj::IsSwitch(L"-lnk", L""));
    // Case is ignored beyond ASCII too: the accented letters differ in case on both sides and
    // still match.
    EXPECT_TRUE(PObj::IsSwitch(L"-\u00c9t\u00e9:x", L"\u00e9T\u00c9", value));
    EXPECT_EQ(CUnicodeString(L"x"), value);
}

TEST(Files, OpenErrorsCarryTheWindowsCodeAndTheName)
{
    try {
        // The constructor raises on failure, whereas Open further down returns false and leaves
        // the code in GetLastError. Both give the file-not-found code, although here it is the
        // folder that is missing.
        PObj::CFile file(L"/nonexistent-folder/x.bin", PObj::CFile::modeRead);
        FAIL() << "opened";
    } catch (PObj::CFileException* e) {
        EXPECT_EQ(static_cast<int>(ERROR_FILE_NOT_FOUND), e->ErrorType());
        EXPECT_EQ(CUnicodeString(L"/nonexistent-folder/x.bin"), e->FileName());
        e->Delete();
    }
    PObj::CFile closed;
    EXPECT_FALSE(closed.Open(L"/nonexistent-folder/x.bin", PObj::CFile::modeRead));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
}

// A failure the system reports is said in the system's words, never as a bare number.
TEST(Files, ASystemFailureIsSaidInWords)
{
    try {
        // The device /dev/full opens normally and fails every write for lack of space. Flush is
        // called so that the failure comes out inside the try block even if Write only fills a
        // buffer.
        PObj::CFile full(L"/dev/full", PObj::CFile::modeWrite);
        full.Write("abc", 3);
        full.Flush();
        FAIL() << "wrote to a full device";
    } catch (PObj::CFileException* e) {
        EXPECT_EQ(CUnicodeString(L"/dev/full: No space left on device."), e->MessageText()) << Utf8Of(e->MessageText());
        e->Delete();
    }
    const struct {
        int error;
        const wchar_t* text;
    } cases[] = {
        {ENOSPC, L"f.txt: No space left on device."},
        {EIO, L"f.txt: Input/output error."},
        {EROFS, L"f.txt: Access denied."},
        {ENOMEM, L"f.txt: Not enough memory."},
    };
    for (const auto& c : cases) {
        // The exception takes a Win32 code, so the errno is converted first. The message must
        // still name the cause after that conversion, as with the read-only file system, which is
        // reported as denied access.
        PObj::CFileException exception(static_cast<int>(ErrnoToWin32(c.error)), L"f.txt");
        EXPECT_EQ(CUnicodeString(c.text), exception.MessageText()) << c.error;
    }
}

TEST(Files, ReadWriteSeekAndLength)
{
    // An array and not a pointer to a literal, because mkdtemp writes the final name into it.
    char pattern[] = "/tmp/pelm-core-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    std::string path = std::string(pattern) + "/f.bin";
    {
        PObj::CFile file(CUnicodeString(path.c_str()), PObj::CFile::modeCreate | PObj::CFile::modeReadWrite);
        file.Write("abcdef", 6);
        EXPECT_EQ(6, file.GetLength());
        // Two back from the end of 6 bytes is offset 4. Reading "ef" then brings the position to
        // 6, which is the end of the file.
        EXPECT_EQ(4, file.Seek(-2, PObj::CBaseFile::end));
        char two[2];
        file.ReadRecord(two, 2);
        EXPECT_EQ(0, memcmp(two, "ef", 2));
        EXPECT_TRUE(file.IsEndOfFile());
        try {
            // ReadRecord demands the full count: with no byte left it raises the end-of-file
            // exception instead of returning a smaller number.
            file.ReadRecord(two, 1);
            FAIL() << "read past the end";
        } catch (PObj::CFileException* e) {
            EXPECT_EQ(PObj::CFileException::endOfFile, e->ErrorType());
            e->Delete();
        }
        // The file is cut while its position is still 6, beyond the new end; the length alone must
        // report 2.
        file.SetLength(2);
        EXPECT_EQ(2, file.GetLength32());
    }
    // The block above has closed the file. It is removed before the folder, because rmdir takes
    // only an empty one.
    unlink(path.c_str());
    rmdir(pattern);
}

TEST(FileSystem, PathParts)
{
    // The path keeps its final slash, so path and file name put together give the full name again.
    EXPECT_EQ(CUnicodeString(L"/a/b/"), PObj::FileSystem::GetDrivePath(L"/a/b/c.so"));
    EXPECT_EQ(CUnicodeString(L"c.so"), PObj::FileSystem::GetFileName(L"/a/b/c.so"));
    // Names are compared with regard to case, as Linux file systems do.
    EXPECT_TRUE(PObj::FileSystem::IsEqualName(L"/a/B", L"/a/B"));
    EXPECT_FALSE(PObj::FileSystem::IsEqualName(L"/a/B", L"/a/b"));
}

TEST(Core, VersionAndRegistry)
{
    EXPECT_EQ(1108, PObj::GetPelmObjectsVersion());
    // The empty and null cases answer quietly: an empty class name creates no object, and a null
    // object has an empty class name.
    EXPECT_EQ(nullptr, PObj::DoCreateObject(L"").Ptr());
    EXPECT_TRUE(PObj::GetObjectClassName(nullptr).IsEmpty());
}

}  // namespace
