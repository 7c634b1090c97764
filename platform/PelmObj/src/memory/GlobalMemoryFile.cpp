// Memory files in blocks of global memory.
#include "PObj/GlobalMemoryFile.h"

#include <cstring>

namespace PObj {

CGlobalMemoryFile::CGlobalMemoryFile(UINT flags, int growthStep)
    : CMemoryFileEx<CurrentMemoryManager>(growthStep), handle(nullptr), flags(flags), growthStepToUse(growthStep)
{
}

CGlobalMemoryFile::~CGlobalMemoryFile()
{
    // The base's destructor would free the block as memory of its own manager.
    Close();
}

void CGlobalMemoryFile::SetHandle(HGLOBAL block, bool allowGrow)
{
    unsigned char* data = block != nullptr ? static_cast<unsigned char*>(GlobalLock(block)) : nullptr;
    if (block != nullptr && data == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    const size_t size = block != nullptr ? GlobalSize(block) : 0;
    if (size > static_cast<size_t>(INT_MAX)) {
        GlobalUnlock(block);
        POBJ_INTERNAL_ERROR();
        return;
    }
    // Frees a block the file held and takes the new one, its whole size as the content.
    Attach(nullptr, 0, 0);
    handle = block;
    Attach(data, static_cast<int>(size), static_cast<int>(size));
    SetGrowthStep(allowGrow ? growthStepToUse : 0);
}

HGLOBAL CGlobalMemoryFile::DetachHandle()
{
    HGLOBAL block = handle;
    if (block != nullptr)
        GlobalUnlock(block);
    handle = nullptr;
    Detach();
    return block;
}

void CGlobalMemoryFile::FreeBuffer(unsigned char* oldBuffer)
{
    if (oldBuffer == nullptr || handle == nullptr)
        return;
    GlobalUnlock(handle);
    GlobalFree(handle);
    handle = nullptr;
}

unsigned char* CGlobalMemoryFile::GrowBuffer(unsigned char* oldBuffer, int oldSize, int newSize)
{
    HGLOBAL grown = GlobalAlloc(flags, static_cast<size_t>(newSize));
    if (grown == nullptr)
        return nullptr;
    unsigned char* data = static_cast<unsigned char*>(GlobalLock(grown));
    if (data == nullptr) {
        GlobalFree(grown);
        return nullptr;
    }
    if (oldBuffer != nullptr && oldSize > 0)
        memcpy(data, oldBuffer, static_cast<size_t>(oldSize));
    FreeBuffer(oldBuffer);
    handle = grown;
    return data;
}

HGLOBAL CopyGlobalMemory(HGLOBAL destination, HGLOBAL source)
{
    void* to = GlobalLock(destination);
    if (to == nullptr)
        return nullptr;
    const void* from = GlobalLock(source);
    if (from == nullptr) {
        GlobalUnlock(destination);
        return nullptr;
    }
    const size_t sourceSize = GlobalSize(source);
    const size_t destinationSize = GlobalSize(destination);
    memcpy(to, from, sourceSize < destinationSize ? sourceSize : destinationSize);
    GlobalUnlock(source);
    GlobalUnlock(destination);
    return destination;
}

}  // namespace PObj
