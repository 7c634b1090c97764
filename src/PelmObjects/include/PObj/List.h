// Intrusive doubly linked lists, ordered trees built from them, and sorting of a list in place.
//
// An object that lives in a list derives from a node class carrying the links; the list itself is
// a small head. A list owns its nodes: destroying it deletes them. Nodes are allocated by their
// owners with the global operator new; a list never allocates.
#pragma once

#include <cstring>

#include "PObj/MemoryManagers.h"
#include "PObj/Sort.h"

namespace PObj {

class CListBase;

// The untyped node: owning list, previous and next node.
class CListNodeBase {
public:
    CListNodeBase() : owner(nullptr), prev(nullptr), next(nullptr) {}
    // A copy is a detached node; assignment leaves the links alone.
    CListNodeBase(const CListNodeBase&) : owner(nullptr), prev(nullptr), next(nullptr) {}
    CListNodeBase& operator=(const CListNodeBase&) { return *this; }
    // A node deleted while in a list removes itself from it first.
    virtual ~CListNodeBase() { Detach(); }

    CListNodeBase* Next() { return next; }
    const CListNodeBase* Next() const { return next; }
    CListNodeBase* Prev() { return prev; }
    const CListNodeBase* Prev() const { return prev; }
    CListBase* Parent() { return owner; }
    const CListBase* Parent() const { return owner; }

    // Link a detached node directly after / before this one, which must be in a list.
    inline void InsertNext(CListNodeBase* node);
    inline void InsertPrev(CListNodeBase* node);
    // Unlinks the node from its list and clears its links; a detached node stays as it is.
    inline void Detach();
    void Delete()
    {
        Detach();
        delete this;
    }

private:
    friend class CListBase;
    CListBase* owner;
    CListNodeBase* prev;
    CListNodeBase* next;
};

// The untyped list head: first and last node.
class CListBase {
public:
    CListBase() : first(nullptr), last(nullptr) {}
    CListBase(const CListBase&) = delete;
    CListBase& operator=(const CListBase&) = delete;
    virtual ~CListBase() { DeleteAll(); }

    CListNodeBase* First() { return first; }
    const CListNodeBase* First() const { return first; }
    CListNodeBase* Last() { return last; }
    const CListNodeBase* Last() const { return last; }
    bool IsEmpty() const { return first == nullptr; }

    void AddFirst(CListNodeBase* node)
    {
        if (first == nullptr)
            addToEmpty(node);
        else
            first->InsertPrev(node);
    }
    void AddLast(CListNodeBase* node)
    {
        if (last == nullptr)
            addToEmpty(node);
        else
            last->InsertNext(node);
    }

    // Deletes every node; deleting a node may not add nodes to this list.
    void DeleteAll()
    {
        while (first != nullptr)
            first->Delete();
    }
    // Unlinks every node without deleting it; each former node ends with null links.
    void DetachAll()
    {
        CListNodeBase* node = first;
        while (node != nullptr) {
            CListNodeBase* following = node->next;
            node->owner = nullptr;
            node->prev = nullptr;
            node->next = nullptr;
            node = following;
        }
        first = nullptr;
        last = nullptr;
    }
    int NumberOfChildren() const
    {
        int count = 0;
        for (const CListNodeBase* node = first; node != nullptr; node = node->next)
            count++;
        return count;
    }
    // Move all nodes of another list to the front / the end of this one.
    void AddListFirst(CListBase& other)
    {
        if (&other == this || other.first == nullptr)
            return;
        adoptNodes(other);
        if (first == nullptr) {
            first = other.first;
            last = other.last;
        } else {
            other.last->next = first;
            first->prev = other.last;
            first = other.first;
        }
        other.first = nullptr;
        other.last = nullptr;
    }
    void AddListLast(CListBase& other)
    {
        if (&other == this || other.first == nullptr)
            return;
        adoptNodes(other);
        if (first == nullptr) {
            first = other.first;
            last = other.last;
        } else {
            last->next = other.first;
            other.first->prev = last;
            last = other.last;
        }
        other.first = nullptr;
        other.last = nullptr;
    }

private:
    friend class CListNodeBase;
    void addToEmpty(CListNodeBase* node)
    {
        node->owner = this;
        node->prev = nullptr;
        node->next = nullptr;
        first = node;
        last = node;
    }
    void adoptNodes(CListBase& other)
    {
        for (CListNodeBase* node = other.first; node != nullptr; node = node->next)
            node->owner = this;
    }

