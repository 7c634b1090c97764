// In-memory files: one contiguous growing buffer (CMemoryFileEx), or a fixed first buffer plus a
// list of further buffers so that growing never copies (CFastMemoryFileEx). Positions and lengths
// are kept as 32-bit values.
#pragma once

#include <climits>
#include <cstring>

#include "PObj/Archive.h"
#include "PObj/List.h"
#include "PObj/MemoryManagers.h"

namespace PObj {

// Status of a file on disk.
struct CFileStatus {
    int64_t m_ctime;   // creation time
    int64_t m_mtime;   // last modification time (100-ns ticks)
    int64_t m_atime;   // last access time
    int64_t m_size;    // size in bytes
    uint32_t m_attribute;  // 0x10: directory
    CUnicodeString m_szFullName;  // the full path
    CUnicodeString m_szFileName;  // the name with its extension

    CFileStatus() : m_ctime(0), m_mtime(0), m_atime(0), m_size(0), m_attribute(0) {}
    bool IsDirectory() const { return (m_attribute & 0x10) != 0; }
};

namespace MemoryFileDetails {

// Moves a memory file's position by an offset from an origin. An unknown origin is an internal error
// and keeps the position; a target before the start or beyond 2^31 - 1 resets the position to 0 and
// throws the bad-seek file exception.
inline int64_t seek(const CBaseFile& file, int64_t offset, int origin, int& position, int64_t length)
{
    int64_t target;
    switch (origin) {
    case CBaseFile::begin:
        target = offset;
        break;
    case CBaseFile::current:
        target = offset + position;
        break;
    case CBaseFile::end:
        target = offset + length;
        break;
    default:
        POBJ_INTERNAL_ERROR();
        return position;
    }
    if (target < 0 || target > INT_MAX) {
        position = 0;
        ThrowFileException(CFileException::badSeek, file.GetFileName());
    }
    position = static_cast<int>(target);
    return position;
}

// Whether a read or write of count bytes from a buffer is a misuse (null buffer, negative count).
inline bool isMisuse(const void* buffer, int count)
{
    return buffer == nullptr || count < 0;
}

}  // namespace MemoryFileDetails

// A file in one contiguous buffer that grows by the growth step, at least by half its size.
template <typename TMemoryManager>
class CMemoryFileEx : public CBaseFile {
public:
    explicit CMemoryFileEx(int growthStep = 1024)
        : buffer(nullptr), bufferSize(0), length(0), growthStep(growthStep), position(0), isOpen(true),
          callerBuffer(false)
    {
    }
    // Works in the caller's buffer (AttachBuffer).
    CMemoryFileEx(unsigned char* buffer, int size, int growthStep) : CMemoryFileEx(growthStep)
    {
        AttachBuffer(buffer, size, growthStep);
    }
    CMemoryFileEx(const CMemoryFileEx&) = delete;
    CMemoryFileEx& operator=(const CMemoryFileEx&) = delete;
    ~CMemoryFileEx() override
    {
        if (isOpen)
            closeFile();
    }

    CUnicodeString GetFileName() const override { return MSG_MEMORY_FILE.Text(); }

    int Read(void* destination, int count) override
    {
        if (count == 0)
            return 0;
        if (MemoryFileDetails::isMisuse(destination, count)) {
            POBJ_INTERNAL_ERROR();
            return 0;
        }
        int available = length - position;
        int copied = count < available ? count : available;
        if (copied <= 0)
            return 0;
        memcpy(destination, buffer + position, static_cast<size_t>(copied));
        position += copied;
        return copied;
    }

    void Write(const void* source, int count) override
    {
        if (count == 0)
            return;
        if (MemoryFileDetails::isMisuse(source, count) || static_cast<int64_t>(position) + count > INT_MAX) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        int end = position + count;
        if (end > bufferSize && !growTo(end))
            return;
        memcpy(buffer + position, source, static_cast<size_t>(count));
        position = end;
        if (length < position)
            length = position;
    }

    int64_t GetPosition() const override { return position; }
    int64_t GetLength() const override { return length; }

