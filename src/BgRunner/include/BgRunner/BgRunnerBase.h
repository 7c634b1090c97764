// Shared pieces of the background executor: the synchronisation options and processor types of an
// executor, the process-wide store of background errors, the executor log and the debug timers that
// travel back with a task.
#pragma once

#include <memory>

#include "PObj/Array.h"
#include "PObj/CriticalSection.h"
#include "PObj/Object.h"
#include "PObj/Ptr.h"
#include "Toolset/Diagnostics/DebugTimersSnapshot.h"

// How the workers of a pool share a semaphore and a wake event.
struct CSynchronizeOptions {
    bool useSynchronization = false;   // false: neither semaphore nor wake event
    int semaphoreCount = -1;           // initial count of a created semaphore; -1: the process count
    PObj::CUnicodeString semaphoreName;  // empty: a new one under a unique name; else opened
    PObj::CUnicodeString wakeEventName;  // the same for the wake event
};

// The worker program: 0 and 1 "PelmExec" in the resources folder; 2 and 3 the 64-bit worker
// "PelmExec64.exe" in the folder "x64", which this system does not have.
// Any int may arrive from a caller; the ones that name no type are refused.
enum TBgExecProcessorType : int {
    BEPT_Default = 0,
    BEPT_32Bit = 1,
    BEPT_64Bit = 2,
    BEPT_64BitOnly = 3,
};

inline constexpr const wchar_t* BgRunnerErrorsStorageClassName = L"BgRun.BgRunnerErrorsStorage";

class PELM_EXPORT IBgRunnerErrorsStorage : public virtual PObj::IObject {
public:
    // Moves every stored text into the array, in order of arrival; the storage is empty afterwards.
    virtual void GetErrors(PObj::CArray<PObj::CUnicodeString>& errors) = 0;
    ~IBgRunnerErrorsStorage() override {}
};

namespace BE {

// The application's handler of a newly stored background error ("OnBgRunnerNewErrorMessage"); it
// runs on the main queue and typically fetches the errors with GetErrors.
typedef void (*TNewErrorMessageHandler)();
PELM_EXPORT void SetNewErrorMessageHandler(TNewErrorMessageHandler handler);

// One per process ("BgRun.BgRunnerErrorsStorage" is a singleton).
class PELM_EXPORT CErrorsStorage : public IBgRunnerErrorsStorage {
public:
    void GetErrors(PObj::CArray<PObj::CUnicodeString>& errors) override;
    virtual bool IsEmpty() const;
    // Stores the text once (exact comparison). A new text is announced to the installed handler
    // through the main queue; the announcement never blocks or fails the caller. Internal error
    // when the RPC server does not exist.
    void AddError(const PObj::CUnicodeString& text);

private:
    PObj::CArray<PObj::CUnicodeString> errors;
    mutable PObj::CCriticalSection lock;
};

// The executor's own log lines: "hh:mm:ss.mmm [thread XXXX]: text".
namespace LogTools {
PELM_EXPORT bool IsLogEnabled();
PELM_EXPORT void WriteString(const wchar_t* text);
PELM_EXPORT void WriteString(const PObj::CUnicodeString& text);
// The line as written, for the given thread id and time (100-ns units since 1601).
PELM_EXPORT PObj::CUnicodeString FormatLine(unsigned threadId, int64_t time, const PObj::CUnicodeString& text);
}  // namespace LogTools

inline constexpr const wchar_t* CreatableDebugTimersSnapshotClassName = L"BE.CreatableDebugTimersSnapshot";

// The debug timers of one task, as a registered serialisable object.
class PELM_EXPORT CCreatableDebugTimersSnapshot : public virtual PObj::IObject {
public:
    CCreatableDebugTimersSnapshot();
    ~CCreatableDebugTimersSnapshot() override;
    void Serialize(PObj::CArchive& archive) override;
    CDebugTimersSnapshot& Snapshot();
    // Hands the snapshot over to the caller.
    CDebugTimersSnapshot* Detach();

private:
    CDebugTimersSnapshot* snapshot;
};

}  // namespace BE

// Exported marker of the library; does nothing.
extern "C" PELM_EXPORT int BgRunnerDllExportFunction();
