/*
 * Sets up one private environment for the whole test program and records what the executor does in
 * it. run() builds a temporary folder, settings, log and debug object on first use, and Log() and
 * RunFolder() read from that same state; the registered environment triggers it before the first
 * test and clears up after the last. CTestSource hands out packed tasks and turns the calls it
 * receives into short text events whose order tests can compare. Both the log and the source guard
 * their state with a mutex, because calls arrive on other threads while a test reads.
 */
#include "BgTesting.h"

#include <cstdlib>
#include <unistd.h>

#include "BgRunner/Server.h"
#include "PObj/FileSystem.h"
#include "PObj/Setup.h"
#include "Toolset/Diagnostics/ApplicationDebug.h"

namespace BgTesting {

std::string Narrow(const PObj::CUnicodeString& text)
{
    PObj::CString bytes = text.CreateString(PObj::CP_UTF8);
    return std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length()));
}

PObj::CUnicodeString Wide(const std::string& text)
{
    return PObj::CUnicodeString(text.c_str(), PObj::CP_UTF8);
}

bool WaitFor(const std::function<bool()>& condition, int milliseconds)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // The condition is tested before the clock, so it runs at least once even with a limit of 0. A
    // slow condition or the last 10 ms sleep can carry the wait a little past the limit.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void CCapturingLog::AddRecord(const PObj::CUnicodeString& text)
{
    std::lock_guard<std::mutex> guard(lock);
    lines.push_back(Narrow(text));
}

// Returns a copy made under the lock, so callers can walk the lines while other threads go on
// adding records.
std::vector<std::string> CCapturingLog::Lines()
{
    std::lock_guard<std::mutex> guard(lock);
    return lines;
}

bool CCapturingLog::Contains(const std::string& part)
{
    return IndexOf(part) >= 0;
}

size_t CCapturingLog::Count(const std::string& part)
{
    size_t count = 0;
    for (const std::string& line : Lines())
        if (line.find(part) != std::string::npos)
            count++;
    return count;
}

long CCapturingLog::IndexOf(const std::string& part)
{
    std::vector<std::string> all = Lines();
    for (size_t i = 0; i < all.size(); i++)
        if (all[i].find(part) != std::string::npos)
            return static_cast<long>(i);
    return -1;
}

namespace {

struct CRun {
    std::string folder;
    PObj::CPtr<CCapturingLog> log;
    PObj::CPtr<DebugTools::CApplicationDebugImpl> debug;
    DebugTools::CApplicationDebugRegistrator* registrator = nullptr;
};

CRun& run()
{
    // The static initialiser runs once, even when several threads come first together. The object
    // is not deleted, so the log stays valid for code that still writes while the process ends.
    static CRun* made = [] {
        CRun* r = new CRun;
        // mkdtemp overwrites the X characters in place, so the pattern must be a writable array
        // and not a literal.
        char pattern[] = "/tmp/bgrunner-test-XXXXXX";
        r->folder = mkdtemp(pattern);
        // The variables are set before the port is stored, so that settings are looked up in the
        // private folder and not the user's own. The 1 overwrites values inherited from the shell.
        setenv("XDG_CONFIG_HOME", (r->folder + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (r->folder + "/data").c_str(), 1);
        setenv("TMPDIR", r->folder.c_str(), 1);
        // A free port for every test program, so that they run side by side.
        PObj::CSetup<unsigned int> port(BE::ServerPortSection, BE::ServerPortValue, BE::DefaultServerPort);
        port.Set(0);
        r->log = new CCapturingLog;
        r->debug = new DebugTools::CApplicationDebugImpl(Wide(r->folder + "/dumps"), DebugTools::MDT_MiniDump);
        r->debug->SetLog(PObj::CPtr<DebugTools::ILog>(r->log.Ptr()), PObj::CUnicodeString());
        r->registrator = new DebugTools::CApplicationDebugRegistrator(r->debug);
        return r;
    }();
    return *made;
}

class CEnvironment : public ::testing::Environment {
public:
    void SetUp() override { run(); }
    void TearDown() override
    {
        BE::CServer::ReleaseInstance();
        std::string command = "rm -rf '" + run().folder + "'";
        if (system(command.c_str()) != 0) {
            // left behind
        }
    }
};

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new CEnvironment);

}  // namespace

CCapturingLog& Log()
{
    return *run().log;
}

const std::string& RunFolder()
{
    return run().folder;
}

PObj::CPtr<CBufferedObject> Pack(const PObj::IObject* object)
{
    PObj::CPtr<CBufferedObject> buffer = PObj::CreateObject<CBufferedObject>(L"BE.BufferedObject");
    buffer->WriteObjectToBuffer(object);
    return buffer;
}

PObj::CPtr<BgTest::CTestTask> MakeTask(int id, int mode, int sleepMilliseconds, const PObj::CUnicodeString& text)
{
    PObj::CPtr<BgTest::CTestTask> task = PObj::CreateObject<BgTest::CTestTask>(L"BgTest.Task");
    task->id = id;
    task->mode = mode;
    task->sleepMilliseconds = sleepMilliseconds;
    task->text = text;
    return task;
}

// Takes the lock itself, and std::mutex is not recursive: methods that already hold it append to
// events directly instead of calling this.
void CTestSource::record(const std::string& event)
{
    std::lock_guard<std::mutex> guard(lock);
    events.push_back(event);
}

void CTestSource::Queue(const PObj::IObject* task, bool withContext)
{
    PObj::CPtr<CBufferedObject> buffer = Pack(task);
    std::lock_guard<std::mutex> guard(lock);
    pending.emplace_back(PObj::CPtr<const CBufferedObject>(buffer.Ptr()), withContext);
}

