// The renderer's page trees: exact and flowing layouts of a page structure (running title, two
// columns, incut, background picture, captions, footnote), exact pages with a ruled table and black
// separators, turned texts, the input's changes in renderer indices, and input it must survive.
#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EngineTesting.h"
#include "Prose.h"
#include "RenderedTreeDump.h"
#include "RendererTestLayout.h"
#include "TextRendering/Renderer.h"
#include "PObjTesting.h"

namespace RenderedPageTesting {

using namespace TextRendering;

// Widens byte by byte and decodes nothing, so it suits plain ASCII prose. The loop reads unsigned
// char because a plain char may be signed, and a byte such as 0xE9 would then widen to a negative
// value instead of 0x00E9.
std::wstring Wide(const std::string& text)
{
    std::wstring out;
    for (unsigned char c : text)
        out += static_cast<wchar_t>(c);
    return out;
}

// Takes only the first paragraph of the passage, so each call gives the text for one paragraph of
// a block.
std::wstring Passage(size_t index)
{
    return Wide(PageGenerator::ParagraphsOf(PageGenerator::ProsePassage(index)).at(0));
}

// The first words of a passage (short texts: captions, titles, cells).
std::wstring Words(size_t index, size_t count)
{
    const std::wstring text = Passage(index);
    // Each round looks for the next space from just after the last one. With "one two three" and a
    // count of 2, end becomes 3 and then 7, and the result is "one two". A text with fewer spaces
    // sets end to npos, which stops the loop and makes substr return the whole text; without that
    // test npos + 1 would wrap to 0 and the search would start again.
    size_t end = 0;
    for (size_t k = 0; k < count && end != std::wstring::npos; k++)
        end = text.find(L' ', end + 1);
    return text.substr(0, end);
}

// Records the layout's and a table's notifications.
class CRecorder : public IRenderedLayoutNotification, public IRenderedTableNotification, public IRenderedBlockNotification {
public:
    // Each call becomes one line of the log, the event followed by its indices, so a step's
    // notifications can be compared as plain strings: "renumbered" with 0, 2, 3, 1 gives
    // "renumbered 0 2 3 1".
    void NotifyLayoutBlocksAdded(IRenderedLayout*, const PObj::CArray<int>& indices) override { add("added", indices); }
    // The nodes of the deleted blocks come along too, but only the indices are logged.
    void NotifyLayoutBlocksDeleted(IRenderedLayout*, const PObj::CArray<int>& indices,
                                   const PObj::CArray<PObj::CPtr<IRenderedBlock>>&) override
    {
        add("deleted", indices);
    }
    void NotifyLayoutBlocksRenumbered(IRenderedLayout*, const PObj::CArray<int>& indices) override { add("renumbered", indices); }
    void NotifyBeforeTableStructureChange(IRenderedTable*) override { log.push_back("before table"); }
    void NotifyAfterTableStructureChange(IRenderedTable*) override { log.push_back("after table"); }
    void NotifyBlockRegionChanged(IRenderedBlock*) override { log.push_back("region"); }
    // One log serves all three interfaces, so it also shows the order in which different sources
    // called. Tests clear it before each step they want to look at.
    std::vector<std::string> log;

private:
    void add(const char* what, const PObj::CArray<int>& indices)
    {
        std::string line = what;
        for (int i = 0; i < indices.Size(); i++)
            line += ' ' + std::to_string(indices[i]);
        log.push_back(line);
    }
};

// A 300 dpi page of 1000 x 1400 pixels with an undo stack; blocks are added by the tests.
class RenderedPage : public ::testing::Test {
protected:
    // Builds an empty page and a renderer for it. BadInputStillLaysOut calls this again in the
    // middle of a test, so everything a test depends on has to be set afresh here.
    void SetUp() override
    {
        batch = EngineTesting::CreateMemoryBatch();
        page = EngineTesting::AddPage(batch);
        // The page stays locked for the whole test; TearDown unlocks it as its last step.
        batch->GetPages()->LockPage(page);
        root = page->GetLayout()->GetBlock();
        renderer = PObj::CreateObject<IRenderer>(L"TextRendering.Renderer");
        // At 300 dpi a pixel is 1440 / 300 = 4.8 twips. The twip values expected in the tests come
        // from this: pixel 100 is 480 and pixel 900 is 4320.
        renderer->GetSettings()->SetImageResolution(300);
        renderer->GetSettings()->SetImageSize(PObj::CSize(1000, 1400));
        // The width of 6000 is wider than the image, which is 1000 * 4.8 = 4800 twips, so a
        // flowing table that fills the page can be told from one that keeps its place.
        renderer->GetSettings()->SetRenderingPageSize(PObj::CSize(6000, 0));
    }
    // Undoes SetUp from the outside in: first the rendered tree, then the layout it was made from,
    // then the undo stack, and the page's lock last, so nothing built on the page outlives the
    // lock.
    void TearDown() override
    {
        renderer->DropTree();
        layout = nullptr;
        // Detaching is done for every test, including those that never called Undoable().
        PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(nullptr);
        batch->GetPages()->UnlockPage(page);
    }
    ::IBlock* Text(const PObj::CRect& rect, const std::vector<std::wstring>& paragraphs, int role = 0)
    {
        ::IBlock* block = EngineTesting::AddBlock(root, Engine::BT_Text, rect);
        // The structure test uses role 1 for the running title, 3 for captions and 4 for the
        // footnote; the default of 0 is body text.
        PObj::CheckCast<::ITextBlock>(block)->SetRole(role);
        EngineTesting::AddText(page, block, paragraphs);
        return block;
    }
    ::IBlock* Table(const PObj::CRect& rect)
    {
        ::IBlock* table = EngineTesting::AddBlock(root, Engine::BT_Table, rect);
        EngineTesting::SetTableGrid(table, 3, 3);
        auto* grid = PObj::CheckCast<::ITableBlock>(table);
        // All segments of all separators get kind 1, which the table test reads back through
        // GetHorzSeparatorType.
        for (int s = 0; s < grid->VSeparators()->Count(); s++)
            for (int k = 0; k < 3; k++)
                grid->VSeparators()->Item(s)->SetSegmentKind(k, 1);
        for (int s = 0; s < grid->HSeparators()->Count(); s++)
            for (int k = 0; k < 3; k++)
                grid->HSeparators()->Item(s)->SetSegmentKind(k, 1);
        // The rectangle is in grid cells with its right and bottom edges excluded, so (0, 0, 2, 1)
        // is columns 0 and 1 of row 0. The 9 cells of the grid become 8.
        grid->Cells()->Merge(PObj::CRect(0, 0, 2, 1));  // the first two cells of the top row
        ITableCells* cells = grid->Cells();
        // The cells are filled after the merge, so the count is already 8 and each remaining cell
        // gets exactly one text of two words.
        for (int i = 0; i < cells->Count(); i++)
            EngineTesting::AddText(page, cells->Item(i)->GetBlock(), {Words(10 + static_cast<size_t>(i), 2)});
        return table;
    }
    // Wraps the page's layout as the renderer's input. Tests call it once their first blocks are
    // in place and before they render; until then layout is null.
    void Input() { layout = EngineTesting::CreateRendererTestLayout(page->GetLayout()); }
    // Attaches a new, empty stack. Tests call it after building the page, so the building itself
    // cannot be undone: a test that makes one change can then expect one Undo to leave the stack
    // empty.
    void Undoable()
    {
        stack = PObj::CreateObject<IUndoStack>(L"UndoStack");
        PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(nullptr);
        PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(stack);
    }

