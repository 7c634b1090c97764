// File name masks against names, as a table.
#include <gtest/gtest.h>

#include "Toolset/FileSystem/FileNamePattern.h"

namespace {

// One row of the table: a mask, a name and the expected answer. The strings are literals, so the
// pointers stay good for the whole run.
struct MaskCase {
    const wchar_t* mask;
    const wchar_t* name;
    bool matches;
};

const MaskCase maskCases[] = {
    // A mask without wildcards matches names that contain it, in any case.
    {L"abc", L"xABCy", true},
    {L"abc", L"abc", true},
    {L"abc", L"ab c", false},
    {L"a?c", L"ABC", true},
    {L"a?c", L"ac", false},
    {L"a?c", L"abcd", false},
    {L"*.txt", L"a.TXT", true},
    {L"*.txt", L".txt", true},
    {L"*.txt", L"a.txt.bak", false},
    {L"*.txt", L"a.txt.txt", true},
    {L"a*b*c", L"aXbYbZc", true},
    {L"a*b*c", L"abc", true},
    {L"a*b*c", L"abcd", false},
    {L"a*b*c", L"acb", false},
    {L"a**b", L"aXYb", true},
    {L"a**b", L"ab", true},
    {L"a**b", L"aXbY", false},
    {L"*.*", L"a.b", true},
    {L"*.*", L".", true},
    {L"*.*", L"ab", false},
    {L"", L"", true},
    {L"", L"anything.at.all", true},
    {L"*", L"", true},
    {L"a.b", L"xa.by", true},
    {L"a.b", L"a_b", false},
    {L"?*", L"", false},
    {L"?*", L"x", true},
    {L"*a?", L"xab", true},
    {L"*a?", L"xa", false},
    {L"*a?b", L"aXaYb", true},
    // "?" after "*" means at least that many more characters.
    {L"a*??", L"abc", true},
    {L"a*??", L"ab", false},
    {L"a*??", L"aXYZW", true},
    {L"a*??", L"xbc", false},
    {L"*?", L"", false},
    {L"*?", L"x", true},
    {L"*?", L"xyz", true},
    {L"*??*", L"x", false},
    {L"*??*b", L"xyb", true},
    {L"*??*b", L"xb", false},
    {L"*.doc??", L"a.docxy", true},
    {L"*.doc??", L"a.docx", false},
};

TEST(FileNamePattern, MatchesAsTheTableSays)
{
    for (const MaskCase& c : maskCases) {
        // A new pattern is parsed for each row, so no row depends on one before it. The failure
        // message names mask and name, since a loop gives no other hint of the row.
        FileNamePattern::CPattern pattern(c.mask);
        EXPECT_EQ(pattern.Match(c.name), c.matches) << "mask \"" << c.mask << "\" name \"" << c.name << "\"";
    }
}

TEST(FileNamePattern, ParsesGroupsWithMinimumLengths)
{
    FileNamePattern::CPattern pattern(L"AB?c*??x*");
    const auto& groups = pattern.GetGroups();
    ASSERT_EQ(groups.Size(), 3);
    ASSERT_EQ(groups[0].Tokens.Size(), 2);
    EXPECT_STREQ(groups[0].Tokens[0].Literal.Ptr(), L"ab");
    EXPECT_EQ(groups[0].Tokens[1].Questions, 1);
    EXPECT_STREQ(groups[0].Tokens[1].Literal.Ptr(), L"c");
    EXPECT_EQ(groups[0].MinLength, 4);
    EXPECT_EQ(groups[1].MinLength, 3);  // "??" carried to the literal "x"
    EXPECT_EQ(groups[2].MinLength, 0);

    FileNamePattern::CPattern copy(pattern);
    // Starts with another mask, so groups left over after the assignment would spoil the matches
    // below.
    FileNamePattern::CPattern assigned(L"zzz");
    assigned = copy;
    EXPECT_TRUE(assigned.Match(L"ABxc--x"));
    EXPECT_FALSE(assigned.Match(L"ABxc-x"));
}

}  // namespace
