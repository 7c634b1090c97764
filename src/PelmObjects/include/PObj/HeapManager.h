// A private heap: a memory manager that keeps count of the blocks it handed out, so that whoever
// destroys it can tell whether memory is still held.
#pragma once

#include <mutex>

#include "PObj/MemoryManagers.h"

namespace PObj {

class CTextStream;

// The heap exists from Create (or the first allocation) until a Destroy finds it holding no block.
// Blocks of largeBlockSize bytes and more are kept apart from the others, as system heaps serve
// them from mappings of their own.
class POBJ_API CHeapManager : public IMemoryManager {
public:
    enum {
        // Create's option: the heap lives on while it holds blocks below largeBlockSize, even
        // across a forced Destroy (those blocks stay valid).
        keepWhileInUse = 1,
        largeBlockSize = 1024 * 1024,
    };

    CHeapManager();
    // Releases every block.
    ~CHeapManager() override;
    CHeapManager(const CHeapManager&) = delete;
    CHeapManager& operator=(const CHeapManager&) = delete;

    void* Alloc(int size) override;
    void Free(void* p) override;
    // Makes the heap, or keeps the one still alive (with the new options). Always true.
    bool Create(int options);
    // Without force the blocks still held stay valid and keep the heap. With force the large blocks
    // are released, and so are the others unless the heap was created with keepWhileInUse. The heap
    // goes once it holds no block.
    void Destroy(bool force);
    // Kept for callers written against the system's heaps; changes nothing here.
    void SetLowFragmentation(bool on);
    // The heap's handle; null while there is none.
    void* GetHeap() const;
    bool HoldsHeap() const { return GetHeap() != nullptr; }
    // The bytes of the blocks still held, as they were asked for.
    int GetAllocatedBytes() const;
    size_t GetAllocatedSize() const { return static_cast<size_t>(GetAllocatedBytes()); }
    // A summary of the heap (blocks and bytes, small and large) into the stream.
    void DumpExt(CTextStream& stream) const;

private:
    struct CHeap;
    void releaseHeapIfEmpty();

    mutable std::mutex lock;
    CHeap* heap = nullptr;
};

}  // namespace PObj