void CTestSource::QueueFor(int processId, const PObj::IObject* task, bool withContext)
{
    PObj::CPtr<CBufferedObject> buffer = Pack(task);
    std::lock_guard<std::mutex> guard(lock);
    pendingFor[processId].emplace_back(PObj::CPtr<const CBufferedObject>(buffer.Ptr()), withContext);
}

void CTestSource::SetContext(const PObj::CUnicodeString& id, const PObj::IObject* value)
{
    PObj::CPtr<CBufferedObject> buffer = Pack(value);
    std::lock_guard<std::mutex> guard(lock);
    contextId = id;
    context = PObj::CPtr<const CBufferedObject>(buffer.Ptr());
}

void CTestSource::SetCancelled(bool value)
{
    std::lock_guard<std::mutex> guard(lock);
    cancelled = value;
}

std::vector<std::string> CTestSource::Events()
{
    std::lock_guard<std::mutex> guard(lock);
    return events;
}

bool CTestSource::HasEvent(const std::string& event)
{
    return EventIndex(event) >= 0;
}

// Compares whole events, unlike the log's search for a part: "detach 5" does not find "detach 5
// 0". Gives the first match or -1.
long CTestSource::EventIndex(const std::string& event)
{
    std::vector<std::string> all = Events();
    for (size_t i = 0; i < all.size(); i++)
        if (all[i] == event)
            return static_cast<long>(i);
    return -1;
}

std::vector<PObj::CPtr<BgTest::CTestTask>> CTestSource::Saved()
{
    std::lock_guard<std::mutex> guard(lock);
    return saved;
}

size_t CTestSource::SavedCount()
{
    std::lock_guard<std::mutex> guard(lock);
    return saved.size();
}

size_t CTestSource::PendingCount()
{
    std::lock_guard<std::mutex> guard(lock);
    size_t count = pending.size();
    for (auto& entry : pendingFor)
        count += entry.second.size();
    return count;
}

bool CTestSource::GetNewTask(int processId, PObj::CPtr<const CBufferedObject>& task, bool& withContext)
{
    std::lock_guard<std::mutex> guard(lock);
    // Indexing adds an empty queue for a process not seen before, which leaves PendingCount
    // unchanged. With A queued for process 7 and B shared, process 7 gets A and then B, while
    // another process gets B at once.
    auto& own = pendingFor[processId];
    auto& queue = own.empty() ? pending : own;
    // With nothing to hand out, both output arguments keep the caller's values and no event is
    // recorded.
    if (queue.empty())
        return false;
    task = queue.front().first;
    withContext = queue.front().second;
    queue.pop_front();
    events.push_back("task " + std::to_string(processId));
    return true;
}

void CTestSource::SaveCompleteTask(int processId, const CBufferedObject* task, const CBufferedObject* debugTimers)
{
    PObj::CPtr<PObj::IObject> object = task->LoadObjectFromBuffer();
    // The cast gives null for a result of another class, such as a library-initialisation task:
    // its save event is recorded, but it does not count in Saved().
    PObj::CPtr<BgTest::CTestTask> result(dynamic_cast<BgTest::CTestTask*>(object.Ptr()));
    std::lock_guard<std::mutex> guard(lock);
    events.push_back("save " + std::to_string(processId) + (debugTimers && debugTimers->HasObject() ? " timers" : ""));
    if (result)
        saved.push_back(result);
}

void CTestSource::NotifyEnteredAutonomousState(int processId)
{
    record("auto " + std::to_string(processId));
}

bool CTestSource::NotifyCatchUnhandledError(int processId, const PObj::CUnicodeString& text, const CBufferedObject*)
{
    record("error " + std::to_string(processId) + " " + Narrow(text));
    return takesErrors;
}

void CTestSource::ReportTaskPercentage(int processId, int percentage)
{
    record("percent " + std::to_string(processId) + " " + std::to_string(percentage));
}

void CTestSource::ReportTaskExtraInfo(int processId, const CBufferedObject* information)
{
    PObj::CPtr<PObj::IObject> object = information->LoadObjectFromBuffer();
    BgTest::CTestInfo* info = dynamic_cast<BgTest::CTestInfo*>(object.Ptr());
    record("info " + std::to_string(processId) + " " + std::to_string(info ? info->value : -1));
}

PObj::CPtr<const CBufferedObject> CTestSource::GetContext(int processId)
{
    std::lock_guard<std::mutex> guard(lock);
    events.push_back("context " + std::to_string(processId));
    return context;
}

PObj::CUnicodeString CTestSource::GetContextId(int)
{
    std::lock_guard<std::mutex> guard(lock);
    return contextId;
}

void CTestSource::GetAllContextIds(PObj::CArray<PObj::CUnicodeString>& ids) const
{
    std::lock_guard<std::mutex> guard(lock);
    ids.DeleteAll();
    for (const PObj::CUnicodeString& id : activeIds)
        ids.Add(id);
    // The context's id is used only when no list was given: with activeIds {a, b} and context c1
    // the result is a, b; with an empty list it is c1; with neither it is empty.
    if (activeIds.empty() && !contextId.IsEmpty())
        ids.Add(contextId);
}

bool CTestSource::IsCancelled(int processId) const
{
    std::lock_guard<std::mutex> guard(lock);
    // The interface makes this method const, so the event list needs the cast; the mutex is
    // mutable for the same reason.
    const_cast<CTestSource*>(this)->events.push_back("cancel? " + std::to_string(processId));
    return cancelled;
}

void CTestSource::OnProcessAttach(int processId, int taskId)
{
    record("attach " + std::to_string(processId) + " " + std::to_string(taskId));
}

void CTestSource::OnProcessDetach(int processId, int exitCode)
{
    record("detach " + std::to_string(processId) + " " + std::to_string(exitCode));
}

}  // namespace BgTesting
