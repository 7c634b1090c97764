// The worker pool.
#include "BgRunner/ProcessesHolder.h"

#include <cerrno>
#include <chrono>
#include <map>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "BgRunner/Server.h"
#include "PObj/ApplicationFolders.h"
#include "PObj/CommandLine.h"
#include "PObj/FileSystem.h"
#include "PObj/Setup.h"
#include "PObj/TempFile.h"
#include "Toolset/Diagnostics/ApplicationDebug.h"
#include "Toolset/Tools/ComGuid.h"
#include "Toolset/Tools/FileTools.h"

extern char** environ;

namespace BE {

namespace {

constexpr DWORD ErrorAccessDenied = 5;

// The text in double quotes, escaped for the worker's command-line parser.
PObj::CUnicodeString quoted(const PObj::CUnicodeString& text)
{
    PObj::CUnicodeString pair = PObj::CCommandLine::MakeKeyValue(L"", text);  // " /:"..."
    return pair.Mid(3);
}

std::string utf8(const PObj::CUnicodeString& text)
{
    PObj::CString bytes = text.CreateString(PObj::CP_UTF8);
    return std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length()));
}

// The workers' folder, private to the user: made 0700; refused when it is a link, not a folder,
// or another user's.
void preparePrivateFolder(const PObj::CUnicodeString& folder)
{
    std::string path = utf8(folder);
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        PObj::ThrowFileException(static_cast<int>(ErrnoToWin32(errno)), folder);
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        PObj::ThrowFileException(static_cast<int>(ErrnoToWin32(errno)), folder);
    if (S_ISLNK(info.st_mode) || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        PObj::ThrowFileException(static_cast<int>(ErrorAccessDenied), folder);
    if ((info.st_mode & 0777) != 0700)
        chmod(path.c_str(), 0700);
}

// This process's environment with the server's access token for a worker, as a wide block.
std::vector<wchar_t> workerEnvironment(const std::string& tokenEntry)
{
    std::vector<wchar_t> block;
    std::string name = tokenEntry.substr(0, tokenEntry.find('=') + 1);
    auto add = [&block](const std::string& entry) {
        PObj::CUnicodeString wide(entry.c_str(), PObj::CP_UTF8);
        block.insert(block.end(), wide.Ptr(), wide.Ptr() + wide.Length());
        block.push_back(0);
    };
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        if (name.empty() || std::string(*entry).compare(0, name.size(), name) != 0)
            add(*entry);
    if (!tokenEntry.empty())
        add(tokenEntry);
    block.push_back(0);
    return block;
}

void log(const PObj::CUnicodeString& line)
{
    if (LogTools::IsLogEnabled())
        LogTools::WriteString(line);
}

PObj::CUnicodeString resourcesFolder()
{
    static PObj::CUnicodeString* folder = new PObj::CUnicodeString(PObj::FileSystem::GetResourcesDir());
    return *folder;
}

PObj::CUnicodeString folder64()
{
    static PObj::CUnicodeString* folder = nullptr;
    if (folder == nullptr) {
        folder = new PObj::CUnicodeString(File::HasSharedFilesFolder(L"x64")
                                              ? File::GetSharedFilesFolder(L"x64")
                                              : PObj::FileSystem::Merge(PObj::FileSystem::GetResourcesDir(), L"x64"));
    }
    return *folder;
}

}  // namespace

PObj::CUnicodeString getBgRunnerPath(TBgExecProcessorType processorType)
{
    switch (processorType) {
    case BEPT_Default:
    case BEPT_32Bit:
        return quoted(PObj::FileSystem::Merge(resourcesFolder(), L"PelmExec"));
    case BEPT_64Bit:
    case BEPT_64BitOnly:
        return PObj::FileSystem::Merge(folder64(), L"PelmExec64.exe");
    default:
        POBJ_INTERNAL_ERROR();
        return PObj::CUnicodeString();
    }
}

PObj::CUnicodeString CProcessesHolder::BuildCommandLine(const PObj::CUnicodeString& endpoint,
                                                        const PObj::CUnicodeString& temporaryFolder,
                                                        TBgExecProcessorType processorType)
{
    return BuildCommandLine(endpoint, temporaryFolder, processorType, DebugTools::GetAppDebug());
}

