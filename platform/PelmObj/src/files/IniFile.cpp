// Settings files of the INI form.
#include "PObj/IniFile.h"

#include <charconv>
#include <vector>

#include "PObj/Archive.h"

namespace PObj {

namespace {

// One "key=value" line. Parse trims the key on both sides but strips only the leading blanks of
// the value; values that come through Set are stored as given.
struct CEntry {
    CUnicodeString key;
    CUnicodeString value;
};

// Entries stay in the order in which they were first seen, and Save writes them in that order. The
// section with the empty name is the default one, whose lines stand before any header.
struct CSection {
    CUnicodeString name;
    std::vector<CEntry> entries;
};

bool IsBlank(wchar_t ch)
{
    return ch == L' ' || ch == L'\t';
}

// Works on the half-open range from begin to end. A range of blanks only collapses to an empty
// string, because both loops stop when the pointers meet.
CUnicodeString TrimBlanks(const wchar_t* begin, const wchar_t* end)
{
    while (begin < end && IsBlank(*begin))
        begin++;
    while (end > begin && IsBlank(end[-1]))
        end--;
    return CUnicodeString(begin, static_cast<int>(end - begin));
}

// The file's text: UTF-16 little-endian after FF FE, otherwise UTF-8 (with or without its mark).
CUnicodeString DecodeText(const std::vector<unsigned char>& bytes)
{
    size_t size = bytes.size();
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        std::vector<wchar_t> units;
        // Starts behind the two mark bytes and takes pairs, low byte first: 41 00 becomes 0x0041.
        // An odd last byte has no partner and is dropped.
        for (size_t i = 2; i + 1 < size; i += 2)
            units.push_back(static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8)));
        return CUnicodeString(units.data(), static_cast<int>(units.size()));
    }
    // Skips the three bytes of the UTF-8 mark, which would otherwise become part of the first key
    // or header.
    size_t start = size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
    return Utf8ToWide(reinterpret_cast<const char*>(bytes.data()) + start, static_cast<int>(size - start));
}

}  // namespace

// The parsed content, kept as a list to preserve order. Pointers returned by Find and FindKey
// point into the vectors, so adding or erasing elements can invalidate them.
struct CIniFile::CSections {
    std::vector<CSection> list;

    // Linear search that ignores case. An empty name finds the default section, provided an entry
    // or an empty header has created it.
    CSection* Find(const CUnicodeString& name)
    {
        for (CSection& section : list)
            if (section.name.CompareNoCase(name.Ptr()) == 0)
                return &section;
        return nullptr;
    }
    const CSection* Find(const CUnicodeString& name) const { return const_cast<CSections*>(this)->Find(name); }
    static CEntry* FindKey(CSection& section, const CUnicodeString& key)
    {
        for (CEntry& entry : section.entries)
            if (entry.key.CompareNoCase(key.Ptr()) == 0)
                return &entry;
        return nullptr;
    }
    // Keeps keys unique within a section: an existing entry gets the new value in its old place
    // and keeps its original spelling, while a new key goes to the end.
    void Set(const CUnicodeString& sectionName, const CUnicodeString& key, const CUnicodeString& value)
    {
        CSection* section = Find(sectionName);
        if (section == nullptr) {
            list.push_back(CSection{sectionName, {}});
            // Taken after push_back, since growing the vector may move the sections.
            section = &list.back();
        }
        if (CEntry* entry = FindKey(*section, key))
            entry->value = value;
        else
            section->entries.push_back(CEntry{key, value});
    }
    // Takes the text line by line and never fails: comments starting with a semicolon, lines
    // without "=" and headers without "]" are passed over. A section that appears twice is merged
    // into one, and for a repeated key the last value wins.
    void Parse(const CUnicodeString& text)
    {
        CUnicodeString current;  // the default section until the first header
        const wchar_t* p = text.Ptr();
        const wchar_t* end = p + text.Length();
        while (p < end) {
            const wchar_t* lineEnd = p;
            while (lineEnd < end && *lineEnd != L'\n' && *lineEnd != L'\r')
                lineEnd++;
            const wchar_t* s = p;
            while (s < lineEnd && IsBlank(*s))
                s++;
            if (s < lineEnd && *s == L'[') {
                const wchar_t* close = s + 1;
                while (close < lineEnd && *close != L']')
                    close++;
                // Text after the bracket is ignored. Without a closing bracket the line has no
                // effect, and the following keys still go to the previous section.
                if (close < lineEnd) {
                    current = TrimBlanks(s + 1, close);
                    // Added at once, so that a section without keys is still seen by HasSection
                    // and written by Save.
                    if (Find(current) == nullptr)
                        list.push_back(CSection{current, {}});
                }
            } else if (s < lineEnd && *s != L';') {
                const wchar_t* equals = s;
                while (equals < lineEnd && *equals != L'=')
                    equals++;
                // Only the first "=" separates: "a=b=c" gives key "a" and value "b=c".
                if (equals < lineEnd) {
                    const wchar_t* value = equals + 1;
                    while (value < lineEnd && IsBlank(*value))
                        value++;
                    // Trailing blanks of the value are kept: from "name = x " come the key "name"
                    // and the value "x ".
                    Set(current, TrimBlanks(s, equals), CUnicodeString(value, static_cast<int>(lineEnd - value)));
                }
            }
            p = lineEnd;
            // Both tests run in this order so that a CR LF pair counts as one line break, while a
            // lone CR or LF works too.
            if (p < end && *p == L'\r')
                p++;
            if (p < end && *p == L'\n')
                p++;
        }
    }
};

