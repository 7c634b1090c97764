// Win32-named calls of the port layer for the standard handles and the console: the standard
// handles are the process's descriptors 0, 1 and 2; a terminal is the console.
#pragma once

#include "PObj/Base.h"
#include "PObj/PortSync.h"

enum : DWORD {
    STD_INPUT_HANDLE = static_cast<DWORD>(-10),
    STD_OUTPUT_HANDLE = static_cast<DWORD>(-11),
    STD_ERROR_HANDLE = static_cast<DWORD>(-12),
    FILE_TYPE_UNKNOWN = 0,
    FILE_TYPE_DISK = 1,
    FILE_TYPE_CHAR = 2,
    FILE_TYPE_PIPE = 3,
    FILE_TYPE_REMOTE = 0x8000,
    FILE_BEGIN = 0,
    FILE_CURRENT = 1,
    FILE_END = 2,
};

union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    int64_t QuadPart;
};

extern "C++" {
// The handle of a standard stream; INVALID_HANDLE_VALUE (last error 6) when its descriptor is closed,
// or (last error 87) for another number.
POBJ_API HANDLE GetStdHandle(DWORD which);
// FILE_TYPE_DISK for a regular file, FILE_TYPE_CHAR for a character device, FILE_TYPE_PIPE for a pipe
// or socket, FILE_TYPE_UNKNOWN otherwise (last error 6 for a handle that is not a standard one).
POBJ_API DWORD GetFileType(HANDLE file);
// On a handle opened for appending, the current position is the end of the file.
POBJ_API BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD moveMethod);
// Writes the bytes, retrying after interruptions; the count written is set in every case.
POBJ_API BOOL WriteFile(HANDLE file, const void* buffer, DWORD bytes, DWORD* written, void* overlapped);
// Writes UTF-16 code units to a terminal as UTF-8; fails with last error 6 when the handle is not a
// terminal. The count written is in code units.
POBJ_API BOOL WriteConsoleW(HANDLE console, const void* buffer, DWORD length, DWORD* written, void* reserved);
// The code page of 8-bit console output: always UTF-8 (65001).
POBJ_API UINT GetConsoleOutputCP();
}
