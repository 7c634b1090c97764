#include "Toolset/Reports/ReportTools.h"

#include <chrono>
#include <filesystem>


using PObj::CUnicodeString;
using XERCES_CPP_NAMESPACE::DOMElement;

namespace DebugTools {

namespace {

const char ReportToolsSource[] = "Src/ReportTools";

// Time counts from 1601; the system clock from 1970.
constexpr int64_t UnixEpochAsTime = INT64_C(116444736000000000);

CUnicodeString CurrentDir()
{
    std::error_code error;
    const std::string path = std::filesystem::current_path(error).string();
    return PObj::Utf8ToWide(path.data(), static_cast<int>(path.size()));
}

DOMElement* reportMessageInternal(DOMElement* node, const CUnicodeString& text, const CUnicodeString& type,
                                  int severity)
{
    XML::CXmlElement message = XML::CXmlElement(node).AppendChild(L"message");
    message.SetAttribute(L"type", type);
    message.SetAttribute(L"severity", PObj::UnicodeStr(severity, WarningSeverityToStringTable));
    if (!text.IsEmpty())
        message.SetAttribute(L"text", text);
    message.SetAttribute(L"time", CTimingReporter::GetTimeAsString(CTimingReporter::GetCurrentTime()));
    return message.GetInterfacePtr();
}

}  // namespace

const PObj::CEnumItem WarningSeverityToStringTable[] = {
    {WS_Info, L"info"},
    {WS_Warning, L"warning"},
    {WS_Error, L"error"},
    {0, nullptr},
};

// --- messages ---------------------------------------------------------------------------------

DOMElement* ReportMessage(DOMElement* node, const CUnicodeString& text, TWarningSeverity severity)
{
    return reportMessageInternal(node, text, L"message", severity);
}

DOMElement* ReportException(DOMElement* node, PObj::CException* exception)
{
    return ReportException(node, CExceptionLogData(exception));
}

DOMElement* ReportException(DOMElement* node, const CExceptionLogData& record)
{
    const CUnicodeString type = PObj::Utf8ToWide(record.className.Ptr(), record.className.Length());
    DOMElement* element = reportMessageInternal(node, record.message, type, WS_Error);
    XML::CXmlElement message(element);
    switch (record.kind) {
    case EK_InternalError:
        message.SetAttribute(L"file", record.fileName);
        message.SetAttribute(L"line", PObj::UnicodeStr(static_cast<long long>(record.line)));
        if (record.internalErrorType < 0 || record.internalErrorType > 3)
            POBJ_INTERNAL_ERROR();
        message.SetAttribute(L"errorType", CExceptionLogData::GetName(record.internalErrorType));
        message.SetAttribute(L"errorCode", PObj::UnicodeStr(record.code));
        break;
    case EK_File:
        message.SetAttribute(L"fileName", record.fileName);
        message.SetAttribute(L"errorCode", PObj::UnicodeStr(record.code));
        break;
    case EK_COM:
        message.SetAttribute(L"HRESULT", PObj::UnicodeStr(record.code));
        break;
    case EK_Check:
    case EK_Other:
        break;
    default:
        PObj::GenerateInternalError(0, ReportToolsSource, 57, 0);
        break;
    }
    return element;
}

void MarkReportNode(DOMElement* node, const CUnicodeString& name)
{
    XML::CXmlElement(node).SetAttribute(L"reportset", name);
}

// --- timing -----------------------------------------------------------------------------------

void CTimingReporter::Reset()
{
    start = GetCurrentTime();
}

PObj::CTimeSpan CTimingReporter::GetElapsedTime() const
{
    PObj::CTime now;
    return GetElapsedTime(now);
}

PObj::CTimeSpan CTimingReporter::GetElapsedTime(PObj::CTime& now) const
{
    now = GetCurrentTime();
    return now - start;
}

void CTimingReporter::Report(DOMElement* node) const
{
    PObj::CTime now;
    const PObj::CTimeSpan elapsed = GetElapsedTime(now);
    XML::CXmlElement element(node);
    element.SetAttribute(L"start", GetTimeAsString(start));
    element.SetAttribute(L"stop", GetTimeAsString(now));
    element.SetAttribute(L"duration", GetElapsedTimeAsString(elapsed));
}

PObj::CTime CTimingReporter::GetCurrentTime()
{
    using namespace std::chrono;
    const int64_t ticks =
        duration_cast<duration<int64_t, std::ratio<1, 10000000>>>(system_clock::now().time_since_epoch()).count();
    return PObj::CTime(ticks + UnixEpochAsTime);
}

CUnicodeString CTimingReporter::GetTimeAsString(const PObj::CTime& time)
{
    SYSTEMTIME fields{};
    time.GetAsSystemTime(fields);
    return CUnicodeString::Formatted(L"%04d-%02d-%02d %02d:%02d:%02d", fields.wYear, fields.wMonth, fields.wDay,
                                     fields.wHour, fields.wMinute, fields.wSecond);
}

CUnicodeString CTimingReporter::GetElapsedTimeAsString(const PObj::CTimeSpan& span)
{
    const int64_t milliseconds = span.GetSpan() / 10000;
    return CUnicodeString::Formatted(L"%.3f", static_cast<double>(milliseconds) / 1000.0);
}

CReportNodeMarker::CReportNodeMarker(DOMElement* node, const CUnicodeString& name) : node(node)
{
    MarkReportNode(node, name);
}

CReportNodeMarker::~CReportNodeMarker()
{
    timing.Report(node.GetInterfacePtr());
}

// --- the report writer --------------------------------------------------------------------------

CReportWriter::CReportWriter(const CUnicodeString& path) : flusher(path, 10000)
{
    XML::CXmlElement reports = document.SetRootElement(L"reports");
    XML::CXmlElement report = reports.AppendChild(L"report");
    const wchar_t* commandLine = GetCommandLineW();
    report.SetAttribute(L"commandLine", CUnicodeString(commandLine ? commandLine : L""));
    report.SetAttribute(L"currentDir", CurrentDir());
    report.SetAttribute(L"build", CUnicodeString::Formatted(L"%u.%u.%u.%u", 12u, 0u, 100u, 501u));
    flusher.Set(report.GetInterfacePtr());
}

void CReportWriter::Flush(int seconds)
{
    const PObj::CTime now = CTimingReporter::GetCurrentTime();
    if (seconds != 0 && lastFlush != PObj::CTime() &&
        (now - lastFlush).GetSpan() < static_cast<int64_t>(seconds) * INT64_C(10000000))
        return;
    lastFlush = now;
    flusher.Flush();
}

}  // namespace DebugTools
