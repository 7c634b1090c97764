// A key of the settings store over the Win32-named registry calls.
#include "PObj/RegistryKey.h"

#include <vector>

namespace PObj {

namespace {

// Deletes the key below 'parent' after everything below it.
LONG deleteTree(HKEY parent, const CUnicodeString& subKey)
{
    HKEY key = nullptr;
    LONG result = RegOpenKeyExW(parent, subKey.Ptr(), 0, KEY_ALL_ACCESS, &key);
    if (result != ERROR_SUCCESS)
        return result;
    std::vector<CUnicodeString> children;
    wchar_t name[1024];
    for (DWORD index = 0; RegEnumKeyW(key, index, name, 1024) == ERROR_SUCCESS; index++)
        children.push_back(CUnicodeString(name));
    for (const CUnicodeString& child : children) {
        result = deleteTree(key, child);
        if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND) {
            RegCloseKey(key);
            return result;
        }
    }
    RegCloseKey(key);
    return RegDeleteKeyW(parent, subKey.Ptr());
}

}  // namespace

CRegistryKey::~CRegistryKey()
{
    Close();
}

LONG CRegistryKey::Open(HKEY root, const CUnicodeString& subKey, int accessMode, int view)
{
    (void)view;  // one store serves every view
    Close();
    DWORD access = accessMode == 0 ? KEY_READ : KEY_ALL_ACCESS;
    return RegOpenKeyExW(root, subKey.Ptr(), 0, access, &key);
}

LONG CRegistryKey::DeleteSubKey(const CUnicodeString& subKey)
{
    if (key == nullptr || subKey.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return ERROR_INVALID_PARAMETER;
    }
    return deleteTree(key, subKey);
}

LONG CRegistryKey::GetSubKeyNames(std::vector<CUnicodeString>& names) const
{
    names.clear();
    if (key == nullptr) {
        POBJ_INTERNAL_ERROR();
        return ERROR_INVALID_PARAMETER;
    }
    wchar_t name[1024];
    for (DWORD index = 0;; index++) {
        const LONG result = RegEnumKeyW(key, index, name, 1024);
        if (result == ERROR_NO_MORE_ITEMS)
            return ERROR_SUCCESS;
        if (result != ERROR_SUCCESS)
            return result;
        names.push_back(CUnicodeString(name));
    }
}

void CRegistryKey::Close()
{
    if (key != nullptr) {
        RegCloseKey(key);
        key = nullptr;
    }
}

}  // namespace PObj
