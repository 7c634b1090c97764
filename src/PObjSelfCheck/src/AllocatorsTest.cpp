// Memory managers: the stack manager (release all, release to a mark), the block manager, the
// one-block allocator, the heap manager's life cycle with the memory-manager switch and the block
// header of the global allocation, global memory and the dumps.
#include <cstdint>
#include <cstring>

#include "PObj/Array.h"
#include "PObj/FileMapping.h"
#include "PObj/HeapManager.h"
#include "PObj/MemoryManagers.h"
#include "PObj/SanitizedNew.h"
#include "PObj/MemoryTools.h"
#include "PObj/OneBlockAllocator.h"
#include "PObj/PortGdi.h"
#include "PObj/Setup.h"
#include "PObj/TextForms.h"
#include "PObj/TextStream.h"
#include "Tests.h"

using PObj::CArray;
using PObj::CBlockManager;
using PObj::CHeapManager;
using PObj::CMemoryManagerSwitcher;
using PObj::CStackManager;
using PObj::CUnicodeString;

namespace {

// Fills blocks from each memory manager with known bytes and checks them after further allocations
// and releases, so that overlapping or moved blocks show up. testAlloc at the end runs the parts
// in turn: stack managers, block managers, the one-block allocator, then the heap manager. The
// heap parts share the file-wide 'manager', and each must leave it destroyed because the next
// begins with Create. A CMemoryManagerSwitcher in scope sends the allocations made through CoreNew
// to its manager. Many checks look at internal values such as Total, freeBytes and GetHeap, so a
// change to a manager's bookkeeping has to be matched here.
const char* const selfCheckSource = "../AllocatorsTest";

// Has to be created before it is switched in; doAlloc, testHeapFirstUse and heapLifeCycle all use
// this one.
CHeapManager manager;
PObj::CCacheSetup<CUnicodeString> cacheSetup(L"Section", L"Key", CUnicodeString(), PObj::ST_User, PObj::SRV_Default);

// The global allocation the memory managers serve: operator new, or the core's allocation itself
// where a sanitizer serves operator new (and would not hand the request on).
char* CoreNew(size_t size)
{
    return static_cast<char*>(POBJ_SANITIZER_SERVES_NEW ? PObj::doAlloc(size) : ::operator new(size));
}
// Chooses by the same macro as CoreNew, so a block goes back the way it came. heapLifeCycle calls
// it with no switcher in effect.
void CoreDelete(void* p)
{
    if (POBJ_SANITIZER_SERVES_NEW)
        PObj::doFree(p);
    else
        ::operator delete(p);
}

bool aligned(const void* p)
{
    return reinterpret_cast<uintptr_t>(p) % 4 == 0;
}

// One byte from 'manager'; the 16 bytes before it name the manager that served it.
char* doAlloc()
{
    CMemoryManagerSwitcher switcher(&manager);
    char* block = CoreNew(1);
    PObj::IMemoryManager* owner = nullptr;
    // Copied bytewise rather than read through a cast pointer. These 16 bytes are also the
    // difference between the 20 bytes requested and the 36 counted in testHeapFirstUse.
    memcpy(&owner, block - 16, sizeof owner);
    SELF_CHECK(owner == &manager);
    SELF_CHECK(aligned(block));
    {
        // The inner braces end 'text' before the switcher goes, so it is made and released while
        // 'manager' is in effect.
        CUnicodeString text = ERR_1.Text();
        text = cacheSetup.Get();
    }
    return block;
}

void testStackManagers()
{
    {
        CStackManager* stack = new CStackManager(65536);
        for (int i = 0; i < 1000; i++) {
            // Gives sizes from 1 to i + 1, so never zero: i = 2 asks for 65536 % 3 + 1 = 2 bytes,
            // i = 999 for 537. Each block is freed before the next is taken.
            char* p = static_cast<char*>(stack->Alloc(65536 % (i + 1) + 1));
            SELF_CHECK(p != nullptr && aligned(p));
            if (p)
                *p = static_cast<char>(i);
            stack->Free(p);
        }
        delete stack;
    }
    {
        CStackManager* stack = new CStackManager(1048576);
        CArray<char*> blocks;
        // Here 999 blocks of 1 to 999 bytes are held at once, 499500 bytes together, and then
        // freed in the order they were taken.
        for (int i = 1; i < 1000; i++) {
            char* p = static_cast<char*>(stack->Alloc(i));
            SELF_CHECK(aligned(p));
            *p = static_cast<char>(i);
            blocks.Add(p);
        }
        for (int i = 1; i < 1000; i++) {
            SELF_CHECK(*blocks[i - 1] == static_cast<char>(i));
            stack->Free(blocks[i - 1]);
        }
        void* empty = stack->Alloc(0);
        // Checks the alignment only: a null pointer would pass as well, since 0 % 4 is 0.
        SELF_CHECK(aligned(empty));
        stack->Free(empty);
        delete stack;
    }
    {
        CStackManager* stack = new CStackManager(32768);
        CArray<char*> blocks;
        // 1000 blocks of 100 bytes are 100000 bytes, more than the 32768 the manager was made
        // with, so it has to go on beyond that size.
        for (int i = 0; i < 1000; i++) {
            char* p = static_cast<char*>(stack->Alloc(100));
            SELF_CHECK(p != nullptr && aligned(p));
            p[0] = 'x';
            p[99] = 'y';
            blocks.Add(p);
        }
        for (int i = 0; i < blocks.Size(); i++) {
            SELF_CHECK(blocks[i][0] == 'x' && blocks[i][99] == 'y');
            stack->Free(blocks[i]);
        }
        delete stack;
    }
    {
        CStackManager* stack = new CStackManager(65536);
        CArray<void*> blocks;
        for (int i = 0; i < 1000; i++) {
            void* p = stack->Alloc(100);
            SELF_CHECK(p != nullptr && aligned(p));
            blocks.Add(p);
        }
        for (int i = 0; i < blocks.Size(); i++)
            stack->Free(blocks[i]);
        delete stack;
    }
}

// Every block of the stack manager released at once, then the manager used again.
void releaseAll(CStackManager& stack)
{
    // The null mark asks for the whole chain of blocks. The current block and the total are then
    // reset by hand, so that the next Alloc starts without a block and counts from zero.
    stack.freeBlocks(stack.CurrentBlock(), nullptr, 0);
    stack.SetCurrentBlock(nullptr);
    stack.SetTotal(0);
}

void testStackRelease()
{
    {
        CStackManager stack(65536);
        SELF_CHECK(stack.Total() == 0);
        void* blocks[10];
        for (void*& block : blocks) {
            block = stack.Alloc(10);
            SELF_CHECK(aligned(block));
        }
        // The total counts the bytes asked for, 10 times 10; rounding each block up to a multiple
        // of 4 would give 120.
        SELF_CHECK(stack.Total() == 100);
        for (void* block : blocks)
            stack.Free(block);
        releaseAll(stack);
        char* kept = static_cast<char*>(stack.Alloc(24));
        SELF_CHECK(aligned(kept));
        kept[23] = 'Q';
        SELF_CHECK(stack.Total() > 0);
        // The short-lived blocks must leave the one still held unchanged.
        for (int i = 0; i < 10; i++) {
            void* p = stack.Alloc(13);
            SELF_CHECK(aligned(p));
            stack.Free(p);
        }
        SELF_CHECK(kept[23] == 'Q');
        stack.Free(kept);
    }
    {
        CStackManager stack(65536);
        char* a = static_cast<char*>(stack.Alloc(70000));
        a[69999] = 'r';
        char* b = static_cast<char*>(stack.Alloc(40000));
        b[39999] = 't';
        // A mark is three values: the current block, the bytes used in it and the total. All three
        // are needed to go back.
        CStackManager::CBlockHeader* markBlock = stack.CurrentBlock();
        const int markUsed = markBlock ? markBlock->used : 0;
        const int markTotal = stack.Total();
        char* c = static_cast<char*>(stack.Alloc(20000));
        char* d = static_cast<char*>(stack.Alloc(70000));
        char* e = static_cast<char*>(stack.Alloc(20000));
        char* f = static_cast<char*>(stack.Alloc(20000));
        // 70000 + 40000 before the mark and 20000 + 70000 + 20000 + 20000 after it.
        SELF_CHECK(stack.Total() == 240000);
        SELF_CHECK(aligned(a) && aligned(b) && aligned(c) && aligned(d) && aligned(e) && aligned(f));
        c[19000] = '3';
        stack.Free(c), stack.Free(d), stack.Free(e), stack.Free(f);
        stack.freeBlocks(stack.CurrentBlock(), markBlock, markUsed);
        stack.SetCurrentBlock(markBlock);
        stack.SetTotal(markTotal);
        SELF_CHECK(c[19000] == '3');
        // Back to the 70000 + 40000 bytes of the mark.
        SELF_CHECK(stack.Total() == 110000);
        SELF_CHECK(a[69999] == 'r' && b[39999] == 't');
        releaseAll(stack);
    }
}

void testBlockManager()
{
    CBlockManager* blocks = new CBlockManager(20, 65536, nullptr);
    char* b[7];
    for (int k = 0; k < 7; k++) {
        b[k] = static_cast<char*>(blocks->AllocBlock());
        SELF_CHECK(aligned(b[k]));
        // Marks the first and the last of the 20 bytes, so that an overlap with either neighbour
        // is seen.
        b[k][0] = b[k][19] = static_cast<char>(k);
    }
    for (int k = 0; k < 7; k++)
        SELF_CHECK(b[k][0] == k && b[k][19] == k);
    char* freed = b[5];
    blocks->FreeBlock(b[5]);
    b[5] = static_cast<char*>(blocks->AllocBlock());
    // The block freed last is the next one handed out, at the same address.
    SELF_CHECK(aligned(b[5]) && b[5] == freed);
    for (char* block : b)
        blocks->FreeBlock(block);
    SELF_CHECK(blocks->blockSize == 20);
    blocks->Reset();
    delete blocks;
}

void testOneBlockAllocator()
{
    PObj::COneBlockAllocator* allocator = new PObj::COneBlockAllocator(1048576);
    // Sets the size directly and commits more memory only when the size grows beyond what is
    // committed; shrinking leaves the committed part alone.
    auto setSize = [allocator](int n) {
        if (allocator->committed < n)
            allocator->commit(n);
        allocator->size = n;
    };
    setSize(100);
    unsigned char* const base = allocator->base;
    base[0] = '0';
    base[99] = '4';
    setSize(200);
    // Growing must not move the memory, because 'base' is kept across the size changes.
    SELF_CHECK(allocator->base == base);
    base[199] = '5';
    SELF_CHECK(base[0] == '0' && base[99] == '4');
    setSize(50);
    SELF_CHECK(base[0] == '0');
    setSize(0);
    delete allocator;
}

// Blocks of 500 bytes: none overlaps another, freed blocks come back. Entries 1 and 750 stay until
// the manager is destroyed.
void fillBlocks(CBlockManager& blocks, CArray<unsigned char*>& pointers)
{
    SELF_CHECK(blocks.blockSize == 500);
    for (int i = 0; i < 1000; i++) {
        unsigned char* block = static_cast<unsigned char*>(blocks.AllocBlock());
        pointers.Add(block);
        // Each block is filled with the low byte of its index, so block 300 holds 44; the pattern
        // repeats every 256 blocks.
        memset(block, i & 0xFF, 500);
        SELF_CHECK(pointers[i] != nullptr);
    }
    for (int i = 500; i < 1000; i++) {
        SELF_CHECK(pointers[i][0] == (i & 0xFF) && pointers[i][300] == (i & 0xFF) && pointers[i][499] == (i & 0xFF));
        blocks.FreeBlock(pointers[i]);
    }
    SELF_CHECK(blocks.freeBytes > 0);
    // Drops the 500 freed pointers, so that the next block added gets index 500 again and index
    // and fill byte keep matching in the loop below.
    pointers.DeleteAt(500, 500);
    // 900 blocks are more than the 500 just freed, so freed and new room are both used; the list
    // then holds 1400.
    for (int j = 0; j < 900; j++) {
        unsigned char* block = static_cast<unsigned char*>(blocks.AllocBlock());
        pointers.Add(block);
        memset(block, (500 + j) & 0xFF, 500);
    }
    for (int k = 0; k < pointers.Size(); k++) {
        SELF_CHECK(pointers[k][0] == (k & 0xFF) && pointers[k][100] == (k & 0xFF) && pointers[k][499] == (k & 0xFF));
        if (k != 1 && k != 750)
            blocks.FreeBlock(pointers[k]);
    }
}

void testHeapFirstUse(PObj::IMemoryManager* defaultManager)
{
    manager.Create(1);
    {
        CMemoryManagerSwitcher switcher(&manager);
        // Switching changes the manager in effect, not the default one.
        SELF_CHECK(CMemoryManagerSwitcher::DefaultManager() == defaultManager);
        try {
            char* block = CoreNew(20);
            // 20 bytes requested and the 16-byte header.
            SELF_CHECK(manager.GetAllocatedBytes() == 36);
            SELF_CHECK(aligned(block));
            block[19] = 'a';
            block[0] = 'a';
            CoreDelete(block);
        } catch (PObj::CException* e) {
            // An exception is only shown as progress and does not fail the self-check; being
            // thrown by pointer, it must be deleted here.
            AddProgressMessage(e);
            e->Delete();
        }
    }
    manager.Destroy(false);
}

// One pass of the heap manager's life cycle (rows A to J).
void heapLifeCycle()
{
    manager.Create(1);  // A
    void* const h0 = manager.GetHeap();
    char* f = doAlloc();
    *f = 'd';
    // Block f is still out, so this unforced Destroy leaves the heap alive, and the next Create
    // takes up the same heap.
    manager.Destroy(false);
    SELF_CHECK(*f == 'd');
    manager.Create(1);  // B
    SELF_CHECK(manager.GetHeap() == h0);
    CoreDelete(f);  // C
    char* one = CoreNew(1);
    SELF_CHECK(aligned(one));
    CoreDelete(one);
    // With f given back nothing is held in the heap any more, and this time Destroy releases it.
    manager.Destroy(false);
    SELF_CHECK(manager.GetHeap() == nullptr);
    manager.Create(1);  // D
    manager.Destroy(false);
    SELF_CHECK(manager.GetHeap() == nullptr);
    {
        manager.Create(0);  // E
        // The result is dropped on purpose, as it is two lines below: the forced Destroy has to
        // release blocks that are still out.
        doAlloc();
        manager.SetLowFragmentation(true);
        doAlloc();
        PObj::CTextStream stream(static_cast<PObj::CBaseFile*>(nullptr), 1);
        manager.DumpExt(stream);
        manager.Destroy(true);
        SELF_CHECK(manager.GetHeap() == nullptr);
    }
    manager.Create(1);  // F
    void* const h1 = manager.GetHeap();
    char* p = doAlloc();
    manager.Destroy(false);
    SELF_CHECK(manager.GetHeap() == h1);
    manager.Create(1);  // G
    char* q = doAlloc();
    manager.Destroy(true);
    // The heap outlives even the forced Destroy here: p, taken before the heap was taken up again,
    // is still out, and so is q.
    SELF_CHECK(manager.GetHeap() == h1);
    // Gives p back while the manager is destroyed; q follows after the next Create. Only then does
    // Destroy leave no heap.
    CoreDelete(p);  // H
    manager.Create(1);
    CoreDelete(q);
    manager.Destroy(false);
    SELF_CHECK(manager.GetHeap() == nullptr);
    {
        CHeapManager* local = new CHeapManager;  // I
        local->Create(1);
        CArray<PObj::CString>* strings = new CArray<PObj::CString>;
        // The buffer is made before the switcher and is large enough for the 1000 strings. If it
        // had to grow under the switcher, it would lie in the heap that Destroy(true) releases
        // while the array lives on.
        strings->SetBufferSize(1000);
        {
            CMemoryManagerSwitcher switcher(local);
            for (int i = 0; i < 1000; i++)
                strings->Add(PObj::CString("tmp"));
            strings->DeleteAll();
        }
        PObj::CTextStream stream(static_cast<PObj::CBaseFile*>(nullptr), 1);
        local->DumpExt(stream);
        local->Destroy(true);
        // The same array is used again after the heap of its first strings is gone.
        for (int i = 0; i < 1000; i++)
            strings->Add(PObj::CString("tmp"));
        strings->DeleteAll();
        delete strings;
        delete local;
    }
    manager.Create(1);  // J
    {
        CMemoryManagerSwitcher switcher(&manager);
        // Ten blocks of 4 MB, 40 MB together.
        for (int i = 0; i < 10; i++) {
            char* const neverFreed = CoreNew(4194304);  // the forced Destroy releases it
            (void)neverFreed;
        }
    }
    manager.Destroy(true);
    delete[] new char[4194304];
}

}  // namespace

