// The "/key:value" command-line parser with response files.
#include "PObj/CommandLine.h"

#include <cwchar>

#include "PObj/Archive.h"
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
    arguments.clear();
    keys.clear();
    plainArguments.clear();
    const std::vector<CUnicodeString> parsed = ParseCommandLine(commandLine != nullptr ? commandLine : L"");
    for (size_t i = 0; i < parsed.size(); i++) {
        // "@path" names a response file: its arguments stand in its place (a response file names no
        // further one).
        if (i > 0 && parsed[i].Length() > 1 && parsed[i][0] == L'@') {
            CUnicodeString text;
            CFile::ReadText(parsed[i].Mid(1), text, 0);
            for (const CUnicodeString& argument : ParseCommandLine(text.Ptr()))
                add(argument, false);
            continue;
        }
        add(parsed[i], i == 0);
    }
}

void CCommandLine::add(const CUnicodeString& argument, bool program)
{
    arguments.push_back(argument);
    if (program) {
        plainArguments.push_back(argument);
        return;
    }
    // "--name=value", "/name:value", "-name:value"; without the separator the key has no value.
    int start = 0;
    wchar_t separator = L':';
    if (argument.Length() > 2 && argument[0] == L'-' && argument[1] == L'-') {
        start = 2;
        separator = L'=';
    } else if (argument.Length() > 1 && (argument[0] == L'/' || switchNameLength(argument) > 0)) {
        start = 1;
    } else {
        plainArguments.push_back(argument);
        return;
    }
    const int at = argument.Find(separator, start);
    CKey key;
    key.name = argument.Mid(start, (at < 0 ? argument.Length() : at) - start);
    key.hasValue = at >= 0;
    if (at >= 0)
        key.value = argument.Mid(at + 1);
    if (!key.name.IsEmpty())
        keys.push_back(key);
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
    return key.IsEmpty() ? !plainArguments.empty() : find(key) != nullptr;
}

bool CCommandLine::GetKeyValue(const CUnicodeString& key, CUnicodeString& value) const
{
    if (key.IsEmpty()) {
        if (plainArguments.empty())
            return false;
        value = plainArguments.front();
        return true;
    }
    const CKey* entry = find(key);
    if (entry == nullptr)
        return false;
    value = entry->value;
    return true;
}

bool CCommandLine::HasKeyValue(const CUnicodeString& key) const
{
    const CKey* entry = find(key);
    return entry != nullptr && entry->hasValue;
}

bool CCommandLine::GetAllKeyValues(const CUnicodeString& key, CArray<CUnicodeString>& values) const
{
    values.DeleteAll();
    if (key.IsEmpty()) {
        for (const CUnicodeString& argument : plainArguments)
            values.Add(argument);
    } else {
        for (const CKey& entry : keys)
            if (entry.name.CompareNoCase(key.Ptr()) == 0)
                values.Add(entry.value);
    }
    return values.Size() > 0;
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
