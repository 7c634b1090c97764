// The process environment: expanding references, reading and setting variables, the user and
// machine names.
#include "PObj/Environment.h"

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "PObj/PortLayer.h"
#include "PObj/PortProcess.h"

namespace PObj {

CUnicodeString ExpandEnvironmentStringsW(const CUnicodeString& text)
{
    CUnicodeString result;
    int position = 0;
    while (position < text.Length()) {
        const int open = text.Find(L'%', position);
        const int close = open < 0 ? -1 : text.Find(L'%', open + 1);
        if (close < 0) {
            result += text.Mid(position);
            break;
        }
        result += text.Mid(position, open - position);
        const CUnicodeString name = text.Mid(open + 1, close - open - 1);
        const char* value = nullptr;
        if (!name.IsEmpty()) {
            const CString narrow = WideToUtf8(name.Ptr(), name.Length());
            value = getenv(narrow.Ptr());
        }
        // Scanning goes on behind the closing mark, which never opens a reference of its own.
        if (value)
            result += Utf8ToWide(value, static_cast<int>(strlen(value)));
        else
            result += text.Mid(open, close - open + 1);
        position = close + 1;
    }
    return result;
}


CUnicodeString GetUserNameW()
{
    const uid_t user = geteuid();
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 16384));
    struct passwd entry;
    struct passwd* found = nullptr;
    while (getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (found != nullptr && found->pw_name != nullptr && found->pw_name[0] != '\0')
        return Utf8ToWide(found->pw_name, static_cast<int>(strlen(found->pw_name)));
    const std::string number = std::to_string(static_cast<unsigned long>(user));
    return Utf8ToWide(number.c_str(), static_cast<int>(number.size()));
}

CUnicodeString GetComputerNameW()
{
    wchar_t buffer[256] = {};
    DWORD size = sizeof(buffer) / sizeof(buffer[0]);
    if (!::GetComputerNameW(buffer, &size))
        return CUnicodeString();
    return CUnicodeString(buffer, static_cast<int>(size));
}

bool SetEnvironmentVariable(const wchar_t* name, const wchar_t* value)
{
    const CUnicodeString wideName(name != nullptr ? name : L"");
    if (wideName.IsEmpty() || wideName.Find(L'=') >= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const CString narrowName = WideToUtf8(wideName.Ptr(), wideName.Length());
    int result = 0;
    if (value == nullptr) {
        result = unsetenv(narrowName.Ptr());
    } else {
        const CUnicodeString wideValue(value);
        result = setenv(narrowName.Ptr(), WideToUtf8(wideValue.Ptr(), wideValue.Length()).Ptr(), 1);
    }
    if (result != 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    return true;
}

CUnicodeString GetEnvironmentVariableW(const wchar_t* name)
{
    const CUnicodeString wideName(name != nullptr ? name : L"");
    if (wideName.IsEmpty())
        return CUnicodeString();
    const char* value = getenv(WideToUtf8(wideName.Ptr(), wideName.Length()).Ptr());
    if (value == nullptr)
        return CUnicodeString();
    return Utf8ToWide(value, static_cast<int>(strlen(value)));
}

}  // namespace PObj
