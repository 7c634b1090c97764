// Names of enumeration values: a table of value and name pairs ended by an item without a name.
#pragma once

#include <cstdint>
#include <type_traits>

#include "PObj/Object.h"

namespace PObj {

struct CEnumItem {
    int32_t value;
    const wchar_t* name;
};

template <typename E>
concept EnumOrInt = std::is_enum_v<E> || std::is_same_v<E, int>;

// The name of the first item with the value. A null table, or a value the table does not hold, is
// an internal error and gives the empty text.
template <EnumOrInt E>
CUnicodeString UnicodeStr(E value, const CEnumItem* table)
{
    if (table == nullptr) {
        POBJ_INTERNAL_ERROR();
        return CUnicodeString();
    }
    for (const CEnumItem* item = table; item->name != nullptr; item++)
        if (item->value == static_cast<int32_t>(value))
            return CUnicodeString(item->name);
    POBJ_INTERNAL_ERROR();
    return CUnicodeString();
}

// The value of the first item whose name equals the text without regard to case; false (the
// output unchanged) when no name matches. A null table is an internal error.
template <EnumOrInt E>
bool Value(const CUnicodeString& text, E& out, const CEnumItem* table)
{
    if (table == nullptr) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    for (const CEnumItem* item = table; item->name != nullptr; item++)
        if (text.EqualsNoCase(item->name)) {
            out = static_cast<E>(item->value);
            return true;
        }
    return false;
}

}  // namespace PObj
