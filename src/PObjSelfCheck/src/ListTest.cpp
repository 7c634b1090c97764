// Intrusive lists and trees, and the list sorts by function and by comparator object.
#include <cstdlib>
#include <vector>

#include "PObj/List.h"
#include "PObj/Sort.h"
#include "Tests.h"

namespace {

const char* const selfCheckSource = "../ListTest";

class CTestNode : public PObj::CListNode<CTestNode, PObj::CList<CTestNode>>, public PObj::IObject {
public:
    CTestNode(int value, int order) : value(value), order(order) {}
    ~CTestNode() override {}
    int value;
    int order;
};

bool operator<(const CTestNode& a, const CTestNode& b)
{
    return a.value < b.value || (a.value == b.value && a.order < b.order);
}
bool operator==(const CTestNode& a, const CTestNode& b)
{
    return a.value == b.value && a.order == b.order;
}

class CTestTree : public PObj::CTree<CTestTree, CTestTree, CTestTree>, public PObj::IObject {
public:
    ~CTestTree() override {}
    int value = 0;
};

bool operator<(const CTestTree& a, const CTestTree& b)
{
    return a.value < b.value;
}

class CTestList : public PObj::CList<CTestNode> {
public:
    ~CTestList() override {}
};

class CTestList2 : public CTestList {
public:
    ~CTestList2() override {}
};

class CFirstLevelNode : public PObj::CListNode<CFirstLevelNode, PObj::CList<CFirstLevelNode>> {
public:
    ~CFirstLevelNode() override {}
};

class CSecondLevelNode : public CFirstLevelNode {
public:
    ~CSecondLevelNode() override {}
};

// Orders nodes by value alone.
struct AscendingNode {
    bool Predicate(const CTestNode* a, const CTestNode* b) const { return a->value < b->value; }
    bool IsEqual(const CTestNode* a, const CTestNode* b) const { return a->value == b->value; }
    void Swap(CTestNode*& a, CTestNode*& b) const { PObj::swap(a, b); }
};

// The sign of a - b: the values come from rand() and may be up to 2^31 - 1 apart, so the difference
// itself could overflow.
int compareValues(int a, int b)
{
    return (a > b) - (a < b);
}

int compareFunc(const CTestNode* a, const CTestNode* b)
{
    return compareValues(a->value, b->value);
}

int ascendingTree(const CTestTree* a, const CTestTree* b)
{
    return compareValues(a->value, b->value);
}

int descendingTree(const CTestTree* a, const CTestTree* b)
{
    return compareValues(b->value, a->value);
}

void createRandomList(CTestList& list)
{
    srand(GetTickCount());
    list.DeleteAll();
    for (int i = 0; i < 2000; i++) {
        const int value = rand();
        list.AddLast(new CTestNode(value, 0));
        list.AddLast(new CTestNode(value, 1));
    }
}

void createRandomTree(CTestTree& tree)
{
    srand(GetTickCount());
    tree.DeleteAll();
    for (int i = 0; i < 4000; i++) {
        CTestTree* child = new CTestTree;
        tree.AddLast(child);
        child->value = rand();
    }
}

// Whether every node's value is not above its successor's.
bool valuesAscend(const CTestList& list)
{
    for (const CTestNode* node = list.First(); node != nullptr && node->Next() != nullptr; node = node->Next())
        if (node->value > node->Next()->value)
            return false;
    return true;
}

}  // namespace

PObj::CListNode<CTestNode, PObj::CList<CTestNode>> CListNodeGlobalInstance;
PObj::CList<CTestNode> CListGlobalInstance;
PObj::CTree<CTestTree, CTestTree, CTestTree> CTreeGlobalInstance;

void testList()
{
    CTestList2 unused;
    SetProgressText(L"Testing CList");

    CTestList l1;
    SELF_CHECK(l1.NumberOfChildren() == 0);
    createRandomList(l1);
    SELF_CHECK(l1.NumberOfChildren() == 4000);
    PObj::InsertionSortList(l1, compareFunc);
    for (const CTestNode* node = l1.First(); node != nullptr && node->Next() != nullptr; node = node->Next()) {
        SELF_CHECK(node->value <= node->Next()->value);
        SELF_CHECK(compareFunc(node, node->Next()) <= 0);
        SELF_CHECK(node->Parent() == &l1);
    }
    PObj::InsertionSortList(l1, compareFunc);
    for (const CTestNode* node = l1.First(); node != nullptr && node->Next() != nullptr; node = node->Next()) {
        SELF_CHECK(node->value <= node->Next()->value);
        SELF_CHECK(compareFunc(node, node->Next()) <= 0);
    }

    CTestList l2;
    createRandomList(l2);
    PObj::QSortList(l2, compareFunc);
    SELF_CHECK(valuesAscend(l2));

    CTestList l3;
    createRandomList(l3);
    AscendingNode ascending;
    PObj::QuickSortList(l3, &ascending);
    SELF_CHECK(valuesAscend(l3));
    PObj::DescendingPtr<CTestNode> descending;
    PObj::QuickSortList(l3, &descending);
    for (const CTestNode* node = l3.First(); node != nullptr && node->Next() != nullptr; node = node->Next())
        SELF_CHECK(*node->Next() < *node || *node->Next() == *node);

    std::vector<CTestNode*> detached;
    for (CTestNode* node = l2.First(); node != nullptr; node = node->Next())
        detached.push_back(node);
    l2.DetachAll();
    SELF_CHECK(l2.First() == nullptr);
    SELF_CHECK(l2.Last() == nullptr);
    for (CTestNode* node : detached) {
        SELF_CHECK(node->Parent() == nullptr);
        SELF_CHECK(node->Prev() == nullptr);
        SELF_CHECK(node->Next() == nullptr);
        delete node;
    }

    CTestTree* t1 = new CTestTree;
    CTestTree* t2 = new CTestTree;
    CTestTree* t3 = new CTestTree;
    t1->AddFirst(t2);
    t1->AddLast(t3);
    SELF_CHECK(t2->Parent() == t1);
    SELF_CHECK(t2->Next() == t3);
    SELF_CHECK(t3->Prev() == t2);
    SELF_CHECK(t1->First() == t2);
    SELF_CHECK(t1->Last() == t3);
    SELF_CHECK(t1->Parent() == nullptr);
    SELF_CHECK(t1->NumberOfChildren() == 2);
    SELF_CHECK(t2->NumberOfChildren() == 0);
    delete t1;

    {
        CTestTree root;
        createRandomTree(root);
        PObj::InsertionSortList(root, ascendingTree);
        for (const CTestTree* child = root.First(); child != nullptr && child->Next() != nullptr; child = child->Next())
            SELF_CHECK(ascendingTree(child, child->Next()) <= 0);
        createRandomTree(root);
        PObj::QSortList(root, descendingTree);
        for (const CTestTree* child = root.First(); child != nullptr && child->Next() != nullptr; child = child->Next())
            SELF_CHECK(descendingTree(child, child->Next()) <= 0);
        createRandomTree(root);
        PObj::AscendingPtr<CTestTree> ascendingTrees;
        PObj::QuickSortList(root, &ascendingTrees);
        for (const CTestTree* child = root.First(); child != nullptr && child->Next() != nullptr; child = child->Next())
            SELF_CHECK(child->value <= child->Next()->value);
    }

    {
        CFirstLevelNode first;
        CSecondLevelNode second;
    }
    l1.DeleteAll();
}
