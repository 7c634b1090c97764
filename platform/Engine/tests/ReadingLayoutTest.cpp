// Generated page images read through the processor's operations with the page-image reader: the
// blocks found, their reading order, tables and their grids, and the words read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <leptonica/allheaders.h>

#include "PageGenerator.h"
#include "ReadingTesting.h"

namespace {

using ReadingTesting::BlocksOf;
using ReadingTesting::BoundsOfBlock;
using ReadingTesting::CLocked;
using ReadingTesting::TextOfBlock;

// Two columns of text, a ruled table of three columns and four rows under them, a picture below.
struct CTwoColumnPage {
    PageGenerator::CPage page;
    std::string left, right;
    // The outer vector holds rows and the inner ones columns, so a text is reached as
    // cells[row][column]; the grid check below depends on this.
    std::vector<std::vector<std::string>> cells = {{"Name", "Count", "Price"},
                                                   {"river", "12", "4.50"},
                                                   {"garden", "305", "17.25"},
                                                   {"window", "48", "9.90"}};
    CTwoColumnPage()
    {
        left = PageGenerator::SampleWords(1, 30);
        right = PageGenerator::SampleWords(2, 30);
        page.Width = 1240;
        page.Height = 1754;
        // One text object serves both columns: only its left edge and words change, so the columns
        // share top, width and size. They span 70 to 570 and 680 to 1180.
        PageGenerator::CText column;
        column.Top = 90;
        column.Width = 500;
        column.Points = 11;
        column.Left = 70;
        column.Text = left;
        page.Texts.push_back(column);
        column.Left = 680;
        column.Text = right;
        page.Texts.push_back(column);
        PageGenerator::CTable table;
        table.Left = 120;
        table.Top = 930;
        // The widths add up to 980 and four rows of 90 make 360, so the table covers 120 to 1100
        // across and 930 to 1290 down. The edges and rules expected in the test come from these
        // numbers.
        table.ColumnWidths = {340, 320, 320};
        table.RowHeight = 90;
        table.Cells = cells;
        page.Tables.push_back(table);
        // Left, top, width and height: the picture reaches 920 across and 1680 down, and starts 90
        // pixels below the table.
        page.Pictures.push_back(PageGenerator::CPicture{320, 1380, 600, 300});
    }
};

class ReadingLayout : public ReadingTesting::CReadingFixture {};

TEST_F(ReadingLayout, TwoColumnsTableAndPictureAreFoundInReadingOrderAndRead)
{
    CTwoColumnPage generated;
    PObj::CPtr<IBatchPage> page = AddPage(generated.page, "columns");
    ASSERT_TRUE(page);
    ASSERT_EQ(static_cast<uint32_t>(Engine::PPR_DocumentSynthesysNeeded), RecognizePage(page));
    // Held to the end of the test, because the blocks are used through plain pointers into the
    // page's layout.
    CLocked locked(batch, page);
    EXPECT_TRUE(page->IsRecognized());
    EXPECT_TRUE(page->GetErrorText().IsEmpty()) << EngineTesting::Utf8Of(page->GetErrorText());

    // Text of each column, in reading order; the left column comes first.
    std::string leftText, rightText;
    // The index counts every shown block, tables and pictures too, so it is a position in the
    // reading order. The value -1 means that no block of that column has been met.
    int firstRight = -1, lastLeft = -1, index = 0;
    std::vector<IBlock*> tables, pictures;
    for (IBlock* block : BlocksOf(page, Engine::BS_Shown)) {
        const PObj::CRect bounds = BoundsOfBlock(block);
        if (block->GetType() == Engine::BT_Table)
            tables.push_back(block);
        if (block->GetType() == Engine::BT_Picture)
            pictures.push_back(block);
        // Text counts as column text only if it ends above the table's top edge at 930.
        if (block->GetType() == Engine::BT_Text && bounds.bottom < 930) {
            // The middle of the block is compared with half the page width: a full-width left
            // block has its middle at 320, a right one at 930.
            const bool isLeft = (bounds.left + bounds.right) / 2 < 620;
            (isLeft ? leftText : rightText) += TextOfBlock(page, block) + " ";
            // Keeping the last left and the first right position catches mixed columns. Left,
            // right, left gives lastLeft 2 and firstRight 1, which fails; left, left, right gives
            // 1 and 2, which passes. A missing right column leaves -1 and fails as well.
            if (isLeft)
                lastLeft = index;
            else if (firstRight < 0)
                firstRight = index;
        }
        index++;
    }
    EXPECT_GE(lastLeft, 0);
    EXPECT_GT(firstRight, lastLeft);
    EXPECT_GE(PageGenerator::WordAccuracy(PageGenerator::WordsOf(generated.left), PageGenerator::WordsOf(leftText)), 0.95)
        << leftText;
    EXPECT_GE(PageGenerator::WordAccuracy(PageGenerator::WordsOf(generated.right), PageGenerator::WordsOf(rightText)), 0.95)
        << rightText;

    // The table: its grid from the rules, its cells' texts.
    ASSERT_EQ(1u, tables.size());
    const PObj::CRect table = BoundsOfBlock(tables[0]);
    EXPECT_NEAR(120, table.left, 8);
    EXPECT_NEAR(930, table.top, 8);
    EXPECT_NEAR(120 + 980, table.right, 8);
    EXPECT_NEAR(930 + 360, table.bottom, 8);
    auto* grid = PObj::CheckCast<ITableBlock>(tables[0]);
    // The outer edges count as separators, so three columns have four and four rows have five.
    ASSERT_EQ(4, grid->VSeparators()->Count());
    ASSERT_EQ(5, grid->HSeparators()->Count());
    // Item 0 is the outer edge, so the first inner rule lies at 120 + 340 = 460, the next at 460 +
    // 320 = 780, and the first one across at 930 + 90 = 1020.
    EXPECT_NEAR(460, grid->VSeparators()->Item(1)->GetPosition(), 6);
    EXPECT_NEAR(780, grid->VSeparators()->Item(2)->GetPosition(), 6);
    EXPECT_NEAR(1020, grid->HSeparators()->Item(1)->GetPosition(), 6);
    EXPECT_EQ(1, grid->VSeparators()->Item(1)->GetSegmentKind(0));
    ITableCells* cells = grid->Cells();
    // Three columns by four rows, so no cells may be merged or lost.
    ASSERT_EQ(12, cells->Count());
    int exact = 0;
    for (int i = 0; i < cells->Count(); i++) {
        // The rectangle is in grid steps and not pixels: top is the row and left the column. The
        // cell at left 1, top 2 must read "305". Looking the text up this way makes the check
        // independent of the order of the cells.
        const PObj::CRect at = cells->Item(i)->GetGridRect();
        const std::string expected = generated.cells[static_cast<size_t>(at.top)][static_cast<size_t>(at.left)];
        const std::string read = TextOfBlock(page, cells->Item(i)->GetBlock());
        exact += read == expected;
        EXPECT_EQ(expected, read) << at.left << "," << at.top;
    }
    EXPECT_GE(exact, 11);

    // The picture, where it was drawn; no text block inside it.
    ASSERT_EQ(1u, pictures.size());
    const PObj::CRect picture = BoundsOfBlock(pictures[0]);
    EXPECT_NEAR(320, picture.left, 15);
    EXPECT_NEAR(1380, picture.top, 15);
    EXPECT_NEAR(920, picture.right, 15);
    EXPECT_NEAR(1680, picture.bottom, 15);
    // Only a text block lying wholly within the picture's drawn bounds fails; one that merely
    // overlaps an edge is let through.
    for (IBlock* block : BlocksOf(page, Engine::BS_Text | Engine::BS_Descend)) {
        const PObj::CRect bounds = BoundsOfBlock(block);
        EXPECT_FALSE(bounds.top >= 1380 && bounds.bottom <= 1680 && bounds.left >= 320 && bounds.right <= 920);
    }
}

// Clean pages in each face and size: at least 95 % of the words are read exactly.
TEST_F(ReadingLayout, CleanPagesAreReadWordForWordInEveryFace)
{
    struct CCase {
        const char* font;
        double points;
    } cases[] = {{"DejaVu Sans", 10}, {"DejaVu Serif", 12}, {"DejaVu Sans Mono", 14}};
    // The texts, the pages and the cases are filled in step and later matched by index.
    std::vector<std::string> expected;
    CBatchPagesArray pages;
    // Raised for each case, so the faces are tested on differently seeded texts.
    unsigned seed = 10;
    for (const CCase& c : cases) {
        PageGenerator::CPage generated;
        generated.Width = 1240;
        generated.Height = 1000;
        PageGenerator::CText text;
        text.Left = 80;
        text.Top = 80;
        text.Width = 1080;
        text.Font = c.font;
        text.Points = c.points;
        text.Text = PageGenerator::SampleWords(seed++, 40);
        generated.Texts.push_back(text);
        expected.push_back(text.Text);
        pages.Add(AddPage(generated, std::string("face") + std::to_string(pages.Size())));
    }
    // All pages go through one run, so a single page that fails changes the result for the whole
    // set.
    ASSERT_EQ(static_cast<uint32_t>(Engine::PPR_DocumentSynthesysNeeded), Recognize(pages));
    for (int i = 0; i < pages.Size(); i++) {
        CLocked locked(batch, pages[i]);
        const std::string read = ReadingTesting::PageText(pages[i]);
        EXPECT_GE(PageGenerator::WordAccuracy(PageGenerator::WordsOf(expected[static_cast<size_t>(i)]),
                                              PageGenerator::WordsOf(read)),
                  0.95)
            << cases[i].font << " " << cases[i].points << ": " << read;
        // Both counts are filled in by the call. The floor of 200 symbols keeps a nearly empty
        // page from passing, and the limit uses whole-number division: with 255 symbols it is 25,
        // so at most 24 may be uncertain.
        int total = 0, uncertain = 0;
        pages[i]->GetSymbolCounts(total, uncertain);
        EXPECT_GT(total, 200);
        EXPECT_LT(uncertain, total / 10);
    }
}

class ReadingBarcodes : public ReadingTesting::CReadingFixture {};

// Barcodes are blocks of their own, with the decoded text and kind, when the options seek them;
// the text beside them is read as before.
TEST_F(ReadingBarcodes, SymbolsAreFoundWithTheirTextsAndKindsWhenSought)
{
    // The generator gets these twelve digits, but the reader must return thirteen. By the EAN-13
    // rule the digits are weighted 1 and 3 in turn: 20 + 3 * 23 = 89, so the check digit is 1.
    const std::string digits = "400638133393";
    const std::string ean = digits + PageGenerator::Ean13CheckDigit(digits);
    const std::string payload = "https://example.org/pelmark?id=42";
    PageGenerator::CPage generated;
    generated.Width = 1240;
    generated.Height = 900;
    PageGenerator::CText text;
    text.Left = 70;
    text.Top = 60;
    text.Width = 1100;
    text.Text = PageGenerator::SampleWords(90, 20);
    generated.Texts.push_back(text);
    generated.Barcodes.push_back(PageGenerator::CBarcode{PageGenerator::BK_Ean13, digits, 120, 400, 4});
    generated.Barcodes.push_back(PageGenerator::CBarcode{PageGenerator::BK_QrCode, payload, 800, 380, 8});
    struct CCase {
        bool seek;
        size_t barcodes;
    } cases[] = {{true, 2}, {false, 0}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.seek);
        // Set in both cases before the page is added and read, so neither depends on the option's
        // default or on the case before it.
        batch->GetOptions()->OCROptions()->SetAttribute(Engine::OOA_SeekBarcodes, c.seek);
        PObj::CPtr<IBatchPage> page = AddPage(generated, c.seek ? "sought" : "not sought");
        ASSERT_EQ(static_cast<uint32_t>(Engine::PPR_DocumentSynthesysNeeded), RecognizePage(page));
        CLocked locked(batch, page);
        std::vector<IBlock*> barcodes;
        std::string read;
        // Takes in all kinds of block, so that a barcode found against the option would be noticed
        // too.
        for (IBlock* block : BlocksOf(page, Engine::BS_All)) {
            if (block->GetType() == Engine::BT_Barcode)
                barcodes.push_back(block);
            if (block->GetType() == Engine::BT_Text)
                read += TextOfBlock(page, block) + " ";
        }
        EXPECT_GE(PageGenerator::WordAccuracy(PageGenerator::WordsOf(text.Text), PageGenerator::WordsOf(read)), 0.95) << read;
        ASSERT_EQ(c.barcodes, barcodes.size());
        // With seeking off, the text and the absence of barcode blocks are all there is to check.
        if (!c.seek)
            continue;
        struct CExpected {
            std::string text;
            int kind;
        } expected[] = {{payload, Engine::SBT_QRCode}, {ean, Engine::SBT_EAN13}};
        std::vector<std::pair<std::string, int>> found;
        for (IBlock* block : barcodes) {
            // The decoded text and the kind live in different places: the text in the page's text
            // storage, reached through the block's id, and the kind on the block itself.
            DocumentProcessing::CBlockId id;
            id.CreateFromString(block->GetId());
            PObj::CPtr<IPageElement> element = page->GetTextStorage()->GetPageElementByBlock(id);
            ASSERT_TRUE(element);
            EXPECT_EQ(IPageElement::PEK_Barcode, element->GetKind());
            found.push_back({EngineTesting::Utf8Of(PObj::CheckCast<ITextBarcode>(element.Ptr())->GetText()),
                             PObj::CheckCast<IBarcodeBlock>(block)->GetBarcodeType()});
        }
        // Each symbol is sought among all those found, as the order of the barcode blocks is not
        // part of the test. Text and kind must match on the same block.
        for (const CExpected& e : expected) {
            bool seen = false;
            for (const auto& [value, kind] : found)
                seen = seen || (value == e.text && kind == e.kind);
            EXPECT_TRUE(seen) << e.text;
        }
    }
}