    PObj::CPtr<IBatch> batch;
    PObj::CPtr<IBatchPage> page;
    // Null until a test calls Undoable().
    PObj::CPtr<IUndoStack> stack;
    ::IBlock* root = nullptr;
    PObj::CPtr<TextRendering::ILayout> layout;
    PObj::CPtr<IRenderer> renderer;
};

TEST(DirectionTools, TurnTextTermsIntoPageTerms)
{
    const PObj::CRect r(10, 20, 110, 220);
    // One row per direction, with the values the tools must give for the rectangle r and for a
    // fixed point.
    struct CCase {
        int Direction;
        PObj::CRect Built;  // BuildRect at (100, 100) with a 10, b 5, c 30, d 20
        PObj::CPoint TopLeft;
        int Left, Top;
        PObj::CPoint Forward;  // (0, 0) moved forward by 5
    };
    // The first two amounts go back and up from the point in text terms, the last two are the
    // length and height from there. Direction 0: 100 - 10 = 90, 100 - 5 = 95, 90 + 30 = 120, 95 +
    // 20 = 115. In direction 2 the text runs down the page, so the 10 and the 30 act on y (90 to
    // 120), and the 5 and the 20 act on x from the right edge (105 back to 85).
    const CCase cases[] = {
        {0, PObj::CRect(90, 95, 120, 115), PObj::CPoint(10, 20), 10, 20, PObj::CPoint(5, 0)},
        {1, PObj::CRect(80, 85, 110, 105), PObj::CPoint(110, 220), 110, 220, PObj::CPoint(-5, 0)},
        {2, PObj::CRect(85, 90, 105, 120), PObj::CPoint(110, 20), 20, 110, PObj::CPoint(0, 5)},
        {3, PObj::CRect(95, 80, 115, 110), PObj::CPoint(10, 220), 220, 10, PObj::CPoint(0, -5)},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.Direction);
        const CDirectionTools tools(c.Direction);
        EXPECT_EQ(c.Built, tools.BuildRect(PObj::CPoint(100, 100), 10, 5, 30, 20));
        EXPECT_EQ(c.TopLeft, tools.TopLeft(r));
        // Left and Top are single page coordinates, taken from whichever edge of the rectangle
        // plays that part: in direction 2 the text's left is the rectangle's top, 20, and its top
        // is the rectangle's right, 110.
        EXPECT_EQ(c.Left, tools.Left(r));
        EXPECT_EQ(c.Top, tools.Top(r));
        PObj::CPoint p;
        tools.MoveForward(p, 5);
        EXPECT_EQ(c.Forward, p);
        EXPECT_EQ(0, tools.ParallelDifference(7, 7));
        // The corner at the text's bottom-right faces its top-left across the rectangle.
        const PObj::CPoint br = tools.BottomRight(r);
        // In direction 2 the top-left is (110, 20), so the bottom-right is (10 + 110 - 110, 20 +
        // 220 - 20) = (10, 220).
        EXPECT_EQ(PObj::CPoint(r.left + r.right - c.TopLeft.x, r.top + r.bottom - c.TopLeft.y), br);
        PObj::CRect edit = r;
        // On a rectangle that can be changed, Top gives a reference to the edge itself, so the
        // addition writes into edit. In direction 2 it moves the right edge from 110 to 111.
        tools.Top(edit) += 1;
        EXPECT_EQ(c.Top + 1, tools.Top(edit));
    }
    // A text's orientation and a direction are numbered differently, so one must be converted and
    // never used as the other: orientation 3 is upside down, which is direction 1.
    EXPECT_EQ(RTD_UpsideDown, CDirectionTools::TextOrientationToDirection(3));
    EXPECT_EQ(RTD_TopToBottom, CDirectionTools::TextOrientationToDirection(1));
    // Values outside 0 to 3 are an error here and are not brought into range. A text that carries
    // a bad orientation is another matter: BadInputStillLaysOut expects it to be laid out.
    EXPECT_INTERNAL_ERROR(CDirectionTools(4));
    EXPECT_INTERNAL_ERROR(CDirectionTools::TextOrientationToDirection(-1));
}

