// The renderer's adapters and the block id map on real engine layouts, with the renderer attached:
// after every change and its undo the renderer's tree equals a fresh render of the same page.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Engine/Engine.h"
#include "EngineTesting.h"
#include "PObjTesting.h"
#include "PelmUI/Editor/Layout/TRLayout.h"
#include "PelmUI/Editor/Tools/BlockIdToBlockMapHolder.h"
#include "Prose.h"
#include "RenderedTreeDump.h"

namespace {

// Builds small pages in a memory batch, changes them through the engine's block lists, and checks
// what CTRLayout, its block adapters and CBlockIdToBlockMapHolder make of the change. The fixture
// keeps the engine blocks and an id-to-name map, so logs and orders can be compared as short
// names. CTRLayout numbers only the blocks it has adapters for, while the document numbers the
// root and hidden blocks too, and much of the checking is about translating between the two. Sinks
// log the notifications, and the live renderer's dump is compared with one from a new renderer
// over a new CTRLayout.
std::wstring Words(size_t passage, size_t count)
{
    const std::string text = PageGenerator::ParagraphsOf(PageGenerator::ProsePassage(passage)).at(0);
    std::wstring out;
    size_t taken = 0;
    for (char c : text) {
        // Stops at the space that follows the last wanted word, so the result has no trailing
        // space: with a count of 3 the third space ends the loop. A passage with fewer spaces than
        // that comes back whole.
        if (c == ' ' && ++taken == count)
            break;
        // The step through unsigned char keeps a byte above 0x7F from being sign-extended into a
        // huge or negative wide character.
        out += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    return out;
}

// Logs the renderer's layout notifications with block names.
class CLayoutLog : public TextRendering::ILayoutNotification {
public:
    // Holds the fixture's map by reference, so blocks named after the log was made are still
    // found.
    explicit CLayoutLog(std::map<std::wstring, std::string>& names) : names(names) {}
    void NotifyBlocksAdded(TextRendering::ILayout*, const PObj::CArray<int>& indices) override { add("added", indices); }
    void NotifyBeforeBlocksDeleted(TextRendering::ILayout*, const PObj::CArray<int>& indices) override
    {
        add("before", indices);
    }
    void NotifyBlocksDeleted(TextRendering::ILayout*, const PObj::CArray<int>& indices,
                             const PObj::CArray<TextRendering::IBlock*>& blocks) override
    {
        // add() pushes the line first, because the loop below appends the names to log.back().
        // Deleting P and A gives "deleted 1 0 P A": the indices, then the names in the same order.
        add("deleted", indices);
        for (int i = 0; i < blocks.Size(); i++) {
            log.back() += ' ' + names[std::wstring(blocks[i]->GetId().Ptr())];
            EXPECT_EQ(blocks[i]->GetLayout(), nullptr);  // taken out of the layout
        }
    }
    void NotifyBlocksMoved(TextRendering::ILayout*, const PObj::CArray<int>& indices) override { add("moved", indices); }
    std::vector<std::string> log;

private:
    void add(const char* what, const PObj::CArray<int>& indices)
    {
        // With no indices the line is the bare word. That is how a change touching only hidden
        // blocks shows up in the expected logs, as "before" or "deleted" alone.
        std::string line = what;
        for (int i = 0; i < indices.Size(); i++)
            line += ' ' + std::to_string(indices[i]);
        log.push_back(line);
    }
    std::map<std::wstring, std::string>& names;
};

// Logs the renderer's block notifications.
class CBlockLog : public TextRendering::IBlockNotification {
public:
    // Only the kind and order of calls are kept, not the block, so one log should be advised to
    // one adapter at a time.
    void NotifyBlockRegionChanged(TextRendering::IBlock*) override { log.push_back("region"); }
    void NotifyBeforeBlockStructureChange(TextRendering::IBlock*) override { log.push_back("before structure"); }
    void NotifyAfterBlockStructureChange(TextRendering::IBlock*) override { log.push_back("after structure"); }
    void NotifyAfterBlockAttributesChange(TextRendering::IBlock*) override { log.push_back("attributes"); }
    std::vector<std::string> log;
};

// Indices for the block lists' deletions.
struct At : PObj::CArray<int> {
    // Not explicit, and takes a braced list, so a deletion can be written as DeleteAt(At({0, 2})).
    // The values are positions in one container's own list, not document indices.
    At(std::initializer_list<int> values)
    {
        for (int v : values)
            Add(v);
    }
};

std::vector<int> Values(const PObj::CArray<int>& array)
{
    // Copies into a vector, which gtest can compare and print.
    return std::vector<int>(array.GetPtr(), array.GetPtr() + array.Size());
}

// A 300 dpi page: text A, separator S, picture P, container C of text X, text Y and picture Z,
// text B. Document indices: root 0, A 1, S 2, P 3, C 4, X 5, Y 6, Z 7, B 8.
class Adapters : public ::testing::Test {
protected:
    void SetUp() override
    {
        batch = EngineTesting::CreateMemoryBatch();
        page = EngineTesting::AddPage(batch);
        // The page stays locked for the whole test, and TearDown unlocks it last. The raw block
        // pointers below are taken from the locked page's layout.
        batch->GetPages()->LockPage(page);
        root = page->GetLayout()->GetBlock();
        // The only text block that relies on the default name "A"; the others pass their own.
        A = Text(root, PObj::CRect(100, 100, 900, 300), 0);
        S = Add(root, Engine::BT_Separator, PObj::CRect(100, 310, 900, 314), "S");
        P = Add(root, Engine::BT_Picture, PObj::CRect(100, 320, 400, 500), "P");
        C = Add(root, Engine::BT_Container, PObj::CRect(100, 520, 900, 1100), "C");
        X = Text(C, PObj::CRect(100, 520, 480, 800), 1, "X");
        Y = Text(C, PObj::CRect(520, 520, 900, 800), 2, "Y");
        Z = Add(C, Engine::BT_Picture, PObj::CRect(100, 820, 900, 1100), "Z");
        B = Text(root, PObj::CRect(100, 1120, 900, 1300), 3, "B");
        // The stack is created after the blocks, so it holds none of the building steps, and an
        // Undo in a test takes back only what that test did.
        stack = PObj::CreateObject<IUndoStack>(L"UndoStack");
        PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(nullptr);
        PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(stack);
    }
    void TearDown() override
    {
        // Tests that only look at indices never create a renderer. Where there is one, its tree is
        // dropped and the renderer released before the page is detached from the stack and
        // unlocked.
        if (renderer)
            renderer->DropTree();
        renderer = nullptr;
        PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(nullptr);
        batch->GetPages()->UnlockPage(page);
    }
    ::IBlock* Add(::IBlock* container, Engine::TBlockType type, const PObj::CRect& rect, const char* name)
    {
        ::IBlock* block = EngineTesting::AddBlock(container, type, rect);
        // Ids are the key because an adapter passes on its block's id, so engine blocks and
        // renderer blocks both lead to the same name.
        names[std::wstring(block->GetId().Ptr())] = name;
        return block;
    }
    ::IBlock* Text(::IBlock* container, const PObj::CRect& rect, size_t passage, const char* name = "A")
    {
        ::IBlock* block = Add(container, Engine::BT_Text, rect, name);
        // Six words of the given passage. Different passages give the blocks different texts, so a
        // swapped or stale block shows in the dump.
        EngineTesting::AddText(page, block, {Words(passage, 6)});
        return block;
    }
    static PObj::CPtr<TextRendering::IRenderer> NewRenderer()
    {
        // The live and the fresh renderer both come from here. Their settings must be equal, or
        // the dumps would differ for reasons that have nothing to do with the adapters.
        PObj::CPtr<TextRendering::IRenderer> made = PObj::CreateObject<TextRendering::IRenderer>(L"TextRendering.Renderer");
        made->GetSettings()->SetImageResolution(300);
        made->GetSettings()->SetImageSize(PObj::CSize(1000, 1400));
        made->GetSettings()->SetRenderingPageSize(PObj::CSize(6000, 0));
        return made;
    }
    // The renderer's current tree against a fresh render through fresh adapters.
    std::string Fresh()
    {
        // A new CTRLayout reads the document as it is now and has seen no notifications, so it
        // cannot share a mistake the long-lived layout made while following a change.
        PObj::CPtr<CTRLayout> freshLayout = new CTRLayout(page->GetLayout());
        PObj::CPtr<TextRendering::IRenderer> freshRenderer = NewRenderer();
        const std::string dump =
            EngineTesting::DumpRenderedItem(freshRenderer->RenderExactPage(freshLayout, page->GetTextStorage(), nullptr));
        // The dump is already a string, so the tree can go before the renderer and its layout are
        // released.
        freshRenderer->DropTree();
        return dump;
    }
    std::vector<std::string> Shown(const CTRLayout* layout)
    {
        // Names in renderer order. An id missing from the map shows as an empty name and makes the
        // comparison fail.
        std::vector<std::string> out;
        for (int i = 0; i < layout->Count(); i++)
            out.push_back(names[std::wstring(layout->Item(i)->GetId().Ptr())]);
        return out;
    }

    PObj::CPtr<IBatch> batch;
    PObj::CPtr<IBatchPage> page;
    PObj::CPtr<IUndoStack> stack;
    // Null until a test assigns it; TearDown depends on that.
    PObj::CPtr<TextRendering::IRenderer> renderer;
    ::IBlock *root = nullptr, *A = nullptr, *S = nullptr, *P = nullptr, *C = nullptr, *X = nullptr, *Y = nullptr,
             *Z = nullptr, *B = nullptr;
    std::map<std::wstring, std::string> names;
};

TEST_F(Adapters, RendererAndDocumentIndices)
{
    PObj::CPtr<CTRLayout> layout = new CTRLayout(page->GetLayout());
    EXPECT_EQ(layout->PairsCount(), 9);
    // The root, the separator S and the container C. A container is hidden itself, but its
    // children X, Y and Z are numbered.
    EXPECT_EQ(Values(layout->HiddenIndices()), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(layout->Count(), 6);
    EXPECT_EQ(Shown(layout), (std::vector<std::string>{"A", "P", "X", "Y", "Z", "B"}));
    // A renderer index is the document index less the hidden ones before it: X is document 5 with
    // 0, 2 and 4 hidden before it, so 5 - 3 = 2, and B is 8 - 3 = 5.
    const int documents[] = {1, 3, 5, 6, 7, 8};
    for (int r = 0; r < 6; r++) {
        EXPECT_EQ(layout->RendererToDocument(r), documents[r]);
        EXPECT_EQ(layout->DocumentToRenderer(documents[r]), r);
        EXPECT_EQ(layout->Item(r)->GetLayout(), static_cast<TextRendering::ILayout*>(layout.Ptr()));
    }
    // Six blocks are shown, so 5 is the last valid renderer index and 6 must raise an internal
    // error instead of giving a number.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { layout->RendererToDocument(6); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { layout->DocumentToRenderer(2); }));  // hidden
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CTRLayout none(nullptr); }));
    // Types: text, picture, table and barcode have adapters; the others are hidden.
    const struct {
        Engine::TBlockType type;
        bool adapter;
        // The -1 is a filler for kinds without an adapter; it is never compared.
        int rendererType;
    } kinds[] = {{Engine::BT_Text, true, 0},   {Engine::BT_Picture, true, 2},       {Engine::BT_Separator, false, -1},
                 {Engine::BT_Table, true, 3},  {Engine::BT_Barcode, true, 1},      {Engine::BT_AnalysisArea, false, -1},
                 {Engine::BT_Container, false, -1}};
    PObj::CPtr<IShellLayoutSupport> support = PObj::CreateObject<IShellLayoutSupport>(L"ShellLayoutSupport");
    for (const auto& k : kinds) {
        PObj::CPtr<::IBlock> block = support->CreateBlock(k.type);
        // createTRBlock gives a null pointer for a hidden kind and does not raise, so the result
        // has to be tested before use.
        PObj::CPtr<CTRBlock> adapter = CTRLayout::createTRBlock(block);
        EXPECT_EQ(static_cast<bool>(adapter), k.adapter) << k.type;
        if (adapter) {
            EXPECT_EQ(adapter->GetType(), k.rendererType);
        }
    }
}

