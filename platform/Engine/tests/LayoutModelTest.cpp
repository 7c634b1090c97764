// The layout and text model: the notifications of containers, tables and texts with their
// priorities, undo and redo of every mutation, table grids, and page files that read back the same.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EngineTesting.h"
#include "PObj/FileSystem.h"
#include "PObj/TempFile.h"
#include "PObjTesting.h"
#include "Toolset/Tools/TempFolder.h"

namespace {

// Makes a new support object for each call. The temporary lives to the end of the full expression,
// which is long enough for the CreateBlock and ConvertBlock calls chained on it.
PObj::CPtr<IShellLayoutSupport> ModelSupport()
{
    return PObj::CreateObject<IShellLayoutSupport>(L"ShellLayoutSupport");
}

// Asks the container for its list at each use, so a test holds no list pointer across undo, redo
// or a change of page. The argument must be a container block, since the cast is a checked one.
IBlocks* ModelList(IBlock* container)
{
    return PObj::CheckCast<IContainerBlock>(container)->GetBlocks();
}

// Refills the caller's array and hands the same array back, so a list of indices can be written
// inside a call. The array must outlive that call, and what it held before is gone. The order is
// kept as given: {2, 0} goes in unsorted, while the notification expected for it reads [0 2].
PObj::CArray<int>& ModelIndices(PObj::CArray<int>& array, const std::vector<int>& values)
{
    array.DeleteAll();
    for (int v : values)
        array.Add(v);
    return array;
}

// Joins the paragraphs of all texts of the block with "|", so a cell that gathered several texts
// reads as one string, such as "0,0|0,1". The bar is added only once something has been written,
// so an empty first paragraph leaves no mark: "" and "a" give "a".
std::wstring ModelParagraphs(IBatchPage* page, IBlock* block)
{
    DocumentProcessing::CBlockId id;
    id.CreateFromString(block->GetId());
    const auto* texts = page->GetTextStorage()->GetTextsOfTextBlock(id);
    std::wstring out;
    // A block without texts is answered with a null list, not an empty one, as the test of changed
    // bits at the end relies on too. The test of the pointer in the loop condition turns that into
    // an empty string.
    for (int t = 0; texts && t < texts->Size(); t++) {
        IText* text = (*texts)[t]->GetAsText();
        for (int p = 0; p < text->GetParagraphsCount(); p++)
            out += (out.empty() ? L"" : L"|") + EngineTesting::TextOf(text->GetParagraph(p));
    }
    return out;
}

// A page with C = [A, B, D] in the root (A with a text), named for the logs.
class LayoutModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        batch = EngineTesting::CreateMemoryBatch();
        NewPage();
    }
    // Takes the recorded sinks off their sources before the references in alive are dropped,
    // because advised holds plain pointers to those sources. Both lists end up empty, so it can
    // run in the middle of a test, as NewPage and the loop over the container calls do, and once
    // more at the end.
    void TearDown() override
    {
        for (auto& entry : advised)
            entry.first->Unadvise(entry.second);
        advised.clear();
        alive.clear();
    }
    // Gives a test loop a fresh page in the same batch. The sinks come off first, then the old
    // page's lock is released while page still refers to that page; only then is page replaced and
    // the new one locked. The names are cleared because they are keyed by block address, and a new
    // block may get the address of one that is gone.
    void NewPage()
    {
        TearDown();
        locked.reset();
        page = EngineTesting::AddPage(batch);
        locked.reset(new EngineTesting::CPageLocked(page));
        names.clear();
        root = page->GetLayout()->GetBlock();
        names[root] = "root";
        C = Add(root, Engine::BT_Container, "C", 10);
        A = Add(C, Engine::BT_Text, "A", 20);
        B = Add(C, Engine::BT_Text, "B", 30);
        D = Add(C, Engine::BT_Picture, "D", 40);
        EngineTesting::AddText(page, A, {L"alpha", L"beta"});
    }
    // Places the block by one number: x = 20 gives the rectangle 20,20,120,70, so the blocks of
    // the fixture overlap but no two have the same rectangle. The pointer returned is a plain one;
    // a test that takes the block out of the layout and still needs it must hold a reference
    // itself.
    IBlock* Add(IBlock* owner, Engine::TBlockType type, const std::string& name, int x)
    {
        IBlock* block = EngineTesting::AddBlock(owner, type, PObj::CRect(x, x, x + 100, x + 50));
        names[block] = name;
        return block;
    }
    // Makes a block that belongs to no layout yet. The caller's reference keeps it until a list
    // takes it in; the name is set before that, so the recorders can print it when the block is
    // removed again by an undo.
    PObj::CPtr<IBlock> Made(Engine::TBlockType type, const std::string& name)
    {
        PObj::CPtr<IBlock> block = ModelSupport()->CreateBlock(type);
        names[block.Ptr()] = name;
        return block;
    }
    // A table of columns x rows in the root, each cell with the text "r,c".
    IBlock* Table(int columns, int rows)
    {
        // The rectangle Add gives is replaced by a region that fits the grid, with columns 60 wide
        // and rows 30 high. For 3 by 3 this is 100,100,280,190, with vertical lines at 100, 160,
        // 220, 280 and horizontal ones at 100, 130, 160, 190. The positions used in the table
        // tests are chosen against these numbers.
        IBlock* table = Add(root, Engine::BT_Table, "T", 100);
        CRegionRects rects;
        rects.Add(PObj::CRect(100, 100, 100 + 60 * columns, 100 + 30 * rows));
        table->SetRegion(rects);
        EngineTesting::SetTableGrid(table, columns, rows);
        ITableCells* cells = PObj::CheckCast<ITableBlock>(table)->Cells();
        for (int i = 0; i < cells->Count(); i++) {
            // The text is taken from the cell's place in the grid, row first: the cell at left 2,
            // top 1 gets "1,2". After a merge or a split the texts therefore show which original
            // cells their words came from.
            PObj::CRect g = cells->Item(i)->GetGridRect();
            EngineTesting::AddText(page, cells->Item(i)->GetBlock(),
                                   {std::to_wstring(g.top) + L"," + std::to_wstring(g.left)});
        }
        return table;
    }
    // Advises the sink and notes what TearDown needs to undo it. The reference put into alive
    // keeps the container in being even when the test removes it from the layout, so the source
    // pointer stays good until the sink is taken off.
    void AdviseBlocks(IBlock* container, IBlocksNotification* sink, int priority)
    {
        auto* source = PObj::CheckCast<INotifySource<IBlocksNotification>>(container);
        source->Advise(sink, priority);
        advised.push_back({source, sink});
        alive.push_back(PObj::CPtr<IBlock>(container));
    }
    std::unique_ptr<EngineTesting::CBlocksSinkRecorder> Recorder(const std::string& name)
    {
        return std::unique_ptr<EngineTesting::CBlocksSinkRecorder>(new EngineTesting::CBlocksSinkRecorder(log, name, names));
    }

    PObj::CPtr<IBatch> batch;
    PObj::CPtr<IBatchPage> page;
    std::unique_ptr<EngineTesting::CPageLocked> locked;
    EngineTesting::CBlockNames names;
    IBlock *root = nullptr, *C = nullptr, *A = nullptr, *B = nullptr, *D = nullptr;
    // One log for all recorders of a test, so the order of calls between different sinks, and
    // between a container and one inside it, can be compared as a single list.
    std::vector<std::string> log;
    std::vector<std::pair<INotifySource<IBlocksNotification>*, IBlocksNotification*>> advised;
    // A member and not a local of the case that makes it: the case's call returns at once, while
    // the sink must still be there to hear the undo and the redo.
    std::unique_ptr<EngineTesting::CBlocksSinkRecorder> innerSink;
    std::vector<PObj::CPtr<IBlock>> alive;  // the sources of the advised sinks
};

// Four sinks are advised with priorities 0, 2000, 0, 1000 and are expected as 2000, 1000, then the
// zeros in the order they came. The list is changed from inside a call, so a source must not walk
// a list fixed at the start: the sink dropped there is left out at once, and the one added is
// still reached in the same round.
TEST_F(LayoutModel, SinksRunByPriorityInAdviseOrderAndMayChangeTheListWhileCalled)
{
    auto first0 = Recorder("a0"), high = Recorder("h2000"), second0 = Recorder("b0"), middle = Recorder("m1000"),
         late = Recorder("late");
    AdviseBlocks(C, first0.get(), 0);
    AdviseBlocks(C, high.get(), 2000);
    AdviseBlocks(C, second0.get(), 0);
    AdviseBlocks(C, middle.get(), 1000);
    auto* source = PObj::CheckCast<INotifySource<IBlocksNotification>>(C);
    // The renderer's sink drops the second view and brings a new one: the dropped view is not called
    // this time; the new one stands behind the renderer and hears this notification already.
    middle->OnCall = [&] {
        source->Unadvise(second0.get());
        if (middle->OnCall) {
            source->Advise(late.get(), 0);
            // Advised by hand here and not through AdviseBlocks, so the pair has to be noted for
            // TearDown as well. The container itself is already held in alive from the earlier
            // calls.
            advised.push_back({source, late.get()});
        }
        // The hook works for one notification only. The Move that follows runs over the settled
        // list of h2000, m1000, a0 and late, which shows that the change made during the first
        // round lasted.
        middle->OnCall = nullptr;
    };
    ModelList(C)->Insert(Made(Engine::BT_Text, "X"), 1);
    ModelList(C)->Move(0, 1);
    EXPECT_EQ((std::vector<std::string>{"h2000 added C [1] in=4", "m1000 added C [1] in=4", "a0 added C [1] in=4",
                                        "late added C [1] in=4", "h2000 renumbered C [1 0 2 3]", "m1000 renumbered C [1 0 2 3]",
                                        "a0 renumbered C [1 0 2 3]", "late renumbered C [1 0 2 3]"}),
              log);
    // A sink may be advised once per source; a second time is an internal error, even with another
    // priority.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { source->Advise(high.get(), 5); }));
}

