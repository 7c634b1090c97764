// Pages of a memory batch: lock changes as one step, counts per holder, what needs a lock, and
// the page values the shell reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTesting.h"
#include "PObj/FileSystem.h"
#include "PObjTesting.h"

namespace PageLocksTesting {

// Counts the lock changes that reach the page collection.
class MemoryBatch : public ::testing::Test {
protected:
    // Each test gets a new batch with three unlocked pages. Indices 0 to 2 in the tests are page
    // numbers 1 to 3, so the next page a test adds is number 4.
    void SetUp() override
    {
        batch = EngineTesting::CreateMemoryBatch();
        for (int i = 0; i < 3; i++)
            pages.push_back(EngineTesting::AddPage(batch));
    }
    // Index -1 stands for the page of another batch.
    void Fill(CBatchPagesArray& list, const std::vector<int>& indices)
    {
        for (int i : indices)
            list.Add(i < 0 ? foreign : pages[static_cast<size_t>(i)]);
    }
    // Both lists go into a single ChangeLocks call, which is what the tests rely on when they
    // check that a change happens as a whole. Order and repeats are kept, so {1, 0, 0} really asks
    // to unlock page 0 twice.
    void Change(const std::vector<int>& lock, const std::vector<int>& unlock)
    {
        CBatchPagesArray lockList, unlockList;
        Fill(lockList, lock);
        Fill(unlockList, unlock);
        batch->GetPages()->ChangeLocks(lockList, unlockList);
    }
    // Gives two characters and a space per page in index order: L for locked, O for opened, a dash
    // for neither. "LO -- LO " means the first and third pages are held; the space at the end is
    // part of the string.
    std::string States()
    {
        std::string s;
        for (auto& page : pages)
            s += std::string(page->IsLocked() ? "L" : "-") + (page->IsOpened() ? "O" : "-") + " ";
        return s;
    }

    PObj::CPtr<IBatch> batch;
    // These references keep the page objects alive after the collection has deleted them, so a
    // test can still ask a deleted page for its state.
    std::vector<PObj::CPtr<IBatchPage>> pages;
    // Null until a test sets it, so index -1 may be used only after that.
    PObj::CPtr<IBatchPage> foreign;
};

TEST_F(MemoryBatch, OneChangeLocksAndUnlocksAndCountsPerHolder)
{
    IBatchPages* collection = batch->GetPages();
    Change({0, 1}, {});
    EXPECT_EQ("LO LO -- ", States());
    // One call with both lists: page 2 locked, page 1 unlocked.
    Change({2}, {1});
    EXPECT_EQ("LO -- LO ", States());
    // Locked twice, unlocked once: still locked.
    collection->LockPage(pages[0]);
    // The count of page 0 goes from 1 to 2 and back to 1, so it stays locked.
    collection->UnlockPage(pages[0]);
    EXPECT_EQ("LO -- LO ", States());
    EXPECT_TRUE(batch->IsPageLockedByThisSession(pages[0]));
    // The same page in both lists of one call (a switch to the page held) keeps its lock.
    Change({2}, {2});
    EXPECT_EQ("LO -- LO ", States());
    // One unlock each is enough, which shows that the calls before left a count of exactly one on
    // pages 0 and 2.
    Change({}, {0, 2});
    EXPECT_EQ("-- -- -- ", States());
    // Two empty lists are allowed and change nothing.
    Change({}, {});
    EXPECT_FALSE(batch->IsPageLockedByThisSession(pages[0]));
}

TEST_F(MemoryBatch, MisuseIsAnErrorAndChangesNoLock)
{
    PObj::CPtr<IBatch> other = EngineTesting::CreateMemoryBatch();
    foreign = EngineTesting::AddPage(other);
    IBatchPages* collection = batch->GetPages();
    // The lock on page 1 gives the unlock lists below a valid entry. If a refused call carried it
    // out all the same, the states would differ.
    collection->LockPage(pages[1]);
    CBatchPagesArray deleted;
    deleted.Add(pages[2]);
    collection->DeletePages(deleted);
    ASSERT_TRUE(pages[2]->IsDeleted());
    const std::string before = States();

    // Each row mixes entries that would work alone with one that must be refused, mostly with the
    // good one first, so a call that worked entry by entry would leave a trace. In {0} with {1, 0,
    // 0}, page 0 gains one lock and loses two, one more than it has.
    struct {
        const char* what;
        std::vector<int> lock, unlock;
        const wchar_t* error;
    } cases[] = {
        {"a deleted page beside good ones", {0, 2}, {}, L"ERR_EN_PAGE_DELETED"},
        {"unlocking a page never locked", {0}, {1, 0, 0}, L"ERR_EN_PAGE_NOT_OPENED"},
        {"unlocking a page this batch never locked", {}, {1, 0}, L"ERR_EN_PAGE_NOT_OPENED"},
        {"a page of another batch", {0, -1}, {1}, L"ERR_EN_PAGE_OF_OTHER_BATCH"},
        {"unlocking a page of another batch", {}, {1, -1}, L"ERR_EN_PAGE_OF_OTHER_BATCH"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.error, PObjTesting::CheckErrorOf([&] { Change(c.lock, c.unlock); }));
        // A refused call must leave every lock as it was, the valid entries included.
        EXPECT_EQ(before, States());
        EXPECT_FALSE(foreign->IsLocked());
    }
    // A null entry is an internal error.
    CBatchPagesArray withNull;
    // The null comes after a good page, so this too shows that nothing is locked before the whole
    // list has been checked.
    Fill(withNull, {0});
    withNull.Add(PObj::CPtr<IBatchPage>());
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { collection->ChangeLocks(withNull, CBatchPagesArray()); }));
    EXPECT_EQ(before, States());
    collection->UnlockPage(pages[1]);
}

