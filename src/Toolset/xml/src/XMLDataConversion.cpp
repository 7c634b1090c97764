// Text forms of values in XML: characters, bit sets, times, lists, flag sets, bytes and archived
// objects.
#include "Toolset/Xml/XMLDataConversion.h"

#include <cwchar>

#include "PObj/MemoryFile.h"
#include "Toolset/Tools/Base64Coder.h"
#include "Toolset/TextFiles/TextFiles.h"

using PObj::CUnicodeString;

// Turns values into the text stored in XML and back: each kind of value has a writer that returns
// a string and a reader that returns false for text it does not accept. The XML::Conversion
// functions and the XmlUnicodeStr/XmlValue family are thin fronts over the same helpers, so a
// change to a helper reaches both. Lists and flag sets share one comma-separated escaped form,
// while bytes and archived objects pass through a memory file and Base64. The two fronts differ in
// trimming: the Xml family strips blanks around list items and flag names, XML::Conversion keeps
// them.
const wchar_t TimeConversionFormatString[] = L"%d:%02d:%02d.%03d %d.%02d.%d UTC";

namespace {

const char* const SourcePath = "Src/XMLDataConversion";

void Error(int line)
{
    // Callers do not count on this call ending the function: after it they still return an empty
    // string or false.
    PObj::GenerateInternalError(0, SourcePath, line, 0);
}

const wchar_t Delimiter[] = L",";
const wchar_t EscapeCharacter = L'%';

CUnicodeString TimeText(const PObj::CTime& value)
{
    SYSTEMTIME fields;
    // The fields are taken in GMT and TimeValue rebuilds the time from GMT fields, so the text
    // does not depend on the local time zone. Milliseconds are padded to three digits: 42 is
    // written as .042 and reads back as 42.
    value.GetAsSystemTimeGmt(fields);
    return CUnicodeString::Formatted(TimeConversionFormatString, fields.wHour, fields.wMinute, fields.wSecond,
                                     fields.wMilliseconds, fields.wDay, fields.wMonth, fields.wYear);
}

bool TimeValue(const CUnicodeString& text, PObj::CTime& value)
{
    int hour = 0, minute = 0, second = 0, millisecond = 0, day = 0, month = 0, year = 0;
    // The writer's format also serves as the scan pattern, so a change to it affects texts already
    // stored. All seven numbers must convert; with fewer, value keeps what it held.
    if (swscanf(text.Ptr(), TimeConversionFormatString, &hour, &minute, &second, &millisecond, &day, &month, &year) !=
        7)
        return false;
    value = PObj::CTime::CreateFromTimeGmt(year, month, day, hour, minute, second, millisecond, 0);
    return true;
}

// --- lists and flag sets ------------------------------------------------------------------------

void Split(const CUnicodeString& text, bool trim, PObj::CArray<CUnicodeString>& items)
{
    // Empty text means no items, not one empty item. Otherwise each comma closes an item, so
    // "a,,b" gives "a", "" and "b", and "a," gives "a" and "".
    items.DeleteAll();
    if (text.IsEmpty())
        return;
    int start = 0;
    for (;;) {
        const int end = text.Find(Delimiter[0], start);
        // The piece is cut out at the raw commas first and unescaped afterwards. In the other
        // order a comma that belongs to an item would come back before the search and split that
        // item.
        CUnicodeString piece =
            SharedToolset::UncoverSpecialCharacters(text.Mid(start, (end < 0 ? text.Length() : end) - start),
                                                    EscapeCharacter);
        // Trimming comes after unescaping, so blanks at the ends go even when they were written in
        // escaped form.
        if (trim)
            piece.Trim();
        items.Add(piece);
        if (end < 0)
            break;
        start = end + 1;
    }
}

template <typename TItem, typename TValue>
CUnicodeString FlagsText(TValue value, const TItem* table)
{
    PObj::CArray<CUnicodeString> names;
    // Table order decides the names. An entry matches only if all its bits are still set, and its
    // bits are then taken out: with ReadWrite=3 listed before Read=1 and Write=2, the value 3
    // becomes "ReadWrite" alone, while the reverse order gives "Read,Write". Bits that no entry
    // covers do not appear in the text.
    for (const TItem* item = table; item->name && value != 0; item++)
        if ((value & item->value) == item->value) {
            names.Add(item->name);
            value &= ~item->value;
        }
    return XmlConversionDetail::JoinItems(names);
}

template <typename TItem, typename TValue>
bool FlagsValue(const CUnicodeString& text, TValue& value, const TItem* table, bool trim)
{
    PObj::CArray<CUnicodeString> names;
    Split(text, trim, names);
    // The result is built up in place, so after a false return value holds the flags recognised so
    // far and not what the caller had in it.
    value = 0;
    // With an empty table only a text without names can be valid.
    if (!table[0].name || names.IsEmpty())
        return names.IsEmpty();
    // Each table entry uses up at most one name and deletes it from the list. Whatever is left at
    // the end is unknown or repeated, and makes the text invalid: with a single entry A, the text
    // "A,A" leaves one "A" and returns false.
    for (const TItem* item = table; item->name && !names.IsEmpty(); item++)
        for (int i = 0; i < names.Size(); i++)
            if (names[i] == item->name) {
                value |= item->value;
                names.DeleteAt(i, 1);
                break;
            }
    return names.IsEmpty();
}

// --- Base64 through memory files ----------------------------------------------------------------

PObjExt::CBase64Coder Coder()
{
    return PObjExt::CBase64Coder(PObjExt::CBase64Coder::mimeBase64Alphabet, '=');
}

CUnicodeString EncodeFile(PObj::CMemoryFile& file)
{
    // Writing leaves the position at the end of the file, and the coder is handed the file itself,
    // so it has to be rewound before encoding.
    file.Seek(0, PObj::CBaseFile::begin);
    return CUnicodeString(Coder().Encode(file).Ptr(), PObj::CP_UTF8);
}

// The bytes of a Base64 text into the file, rewound; false for text that is not Base64.
bool DecodeText(const CUnicodeString& text, PObj::CMemoryFile& file)
{
    PObj::CString narrow;
    char* out = narrow.GetBuffer(text.Length());
    for (int i = 0; i < text.Length(); i++) {
        // Base64 is pure ASCII. Checking here keeps the cast below from cutting a wide character
        // down to a byte that happens to be a Base64 character.
        if (static_cast<unsigned>(text[i]) > 0x7F)
            return false;
        out[i] = static_cast<char>(text[i]);
    }
    narrow.ReleaseBuffer(text.Length());
    const PObjExt::CBase64Coder coder = Coder();
    // The form is checked before decoding, so text that is not Base64 leaves the file without
    // decoded bytes.
    if (!coder.IsEncodedString(narrow) || !coder.Decode(narrow, file))
        return false;
    file.Seek(0, PObj::CBaseFile::begin);
    return true;
}

template <typename TWrite>
CUnicodeString ArchiveText(TWrite&& write)
{
    PObj::CMemoryFile file;
    {
        // The inner block makes sure the archive is closed and destroyed before EncodeFile moves
        // the file position and reads the bytes. The file itself must outlive the archive, which
        // holds a pointer to it.
        PObj::CArchive archive(&file, PObj::CArchive::store, 4096);
        if (!archive.IsStoring())
            POBJ_INTERNAL_ERROR();
        write(archive);
        archive.Close();
    }
    return EncodeFile(file);
}

bool ReadArchived(const CUnicodeString& text, PObj::IObject& object)
{
    PObj::CMemoryFile file;
    // The object is not touched until the whole text has decoded, so text that is not Base64
    // leaves it as it was.
    if (!DecodeText(text, file))
        return false;
    PObj::CArchive archive(&file, PObj::CArchive::load, 4096);
    if (!archive.IsLoading())
        POBJ_INTERNAL_ERROR();
    object.Serialize(archive);
    archive.Close();
    return true;
}

}  // namespace

