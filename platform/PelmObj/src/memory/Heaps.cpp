// Private heaps, the one-block allocator, and the memory facts and dumps.
#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <unordered_map>

#include "PObj/Core.h"
#include "PObj/HeapManager.h"
#include "PObj/MemoryTools.h"
#include "PObj/OneBlockAllocator.h"
#include "PObj/PortGdi.h"
#include "PObj/TextStream.h"

namespace PObj {

// --- heaps -------------------------------------------------------------------------------------

struct CHeapManager::CHeap {
    int options = 0;
    // The blocks held, with their sizes; large ones apart.
    std::unordered_map<void*, size_t> blocks;
    std::unordered_map<void*, size_t> largeBlocks;
    size_t held = 0;

    void release(std::unordered_map<void*, size_t>& which)
    {
        for (auto& block : which) {
            held -= block.second;
            doFree(block.first);
        }
        which.clear();
    }
};

CHeapManager::CHeapManager() {}

CHeapManager::~CHeapManager()
{
    CMemoryManagerSwitcher processAllocator(nullptr);  // the heap's own records and blocks
    std::lock_guard<std::mutex> guard(lock);
    if (heap) {
        heap->release(heap->blocks);
        heap->release(heap->largeBlocks);
        delete heap;
        heap = nullptr;
    }
}

void* CHeapManager::Alloc(int size)
{
    CMemoryManagerSwitcher processAllocator(nullptr);  // the heap's own records and blocks
    if (size < 0) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    void* block = doAlloc(static_cast<size_t>(size > 0 ? size : 1));
    if (!block)
        ThrowMemoryException();
    std::lock_guard<std::mutex> guard(lock);
    if (!heap)
        heap = new CHeap;
    (size >= largeBlockSize ? heap->largeBlocks : heap->blocks)[block] = static_cast<size_t>(size);
    heap->held += static_cast<size_t>(size);
    return block;
}

void CHeapManager::Free(void* p)
{
    CMemoryManagerSwitcher processAllocator(nullptr);  // the heap's own records and blocks
    if (!p)
        return;
    std::lock_guard<std::mutex> guard(lock);
    for (auto* which : {heap ? &heap->blocks : nullptr, heap ? &heap->largeBlocks : nullptr}) {
        if (!which)
            continue;
        auto found = which->find(p);
        if (found != which->end()) {
            heap->held -= found->second;
            which->erase(found);
            doFree(p);
            return;
        }
    }
    POBJ_INTERNAL_ERROR();  // not a block of this heap
}

bool CHeapManager::Create(int options)
{
    CMemoryManagerSwitcher processAllocator(nullptr);  // the heap's own records and blocks
    std::lock_guard<std::mutex> guard(lock);
    if (!heap)
        heap = new CHeap;
    heap->options = options;
    return true;
}

void CHeapManager::Destroy(bool force)
{
    CMemoryManagerSwitcher processAllocator(nullptr);  // the heap's own records and blocks
    std::lock_guard<std::mutex> guard(lock);
    if (!heap)
        return;
    if (force) {
        heap->release(heap->largeBlocks);
        if (!(heap->options & keepWhileInUse))
            heap->release(heap->blocks);
    }
    releaseHeapIfEmpty();
}

void CHeapManager::releaseHeapIfEmpty()
{
    if (heap && heap->blocks.empty() && heap->largeBlocks.empty()) {
        delete heap;
        heap = nullptr;
    }
}

void CHeapManager::SetLowFragmentation(bool) {}

void* CHeapManager::GetHeap() const
{
    std::lock_guard<std::mutex> guard(lock);
    return heap;
}

int CHeapManager::GetAllocatedBytes() const
{
    std::lock_guard<std::mutex> guard(lock);
    return heap ? static_cast<int>(heap->held) : 0;
}

void CHeapManager::DumpExt(CTextStream& stream) const
{
    std::string text;
    {
        std::lock_guard<std::mutex> guard(lock);
        char line[160];
        if (!heap) {
            snprintf(line, sizeof line, "Heap manager %p: no heap\r\n", static_cast<const void*>(this));
        } else {
            snprintf(line, sizeof line, "Heap manager %p, heap %p: %zu blocks, %zu large blocks, %zu bytes\r\n",
                     static_cast<const void*>(this), static_cast<const void*>(heap), heap->blocks.size(),
                     heap->largeBlocks.size(), heap->held);
        }
        text = line;
    }
    stream.writeString(text.data(), static_cast<int>(text.size()));
}

// --- the one-block allocator ---------------------------------------------------------------------

namespace {

size_t pageSize()
{
    static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

size_t roundToPages(size_t bytes)
{
    return (bytes + pageSize() - 1) / pageSize() * pageSize();
}

}  // namespace

COneBlockAllocator::COneBlockAllocator(int reserve) : base(nullptr), size(0), committed(0), reserved(0)
{
    if (reserve <= 0) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    const size_t bytes = roundToPages(static_cast<size_t>(reserve));
    void* range = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (range == MAP_FAILED)
        ThrowMemoryException();
    base = static_cast<unsigned char*>(range);
    reserved = static_cast<int32_t>(bytes > 0x7FFFFFFF ? 0x7FFFFFFF : bytes);
}

COneBlockAllocator::~COneBlockAllocator()
{
    if (base)
        munmap(base, static_cast<size_t>(reserved));
}

void COneBlockAllocator::commit(int bytes)
{
    if (!base || bytes < 0 || bytes > reserved) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (bytes <= committed)
        return;
    const size_t end = roundToPages(static_cast<size_t>(bytes));
    if (mprotect(base + committed, end - static_cast<size_t>(committed), PROT_READ | PROT_WRITE) != 0)
        ThrowMemoryException();
    committed = static_cast<int32_t>(end);
}

// --- facts and dumps -------------------------------------------------------------------------------

int MemoryPageSize()
{
    return static_cast<int>(pageSize());
}

void* AllocateGlobalMemory(const void* data, int size, unsigned flags)
{
    if (size < 0 || (!data && size > 0)) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    HGLOBAL memory = GlobalAlloc(flags, static_cast<size_t>(size));
    if (!memory)
        return nullptr;
    void* bytes = GlobalLock(memory);
    if (!bytes) {
        GlobalFree(memory);
        return nullptr;
    }
    if (size > 0)
        memcpy(bytes, data, static_cast<size_t>(size));
    GlobalUnlock(memory);
    return memory;
}

void Trace(const wchar_t* text)
{
    if (!text)
        return;
    const CString bytes = WideToUtf8(text, static_cast<int>(wcslen(text)));
    fputs(bytes.Ptr(), stderr);
    fflush(stderr);
}

void DumpStringAllocator(CTextStream& stream)
{
    // String bodies are blocks of the current memory manager, each freed with its last string:
    // the allocator keeps no pool of its own.
    static const char text[] = "String allocator: bodies come from the current memory manager; no pooled blocks\r\n";
    stream.writeString(text, static_cast<int>(sizeof text - 1));
}

}  // namespace PObj