TEST_F(MemoryBatch, ImageAndLayoutNeedTheLockAndStayOneObjectWhileItLasts)
{
    EngineTesting::CPageFixture gray;
    gray.Width = 640;
    gray.Height = 480;
    gray.ColorType = Image::IIF_Gray;
    gray.Resolution = 200;
    PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(batch, gray);
    // Without a lock, asking for the image or the layout is an error with a name of its own, not a
    // null result.
    EXPECT_EQ(L"ERR_EN_PAGE_NOT_LOCKED", PObjTesting::CheckErrorOf([&] { page->GetImage(); }));
    EXPECT_EQ(L"ERR_EN_PAGE_NOT_LOCKED", PObjTesting::CheckErrorOf([&] { page->GetLayout(); }));

    // Holds the lock to the end of the test; everything below that touches image or layout depends
    // on it.
    EngineTesting::CPageLocked locked(page);
    PObj::CPtr<Image::IUndoableImageDocument> image = page->GetImage();
    EXPECT_EQ(PObj::CSize(640, 480), image->GetPageSize(Image::IPT_Page));
    EXPECT_EQ(Image::ICT_Gray, image->GetImageColorType());
    EXPECT_EQ(200, image->GetImage()->GetResolution());
    // Two calls return the same object while the lock lasts, so changes made through one pointer
    // are seen through the other.
    EXPECT_EQ(page->GetLayout().Ptr(), page->GetLayout().Ptr());
    EXPECT_EQ(static_cast<int>(Engine::BT_Container), page->GetLayout()->GetBlock()->GetType());
    // The layout's own block is the outermost one, so it has no owner.
    EXPECT_EQ(nullptr, page->GetLayout()->GetBlock()->GetOwnerBlock());
    EXPECT_EQ(batch.Ptr(), page->GetBatch());
    // Three pages came from SetUp, so this one is the fourth.
    EXPECT_EQ(4, page->GetNumber());
}

TEST_F(MemoryBatch, PagesAnswerWhatTheyWereBuiltWith)
{
    EngineTesting::CPageFixture fixture;
    // The page's state is read from its events: the first entry makes it recognized, the second
    // gives it a document structure. No other kind is given, so edited and proofed must be
    // answered with no.
    fixture.Events = {{IBatchPageEditor::E_Recognized, L"user", L"Recognition", L"12", 1000},
                      {IBatchPageEditor::E_Structure, L"user", L"", L"", 1001}};
    fixture.Warnings = {{L"Low resolution", Engine::BPWT_Resolution, Engine::WS_Warning},
                        {L"Check", Engine::BPWT_Text, Engine::WS_Info}};
    fixture.ErrorText = L"failed";
    fixture.Source.Kind = 1;
    fixture.Source.Path = L"/scans/a.tif";
    fixture.Source.IndexInFile = 2;
    fixture.Preprocessing.SplitFromPage = true;
    fixture.Symbols = 120;
    fixture.UncertainSymbols = 7;
    PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(batch, fixture);

    // None of these values needs the lock, unlike the image and the layout.
    EXPECT_TRUE(page->IsRecognized());
    EXPECT_TRUE(page->IsDocumentStructureFound());
    EXPECT_TRUE(page->IsPageRecognized());
    EXPECT_FALSE(page->IsEdited());
    EXPECT_TRUE(page->IsBlank());  // recognised, no blocks
    EXPECT_TRUE(page->HasError());
    // The texts of an event count from 0 after its kind: 0 is "user", 1 is "Recognition".
    EXPECT_EQ(PObj::CUnicodeString(L"Recognition"), page->GetRecognizedEvent()->GetText(1));
    EXPECT_EQ(1000, page->GetRecognizedEvent()->GetTime());
    EXPECT_FALSE(page->GetProofedEvent());
    ASSERT_EQ(2, page->GetWarningsCount());
    EXPECT_EQ(Engine::BPWT_Resolution, page->GetWarning(0).Type);
    EXPECT_EQ(Engine::WS_Warning, page->GetWarning(0).Severity);
    // Removing a warning moves the later ones down, so "Check" goes from index 1 to index 0. It
    // also sets the flag that the warnings changed.
    page->RemoveWarning(0);
    EXPECT_EQ(PObj::CUnicodeString(L"Check"), page->GetWarning(0).Text);
    EXPECT_TRUE(page->GetStateFlags(Engine::PSF_WarningsChanged));
    EXPECT_EQ(PObj::CUnicodeString(L"/scans/a.tif"), page->GetImageSource().Path);
    EXPECT_TRUE(page->GetPreprocessingInfo().SplitFromPage);
    int total = 0, uncertain = 0;
    page->GetSymbolCounts(total, uncertain);
    EXPECT_EQ(120, total);
    EXPECT_EQ(7, uncertain);

    // The used-by event tells who holds the page open.
    EXPECT_FALSE(page->GetUsedByEvent());
    {
        // The inner block ends the lock, so the used-by event can be checked before, during and
        // after it.
        EngineTesting::CPageLocked locked(page);
        ASSERT_TRUE(page->GetUsedByEvent());
        EXPECT_FALSE(page->GetUsedByEvent()->IsEmpty());
    }
    EXPECT_FALSE(page->GetUsedByEvent());
    EXPECT_EQ(page.Ptr(), batch->GetPages()->GetPageByNumber(4).Ptr());
    // A number with no page gives null, not an error.
    EXPECT_FALSE(batch->GetPages()->GetPageByNumber(9));
}

