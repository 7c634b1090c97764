// The layout and text model of one page: 2,000 blocks (containers, 20 tables) with 50,000
// recognised characters, against 200 blocks with 5,000.
// Targets: reading the page file (opening its batch) within 3 times parsing the file with the XML
// layer alone; a 255 walk reading types and regions within 12 times that of the 200-block page;
// 1,000 undoable edits (regions, moves, inserts, merges, characters) and their undos with sinks at
// three priorities within 1.5 times the 200-block page and 2 times the same edits without a stack.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "EngineTesting.h"
#include "PObj/FileSystem.h"
#include "PObj/TempFile.h"
#include "Toolset/Tools/TempFolder.h"
#include "Toolset/Xml/XmlTools.h"

namespace {

// The static local is built on the first call and lives until the program ends, so every page
// folder made by PageFile lies in this one folder and stays usable by later benchmarks.
CTempFolder& Scratch()
{
    static CTempFolder folder(PObj::TempFile::GetTemporaryDir());
    return folder;
}

// Fills the page: containers of 10 blocks each, every text block with 28 recognised characters;
// 20 tables of 2 x 2 cells among them.
void FillPage(IBatchPage* page, int blocks)
{
    IBlock* root = page->GetLayout()->GetBlock();
    PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    PObj::CPtr<IRecognizedCharParams> recognized = PObj::CreateObject<IRecognizedCharParams>(L"Text.RecognizedCharParams");
    // Gives 20 tables at both sizes: 200 / 20 puts one at every 10th index, 2000 / 20 at every
    // 100th. blocks must be at least 20, because a smaller count makes this 0 and the remainder
    // below divides by it.
    const int tableEvery = blocks / 20;
    IBlock* container = nullptr;
    for (int i = 0; i < blocks; i++) {
        // Lays the blocks out 40 to a row in steps of 50 by 60. Block 57 gets x = 17 * 50 = 850
        // and y = 1 * 60 = 60.
        const int x = (i % 40) * 50, y = (i / 40) * 60;
        // Every tenth index becomes a container wide enough for ten steps, and the nine that
        // follow go into it. Container 50 spans x 500 to 1000, which takes in block 57 at 850 to
        // 898. Index 0 comes here first, so container is set before anything is added to it.
        if (i % 10 == 0) {
            container = EngineTesting::AddBlock(root, Engine::BT_Container, PObj::CRect(x, y, x + 500, y + 60));
            continue;
        }
        // Remainder 1 keeps tables off the container indices: with 200 blocks they are 1, 11, 21
        // and so on up to 191. That leaves 160 text blocks at this size and 1,780 at 2,000 blocks.
        if (i % tableEvery == 1) {
            IBlock* table = EngineTesting::AddBlock(container, Engine::BT_Table, PObj::CRect(x, y, x + 48, y + 58));
            EngineTesting::SetTableGrid(table, 2, 2);
            continue;
        }
        IBlock* block = EngineTesting::AddBlock(container, Engine::BT_Text, PObj::CRect(x, y, x + 48, y + 58));
        IText* text = EngineTesting::AddText(page, block, {L"recognised words on one line"});
        IAbstractTextParagraph* paragraph = text->GetParagraph(0);
        // The text above has exactly 28 characters, so each one gets a rectangle. They are 1 wide
        // and side by side: character 5 of the block at x = 850 gets 855 to 856. Changing the
        // string means changing this count too.
        for (int c = 0; c < 28; c++) {
            recognized->SetRect(PObj::CRect(x + c, y, x + c + 1, y + 20));
            paragraph->SetRecognizedParams(c, recognized);
        }
    }
}

// A generated page in both forms the benchmarks need: the batch folder to open, and the page's XML
// text to parse without the batch.
struct CPageFile {
    PObj::CUnicodeString folder;
    std::string xml;
};

// Builds the batch for a size once and returns the stored entry afterwards. Callers ask for it
// before their timed loop, so the building is not measured. The reference stays good when other
// sizes are added, since std::map does not move its elements.
const CPageFile& PageFile(int blocks)
{
    static std::map<int, CPageFile> made;
    auto found = made.find(blocks);
    if (found != made.end())
        return found->second;
    CPageFile file;
    file.folder = PObj::FileSystem::Merge(Scratch().GetName(), PObj::CUnicodeString::Formatted(L"page%d", blocks));
    PObj::CPtr<IBatch> batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
    batch->Create(file.folder);
    PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(batch);
    {
        EngineTesting::CPageLocked locked(page);
        FillPage(page, blocks);
    }
    batch->Close();
    // Runs after Close, when the batch has finished with the folder. It holds one page; if several
    // .xml files were found, the last one met would be kept.
    for (const auto& entry : std::filesystem::directory_iterator(EngineTesting::Utf8Of(file.folder) + "/pages"))
        if (entry.path().extension() == ".xml") {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            file.xml = text.str();
        }
    // The assignment yields the element in the map, so the reference returned is to that and not
    // to the local file.
    return made[blocks] = file;
}

void BM_ParsePageFileOnly(benchmark::State& state)
{
    const CPageFile& file = PageFile(static_cast<int>(state.range(0)));
    // Converting from UTF-8 happens once, outside the loop, which leaves only the parsing and the
    // document's own life in the time.
    const PObj::CUnicodeString text(file.xml.data(), static_cast<int>(file.xml.size()), PObj::CP_UTF8);
    for (auto _ : state) {
        XML::CXmlDocument document;
        document.LoadFromString(text);
        benchmark::DoNotOptimize(document.GetRootElement());
    }
}

void BM_OpenAndReadPageFile(benchmark::State& state)
{
    const CPageFile& file = PageFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        PObj::CPtr<IBatch> batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
        batch->Open(file.folder);
        benchmark::DoNotOptimize(batch->GetPages()->GetCount());
        // Closing is kept out of the measured time.
        state.PauseTiming();
        batch->Close();
        state.ResumeTiming();
    }
}

