// The one-to-one map kept in both directions.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "PObj/Strings.h"
#include "Toolset/Extensions/DualMap.h"

namespace DualMapTests {

typedef PObjExt::CDualMap<int, int> CIntDualMap;

// Every pair of the forward map has its mirror in the reverse map and the other way round.
void ExpectInStep(const CIntDualMap& map, const std::vector<std::pair<int, int>>& pairs)
{
    ASSERT_EQ(map.GetCount(), static_cast<int>(pairs.size()));
    ASSERT_EQ(map.Reverse().Size(), static_cast<int>(pairs.size()));
    for (const auto& [first, second] : pairs) {
        int found = -1;
        EXPECT_TRUE(map.Lookup(first, found)) << first;
        EXPECT_EQ(found, second) << first;
        found = -1;
        EXPECT_TRUE(map.ReverseLookup(second, found)) << second;
        EXPECT_EQ(found, first) << second;
    }
}

TEST(DualMap, SettingAPairReplacesEveryPairThatSharesEitherSide)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> sets;
        std::vector<std::pair<int, int>> expected;
    };
    const Case cases[] = {
        {"separate pairs", {{1, 10}, {2, 20}, {3, 30}}, {{1, 10}, {2, 20}, {3, 30}}},
        {"same pair twice", {{1, 10}, {1, 10}}, {{1, 10}}},
        {"first gets a new second", {{1, 10}, {1, 11}}, {{1, 11}}},
        {"second taken by a new first", {{1, 10}, {2, 10}}, {{2, 10}}},
        {"both sides taken by two pairs", {{1, 10}, {2, 20}, {1, 20}}, {{1, 20}}},
        {"swap", {{1, 10}, {2, 20}, {1, 20}, {2, 10}}, {{1, 20}, {2, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CIntDualMap map(31);
        for (const auto& [first, second] : c.sets)
            map.Set(first, second);
        ExpectInStep(map, c.expected);
    }
}

TEST(DualMap, DeletingRemovesBothDirections)
{
    CIntDualMap map(31);
    map.Set(1, 10);
    map.Set(2, 20);
    map.Set(3, 30);
    EXPECT_TRUE(map.DeleteFirst(1));
    EXPECT_FALSE(map.DeleteFirst(1));
    EXPECT_TRUE(map.DeleteSecond(30));
    EXPECT_FALSE(map.DeleteSecond(10));
    ExpectInStep(map, {{2, 20}});
    EXPECT_FALSE(map.HasFirst(1));
    EXPECT_FALSE(map.HasSecond(30));
    // A deleted value can pair again.
    map.Set(1, 30);
    ExpectInStep(map, {{1, 30}, {2, 20}});
    map.DeleteAll();
    ExpectInStep(map, {});
}

TEST(DualMap, TextsPairAsTheirValues)
{
    PObjExt::CDualMap<PObj::CUnicodeString, PObj::CUnicodeString> names(4);
    names.Set(L"AutoTasks.OpenImages", L"openImages");
    names.Set(L"AutoTasks.Save", L"save");
    names.Set(L"AutoTasks.SaveAs", L"save");  // takes "save" over
    PObj::CUnicodeString found;
    EXPECT_TRUE(names.ReverseLookup(L"save", found));
    EXPECT_EQ(std::wstring(found.Ptr()), L"AutoTasks.SaveAs");
    EXPECT_FALSE(names.Lookup(L"AutoTasks.Save", found));
    EXPECT_TRUE(names.Lookup(L"AutoTasks.OpenImages", found));
    EXPECT_EQ(std::wstring(found.Ptr()), L"openImages");
    EXPECT_EQ(names.GetCount(), 2);
}

}  // namespace DualMapTests