// Each call on a fresh C = [A, B, D]: what the sinks receive, and what undo and redo send.
TEST_F(LayoutModel, ContainerCallsSendTheirNotificationsAndUndoSendsTheInverse)
{
    using Lines = std::vector<std::string>;
    // Shared by the cases and filled only when a case runs. It is declared before the table
    // because the lambdas hold it by reference.
    PObj::CArray<int> indices;
    struct {
        const char* name;
        std::function<void()> call;
        // The forward lines are expected twice, from the call itself and from the redo; the undo
        // lines are those of the inverse change. In a renumbered line the number at an old place
        // is the new place: moving A of [A B D] from 0 to 2 gives [B D A], so A went to 2, B to 0,
        // D to 1, written [2 0 1]. Going back, B goes to 1, D to 2 and A to 0, written [1 2 0].
        Lines forward, undo;
    } cases[] = {
        {"insert", [&] { ModelList(C)->Insert(Made(Engine::BT_Text, "X"), 1); }, {"added C [1] in=4"},
         {"before C [1] in=4", "deleted C [1] X detached"}},
        {"delete at",
         [&] { ModelList(C)->DeleteAt(ModelIndices(indices, {2, 0})); },
         {"before C [0 2] in=3", "deleted C [0 2] A D detached"},
         {"added C [0 2] in=3"}},
        {"move", [&] { ModelList(C)->Move(0, 2); }, {"renumbered C [2 0 1]"}, {"renumbered C [1 2 0]"}},
        {"convert",
         [&] {
             PObj::CPtr<IBlock> made = ModelSupport()->ConvertBlock(B, Engine::BT_Table);
             // The new block can be named only after the conversion has returned, when its
             // notifications are already in the log. That does no harm, since an added line prints
             // places and no names; the name first shows when the undo deletes the block.
             names[made.Ptr()] = "B'";
             EXPECT_EQ(Engine::BT_Table, ModelList(C)->Item(1)->GetType());
         },
         {"before C [1] in=3", "deleted C [1] B detached", "added C [1] in=3"},
         {"before C [1] in=3", "deleted C [1] B' detached", "added C [1] in=3"}},
        {"replace",
         [&] { page->GetLayout()->ReplaceBlock(B, Made(Engine::BT_Barcode, "Y")); },
         {"before C [1] in=3", "deleted C [1] B detached", "added C [1] in=3"},
         {"before C [1] in=3", "deleted C [1] Y detached", "added C [1] in=3"}},
        {"insert a container",
         [&] {
             // K is filled while it stands outside the layout and before its sink is advised, so
             // these two inserts leave no lines. What the inner sink hears is the insertion of K
             // as a whole: the outer container reports K first, then K reports its own blocks. The
             // undo runs the other way, inner blocks first.
             PObj::CPtr<IBlock> K = Made(Engine::BT_Container, "K");
             ModelList(K)->Insert(Made(Engine::BT_Text, "P"), 0);
             ModelList(K)->Insert(Made(Engine::BT_Text, "Q"), 1);
             innerSink = Recorder("s");
             AdviseBlocks(K, innerSink.get(), 0);
             ModelList(C)->Insert(K, 3);
         },
         {"added C [3] in=4", "s added K [0 1] in=2"},
         {"s before K [0 1] in=2", "s deleted K [0 1] P Q detached", "before C [3] in=4", "deleted C [3] K detached"}},
    };
    for (const auto& c : cases) {
        NewPage();
        PObj::CPtr<IUndoStack> stack = PObj::CreateObject<IUndoStack>(L"UndoStack");
        // The stack is attached when the page is complete, so that building it is not recorded and
        // a single Undo leads back to the XML taken below.
        PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(stack);
        // A recorder with an empty name begins its lines with the space that would follow the
        // name. The strip below removes it, so that the expected lines can be written without a
        // name, while those of the inner sink keep their "s".
        auto sink = Recorder("");
        AdviseBlocks(C, sink.get(), 1000);
        const std::string before = EngineTesting::PageXml(page);
        log.clear();
        c.call();
        auto strip = [](Lines lines) {
            for (auto& line : lines)
                if (line.rfind(" ", 0) == 0)
                    line = line.substr(1);
            return lines;
        };
        EXPECT_EQ(c.forward, strip(log)) << c.name;
        const std::string after = EngineTesting::PageXml(page);
        // Guards the comparisons after it: a call that changed nothing would pass both the undo
        // and the redo checks without proving anything.
        EXPECT_NE(before, after) << c.name;
        log.clear();
        stack->Undo();
        EXPECT_EQ(c.undo, strip(log)) << c.name;
        EXPECT_EQ(before, EngineTesting::PageXml(page)) << c.name;
        // Compares the address, not the contents. In the case that deletes places 2 and 0, A
        // leaves the list and the undo must put back that very object, since other code may still
        // point to it.
        EXPECT_EQ(A, ModelList(C)->Item(0)) << c.name;  // the same objects come back
        log.clear();
        stack->Redo();
        EXPECT_EQ(c.forward, strip(log)) << c.name;
        EXPECT_EQ(after, EngineTesting::PageXml(page)) << c.name;
        // The sink is a local of this pass, so it must be off the container before the pass ends.
        // The stack is detached next for the same reason: the page should not go on recording into
        // it.
        TearDown();
        PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(nullptr);
    }
}

// Removal works from the inside out: K reports the loss of P and Q before C reports the loss of K.
// The priorities do not cause this, as they order the sinks of one source only and the two sinks
// here sit on different sources.
TEST_F(LayoutModel, RemovingAContainerRemovesItsBlocksFirstAndItKeepsThem)
{
    PObj::CPtr<IBlock> K = Made(Engine::BT_Container, "K");
    ModelList(K)->Insert(Made(Engine::BT_Text, "P"), 0);
    ModelList(K)->Insert(Made(Engine::BT_Text, "Q"), 1);
    ModelList(C)->Insert(K, 3);
    auto outer = Recorder("c"), inner = Recorder("k");
    AdviseBlocks(C, outer.get(), 0);
    AdviseBlocks(K, inner.get(), 2000);
    ModelList(C)->Remove(3);
    EXPECT_EQ((std::vector<std::string>{"k before K [0 1] in=2", "k deleted K [0 1] P Q detached",
                                        "c before C [3] in=4", "c deleted C [3] K detached"}),
              log);
    // Once removed, K still lists P and Q and is still their owner, so the undo or a later insert
    // can bring the whole subtree back. Only the link to a layout is cut, for the inner blocks
    // too.
    EXPECT_EQ(2, ModelList(K)->Count());
    EXPECT_EQ(K.Ptr(), ModelList(K)->Item(0)->GetOwnerBlock());
    EXPECT_EQ(nullptr, ModelList(K)->Item(0)->GetLayout());
}

// Checks that a refused call is refused before it does anything: no notification, not even a
// "before" one, no undo record and no change of the page. All calls run on one page, so a trace
// left by one would also show in the comparisons after it.
TEST_F(LayoutModel, MisusedCallsChangeSendAndRecordNothing)
{
    IBlock* table = Table(2, 2);
    auto sink = Recorder("s");
    AdviseBlocks(C, sink.get(), 0);
    // This sink writes into the same log as the one on the container. It is a local and is not
    // noted in advised, so the test takes it off the table by hand at its end.
    EngineTesting::CBlockSinkRecorder tableSink(log);
    PObj::CheckCast<INotifySource<IBlockNotification>>(table)->Advise(&tableSink, 0);
    PObj::CPtr<IBlock> K = Made(Engine::BT_Container, "K");
    // From here C is [K A B D]. With four blocks, 4 would be the last valid place to insert at, so
    // 5 is refused, and the last place a block can move to is 3, so 4 is refused.
    ModelList(C)->Insert(K, 0);
    PObj::CPtr<IUndoStack> stack = PObj::CreateObject<IUndoStack>(L"UndoStack");
    PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(stack);
    // The insertion of K was heard by the sink and has to go from the log. The stack was attached
    // only after that insertion, so the check that nothing can be undone speaks of the refused
    // calls alone.
    log.clear();
    const std::string before = EngineTesting::PageXml(page);
    auto* tableBlock = PObj::CheckCast<ITableBlock>(table);
    PObj::CArray<int> indices;
    // The table is 2 by 2, with vertical lines at 100, 160, 220 and horizontal ones at 100, 130,
    // 160. The calls without a remark fail because a place is out of range or named twice, the
    // split reaches a third column, rows 0 to 1 are a single row with nothing to join, a cell
    // cannot become a barcode, the root cannot be converted, and B already stands in the layout
    // when it is to replace A.
    std::function<void()> calls[] = {
        [&] { ModelList(C)->Insert(Made(Engine::BT_Text, "X"), 5); },
        [&] { ModelList(C)->Insert(A, 0); },  // attached
        [&] { ModelList(K)->Insert(C, 0); },  // a container into its own descendant
        [&] { ModelList(C)->Move(0, 4); },
        [&] { ModelList(C)->Remove(-1); },
        [&] { ModelList(C)->DeleteAt(ModelIndices(indices, {1, 1})); },
        [&] { tableBlock->VSeparators()->Item(1)->Move(100); },  // onto the left edge
        [&] { tableBlock->VSeparators()->Item(1)->Move(500); },  // past the right edge
        [&] { tableBlock->VSeparators()->Remove(0); },           // an outer line
        [&] { tableBlock->HSeparators()->Insert(130); },         // on a line
        [&] { tableBlock->Cells()->Split(PObj::CRect(0, 0, 3, 1)); },
        [&] { tableBlock->Cells()->MergeRows(0, 1); },
        [&] { ModelSupport()->ConvertBlock(tableBlock->Cells()->Item(0)->GetBlock(), Engine::BT_Barcode); },
        [&] { ModelSupport()->ConvertBlock(root, Engine::BT_Text); },
        [&] { page->GetLayout()->ReplaceBlock(A, B); },
    };
    for (size_t i = 0; i < std::size(calls); i++) {
        EXPECT_TRUE(PObjTesting::RaisesInternalError(calls[i])) << i;
        EXPECT_EQ(before, EngineTesting::PageXml(page)) << i;
    }
    EXPECT_EQ(std::vector<std::string>(), log);
    EXPECT_FALSE(stack->CanUndo());
    PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(nullptr);
    PObj::CheckCast<INotifySource<IBlockNotification>>(table)->Unadvise(&tableSink);
}

