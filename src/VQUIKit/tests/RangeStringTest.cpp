#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "VQUIKit/VQPanels.h"

namespace {
NSRef<NSIndexSet> Set(const std::vector<NSUInteger>& indexes)
{
    NSRef<NSMutableIndexSet> s = NSMutableIndexSet::indexSet();
    for (NSUInteger i : indexes)
        s->addIndex(i);
    return s;
}
std::string Text(const NSIndexSet* s)
{
    return NSIndexSet_VQUIKit::indexesString(s)->UTF8String();
}
std::string Read(const char* text)
{
    return Text(NSIndexSet_VQUIKit::initWithRangeString(NSStr(text)));
}
}  // namespace

TEST(RangeStrings, WritingAndReading)
{
    // Vectors, not initializer lists: a list's array would end with the pair made from it.
    const std::pair<std::vector<NSUInteger>, const char*> written[] = {
        {{}, ""}, {{5}, "5"}, {{5, 6}, "5, 6"}, {{5, 6, 7}, "5-7"}, {{0, 2, 3, 4, 8, 9}, "0, 2-4, 8, 9"},
        {{1, 2, 3, 7, 9, 10}, "1-3, 7, 9, 10"},
    };
    for (const auto& [indexes, text] : written)
        EXPECT_EQ(Text(Set(indexes)), text);
    const std::pair<const char*, const char*> read[] = {
        {"", ""}, {"4", "4"}, {"2-4,8", "2-4, 8"}, {" 2-4, 8", "2-4, 8"}, {"3-3", "3"}, {"4,,6", "4, 6"},
        {"4, ", "0, 4"}, {"-5", "0-5"}, {"5-", "5"}, {"7-3", "3-7"}, {"1-3, 7, 9, 10", "1-3, 7, 9, 10"},
        // Beyond the index range a piece names nothing.
        {"2, 99999999999999999999", "2"}, {"9223372036854775807", ""}, {"1-9223372036854775807", ""},
    };
    for (const auto& [text, expected] : read) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Read(text), expected);
    }
    // The largest range costs one run, written back as it was read.
    NSRef<NSMutableIndexSet> huge = NSIndexSet_VQUIKit::initWithRangeString(NSStr("0-9223372036854775806"));
    EXPECT_EQ(huge->count(), 9223372036854775807ul);
    EXPECT_EQ(huge->rangesOfIndexes().size(), 1u);
    EXPECT_EQ(Text(huge), "0-9223372036854775806");
}

TEST(RangeStrings, AnySetReadsBackFromItsString)
{
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        NSRef<NSMutableIndexSet> s = NSMutableIndexSet::indexSet();
        const int n = static_cast<int>(random() % 12);
        for (int i = 0; i < n; ++i)
            s->addIndexesInRange(NSMakeRange(random() % 40, 1 + random() % 4));
        NSRef<NSIndexSet> back = NSIndexSet_VQUIKit::initWithRangeString(NSIndexSet_VQUIKit::indexesString(s));
        EXPECT_TRUE(back->isEqualToIndexSet(s)) << Text(s);
    }
}

TEST(RangeStrings, RunsAndArrays)
{
    NSRef<NSIndexSet> s = Set({1, 2, 3, 7});
    const std::tuple<NSUInteger, NSUInteger, NSUInteger> cases[] = {{2, 2, 2}, {4, 7, 1}, {8, NSNotFound, 0}, {0, 1, 3}};
    for (const auto& [from, location, length] : cases) {
        const NSRange r = NSIndexSet_VQUIKit::rangeGreaterThanOrEqualToIndex(s, from);
        EXPECT_EQ(r.location, location);
        EXPECT_EQ(r.length, length);
    }
    NSRef<NSArray> a = NSIndexSet_VQUIKit::indexesArray(s);
    ASSERT_EQ(a->count(), 4u);
    EXPECT_EQ(a->objectAtIndex(3)->description()->UTF8String(), std::string("7"));
}