// A page whose left column holds two blocks far apart and whose right column holds one, under a
// line of text across the page.
PageGenerator::CPage ColumnsPage()
{
    // The texts are added in the order they should be read, and the tests rely on it: one joins
    // them in this order, the other takes index 3 as the right column.
    PageGenerator::CPage page;
    page.Width = 1240;
    page.Height = 1400;
    PageGenerator::CText text;
    text.Left = 70;
    text.Top = 70;
    text.Width = 1100;
    text.Points = 14;
    text.Text = PageGenerator::SampleWords(100, 8);
    page.Texts.push_back(text);
    text.Points = 11;
    text.Width = 500;
    text.Top = 320;
    text.Text = PageGenerator::SampleWords(101, 16);
    page.Texts.push_back(text);
    // The large gap below the block that starts at 320 is what makes the left column two blocks.
    text.Top = 900;
    text.Text = PageGenerator::SampleWords(102, 16);
    page.Texts.push_back(text);
    // Back to the top of the first left block; width and size stay as set for the left column, so
    // this one spans 680 to 1180.
    text.Left = 680;
    text.Top = 320;
    text.Text = PageGenerator::SampleWords(103, 35);
    page.Texts.push_back(text);
    return page;
}

class ReadingOrder : public ReadingTesting::CReadingFixture {
protected:
    // Runs layout analysis alone on one page, without reading it, and returns the operation's
    // result flags.
    uint32_t AnalyseLayout(IBatchPage* page)
    {
        PObj::CPtr<ReadingTesting::CCallbacks> callbacks{new ReadingTesting::CCallbacks};
        CBatchPagesArray pages;
        pages.Add(PObj::CPtr<IBatchPage>(page));
        return Run(batch->GetProcessor()->CreateLayoutAnalysisOperation(), pages, *callbacks);
    }
};