// Covers blocks, texts and tables with one pattern: take the XML, change, take it again, undo,
// redo, and compare with the two. It looks only at the page's XML, so what a mutation keeps
// outside that XML is not checked here.
TEST_F(LayoutModel, EveryMutationUndoesToTheEarlierPageAndRedoesToTheLaterOne)
{
    PObj::CArray<int> indices;
    IBlock* table = nullptr;
    // The lambdas look the table, the cells and the lines up anew at each use. They hold the
    // variable by reference, because each pass of the loop builds another page and another table
    // after the cases were written down.
    auto cells = [&] { return PObj::CheckCast<ITableBlock>(table)->Cells(); };
    auto vertical = [&] { return PObj::CheckCast<ITableBlock>(table)->VSeparators(); };
    // Reaches the text through the block's id, as the storage files texts under ids and not under
    // block pointers. A is read from the fixture at the time of the call, so it is the block of
    // the current page.
    auto textOfA = [&] {
        DocumentProcessing::CBlockId id;
        id.CreateFromString(A->GetId());
        return page->GetTextStorage()->GetPageElementByBlock(id)->GetAsText()->GetAsAbstract();
    };
    auto paragraph = [&](int index) { return textOfA()->GetParagraph(index); };
    // Two rectangles of different widths, one below the other, so the region is not a plain
    // rectangle and both parts have to survive the undo and the redo.
    CRegionRects region;
    region.Add(PObj::CRect(7, 7, 12, 12));
    region.Add(PObj::CRect(7, 12, 16, 16));
    PObj::CPtr<ICharParams> bold = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    bold->GetFontFormatting()->SetBold(true, 3);
    struct {
        const char* name;
        std::function<void()> call;
    } cases[] = {
        {"insert", [&] { ModelList(C)->Insert(Made(Engine::BT_Text, "X"), 1); }},
        {"delete at", [&] { ModelList(C)->DeleteAt(ModelIndices(indices, {2, 0})); }},
        {"move", [&] { ModelList(C)->Move(2, 0); }},
        {"convert", [&] { ModelSupport()->ConvertBlock(A, Engine::BT_Picture); }},
        {"replace", [&] { page->GetLayout()->ReplaceBlock(D, Made(Engine::BT_Barcode, "Y")); }},
        {"region", [&] { A->SetRegion(region); }},
        {"layer", [&] { A->SetLayer(Engine::BLT_Hidden); }},
        {"attributes", [&] { PObj::CheckCast<IBinaryAttributes>(A)->ChangeAttributes(0, IBlock::F_HiddenText); }},
        {"background", [&] { A->SetBackgroundColor(0x123456); }},
        {"text block values", [&] { PObj::CheckCast<ITextBlock>(B)->SetRole(2); }},
        {"renumber", [&] { page->GetLayout()->PrepareRenumber(); }},
        {"structure", [&] { page->GetPageStructure()->BuildFromLayout(page->GetLayout()); }},
        {"insert char", [&] { paragraph(0)->InsertChar(2, L'x', bold); }},
        {"delete range", [&] { paragraph(1)->DeleteRange(1, 2); }},
        {"apply params", [&] { paragraph(0)->ApplyParams(1, 3, bold, 0, IFontFormatting::F_Bold, 1); }},
        {"hyperlink", [&] {
             PObj::CPtr<IHyperlink> link = PObj::CreateObject<IHyperlink>(L"Text::Hyperlink");
             link->SetAddress(L"mailto:a@b.c");
             paragraph(0)->SetHyperlink(1, 2, link);
         }},
        {"paragraph params", [&] {
             // Two paragraphs are changed in one case, so the call leaves more than one record.
             // The group around the call must still make them a single step.
             paragraph(0)->GetParagraphParams()->SetAlignment(2);
             paragraph(1)->GetParagraphParams()->SetBits(0x8, 0x8);
         }},
        {"text properties", [&] {
             IText* text = PObj::CheckCast<IText>(textOfA());
             text->SetReadOnly(true);
             text->SetModifiedByUser(true);
             text->SetOrientation(2);
         }},
        {"recognised params", [&] {
             PObj::CPtr<IRecognizedCharParams> recognized =
                 PObj::CreateObject<IRecognizedCharParams>(L"Text.RecognizedCharParams");
             recognized->SetRect(PObj::CRect(1, 2, 3, 4));
             paragraph(0)->SetRecognizedParams(1, recognized);
         }},
        {"lines", [&] {
             PObj::CArray<CRecognizedTextLine> lines;
             lines.Add(CRecognizedTextLine{0, 2});
             PObj::CheckCast<IRecognizedText>(textOfA())->SetLines(lines);
         }},
        {"insert paragraph", [&] { textOfA()->InsertParagraph(1)->InsertChar(0, L'n', bold); }},
        {"delete paragraph", [&] { textOfA()->DeleteParagraph(0); }},
        {"merge", [&] { cells()->Merge(PObj::CRect(0, 0, 2, 2)); }},
        {"split", [&] {
             // Splitting the merged cell restores the grid but not the contents: both texts stay
             // in the left cell and the right one comes back empty. That is why the page differs
             // from the earlier one although its cells lie as before.
             cells()->Merge(PObj::CRect(0, 0, 2, 1));
             cells()->Split(PObj::CRect(0, 0, 1, 1));
         }},
        {"merge rows", [&] { cells()->MergeRows(0, 3); }},
        {"insert line", [&] { vertical()->Insert(130); }},
        {"remove line", [&] { vertical()->Remove(1); }},
        {"move line", [&] { vertical()->Item(2)->Move(230); }},
        {"segment kind", [&] { vertical()->Item(1)->SetSegmentKind(0, 3); }},
        {"cell conversion", [&] { ModelSupport()->ConvertBlock(cells()->Item(4)->GetBlock(), Engine::BT_Picture); }},
    };
    for (const auto& c : cases) {
        NewPage();
        // Builds more than a single case needs: C becomes [A K B D] with P inside K, and a table
        // of 3 by 3 stands in the root. The cases that name places count on this order; deleting
        // {2, 0}, for one, takes B and A.
        table = Table(3, 3);
        PObj::CPtr<IBlock> K = Made(Engine::BT_Container, "K");
        ModelList(C)->Insert(K, 1);
        ModelList(K)->Insert(Made(Engine::BT_Text, "P"), 0);
        PObj::CPtr<IUndoStack> stack = PObj::CreateObject<IUndoStack>(L"UndoStack");
        PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(stack);
        const std::string before = EngineTesting::PageXml(page);
        {
            // The group closes at the end of this scope, and that has to happen before Undo is
            // called. Calls that record several changes, such as the split and the text
            // properties, come back with one Undo because of it.
            CUndoStackGroup group(stack.Ptr());
            c.call();
        }
        const std::string after = EngineTesting::PageXml(page);
        EXPECT_NE(before, after) << c.name;
        stack->Undo();
        EXPECT_EQ(before, EngineTesting::PageXml(page)) << c.name;
        EXPECT_FALSE(stack->CanUndo()) << c.name;  // the group is one step
        stack->Redo();
        EXPECT_EQ(after, EngineTesting::PageXml(page)) << c.name;
        PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(nullptr);
    }
    // Without a stack nothing is recorded.
    NewPage();
    // This change is made before the stack is attached. The stack starts empty, so attaching one
    // must not bring in what happened earlier.
    ModelList(C)->Move(0, 1);
    PObj::CPtr<IUndoStack> stack = PObj::CreateObject<IUndoStack>(L"UndoStack");
    PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(stack);
    EXPECT_FALSE(stack->CanUndo());
    PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(nullptr);
}

// Cells as "left,top,right,bottom:text" and the segment kinds of every line, to compare in tables.
std::vector<std::string> ModelCells(IBatchPage* page, IBlock* table)
{
    std::vector<std::string> out;
    ITableCells* cells = PObj::CheckCast<ITableBlock>(table)->Cells();
    for (int i = 0; i < cells->Count(); i++) {
        PObj::CRect g = cells->Item(i)->GetGridRect();
        IBlock* block = cells->Item(i)->GetBlock();
        // A cell prints as its grid rectangle and its text, so the merge of the first two rows and
        // columns reads "0,0,2,2:0,0|0,1|1,0|1,1". A cell holding a picture block is marked with
        // the word picture, and a cell without text ends at the colon.
        out.push_back(std::to_string(g.left) + "," + std::to_string(g.top) + "," + std::to_string(g.right) + "," +
                      std::to_string(g.bottom) + (block->GetType() == Engine::BT_Picture ? ":picture" : ":") +
                      EngineTesting::Utf8Of(ModelParagraphs(page, block).c_str()));
        // Checked on the way for each cell listed: whatever merged, split or converted the cells,
        // their blocks must still name the table as their owner.
        EXPECT_EQ(table, block->GetOwnerBlock());
    }
    return out;
}

std::string ModelKinds(IBlock* table)
{
    std::string out;
    auto* t = PObj::CheckCast<ITableBlock>(table);
    for (ITableSeparators* lines : {t->VSeparators(), t->HSeparators()}) {
        out += lines == t->VSeparators() ? "V" : " H";
        // A line is cut into segments by the lines that cross it, so a vertical line has as many
        // as there are rows: four horizontal lines make three segments.
        int segments = lines == t->VSeparators() ? t->HSeparators()->Count() - 1 : t->VSeparators()->Count() - 1;
        for (int i = 0; i < lines->Count(); i++) {
            out += " ";
            for (int k = 0; k < segments; k++)
                out += std::to_string(lines->Item(i)->GetSegmentKind(k));
        }
    }
    return out;
}