// A page structure: a running title, a section of two columns with a captioned picture in each,
// an incut, a background picture and a footnote.
TEST_F(RenderedPage, APageStructureMatchesItsGoldenTreesExactAndFlowing)
{
    ::IBlock* header = Text(PObj::CRect(100, 30, 900, 80), {Words(0, 4)}, 1);
    Text(PObj::CRect(100, 100, 480, 600), {Passage(1)});
    Text(PObj::CRect(520, 100, 900, 600), {Passage(2)});
    EngineTesting::AddBlock(root, Engine::BT_Picture, PObj::CRect(100, 700, 480, 950));
    Text(PObj::CRect(100, 960, 480, 1010), {Words(3, 5)}, 3);  // below the picture
    EngineTesting::AddBlock(root, Engine::BT_Picture, PObj::CRect(520, 700, 900, 950));
    Text(PObj::CRect(540, 890, 880, 940), {Words(4, 5)}, 3);  // inside it
    ::IBlock* incut = Text(PObj::CRect(300, 1050, 700, 1150), {Words(5, 12)});
    ::IBlock* background = EngineTesting::AddBlock(root, Engine::BT_Picture, PObj::CRect(0, 0, 1000, 1400));
    background->SetLayer(0);
    Text(PObj::CRect(100, 1300, 900, 1350), {Words(6, 8)}, 4);  // a footnote

    PObj::CPtr<IPageStructure> structure = page->GetPageStructure();
    // Sections and columns pass no block, so their Block keeps its default value. The others refer
    // to their block by its id, not by pointer.
    auto item = [](int kind, const PObj::CRect& rect, ::IBlock* block = nullptr, int columns = 0) {
        CPageStructureItem value;
        value.Kind = kind;
        value.Rect = rect;
        value.Columns = columns;
        if (block)
            value.Block.CreateFromString(block->GetId());
        return value;
    };
    // The list is flat: a section's columns follow it as items of their own. The texts, pictures
    // and captions of the columns have no items, nor has the footnote; the checks below expect the
    // renderer to find them from their places and roles.
    PObj::CArray<CPageStructureItem> items;
    items.Add(item(IPageStructure::PSI_HeaderTitle, PObj::CRect(100, 30, 900, 80), header));
    items.Add(item(IPageStructure::PSI_Section, PObj::CRect(100, 100, 900, 1020), nullptr, 2));
    items.Add(item(IPageStructure::PSI_Column, PObj::CRect(100, 100, 480, 1020)));
    items.Add(item(IPageStructure::PSI_Column, PObj::CRect(520, 100, 900, 1020)));
    items.Add(item(IPageStructure::PSI_Incut, PObj::CRect(300, 1050, 700, 1150), incut));
    items.Add(item(IPageStructure::PSI_BackgroundPicture, PObj::CRect(0, 0, 1000, 1400), background));
    structure->SetItems(items);
    Input();

    struct CCase {
        uint32_t Flags;
        const char* Golden;
    };
    // The same structure is rendered twice with one renderer. Flowing is simply the absence of
    // RF_Exact, so its flags are 0.
    for (const CCase& c : {CCase{IRendererSettings::RF_Exact, "structure-exact"}, CCase{0, "structure-flowing"}}) {
        SCOPED_TRACE(c.Golden);
        renderer->GetSettings()->SetFlags(c.Flags);
        PObj::CPtr<IRenderedPageStructure> rendered = renderer->RenderPageStructure(structure, layout, page->GetTextStorage());
        const std::string dump = EngineTesting::DumpRenderedItem(rendered);
        // The comparison gives an empty string on a match, so a failure prints what it returned
        // along with the name of the golden tree.
        EXPECT_EQ("", EngineTesting::CompareWithGolden(c.Golden, dump));

        // The counts and presence checks that later lines rely on are ASSERTs, so a wrong tree
        // ends the test before a missing item is used.
        ASSERT_TRUE(rendered->HasHeaderRunningTitle());
        EXPECT_FALSE(rendered->HasFooterRunningTitle());
        ASSERT_EQ(1, rendered->GetHeaderRunningTitle()->GetTextsCount());
        EXPECT_TRUE(rendered->GetHeaderRunningTitle()->GetText(0)->GetRenderedText()->IsRunningTitle());
        EXPECT_EQ(1, rendered->GetBackgroundItemsCount());
        EXPECT_EQ(1, rendered->GetIncutsCount());
        PObj::CPtr<IRenderedPageStructureText> text = rendered->GetPageText();
        ASSERT_EQ(1, text->GetSectionsCount());
        ASSERT_EQ(1, text->GetFootnotesCount());
        PObj::CPtr<IRenderedMainText> main = text->GetSection(0)->GetMainText();
        ASSERT_EQ(2, main->GetColumnsCount());
        // Each column: its text, then its picture with the caption (below, inside).
        const int placements[] = {IRenderedCaption::CP_Below, IRenderedCaption::CP_Inside};
        for (int c2 = 0; c2 < 2; c2++) {
            PObj::CPtr<IRenderedPageStream> column = main->GetColumn(c2);
            ASSERT_EQ(2, column->GetElementsCount());
            EXPECT_EQ(IRenderedPageElement::PEK_Text, column->GetElement(0)->GetKind());
            // The picture's element offers its captions through a second interface, which has to
            // be asked for by cast; an element without it gives null.
            auto* captioned = dynamic_cast<IRenderedCaptionedPageElement*>(column->GetElement(1).Ptr());
            ASSERT_TRUE(captioned);
            EXPECT_EQ(IRenderedPageElement::PEK_Picture, captioned->GetKind());
            ASSERT_EQ(1, captioned->GetCaptionsCount());
            EXPECT_EQ(placements[c2], captioned->GetCaption(0)->GetPlacement());
        }
        // Exact: the second column's text at its place; flowing: everything one below the other.
        PObj::CPtr<IRenderedPageElement> second = main->GetColumn(1)->GetElement(0);
        // The second column begins at pixel 520, and 520 * 4.8 = 2496 twips. In the flowing layout
        // there is no fixed place to compare with, only the order from top to bottom.
        if (c.Flags)
            EXPECT_EQ(PObj::CRect(2496, 480, 4320, 2880).left, second->GetRect().left);
        else
            EXPECT_GE(second->GetRect().top, main->GetColumn(0)->GetRect().bottom);

        // A text's place in the tree.
        auto* columnText = dynamic_cast<IRenderedText*>(second.Ptr());
        ASSERT_TRUE(columnText);
        CRenderedPageStructutePosition position;
        // The place given is paragraph 0, character 5 of the text, and the answer is the way to it
        // from the top of the tree: section 0, column 1, the first element of that column,
        // character 5.
        ASSERT_TRUE(rendered->ConvertPosition(dynamic_cast<IRenderedPageElement*>(columnText)->GetPageElementId(), {0, 5}, position));
        EXPECT_EQ(0, position.Section);
        EXPECT_EQ(1, position.MainTextColumn);
        EXPECT_EQ(0, position.StreamElement);
        EXPECT_EQ(5, position.Character);
    }
}

