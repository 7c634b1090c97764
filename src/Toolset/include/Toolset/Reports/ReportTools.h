// Error reports: an XML report file that records runs (which run, which items ran, their results
// and times, and every message and exception met on the way), and the pieces that write into it.
//
// Report file: a document element "reports" holding one "report" element per run, identified by
// its "id". Callers append their own nodes under the run's report node and add "message"
// elements for messages and exceptions to any node.
#pragma once

#include "PObj/EnumNames.h"
#include "PObj/Time.h"
#include "Toolset/Diagnostics/DumpTools.h"
#include "Toolset/Xml/XMLFunctions.h"

// How serious a reported message is.
enum TWarningSeverity {
    WS_Info = 0,
    WS_Warning = 1,
    WS_Error = 2,
};

namespace DebugTools {

// 0 "info", 1 "warning", 2 "error".
extern const PObj::CEnumItem WarningSeverityToStringTable[];

// Appends a "message" of type "message" to the node: "severity", "text" (when not empty), "time".
XERCES_CPP_NAMESPACE::DOMElement* ReportMessage(XERCES_CPP_NAMESPACE::DOMElement* node,
                                               const PObj::CUnicodeString& text, TWarningSeverity severity);
// Appends an "error" message of the exception's class with the details of its kind: "file", "line",
// "errorType" and "errorCode" for an internal error, "fileName" and "errorCode" for a file
// exception, "HRESULT" for a COM exception.
XERCES_CPP_NAMESPACE::DOMElement* ReportException(XERCES_CPP_NAMESPACE::DOMElement* node,
                                                 PObj::CException* exception);
XERCES_CPP_NAMESPACE::DOMElement* ReportException(XERCES_CPP_NAMESPACE::DOMElement* node,
                                                 const CExceptionLogData& record);
// Tags the node as a report set of the name ("reportset").
void MarkReportNode(XERCES_CPP_NAMESPACE::DOMElement* node, const PObj::CUnicodeString& name);

// Times a piece of work and writes "start", "stop" and "duration" on a node.
class CTimingReporter {
public:
    CTimingReporter() { Reset(); }

    void Reset();
    PObj::CTimeSpan GetElapsedTime() const;
    PObj::CTimeSpan GetElapsedTime(PObj::CTime& now) const;
    void Report(XERCES_CPP_NAMESPACE::DOMElement* node) const;

    // The current time.
    static PObj::CTime GetCurrentTime();
    // "%Y-%m-%d %H:%M:%S" in local time.
    static PObj::CUnicodeString GetTimeAsString(const PObj::CTime& time);
    // Whole milliseconds (truncated) as seconds with three decimals.
    static PObj::CUnicodeString GetElapsedTimeAsString(const PObj::CTimeSpan& span);

private:
    PObj::CTime start;
};

// Marks a node as a report set for its lifetime and writes the timing on it at the end.
class CReportNodeMarker {
public:
    CReportNodeMarker(XERCES_CPP_NAMESPACE::DOMElement* node, const PObj::CUnicodeString& name);
    ~CReportNodeMarker();
    CReportNodeMarker(const CReportNodeMarker&) = delete;
    CReportNodeMarker& operator=(const CReportNodeMarker&) = delete;

private:
    XML::CXmlElement node;
    CTimingReporter timing;
};

// Owns the report of one run and keeps it in step with the report file, which collects the
// reports of every run that used it. Nothing is written before the first flush.
class CReportWriter {
public:
    explicit CReportWriter(const PObj::CUnicodeString& path);
    // The last flush happens here; a failure is shown as a warning.
    ~CReportWriter() = default;
    CReportWriter(const CReportWriter&) = delete;
    CReportWriter& operator=(const CReportWriter&) = delete;

    // The run's "report" element, under which callers append their nodes.
    XERCES_CPP_NAMESPACE::DOMElement* GetNode() const { return flusher.GetNode(); }
    // Writes the report when it changed, unless the last flush is less than the given number of
    // seconds ago; 0 always flushes. File errors pass to the caller.
    void Flush(int seconds);

private:
    PObj::CTime lastFlush;
    XML::CXmlDocument document;
    // Declared after the document: destroyed, and so flushed, while the document still lives.
    XMLFunctions::CXMLSubtreeFlusher flusher;
};

}  // namespace DebugTools
