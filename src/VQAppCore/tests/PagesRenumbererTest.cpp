// Page renumbering over a memory batch of the engine: moves, book orders, swaps and their undo.
#include <gtest/gtest.h>

#include <list>
#include <vector>

#include "EngineTesting.h"
#include "PObjTesting.h"
#include "VQAppCore/PagesRenumberer.h"

namespace {

class PagesRenumbererTest : public ::testing::Test {
protected:
    // A batch of n pages; the pages listed in 'split' were produced by splitting a page.
    void Make(int n, const std::vector<int>& split = {})
    {
        batch = EngineTesting::CreateMemoryBatch();
        for (int i = 1; i <= n; i++) {
            EngineTesting::CPageFixture fixture;
            for (int s : split)
                if (s == i)
                    fixture.Preprocessing.SplitFromPage = true;
            pages.push_back(EngineTesting::AddPage(batch.Ptr(), fixture));
        }
        renumberer.SetBatch(PObj::CPtr<IBatchPages>(batch->GetPages()));
    }
    // The pages, named by their first numbers, in batch order.
    std::vector<int> Order() const
    {
        std::vector<int> order;
        IBatchPages* all = batch->GetPages();
        for (int i = 0; i < all->GetCount(); i++) {
            PObj::CPtr<IBatchPage> page = all->GetItem(i);
            for (size_t j = 0; j < pages.size(); j++)
                if (pages[j].Ptr() == page.Ptr())
                    order.push_back(static_cast<int>(j) + 1);
        }
        return order;
    }
    // The pages of these first numbers, in the order given.
    const CBatchPagesArray& Pages(const std::vector<int>& numbers)
    {
        CBatchPagesArray& result = selections.emplace_back();
        for (int n : numbers)
            result.Add(pages[static_cast<size_t>(n - 1)]);
        return result;
    }

    PObj::CPtr<IBatch> batch;
    std::vector<PObj::CPtr<IBatchPage>> pages;
    CPagesRenumberer renumberer;
    std::list<CBatchPagesArray> selections;
};

TEST_F(PagesRenumbererTest, BookAndReverseBookOrders)
{
    struct Case {
        int total;
        std::vector<int> selected;
        bool reverse;
        std::vector<int> order;
    } cases[] = {
        {6, {1, 2, 3, 4, 5, 6}, false, {1, 4, 2, 5, 3, 6}},
        {6, {1, 2, 3, 4, 5, 6}, true, {1, 6, 2, 5, 3, 4}},
        {6, {3, 4, 5}, false, {1, 2, 3, 5, 4, 6}},
        {6, {5, 3, 4}, true, {1, 2, 3, 5, 4, 6}},
        {4, {1, 2, 3, 4}, false, {1, 3, 2, 4}},
        {4, {4, 3, 2, 1}, true, {1, 4, 2, 3}},
    };
    for (const Case& c : cases) {
        Make(c.total);
        ASSERT_TRUE(renumberer.CanDoBookRenumber(Pages(c.selected)));
        if (c.reverse)
            renumberer.DoBookReverseRenumber(Pages(c.selected));
        else
            renumberer.DoBookRenumber(Pages(c.selected));
        EXPECT_EQ(c.order, Order()) << c.total << (c.reverse ? " reverse" : " book");
        EXPECT_TRUE(renumberer.CanUndoLastBookRenumber());
        EXPECT_TRUE(renumberer.CanCleanUndoLastRenumber());
        renumberer.UndoLastRenumber();
        std::vector<int> identity;
        for (int i = 1; i <= c.total; i++)
            identity.push_back(i);
        EXPECT_EQ(identity, Order()) << "undo of " << c.total;
        EXPECT_FALSE(renumberer.CanUndoLastBookRenumber());
        pages.clear();
    }
}

TEST_F(PagesRenumbererTest, Checks)
{
    Make(6, {2, 3});
    struct Case {
        std::vector<int> selected;
        bool move, book, swap;
    } cases[] = {
        {{}, false, false, false},
        {{4}, true, false, false},
        {{2, 3}, true, false, true},
        {{1, 2}, true, false, false},    // one split half only
        {{2, 3, 5}, true, false, false}, // not contiguous
        {{4, 5, 6}, true, true, false},
        {{3, 1, 2}, true, true, false},  // split halves not next to each other in the list
        {{1, 2, 3, 4}, true, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.move, renumberer.CanDoMoveRenumber(Pages(c.selected))) << c.selected.size();
        EXPECT_EQ(c.book, renumberer.CanDoBookRenumber(Pages(c.selected))) << c.selected.size();
        EXPECT_EQ(c.book, renumberer.CanDoBookReverseRenumber(Pages(c.selected))) << c.selected.size();
        EXPECT_EQ(c.swap, renumberer.CanDoSwapRenumber(Pages(c.selected))) << c.selected.size();
    }
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { renumberer.DoBookRenumber(Pages({2, 3, 5})); }));
    EXPECT_FALSE(renumberer.CanUndoLastBookRenumber());
}

