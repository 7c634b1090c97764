// The library's start and stop, its registered classes, the errors storage, the executor log and
// the debug timers of a task.
#include <atomic>
#include <chrono>

#include "BgRunner/BgRunnerBase.h"
#include "BgRunner/BgTest.h"
#include "BgRunner/OtherLibraryInitTask.h"
#include "BgRunner/PelmExecProcess.h"
#include "BgRunner/Server.h"
#include "Cocoa/Dispatch.h"
#include "PObj/ModuleStartup.h"
#include "PObj/Time.h"
#include "Toolset/Diagnostics/Log.h"

namespace {

PObj::CClassRegistrar<CBufferedObject> bufferedObjectRegistrar(L"BE.BufferedObject");
PObj::CSingletonClassRegistrar<BE::CErrorsStorage> errorsStorageRegistrar(BgRunnerErrorsStorageClassName);
PObj::CClassRegistrar<BE::CPelmExecProcess> pelmExecProcessRegistrar(PelmExecProcessClassName);
PObj::CClassRegistrar<BE::COtherLibraryInitTask> otherLibraryInitTaskRegistrar(OtherLibraryInitTaskClassName);
PObj::CClassRegistrar<BE::CCreatableDebugTimersSnapshot> debugTimersRegistrar(BE::CreatableDebugTimersSnapshotClassName);
PObj::CClassRegistrar<BE::CBgRunner> bgRunnerRegistrar(BgRunnerClassName);
PObj::CClassRegistrar<BE::CSleepTestTask> sleepTestTaskRegistrar(SleepTestTaskClassName);
PObj::CClassRegistrar<BE::CTest> testRegistrar(BgRunnerTestClassName);

std::atomic<BE::TNewErrorMessageHandler> newErrorMessageHandler{nullptr};

// 100-ns units from 1601 to 1970.
constexpr int64_t UnixEpochAsTime = 116444736000000000LL;

}  // namespace

void DeinitializeModule()
{
    // The at-exit list releases the server before the library goes.
    if (BE::CServer::HasInstance())
        POBJ_INTERNAL_ERROR();
}

int BgRunnerDllExportFunction()
{
    return 0;
}

namespace BE {

void SetNewErrorMessageHandler(TNewErrorMessageHandler handler)
{
    newErrorMessageHandler = handler;
}

void CErrorsStorage::GetErrors(PObj::CArray<PObj::CUnicodeString>& result)
{
    PObj::CCriticalSectionLock guard(lock, true);
    result.DeleteAll();
    errors.MoveTo(result);
}

bool CErrorsStorage::IsEmpty() const
{
    PObj::CCriticalSectionLock guard(lock, true);
    return errors.IsEmpty();
}

void CErrorsStorage::AddError(const PObj::CUnicodeString& text)
{
    {
        PObj::CCriticalSectionLock guard(lock, true);
        for (int i = 0; i < errors.Size(); i++)
            if (errors[i] == text)
                return;
        errors.Add(text);
    }
    if (!CServer::HasInstance())
        POBJ_INTERNAL_ERROR();
    // Announced on the main queue: the worker's call neither waits for the handler nor fails with it.
    TNewErrorMessageHandler handler = newErrorMessageHandler;
    if (handler != nullptr) {
        try {
            dispatch_async(dispatch_get_main_queue(), [handler]() { handler(); });
        } catch (PObj::CException* e) {
            e->Delete();
        }
    }
}

namespace LogTools {

bool IsLogEnabled()
{
    return true;
}

PObj::CUnicodeString FormatLine(unsigned threadId, int64_t time, const PObj::CUnicodeString& text)
{
    SYSTEMTIME fields{};
    PObj::CTime(time).GetAsSystemTime(fields);
    unsigned milliseconds = static_cast<unsigned>((time % 10000000) / 10000);
    PObj::CUnicodeString timeOfDay;
    timeOfDay.Format(L"%02u:%02u:%02u.%03u", static_cast<unsigned>(fields.wHour), static_cast<unsigned>(fields.wMinute),
                     static_cast<unsigned>(fields.wSecond), milliseconds);
    PObj::CUnicodeString line;
    line.Format(L"%s [thread %04X]: %s\n", timeOfDay.Ptr(), threadId, text.Ptr());
    return line;
}

void WriteString(const PObj::CUnicodeString& text)
{
    using namespace std::chrono;
    int64_t now = duration_cast<duration<int64_t, std::ratio<1, 10000000>>>(system_clock::now().time_since_epoch()).count() +
                  UnixEpochAsTime;
    PObj::CUnicodeString line = FormatLine(static_cast<unsigned>(GetCurrentThreadId()), now, text);
    DebugTools::GetLog().FormatString(L"%s", line.Ptr());
}

void WriteString(const wchar_t* text)
{
    WriteString(PObj::CUnicodeString(text != nullptr ? text : L""));
}

}  // namespace LogTools

CCreatableDebugTimersSnapshot::CCreatableDebugTimersSnapshot() : snapshot(new CDebugTimersSnapshot) {}

CCreatableDebugTimersSnapshot::~CCreatableDebugTimersSnapshot()
{
    delete snapshot;
}

void CCreatableDebugTimersSnapshot::Serialize(PObj::CArchive& archive)
{
    if (snapshot == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    snapshot->Serialize(archive);
}

CDebugTimersSnapshot& CCreatableDebugTimersSnapshot::Snapshot()
{
    if (snapshot == nullptr)
        POBJ_INTERNAL_ERROR();
    return *snapshot;
}

CDebugTimersSnapshot* CCreatableDebugTimersSnapshot::Detach()
{
    if (snapshot == nullptr)
        POBJ_INTERNAL_ERROR();
    CDebugTimersSnapshot* detached = snapshot;
    snapshot = nullptr;
    return detached;
}

}  // namespace BE
