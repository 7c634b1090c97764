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

namespace {

// Whether the key is open; an internal error when it is not.
bool checkOpen(HKEY key)
{
    if (key != nullptr)
        return true;
    POBJ_INTERNAL_ERROR();
    return false;
}

}  // namespace

CUnicodeString CRegistryKey::QueryStringValue(const CUnicodeString& name, const CUnicodeString& fallback) const
{
    if (!checkOpen(key))
        return fallback;
    DWORD type = REG_NONE, size = 0;
    if (RegQueryValueExW(key, name.Ptr(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return fallback;
    std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
    DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key, name.Ptr(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &bytes) !=
        ERROR_SUCCESS)
        return fallback;
    return CUnicodeString(text.data());
}

DWORD CRegistryKey::QueryValue(const CUnicodeString& name, void* buffer, DWORD bufferSize) const
{
    if (!checkOpen(key))
        return 0;
    DWORD size = bufferSize;
    const LONG result = RegQueryValueExW(key, name.Ptr(), nullptr, nullptr, static_cast<BYTE*>(buffer), &size);
    return result == ERROR_SUCCESS ? size : 0;
}

DWORD CRegistryKey::GetValueType(const CUnicodeString& name) const
{
    if (!checkOpen(key))
        return REG_NONE;
    DWORD type = REG_NONE;
    return RegQueryValueExW(key, name.Ptr(), nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS ? type : REG_NONE;
}

LONG CRegistryKey::SetValue(const CUnicodeString& name, DWORD type, const void* data, DWORD size)
{
    if (!checkOpen(key))
        return ERROR_INVALID_PARAMETER;
    return RegSetValueExW(key, name.Ptr(), 0, type, static_cast<const BYTE*>(data), size);
}

LONG CRegistryKey::DeleteValue(const CUnicodeString& name)
{
    if (!checkOpen(key))
        return ERROR_INVALID_PARAMETER;
    return RegDeleteValueW(key, name.Ptr());
}

void CRegistryKey::Close()
{
    if (key != nullptr) {
        RegCloseKey(key);
        key = nullptr;
    }
}

}  // namespace PObj
