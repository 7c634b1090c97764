// The caret and position commands on the titled page read with Tesseract, shown as the exact page
// (mode 2) and by its page structure (mode 1): every character's caret converts to a document
// position and back to itself, and a point of the page image inside a recognised character's
// rectangle puts the caret on that character.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "EditorTesting.h"
#include "EditorTreeWalk.h"
#include "PelmUI/Editor/EditorBlocks.h"
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/EditorPageStructure.h"
#include "RendererTestLayout.h"
#include "TitledPageReading.h"

namespace {

// Checks the editor's caret, selection and activation commands against the item tree of a page
// that was really read. Each test shows the page through ShowRead in mode 2 or 1, finds paragraphs
// or block items by walking the tree, runs commands on the tree's root and compares the resulting
// item and index. The fixture holds the read result for the whole test, because the page pointer
// comes from it. The render system is likewise a plain pointer taken from the shown page, and
// Delete is called on it before that page goes out of scope.
void ForEachParagraph(CEditorItem* item, const std::function<void(CEditorParagraph*)>& visit)
{
    // A paragraph ends the descent, so nothing below it is visited. Other items are walked depth
    // first in sibling order, which is what makes "first paragraph" well defined for the callers.
    if (auto* paragraph = dynamic_cast<CEditorParagraph*>(item)) {
        visit(paragraph);
        return;
    }
    for (CEditorItem* child = item->First(); child; child = child->Next())
        ForEachParagraph(child, visit);
}

// The first paragraph of the tree that the test accepts, and the block item that holds a paragraph.
CEditorParagraph* FirstParagraph(CEditorItem* tree, const std::function<bool(CEditorParagraph*)>& accept)
{
    CEditorParagraph* found = nullptr;
    // The walk cannot be stopped early. Once a paragraph is found the short circuit keeps accept
    // from being called again, so the first match stays. The result is null when none is accepted.
    ForEachParagraph(tree, [&](CEditorParagraph* paragraph) {
        if (!found && accept(paragraph))
            found = paragraph;
    });
    return found;
}

// Expects the block item exactly two levels above the paragraph, so the paragraph must have a
// parent. A null paragraph gives null, which lets the result of FirstParagraph be passed straight
// in; a grandparent of another type gives null too.
CEditorTextOrBarcodeBlock* BlockItemOf(CEditorParagraph* paragraph)
{
    return paragraph ? dynamic_cast<CEditorTextOrBarcodeBlock*>(paragraph->Parent()->Parent()) : nullptr;
}

// A press on the item of a block without a readable text places the range on the block and goes
// no further; its caret is empty and makes the block current.
void ExpectAPressPlacesAnEmptyCaret(CRenderSystemX* system, CEditorTextOrBarcodeBlock* blockItem, ::IBlock* block)
{
    const PObj::CRect r = blockItem->GetRenderedRect();
    EXPECT_FALSE(blockItem->OnLButton(r.CenterPoint(), 0, true, false));
    EXPECT_EQ(blockItem, system->SelectionSystem()->Range().Cursor().GetItem());
    EXPECT_EQ(0, system->SelectionSystem()->Range().Cursor().GetIndex());
    CEditorRange caret;
    // Starts from a rectangle that is not null, so the null rectangle expected below can only come
    // from GetCaret.
    caret.SetCaretRect(PObj::CRect(1, 1, 5, 5));
    EXPECT_TRUE(blockItem->GetCaret(&caret));
    EXPECT_TRUE(caret.GetCaretRect().IsRectNull());
    EXPECT_EQ(block->GetId(), system->GetCurrentBlock());
}

}  // namespace

// The titled page read for each test; the page stays locked while the test runs.
class EditorCaretOnReadPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        read = EditorPageTesting::ReadTitledPage();
        // A fatal failure here keeps the test body from running, so the tests use page without
        // checking it.
        ASSERT_NE(nullptr, read);
        page = read->Page();
    }
    std::unique_ptr<EditorPageTesting::CTitledRead> read;
    IBatchPage* page = nullptr;
};

