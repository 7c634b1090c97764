// The "/key:value" command line of the suite's programs.
//
// The line is split into arguments by the Windows rules (PObj::ParseCommandLine); the first is the
// program. An argument "/key:value" gives the key a value, "/key" gives a key without one; keys
// compare without regard to case and the first of equal keys counts. Other arguments are kept as
// plain arguments. A value is always one argument: quotes and blanks inside it cannot make a key.
#pragma once

#include <vector>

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

    // Replaces what an earlier parse found.
    void Parse(const wchar_t* commandLine);
    // The arguments, the program first.
    int GetArgumentCount() const { return static_cast<int>(arguments.size()); }
    const CUnicodeString& GetArgument(int index) const;

    bool HasKey(const CUnicodeString& key) const;
    // The key's value; false when the key is missing or stands without a colon.
    bool GetKeyValue(const CUnicodeString& key, CUnicodeString& value) const;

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

    std::vector<CUnicodeString> arguments;
    std::vector<CKey> keys;
};

}  // namespace PObj
