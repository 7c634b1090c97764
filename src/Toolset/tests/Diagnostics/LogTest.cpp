#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <thread>

#include "DiagnosticsTesting.h"
#include "PObjTesting.h"
#include "PObj/Core.h"
#include "Toolset/Diagnostics/ApplicationDebug.h"
#include "Toolset/Diagnostics/Log.h"

using namespace DebugTools;
using namespace DiagnosticsTesting;

namespace {

using DiagnosticsTesting::CRecordingLog;

// Registers a log under a name of the process's application-debug object for the scope.
class CScopedLog {
public:
    CScopedLog(ILog* log, const wchar_t* name) : name(name) { GetAppDebug()->SetLog(log, name); }
    ~CScopedLog() { GetAppDebug()->SetLog(nullptr, name); }

private:
    PObj::CUnicodeString name;
};

std::string probePath()
{
    const PObj::CUnicodeString folder = PObj::FileSystem::GetCurrentModuleDir();
    return std::string(PObj::WideToUtf8(folder.Ptr(), folder.Length()).Ptr()) + "DiagnosticsProbe";
}

std::wstring asArgument(const std::string& argument)
{
    return PObj::QuoteCommandLineArgument(Wide(argument)).Ptr();
}

}  // namespace

class LogFileTest : public ScratchTest {};

TEST_F(LogFileTest, AProcessWritesItsLogWithHeaderScopesAndWholeRecords)
{
    ProbeProcess probe({"log", folder});
    EXPECT_EQ("registered before: no", probe.ReadLine());
    EXPECT_EQ("file: " + folder + "/DiagnosticsProbe.log", probe.ReadLine());
    EXPECT_EQ(0, probe.Finish());

    const std::wstring text = DecodeLog(ReadBytes(folder + "/DiagnosticsProbe.log"));
    const std::wstring startedAt = L"\r\nStarted at : ";
    ASSERT_EQ(0u, text.find(startedAt));
    const std::wstring time = text.substr(startedAt.size(), 20);
    EXPECT_TRUE(std::regex_match(time, std::wregex(L"\\d\\d-\\d\\d-\\d{4}, \\d\\d:\\d\\d:\\d\\d")));

    std::wstring thousand;
    for (int i = 0; i < 1000; i++)
        thousand += static_cast<wchar_t>(L'a' + i % 26);
    const std::wstring expected = startedAt + time + L". Application = ---, module = DiagnosticsProbe.\r\n" +
                                  L"\r\nCommandLine: " + asArgument(probePath()) + L" log " + asArgument(folder) + L"\r\n" +
                                  L"START : f : Probe.cpp (10).\r\n"
                                  L"\tSTART : g : Probe.cpp (20) [x=1].\r\n"
                                  L"\tFAILED : g.\r\n"
                                  L"OK : f.\r\n" +
                                  thousand + L"\r\n" + L"100% done %s %d\r\n";
    EXPECT_EQ(expected, text);
}

TEST_F(LogFileTest, ProcessesHoldingTheLogSendTheNextOneToANumberedName)
{
    std::vector<std::unique_ptr<ProbeProcess>> probes;
    for (const char* name : {"DiagnosticsProbe.log", "DiagnosticsProbe1.log", "DiagnosticsProbe2.log"}) {
        probes.push_back(std::make_unique<ProbeProcess>(std::vector<std::string>{"log", folder, "hold"}));
        probes.back()->ReadLine();
        EXPECT_EQ("file: " + folder + "/" + name, probes.back()->ReadLine());
        EXPECT_EQ("ready", probes.back()->ReadLine());
    }
    for (auto& probe : probes)
        EXPECT_EQ(0, probe->Finish());
    for (const char* name : {"DiagnosticsProbe.log", "DiagnosticsProbe1.log", "DiagnosticsProbe2.log"})
        EXPECT_NE(std::wstring::npos, DecodeLog(ReadBytes(folder + "/" + name)).find(L"OK : f.\r\n"));
}

TEST_F(LogFileTest, ReopeningAppendsWithoutASecondMark)
{
    const PObj::CUnicodeString path = Wide(folder + "/sub/app.log");
    for (const wchar_t* record : {L"one\r\n", L"two\r\n"}) {
        PObj::CPtr<CLogImpl> log(new CLogImpl(CLogImpl::OF_File, path));
        log->AddRecord(record);
    }
    const std::string bytes = ReadBytes(folder + "/sub/app.log");
    EXPECT_EQ(std::string("\xFF\xFE\x00\x00o\x00\x00\x00", 8), bytes.substr(0, 8));
    EXPECT_EQ(L"one\r\ntwo\r\n", DecodeLog(bytes));
}

