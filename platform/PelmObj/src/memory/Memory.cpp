// Allocation for the whole process, the allocation operators, and the allocators' core parts.
#include <cstdlib>
#include <malloc.h>
#include <new>

#include "PObj/MemoryManagers.h"
#include "PObj/Object.h"

namespace PObj {

void* doAlloc(size_t size)
{
    return malloc(size ? size : 1);
}

void doFree(void* p)
{
    free(p);
}

namespace {
thread_local IMemoryManager* currentManager = nullptr;

// Growing buffers (arrays, strings, files in memory) are given up and taken again many times. With
// the allocator's default thresholds each such step maps fresh pages from the system and returns the
// old ones, which costs a page fault per page; keeping blocks up to 64 MiB in the heap avoids that.
struct CAllocatorTuning {
    CAllocatorTuning()
    {
        mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
    }
} allocatorTuning;
}

CMemoryManagerSwitcher::CMemoryManagerSwitcher(IMemoryManager* manager) : previous(currentManager)
{
    currentManager = manager;
}

CMemoryManagerSwitcher::~CMemoryManagerSwitcher()
{
    currentManager = previous;
}

IMemoryManager* GetCurrentMemoryManager()
{
    return currentManager;
}

void CStackManager::allocateBlock(int capacity)
{
    if (capacity < 0)
        capacity = 0;
    void* memory = doAlloc(sizeof(CBlockHeader) + static_cast<size_t>(capacity));
    if (!memory)
        ThrowMemoryException();
    CBlockHeader* block = static_cast<CBlockHeader*>(memory);
    block->capacity = capacity;
    block->used = 0;
    // The filled block moves to the second chain; the new one becomes current.
    if (current) {
        current->next = secondChain;
        secondChain = current;
    }
    block->next = nullptr;
    current = block;
}

void CStackManager::releaseMemory(CBlockHeader* chain)
{
    while (chain) {
        CBlockHeader* next = chain->next;
        doFree(chain);
        chain = next;
    }
}

CBlockManager::CBlockManager(int blockSize, int pageSize, IMemoryManager* manager)
    : freeList(nullptr), currentPage(nullptr), offset(0), freeBytes(0), blockSize(blockSize), step(0),
      pageUsableSize(pageSize - static_cast<int>(sizeof(CPage))), allocatedBytes(0), manager(manager), pages(nullptr)
{
    const int alignment = static_cast<int>(alignof(std::max_align_t));
    int size = blockSize < static_cast<int>(sizeof(void*)) ? static_cast<int>(sizeof(void*)) : blockSize;
    step = (size + alignment - 1) / alignment * alignment;
    if (pageUsableSize < step)
        pageUsableSize = step;
}

CBlockManager::~CBlockManager()
{
    Reset();
}

void CBlockManager::allocPage()
{
    size_t bytes = sizeof(CPage) + static_cast<size_t>(pageUsableSize);
    void* memory = manager ? manager->Alloc(static_cast<int>(bytes)) : doAlloc(bytes);
    if (!memory)
        ThrowMemoryException();
    CPage* page = static_cast<CPage*>(memory);
    page->next = pages;
    pages = page;
    currentPage = page;
    offset = 0;
}

void CBlockManager::Reset()
{
    while (pages) {
        CPage* next = pages->next;
        if (manager)
            manager->Free(pages);
        else
            doFree(pages);
        pages = next;
    }
    currentPage = nullptr;
    freeList = nullptr;
    freeBytes = 0;
    offset = 0;
}

int CBlockManager::PageCount() const
{
    int n = 0;
    for (CPage* p = pages; p; p = p->next)
        n++;
    return n;
}

}  // namespace PObj

// The allocation operators of every module of the process (defined once, here).
void* operator new(size_t size)
{
    void* p = PObj::doAlloc(size);
    if (!p)
        PObj::ThrowMemoryException();
    return p;
}
void* operator new[](size_t size)
{
    void* p = PObj::doAlloc(size);
    if (!p)
        PObj::ThrowMemoryException();
    return p;
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return PObj::doAlloc(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return PObj::doAlloc(size);
}
void operator delete(void* p) noexcept
{
    PObj::doFree(p);
}
void operator delete[](void* p) noexcept
{
    PObj::doFree(p);
}
void operator delete(void* p, size_t) noexcept
{
    PObj::doFree(p);
}
void operator delete[](void* p, size_t) noexcept
{
    PObj::doFree(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    PObj::doFree(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    PObj::doFree(p);
}
