// Child program of the settings tests, on the user defaults of the inherited XDG_CONFIG_HOME:
//   read    prints the settings "Zoom", "Paper" (a colour) and "Title", one per line
//   write   sets them to 12, red and "Report €"
#include <cstdio>
#include <cwchar>

#include "PObj/ModuleStartup.h"
#include "Wemu/SyncSetupColor.h"

int PelmMain(int argc, wchar_t** argv)
{
    if (argc != 2)
        return 2;
    PObj::CSyncSetup<int> zoom(L"View", L"Zoom", 5);
    PObj::CSyncSetupColor paper(L"Shell\\Options\\Colors", L"Paper", 0x800000);
    PObj::CSyncSetup<PObj::CUnicodeString> title(L"View", L"Title", L"untitled");
    if (wcscmp(argv[1], L"write") == 0) {
        zoom.Set(12);
        paper.Set(0x0000FF);
        title.Set(L"Report \u20AC");
        return 0;
    }
    if (wcscmp(argv[1], L"read") == 0) {
        const PObj::CUnicodeString text = PObj::CUnicodeString::Formatted(
            L"%d\n%s\n%s\n", zoom.Get(), paper.ConvertToString(paper.Get()).Ptr(), title.Get().Ptr());
        fputs(PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr(), stdout);
        return 0;
    }
    return 2;
}
