// Text logs of the process: the log file writer, the printf-style writer into a log chosen by name,
// and the function-scope logger that brackets a piece of work with a START line and an OK or
// FAILED line. Logs are registered by name in the application-debug object; the empty name is the
// main log.
//
// Any thread may write: a log writes each record whole under its own lock, the table of logs is
// locked, and the indentation of the function-scope loggers is kept per thread.
#pragma once

#include <cstdarg>

#include "PObj/Archive.h"
#include "PObj/CriticalSection.h"
#include "PObj/Rational.h"
#include "PObj/Time.h"
#include "Toolset/Diagnostics/LogInterface.h"

namespace DebugTools {

// A log that writes to a file, the trace output and the standard output.
class CLogImpl : public ILog {
public:
    enum TOutputFlags : uint32_t {
        OF_File = 1,       // the log file (UTF-32 little-endian after FF FE 00 00)
        OF_Trace = 2,      // the trace output (standard error here)
        OF_Output = 4,     // the standard output
        OF_Flush = 8,      // flush the file after every record
    };

    // With OF_File: the default file, the executable's name with ".log" in the dump folder.
    explicit CLogImpl(uint32_t flags);
    // The flags must include OF_File.
    CLogImpl(uint32_t flags, const PObj::CUnicodeString& fileName);
    ~CLogImpl() override;

    void AddRecord(const PObj::CUnicodeString& text) override;

    // The path of the open log file; empty when no file is open.
    PObj::CUnicodeString GetFileName() const;

    static PObj::CUnicodeString GetDefaultLogName();

private:
    void OpenFile(const PObj::CUnicodeString& fileName);
    void write(const PObj::CUnicodeString& text);
    void writeFile(const PObj::CUnicodeString& text);
    void writeTrace(const PObj::CUnicodeString& text);
    void writeOutput(const PObj::CUnicodeString& text);

    uint32_t flags;
    PObj::CCriticalSection lock;
    PObj::CFile file;
};

// Writes formatted records into the log registered under its name, looked up at every write.
class CLogFormatter {
public:
    CLogFormatter();
    explicit CLogFormatter(const PObj::CUnicodeString& logName);

    void SetLog(const PObj::CUnicodeString& logName);
    // The log now registered under the name, or null.
    PObj::CPtr<ILog> GetLog() const;

    // printf-style ("%s" a wide string, "%S" a byte string); one record.
    void FormatString(const wchar_t* format, ...);
    void operator()(const wchar_t* format, ...);
    static void FormatLogString(ILog* log, const wchar_t* format, ...);

    // Local time as "%d-%m-%Y, %H:%M:%S".
    CLogFormatter& operator<<(const PObj::CTime& time);
    // n / d when d divides n, else "%.3f (n/d)".
    CLogFormatter& operator<<(const PObj::rational& value);
    CLogFormatter& operator<<(const char* text);
    CLogFormatter& operator<<(const PObj::CUnicodeString& text);
    CLogFormatter& operator<<(const wchar_t* text);

    // The start record and the command-line record.
    static void WriteDefaultHeader(ILog* log);
    void WriteDefaultHeader();

private:
    static void writeLogString(ILog* log, const wchar_t* format, va_list args);

    bool bound;
    PObj::CUnicodeString logName;
};

// The main formatter of the process (bound to the main log).
CLogFormatter& GetLog();
bool IsLogStarted(const PObj::CUnicodeString& logName);
// The per-user application-data folder (no log of the suite uses it; the default log goes to the
// dump folder).
PObj::CUnicodeString GetDefaultLogDir();

// Writes a START line now and an OK or FAILED line when it ends; nested loggers of one thread
// indent their lines by one tab each.
class CFunctionLogger {
public:
    CFunctionLogger(const wchar_t* function, const wchar_t* sourceFile, long line, const wchar_t* parameters);
    CFunctionLogger(CLogFormatter& formatter, const wchar_t* function, const wchar_t* sourceFile, long line,
                    const wchar_t* parameters);
    ~CFunctionLogger();
    CFunctionLogger(const CFunctionLogger&) = delete;
    CFunctionLogger& operator=(const CFunctionLogger&) = delete;

    // Another START line for this function, one level deeper.
    void start(const wchar_t* sourceFile, long line, const wchar_t* parameters);
    void SetOK() { ok = true; }

    // The indentation of the calling thread: one tab per live logger.
    static PObj::CUnicodeString& tabbedString();

private:
    PObj::CUnicodeString function;
    bool ok;
    int depth;  // the levels this logger opened
    CLogFormatter* formatter;
};

}  // namespace DebugTools
