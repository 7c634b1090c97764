// The process entry points of an executable: they hand over to the program's PelmMain.
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <vector>

#include "PObj/ByteStrings.h"
#include "PObj/Core.h"
#include "PObj/ModuleStartup.h"
#include "PObj/Object.h"

namespace {

// At least 1000 open files: the soft limit is raised up to the hard limit, never lowered.
void RaiseOpenFileLimit()
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    const rlim_t wanted = 1000;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        limit.rlim_cur = (limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= wanted) ? wanted : limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace

int PelmProgramEntry(int argc, char** argv)
{
    RaiseOpenFileLimit();
    if (PObj::HasStaticPartError())
        return -1;
    PObj::EndStaticPart();
    int result = -1;
    try {
        std::vector<PObj::CUnicodeString> arguments;
        std::vector<wchar_t*> vector(static_cast<size_t>(argc > 8 ? argc : 8) + 1, nullptr);
        PObj::CUnicodeString commandLine;
        arguments.reserve(static_cast<size_t>(argc > 0 ? argc : 0));
        for (int i = 0; i < argc; i++) {
            // Arguments are bytes: a file name that is not UTF-8 keeps its bytes.
            arguments.push_back(PObj::BytesToWide(argv[i], static_cast<int>(std::strlen(argv[i]))));
            // Its own body, so the vector's characters belong to this argument alone.
            vector[static_cast<size_t>(i)] = arguments.back().GetBuffer(arguments.back().Length());
            commandLine += PObj::QuoteCommandLineArgument(arguments.back());
            if (i + 1 < argc)
                commandLine += L' ';
        }
        SetCommandLineW(commandLine.Ptr());
        if (const char* group = getenv("SandboxGroup"))
            OSX::SetProcessIsInheritSandBoxWithContainerURL(group);
        result = PelmMain(argc, argc == 0 ? nullptr : vector.data());
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
        result = -1;
    }
    PObj::BeginStaticPart();
    return result;
}

int main(int argc, char** argv)
{
    return PelmProgramEntry(argc, argv);
}

int wmain(int argc, wchar_t** argv)
{
    if (PObj::HasStaticPartError())
        return -1;
    PObj::EndStaticPart();
    int result = -1;
    try {
        result = PelmMain(argc, argv);
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
        result = -1;
    }
    PObj::BeginStaticPart();
    return result;
}
