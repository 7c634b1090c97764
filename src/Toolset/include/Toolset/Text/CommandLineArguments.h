// Command lines split into words and read as switches ("-name:value", "/name") and plain words,
// with response files named by a leading "@".
#pragma once

#include "PObj/Array.h"
#include "PObj/Object.h"
#include "PObj/Strings.h"

// Raised when a response file names itself, directly or through other response files, or when
// response files are nested deeper than CCommandLineArguments::MaxResponseFileDepth.
extern const PObj::CError ERR_RESPONSE_FILE_RECURSION;  // "Response file %0 names itself ..."

class CCommandLineArgument {
public:
    CCommandLineArgument() {}
    // A word of two or more characters that begins with "-" or "/" is a switch: its name runs up to
    // the first ":" from the third character on, its value follows that ":". A plain word has an
    // empty name and the whole word as its value.
    explicit CCommandLineArgument(const PObj::CUnicodeString& word);

    const PObj::CUnicodeString& Text() const { return text; }
    const PObj::CUnicodeString& Name() const { return name; }
    const PObj::CUnicodeString& Value() const { return value; }

    // Whether the text, name or value matches the keyword by StringIs.
    bool TextIs(const wchar_t* fullName, const wchar_t* shortestForm = L"") const;
    bool NameIs(const wchar_t* fullName, const wchar_t* shortestForm = L"") const;
    bool ValueIs(const wchar_t* fullName, const wchar_t* shortestForm = L"") const;

    // Without regard to case: with an empty shortest form the string must equal the full name;
    // otherwise it must be a prefix of the full name at least as long as the shortest form, which
    // itself must begin the full name.
    static bool StringIs(const wchar_t* actual, const wchar_t* fullName, const wchar_t* shortestForm);

private:
    PObj::CUnicodeString text;
    PObj::CUnicodeString name;
    PObj::CUnicodeString value;
};

class CCommandLineArguments {
public:
    enum TParseFlags : unsigned {
        PF_ResponseFiles = 1,  // "@name" reads the arguments of the file; "@@x" is the word "@x"
    };
    // Response files may name further ones up to this depth.
    enum { MaxResponseFileDepth = 32 };

    CCommandLineArguments() {}
    CCommandLineArguments(const wchar_t* commandLine, unsigned flags);
    CCommandLineArguments(const CCommandLineArguments&) = delete;
    CCommandLineArguments& operator=(const CCommandLineArguments&) = delete;

    // Appends the arguments of the command line. A response file that cannot be read fails as
    // TextTools::ReadTextFile fails; one that names itself raises ERR_RESPONSE_FILE_RECURSION.
    void ParseCommandLine(const wchar_t* commandLine, unsigned flags);

    int Count() const { return items.Size(); }
    const CCommandLineArgument& Item(int index) const;
    void Add(const CCommandLineArgument& argument) { items.Add(argument); }
    void InsertAt(const CCommandLineArgument& argument, int index);
    // Answers the new count.
    int Delete(int index);
    void DeleteAll() { items.DeleteAll(); }
    void CopyTo(CCommandLineArguments& other) const;

    // The words of a command line: whitespace separates, double quotes group ("" inside quotes is
    // one quote), backslashes are ordinary characters.
    static void tokenizeCommandLine(const wchar_t* commandLine, PObj::CArray<PObj::CUnicodeString>& words);

private:
    void parse(const wchar_t* commandLine, unsigned flags, PObj::CArray<PObj::CUnicodeString>& openFiles);

    PObj::CArray<CCommandLineArgument> items;
};

POBJ_DECLARE_BITWISE_RELOCATABLE(CCommandLineArgument);
