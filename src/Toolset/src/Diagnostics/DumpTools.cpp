/*
 * Turns exceptions into records, writes a call stack file for them and lists them in
 * DumpDescription.txt in the dump folder. CDebugMessageHandler stores a dump and then passes the
 * warning to the handler it wraps. CExceptionsDumpHistory compares each exception with the last
 * one dumped: a quick repeat is only remembered, and the remembered records are listed as "Passed"
 * before the next dump. All this needs a registered application debug, which supplies folder and
 * dump type. The history's lock guards its records, a separate mutex the description file.
 */
#include "Toolset/Diagnostics/DumpTools.h"

#include <cstdlib>
#include <cxxabi.h>
#include <execinfo.h>
#include <mutex>
#include <typeinfo>

#include "DiagnosticsTools.h"
#include "PObj/ComException.h"
#include "PObj/FileSystem.h"
#include "Toolset/Diagnostics/Log.h"
#include "Toolset/Files/BusyFileAccess.h"
#include "Toolset/TextFiles/TextFiles.h"
#include "Toolset/Tools/ComGuid.h"

namespace DebugTools {

// Indexed by the internal error type; GetName keeps the index within 0 to 3.
const wchar_t* const InternalErrorTypeToStringTable[4] = {L"assert", L"assertLastError", L"presume",
                                                          L"presumeLastError"};

namespace {

// Repeats of the reference record come within this many 100-ns units.
constexpr int64_t repeatWindow = 9999999;
// Deeper stacks are cut off, keeping the frames nearest to the call of backtrace.
constexpr int maxStackFrames = 256;

// Dereferencing inside typeid gives the class of the actual object, not CException. The pointer
// must not be null. If demangling fails, the mangled name serves.
PObj::CString demangledClassName(const PObj::CException* exception)
{
    const char* mangled = typeid(*exception).name();
    int status = 0;
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    PObj::CString result(status == 0 && readable ? readable : mangled);
    free(readable);
    return result;
}

// Carriage returns, line feeds and tabs become blanks, so a field stays on its line.
PObj::CUnicodeString oneLine(const PObj::CUnicodeString& text)
{
    PObj::CUnicodeString result = text;
    wchar_t* buffer = result.GetBuffer(result.Length());
    for (int i = 0; i < result.Length(); i++)
        if (buffer[i] == L'\r' || buffer[i] == L'\n' || buffer[i] == L'\t')
            buffer[i] = L' ';
    return result;
}

// The description file is written by one thread of this module at a time; other modules and
// processes are kept out by its exclusive opening.
std::mutex& descriptionLock()
{
    static std::mutex lock;
    return lock;
}

// backtrace_symbols allocates one block for all the texts, so a single free is enough. If it
// answers null, each frame still gets a line with "?".
PObj::CString getDump()
{
    void* frames[maxStackFrames];
    const int count = backtrace(frames, maxStackFrames);
    PObj::CString text;
    char** symbols = backtrace_symbols(frames, count);
    for (int i = 0; i < count; i++) {
        text += symbols ? symbols[i] : "?";
        text += "\n";
    }
    free(symbols);
    return text;
}

}  // namespace

// --- CExceptionLogData ------------------------------------------------------------------------

CExceptionLogData::CExceptionLogData()
    : kind(EK_Other), time(Internal::CurrentTime()), code(0), line(0), internalErrorType(-1)
{
}

// Starts from the default record, so a null exception leaves a usable one of kind EK_Other. The
// exception is only read and stays with the caller.
CExceptionLogData::CExceptionLogData(PObj::CException* exception) : CExceptionLogData()
{
    if (!exception) {
        PObj::GenerateInternalError(0, "Src/DumpTools", 238, 0);
        return;
    }
    kind = GetType(exception);
    message = exception->MessageText();
    className = demangledClassName(exception);
    if (auto* internalError = dynamic_cast<PObj::CInternalError*>(exception)) {
        internalErrorType = internalError->Type();
        code = static_cast<int>(internalError->SystemCode());
        fileName = PObj::CUnicodeString(internalError->SourcePath() ? internalError->SourcePath() : "");
        line = internalError->Line();
    } else if (auto* fileException = dynamic_cast<PObj::CFileException*>(exception)) {
        code = fileException->ErrorType();
        fileName = fileException->FileName();
    } else if (auto* comException = dynamic_cast<PObj::CCOMException*>(exception)) {
        code = comException->Error();
    }
}

CExceptionLogData::CExceptionLogData(const PObj::CUnicodeString& messageText) : CExceptionLogData()
{
    message = messageText;
}

// The first matching class decides, so the order of the tests matters for an exception that fits
// more than one. Null gives -1, which is none of the kinds.
int CExceptionLogData::GetType(PObj::CException* exception)
{
    if (!exception)
        return -1;
    if (dynamic_cast<PObj::CCheckException*>(exception))
        return EK_Check;
    if (dynamic_cast<PObj::CInternalError*>(exception))
        return EK_InternalError;
    if (dynamic_cast<PObj::CCOMException*>(exception))
        return EK_COM;
    if (dynamic_cast<PObj::CFileException*>(exception))
        return EK_File;
    return EK_Other;
}

PObj::CUnicodeString CExceptionLogData::GetName(int type)
{
    if (type < 0 || type > 3)
        return PObj::CUnicodeString();
    return InternalErrorTypeToStringTable[type];
}

// Internal error type 2 with code 5 reads "CInternalError(presume, 5)". Codes in hexadecimal are
// cast to unsigned, so -2147467259 appears as 0x80004005.
PObj::CUnicodeString CExceptionLogData::GetDescription() const
{
    switch (kind) {
    case EK_Check:
        return L"CCheckException";
    case EK_InternalError:
        return PObj::CUnicodeString::Formatted(L"CInternalError(%s, %d)", GetName(internalErrorType).Ptr(), code);
    case EK_File:
        return PObj::CUnicodeString::Formatted(L"CFileException, %s, 0x%08X", fileName.Ptr(),
                                               static_cast<unsigned>(code));
    case EK_COM:
        return PObj::CUnicodeString::Formatted(L"CCOMException, 0x%08X", static_cast<unsigned>(code));
    default:
        // The class name is a narrow string, hence %S in this wide format.
        return PObj::CUnicodeString::Formatted(L"Exception, %S", className.Ptr());
    }
}

// --- the description file and the dump files -------------------------------------------------

PObj::CUnicodeString FormatDumpInfoLine(const PObj::CUnicodeString& status, const CExceptionLogData& record)
{
    // Tabs separate the five fields, so description and message, which can hold any text, go
    // through oneLine first.
    return PObj::CUnicodeString::Formatted(L"%s\t%s\t%s\t%s\t%s", status.Ptr(), Internal::GetEXEFileName().Ptr(),
                                           Internal::FormatLocalTime(record.time, L"%Y-%m-%d %H:%M:%S").Ptr(),
                                           oneLine(record.GetDescription()).Ptr(), oneLine(record.message).Ptr());
}

void WriteHandlerDumpInfo(const PObj::CUnicodeString& folder, const PObj::CArray<CExceptionLogData>& records)
{
    writeHandlerDumpInfos(folder, records, nullptr);
}

// Appends one line per record. With names given, each record gets a new dump file name, which
// becomes its status and is added to names; with null, the status is "Passed". Only the names are
// made here, not the dump files.
void writeHandlerDumpInfos(const PObj::CUnicodeString& folder, const PObj::CArray<CExceptionLogData>& records,
                           PObj::CArray<PObj::CUnicodeString>* names)
{
    std::lock_guard<std::mutex> guard(descriptionLock());
    const PObj::CUnicodeString path = PObj::FileSystem::Merge(folder, L"DumpDescription.txt");
    PObj::CFile file;
    // modeNoTruncate keeps the lines already in the file, which are read below and written back
    // with the new ones.
    File::CBusyFileAccess(1000, nullptr)
        .Open(file, path, PObj::CFile::modeReadWrite | PObj::CFile::modeCreate | PObj::CFile::modeNoTruncate,
              PObj::CFile::shareExclusive);
    PObj::CArray<PObj::CUnicodeString> lines;
    if (file.GetLength() > 0)
        SharedToolset::ReadText(&file, lines, PObj::CP_UTF16LE);
    else
        Internal::MakeFilePrivate(path);
    // Taken before the loop because lines grows in it. With 3 lines present, two new records are
    // numbered 3 and 4.
    const int existing = lines.Size();
    for (int i = 0; i < records.Size(); i++) {
        PObj::CUnicodeString status = L"Passed";
        if (names) {
            // Process number and GUID keep names apart when several processes share the folder.
            status = PObj::CUnicodeString::Formatted(L"MiniDump_%d_%d_%s.dmp", existing + i,
                                                     static_cast<int>(GetCurrentProcessId()),
                                                     COM::CGuid::CreateNewUniqueGuid().ToString().Ptr());
            names->Add(status);
        }
        lines.Add(FormatDumpInfoLine(status, records[i]));
    }
    // Reading has moved the position to the end; without going back, the old lines would be
    // written a second time after themselves.
    file.Seek(0, PObj::CFile::begin);
    SharedToolset::WriteText(&file, lines);
    file.Close();
}

// The description line comes first because it yields the file name. If writing the dump then
// throws, the line is already in the file.
PObj::CUnicodeString WriteHandlerDump(const PObj::CUnicodeString& folder, const CExceptionLogData& record,
                                      TMiniDumpType dumpType)
{
    PObj::CArray<CExceptionLogData> one;
    one.Add(record);
    PObj::CArray<PObj::CUnicodeString> names;
    writeHandlerDumpInfos(folder, one, &names);
    if (names.Size() != 1) {
        PObj::GenerateInternalError(0, "Src/DumpTools", 164, 0);
        return PObj::CUnicodeString();
    }
    const PObj::CUnicodeString path = PObj::FileSystem::Merge(folder, names[0]);
    MiniDumpFileWrite(path, dumpType);
    return path;
}

void MiniDumpFileWrite(const PObj::CUnicodeString& path, TMiniDumpType dumpType)
{
    PObj::CFile file;
    if (!file.Open(path, PObj::CFile::modeReadWrite | PObj::CFile::modeCreate, PObj::CFile::shareExclusive))
        PObj::ThrowFileException(static_cast<int>(GetLastError()), path);
    // Restricts access before the call stack is written into the file.
    Internal::MakeFilePrivate(path);
    if (dumpType != MDT_FullDump && dumpType != MDT_MiniDump) {
        PObj::GenerateInternalError(0, "Src/DumpTools", 100, 0);
        return;
    }
    // No dump format of the system's debuggers exists here: both types write the call stack.
    const PObj::CString stack = getDump();
    file.Write(stack.Ptr(), stack.Length());
    file.Close();
}

// --- CExceptionsDumpHistory -------------------------------------------------------------------

CExceptionsDumpHistory::CExceptionsDumpHistory() {}

CExceptionsDumpHistory::~CExceptionsDumpHistory() {}

PObj::CUnicodeString CExceptionsDumpHistory::OnException(PObj::CException* exception, bool force)
{
    return OnRecord(CExceptionLogData(exception), force);
}

// Answers the path of the dump, or an empty string for a skipped repeat. Say A is dumped, and an
// equal A2 follows 0.3 seconds later: the list is A, A2. A different B then has both listed as
// "Passed", gets its own dump and leaves the list as B alone.
PObj::CUnicodeString CExceptionsDumpHistory::OnRecord(const CExceptionLogData& record, bool force)
{
    PObj::CCriticalSectionLock guard(lock);
    if (force || records.Size() == 0 || !canSkip(record)) {
        const PObj::CUnicodeString path = writeDump(record);
        // Added only after writeDump has emptied the list, so this record becomes the first one
        // and the reference for repeats. If writeDump throws, it is not added.
        records.Add(record);
        return path;
    }
    records.Add(record);
    return PObj::CUnicodeString();
}

// OnRecord calls this with the lock already held, so the lock must allow the same thread to enter
// again.
bool CExceptionsDumpHistory::canSkip(const CExceptionLogData& record) const
{
    PObj::CCriticalSectionLock guard(lock);
    return records.Size() != 0 && canSkip(record, records[0]);
}

bool CExceptionsDumpHistory::canSkip(const CExceptionLogData& newRecord, const CExceptionLogData& reference)
{
    if (newRecord.kind != reference.kind)
        return false;
    // The span runs from the dumped record, not from the latest repeat. Repeats after 0.4 and 0.8
    // seconds are skipped, while one after exactly 1 second, 10000000 units, is dumped again.
    if ((newRecord.time - reference.time).GetSpan() > repeatWindow)
        return false;
    switch (newRecord.kind) {
    case EK_Check:
        return newRecord.message == reference.message;
    // The message is not compared: the place in the source, type and code settle whether it is the
    // same error.
    case EK_InternalError:
        return newRecord.internalErrorType == reference.internalErrorType &&
               newRecord.fileName == reference.fileName && newRecord.line == reference.line &&
               newRecord.code == reference.code;
    case EK_File:
        // Only the GetDrivePath part of the names is compared, so failures on different full names
        // can count as repeats.
        return newRecord.code == reference.code &&
               PObj::FileSystem::CmpNames(PObj::FileSystem::GetDrivePath(newRecord.fileName),
                                          PObj::FileSystem::GetDrivePath(reference.fileName)) == 0;
    case EK_COM:
        return newRecord.code == reference.code;
    // Nothing reliable identifies such an exception, so each one gets a dump.
    case EK_Other:
        return false;
    default:
        PObj::GenerateInternalError(0, "Src/ExceptionsDumpHistory", newRecord.kind == -1 ? 76 : 78, 0);
        return false;
    }
}

PObj::CUnicodeString CExceptionsDumpHistory::writeDump(const CExceptionLogData& record)
{
    const PObj::CUnicodeString folder = getDumpFolder();
    // Listing the remembered records first keeps the description file in the order of events.
    flushCached(folder);
    return WriteHandlerDump(folder, record, GetAppDebug()->GetDumpType());
}

// Bypasses the history: the text is neither compared with earlier records nor remembered, so each
// call writes a dump.
PObj::CUnicodeString CExceptionsDumpHistory::WriteDump(const PObj::CUnicodeString& messageText)
{
    const PObj::CUnicodeString folder = getDumpFolder();
    return WriteHandlerDump(folder, CExceptionLogData(messageText), GetAppDebug()->GetDumpType());
}

PObj::CUnicodeString CExceptionsDumpHistory::getDumpFolder()
{
    IApplicationDebug* applicationDebug = GetAppDebug();
    if (!applicationDebug) {
        POBJ_INTERNAL_ERROR();
        return PObj::CUnicodeString();
    }
    const PObj::CUnicodeString folder = applicationDebug->GetDumpPath();
    if (!PObj::FileSystem::AccessDir(folder))
        Internal::MakePrivateDirs(folder);
    return folder;
}

void CExceptionsDumpHistory::flushCached(const PObj::CUnicodeString& folder)
{
    if (records.Size() == 0)
        return;
    PObj::CArray<CExceptionLogData> cached;
    for (int i = 0; i < records.Size(); i++)
        cached.Add(records[i]);
    // Cleared before writing, so records whose writing throws are not listed again with the next
    // dump.
    records.DeleteAll();
    WriteHandlerDumpInfo(folder, cached);
}

int CExceptionsDumpHistory::GetRecordCount() const
{
    PObj::CCriticalSectionLock guard(lock);
    return records.Size();
}

// The index must lie between 0 and GetRecordCount() - 1. The lock is not held between the two
// calls, so a dump in another thread can shorten the list meanwhile. The copy answered stays valid
// afterwards.
CExceptionLogData CExceptionsDumpHistory::GetRecord(int index) const
{
    PObj::CCriticalSectionLock guard(lock);
    return records[index];
}

// --- CDebugMessageHandler ---------------------------------------------------------------------

CDebugMessageHandler::CDebugMessageHandler(PObj::CMessageHandler* wrapped) : wrapped(wrapped)
{
    // Without a wrapped handler, messages get the default answer for their style and warnings are
    // only dumped.
    if (!wrapped)
        PObj::GenerateInternalError(0, "Src/DebugMessageHandler", 17, 0);
}

CDebugMessageHandler::~CDebugMessageHandler() {}

int CDebugMessageHandler::ShowMessage(HWND window, const PObj::CUnicodeString& text,
                                      const PObj::CUnicodeString& caption, UINT style)
{
    return wrapped ? wrapped->ShowMessage(window, text, caption, style) : GetDefaultReturnValue(style);
}

int CDebugMessageHandler::ShowMessageWithIcon(HWND window, const PObj::CUnicodeString& text,
                                              const PObj::CUnicodeString& caption, UINT style,
                                              const PObj::CUnicodeString& iconName)
{
    return wrapped ? wrapped->ShowMessageWithIcon(window, text, caption, style, iconName)
                   : GetDefaultReturnValue(style);
}

void CDebugMessageHandler::ShowWarning(PObj::CException* exception)
{
    // Comes before the wrapped handler, so the dump does not wait for the warning to be shown.
    StoreDump(exception);
    if (wrapped)
        wrapped->ShowWarning(exception);
}

// User and check exceptions get no dump on this way; the overload with force does not filter them.
PObj::CUnicodeString CDebugMessageHandler::StoreDump(PObj::CException* exception)
{
    if (!exception || dynamic_cast<PObj::CUserException*>(exception) ||
        dynamic_cast<PObj::CCheckException*>(exception))
        return PObj::CUnicodeString();
    return StoreDump(exception, false);
}

PObj::CUnicodeString CDebugMessageHandler::StoreDump(PObj::CException* exception, bool force)
{
    // One history for all handlers, so a repeat is recognised even when it arrives through another
    // handler.
    static CExceptionsDumpHistory history;
    if (!GetAppDebug())
        return PObj::CUnicodeString();
    // A PObj exception while dumping goes to the log instead of the caller, so the original
    // warning can still be shown.
    try {
        return history.OnException(exception, force);
    } catch (PObj::CException* caught) {
        GetLog().FormatString(L"CDebugMessageHandler::StoreDump error %s on %s.%s", caught->MessageText().Ptr(),
                              exception ? exception->MessageText().Ptr() : L"", L"\r\n");
        caught->Delete();
        return PObj::CUnicodeString();
    }
}

PObj::CUnicodeString CDebugMessageHandler::StoreDump(const PObj::CUnicodeString& messageText)
{
    if (!GetAppDebug())
        return PObj::CUnicodeString();
    try {
        return CExceptionsDumpHistory::WriteDump(messageText);
    } catch (PObj::CException* caught) {
        GetLog().FormatString(L"CDebugMessageHandler::StoreDump error %s on %s.%s", caught->MessageText().Ptr(),
                              messageText.Ptr(), L"\r\n");
        caught->Delete();
        return PObj::CUnicodeString();
    }
}

}  // namespace DebugTools
