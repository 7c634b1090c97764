// Memory facts and diagnostics: the page size, global memory made from data, the trace output and the
// string allocator's dump.
#pragma once

#include "PObj/Base.h"

namespace PObj {

class CTextStream;

// The size of a memory page of the system.
POBJ_API int MemoryPageSize();
// A global memory block (GlobalAlloc with the flags) holding a copy of the bytes; null when it
// cannot be allocated.
POBJ_API void* AllocateGlobalMemory(const void* data, int size, unsigned flags);
// Debugging output: the text goes to the standard error stream as it stands (UTF-8).
POBJ_API void Trace(const wchar_t* text);
// What the string allocator holds, into the stream.
POBJ_API void DumpStringAllocator(CTextStream& stream);

}  // namespace PObj
