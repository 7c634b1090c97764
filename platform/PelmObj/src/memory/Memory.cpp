// Allocation for the whole process, the allocation operators, and the allocators' core parts.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <new>

#include "PObj/HeapManager.h"
#include "PObj/MemoryManagers.h"
#include "PObj/Object.h"

namespace PObj {

namespace {

// Every block starts with its owner: the memory manager that served it (null: the process
// allocator) and the address that manager handed out. The block's data follows, 16-byte aligned.
struct alignas(16) CBlockPrefix {
    IMemoryManager* owner;
    void* base;
};
static_assert(sizeof(CBlockPrefix) == 16, "the prefix keeps the data aligned for any type");

// The thread's current manager, and whether the thread is inside one of its calls (a manager's own
// memory comes from the process allocator). The core is loaded with the program, so the fast model
// of thread-local storage serves every allocation.
__attribute__((tls_model("initial-exec"))) thread_local IMemoryManager* currentManager = nullptr;
__attribute__((tls_model("initial-exec"))) thread_local bool insideManager = false;

constexpr size_t maxManagedSize = static_cast<size_t>(INT_MAX) - 64;

// Marks the thread as inside a manager's call for the scope.
class CInsideManager {
public:
    CInsideManager() : previous(insideManager) { insideManager = true; }
    ~CInsideManager() { insideManager = previous; }

private:
    bool previous;
};

void* ManagedAlloc(IMemoryManager* manager, size_t size)
{
    if (size > maxManagedSize)
        return nullptr;
    // A heap hands out blocks of its own, aligned whatever their size: it is asked for the exact
    // bytes and the prefix, so that it counts what was asked for. Other managers (arenas) place one
    // block behind the other and get the size rounded, so that the next block stays aligned too.
    const bool ownBlocks = dynamic_cast<CHeapManager*>(manager) != nullptr;
    const size_t rounded = ownBlocks ? size : (size + 15) & ~static_cast<size_t>(15);
    CInsideManager inside;
    void* base = manager->Alloc(static_cast<int>(rounded + sizeof(CBlockPrefix)));
    if (!base)
        return nullptr;
    uintptr_t data = reinterpret_cast<uintptr_t>(base) + sizeof(CBlockPrefix);
    if (data % 16 != 0) {
        // A manager that hands out less aligned blocks: ask for room to align the data.
        manager->Free(base);
        base = manager->Alloc(static_cast<int>(rounded + 2 * sizeof(CBlockPrefix)));
        if (!base)
            return nullptr;
        data = (reinterpret_cast<uintptr_t>(base) + sizeof(CBlockPrefix) + 15) & ~static_cast<uintptr_t>(15);
    }
    CBlockPrefix* prefix = reinterpret_cast<CBlockPrefix*>(data) - 1;
    prefix->owner = manager;
    prefix->base = base;
    return reinterpret_cast<void*>(data);
}

}  // namespace

void* doAlloc(size_t size)
{
    IMemoryManager* manager = currentManager;
    if (manager && !insideManager)
        return ManagedAlloc(manager, size);
    if (size > SIZE_MAX - sizeof(CBlockPrefix))
        return nullptr;
    CBlockPrefix* prefix = static_cast<CBlockPrefix*>(malloc(sizeof(CBlockPrefix) + size));
    if (!prefix)
        return nullptr;
    prefix->owner = nullptr;
    prefix->base = prefix;
    return prefix + 1;
}

void doFree(void* p)
{
    if (!p)
        return;
    CBlockPrefix* prefix = static_cast<CBlockPrefix*>(p) - 1;
    if (IMemoryManager* owner = prefix->owner) {
        CInsideManager inside;
        owner->Free(prefix->base);
        return;
    }
    free(prefix);
}

namespace {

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

namespace {

// The process allocator seen as a memory manager.
class CProcessMemoryManager : public IMemoryManager {
public:
    void* Alloc(int size) override
    {
        CInsideManager inside;
        return doAlloc(size > 0 ? static_cast<size_t>(size) : 1);
    }
    void Free(void* p) override
    {
        CInsideManager inside;
        doFree(p);
    }
};

}  // namespace

IMemoryManager* CMemoryManagerSwitcher::DefaultManager()
{
    static CProcessMemoryManager* manager = new CProcessMemoryManager;
    return manager;
}

void CStackManager::allocateBlock(int capacity)
{
    if (capacity < 0)
        capacity = 0;
    CInsideManager inside;  // the arena's own blocks come from the process allocator
    void* memory = doAlloc(sizeof(CBlockHeader) + static_cast<size_t>(capacity));
    if (!memory)
        ThrowMemoryException();
    CBlockHeader* block = static_cast<CBlockHeader*>(memory);
    block->capacity = capacity;
    block->used = 0;
    // The new block becomes current, linked to the one before it (release to a mark walks back).
    block->next = current;
    current = block;
}

void CStackManager::freeBlocks(CBlockHeader* from, CBlockHeader* to, int used)
{
    if (to) {
        // The kept block must lie behind the first one released, and its used bytes inside it.
        CBlockHeader* block = from;
        while (block && block != to)
            block = block->next;
        if (block != to || used < 0 || used > to->capacity) {
            POBJ_INTERNAL_ERROR();
            return;
        }
    }
    CInsideManager inside;
    CBlockHeader* block = from;
    while (block && block != to) {
        CBlockHeader* previous = block->next;
        doFree(block);
        block = previous;
    }
    if (to)
        to->used = used;
}

void CStackManager::releaseMemory(CBlockHeader* chain)
{
    CInsideManager inside;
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
    CInsideManager inside;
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
    CInsideManager inside;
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
// A memory manager may raise the memory exception; these forms answer null instead.
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    try {
        return PObj::doAlloc(size);
    } catch (PObj::CException* e) {
        e->Delete();
        return nullptr;
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    try {
        return PObj::doAlloc(size);
    } catch (PObj::CException* e) {
        e->Delete();
        return nullptr;
    } catch (...) {
        return nullptr;
    }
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
