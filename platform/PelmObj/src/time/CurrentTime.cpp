// The current time, its override for tests, and GMT time texts.
#include <atomic>
#include <chrono>
#include <cwchar>
#include <ctime>

#include "PObj/PortLayer.h"
#include "PObj/Strings.h"
#include "PObj/Time.h"
#include "TimeText.h"

namespace PObj {

namespace {

// Supplies the current time and the delay tick count, each with a replaceable source kept in an
// atomic, and formats times in GMT.
constexpr int64_t unixEpochAsTime = INT64_C(116444736000000000);
std::atomic<int64_t> fixedNow{0};

uint32_t systemTicks()
{
    return GetTickCount();
}

std::atomic<TDelayTickSource> delayTickSource{&systemTicks};

}  // namespace

CTime CTime::GetCurrentTime()
{
    int64_t fixed = fixedNow.load(std::memory_order_relaxed);
    // Zero means no override, so setting a CTime of zero ticks brings the real clock back.
    if (fixed != 0)
        return CTime(fixed);
    using namespace std::chrono;
    // Counts ticks of 100 ns since 1970; the constant then moves them to the 1601 base.
    const int64_t ticks =
        duration_cast<duration<int64_t, std::ratio<1, 10000000>>>(system_clock::now().time_since_epoch()).count();
    return CTime(ticks + unixEpochAsTime);
}

void CTime::SetCurrentTimeOverride(const CTime& fixed)
{
    fixedNow.store(fixed.GetTime(), std::memory_order_relaxed);
}

uint32_t GetDelayTicks()
{
    return delayTickSource.load()();
}

void SetDelayTickSource(TDelayTickSource source)
{
    // Null restores systemTicks, so GetDelayTicks has a function to call.
    delayTickSource.store(source ? source : &systemTicks);
}

CUnicodeString CTime::UnicodeFormatGmt(const wchar_t* format) const
{
    SYSTEMTIME fields{};
    GetAsSystemTimeGmt(fields);
    // Uses the process's locale; GMT has no daylight saving, hence 0.
    return FormatTimeFields(fields, format, false, 0);
}

}  // namespace PObj