namespace XmlConversionDetail {

CUnicodeString JoinItems(const PObj::CArray<CUnicodeString>& items)
{
    CUnicodeString text;
    for (int i = 0; i < items.Size(); i++) {
        if (i > 0)
            text += Delimiter;
        // Commas inside an item are escaped here, which lets Split treat each raw comma as a
        // separator.
        text += SharedToolset::CoverSpecialCharacters(items[i], Delimiter, EscapeCharacter);
    }
    return text;
}

void SplitItems(const CUnicodeString& text, bool trim, PObj::CArray<CUnicodeString>& items)
{
    Split(text, trim, items);
}

}  // namespace XmlConversionDetail

// --- XML::Conversion ----------------------------------------------------------------------------

namespace XML {
namespace Conversion {

const wchar_t DefaultXMLDelimiter[] = L",";
const wchar_t TimeConversionFormatString[] = L"%d:%02d:%02d.%03d %d.%02d.%d UTC";

CUnicodeString UnicodeStr(wchar_t value)
{
    return CUnicodeString(value, 1);
}

bool Value(const CUnicodeString& text, wchar_t& value)
{
    // Exactly one character is accepted; empty text and longer text leave value unchanged.
    if (text.Length() != 1)
        return false;
    value = text[0];
    return true;
}

CUnicodeString UnicodeStr(const CBitSet& value)
{
    return CRangeParser(0).GetString(value);
}

bool Value(const CUnicodeString& text, CBitSet& value)
{
    // Parsing goes into a local set that is copied out only on success, so a rejected text does
    // not leave the caller with half a set. StoredSetLimit is passed along so that a short stored
    // range is held to a limit.
    CBitSet read;
    int errorStart = 0, errorEnd = 0;
    if (!CRangeParser(0).Parse(text, read, errorStart, errorEnd, CRangeParser::StoredSetLimit))
        return false;
    value = read;
    return true;
}

CUnicodeString UnicodeStr(const PObj::CTime& value)
{
    return TimeText(value);
}

bool Value(const CUnicodeString& text, PObj::CTime& value)
{
    return TimeValue(text, value);
}

CUnicodeString UnicodeStr(const PObj::CArray<CUnicodeString>& value)
{
    return XmlConversionDetail::JoinItems(value);
}

bool Value(const CUnicodeString& text, PObj::CArray<CUnicodeString>& value)
{
    // Any text is a valid list, so this cannot fail. Items keep their leading and trailing blanks,
    // unlike in the XmlValue form for lists.
    Split(text, false, value);
    return true;
}

CUnicodeString UnicodeStr(uint32_t value, const XML::CFlagItem* table)
{
    return FlagsText(value, table);
}

bool Value(const CUnicodeString& text, uint32_t& value, const XML::CFlagItem* table)
{
    return FlagsValue(text, value, table, false);
}

CUnicodeString UnicodeStr(const IBinaryAttributes& attributes, const XML::CFlagItem* table)
{
    return UnicodeStr(attributes.GetAllAttributes(), table);
}

bool Value(const CUnicodeString& text, IBinaryAttributes& attributes, const XML::CFlagItem* table)
{
    uint32_t value = 0;
    // The text is read into a local first: attributes change only when the whole text is valid.
    if (!Value(text, value, table))
        return false;
    attributes.ChangeAttributes(0xFFFFFFFFu, value);
    return true;
}

CUnicodeString CArchiveConverter::UnicodeStr(const PObj::IObject& object)
{
    return ArchiveText([&](PObj::CArchive& archive) { archive.WriteObject(&object); });
}

bool CArchiveConverter::Value(const CUnicodeString& text, PObj::IObject& object)
{
    return ReadArchived(text, object);
}

}  // namespace Conversion
}  // namespace XML