    CListNodeBase* first;
    CListNodeBase* last;
};

inline void CListNodeBase::InsertNext(CListNodeBase* node)
{
    node->owner = owner;
    node->prev = this;
    node->next = next;
    if (next != nullptr)
        next->prev = node;
    else
        owner->last = node;
    next = node;
}

inline void CListNodeBase::InsertPrev(CListNodeBase* node)
{
    node->owner = owner;
    node->next = this;
    node->prev = prev;
    if (prev != nullptr)
        prev->next = node;
    else
        owner->first = node;
    prev = node;
}

inline void CListNodeBase::Detach()
{
    if (owner != nullptr) {
        if (prev != nullptr)
            prev->next = next;
        else
            owner->first = next;
        if (next != nullptr)
            next->prev = prev;
        else
            owner->last = prev;
    }
    owner = nullptr;
    prev = nullptr;
    next = nullptr;
}

// A list of nodes of type T (T derives from CListNode<T, …>).
template <typename T>
class CList : public CListBase {
public:
    typedef T NodeType;

    T* First() { return static_cast<T*>(CListBase::First()); }
    const T* First() const { return static_cast<const T*>(CListBase::First()); }
    T* Last() { return static_cast<T*>(CListBase::Last()); }
    const T* Last() const { return static_cast<const T*>(CListBase::Last()); }
};

// A node of type T in a list of type List.
template <typename T, typename List = CList<T>>
class CListNode : public CListNodeBase {
public:
    T* Next() { return static_cast<T*>(CListNodeBase::Next()); }
    const T* Next() const { return static_cast<const T*>(CListNodeBase::Next()); }
    T* Prev() { return static_cast<T*>(CListNodeBase::Prev()); }
    const T* Prev() const { return static_cast<const T*>(CListNodeBase::Prev()); }
    List* Parent() { return static_cast<List*>(CListNodeBase::Parent()); }
    const List* Parent() const { return static_cast<const List*>(CListNodeBase::Parent()); }
};

// A tree node: a node among its siblings and, at the same time, the list of its children.
// Destroying it deletes its whole subtree, then detaches it from its parent. A tree node's owning
// list is always the child list of another tree node.
class CTreeBase : public CListNodeBase, public CListBase {
public:
    CTreeBase() {}

    CTreeBase* Parent() { return static_cast<CTreeBase*>(CListNodeBase::Parent()); }
    const CTreeBase* Parent() const { return static_cast<const CTreeBase*>(CListNodeBase::Parent()); }
    CListNodeBase* First() { return CListBase::First(); }
    const CListNodeBase* First() const { return CListBase::First(); }
    CListNodeBase* Last() { return CListBase::Last(); }
    const CListNodeBase* Last() const { return CListBase::Last(); }
    CListNodeBase* Next() { return CListNodeBase::Next(); }
    const CListNodeBase* Next() const { return CListNodeBase::Next(); }
    CListNodeBase* Prev() { return CListNodeBase::Prev(); }
    const CListNodeBase* Prev() const { return CListNodeBase::Prev(); }
    void AddFirst(CTreeBase* child) { CListBase::AddFirst(child); }
    void AddLast(CTreeBase* child) { CListBase::AddLast(child); }
    void InsertNext(CTreeBase* sibling) { CListNodeBase::InsertNext(sibling); }
};

// The typed tree node: T is the node type, TParent the type of its parent and TChild the type of
// its children (every tree of the system uses one type for all three).
template <typename T, typename TParent = T, typename TChild = T>
class CTree : public CTreeBase {
public:
    typedef TChild NodeType;

