// Intrusive lists and trees: linking, ownership and the list sorts.
#include <algorithm>
#include <random>
#include <vector>

#include "PObj/List.h"
#include "PObjTesting.h"

using namespace PObj;

namespace {

// Both node classes raise this in their constructors and lower it in their destructors, so it
// counts the nodes alive. A leak leaves it above zero, a second delete takes it below.
int liveNodes = 0;

// Passing itself as the template argument lets First, Next and Prev hand back CValueNode pointers,
// so the tests read value and tag without casts.
class CValueNode : public CListNode<CValueNode> {
public:
    CValueNode(int value, int tag = 0) : value(value), tag(tag) { liveNodes++; }
    // Overrides a virtual destructor of the base, so a list that deletes its nodes through a base
    // pointer still gets here and the count stays right.
    ~CValueNode() override { liveNodes--; }
    int value;
    // CompareValues ignores the tag, so it tells nodes of equal value apart after a sort.
    int tag;
};

// Raised on each call of CompareValues. The fixture does not reset it, so a test that reads it
// must zero it first.
int comparisons = 0;
int CompareValues(const CValueNode* a, const CValueNode* b)
{
    comparisons++;
    // Compares instead of subtracting, so values far apart cannot overflow: 3 against 5 gives -1,
    // 5 against 3 gives 1, equal values give 0.
    return a->value < b->value ? -1 : (a->value > b->value ? 1 : 0);
}

// A node is at once a member of its parent's list and the list of its own children, so the list
// sorts and ExpectConsistent take a tree node directly.
class CTreeNode : public CTree<CTreeNode, CTreeNode, CTreeNode> {
public:
    explicit CTreeNode(int value) : value(value) { liveNodes++; }
    ~CTreeNode() override { liveNodes--; }
    int value;
};

int CompareTreeNodes(const CTreeNode* a, const CTreeNode* b)
{
    // The difference has to fit in an int. The children sorted with it hold values from 0 to
    // 99999, so it does.
    return a->value - b->value;
}

// Follows the forward links from First, so it shows order and content but says nothing about Prev
// or Last; ExpectConsistent covers those. An empty list gives an empty vector.
std::vector<int> Values(const CList<CValueNode>& list)
{
    std::vector<int> values;
    for (const CValueNode* node = list.First(); node != nullptr; node = node->Next())
        values.push_back(node->value);
    return values;
}

// Links are consistent in both directions and every node names the list as its owner.
void ExpectConsistent(const CListBase& list)
{
    // Starts at null because the first node must have no predecessor.
    const CListNodeBase* previous = nullptr;
    for (const CListNodeBase* node = list.First(); node != nullptr; node = node->Next()) {
        EXPECT_EQ(node->Prev(), previous);
        EXPECT_EQ(node->Parent(), &list);
        previous = node;
    }
    // After the walk this is the last node reached, or still null for an empty list, and Last must
    // agree in both cases.
    EXPECT_EQ(list.Last(), previous);
}

class ListTest : public ::testing::Test {
protected:
    // Resetting here keeps a leak in one test from failing the tests that follow.
    void SetUp() override { liveNodes = 0; }
    // Runs after the test body has returned, when lists and root nodes declared there are already
    // destroyed. Whatever is still counted belongs to no list.
    void TearDown() override { EXPECT_EQ(liveNodes, 0) << "nodes leaked or deleted twice"; }
};


TEST_F(ListTest, LinkingAtBothEnds)
{
    CList<CValueNode> list;
    EXPECT_TRUE(list.IsEmpty());
    list.AddLast(new CValueNode(2));
    list.AddFirst(new CValueNode(1));
    list.AddLast(new CValueNode(4));
    // The list is 1, 2, 4 at this point, so the new node goes into the middle and neither end may
    // move.
    list.Last()->InsertPrev(new CValueNode(3));
    // Inserting behind the last node goes through the node, not the list, yet the list's Last must
    // move to 5. The next line asks the same of First with 0.
    list.Last()->InsertNext(new CValueNode(5));
    list.First()->InsertPrev(new CValueNode(0));
    EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(list.NumberOfChildren(), 6);
    EXPECT_EQ(list.First()->Parent(), &list);
    ExpectConsistent(list);
}

TEST_F(ListTest, DeletingNodesAndListsFreesEverything)
{
    {
        // The inner block ends the list's life before the count is read again.
        CList<CValueNode> list;
        for (int i = 0; i < 5; i++)
            list.AddLast(new CValueNode(i));
        delete list.First()->Next();  // a node deleted in place leaves the list
        // The values are 0 to 4. Deleting 1, then the last node 4, then the first node 0 takes one
        // node from the middle and one from each end, and leaves 2 and 3.
        list.Last()->Delete();
        delete list.First();
        EXPECT_EQ(Values(list), (std::vector<int>{2, 3}));
        ExpectConsistent(list);
        EXPECT_EQ(liveNodes, 2);
    }
    EXPECT_EQ(liveNodes, 0);  // the list deleted its remaining nodes
}

TEST_F(ListTest, DetachAllLeavesDetachedNodes)
{
    CList<CValueNode> list;
    // Kept apart because the list can no longer reach its nodes after DetachAll.
    std::vector<CValueNode*> nodes;
    for (int i = 0; i < 4; i++) {
        nodes.push_back(new CValueNode(i));
        list.AddLast(nodes.back());
    }
    list.DetachAll();
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Last(), nullptr);
    for (CValueNode* node : nodes) {
        EXPECT_EQ(node->Parent(), nullptr);
        EXPECT_EQ(node->Prev(), nullptr);
        EXPECT_EQ(node->Next(), nullptr);
    }
    // Detached nodes belong to the test again. Without this loop the count would be 4 in TearDown.
    for (CValueNode* node : nodes)
        delete node;
}

