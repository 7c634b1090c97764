// Movable global memory blocks: core memory with a lock count, known by their handles.
#include <cstring>
#include <mutex>
#include <set>

#include "PObj/PortGdi.h"

namespace {

struct Block {
    size_t size;
    int locks;
    // the data follows
    unsigned char* Data() { return reinterpret_cast<unsigned char*>(this + 1); }
};

struct BlockTable {
    std::mutex lock;
    std::set<void*> live;
};
BlockTable& Blocks()
{
    static BlockTable* table = new BlockTable;
    return *table;
}

// The block of a live handle, or null (last error set); the caller holds the table's lock.
Block* find(BlockTable& table, HGLOBAL memory)
{
    if (table.live.count(memory) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return static_cast<Block*>(memory);
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes)
{
    if (bytes > SIZE_MAX - sizeof(Block)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Block* block = static_cast<Block*>(PObj::doAlloc(sizeof(Block) + bytes));
    if (block == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    block->size = bytes;
    block->locks = 0;
    if (flags & GMEM_ZEROINIT)
        memset(block->Data(), 0, bytes);
    BlockTable& table = Blocks();
    std::lock_guard<std::mutex> guard(table.lock);
    table.live.insert(block);
    return block;
}

void* GlobalLock(HGLOBAL memory)
{
    BlockTable& table = Blocks();
    std::lock_guard<std::mutex> guard(table.lock);
    Block* block = find(table, memory);
    if (block == nullptr)
        return nullptr;
    block->locks++;
    return block->Data();
}

BOOL GlobalUnlock(HGLOBAL memory)
{
    BlockTable& table = Blocks();
    std::lock_guard<std::mutex> guard(table.lock);
    Block* block = find(table, memory);
    if (block == nullptr)
        return FALSE;
    if (block->locks > 0)
        block->locks--;
    SetLastError(ERROR_SUCCESS);
    return block->locks > 0 ? TRUE : FALSE;
}

size_t GlobalSize(HGLOBAL memory)
{
    BlockTable& table = Blocks();
    std::lock_guard<std::mutex> guard(table.lock);
    Block* block = find(table, memory);
    return block ? block->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL memory)
{
    BlockTable& table = Blocks();
    std::lock_guard<std::mutex> guard(table.lock);
    Block* block = find(table, memory);
    if (block == nullptr)
        return memory;
    table.live.erase(memory);
    PObj::doFree(block);
    return nullptr;
}

namespace PObj {

namespace {
CError registered(const wchar_t* id, const wchar_t* text)
{
    RegisterMessageText(id, text);
    return CError(id);
}
}  // namespace

const CError ERR_NO_GDI_RESOURCE =
    registered(L"ERR_NO_GDI_RESOURCE", L"Not enough system resources to draw the image.");

}  // namespace PObj