// Takes each character index to a document position and back through two commands, and expects the
// same paragraph and index. The index stops before GetLength(), so the place after a paragraph's
// last character is not covered.
TEST_F(EditorCaretOnReadPage, EveryCaretIsItsOwnDocumentPositionInBothModes)
{
    for (int mode : {2, 1}) {
        SCOPED_TRACE(mode);
        EditorTesting::CShownPage shown = EditorTesting::ShowRead(page, mode);
        CRenderSystemX* system = shown.System.get();
        ASSERT_NE(nullptr, system->Tree());
        int characters = 0;
        ForEachParagraph(system->Tree(), [&](CEditorParagraph* paragraph) {
            for (int c = 0; c < paragraph->GetLength(); c++) {
                CEditorRange range;
                range.SetLocation(paragraph, c, true, 3);
                CGetCursorPositionCommand get(&range, true, page->GetTextStorage());
                // A failed ASSERT inside the lambda returns from the lambda only: the rest of this
                // paragraph is skipped and the walk goes on with the next one.
                ASSERT_TRUE(get.Execute(system->Tree())) << c;
                ASSERT_TRUE(get.GetPosition().IsSet);
                // A fresh cursor for each character, so that a position left from the one before
                // cannot satisfy the comparison.
                CEditorCursor cursor;
                CSetCursorPositionCommand set(get.GetPosition(), &cursor, page->GetTextStorage());
                ASSERT_TRUE(set.Execute(system->Tree())) << c;
                EXPECT_EQ(paragraph, cursor.GetItem()) << c;
                EXPECT_EQ(c, cursor.GetIndex()) << c;
                characters++;
            }
        });
        // Without this the test would pass on a tree with no paragraphs, as nothing in the walk
        // would run.
        EXPECT_GT(characters, 100);
        system->Delete();
    }
}

TEST_F(EditorCaretOnReadPage, APointOfThePageImagePutsTheCaretOnItsCharacter)
{
    EditorTesting::CShownPage shown = EditorTesting::ShowRead(page, 2);
    CRenderSystemX* system = shown.System.get();
    // The read text blocks are recognised and shown.
    std::vector<CEditorTextOrBarcodeBlock*> blocks;
    EditorTesting::Collect(system->Tree(), blocks);
    for (CEditorTextOrBarcodeBlock* block : blocks) {
        EXPECT_TRUE(block->IsRecognized());
        EXPECT_FALSE(block->IsHidden());
        EXPECT_FALSE(block->IsFake());
    }
    EXPECT_GT(blocks.size(), 2u);
    int placed = 0;
    ForEachParagraph(system->Tree(), [&](CEditorParagraph* paragraph) {
        // One character is tried in each paragraph, and the walk does nothing more after five
        // placements. The exact count at the end therefore fails if fewer than five paragraphs
        // have a character with a usable rectangle.
        if (placed >= 5)
            return;
        CEditorItem* item = paragraph;
        // Climbs any number of levels to the enclosing block item. If there is none, item ends as
        // null, the cast below gives null and the paragraph is passed over.
        while (item && !dynamic_cast<CEditorTextOrBarcodeBlock*>(item))
            item = item->Parent();
        auto* blockItem = dynamic_cast<CEditorTextOrBarcodeBlock*>(item);
        if (blockItem == nullptr)
            return;
        ::IBlock* block = system->GetBlockById(blockItem->Block()->GetBlock()->GetId());
        ASSERT_NE(nullptr, block);
        for (int c = 0; c < paragraph->GetLength(); c++) {
            PObj::CPtr<IRecognizedCharParams> params = paragraph->Paragraph()->GetRecognizedParams(c);
            // Characters without recognition data or with an empty rectangle have no point to aim
            // at. If index 0 is such a character, index 1 is tried next.
            if (!params || params->GetRect().IsRectEmpty())
                continue;
            const PObj::CRect r = params->GetRect();
            CActivateAtPointCommand activate(block, r.CenterPoint(), page->GetTextStorage());
            EXPECT_TRUE(activate.Execute(system->Tree()));
            EXPECT_EQ(paragraph, system->SelectionSystem()->Range().Cursor().GetItem());
            EXPECT_EQ(c, system->SelectionSystem()->Range().Cursor().GetIndex());
            // The activation has to leave a plain caret, with no characters selected.
            EXPECT_TRUE(system->SelectionSystem()->Range().IsEmpty());
            placed++;
            break;
        }
    });
    EXPECT_EQ(5, placed);
    system->Delete();
}

