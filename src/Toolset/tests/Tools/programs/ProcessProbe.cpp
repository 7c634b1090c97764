// Child program for the process tests:
//   exit N            ends with code N
//   sleep MS [FILE]   sleeps, then creates FILE when given, and ends with 0
//   args FILE ...     writes each argument after FILE on a line of its own (UTF-8) and ends with 3
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
#include <thread>

#include "PObj/ModuleStartup.h"
#include "PObj/Strings.h"

namespace {
std::string Utf8(const wchar_t* text)
{
    return PObj::WideToUtf8(text, static_cast<int>(wcslen(text))).Ptr();
}
}  // namespace

int PelmMain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return 100;
    std::string mode = Utf8(argv[1]);
    if (mode == "exit" && argc == 3)
        return std::stoi(Utf8(argv[2]));
    if (mode == "sleep" && argc >= 3) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(Utf8(argv[2]))));
        if (argc >= 4) {
            FILE* marker = fopen(Utf8(argv[3]).c_str(), "w");
            if (marker)
                fclose(marker);
        }
        return 0;
    }
    if (mode == "args" && argc >= 3) {
        FILE* out = fopen(Utf8(argv[2]).c_str(), "w");
        if (!out)
            return 101;
        for (int i = 3; i < argc; i++)
            fprintf(out, "%s\n", Utf8(argv[i]).c_str());
        fclose(out);
        return 3;
    }
    return 102;
}