// A ruled 3x3 table with a merged cell and a black separator, exact and flowing; the tree is the
// same at two scales.
TEST_F(RenderedPage, AnExactPageWithATableAndSeparatorsMatchesItsGoldenTrees)
{
    Text(PObj::CRect(100, 100, 480, 500), {Passage(7)});
    // It is 8 pixels wide and 400 high, and it comes as an ordinary picture block. It is reported
    // as a black separator only when RF_Separators is set, which the end of the test checks.
    EngineTesting::AddBlock(root, Engine::BT_Picture, PObj::CRect(495, 100, 503, 500));  // a rule
    Text(PObj::CRect(520, 100, 900, 500), {Passage(8)});
    Table(PObj::CRect(100, 600, 900, 900));
    Input();
    // The list needs pairs of one type, which the cast on the single flag ensures.
    for (const auto& c : {std::make_pair(IRendererSettings::RF_Exact | IRendererSettings::RF_Separators, "exact-table-separators"),
                          std::make_pair(uint32_t(IRendererSettings::RF_Separators), "flowing-table-separators")}) {
        SCOPED_TRACE(c.second);
        renderer->GetSettings()->SetFlags(c.first);
        // The scale has to be set back here, because the first round leaves it at 5/2.
        renderer->GetSettings()->SetScale(PObj::rational(1, 1));
        PObj::CPtr<IRenderedExactPage> exact = renderer->RenderExactPage(layout, page->GetTextStorage(), nullptr);
        const std::string dump = EngineTesting::DumpRenderedItem(exact);
        EXPECT_EQ("", EngineTesting::CompareWithGolden(c.second, dump));
        // The tree is in twips and does not depend on the scale, so the dump at 5/2 must be equal
        // to the one at 1, character for character.
        renderer->GetSettings()->SetScale(PObj::rational(5, 2));
        EXPECT_EQ(dump, EngineTesting::DumpRenderedItem(renderer->RenderExactPage(layout, page->GetTextStorage(), nullptr)));

        PObj::CPtr<IRenderedExactPage> again = renderer->RenderExactPage(layout, page->GetTextStorage(), nullptr);
        ASSERT_EQ(1, again->GetBlackSeparators()->GetChildrenCount());
        auto* rule = dynamic_cast<IRenderedBlackSeparator*>(again->GetBlackSeparators()->GetChild(0).Ptr());
        ASSERT_TRUE(rule);
        EXPECT_EQ(rule->GetStart().x, rule->GetEnd().x);  // vertical
        // Blocks are numbered in the order they were added: text, rule, text, table. The rule
        // keeps its index although it is also listed as a separator, so the table is block 3.
        auto* table = dynamic_cast<IRenderedTable*>(again->GetLayout()->GetBlock(3).Ptr());
        ASSERT_TRUE(table);
        // Three rows have 4 horizontal lines, and the merged pair leaves 8 of the 9 cells.
        EXPECT_EQ(4, table->GetHorzLinesCount());
        EXPECT_EQ(8, table->GetCellsCount());
        // Both grid points of the merged cell lead to it.
        EXPECT_EQ(table->FindCellIndex(PObj::CPoint(0, 0)), table->FindCellIndex(PObj::CPoint(1, 0)));
        // The kind 1 that Table() gave the separators comes through to the rendered table.
        EXPECT_EQ(1, table->GetHorzSeparatorType(1, 2));
        if (c.first & IRendererSettings::RF_Exact) {
            // Pixels (100, 600, 900, 900) times 4.8.
            EXPECT_EQ(PObj::CRect(480, 2880, 4320, 4320), again->GetLayout()->GetBlock(3)->GetRect());
        } else {
            // Flowing: one below the other, the table as wide as the page, its rows as high as their text.
            for (int b = 1; b < again->GetLayout()->GetBlocksCount(); b++)
                EXPECT_GE(again->GetLayout()->GetBlock(b)->GetRect().top, again->GetLayout()->GetBlock(b - 1)->GetRect().bottom);
            EXPECT_EQ(6000, table->GetLineX(3) - table->GetLineX(0));
        }
    }
    // Without RF_Separators the same page has no separators at all.
    renderer->GetSettings()->SetFlags(0);
    PObj::CPtr<IRenderedExactPage> plain = renderer->RenderExactPage(layout, page->GetTextStorage(), nullptr);
    EXPECT_EQ(0, plain->GetBlackSeparators()->GetChildrenCount());
}

// Texts turned by their orientation: lines run along the block's height for 1 and 3 and upside down
// for 3 (direction 1).
TEST_F(RenderedPage, TurnedTextsRunInTheirDirections)
{
    const int orientations[] = {1, 2, 3};
    // Three tall blocks side by side, 250 pixels wide and 300 apart: 100 to 350, 400 to 650 and
    // 700 to 950. They keep clear of each other and stay inside the 1000 pixels of the page.
    for (int k = 0; k < 3; k++) {
        ::IBlock* block = EngineTesting::AddBlock(root, Engine::BT_Text, PObj::CRect(100 + 300 * k, 100, 350 + 300 * k, 900));
        IText* text = EngineTesting::AddText(page, block, {Words(20 + static_cast<size_t>(k), 12)});
        text->SetOrientation(orientations[k]);
    }
    Input();
    renderer->GetSettings()->SetFlags(IRendererSettings::RF_Exact);
    PObj::CPtr<IRenderedExactPage> exact = renderer->RenderExactPage(layout, page->GetTextStorage(), nullptr);
    EXPECT_EQ("", EngineTesting::CompareWithGolden("turned-texts", EngineTesting::DumpRenderedItem(exact)));
    // In the same order as the orientations 1, 2 and 3 above.
    const int directions[] = {RTD_TopToBottom, RTD_BottomToTop, RTD_UpsideDown};
    for (int k = 0; k < 3; k++) {
        SCOPED_TRACE(k);
        PObj::CPtr<IRenderedBlock> block = exact->GetLayout()->GetBlock(k);
        PObj::CPtr<IRenderedText> text = block->GetRenderedText();
        ASSERT_TRUE(text);
        EXPECT_EQ(directions[k], text->GetDirection());
        PObj::CPtr<IRenderedParagraphLine> first = text->GetParagraph(0)->GetLine(0);
        EXPECT_EQ(directions[k], first->GetDirection());
        const PObj::CRect area = block->GetRect(), line = first->GetRect();
        EXPECT_TRUE(area.IncludesRect(line)) << line.left << ' ' << line.top << ' ' << line.right << ' ' << line.bottom;
        // The tools let the checks below be written once in text terms, though the three texts run
        // along different axes.
        const CDirectionTools tools(directions[k]);
        // The first line lies at the text's top edge and the caret walks forward along it.
        EXPECT_EQ(tools.Top(area), tools.Top(line));
        // GetPosition gives a page coordinate, and in two of these directions it falls as the text
        // goes on. ParallelDifference takes care of the sign, so a later character always gives a
        // positive difference.
        EXPECT_GT(tools.ParallelDifference(first->GetPosition(3), first->GetPosition(1)), 0);
        // A rectangle of no size at the origin has its corner at (0, 0), so the point is just the
        // offset: the position goes into x for the upside-down line, which is horizontal, and into
        // y for the two vertical ones. The point taken from position 2 must lead back to index 2.
        EXPECT_EQ(2, first->HitTest(tools.BuildRect(PObj::CPoint(), 0, 0, 0, 0).TopLeft() +
                                    PObj::CSize(directions[k] == RTD_UpsideDown ? first->GetPosition(2) : 0,
                                                directions[k] == RTD_UpsideDown ? 0 : first->GetPosition(2))));
    }
}