TEST_F(EditorCaretOnReadPage, TextBlocksThatAreHiddenOrNotRecognised)
{
    EditorTesting::CShownPage shown = EditorTesting::ShowRead(page, 2);
    CRenderSystemX* system = shown.System.get();
    CEditorTextOrBarcodeBlock* blockItem = BlockItemOf(FirstParagraph(system->Tree(), [](CEditorParagraph*) { return true; }));
    ASSERT_NE(nullptr, blockItem);
    ::IBlock* block = system->GetBlockById(blockItem->Block()->GetBlock()->GetId());
    // ChangeAttributes takes the bits to clear first and the bits to set second: (0, 16) sets the
    // attribute and (16, 0) clears it again.
    auto* attributes = PObj::CheckCast<IBinaryAttributes>(block);
    // One state of the block: how to enter it, how to leave it, and what the block item must then
    // report. The functions capture block and attributes by reference, so they are valid only
    // inside this test.
    struct Case {
        const char* what;
        std::function<void()> change, undo;
        bool hidden, recognized;
    };
    const Case cases[] = {
        {"read", [] {}, [] {}, false, true},
        {"hidden layer", [&] { block->SetLayer(Engine::BLT_Hidden); }, [&] { block->SetLayer(Engine::BLT_Main); }, true, true},
        {"hidden text attribute", [&] { attributes->ChangeAttributes(0, 16); }, [&] { attributes->ChangeAttributes(16, 0); }, true, true},
        // Without the flag the block's text in the storage still makes it recognised.
        {"flag cleared, text kept", [&] { attributes->ChangeAttributes(IBlock::F_Recognized, 0); },
         [&] { attributes->ChangeAttributes(0, IBlock::F_Recognized); }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_EQ(c.hidden, blockItem->IsHidden());
        EXPECT_EQ(c.recognized, blockItem->IsRecognized());
        // An item counts as fake when it is hidden or not recognised. The hidden layer row gives
        // true || false, so it is fake although its text is recognised; the first row gives false
        // || false.
        EXPECT_EQ(c.hidden || !c.recognized, blockItem->IsFake());
        if (!c.recognized) {
            ExpectAPressPlacesAnEmptyCaret(system, blockItem, block);
        }
        // Puts the block back before the next case, since all cases share one block and the checks
        // after the loop use it too. The checks above are EXPECTs, so a failed one still reaches
        // this line.
        c.undo();
    }
    // With the block structure kept, a click outside the block's region is refused and the cursor
    // there is the default one.
    shown.Settings->SetFlags(0x1, true);
    const PObj::CRect r = blockItem->GetRenderedRect();
    // Beyond the rendered rectangle on both axes: a rectangle ending at (600, 300) gives the point
    // (1100, 800).
    const PObj::CPoint outside(r.right + 500, r.bottom + 500);
    EXPECT_FALSE(blockItem->OnLButton(outside, 0, true, false));
    EXPECT_EQ(system->ViewportSystem()->GetDefaultCursor(), blockItem->GetCursor(outside));
    system->Delete();
}

TEST_F(EditorCaretOnReadPage, APositionInABlockThePageNoLongerHasResetsTheCursor)
{
    for (int mode : {2, 1}) {
        EditorTesting::CShownPage shown = EditorTesting::ShowRead(page, mode);
        const CEditorPosition gone = EditorTesting::PositionIn(L"{01234567-89AB-CDEF-0123-456789ABCDEF}", 0, 0);
        CEditorCursor cursor;
        // Each visit overwrites the cursor, so it ends on the tree's last paragraph. It has to
        // hold an item beforehand, or the null item expected below would not show that the command
        // reset it.
        ForEachParagraph(shown.System->Tree(), [&](CEditorParagraph* paragraph) { cursor.SetLocation(paragraph, 0); });
        CSetCursorPositionCommand set(gone, &cursor, page->GetTextStorage());
        EXPECT_FALSE(set.Execute(shown.System->Tree())) << mode;
        EXPECT_EQ(nullptr, cursor.GetItem()) << mode;
        shown.System->Delete();
    }
}

TEST_F(EditorCaretOnReadPage, ABlockWithoutTextTakesAPressAndShowsNoCaret)
{
    ::IBlock* empty = EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Text, PObj::CRect(100, 1400, 600, 1500));
    // The page is shown after the block was added, as the tree searched below must contain an item
    // for it.
    EditorTesting::CShownPage shown = EditorTesting::ShowRead(page, 2);
    CRenderSystemX* system = shown.System.get();
    CEditorTextOrBarcodeBlock* blockItem = nullptr;
    std::vector<CEditorTextOrBarcodeBlock*> blockItems;
    EditorTesting::Collect(system->Tree(), blockItems);
    for (CEditorTextOrBarcodeBlock* item : blockItems)
        if (item->Block()->GetBlock()->GetId() == empty->GetId())
            blockItem = item;
    // The item was matched by block id; a null here means that the tree has no item for the new
    // block.
    ASSERT_NE(nullptr, blockItem);
    EXPECT_FALSE(blockItem->IsRecognized());
    EXPECT_TRUE(blockItem->IsFake());
    ExpectAPressPlacesAnEmptyCaret(system, blockItem, empty);
    system->Delete();
}