TEST_F(LogFileTest, ConstructionErrors)
{
    EXPECT_TRUE(DiagnosticsTesting::RaisedAt("Src/LogImpl", 19, [&] { CLogImpl(CLogImpl::OF_Output, Wide(folder + "/a.log")); }));
    EXPECT_TRUE(DiagnosticsTesting::RaisedAt("Src/LogImpl", 20, [&] { CLogImpl(CLogImpl::OF_File, PObj::CUnicodeString()); }));

    // A refusal that is not "busy" is not retried under other names.
    std::filesystem::create_directory(folder + "/taken.log");
    bool raised = false;
    try {
        CLogImpl log(CLogImpl::OF_File, Wide(folder + "/taken.log"));
    } catch (PObj::CFileException* e) {
        raised = true;
        e->Delete();
    }
    EXPECT_TRUE(raised);
    EXPECT_FALSE(std::filesystem::exists(folder + "/taken1.log"));
}

TEST_F(LogFileTest, ThreadsWriteWholeLinesWithTheirOwnIndentation)
{
    PObj::CPtr<CLogImpl> log(new CLogImpl(CLogImpl::OF_File, Wide(folder + "/threads.log")));
    CScopedLog scoped(log, L"threads");
    CLogFormatter formatter(L"threads");
    constexpr int records = 300;
    auto work = [&](const wchar_t* name) {
        CFunctionLogger outer(formatter, name, L"Threads.cpp", 1, nullptr);
        for (int i = 0; i < records; i++) {
            CFunctionLogger inner(formatter, L"step", L"Threads.cpp", 2, name);
            formatter(L"%s record %d of a line long enough to be torn if writes interleaved\r\n", name, i);
            inner.SetOK();
        }
        outer.SetOK();
    };
    std::thread first(work, L"first");
    std::thread second(work, L"second");
    first.join();
    second.join();

    std::map<std::wstring, int> counts;
    std::vector<std::wstring> lines = SplitLines(DecodeLog(ReadBytes(folder + "/threads.log")), L"\r\n");
    ASSERT_EQ(L"", lines.back());
    lines.pop_back();
    for (const std::wstring& line : lines) {
        std::wsmatch match;
        if (std::regex_match(line, match, std::wregex(L"(first|second) record \\d+ of a line long enough to "
                                                      L"be torn if writes interleaved")))
            counts[L"record"]++;
        else
            counts[line]++;
    }
    EXPECT_EQ(2 * records, counts[L"record"]);
    EXPECT_EQ(1, counts[L"START : first : Threads.cpp (1)."]);
    EXPECT_EQ(1, counts[L"OK : second."]);
    EXPECT_EQ(records, counts[L"\tSTART : step : Threads.cpp (2) [first]."]);
    EXPECT_EQ(records, counts[L"\tSTART : step : Threads.cpp (2) [second]."]);
    EXPECT_EQ(2 * records, counts[L"\tOK : step."]);
    EXPECT_EQ(4 + 4 * records + 2 * records, static_cast<int>(lines.size()));
}

TEST(LogFormatter, WritesOnlyWhenItsLogIsRegistered)
{
    CLogFormatter unbound;
    unbound.FormatString(L"nothing %d", 1);  // no log, nothing raised
    CLogFormatter formatter(L"formatter");
    formatter.FormatString(L"dropped\r\n");
    EXPECT_FALSE(IsLogStarted(L"formatter"));

    PObj::CPtr<CRecordingLog> log(new CRecordingLog);
    {
        CScopedLog scoped(log, L"formatter");
        EXPECT_TRUE(IsLogStarted(L"formatter"));
        formatter(L"%d%% of %s and %S", 50, L"wide", "narrow");
        formatter << PObj::rational(6, 3) << PObj::rational(1, 3) << "bytes" << PObj::CUnicodeString(L"50% %s")
                  << PObj::CTime(2024, 5, 6, 7, 8, 9, 0, 0);
        CLogFormatter::FormatLogString(nullptr, L"ignored");
    }
    formatter.FormatString(L"dropped again\r\n");
    EXPECT_EQ((std::vector<std::wstring>{L"50% of wide and narrow", L"2", L"0.333 (1/3)", L"bytes", L"50% %s",
                                         L"06-05-2024, 07:08:09"}),
              log->records);
}

TEST(FunctionLogger, NestedScopesIndentAndReportTheirEnd)
{
    PObj::CPtr<CRecordingLog> log(new CRecordingLog);
    CScopedLog scoped(log, L"scopes");
    CLogFormatter formatter(L"scopes");
    try {
        CFunctionLogger outer(formatter, L"f", L"Unit.cpp", 10, nullptr);
        outer.start(L"Unit.cpp", 11, L"again");
        {
            CFunctionLogger inner(formatter, L"g", L"Unit.cpp", 20, nullptr);
            inner.SetOK();
        }
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ((std::vector<std::wstring>{L"START : f : Unit.cpp (10).\r\n", L"\tSTART : f : Unit.cpp (11) [again].\r\n",
                                         L"\t\tSTART : g : Unit.cpp (20).\r\n", L"\t\tOK : g.\r\n",
                                         L"FAILED : f.\r\n"}),
              log->records);
    EXPECT_EQ(PObj::CUnicodeString(), CFunctionLogger::tabbedString());
}
