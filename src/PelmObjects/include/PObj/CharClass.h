// Character classes of the object library.
#pragma once

#include "PObj/Base.h"

namespace PObj {

class CCharSet;
class CUnicodeSet;

// White space: tab, the line breaks LF, VT, FF and CR, the space, U+0085, the no-break space and
// the other Unicode space separators, the line and paragraph separators.
inline bool IsSpace(wchar_t ch)
{
    switch (ch) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
        return true;
    default:
        return ch >= 0x2000 && ch <= 0x200A;
    }
}
// White space among bytes: tab, LF, VT, FF, CR and the space (other bytes may be letters of a code
// page).
inline bool IsSpace(char ch)
{
    return ch == ' ' || (ch >= 0x09 && ch <= 0x0D);
}

// The sets of the characters and bytes that IsSpace accepts.
POBJ_API const CUnicodeSet& GetUnicodeSpaces();
POBJ_API const CCharSet& GetSpaces();

}  // namespace PObj
