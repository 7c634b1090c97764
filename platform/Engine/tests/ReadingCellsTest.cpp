// Table cells that hold a single digit, letter or word read exactly: each cell's ink is cut with a
// white margin and read with the segmentation that fits it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <leptonica/allheaders.h>

#include "../src/ReadingCells.h"
#include "PageGenerator.h"
#include "ReadingTesting.h"
#include "TurnedPages.h"

namespace {

using ReadingTesting::CLocked;

// Row by row in the shape CellsOf returns, so the two compare directly. The first two rows hold
// each of the ten digits once.
const std::vector<std::vector<std::string>> ShortCells = {
    {"0", "3", "2", "4", "7"},
    {"1", "5", "6", "8", "9"},
    {"a", "K", "x", "R", "e"},
    {"river", "Paris", "tea", "cold", "Seven"},
};

// The table's cells read on the page, row by row; empty when the page has no table.
std::vector<std::vector<std::string>> CellsOf(IBatchPage* page)
{
    // Each cell is placed by the top left corner of its grid rectangle, so the order in which the
    // cells are listed does not matter. Rows and columns grow on demand: a cell at top 2, left 1
    // in an empty result makes three rows and gives the last one two entries. Positions no cell
    // starts at stay empty strings or missing entries, and only the first table is read.
    std::vector<std::vector<std::string>> read;
    for (IBlock* block : ReadingTesting::BlocksOf(page, Engine::BS_Tables)) {
        ITableCells* cells = PObj::CheckCast<ITableBlock>(block)->Cells();
        for (int i = 0; i < cells->Count(); i++) {
            const PObj::CRect at = cells->Item(i)->GetGridRect();
            if (read.size() <= static_cast<size_t>(at.top))
                read.resize(static_cast<size_t>(at.top) + 1);
            auto& row = read[static_cast<size_t>(at.top)];
            if (row.size() <= static_cast<size_t>(at.left))
                row.resize(static_cast<size_t>(at.left) + 1);
            row[static_cast<size_t>(at.left)] = ReadingTesting::TextOfBlock(page, cells->Item(i)->GetBlock());
        }
        break;
    }
    return read;
}

class ReadingCells : public ReadingTesting::CReadingFixture {};

TEST_F(ReadingCells, OneDigitOneLetterAndOneWordCellsReadExactly)
{
    PageGenerator::CPage generated = PageGenerator::ShortCellsTable(ShortCells, 20);
    PObj::CPtr<IBatchPage> page = AddPage(generated, "cells");
    ASSERT_TRUE(page);
    ASSERT_EQ(static_cast<uint32_t>(Engine::PPR_DocumentSynthesysNeeded), RecognizePage(page));
    CLocked locked(batch, page);
    EXPECT_EQ(ShortCells, CellsOf(page)) << ReadingTesting::PageText(page);
}

TEST(CellContent, TheSegmentationFitsTheInk)
{
    // Each text pairs with the segmentation expected for its ink: one character, one word, several
    // words on a line, or nothing at all.
    struct CCase {
        const char* Text;
        EngineTesseract::TSegmentation Segmentation;
    } cases[] = {
        {"4", EngineTesseract::SG_Char},
        {"K", EngineTesseract::SG_Char},
        {"harbour", EngineTesseract::SG_Word},
        {"north gate", EngineTesseract::SG_Line},
        {"", EngineTesseract::SG_Block},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.Text);
        PageGenerator::CPage generated;
        generated.Width = 700;
        generated.Height = 300;
        PageGenerator::CTable table;
        // The single cell spans 50 to 650 across (50 + 600) and 50 to 170 down (50 + 120). The
        // rectangle searched below lies one pixel inside that, so parts of thick rules can still
        // fall within it.
        table.Left = 50;
        table.Top = 50;
        table.ColumnWidths = {600};
        table.RowHeight = 120;
        table.Cells = {{c.Text}};
        generated.Tables.push_back(table);
        Pix* pix = PageGenerator::Render(generated);
        ASSERT_TRUE(pix);
        // The cell's inside, with its rules at the edges: they are no ink.
        const EngineImpl::CCellContent content = EngineImpl::FindCellContent(pix, 300, PObj::CRect(51, 51, 649, 169));
        pixDestroy(&pix);
        // With no ink there are no bounds to compare, so an empty rectangle is all that is asked
        // of the blank cell.
        if (!*c.Text) {
            EXPECT_TRUE(content.Ink.IsRectEmpty());
            continue;
        }
        EXPECT_FALSE(content.Ink.IsRectEmpty());
        // The search starts at 51 and ends at 649, so ink that took in a rule at either side would
        // break these limits.
        EXPECT_GT(content.Ink.left, 55);
        EXPECT_LT(content.Ink.right, 645);
        EXPECT_EQ(c.Segmentation, content.Segmentation);
    }
}

}  // namespace