TEST_F(ListTest, MovingWholeLists)
{
    CList<CValueNode> a;
    CList<CValueNode> b;
    CList<CValueNode> c;
    a.AddLast(new CValueNode(3));
    b.AddLast(new CValueNode(1));
    b.AddLast(new CValueNode(2));
    c.AddLast(new CValueNode(4));
    // The nodes of b go in front as a block and keep their order: 3 becomes 1, 2, 3, and c then
    // adds 4 at the end.
    a.AddListFirst(b);
    a.AddListLast(c);
    a.AddListLast(b);  // empty: nothing
    EXPECT_EQ(Values(a), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_TRUE(c.IsEmpty());
    // Also proves that the moved nodes name a as their parent and no longer b or c.
    ExpectConsistent(a);
    CList<CValueNode> empty;
    // The target has no nodes here, so both of its ends must be taken from a. Each node must end
    // up with one owner, or the count would go wrong when the four lists are destroyed.
    empty.AddListLast(a);
    EXPECT_EQ(Values(empty), (std::vector<int>{1, 2, 3, 4}));
    ExpectConsistent(empty);
}

TEST_F(ListTest, InsertionSortIsStable)
{
    // A fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937 random(3);
    CList<CValueNode> list;
    for (int i = 0; i < 2000; i++) {
        int value = static_cast<int>(random() % 500);
        list.AddLast(new CValueNode(value, 0));
        list.AddLast(new CValueNode(value, 1));
    }
    InsertionSortList(list, &CompareValues);
    std::vector<int> values = Values(list);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    // Equal values keep their order: every run of equal values lists all tag 0 before... per pair.
    const CValueNode* node = list.First();
    std::vector<std::pair<int, int>> order;
    for (; node != nullptr; node = node->Next())
        order.emplace_back(node->value, node->tag);
    std::vector<std::pair<int, int>> expected = order;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    EXPECT_EQ(order, expected);
    ExpectConsistent(list);

    // Sorting again changes nothing and costs one comparison per adjacent pair.
    comparisons = 0;
    InsertionSortList(list, &CompareValues);
    // 2000 rounds add two nodes each, and 4000 nodes have 3999 adjacent pairs.
    EXPECT_EQ(comparisons, 3999);
    std::vector<std::pair<int, int>> again;
    for (node = list.First(); node != nullptr; node = node->Next())
        again.emplace_back(node->value, node->tag);
    EXPECT_EQ(again, order);
}

TEST_F(ListTest, InsertionSortKeepsTagOrderWithinEachPair)
{
    CList<CValueNode> list;
    // 5 and 1 occur twice, so each has four nodes whose tags must read 0, 1, 0, 1. A sort that put
    // a later equal node before an earlier one could give 0, 0, 1, 1.
    const int values[] = {5, 1, 5, 3, 1};
    for (int v : values) {
        list.AddLast(new CValueNode(v, 0));
        list.AddLast(new CValueNode(v, 1));
    }
    InsertionSortList(list, &CompareValues);
    std::vector<int> tags;
    for (const CValueNode* node = list.First(); node != nullptr; node = node->Next())
        tags.push_back(node->tag);
    // Values 1,1,1,1,3,3,5,5,5,5 with tags in insertion order within each value.
    EXPECT_EQ(Values(list), (std::vector<int>{1, 1, 1, 1, 3, 3, 5, 5, 5, 5}));
    EXPECT_EQ(tags, (std::vector<int>{0, 1, 0, 1, 0, 1, 0, 1, 0, 1}));
}

TEST_F(ListTest, QuickSortsGiveTheComparatorsOrder)
{
    // 100 nodes sort on the inline buffer, 3000 need the heap block.
    for (int size : {0, 1, 2, 100, 3000}) {
        // Seeding with the size keeps the data the same on every run. The values lie below 1000,
        // so 3000 nodes must contain duplicates.
        std::mt19937 random(static_cast<unsigned>(size));
        CList<CValueNode> list;
        for (int i = 0; i < size; i++)
            list.AddLast(new CValueNode(static_cast<int>(random() % 1000)));
        // Taken before the list is sorted, so std::sort gives an independent answer to compare
        // with.
        std::vector<int> ascending = Values(list);
        std::sort(ascending.begin(), ascending.end());
        std::vector<int> descending(ascending.rbegin(), ascending.rend());

        // QSortList takes a compare function, QuickSortList a comparator object. The three sorts
        // run on the same list, each from the order the last one left, so the descending sort gets
        // ascending input and the other way round.
        QSortList(list, &CompareValues);
        EXPECT_EQ(Values(list), ascending) << size;
        ExpectConsistent(list);

        DescendingPtrByMember<CValueNode, int, &CValueNode::value> down;
        QuickSortList(list, &down);
        EXPECT_EQ(Values(list), descending) << size;
        ExpectConsistent(list);

        AscendingPtrByMember<CValueNode, int, &CValueNode::value> up;
        QuickSortList(list, &up);
        EXPECT_EQ(Values(list), ascending) << size;
        // The sorts may only relink: had one copied or dropped a node, the count would differ from
        // size.
        EXPECT_EQ(liveNodes, size);
    }
}

TEST_F(ListTest, TreeOwnershipAndParents)
{
    CTreeNode* root = new CTreeNode(0);
    CTreeNode* a = new CTreeNode(1);
    CTreeNode* b = new CTreeNode(2);
    root->AddLast(a);
    root->AddFirst(b);
    // The children of root are now b, a and the node 3: b was added in front of a, and 3 was
    // inserted behind a.
    a->InsertNext(new CTreeNode(3));
    EXPECT_EQ(a->Parent(), root);
    EXPECT_EQ(root->Parent(), nullptr);
    EXPECT_EQ(root->First(), b);
    EXPECT_EQ(root->Last()->value, 3);
    EXPECT_EQ(b->Next(), a);
    EXPECT_EQ(a->Prev(), b);
    for (int i = 0; i < 3; i++)
        a->AddLast(new CTreeNode(10 + i));
    a->First()->AddLast(new CTreeNode(100));
    // The node 100 hangs below the node 10, which hangs below a.
    EXPECT_EQ(a->First()->First()->Parent()->Parent(), a);
    // root, a, b, 3, the three children 10, 11 and 12, and 100.
    EXPECT_EQ(liveNodes, 8);

    delete a;  // its subtree goes with it and the parent forgets it
    // Five nodes went: a, 10, 11, 12 and 100. Left are root, b and 3, with b and 3 now linked to
    // each other.
    EXPECT_EQ(liveNodes, 3);
    EXPECT_EQ(root->First(), b);
    EXPECT_EQ(b->Next()->value, 3);
    EXPECT_EQ(root->NumberOfChildren(), 2);
    ExpectConsistent(*root);
    delete root;
}

TEST_F(ListTest, SortingTreeChildrenReordersOnlyThatList)
{
    // The root lives on the stack and deletes its subtrees when the test body ends. Its children
    // are allocated with new because their parent deletes them.
    CTreeNode root(0);
    CTreeNode* sorted = new CTreeNode(1);
    CTreeNode* untouched = new CTreeNode(2);
    root.AddLast(untouched);
    root.AddLast(sorted);
    std::mt19937 random(11);
    for (int i = 0; i < 4000; i++)
        sorted->AddLast(new CTreeNode(static_cast<int>(random() % 100000)));
    for (int i = 0; i < 5; i++)
        untouched->AddLast(new CTreeNode(5 - i));

    QSortList(*sorted, &CompareTreeNodes);
    // Below the smallest possible value, 0, so the first child passes the comparison.
    int previous = -1;
    int count = 0;
    for (CTreeNode* child = sorted->First(); child != nullptr; child = child->Next()) {
        // Equal neighbours are allowed, since random values may repeat.
        EXPECT_LE(previous, child->value);
        EXPECT_EQ(child->Parent(), sorted);
        previous = child->value;
        count++;
    }
    // Order alone would not show a node lost while relinking; the count does.
    EXPECT_EQ(count, 4000);
    EXPECT_EQ(root.First(), untouched);  // the siblings keep their order
    EXPECT_EQ(root.Last(), sorted);
    // The children were added as 5, 4, 3, 2, 1, so a first value of 5 shows that sorting the
    // sibling's children did not reach this list.
    EXPECT_EQ(untouched->First()->value, 5);

    InsertionSortList(*untouched, &CompareTreeNodes);
    EXPECT_EQ(untouched->First()->value, 1);
    EXPECT_EQ(untouched->Last()->value, 5);
    ExpectConsistent(*untouched);
}

}  // namespace
