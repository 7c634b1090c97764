// Memory views of files: a mapping of one file and any number of views of all or part of it. All
// views of one file share its bytes, so what one view writes the others see at once.
#pragma once

#include <cstdint>
#include <vector>

#include "PObj/Archive.h"

namespace PObj {

// The alignment of mapping offsets of the platform this interface comes from; also the length up to
// which a file written without its size given in advance can be mapped.
constexpr int AllocationGranularity = 65536;

class POBJ_API CMapping {
public:
    enum TMappingMode { readOnly = 0, readWrite = 1 };

    CMapping();
    virtual ~CMapping();
    CMapping(const CMapping&) = delete;
    CMapping& operator=(const CMapping&) = delete;

    // Null while nothing is mapped.
    const void* GetMappingHandle() const { return descriptor >= 0 ? this : nullptr; }
    int64_t GetSize() const { return size; }

    // A view of its own of the whole mapping or of a range; a write view of a read-only mapping, or a
    // range outside the mapping, is an internal error.
    void* GetWriteView();
    void* GetWriteView(int64_t offset, int64_t length);
    const void* GetReadView();
    const void* GetReadView(int64_t offset, int64_t length);
    // Writes the view's changes to the file (a read view has none).
    void FlushView(const void* view);
    void CloseView(const void* view);

protected:
    // Maps the open descriptor with the size; every view is closed first.
    void attach(int fileDescriptor, TMappingMode mappingMode, int64_t mappedSize);
    void closeViews();
    void flushViews();
    void detach();

private:
    struct View {
        void* base;
        size_t length;
        const void* start;
    };
    void* map(int64_t offset, int64_t length, bool write);
    std::vector<View>::iterator find(const void* view);

    int descriptor;
    TMappingMode mode;
    int64_t size;
    std::vector<View> views;
};

class POBJ_API CFileMapping : public CMapping {
public:
    CFileMapping() {}
    // Maps the file with the size (0: its whole length; a larger size lengthens a file mapped for
    // writing). Without an open mode, a read-only mapping opens the file for reading and a writing
    // one opens or creates it for reading and writing, keeping its bytes. Failures raise the file
    // exception.
    CFileMapping(const CUnicodeString& fileName, TMappingMode mappingMode, int64_t mappedSize);
    CFileMapping(const CUnicodeString& fileName, TMappingMode mappingMode, int64_t mappedSize, unsigned openMode);
    ~CFileMapping() override;

    void Open(const CUnicodeString& fileName, TMappingMode mappingMode, int64_t mappedSize);
    void Open(const CUnicodeString& fileName, TMappingMode mappingMode, int64_t mappedSize, unsigned openMode);
    // Maps the same file again with another size; the bytes already there stay.
    void Reopen(int64_t mappedSize);
    // Writes every view's changes and the file's.
    void Flush();
    void Close();
    const CFile& GetFile() const { return file; }

private:
    CFile file;
    TMappingMode mappingMode = readOnly;
};

}  // namespace PObj
