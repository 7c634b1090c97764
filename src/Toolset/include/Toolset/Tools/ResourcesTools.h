// Module resources and the resource identifiers stored inside resource data.
#pragma once

#include "PObj/PortResources.h"
#include "PObj/Strings.h"

// Resource types of the Win32 numbering.
#define POBJ_RT_BITMAP (reinterpret_cast<const wchar_t*>(static_cast<uintptr_t>(2)))
#define POBJ_RT_STRING (reinterpret_cast<const wchar_t*>(static_cast<uintptr_t>(6)))

namespace PObj {

// The string resource of the number, from the first module (in the order their resources were
// registered) whose string table holds it. Strings live in blocks of 16, as in Win32: the block of
// number n is the resource of type 6 (string) and name n / 16 + 1, whose data is 16 entries of a
// 16-bit count of UTF-16 code units followed by those units; an empty entry is no string. False
// (and an empty text) when no module holds the string.
bool LoadStringW(UINT id, CUnicodeString& text);
// The text, or empty when no module holds the string.
CUnicodeString LoadStringW(UINT id);

}  // namespace PObj

namespace ResourcesTools {

// The data of the resource of that name and type in the first module that holds one (Win32 integer
// names and types are numbers below 65536 passed as pointers); the size receives its length. A
// missing module, resource, load or lock is an internal error (null, size 0).
const void* WinLoadResourceW(const wchar_t* name, const wchar_t* type, DWORD& size);
// Not provided: internal error, empty text.
PObj::CUnicodeString LoadStringEx(HMODULE module, UINT id, unsigned language);
// Puts a string into the module's string table (the block of PObj::LoadStringW), replacing the
// string of that number; for modules that register their resources themselves.
void AddStringResource(HMODULE module, UINT id, const PObj::CUnicodeString& text);

// An identifier stored in resource data: the 16-bit value 0xFFFF followed by a 16-bit number, or
// 32-bit characters up to and including a zero.
class CStoredResourceID {
public:
    CStoredResourceID() { Clear(); }
    CStoredResourceID(const unsigned char*& cursor, int& remaining)
    {
        Clear();
        Load(cursor, remaining);
    }

    // Reads the identifier at the cursor and moves the cursor and the remaining byte count past it.
    // Malformed or truncated data is an internal error and leaves the object empty.
    void Load(const unsigned char*& cursor, int& remaining);
    void Clear();

    bool IsResourceIDNumeric() const { return text == nullptr; }
    // The number; for a text identifier an internal error.
    unsigned GetLoadedID() const;
    // The text (pointing into the resource data); for a number an internal error.
    PObj::CUnicodeString GetLoadedString() const;
    // A text identifier as it is; a number is read as a string resource (PObj::LoadStringW); a
    // missing string is an internal error (empty text).
    PObj::CUnicodeString GetStringFromResource() const;
    int GetLoadedSize() const { return loadedSize; }

private:
    unsigned number;
    const unsigned char* text;  // 32-bit characters within the resource data
    int textLength;
    int loadedSize;
};

}  // namespace ResourcesTools
