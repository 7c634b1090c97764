// Child program of the application core's tests, working on the store of the inherited
// XDG_CONFIG_HOME and XDG_DATA_HOME:
//   recent <section> <maximum>    prints the recent list's entries, one a line, then "LastUsed=0|1"
//   debug-load                    loads the debug options and prints both bit sets and the strings
//   debug-roundtrip               loads and stores the debug options
//   debug-untitled <folder>       loads, sets the untitled batch folder and stores
#include <cstdio>
#include <cwchar>

#include "PObj/ModuleStartup.h"
#include "PObj/Strings.h"
#include "VQAppCore/DebugOptions.h"
#include "VQAppCore/RecentFileSettings.h"

namespace {

void printLine(const PObj::CUnicodeString& text)
{
    printf("%s\n", PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr());
}

}  // namespace

int PelmMain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return 2;
    const wchar_t* command = argv[1];
    if (wcscmp(command, L"recent") == 0 && argc == 4) {
        CRecentFileSettings list(static_cast<int>(wcstol(argv[3], nullptr, 10)));
        list.Load(argv[2]);
        for (int i = 0; i < list.GetSize(); i++)
            printLine(list.Get(i));
        printf("LastUsed=%d\n", list.IsLastOpenedMarked() ? 1 : 0);
        return 0;
    }
    CPelmDebugSupport& debug = CPelmDebugSupport::GetInstance();
    if (wcscmp(command, L"debug-load") == 0 && argc == 2) {
        debug.LoadSettings();
        printf("shell=%x tech=%x\n", debug.GetShellUIOptions()->GetAllAttributes(), debug.GetTechOptions()->GetAllAttributes());
        printLine(debug.GetUntitledBatchFolder());
        printLine(debug.GetDebugTestReportFile());
        printLine(debug.GetDebugTestsFile());
        printLine(debug.GetDebugHelpPath());
        printLine(debug.GetDebugHelpTag());
        printLine(debug.GetDebugConverter());
        printf("count=%d interval=%d\n", CPelmDebugSupport::GetParallelProcessMaxCount(), debug.GetStatisticSentInterval());
        return 0;
    }
    if (wcscmp(command, L"debug-roundtrip") == 0 && argc == 2) {
        debug.LoadSettings();
        debug.StoreSettings();
        return 0;
    }
    if (wcscmp(command, L"debug-untitled") == 0 && argc == 3) {
        debug.LoadSettings();
        debug.SetUntitledBatchFolder(argv[2]);
        debug.StoreSettings();
        return 0;
    }
    return 2;
}