void testAlloc()
{
    SetProgressText(L"Testing allocators");
    // Taken before a switcher exists, for comparison in testHeapFirstUse.
    PObj::IMemoryManager* const defaultManager = CMemoryManagerSwitcher::DefaultManager();
    SELF_CHECK(defaultManager != nullptr);
    testStackManagers();
    testStackRelease();
    testBlockManager();
    testOneBlockAllocator();
    AddProgressMessage(L"\tAllocation granularity is " + PObj::UnicodeStr(PObj::AllocationGranularity, 10) + L" bytes");
    AddProgressMessage(L"\tPage size is " + PObj::UnicodeStr(PObj::MemoryPageSize(), 10) + L" bytes");
    // This block manager lives through the heap tests with two blocks still out and is deleted at
    // the very end.
    CBlockManager* blocks = new CBlockManager(500, 4096, nullptr);
    CArray<unsigned char*>* pointers = new CArray<unsigned char*>;
    fillBlocks(*blocks, *pointers);

    testHeapFirstUse(defaultManager);
    const CUnicodeString dashes = CUnicodeString(L'-', 81) + L"\n";
    PObj::Trace(L"Test: Please ignore following errors...\n");
    PObj::Trace(dashes.Ptr());
    // Repeated so that something left over from one pass upsets the next.
    for (int pass = 0; pass < 30; pass++)
        heapLifeCycle();
    PObj::Trace(dashes.Ptr());
    delete[] new char[100000];

    const PObj::CString test("Test");
    // The + 1 takes the terminating null along, which strcmp needs below.
    HGLOBAL global = PObj::AllocateGlobalMemory(test.Ptr(), test.Length() + 1, 2);
    const char* locked = static_cast<const char*>(GlobalLock(global));
    SELF_CHECK(locked != nullptr && strcmp(locked, "Test") == 0);
    GlobalUnlock(global);
    // GlobalFree answers null when it succeeds.
    SELF_CHECK(GlobalFree(global) == nullptr);
    {
        PObj::CTextStream stream(static_cast<PObj::CBaseFile*>(nullptr), 1);
        PObj::DumpStringAllocator(stream);
    }
    delete pointers;
    delete blocks;
}
