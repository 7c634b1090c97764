// Calendar fields of times, in local time and in GMT, through the C library's time zone rules.
#include <ctime>

#include "PObj/Time.h"

#include "PObj/Archive.h"

namespace PObj {

namespace {

// Converts between the tick count a CTime keeps and calendar fields. Reading goes through Split,
// then localtime_r or gmtime_r, then Fill; building goes through MakeFields, then mktime or
// timegm, then Join. The archive operators at the end store only the tick count, for times and
// spans alike.
constexpr int64_t ticksPerSecond = 10000000;
// Ticks from 1601-01-01 to 1970-01-01.
constexpr int64_t unixEpochTicks = INT64_C(116444736000000000);

struct CSplitTime {
    time_t seconds;    // since 1970, rounded down
    int64_t fraction;  // ticks within the second, 0 to 9 999 999
};

CSplitTime Split(int64_t ticks)
{
    int64_t sinceEpoch = ticks - unixEpochTicks;
    int64_t seconds = sinceEpoch / ticksPerSecond;
    int64_t fraction = sinceEpoch % ticksPerSecond;
    // Division rounds toward zero, so times before 1970 need a step down. One tick before 1970
    // gives seconds 0 and fraction -1, which becomes seconds -1 and fraction 9 999 999.
    if (fraction < 0) {
        fraction += ticksPerSecond;
        seconds--;
    }
    return CSplitTime{static_cast<time_t>(seconds), fraction};
}

struct tm MakeFields(int year, int month, int day, int hour, int minute, int second)
{
    struct tm fields = {};
    // struct tm counts years from 1900 and months from 0: March 2024 is stored as 124 and 2.
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // Lets mktime work out from the time zone rules whether daylight saving applies.
    fields.tm_isdst = -1;
    return fields;
}

int64_t Join(time_t seconds, int millisecond, int microsecond)
{
    // A millisecond is 10 000 ticks and a microsecond 10, so 5 ms and 7 µs add 50 070. The 64-bit
    // constants keep the products from overflowing int.
    return static_cast<int64_t>(seconds) * ticksPerSecond + unixEpochTicks + millisecond * INT64_C(10000) +
           microsecond * INT64_C(10);
}

void Fill(const struct tm& fields, int64_t fraction, SYSTEMTIME& out)
{
    out.wYear = static_cast<uint16_t>(fields.tm_year + 1900);
    out.wMonth = static_cast<uint16_t>(fields.tm_mon + 1);
    out.wDayOfWeek = static_cast<uint16_t>(fields.tm_wday);
    out.wDay = static_cast<uint16_t>(fields.tm_mday);
    out.wHour = static_cast<uint16_t>(fields.tm_hour);
    out.wMinute = static_cast<uint16_t>(fields.tm_min);
    out.wSecond = static_cast<uint16_t>(fields.tm_sec);
    // Cuts off what is below a millisecond: fraction 9 999 999 gives 999. A time rebuilt from
    // these fields can therefore be up to 9 999 ticks earlier.
    out.wMilliseconds = static_cast<uint16_t>(fraction / 10000);
}

}  // namespace

CTime::CTime(int year, int month, int day, int hour, int minute, int second, int millisecond, int microsecond)
{
    struct tm fields = MakeFields(year, month, day, hour, minute, second);
    time = Join(mktime(&fields), millisecond, microsecond);
}

CTime CTime::CreateFromTimeGmt(int year, int month, int day, int hour, int minute, int second, int millisecond,
                               int microsecond)
{
    struct tm fields = MakeFields(year, month, day, hour, minute, second);
    // timegm reads the fields as GMT, so the process's time zone has no effect.
    return CTime(Join(timegm(&fields), millisecond, microsecond));
}

void CTime::GetAsSystemTime(SYSTEMTIME& out) const
{
    CSplitTime split = Split(time);
    struct tm fields = {};
    // localtime_r answers null when the year does not fit its field.
    if (!localtime_r(&split.seconds, &fields))
        POBJ_INTERNAL_ERROR();
    Fill(fields, split.fraction, out);
}

void CTime::GetAsSystemTimeGmt(SYSTEMTIME& out) const
{
    CSplitTime split = Split(time);
    struct tm fields = {};
    if (!gmtime_r(&split.seconds, &fields))
        POBJ_INTERNAL_ERROR();
    Fill(fields, split.fraction, out);
}

// wDayOfWeek is not read; the date alone decides the weekday.
CTime::CTime(const SYSTEMTIME& fields)
    : CTime(fields.wYear, fields.wMonth, fields.wDay, fields.wHour, fields.wMinute, fields.wSecond,
            fields.wMilliseconds, 0)
{
}

CTime CTime::CreateFromSystemTimeGmt(const SYSTEMTIME& fields)
{
    return CreateFromTimeGmt(fields.wYear, fields.wMonth, fields.wDay, fields.wHour, fields.wMinute, fields.wSecond,
                             fields.wMilliseconds, 0);
}

CTime CTime::CreateFromTimeT(int64_t seconds)
{
    // Zero gives the start of 1970, and negative seconds give earlier times.
    return CTime(seconds * ticksPerSecond + unixEpochTicks);
}

namespace {

// A time or a span from its stored tick count.
template <typename T>
CArchive& loadTicks(CArchive& archive, T& value)
{
    // Read as long long to match the type the writing operators store, whatever type int64_t is on
    // the platform.
    long long ticks = 0;
    archive >> ticks;
    value = T(static_cast<int64_t>(ticks));
    return archive;
}

}  // namespace

CArchive& operator<<(CArchive& archive, const CTime& time)
{
    return archive << static_cast<long long>(time.GetTime());
}

CArchive& operator>>(CArchive& archive, CTime& time)
{
    return loadTicks(archive, time);
}

CArchive& operator<<(CArchive& archive, const CTimeSpan& span)
{
    return archive << static_cast<long long>(span.GetSpan());
}

CArchive& operator>>(CArchive& archive, CTimeSpan& span)
{
    return loadTicks(archive, span);
}

TDayOfWeek CTime::GetDayOfWeek() const
{
    SYSTEMTIME fields;
    GetAsSystemTime(fields);
    // Fill stores Sunday as 0, so the result runs from 1 for Sunday to 7 for Saturday, by the
    // local date.
    return static_cast<TDayOfWeek>(fields.wDayOfWeek + 1);
}

}  // namespace PObj
