// Shell item lists: a sequence of items, each a 16-bit little-endian size (counting itself) and the
// item's bytes, as the shell identifies a place. Its text form is every byte of the list (without
// the closing zero size) as a decimal number, separated by single blanks.
#pragma once

#include <vector>

#include "PObj/Setup.h"

class CPIDL {
public:
    CPIDL() {}
    // Appends an item of size bytes (at most 65533).
    void AppendItem(const void* data, int size);
    int GetItemCount() const;
    bool IsEmpty() const { return bytes.empty(); }
    // The list's bytes, without the closing zero size.
    const std::vector<unsigned char>& GetBytes() const { return bytes; }
    // Takes the bytes when they form a whole item list; false (nothing changed) otherwise.
    bool SetBytes(const std::vector<unsigned char>& list);

    bool operator==(const CPIDL& other) const { return bytes == other.bytes; }
    bool operator!=(const CPIDL& other) const { return bytes != other.bytes; }

private:
    std::vector<unsigned char> bytes;
};

namespace PObj {
// The text form of the whole list; the empty list gives the empty text.
PObj::CUnicodeString UnicodeStr(const CPIDL& list);
// Reads the text form; false (the list unchanged) when the text is not one.
bool Value(const PObj::CUnicodeString& text, CPIDL& list);

template <>
struct CSetupTextForm<CPIDL> {
    static CUnicodeString ToString(const CPIDL& value) { return UnicodeStr(value); }
    static bool FromString(const CUnicodeString& text, CPIDL& value) { return Value(text, value); }
};
}  // namespace PObj
