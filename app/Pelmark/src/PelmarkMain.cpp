// The program Pelmark: the application that hosts the core, without a window. See README.md.
#include <vector>

#include "PObj/Strings.h"
#include "PelmarkHost.h"

// Before any library starts a thread.
__attribute__((constructor(101))) static void BlockStopSignalsAtStart()
{
    PelmarkHost::BlockStopSignals();
}

int PelmMain(int argc, wchar_t** argv)
{
    std::vector<PObj::CUnicodeString> arguments;
    for (int i = 0; i < argc; i++)
        arguments.emplace_back(argv[i]);
    return PelmarkHost::Run(arguments);
}