// Hidden indices {0, 2} among five pairs: renderer 0, 1, 2 are documents 1, 3, 4.
TEST_F(Adapters, FivePairsTwoHidden)
{
    IBlocks* list = PObj::CheckCast<IContainerBlock>(root)->GetBlocks();
    // Position 3 in the root's own list is C, after A, S and P. X, Y and Z leave with it, so root,
    // A, S, P and B remain: nine pairs less four.
    list->DeleteAt(At({3}));  // the container with its children
    PObj::CPtr<CTRLayout> layout = new CTRLayout(page->GetLayout());
    EXPECT_EQ(layout->PairsCount(), 5);
    EXPECT_EQ(Values(layout->HiddenIndices()), (std::vector<int>{0, 2}));
    std::vector<int> documents;
    for (int r = 0; r < layout->Count(); r++)
        documents.push_back(layout->RendererToDocument(r));
    EXPECT_EQ(documents, (std::vector<int>{1, 3, 4}));
    // Document 3 is P, with 0 and 2 hidden before it: 3 - 2 = 1.
    EXPECT_EQ(layout->DocumentToRenderer(3), 1);
}

TEST_F(Adapters, ALayoutOfHiddenBlocksOnly)
{
    // X, Y and Z are not listed because they go with C.
    for (::IBlock* block : {B, C, P, S, A}) {
        IBlocks* list = PObj::CheckCast<IContainerBlock>(block->GetOwnerBlock())->GetBlocks();
        // The position is looked up by identity on each round, since earlier deletions change the
        // list. Once the block is out nothing further matches, so running on to the end is
        // harmless.
        for (int i = 0; i < list->Count(); i++)
            if (list->Item(i) == block)
                list->DeleteAt(At({i}));
    }
    EngineTesting::AddBlock(root, Engine::BT_AnalysisArea, PObj::CRect(0, 0, 10, 10));
    EngineTesting::AddBlock(root, Engine::BT_Container, PObj::CRect(0, 0, 10, 10));
    PObj::CPtr<CTRLayout> layout = new CTRLayout(page->GetLayout());
    EXPECT_EQ(layout->Count(), 0);
    // The root and the two blocks just added. An empty renderer numbering must still build without
    // an error.
    EXPECT_EQ(Values(layout->HiddenIndices()), (std::vector<int>{0, 1, 2}));
}