TEST_F(EditorCaretOnReadPage, SelectAllAndTheSelectionKeptInOnePartOfThePageStructure)
{
    EditorTesting::CShownPage shown = EditorTesting::ShowRead(page, 1);
    CRenderSystemX* system = shown.System.get();
    auto* structure = dynamic_cast<CEditorPageStructure*>(system->Tree());
    ASSERT_NE(nullptr, structure);
    CEditorRunningTitle* header = structure->GetHeaderRunningTitle();
    CEditorItem* body = structure->GetTextWithoutRunningTitles();
    ASSERT_NE(nullptr, header);
    ASSERT_NE(nullptr, body);
    CEditorParagraph* inHeader = nullptr;
    CEditorParagraph* inBody = nullptr;
    // Keeps the first paragraph visited: once inHeader is set, it is assigned to itself on every
    // later visit.
    ForEachParagraph(header, [&](CEditorParagraph* p) { inHeader = inHeader ? inHeader : p; });
    ForEachParagraph(body, [&](CEditorParagraph* p) { inBody = inBody ? inBody : p; });
    ASSERT_NE(nullptr, inHeader);
    ASSERT_NE(nullptr, inBody);

    // Select all: the part that holds the caret; without a caret, the text without the titles.
    CEditorRange range;
    range.SetLocation(inHeader, 1, true, 3);
    CSelectAllCommand all(&range);
    EXPECT_TRUE(all.Execute(structure));
    // Select all puts both ends on the part itself, not on its paragraphs: index 0 at the anchor
    // and the End marker, not a character count, at the cursor.
    EXPECT_EQ(header, range.Anchor().GetItem());
    EXPECT_EQ(0, range.Anchor().GetIndex());
    EXPECT_EQ(header, range.Cursor().GetItem());
    EXPECT_EQ(CEditorCursor::End, range.Cursor().GetIndex());
    CEditorRange none;
    CSelectAllCommand allOfNothing(&none);
    EXPECT_TRUE(allOfNothing.Execute(structure));
    EXPECT_EQ(body, none.Anchor().GetItem());

    // A selection from the header into the text keeps only its part in the text.
    CEditorRange across;
    across.SetLocation(inHeader, 1, true, 3);
    // With true, SetLocation places both ends of the range; with false it moves the cursor and
    // leaves the anchor. The range now runs from index 1 in the header to index 3 in the body.
    across.SetLocation(inBody, 3, false, 3);
    CCorrectSelectionCommand correct(&across);
    EXPECT_TRUE(correct.Execute(structure));
    // The cursor decides which part is kept, so it stays at index 3 and the anchor moves into the
    // body. The check accepts any item inside the body, not one exact place.
    EXPECT_TRUE(body->IsItemInside(across.Anchor().GetItem()));
    EXPECT_EQ(inBody, across.Cursor().GetItem());
    EXPECT_EQ(3, across.Cursor().GetIndex());
    // Both ends in the text: nothing changes.
    CEditorRange inside;
    inside.SetLocation(inBody, 1, true, 3);
    inside.SetLocation(inBody, 3, false, 3);
    CCorrectSelectionCommand keep(&inside);
    EXPECT_TRUE(keep.Execute(structure));
    EXPECT_EQ(inBody, inside.Anchor().GetItem());
    EXPECT_EQ(1, inside.Anchor().GetIndex());
    system->Delete();
}