// Each case starts from a table of 3 by 3 with the texts "row,column", so the expected cells show
// at once where the words went. The kinds are compared as well, because a merge has to blank the
// segments inside the merged cell and a split has to bring them back.
TEST_F(LayoutModel, TablesMergeSplitAndCutOrJoinCellsAlongTheirLines)
{
    using Lines = std::vector<std::string>;
    IBlock* table = nullptr;
    auto cells = [&] { return PObj::CheckCast<ITableBlock>(table)->Cells(); };
    auto vertical = [&] { return PObj::CheckCast<ITableBlock>(table)->VSeparators(); };
    struct {
        const char* name;
        std::function<void()> call;
        Lines cells;
        std::string kinds;
    } cases[] = {
        {"merge",
         [&] { cells()->Merge(PObj::CRect(0, 0, 2, 2)); },
         {"0,0,2,2:0,0|0,1|1,0|1,1", "2,0,3,1:0,2", "2,1,3,2:1,2", "0,2,1,3:2,0", "1,2,2,3:2,1", "2,2,3,3:2,2"},
         "V 111 001 111 111 H 111 001 111 111"},
        {"merge then split through part of it",
         [&] {
             cells()->Merge(PObj::CRect(0, 0, 2, 2));
             // Asks for one quarter of the merged cell only. The split takes in the whole cell it
             // touches, so all four cells return; the joined text stays in the top left one and
             // the other three are empty.
             cells()->Split(PObj::CRect(1, 1, 2, 2));  // grows over the merged cell
         },
         {"0,0,1,1:0,0|0,1|1,0|1,1", "1,0,2,1:", "2,0,3,1:0,2", "0,1,1,2:", "1,1,2,2:", "2,1,3,2:1,2", "0,2,1,3:2,0",
          "1,2,2,3:2,1", "2,2,3,3:2,2"},
         "V 111 111 111 111 H 111 111 111 111"},
        {"a line through a merged cell",
         [&] {
             cells()->Merge(PObj::CRect(0, 0, 2, 1));
             EXPECT_EQ(1, vertical()->Insert(130));
         },
         {"0,0,1,1:0,0|0,1", "1,0,3,1:", "3,0,4,1:0,2", "0,1,1,2:1,0", "1,1,2,2:", "2,1,3,2:1,1", "3,1,4,2:1,2",
          "0,2,1,3:2,0", "1,2,2,3:", "2,2,3,3:2,1", "3,2,4,3:2,2"},
         "V 111 111 011 111 111 H 1111 1111 1111 1111"},
        {"a line removed beside a merged cell",
         [&] {
             cells()->Merge(PObj::CRect(0, 0, 1, 2));
             vertical()->Remove(1);
         },
         {"0,0,1,2:0,0|1,0|0,1|1,1", "1,0,2,1:0,2", "1,1,2,2:1,2", "0,2,1,3:2,0|2,1", "1,2,2,3:2,2"},
         "V 111 111 111 H 11 01 11 11"},
        {"merge rows",
         [&] {
             // A span of rows can be merged when it holds at least two rows and no cell sticks out
             // of it. Rows 0 to 2 qualify at first; once the middle column is merged over rows 1
             // and 2, a span ending at 2 would cut that cell, while rows 1 to 3 hold it whole.
             EXPECT_TRUE(cells()->CanMergeRows(0, 2));
             EXPECT_FALSE(cells()->CanMergeRows(1, 2));
             cells()->Merge(PObj::CRect(1, 1, 2, 3));
             EXPECT_FALSE(cells()->CanMergeRows(0, 2));
             EXPECT_TRUE(cells()->CanMergeRows(1, 3));
             cells()->MergeRows(1, 3);
         },
         {"0,0,1,1:0,0", "1,0,2,1:0,1", "2,0,3,1:0,2", "0,1,1,2:1,0|2,0", "1,1,2,2:1,1|2,1", "2,1,3,2:1,2|2,2"},
         "V 11 11 11 11 H 111 111 111"},
        {"a cell converted to a picture and back",
         [&] {
             // Cells are counted row by row, so item 4 is the middle one, with the text "1,1". The
             // block returned must be the one now standing in the cell, not a detached copy.
             PObj::CPtr<IBlock> picture = ModelSupport()->ConvertBlock(cells()->Item(4)->GetBlock(), Engine::BT_Picture);
             EXPECT_EQ(picture.Ptr(), cells()->Item(4)->GetBlock());
             // Item 5 goes to a picture and back to text. Its words are dropped by the first
             // conversion and do not return with the second, so the cell "1,2" is expected empty.
             ModelSupport()->ConvertBlock(cells()->Item(5)->GetBlock(), Engine::BT_Picture);
             ModelSupport()->ConvertBlock(cells()->Item(5)->GetBlock(), Engine::BT_Text);
         },
         {"0,0,1,1:0,0", "1,0,2,1:0,1", "2,0,3,1:0,2", "0,1,1,2:1,0", "1,1,2,2:picture", "2,1,3,2:", "0,2,1,3:2,0",
          "1,2,2,3:2,1", "2,2,3,3:2,2"},
         "V 111 111 111 111 H 111 111 111 111"},
    };
    for (const auto& c : cases) {
        NewPage();
        table = Table(3, 3);
        EngineTesting::CBlockSinkRecorder structure(log);
        PObj::CheckCast<INotifySource<IBlockNotification>>(table)->Advise(&structure, 0);
        log.clear();
        c.call();
        PObj::CheckCast<INotifySource<IBlockNotification>>(table)->Unadvise(&structure);
        EXPECT_EQ(c.cells, ModelCells(page, table)) << c.name;
        EXPECT_EQ(c.kinds, ModelKinds(table)) << c.name;
        // Stops the test when nothing was logged, since taking the first or last element of an
        // empty vector is undefined.
        ASSERT_FALSE(log.empty()) << c.name;
        // Whatever a case does in between, the first thing heard from the table is that its
        // structure is about to change and the last that it has changed. A view may rely on this
        // pair to drop and rebuild what it keeps of the cells.
        EXPECT_EQ("before structure", log.front()) << c.name;
        EXPECT_EQ("after structure", log.back()) << c.name;
    }
    // Grid positions of image points; the outer lines follow the table's region.
    NewPage();
    table = Table(3, 3);
    auto* t = PObj::CheckCast<ITableBlock>(table);
    // A point on a line belongs to the cell after it: x = 160 is the start of column 1 and y = 160
    // the start of row 2. For x = 99, left of the table, both parts of the answer are -1, although
    // the y alone would lie in row 2.
    EXPECT_EQ(PObj::CPoint(1, 2), t->GetGridPosition(PObj::CPoint(160, 160)));
    EXPECT_EQ(PObj::CPoint(-1, -1), t->GetGridPosition(PObj::CPoint(99, 160)));
    CRegionRects rects;
    rects.Add(PObj::CRect(90, 100, 210, 190));  // the third column goes
    table->SetRegion(rects);
    // The lines stood at 100, 160, 220 and 280. The new region ends at 210, so the line at 160 is
    // the only inner one left; the left edge moves out to 90 and the right edge becomes 210. Two
    // columns of three rows leave six cells.
    EXPECT_EQ(3, t->VSeparators()->Count());
    EXPECT_EQ(90, t->VSeparators()->Item(0)->GetPosition());
    EXPECT_EQ(210, t->VSeparators()->Item(2)->GetPosition());
    EXPECT_EQ(6, t->Cells()->Count());
}

TEST_F(LayoutModel, TextEditsTellTheRangesTheyReplaceAndTheFirstSetsTheEditedEvent)
{
    // The fixture's page already has a text and so cannot show the first edit. This second page
    // gets a block first, which leaves it without an edited event, and then a text, which sets
    // one.
    PObj::CPtr<IBatchPage> fresh = EngineTesting::AddPage(batch);
    EngineTesting::CPageLocked freshLock(fresh);
    IBlock* block = EngineTesting::AddBlock(fresh->GetLayout()->GetBlock(), Engine::BT_Text, PObj::CRect(0, 0, 9, 9));
    EXPECT_FALSE(fresh->GetEditedEvent());
    IText* text = EngineTesting::AddText(fresh, block, {L"abcdefghij", L"second"});
    ASSERT_TRUE(fresh->GetEditedEvent());
    EXPECT_FALSE(fresh->GetEditedEvent()->GetText(0).IsEmpty());
    std::vector<std::string> ranges;
    EngineTesting::CTextSinkRecorder sink(ranges);
    auto* source = PObj::CheckCast<INotifySource<ITextNotification>>(text);
    // The text and its abstract side must lead to the same source. Otherwise a sink advised
    // through one of them would miss the edits made through the other.
    EXPECT_EQ(source, PObj::CheckCast<INotifySource<ITextNotification>>(text->GetAsAbstract()));
    source->Advise(&sink, 1000);
    IAbstractTextParagraph* paragraph = text->GetParagraph(0);
    PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    params->GetFontFormatting()->SetItalic(true);
    // The cases share one text and build on each other, so their order matters. A replace line
    // holds the paragraph, the start, the old end and the new end. Inserting x at 3 of
    // "abcdefghij" gives "abcxdefghij" and 3 3 4; deleting five characters at 2 leaves "abghij"
    // and gives 2 7 2. The tools' replacement then makes "axybghij" and, after its deletion,
    // "axyij".
    struct {
        std::function<void()> call;
        std::vector<std::string> expected;
    } cases[] = {
        {[&] { paragraph->InsertChar(3, L'x', params); }, {"replace 0 3 3 4"}},
        {[&] { paragraph->DeleteRange(2, 5); }, {"replace 0 2 7 2"}},
        // The text tools' range replacement: the characters go in first, the old ones go after them.
        {[&] {
             paragraph->InsertChar(1, L'x', params);
             paragraph->InsertChar(2, L'y', params);
             paragraph->DeleteRange(3, 3);
         },
         {"replace 0 1 1 2", "replace 0 2 2 3", "replace 0 3 6 3"}},
        {[&] { paragraph->ApplyParams(0, 2, params, 0, IFontFormatting::F_Italic, 1); }, {"change 0 0 2"}},
        {[&] { text->GetAsAbstract()->InsertParagraph(1); }, {"insert 1 1"}},
        {[&] { text->GetAsAbstract()->DeleteParagraph(2); }, {"delete 2 1"}},
        {[&] { text->GetParagraph(1)->InsertTab(0, 0); }, {"replace 1 0 0 1"}},
        // Paragraph parameters change the whole paragraph; setting the same value sends nothing.
        {[&] { paragraph->GetParagraphParams()->SetAlignment(3); }, {"change 0 0 5"}},
        {[&] { paragraph->GetParagraphParams()->SetAlignment(3); }, {}},
    };
    for (size_t i = 0; i < std::size(cases); i++) {
        // Only the log is reset between the cases; the text keeps the edits of the cases before,
        // which is why the alignment change reports a paragraph of five characters.
        ranges.clear();
        cases[i].call();
        EXPECT_EQ(cases[i].expected, ranges) << i;
    }
    EXPECT_EQ(L"axyij", EngineTesting::TextOf(paragraph));
    source->Unadvise(&sink);
}

// Neighbouring characters with equal parameters must share one run, both after a range is cut out
// of a paragraph and after a change makes the parts equal again. The runs are counted in the
// page's XML.
TEST_F(LayoutModel, ParagraphsKeepRunsOfEqualParameters)
{
    IBlock* block = EngineTesting::AddBlock(root, Engine::BT_Text, PObj::CRect(0, 0, 9, 9));
    IText* text = EngineTesting::AddText(page, block, {L"plain text here"});
    IAbstractTextParagraph* paragraph = text->GetParagraph(0);
    PObj::CPtr<ICharParams> bold = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    bold->GetFontFormatting()->SetBold(true, 3);
    // Six characters from the start and four long, this is the word "text", so the paragraph falls
    // into "plain ", "text" and " here".
    paragraph->ApplyParams(6, 4, bold, 0, IFontFormatting::F_Bold, 1);
    const std::string xml = EngineTesting::PageXml(page);
    size_t runs = 0;
    // The space in the searched tag keeps longer tag names that begin in the same way out of the
    // count. Starting again one character further on moves past the tag just found.
    for (size_t at = xml.find("<run "); at != std::string::npos; at = xml.find("<run ", at + 1))
        runs++;
    EXPECT_EQ(2u + 3u, runs);  // A's two paragraphs, and plain / bold / plain
    // Covers all fifteen characters, so the three parts become equal and have to join. A's two
    // paragraphs keep their own runs and are counted in both totals.
    paragraph->ApplyParams(0, 15, bold, 0, IFontFormatting::F_Bold, 1);
    const std::string merged = EngineTesting::PageXml(page);
    runs = 0;
    for (size_t at = merged.find("<run "); at != std::string::npos; at = merged.find("<run ", at + 1))
        runs++;
    EXPECT_EQ(2u + 1u, runs);
    PObj::CPtr<ICharParams> read = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    paragraph->GetParams(14, read);
    EXPECT_TRUE(read->GetFontFormatting()->IsBold());
}