// Each change reaches the renderer in its numbering; the renderer then lays out what a fresh render
// gives, and so again after the change's undo.
TEST_F(Adapters, ChangesAndUndoKeepTheRendererCurrent)
{
    PObj::CPtr<CTRLayout> layout = new CTRLayout(page->GetLayout());
    renderer = NewRenderer();
    renderer->RenderExactPage(layout, page->GetTextStorage(), nullptr);
    CLayoutLog log(names);
    // Advised after the first render, so the log starts with the changes the test makes itself.
    layout->Advise(&log, 0);
    // Each step is undone before the next one starts, so these two values are both the starting
    // point of every step and what its undo must restore.
    const std::vector<std::string> initial = Shown(layout);
    const std::vector<int> initialHidden = Values(layout->HiddenIndices());
    IBlocks* list = PObj::CheckCast<IContainerBlock>(root)->GetBlocks();
    PObj::CPtr<IShellLayoutSupport> support = PObj::CreateObject<IShellLayoutSupport>(L"ShellLayoutSupport");
    auto insert = [&](Engine::TBlockType type, int index, const char* name) {
        PObj::CPtr<::IBlock> block = support->CreateBlock(type);
        CRegionRects rects;
        rects.Add(PObj::CRect(600, 320, 900, 500));
        // Region and name are set before the block enters the list, so it is complete when the
        // layout hears of it.
        block->SetRegion(rects);
        names[std::wstring(block->GetId().Ptr())] = name;
        list->Insert(block, index);
    };
    const struct {
        const char* name;
        std::function<void()> change;
        std::vector<std::string> log;
        std::vector<std::string> shown;
        std::vector<int> hidden;
    } steps[] = {
        {"a picture in front", [&] { insert(Engine::BT_Picture, 0, "N"); }, {"added 0"},
         {"N", "A", "P", "X", "Y", "Z", "B"}, {0, 3, 5}},
        {"the separator goes", [&] { list->DeleteAt(At({1})); }, {"before", "deleted"},
         {"A", "P", "X", "Y", "Z", "B"}, {0, 3}},
        {"two go, the later first", [&] { list->DeleteAt(At({0, 2})); }, {"before 1 0", "deleted 1 0 P A"},
         {"X", "Y", "Z", "B"}, {0, 1, 2}},
        {"only shown blocks are reported", [&] {
             insert(Engine::BT_Separator, 0, "T");
             insert(Engine::BT_Text, 1, "U");
         }, {"added", "added 0"}, {"U", "A", "P", "X", "Y", "Z", "B"}, {0, 1, 4, 6}},
        {"a container's children reorder", [&] { PObj::CheckCast<IContainerBlock>(C)->GetBlocks()->Move(2, 0); },
         {"moved 0 1 3 4 2 5"}, {"A", "P", "Z", "X", "Y", "B"}, {0, 2, 4}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // Also clears what the previous step's undo logged.
        log.log.clear();
        // The group makes the step one undo entry. Without it the single Undo below would not be
        // certain to take back both insertions of the fourth step.
        stack->BeginGroup();
        step.change();
        stack->EndGroup();
        EXPECT_EQ(log.log, step.log);
        EXPECT_EQ(Shown(layout), step.shown);
        EXPECT_EQ(Values(layout->HiddenIndices()), step.hidden);
        // Waiting work is rendered first, so the dump below shows the tree the renderer reached by
        // following the notifications.
        renderer->RenderWaiting();
        const std::string fresh = Fresh();
        EXPECT_EQ(EngineTesting::DumpRenderedItem(renderer->RenderExactPage(layout, page->GetTextStorage(), nullptr)), fresh);
        // The undo reaches the adapters as further notifications from the document, so this checks
        // the reverse change as well as the change.
        stack->Undo();
        EXPECT_EQ(Shown(layout), initial);
        EXPECT_EQ(Values(layout->HiddenIndices()), initialHidden);
        renderer->RenderWaiting();
        EXPECT_EQ(EngineTesting::DumpRenderedItem(renderer->RenderExactPage(layout, page->GetTextStorage(), nullptr)), Fresh());
    }
    // Z now stands where the container's first child stood: document index 5.
    PObj::CheckCast<IContainerBlock>(C)->GetBlocks()->Move(2, 0);
    // This move is not undone. The order is now A, P, Z, X, Y, B, and renderer 2 plus the three
    // hidden blocks before it gives document 5.
    EXPECT_EQ(layout->RendererToDocument(2), 5);
    EXPECT_EQ(names[std::wstring(layout->Item(2)->GetId().Ptr())], "Z");
    // The renderer's deletion goes through the document.
    log.log.clear();
    // Takes a renderer index: 1 is P, which is document 3. The sink hears the same pair of calls
    // as for a deletion made in the block list.
    layout->DeleteBlock(1);
    EXPECT_EQ(log.log, (std::vector<std::string>{"before 1", "deleted 1 P"}));
    // The log is declared after the layout and is destroyed before it, so it has to be taken off
    // the list of sinks here.
    layout->Unadvise(&log);
}

TEST_F(Adapters, BlockAdaptersFollowTheirBlocks)
{
    ::IBlock* table = Add(root, Engine::BT_Table, PObj::CRect(100, 1310, 900, 1390), "T");
    // Two columns and three rows, in that order.
    EngineTesting::SetTableGrid(table, 2, 3);
    PObj::CPtr<CTRLayout> layout = new CTRLayout(page->GetLayout());
    renderer = NewRenderer();
    renderer->RenderExactPage(layout, page->GetTextStorage(), nullptr);
    // T was added at the end of the root, so it follows A, P, X, Y, Z and B as renderer block 6.
    auto* tableAdapter = dynamic_cast<CTRTableBlock*>(layout->Item(6));
    ASSERT_NE(tableAdapter, nullptr);
    // Three vertical and four horizontal separators: 2 columns and 3 rows.
    EXPECT_EQ(tableAdapter->GetColumnsCount(), 2);
    EXPECT_EQ(tableAdapter->GetRowsCount(), 3);
    EXPECT_EQ(tableAdapter->GetCellsCount(), 6);
    // The cells are 0 to 5, and an index past the end raises an internal error.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { tableAdapter->GetCellBlock(6); }));
    // After a structure change every cell adapter is new and carries the table's layout.
    std::vector<TextRendering::IBlock*> before;
    // These pointers are kept only to compare addresses after the merge; they must not be used to
    // reach the old cell adapters.
    for (int i = 0; i < 6; i++)
        before.push_back(tableAdapter->GetCellBlock(i));
    CBlockLog tableLog;
    tableAdapter->Advise(&tableLog, 0);
    stack->BeginGroup();
    // The rectangle is in grid units: columns 0 and 1 of row 0. Two cells become one, so six cells
    // become five.
    PObj::CheckCast<::ITableBlock>(table)->Cells()->Merge(PObj::CRect(0, 0, 2, 1));
    stack->EndGroup();
    EXPECT_EQ(tableLog.log, (std::vector<std::string>{"before structure", "after structure"}));
    // An assertion that stops the test, since the loop below would otherwise ask for cells that do
    // not exist.
    ASSERT_EQ(tableAdapter->GetCellsCount(), 5);
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(std::find(before.begin(), before.end(), tableAdapter->GetCellBlock(i)), before.end()) << i;
        EXPECT_EQ(tableAdapter->GetCellBlock(i)->GetLayout(), static_cast<TextRendering::ILayout*>(layout.Ptr()));
    }
    renderer->RenderWaiting();
    EXPECT_EQ(EngineTesting::DumpRenderedItem(renderer->RenderExactPage(layout, page->GetTextStorage(), nullptr)), Fresh());
    stack->Undo();
    // The table adapter is the same object through the change and its undo; only its cell adapters
    // are replaced.
    EXPECT_EQ(tableAdapter->GetCellsCount(), 6);
    renderer->RenderWaiting();
    EXPECT_EQ(EngineTesting::DumpRenderedItem(renderer->RenderExactPage(layout, page->GetTextStorage(), nullptr)), Fresh());
    tableAdapter->Unadvise(&tableLog);

    // Region, attribute and state changes as the renderer hears them.
    TextRendering::IBlock* text = layout->Item(0);
    // The same object seen as CTRBlock, which has Advise and the engine-side notifications that
    // the test calls directly.
    auto* adapter = dynamic_cast<CTRBlock*>(text);
    CBlockLog blockLog;
    adapter->Advise(&blockLog, 0);
    CRegionRects rects;
    rects.Add(PObj::CRect(120, 110, 880, 290));
    A->SetRegion(rects);
    EXPECT_EQ(text->GetRegion()->GetBoundingRect(), PObj::CRect(120, 110, 880, 290));
    // Called by hand with an empty region. The adapter still passes on "region", which is the
    // second one in the log, but it reads the rectangles from the block and not from the argument.
    adapter->NotifyBlockRegionChanged(A, CRegionRects());  // the block's own rectangles count
    EXPECT_EQ(text->GetRegion()->GetBoundingRect(), PObj::CRect(120, 110, 880, 290));
    // This attribute change alters the content, so the renderer hears it as the pair "before
    // structure" and "after structure". The colour and the state change after it arrive as plain
    // "attributes".
    EngineTesting::AddText(page, A, {Words(4, 3)});  // texts coming: attribute 0x2
    A->SetBackgroundColor(0x00FF00);
    adapter->NotifyAfterBlockStateChange(A);
    EXPECT_EQ(blockLog.log, (std::vector<std::string>{"region", "region", "before structure", "after structure",
                                                     "attributes", "attributes"}));
    EXPECT_EQ(text->GetBackgroundColor(), 0x00FF00u);
    adapter->Unadvise(&blockLog);

    // Pictures on layer 0 are background pictures; text blocks in the renderer's terms.
    auto* picture = dynamic_cast<TextRendering::IPictureBlock*>(layout->Item(1));
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->IsBackground());
    // The adapter created earlier gives the new answer, so the layer need not be set before the
    // layout is built.
    P->SetLayer(0);
    EXPECT_TRUE(picture->IsBackground());
    auto* textBlock = dynamic_cast<TextRendering::ITextBlock*>(text);
    // Direction 2 reads as type 0 in the renderer, as in the conversion table tested below, while
    // orientation 3 keeps its number.
    PObj::CheckCast<::ITextBlock>(A)->SetDirection(2);
    PObj::CheckCast<::ITextBlock>(A)->SetInversion(1);
    PObj::CheckCast<::ITextBlock>(A)->SetOrientation(3);
    EXPECT_EQ(textBlock->GetTextReadingType(), 0);
    EXPECT_TRUE(textBlock->IsTextInverted());
    EXPECT_EQ(textBlock->GetTextOrientation(), 3);
}

