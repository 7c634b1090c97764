// Page locks on the engine's memory batches: locking and unlocking in pairs, the undo stack of an
// open page, switching pages, deleted pages and scope locks of several pages.
#include <gtest/gtest.h>

#include "EngineTesting.h"
#include "PObjTesting.h"
#include "ShellTools/PageLocks.h"
#include "Toolset/Interfaces/UndoImpl.h"

namespace PageLocksTests {

class PageLocksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        batch = EngineTesting::CreateMemoryBatch();
        first = EngineTesting::AddPage(batch.Ptr());
        second = EngineTesting::AddPage(batch.Ptr());
    }
    static IUndoStack* stackOf(IBatchPage* page) { return dynamic_cast<IUndoable*>(page)->GetUndoStack(); }
    void deletePage(IBatchPage* page)
    {
        CBatchPagesArray pages;
        pages.Add(PObj::CPtr<IBatchPage>(page));
        batch->GetPages()->DeletePages(pages);
    }
    // Unlocks the page once; false when the engine refuses (it was not locked by this batch).
    bool unlockOnce(IBatchPage* page)
    {
        try {
            batch->GetPages()->UnlockPage(page);
        } catch (PObj::CException* e) {
            e->Delete();
            return false;
        }
        return true;
    }

    PObj::CPtr<IBatch> batch;
    PObj::CPtr<IBatchPage> first;
    PObj::CPtr<IBatchPage> second;
};

TEST_F(PageLocksTest, OpenCloseAndTheLocksOwnUndoStack)
{
    CPageLock lock;
    lock.ClosePage();  // an empty lock: nothing
    lock.OpenPage(first.Ptr(), true);
    EXPECT_TRUE(first->IsLocked());
    ASSERT_NE(nullptr, lock.UndoStack());
    EXPECT_EQ(lock.UndoStack(), stackOf(first.Ptr()));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { lock.OpenPage(second.Ptr(), false); }));
    EXPECT_FALSE(second->IsLocked());

    lock.ClosePage();
    EXPECT_FALSE(first->IsLocked());
    EXPECT_EQ(nullptr, stackOf(first.Ptr()));
    EXPECT_EQ(nullptr, lock.Page());
    EXPECT_EQ(nullptr, lock.UndoStack());
}

TEST_F(PageLocksTest, SwitchingPages)
{
    CPageLock lock;
    lock.SwitchTo(first.Ptr(), true);  // from an empty lock
    EXPECT_TRUE(first->IsLocked());
    IUndoStack* firstStack = lock.UndoStack();

    // The held page is locked and unlocked in one change: it stays locked once, with a new stack.
    lock.SwitchTo(first.Ptr(), true);
    EXPECT_TRUE(first->IsLocked());
    EXPECT_NE(nullptr, lock.UndoStack());
    EXPECT_EQ(lock.UndoStack(), stackOf(first.Ptr()));
    (void)firstStack;

    lock.SwitchTo(second.Ptr(), false);
    EXPECT_FALSE(first->IsLocked());
    EXPECT_EQ(nullptr, stackOf(first.Ptr()));
    EXPECT_TRUE(second->IsLocked());
    EXPECT_EQ(nullptr, lock.UndoStack());
    EXPECT_EQ(second.Ptr(), lock.Page());
    lock.ClosePage();
    EXPECT_FALSE(second->IsLocked());
    EXPECT_FALSE(unlockOnce(second.Ptr()));  // no lock was left over
}

TEST_F(PageLocksTest, OnlyTheLocksOwnUndoStackIsDetached)
{
    CPageLock lock;
    lock.OpenPage(first.Ptr(), false);
    PObj::CPtr<IUndoStack> foreign = PObj::CreateObject<IUndoStack>(L"UndoStack");
    dynamic_cast<IUndoable*>(first.Ptr())->AttachUndoStack(foreign.Ptr());
    lock.SwitchTo(second.Ptr(), true);
    EXPECT_EQ(foreign.Ptr(), stackOf(first.Ptr()));
    EXPECT_EQ(lock.UndoStack(), stackOf(second.Ptr()));
    dynamic_cast<IUndoable*>(first.Ptr())->AttachUndoStack(nullptr);
}

TEST_F(PageLocksTest, DeletedPagesAreRefusedWithNothingChanged)
{
    PObj::CPtr<IBatchPage> third = EngineTesting::AddPage(batch.Ptr());
    deletePage(third.Ptr());
    CPageLock lock;
    EXPECT_EQ(L"ERR_SH_BATCH_PAGE_DELETED", PObjTesting::CheckErrorOf([&] { lock.OpenPage(third.Ptr(), true); }));
    EXPECT_EQ(nullptr, lock.Page());

    lock.OpenPage(first.Ptr(), true);
    IUndoStack* stack = lock.UndoStack();
    EXPECT_EQ(L"ERR_SH_BATCH_PAGE_DELETED", PObjTesting::CheckErrorOf([&] { lock.SwitchTo(third.Ptr(), true); }));
    // The old page is still open, locked and with its undo stack.
    EXPECT_EQ(first.Ptr(), lock.Page());
    EXPECT_TRUE(first->IsLocked());
    EXPECT_EQ(stack, lock.UndoStack());
    EXPECT_EQ(stack, stackOf(first.Ptr()));
    lock.ClosePage();
    EXPECT_FALSE(first->IsLocked());
}

TEST_F(PageLocksTest, DestructionUnlocksButLeavesTheStackAttached)
{
    {
        CPageLock lock;
        lock.OpenPage(first.Ptr(), true);
    }
    EXPECT_FALSE(first->IsLocked());
    EXPECT_NE(nullptr, stackOf(first.Ptr()));
    dynamic_cast<IUndoable*>(first.Ptr())->AttachUndoStack(nullptr);
}

TEST_F(PageLocksTest, ScopeLocksOfSeveralPages)
{
    {
        CBatchPagesArray twice;
        twice.Add(first);
        twice.Add(first);
        CPagesTmpLock lock(batch.Ptr(), twice);
        EXPECT_TRUE(first->IsLocked());
        lock.Lock(second.Ptr());
        EXPECT_TRUE(second->IsLocked());
        lock.Unlock();
        // The doubled page was unlocked twice: no lock is left.
        EXPECT_FALSE(first->IsLocked());
        EXPECT_FALSE(second->IsLocked());
        lock.Unlock();
        // Locked elsewhere after Unlock: the destructor leaves it alone.
        batch->GetPages()->LockPage(first.Ptr());
    }
    EXPECT_TRUE(first->IsLocked());
    EXPECT_TRUE(unlockOnce(first.Ptr()));
    EXPECT_FALSE(unlockOnce(first.Ptr()));

    {
        CPagesTmpLock byPage(second.Ptr());
        EXPECT_TRUE(second->IsLocked());
        PObj::CArray<IBatchPage*> plain;
        plain.Add(first.Ptr());
        byPage.Lock(plain);
        EXPECT_TRUE(first->IsLocked());
    }
    EXPECT_FALSE(first->IsLocked());
    EXPECT_FALSE(second->IsLocked());
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CPagesTmpLock none(static_cast<IBatch*>(nullptr)); }));
}

}  // namespace PageLocksTests
