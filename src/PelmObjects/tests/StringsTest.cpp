// Wide and byte strings: sharing, copy on write and the inline operations.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "PObj/Strings.h"

using PObj::CString;
using PObj::CUnicodeString;

namespace {

// Takes the string by reference on purpose: a by-value parameter would be one more holder of the
// body and the count would come out one too high.
int RefCount(const CUnicodeString& s)
{
    return s.GetBody()->refCount;
}

TEST(UnicodeString, CopiesShareOneBodyAndReleaseItOnce)
{
    CUnicodeString a(L"shared text");
    {
        CUnicodeString b(a);
        EXPECT_EQ(a.GetBody(), b.GetBody());
        EXPECT_EQ(2, RefCount(a));
    }
    // The destructor of b has given back its reference, and a is again the sole holder.
    EXPECT_EQ(1, RefCount(a));
}

// Each block starts with two holders of one body, then changes one of them in a different way:
// emptying, appending, and writing through a raw buffer.
TEST(UnicodeString, ChangingASharedStringLeavesTheOtherHolderAlone)
{
    CUnicodeString a(L"abc");
    CUnicodeString b(a);
    b.Empty();
    EXPECT_EQ(CUnicodeString(L"abc"), a);
    EXPECT_TRUE(b.IsEmpty());

    CUnicodeString c(a);
    c += L"def";
    EXPECT_EQ(CUnicodeString(L"abc"), a);
    EXPECT_EQ(CUnicodeString(L"abcdef"), c);
    EXPECT_EQ(1, RefCount(a));

    CUnicodeString d(a);
    // GetBuffer has to give d its own body before handing out a writable pointer, or the X would
    // show up in a as well. The old text is carried over, so ReleaseBuffer(3) ends with "Xbc".
    d.GetBuffer(10)[0] = L'X';
    d.ReleaseBuffer(3);
    EXPECT_EQ(CUnicodeString(L"abc"), a);
    EXPECT_EQ(CUnicodeString(L"Xbc"), d);
}

TEST(UnicodeString, SelfAssignmentAndSelfAppendKeepTextAndCount)
{
    CUnicodeString a(L"ab");
    CUnicodeString& alias = a;
    // Source and target are one object here. Dropping the old body before taking the new one would
    // free the very text being assigned.
    a = alias;
    EXPECT_EQ(CUnicodeString(L"ab"), a);
    EXPECT_EQ(1, RefCount(a));
    // The appended text lies in the buffer that may have to grow, so it must stay readable until
    // it is copied. The length doubles with each append: 2, 4, then 8 units.
    a.Append(alias);
    a += alias;
    EXPECT_EQ(CUnicodeString(L"abababab"), a);
    EXPECT_EQ(1, RefCount(a));
}

TEST(UnicodeString, SearchesAndPieces)
{
    const CUnicodeString s(L"hello, world");
    // Positions in the 12-unit text: 'o' at 4 and 8, the comma at 5, 'w' at 7, 'r' at 9. Searching
    // for the zero character finds the terminator and gives the length, not -1. CommonPref
    // compares from the given position: from 3, "lo, world" and "low" share 2 units, and from the
    // end there is nothing left to share.
    struct {
        int got;
        int expected;
    } cases[] = {
        {s.Find(L'o'), 4},
        {s.Find(L'o', 5), 8},
        {s.Find(L'z'), -1},
        {s.Find(L'\0'), s.Length()},
        {s.FindOneOf(L"wr"), 7},
        {s.FindOneOf(L"xyz"), -1},
        {s.ReverseFind(L'o'), 8},
        {s.ReverseFind(L'q'), -1},
        {s.SpanExcludingLength(L","), 5},
        {s.Find(L"world"), 7},
        {s.CommonPref(CUnicodeString(L"help"), 0), 3},
        {s.CommonPref(CUnicodeString(L"low"), 3), 2},
        {s.CommonPref(CUnicodeString(L"world!"), 7), 5},
        {s.CommonPref(CUnicodeString(L"x"), s.Length()), 0},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++)
        EXPECT_EQ(cases[i].expected, cases[i].got) << "case " << i;

    EXPECT_TRUE(s.Left(0).IsEmpty());
    EXPECT_TRUE(s.Right(0).IsEmpty());
    // A start equal to the length is still valid and gives an empty piece.
    EXPECT_TRUE(s.Mid(s.Length()).IsEmpty());
    EXPECT_EQ(CUnicodeString(L"hello"), s.Left(5));
    EXPECT_EQ(CUnicodeString(L"world"), s.Right(5));
    EXPECT_EQ(CUnicodeString(L"lo, w"), s.Mid(3, 5));
    EXPECT_EQ(CUnicodeString(L"hello"), s.SpanExcluding(L","));
    EXPECT_EQ(L'h', s.First());
    EXPECT_EQ(L'd', s.Last());
    // An empty string has no first character, and First gives zero for it.
    EXPECT_EQ(0, CUnicodeString().First());
}

TEST(UnicodeString, ComparisonIsByCodeUnitsAndNoCaseUsesCaseRules)
{
    EXPECT_FALSE(CUnicodeString(L"Abc") == L"abc");
    EXPECT_TRUE(CUnicodeString(L"Abc") != CUnicodeString(L"abc"));
    EXPECT_TRUE(CUnicodeString(L"Abc").EqualsNoCase(L"aBC"));
    // Case folding has to reach letters outside ASCII too.
    EXPECT_TRUE(CUnicodeString(L"ÄÖÜ").EqualsNoCase(L"äöü"));
    EXPECT_LT(CUnicodeString(L"a").Compare(L"b"), 0);
}

TEST(UnicodeString, InsertionAndChanges)
{
    CUnicodeString s(L"acd");
    // The text goes from "acd" to "abcd" and then to "__abcd": each index refers to the string as
    // it stands at that call.
    s.CharIns(L'b', 1);
    s.StrIns(L"__", 0);
    EXPECT_EQ(CUnicodeString(L"__abcd"), s);
    s.Delete(0, 2);
    EXPECT_EQ(CUnicodeString(L"abcd"), s);
    // Replace returns the number of replacements, not a position. The new piece is longer than the
    // old one, so the tail has to move.
    EXPECT_EQ(1, s.Replace(L"bc", L"BC-"));
    EXPECT_EQ(CUnicodeString(L"aBC-d"), s);
    CUnicodeString t(L"  padded \t");
    t.Trim();
    EXPECT_EQ(CUnicodeString(L"padded"), t);
    EXPECT_EQ(CUnicodeString(L"ab"), CUnicodeString(L"a") + L"b");
    EXPECT_EQ(CUnicodeString(L"ab"), L"a" + CUnicodeString(L"b"));
    EXPECT_EQ(CUnicodeString(L"xxx"), CUnicodeString(L'x', 3));
}

TEST(UnicodeString, WideLiteralsBeyondTheBasicPlaneBecomeSurrogatePairs)
{
    // 0x1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, give 0xD83D and its lower ten,
    // 0x200, give 0xDE00. With the two letters that makes 4 units, even where wchar_t is wide
    // enough to hold the character in one.
    CUnicodeString s(L"a\U0001F600b");
    ASSERT_EQ(4, s.Length());
    EXPECT_EQ(0xD83D, s[1]);
    EXPECT_EQ(0xDE00, s[2]);
}

// Every empty string shares one body whose count all threads change: asking whether a body is
// shared must not race with them (the thread sanitizer build shows it).
TEST(UnicodeString, ThreadsShareTheEmptyBodyWhileOthersWrite)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++) {
        // The thread number is captured by value, since the loop variable changes while the
        // threads run. Even threads write to their copy, odd ones only assign.
        threads.emplace_back([t] {
            for (int i = 0; i < 2000; i++) {
                CUnicodeString empty;
                CUnicodeString copy(empty);
                if (t % 2 == 0) {
                    copy += L"x";  // asks whether the empty body is shared
                    copy.Empty();
                } else {
                    CString bytes;
                    bytes = "y";
                    // The copy is still empty in this branch, so the assignment only moves counts
                    // on the shared body and the check below holds for both kinds of thread.
                    empty = copy;
                }
                EXPECT_TRUE(empty.IsEmpty());
            }
        });
    }
    // Joining is required before the vector goes away: destroying a thread that is still joinable
    // ends the program.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_TRUE(CUnicodeString().IsEmpty());
}

