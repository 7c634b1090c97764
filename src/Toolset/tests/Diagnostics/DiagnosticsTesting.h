// Shared pieces of the diagnostics tests: the process's scratch folders, file decoding and the
// probe process.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PObj/Core.h"
#include "PObj/Strings.h"
#include "PObjTesting.h"
#include "Toolset/Diagnostics/LogInterface.h"

namespace DiagnosticsTesting {

// A log that keeps its records.
class CRecordingLog : public DebugTools::ILog {
public:
    void AddRecord(const PObj::CUnicodeString& text) override { records.push_back(text.Ptr()); }
    std::vector<std::wstring> records;
};

// The scratch root of the test program ($XDG_DATA_HOME and $XDG_CONFIG_HOME point into it) and
// the dump folder of the application-debug object the program registers at start.
std::string Root();
std::string DumpFolder();
PObj::CUnicodeString Wide(const std::string& text);

// A fresh folder below the root, removed at the end of the test.
class ScratchTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string folder;
};

// Whether the statement raises the object library's internal error with the unit's source name and
// line (the first one it raises).
template <class F>
testing::AssertionResult RaisedAt(const std::string& source, int line, F&& statement)
{
    PObjTesting::InternalErrorRecorder recorder;
    try {
        statement();
    } catch (PObj::CInternalError* e) {
        e->Delete();
    }
    if (recorder.Count() == 0)
        return testing::AssertionFailure() << "no internal error";
    const auto& first = recorder.Entries().front();
    if (first.sourcePath == source && first.line == line)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "raised at " << first.sourcePath << " line " << first.line;
}

std::string ReadBytes(const std::string& path);
// The text of a log file after its mark FF FE 00 00 (a failure when the mark is missing).
std::wstring DecodeLog(const std::string& bytes);
std::vector<std::wstring> SplitLines(const std::wstring& text, const std::wstring& separator);
std::vector<std::string> FilesIn(const std::string& folder, const std::string& suffix);

// The probe program as a child process with its standard input and output on pipes.
class ProbeProcess {
public:
    explicit ProbeProcess(const std::vector<std::string>& args);
    ~ProbeProcess();
    // The next line of its output without the line break; empty at the end.
    std::string ReadLine();
    // Closes its input and waits for its end; its exit code.
    int Finish();

private:
    int pid = -1;
    int input = -1;
    FILE* output = nullptr;
};

}  // namespace DiagnosticsTesting
