// GUID values of the port layer, COM result codes and the memory-block hash.
#pragma once

#include "PObj/Object.h"

typedef int32_t HRESULT;

// The 16 bytes of a Windows GUID record.
struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16, "a GUID is 16 bytes");

enum : uint32_t {
    S_OK = 0,
    E_OUTOFMEMORY = 0x8007000Eu,
    E_FAIL = 0x80004005u,
};

extern "C++" {
// A new random GUID (version 4) from the system's secure random source.
POBJ_API HRESULT CoCreateGuid(GUID* guid);
// Writes the braced upper-case text form and its terminator; answers the number of characters
// written with the terminator (39), or 0 when the buffer is too small.
POBJ_API int StringFromGUID2(const GUID& guid, wchar_t* buffer, int size);
}

namespace PObj {

// The braced text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hexadecimal.
POBJ_API CUnicodeString UnicodeStr(const GUID& guid);
// Reads the braced form (hexadecimal digits of either case); false, leaving the value as it was,
// for anything else.
POBJ_API bool Value(const CUnicodeString& text, GUID& out);
// h = h * 33 + b over the bytes, from 0, wrapping at 32 bits.
POBJ_API unsigned HashMemoryBlock(const void* data, int size);
// Raises a failed COM result: E_OUTOFMEMORY as the memory exception, others as ERR_SYSTEM with the
// code in hexadecimal.
[[noreturn]] POBJ_API void GenerateCheckHRESULT(HRESULT result);

}  // namespace PObj
