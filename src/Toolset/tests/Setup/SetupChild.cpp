// Child program of the settings tests, working on the store of the inherited XDG_CONFIG_HOME:
//   get <section> <name>           prints the user setting's text, or "(none)"
//   set <section> <name> <text>    stores the user setting's text
//   default-number <name> <n>      stores a number in the user defaults
//   default-string <name> <text>   stores a text in the user defaults
#include <cstdio>
#include <cwchar>

#include "PObj/ModuleStartup.h"
#include "PObj/Setup.h"
#include "Wemu/SetupBaseAutoSync.h"

int PelmMain(int argc, wchar_t** argv)
{
    if (argc < 3)
        return 2;
    const wchar_t* command = argv[1];
    if (wcscmp(command, L"get") == 0 && argc == 4) {
        PObj::CSetup<PObj::CUnicodeString> setting(argv[2], argv[3], L"(none)");
        PObj::CUnicodeString text = setting.Get();
        printf("%s\n", PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr());
        return 0;
    }
    if (wcscmp(command, L"set") == 0 && argc == 5) {
        PObj::CSetup<PObj::CUnicodeString>(argv[2], argv[3], L"").Set(argv[4]);
        return 0;
    }
    if (wcscmp(command, L"default-number") == 0 && argc == 4) {
        double value = 0;
        if (!PObj::Value(PObj::CUnicodeString(argv[3]), value))
            return 2;
        UserDefaults::SetNumber(argv[2], value);
        return 0;
    }
    if (wcscmp(command, L"default-string") == 0 && argc == 4) {
        UserDefaults::SetString(argv[2], argv[3]);
        return 0;
    }
    return 2;
}
