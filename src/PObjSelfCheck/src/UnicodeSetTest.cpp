// The character set: construction from a text, membership of characters, texts and prefixes, set
// operations with sets and with the characters of a text, complement, count and the archive form,
// also for a set in static storage.
#include "PObj/PagedBitSet.h"
#include "Tests.h"

namespace {

// Carries one set through a chain of operations whose results can be worked out by hand, checking
// its content after the main steps. Each block starts from what the previous one left in d, so
// steps cannot be reordered or removed alone. The length queries rely on d being q, a, b at the
// end of that chain.
const char* const selfCheckSource = "../UnicodeSetTest";

PObj::CUnicodeSet staticUnicodeSet;

struct CLengthQuery {
    bool OneOf;
    const wchar_t* Text;
    int Length;
    bool Expected;
};

// For the set q, a, b: the first 3 characters of qabcdefg are all members, while the 4th, c, is
// not. Of defghae the first 5 are strangers and the 6th, a, is a member. With length 0, Has is
// true and HasOneOf false.
const CLengthQuery lengthQueries[] = {
    {false, L"", 0, true},        {false, L"qabcdefg", 8, false}, {false, L"qabcdefg", 0, true},
    {false, L"qabcdefg", 3, true}, {false, L"qabcdefg", 4, false}, {true, L"defghae", 0, false},
    {true, L"defghae", 5, false}, {true, L"defghae", 7, true},
};

}  // namespace

void testUnicodeSet()
{
    SetProgressText(L"Test unicode set...");

    const PObj::CUnicodeSet a(L"ABCDF");
    PObj::CUnicodeSet b, c;
    c |= L"c";
    SELF_CHECK(c.Has(L'c'));
    SELF_CHECK(!c.Has(L'C'));
    // The operator tests for a subset, and b is still empty here.
    SELF_CHECK(b <= a);

    b |= L"\u2367\u2368\u6777";
    PObj::CUnicodeSet d = b | a;
    SELF_CHECK(d.Has(L"AF"));
    SELF_CHECK(d.HasOneOf(L"\u4686UIAF"));
    SELF_CHECK(!d.Has(L"K"));
    SELF_CHECK(d.Has(L'\u6777'));
    SELF_CHECK(b <= d);
    testObjectSerialize(d);

    d -= a;
    SELF_CHECK(!(a <= d));
    SELF_CHECK(d == b);

    {
        // The two sets share no character, so d ^ (d | a) removes what was in d and leaves exactly
        // a.
        PObj::CUnicodeSet t = d | a;
        d ^= t;
    }
    SELF_CHECK(d == a);

    d &= b;
    SELF_CHECK(d.IsEmpty());

    // The complement of the empty set holds everything, so b must be within it. Removing b and
    // inverting again then gives back b.
    d.Invert();
    SELF_CHECK(b <= d);
    {
        PObj::CUnicodeSet t = ~b;
        d &= t;
    }
    d.Invert();
    SELF_CHECK(d == b);
    SELF_CHECK(d.ElementsCount() == 3);

    d = d | L"abc";
    SELF_CHECK(d.Has(L"abc"));
    // All three letters are present after the line above, so the exclusive or takes them out.
    d ^= L"abc";
    SELF_CHECK(!d.HasOneOf(L"abc"));
    d |= L"qwe";
    d = d ^ L"we";
    SELF_CHECK(d.Has(L'q'));
    SELF_CHECK(!d.HasOneOf(L"we"));

    d |= L"ab";
    // Drops the three characters that came from b and leaves the set the table expects.
    d &= L"qab";
    SELF_CHECK(d == PObj::CUnicodeSet(L"qab"));

    for (const CLengthQuery& query : lengthQueries)
        SELF_CHECK((query.OneOf ? d.HasOneOf(query.Text, query.Length) : d.Has(query.Text, query.Length)) ==
                   query.Expected);

    staticUnicodeSet |= L"\u2056a";
    staticUnicodeSet.Invert();
    testObjectSerialize(staticUnicodeSet);
}
