// Settings files of the INI form: "[section]" headers and "key=value" lines.
#pragma once

#include "PObj/Array.h"
#include "PObj/Object.h"

namespace PObj {

// The keys before the first header form the default section, named by the empty string. Section
// and key names compare without regard to case. A line whose first non-blank character is ";" is a
// comment; a ";" after "=" belongs to the value; lines without "=" are ignored. Files are read as
// UTF-8 or, after the mark FF FE, as UTF-16 little-endian; they are written as UTF-8.
class POBJ_API CIniFile {
public:
    // Loads the file; a missing or unreadable file gives an object without sections.
    explicit CIniFile(const CUnicodeString& fileName);
    ~CIniFile();
    CIniFile(const CIniFile&) = delete;
    CIniFile& operator=(const CIniFile&) = delete;

    const CUnicodeString& GetFileName() const { return fileName; }
    // False after loading; true after a change that Save has not written yet.
    bool IsModified() const { return modified; }

    bool HasSection(const CUnicodeString& section) const;
    bool HasKey(const CUnicodeString& section, const CUnicodeString& key) const;
    // The value, or the default when the section or the key is missing.
    CUnicodeString GetString(const CUnicodeString& section, const CUnicodeString& key,
                             const CUnicodeString& defaultValue) const;
    // Empties the array and fills it with the names of the sections in file order: the default
    // section's empty name first when keys stand before the first header.
    void GetSectionNames(CArray<CUnicodeString>& names) const;
    // Empties the array and fills it with the keys of the section in file order; none for a missing
    // section.
    void GetKeyNames(const CUnicodeString& section, CArray<CUnicodeString>& names) const;
    // Adds or replaces a value, creating the section when needed.
    void SetString(const CUnicodeString& section, const CUnicodeString& key, const CUnicodeString& value);
    // Removes a section with its keys; a missing section changes nothing.
    void DeleteSection(const CUnicodeString& section);
    // Writes all sections to the file; a failure throws the file exception.
    void Save();
    // Reads the file again, dropping every change since the last Save.
    void Reload();

    // Typed values: the stored text parsed as the type, or the default when it is missing or does
    // not parse. Integers are decimal; doubles are stored so that they read back bit for bit.
    int GetValue(const CUnicodeString& section, const CUnicodeString& key, int defaultValue) const;
    bool GetValue(const CUnicodeString& section, const CUnicodeString& key, bool defaultValue) const;
    double GetValue(const CUnicodeString& section, const CUnicodeString& key, double defaultValue) const;
    void SetValue(const CUnicodeString& section, const CUnicodeString& key, int value);
    void SetValue(const CUnicodeString& section, const CUnicodeString& key, bool value);
    void SetValue(const CUnicodeString& section, const CUnicodeString& key, double value);

private:
    struct CSections;
    void load();

    CUnicodeString fileName;
    CSections* sections;
    bool modified;
};

}  // namespace PObj
