// Module resources and the resource identifiers stored inside resource data.
#pragma once

#include "PObj/Strings.h"

namespace ResourcesTools {

// Modules carry no Windows resources here: finding one is an internal error, answering null and a
// size of 0.
const void* WinLoadResourceW(const wchar_t* name, const wchar_t* type, DWORD& size);
// Not provided: internal error, empty text.
PObj::CUnicodeString LoadStringEx(HMODULE module, UINT id, unsigned language);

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
    // A text identifier as it is; a number is a string resource, which modules do not carry here
    // (internal error, empty text).
    PObj::CUnicodeString GetStringFromResource() const;
    int GetLoadedSize() const { return loadedSize; }

private:
    unsigned number;
    const unsigned char* text;  // 32-bit characters within the resource data
    int textLength;
    int loadedSize;
};

}  // namespace ResourcesTools