TEST(UnicodeString, ValueParsers)
{
    // Spaces around a number are accepted, trailing letters and empty text are not. "FFFFFFFF" in
    // radix 16 is taken as a 32-bit pattern and gives -1, while a decimal number too large for an
    // int is refused.
    struct {
        const wchar_t* text;
        int radix;
        bool ok;
        int value;
    } ints[] = {
        {L"42", 10, true, 42},     {L" -7 ", 10, true, -7},     {L"ff", 16, true, 255},
        {L"FFFFFFFF", 16, true, -1}, {L"12x", 10, false, 0},   {L"", 10, false, 0},
        {L"99999999999", 10, false, 0},
    };
    for (const auto& c : ints) {
        int value = 0;
        EXPECT_EQ(c.ok, PObj::Value(CUnicodeString(c.text), value, c.radix)) << c.text;
        // The value is compared only after a success; what a failed parse leaves in it is not
        // fixed here.
        if (c.ok) {
            EXPECT_EQ(c.value, value) << c.text;
        }
    }
    bool flag = false;
    EXPECT_TRUE(PObj::Value(CUnicodeString(L"TRUE"), flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(PObj::Value(CUnicodeString(L"No"), flag));
    EXPECT_FALSE(flag);
    EXPECT_FALSE(PObj::Value(CUnicodeString(L"y"), flag));
    double d = 0;
    EXPECT_TRUE(PObj::Value(CUnicodeString(L"2.5"), d));
    EXPECT_DOUBLE_EQ(2.5, d);
    EXPECT_FALSE(PObj::Value(CUnicodeString(L"2,5"), d));
}

TEST(UnicodeString, HashIsTimes33FromZero)
{
    EXPECT_EQ(0u, PObj::GetUnicodeStringHash(L""));
    EXPECT_EQ(97u, PObj::GetUnicodeStringHash(L"a"));
    // The hash starts at 0 and takes h * 33 + unit for each unit: 97 after 'a', then 97 * 33 + 98
    // = 3299.
    EXPECT_EQ(97u * 33u + 98u, CUnicodeString(L"ab").HashKey());
    // Wraps at 32 bits.
    unsigned h = 0;
    // Unsigned arithmetic wraps by definition, so this loop gives the expected value for a text
    // long enough to overflow many times.
    for (int i = 0; i < 20; i++)
        h = h * 33u + L'z';
    EXPECT_EQ(h, PObj::GetUnicodeStringHash(L"zzzzzzzzzzzzzzzzzzzz"));
}

TEST(ByteString, SharesAndSearches)
{
    CString a("bytes");
    CString b(a);
    // Equal text would not prove sharing; equal pointers do.
    EXPECT_EQ(a.Ptr(), b.Ptr());
    b += "!";
    EXPECT_TRUE(a == "bytes");
    EXPECT_TRUE(b == "bytes!");
    EXPECT_EQ(1, a.Find('y'));
    EXPECT_EQ(-1, a.Find('q'));
    EXPECT_EQ(CString("yte"), a.Mid(1, 3));
}

}  // namespace