// Blocks added, deleted and moved reach the rendered layout in renderer indices; a merge is its
// table's structure change only; a moved region re-lays that block.
TEST_F(RenderedPage, TheInputsChangesReachTheLayoutInRendererIndices)
{
    Text(PObj::CRect(100, 100, 480, 300), {Words(30, 6)});
    ::IBlock* second = Text(PObj::CRect(520, 100, 900, 300), {Words(31, 6)});
    ::IBlock* table = Table(PObj::CRect(100, 400, 900, 700));
    Input();
    // From here on the changes are recorded; the three blocks above are not.
    Undoable();
    renderer->GetSettings()->SetFlags(IRendererSettings::RF_Exact);
    PObj::CPtr<IRenderedExactPage> exact = renderer->RenderExactPage(layout, page->GetTextStorage(), nullptr);
    PObj::CPtr<IRenderedLayout> blocks = exact->GetLayout();
    CRecorder recorder;
    // One recorder listens to three sources: the layout, the table's node and the second text's
    // node.
    PObj::CheckCast<INotifySource<IRenderedLayoutNotification>>(blocks.Ptr())->Advise(&recorder, 0);
    PObj::CPtr<IRenderedBlock> tableNode = blocks->GetBlock(2);
    PObj::CheckCast<INotifySource<IRenderedTableNotification>>(tableNode.Ptr())->Advise(&recorder, 0);
    // The nodes are held so that, after all the steps, it can be checked that the tree still uses
    // these same objects.
    PObj::CPtr<IRenderedBlock> first = blocks->GetBlock(0);
    PObj::CPtr<IRenderedBlock> secondNode = blocks->GetBlock(1);
    PObj::CheckCast<INotifySource<IRenderedBlockNotification>>(secondNode.Ptr())->Advise(&recorder, 0);
    // Held past the merge, to see that a cell of the old structure answers as invalid.
    PObj::CPtr<IRenderedTableCell> oldCell = PObj::CheckCast<IRenderedTable>(tableNode.Ptr())->GetCell(0);

    // A step is a change to the input and the exact log it must leave.
    struct CStep {
        const char* Name;
        std::function<void()> Change;
        std::vector<std::string> Log;
    };
    IBlocks* list = PObj::CheckCast<IContainerBlock>(root)->GetBlocks();
    // The steps build on each other. The blocks begin as text, text, table; the picture is added
    // as 3 and moved to 1. The renumbering gives the new index for each old one: 0 stays, 1 goes
    // to 2, 2 to 3 and 3 to 1. Deleting index 1 removes the picture again, so the table is back at
    // 2 for the checks after the loop. The merge joins the three cells of row 1, and the last step
    // makes the second text 50 pixels taller.
    const CStep steps[] = {
        {"add", [&] { EngineTesting::AddBlock(root, Engine::BT_Picture, PObj::CRect(100, 800, 300, 900)); }, {"added 3"}},
        {"move", [&] { list->Move(3, 1); }, {"renumbered 0 2 3 1"}},
        {"delete", [&] {
             PObj::CArray<int> at;
             at.Add(1);
             list->DeleteAt(at);
         }, {"deleted 1"}},
        {"merge", [&] { PObj::CheckCast<::ITableBlock>(table)->Cells()->Merge(PObj::CRect(0, 1, 3, 2)); }, {"before table", "after table"}},
        {"region", [&] {
             CRegionRects rects;
             rects.Add(PObj::CRect(520, 100, 900, 350));
             second->SetRegion(rects);
         }, {"region"}},
    };
    for (const CStep& step : steps) {
        SCOPED_TRACE(step.Name);
        recorder.log.clear();
        step.Change();
        // A change only marks the renderer as behind; RenderWaiting brings the tree up to date and
        // returns the area that has to be drawn again.
        EXPECT_FALSE(renderer->IsUpToDate());
        const PObj::CRect changed = renderer->RenderWaiting();
        // On an exact page a new order moves nothing.
        EXPECT_EQ(std::string(step.Name) != "move", !changed.IsRectEmpty());
        EXPECT_TRUE(renderer->IsUpToDate());
        EXPECT_EQ(step.Log, recorder.log);
        EXPECT_EQ(layout->Count(), blocks->GetBlocksCount());
        // Whatever the step did, the rendered blocks must match the input one to one and in the
        // same order.
        for (int i = 0; i < layout->Count(); i++)
            EXPECT_EQ(layout->Item(i), blocks->GetBlock(i)->GetBlock());
    }
    // Untouched blocks keep their nodes; the merged table keeps its node, its old cells answer invalid.
    EXPECT_EQ(first.Ptr(), blocks->GetBlock(0).Ptr());
    EXPECT_EQ(tableNode.Ptr(), blocks->GetBlock(2).Ptr());
    EXPECT_FALSE(oldCell->IsValid());
    EXPECT_TRUE(tableNode->IsValid());
    // There were 8 cells, and three of them became one.
    EXPECT_EQ(6, PObj::CheckCast<IRenderedTable>(tableNode.Ptr())->GetCellsCount());
    // The new bottom is 350 * 1440 / 300 = 1680 twips.
    EXPECT_EQ(PObj::CRect(520, 100, 900, 350).bottom * 1440 / 300, secondNode->GetRect().bottom);

    // Undo of the merge through the engine: the table's structure changes back.
    recorder.log.clear();
    // Undo takes the latest change first: this one takes back the region, the next one the merge,
    // and the table has its 8 cells again.
    stack->Undo();
    stack->Undo();
    renderer->RenderWaiting();
    // The log is searched and not compared whole, because undoing the region is part of the same
    // rendering and can add lines of its own.
    EXPECT_NE(recorder.log.end(), std::find(recorder.log.begin(), recorder.log.end(), "after table"));
    EXPECT_EQ(8, PObj::CheckCast<IRenderedTable>(tableNode.Ptr())->GetCellsCount());
    // The recorder is a local object, while the rendered tree lives until TearDown drops it. It
    // must be taken off each of the three sources before the test returns, or they would keep a
    // pointer to it.
    PObj::CheckCast<INotifySource<IRenderedLayoutNotification>>(blocks.Ptr())->Unadvise(&recorder);
    PObj::CheckCast<INotifySource<IRenderedTableNotification>>(tableNode.Ptr())->Unadvise(&recorder);
    PObj::CheckCast<INotifySource<IRenderedBlockNotification>>(secondNode.Ptr())->Unadvise(&recorder);
}