TEST_F(LayoutModel, SelectorsOnNestedContainersAndTablesAfterMergesAndRenumbering)
{
    IBlock* T = Table(2, 2);
    PObj::CPtr<IBlock> keepC(C);  // renumbering drops it from the layout
    ITableCells* cells = PObj::CheckCast<ITableBlock>(T)->Cells();
    // The names follow the order of the cells, row by row: X1 and X2 on top, X3 and X4 below.
    // Merging the top row keeps the block of its left cell, so X2 is the one missing later.
    for (int i = 0; i < cells->Count(); i++)
        names[cells->Item(i)->GetBlock()] = "X" + std::to_string(i + 1);
    PObj::CPtr<IBlock> K = Made(Engine::BT_Container, "K");
    ModelList(C)->Insert(K, 1);
    ModelList(K)->Insert(Made(Engine::BT_Text, "P"), 0);
    auto collect = [&](IBlock* from, uint32_t selector) {
        CBlocksArray blocks;
        from->CollectBlocks(selector, blocks);
        std::vector<std::string> out;
        for (int i = 0; i < blocks.Size(); i++)
            out.push_back(EngineTesting::NameOf(names, blocks[i]));
        return out;
    };
    using Names = std::vector<std::string>;
    // Shows how the bits work together. From C, 0x02 finds its own text blocks A and B, and 0x80
    // with it reaches P inside K as well. Cell blocks need 0x08 beside the bit of their type: 247
    // lacks that bit and lists the table without its cells, 255 has it and lists them. The cases
    // run in order, and the merge and the renumbering last for those after them.
    struct {
        std::function<void()> before;
        IBlock* from;
        uint32_t selector;
        Names expected;
    } cases[] = {
        {nullptr, C, 247, {"C", "A", "K", "P", "B", "D"}},
        {nullptr, C, 0x02, {"A", "B"}},
        {nullptr, C, 0x82, {"A", "P", "B"}},
        {nullptr, T, 0x04, {"T"}},
        {nullptr, T, 0x0C, {"T"}},  // cell blocks need their own type bit too
        {nullptr, T, 0x0A, {"X1", "X2", "X3", "X4"}},
        {nullptr, T, 0x02, {}},
        {nullptr, root, 138, {"A", "P", "B", "X1", "X2", "X3", "X4"}},
        {[&] { cells->Merge(PObj::CRect(0, 0, 2, 1)); }, T, 0x0A, {"X1", "X3", "X4"}},
        {[&] { page->GetLayout()->PrepareRenumber(); }, root, 247, {"root", "A", "P", "B", "D", "T"}},
        {nullptr, root, 255, {"root", "A", "P", "B", "D", "T", "X1", "X3", "X4"}},
    };
    for (size_t i = 0; i < std::size(cases); i++) {
        // Most cases have nothing to do first, and calling an empty std::function would throw.
        if (cases[i].before)
            cases[i].before();
        EXPECT_EQ(cases[i].expected, collect(cases[i].from, cases[i].selector)) << i;
    }
    EXPECT_EQ(nullptr, C->GetLayout());  // the containers went
    // Renumbering takes the containers away but not what they held: A, P, B and D move up to the
    // root in reading order, which the last two cases of the table show.
    EXPECT_EQ(root, A->GetOwnerBlock());
}

// Reads in binary mode so that files can be compared byte for byte. A file that cannot be opened
// gives an empty string, which a caller has to check for where it matters.
std::string ModelFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void ModelWriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// The page's XML file (pages/<guid>.xml) of a one-page batch folder.
std::string ModelPageFile(const std::string& folder)
{
    // Takes the first XML file met. The order in which a directory is walked is not specified, so
    // the batch must hold a single page for the answer to be certain.
    for (const auto& entry : std::filesystem::directory_iterator(folder + "/pages"))
        if (entry.path().extension() == ".xml")
            return entry.path().string();
    return std::string();
}

// The child answers with one int, so the checks made inside it are gathered into a number and
// judged by the parent.
int ModelInChild(const std::function<int()>& run)
{
    return EngineTesting::RunInChild(run);
}

