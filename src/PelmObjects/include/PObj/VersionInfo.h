// Version numbers and the version information of module files.
#pragma once

#include "PObj/Strings.h"

namespace PObj {

// A four-part version number; each part lies in 0..65535 when the version is valid. A new version
// is invalid (all parts -1).
class CVersion {
public:
    CVersion() : Major(-1), Minor(-1), Build(-1), Revision(-1) {}
    CVersion(int majorPart, int minorPart, int buildPart, int revisionPart)
        : Major(majorPart), Minor(minorPart), Build(buildPart), Revision(revisionPart)
    {
    }
    bool IsValid() const { return inRange(Major) && inRange(Minor) && inRange(Build) && inRange(Revision); }
    bool operator==(const CVersion& other) const
    {
        return Major == other.Major && Minor == other.Minor && Build == other.Build && Revision == other.Revision;
    }
    bool operator!=(const CVersion& other) const { return !(*this == other); }

    int Major;
    int Minor;
    int Build;
    int Revision;

private:
    static bool inRange(int part) { return part >= 0 && part <= 0xFFFF; }
};

// The version information of a module file: the record every module and program of the suite
// carries from its build (the section ".pelm_version" of the ELF file, "Key=Value" lines). Files
// without one (or that cannot be read) have no fixed file information, no versions and empty
// strings. Read by the toolset, which every module carries.
class CVerInfo {
public:
    explicit CVerInfo(const CUnicodeString& fileName);
    const CUnicodeString& FileName() const { return fileName; }
    bool HasFixedFileInfo() const { return hasRecord; }
    // False (and the version unchanged) when the file has no such version.
    bool GetProductVersion(CVersion& version) const { return parse(L"ProductVersion", version); }
    bool GetFileVersion(CVersion& version) const { return parse(L"FileVersion", version); }
    // A string of the record ("ProductName", "InternalName", "FileDescription", "LegalCopyright",
    // "PrivateBuild", ...); empty when absent.
    CUnicodeString GetString(const wchar_t* key) const;

private:
    bool parse(const wchar_t* key, CVersion& version) const;

    CUnicodeString fileName;
    bool hasRecord = false;
    // The record's lines, "Key=Value" each.
    CUnicodeString record;
};

}  // namespace PObj
