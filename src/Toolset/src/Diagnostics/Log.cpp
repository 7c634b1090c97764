#include "Toolset/Diagnostics/Log.h"

#include <cstdio>
#include <vector>

#include "DiagnosticsTools.h"
#include "PObj/FileSystem.h"
#include "PObj/PortSync.h"
#include "Toolset/Diagnostics/ApplicationDebug.h"
#include "Toolset/Files/BusyFileAccess.h"

namespace DebugTools {

namespace {

void writeUtf8(FILE* stream, const PObj::CUnicodeString& text)
{
    PObj::CString bytes = PObj::WideToUtf8(text.Ptr(), text.Length());
    fwrite(bytes.Ptr(), 1, static_cast<size_t>(bytes.Length()), stream);
    fflush(stream);
}

// The mark at the start of a log file: U+FEFF as one UTF-32 little-endian unit.
const unsigned char logFileMark[4] = {0xFF, 0xFE, 0x00, 0x00};

}  // namespace

// --- CLogImpl ---------------------------------------------------------------------------------

CLogImpl::CLogImpl(uint32_t flags) : flags(flags)
{
    if (flags & OF_File) {
        const PObj::CUnicodeString name = GetDefaultLogName();
        if (name.IsEmpty())
            return;
        Internal::MakePrivateDirs(PObj::FileSystem::GetPath(name));
        OpenFile(name);
    }
}

CLogImpl::CLogImpl(uint32_t flags, const PObj::CUnicodeString& fileName) : flags(flags)
{
    if (!(flags & OF_File)) {
        PObj::GenerateInternalError(0, "Src/LogImpl", 19, 0);
        return;
    }
    if (fileName.IsEmpty()) {
        PObj::GenerateInternalError(0, "Src/LogImpl", 20, 0);
        return;
    }
    OpenFile(fileName);
}

CLogImpl::~CLogImpl()
{
    if (!file.IsOpen())
        return;
    try {
        file.Flush();
        file.Close();
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
}

PObj::CUnicodeString CLogImpl::GetDefaultLogName()
{
    IApplicationDebug* applicationDebug = GetAppDebug();
    if (!applicationDebug) {
        PObj::GenerateInternalError(0, "Src/LogImpl", 61, 0);
        return PObj::CUnicodeString();
    }
    PObj::CUnicodeString name = Internal::GetEXEFileName();
    const int point = name.ReverseFind(L'.');
    if (point > 0)
        name = name.Left(point);
    return PObj::FileSystem::Merge(applicationDebug->GetDumpPath(), name + L".log");
}

PObj::CUnicodeString CLogImpl::GetFileName() const
{
    return file.IsOpen() ? file.UnicodeName() : PObj::CUnicodeString();
}

void CLogImpl::OpenFile(const PObj::CUnicodeString& fileName)
{
    const PObj::CUnicodeString folder = PObj::FileSystem::GetPath(fileName);
    PObj::CUnicodeString name = PObj::FileSystem::GetNameExt(fileName);
    PObj::CUnicodeString extension;
    const int point = name.ReverseFind(L'.');
    if (point > 0) {
        extension = name.Mid(point);
        name = name.Left(point);
    }
    Internal::MakePrivateDirs(folder);
    for (int i = 0; i <= 254; i++) {
        const PObj::CUnicodeString candidate =
            i == 0 ? fileName : folder + name + PObj::CUnicodeString::Formatted(L"%d", i) + extension;
        File::CBusyFileAccess access(0, nullptr, 0, 0);
        if (access.TryOpen(file, candidate, PObj::CFile::modeReadWrite | PObj::CFile::modeCreate |
                                                PObj::CFile::modeNoTruncate,
                           PObj::CFile::shareDenyWrite)) {
            if (file.GetLength() == 0) {
                Internal::MakeFilePrivate(candidate);
                file.Write(logFileMark, sizeof logFileMark);
            }
            file.Seek(0, PObj::CFile::end);
            return;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION)
            PObj::ThrowFileException(static_cast<int>(error), candidate);
    }
    // Every name is held by another process: the records go to the other outputs only.
}

void CLogImpl::AddRecord(const PObj::CUnicodeString& text)
{
    PObj::CCriticalSectionLock guard(lock);
    try {
        write(text);
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
}

void CLogImpl::write(const PObj::CUnicodeString& text)
{
    if ((flags & OF_File) && file.IsOpen())
        writeFile(text);
    if (flags & OF_Trace)
        writeTrace(text);
    if (flags & OF_Output)
        writeOutput(text);
}

void CLogImpl::writeFile(const PObj::CUnicodeString& text)
{
    std::vector<unsigned char> bytes(static_cast<size_t>(text.Length()) * 4);
    for (int i = 0; i < text.Length(); i++) {
        const uint32_t unit = static_cast<uint32_t>(text[i]);
        for (int b = 0; b < 4; b++)
            bytes[static_cast<size_t>(i) * 4 + static_cast<size_t>(b)] = static_cast<unsigned char>(unit >> (8 * b));
    }
    // Always at the end, also when another opener (a reader) moved nothing.
    file.Seek(0, PObj::CFile::end);
    file.Write(bytes.data(), static_cast<int>(bytes.size()));
    if (flags & OF_Flush)
        file.Flush();
}

void CLogImpl::writeTrace(const PObj::CUnicodeString& text)
{
    // The debugger's trace channel of the original platform is standard error here.
    writeUtf8(stderr, text);
}

void CLogImpl::writeOutput(const PObj::CUnicodeString& text)
{
    writeUtf8(stdout, text);
}

// --- CLogFormatter ----------------------------------------------------------------------------

CLogFormatter::CLogFormatter() : bound(false) {}

CLogFormatter::CLogFormatter(const PObj::CUnicodeString& logName) : bound(false)
{
    SetLog(logName);
}

void CLogFormatter::SetLog(const PObj::CUnicodeString& name)
{
    logName = name;
    bound = true;
}

PObj::CPtr<ILog> CLogFormatter::GetLog() const
{
    if (!bound)
        return PObj::CPtr<ILog>();
    IApplicationDebug* applicationDebug = GetAppDebug();
    if (!applicationDebug)
        return PObj::CPtr<ILog>();
    return PObj::CPtr<ILog>(applicationDebug->GetLog(logName));
}

void CLogFormatter::FormatString(const wchar_t* format, ...)
{
    PObj::CPtr<ILog> log = GetLog();
    if (!log)
        return;
    va_list args;
    va_start(args, format);
    writeLogString(log, format, args);
    va_end(args);
}

void CLogFormatter::operator()(const wchar_t* format, ...)
{
    PObj::CPtr<ILog> log = GetLog();
    if (!log)
        return;
    va_list args;
    va_start(args, format);
    writeLogString(log, format, args);
    va_end(args);
}

void CLogFormatter::FormatLogString(ILog* log, const wchar_t* format, ...)
{
    if (!log)
        return;
    va_list args;
    va_start(args, format);
    writeLogString(log, format, args);
    va_end(args);
}

void CLogFormatter::writeLogString(ILog* log, const wchar_t* format, va_list args)
{
    if (!log)
        return;
    // The formatter of the strings grows its buffer as far as the text needs: no record is cut.
    PObj::CUnicodeString text;
    text.FormatV(format, args);
    log->AddRecord(text);
}

CLogFormatter& CLogFormatter::operator<<(const PObj::CTime& time)
{
    if (GetLog())
        FormatString(L"%s", Internal::FormatLocalTime(time, L"%d-%m-%Y, %H:%M:%S").Ptr());
    return *this;
}

CLogFormatter& CLogFormatter::operator<<(const PObj::rational& value)
{
    if (value.numerator % value.denominator == 0)
        FormatString(L"%d", static_cast<int>(value.numerator / value.denominator));
    else
        FormatString(L"%.3f (%s)", value.ToDouble(), PObj::UnicodeStr(value).Ptr());
    return *this;
}

CLogFormatter& CLogFormatter::operator<<(const char* text)
{
    const PObj::CUnicodeString wide(text ? text : "");
    FormatString(L"%s", wide.Ptr());
    return *this;
}

CLogFormatter& CLogFormatter::operator<<(const PObj::CUnicodeString& text)
{
    FormatString(L"%s", text.Ptr());
    return *this;
}

CLogFormatter& CLogFormatter::operator<<(const wchar_t* text)
{
    FormatString(L"%s", text ? text : L"");
    return *this;
}

void CLogFormatter::WriteDefaultHeader(ILog* log)
{
    FormatLogString(log, L"\r\nStarted at : %s. Application = %s, module = %s.\r\n",
                    Internal::FormatLocalTime(Internal::CurrentTime(), L"%d-%m-%Y, %H:%M:%S").Ptr(), L"---",
                    Internal::GetEXEFileName().Ptr());
    const wchar_t* commandLine = GetCommandLineW();
    FormatLogString(log, L"\r\nCommandLine: %s\r\n", commandLine ? commandLine : L"");
}

void CLogFormatter::WriteDefaultHeader()
{
    PObj::CPtr<ILog> log = GetLog();
    WriteDefaultHeader(log.Ptr());
}

// --- free functions ---------------------------------------------------------------------------

CLogFormatter& GetLog()
{
    static CLogFormatter mainFormatter{PObj::CUnicodeString()};
    return mainFormatter;
}

bool IsLogStarted(const PObj::CUnicodeString& logName)
{
    IApplicationDebug* applicationDebug = GetAppDebug();
    return applicationDebug && applicationDebug->GetLog(logName) != nullptr;
}

PObj::CUnicodeString GetDefaultLogDir()
{
    return Internal::GetUserDataFolder();
}

// --- CFunctionLogger --------------------------------------------------------------------------

PObj::CUnicodeString& CFunctionLogger::tabbedString()
{
    thread_local PObj::CUnicodeString indentation;
    return indentation;
}

CFunctionLogger::CFunctionLogger(const wchar_t* function, const wchar_t* sourceFile, long line,
                                 const wchar_t* parameters)
    : CFunctionLogger(GetLog(), function, sourceFile, line, parameters)
{
}

CFunctionLogger::CFunctionLogger(CLogFormatter& formatter, const wchar_t* function, const wchar_t* sourceFile,
                                 long line, const wchar_t* parameters)
    : function(function ? function : L""), ok(false), depth(0), formatter(&formatter)
{
    start(sourceFile, line, parameters);
}

void CFunctionLogger::start(const wchar_t* sourceFile, long line, const wchar_t* parameters)
{
    PObj::CUnicodeString& indentation = tabbedString();
    if (parameters)
        formatter->FormatString(L"%sSTART : %s : %s (%u) [%s].\r\n", indentation.Ptr(), function.Ptr(),
                                sourceFile ? sourceFile : L"", static_cast<unsigned>(line), parameters);
    else
        formatter->FormatString(L"%sSTART : %s : %s (%u).\r\n", indentation.Ptr(), function.Ptr(),
                                sourceFile ? sourceFile : L"", static_cast<unsigned>(line));
    indentation += L'\t';
    depth++;
}

CFunctionLogger::~CFunctionLogger()
{
    // Every level this logger opened is closed, so a restarted scope leaves no indentation behind.
    PObj::CUnicodeString& indentation = tabbedString();
    const int remove = depth < indentation.Length() ? depth : indentation.Length();
    indentation = indentation.Left(indentation.Length() - remove);
    try {
        formatter->FormatString(L"%s%s : %s.\r\n", indentation.Ptr(), ok ? L"OK" : L"FAILED", function.Ptr());
    } catch (PObj::CException* e) {
        e->Delete();
    }
}

}  // namespace DebugTools
