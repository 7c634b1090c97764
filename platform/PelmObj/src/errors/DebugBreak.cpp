// Address texts and the debugger break.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "PObj/MessageBox.h"

namespace PObj {

CUnicodeString UnicodeFormatAddress(const void* address)
{
    return CUnicodeString::Formatted(L"0x%016llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address)));
}

void PelmBreakPoint()
{
    // A tracer shows in the process status; without one a trap would end the process.
    FILE* status = fopen("/proc/self/status", "r");
    if (!status)
        return;
    char line[256];
    long tracer = 0;
    while (fgets(line, sizeof line, status))
        if (strncmp(line, "TracerPid:", 10) == 0)
            tracer = strtol(line + 10, nullptr, 10);
    fclose(status);
    if (tracer != 0)
        raise(SIGTRAP);
}

}  // namespace PObj
