// The execution context, the batch-process lock, the simple batch process and the folder function.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PObj/MessageBox.h"
#include "TATesting.h"

namespace {

// A processing callback that counts the cancel questions.
class CCountingCallback : public IProcessingCallback {
public:
    void PumpMessages() override {}
    bool IsCancelled() override
    {
        // Answers that the run goes on and only counts, so asking has no effect on the context
        // under test.
        questions++;
        return false;
    }
    void ReportPercentage(int) override {}
    void NotifyProcessingMessage(const PObj::CUnicodeString&, Engine::TWarningSeverity) override {}
    void NotifyProcessingStart() override {}
    void NotifyProcessingEnd() override {}
    int questions = 0;
};

class TAExecuteContextTest : public TATesting::CTATest {};

TEST_F(TAExecuteContextTest, OverridesOfTheCallbacksAndTheResultCheck)
{
    CreateDocument(1);
    PObj::CPtr<CTAExecuteContext> context(new CTAExecuteContext(new CBatchProcessUI(nullptr, L"Run")));
    CTABatchCallbacks* callbacks = context->TABatchCallbacks();
    ASSERT_NE(nullptr, callbacks);
    // Without an override the context gives out the four interfaces of its own batch callbacks.
    EXPECT_EQ(callbacks->ProcessingCallback(), context->ProcessingCallback());
    EXPECT_EQ(callbacks->AddImagesCallback(), context->AddImagesCallback());
    EXPECT_EQ(callbacks->PagesProcessingCallback(), context->PagesProcessingCallback());
    EXPECT_EQ(callbacks->ScanningCallback(), context->ScanningCallback());
    PObj::CPtr<CCountingCallback> counting(new CCountingCallback());
    context->SetProcessingCallback(counting.Ptr());
    EXPECT_EQ(counting.Ptr(), context->ProcessingCallback());
    // Only bit 2 of a result makes the context ask whether the run is cancelled.
    context->CheckOperationResult(TA::PPR_NothingToDo | TA::PPR_DocumentSynthesysNeeded | TA::PPR_CancelledByUser);
    EXPECT_EQ(0, counting->questions);
    context->CheckOperationResult(TA::PPR_NotAllRequiredPagesProcessed);
    EXPECT_EQ(1, counting->questions);
    // Setting the batch callbacks back removes the override.
    const int held = counting->RefCount();
    // The reference count falls by one because the context lets go of the override, instead of
    // keeping it beside the restored callbacks.
    context->SetProcessingCallback(callbacks->ProcessingCallback());
    EXPECT_EQ(callbacks->ProcessingCallback(), context->ProcessingCallback());
    EXPECT_EQ(held - 1, counting->RefCount());
    // Null counts as no override, so the batch callbacks are given out and not a null pointer.
    context->SetProcessingCallback(nullptr);
    EXPECT_EQ(callbacks->ProcessingCallback(), context->ProcessingCallback());

    // The report root and the batch.
    EXPECT_EQ(u"report", std::u16string(context->GetReportRoot()->getTagName()));
    EXPECT_EQ(document->Batch(), context->GetBatch());
    document->CloseBatch(false);
    // With the batch closed, GetBatch raises an internal error, so a caller never gets a null
    // batch here.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { context->GetBatch(); }));
}

TEST_F(TAExecuteContextTest, DeletedPagesLeaveTheRunsPages)
{
    CreateDocument(4);
    PObj::CPtr<CTAExecuteContext> context(new CTAExecuteContext(new CBatchProcessUI(nullptr, L"Run")));
    CBatchPagesArray pages;
    // The pages go in out of order, so the test can tell a list that keeps its order from one that
    // is sorted.
    for (int number : {4, 2, 3, 1})
        pages.Add(document->GetPageByNumber(number));
    context->SetPages(pages);
    // Emptying the caller's list must not touch the context, which holds a list of its own.
    pages.DeleteAll();
    EXPECT_EQ(4, context->GetPages().Size());
    CBatchPagesArray gone;
    gone.Add(document->GetPageByNumber(2));
    gone.Add(document->GetPageByNumber(1));
    // These references keep both pages alive after the deletion, so that IsDeleted can still be
    // asked.
    PObj::CPtr<IBatchPage> two = gone[0];
    PObj::CPtr<IBatchPage> one = gone[1];
    document->Batch()->GetPages()->DeletePages(gone);
    document->Batch()->GetPages()->Commit();
    ASSERT_TRUE(two->IsDeleted());
    CBatchPagesArray& kept = context->GetPages();
    ASSERT_EQ(2, kept.Size());
    EXPECT_FALSE(kept[0]->IsDeleted());
    EXPECT_FALSE(kept[1]->IsDeleted());
    // Pages 4 and 3 remain, in that order. Only their relation is compared, as deleting pages 1
    // and 2 may change their numbers.
    EXPECT_GT(kept[0]->GetNumber(), kept[1]->GetNumber());
    // The stored list itself was shortened; changes through the reference stay.
    kept.DeleteAt(0, 1);
    EXPECT_EQ(1, context->GetPages().Size());
}

TEST_F(TAExecuteContextTest, OneLockAtATime)
{
    CreateDocument(1);
    EXPECT_FALSE(CBatchProcessLock::IsInProcess());
    // Stopping needs a running process; without one it is an internal error.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CBatchProcessLock::ForceStopProcess(); }));
    PObj::CPtr<CBatchProcessUI> ui(new CBatchProcessUI(nullptr, L"Run"));
    {
        CBatchProcessLock lock(ui.Ptr());
        EXPECT_TRUE(CBatchProcessLock::IsInProcess());
        EXPECT_EQ(&lock, CBatchProcessLock::locked);
        // A user-facing check reports the running process as an error with its own identifier,
        // while a second lock, tried next, is an internal error.
        EXPECT_EQ(L"ERR_SH_BATCH_ALREADY_IN_PROCESS", PObjTesting::CheckErrorOf([] { CBatchProcessLock::CheckInProcess(); }));
        EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CBatchProcessLock second; }));
        EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CSimpleBatchProcess process(L"Copy", true); }));
        // The failed second lock and the failed simple process must not replace or release the
        // first lock.
        EXPECT_EQ(&lock, CBatchProcessLock::locked);
        // A forced stop marks the display as cancelled. The lock itself is given up at the end of
        // the scope.
        CBatchProcessLock::ForceStopProcess();
        EXPECT_TRUE(ui->HasAttribute(CBatchProcessUI::A_CancelledByStop));
    }
    EXPECT_FALSE(CBatchProcessLock::IsInProcess());
    // A lock without a display is refused, and the failed constructor must not leave the process
    // marked as running.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CBatchProcessLock nothing(nullptr); }));
    EXPECT_FALSE(CBatchProcessLock::IsInProcess());
}