// Reads the file at once. One that cannot be opened is no error here: the object starts empty, and
// Save can create the file.
CIniFile::CIniFile(const CUnicodeString& fileName) : fileName(fileName), sections(new CSections), modified(false)
{
    load();
}

CIniFile::~CIniFile()
{
    delete sections;
}

// Clears the list before opening, so after a missing, empty or oversized file the object holds no
// settings instead of the earlier ones.
void CIniFile::load()
{
    sections->list.clear();
    modified = false;
    CFile file;
    if (!file.Open(fileName, CFile::modeRead))
        return;
    int64_t length = file.GetLength();
    // Read takes its count as an int, so a longer file could not be requested in one call.
    if (length <= 0 || length > 0x7FFFFFFF)
        return;
    std::vector<unsigned char> bytes(static_cast<size_t>(length));
    int read = file.Read(bytes.data(), static_cast<int>(length));
    // The file may have become shorter since its length was taken; only the bytes really read are
    // decoded.
    bytes.resize(read > 0 ? static_cast<size_t>(read) : 0);
    sections->Parse(DecodeText(bytes));
}

// Changes that have not been saved are lost, because load replaces the whole list and resets
// modified.
void CIniFile::Reload()
{
    load();
}

bool CIniFile::HasSection(const CUnicodeString& section) const
{
    return sections->Find(section) != nullptr;
}

bool CIniFile::HasKey(const CUnicodeString& section, const CUnicodeString& key) const
{
    CSection* found = sections->Find(section);
    return found != nullptr && CSections::FindKey(*found, key) != nullptr;
}

// The default stands in only for a missing section or key. A key with nothing after "=" is found
// and gives an empty string.
CUnicodeString CIniFile::GetString(const CUnicodeString& section, const CUnicodeString& key,
                                   const CUnicodeString& defaultValue) const
{
    CSection* found = sections->Find(section);
    CEntry* entry = found != nullptr ? CSections::FindKey(*found, key) : nullptr;
    return entry != nullptr ? entry->value : defaultValue;
}

// The array is emptied first. The default section, if it exists, appears as an empty name.
void CIniFile::GetSectionNames(CArray<CUnicodeString>& names) const
{
    names.DeleteAll();
    for (const CSection& section : sections->list)
        names.Add(section.name);
}

// An unknown section leaves the array empty, just like a section without keys.
void CIniFile::GetKeyNames(const CUnicodeString& section, CArray<CUnicodeString>& names) const
{
    names.DeleteAll();
    if (const CSection* found = sections->Find(section)) {
        for (const CEntry& entry : found->entries)
            names.Add(entry.key);
    }
}

