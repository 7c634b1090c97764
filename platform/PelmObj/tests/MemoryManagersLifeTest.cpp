// The heap manager's life cycle, the block header of switched allocations, releasing a stack manager
// to a mark, the block manager's free list, the one-block allocator and the process allocator as a
// manager.
#include <gtest/gtest.h>

#include <cstring>

#include "PObj/HeapManager.h"
#include "PObj/MemoryManagers.h"
#include "PObj/MemoryTools.h"
#include "PObj/OneBlockAllocator.h"
#include "PObj/PortGdi.h"
#include "PObj/SanitizedNew.h"
#include "PObjTesting.h"

using PObj::CHeapManager;
using PObj::CMemoryManagerSwitcher;

namespace {

// One byte allocated while the heap is switched in: through operator new, or from the core itself
// where a sanitizer serves operator new.
char* AllocFrom(CHeapManager& heap, size_t size = 1)
{
    CMemoryManagerSwitcher switcher(&heap);
    return POBJ_SANITIZER_SERVES_NEW ? static_cast<char*>(PObj::doAlloc(size)) : new char[size];
}
void FreeBlock(char* block)
{
    if (POBJ_SANITIZER_SERVES_NEW)
        PObj::doFree(block);
    else
        delete[] block;
}

}  // namespace

TEST(HeapManager, SwitchedBlocksCarryTheirOwnerAndCountTheHeader)
{
    CHeapManager heap;
    EXPECT_EQ(nullptr, heap.GetHeap());
    heap.Create(1);
    char* block = AllocFrom(heap, 20);
    PObj::IMemoryManager* owner = nullptr;
    memcpy(&owner, block - 16, sizeof owner);
    EXPECT_EQ(&heap, owner);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 16);
    EXPECT_EQ(36, heap.GetAllocatedBytes());
    FreeBlock(block);  // after the switch: back to its heap
    EXPECT_EQ(0, heap.GetAllocatedBytes());
    heap.Destroy(false);
    EXPECT_FALSE(heap.HoldsHeap());
}

TEST(HeapManager, LivesWhileItHoldsBlocksAsItsOptionSays)
{
    struct {
        int options;
        bool force;
        size_t size;  // of the block still held at Destroy
        bool heapKept;
    } const cases[] = {
        {1, false, 1, true},                       // a held block keeps the heap
        {0, false, 1, true},                       //
        {1, true, 1, true},                        // kept while in use, also when forced
        {0, true, 1, false},                       // forced: every block goes
        {1, true, CHeapManager::largeBlockSize, false},  // large blocks never keep it
        {1, false, CHeapManager::largeBlockSize, true},  // unless not forced
    };
    for (const auto& c : cases) {
        CHeapManager heap;
        heap.Create(c.options);
        void* const handle = heap.GetHeap();
        char* block = AllocFrom(heap, c.size);
        block[0] = 'd';
        heap.Destroy(c.force);
        EXPECT_EQ(c.heapKept, heap.GetHeap() == handle) << c.options << c.force << c.size;
        if (c.heapKept) {
            EXPECT_EQ('d', block[0]);
            heap.Create(c.options);
            EXPECT_EQ(handle, heap.GetHeap());  // the living heap is taken again
            FreeBlock(block);
            heap.Destroy(false);
        }
        EXPECT_EQ(nullptr, heap.GetHeap());
        EXPECT_EQ(0, heap.GetAllocatedBytes());
    }
}

TEST(HeapManager, ADirectBlockMakesTheHeapAndAForeignBlockIsAnInternalError)
{
    CHeapManager heap;
    void* block = heap.Alloc(48);
    EXPECT_NE(nullptr, heap.GetHeap());
    EXPECT_EQ(48, heap.GetAllocatedBytes());
    int foreign = 0;
    EXPECT_INTERNAL_ERROR(heap.Free(&foreign)) << "not a block of the heap";
    heap.Free(block);
    heap.Destroy(false);
    EXPECT_EQ(nullptr, heap.GetHeap());
}

