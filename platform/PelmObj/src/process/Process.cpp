// Child processes over posix_spawn with an argument vector, waited on through a pidfd.
#include "PObj/PortProcess.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <mutex>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "PObj/Core.h"
#include "PObj/PortLayer.h"
#include "SuspendedSpawn.h"

extern char** environ;

namespace {

struct ProcessHandle {
    pid_t pid;
    int pidfd;
    bool ended;
    DWORD exitCode;
    std::mutex lock;
    struct rusage usage = {};  // the times the process used, once it has ended
};

struct ThreadHandle {
    pid_t tid;
    int resumeFd;  // the write end a suspended child waits on; -1 once resumed or never suspended
};

// Live handles, so that a stale or foreign pointer is refused instead of used.
struct HandleTable {
    std::mutex lock;
    std::set<void*> processes;
    std::set<void*> threads;
};
HandleTable& Handles()
{
    static HandleTable* table = new HandleTable;
    return *table;
}

ProcessHandle* findProcess(HANDLE handle)
{
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> guard(table.lock);
    if (table.processes.count(handle) == 0)
        return nullptr;
    return static_cast<ProcessHandle*>(handle);
}

DWORD exitCodeOf(int status)
{
    if (WIFEXITED(status))
        return static_cast<DWORD>(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return static_cast<DWORD>(128 + WTERMSIG(status));
    return 0;
}

// Collects the child's status when it has ended; the caller holds the handle's lock.
bool reap(ProcessHandle* process, bool block)
{
    if (process->ended)
        return true;
    int status = 0;
    pid_t done;
    do {
        done = wait4(process->pid, &status, block ? 0 : WNOHANG, &process->usage);
    } while (done < 0 && errno == EINTR);
    if (done == process->pid) {
        process->ended = true;
        process->exitCode = exitCodeOf(status);
    } else if (done < 0 && errno == ECHILD) {
        // Someone else collected it (SIGCHLD ignored): it has ended with an unknown code.
        process->ended = true;
        process->exitCode = 0;
    }
    return process->ended;
}

std::string utf8(const PObj::CUnicodeString& text)
{
    PObj::CString bytes = text.CreateString(PObj::CP_UTF8);
    return std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length()));
}

// The entries of a wide environment block: "name=value" texts, each ended by a zero, the block by
// an empty one.
std::vector<std::string> environmentEntries(const wchar_t* block)
{
    std::vector<std::string> entries;
    while (block && *block) {
        PObj::CUnicodeString entry(block);
        entries.push_back(utf8(entry));
        block += entry.Length() + 1;
    }
    return entries;
}

std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> result;
    for (std::string& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

}  // namespace

BOOL CreateProcessW(const wchar_t* applicationName, wchar_t* commandLine, SECURITY_ATTRIBUTES*,
                    SECURITY_ATTRIBUTES*, BOOL inheritHandles, DWORD creationFlags, void* environment,
                    const wchar_t* currentDirectory, STARTUPINFOW*, PROCESS_INFORMATION* processInformation)
{
    const DWORD createUnicodeEnvironment = CREATE_UNICODE_ENVIRONMENT;
    if (processInformation == nullptr || (commandLine == nullptr && applicationName == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<PObj::CUnicodeString> arguments =
        PObj::ParseCommandLine(commandLine != nullptr ? commandLine : applicationName);
    if (arguments.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    std::vector<std::string> argumentTexts;
    for (const PObj::CUnicodeString& argument : arguments)
        argumentTexts.push_back(utf8(argument));
    std::string program = applicationName != nullptr ? utf8(PObj::CUnicodeString(applicationName)) : argumentTexts[0];
    std::vector<char*> argv = pointers(argumentTexts);

    std::vector<std::string> environmentTexts;
    std::vector<char*> envp;
    if (environment != nullptr) {
        if ((creationFlags & createUnicodeEnvironment) == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);  // only wide environment blocks are understood
            return FALSE;
        }
        environmentTexts = environmentEntries(static_cast<const wchar_t*>(environment));
        envp = pointers(environmentTexts);
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!inheritHandles)
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    std::string folder;
    if (currentDirectory != nullptr) {
        folder = utf8(PObj::CUnicodeString(currentDirectory));
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    }
    pid_t pid = 0;
    int resumeFd = -1;
    char** childEnvironment = environment != nullptr ? envp.data() : environ;
    int error;
    if ((creationFlags & CREATE_SUSPENDED) != 0)
        error = PortProcessDetails::SpawnSuspended(program, argv.data(), childEnvironment,
                                                   currentDirectory != nullptr ? folder.c_str() : nullptr,
                                                   inheritHandles != FALSE, &pid, &resumeFd);
    else {
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // A child starts with no signal blocked, whatever the spawning thread blocks.
        short flags = POSIX_SPAWN_SETSIGMASK;
        sigset_t noSignals;
        sigemptyset(&noSignals);
        posix_spawnattr_setsigmask(&attributes, &noSignals);
        if ((creationFlags & CREATE_NEW_PROCESS_GROUP) != 0) {
            flags |= POSIX_SPAWN_SETPGROUP;
            posix_spawnattr_setpgroup(&attributes, 0);
        }
        posix_spawnattr_setflags(&attributes, flags);
        error = program.find('/') == std::string::npos
                    ? posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), childEnvironment)
                    : posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), childEnvironment);
        posix_spawnattr_destroy(&attributes);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        SetLastError(ErrnoToWin32(error));
        return FALSE;
    }

    ProcessHandle* process = new ProcessHandle;
    process->pid = pid;
    process->pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    process->ended = false;
    process->exitCode = STILL_ACTIVE;
    ThreadHandle* thread = new ThreadHandle{pid, resumeFd};
    {
        HandleTable& table = Handles();
        std::lock_guard<std::mutex> guard(table.lock);
        table.processes.insert(process);
        table.threads.insert(thread);
    }
    processInformation->hProcess = process;
    processInformation->hThread = thread;
    processInformation->dwProcessId = static_cast<DWORD>(pid);
    processInformation->dwThreadId = static_cast<DWORD>(pid);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