// Input the renderer lays out anyway.
TEST_F(RenderedPage, BadInputStillLaysOut)
{
    struct CCase {
        const char* Name;
        std::function<void()> Make;
    };
    // The lambdas reach root and page through the fixture and do not copy them, so when they run
    // after SetUp they work on the new page.
    const CCase cases[] = {
        {"unpaired surrogate and control", [&] { Text(PObj::CRect(100, 100, 900, 200), {L"a\xDC00" L"b\x0007" L"c"}); }},
        {"word wider than its area", [&] { Text(PObj::CRect(100, 100, 150, 900), {std::wstring(60, L'w')}); }},
        {"orientation outside 0-3", [&] {
             ::IBlock* block = EngineTesting::AddBlock(root, Engine::BT_Text, PObj::CRect(100, 100, 900, 200));
             EngineTesting::AddText(page, block, {Words(40, 4)})->SetOrientation(7);
         }},
        {"object without rectangle", [&] { Text(PObj::CRect(100, 100, 900, 200), {L"see \uFFFC here"}); }},
        {"block without region", [&] {
             ::IBlock* block = Text(PObj::CRect(100, 100, 900, 200), {Words(41, 4)});
             // The region is emptied only after the block has its text, so there is text to lay
             // out and no area to lay it out in.
             block->SetRegion(CRegionRects());
         }},
        {"empty table", [&] { EngineTesting::AddBlock(root, Engine::BT_Table, PObj::CRect(100, 100, 900, 200)); }},
        {"unknown face", [&] {
             IText* text = EngineTesting::AddText(page, EngineTesting::AddBlock(root, Engine::BT_Text, PObj::CRect(100, 100, 900, 200)), {Words(42, 4)});
             PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
             params->GetFontFormatting()->SetFace(L"No Such Face Anywhere", 0, 3);
             // Only the face name is applied, over the whole paragraph; the other character
             // parameters stay as they were.
             text->GetParagraph(0)->ApplyParams(0, text->GetParagraph(0)->GetLength(), params, 0, IFontFormatting::F_FaceName, 1);
         }},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets a page of its own. The first TearDown lets go of the page made before the
        // test body, and the page of the last case is released when the test ends.
        TearDown();
        SetUp();
        c.Make();
        Input();
        for (uint32_t flags : {uint32_t(IRendererSettings::RF_Exact), uint32_t(0)}) {
            renderer->GetSettings()->SetFlags(flags);
            // Declared outside the assertion, because the macro runs its statement in a scope of
            // its own and the result is needed after it.
            PObj::CPtr<IRenderedExactPage> exact;
            ASSERT_NO_THROW(exact = renderer->RenderExactPage(layout, page->GetTextStorage(), nullptr));
            ASSERT_TRUE(exact);
            for (int b = 0; b < exact->GetLayout()->GetBlocksCount(); b++) {
                PObj::CPtr<IRenderedText> text = exact->GetLayout()->GetBlock(b)->GetRenderedText();
                // Tables, pictures and the like have no rendered text, so null is expected here
                // and passed over. Where there is text, each paragraph must have at least one
                // line, however bad its content.
                for (int p = 0; text && p < text->GetParagraphsCount(); p++)
                    EXPECT_GT(text->GetParagraph(p)->GetLinesCount(), 0);
            }
        }
    }
}

}  // namespace RenderedPageTesting

