// Win32-named calls of the port layer for address space: reserving a region, committing and
// decommitting pages inside it and releasing it.
#pragma once

#include "PObj/Base.h"

enum : DWORD {
    MEM_COMMIT = 0x1000,
    MEM_RESERVE = 0x2000,
    MEM_DECOMMIT = 0x4000,
    MEM_RELEASE = 0x8000,
};

extern "C++" {
// MEM_RESERVE takes address space without memory (the address, when given, is only a hint);
// MEM_COMMIT makes pages of a reserved region readable and writable, zero-filled where they were
// not committed before, and answers the page-aligned address asked for; both together reserve and
// commit at once. The protection must be read-write (4) or no access (1). Failures answer null and
// set the last error (8 when there is no address space or memory left, 87 for bad arguments).
POBJ_API void* VirtualAlloc(void* address, size_t size, DWORD allocationType, DWORD protect);
// MEM_DECOMMIT returns the pages of the range to the system and makes them inaccessible; MEM_RELEASE
// (size 0, the address the region was reserved at) gives back the whole region.
POBJ_API BOOL VirtualFree(void* address, size_t size, DWORD freeType);
}