PObj::CUnicodeString CProcessesHolder::BuildCommandLine(const PObj::CUnicodeString& endpoint,
                                                        const PObj::CUnicodeString& temporaryFolder,
                                                        TBgExecProcessorType processorType,
                                                        const DebugTools::IApplicationDebug* debug)
{
    PObj::CUnicodeString line = getBgRunnerPath(processorType);
    line += PObj::CCommandLine::MakeKeyValue(L"point", endpoint);
    line += PObj::CCommandLine::MakeKeyValue(L"userRegPath", PObj::GetUserRegistrySection());
    line += PObj::CCommandLine::MakeKeyValue(L"machineRegPath", PObj::GetMachineRegistrySection());
    line += PObj::CCommandLine::MakeKeyValue(
        L"dataPath", PObj::FileSystem::RelativePath(PObj::FileSystem::GetSpecialFolder(PObj::FileSystem::SF_UserData, false),
                                                    PObj::FileSystem::GetApplicationDataPath(0)));
    line += PObj::CCommandLine::MakeKeyValue(L"frameworksDir", PObj::FileSystem::GetResourcesDir());
    if (debug != nullptr) {
        line += PObj::CCommandLine::MakeKeyValue(L"dumpPath", debug->GetDumpPath());
        PObj::CUnicodeString type;
        type.Format(L"%d", static_cast<int>(debug->GetDumpType()));
        line += PObj::CCommandLine::MakeKeyValue(L"dumpType", type);
    }
    line += PObj::CCommandLine::MakeKeyValue(L"tempDir", temporaryFolder);
    return line;
}

CProcessesHolder::CProcessesHolder(int processCount, const CSynchronizeOptions* options,
                                   TBgExecProcessorType processorType)
    : processorType(processorType), semaphore(KernelObjects::OT_Local)
{
    temporaryFolder = PObj::FileSystem::Merge(PObj::TempFile::GetTemporaryDir(), L"PelmExec");
    preparePrivateFolder(temporaryFolder);
    if (options != nullptr && options->useSynchronization) {
        if (!options->semaphoreName.IsEmpty()) {
            semaphoreName = options->semaphoreName;
            semaphore.Open(semaphoreName);
        } else {
            semaphoreName = COM::CGuid::CreateNewUniqueGuid().ToString();
            semaphore.Create(semaphoreName, options->semaphoreCount == -1 ? processCount : options->semaphoreCount);
        }
        // Where the named event is not available the pool runs without one.
        try {
            if (!options->wakeEventName.IsEmpty()) {
                wakeEventName = options->wakeEventName;
                wakeEvent.Open(wakeEventName);
            } else {
                PObj::CUnicodeString name = COM::CGuid::CreateNewUniqueGuid().ToString();
                wakeEvent.Create(name);
                wakeEventName = name;
            }
        } catch (PObj::CException* e) {
            e->Delete();
            wakeEventName.Empty();
        }
    }
    CServer::GetInstance(true);
    startWatcher();
    try {
        if (processCount > 0)
            IncreaseProcessesCount(processCount);
    } catch (...) {
        stopWatcher();
        throw;
    }
}

