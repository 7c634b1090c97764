// The version record of the system and its description.
#include "Toolset/Locale/OsVersion.h"

#include <cstring>

namespace OsVersion {

bool GetVersion(OSVERSIONINFOW& record)
{
    memset(&record, 0, sizeof record);
    record.dwOSVersionInfoSize = VersionRecordSize;
    if (GetVersionExW(&record))
        return true;
    record.dwOSVersionInfoSize = VersionRecordSize;
    return GetVersionExW(&record) != FALSE;
}

namespace {

const wchar_t* SystemName(const OSVERSIONINFOW& record, const PObj::CUnicodeString& servicePack)
{
    switch (record.dwPlatformId) {
    case 0:
        return L"Win32s";
    case 1:
        if (record.dwMajorVersion != 4)
            return nullptr;
        if (record.dwMinorVersion == 90)
            return L"Windows Me";
        if (record.dwMinorVersion == 10)
            return servicePack == L" A" ? L"Windows 98 SE" : L"Windows 98";
        if (record.dwMinorVersion == 0)
            return servicePack == L" C" ? L"Windows 95 OSR2" : L"Windows 95";
        return nullptr;
    case 2:
        if (record.dwMajorVersion == 6 && record.dwMinorVersion == 0)
            return L"Windows Vista";
        if (record.dwMajorVersion == 5) {
            if (record.dwMinorVersion == 2)
                return L"Windows Server 2003 or Windows XP'64";
            if (record.dwMinorVersion == 1)
                return L"Windows XP";
            if (record.dwMinorVersion == 0)
                return L"Windows 2000";
        }
        if (record.dwMajorVersion == 4)
            return L"Windows NT 4.0";
        return nullptr;
    default:
        return nullptr;
    }
}

}  // namespace

PObj::CUnicodeString GetDescriprion(const OSVERSIONINFOW& record)
{
    // The service-pack text may fill its field without a terminator.
    const PObj::CUnicodeString servicePack(
        record.szCSDVersion, static_cast<int>(wcsnlen(record.szCSDVersion, sizeof record.szCSDVersion / sizeof(wchar_t))));
    const wchar_t* name = SystemName(record, servicePack);
    PObj::CUnicodeString description = PObj::CUnicodeString::Formatted(
        L"%s (%d, %d, %d), Build %d, SP %s", name ? name : L"Unknown Windows", static_cast<int>(record.dwPlatformId),
        static_cast<int>(record.dwMajorVersion), static_cast<int>(record.dwMinorVersion),
        static_cast<int>(record.dwBuildNumber), servicePack.Ptr());
    if (record.dwOSVersionInfoSize == VersionRecordSize)
        description += L", SPMajor=0, SP=0, SuiteMask=0, wProductType=0";
    return description;
}

}  // namespace OsVersion