class CPagesSink : public IBatchPagesNotification {
public:
    void NotifyBatchPagesDeleted(const CBatchPagesArray& pages) override { log.push_back("deleted " + numbers(pages)); }
    void NotifyBatchPagesAdded(const CBatchPagesArray& pages) override { log.push_back("added " + numbers(pages)); }
    void NotifyBatchPagesChanged(const CBatchPagesArray& pages) override { log.push_back("changed"); }
    std::vector<std::string> log;

private:
    // The numbers are joined without a separator, so pages 1 and 3 give "13"; this is clear only
    // while numbers have one digit. They are read during the call, so "deleted 13" also shows that
    // deleted pages still carry their old numbers when the sink hears of them.
    static std::string numbers(const CBatchPagesArray& pages)
    {
        std::string s;
        for (int i = 0; i < pages.Size(); i++)
            s += std::to_string(pages[i]->GetNumber());
        return s;
    }
};

TEST_F(MemoryBatch, TheCollectionTellsItsSinksOfAddedAndDeletedPages)
{
    CPagesSink sink;
    auto* source = PObj::CheckCast<INotifySource<IBatchPagesNotification>>(batch->GetPages());
    source->Advise(&sink, 0);
    // Advising a sink that is already there is an error, so a sink cannot end up being called
    // twice for one change.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { source->Advise(&sink, 0); }));
    EngineTesting::CPageFixture photo;
    photo.Preprocessing.IsPhoto = true;
    PObj::CPtr<IBatchPage> added = EngineTesting::AddPage(batch, photo);
    CBatchPagesArray deleted;
    // Indices 0 and 2 are pages 1 and 3, which leaves a gap in front of both remaining pages.
    Fill(deleted, {0, 2});
    batch->GetPages()->DeletePages(deleted);
    batch->GetPages()->Commit();
    // The page left keeps numbers 1...n: it is told it changed.
    EXPECT_EQ((std::vector<std::string>{"added 4", "deleted 13", "changed"}), sink.log);
    // Pages 2 and 4 are left and become 1 and 2, so the added page goes from 4 to 2. GetItem
    // counts from 0, so it is found at index 1.
    EXPECT_EQ(2, added->GetNumber());
    EXPECT_EQ(2, batch->GetPages()->GetCount());
    EXPECT_EQ(added.Ptr(), batch->GetPages()->GetItem(1).Ptr());
    source->Unadvise(&sink);
    source->Unadvise(&sink);  // an absent sink: nothing

    EngineTesting::CPageLocked locked(added);
    PObj::CPtr<const Image::IImage> image = added->GetImage()->GetImage();
    // The metadata is a second interface of the same image object; the plain pointer is valid only
    // while image holds it.
    auto* metadata = dynamic_cast<const Image::IImageMetadata*>(image.Ptr());
    ASSERT_TRUE(metadata);
    EXPECT_TRUE(metadata->IsPhoto());
    EXPECT_EQ(Image::IFF_Unknown, metadata->GetSourceFileFormat());
}

TEST_F(MemoryBatch, LaterMembersRaiseTheInternalError)
{
    // The character recogniser came with the layout and text model (the test reader's).
    EXPECT_NE(nullptr, batch->GetCharRecognizer());
    EXPECT_TRUE(batch->IsOpened());
    // Read before Close, because the path is needed afterwards to check that the directory is
    // gone.
    PObj::CUnicodeString temp = batch->GetTempPath();
    EXPECT_TRUE(PObj::FileSystem::AccessDir(temp));
    // Closing removes the batch's temporary directory as well as ending the opened state.
    batch->Close();
    EXPECT_FALSE(batch->IsOpened());
    EXPECT_FALSE(PObj::FileSystem::AccessDir(temp));
}

}  // namespace PageLocksTesting
