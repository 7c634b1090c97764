// The page lock cache over a memory batch, its timer driven by the virtual clock.
#include <gtest/gtest.h>

#include <vector>

#include "Cocoa/NSClock.h"
#include "Cocoa/NSRunLoop.h"
#include "EngineTesting.h"
#include "PObjTesting.h"
#include "VQAppCore/DebugOptions.h"
#include "VQAppCore/PageLockWithCache.h"

namespace {

class PageLockWithCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        batch = EngineTesting::CreateMemoryBatch();
        for (int i = 0; i < 4; i++)
            pages.push_back(EngineTesting::AddPage(batch.Ptr()));
    }
    void TearDown() override
    {
        CPelmDebugSupport::GetInstance().GetShellUIOptions()->SetAttribute(CPelmDebugSupport::SUI_DoNotCacheClosedPages,
                                                                           false);
    }
    IBatchPage* Page(char name) const { return pages[static_cast<size_t>(name - 'A')].Ptr(); }
    // The names of the locked pages.
    std::string Locked() const
    {
        std::string names;
        for (size_t i = 0; i < pages.size(); i++)
            if (pages[i]->IsLocked())
                names += static_cast<char>('A' + i);
        return names;
    }
    void RunForSeconds(double seconds)
    {
        NSRunLoop::mainRunLoop()->runUntilDate(NSMake<NSDate>(clock.now() + seconds));
    }

    VirtualClock clock{100.0};
    PObj::CPtr<IBatch> batch;
    std::vector<PObj::CPtr<IBatchPage>> pages;
};

TEST_F(PageLockWithCacheTest, KeepsTheCurrentPageAndTwoLeftOnes)
{
    CPageLockWithCache cache;
    EXPECT_EQ(nullptr, cache.CurrentPage());
    EXPECT_EQ(nullptr, cache.CurrentPageUndoStack());
    for (char name : {'A', 'B', 'C', 'D'})
        cache.SwitchTo(Page(name), true);
    EXPECT_EQ(Page('D'), cache.CurrentPage());
    EXPECT_EQ("BCD", Locked());
    EXPECT_TRUE(cache.IsTimerActive());

    cache.ClearPagesCache();
    EXPECT_EQ("D", Locked());
    EXPECT_FALSE(cache.IsTimerActive());
    cache.CloseCurrentPage();
    EXPECT_EQ("", Locked());
    EXPECT_EQ(nullptr, cache.CurrentPage());
}

TEST_F(PageLockWithCacheTest, GoingBackReopensNothing)
{
    CPageLockWithCache cache;
    cache.SwitchTo(Page('A'), true);
    IUndoStack* undoOfA = cache.CurrentPageUndoStack();
    ASSERT_NE(nullptr, undoOfA);
    cache.SwitchTo(Page('B'), false);
    EXPECT_EQ(nullptr, cache.CurrentPageUndoStack());
    // Back to A: the cached lock with its undo stack, although no undo stack is asked for now.
    cache.SwitchTo(Page('A'), false);
    EXPECT_EQ(Page('A'), cache.CurrentPage());
    EXPECT_EQ(undoOfA, cache.CurrentPageUndoStack());
    EXPECT_EQ("AB", Locked());
}

TEST_F(PageLockWithCacheTest, LeftPagesExpireAfterAMinuteAndTheTimerStops)
{
    CPageLockWithCache cache;
    cache.SwitchTo(Page('A'), false);
    EXPECT_FALSE(cache.IsTimerActive());
    cache.SwitchTo(Page('B'), false);
    RunForSeconds(25);
    cache.SwitchTo(Page('C'), false);  // A has lived two ticks, B none
    RunForSeconds(45);
    EXPECT_EQ("BC", Locked());  // A expired after six ticks, and with it every older entry
    EXPECT_TRUE(cache.IsTimerActive());
    RunForSeconds(20);
    EXPECT_EQ("C", Locked());
    EXPECT_FALSE(cache.IsTimerActive());
    EXPECT_EQ(Page('C'), cache.CurrentPage());
}

TEST_F(PageLockWithCacheTest, DoNotCacheClosedPagesClosesTheLeftPageAtOnce)
{
    CPelmDebugSupport::GetInstance().GetShellUIOptions()->SetAttribute(CPelmDebugSupport::SUI_DoNotCacheClosedPages,
                                                                       true);
    CPageLockWithCache cache;
    cache.SwitchTo(Page('A'), false);
    cache.SwitchTo(Page('B'), false);
    EXPECT_EQ("B", Locked());
    EXPECT_FALSE(cache.IsTimerActive());
}

TEST_F(PageLockWithCacheTest, ForceCloseAndErrors)
{
    CPageLockWithCache cache;
    for (char name : {'A', 'B', 'C'})
        cache.SwitchTo(Page(name), false);
    CBatchPagesArray notCached;
    notCached.Add(PObj::CPtr<IBatchPage>(Page('D')));
    cache.ForceCloseSpecifedOpenPages(notCached);
    EXPECT_EQ("ABC", Locked());
    CBatchPagesArray cached;
    cached.Add(PObj::CPtr<IBatchPage>(Page('A')));
    cache.ForceCloseSpecifedOpenPages(cached);
    EXPECT_EQ("BC", Locked());
    EXPECT_TRUE(cache.IsTimerActive());

    CBatchPagesArray current;
    current.Add(PObj::CPtr<IBatchPage>(Page('C')));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { cache.ForceCloseSpecifedOpenPages(current); }));
    EXPECT_EQ(Page('C'), cache.CurrentPage());

    // Switching to a deleted page raises the check error and changes nothing.
    CBatchPagesArray deleted;
    deleted.Add(PObj::CPtr<IBatchPage>(Page('D')));
    batch->GetPages()->DeletePages(deleted);
    EXPECT_EQ(L"ERR_SH_BATCH_PAGE_DELETED", PObjTesting::CheckErrorOf([&] { cache.SwitchTo(Page('D'), false); }));
    EXPECT_EQ(Page('C'), cache.CurrentPage());
    EXPECT_EQ("BC", Locked());

    cache.CloseCurrentPage();
    cache.ClearPagesCache();
    EXPECT_EQ("", Locked());
}

}  // namespace