// Replaces the first occurrence; the test fails when there is none.
std::string ModelReplace(std::string text, const std::string& from, const std::string& to)
{
    size_t at = text.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    // The failure above does not stop the test. Without this check the replacement at a missing
    // place would throw; as it is, the text goes back unchanged.
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// The framework makes a new fixture object for each test, so each test has a scratch folder of its
// own and the batches in it cannot meet.
class ModelFiles : public ::testing::Test {
protected:
    CTempFolder scratch{PObj::TempFile::GetTemporaryDir()};
};

// A page holding containers, a merged table with texts, text-block and barcode values, runs of
// character parameters and paragraph parameters; unlocked, opened again by another process: the
// same page XML.
TEST_F(ModelFiles, AnotherProcessReadsBackTheSamePageXml)
{
    const PObj::CUnicodeString folder = PObj::FileSystem::Merge(scratch.GetName(), L"model");
    const std::string folderText = EngineTesting::Utf8Of(folder);
    PObj::CPtr<IBatch> batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
    batch->Create(folder);
    PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(batch);
    std::string written;
    {
        // The lock covers the building and the taking of the XML. It ends with this scope, before
        // the batch is closed and the file is read from the disk.
        EngineTesting::CPageLocked locked(page);
        IBlock* root = page->GetLayout()->GetBlock();
        IBlock* C = EngineTesting::AddBlock(root, Engine::BT_Container, PObj::CRect(0, 0, 500, 500));
        IBlock* A = EngineTesting::AddBlock(C, Engine::BT_Text, PObj::CRect(10, 10, 200, 40));
        // Holds what is easily lost on the way through XML: spaces at both ends, markup
        // characters, an empty paragraph and a tab.
        IText* text = EngineTesting::AddText(page, A, {L"  leading and <bold> & trailing  ", L"", L"tab\there"});
        PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
        params->GetFontFormatting()->SetBold(true, 3);
        params->GetFontFormatting()->SetFace(L"Serif Face", 2, 3);
        params->SetLanguageName(L"German");
        params->ChangeFlags(0x10, 0x10);
        // Twelve characters from 2 on are "leading and ", so the paragraph has a plain run before
        // and after the styled one. The child later reads character 5, which lies inside it.
        text->GetParagraph(0)->ApplyParams(2, 12, params, 0x40010, IFontFormatting::F_Bold | IFontFormatting::F_FaceName, 1);
        text->GetParagraph(2)->GetParagraphParams()->SetAlignment(2);
        text->GetParagraph(2)->GetParagraphParams()->SetBorders(5);
        text->SetOrientation(1);
        // The first six characters get their own rectangles, 6 wide with a gap of 1, and two
        // variants each. Every second one has a variant with markup characters, and characters 4
        // and 5 also carry an attribute, so the entries differ and cannot be mistaken for one
        // another when read back.
        for (int i = 0; i < 6; i++) {
            PObj::CPtr<IRecognizedCharParams> recognized =
                PObj::CreateObject<IRecognizedCharParams>(L"Text.RecognizedCharParams");
            recognized->SetRect(PObj::CRect(10 + 7 * i, 12, 16 + 7 * i, 30));
            PObj::CArray<PObj::CUnicodeString> variants;
            variants.Add(L"l");
            variants.Add(i % 2 ? L"I <1>" : L"|");
            recognized->SetVariants(variants);
            dynamic_cast<IBinaryAttributes*>(recognized.Ptr())->ChangeAttributes(0, i > 3 ? 512 : 0);
            text->GetParagraph(0)->SetRecognizedParams(i, recognized);
        }
        // A line is a start and a length over the whole text, in which a paragraph break counts as
        // one character. The first paragraph has 33 characters, its break is at 33 and that of the
        // empty paragraph at 34, so the third one, 8 characters long, starts at 35.
        PObj::CArray<CRecognizedTextLine> lines;
        lines.Add(CRecognizedTextLine{0, 33});
        lines.Add(CRecognizedTextLine{35, 8});
        PObj::CheckCast<IRecognizedText>(text)->SetLines(lines);
        PObj::CPtr<IHyperlink> link = PObj::CreateObject<IHyperlink>(L"Text::Hyperlink");
        link->SetAddress(L"https://example.org/?a=1&b=<2>");
        link->SetKindFromAddress(link->GetAddress());
        text->GetParagraph(2)->SetHyperlink(1, 3, link);
        auto* values = PObj::CheckCast<ITextBlock>(A);
        values->SetRole(1);
        values->SetLanguage(L"German;English");
        values->SetInversion(2);
        IBlock* barcode = EngineTesting::AddBlock(C, Engine::BT_Barcode, PObj::CRect(10, 50, 90, 90));
        PObj::CheckCast<IBarcodeBlock>(barcode)->SetBarcodeType(100);
        IBlock* K = EngineTesting::AddBlock(C, Engine::BT_Container, PObj::CRect(0, 100, 400, 400));
        IBlock* table = EngineTesting::AddBlock(K, Engine::BT_Table, PObj::CRect(10, 110, 310, 200));
        EngineTesting::SetTableGrid(table, 3, 3);
        ITableCells* cells = PObj::CheckCast<ITableBlock>(table)->Cells();
        // The texts are given before the merge, so the merged cell has to carry the words of two
        // cells into the file. The segment changed next belongs to the right edge of the table and
        // lies beside the merge, not inside it.
        EngineTesting::AddText(page, cells->Item(0)->GetBlock(), {L"top left"});
        EngineTesting::AddText(page, cells->Item(1)->GetBlock(), {L"top middle"});
        cells->Merge(PObj::CRect(0, 0, 2, 2));
        PObj::CheckCast<ITableBlock>(table)->VSeparators()->Item(3)->SetSegmentKind(1, 3);
        EngineTesting::AddBlock(root, Engine::BT_Picture, PObj::CRect(300, 10, 400, 90))->SetLayer(Engine::BLT_Background);
        PObj::CheckCast<IBinaryAttributes>(A)->ChangeAttributes(0, 0x12);
        IBlock* footer = EngineTesting::AddBlock(root, Engine::BT_Text, PObj::CRect(10, 1300, 900, 1350));
        PObj::CheckCast<ITextBlock>(footer)->SetRole(2);
        EngineTesting::AddText(page, footer, {L"page 7"});
        page->GetPageStructure()->BuildFromLayout(page->GetLayout());
        EXPECT_EQ(IPageStructure::PSI_HeaderTitle, page->GetPageStructure()->GetItem(0).Kind);
        written = EngineTesting::PageXml(page);
    }
    batch->Close();
    const std::string file = ModelPageFile(folderText);
    const std::string onDisk = ModelFileText(file);
    ASSERT_FALSE(onDisk.empty());

    const int result = ModelInChild([&] {
        PObj::CPtr<IBatch> reopened = PObj::CreateObject<IBatch>(L"Engine::IBatch");
        reopened->Open(folder);
        PObj::CPtr<IBatchPage> again = reopened->GetPages()->GetItem(0);
        // Each check sets a bit of its own, so the number printed by the parent tells which of
        // them failed: 1 for the XML, 2 for the text, 4 for the character parameters.
        int bad = 0;
        {
            EngineTesting::CPageLocked locked(again);
            if (EngineTesting::PageXml(again) != written)
                bad |= 1;
            CBlocksArray texts;
            again->GetLayout()->GetBlock()->CollectBlocks(0x82, texts);
            DocumentProcessing::CBlockId id;
            id.CreateFromString(texts[0]->GetId());
            IText* text = again->GetTextStorage()->GetPageElementByBlock(id)->GetAsText();
            if (EngineTesting::TextOf(text->GetParagraph(0)) != L"  leading and <bold> & trailing  ")
                bad |= 2;
            PObj::CPtr<ICharParams> read = PObj::CreateObject<ICharParams>(L"Text::CharParams");
            text->GetParagraph(0)->GetParams(5, read);
            if (!read->GetFontFormatting()->IsBold() || read->GetLanguageName() != PObj::CUnicodeString(L"German"))
                bad |= 4;
            // A real change, made under one lock and taken back under the next. The final
            // comparison of bytes then speaks of a page that this process changed, and not merely
            // of one it had opened.
            again->SetComment(L"touched");
        }
        {
            // Written again without the comment: the same bytes as before.
            EngineTesting::CPageLocked locked(again);
            again->SetComment(L"");
        }
        reopened->Close();
        return bad;
    });
    EXPECT_EQ(0, result);
    EXPECT_EQ(onDisk, ModelFileText(file));
}

// Damaged page files cost only their page; the plain paragraphs of earlier files still read.
TEST_F(ModelFiles, InconsistentModelsMakeADamagedPageAndEarlierFilesStillOpen)
{
    const PObj::CUnicodeString folder = PObj::FileSystem::Merge(scratch.GetName(), L"damaged");
    const std::string folderText = EngineTesting::Utf8Of(folder);
    PObj::CPtr<IBatch> batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
    batch->Create(folder);
    PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(batch);
    std::wstring firstId, secondId;
    {
        EngineTesting::CPageLocked locked(page);
        IBlock* root = page->GetLayout()->GetBlock();
        IBlock* first = EngineTesting::AddBlock(root, Engine::BT_Text, PObj::CRect(0, 0, 50, 50));
        EngineTesting::AddText(page, first, {L"old words"});
        IBlock* second = EngineTesting::AddBlock(root, Engine::BT_Text, PObj::CRect(0, 60, 50, 90));
        IBlock* table = EngineTesting::AddBlock(root, Engine::BT_Table, PObj::CRect(0, 100, 90, 190));
        EngineTesting::SetTableGrid(table, 3, 3);
        PObj::CheckCast<ITableBlock>(table)->Cells()->Merge(PObj::CRect(0, 0, 2, 2));
        // The ids are copied as strings while the page is locked. The blocks are not used after
        // the batch is closed, but the file is edited by these ids below.
        firstId = first->GetId().Ptr();
        secondId = second->GetId().Ptr();
    }
    batch->Close();
    const std::string file = ModelPageFile(folderText);
    const std::string good = ModelFileText(file);
    // Seventy blocks, one inside the other. The two digits in front make each id different and
    // complete its first group to eight characters, so the page is refused for its depth and not
    // for a repeated or malformed id.
    std::string nested;
    for (int i = 0; i < 70; i++)
        nested += "<block attributes=\"0\" background=\"0\" id=\"{" + std::string(i < 10 ? "0" : "") + std::to_string(i) +
                  "345678-1234-1234-1234-123456789012}\" layer=\"1\" type=\"6\">";
    for (int i = 0; i < 70; i++)
        nested += "</block>";
    // The words are found first; the search then goes backwards to the opening tag and forwards
    // past the closing one. This picks the paragraph of these words wherever it stands in the
    // file, and the whole element is replaced by one without attributes or runs.
    const size_t words = good.find(">old words");
    const size_t paragraphStart = good.rfind("<paragraph ", words);
    const size_t paragraphEnd = good.find("</paragraph>", words) + std::string("</paragraph>").size();
    std::string plain = good;
    plain.replace(paragraphStart, paragraphEnd - paragraphStart, "<paragraph>old words</paragraph>");
    // Each text differs from the good file in one point. The merged cell covers columns 0 and 1 of
    // rows 0 and 1: with its right edge at 3 it lies over the cell beside it, with its bottom at 1
    // it leaves two places of row 1 without a cell. A line of three segments needs three kinds, so
    // two are too few.
    struct {
        const char* name;
        std::string text;
        bool damaged;
    } cases[] = {
        {"duplicate id", ModelReplace(good, EngineTesting::Utf8Of(secondId.c_str()), EngineTesting::Utf8Of(firstId.c_str())), true},
        {"overlapping cells", ModelReplace(good, "<cell bottom=\"2\" left=\"0\" right=\"2\" top=\"0\">",
                                          "<cell bottom=\"2\" left=\"0\" right=\"3\" top=\"0\">"), true},
        {"a hole", ModelReplace(good, "<cell bottom=\"2\" left=\"0\" right=\"2\" top=\"0\">",
                               "<cell bottom=\"1\" left=\"0\" right=\"2\" top=\"0\">"), true},
        {"kinds of the wrong length", ModelReplace(good, "kinds=\"0 0 1\"", "kinds=\"0 0\""), true},
        {"nesting deeper than 64", ModelReplace(good, "</blocks>", nested + "</blocks>"), true},
        {"a plain paragraph", plain, false},
    };
    for (const auto& c : cases) {
        ModelWriteFile(file, c.text);
        PObj::CPtr<IBatch> reopened = PObj::CreateObject<IBatch>(L"Engine::IBatch");
        reopened->Open(folder);
        PObj::CPtr<IBatchPage> again = reopened->GetPages()->GetItem(0);
        // Opening the batch must not fail for any of these files. The damage shows as an error
        // text on the page alone, and the plain paragraph must leave that text empty.
        EXPECT_EQ(c.damaged, !again->GetErrorText().IsEmpty()) << c.name;
        if (!c.damaged) {
            EngineTesting::CPageLocked locked(again);
            CBlocksArray texts;
            again->GetLayout()->GetBlock()->CollectBlocks(0x02, texts);
            DocumentProcessing::CBlockId id;
            id.CreateFromString(texts[0]->GetId());
            EXPECT_EQ(L"old words",
                      EngineTesting::TextOf(again->GetTextStorage()->GetPageElementByBlock(id)->GetAsText()->GetParagraph(0)));
        }
        reopened->Close();
        EXPECT_EQ(c.text, ModelFileText(file)) << c.name;  // never written over
    }
}

// The texts of CharactersXmlCannotCarryComeBackAsTheyWere, read back.
void CheckControlsReadBack(IBatchPage* again, const std::vector<std::wstring>& texts)
{
    EngineTesting::CPageLocked locked(again);
    CBlocksArray blocks;
    again->GetLayout()->GetBlock()->CollectBlocks(Engine::BS_Text, blocks);
    // An ASSERT may only stand in a function without a result, and it leaves that function alone:
    // the caller goes on after a failure here.
    ASSERT_EQ(1, blocks.Size());
    DocumentProcessing::CBlockId id;
    id.CreateFromString(blocks[0]->GetId());
    IText* text = again->GetTextStorage()->GetPageElementByBlock(id)->GetAsText();
    // One more than the texts, because the page was started with a paragraph "x" before they were
    // appended. The texts therefore begin at paragraph 1.
    ASSERT_EQ(static_cast<int>(texts.size()) + 1, text->GetParagraphsCount());
    for (size_t t = 0; t < texts.size(); t++)
        EXPECT_EQ(texts[t], EngineTesting::TextOf(text->GetParagraph(static_cast<int>(t) + 1))) << t;
    EXPECT_EQ(PObj::CUnicodeString(L"mailto:a\x02@b"), text->GetParagraph(1)->GetHyperlink(0)->GetAddress());
    PObj::CArray<PObj::CUnicodeString> read;
    text->GetParagraph(1)->GetRecognizedParams(1)->GetVariants(read);
    ASSERT_EQ(1, read.Size());
    EXPECT_EQ(PObj::CUnicodeString(L"\x03"), read[0]);
}

// Recognised text may hold characters XML 1.0 cannot carry (controls, NUL, CR, lone surrogates,
// non-characters): they are written escaped and come back as they were; a broken escape makes a
// damaged page.
TEST_F(ModelFiles, CharactersXmlCannotCarryComeBackAsTheyWere)
{
    const PObj::CUnicodeString folder = PObj::FileSystem::Merge(scratch.GetName(), L"controls");
    const std::string folderText = EngineTesting::Utf8Of(folder);
    // Literals are cut where the next letter could be read as a hex digit: "\x01b" would be the
    // single character 0x1b. The third text needs its length, 10, since a string made from the
    // pointer alone would end at the NUL. The last one only looks like an escape and must come
    // back as the same letters, not as "A".
    const std::vector<std::wstring> texts = {
        std::wstring(L"a\x01" L"b"),
        std::wstring(L"back\\slash and cr\r"),
        std::wstring(L"nul\0inside", 10),
        std::wstring(L"non\xFFFE" L"character and \xD800 surrogate"),
        std::wstring(L"plain \\u00000041 stays"),
    };
    PObj::CPtr<IBatch> batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
    batch->Create(folder);
    PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(batch);
    {
        EngineTesting::CPageLocked locked(page);
        IBlock* block = EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Text, PObj::CRect(0, 0, 90, 90));
        IText* text = EngineTesting::AddText(page, block, {L"x"});
        IAbstractText* abstract = text->GetAsAbstract();
        PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
        for (size_t t = 0; t < texts.size(); t++) {
            // Appended behind the paragraph "x" and filled character by character, so that a NUL
            // goes in like any other character and no string call can cut the text short.
            IAbstractTextParagraph* paragraph = abstract->InsertParagraph(abstract->GetParagraphsCount());
            for (size_t c = 0; c < texts[t].size(); c++)
                paragraph->InsertChar(static_cast<int>(c), texts[t][c], params);
        }
        PObj::CPtr<IHyperlink> link = PObj::CreateObject<IHyperlink>(L"Text::Hyperlink");
        link->SetAddress(L"mailto:a\x02@b");
        text->GetParagraph(1)->SetHyperlink(0, 1, link);
        PObj::CPtr<IRecognizedCharParams> recognized = PObj::CreateObject<IRecognizedCharParams>(L"Text.RecognizedCharParams");
        PObj::CArray<PObj::CUnicodeString> variants;
        variants.Add(L"\x03");
        recognized->SetVariants(variants);
        text->GetParagraph(1)->SetRecognizedParams(1, recognized);
    }
    batch->Close();
    {
        PObj::CPtr<IBatch> reopened = PObj::CreateObject<IBatch>(L"Engine::IBatch");
        reopened->Open(folder);
        PObj::CPtr<IBatchPage> again = reopened->GetPages()->GetItem(0);
        ASSERT_TRUE(again->GetErrorText().IsEmpty());
        CheckControlsReadBack(again, texts);
        reopened->Close();
    }
    const std::string file = ModelPageFile(folderText);
    const std::string good = ModelFileText(file);
    EXPECT_EQ(std::string::npos, good.find("&#x1;")) << "no control character reaches the file";
    // An escape is a backslash, a u and eight hex digits. The three broken ones have letters that
    // are no digits, an x for the u with a digit too few, and a minus sign, which a lenient number
    // parser would accept.
    for (const char* broken : {"\\uZZZZZZZZ", "\\x0000001", "\\u-0000001"}) {
        ModelWriteFile(file, ModelReplace(good, "\\u00000001", broken));
        PObj::CPtr<IBatch> reopened = PObj::CreateObject<IBatch>(L"Engine::IBatch");
        reopened->Open(folder);
        EXPECT_FALSE(reopened->GetPages()->GetItem(0)->GetErrorText().IsEmpty()) << broken;
        reopened->Close();
    }
}