void BM_Walk255(benchmark::State& state)
{
    const CPageFile& file = PageFile(static_cast<int>(state.range(0)));
    PObj::CPtr<IBatch> batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
    batch->Open(file.folder);
    PObj::CPtr<IBatchPage> page = batch->GetPages()->GetItem(0);
    EngineTesting::CPageLocked locked(page);
    IBlock* root = page->GetLayout()->GetBlock();
    // The batch is already open and the page locked, so only the walk is timed. The block list is
    // new in each iteration, and its growth is part of the cost.
    for (auto _ : state) {
        CBlocksArray blocks;
        root->CollectBlocks(255, blocks);
        long sum = 0;
        CRegionRects rects;
        for (int i = 0; i < blocks.Size(); i++) {
            blocks[i]->GetRegion(rects);
            // A block may have an empty region, so the first rectangle is read only if there is
            // one. The sum makes the results used, which keeps the reads from being optimised
            // away.
            sum += blocks[i]->GetType() + (rects.Size() ? rects[0].left : 0);
        }
        benchmark::DoNotOptimize(sum);
    }
}

// Does nothing but count, so that the time measured is that of delivering the notifications and
// not of handling them.
class CCountingSink : public IBlocksNotification, public IBlockNotification {
public:
    void NotifyBlocksAdded(IBlock*, const PObj::CArray<int>&) override { calls++; }
    void NotifyBeforeBlocksDeleted(IBlock*, const PObj::CArray<int>&) override { calls++; }
    void NotifyBlocksDeleted(IBlock*, const PObj::CArray<int>&, const CBlocksArray&) override { calls++; }
    void NotifyBlocksRenumbered(IBlock*, const PObj::CArray<int>&) override { calls++; }
    void NotifyBlockRegionChanged(IBlock*, const CRegionRects&) override { calls++; }
    void NotifyBeforeBlockAttributesChange(IBlock*, uint32_t) override { calls++; }
    void NotifyAfterBlockAttributesChange(IBlock*, uint32_t) override { calls++; }
    void NotifyBeforeBlockStructureChange(IBlock*) override { calls++; }
    void NotifyAfterBlockStructureChange(IBlock*) override { calls++; }
    void NotifyAfterBlockStateChange(IBlock*) override { calls++; }
    long calls = 0;
};

