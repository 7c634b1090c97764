// Dumps of unexpected exceptions: the record of one exception, the history that keeps repeats of
// one failure from producing a dump each, the dump files with the call stack, the description file
// that lists every dump and every repeat, and the message handler that stores a dump for every
// unexpected exception shown as a warning.
//
// Files, in the dump folder of the application-debug object:
//   "DumpDescription.txt"       UTF-16 LE after FF FE; one line per record, CR LF between lines:
//                               status (dump file name or "Passed"), module, time, description and
//                               message, separated by tabs.
//   "MiniDump_<n>_<pid>_<guid>.dmp"  the call stack of the writing thread as text, a frame a line.
#pragma once

#include "PObj/Array.h"
#include "PObj/Object.h"
#include "PObj/Time.h"
#include "Toolset/Diagnostics/ApplicationDebug.h"

namespace DebugTools {

enum TExceptionKind {
    EK_Check = 0,
    EK_InternalError = 1,
    EK_File = 2,
    EK_COM = 3,
    EK_Other = 4,
};

// The names of the internal error types 0 to 3.
extern const wchar_t* const InternalErrorTypeToStringTable[4];

// The record of one exception.
class CExceptionLogData {
public:
    CExceptionLogData();
    explicit CExceptionLogData(PObj::CException* exception);
    explicit CExceptionLogData(const PObj::CUnicodeString& messageText);

    // -1 for null; 0 check, 1 internal error, 3 COM, 2 file exception, else 4.
    static int GetType(PObj::CException* exception);
    static PObj::CUnicodeString GetName(int internalErrorType);

    // The description of the record: its kind with the kind's details.
    PObj::CUnicodeString GetDescription() const;

    int kind;
    PObj::CUnicodeString message;
    PObj::CString className;
    PObj::CTime time;
    int code;
    PObj::CUnicodeString fileName;
    int64_t line;
    int internalErrorType;
};

// The exceptions since the last dump: the first is the one dumped last, the rest its repeats.
// Any thread may use it.
class CExceptionsDumpHistory {
public:
    CExceptionsDumpHistory();
    ~CExceptionsDumpHistory();
    CExceptionsDumpHistory(const CExceptionsDumpHistory&) = delete;
    CExceptionsDumpHistory& operator=(const CExceptionsDumpHistory&) = delete;

    // Dumps the exception unless it repeats the last dumped one within a second (force dumps
    // always); answers the dump file's path, or empty when the exception was only recorded.
    PObj::CUnicodeString OnException(PObj::CException* exception, bool force);
    // The same for a record already made.
    PObj::CUnicodeString OnRecord(const CExceptionLogData& record, bool force);

    bool canSkip(const CExceptionLogData& record) const;
    static bool canSkip(const CExceptionLogData& newRecord, const CExceptionLogData& reference);

    // A dump described by the text alone; the history is neither read nor changed.
    static PObj::CUnicodeString WriteDump(const PObj::CUnicodeString& messageText);

    int GetRecordCount() const;
    CExceptionLogData GetRecord(int index) const;

private:
    PObj::CUnicodeString writeDump(const CExceptionLogData& record);
    static PObj::CUnicodeString getDumpFolder();
    void flushCached(const PObj::CUnicodeString& folder);

    mutable PObj::CCriticalSection lock;
    PObj::CArray<CExceptionLogData> records;
};

// Lines with the status "Passed" for the records.
void WriteHandlerDumpInfo(const PObj::CUnicodeString& folder, const PObj::CArray<CExceptionLogData>& records);
// Appends a line per record to the description file; with a name list, each line names a new dump
// file, whose name is also added to the list.
void writeHandlerDumpInfos(const PObj::CUnicodeString& folder, const PObj::CArray<CExceptionLogData>& records,
                           PObj::CArray<PObj::CUnicodeString>* names);
// The description line and then the dump file of one record; answers the dump file's path.
PObj::CUnicodeString WriteHandlerDump(const PObj::CUnicodeString& folder, const CExceptionLogData& record,
                                      TMiniDumpType dumpType);
// Writes the call stack of the calling thread into a new file.
void MiniDumpFileWrite(const PObj::CUnicodeString& path, TMiniDumpType dumpType);
// The description file's line of a record with the status.
PObj::CUnicodeString FormatDumpInfoLine(const PObj::CUnicodeString& status, const CExceptionLogData& record);

// Wraps the process's message handler and stores a dump for every unexpected exception shown as
// a warning.
class CDebugMessageHandler : public PObj::CMessageHandler {
public:
    explicit CDebugMessageHandler(PObj::CMessageHandler* wrapped);
    ~CDebugMessageHandler() override;

    int ShowMessage(HWND window, const PObj::CUnicodeString& text, const PObj::CUnicodeString& caption,
                    UINT style) override;
    int ShowMessageWithIcon(HWND window, const PObj::CUnicodeString& text, const PObj::CUnicodeString& caption,
                            UINT style, const PObj::CUnicodeString& iconName) override;
    void ShowWarning(PObj::CException* exception) override;

    // A dump of an unexpected exception (none for user and check exceptions); its path or empty.
    static PObj::CUnicodeString StoreDump(PObj::CException* exception);
    static PObj::CUnicodeString StoreDump(PObj::CException* exception, bool force);
    static PObj::CUnicodeString StoreDump(const PObj::CUnicodeString& messageText);

private:
    PObj::CMessageHandler* wrapped;
};

}  // namespace DebugTools
