// Tables the user places over a page image: their grid from the rules, projection gaps where rules
// are missing (segments of kind 2, ruled ones 1), rules alone under the option that asks for it, and their
// cells read as blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PageGenerator.h"
#include "ReadingTesting.h"

namespace {

using ReadingTesting::CLocked;
using ReadingTesting::TextOfBlock;

class ReadingTables : public ReadingTesting::CReadingFixture {
protected:
    // A table block over the rectangle, as the user draws one.
    PObj::CUnicodeString PlaceTable(IBatchPage* page, const PObj::CRect& rect)
    {
        CLocked locked(batch, page);
        PObj::CPtr<IShellLayoutSupport> support = PObj::CreateObject<IShellLayoutSupport>(L"ShellLayoutSupport");
        PObj::CPtr<IBlock> block = support->CreateBlock(Engine::BT_Table);
        CRegionRects rects;
        rects.Add(rect);
        block->SetRegion(rects);
        IBlocks* root = PObj::CheckCast<IContainerBlock>(page->GetLayout()->GetBlock())->GetBlocks();
        root->Insert(block, root->Count());
        return block->GetId();
    }
    uint32_t RunOn(IBatchPage* page, PObj::CPtr<IBatchOperation> operation)
    {
        PObj::CPtr<ReadingTesting::CCallbacks> callbacks{new ReadingTesting::CCallbacks};
        CBatchPagesArray pages;
        pages.Add(PObj::CPtr<IBatchPage>(page));
        return Run(operation, pages, *callbacks);
    }
};

TEST_F(ReadingTables, GridsComeFromRulesAndFromGapsWhereRulesAreMissing)
{
    const std::vector<std::vector<std::string>> cells = {
        {"Name", "Count", "Price"}, {"river", "12", "4.50"}, {"garden", "305", "17.25"}, {"window", "48", "9.90"}};
    struct CCase {
        const char* name;
        bool verticalRules;
        uint32_t ocrBits;
        int columns;       // vertical separators, outer edges included
        int innerKind;     // segment kind of the inner vertical separators
    } cases[] = {
        {"ruled", true, 0, 4, 1},
        {"rows ruled only", false, 0, 4, 2},
        {"rows ruled only, rules alone", false, Engine::OOA_SplitTablesBySeparators, 2, -1},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        PageGenerator::CPage generated;
        generated.Width = 1240;
        generated.Height = 600;
        PageGenerator::CTable table;
        table.Left = 120;
        table.Top = 100;
        table.ColumnWidths = {340, 320, 320};
        table.Cells = cells;
        table.VerticalRules = c.verticalRules;
        generated.Tables.push_back(table);
        PObj::CPtr<IBatchPage> page = AddPage(generated, std::string("table") + std::to_string(&c - cases));
        batch->GetOptions()->OCROptions()->ChangeAttributes(Engine::OOA_SplitTablesBySeparators, c.ocrBits);
        const PObj::CUnicodeString id = PlaceTable(page, PObj::CRect(100, 80, 1120, 480));
        ASSERT_EQ(0u, RunOn(page, batch->GetProcessor()->CreateTableAnalysisOperation(id)));
        PObj::CArray<PObj::CUnicodeString> ids;
        ids.Add(id);
        EXPECT_EQ(0u, RunOn(page, batch->GetProcessor()->CreateBlocksRecognitionOperation(ids)) & ~Engine::PPR_DocumentSynthesysNeeded);

        CLocked locked(batch, page);
        IBlock* block = nullptr;
        for (IBlock* found : ReadingTesting::BlocksOf(page, Engine::BS_Tables))
            block = found;
        ASSERT_TRUE(block);
        auto* grid = PObj::CheckCast<ITableBlock>(block);
        ASSERT_EQ(c.columns, grid->VSeparators()->Count());
        ASSERT_EQ(5, grid->HSeparators()->Count());  // the five rules: the table snaps to them
        for (int i = 1; i + 1 < grid->VSeparators()->Count(); i++)
            for (int k = 0; k + 1 < grid->HSeparators()->Count(); k++)
                EXPECT_EQ(c.innerKind, grid->VSeparators()->Item(i)->GetSegmentKind(k)) << i << " " << k;
        for (int k = 0; k + 1 < grid->VSeparators()->Count(); k++)
            EXPECT_EQ(1, grid->HSeparators()->Item(2)->GetSegmentKind(k));
        const PObj::CRect bounds = ReadingTesting::BoundsOfBlock(block);
        EXPECT_NEAR(100, bounds.top, 5);
        EXPECT_NEAR(460, bounds.bottom, 5);
        if (c.columns != 4)
            continue;
        // On the rule, or in the gap between the first column's words and the second's.
        const int first = grid->VSeparators()->Item(1)->GetPosition();
        if (c.verticalRules)
            EXPECT_NEAR(460, first, 6);
        else
            EXPECT_TRUE(first > 320 && first < 480) << first;
        ITableCells* tableCells = grid->Cells();
        int exact = 0;
        for (int i = 0; i < tableCells->Count(); i++) {
            const PObj::CRect at = tableCells->Item(i)->GetGridRect();
            exact += TextOfBlock(page, tableCells->Item(i)->GetBlock()) ==
                     cells[static_cast<size_t>(at.top)][static_cast<size_t>(at.left)];
        }
        EXPECT_GE(exact, 11);
        // Read through its cells, the table is a read block: the editor shows and edits its cells.
        EXPECT_TRUE(PObj::CheckCast<IBinaryAttributes>(block)->HasAttribute(IBlock::F_Recognized));
    }
}

// A page read whole: the tables found on it are read blocks, as its text blocks are.
TEST_F(ReadingTables, TablesFoundOnAReadPageAreReadBlocks)
{
    PageGenerator::CPage generated = PageGenerator::TwoColumnPage(7, 30, true);
    PObj::CPtr<IBatchPage> page = AddPage(generated, "page with a table");
    ASSERT_EQ(0u, RunOn(page, batch->GetProcessor()->CreateRecognitionOperation(0)) & ~Engine::PPR_DocumentSynthesysNeeded);
    CLocked locked(batch, page);
    const std::vector<IBlock*> tables = ReadingTesting::BlocksOf(page, Engine::BS_Tables);
    ASSERT_FALSE(tables.empty()) << "no table found";
    for (IBlock* table : tables)
        EXPECT_TRUE(PObj::CheckCast<IBinaryAttributes>(table)->HasAttribute(IBlock::F_Recognized));
    int texts = 0;
    for (IBlock* text : ReadingTesting::BlocksOf(page, Engine::BS_AllTextBlocks))
        texts += text->GetType() == Engine::BT_Text && PObj::CheckCast<IBinaryAttributes>(text)->HasAttribute(IBlock::F_Recognized);
    EXPECT_GT(texts, 0);
}

}  // namespace