TEST_F(TAExecuteContextTest, SimpleBatchProcesses)
{
    CreateDocument(1);
    recording->recordTexts = true;
    {
        // Shown at once: the document hears the process and its title.
        CSimpleBatchProcess process(L"Copying", true);
        EXPECT_TRUE(CBatchProcessLock::IsInProcess());
        EXPECT_EQ(process.BatchProcessUI(), recording->batchProcess());
        EXPECT_TRUE(process.BatchProcessUI()->IsProgressDialogVisible());
        // The process adds the dots to its title: "Copying" becomes "Copying...".
        EXPECT_EQ("Copying...", TATesting::Narrow(recording->sourceText()));
        EXPECT_NE(nullptr, process.TABatchCallbacks());
        // Plain message boxes go into the pane while it lives.
        EXPECT_EQ(0, PObj::MessageBoxW(nullptr, L"Note", L"", PObj::MB_OK));
    }
    EXPECT_FALSE(CBatchProcessLock::IsInProcess());
    EXPECT_EQ(nullptr, recording->batchProcess());
    EXPECT_EQ(0, recording->processState());
    EXPECT_EQ(std::vector<std::string>{"0 Note"}, PaneMessages());
    // The process must leave no modal state behind when it goes.
    EXPECT_EQ(nullptr, CModalState::GetCurrentModalState());

    // Not shown: the display waits for the first message; with a warning the report is shown at the end.
    PObj::CPtr<CBatchProcessUI> kept;
    {
        CSimpleBatchProcess process(L"Analysing", false);
        // The extra reference lets the display be examined after the process object has been
        // destroyed.
        kept = process.BatchProcessUI();
        EXPECT_FALSE(kept->IsProgressDialogVisible());
        EXPECT_TRUE(kept->HasAttribute(CBatchProcessUI::A_ShowOnEveryMessage));
        kept->AddCommonProcessingMessage(L"Skewed", Engine::WS_Warning);
        EXPECT_TRUE(kept->IsProgressDialogVisible());
    }
    // The end of the process hides the display that the warning had opened.
    EXPECT_FALSE(kept->IsProgressDialogVisible());
    EXPECT_EQ(0, kept->GetShownReportsCount());
    EXPECT_EQ(nullptr, CModalState::GetCurrentModalState());
    // Without messages nothing is shown at all.
    {
        CSimpleBatchProcess process(L"Quiet", false);
        kept = process.BatchProcessUI();
    }
    EXPECT_FALSE(kept->HasAttribute(CBatchProcessUI::A_Severity0Messages));
    EXPECT_FALSE(CBatchProcessLock::IsInProcess());
}

TEST_F(TAExecuteContextTest, FoldersAreCreatedAlongThePath)
{
    const std::string base = Path("made");
    std::filesystem::create_directory(base);
    // Repeated separators count as one, a backslash separates like a slash, and one at the end
    // adds no folder. So "\\back\\slashes\" behind the base gives "/back/slashes".
    const struct {
        std::string path;
        std::string expected;
    } cases[] = {
        {base + "//second//third", base + "/second/third"},
        {base + "/mixed\\inner/last", base + "/mixed/inner/last"},
        {base + "\\\\back\\\\slashes\\", base + "/back/slashes"},
    };
    for (const auto& c : cases) {
        TA::CheckFolderExistOrCreate(PObj::Utf8ToWide(c.path.c_str(), static_cast<int>(c.path.size())));
        EXPECT_TRUE(std::filesystem::is_directory(c.expected)) << c.path;
    }
    // An existing folder is left as it is.
    const std::string existing = base + "/second";
    // Adding an entry to a folder changes its modification time, so an equal time shows that
    // nothing was created in it.
    const auto before = std::filesystem::last_write_time(existing);
    TA::CheckFolderExistOrCreate(PObj::Utf8ToWide(existing.c_str(), static_cast<int>(existing.size())));
    EXPECT_EQ(before, std::filesystem::last_write_time(existing));
    // A file in the way is the file system's error.
    const std::string file = base + "/file";
    FILE* handle = fopen(file.c_str(), "w");
    fclose(handle);
    // The parent in this path is a plain file, so the inner folder cannot be created.
    const std::string below = file + "/inner";
    bool raised = false;
    try {
        TA::CheckFolderExistOrCreate(PObj::Utf8ToWide(below.c_str(), static_cast<int>(below.size())));
    } catch (PObj::CFileException* e) {
        raised = true;
        // The exception arrives as a pointer and belongs to the handler, which deletes it.
        e->Delete();
    }
    EXPECT_TRUE(raised);
}

}  // namespace
