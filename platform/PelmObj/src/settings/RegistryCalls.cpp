// The registry calls of the port layer over the keys and values of the settings store.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "PObj/Object.h"
#include "PObj/PortRegistry.h"
#include "PObj/Setup.h"

namespace {

// An open key: the store it lies in, its path there and the access it was opened with.
struct COpenKey {
    bool machine;
    PObj::CUnicodeString path;
    DWORD access;
};

std::mutex& HandleLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}
std::set<COpenKey*>& OpenKeys()
{
    static auto* keys = new std::set<COpenKey*>;
    return *keys;
}

bool IsRoot(HKEY key)
{
    return key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_CLASSES_ROOT ||
           key == HKEY_CURRENT_CONFIG;
}

// Resolves a handle to its store and path; false for an unknown or unsupported handle.
bool Resolve(HKEY key, bool& machine, PObj::CUnicodeString& path, DWORD* access = nullptr)
{
    if (access)
        *access = KEY_ALL_ACCESS;
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) {
        machine = key == HKEY_LOCAL_MACHINE;
        path.Empty();
        return true;
    }
    if (key == HKEY_CLASSES_ROOT) {
        machine = true;
        path = L"Software\\Classes";
        return true;
    }
    if (key == HKEY_CURRENT_CONFIG) {
        machine = true;
        path = L"System\\CurrentControlSet\\Hardware Profiles\\Current";
        return true;
    }
    std::lock_guard<std::mutex> guard(HandleLock());
    COpenKey* open = reinterpret_cast<COpenKey*>(key);
    if (!OpenKeys().count(open))
        return false;
    machine = open->machine;
    path = open->path;
    if (access)
        *access = open->access;
    return true;
}

// The path of a sub-key below a key; false for a path with an empty component.
bool Join(const PObj::CUnicodeString& base, const wchar_t* subKey, PObj::CUnicodeString& result)
{
    PObj::CUnicodeString sub(subKey ? subKey : L"");
    if (sub.IsEmpty()) {
        result = base;
        return true;
    }
    if (sub[0] == L'\\' || sub.Last() == L'\\' || sub.Find(L"\\\\") >= 0)
        return false;
    result = base.IsEmpty() ? sub : base + L"\\" + sub;
    return true;
}

// Whether the key of a handle still exists; a root always does.
bool Exists(HKEY key, bool machine, const PObj::CUnicodeString& path)
{
    return IsRoot(key) || PObj::SetupKeyExists(machine, path);
}

// The sub-keys and values of the key of a handle; false when it was deleted.
bool List(HKEY key, bool machine, const PObj::CUnicodeString& path, std::vector<PObj::CUnicodeString>* subKeys,
          std::vector<std::pair<PObj::CUnicodeString, PObj::CUnicodeString>>* values)
{
    if (PObj::ListSetupKey(machine, path, subKeys, values))
        return true;
    if (!IsRoot(key))
        return false;
    if (subKeys)
        subKeys->clear();
    if (values)
        values->clear();
    return true;
}

HKEY NewHandle(bool machine, const PObj::CUnicodeString& path, DWORD access)
{
    COpenKey* open = new COpenKey{machine, path, access};
    std::lock_guard<std::mutex> guard(HandleLock());
    OpenKeys().insert(open);
    return reinterpret_cast<HKEY>(open);
}