// --- the family of the data exchange ------------------------------------------------------------

template <>
CUnicodeString XmlUnicodeStr<wchar_t>(const wchar_t& value)
{
    return XML::Conversion::UnicodeStr(value);
}

template <>
bool XmlValue<wchar_t>(const CUnicodeString& text, wchar_t& value)
{
    return XML::Conversion::Value(text, value);
}

template <>
CUnicodeString XmlUnicodeStr<PObj::CTime>(const PObj::CTime& value)
{
    return TimeText(value);
}

template <>
bool XmlValue<PObj::CTime>(const CUnicodeString& text, PObj::CTime& value)
{
    return TimeValue(text, value);
}

template <>
CUnicodeString XmlUnicodeStr<CRangeParser::CBitSet>(const CRangeParser::CBitSet& value)
{
    return XML::Conversion::UnicodeStr(value);
}

template <>
bool XmlValue<CRangeParser::CBitSet>(const CUnicodeString& text, CRangeParser::CBitSet& value)
{
    return XML::Conversion::Value(text, value);
}

template <>
CUnicodeString XmlUnicodeStr<PObj::IObject const*>(PObj::IObject const* const& object)
{
    // A null object is reported and written as empty text, so the caller still gets a string it
    // can store.
    if (!object) {
        Error(119);
        return CUnicodeString();
    }
    // Serialize is not const: the object only writes itself here.
    PObj::IObject* writable = const_cast<PObj::IObject*>(object);
    // Serialize writes here and ReadArchived calls Serialize too, which keeps the two pointer
    // specialisations a matching pair.
    return ArchiveText([&](PObj::CArchive& archive) { writable->Serialize(archive); });
}

