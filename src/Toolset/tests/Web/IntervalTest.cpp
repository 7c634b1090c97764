// Runs of positions: union, intersection, checks and the archive form.
#include <gtest/gtest.h>

#include <vector>

#include "PObj/MemoryFile.h"
#include "PObjTesting.h"
#include "Toolset/Web/Interval.h"

namespace {

struct IntervalCase {
    CInterval a;
    CInterval b;
    CInterval result;
};

TEST(IntervalTest, UniteInterval)
{
    const IntervalCase cases[] = {
        {{5, 2}, {10, 3}, {5, 8}}, {{10, 3}, {5, 2}, {5, 8}}, {{5, 10}, {6, 2}, {5, 10}},
        {{5, 2}, {9, 0}, {5, 2}},  {{9, 0}, {5, 2}, {5, 2}},  {{-3, 2}, {0, 1}, {-3, 4}},
    };
    for (const IntervalCase& c : cases) {
        CInterval united = c.a;
        united.UniteInterval(c.b);
        EXPECT_EQ(c.result, united) << c.a.GetFirst() << "+" << c.b.GetFirst();
    }
}

TEST(IntervalTest, IntersectInterval)
{
    const IntervalCase cases[] = {
        {{5, 5}, {8, 10}, {8, 2}},  {{8, 10}, {5, 5}, {8, 2}}, {{5, 5}, {10, 2}, {5, 0}},  // touching
        {{10, 2}, {5, 5}, {10, 0}}, {{5, 5}, {5, 2}, {5, 2}},  {{5, 5}, {6, 2}, {6, 2}},
        {{5, 5}, {20, 1}, {5, 0}},
    };
    for (const IntervalCase& c : cases)
        EXPECT_EQ(c.result, c.a.IntersectInterval(c.b)) << c.a.GetFirst() << "*" << c.b.GetFirst();
}

TEST(IntervalTest, NegativeCountsAreInternalErrors)
{
    CInterval interval(3, 4);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { interval.Set(1, -1); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { interval.SetCount(-2); }));
    EXPECT_EQ(CInterval(3, 4), interval);
}

TEST(IntervalTest, ArchiveForm)
{
    PObj::CMemoryFile file;
    {
        PObj::CArchive archive(&file, PObj::CArchive::store);
        CInterval(-2, 258).Serialize(archive);
        archive.Close();
    }
    const std::vector<unsigned char> bytes(file.GetBuffer(), file.GetBuffer() + file.GetLength());
    EXPECT_EQ((std::vector<unsigned char>{0xFE, 0xFF, 0xFF, 0xFF, 0x02, 0x01, 0x00, 0x00}), bytes);

    file.Seek(0, PObj::CBaseFile::begin);
    PObj::CArchive archive(&file, PObj::CArchive::load);
    CInterval loaded;
    loaded.Serialize(archive);
    EXPECT_EQ(CInterval(-2, 258), loaded);
}

}  // namespace