// What is attached to a character has to follow it when text is put in before it. After x goes in
// at the front of "cdef", the values of d move from 1 to 2 and the link on "ef" from 2 and 3 to 3
// and 4.
TEST_F(LayoutModel, RecognisedCharactersAndHyperlinksMoveWithTheirCharacters)
{
    IBlock* block = EngineTesting::AddBlock(root, Engine::BT_Text, PObj::CRect(0, 0, 9, 9));
    IText* text = EngineTesting::AddText(page, block, {L"ab", L"cdef"});
    IAbstractTextParagraph* paragraph = text->GetParagraph(1);
    PObj::CPtr<IRecognizedCharParams> recognized = PObj::CreateObject<IRecognizedCharParams>(L"Text.RecognizedCharParams");
    recognized->SetRect(PObj::CRect(1, 2, 3, 4));
    paragraph->SetRecognizedParams(1, recognized);  // 'd'
    PObj::CPtr<IHyperlink> link = PObj::CreateObject<IHyperlink>(L"Text::Hyperlink");
    link->SetAddress(L"#chapter");
    link->SetKindFromAddress(link->GetAddress());
    paragraph->SetHyperlink(2, 2, link);  // "ef"
    PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    paragraph->InsertChar(0, L'x', params);  // "xcdef"
    EXPECT_FALSE(paragraph->GetRecognizedParams(1));
    ASSERT_TRUE(paragraph->GetRecognizedParams(2));
    EXPECT_EQ(PObj::CRect(1, 2, 3, 4), paragraph->GetRecognizedParams(2)->GetRect());
    // Over the text, a paragraph break counts one: "ab" + break, then "xcdef".
    auto* recognizedText = PObj::CheckCast<IRecognizedText>(text);
    // Counted over the text, a and b are 0 and 1, the break is 2, x is 3, c is 4 and d is 5. The
    // break has no recognised values of its own.
    ASSERT_TRUE(recognizedText->GetCharParams(5));
    EXPECT_FALSE(recognizedText->GetCharParams(2));
    int start = 0, end = 0;
    // Any character of the link gives its whole range; the end is one past the last character, so
    // "ef" in "xcdef" is 3 to 5.
    ASSERT_TRUE(paragraph->GetHyperlinkRange(4, start, end));
    EXPECT_EQ(3, start);
    EXPECT_EQ(5, end);
    EXPECT_EQ(1, paragraph->GetHyperlink(3)->GetKind());
    link->SetAddress(L"#changed");  // the text keeps its own copy
    EXPECT_EQ(PObj::CUnicodeString(L"#chapter"), paragraph->GetHyperlink(3)->GetAddress());
    // A null link over a range takes away the links in it, here over the whole paragraph.
    paragraph->SetHyperlink(0, 5, nullptr);
    EXPECT_FALSE(paragraph->GetHyperlinkRange(4, start, end));
    // The kind is read from the form of the address: a leading "#" gives 1, a web address 2 even
    // without its scheme, a file path 3 with or without one, a mail address 4 likewise. An empty
    // address gives 0.
    struct {
        const wchar_t* address;
        int kind;
    } kinds[] = {{L"#top", 1},        {L"http://x.org", 2}, {L"www.x.org", 2}, {L"file:///tmp/a", 3},
                 {L"/home/a.txt", 3}, {L"mailto:a@b.c", 4}, {L"a@b.c", 4},     {L"", 0}};
    for (const auto& k : kinds) {
        link->SetKindFromAddress(k.address);
        EXPECT_EQ(k.kind, link->GetKind()) << EngineTesting::Utf8Of(k.address);
    }
}

// Counts the notifications only, so the test can tell that a change over several pages is sent
// once and not once per page.
class ModelDocumentSink : public IBatchDocumentDataNotification {
public:
    void NotifyDocumentGlobalDataStorageChanged(IBatchDocumentData*) override { calls++; }
    int calls = 0;
};

// Styles: the engine's own ones, placements by page number, replacement and removal over the
// pages' texts, and engine.xml keeping them.
TEST_F(ModelFiles, StylesArePlacedReplacedRemovedAndKept)
{
    const PObj::CUnicodeString folder = PObj::FileSystem::Merge(scratch.GetName(), L"styles");
    PObj::CPtr<IBatch> batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
    batch->Create(folder);
    IBatchDocumentData* data = batch->GetDocumentData();
    IGlobalStyleStorage* storage = data->GetGlobalStyleStorage();
    ModelDocumentSink sink;
    PObj::CheckCast<INotifySource<IBatchDocumentDataNotification>>(data)->Advise(&sink, 0);
    PObj::CPtr<ITextStyleNameTool> tool = PObj::CreateObject<ITextStyleNameTool>(L"Engine::ITextStyleNameTool");
    // The engine's own styles come first in the storage, so this count is also the index of the
    // first style added by the test. The reopened batch is read by the same index.
    const int builtIn = storage->GetStylesCount();
    ASSERT_GT(builtIn, 0);
    EXPECT_TRUE(tool->IsStyleName(storage->GetStyle(0)));
    PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    params->GetFontFormatting()->SetItalic(true);
    const IParagraphStyle* quote = storage->AddStyle(L"Quote", 0);
    const IFontStyle* quoteFont = storage->AddFontStyle(quote, L"Quote", params);
    const IParagraphStyle* unused = storage->AddStyle(L"Unused", 2);
    const IFontStyle* unusedFont = storage->AddFontStyle(unused, L"Unused", params);
    EXPECT_FALSE(tool->IsStyleName(quote));
    // One notification for each of the four additions: two paragraph styles and two font styles.
    EXPECT_EQ(4, sink.calls);
    // The ids are copied now because the replacement below removes the quote from the storage,
    // after which the pointers to it and to its font style are not to be used.
    const PObj::CUnicodeString quoteId = quote->GetId(), unusedId = unused->GetId();
    const int quoteFontId = quoteFont->GetId();

    // Pages 1 and 3 carry the quote's font style.
    std::vector<PObj::CPtr<IBatchPage>> pages;
    for (int i = 0; i < 3; i++)
        pages.push_back(EngineTesting::AddPage(batch));
    PObj::CPtr<ICharParams> styled = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    styled->SetStyleId(quoteFontId);
    // These are indices from 0, while the places are page numbers from 1: pages 0 and 2 are
    // expected as 1 and 3. The page between them has no styled text and must not be listed.
    for (int i : {0, 2}) {
        EngineTesting::CPageLocked locked(pages[static_cast<size_t>(i)]);
        IBlock* block = EngineTesting::AddBlock(pages[static_cast<size_t>(i)]->GetLayout()->GetBlock(), Engine::BT_Text,
                                                PObj::CRect(0, 0, 9, 9));
        IText* text = EngineTesting::AddText(pages[static_cast<size_t>(i)], block, {L"quoted words"});
        text->GetParagraph(0)->ApplyParams(0, 6, styled, ICharParams::CP_Style, 0, 1);
    }
    auto placesOf = [&](const IFontStyle* font) {
        PObj::CArray<uint32_t> places;
        storage->StylesPlacementInfo()->GetPlaces(font, places);
        std::vector<uint32_t> out;
        for (int i = 0; i < places.Size(); i++)
            out.push_back(places[i]);
        return out;
    };
    EXPECT_EQ((std::vector<uint32_t>{1, 3}), placesOf(quoteFont));
    EXPECT_EQ(std::vector<uint32_t>(), placesOf(unusedFont));

    // The quote's characters take the unused style's font style; the quote goes to the deleted ids.
    PObj::CArray<PObj::CUnicodeString> oldIds, newIds;
    oldIds.Add(quoteId);
    newIds.Add(unusedId);
    batch->GetProcessor()->ReplaceTextStyles(oldIds, newIds);
    EXPECT_EQ(builtIn + 1, storage->GetStylesCount());
    EXPECT_TRUE(data->GetDeletedStylesStorage()->HasStyle(quoteId));
    // Fetched again after the replacement. The quote stood at this index; with it gone, the style
    // named Unused has moved down into its place.
    unusedFont = storage->GetStyle(builtIn)->GetFontStyle(0);
    EXPECT_EQ((std::vector<uint32_t>{1, 3}), placesOf(unusedFont));
    // One more than before: the replacement touched two pages, the style list and the deleted ids,
    // yet the sink heard of it once.
    EXPECT_EQ(5, sink.calls);
    PObj::CheckCast<INotifySource<IBatchDocumentDataNotification>>(data)->Unadvise(&sink);
    batch->GetPages()->Commit();
    batch->Close();

    PObj::CPtr<IBatch> reopened = PObj::CreateObject<IBatch>(L"Engine::IBatch");
    reopened->Open(folder);
    IGlobalStyleStorage* again = reopened->GetDocumentData()->GetGlobalStyleStorage();
    ASSERT_EQ(builtIn + 1, again->GetStylesCount());
    EXPECT_EQ(unusedId, again->GetStyle(builtIn)->GetId());
    EXPECT_TRUE(again->GetStyle(builtIn)->GetFontStyle(0)->GetParams()->GetFontFormatting()->IsItalic());
    EXPECT_TRUE(reopened->GetDocumentData()->GetDeletedStylesStorage()->HasStyle(quoteId));
    EXPECT_EQ((std::vector<uint32_t>{1, 3}),
              [&] {
                  PObj::CArray<uint32_t> places;
                  again->StylesPlacementInfo()->GetPlaces(again->GetStyle(builtIn)->GetFontStyle(0), places);
                  return std::vector<uint32_t>(places.Size() ? std::vector<uint32_t>{places[0], places[1]} : std::vector<uint32_t>());
              }());
    // Every character loses its style; only the engine's own styles stay.
    reopened->GetProcessor()->RemoveAllTextStyles();
    EXPECT_EQ(builtIn, again->GetStylesCount());
    PObj::CPtr<IBatchPage> first = reopened->GetPages()->GetItem(0);
    EngineTesting::CPageLocked locked(first);
    CBlocksArray texts;
    first->GetLayout()->GetBlock()->CollectBlocks(0x02, texts);
    DocumentProcessing::CBlockId id;
    id.CreateFromString(texts[0]->GetId());
    PObj::CPtr<ICharParams> read = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    first->GetTextStorage()->GetPageElementByBlock(id)->GetAsText()->GetParagraph(0)->GetParams(0, read);
    // Style id 0 stands for a character without a style. The parameters are read from the first
    // character, which had the replaced style until the removal.
    EXPECT_EQ(0, read->GetStyleId());
    // The engine's own styles cannot be removed one by one either; trying it is an internal error.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { again->RemoveStyle(again->GetStyle(0)->GetId()); }));
}

