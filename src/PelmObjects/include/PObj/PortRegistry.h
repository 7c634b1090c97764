// Win32-named registry calls of the port layer, kept in the settings store (PObj/Setup.h).
//
// A key is a section path of the store; its values are the section's values. The reserved roots:
//   HKEY_CURRENT_USER    the user store, at its top
//   HKEY_LOCAL_MACHINE   the machine store, at its top
//   HKEY_CLASSES_ROOT    the machine store below "Software\Classes"
//   HKEY_CURRENT_CONFIG  the machine store below "System\CurrentControlSet\Hardware Profiles\Current"
// HKEY_USERS, HKEY_PERFORMANCE_DATA and HKEY_DYN_DATA have no store here: every call on them
// answers ERROR_INVALID_HANDLE.
//
// A value keeps its type and a text form: strings as they are (up to their first zero character),
// 32-bit and 64-bit numbers in decimal, anything else as upper-case hex pairs. A number written here
// is read back by the typed settings as that number, and by RegQueryValueExW with its type and bytes.
#pragma once

#include <utility>
#include <vector>

#include "PObj/PortSync.h"
#include "PObj/Strings.h"
#include "PObj/Time.h"

typedef struct HKEY__* HKEY;
typedef unsigned char BYTE;

#define POBJ_RESERVED_HKEY(value) (reinterpret_cast<HKEY>(static_cast<uintptr_t>(value)))
#define HKEY_CLASSES_ROOT POBJ_RESERVED_HKEY(0x80000000u)
#define HKEY_CURRENT_USER POBJ_RESERVED_HKEY(0x80000001u)
#define HKEY_LOCAL_MACHINE POBJ_RESERVED_HKEY(0x80000002u)
#define HKEY_USERS POBJ_RESERVED_HKEY(0x80000003u)
#define HKEY_PERFORMANCE_DATA POBJ_RESERVED_HKEY(0x80000004u)
#define HKEY_CURRENT_CONFIG POBJ_RESERVED_HKEY(0x80000005u)
#define HKEY_DYN_DATA POBJ_RESERVED_HKEY(0x80000006u)

enum : DWORD {
    KEY_QUERY_VALUE = 0x0001,
    KEY_SET_VALUE = 0x0002,
    KEY_CREATE_SUB_KEY = 0x0004,
    KEY_ENUMERATE_SUB_KEYS = 0x0008,
    KEY_NOTIFY = 0x0010,
    KEY_READ = 0x20019,
    KEY_WRITE = 0x20006,
    KEY_ALL_ACCESS = 0xF003F,

    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_QWORD = 11,

    REG_OPTION_NON_VOLATILE = 0,
    REG_CREATED_NEW_KEY = 1,
    REG_OPENED_EXISTING_KEY = 2,

    ERROR_MORE_DATA = 234,
    ERROR_NO_MORE_ITEMS = 259,
    ERROR_KEY_DELETED = 1018,
};

extern "C++" {
// A null or empty sub-key opens the key itself again. Missing keys answer ERROR_FILE_NOT_FOUND.
POBJ_API LONG RegOpenKeyExW(HKEY key, const wchar_t* subKey, DWORD options, DWORD desiredAccess, HKEY* result);
// Creates every missing key of the sub-key path; the class, options and security are not kept.
POBJ_API LONG RegCreateKeyExW(HKEY key, const wchar_t* subKey, DWORD reserved, wchar_t* className, DWORD options,
                              DWORD desiredAccess, LPSECURITY_ATTRIBUTES security, HKEY* result,
                              DWORD* disposition);
POBJ_API LONG RegCloseKey(HKEY key);
// Deletes a key that has no sub-keys (ERROR_ACCESS_DENIED otherwise), with its values.
POBJ_API LONG RegDeleteKeyW(HKEY key, const wchar_t* subKey);
// Sub-keys are listed in alphabetical order without regard to case; nameLength counts characters
// with the terminating zero.
POBJ_API LONG RegEnumKeyW(HKEY key, DWORD index, wchar_t* name, DWORD nameLength);
// The class is always empty, the security descriptor size 0 and the write time the store's.
// Lengths are in characters without the terminating zero; the longest data is in bytes.
POBJ_API LONG RegQueryInfoKeyW(HKEY key, wchar_t* className, DWORD* classLength, DWORD* reserved, DWORD* subKeys,
                               DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values,
                               DWORD* maxValueNameLength, DWORD* maxValueLength, DWORD* securityDescriptor,
                               FILETIME* lastWriteTime);
// Needs KEY_SET_VALUE access. A null or empty name is the key's default value.
POBJ_API LONG RegSetValueExW(HKEY key, const wchar_t* valueName, DWORD reserved, DWORD type, const BYTE* data,
                             DWORD size);
POBJ_API LONG RegDeleteValueW(HKEY key, const wchar_t* valueName);
// The type and bytes of a value (a string with its terminating zero). Without a buffer only the type
// and the size are answered; a buffer smaller than the data answers ERROR_MORE_DATA with the size
// needed. A missing value answers ERROR_FILE_NOT_FOUND.
POBJ_API LONG RegQueryValueExW(HKEY key, const wchar_t* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                               DWORD* size);
}

namespace PObj {
// Keys of the settings store: section paths. The empty path is the store's top, which always exists.
POBJ_API bool SetupKeyExists(bool machine, const CUnicodeString& path);
// True when the key was created, false when it existed.
POBJ_API bool CreateSetupKey(bool machine, const CUnicodeString& path);
// Removes a key without sub-keys together with its values: ERROR_SUCCESS, ERROR_FILE_NOT_FOUND, or
// ERROR_ACCESS_DENIED for a key with sub-keys and for the top.
POBJ_API DWORD DeleteSetupKey(bool machine, const CUnicodeString& path);
// The names of the sub-keys directly below the key (alphabetical, without regard to case) and its
// values with their texts; false when the key does not exist.
POBJ_API bool ListSetupKey(bool machine, const CUnicodeString& path, std::vector<CUnicodeString>* subKeys,
                           std::vector<std::pair<CUnicodeString, CUnicodeString>>* values);
}  // namespace PObj