    int64_t Seek(int64_t offset, int origin) override
    {
        return MemoryFileDetails::seek(*this, offset, origin, position, length);
    }

    void SetLength(int64_t newLength) override
    {
        if (newLength < 0 || newLength > INT_MAX) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        int size = static_cast<int>(newLength);
        if (size > bufferSize && !growTo(size))
            return;
        if (position > size)
            position = size;
        length = size;
    }

    void Abort() override { Close(); }
    void Flush() override {}
    void Close() override { closeFile(); }

    // The buffer (null when closed or never written) and its size; the file's bytes are the first
    // GetLength of it.
    const unsigned char* GetBuffer() const { return buffer; }
    int GetBufferSize() const { return bufferSize; }
    int GetGrowthStep() const { return growthStep; }
    // 0 lets the buffer grow no more: a write beyond it is an internal error.
    void SetGrowthStep(int step)
    {
        if (step < 0) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        growthStep = step;
    }
    // Takes over a block of the memory manager (or null) of the size with its first newLength bytes as
    // the file's content; the former block is freed. The position goes to 0 and the file is open.
    void Attach(unsigned char* block, int size, int newLength)
    {
        if (size < 0 || newLength < 0 || newLength > size || (block == nullptr && size != 0)) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        if (buffer != nullptr && buffer != block && !callerBuffer)
            FreeBuffer(buffer);
        buffer = block;
        bufferSize = size;
        length = newLength;
        position = 0;
        isOpen = true;
        callerBuffer = false;
    }
    // Works in the caller's buffer of the size, from length and position 0, growing by the step (0: the
    // buffer must take every write, a write beyond it is an internal error). A buffer the file held is
    // freed first. The file never frees the caller's buffer: a write that outgrows it moves the bytes
    // into a buffer of the file's own.
    void AttachBuffer(unsigned char* block, int size, int newGrowthStep)
    {
        if (size < 0 || newGrowthStep < 0 || (block == nullptr && size != 0)) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        Attach(nullptr, 0, 0);
        buffer = block;
        bufferSize = size;
        growthStep = newGrowthStep;
        callerBuffer = true;
    }
    // The buffer the file works in, given up as Detach does.
    unsigned char* DetachBuffer() { return Detach(); }
    // Gives up the block without freeing it (the caller frees it through the memory manager); the
    // file stays open with no block, length and position 0.
    unsigned char* Detach()
    {
        unsigned char* block = buffer;
        buffer = nullptr;
        bufferSize = 0;
        length = 0;
        position = 0;
        callerBuffer = false;
        return block;
    }

protected:
    virtual void FreeBuffer(unsigned char* oldBuffer) { TMemoryManager::Free(oldBuffer); }
    // A buffer of newSize bytes holding the first oldSize bytes of the old one, which is freed.
    virtual unsigned char* GrowBuffer(unsigned char* oldBuffer, int oldSize, int newSize)
    {
        if (!(oldSize < newSize)) {
            POBJ_INTERNAL_ERROR();
            return nullptr;
        }
        unsigned char* grown = static_cast<unsigned char*>(TMemoryManager::Alloc(newSize));
        if (grown == nullptr)
            return nullptr;
        if (oldSize > 0)
            memcpy(grown, oldBuffer, static_cast<size_t>(oldSize));
        if (oldBuffer != nullptr)
            FreeBuffer(oldBuffer);
        return grown;
    }

private:
    // Grows the buffer for a needed size above its size; false after an internal error.
    bool growTo(int needed)
    {
        if (growthStep <= 0) {
            POBJ_INTERNAL_ERROR();
            return false;
        }
        int64_t rounded = (static_cast<int64_t>(needed) + growthStep - 1) / growthStep * growthStep;
        int64_t half = static_cast<int64_t>(bufferSize) + bufferSize / 2;
        int64_t newSize = rounded > half ? rounded : half;
        if (newSize > INT_MAX)
            newSize = INT_MAX;
        unsigned char* grown = nullptr;
        if (callerBuffer) {
            grown = GrowBuffer(nullptr, 0, static_cast<int>(newSize));
            if (grown != nullptr && length > 0)
                memcpy(grown, buffer, static_cast<size_t>(length));
        } else {
            grown = GrowBuffer(buffer, bufferSize, static_cast<int>(newSize));
        }
        if (grown == nullptr) {
            POBJ_INTERNAL_ERROR();
            return false;
        }
        buffer = grown;
        bufferSize = static_cast<int>(newSize);
        callerBuffer = false;
        return true;
    }
    void closeFile()
    {
        if (buffer != nullptr && !callerBuffer)
            FreeBuffer(buffer);
        callerBuffer = false;
        buffer = nullptr;
        bufferSize = 0;
        length = 0;
        position = 0;
        isOpen = false;
    }