CProcessesHolder::~CProcessesHolder()
{
    stopWatcher();
    std::lock_guard<std::recursive_mutex> guard(poolLock);
    try {
        PObj::CArray<int> ids;
        GetProcessIds(ids);
        CServer::GetInstance(false).Handler().RevokeProcesses(ids);
        for (size_t i = 0; i < processes.size(); i++)
            forgetProcess(i);
        processes.clear();
        processFds.clear();
        semaphore.Close();
        wakeEvent.Close();
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
}

int CProcessesHolder::GetProcessesCount() const
{
    std::lock_guard<std::recursive_mutex> guard(poolLock);
    return static_cast<int>(processes.size());
}

void CProcessesHolder::GetProcessIds(PObj::CArray<int>& ids) const
{
    std::lock_guard<std::recursive_mutex> guard(poolLock);
    ids.DeleteAll();
    for (const PROCESS_INFORMATION& process : processes)
        ids.Add(static_cast<int>(process.dwProcessId));
}

void CProcessesHolder::createProcess(size_t index, const PObj::CUnicodeString& endpoint)
{
    PROCESS_INFORMATION& entry = processes[index];
    entry = PROCESS_INFORMATION{};
    PObj::CUnicodeString commandLine = BuildCommandLine(endpoint, temporaryFolder, processorType);
    std::vector<wchar_t> line(commandLine.Ptr(), commandLine.Ptr() + commandLine.Length() + 1);
    std::vector<wchar_t> environment = workerEnvironment(CServer::GetInstance(false).GetAccessTokenEnvironmentEntry());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE,
                        CREATE_SUSPENDED | CREATE_DEFAULT_ERROR_MODE | CREATE_UNICODE_ENVIRONMENT, environment.data(),
                        nullptr, &startup, &entry)) {
        POBJ_INTERNAL_ERROR_CODE(GetLastError());
        return;
    }
    // The child is not collected before the pool looks at it, so its id still names it here.
    processFds[index] = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(entry.dwProcessId), 0));
    wakeWatcher();
    PObj::CUnicodeString text;
    text.Format(L"New process started. Id is %04X. Command line is \"%s\"", static_cast<unsigned>(entry.dwProcessId),
                commandLine.Ptr());
    log(text);
}

void CProcessesHolder::forgetProcess(size_t index)
{
    PROCESS_INFORMATION& entry = processes[index];
    if (processFds[index] >= 0) {
        close(processFds[index]);
        wakeWatcher();
    }
    processFds[index] = -1;
    if (entry.hThread != nullptr)
        PortLayer::CloseProcessHandle(entry.hThread);
    entry.hThread = nullptr;
    if (entry.hProcess != nullptr && !PortLayer::CloseProcessHandle(entry.hProcess))
        POBJ_INTERNAL_ERROR_CODE(GetLastError());
    entry.hProcess = nullptr;
    PObj::CUnicodeString text;
    text.Format(L"Process with id %04X was forgotten.", static_cast<unsigned>(entry.dwProcessId));
    log(text);
}

void CProcessesHolder::IncreaseProcessesCount(int count)
{
    std::lock_guard<std::recursive_mutex> guard(poolLock);
    if (count <= 0) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CServer& server = CServer::GetInstance(false);
    PObj::CUnicodeString endpoint = server.GetEndpoint();
    size_t first = processes.size();
    processes.resize(first + static_cast<size_t>(count));
    processFds.resize(processes.size(), -1);
    PObj::CArray<int> ids;
    try {
        for (size_t i = first; i < processes.size(); i++) {
            createProcess(i, endpoint);
            ids.Add(static_cast<int>(processes[i].dwProcessId));
        }
    } catch (...) {
        // Entries that got no process do not stay in the pool; the started ones end unresumed.
        for (size_t i = first; i < first + static_cast<size_t>(ids.Size()); i++)
            forgetProcess(i);
        processes.resize(first);
        processFds.resize(first);
        throw;
    }
    server.Handler().RegisterProcesses(ids, semaphoreName, wakeEventName);
    for (size_t i = first; i < processes.size(); i++) {
        ResumeThread(processes[i].hThread);
        PObj::CUnicodeString text;
        text.Format(L"Process with id %04X was resumed.", static_cast<unsigned>(processes[i].dwProcessId));
        log(text);
    }
}

void CProcessesHolder::DecreaseProcessesCount()
{
    std::lock_guard<std::recursive_mutex> guard(poolLock);
    CProcessesCallsHandler& handler = CServer::GetInstance(false).Handler();
    for (size_t i = processes.size(); i-- > 0;) {
        int id = static_cast<int>(processes[i].dwProcessId);
        if (!handler.IsWorkingWithSpecifiedSource(id, nullptr))
            continue;
        PObj::CArray<int> ids;
        ids.Add(id);
        handler.RevokeProcesses(ids);
        forgetProcess(i);
        processes.erase(processes.begin() + static_cast<long>(i));
        processFds.erase(processFds.begin() + static_cast<long>(i));
        return;
    }
    POBJ_INTERNAL_ERROR();
}

