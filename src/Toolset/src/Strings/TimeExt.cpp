// Calendar tools: days of the week, dates, month and week boundaries.
#include "Toolset/Strings/TimeExt.h"

namespace PObjExt {
namespace TimeUtils {

namespace {

constexpr int64_t ticksPerDay = INT64_C(864000000000);
constexpr int64_t ticksPerSecond = 10000000;

// The first day of the week on the scale Sunday = 0, from the week-start setting "0" (Monday).
int ReadFirstDayOfWeek()
{
    int value = 0;
    if (!PObj::CUnicodeString(L"0").Value(value)) {
        POBJ_INTERNAL_ERROR();
        return 1;
    }
    return (value + 1) % 7;
}
const int firstDayOfWeek = ReadFirstDayOfWeek();

SYSTEMTIME LocalFields(const PObj::CTime& time)
{
    SYSTEMTIME fields;
    time.GetAsSystemTime(fields);
    return fields;
}

PObj::CTime LocalMidnight(int year, int month, int day)
{
    return PObj::CTime(year, month, day, 0, 0, 0, 0, 0);
}

}  // namespace

unsigned GetWeekdayFlag(PObj::TDayOfWeek day)
{
    return 1u << day;
}

unsigned GetWeekdayFlag(const PObj::CTime& time)
{
    return GetWeekdayFlag(time.GetDayOfWeek());
}

PObj::TDayOfWeek GetNextDayOfWeek(PObj::TDayOfWeek day)
{
    return day >= PObj::DW_Saturday ? PObj::DW_Sunday : static_cast<PObj::TDayOfWeek>(day + 1);
}

PObj::TDayOfWeek GetNextDayOfWeek(const PObj::CTime& time)
{
    return GetNextDayOfWeek(time.GetDayOfWeek());
}

PObj::TDayOfWeek GetPrevDayOfWeek(PObj::TDayOfWeek day)
{
    return day <= PObj::DW_Sunday ? PObj::DW_Saturday : static_cast<PObj::TDayOfWeek>(day - 1);
}

PObj::TDayOfWeek GetPrevDayOfWeek(const PObj::CTime& time)
{
    return GetPrevDayOfWeek(time.GetDayOfWeek());
}

PObj::TDayOfWeek GetFirstDayOfWeek()
{
    return static_cast<PObj::TDayOfWeek>(firstDayOfWeek + 1);
}

int DaysFromWeekStart(PObj::TDayOfWeek day)
{
    return (static_cast<int>(day) - static_cast<int>(GetFirstDayOfWeek()) + 7) % 7;
}

PObj::CTimeSpan GetNormalizedTimeSpan(const PObj::CTimeSpan& span)
{
    int64_t ticks = span.GetSpan() % ticksPerDay;
    if (ticks < 0)
        ticks += ticksPerDay;
    return PObj::CTimeSpan(ticks);
}

PObj::CTime GetDate(const PObj::CTime& time)
{
    SYSTEMTIME fields = LocalFields(time);
    return LocalMidnight(fields.wYear, fields.wMonth, fields.wDay);
}

PObj::CTimeSpan GetTimeSpan(const PObj::CTime& time)
{
    SYSTEMTIME fields = LocalFields(time);
    int64_t fraction = time.GetTime() % ticksPerSecond;
    if (fraction < 0)
        fraction += ticksPerSecond;
    return PObj::CTimeSpan(fields.wHour * INT64_C(36000000000) + fields.wMinute * INT64_C(600000000) +
                           fields.wSecond * ticksPerSecond + fraction / 10 * 10);
}

PObj::CTime GetFirstMonthDay(const PObj::CTime& time)
{
    SYSTEMTIME fields = LocalFields(time);
    return LocalMidnight(fields.wYear, fields.wMonth, 1);
}

PObj::CTime GetLastMonthDay(const PObj::CTime& time)
{
    SYSTEMTIME fields = LocalFields(time);
    if (fields.wMonth == 12)
        return LocalMidnight(fields.wYear, 12, 31);
    // Day 0 of the next month is the last day of this one.
    return LocalMidnight(fields.wYear, fields.wMonth + 1, 0);
}

PObj::CTime GetWeekStartDate(const PObj::CTime& time)
{
    SYSTEMTIME fields = LocalFields(time);
    const int back = DaysFromWeekStart(static_cast<PObj::TDayOfWeek>(fields.wDayOfWeek + 1));
    return LocalMidnight(fields.wYear, fields.wMonth, fields.wDay - back);
}

PObj::CTimeSpan GetGmtOffset()
{
    return PObj::CTime::CreateFromTimeGmt(1970, 1, 1, 0, 0, 0, 0, 0) - PObj::CTime(1970, 1, 1, 0, 0, 0, 0, 0);
}

PObj::CTime ParseDateTimeString(const PObj::CUnicodeString&)
{
    POBJ_INTERNAL_ERROR();
    return PObj::CTime();
}

bool TryParseDateTimeString(const PObj::CUnicodeString&, PObj::CTime&)
{
    POBJ_INTERNAL_ERROR();
    return false;
}

}  // namespace TimeUtils
}  // namespace PObjExt
