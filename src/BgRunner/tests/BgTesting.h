// Test helpers of the background executor: a task source of the tests' own, a log that keeps its
// lines, waiting for a condition, and the test environment (private settings and data folders, the
// server on a free port).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BgRunner/BgRunnerBase.h"
#include "BgRunner/TasksSource.h"
#include "module/BgTestTasks.h"
#include "PObj/Ptr.h"
#include "Toolset/Diagnostics/LogInterface.h"

namespace BgTesting {

std::string Narrow(const PObj::CUnicodeString& text);
PObj::CUnicodeString Wide(const std::string& text);

// Polls every 10 ms until the condition holds or the time is up.
bool WaitFor(const std::function<bool()>& condition, int milliseconds = 10000);

// The process's main log while the tests run.
class CCapturingLog : public DebugTools::ILog {
public:
    void AddRecord(const PObj::CUnicodeString& text) override;
    std::vector<std::string> Lines();
    bool Contains(const std::string& part);
    size_t Count(const std::string& part);
    // Index of the first line holding the part, or -1.
    long IndexOf(const std::string& part);

private:
    std::mutex lock;
    std::vector<std::string> lines;
};

CCapturingLog& Log();

// The private folder of this test run.
const std::string& RunFolder();

PObj::CPtr<CBufferedObject> Pack(const PObj::IObject* object);
PObj::CPtr<BgTest::CTestTask> MakeTask(int id, int mode, int sleepMilliseconds = 0,
                                       const PObj::CUnicodeString& text = PObj::CUnicodeString());

// A task source that hands out queued tasks and records what it is told.
class CTestSource : public BE::ITasksSource {
public:
    void Queue(const PObj::IObject* task, bool withContext = false);
    // A task only this process gets; it goes before the shared ones.
    void QueueFor(int processId, const PObj::IObject* task, bool withContext = false);
    void SetContext(const PObj::CUnicodeString& id, const PObj::IObject* context);
    void SetCancelled(bool value);
    void SetTakesErrors(bool value) { takesErrors = value; }

    std::vector<std::string> Events();
    bool HasEvent(const std::string& event);
    long EventIndex(const std::string& event);
    std::vector<PObj::CPtr<BgTest::CTestTask>> Saved();
    size_t SavedCount();
    size_t PendingCount();

    bool GetNewTask(int processId, PObj::CPtr<const CBufferedObject>& task, bool& withContext) override;
    void SaveCompleteTask(int processId, const CBufferedObject* task, const CBufferedObject* debugTimers) override;
    void NotifyEnteredAutonomousState(int processId) override;
    bool NotifyCatchUnhandledError(int processId, const PObj::CUnicodeString& text,
                                   const CBufferedObject* debugTimers) override;
    void ReportTaskPercentage(int processId, int percentage) override;
    void ReportTaskExtraInfo(int processId, const CBufferedObject* information) override;
    PObj::CPtr<const CBufferedObject> GetContext(int processId) override;
    PObj::CUnicodeString GetContextId(int processId) override;
    void GetAllContextIds(PObj::CArray<PObj::CUnicodeString>& ids) const override;
    bool NeedCollectDebugTimers() const override { return collectDebugTimers; }
    bool IsCancelled(int processId) const override;
    void OnProcessAttach(int processId, int taskId) override;
    void OnProcessDetach(int processId, int exitCode) override;
    bool LockProcesses(int, bool) override { return false; }
    int GetLockedProcessesCount() const override { return 0; }
    bool FindLockedIdleProcess(int&) override { return false; }
    void UnlockProcesses(int) override {}
    bool CheckIfTaskProcessIsFree(int, int&) const override { return false; }

    bool collectDebugTimers = false;
    std::vector<PObj::CUnicodeString> activeIds;  // when empty, the context's id alone (if any)

private:
    void record(const std::string& event);

    mutable std::mutex lock;
    std::deque<std::pair<PObj::CPtr<const CBufferedObject>, bool>> pending;
    std::map<int, std::deque<std::pair<PObj::CPtr<const CBufferedObject>, bool>>> pendingFor;
    PObj::CUnicodeString contextId;
    PObj::CPtr<const CBufferedObject> context;
    bool cancelled = false;
    bool takesErrors = true;
    std::vector<std::string> events;
    std::vector<PObj::CPtr<BgTest::CTestTask>> saved;
};

}  // namespace BgTesting
