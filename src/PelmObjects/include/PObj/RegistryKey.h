// A key of the settings store opened through the Win32-named registry calls (PObj/PortRegistry.h).
#pragma once

#include <vector>

#include "PObj/PortRegistry.h"

namespace PObj {

class POBJ_API CRegistryKey {
public:
    CRegistryKey() : key(nullptr) {}
    ~CRegistryKey();
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;

    // Opens the sub-key path below a root (an empty path opens the root itself). Access mode 0 reads,
    // 1 reads and writes; the registry view (0 default, 1 the 32-bit, 2 the 64-bit view) is one store
    // here. Answers the registry call's result; a key open before is closed first.
    LONG Open(HKEY root, const CUnicodeString& subKey, int accessMode, int view);
    // Deletes the sub-key with its values and every key below it; ERROR_FILE_NOT_FOUND when it does
    // not exist. The key must be open (an internal error otherwise).
    LONG DeleteSubKey(const CUnicodeString& subKey);
    // The names of the sub-keys directly below the key (alphabetical, without regard to case). The
    // key must be open (an internal error otherwise).
    LONG GetSubKeyNames(std::vector<CUnicodeString>& names) const;
    // The text of a string value; the fallback when the value is missing or not a string.
    CUnicodeString QueryStringValue(const CUnicodeString& name, const CUnicodeString& fallback) const;
    // The size of the value's data in bytes (0 when it is missing); with a buffer, also copies the
    // data into it when it fits in bufferSize bytes (0 when it does not).
    DWORD QueryValue(const CUnicodeString& name, void* buffer = nullptr, DWORD bufferSize = 0) const;
    // The value's type (1 a string, 4 a 32-bit number, ...); 0 when there is no such value.
    DWORD GetValueType(const CUnicodeString& name) const;
    LONG SetValue(const CUnicodeString& name, DWORD type, const void* data, DWORD size);
    LONG DeleteValue(const CUnicodeString& name);
    // Each of the value calls needs an open key (an internal error otherwise).
    void Close();
    bool IsOpen() const { return key != nullptr; }
    HKEY Handle() const { return key; }

private:
    HKEY key;
};

}  // namespace PObj
