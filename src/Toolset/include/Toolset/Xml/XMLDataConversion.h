// Text forms of values in XML attributes, element texts and CDATA sections, always in pairs: a
// writer (value to text) and a reader (text to value, answering whether the text was valid).
//
// XML::Conversion serves the DDX archive; XmlUnicodeStr and XmlValue serve the data exchange of
// objects. Types without a form of their own use the object library's text forms.
#pragma once

#include <cstdint>
#include <type_traits>

#include "Engine/BinaryAttributes.h"
#include "PObj/Array.h"
#include "PObj/EnumNames.h"
#include "PObj/PelmObjects.h"
#include "PObj/TextForms.h"
#include "PObj/Time.h"
#include "Toolset/Tools/RangeParser.h"

// The text form of a time: hour, minute, second, millisecond, day, month, year, in UTC.
extern const wchar_t TimeConversionFormatString[];  // "%d:%02d:%02d.%03d %d.%02d.%d UTC"

// One named flag of a 64-bit flag set; a table ends with an item whose name is null.
struct CFlagItem {
    uint64_t value;
    const wchar_t* name;
};

namespace XML {

// One named flag of a 32-bit flag set; a table ends with an item whose name is null.
struct CFlagItem {
    uint32_t value;
    const wchar_t* name;
};

namespace Conversion {

extern const wchar_t DefaultXMLDelimiter[];         // ","
extern const wchar_t TimeConversionFormatString[];  // as ::TimeConversionFormatString

typedef CRangeParser::CBitSet CBitSet;

PObj::CUnicodeString UnicodeStr(wchar_t value);
bool Value(const PObj::CUnicodeString& text, wchar_t& value);

// "0-2, 5"; reading refuses a member at or beyond CRangeParser::StoredSetLimit.
PObj::CUnicodeString UnicodeStr(const CBitSet& value);
bool Value(const PObj::CUnicodeString& text, CBitSet& value);

// "9:05:07.012 3.04.2012 UTC"
PObj::CUnicodeString UnicodeStr(const PObj::CTime& value);
bool Value(const PObj::CUnicodeString& text, PObj::CTime& value);

// Items escaped ("%", controls and "," as "%XXXX") and joined with ","; the reader keeps the
// pieces untrimmed and always succeeds.
PObj::CUnicodeString UnicodeStr(const PObj::CArray<PObj::CUnicodeString>& value);
bool Value(const PObj::CUnicodeString& text, PObj::CArray<PObj::CUnicodeString>& value);

// Flag names in table order; the table is required.
PObj::CUnicodeString UnicodeStr(uint32_t value, const XML::CFlagItem* table);
bool Value(const PObj::CUnicodeString& text, uint32_t& value, const XML::CFlagItem* table);

// An attribute set as the flag set of its word; the reader replaces the whole word, on success only.
PObj::CUnicodeString UnicodeStr(const IBinaryAttributes& attributes, const XML::CFlagItem* table);
bool Value(const PObj::CUnicodeString& text, IBinaryAttributes& attributes, const XML::CFlagItem* table);

// The entry of archives to the string-list reader.
class CConverter {
public:
    static bool Value(const PObj::CUnicodeString& text, PObj::CArray<PObj::CUnicodeString>& value)
    {
        return Conversion::Value(text, value);
    }
};

// An object as the Base64 text of its archive: written with the archive's object record, read with
// the object's own Serialize.
class CArchiveConverter {
public:
    static PObj::CUnicodeString UnicodeStr(const PObj::IObject& object);
    static bool Value(const PObj::CUnicodeString& text, PObj::IObject& object);
};

}  // namespace Conversion
}  // namespace XML

// --- the family of the data exchange ------------------------------------------------------------

// Any other type: the object library's text forms (integers in radix 10).
template <typename T>
PObj::CUnicodeString XmlUnicodeStr(const T& value)
{
    return PObj::UnicodeStr(value);
}
template <typename T>
bool XmlValue(const PObj::CUnicodeString& text, T& value)
{
    return PObj::Value(text, value);
}

