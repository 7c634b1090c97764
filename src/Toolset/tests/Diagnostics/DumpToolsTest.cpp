/*
 * Checks how exceptions become log records, how a repeat is told from a new error, and how dump
 * files and DumpDescription.txt are written. Records with a fixed time go through the dump history
 * into the dump folder of the test program, and helpers decode the description file into lines and
 * tab-separated fields. That folder is shared by the tests and a dump's number depends on the
 * lines already there, so the fixture empties it before each test that uses it. The last test runs
 * the probe program on a folder of its own and follows a warning from the message handler to the
 * files.
 */
#include <filesystem>
#include <regex>
#include <utility>

#include "DiagnosticsTesting.h"
#include "PObjTesting.h"
#include "PObj/ComException.h"
#include "PObj/Core.h"
#include "Toolset/Diagnostics/DumpTools.h"

using namespace DebugTools;
using namespace DiagnosticsTesting;

namespace {

// A fixed time, so that the expected lines can contain it and distances between records are exact.
const PObj::CTime referenceTime(2024, 5, 6, 7, 8, 9, 0, 0);

CExceptionLogData makeRecord(int kind, const wchar_t* message = L"message", int code = 5,
                             const wchar_t* fileName = L"/src/Unit.cpp", int64_t line = 12, int type = 2,
                             int64_t after = 0)
{
    CExceptionLogData record;
    record.kind = kind;
    record.message = message;
    record.code = code;
    record.fileName = fileName;
    record.line = line;
    // Only internal errors have a type; the other kinds carry -1, as they do when a record is made
    // from an exception.
    record.internalErrorType = kind == EK_InternalError ? type : -1;
    // The offset is in the units of CTime, 10,000,000 to the second, and may be negative.
    record.time = PObj::CTime(referenceTime.GetTime() + after);
    return record;
}

std::string utf16(const std::wstring& text)
{
    std::string bytes;
    // Writes two bytes for each character, the lower first, so "A" becomes 41 00. Characters above
    // 0xFFFF would lose their upper bits, so the expected texts must not contain them.
    for (wchar_t ch : text) {
        bytes += static_cast<char>(ch & 0xFF);
        bytes += static_cast<char>((ch >> 8) & 0xFF);
    }
    return bytes;
}

std::vector<std::wstring> descriptionLines()
{
    const std::string bytes = ReadBytes(DumpFolder() + "/DumpDescription.txt");
    // A missing file reads as empty and fails here, and the result is then a single empty line.
    EXPECT_EQ("\xFF\xFE", bytes.substr(0, 2));
    std::wstring text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
    return SplitLines(text, L"\r\n");
}

std::wstring field(const std::wstring& line, int index)
{
    // The fields are 0 the dump's file name or "Passed", 1 the program, 2 the time, 3 the
    // description and 4 the message. at() throws when a line has fewer.
    return SplitLines(line, L"\t").at(static_cast<size_t>(index));
}

std::wstring dumpNamePattern(int number)
{
    // The number, this process's id and 36 hexadecimal digits and hyphens in braces. The braces
    // and the dot are escaped because the text is a regular expression.
    return L"MiniDump_" + std::to_wstring(number) + L"_" + std::to_wstring(GetCurrentProcessId()) +
           L"_\\{[0-9A-F-]{36}\\}\\.dmp";
}

// The dump folder of the test program, emptied for every test.
class DumpTest : public testing::Test {
protected:
    // Only the contents go. The folder itself stays, since the registered application-debug object
    // points to it for the whole run.
    void SetUp() override
    {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(DumpFolder(), ignored))
            std::filesystem::remove_all(entry.path(), ignored);
    }
};


