// The editor's font size steps and the table modifier on engine tables.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Engine.h"
#include "EngineTesting.h"
#include "PelmUI/Editor/Tools/AdjustFontSizeTable.h"
#include "PelmUI/Editor/Tools/TableModifier.h"

namespace {

// Turns sizes in points into twips, 20 to the point, the unit the size functions take and return:
// 12 becomes 240.
std::vector<int> Points(std::initializer_list<int> points)
{
    std::vector<int> twips;
    for (int p : points)
        twips.push_back(p * 20);
    return twips;
}

// Walks the whole scale from each end, then checks single sizes on it, between its steps and
// beyond its ends.
TEST(FontSizeSteps, UpAndDownTheScale)
{
    const std::vector<int> scale = Points({4,  5,  6,  7,  8,  9,  10, 11,  12,  14,  16,  18,  20,  22,  24,  26,  28,  36,  48,
                                           72, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200});
    std::vector<int> up{CAdjustFontSizeTable::MinFontSize};
    // The top of the scale is the size that GetNextSize returns unchanged. The cap of 100 entries
    // ends the loop even if no such size is ever reached.
    while (up.size() < 100 && CAdjustFontSizeTable::GetNextSize(up.back()) != up.back())
        up.push_back(CAdjustFontSizeTable::GetNextSize(up.back()));
    EXPECT_EQ(scale, up);
    std::vector<int> down{CAdjustFontSizeTable::MaxFontSize};
    while (down.size() < 100 && CAdjustFontSizeTable::GetPrevSize(down.back()) != down.back())
        down.push_back(CAdjustFontSizeTable::GetPrevSize(down.back()));
    // The way down must visit the same sizes in reverse, so the scale is read backwards.
    EXPECT_EQ(std::vector<int>(scale.rbegin(), scale.rend()), down);

    struct {
        // Sizes off the scale count too: 13 goes to 14 or 12, and 3 goes up to 4 but stays 3 on
        // the way down. Above 200 nothing grows, while 230 still steps down to 220.
        int size, next, previous;  // points
    } const cases[] = {{13, 14, 12}, {30, 36, 28}, {28, 36, 26}, {72, 80, 48}, {210, 210, 200}, {205, 205, 200},
                       {230, 230, 220}, {4, 5, 4}, {200, 200, 190}, {3, 4, 3}, {12, 14, 11}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.next * 20, CAdjustFontSizeTable::GetNextSize(c.size * 20)) << c.size;
        EXPECT_EQ(c.previous * 20, CAdjustFontSizeTable::GetPrevSize(c.size * 20)) << c.size;
    }
    // Between grid sizes in twips: up to the grid counted from the interval's upper end, down to
    // the one counted from its lower end.
    EXPECT_EQ(280, CAdjustFontSizeTable::GetNextSize(250));
    // 250 twips are 12.5 points, between the steps 12 and 14, hence 280 above and 240 here.
    EXPECT_EQ(240, CAdjustFontSizeTable::GetPrevSize(250));
}

class TableModifierTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        batch = EngineTesting::CreateMemoryBatch();
        page = EngineTesting::AddPage(batch);
        // The lock is held until TearDown, so it spans the layout access below and each test's use
        // of the table.
        batch->GetPages()->LockPage(page);
        IBlock* block = EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Table, PObj::CRect(100, 100, 400, 250));
        EngineTesting::SetTableGrid(block, 3, 3);
        table = PObj::CheckCast<ITableBlock>(block);
    }
    void TearDown() override { batch->GetPages()->UnlockPage(page); }
    PObj::CPtr<IBatch> batch;
    PObj::CPtr<IBatchPage> page;
    // A plain pointer that owns nothing; the block belongs to the layout of the locked page.
    ITableBlock* table = nullptr;
};

TEST_F(TableModifierTest, SplitMergeAndRowsOnAnEngineTable)
{
    // Rectangles count grid cells, with right and bottom exclusive: twoColumns covers columns 0
    // and 1 of row 0.
    const PObj::CRect single(1, 1, 2, 2), twoColumns(0, 0, 2, 1), square(1, 1, 3, 3), halfOfMerged(1, 0, 3, 1);
    EXPECT_FALSE(CTableModifier::CanSplitCell(table, single));
    EXPECT_FALSE(CTableModifier::CanMergeCells(table, single));
    EXPECT_TRUE(CTableModifier::CanMergeCells(table, square));
    EXPECT_FALSE(CTableModifier::CanSplitCell(table, square));
    // Equal left and right make an empty rectangle, which holds nothing to merge.
    EXPECT_FALSE(CTableModifier::CanMergeCells(table, PObj::CRect(2, 2, 2, 3)));

    CTableModifier::MergeCells(table, twoColumns);
    // Two of the nine cells became one, so eight remain.
    EXPECT_EQ(8, table->Cells()->Count());
    EXPECT_TRUE(CTableModifier::CanSplitCell(table, twoColumns));
    EXPECT_FALSE(CTableModifier::CanMergeCells(table, twoColumns));
    // A rectangle that would cut the merged cell.
    EXPECT_FALSE(CTableModifier::CanMergeCells(table, halfOfMerged));
    // Naming just one grid cell of the merged pair is not enough to split it.
    EXPECT_FALSE(CTableModifier::CanSplitCell(table, PObj::CRect(0, 0, 1, 1)));
    CTableModifier::SplitCell(table, twoColumns);
    EXPECT_EQ(9, table->Cells()->Count());
    EXPECT_FALSE(CTableModifier::CanSplitCell(table, twoColumns));

    // Rows are given by their grid lines: the table's own answer, and never one row with itself.
    EXPECT_FALSE(CTableModifier::CanMergeRows(table, 1, 1));
    EXPECT_FALSE(CTableModifier::CanMergeRows(table, 1, 2));
    ASSERT_TRUE(CTableModifier::CanMergeRows(table, 1, 3));
    CTableModifier::MergeRows(table, 1, 3);
    EXPECT_EQ(6, table->Cells()->Count());
}

}  // namespace
