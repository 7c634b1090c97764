// The page list's renumbering commands over a real document: positions in, pages renumbered, the
// document object's page list sorted again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PObjTesting.h"
#include "TATesting.h"
#include "VQAppCore/DocumentPagesRenumber.h"
#include "VQAppCore/PageDelegate.h"

namespace {

class CPagesObserver : public NSObject {
public:
    void observeValueForKeyPath(const NSString*, NSObject*, const NSDictionary*, void*) override { changes++; }
    int changes = 0;
};

// original keeps the pages in creation order. Renumbering changes a page's number but not its
// object, so the pointer tells which page stands where afterwards.
class DocumentPagesRenumberTest : public TATesting::CTATest {
protected:
    void Make(int count)
    {
        CreateDocument(count);
        for (int i = 1; i <= count; i++)
            original.push_back(PObj::CPtr<IBatchPage>(Page(i)));
    }
    // The original numbers of the page objects of the document object, in list order.
    std::vector<int> Order() const
    {
        std::vector<int> order;
        NSRef<NSArray> objects = recording->pages();
        for (NSUInteger i = 0; i < objects->count(); i++) {
            CPageDelegate* object = static_cast<CPageDelegate*>(objects->objectAtIndex(i));
            // Each call also checks that a page object's own index agrees with its place in the
            // list.
            EXPECT_EQ(static_cast<NSInteger>(i), object->viewPageIndex());
            // The page at original[2] gives 3, wherever it now stands. A page that is not in
            // original adds nothing, so the result comes out shorter and the caller's comparison
            // fails.
            for (size_t j = 0; j < original.size(); j++)
                if (original[j].Ptr() == object->batchPage())
                    order.push_back(static_cast<int>(j) + 1);
        }
        return order;
    }
    static NSRef<NSIndexSet> Positions(const std::vector<NSUInteger>& positions)
    {
        // Positions count from 0, while the number passed to a move counts from 1.
        NSRef<NSMutableIndexSet> set = NSMutableIndexSet::indexSet();
        for (NSUInteger position : positions)
            set->addIndex(position);
        return NSRef<NSIndexSet>::retain(set.get());
    }
    NSRef<CDocumentPagesRenumber> Renumber() const
    {
        return NSRef<CDocumentPagesRenumber>::retain(static_cast<CDocumentPagesRenumber*>(recording->getRenumber().get()));
    }

    std::vector<PObj::CPtr<IBatchPage>> original;
};

TEST_F(DocumentPagesRenumberTest, MovesGiveTheSelectionConsecutiveNumbers)
{
    struct Case {
        int pages;
        std::vector<NSUInteger> positions;
        NSInteger number;
        std::vector<int> order;
    };
    // In the first row pages 1 and 2 take the numbers 4 and 5, and pages 3, 4, 5 and 6 fill 1, 2,
    // 3 and 6 in their old order. The last row closes a gap in the selection: pages 2 and 4 become
    // 4 and 5.
    const Case cases[] = {
        {6, {0, 1}, 4, {3, 4, 5, 1, 2, 6}},
        {5, {0, 1}, 2, {3, 1, 2, 4, 5}},
        {5, {3, 4}, 1, {4, 5, 1, 2, 3}},
        {5, {1, 3}, 4, {1, 3, 5, 2, 4}},
    };
    for (const Case& c : cases) {
        // Make appends, so without this the second round's first page would be reported as 7,
        // after the six of the first round.
        original.clear();
        Make(c.pages);
        NSRef<CDocumentPagesRenumber> renumber = Renumber();
        ASSERT_TRUE(renumber->canDoMoveRenumber(Positions(c.positions).get()));
        renumber->doMoveRenumber(Positions(c.positions).get(), c.number);
        EXPECT_EQ(c.order, Order()) << c.number;
        frame.GetBatchView()->SetDocumentDelegate(nullptr);
        recording.reset();
        document->CloseBatch(false);
    }
}

TEST_F(DocumentPagesRenumberTest, AMoveBeyondTheLastPageChangesNothing)
{
    Make(5);
    NSRef<CDocumentPagesRenumber> renumber = Renumber();
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { renumber->doMoveRenumber(Positions({0}).get(), 7); }));
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), Order());
    EXPECT_FALSE(renumber->canDoMoveRenumber(Positions({}).get()));
}

TEST_F(DocumentPagesRenumberTest, BookOrdersAndTheirUndoBelongToOneObject)
{
    Make(6);
    NSRef<CDocumentPagesRenumber> renumber = Renumber();
    // Two positions are too few, three in a row are enough, and three with a gap (2, 3, 5) are
    // refused.
    EXPECT_FALSE(renumber->canDoBookRenumber(Positions({2, 3}).get()));
    EXPECT_TRUE(renumber->canDoBookRenumber(Positions({2, 3, 4}).get()));
    EXPECT_FALSE(renumber->canDoBookRenumber(Positions({2, 3, 5}).get()));
    EXPECT_FALSE(renumber->canDoSwapRenumber(Positions({2}).get()));
    EXPECT_FALSE(renumber->canUndoLastBookRenumber());

    renumber->doBookRenumber(Positions({0, 1, 2, 3}).get());
    EXPECT_NE((std::vector<int>{1, 2, 3, 4, 5, 6}), Order());
    EXPECT_TRUE(renumber->canUndoLastBookRenumber());
    EXPECT_TRUE(renumber->canCleanUndoLastRenumber());
    // A new object from the same document has no undo to offer, so a caller must keep the object
    // that did the renumbering.
    EXPECT_FALSE(Renumber()->canUndoLastBookRenumber());

    // The undo is one announced change of "pages"; the order comes back with the next sort.
    CPagesObserver observer;
    // The observer is added after the book order and removed before the sort, so the count covers
    // the undo alone.
    recording->addObserver(&observer, NSStr("pages").get(), 0, nullptr);
    renumber->undoLastRenumber();
    EXPECT_EQ(1, observer.changes);
    recording->removeObserver(&observer, NSStr("pages").get());
    recording->sortPage();
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6}), Order());
    EXPECT_FALSE(renumber->canUndoLastBookRenumber());
}

}  // namespace
