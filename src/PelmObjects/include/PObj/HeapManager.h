// A private heap: a memory manager that keeps count of the blocks it handed out, so that whoever
// destroys it can tell whether memory is still held.
#pragma once

#include <mutex>
#include <unordered_map>

#include "PObj/MemoryManagers.h"

namespace PObj {

class CHeapManager : public IMemoryManager {
public:
    CHeapManager() {}
    ~CHeapManager() override { Destroy(true); }
    CHeapManager(const CHeapManager&) = delete;
    CHeapManager& operator=(const CHeapManager&) = delete;

    void* Alloc(int size) override
    {
        if (size < 0) {
            POBJ_INTERNAL_ERROR();
            return nullptr;
        }
        void* block = doAlloc(static_cast<size_t>(size > 0 ? size : 1));
        if (!block)
            ThrowMemoryException();
        std::lock_guard<std::mutex> guard(lock);
        blocks[block] = static_cast<size_t>(size);
        held += static_cast<size_t>(size);
        return block;
    }
    void Free(void* p) override
    {
        if (!p)
            return;
        std::lock_guard<std::mutex> guard(lock);
        auto found = blocks.find(p);
        if (found == blocks.end()) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        held -= found->second;
        blocks.erase(found);
        doFree(p);
    }
    // Readies the heap for use; the options are kept for callers written against private heaps of
    // the system and change nothing (every heap here serialises its calls). Always true.
    bool Create(int options)
    {
        (void)options;
        return true;
    }
    // The bytes of the blocks still held.
    size_t GetAllocatedSize() const
    {
        std::lock_guard<std::mutex> guard(lock);
        return held;
    }
    // Without force the blocks still held stay valid (and counted); with force every block is
    // released.
    void Destroy(bool force)
    {
        if (!force)
            return;
        std::lock_guard<std::mutex> guard(lock);
        for (auto& block : blocks)
            doFree(block.first);
        blocks.clear();
        held = 0;
    }

private:
    mutable std::mutex lock;
    std::unordered_map<void*, size_t> blocks;
    size_t held = 0;
};

}  // namespace PObj