    TParent* Parent() { return static_cast<TParent*>(CTreeBase::Parent()); }
    const TParent* Parent() const { return static_cast<const TParent*>(CTreeBase::Parent()); }
    TChild* First() { return static_cast<TChild*>(CTreeBase::First()); }
    const TChild* First() const { return static_cast<const TChild*>(CTreeBase::First()); }
    TChild* Last() { return static_cast<TChild*>(CTreeBase::Last()); }
    const TChild* Last() const { return static_cast<const TChild*>(CTreeBase::Last()); }
    T* Next() { return static_cast<T*>(CTreeBase::Next()); }
    const T* Next() const { return static_cast<const T*>(CTreeBase::Next()); }
    T* Prev() { return static_cast<T*>(CTreeBase::Prev()); }
    const T* Prev() const { return static_cast<const T*>(CTreeBase::Prev()); }
};

// --- sorting a list by relinking its nodes -----------------------------------------------------

// Stable insertion sort; an already sorted list costs one comparison per node.
template <typename TNode>
void InsertionSortList(CListBase& list, int (*compare)(const TNode*, const TNode*))
{
    CListNodeBase* current = list.First();
    if (current == nullptr)
        return;
    while (current->Next() != nullptr) {
        CListNodeBase* following = current->Next();
        if (compare(static_cast<const TNode*>(current), static_cast<const TNode*>(following)) <= 0) {
            current = following;
            continue;
        }
        following->Detach();
        // The first node after which the moved node must not stay; at the latest 'current'.
        CListNodeBase* place = list.First();
        while (compare(static_cast<const TNode*>(place), static_cast<const TNode*>(following)) <= 0)
            place = place->Next();
        place->InsertPrev(following);
    }
}

namespace ListSortDetails {

// Node pointers of a list in list order: 256 inline, then a heap block growing by half its
// capacity (at least 256).
template <typename TNode>
class CNodeBuffer {
public:
    enum { InlineSize = 256 };
    CNodeBuffer() : data(inlineData), count(0), capacity(InlineSize) {}
    ~CNodeBuffer() { release(); }
    CNodeBuffer(const CNodeBuffer&) = delete;
    CNodeBuffer& operator=(const CNodeBuffer&) = delete;

    void Add(TNode* node)
    {
        if (count == capacity) {
            int step = capacity / 2 > InlineSize ? capacity / 2 : InlineSize;
            int newCapacity = capacity + step;
            TNode** grown = static_cast<TNode**>(
                CurrentMemoryManager::Alloc(newCapacity * static_cast<int>(sizeof(TNode*))));
            memcpy(static_cast<void*>(grown), data, static_cast<size_t>(count) * sizeof(TNode*));
            release();
            data = grown;
            capacity = newCapacity;
        }
        data[count++] = node;
    }
    TNode** Data() { return data; }
    int Size() const { return count; }
    int Capacity() const { return capacity; }

private:
    void release()
    {
        if (data != inlineData)
            CurrentMemoryManager::Free(data);
        data = inlineData;
    }
    TNode* inlineData[InlineSize];
    TNode** data;
    int count;
    int capacity;
};

// Collects the nodes, sorts the pointers with the array quick sort and relinks the list. The list
// is untouched until the pointers are sorted, so a failing allocation leaves it as it was.
template <typename TNode, typename TComparator>
void sortNodes(CListBase& list, TComparator* comparator)
{
    CNodeBuffer<TNode> nodes;
    for (CListNodeBase* node = list.First(); node != nullptr; node = node->Next())
        nodes.Add(static_cast<TNode*>(node));
    if (nodes.Size() < 2)
        return;
    doQuickSort(nodes.Data(), nodes.Size(), comparator);
    list.DetachAll();
    for (int i = 0; i < nodes.Size(); i++)
        list.AddLast(nodes.Data()[i]);
}

}  // namespace ListSortDetails

// Quick sort of the nodes through their pointers (not stable).
template <typename TNode>
void QSortList(CListBase& list, int (*compare)(const TNode*, const TNode*))
{
    CNodesCompare<TNode> comparator(compare);
    ListSortDetails::sortNodes<TNode>(list, &comparator);
}

// Quick sort with a comparator object of the array sorts over node pointers (for example
// AscendingPtr or DescendingPtrByMember of the node type).
template <typename TList, typename TComparator>
void QuickSortList(TList& list, TComparator* comparator)
{
    ListSortDetails::sortNodes<typename TList::NodeType>(static_cast<CListBase&>(list), comparator);
}

}  // namespace PObj
