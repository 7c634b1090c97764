// Allocators: the pass-through allocator, the arena and the fixed-size block allocator.
#pragma once

#include <mutex>

#include "PObj/Base.h"

namespace PObj {

class POBJ_API IMemoryManager {
public:
    virtual ~IMemoryManager() {}
    virtual void* Alloc(int size) = 0;
    virtual void Free(void* p) = 0;
};

// The current allocator of the core (global operator new and delete).
class CurrentMemoryManager {
public:
    static void* Alloc(int size) { return ::operator new(static_cast<size_t>(size)); }
    static void Free(void* p) { ::operator delete(p); }
};

// Makes a memory manager the current one of the calling thread for its lifetime; null selects the
// default allocator.
class POBJ_API CMemoryManagerSwitcher {
public:
    explicit CMemoryManagerSwitcher(IMemoryManager* manager);
    ~CMemoryManagerSwitcher();
    CMemoryManagerSwitcher(const CMemoryManagerSwitcher&) = delete;
    // The process allocator as a memory manager (what serves while no manager is switched in);
    // never null, the same object whatever is current.
    static IMemoryManager* DefaultManager();
    CMemoryManagerSwitcher& operator=(const CMemoryManagerSwitcher&) = delete;

private:
    IMemoryManager* previous;
};
POBJ_API IMemoryManager* GetCurrentMemoryManager();

// Arena: many allocations freed together when the manager is destroyed. One thread at a time.
class POBJ_API CStackManager : public IMemoryManager {
public:
    struct CBlockHeader {
        CBlockHeader* next;
        int32_t capacity;
        int32_t used;
        unsigned char* Data() { return reinterpret_cast<unsigned char*>(this + 1); }
    };

    explicit CStackManager(int minimalBlockSize = 4096)
        : current(nullptr), secondChain(nullptr), total(0), minimalBlockSize(minimalBlockSize)
    {
    }
    ~CStackManager() override
    {
        releaseMemory(current);
        releaseMemory(secondChain);
    }
    void* Alloc(int size) override
    {
        total += size;
        if (size > 0)
            size = (size + 3) & ~3;
        else
            size -= size % 4;
        return Place(size);
    }
    void Free(void*) override {}

    int Total() const { return total; }
    const CBlockHeader* CurrentBlock() const { return current; }
    CBlockHeader* CurrentBlock() { return current; }
    // For releasing to a mark: freeBlocks, then the marked block and total set back.
    void SetCurrentBlock(CBlockHeader* block) { current = block; }
    void SetTotal(int value) { total = value; }

    // Core: a new current block of at least the given capacity, linked to the block it follows;
    // frees a chain of blocks.
    void allocateBlock(int capacity);
    static void releaseMemory(CBlockHeader* chain);
    // Frees the blocks from the given one back along the links up to the block to keep (null: every
    // block), and sets the kept block's used bytes. The caller makes the kept block current.
    void freeBlocks(CBlockHeader* from, CBlockHeader* to, int used);

private:
    void* Place(int size)
    {
        if (!(current && current->used + size <= current->capacity))
            allocateBlock(minimalBlockSize > size ? minimalBlockSize : size);
        void* result = current->Data() + current->used;
        current->used += size;
        return result;
    }

    CBlockHeader* current;
    CBlockHeader* secondChain;
    int32_t total;
    int32_t minimalBlockSize;
};

// Core: hands out blocks of one size from pages.
class POBJ_API CBlockManager {
public:
    struct CPage {
        CPage* next;
        unsigned char* Data() { return reinterpret_cast<unsigned char*>(this + 1); }
    };

    CBlockManager(int blockSize, int pageSize, IMemoryManager* manager);
    ~CBlockManager();
    CBlockManager(const CBlockManager&) = delete;
    CBlockManager& operator=(const CBlockManager&) = delete;

    // One block: the one freed last, else the next of the current page (a new page when it is full).
    void* AllocBlock()
    {
        allocatedBytes += blockSize;
        if (freeList) {
            void* block = freeList;
            freeList = *static_cast<void**>(block);
            freeBytes -= blockSize;
            return block;
        }
        if (!currentPage || offset + step > pageUsableSize)
            allocPage();
        void* result = currentPage->Data() + offset;
        offset += step;
        return result;
    }
    // Returns a block to the free list; the pages go back once no block is in use.
    void FreeBlock(void* p)
    {
        if (!p)
            return;
        *static_cast<void**>(p) = freeList;
        freeList = p;
        freeBytes += blockSize;
        allocatedBytes -= blockSize;
        if (allocatedBytes == 0)
            Reset();
    }

    // Starts a new current page.
    void allocPage();
    // Returns every page; the free list is emptied.
    void Reset();
    int PageCount() const;

    void* freeList;
    CPage* currentPage;
    int32_t offset;
    int32_t freeBytes;
    int32_t blockSize;
    int32_t step;
    int32_t pageUsableSize;
    int32_t allocatedBytes;

private:
    IMemoryManager* manager;
    CPage* pages;
};

// Fixed-size blocks, thread-safe; the block freed last is handed out first.
template <typename TBlockManager = CBlockManager>
class CThreadSafeAllocator : public IMemoryManager {
public:
    explicit CThreadSafeAllocator(int blockSize) : blockManager(blockSize, 65536, nullptr) {}
    void* Alloc(int size) override
    {
        std::lock_guard<std::mutex> guard(lock);
        if (size > blockManager.blockSize) {
            POBJ_INTERNAL_ERROR();
            return nullptr;
        }
        return blockManager.AllocBlock();
    }
    void Free(void* p) override
    {
        std::lock_guard<std::mutex> guard(lock);
        blockManager.FreeBlock(p);
    }
    const TBlockManager& Manager() const { return blockManager; }

private:
    std::mutex lock;
    TBlockManager blockManager;
};

}  // namespace PObj
