// Memory batches live in folders under the core's virtual root, wherever their path points.
#include <gtest/gtest.h>

#include <string>

#include "EngineTesting.h"
#include "PObj/FileSystem.h"
#include "PObj/TempFile.h"
#include "Toolset/Tools/TempFolder.h"

namespace MemoryBatchTesting {
namespace {

// Runs a memory batch through its whole life: create at a path, add two pages, close, open again
// from a second object by the same path, then delete. The flag and the mode go into the processing
// parameters before Create or Open is called. The path handed in lies in a temporary folder, while
// GetPath reports a virtual object that keeps only the last part of the name.
PObj::CPtr<IBatch> NewMemoryBatch()
{
    PObj::CPtr<IBatch> batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
    CBatchProcessingParams params;
    params.Flags = Engine::BPF_MemoryBatch;
    params.Mode = Engine::BPM_Memory;
    batch->SetProcessingParams(params);
    return batch;
}

TEST(MemoryBatchOutsideTheVirtualRoot, LivesInAFolderUnderTheRootAndOpensAgain)
{
    CTempFolder outside(PObj::TempFile::GetTemporaryDir());
    // The path is tried with and without a slash at its end. Each pass has its own name, so the
    // second does not meet a folder of the first.
    for (const wchar_t* trailer : {L"", L"/"}) {
        const PObj::CUnicodeString name = L"Untitled." + PObj::CUnicodeString(trailer[0] ? L"slash" : L"plain");
        const PObj::CUnicodeString given = PObj::FileSystem::Merge(outside.GetName(), name) + trailer;
        SCOPED_TRACE(EngineTesting::Utf8Of(given));
        PObj::CPtr<IBatch> batch = NewMemoryBatch();
        batch->Create(given);
        const PObj::CUnicodeString placed = batch->GetPath();
        EXPECT_TRUE(PObj::FileSystem::IsVirtualObject(placed));
        EXPECT_EQ(EngineTesting::Utf8Of(name), EngineTesting::Utf8Of(PObj::FileSystem::GetNameExt(placed)));
        // Nothing may appear at the path as given.
        EXPECT_FALSE(PObj::FileSystem::AccessDir(PObj::FileSystem::Merge(outside.GetName(), name)));
        EngineTesting::CPageFixture fixture;
        // A width of 120 marks the first page, so after reopening the test can tell which page
        // comes first.
        fixture.Width = 120;
        EngineTesting::AddPage(batch, fixture);
        EngineTesting::AddPage(batch);
        batch->Close();

        // The pages are in files: a new object opens them by the same path.
        PObj::CPtr<IBatch> reopened = NewMemoryBatch();
        reopened->Open(given);
        EXPECT_EQ(EngineTesting::Utf8Of(placed), EngineTesting::Utf8Of(reopened->GetPath()));
        ASSERT_EQ(2, reopened->GetPages()->GetCount());
        {
            PObj::CPtr<IBatchPage> first = reopened->GetPages()->GetItem(0);
            // The lock covers the reading of the image, and the block drops both lock and page
            // before Delete.
            EngineTesting::CPageLocked locked(first);
            EXPECT_EQ(120, first->GetImage()->GetImage()->GetWidth());
        }
        reopened->Delete();
        EXPECT_FALSE(PObj::FileSystem::AccessDir(placed));
    }
}

}  // namespace
}  // namespace MemoryBatchTesting