bool CProcessesHolder::RestartTerminatedProcesses()
{
    std::lock_guard<std::recursive_mutex> guard(poolLock);
    CServer& server = CServer::GetInstance(false);
    PObj::CUnicodeString endpoint = server.GetEndpoint();
    std::map<int, int> oldToNew, oldToExitCode;
    std::vector<size_t> restarted;
    for (size_t i = 0; i < processes.size(); i++) {
        if (PortLayer::WaitForProcess(processes[i].hProcess, 0) != WAIT_OBJECT_0)
            continue;
        int oldId = static_cast<int>(processes[i].dwProcessId);
        // A worker that never made its first call is restarted all the same.
        try {
            if (!server.Handler().IsInitialized(oldId))
                POBJ_INTERNAL_ERROR();
        } catch (PObj::CInternalError* e) {
            e->Delete();
        }
        DWORD exitCode = 0;
        GetExitCodeProcess(processes[i].hProcess, &exitCode);
        forgetProcess(i);
        createProcess(i, endpoint);
        int newId = static_cast<int>(processes[i].dwProcessId);
        PObj::CUnicodeString text;
        text.Format(L"Process was restarted. Old id %d, new id %d.", oldId, newId);
        log(text);
        oldToNew[oldId] = newId;
        oldToExitCode[oldId] = static_cast<int>(exitCode);
        restarted.push_back(i);
    }
    if (restarted.empty())
        return false;
    server.Handler().OnProcessesRestarted(oldToNew, oldToExitCode);
    for (size_t i : restarted) {
        ResumeThread(processes[i].hThread);
        PObj::CUnicodeString text;
        text.Format(L"Process with id %04X was resumed.", static_cast<unsigned>(processes[i].dwProcessId));
        log(text);
    }
    return true;
}

void CProcessesHolder::ForgetTerminatedProcesses()
{
    std::lock_guard<std::recursive_mutex> guard(poolLock);
    // Not supported: one report per worker, nothing changes.
    for (size_t i = 0; i < processes.size(); i++) {
        try {
            POBJ_INTERNAL_ERROR();
        } catch (PObj::CInternalError* e) {
            if (i + 1 == processes.size())
                throw;
            e->Delete();
        }
    }
}

bool CProcessesHolder::IsAllProcessesInBatchAutonomousState() const
{
    PObj::CArray<int> ids;
    GetProcessIds(ids);
    return CServer::GetInstance(false).Handler().IsAllProcessesInBatchAutonomousState(ids);
}

bool CProcessesHolder::HasNotUsedProcesses() const
{
    return GetNotUsedProcessesCount() > 0;
}

int CProcessesHolder::GetNotUsedProcessesCount() const
{
    return GetUsedProcessesCount(nullptr);
}

int CProcessesHolder::GetUsedProcessesCount(ITasksSource* source) const
{
    std::lock_guard<std::recursive_mutex> guard(poolLock);
    CProcessesCallsHandler& handler = CServer::GetInstance(false).Handler();
    int count = 0;
    for (const PROCESS_INFORMATION& process : processes)
        if (handler.IsWorkingWithSpecifiedSource(static_cast<int>(process.dwProcessId), source))
            count++;
    return count;
}

void CProcessesHolder::AssignNotUsedProcessesToQueue(ITasksSource* source, int count, int taskId)
{
    std::lock_guard<std::recursive_mutex> guard(poolLock);
    CProcessesCallsHandler& handler = CServer::GetInstance(false).Handler();
    int lent = 0;
    for (size_t i = 0; i < processes.size() && lent < count; i++) {
        int id = static_cast<int>(processes[i].dwProcessId);
        if (!handler.IsWorkingWithSpecifiedSource(id, nullptr))
            continue;
        handler.SetTasksSource(id, source, false, taskId);
        lent++;
    }
    if (lent < count)
        POBJ_INTERNAL_ERROR();
}

void CProcessesHolder::ReleaseProcess(int processId, bool cancelRunningTask)
{
    CServer::GetInstance(false).Handler().SetTasksSource(processId, nullptr, cancelRunningTask, -1);
}