TEST_F(EditorCaretOnReadPage, ActivationOutsideTheBlockAndBlocksOnlyOnTheExactPage)
{
    EditorTesting::CShownPage shown = EditorTesting::ShowRead(page, 2);
    CRenderSystemX* system = shown.System.get();
    CEditorParagraph* paragraph = FirstParagraph(system->Tree(), [](CEditorParagraph* p) { return p->GetLinesCount() > 3; });
    ASSERT_NE(nullptr, paragraph);
    CEditorTextOrBarcodeBlock* blockItem = BlockItemOf(paragraph);
    ASSERT_NE(nullptr, blockItem);
    ::IBlock* block = system->GetBlockById(blockItem->Block()->GetBlock()->GetId());
    CRegionRects rects;
    block->GetRegion(rects);
    // rects[0] is read below, so an empty region has to end the test here.
    ASSERT_GT(rects.Size(), 0);
    system->SelectionSystem()->Range().SetLocation(paragraph, 2, true, 3);
    // Outside the block: not handled.
    CActivateAtPointCommand outside(block, PObj::CPoint(rects[0].left - 50, rects[0].top - 50), page->GetTextStorage());
    EXPECT_FALSE(outside.Execute(system->Tree()));
    CActivateBlockCommand activate(block, nullptr);
    EXPECT_TRUE(activate.Execute(system->Tree()));
    // The block pointer was looked up through this system but is used again below, so it has to
    // stay valid after Delete.
    system->Delete();
    // In the page-structure view a block is not scrolled to: the command does nothing.
    EditorTesting::CShownPage structure = EditorTesting::ShowRead(page, 1);
    CActivateBlockCommand none(block, nullptr);
    EXPECT_TRUE(none.Execute(structure.System->Tree()));
    structure.System->Delete();
}

TEST_F(EditorCaretOnReadPage, TheCaretGoesToTheTopmostOrBottommostText)
{
    EditorTesting::CShownPage shown = EditorTesting::ShowRead(page, 2);
    CRenderSystemX* system = shown.System.get();
    // The texts with the smallest top and the greatest bottom.
    CEditorText* topmost = nullptr;
    // Ties are settled by the two comparisons: < keeps the first text visited and >= takes the
    // last. Of two texts with bottom 900, the later one in the tree is expected.
    CEditorText* bottommost = nullptr;
    // Held in a std::function so that the lambda can call itself through the captured reference.
    // It stops at a text, so texts nested in another text are not considered.
    std::function<void(CEditorItem*)> visit = [&](CEditorItem* item) {
        if (auto* text = dynamic_cast<CEditorText*>(item)) {
            if (!topmost || text->GetRenderedRect().top < topmost->GetRenderedRect().top)
                topmost = text;
            if (!bottommost || text->GetRenderedRect().bottom >= bottommost->GetRenderedRect().bottom)
                bottommost = text;
            return;
        }
        for (CEditorItem* child = item->First(); child; child = child->Next())
            visit(child);
    };
    visit(system->Tree());
    // Checking one pointer is enough, because the first text visited sets both.
    ASSERT_NE(nullptr, topmost);
    CEditorRange range;
    CPlaceCursorCommand top(true, &range);
    EXPECT_TRUE(top.Execute(system->Tree()));
    EXPECT_EQ(topmost->First(), range.Cursor().GetItem());
    EXPECT_EQ(0, range.Cursor().GetIndex());
    // Uses the same range, whose caret now stands in the topmost text, so the command has to move
    // an existing caret.
    CPlaceCursorCommand bottom(false, &range);
    EXPECT_TRUE(bottom.Execute(system->Tree()));
    auto* last = dynamic_cast<CEditorParagraph*>(bottommost->Last());
    ASSERT_NE(nullptr, last);
    EXPECT_EQ(last, range.Cursor().GetItem());
    // The caret goes to the start of the last line, not to the end of the text: with lines
    // starting at 0, 40 and 80 the index is 80.
    EXPECT_EQ(last->GetLine(last->GetLinesCount() - 1)->GetFirst(), range.Cursor().GetIndex());
    system->Delete();
}