// Runs a store operation, answering a failure of the store file as its error code.
template <typename F>
LONG Guarded(F&& operation)
{
    try {
        return operation();
    } catch (PObj::CFileException* e) {
        LONG code = e->ErrorType() != 0 ? e->ErrorType() : static_cast<LONG>(ERROR_ACCESS_DENIED);
        e->Delete();
        return code;
    } catch (PObj::CMemoryException* e) {
        e->Delete();
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

PObj::CUnicodeString HexText(const BYTE* data, DWORD size)
{
    static const wchar_t digits[] = L"0123456789ABCDEF";
    PObj::CUnicodeString text;
    for (DWORD i = 0; i < size; i++) {
        text += digits[data[i] >> 4];
        text += digits[data[i] & 15];
    }
    return text;
}

// The text form a value keeps in the store; false for data that does not fit its type.
bool ValueText(DWORD type, const BYTE* data, DWORD size, PObj::CUnicodeString& text)
{
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
        const wchar_t* chars = reinterpret_cast<const wchar_t*>(data);
        int count = static_cast<int>(size / sizeof(wchar_t));
        int length = 0;
        while (length < count && chars[length] != 0)
            length++;
        text = PObj::CUnicodeString(chars ? chars : L"", length);
        return true;
    }
    case REG_DWORD: {
        if (size != 4)
            return false;
        uint32_t value;
        memcpy(&value, data, 4);
        text = PObj::CUnicodeString::Formatted(L"%u", value);
        return true;
    }
    case REG_QWORD: {
        if (size != 8)
            return false;
        unsigned long long value;
        memcpy(&value, data, 8);
        text = PObj::CUnicodeString::Formatted(L"%llu", value);
        return true;
    }
    default:
        text = HexText(data, size);
        return true;
    }
}

// The bytes of a value from its text form; false when the text does not fit the type (such a value is
// answered as the string it holds).
bool ValueBytes(DWORD type, const PObj::CUnicodeString& text, std::vector<BYTE>& bytes)
{
    bytes.clear();
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
        bytes.resize((static_cast<size_t>(text.Length()) + 1) * sizeof(wchar_t));
        memcpy(bytes.data(), text.Ptr(), static_cast<size_t>(text.Length()) * sizeof(wchar_t));
        return true;
    }
    case REG_DWORD:
    case REG_QWORD: {
        if (text.IsEmpty())
            return false;
        unsigned long long value = 0;
        for (int i = 0; i < text.Length(); i++) {
            if (text[i] < L'0' || text[i] > L'9')
                return false;
            value = value * 10 + static_cast<unsigned long long>(text[i] - L'0');
        }
        if (type == REG_DWORD) {
            if (value > 0xFFFFFFFFull)
                return false;
            uint32_t word = static_cast<uint32_t>(value);
            bytes.resize(4);
            memcpy(bytes.data(), &word, 4);
        } else {
            bytes.resize(8);
            memcpy(bytes.data(), &value, 8);
        }
        return true;
    }
    default: {
        auto digit = [](wchar_t c) {
            return c >= L'0' && c <= L'9' ? c - L'0' : c >= L'A' && c <= L'F' ? c - L'A' + 10 : -1;
        };
        if (text.Length() % 2 != 0)
            return false;
        for (int i = 0; i < text.Length(); i += 2) {
            int high = digit(text[i]), low = digit(text[i + 1]);
            if (high < 0 || low < 0)
                return false;
            bytes.push_back(static_cast<BYTE>(high * 16 + low));
        }
        return true;
    }
    }
}

}  // namespace

LONG RegOpenKeyExW(HKEY key, const wchar_t* subKey, DWORD options, DWORD desiredAccess, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    bool machine;
    PObj::CUnicodeString base, path;
    if (!Resolve(key, machine, base))
        return ERROR_INVALID_HANDLE;
    if (!Join(base, subKey, path))
        return ERROR_FILE_NOT_FOUND;
    return Guarded([&]() -> LONG {
        if (!(IsRoot(key) && path == base) && !PObj::SetupKeyExists(machine, path))
            return ERROR_FILE_NOT_FOUND;
        *result = NewHandle(machine, path, desiredAccess);
        return ERROR_SUCCESS;
    });
}