    unsigned char* buffer;
    int32_t bufferSize;
    int32_t length;
    int32_t growthStep;
    int32_t position;
    bool isOpen;
    bool callerBuffer;  // the buffer is the caller's (AttachBuffer): never freed here
};

typedef CMemoryFileEx<CurrentMemoryManager> CMemoryFile;

// A file in a first buffer of N bytes (positions 0 to N - 1) and further buffers kept in a list,
// most recently used first. Each further buffer covers the positions after the previous one.
template <int N, typename TMemoryManager>
class CFastMemoryFileEx : public CBaseFile {
public:
    explicit CFastMemoryFileEx(int growthStep = 1024)
        : capacity(N), length(0), growthStep(growthStep), position(0), isOpen(true)
    {
        if (growthStep < 0)
            POBJ_INTERNAL_ERROR();
        firstBuffer.memory = static_cast<unsigned char*>(TMemoryManager::Alloc(N));
        firstBuffer.size = N;
        firstBuffer.start = 0;
    }
    CFastMemoryFileEx(const CFastMemoryFileEx&) = delete;
    CFastMemoryFileEx& operator=(const CFastMemoryFileEx&) = delete;
    ~CFastMemoryFileEx() override
    {
        if (isOpen)
            closeFile();
    }

    CUnicodeString GetFileName() const override { return MSG_FAST_MEMORY_FILE.Text(); }

    int Read(void* destination, int count) override
    {
        if (count == 0)
            return 0;
        if (MemoryFileDetails::isMisuse(destination, count) || !isOpen) {
            POBJ_INTERNAL_ERROR();
            return 0;
        }
        unsigned char* target = static_cast<unsigned char*>(destination);
        int total = 0;
        while (total < count && position < length) {
            CBuffer* holder = bufferAt(position);
            if (holder == nullptr)
                break;
            int offset = position - holder->start;
            int piece = holder->size - offset;
            if (piece > count - total)
                piece = count - total;
            if (piece > length - position)
                piece = length - position;
            memcpy(target + total, holder->memory + offset, static_cast<size_t>(piece));
            total += piece;
            position += piece;
        }
        return total;
    }

    void Write(const void* source, int count) override
    {
        if (count == 0)
            return;
        if (MemoryFileDetails::isMisuse(source, count) || !isOpen ||
            static_cast<int64_t>(position) + count > INT_MAX) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        if (capacity < position + count && !SetBufferSize(position + count))
            return;
        const unsigned char* from = static_cast<const unsigned char*>(source);
        int written = 0;
        while (written < count) {
            CBuffer* holder = bufferAt(position);
            if (holder == nullptr)
                return;
            int offset = position - holder->start;
            int piece = holder->size - offset;
            if (piece > count - written)
                piece = count - written;
            memcpy(holder->memory + offset, from + written, static_cast<size_t>(piece));
            written += piece;
            position += piece;
            if (length < position)
                length = position;
        }
    }

    int64_t GetPosition() const override { return position; }
    int64_t GetLength() const override { return length; }

    int64_t Seek(int64_t offset, int origin) override
    {
        return MemoryFileDetails::seek(*this, offset, origin, position, length);
    }

    void SetLength(int64_t newLength) override
    {
        if (newLength < 0 || newLength > INT_MAX) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        int size = static_cast<int>(newLength);
        if (size > capacity && !SetBufferSize(size))
            return;
        if (position > size)
            position = size;
        length = size;
    }