// Changes memory only; the file stays as it is until Save. modified is set even when the new value
// equals the old one.
void CIniFile::SetString(const CUnicodeString& section, const CUnicodeString& key, const CUnicodeString& value)
{
    sections->Set(section, key, value);
    modified = true;
}

void CIniFile::DeleteSection(const CUnicodeString& section)
{
    for (size_t i = 0; i < sections->list.size(); i++) {
        if (sections->list[i].name.CompareNoCase(section.Ptr()) == 0) {
            // Erasing shifts the later sections, so the loop ends here. Set and Parse look a name
            // up before adding it, so there is no second match to find.
            sections->list.erase(sections->list.begin() + static_cast<std::ptrdiff_t>(i));
            modified = true;
            return;
        }
    }
}

// Writes the file anew from the list alone, so comments and unparsed lines do not come back. The
// output is UTF-8 without a mark, even when the file was read as UTF-16.
void CIniFile::Save()
{
    CUnicodeString text;
    // The default section has no header, so it goes first.
    if (const CSection* defaults = sections->Find(CUnicodeString()))
        for (const CEntry& entry : defaults->entries)
            text += entry.key + L"=" + entry.value + L"\n";
    for (const CSection& section : sections->list) {
        // The default section was already written above; a header with an empty name is not needed
        // for it.
        if (section.name.IsEmpty())
            continue;
        text += L"[" + section.name + L"]\n";
        for (const CEntry& entry : section.entries)
            text += entry.key + L"=" + entry.value + L"\n";
    }
    CString bytes = WideToUtf8(text.Ptr(), text.Length());
    // Opened only after the whole text is ready, since opening with modeCreate cuts the existing
    // file to nothing.
    CFile file(fileName, CFile::modeCreate | CFile::modeWrite);
    file.Write(bytes.Ptr(), bytes.Length());
    file.Close();
    // Reached only when opening and writing did not throw, so after a failure the changes still
    // count as unsaved.
    modified = false;
}

// The default travels as text through GetString, so a missing key and a stored number take the
// same path. Text that does not parse as a decimal number also gives the default.
int CIniFile::GetValue(const CUnicodeString& section, const CUnicodeString& key, int defaultValue) const
{
    int value = 0;
    return GetString(section, key, CUnicodeString::Formatted(L"%d", defaultValue)).Value(value, 10) ? value
                                                                                                      : defaultValue;
}

bool CIniFile::GetValue(const CUnicodeString& section, const CUnicodeString& key, bool defaultValue) const
{
    bool value = false;
    return GetString(section, key, defaultValue ? L"true" : L"false").Value(value) ? value : defaultValue;
}

double CIniFile::GetValue(const CUnicodeString& section, const CUnicodeString& key, double defaultValue) const
{
    // A missing key is settled first, so the default is returned as it is and is not rounded by a
    // trip through text.
    if (!HasKey(section, key))
        return defaultValue;
    double value = 0;
    return GetString(section, key, CUnicodeString()).Value(value) ? value : defaultValue;
}

void CIniFile::SetValue(const CUnicodeString& section, const CUnicodeString& key, int value)
{
    SetString(section, key, CUnicodeString::Formatted(L"%d", value));
}

void CIniFile::SetValue(const CUnicodeString& section, const CUnicodeString& key, bool value)
{
    SetString(section, key, value ? L"true" : L"false");
}

void CIniFile::SetValue(const CUnicodeString& section, const CUnicodeString& key, double value)
{
    // The shortest text that reads back as the same double, independent of the locale.
    char text[64];
    // to_chars writes no terminating zero, so the length comes from result.ptr. The shortest form
    // of a double fits easily into 64 characters: 0.1 becomes "0.1".
    std::to_chars_result result = std::to_chars(text, text + sizeof(text), value);
    SetString(section, key, CUnicodeString(text, static_cast<int>(result.ptr - text), CP_UTF8));
}

}  // namespace PObj