TEST(ExceptionsDumpHistory, SkipsOnlyRepeatsWithinOneSecond)
{
    constexpr int64_t second = 10000000;
    // What makes a repeat depends on the kind. Checks compare the message and not the code;
    // internal errors compare file, line, code and type but not the message; file errors compare
    // the code and the folder, not the file's name; COM errors compare the code. Other exceptions
    // are not skipped even when identical. Half a second apart is a repeat and exactly one second
    // is not, while a record five seconds older than its reference still is, as its negative
    // distance is below the limit.
    struct Case {
        const char* what;
        CExceptionLogData newRecord;
        CExceptionLogData reference;
        bool skipped;
    } cases[] = {
        {"check, same message", makeRecord(EK_Check, L"a", 1, L"", 0, 0, second / 2), makeRecord(EK_Check, L"a"), true},
        {"check, other message", makeRecord(EK_Check, L"b"), makeRecord(EK_Check, L"a"), false},
        {"check, 1.5 s later", makeRecord(EK_Check, L"a", 5, L"/src/Unit.cpp", 12, 2, second * 3 / 2),
         makeRecord(EK_Check, L"a"), false},
        {"internal, same", makeRecord(EK_InternalError, L"x", 5, L"/src/Unit.cpp", 12, 2, second / 2),
         makeRecord(EK_InternalError, L"y"), true},
        {"internal, last unit of the second", makeRecord(EK_InternalError, L"m", 5, L"/src/Unit.cpp", 12, 2, second - 1),
         makeRecord(EK_InternalError), true},
        {"internal, one second", makeRecord(EK_InternalError, L"m", 5, L"/src/Unit.cpp", 12, 2, second),
         makeRecord(EK_InternalError), false},
        {"internal, made earlier", makeRecord(EK_InternalError, L"m", 5, L"/src/Unit.cpp", 12, 2, -5 * second),
         makeRecord(EK_InternalError), true},
        {"internal, other line", makeRecord(EK_InternalError, L"m", 5, L"/src/Unit.cpp", 13), makeRecord(EK_InternalError), false},
        {"internal, other code", makeRecord(EK_InternalError, L"m", 6), makeRecord(EK_InternalError), false},
        {"internal, other type", makeRecord(EK_InternalError, L"m", 5, L"/src/Unit.cpp", 12, 0),
         makeRecord(EK_InternalError), false},
        {"internal, other file", makeRecord(EK_InternalError, L"m", 5, L"/src/Other.cpp"), makeRecord(EK_InternalError), false},
        {"file, same folder", makeRecord(EK_File, L"m", 32, L"/data/one.txt"), makeRecord(EK_File, L"m", 32, L"/data/two.txt"), true},
        {"file, other folder", makeRecord(EK_File, L"m", 32, L"/data/one.txt"), makeRecord(EK_File, L"m", 32, L"/other/one.txt"), false},
        {"file, other code", makeRecord(EK_File, L"m", 5, L"/data/one.txt"), makeRecord(EK_File, L"m", 32, L"/data/one.txt"), false},
        {"file, 1.5 s later", makeRecord(EK_File, L"m", 32, L"/data/one.txt", 12, 2, second * 3 / 2),
         makeRecord(EK_File, L"m", 32, L"/data/one.txt"), false},
        {"COM, same code", makeRecord(EK_COM, L"a", 7), makeRecord(EK_COM, L"b", 7), true},
        {"COM, other code", makeRecord(EK_COM, L"a", 7), makeRecord(EK_COM, L"a", 8), false},
        {"other, identical", makeRecord(EK_Other), makeRecord(EK_Other), false},
        {"other kinds", makeRecord(EK_Check), makeRecord(EK_COM), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.skipped, CExceptionsDumpHistory::canSkip(c.newRecord, c.reference)) << c.what;

    // The kinds -1 and 5 are refused at two different source lines, so each is paired with the
    // line expected for it.
    for (const auto& [kind, line] : {std::pair<int, int>{-1, 76}, {5, 78}}) {
        const int recorded = kind;  // a lambda of clang 14 cannot capture a structured binding
        EXPECT_TRUE(DiagnosticsTesting::RaisedAt("Src/ExceptionsDumpHistory", line,
            [&] { CExceptionsDumpHistory::canSkip(makeRecord(recorded), makeRecord(recorded)); }))
            << kind;
    }
}

TEST(ExceptionLogData, RecordsEachKindOfException)
{
    struct Case {
        // Made on the heap and released with Delete() at the end of its turn in the loop, after
        // the last use.
        PObj::CException* exception;
        int kind;
        const char* className;
        int code;
        const wchar_t* fileName;
        int internalErrorType;
        // An internal error shows its type as a word: 3 gives "presumeLastError" here, and the
        // tests below expect "presume" for 2 and "assert" for 0. File and COM codes are shown as
        // eight hexadecimal digits, so 32 becomes 0x00000020.
        const wchar_t* description;
    } cases[] = {
        {new PObj::CCheckException(PObj::ERR_SYSTEM, L"9", L"", L""), EK_Check, "PObj::CCheckException", 0, L"", -1,
         L"CCheckException"},
        {new PObj::CInternalError(3, "/src/Unit.cpp", 12, 5), EK_InternalError, "PObj::CInternalError", 5,
         L"/src/Unit.cpp", 3, L"CInternalError(presumeLastError, 5)"},
        {new PObj::CFileException(32, L"/data/one.txt"), EK_File, "PObj::CFileException", 32, L"/data/one.txt", -1,
         L"CFileException, /data/one.txt, 0x00000020"},
        {new PObj::CCOMException(static_cast<HRESULT>(E_FAIL)), EK_COM, "PObj::CCOMException",
         static_cast<int>(E_FAIL), L"", -1, L"CCOMException, 0x80004005"},
        {new PObj::CUserException, EK_Other, "PObj::CUserException", 0, L"", -1, L"Exception, PObj::CUserException"},
    };
    for (const Case& c : cases) {
        const CExceptionLogData record(c.exception);
        EXPECT_EQ(c.kind, CExceptionLogData::GetType(c.exception));
        EXPECT_EQ(c.kind, record.kind);
        EXPECT_EQ(c.exception->MessageText(), record.message);
        EXPECT_STREQ(c.className, record.className.Ptr());
        EXPECT_EQ(c.code, record.code);
        EXPECT_EQ(PObj::CUnicodeString(c.fileName), record.fileName);
        EXPECT_EQ(c.internalErrorType, record.internalErrorType);
        EXPECT_EQ(PObj::CUnicodeString(c.description), record.GetDescription());
        c.exception->Delete();
    }
    // Asking for the kind of a null exception gives -1, whereas making a record from it is an
    // internal error. The cast on the next line selects the constructor that takes an exception.
    EXPECT_EQ(-1, CExceptionLogData::GetType(nullptr));
    EXPECT_TRUE(DiagnosticsTesting::RaisedAt("Src/DumpTools", 238, [] { CExceptionLogData record(static_cast<PObj::CException*>(nullptr)); }));
    EXPECT_TRUE(DiagnosticsTesting::RaisedAt("Src/DebugMessageHandler", 17, [] { CDebugMessageHandler handler(nullptr); }));
    // A record made from plain text has no class name, so nothing follows the comma.
    EXPECT_EQ(PObj::CUnicodeString(L"Exception, "), CExceptionLogData(PObj::CUnicodeString(L"text")).GetDescription());
}

TEST_F(DumpTest, DescriptionFileGoldenBytes)
{
    PObj::CArray<CExceptionLogData> records;
    // Line breaks and tabs in a message would split the line or its fields, so each such character
    // becomes a space: CR LF turns into two.
    records.Add(makeRecord(EK_InternalError, L"line one\r\nline\ttwo", 5, L"/src/Unit.cpp", 12, 2));
    records.Add(makeRecord(EK_File, L"cannot\topen", 32, L"/data/one.txt"));
    // No dump belongs to these records, so their first field is "Passed". CR LF stands between the
    // lines and not after the last.
    WriteHandlerDumpInfo(Wide(DumpFolder()), records);
    EXPECT_EQ(std::string("\xFF\xFE", 2) +
                  utf16(L"Passed\tDiagnosticsTests\t2024-05-06 07:08:09\tCInternalError(presume, 5)\tline one  line two"
                        L"\r\n"
                        L"Passed\tDiagnosticsTests\t2024-05-06 07:08:09\tCFileException, /data/one.txt, 0x00000020\t"
                        L"cannot open"),
              ReadBytes(DumpFolder() + "/DumpDescription.txt"));
}

TEST_F(DumpTest, RepeatsAreRecordedAndWrittenBeforeTheNextDump)
{
    CExceptionsDumpHistory history;
    const CExceptionLogData a = makeRecord(EK_InternalError, L"A");
    // Made 0.2 seconds after the first and different only in its message, which does not count for
    // internal errors, so it is a repeat.
    const CExceptionLogData b = makeRecord(EK_InternalError, L"B", 5, L"/src/Unit.cpp", 12, 2, 2000000);
    const CExceptionLogData c = makeRecord(EK_Check, L"C", 0, L"", 0, 0, 3000000);

    const PObj::CUnicodeString first = history.OnRecord(a, false);
    // An empty path means that no dump was written; the record waits in the history.
    EXPECT_EQ(PObj::CUnicodeString(), history.OnRecord(b, false));
    const PObj::CUnicodeString third = history.OnRecord(c, false);
    // The third record is of another kind and starts a new history, in which it is the only record
    // and the reference for what follows.
    ASSERT_EQ(1, history.GetRecordCount());
    EXPECT_EQ(PObj::CUnicodeString(L"C"), history.GetRecord(0).message);

    const std::vector<std::wstring> lines = descriptionLines();
    // The lines are the first dump, then the first two records as "Passed", then the new dump. The
    // reference thus appears twice, once with its dump and once when the history is written out.
    ASSERT_EQ(4u, lines.size());
    EXPECT_TRUE(std::regex_match(field(lines[0], 0), std::wregex(dumpNamePattern(0))));
    EXPECT_EQ(L"Passed", field(lines[1], 0));
    EXPECT_EQ(L"A", field(lines[1], 4));
    EXPECT_EQ(L"Passed", field(lines[2], 0));
    EXPECT_EQ(L"B", field(lines[2], 4));
    // Numbered 3 because three lines stood before it, although it is only the second dump.
    EXPECT_TRUE(std::regex_match(field(lines[3], 0), std::wregex(dumpNamePattern(3))));
    EXPECT_EQ(L"C", field(lines[3], 4));
    // The returned path is the dump folder and the name in the first field, which ties each line
    // to its file.
    EXPECT_EQ(Wide(DumpFolder() + "/") + field(lines[0], 0).c_str(), first);
    EXPECT_EQ(Wide(DumpFolder() + "/") + field(lines[3], 0).c_str(), third);
    EXPECT_EQ(2u, FilesIn(DumpFolder(), ".dmp").size());
}

TEST_F(DumpTest, ForceDumpsEveryException)
{
    CExceptionsDumpHistory history;
    const CExceptionLogData a = makeRecord(EK_InternalError);
    EXPECT_FALSE(history.OnRecord(a, true).IsEmpty());
    // The same record with no time between would be a repeat, but the second argument forces a
    // dump.
    EXPECT_FALSE(history.OnRecord(a, true).IsEmpty());
    EXPECT_EQ(3u, descriptionLines().size());  // a dump, the reference as "Passed", a dump
    EXPECT_EQ(2u, FilesIn(DumpFolder(), ".dmp").size());
}

TEST_F(DumpTest, NumbersTheDumpAfterTheLinesAlreadyThereAndWritesTheStack)
{
    PObj::CArray<CExceptionLogData> earlier;
    // Seven lines come from elsewhere and not from a history, so the number 7 expected below can
    // only come from the file itself.
    for (int i = 0; i < 7; i++)
        earlier.Add(makeRecord(EK_Check));
    WriteHandlerDumpInfo(Wide(DumpFolder()), earlier);

    const PObj::CUnicodeString path = CExceptionsDumpHistory::WriteDump(L"plain\tmessage");
    const std::vector<std::wstring> lines = descriptionLines();
    ASSERT_EQ(8u, lines.size());
    EXPECT_TRUE(std::regex_match(field(lines[7], 0), std::wregex(dumpNamePattern(7))));
    EXPECT_EQ(L"Exception, ", field(lines[7], 3));
    // The tab of the text given to WriteDump has become a space here as well.
    EXPECT_EQ(L"plain message", field(lines[7], 4));

    // The dump is readable text with the stack, so it can be searched for the program's name.
    const std::string stack = ReadBytes(PObj::WideToUtf8(path.Ptr(), path.Length()).Ptr());
    ASSERT_FALSE(stack.empty());
    EXPECT_EQ('\n', stack.back());
    EXPECT_NE(std::string::npos, stack.find("DiagnosticsTests"));  // the frames of this program
    // Only the owner may read and write the dump, and the comparison is exact, so one more
    // permission bit fails.
    EXPECT_EQ(std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
              std::filesystem::status(PObj::WideToUtf8(path.Ptr(), path.Length()).Ptr()).permissions());

    // The value 2 is forced in by a cast, and the writer answers it with an internal error.
    EXPECT_TRUE(DiagnosticsTesting::RaisedAt("Src/DumpTools", 100,
        [&] { MiniDumpFileWrite(Wide(DumpFolder() + "/bad.dmp"), static_cast<TMiniDumpType>(2)); }));
}

TEST_F(DumpTest, CheckAndUserExceptionsAreNotDumped)
{
    // The casts give both pointers one type, without which the list could not be deduced.
    for (PObj::CException* exception :
         {static_cast<PObj::CException*>(new PObj::CCheckException(PObj::ERR_SYSTEM, L"1", L"", L"")),
          static_cast<PObj::CException*>(new PObj::CUserException)}) {
        EXPECT_EQ(PObj::CUnicodeString(), CDebugMessageHandler::StoreDump(exception));
        exception->Delete();
    }
    // The fixture emptied the folder, so a description file found here would come from these two
    // calls.
    EXPECT_FALSE(std::filesystem::exists(DumpFolder() + "/DumpDescription.txt"));
}

// Uses a new folder for each test, as the probe registers an application-debug object for the
// folder it is given.
class ProbeDumpTest : public ScratchTest {};

TEST_F(ProbeDumpTest, AProcessDumpsTheFirstWarningAndOnlyRecordsItsRepeat)
{
    ProbeProcess probe({"dump", folder});
    // Finish() waits for the process to end, so the files are complete when they are read below.
    EXPECT_EQ(0, probe.Finish());

    // The repeat was only recorded and is dropped at exit; the check error is no dump.
    const std::vector<std::string> dumps = FilesIn(folder, ".dmp");
    ASSERT_EQ(1u, dumps.size());
    // The folder was empty, so the number is 0. The id is that of the child, which the test does
    // not know, so any digits match.
    EXPECT_TRUE(std::regex_match(dumps[0], std::regex("MiniDump_0_[0-9]+_\\{[0-9A-F-]{36}\\}\\.dmp")));
    const std::string stack = ReadBytes(folder + "/" + dumps[0]);
    EXPECT_NE(std::string::npos, stack.find("DiagnosticsProbe"));

    const std::string bytes = ReadBytes(folder + "/DumpDescription.txt");
    const std::wstring expectedEnd = L"\tDiagnosticsProbe\t";
    std::wstring text;
    // Decoded here because descriptionLines() reads the test program's own dump folder.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
    const std::vector<std::wstring> lines = SplitLines(text, L"\r\n");
    ASSERT_EQ(1u, lines.size());
    // The name has only ASCII characters, so copying it character by character gives the wide
    // text.
    EXPECT_EQ(std::wstring(dumps[0].begin(), dumps[0].end()), field(lines[0], 0));
    EXPECT_EQ(L"DiagnosticsProbe", field(lines[0], 1));
    EXPECT_EQ(L"CInternalError(assert, 7)", field(lines[0], 3));
}

}  // namespace
