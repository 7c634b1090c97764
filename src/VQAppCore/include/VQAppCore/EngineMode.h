// The processor facts behind the number of the engine's background recognition processes.
#pragma once

#include <cstdint>

#include "PObj/Strings.h"
#include "VQAppCore/VQAppCoreBase.h"

// Executes CPUID with the leaf in EAX and 0 in ECX and stores EAX, EBX, ECX and EDX; on processors
// without the instruction an internal error, and the four outputs are 0.
VQAPPCORE_API void cpuID(uint32_t leaf, uint32_t& eax, uint32_t& ebx, uint32_t& ecx, uint32_t& edx);

// The processors the system runs: the logical processors online, the physical cores behind them
// (distinct core and package pairs of their topology), and whether cores run more than one logical
// processor. Read from the system's processor folder ("/sys/devices/system/cpu"); where that says
// nothing, the online count (sysconf) stands for both counts.
VQAPPCORE_API void detectCpu(int& logicalCount, int& coreCount, bool& hyperThreading);

// The same facts read from another processor folder (its "online" list and each
// "cpuN/topology/core_id" and "physical_package_id"); a folder without an "online" list gives the
// online count of the system for both counts.
VQAPPCORE_API void detectCpuInFolder(const PObj::CUnicodeString& folder, int& logicalCount, int& coreCount,
                                     bool& hyperThreading);

// Makes detectCpu read another processor folder (empty: the system's); for tests of the counts.
VQAPPCORE_API void SetCpuInformationFolder(const PObj::CUnicodeString& folder);

// The number of background processes for a core count and the debug limit "ParallelProcessCount":
// min(3, cores - 1) on more than two cores, else max(1, cores); then at most the limit and at least 1.
VQAPPCORE_API int BackgroundProcessesForCores(int cores, int limit);

// The number of the engine's readers: the background processes, and in a run without a window one
// more on the core that the window would keep (its main thread only waits for the readers), as far
// as the cores and the debug limit go.
VQAPPCORE_API int ReadersForCores(int cores, int limit, bool windowless);
