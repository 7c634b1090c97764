/*
 * Formats a printf-style message, sends it to syslog, echoes it to standard error when the atomic
 * flag is set, and last hands it to the hook if there is one. The hook is read and replaced under
 * one mutex.
 */
#include "Cocoa/NSLog.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <syslog.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<bool> echo{false};

std::mutex& HookLock()
{
    // Made on the heap and never deleted, so it still exists for messages logged while statics are
    // being destroyed.
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::function<void(const std::string&)>& Hook()
{
    static auto* hook = new std::function<void(const std::string&)>;
    return *hook;
}

}  // namespace

void NSLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Measuring uses up a va_list, so it gets the copy and args stays fresh for the real
    // formatting.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::vector<char> text(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    const std::string line(text.data());

    ::syslog(LOG_USER | LOG_NOTICE, "%s", line.c_str());
    if (echo.load()) {
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        tm local;
        localtime_r(&now.tv_sec, &local);
        char stamp[32];
        strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
        fprintf(stderr, "%s.%03ld %s[%u:%u] %s\n", stamp, now.tv_nsec / 1000000, program_invocation_short_name,
                static_cast<unsigned>(::getpid()), static_cast<unsigned>(::syscall(SYS_gettid)), line.c_str());
        fflush(stderr);
    }
    // Held through the call, so hooks run one at a time.
    std::lock_guard<std::mutex> guard(HookLock());
    if (Hook())
        Hook()(line);
}

void NSLogSetEcho(bool toStandardError)
{
    echo.store(toStandardError);
}

bool NSLogEchoes()
{
    return echo.load();
}

void NSLogSetHook(std::function<void(const std::string&)> hook)
{
    std::lock_guard<std::mutex> guard(HookLock());
    Hook() = std::move(hook);
}