class ModelStructureSink : public IPageStructureNotification {
public:
    void NotifyAfterPageStructureChange(IPageStructure*) override { calls++; }
    int calls = 0;
};

// Titles from text blocks of roles 1 and 2, background pictures, a section with a column per
// container, incuts; a misused structure is refused.
TEST_F(LayoutModel, ThePageStructureComesFromTheLayout)
{
    // The fixture's container would add a column of its own, so the page is built anew from an
    // empty root.
    ModelList(root)->Remove(0);  // C goes
    auto add = [&](IBlock* owner, Engine::TBlockType type, const PObj::CRect& rect) {
        return EngineTesting::AddBlock(owner, type, rect);
    };
    IBlock* header = add(root, Engine::BT_Text, PObj::CRect(100, 50, 900, 90));
    PObj::CheckCast<ITextBlock>(header)->SetRole(1);
    IBlock* footer = add(root, Engine::BT_Text, PObj::CRect(100, 1300, 900, 1350));
    PObj::CheckCast<ITextBlock>(footer)->SetRole(2);
    add(root, Engine::BT_Picture, PObj::CRect(0, 0, 1000, 1400))->SetLayer(Engine::BLT_Background);
    // The right container is added before the left one, so the order of the columns expected below
    // must come from their positions and not from the order in the list.
    IBlock* right = add(root, Engine::BT_Container, PObj::CRect(520, 100, 900, 1200));
    IBlock* left = add(root, Engine::BT_Container, PObj::CRect(100, 100, 480, 1200));
    add(left, Engine::BT_Text, PObj::CRect(100, 100, 480, 600));
    add(left, Engine::BT_Picture, PObj::CRect(120, 620, 460, 900));
    add(right, Engine::BT_Text, PObj::CRect(520, 100, 900, 1200));
    PObj::CPtr<IPageStructure> structure = page->GetPageStructure();
    ModelStructureSink sink;
    PObj::CheckCast<INotifySource<IPageStructureNotification>>(structure.Ptr())->Advise(&sink, 0);
    structure->BuildFromLayout(page->GetLayout());
    std::vector<std::string> items;
    for (int i = 0; i < structure->GetItemsCount(); i++) {
        CPageStructureItem item = structure->GetItem(i);
        items.push_back(std::to_string(item.Kind) + ":" + std::to_string(item.Rect.left) + "," +
                        std::to_string(item.Rect.top) + "," + std::to_string(item.Rect.right) + "," +
                        std::to_string(item.Rect.bottom) + (item.Kind == IPageStructure::PSI_Section ? "/" + std::to_string(item.Columns) : ""));
    }
    // The columns fit what their containers hold, not the containers: the left one ends at 900,
    // the bottom of its picture, although the container reaches 1200. The section is the rectangle
    // around both columns, 100,100,900,1200, with the number of columns after the slash. The
    // picture inside the left column appears once more as an item of its own.
    EXPECT_EQ((std::vector<std::string>{"0:100,50,900,90", "5:0,0,1000,1400", "2:100,100,900,1200/2",
                                        "3:100,100,480,900", "3:520,100,900,1200", "4:120,620,460,900",
                                        "1:100,1300,900,1350"}),
              items);
    EXPECT_EQ(1, sink.calls);
    // A section that announces two columns with none following it. The call has to be refused as a
    // whole: the seven items stay and the sink hears nothing.
    PObj::CArray<CPageStructureItem> bad;
    CPageStructureItem section;
    section.Kind = IPageStructure::PSI_Section;
    section.Columns = 2;
    bad.Add(section);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { structure->SetItems(bad); }));
    EXPECT_EQ(7, structure->GetItemsCount());
    EXPECT_EQ(1, sink.calls);
    PObj::CheckCast<INotifySource<IPageStructureNotification>>(structure.Ptr())->Unadvise(&sink);
}

// Under the test reader's debug bit the batch's character recogniser answers what the test queued
// and records its arguments; without it the page-image reader reads (EngineReadingTests), and no
// character image is an internal error either way.
TEST_F(LayoutModel, TheScriptedCharRecognizerAnswersQueuedVariants)
{
    IBatchCharRecognizer* recognizer = batch->GetCharRecognizer();
    auto* script = PObj::CheckCast<IScriptedCharRecognizer>(recognizer);
    script->Reset();
    PObj::CPtr<IDebugEngineSupport> debug = PObj::CreateObject<IDebugEngineSupport>(L"Engine.DebugEngineSupportClass");
    auto* bits = dynamic_cast<IBinaryAttributes*>(debug.Ptr());
    // The debug bits are changed through this object but act on the recogniser of the batch, so
    // they reach beyond the test. The call near the end clears all bits and sets the saved ones,
    // since the first argument names the bits to clear and the second those to set.
    const uint32_t saved = bits->GetAllAttributes();
    PObj::CPtr<const Image::IImage> image = page->GetImage()->GetImage();
    PObj::CArray<PObj::CUnicodeString> languages, variants, queued;
    languages.Add(L"English");
    languages.Add(L"German");
    bits->ChangeAttributes(Engine::DEA_TestReader, 0);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { recognizer->RecognizeChar(nullptr, languages, 40, 1, variants); }));
    bits->ChangeAttributes(0, Engine::DEA_TestReader);
    queued.Add(L"e");
    queued.Add(L"c");
    script->QueueVariants(queued);
    recognizer->RecognizeChar(image, languages, 40, 1, variants);
    ASSERT_EQ(2, variants.Size());
    EXPECT_EQ(PObj::CUnicodeString(L"c"), variants[1]);
    // With the queue used up, the answer is empty. The array is the one filled by the call before,
    // so the recogniser has to clear it and not merely add nothing.
    recognizer->RecognizeChar(image, languages, 32, 1, variants);
    EXPECT_EQ(0, variants.Size());  // nothing queued
    PObj::CArray<PObj::CUnicodeString> calls;
    script->GetCalls(calls);
    // The earlier call without an image is not among the calls: it was refused while the bit was
    // off. A recorded call holds the languages, the two numbers and the size of the image.
    ASSERT_EQ(2, calls.Size());
    EXPECT_EQ(PObj::CUnicodeString(L"English;German|40|1|1000x1400"), calls[0]);
    EXPECT_EQ(PObj::CUnicodeString(L"English;German|32|1|1000x1400"), calls[1]);
    bits->ChangeAttributes(~0u, saved);
    script->Reset();
}

// A block hears of its texts coming and going as a change of its attribute 0x2; its other values
// carry their own bits.
TEST_F(LayoutModel, BlocksHearOfTheirTextsAndValuesByTheChangedBits)
{
    // The recorder prints the changed bits in decimal: 131072 for the role, 65536 for the layer,
    // 262144 for the background colour, and 18 for the attributes 0x12 themselves. Each change
    // sends a pair, one call before it and one after.
    EngineTesting::CBlockSinkRecorder sink(log);
    auto* source = PObj::CheckCast<INotifySource<IBlockNotification>>(B);
    source->Advise(&sink, 0);
    EngineTesting::AddText(page, B, {L"new"});
    PObj::CheckCast<ITextBlock>(B)->SetRole(3);
    B->SetLayer(Engine::BLT_Hidden);
    B->SetBackgroundColor(0xFF);
    PObj::CheckCast<IBinaryAttributes>(B)->ChangeAttributes(0, 0x12);
    source->Unadvise(&sink);
    EXPECT_EQ((std::vector<std::string>{"before 2", "after 2", "before 131072", "after 131072", "before 65536",
                                        "after 65536", "before 262144", "after 262144", "before 18", "after 18"}),
              log);
    // The conversion drops the old block's texts.
    PObj::CPtr<IBlock> keep(A);
    PObj::CPtr<IBlock> picture = ModelSupport()->ConvertBlock(A, Engine::BT_Picture);
    DocumentProcessing::CBlockId id;
    id.CreateFromString(keep->GetId());
    EXPECT_EQ(nullptr, page->GetTextStorage()->GetTextsOfTextBlock(id));
}

// Synthesis gives a recognised page its structure: the role 1 block heads it, the role 2 block
// foots it.
TEST_F(LayoutModel, SynthesisFillsThePageStructure)
{
    IBlock* header = EngineTesting::AddBlock(root, Engine::BT_Text, PObj::CRect(100, 20, 900, 60));
    PObj::CheckCast<ITextBlock>(header)->SetRole(1);
    IBlock* footer = EngineTesting::AddBlock(root, Engine::BT_Text, PObj::CRect(100, 1300, 900, 1350));
    PObj::CheckCast<ITextBlock>(footer)->SetRole(2);
    // Marks the page as recognised without running a reader, which is all the synthesis needs to
    // take it up.
    PObj::CheckCast<IBatchPageEditor>(page.Ptr())->SetEvent(IBatchPageEditor::E_Recognized, L"test", L"", L"", 1);
    // The fixture's lock is given up before the processor works on the page and taken again to
    // read the result. The structure is fetched only after that, so it is the one the synthesis
    // left.
    locked.reset();
    CBatchPagesArray list;
    list.Add(page);
    batch->GetProcessor()->SynthesizeDocument(list, nullptr);
    locked.reset(new EngineTesting::CPageLocked(page));
    PObj::CPtr<IPageStructure> structure = page->GetPageStructure();
    // The two titles alone would make two items, so the body must have given at least one more.
    // Stopping here also keeps the access to the last item within range.
    ASSERT_GT(structure->GetItemsCount(), 2);
    EXPECT_EQ(IPageStructure::PSI_HeaderTitle, structure->GetItem(0).Kind);
    EXPECT_EQ(PObj::CUnicodeString(header->GetId()), structure->GetItem(0).Block.ToString());
    EXPECT_EQ(IPageStructure::PSI_FooterTitle, structure->GetItem(structure->GetItemsCount() - 1).Kind);
    EXPECT_TRUE(page->IsDocumentStructureFound());
}

}  // namespace
