// File mappings through mmap: views are shared mappings of page-aligned ranges of the descriptor.
#include "PObj/FileMapping.h"

#include <algorithm>
#include <cerrno>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PObj/Object.h"

namespace PObj {

namespace {

int64_t PageSize()
{
    // mmap accepts only offsets that are multiples of the page size; the system is asked once.
    static const int64_t page = sysconf(_SC_PAGESIZE);
    return page;
}

}  // namespace

CMapping::CMapping() : descriptor(-1), mode(readOnly), size(0) {}

CMapping::~CMapping()
{
    closeViews();
}

// The descriptor is borrowed; closing it is left to the caller. Views of the earlier mapping end
// here, so pointers handed out before become invalid.
void CMapping::attach(int fileDescriptor, TMappingMode mappingMode, int64_t mappedSize)
{
    closeViews();
    descriptor = fileDescriptor;
    mode = mappingMode;
    size = mappedSize;
}

void CMapping::detach()
{
    closeViews();
    descriptor = -1;
    size = 0;
}

void* CMapping::map(int64_t offset, int64_t length, bool write)
{
    // Subtracting from size, instead of adding offset and length, avoids an overflow. A length of
    // 0 is refused, and with it a whole view while size is 0.
    if (descriptor < 0 || (write && mode != readWrite) || offset < 0 || length <= 0 || offset > size ||
        length > size - offset) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    // With 4096-byte pages, offset 5000 and length 100, aligned is 4096, mappedLength is 1004, and
    // the caller gets base + 904.
    const int64_t aligned = offset - offset % PageSize();
    const size_t mappedLength = static_cast<size_t>(length + (offset - aligned));
    void* base = mmap(nullptr, mappedLength, write ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, descriptor,
                      static_cast<off_t>(aligned));
    if (base == MAP_FAILED)
        ThrowMemoryException();
    void* start = static_cast<char*>(base) + (offset - aligned);
    // munmap and msync need the aligned base and the full length, while callers know only start.
    views.push_back(View{base, mappedLength, start});
    return start;
}

// The match is exact: view must be the very pointer that map returned, not an address further
// inside the view.
std::vector<CMapping::View>::iterator CMapping::find(const void* view)
{
    return std::find_if(views.begin(), views.end(), [view](const View& v) { return v.start == view; });
}

void* CMapping::GetWriteView()
{
    return map(0, size, true);
}

void* CMapping::GetWriteView(int64_t offset, int64_t length)
{
    return map(offset, length, true);
}

const void* CMapping::GetReadView()
{
    return map(0, size, false);
}

const void* CMapping::GetReadView(int64_t offset, int64_t length)
{
    return map(offset, length, false);
}

void CMapping::FlushView(const void* view)
{
    auto it = find(view);
    if (it == views.end()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    msync(it->base, it->length, MS_SYNC);
}

void CMapping::CloseView(const void* view)
{
    auto it = find(view);
    if (it == views.end()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // Changes need no msync first: the mapping is shared, so they still reach the file.
    munmap(it->base, it->length);
    views.erase(it);
}

void CMapping::closeViews()
{
    for (const View& view : views)
        munmap(view.base, view.length);
    views.clear();
}

void CMapping::flushViews()
{
    for (const View& view : views)
        msync(view.base, view.length, MS_SYNC);
}

CFileMapping::CFileMapping(const CUnicodeString& fileName, TMappingMode mode, int64_t mappedSize)
{
    Open(fileName, mode, mappedSize);
}

CFileMapping::CFileMapping(const CUnicodeString& fileName, TMappingMode mode, int64_t mappedSize, unsigned openMode)
{
    Open(fileName, mode, mappedSize, openMode);
}

CFileMapping::~CFileMapping()
{
    Close();
}

void CFileMapping::Open(const CUnicodeString& fileName, TMappingMode mode, int64_t mappedSize)
{
    Open(fileName, mode, mappedSize,
         mode == readWrite ? CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite : CFile::modeRead);
}

void CFileMapping::Open(const CUnicodeString& fileName, TMappingMode mode, int64_t mappedSize, unsigned openMode)
{
    Close();
    // A shared writable mapping needs a descriptor that is open for reading as well, so write-only
    // access is widened.
    if (mode == readWrite)
        openMode = (openMode & ~static_cast<unsigned>(CFile::modeWrite)) | CFile::modeReadWrite;
    if (!file.Open(fileName, openMode))
        ThrowFileException(static_cast<int>(GetLastError()), fileName);
    mappingMode = mode;
    Reopen(mappedSize);
}

void CFileMapping::Reopen(int64_t mappedSize)
{
    if (!file.IsOpen() || mappedSize < 0) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    const int64_t length = file.GetLength();
    if (mappedSize == 0)
        mappedSize = length;
    // Touching pages wholly past the end of the file raises SIGBUS, so the file is lengthened
    // before it is mapped; a read-only mapping may not do that and throws. A requested size below
    // the length maps just the beginning.
    if (mappedSize > length) {
        if (mappingMode != readWrite)
            ThrowFileException(CFileException::endOfFile, file.GetFileName());
        file.SetLength(mappedSize);
    }
    attach(file.Handle(), mappingMode, mappedSize);
}

void CFileMapping::Flush()
{
    flushViews();
    if (file.IsOpen() && mappingMode == readWrite)
        file.Flush();
}

void CFileMapping::Close()
{
    // Views and descriptor are given up first: after the close, the system may hand the same
    // descriptor number to another file.
    detach();
    if (file.IsOpen())
        file.Close();
}

}  // namespace PObj
