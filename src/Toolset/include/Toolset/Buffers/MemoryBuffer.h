// A byte buffer whose address never moves: it reserves address space for its largest size at once
// and commits pages as it grows, so pointers into it stay valid.
#pragma once

#include "PObj/Archive.h"

namespace PObjExt {

class CMemoryBuffer {
public:
    // Reserves the maximum size rounded up to 65536 bytes and commits the initial size rounded up to
    // 4096; the data size starts at 0. No address space raises the memory exception.
    CMemoryBuffer(int initialSize, int maximumSize);
    // Decommits the pages and releases the reservation.
    ~CMemoryBuffer();
    CMemoryBuffer(const CMemoryBuffer&) = delete;
    CMemoryBuffer& operator=(const CMemoryBuffer&) = delete;

    unsigned char* GetPtr() const { return base; }
    int GetDataSize() const { return dataSize; }
    int GetCommittedSize() const { return committedSize; }
    int GetReservedSize() const { return reservedSize; }

    // Sets the data size (0 to the reserved size), committing pages when needed; answers the
    // committed size.
    int SetSize(int size);
    // Commits or decommits pages so that the committed size is the size rounded up to 4096; the data
    // size is cut to it. Answers the committed size.
    int SetBufferSize(int size);

    // Copies at most the room there is: after the data when appending (growing the data size),
    // otherwise to the start (setting the data size). Answers the bytes copied.
    int ReadFromMemory(const void* source, int length, bool append);
    int ReadFromFile(PObj::CBaseFile& file, int length, bool append);
    // Copies min(length, data size) bytes from the start.
    int WriteToMemory(void* target, int length) const;
    void WriteToFile(PObj::CBaseFile& file) const;

private:
    void commitUpTo(int size);
    // Where a copy of length bytes goes and how many fit.
    int room(int length, bool append, unsigned char*& target);

    unsigned char* base;
    int dataSize;
    int committedSize;
    int reservedSize;
};

}  // namespace PObjExt
