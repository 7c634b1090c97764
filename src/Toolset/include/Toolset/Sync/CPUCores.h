// The number of processors, and moving the calling thread from processor to processor.
#pragma once

#include <cstdint>

namespace CPU {

class CCPUCoreDetector {
public:
    CCPUCoreDetector() { performDetection(); }
    // Counts the processors again; 1 when the system does not tell.
    void performDetection();
    int GetLogicalProcessorsCount() const { return logicalProcessors; }
    int GetCoresCount() const { return cores; }

    // The count a query's answer gives: the answer, or 1 when the query failed (answer below 1).
    static int countFromQuery(long answer) { return answer >= 1 && answer <= 0x7FFFFFFF ? static_cast<int>(answer) : 1; }

private:
    int logicalProcessors;
    int cores;
};

// Runs the calling thread on each processor of the process in turn. The thread's affinity (and,
// when asked, the process's) as found at construction is restored by the destructor.
class CAffinityMaskSwitcher {
public:
    explicit CAffinityMaskSwitcher(bool restoreProcessAffinity);
    ~CAffinityMaskSwitcher();
    CAffinityMaskSwitcher(const CAffinityMaskSwitcher&) = delete;
    CAffinityMaskSwitcher& operator=(const CAffinityMaskSwitcher&) = delete;

    // Moves to the lowest processor that may be visited.
    void SwitchFirst();
    // Moves to the next higher one; false, changing nothing, when none is left.
    bool SwitchNext();
    uint64_t GetCurrentMask() const { return currentMask; }
    uint64_t GetVisitingMask() const { return visitingMask; }

private:
    void switchTo(uint64_t mask);

    bool restoreProcessAffinity;
    bool saved;  // whether the masks below were read; nothing is restored otherwise
    uint64_t savedThreadMask;
    uint64_t savedProcessMask;
    uint64_t visitingMask;
    uint64_t currentMask;
};

}  // namespace CPU