// Truth values are stored as "1" and "0".
template <>
inline PObj::CUnicodeString XmlUnicodeStr<bool>(const bool& value)
{
    return PObj::CUnicodeString(value ? L"1" : L"0");
}
// Read back are "1", "0", "true" and "false" (in either case) only.
template <>
inline bool XmlValue<bool>(const PObj::CUnicodeString& text, bool& value)
{
    PObj::CUnicodeString trimmed(text);
    trimmed.Trim();
    if (trimmed.CompareNoCase(L"yes") == 0 || trimmed.CompareNoCase(L"no") == 0)
        return false;
    return PObj::Value(text, value);
}
template <>
PObj::CUnicodeString XmlUnicodeStr<wchar_t>(const wchar_t& value);
template <>
bool XmlValue<wchar_t>(const PObj::CUnicodeString& text, wchar_t& value);
template <>
PObj::CUnicodeString XmlUnicodeStr<PObj::CTime>(const PObj::CTime& value);
template <>
bool XmlValue<PObj::CTime>(const PObj::CUnicodeString& text, PObj::CTime& value);
template <>
PObj::CUnicodeString XmlUnicodeStr<CRangeParser::CBitSet>(const CRangeParser::CBitSet& value);
template <>
bool XmlValue<CRangeParser::CBitSet>(const PObj::CUnicodeString& text, CRangeParser::CBitSet& value);

// An object as the Base64 text of its own Serialize; the reader fills the existing object. The
// pointer must not be null.
template <>
PObj::CUnicodeString XmlUnicodeStr<PObj::IObject const*>(PObj::IObject const* const& object);
template <>
bool XmlValue<PObj::IObject* const>(const PObj::CUnicodeString& text, PObj::IObject* const& object);

// Bytes as one Base64 value (called with the explicit template argument; an array given to the
// plain call takes the list form below).
template <>
PObj::CUnicodeString XmlUnicodeStr<PObj::CArray<unsigned char, PObj::CurrentMemoryManager>>(
    const PObj::CArray<unsigned char, PObj::CurrentMemoryManager>& bytes);
template <>
bool XmlValue<PObj::CArray<unsigned char, PObj::CurrentMemoryManager>>(
    const PObj::CUnicodeString& text, PObj::CArray<unsigned char, PObj::CurrentMemoryManager>& bytes);

namespace XmlConversionDetail {
PObj::CUnicodeString JoinItems(const PObj::CArray<PObj::CUnicodeString>& items);
// The unescaped pieces of a list; trimmed when asked. The empty text has no pieces.
void SplitItems(const PObj::CUnicodeString& text, bool trim, PObj::CArray<PObj::CUnicodeString>& items);
}  // namespace XmlConversionDetail

// Lists: each element's text escaped and joined with ","; the reader trims every piece.
PObj::CUnicodeString XmlUnicodeStr(const PObj::CArray<PObj::CUnicodeString>& value);
bool XmlValue(const PObj::CUnicodeString& text, PObj::CArray<PObj::CUnicodeString>& value);

template <typename T, typename A>
PObj::CUnicodeString XmlUnicodeStr(const PObj::CArray<T, A>& value)
{
    PObj::CArray<PObj::CUnicodeString> items;
    for (int i = 0; i < value.Size(); i++)
        items.Add(PObj::UnicodeStr(value[i]));
    return XmlConversionDetail::JoinItems(items);
}
// Stops with false at the first piece that does not convert, keeping the elements read so far.
template <typename T, typename A>
bool XmlValue(const PObj::CUnicodeString& text, PObj::CArray<T, A>& value)
{
    PObj::CArray<PObj::CUnicodeString> items;
    XmlConversionDetail::SplitItems(text, true, items);
    value.SetSize(items.Size());
    for (int i = 0; i < items.Size(); i++) {
        if constexpr (sizeof(T) < sizeof(int) && std::is_integral_v<T> && !std::is_same_v<T, bool>) {
            int number = 0;
            if (!PObj::Value(items[i], number) || number != static_cast<int>(static_cast<T>(number)))
                return false;
            value[i] = static_cast<T>(number);
        } else if (!PObj::Value(items[i], value[i])) {
            return false;
        }
    }
    return true;
}

// Flag sets named by a table (required): the names in table order, and back.
PObj::CUnicodeString XmlUnicodeStr(uint64_t value, const CFlagItem* table);
bool XmlValue(const PObj::CUnicodeString& text, uint64_t& value, const CFlagItem* table);
bool XmlValue(const PObj::CUnicodeString& text, uint32_t& value, const CFlagItem* table);

// An attribute set as the flag set of its word; the reader replaces the whole word, on success only.
// The set must not be null.
PObj::CUnicodeString XmlUnicodeStr(const IBinaryAttributes* attributes, const CFlagItem* table);
bool XmlValue(const PObj::CUnicodeString& text, IBinaryAttributes* attributes, const CFlagItem* table);