TEST_F(PagesRenumbererTest, SwapOfSplitHalves)
{
    Make(4, {1, 2, 3, 4});
    renumberer.DoSwapRenumber(Pages({1, 2, 3, 4}));
    EXPECT_EQ((std::vector<int>{2, 1, 4, 3}), Order());
    pages.clear();
    Make(4, {2, 3});
    renumberer.DoSwapRenumber(Pages({1, 2, 3, 4}));
    EXPECT_EQ((std::vector<int>{1, 3, 2, 4}), Order());
}

TEST_F(PagesRenumbererTest, UndoAfterADeletionRenumbersTheRemainingPages)
{
    Make(6);
    renumberer.DoBookRenumber(Pages({2, 3, 4, 5}));
    EXPECT_EQ((std::vector<int>{1, 2, 4, 3, 5, 6}), Order());
    batch->GetPages()->DeletePages(Pages({2}));
    EXPECT_FALSE(renumberer.CanCleanUndoLastRenumber());
    renumberer.UndoLastRenumber();
    EXPECT_EQ((std::vector<int>{1, 3, 4, 5, 6}), Order());
}

TEST_F(PagesRenumbererTest, MovesRecordNoUndoAndALaterMoveSpoilsACleanUndo)
{
    Make(5);
    renumberer.DoMoveRenumber(Pages({5}), 0);
    EXPECT_EQ((std::vector<int>{5, 1, 2, 3, 4}), Order());
    EXPECT_FALSE(renumberer.CanUndoLastBookRenumber());
    renumberer.DoMoveRenumber(Pages({5}), 3);
    EXPECT_EQ((std::vector<int>{1, 2, 5, 3, 4}), Order());
    // Moving a page to its own number leaves it there.
    renumberer.DoMoveRenumber(Pages({5}), 3);
    EXPECT_EQ((std::vector<int>{1, 2, 5, 3, 4}), Order());
    renumberer.DoMoveRenumber(Pages({1, 2}), 99);
    EXPECT_EQ((std::vector<int>{5, 3, 4, 1, 2}), Order());

    renumberer.DoBookRenumber(Pages({5, 3, 4}));
    EXPECT_EQ((std::vector<int>{5, 4, 3, 1, 2}), Order());
    renumberer.DoMoveRenumber(Pages({1}), 0);
    EXPECT_TRUE(renumberer.CanUndoLastBookRenumber());
    EXPECT_FALSE(renumberer.CanCleanUndoLastRenumber());
    renumberer.UndoLastRenumber();
    EXPECT_EQ((std::vector<int>{1, 5, 3, 4, 2}), Order());
}

TEST_F(PagesRenumbererTest, WithoutBatchEveryCallIsAnInternalError)
{
    CPagesRenumberer empty;
    CBatchPagesArray none;
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { empty.GetTotalPagesCount(); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { empty.CanDoMoveRenumber(none); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { empty.CanCleanUndoLastRenumber(); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { empty.UndoLastRenumber(); }));
    Make(3);
    renumberer.DoBookRenumber(Pages({1, 2, 3}));
    EXPECT_EQ(3, renumberer.GetTotalPagesCount());
    renumberer.SetBatch(PObj::CPtr<IBatchPages>(batch->GetPages()));
    EXPECT_FALSE(renumberer.CanUndoLastBookRenumber());
}

}  // namespace
