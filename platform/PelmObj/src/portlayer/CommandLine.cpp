// The "/key:value" command-line parser.
#include "PObj/CommandLine.h"

#include <cwchar>

#include "PObj/Object.h"

namespace PObj {

namespace {
// The length of the switch name of the argument, 0 when it is no switch.
int switchNameLength(const CUnicodeString& argument)
{
    if (argument.Length() < 2 || argument[0] != L'-')
        return 0;
    wchar_t first = argument[1];
    if (first <= L' ' || first == L'-' || first == L':' || (first >= L'0' && first <= L'9') || first == L'.')
        return 0;
    int colon = argument.Find(L':');
    return (colon < 0 ? argument.Length() : colon) - 1;
}

bool hasSwitchName(const CUnicodeString& argument, int length, const wchar_t* name)
{
    if (length == 0 || name == nullptr || static_cast<size_t>(length) != wcslen(name))
        return false;
    return argument.Mid(1, length).CompareNoCase(name) == 0;
}
}  // namespace

bool IsSwitch(const CUnicodeString& argument)
{
    return switchNameLength(argument) > 0;
}

bool IsSwitch(const CUnicodeString& argument, const wchar_t* name)
{
    return hasSwitchName(argument, switchNameLength(argument), name);
}

bool IsSwitch(const CUnicodeString& argument, const wchar_t* name, CUnicodeString& value)
{
    int length = switchNameLength(argument);
    if (!hasSwitchName(argument, length, name) || length + 1 >= argument.Length())
        return false;
    value = argument.Mid(length + 2);
    return true;
}

CCommandLine::~CCommandLine() {}

void CCommandLine::Parse(const wchar_t* commandLine)
{
    arguments = ParseCommandLine(commandLine != nullptr ? commandLine : L"");
    keys.clear();
    for (size_t i = 1; i < arguments.size(); i++) {
        const CUnicodeString& argument = arguments[i];
        if (argument.Length() < 2 || argument[0] != L'/')
            continue;
        int colon = argument.Find(L':');
        CKey key;
        if (colon < 0) {
            key.name = argument.Mid(1);
            key.hasValue = false;
        } else {
            key.name = argument.Mid(1, colon - 1);
            key.value = argument.Mid(colon + 1);
            key.hasValue = true;
        }
        if (!key.name.IsEmpty())
            keys.push_back(key);
    }
}

const CUnicodeString& CCommandLine::GetArgument(int index) const
{
    if (index < 0 || index >= GetArgumentCount()) {
        POBJ_INTERNAL_ERROR();
        static const CUnicodeString empty;
        return empty;
    }
    return arguments[static_cast<size_t>(index)];
}

const CCommandLine::CKey* CCommandLine::find(const CUnicodeString& key) const
{
    for (const CKey& entry : keys)
        if (entry.name.CompareNoCase(key.Ptr()) == 0)
            return &entry;
    return nullptr;
}

bool CCommandLine::HasKey(const CUnicodeString& key) const
{
    return find(key) != nullptr;
}

bool CCommandLine::GetKeyValue(const CUnicodeString& key, CUnicodeString& value) const
{
    const CKey* entry = find(key);
    if (entry == nullptr || !entry->hasValue)
        return false;
    value = entry->value;
    return true;
}

CUnicodeString CCommandLine::MakeKeyValue(const CUnicodeString& key, const CUnicodeString& value)
{
    CUnicodeString result = L" /";
    result += key;
    result += L":\"";
    int backslashes = 0;
    for (int i = 0; i < value.Length(); i++) {
        wchar_t ch = value[i];
        if (ch == L'\\') {
            backslashes++;
            continue;
        }
        // Backslashes before a quote are doubled and the quote escaped.
        for (int b = 0; b < (ch == L'"' ? backslashes * 2 + 1 : backslashes); b++)
            result += L'\\';
        backslashes = 0;
        result += ch;
    }
    for (int b = 0; b < backslashes * 2; b++)
        result += L'\\';
    result += L'"';
    return result;
}

}  // namespace PObj