// range(0): blocks of the page; range(1): 1 with an undo stack (edits, then as many undos).
void BM_EditsAndUndos(benchmark::State& state)
{
    const CPageFile& file = PageFile(static_cast<int>(state.range(0)));
    const bool withStack = state.range(1) != 0;
    PObj::CPtr<IBatch> batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
    batch->Open(file.folder);
    PObj::CPtr<IBatchPage> page = batch->GetPages()->GetItem(0);
    EngineTesting::CPageLocked locked(page);
    IBlock* root = page->GetLayout()->GetBlock();
    // Collected once, before the edits, so the pictures inserted later never join these lists.
    // Tables and texts lie inside containers and need BS_Descend.
    CBlocksArray containers, tables, texts;
    root->CollectBlocks(Engine::BS_Containers, containers);
    root->CollectBlocks(Engine::BS_Tables | Engine::BS_Descend, tables);
    root->CollectBlocks(Engine::BS_Text | Engine::BS_Descend, texts);
    CCountingSink sinks[3];
    const int priorities[3] = {2000, 1000, 0};
    // All three sinks listen to the same containers, each at its own priority. Index 0 is left out
    // here, in the edits and in the Unadvise loop; the three must agree.
    for (int s = 0; s < 3; s++)
        for (int i = 1; i < containers.Size(); i++)
            PObj::CheckCast<INotifySource<IBlocksNotification>>(containers[i])->Advise(&sinks[s], priorities[s]);
    PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    PObj::CPtr<IShellLayoutSupport> support = PObj::CreateObject<IShellLayoutSupport>(L"ShellLayoutSupport");
    for (auto _ : state) {
        PObj::CPtr<IUndoStack> stack;
        if (withStack) {
            stack = PObj::CreateObject<IUndoStack>(L"UndoStack");
            PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(stack);
        }
        // Each kind of edit comes 200 times. The container goes round from index 1: with 21 in the
        // list, e = 25 takes 1 + 25 % 20 = 6. At least two containers are needed, or the remainder
        // divides by 0.
        for (int e = 0; e < 1000; e++) {
            IBlock* container = containers[1 + e % (containers.Size() - 1)];
            IBlocks* list = PObj::CheckCast<IContainerBlock>(container)->GetBlocks();
            switch (e % 5) {
            case 0: {
                CRegionRects rects;
                // The rectangle depends on e, so a text block met again gets a different region
                // and the edit is a real change.
                rects.Add(PObj::CRect(e, e, e + 10, e + 10));
                texts[e % texts.Size()]->SetRegion(rects);
                break;
            }
            case 1:
                list->Move(0, list->Count() - 1);
                break;
            case 2:
                list->Insert(support->CreateBlock(Engine::BT_Picture), 0);
                break;
            case 3: {
                // With 20 tables, e % 20 is only ever 3, 8, 13 or 18 here, so four tables take 50
                // edits each. Splitting the same two cells after the merge readies the table for
                // its next turn.
                ITableCells* cells = PObj::CheckCast<ITableBlock>(tables[e % tables.Size()])->Cells();
                cells->Merge(PObj::CRect(0, 0, 2, 1));
                cells->Split(PObj::CRect(0, 0, 2, 1));
                break;
            }
            case 4: {
                // Goes from the block to its text through the block's id; a block without a page
                // element is passed over.
                DocumentProcessing::CBlockId id;
                id.CreateFromString(texts[e % texts.Size()]->GetId());
                PObj::CPtr<IPageElement> element = page->GetTextStorage()->GetPageElementByBlock(id);
                if (element)
                    element->GetAsText()->GetParagraph(0)->InsertChar(3, L'x', params);
                break;
            }
            }
        }
        // The undos belong to the timed part. The stack is detached while this iteration still
        // holds it, and the next one attaches a new stack.
        if (withStack) {
            while (stack->CanUndo())
                stack->Undo();
            PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(nullptr);
        }
    }
    // The sinks are locals declared after batch and page, so they are destroyed first. Without
    // this the containers would be left with pointers to dead sinks.
    for (int s = 0; s < 3; s++)
        for (int i = 1; i < containers.Size(); i++)
            PObj::CheckCast<INotifySource<IBlocksNotification>>(containers[i])->Unadvise(&sinks[s]);
}

}  // namespace

BENCHMARK(BM_ParsePageFileOnly)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenAndReadPageFile)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Walk255)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);
// One iteration only: without a stack nothing takes the edits back, so a second would start from
// an already changed page.
BENCHMARK(BM_EditsAndUndos)->Args({200, 1})->Args({2000, 1})->Args({2000, 0})->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
