// Children started suspended (see SuspendedSpawn.cpp).
#pragma once

#include <string>
#include <sys/types.h>

namespace PortProcessDetails {

// Makes the child, waiting before it runs the program; 0 or the errno of the failure. The resume
// end is the caller's to write (Resume) or close.
int SpawnSuspended(const std::string& program, char* const* argv, char* const* envp, const char* folder,
                   bool inheritHandles, pid_t* pid, int* resumeFd);
// Lets the child go on and closes the resume end.
bool Resume(int resumeFd);

}  // namespace PortProcessDetails
