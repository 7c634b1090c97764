// Deleting files, private heaps, system message texts and the ASCII test of the port layer.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <unistd.h>

#include "PObj/PortLocale.h"
#include "PObj/PortSystemServices.h"
#include "PObj/Strings.h"

namespace {

struct Heap {
    DWORD options;
    size_t initialSize;
    size_t maximumSize;
};

struct HeapTable {
    std::mutex lock;
    std::set<Heap*> heaps;
};
HeapTable& Heaps()
{
    static HeapTable* table = new HeapTable;
    return *table;
}

// The texts of the Win32 error codes the layer answers with.
struct SystemText {
    DWORD code;
    const wchar_t* text;
};
const SystemText systemTexts[] = {
    {1, L"Incorrect function."},
    {2, L"The system cannot find the file specified."},
    {3, L"The system cannot find the path specified."},
    {4, L"The system cannot open the file."},
    {5, L"Access is denied."},
    {6, L"The handle is invalid."},
    {8, L"Not enough memory resources are available to process this command."},
    {14, L"Not enough storage is available to complete this operation."},
    {32, L"The process cannot access the file because it is being used by another process."},
    {33, L"The process cannot access the file because another process has locked a portion of the file."},
    {80, L"The file exists."},
    {87, L"The parameter is incorrect."},
    {112, L"There is not enough space on the disk."},
    {120, L"This function is not supported on this system."},
    {122, L"The data area passed to a system call is too small."},
    {145, L"The directory is not empty."},
    {183, L"Cannot create a file when that file already exists."},
    {206, L"The filename or extension is too long."},
    {288, L"Attempt to release mutex not owned by caller."},
};

}  // namespace

BOOL DeleteFileW(const wchar_t* name)
{
    if (!name || !name[0]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    PObj::CString path = PObj::WideToUtf8(name, static_cast<int>(wcslen(name)));
    if (::unlink(path.Ptr()) != 0) {
        SetLastError(errno == EISDIR ? static_cast<DWORD>(ERROR_ACCESS_DENIED) : ErrnoToWin32(errno));
        return FALSE;
    }
    return TRUE;
}

HANDLE HeapCreate(DWORD options, size_t initialSize, size_t maximumSize)
{
    Heap* heap = new (std::nothrow) Heap{options, initialSize, maximumSize};
    if (!heap) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    HeapTable& table = Heaps();
    std::lock_guard<std::mutex> guard(table.lock);
    table.heaps.insert(heap);
    return heap;
}

BOOL HeapDestroy(HANDLE handle)
{
    Heap* heap = static_cast<Heap*>(handle);
    {
        HeapTable& table = Heaps();
        std::lock_guard<std::mutex> guard(table.lock);
        if (table.heaps.erase(heap) == 0) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
    }
    delete heap;
    return TRUE;
}

DWORD FormatMessageW(DWORD flags, const void*, DWORD messageId, DWORD, wchar_t* buffer, DWORD size, va_list*)
{
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || (flags & (FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE)) ||
        !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const wchar_t* text = nullptr;
    for (const SystemText& entry : systemTexts)
        if (entry.code == messageId)
            text = entry.text;
    if (!text) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    const size_t length = wcslen(text);
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        wchar_t* block = static_cast<wchar_t*>(malloc((length + 1 > size ? length + 1 : size) * sizeof(wchar_t)));
        if (!block) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        wmemcpy(block, text, length + 1);
        *reinterpret_cast<wchar_t**>(buffer) = block;
        return static_cast<DWORD>(length);
    }
    if (size < length + 1) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    wmemcpy(buffer, text, length + 1);
    return static_cast<DWORD>(length);
}

HLOCAL LocalFree(HLOCAL block)
{
    free(block);
    return nullptr;
}

int iswascii(wint_t c)
{
    return c < 0x80 ? 1 : 0;
}
