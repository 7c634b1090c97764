// Processor affinity masks of the calling thread and of the whole process.
#include <cerrno>
#include <dirent.h>
#include <sched.h>
#include <cstdlib>
#include <unistd.h>

#include "PObj/PortLayer.h"
#include "PObj/PortSync.h"

namespace {

// Converts between Linux CPU sets and 64-bit masks in which bit n stands for CPU n, and builds the
// affinity calls on that. MaskOf and SetOf cover CPUs 0 to 63; higher ones are dropped. The calls
// accept only the handle of the calling thread or of this process and report a failure through the
// last error.
DWORD_PTR MaskOf(const cpu_set_t& set)
{
    DWORD_PTR mask = 0;
    for (int cpu = 0; cpu < 64; cpu++)
        if (CPU_ISSET(cpu, &set))
            mask |= DWORD_PTR(1) << cpu;
    return mask;
}

cpu_set_t SetOf(DWORD_PTR mask)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0; cpu < 64; cpu++)
        if (mask & (DWORD_PTR(1) << cpu))
            CPU_SET(cpu, &set);
    return set;
}

}  // namespace

DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask)
{
    cpu_set_t previous;
    if (thread != GetCurrentThread() || mask == 0) {
        SetLastError(thread != GetCurrentThread() ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The old mask is read before the change because it is the return value, with 0 left to mean
    // failure.
    if (sched_getaffinity(0, sizeof previous, &previous) != 0) {
        SetLastError(ErrnoToWin32(errno));
        return 0;
    }
    cpu_set_t wanted = SetOf(mask);
    if (sched_setaffinity(0, sizeof wanted, &wanted) != 0) {
        SetLastError(ErrnoToWin32(errno));
        return 0;
    }
    return MaskOf(previous);
}

BOOL GetProcessAffinityMask(HANDLE process, DWORD_PTR* processMask, DWORD_PTR* systemMask)
{
    cpu_set_t set;
    if (process != GetCurrentProcess() || !processMask || !systemMask) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (sched_getaffinity(static_cast<pid_t>(GetCurrentProcessId()), sizeof set, &set) != 0) {
        SetLastError(ErrnoToWin32(errno));
        return FALSE;
    }
    *processMask = MaskOf(set);
    // With 8 processors the system mask is (1 << 8) - 1 = 0xFF. From 64 up the shift would be
    // undefined, so all bits are set directly; a failed count is taken as one processor.
    long online = sysconf(_SC_NPROCESSORS_CONF);
    *systemMask = online >= 64 ? ~DWORD_PTR(0) : (DWORD_PTR(1) << (online > 0 ? online : 1)) - 1;
    return TRUE;
}

BOOL SetProcessAffinityMask(HANDLE process, DWORD_PTR mask)
{
    if (process != GetCurrentProcess() || mask == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    cpu_set_t wanted = SetOf(mask);
    // Linux keeps affinity per thread, so the mask is applied to each thread id listed here.
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) {
        SetLastError(ErrnoToWin32(errno));
        return FALSE;
    }
    BOOL result = TRUE;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        pid_t tid = static_cast<pid_t>(atoi(entry->d_name));
        // ESRCH means that the thread ended after it was listed, which is no failure. After
        // another error the loop still goes on, so some threads may carry the new mask although
        // FALSE is returned.
        if (sched_setaffinity(tid, sizeof wanted, &wanted) != 0 && errno != ESRCH) {
            SetLastError(ErrnoToWin32(errno));
            result = FALSE;
        }
    }
    closedir(tasks);
    return result;
}