void CProcessesHolder::ReleaseAllProcesses(ITasksSource* source, bool cancelRunningTasks, bool terminate)
{
    std::lock_guard<std::recursive_mutex> guard(poolLock);
    CProcessesCallsHandler& handler = CServer::GetInstance(false).Handler();
    std::vector<size_t> released;
    PObj::CArray<int> ids;
    for (size_t i = 0; i < processes.size(); i++) {
        int id = static_cast<int>(processes[i].dwProcessId);
        if (source == nullptr || !handler.IsWorkingWithSpecifiedSource(id, source))
            continue;
        handler.SetTasksSource(id, nullptr, cancelRunningTasks, -1);
        released.push_back(i);
        ids.Add(id);
    }
    if (!terminate || released.empty())
        return;
    handler.RevokeProcesses(ids);
    for (size_t k = released.size(); k-- > 0;) {
        size_t i = released[k];
        TerminateProcess(processes[i].hProcess, 0);
        forgetProcess(i);
        processes.erase(processes.begin() + static_cast<long>(i));
        processFds.erase(processFds.begin() + static_cast<long>(i));
    }
}

void CProcessesHolder::WakeUpProcessesToCheckCancel()
{
    if (wakeEvent.IsOpen())
        wakeEvent.Pulse();
}

void CProcessesHolder::startWatcher()
{
    watcherWakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (watcherWakeFd < 0)
        return;  // without a watcher ended workers are found when the owner looks for them
    watcher = std::thread([this]() { watchWorkers(); });
}

void CProcessesHolder::stopWatcher()
{
    if (!watcher.joinable())
        return;
    {
        std::lock_guard<std::recursive_mutex> guard(poolLock);
        watcherStopping = true;
    }
    wakeWatcher();
    watcher.join();
    close(watcherWakeFd);
    watcherWakeFd = -1;
}

void CProcessesHolder::wakeWatcher()
{
    if (watcherWakeFd >= 0) {
        uint64_t one = 1;
        if (write(watcherWakeFd, &one, sizeof(one)) < 0) {
            // the counter is full: the watcher is awake already
        }
    }
}

void CProcessesHolder::watchWorkers()
{
    // A worker that dies at once after each restart is started again at most this often.
    constexpr auto minimumPause = std::chrono::milliseconds(100);
    for (;;) {
        std::vector<pollfd> watched;
        {
            std::lock_guard<std::recursive_mutex> guard(poolLock);
            if (watcherStopping)
                return;
            for (int fd : processFds)
                if (fd >= 0)
                    watched.push_back(pollfd{fd, POLLIN, 0});
        }
        watched.push_back(pollfd{watcherWakeFd, POLLIN, 0});
        if (poll(watched.data(), watched.size(), -1) < 0)
            continue;
        if (watched.back().revents != 0) {
            uint64_t count = 0;
            if (read(watcherWakeFd, &count, sizeof(count)) < 0) {
                // nothing to drain
            }
        }
        bool ended = false;
        for (size_t i = 0; i + 1 < watched.size(); i++)
            ended = ended || watched[i].revents != 0;
        if (!ended)
            continue;
        {
            std::lock_guard<std::recursive_mutex> guard(poolLock);
            if (watcherStopping)
                return;
            // After the server's end workers end with it: nothing is restarted then.
            if (!CServer::HasInstance())
                return;
            try {
                RestartTerminatedProcesses();
            } catch (PObj::CException* e) {
                PObj::CUnicodeString text = L"Restarting an ended process failed: ";
                text += e->MessageText();
                log(text);
                e->Delete();
            }
        }
        std::this_thread::sleep_for(minimumPause);
    }
}

bool CProcessesHolder::IsExecutorModuleExist(TBgExecProcessorType processorType)
{
    // There is no 64-bit worker program on this system.
    if (processorType != BEPT_Default && processorType != BEPT_32Bit)
        return false;
    return PObj::FileSystem::AccessFile(PObj::FileSystem::Merge(resourcesFolder(), L"PelmExec"), 0);
}

}  // namespace BE
