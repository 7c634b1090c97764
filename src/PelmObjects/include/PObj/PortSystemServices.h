// Win32-named calls of the port layer: deleting files, private heaps, the system's message texts and
// the ASCII test of a wide character.
#pragma once

#include <cwchar>

#include "PObj/Base.h"

typedef void* HLOCAL;

enum : DWORD {
    FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100u,
    FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200u,
    FORMAT_MESSAGE_FROM_STRING = 0x00000400u,
    FORMAT_MESSAGE_FROM_HMODULE = 0x00000800u,
    FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000u,
    FORMAT_MESSAGE_ARGUMENT_ARRAY = 0x00002000u,
    ERROR_MR_MID_NOT_FOUND = 317,
};

extern "C++" {
// Removes a file (not a folder); FALSE with the Win32 error of the failure.
POBJ_API BOOL DeleteFileW(const wchar_t* name);

// A private heap: HeapCreate answers a handle that HeapDestroy takes back (FALSE with
// ERROR_INVALID_HANDLE for anything else). The options and sizes are kept but bound nothing: blocks
// come from the process allocator.
POBJ_API HANDLE HeapCreate(DWORD options, size_t initialSize, size_t maximumSize);
POBJ_API BOOL HeapDestroy(HANDLE heap);

// The text of a system error code (FORMAT_MESSAGE_FROM_SYSTEM) from the layer's own table of Win32
// texts, without a line end; inserts are not filled. With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer
// argument is the address of a pointer that receives a block for LocalFree; otherwise it is a buffer
// of size characters. Answers the characters written without the terminator; 0 with
// ERROR_MR_MID_NOT_FOUND for a code the table has not, ERROR_INSUFFICIENT_BUFFER (122) for a buffer
// too small, ERROR_INVALID_PARAMETER for any other source.
POBJ_API DWORD FormatMessageW(DWORD flags, const void* source, DWORD messageId, DWORD languageId, wchar_t* buffer,
                              DWORD size, va_list* arguments);
// Frees a block of FormatMessageW; answers null (the block on failure).
POBJ_API HLOCAL LocalFree(HLOCAL block);

// Whether the character is below 0x80.
POBJ_API int iswascii(wint_t c);
}
