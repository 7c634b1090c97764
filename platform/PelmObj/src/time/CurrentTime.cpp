// The current time, its override for tests, and GMT time texts.
#include <atomic>
#include <chrono>
#include <cwchar>
#include <ctime>

#include "PObj/Strings.h"
#include "PObj/Time.h"

namespace PObj {

namespace {

constexpr int64_t unixEpochAsTime = INT64_C(116444736000000000);
std::atomic<int64_t> fixedNow{0};

}  // namespace

CTime CTime::GetCurrentTime()
{
    int64_t fixed = fixedNow.load(std::memory_order_relaxed);
    if (fixed != 0)
        return CTime(fixed);
    using namespace std::chrono;
    const int64_t ticks =
        duration_cast<duration<int64_t, std::ratio<1, 10000000>>>(system_clock::now().time_since_epoch()).count();
    return CTime(ticks + unixEpochAsTime);
}

void CTime::SetCurrentTimeOverride(const CTime& fixed)
{
    fixedNow.store(fixed.GetTime(), std::memory_order_relaxed);
}

CUnicodeString CTime::UnicodeFormatGmt(const wchar_t* format) const
{
    SYSTEMTIME fields{};
    GetAsSystemTimeGmt(fields);
    std::tm parts{};
    parts.tm_year = fields.wYear - 1900;
    parts.tm_mon = fields.wMonth - 1;
    parts.tm_mday = fields.wDay;
    parts.tm_hour = fields.wHour;
    parts.tm_min = fields.wMinute;
    parts.tm_sec = fields.wSecond;
    parts.tm_wday = fields.wDayOfWeek;
    wchar_t buffer[256];
    size_t n = std::wcsftime(buffer, sizeof(buffer) / sizeof(buffer[0]), format, &parts);
    return CUnicodeString(buffer, static_cast<int>(n));
}

}  // namespace PObj
