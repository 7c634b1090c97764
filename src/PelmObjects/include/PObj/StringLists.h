// Joining and splitting string lists, and the byte-order reversal of 32-bit characters.
#pragma once

#include "PObj/Array.h"
#include "PObj/Strings.h"

namespace PObj {

typedef CArray<CUnicodeString> CUnicodeStringArray;

// The delimiter that lists shown to the user are joined with.
inline const wchar_t* DefaultDelimiter()
{
    return L", ";
}

// Core: the elements with the delimiter between them (an empty array gives the empty text).
POBJ_API CUnicodeString JoinStrings(const CUnicodeStringArray& strings, const CUnicodeString& delimiter);
// Core: appends the parts of the text between the delimiters to the array; keepEmpty keeps the empty
// parts (so that splitting what JoinStrings made gives the array back), otherwise they are dropped.
// An empty delimiter gives the whole text as one part.
POBJ_API void SplitStringsByDelimiter(CUnicodeStringArray& parts, const CUnicodeString& text,
                                      const CUnicodeString& delimiter, bool keepEmpty);

inline CUnicodeString JoinStrings(const CUnicodeStringArray& strings, wchar_t delimiter)
{
    return JoinStrings(strings, CUnicodeString(delimiter, 1));
}
inline void SplitStringsByDelimiter(CUnicodeStringArray& parts, const CUnicodeString& text, wchar_t delimiter,
                                    bool keepEmpty)
{
    SplitStringsByDelimiter(parts, text, CUnicodeString(delimiter, 1), keepEmpty);
}

// A copy whose every 32-bit character has its four bytes in reverse order; the source is untouched
// even when it shares its body with the copy.
inline CUnicodeString ReverseByteOrder(const CUnicodeString& text)
{
    CUnicodeString result(text);
    const int length = result.Length();
    wchar_t* chars = result.GetBuffer(length);
    for (int i = 0; i < length; i++) {
        uint32_t c = static_cast<uint32_t>(chars[i]);
        chars[i] = static_cast<wchar_t>(__builtin_bswap32(c));
    }
    result.ReleaseBuffer(length);
    return result;
}

}  // namespace PObj