template <>
bool XmlValue<PObj::IObject* const>(const CUnicodeString& text, PObj::IObject* const& object)
{
    if (!object) {
        Error(136);
        return false;
    }
    return ReadArchived(text, *object);
}

template <>
CUnicodeString XmlUnicodeStr<PObj::CArray<unsigned char, PObj::CurrentMemoryManager>>(
    const PObj::CArray<unsigned char, PObj::CurrentMemoryManager>& bytes)
{
    // An empty array becomes empty text without going through a file.
    if (bytes.IsEmpty())
        return CUnicodeString();
    PObj::CMemoryFile file;
    file.Write(bytes.GetPtr(), bytes.Size());
    return EncodeFile(file);
}

template <>
bool XmlValue<PObj::CArray<unsigned char, PObj::CurrentMemoryManager>>(
    const CUnicodeString& text, PObj::CArray<unsigned char, PObj::CurrentMemoryManager>& bytes)
{
    PObj::CMemoryFile file;
    if (!DecodeText(text, file))
        return false;
    const int length = file.GetLength32();
    bytes.SetSize(length);
    // The array already has its new size when the read is checked, so on a false return its
    // content is not to be used. Zero length skips the read.
    if (length > 0 && file.Read(bytes.GetPtr(), length) != length) {
        Error(43);
        return false;
    }
    return true;
}

CUnicodeString XmlUnicodeStr(const PObj::CArray<CUnicodeString>& value)
{
    return XmlConversionDetail::JoinItems(value);
}

bool XmlValue(const CUnicodeString& text, PObj::CArray<CUnicodeString>& value)
{
    Split(text, true, value);
    return true;
}

CUnicodeString XmlUnicodeStr(uint64_t value, const CFlagItem* table)
{
    if (!table) {
        Error(49);
        return CUnicodeString();
    }
    return FlagsText(value, table);
}

bool XmlValue(const CUnicodeString& text, uint64_t& value, const CFlagItem* table)
{
    if (!table) {
        Error(77);
        return false;
    }
    return FlagsValue(text, value, table, true);
}

bool XmlValue(const CUnicodeString& text, uint32_t& value, const CFlagItem* table)
{
    uint64_t wide = 0;
    const bool valid = XmlValue(text, wide, table);
    // The value is stored even when the text was invalid, and then holds the names recognised
    // before the failure, or 0 when the table is null.
    value = static_cast<uint32_t>(wide);
    return valid;
}

CUnicodeString XmlUnicodeStr(const IBinaryAttributes* attributes, const CFlagItem* table)
{
    if (!attributes) {
        POBJ_INTERNAL_ERROR();
        return CUnicodeString();
    }
    return XmlUnicodeStr(static_cast<uint64_t>(attributes->GetAllAttributes()), table);
}

bool XmlValue(const CUnicodeString& text, IBinaryAttributes* attributes, const CFlagItem* table)
{
    if (!attributes) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    // As in the XML::Conversion form, invalid text leaves the attributes alone.
    uint32_t value = 0;
    if (!XmlValue(text, value, table))
        return false;
    attributes->ChangeAttributes(0xFFFFFFFFu, value);
    return true;
}