TEST_F(ReadingOrder, AColumnOfSeveralBlocksIsAContainerReadBeforeTheNextColumn)
{
    PageGenerator::CPage generated = ColumnsPage();
    PObj::CPtr<IBatchPage> page = AddPage(generated, "order");
    ASSERT_EQ(static_cast<uint32_t>(Engine::PPR_DocumentSynthesysNeeded), RecognizePage(page));
    CLocked locked(batch, page);
    IBlocks* root = PObj::CheckCast<IContainerBlock>(page->GetLayout()->GetBlock())->GetBlocks();
    // The line across, the left column and the right column. Only the left one is wrapped in a
    // container, since the right is a single block and stands directly in the root.
    ASSERT_EQ(3, root->Count());
    EXPECT_EQ(Engine::BT_Text, root->Item(0)->GetType());
    ASSERT_EQ(Engine::BT_Container, root->Item(1)->GetType());
    EXPECT_EQ(Engine::BT_Text, root->Item(2)->GetType());
    IBlocks* column = PObj::CheckCast<IContainerBlock>(root->Item(1))->GetBlocks();
    ASSERT_EQ(2, column->Count());
    // Reading order: the line across, the left column top to bottom, the right column.
    std::string read;
    // The selection has to reach the texts inside the container as well, or the left column would
    // be missing from the comparison.
    for (IBlock* block : BlocksOf(page, Engine::BS_AllTextBlocks))
        read += TextOfBlock(page, block) + " ";
    std::string expected;
    for (size_t i = 0; i < generated.Texts.size(); i++)
        expected += generated.Texts[i].Text + " ";
    EXPECT_GE(PageGenerator::WordAccuracy(PageGenerator::WordsOf(expected), PageGenerator::WordsOf(read)), 0.95) << read;
}