TEST(BlockAdapterTables, EngineValuesInTheRenderersTerms)
{
    const struct {
        // The two lists run in parallel: from[i] must become to[i]. The bad value lies above the
        // accepted ones, and -1 is tried for each table as well.
        int (*convert)(int);
        std::vector<int> from, to;
        int bad;
    } tables[] = {
        {&CTRBlock::shellToTRBlockType, {0, 1, 3, 4}, {0, 2, 3, 1}, 6},
        {&CTRBlock::shellToTRSeparatorType, {0, 1, 2, 3}, {0, 2, 1, 2}, 4},
        {&CTRBlock::shellToTRTextOrientation, {0, 3, 7}, {0, 3, 7}, 8},
        {&CTRBlock::shellToTRReadingType, {0, 1, 2}, {0, 1, 0}, 3},
    };
    for (const auto& t : tables) {
        for (size_t i = 0; i < t.from.size(); i++)
            EXPECT_EQ(t.convert(t.from[i]), t.to[i]) << t.from[i];
        EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { t.convert(t.bad); }));
        EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { t.convert(-1); }));
    }
    // 2 lies between accepted values and still raises, so a plain range check in the conversion
    // would not be enough.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CTRBlock::shellToTRBlockType(2); }));
}

// A block-list sink below the map's priority finds every change already in the map.
class CMapProbe : public ::IBlocksNotification {
public:
    explicit CMapProbe(const CBlockIdToBlockMapHolder& map) : map(map) {}
    void NotifyBlocksAdded(::IBlock* container, const PObj::CArray<int>& indices) override
    {
        IBlocks* list = PObj::CheckCast<IContainerBlock>(container)->GetBlocks();
        // Looks the new block up during the notification itself. The map must already have it, or
        // sinks called after the map could not resolve ids.
        for (int i = 0; i < indices.Size(); i++)
            found.push_back(map.GetBlock(list->Item(indices[i])->GetId()) == list->Item(indices[i]));
    }
    void NotifyBeforeBlocksDeleted(::IBlock*, const PObj::CArray<int>&) override {}
    void NotifyBlocksDeleted(::IBlock*, const PObj::CArray<int>&, const CBlocksArray& deleted) override
    {
        for (int i = 0; i < deleted.Size(); i++)
            gone.push_back(map.GetBlock(deleted[i]->GetId()) == nullptr);
    }
    void NotifyBlocksRenumbered(::IBlock*, const PObj::CArray<int>&) override {}
    // One entry per block, so the size of the vectors also tells how many blocks were reported.
    std::vector<bool> found, gone;

private:
    const CBlockIdToBlockMapHolder& map;
};