namespace RenderedPageTesting {

// An input that fails on the way: the render throws and the previous tree stays valid.
class CFailingLayout : public TextRendering::ILayout {
public:
    explicit CFailingLayout(TextRendering::ILayout* inner) : inner(inner) {}
    // The true count is passed on, so the renderer goes on to ask for the item that fails.
    int Count() const override { return inner->Count(); }
    TextRendering::IBlock* Item(int index) const override
    {
        // Item 0 is given as usual and item 1 raises the error, so the render is already under way
        // when it fails.
        if (index == 1)
            PObj::GenerateInternalError(0, __FILE__, __LINE__);
        return inner->Item(index);
    }
    void DeleteBlock(int index) override { inner->DeleteBlock(index); }
    // Held by a counted pointer, so the wrapped layout lives as long as the wrapper.
    PObj::CPtr<TextRendering::ILayout> inner;
};

// Renders a good tree, then lets both kinds of render fail on the same renderer. The page has two
// blocks because the failure comes at index 1; with one block nothing would fail.
TEST_F(RenderedPage, ARenderThatThrowsLeavesThePreviousTreeValid)
{
    Text(PObj::CRect(100, 100, 480, 300), {Words(50, 6)});
    Text(PObj::CRect(520, 100, 900, 300), {Words(51, 6)});
    Input();
    renderer->GetSettings()->SetFlags(IRendererSettings::RF_Exact);
    PObj::CPtr<IRenderedExactPage> exact = renderer->RenderExactPage(layout, page->GetTextStorage(), nullptr);
    // The dump is the measure: equal after the failures means nothing in the tree was touched,
    // different after the edit means it still follows the text.
    const std::string before = EngineTesting::DumpRenderedItem(exact);
    PObj::CPtr<TextRendering::ILayout> failing = new CFailingLayout(layout);
    EXPECT_INTERNAL_ERROR(renderer->RenderExactPage(failing, page->GetTextStorage(), nullptr));
    EXPECT_INTERNAL_ERROR(renderer->RenderPageStructure(page->GetPageStructure(), failing, page->GetTextStorage()));
    EXPECT_TRUE(exact->IsValid());
    EXPECT_TRUE(exact->GetLayout()->GetBlock(1)->IsValid());
    // The failed renders must not leave work waiting either.
    EXPECT_TRUE(renderer->IsUpToDate());
    EXPECT_EQ(before, EngineTesting::DumpRenderedItem(exact));
    // And it still follows its input.
    Undoable();
    // The character goes in through the rendered text, and the dump must show it although the test
    // makes no RenderWaiting call in between.
    exact->GetLayout()->GetBlock(0)->GetRenderedText()->InsertChars(0, L"x", nullptr);
    EXPECT_NE(before, EngineTesting::DumpRenderedItem(exact));
}

// The text pass: glyphs only inside their line rectangles, hyperlinks in the hyperlink colour.
TEST_F(RenderedPage, LinesDrawTheirGlyphsInsideTheirRectangles)
{
    ::IBlock* block = Text(PObj::CRect(100, 100, 900, 400), {Passage(52)});
    DocumentProcessing::CBlockId id;
    id.CreateFromString(block->GetId());
    // The link is put on the page's stored text, found by the block's id, before anything is
    // rendered. It covers the first four characters.
    IAbstractTextParagraph* paragraph = page->GetTextStorage()->GetPageElementByBlock(id)->GetAsText()->GetParagraph(0);
    PObj::CPtr<IHyperlink> link = PObj::CreateObject<IHyperlink>(L"Text::Hyperlink");
    link->SetAddress(L"https://example.org/");
    paragraph->SetHyperlink(0, 4, link);
    Input();
    renderer->GetSettings()->SetFlags(IRendererSettings::RF_Exact | IRendererSettings::RF_HyperlinkColor);
    // Blue as 0xRRGGBB, which the pixel count below looks for.
    renderer->GetSettings()->SetHyperlinkColor(0x0000FF);
    PObj::CPtr<IRenderedExactPage> exact = renderer->RenderExactPage(layout, page->GetTextStorage(), nullptr);
    PObj::CPtr<IRenderedParagraph> rendered = exact->GetLayout()->GetBlock(0)->GetRenderedText()->GetParagraph(0);

    // A pixel for every 10 twips.
    const int width = 480, height = 300;
    // The block's area is 4320 by 1920 twips from the origin to its far corner, which is 432 by
    // 192 pixels here, so the surface has room around it for ink that strays. RGB24 keeps each
    // pixel in 32 bits with the top byte unused.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* context = cairo_create(surface);
    // The white is painted before the scale is set, and white is what counts as no ink below.
    cairo_set_source_rgb(context, 1, 1, 1);
    cairo_paint(context);
    // From here on the context's units are twips, the units of the rendered lines.
    cairo_scale(context, 0.1, 0.1);
    for (int l = 0; l < rendered->GetLinesCount(); l++) {
        PObj::CPtr<IRenderedParagraphLine> line = rendered->GetLine(l);
        // The text is drawn in black, so blue can only come from the hyperlink colour.
        line->DrawGlyphs(context, 0, line->GetCount(), 0x000000);
    }
    // Needed before the pixels are read directly, so that all drawing has reached the memory.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    int inked = 0, outside = 0, blue = 0;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const uint32_t pixel = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
            const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
            // Nearly white pixels are passed over, so the faint edges of smoothed glyphs do not
            // count as ink.
            if (r > 200 && g > 200 && b > 200)
                continue;
            inked++;
            // Greys from smoothed black text have equal parts of red and blue, so they do not pass
            // for the link.
            if (b > 150 && r < 100)
                blue++;
            bool inside = false;
            for (int l = 0; l < rendered->GetLinesCount() && !inside; l++) {
                PObj::CRect line = rendered->GetLine(l)->GetRect();
                // The line's twips are brought to pixels by 10, with one pixel allowed on each
                // side for rounding and smoothing.
                inside = x >= line.left / 10 - 1 && x <= line.right / 10 + 1 && y >= line.top / 10 - 1 && y <= line.bottom / 10 + 1;
            }
            if (!inside)
                outside++;
        }
    cairo_destroy(context);
    cairo_surface_destroy(surface);
    // Makes sure text was really drawn; on an empty surface the next check would hold without
    // showing anything.
    EXPECT_GT(inked, 500);
    EXPECT_EQ(0, outside);
    EXPECT_GT(blue, 10);  // the linked word
}

// Zoomed in so far that an em is taller than the font engine can scale, a line draws no glyphs, and
// the context it was drawn on goes on drawing.
TEST_F(RenderedPage, ALineTooTallForTheFontEngineLeavesTheContextDrawing)
{
    Text(PObj::CRect(100, 100, 900, 400), {Passage(12)});
    Input();
    renderer->GetSettings()->SetFlags(IRendererSettings::RF_Exact);
    PObj::CPtr<IRenderedExactPage> exact = renderer->RenderExactPage(layout, page->GetTextStorage(), nullptr);
    // The line is rendered once. Only the scale of the context it is drawn on changes below.
    PObj::CPtr<IRenderedParagraphLine> line = exact->GetLayout()->GetBlock(0)->GetRenderedText()->GetParagraph(0)->GetLine(0);
    const PObj::CRect box = line->GetRect();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 40);
    cairo_t* context = cairo_create(surface);
    // First an ordinary zoom, then an extreme one: at 1000 pixels a twip, an em of 200 twips would
    // be 200,000 pixels tall.
    for (const double pixelsATwip : {2.0, 1000.0}) {
        SCOPED_TRACE(pixelsATwip);
        // Without the save and the restore, the second scale would be multiplied by the first and
        // the square below would be drawn in scaled units.
        cairo_save(context);
        cairo_set_source_rgb(context, 1, 1, 1);
        // Also wipes out the red square of the round before; otherwise the second round could find
        // red that it did not draw.
        cairo_paint(context);
        cairo_scale(context, pixelsATwip, pixelsATwip);
        // Set after the scale, so it is in twips: the line's left edge comes to x 0 and its middle
        // to y 0, which keeps the line on the small surface at both zooms.
        cairo_translate(context, -box.left, -(box.top + box.bottom) / 2.0);
        line->DrawGlyphs(context, 0, line->GetCount(), 0x000000);
        cairo_restore(context);
        // An error stays with a cairo context for good, and a context in error ignores further
        // drawing. So the status is checked, and then the drawing itself.
        EXPECT_EQ(CAIRO_STATUS_SUCCESS, cairo_status(context)) << cairo_status_to_string(cairo_status(context));
        // What comes after the line is still drawn.
        cairo_set_source_rgb(context, 1, 0, 0);
        cairo_rectangle(context, 30, 30, 10, 10);
        cairo_fill(context);
        cairo_surface_flush(surface);
        // The pixel in row 35 and column 35, at 4 bytes a pixel: the middle of the square from 30
        // to 40.
        const uint32_t pixel = *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface) +
                                                                  35 * cairo_image_surface_get_stride(surface) + 35 * 4);
        // The mask drops the unused top byte, whose value is not defined.
        EXPECT_EQ(0xFF0000u, pixel & 0xFFFFFFu);
    }
    cairo_destroy(context);
    cairo_surface_destroy(surface);
}

}  // namespace RenderedPageTesting

