// A process that collects statistics for the tests: "count N" counts N quick-task opens and ends
// (its end writes them); "hold N STOPFILE" counts, says "ready" and keeps running its main loop, so
// that a request to write reaches it, until STOPFILE exists.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Cocoa/NSDate.h"
#include "Cocoa/NSRunLoop.h"
#include "PObj/Strings.h"
#include "VQSharedLib/SharedNames.h"
#include "VQSharedLib/Statistics.h"

namespace {

std::string Narrow(const wchar_t* text)
{
    return PObj::WideToUtf8(text, static_cast<int>(wcslen(text))).Ptr();
}

}  // namespace

int PelmMain(int argc, wchar_t** argv)
{
    if (argc < 3)
        return 2;
    const std::string command = Narrow(argv[1]);
    const int count = std::atoi(Narrow(argv[2]).c_str());
    IncreaseStatisticCounter(NSString::stringWithUnicodeString(PObj::CUnicodeString(VQGroupQT)).get(),
                             NSString::stringWithUnicodeString(PObj::CUnicodeString(VQCounterQTOpen)).get(), count);
    if (command == "count")
        return 0;
    if (command != "hold" || argc < 4)
        return 2;
    const std::string stop = Narrow(argv[3]);
    printf("ready\n");
    fflush(stdout);
    for (int i = 0; i < 600 && ::access(stop.c_str(), F_OK) != 0; i++)
        NSRunLoop::mainRunLoop()->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(0.05).get());
    return 0;
}