LONG RegCreateKeyExW(HKEY key, const wchar_t* subKey, DWORD reserved, wchar_t* className, DWORD options,
                     DWORD desiredAccess, LPSECURITY_ATTRIBUTES security, HKEY* result, DWORD* disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    bool machine;
    PObj::CUnicodeString base, path;
    if (!Resolve(key, machine, base))
        return ERROR_INVALID_HANDLE;
    if (!Join(base, subKey, path))
        return ERROR_INVALID_PARAMETER;
    return Guarded([&]() -> LONG {
        if (!Exists(key, machine, base))
            return ERROR_KEY_DELETED;
        bool created = PObj::CreateSetupKey(machine, path);
        if (disposition)
            *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
        *result = NewHandle(machine, path, desiredAccess);
        return ERROR_SUCCESS;
    });
}

LONG RegCloseKey(HKEY key)
{
    if (IsRoot(key))
        return ERROR_SUCCESS;
    COpenKey* open = reinterpret_cast<COpenKey*>(key);
    {
        std::lock_guard<std::mutex> guard(HandleLock());
        if (!OpenKeys().erase(open))
            return ERROR_INVALID_HANDLE;
    }
    delete open;
    return ERROR_SUCCESS;
}

LONG RegDeleteKeyW(HKEY key, const wchar_t* subKey)
{
    bool machine;
    PObj::CUnicodeString base, path;
    if (!Resolve(key, machine, base))
        return ERROR_INVALID_HANDLE;
    if (!subKey || !subKey[0])
        return ERROR_INVALID_PARAMETER;
    if (!Join(base, subKey, path))
        return ERROR_FILE_NOT_FOUND;
    return Guarded([&]() -> LONG { return static_cast<LONG>(PObj::DeleteSetupKey(machine, path)); });
}

LONG RegEnumKeyW(HKEY key, DWORD index, wchar_t* name, DWORD nameLength)
{
    bool machine;
    PObj::CUnicodeString path;
    if (!Resolve(key, machine, path))
        return ERROR_INVALID_HANDLE;
    return Guarded([&]() -> LONG {
        std::vector<PObj::CUnicodeString> subKeys;
        if (!List(key, machine, path, &subKeys, nullptr))
            return ERROR_KEY_DELETED;
        if (index >= subKeys.size())
            return ERROR_NO_MORE_ITEMS;
        const PObj::CUnicodeString& found = subKeys[index];
        if (!name || nameLength < static_cast<DWORD>(found.Length()) + 1)
            return ERROR_MORE_DATA;
        wmemcpy(name, found.Ptr(), static_cast<size_t>(found.Length()) + 1);
        return ERROR_SUCCESS;
    });
}

LONG RegQueryInfoKeyW(HKEY key, wchar_t* className, DWORD* classLength, DWORD* reserved, DWORD* subKeys,
                      DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values, DWORD* maxValueNameLength,
                      DWORD* maxValueLength, DWORD* securityDescriptor, FILETIME* lastWriteTime)
{
    bool machine;
    PObj::CUnicodeString path;
    if (!Resolve(key, machine, path))
        return ERROR_INVALID_HANDLE;
    return Guarded([&]() -> LONG {
        std::vector<PObj::CUnicodeString> keys;
        std::vector<std::pair<PObj::CUnicodeString, PObj::CUnicodeString>> items;
        if (!List(key, machine, path, &keys, &items))
            return ERROR_KEY_DELETED;
        if (className && classLength && *classLength > 0)
            className[0] = 0;
        if (classLength)
            *classLength = 0;
        if (subKeys)
            *subKeys = static_cast<DWORD>(keys.size());
        if (maxSubKeyLength) {
            *maxSubKeyLength = 0;
            for (const PObj::CUnicodeString& k : keys)
                *maxSubKeyLength = std::max(*maxSubKeyLength, static_cast<DWORD>(k.Length()));
        }
        if (maxClassLength)
            *maxClassLength = 0;
        if (values)
            *values = static_cast<DWORD>(items.size());
        if (maxValueNameLength || maxValueLength) {
            DWORD longestName = 0, longestData = 0;
            for (const auto& item : items) {
                longestName = std::max(longestName, static_cast<DWORD>(item.first.Length()));
                longestData = std::max(longestData, static_cast<DWORD>((item.second.Length() + 1) * sizeof(wchar_t)));
            }
            if (maxValueNameLength)
                *maxValueNameLength = longestName;
            if (maxValueLength)
                *maxValueLength = longestData;
        }
        if (securityDescriptor)
            *securityDescriptor = 0;
        if (lastWriteTime) {
            // The time the store file was last written, as a file time.
            PObj::CUnicodeString file = PObj::GetSetupStoreFolder() + (machine ? L"MachineSettings.ini" : L"UserSettings.ini");
            struct stat st;
            uint64_t ticks = 0;
            if (stat(PObj::WideToUtf8(file.Ptr(), file.Length()).Ptr(), &st) == 0)
                ticks = (static_cast<uint64_t>(st.st_mtim.tv_sec) + 11644473600ull) * 10000000ull +
                        static_cast<uint64_t>(st.st_mtim.tv_nsec) / 100;
            lastWriteTime->dwLowDateTime = static_cast<uint32_t>(ticks);
            lastWriteTime->dwHighDateTime = static_cast<uint32_t>(ticks >> 32);
        }
        return ERROR_SUCCESS;
    });
}