namespace RenderedPageTesting {

// Two paragraphs' ranges and a picture go in one undo step.
TEST_F(RenderedPage, TextSupportDeletesRangesAndAPictureInOneStep)
{
    // One block with two paragraphs, so that a range can run across the break between them.
    Text(PObj::CRect(100, 100, 900, 300), {Words(60, 5), Words(61, 5)});
    EngineTesting::AddBlock(root, Engine::BT_Picture, PObj::CRect(100, 400, 500, 700));
    Input();
    Undoable();
    renderer->GetSettings()->SetFlags(IRendererSettings::RF_Exact);
    PObj::CPtr<IRenderedExactPage> exact = renderer->RenderExactPage(layout, page->GetTextStorage(), nullptr);
    const std::string before = EngineTesting::DumpRenderedItem(exact);
    PObj::CPtr<IRenderedText> text = exact->GetLayout()->GetBlock(0)->GetRenderedText();
    PObj::CArray<CTextDeleteRange> ranges;
    // From character 2 of the first paragraph to character 3 of the second. The break lies inside
    // the range, so what is left of both becomes one paragraph, as the count below expects.
    ranges.Add({text, {0, 2}, {1, 3}});
    PObj::CArray<PObj::CPtr<IRenderedPicture>> pictures;
    pictures.Add(PObj::CheckCast<IRenderedPicture>(exact->GetLayout()->GetBlock(1).Ptr()));
    PObj::CreateObject<ITextSupport>(L"TextRendering.TextSupport")->DeleteTextRanges(ranges, pictures);
    renderer->RenderWaiting();
    EXPECT_EQ(1, exact->GetLayout()->GetBlocksCount());
    // The text node taken before the deletion is still used here: the edit changes it and does not
    // replace it.
    EXPECT_EQ(1, text->GetParagraphsCount());
    stack->Undo();
    // The stack was attached after the page was built, so when one Undo empties it, the texts and
    // the picture went in a single step.
    EXPECT_FALSE(stack->CanUndo());
    renderer->RenderWaiting();
    EXPECT_EQ(2, exact->GetLayout()->GetBlocksCount());
    // The undo must restore the whole tree and not just the number of blocks.
    EXPECT_EQ(before, EngineTesting::DumpRenderedItem(exact));
}

}  // namespace RenderedPageTesting

namespace RenderedPageTesting {

// An exact text block's area is the ink the reader measured, lower than a line box: the block
// takes a line that begins in its area whole (its descent is shown), in its rectangle and its layout
// region; the lines run on below the area are left to the current region.
TEST_F(RenderedPage, AnExactTextBlockHoldsTheLinesBeginningInItsAreaWhole)
{
    // Only 40 pixels high, with a passage long enough to run on below it.
    Text(PObj::CRect(100, 100, 900, 140), {Passage(52)});
    Input();
    renderer->GetSettings()->SetFlags(IRendererSettings::RF_Exact);
    PObj::CPtr<IRenderedExactPage> exact = renderer->RenderExactPage(layout, page->GetTextStorage(), nullptr);
    PObj::CPtr<IRenderedBlock> block = exact->GetLayout()->GetBlock(0);
    PObj::CPtr<IRenderedParagraph> paragraph = block->GetRenderedText()->GetParagraph(0);
    // At least three lines are needed, so that the first, the second and a later last line are
    // different ones.
    ASSERT_GT(paragraph->GetLinesCount(), 2);
    // 100 * 4.8 = 480, 900 * 4.8 = 4320 and 140 * 4.8 = 672, so the area is 192 twips high.
    const PObj::CRect area(480, 480, 4320, 672);  // the pixels in twips at 300 dpi
    const PObj::CRect first = paragraph->GetLine(0)->GetRect(), second = paragraph->GetLine(1)->GetRect();
    // This and the next check make sure the page shows the case at all: the first line begins
    // inside the area and ends below it, and the second begins at its bottom or lower. With a font
    // small enough to fit, the rest would prove nothing.
    ASSERT_GT(first.bottom, area.bottom) << "the line box is taller than the area";
    ASSERT_GE(second.top, area.bottom);
    // Only the bottom edge moves, down to the end of the first line; the other three stay where
    // the input put them.
    const PObj::CRect held(area.left, area.top, area.right, first.bottom);
    EXPECT_EQ(held, block->GetRect());
    EXPECT_EQ(held, block->GetLayoutRegion()->GetBoundingRect());
    EXPECT_TRUE(block->GetLayoutRegion()->IsSingleRect());
    const PObj::CRect current = block->GetCurrentRegion()->GetBoundingRect();
    // The last line lies well below the held rectangle, so finding it here shows that the current
    // region follows the text past the block's own bounds.
    EXPECT_TRUE(current.IncludesRect(paragraph->GetLine(paragraph->GetLinesCount() - 1)->GetRect()));
}

}  // namespace RenderedPageTesting
