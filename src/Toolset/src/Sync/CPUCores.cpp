// Processor count and affinity switching.
#include "Toolset/Sync/CPUCores.h"

#include <unistd.h>

#include "PObj/Object.h"
#include "PObj/PortSync.h"
#include "Toolset/Sync/SyncObject.h"

namespace CPU {

void CCPUCoreDetector::performDetection()
{
    logicalProcessors = cores = countFromQuery(sysconf(_SC_NPROCESSORS_ONLN));
}

CAffinityMaskSwitcher::CAffinityMaskSwitcher(bool restoreProcessAffinity)
    : restoreProcessAffinity(restoreProcessAffinity), saved(false), savedThreadMask(0), savedProcessMask(0),
      visitingMask(0), currentMask(0)
{
    DWORD_PTR processMask = 0;
    DWORD_PTR systemMask = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask)) {
        POBJ_INTERNAL_ERROR_CODE(GetLastError());
        return;
    }
    // Setting a mask answers the one before; the thread's own mask is put back at once.
    DWORD_PTR threadMask = SetThreadAffinityMask(GetCurrentThread(), processMask);
    if (threadMask == 0) {
        POBJ_INTERNAL_ERROR_CODE(GetLastError());
        return;
    }
    SetThreadAffinityMask(GetCurrentThread(), threadMask);
    savedThreadMask = threadMask;
    savedProcessMask = processMask;
    visitingMask = processMask;
    saved = true;
}

CAffinityMaskSwitcher::~CAffinityMaskSwitcher()
{
    if (!saved)
        return;
    SetThreadAffinityMask(GetCurrentThread(), savedThreadMask);
    if (restoreProcessAffinity)
        SetProcessAffinityMask(GetCurrentProcess(), savedProcessMask);
}

void CAffinityMaskSwitcher::switchTo(uint64_t mask)
{
    currentMask = mask;
    if (SetThreadAffinityMask(GetCurrentThread(), mask) == 0)
        POBJ_INTERNAL_ERROR_CODE(GetLastError());
}

void CAffinityMaskSwitcher::SwitchFirst()
{
    if (visitingMask == 0) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    switchTo(visitingMask & (~visitingMask + 1));
}

bool CAffinityMaskSwitcher::SwitchNext()
{
    uint64_t mask = currentMask;
    do {
        mask <<= 1;
    } while (mask != 0 && (mask & visitingMask) == 0);
    if (mask == 0)
        return false;
    switchTo(mask);
    return true;
}

}  // namespace CPU
