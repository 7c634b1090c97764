// Command-line words, switches and response files.
#include "Toolset/Text/CommandLineArguments.h"

#include <climits>
#include <cstdlib>
#include <cwctype>

#include "PObj/Core.h"
#include "Toolset/Text/TextTools.h"

using PObj::CUnicodeString;

namespace {

const PObj::CError& Registered(const PObj::CError& error, const wchar_t* text)
{
    PObj::RegisterMessageText(error.Id().Ptr(), text);
    return error;
}

// The file's canonical path, so that one file reached by two names is still one file; the name
// itself when it cannot be resolved (reading it then fails).
CUnicodeString CanonicalName(const CUnicodeString& fileName)
{
    PObj::CString utf8 = fileName.CreateString(PObj::CP_UTF8);
    char* resolved = realpath(utf8.Ptr(), nullptr);
    if (!resolved)
        return fileName;
    CUnicodeString canonical(resolved);
    free(resolved);
    return canonical;
}

}  // namespace

const PObj::CError ERR_RESPONSE_FILE_RECURSION =
    Registered(PObj::CError(L"ERR_RESPONSE_FILE_RECURSION"),
               L"The response file %0 names itself, directly or through other response files.");

// --- one argument -----------------------------------------------------------------------------

CCommandLineArgument::CCommandLineArgument(const CUnicodeString& word) : text(word)
{
    if (word.Length() >= 2 && (word[0] == L'-' || word[0] == L'/')) {
        int colon = word.Find(L':', 2);
        if (colon < 0) {
            name = word.Mid(1);
        } else {
            name = word.Mid(1, colon - 1);
            value = word.Mid(colon + 1);
        }
    } else {
        value = word;
    }
}

bool CCommandLineArgument::TextIs(const wchar_t* fullName, const wchar_t* shortestForm) const
{
    return StringIs(text, fullName, shortestForm);
}

bool CCommandLineArgument::NameIs(const wchar_t* fullName, const wchar_t* shortestForm) const
{
    return StringIs(name, fullName, shortestForm);
}

bool CCommandLineArgument::ValueIs(const wchar_t* fullName, const wchar_t* shortestForm) const
{
    return StringIs(value, fullName, shortestForm);
}

bool CCommandLineArgument::StringIs(const wchar_t* actual, const wchar_t* fullName, const wchar_t* shortestForm)
{
    if (!actual || !fullName || !shortestForm || *fullName == 0) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    int fullLength = static_cast<int>(wcslen(fullName));
    int shortLength = static_cast<int>(wcslen(shortestForm));
    if (shortLength == 0)
        return PObj::WcCompareNoCase(actual, fullName, INT_MAX) == 0;
    if (shortLength > fullLength || PObj::WcCompareNoCase(shortestForm, fullName, shortLength) != 0) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    int actualLength = static_cast<int>(wcslen(actual));
    return actualLength >= shortLength && actualLength <= fullLength &&
           PObj::WcCompareNoCase(actual, fullName, actualLength) == 0;
}

// --- the set of arguments -------------------------------------------------------------------

CCommandLineArguments::CCommandLineArguments(const wchar_t* commandLine, unsigned flags)
{
    ParseCommandLine(commandLine, flags);
}

const CCommandLineArgument& CCommandLineArguments::Item(int index) const
{
    if (index < 0 || index >= items.Size()) {
        POBJ_INTERNAL_ERROR();
        static const CCommandLineArgument none;
        return none;
    }
    return items[index];
}

void CCommandLineArguments::InsertAt(const CCommandLineArgument& argument, int index)
{
    if (index < 0 || index > items.Size()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    items.InsertAt(argument, index);
}

int CCommandLineArguments::Delete(int index)
{
    if (index < 0 || index >= items.Size()) {
        POBJ_INTERNAL_ERROR();
        return items.Size();
    }
    items.DeleteAt(index, 1);
    return items.Size();
}

void CCommandLineArguments::CopyTo(CCommandLineArguments& other) const
{
    if (&other == this)
        return;
    other.items.DeleteAll();
    other.items.Add(items);
}

void CCommandLineArguments::tokenizeCommandLine(const wchar_t* commandLine, PObj::CArray<CUnicodeString>& words)
{
    const wchar_t* p = commandLine;
    for (;;) {
        while (*p != 0 && iswspace(static_cast<wint_t>(*p)))
            p++;
        if (*p == 0)
            return;
        CUnicodeString word;
        bool quoting = false;
        for (; *p != 0; p++) {
            if (*p == L'"') {
                if (!quoting) {
                    quoting = true;
                } else if (p[1] == L'"') {
                    word += L'"';
                    p++;
                } else {
                    quoting = false;
                }
            } else if (!quoting && iswspace(static_cast<wint_t>(*p))) {
                break;
            } else {
                word += *p;
            }
        }
        words.Add(word);
    }
}

void CCommandLineArguments::ParseCommandLine(const wchar_t* commandLine, unsigned flags)
{
    PObj::CArray<CUnicodeString> openFiles;
    parse(commandLine, flags, openFiles);
}

void CCommandLineArguments::parse(const wchar_t* commandLine, unsigned flags, PObj::CArray<CUnicodeString>& openFiles)
{
    if (!commandLine) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    PObj::CArray<CUnicodeString> words;
    tokenizeCommandLine(commandLine, words);
    for (int i = 0; i < words.Size(); i++) {
        const CUnicodeString& word = words[i];
        if (!(flags & PF_ResponseFiles) || word.Length() < 2 || word[0] != L'@') {
            items.Add(CCommandLineArgument(word));
        } else if (word[1] == L'@') {
            items.Add(CCommandLineArgument(word.Mid(1)));
        } else {
            // A response file: its words take its place, and it may name further ones, but never
            // one that is being read already.
            CUnicodeString fileName = word.Mid(1);
            CUnicodeString canonical = CanonicalName(fileName);
            bool open = false;
            for (int k = 0; k < openFiles.Size() && !open; k++)
                open = PObj::FileSystem::IsEqualName(openFiles[k], canonical);
            if (open || openFiles.Size() >= MaxResponseFileDepth)
                PObj::GenerateCheck(ERR_RESPONSE_FILE_RECURSION, fileName);
            CUnicodeString content = TextTools::ReadTextFile(fileName, 0);
            openFiles.Add(canonical);
            parse(content, flags, openFiles);
            openFiles.DeleteAt(openFiles.Size() - 1, 1);
        }
    }
}