TEST_F(Adapters, BlockIdMap)
{
    ::IBlock* table = Add(root, Engine::BT_Table, PObj::CRect(100, 1310, 900, 1390), "T");
    EngineTesting::SetTableGrid(table, 2, 2);
    CBlockIdToBlockMapHolder map;
    // A lookup before SetLayout raises an internal error. This differs from an id that has gone
    // from a layout that is set, which gives null.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { map.GetBlock(A->GetId()); }));
    map.SetLayout(page->GetLayout());
    // Every block, cell blocks and the root included.
    EXPECT_EQ(map.Count(), 10 + 4);
    map.SetLayout(page->GetLayout());  // the same layout: nothing
    EXPECT_EQ(map.Count(), 14);
    EXPECT_EQ(map.GetBlock(C->GetId()), C);
    EXPECT_EQ(map.GetBlock(L"{00000000-0000-0000-0000-000000000000}"), nullptr);
    // Read before the merge, because afterwards this cell can no longer be reached through the
    // table.
    const PObj::CUnicodeString firstCell = PObj::CheckCast<::ITableBlock>(table)->Cells()->Item(1)->GetBlock()->GetId();

    CMapProbe probe(map);
    // The number places the probe after the map. With the order reversed it would look up blocks
    // before the map had taken in the change.
    PObj::CheckCast<INotifySource<::IBlocksNotification>>(root)->Advise(&probe, 1000);
    ::IBlock* added = EngineTesting::AddBlock(root, Engine::BT_Text, PObj::CRect(10, 10, 50, 50));
    EXPECT_EQ(map.GetBlock(added->GetId()), added);
    IBlocks* list = PObj::CheckCast<IContainerBlock>(root)->GetBlocks();
    // The block just added is the last in the root's list, so the map is back to 10 blocks and the
    // cells.
    list->DeleteAt(At({list->Count() - 1}));
    EXPECT_EQ(probe.found, std::vector<bool>{true});
    EXPECT_EQ(probe.gone, std::vector<bool>{true});
    PObj::CheckCast<INotifySource<::IBlocksNotification>>(root)->Unadvise(&probe);

    // A structure change takes the table's cells out and puts the new ones in; the table stays.
    PObj::CheckCast<::ITableBlock>(table)->Cells()->Merge(PObj::CRect(0, 0, 2, 1));
    EXPECT_EQ(map.GetBlock(table->GetId()), table);
    ITableCells* cells = PObj::CheckCast<::ITableBlock>(table)->Cells();
    // The total shows that the old cells have left: if they stayed, the new cells would be found
    // and the count would be too high.
    EXPECT_EQ(map.Count(), 10 + cells->Count());
    for (int i = 0; i < cells->Count(); i++)
        EXPECT_EQ(map.GetBlock(cells->Item(i)->GetBlock()->GetId()), cells->Item(i)->GetBlock());
    EXPECT_EQ(map.GetBlock(firstCell), nullptr);  // merged away
    // Texts coming (attribute 0x2) take the block out and back under its id.
    EngineTesting::AddText(page, B, {Words(5, 4)});
    EXPECT_EQ(map.GetBlock(B->GetId()), B);
    // A container's children go with it (removed first), and come back with its undo.
    stack->BeginGroup();
    // Position 3 in the root's list is C. Its children must be gone too, although only C is named
    // in the deletion.
    list->DeleteAt(At({3}));
    stack->EndGroup();
    EXPECT_EQ(map.GetBlock(X->GetId()), nullptr);
    EXPECT_EQ(map.GetBlock(C->GetId()), nullptr);
    stack->Undo();
    EXPECT_EQ(map.GetBlock(X->GetId()), X);
    EXPECT_EQ(map.GetBlock(C->GetId()), C);

    // Null: every id goes and no sink of the map is left on the layout's blocks.
    map.SetLayout(nullptr);
    EXPECT_EQ(map.Count(), 0);
    // Three kinds of change that the map followed above: a block added to a container, texts
    // coming and a table structure change. A sink left behind on any of these blocks could put ids
    // back, so the count must stay 0.
    EngineTesting::AddBlock(C, Engine::BT_Text, PObj::CRect(10, 10, 50, 50));
    EngineTesting::AddText(page, A, {Words(6, 3)});
    PObj::CheckCast<::ITableBlock>(table)->Cells()->Split(PObj::CRect(0, 0, 2, 1));
    EXPECT_EQ(map.Count(), 0);
}

}  // namespace