    // Adds one buffer so that the capacity reaches at least size: half the capacity (at most 1 MiB)
    // rounded up to the growth step, or the missing part when that is larger. False after an
    // internal error.
    bool SetBufferSize(int size)
    {
        if (growthStep <= 0 || !isOpen) {
            POBJ_INTERNAL_ERROR();
            return false;
        }
        if (size <= capacity)
            return true;
        int64_t half = capacity / 2 < 1048576 ? capacity / 2 : 1048576;
        half = (half + growthStep - 1) / growthStep * growthStep;
        int64_t newSize = half > size - capacity ? half : size - capacity;
        if (newSize > static_cast<int64_t>(INT_MAX) - capacity)
            newSize = static_cast<int64_t>(INT_MAX) - capacity;
        CBuffer* added = new CBuffer;
        added->memory = static_cast<unsigned char*>(TMemoryManager::Alloc(static_cast<int>(newSize)));
        added->size = static_cast<int>(newSize);
        added->start = capacity;
        buffers.AddFirst(added);
        capacity += added->size;
        return true;
    }

    // Frees every further buffer; the file is emptied and keeps its first buffer.
    virtual void FreeBuffer()
    {
        while (!buffers.IsEmpty()) {
            CBuffer* node = buffers.First();
            TMemoryManager::Free(node->memory);
            node->Delete();
        }
        if (!buffers.IsEmpty())
            POBJ_INTERNAL_ERROR();
        capacity = isOpen ? N : 0;
        length = 0;
        position = 0;
    }

    void Abort() override { Close(); }
    void Flush() override {}
    void Close() override { closeFile(); }

    int GetCapacity() const { return capacity; }
    int GetBufferSize() const { return capacity; }
    int GetLength32() const { return length; }
    // Moves the whole content into the destination, which first frees its further buffers as
    // FreeBuffer does: it takes this file's length and capacity, the bytes of the first buffer and
    // the further buffers in their order, and stands at position 0. This file is left empty (capacity
    // N, length and position 0).
    void MoveTo(CFastMemoryFileEx& destination)
    {
        if (&destination == this || !isOpen || !destination.isOpen) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        destination.FreeBuffer();
        memcpy(destination.firstBuffer.memory, firstBuffer.memory, static_cast<size_t>(N));
        while (!buffers.IsEmpty()) {
            CBuffer* node = buffers.Last();
            node->Detach();
            destination.buffers.AddFirst(node);
        }
        destination.capacity = capacity;
        destination.length = length;
        destination.position = 0;
        capacity = N;
        length = 0;
        position = 0;
    }
    // The sizes of the further buffers in the order they were added (tests and diagnostics).
    template <typename F>
    void ForEachBuffer(F&& visit) const
    {
        for (const CBuffer* node = buffers.Last(); node != nullptr; node = node->Prev())
            visit(node->start, node->size);
    }

private:
    struct CBuffer : public CListNode<CBuffer> {
        unsigned char* memory = nullptr;
        int32_t size = 0;
        int32_t start = 0;
    };

    // The buffer that holds a position; a buffer of the list found is moved to its head.
    CBuffer* bufferAt(int at)
    {
        if (at < N)
            return &firstBuffer;
        for (CBuffer* node = buffers.First(); node != nullptr; node = node->Next()) {
            if (at >= node->start && at - node->start < node->size) {
                if (node != buffers.First()) {
                    node->Detach();
                    buffers.AddFirst(node);
                }
                return node;
            }
        }
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    void closeFile()
    {
        FreeBuffer();
        if (firstBuffer.memory != nullptr)
            TMemoryManager::Free(firstBuffer.memory);
        firstBuffer.memory = nullptr;
        capacity = 0;
        isOpen = false;
    }

    CBuffer firstBuffer;
    CList<CBuffer> buffers;
    int32_t capacity;
    int32_t length;
    int32_t growthStep;
    int32_t position;
    bool isOpen;
};

typedef CFastMemoryFileEx<1024, CurrentMemoryManager> CFastMemoryFile;

}  // namespace PObj