DWORD ResumeThread(HANDLE handle)
{
    int resumeFd = -1;
    {
        HandleTable& table = Handles();
        std::lock_guard<std::mutex> guard(table.lock);
        if (table.threads.count(handle) == 0) {
            SetLastError(ERROR_INVALID_HANDLE);
            return static_cast<DWORD>(-1);
        }
        ThreadHandle* thread = static_cast<ThreadHandle*>(handle);
        resumeFd = thread->resumeFd;
        thread->resumeFd = -1;
    }
    if (resumeFd < 0)
        return 0;
    PortProcessDetails::Resume(resumeFd);
    return 1;
}

BOOL GetExitCodeProcess(HANDLE handle, DWORD* exitCode)
{
    ProcessHandle* process = findProcess(handle);
    if (process == nullptr || exitCode == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(process->lock);
    reap(process, false);
    *exitCode = process->ended ? process->exitCode : static_cast<DWORD>(STILL_ACTIVE);
    return TRUE;
}

BOOL TerminateProcess(HANDLE handle, UINT exitCode)
{
    ProcessHandle* process = findProcess(handle);
    if (process == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(process->lock);
    if (reap(process, false))
        return TRUE;
    if (kill(process->pid, SIGKILL) != 0 && errno != ESRCH) {
        SetLastError(ErrnoToWin32(errno));
        return FALSE;
    }
    reap(process, true);
    process->exitCode = exitCode;
    return TRUE;
}

BOOL GetComputerNameW(wchar_t* buffer, DWORD* size)
{
    if (size == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof(name) - 1) != 0) {
        SetLastError(ErrnoToWin32(errno));
        return FALSE;
    }
    PObj::CUnicodeString wide(name);
    DWORD length = static_cast<DWORD>(wide.Length());
    if (buffer == nullptr || *size < length + 1) {
        *size = length + 1;
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    for (DWORD i = 0; i <= length; i++)
        buffer[i] = wide.Ptr()[i];
    *size = length;
    return TRUE;
}

namespace PortLayer {

DWORD WaitForProcess(HANDLE handle, DWORD milliseconds)
{
    ProcessHandle* process = findProcess(handle);
    if (process == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    uint64_t start = 0;
    {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        start = static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
    }
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(process->lock);
            if (reap(process, false))
                return WAIT_OBJECT_0;
        }
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        uint64_t elapsed =
            static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000 - start;
        if (milliseconds != INFINITE && elapsed >= milliseconds)
            return WAIT_TIMEOUT;
        uint64_t left = milliseconds == INFINITE ? 1000 : milliseconds - elapsed;
        int slice = static_cast<int>(left > 1000 ? 1000 : left);
        if (process->pidfd >= 0) {
            struct pollfd ready = {process->pidfd, POLLIN, 0};
            poll(&ready, 1, slice);  // readable once the child has ended
        } else {
            usleep(static_cast<useconds_t>((slice < 5 ? slice : 5) * 1000));
        }
    }
}

BOOL CloseProcessHandle(HANDLE handle)
{
    HandleTable& table = Handles();
    ProcessHandle* process = nullptr;
    {
        std::lock_guard<std::mutex> guard(table.lock);
        if (table.threads.erase(handle) == 1) {
            ThreadHandle* thread = static_cast<ThreadHandle*>(handle);
            if (thread->resumeFd >= 0)
                close(thread->resumeFd);  // a child never resumed ends without running
            delete thread;
            return TRUE;
        }
        if (table.processes.erase(handle) == 0) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        process = static_cast<ProcessHandle*>(handle);
    }
    bool ended;
    {
        std::lock_guard<std::mutex> guard(process->lock);
        ended = reap(process, false);
    }
    if (ended) {
        if (process->pidfd >= 0)
            close(process->pidfd);
    } else {
        // The child runs on; a reaper collects it when it ends so that it leaves no zombie.
        pid_t pid = process->pid;
        int pidfd = process->pidfd;
        std::thread([pid, pidfd]() {
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
            if (pidfd >= 0)
                close(pidfd);
        }).detach();
    }
    delete process;
    return TRUE;
}

}  // namespace PortLayer

namespace PortLayer {

bool ProcessOfHandle(HANDLE handle, pid_t* pid, bool* isThread, bool* ended, struct rusage* usage)
{
    HandleTable& table = Handles();
    {
        std::lock_guard<std::mutex> guard(table.lock);
        if (table.threads.count(handle)) {
            *pid = static_cast<ThreadHandle*>(handle)->tid;
            *isThread = true;
            *ended = false;
            return true;
        }
    }
    ProcessHandle* process = findProcess(handle);
    if (!process)
        return false;
    std::lock_guard<std::mutex> guard(process->lock);
    reap(process, false);
    *pid = process->pid;
    *isThread = false;
    *ended = process->ended;
    *usage = process->usage;
    return true;
}

}  // namespace PortLayer
