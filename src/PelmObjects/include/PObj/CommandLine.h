// The "/key:value" command line of the suite's programs.
//
// The line is split into arguments by the Windows rules (PObj::ParseCommandLine); the first is the
// program. An argument "@path" names a response file (read as CFile::ReadText reads text) whose
// arguments take its place. "/key:value", "-key:value" and "--key=value" give the key a value; without
// the separator the key has the empty value. Keys compare without regard to case and may occur more
// than once. A "-" followed by a digit, a point, a blank or a colon starts no key. Other arguments,
// the program first, are plain: they are the values of the empty key. A value is always one argument:
// quotes and blanks inside it cannot make a key.
#pragma once

#include <vector>

#include "PObj/Array.h"
#include "PObj/Core.h"

namespace PObj {

// Switches of the application's command line: "-name" or "-name:value". The name ends at the
// first ":"; names compare without regard to case. A "/" never starts a switch (it starts absolute
// paths), nor does a "-" alone or followed by a blank, "-", ":", "." or a digit ("-1" is a value).
//
// Any switch.
POBJ_API bool IsSwitch(const CUnicodeString& argument);
// The switch of that name, with or without a value attached.
POBJ_API bool IsSwitch(const CUnicodeString& argument, const wchar_t* name);
// The switch of that name with a value attached (possibly empty: "-name:"); the value receives the
// text after the colon. False, the value untouched, for anything else.
POBJ_API bool IsSwitch(const CUnicodeString& argument, const wchar_t* name, CUnicodeString& value);

class POBJ_API CCommandLine {
public:
    CCommandLine() {}
    virtual ~CCommandLine();

    // Replaces what an earlier parse found. A response file that cannot be read raises the file
    // exception.
    void Parse(const wchar_t* commandLine);
    // The arguments, the program first, a response file's in its place.
    int GetArgumentCount() const { return static_cast<int>(arguments.size()); }
    int ArgumentCount() const { return GetArgumentCount(); }
    const CUnicodeString& GetArgument(int index) const;

    // The empty key stands for the plain arguments.
    bool HasKey(const CUnicodeString& key) const;
    // The key's first value (the empty text for a key without one; the program for the empty key);
    // false when the key does not occur.
    bool GetKeyValue(const CUnicodeString& key, CUnicodeString& value) const;
    // Whether the key's first occurrence carries a value (its separator, the value possibly empty).
    bool HasKeyValue(const CUnicodeString& key) const;
    // Every value of the key in order, one per occurrence; false (and the array empty) when the key
    // does not occur.
    bool GetAllKeyValues(const CUnicodeString& key, CArray<CUnicodeString>& values) const;

    // " /key:"value"": a blank, the key and the value in double quotes, escaped so that Parse gives
    // the value back exactly (a quote as \", backslashes before a quote or the closing quote
    // doubled). A value without quotes and without a trailing backslash stands unchanged.
    static CUnicodeString MakeKeyValue(const CUnicodeString& key, const CUnicodeString& value);

private:
    struct CKey {
        CUnicodeString name;
        CUnicodeString value;
        bool hasValue;
    };
    const CKey* find(const CUnicodeString& key) const;
    void add(const CUnicodeString& argument, bool program);

    std::vector<CUnicodeString> arguments;
    std::vector<CKey> keys;
    std::vector<CUnicodeString> plainArguments;
};

}  // namespace PObj
