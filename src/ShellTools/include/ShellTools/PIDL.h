// Shell item identifier lists: a sequence of items, each a 16-bit little-endian count of its bytes
// (the count included) followed by the item's data, closed by a 16-bit 0. CPIDL holds such a list as
// a shared value: copies share one body, the last holder frees it. The text form gives each item's
// count and then its data bytes, all in decimal and separated by single blanks.
#pragma once

#include <cstdint>

#include "PObj/Setup.h"

#pragma pack(push, 1)
struct SHITEMID {
    uint16_t cb;
    uint8_t abID[1];
};
struct _ITEMIDLIST {
    SHITEMID mkid;
};
#pragma pack(pop)

class CPIDL {
public:
    // The empty list.
    CPIDL();
    CPIDL(const CPIDL& other);
    CPIDL& operator=(const CPIDL& other);
    ~CPIDL();

    // The empty list shared by every empty CPIDL of the module.
    static CPIDL GetEmpty();
    // Makes this the shared empty list.
    void MakeEmpty();

    // Appends an item of size data bytes (at most 65533).
    void AppendItem(const void* data, int size);
    int GetItemCount() const;
    bool IsEmpty() const { return GetListSize() == 2; }
    // The bytes of the list, its closing 0 included.
    int GetListSize() const;
    // Whether two holders share one body (for tests of the sharing).
    bool SharesBodyWith(const CPIDL& other) const { return body == other.body; }

    operator const _ITEMIDLIST*() const;

    bool operator==(const CPIDL& other) const;
    bool operator!=(const CPIDL& other) const { return !(*this == other); }

    class CBody;

private:
    explicit CPIDL(CBody* adopted) : body(adopted) {}
    CBody* body;
};

namespace PObj {
// The text form; the empty list gives the empty text.
PObj::CUnicodeString UnicodeStr(const CPIDL& list);
// Reads the text form; false (the list unchanged) when the text is not one.
bool Value(const PObj::CUnicodeString& text, CPIDL& list);

template <>
struct CSetupTextForm<CPIDL> {
    static CUnicodeString ToString(const CPIDL& value) { return UnicodeStr(value); }
    static bool FromString(const CUnicodeString& text, CPIDL& value) { return Value(text, value); }
};
}  // namespace PObj