TEST(StackManager, ReleasingToAMarkKeepsTheMarkedBlockAndFreesTheLaterOnes)
{
    PObj::CStackManager stack(65536);
    char* a = static_cast<char*>(stack.Alloc(70000));
    a[69999] = 'r';
    char* b = static_cast<char*>(stack.Alloc(40000));
    b[39999] = 't';
    PObj::CStackManager::CBlockHeader* mark = stack.CurrentBlock();
    const int used = mark->used;
    const int total = stack.Total();
    char* c = static_cast<char*>(stack.Alloc(20000));  // still in the marked block
    c[19000] = '3';
    stack.Alloc(70000);
    stack.Alloc(20000);
    EXPECT_NE(mark, stack.CurrentBlock());
    stack.freeBlocks(stack.CurrentBlock(), mark, used);
    stack.SetCurrentBlock(mark);
    stack.SetTotal(total);
    EXPECT_EQ('3', c[19000]);
    EXPECT_EQ('r', a[69999]);
    EXPECT_EQ(used, mark->used);
    // The marked block serves again from the marked place.
    EXPECT_EQ(c, stack.Alloc(4));
    // A mark that is not behind the block released from changes nothing.
    PObj::CStackManager other(64);
    other.Alloc(8);
    EXPECT_INTERNAL_ERROR(stack.freeBlocks(stack.CurrentBlock(), other.CurrentBlock(), 0));
    EXPECT_EQ('3', c[19000]);
    stack.freeBlocks(stack.CurrentBlock(), nullptr, 0);
    stack.SetCurrentBlock(nullptr);
    stack.SetTotal(0);
    EXPECT_EQ(0, stack.Total());
}

TEST(BlockManager, TheBlockFreedLastComesFirstAndTheLastFreeResets)
{
    PObj::CBlockManager blocks(20, 65536, nullptr);
    void* first = blocks.AllocBlock();
    void* second = blocks.AllocBlock();
    blocks.FreeBlock(first);
    EXPECT_EQ(20, blocks.freeBytes);
    EXPECT_EQ(first, blocks.AllocBlock());
    blocks.FreeBlock(first);
    blocks.FreeBlock(second);
    EXPECT_EQ(0, blocks.PageCount());
}

TEST(OneBlockAllocator, GrowsInPlaceAndKeepsItsBytes)
{
    PObj::COneBlockAllocator allocator(1048576);
    allocator.commit(100);
    unsigned char* base = allocator.base;
    base[99] = 7;
    allocator.commit(300000);
    EXPECT_EQ(base, allocator.base);
    EXPECT_EQ(7, base[99]);
    EXPECT_GE(allocator.committed, 300000);
    base[299999] = 9;
    EXPECT_INTERNAL_ERROR(allocator.commit(2 * 1048576));
}

TEST(MemoryManagers, TheDefaultManagerIsTheProcessAllocatorWhateverIsCurrent)
{
    PObj::IMemoryManager* const process = CMemoryManagerSwitcher::DefaultManager();
    ASSERT_NE(nullptr, process);
    CHeapManager heap;
    {
        CMemoryManagerSwitcher switcher(&heap);
        EXPECT_EQ(process, CMemoryManagerSwitcher::DefaultManager());
        void* block = process->Alloc(10);  // not from the heap switched in
        EXPECT_EQ(0, heap.GetAllocatedBytes());
        process->Free(block);
    }
    EXPECT_GT(PObj::MemoryPageSize(), 0);
    HGLOBAL global = PObj::AllocateGlobalMemory("Test", 5, 2);
    ASSERT_NE(nullptr, global);
    EXPECT_STREQ("Test", static_cast<const char*>(GlobalLock(global)));
    GlobalUnlock(global);
    EXPECT_EQ(nullptr, GlobalFree(global));
}
