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

// The version resource of a module file. Modules built here carry no version resource, so every
// query answers "none": no fixed file information, no versions and empty strings.
class CVerInfo {
public:
    explicit CVerInfo(const CUnicodeString& fileName) : fileName(fileName) {}
    const CUnicodeString& FileName() const { return fileName; }
    bool HasFixedFileInfo() const { return false; }
    // False (and the version unchanged) when the file has no such version.
    bool GetProductVersion(CVersion&) const { return false; }
    bool GetFileVersion(CVersion&) const { return false; }
    // A string of the version resource ("ProductName", "PrivateBuild", ...); empty when absent.
    CUnicodeString GetString(const wchar_t*) const { return CUnicodeString(); }

private:
    CUnicodeString fileName;
};

}  // namespace PObj