TEST_F(ReadingOrder, LayoutAnalysisFindsBlocksInsideTheAnalysisAreasAndKeepsThem)
{
    PageGenerator::CPage generated = ColumnsPage();
    PObj::CPtr<IBatchPage> page = AddPage(generated, "areas");
    {
        // Released before the analysis starts; the area must be in the layout by then, as it
        // limits where blocks are sought.
        CLocked locked(batch, page);
        PObj::CPtr<IShellLayoutSupport> support = PObj::CreateObject<IShellLayoutSupport>(L"ShellLayoutSupport");
        PObj::CPtr<IBlock> area = support->CreateBlock(Engine::BT_AnalysisArea);
        CRegionRects rects;
        // Wide enough for the right column, which starts at 680,320, while the left column ends at
        // 570 and the line across starts at 70, above the area.
        rects.Add(PObj::CRect(640, 280, 1220, 1380));  // the right column
        area->SetRegion(rects);
        PObj::CheckCast<IContainerBlock>(page->GetLayout()->GetBlock())->GetBlocks()->Insert(area, 0);
    }
    // Analysis alone must end with no flag at all, whereas the recognition that follows asks for
    // synthesis.
    ASSERT_EQ(0u, AnalyseLayout(page));
    ASSERT_EQ(static_cast<uint32_t>(Engine::PPR_DocumentSynthesysNeeded), RecognizePage(page));
    CLocked locked(batch, page);
    // Counted after both operations: 1 means that the user's area was neither dropped nor doubled.
    int areas = 0;
    std::string read;
    for (IBlock* block : BlocksOf(page, Engine::BS_All)) {
        if (block->GetType() == Engine::BT_AnalysisArea) {
            areas++;
            continue;
        }
        const PObj::CRect bounds = BoundsOfBlock(block);
        // The left and top edges are enough to expose a stray block: one from the left column
        // would start near 70 across, and the line at the top near 70 down.
        EXPECT_GE(bounds.left, 640);
        EXPECT_GE(bounds.top, 280);
        if (block->GetType() == Engine::BT_Text)
            read += TextOfBlock(page, block) + " ";
    }
    EXPECT_EQ(1, areas);
    // Only the right column's words are expected; words from elsewhere on the page do not belong
    // in the result.
    EXPECT_GE(PageGenerator::WordAccuracy(PageGenerator::WordsOf(generated.Texts[3].Text), PageGenerator::WordsOf(read)), 0.95)
        << read;
}

}  // namespace
