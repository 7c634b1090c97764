// Prints what PelmMain received, one line each, for the entry-point tests:
// "argc N", "null-argv" when the vector is null, "arg I <UTF-8>", "cmdline <UTF-8>", "nofile <soft limit>".
#include <cstdio>
#include <cwchar>
#include <sys/resource.h>

#include "PObj/ModuleStartup.h"
#include "PObj/Strings.h"

namespace {
void PrintWide(const char* label, const wchar_t* text)
{
    PObj::CString utf8 = PObj::WideToUtf8(text, static_cast<int>(wcslen(text)));
    printf("%s%s\n", label, utf8.Ptr());
}
}  // namespace

int PelmMain(int argc, wchar_t** argv)
{
    // Linux always passes at least the program name, so an empty argument vector is entered anew.
    if (argc == 2 && wcscmp(argv[1], L"--enter-without-arguments") == 0)
        return PelmProgramEntry(0, nullptr);
    printf("argc %d\n", argc);
    if (!argv)
        printf("null-argv\n");
    for (int i = 0; argv && i < argc; i++) {
        char label[32];
        snprintf(label, sizeof label, "arg %d ", i);
        PrintWide(label, argv[i]);
    }
    PrintWide("cmdline ", GetCommandLineW());
    struct rlimit limit;
    getrlimit(RLIMIT_NOFILE, &limit);
    printf("nofile %llu\n", static_cast<unsigned long long>(limit.rlim_cur));
    return 7;
}
