// The set of byte values: building, membership of texts, containment, the in-place set operators
// and the searches.
#include "PObj/BitSet.h"
#include "Tests.h"

namespace {

// Checks the set of byte values with small sets built from texts or one element at a time.
// testCharSet reuses s2 throughout: it is widened, reduced and emptied by the in-place operators,
// then refilled for the searches, so the order of the steps matters.
const char* const selfCheckSource = "../CharSetTest";

bool allWordsZero(const PObj::CCharSet& set)
{
    for (int i = 0; i < PObj::CCharSet::WordCount; i++)
        if (set.Words()[i] != 0)
            return false;
    return true;
}

}  // namespace

void testCharSet()
{
    SetProgressText(L"Testing CharSet");
    PObj::CCharSet s1("abc");
    PObj::CCharSet s2("c");
    PObj::CCharSet s3("d");
    PObj::CCharSet s4;
    s4 |= 'c';
    SELF_CHECK(s4 == s2);
    // Has needs every character of the text in the set, HasOneOf a single one: "ghjb" passes
    // through its b.
    SELF_CHECK(s1.Has("ab"));
    SELF_CHECK(s1.HasOneOf("ghjb"));
    SELF_CHECK(!s1.HasOneOf("ghk"));
    SELF_CHECK(s2 <= s1);
    SELF_CHECK(!(s3 <= s1));

    PObj::CCharSet changed("abcd");
    changed &= s2;
    SELF_CHECK(changed == PObj::CCharSet("c"));
    PObj::CCharSet empty;
    SELF_CHECK(allWordsZero(empty));
    PObj::CCharSet onlyA;
    onlyA |= 'a';
    SELF_CHECK(onlyA == PObj::CCharSet("a"));

    s2 |= s1;
    SELF_CHECK(s2 == s1);
    s2 -= s3;
    // Removing d, which s2 lacks, changes nothing.
    SELF_CHECK(s2 == s1);
    s2 &= s3;
    SELF_CHECK(allWordsZero(s2));

    SELF_CHECK(s2.FindFirstElement() == -1);
    SELF_CHECK(s2.FindPrevElement(256) == -1);
    s2 |= 251;
    s2 |= 'w';
    // 'w' is 119, so the set is {119, 251}.
    SELF_CHECK(s2.FindFirstElement() == 119);
    SELF_CHECK(s2.FindPrevElement(256) == 251);
    SELF_CHECK(s2.FindNextElement(119) == 251);
    SELF_CHECK(s2.FindPrevElement(224) == 119);
    SELF_CHECK(s2.FindNextElement(254) == -1);
    SELF_CHECK(s2.FindPrevElement(58) == -1);
}