LONG RegSetValueExW(HKEY key, const wchar_t* valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size)
{
    bool machine;
    PObj::CUnicodeString path;
    DWORD access;
    if (!Resolve(key, machine, path, &access))
        return ERROR_INVALID_HANDLE;
    if (!(access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    if (size > 0 && !data)
        return ERROR_INVALID_PARAMETER;
    PObj::CUnicodeString text;
    if (!ValueText(type, data, size, text))
        return ERROR_INVALID_PARAMETER;
    PObj::CUnicodeString name(valueName ? valueName : L"");
    return Guarded([&]() -> LONG {
        if (!Exists(key, machine, path))
            return ERROR_KEY_DELETED;
        PObj::WriteTypedSetupValue(machine, path, name, text, type);
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteValueW(HKEY key, const wchar_t* valueName)
{
    bool machine;
    PObj::CUnicodeString path;
    DWORD access;
    if (!Resolve(key, machine, path, &access))
        return ERROR_INVALID_HANDLE;
    if (!(access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    PObj::CUnicodeString name(valueName ? valueName : L"");
    return Guarded([&]() -> LONG {
        if (!Exists(key, machine, path))
            return ERROR_KEY_DELETED;
        return PObj::DeleteSetupValue(machine, path, name) ? static_cast<LONG>(ERROR_SUCCESS)
                                                           : static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    });
}

LONG RegQueryValueExW(HKEY key, const wchar_t* valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size)
{
    (void)reserved;
    bool machine;
    PObj::CUnicodeString path;
    if (!Resolve(key, machine, path))
        return ERROR_INVALID_HANDLE;
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    PObj::CUnicodeString name(valueName ? valueName : L"");
    return Guarded([&]() -> LONG {
        if (!Exists(key, machine, path))
            return ERROR_KEY_DELETED;
        PObj::CUnicodeString text;
        DWORD storedType = REG_SZ;
        if (!PObj::ReadTypedSetupValue(machine, path, name, text, storedType))
            return ERROR_FILE_NOT_FOUND;
        std::vector<BYTE> bytes;
        if (!ValueBytes(storedType, text, bytes)) {
            storedType = REG_SZ;
            ValueBytes(storedType, text, bytes);
        }
        if (type)
            *type = storedType;
        const DWORD needed = static_cast<DWORD>(bytes.size());
        if (data && *size < needed) {
            *size = needed;
            return ERROR_MORE_DATA;
        }
        // An empty value has no bytes (and its buffer may be null): nothing is copied.
        if (data && needed > 0)
            memcpy(data, bytes.data(), needed);
        if (size)
            *size = needed;
        return ERROR_SUCCESS;
    });
}
