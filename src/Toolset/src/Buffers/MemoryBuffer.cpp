// Reserved address space with pages committed as the buffer grows.
#include "Toolset/Buffers/MemoryBuffer.h"

#include <cstring>

#include "PObj/PortMemory.h"
#include "Toolset/Sync/SyncObject.h"

namespace PObjExt {

namespace {

constexpr int pageSize = 4096;
constexpr int reservationGranularity = 65536;
constexpr DWORD readWrite = 0x04;

int RoundUp(int size, int unit)
{
    return static_cast<int>((static_cast<int64_t>(size) + unit - 1) / unit * unit);
}

}  // namespace

CMemoryBuffer::CMemoryBuffer(int initialSize, int maximumSize)
    : base(nullptr), dataSize(0), committedSize(0), reservedSize(0)
{
    if (initialSize < 0 || maximumSize < 0 || initialSize > maximumSize ||
        maximumSize > 0x7FFFFFFF - reservationGranularity) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    const int reserve = RoundUp(maximumSize > 0 ? maximumSize : 1, reservationGranularity);
    base = static_cast<unsigned char*>(VirtualAlloc(nullptr, static_cast<size_t>(reserve), MEM_RESERVE, readWrite));
    if (!base)
        PObj::ThrowMemoryException();
    reservedSize = reserve;
    try {
        commitUpTo(RoundUp(initialSize, pageSize));
    } catch (...) {
        VirtualFree(base, 0, MEM_RELEASE);
        throw;
    }
}

CMemoryBuffer::~CMemoryBuffer()
{
    if (!base)
        return;
    try {
        if (committedSize > 0 && !VirtualFree(base, static_cast<size_t>(committedSize), MEM_DECOMMIT))
            POBJ_INTERNAL_ERROR_CODE(GetLastError());
        if (!VirtualFree(base, 0, MEM_RELEASE))
            POBJ_INTERNAL_ERROR_CODE(GetLastError());
    } catch (PObj::CException* e) {
        Multithreading::ShowAndDelete(e);
    }
}

void CMemoryBuffer::commitUpTo(int size)
{
    if (size <= committedSize)
        return;
    void* committed = VirtualAlloc(base + committedSize, static_cast<size_t>(size - committedSize), MEM_COMMIT,
                                   readWrite);
    if (!committed)
        PObj::ThrowMemoryException();
    if (committed != base + committedSize) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    committedSize = size;
}

int CMemoryBuffer::SetSize(int size)
{
    if (size < 0 || size > reservedSize) {
        POBJ_INTERNAL_ERROR();
        return committedSize;
    }
    commitUpTo(RoundUp(size, pageSize));
    dataSize = size;
    return committedSize;
}

int CMemoryBuffer::SetBufferSize(int size)
{
    if (size < 0 || size > reservedSize) {
        POBJ_INTERNAL_ERROR();
        return committedSize;
    }
    const int target = RoundUp(size, pageSize);
    if (target > committedSize) {
        commitUpTo(target);
    } else if (target < committedSize) {
        if (!VirtualFree(base + target, static_cast<size_t>(committedSize - target), MEM_DECOMMIT)) {
            POBJ_INTERNAL_ERROR_CODE(GetLastError());
            return committedSize;
        }
        committedSize = target;
    }
    if (dataSize > committedSize)
        dataSize = committedSize;
    return committedSize;
}

int CMemoryBuffer::room(int length, bool append, unsigned char*& target)
{
    if (length < 0) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    const int start = append ? dataSize : 0;
    target = base + start;
    return length < committedSize - start ? length : committedSize - start;
}

int CMemoryBuffer::ReadFromMemory(const void* source, int length, bool append)
{
    unsigned char* target = nullptr;
    const int count = room(length, append, target);
    if (count > 0)
        memcpy(target, source, static_cast<size_t>(count));
    dataSize = static_cast<int>(target - base) + count;
    return count;
}

int CMemoryBuffer::ReadFromFile(PObj::CBaseFile& file, int length, bool append)
{
    unsigned char* target = nullptr;
    const int count = room(length, append, target);
    const int read = count > 0 ? file.Read(target, count) : 0;
    dataSize = static_cast<int>(target - base) + read;
    return read;
}

int CMemoryBuffer::WriteToMemory(void* target, int length) const
{
    if (length < 0) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    const int count = length < dataSize ? length : dataSize;
    if (count > 0)
        memcpy(target, base, static_cast<size_t>(count));
    return count;
}

void CMemoryBuffer::WriteToFile(PObj::CBaseFile& file) const
{
    file.Write(base, dataSize);
}

}  // namespace PObjExt
