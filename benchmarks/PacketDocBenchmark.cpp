// The document over a folder of many pages: opening it, walking every page through the page cache
// (each made current in turn, the views opened) and book-renumbering all pages (with its undo),
// then closing. Target: 2,000 pages cost at most 2.2 times 1,000 pages, in the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "BenchmarkMain.h"
#include "EngineTesting.h"
#include "PObj/FileSystem.h"
#include "PObj/TempFile.h"
#include "Toolset/Tools/TempFolder.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/PagesRenumberer.h"
#include "Wemu/SetupBaseAutoSync.h"

namespace {

CTempFolder& Scratch()
{
    static CTempFolder folder(PObj::TempFile::GetTemporaryDir());
    return folder;
}

// One document folder of each size, made once, with small page images.
PObj::CUnicodeString DocumentOf(int count)
{
    static std::map<int, PObj::CUnicodeString> made;
    auto found = made.find(count);
    if (found != made.end())
        return found->second;
    const PObj::CUnicodeString folder =
        PObj::FileSystem::Merge(Scratch().GetName(), PObj::CUnicodeString::Formatted(L"pages%d", count));
    PObj::CPtr<IBatch> batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
    batch->Create(folder);
    EngineTesting::CPageFixture fixture;
    fixture.Width = 32;
    fixture.Height = 32;
    for (int i = 0; i < count; i++)
        EngineTesting::AddPage(batch.Ptr(), fixture);
    batch->GetPages()->Commit();
    batch->Close();
    return made[count] = folder;
}

void BM_OpenWalkAndRenumber(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const PObj::CUnicodeString folder = DocumentOf(count);
    CMainFrame frame;
    SetMainFrame(&frame);
    {
        CPacketDoc document;
        for (auto _ : state) {
            if (!document.OpenBatch(folder))
                state.SkipWithError("the document did not open");
            for (IBatchPage* page = frame.GetBatchView()->GetPageBySortIndex(0); page;
                 page = document.GetNextPage(page))
                document.OpenPage(page, 2);
            CBatchPagesArray pages;
            document.GetAllPages(pages);
            document.GetRenumberer()->DoBookRenumber(pages);
            document.GetRenumberer()->UndoLastRenumber();
            document.CloseBatch(false);
        }
    }
    SetMainFrame(nullptr);
    state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

BENCHMARK(BM_OpenWalkAndRenumber)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(5);

int PelmMain(int argc, wchar_t** argv)
{
    // The user defaults and settings of the run live in a folder of their own.
    const PelmBenchmarks::CPrivateSettingsFolders folders("pelm-packet-benchmark");
    if (!folders.Made())
        return 1;
    UserDefaults::Synchronize();
    return PelmBenchmarks::RunRegistered(argc, argv);
}
