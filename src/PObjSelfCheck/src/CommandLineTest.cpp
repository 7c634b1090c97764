// The command-line parser: quotes, response files named with "@", keys behind "/", "-" and "--",
// repeated keys and keys without a value, case-insensitive names, and the plain arguments.
#include "PObj/Archive.h"
#include "PObj/Array.h"
#include "PObj/CommandLine.h"
#include "PObj/FileSystem.h"
#include "PObj/TempFile.h"
#include "Tests.h"

using PObj::CArray;
using PObj::CUnicodeString;

namespace {

// Checks the command-line parser on a bare program name and on two long lines that differ mainly
// in how keys and values are written. parseWithResponseFile splices a temporary response file into
// the middle of a long line, and checkLine then compares the result with keyRows and the list of
// plain arguments. Both long lines must give the same key values, so one table serves them.
const char* const selfCheckSource = "../CommandLineTest";

const CUnicodeString testCommandLine1(L"Test.exe");
const CUnicodeString testCommandLine2Part1(L"Test.exe MyFirstValue \"My Second value\" My:third:Value /Key1:0 0xFF");
const CUnicodeString testCommandLine2Part2(
    L"\"E:\\russian letters were here\\and here!!!! .txt\" /Key5:0 /Key5:99 -Key1:-123 /Key1:17.5 /Key1 /Key6 /Key6");
const CUnicodeString includedFileContent(
    L"/Key2 /Key3 /Key2:Key2Value1 /Key3 Key3Value1 /Key4 \"C:\\Documents and Settings\\Some User name\\My "
    L"Documents\\settings.ini\"");
// The same keys as in the line above, now partly with "--" and "=". My:third=Value has no key
// prefix, so it stays a plain argument.
const CUnicodeString testCommandLine3Part1(L"Test MyFirstValue \"My Second value\" My:third=Value --Key1=0 0xFF");
const CUnicodeString testCommandLine3Part2(
    L"\"E:\\russian letters were here\\and here!!!! .txt\" --Key5=0 --Key5=99 -Key1:-123 --Key1=17.5 /Key1 --Key6 /Key6");

// One key with its expected values in command-line order. The two names are spelled in different
// letter case to show that the lookup ignores it; count is needed because an empty text is a real
// value here.
struct CKeyRow {
    const wchar_t* allName;
    const wchar_t* oneName;
    const wchar_t* values[4];
    int count;
};

// Key3 has two empty values although Key3Value1 follows it: a value after a space is not attached
// to the key and becomes a plain argument.
const CKeyRow keyRows[] = {
    {L"KeY1", L"Key1", {L"0", L"-123", L"17.5", L""}, 4},
    {L"Key2", L"KEy2", {L"", L"Key2Value1"}, 2},
    {L"Key3", L"Key3", {L"", L""}, 2},
    {L"Key4", L"Key4", {L""}, 1},
    {L"Key5", L"KEY5", {L"0", L"99"}, 2},
    {L"Key6", L"Key6", {L"", L""}, 2},
};

// Order and number both matter, so a lost, added or moved value fails.
bool holdsExactly(const CArray<CUnicodeString>& values, const wchar_t* const* expected, int count)
{
    if (values.Size() != count)
        return false;
    for (int i = 0; i < count; i++)
        if (!(values[i] == CUnicodeString(expected[i])))
            return false;
    return true;
}

// Used where a key has several values and GetKeyValue may give any one of them.
bool isOneOf(const CUnicodeString& value, const wchar_t* const* expected, int count)
{
    for (int i = 0; i < count; i++)
        if (value == CUnicodeString(expected[i]))
            return true;
    return false;
}

// Parses the two parts with a response file of includedFileContent between them, in the resources
// folder; the file is gone once the line is parsed.
void parseWithResponseFile(PObj::CCommandLine& line, const CUnicodeString& part1, const CUnicodeString& part2)
{
    const CUnicodeString response = PObj::TempFile::NewInDir(PObj::FileSystem::GetResourcesDir(), L"tmp", L"tmp");
    PObj::CFile::WriteText(response, includedFileContent);
    // The quotes keep a folder name with spaces inside one argument.
    line.Parse((part1 + L" @\"" + response + L"\" " + part2).Ptr());
    PObj::TempFile::Delete(response);
}

void checkLine(const PObj::CCommandLine& line, const wchar_t* program, const wchar_t* third)
{
    CUnicodeString value;
    CArray<CUnicodeString> values;
    // 6 arguments before the response file, 7 from it and 8 after it; the "@" argument itself is
    // not counted.
    SELF_CHECK(line.ArgumentCount() == 21);
    SELF_CHECK(line.GetArgument(0) == CUnicodeString(program));
    SELF_CHECK(line.HasKey(L""));
    SELF_CHECK(!line.HasKey(L"TestKey"));
    SELF_CHECK(!line.GetKeyValue(L"TestKey", value));
    SELF_CHECK(!line.GetAllKeyValues(L"TestKey", values));

    // Arguments without a key are kept under the empty key, the program name first.
    const wchar_t* const plain[] = {program,
                                    L"MyFirstValue",
                                    L"My Second value",
                                    third,
                                    L"0xFF",
                                    L"Key3Value1",
                                    L"C:\\Documents and Settings\\Some User name\\My Documents\\settings.ini",
                                    L"E:\\russian letters were here\\and here!!!! .txt"};
    SELF_CHECK(line.GetAllKeyValues(L"", values));
    SELF_CHECK(holdsExactly(values, plain, 8));
    SELF_CHECK(line.GetKeyValue(L"", value));
    SELF_CHECK(isOneOf(value, plain, 8));

    for (const CKeyRow& row : keyRows) {
        SELF_CHECK(line.GetAllKeyValues(row.allName, values));
        SELF_CHECK(holdsExactly(values, row.values, row.count));
        SELF_CHECK(line.GetKeyValue(row.oneName, value));
        SELF_CHECK(isOneOf(value, row.values, row.count));
    }
    // A key given without a value is found and yields an empty text, unlike TestKey, which is not
    // found.
    SELF_CHECK(line.GetKeyValue(L"Key6", value) && value.IsEmpty());
}

}  // namespace

void testCommandLine()
{
    SetProgressText(L"Testing CCommandLine");
    PObj::CCommandLine line;
    CUnicodeString value;
    CArray<CUnicodeString> values;

    line.Parse(testCommandLine1.Ptr());
    SELF_CHECK(line.ArgumentCount() == 1);
    SELF_CHECK(line.GetArgument(0) == CUnicodeString(L"Test.exe"));
    SELF_CHECK(line.HasKey(L""));
    SELF_CHECK(!line.HasKey(L"TestKey"));
    SELF_CHECK(!line.GetKeyValue(L"TestKey", value));
    SELF_CHECK(!line.GetAllKeyValues(L"TestKey", values));

    // The same parser object is used again: the count of 21 holds only if Parse drops the earlier
    // arguments.
    parseWithResponseFile(line, testCommandLine2Part1, testCommandLine2Part2);
    checkLine(line, L"Test.exe", L"My:third:Value");

    parseWithResponseFile(line, testCommandLine3Part1, testCommandLine3Part2);
    checkLine(line, L"Test", L"My:third=Value");
}
