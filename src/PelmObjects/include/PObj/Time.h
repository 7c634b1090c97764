// Points in time and their differences, counted in 100-nanosecond units. A time counts from
// 1 January 1601, 00:00 UTC, the origin of the file times of the port layer.
#pragma once

#include <cstdint>

#include "PObj/Base.h"
#include "PObj/TextForms.h"

// A file time of the port layer: the two halves of a count of 100-nanosecond units from 1601.
struct FILETIME {
    uint32_t dwLowDateTime;
    uint32_t dwHighDateTime;
};

// Calendar fields of a time; the day of the week counts from 0 (Sunday).
struct SYSTEMTIME {
    uint16_t wYear;
    uint16_t wMonth;
    uint16_t wDayOfWeek;
    uint16_t wDay;
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wMilliseconds;
};

namespace PObj {

// Days of the week, from 1 (Sunday) to 7 (Saturday).
enum TDayOfWeek {
    DW_Sunday = 1,
    DW_Monday = 2,
    DW_Tuesday = 3,
    DW_Wednesday = 4,
    DW_Thursday = 5,
    DW_Friday = 6,
    DW_Saturday = 7,
};

class CUnicodeString;

class CTimeSpan {
public:
    CTimeSpan() : span(0) {}
    explicit CTimeSpan(int64_t span) : span(span) {}
    CTimeSpan(int days, int hours, int minutes, int seconds, int milliseconds, int microseconds)
        : span(days * INT64_C(864000000000) + hours * INT64_C(36000000000) + minutes * INT64_C(600000000) +
               seconds * INT64_C(10000000) + milliseconds * INT64_C(10000) + microseconds * INT64_C(10))
    {
    }

    int64_t GetSpan() const { return span; }
    // Whole days, truncated toward zero.
    int64_t GetDays() const { return span / INT64_C(864000000000); }
    // The parts of the span: hours within the day, minutes within the hour, seconds within the
    // minute, the millisecond within the second and the microsecond within the millisecond.
    int GetHours() const { return static_cast<int>(GetTotalHours() % 24); }
    int GetMinutes() const { return static_cast<int>(GetTotalMinutes() % 60); }
    int GetSeconds() const { return static_cast<int>(GetTotalSeconds() % 60); }
    int GetMilliseconds() const { return static_cast<int>(GetTotalMilliseconds() % 1000); }
    int GetMicroseconds() const { return static_cast<int>(GetTotalMicroseconds() % 1000); }
    // The whole span in one unit, truncated toward zero.
    int64_t GetTotalHours() const { return span / INT64_C(36000000000); }
    int64_t GetTotalMinutes() const { return span / INT64_C(600000000); }
    int64_t GetTotalSeconds() const { return span / INT64_C(10000000); }
    int64_t GetTotalMilliseconds() const { return span / INT64_C(10000); }
    int64_t GetTotalMicroseconds() const { return span / INT64_C(10); }
    // strftime-like fields: %D the whole days, %H, %M, %S the hours, minutes and seconds within the
    // day, hour and minute (two digits), %h, %m, %s the total hours, minutes and seconds, %% a percent
    // sign; any other character stands for itself. A negative span shows its magnitude behind a minus.
    POBJ_API CUnicodeString UnicodeFormat(const wchar_t* format) const;

    bool operator>(const CTimeSpan& other) const { return span > other.span; }
    bool operator<(const CTimeSpan& other) const { return span < other.span; }
    bool operator>=(const CTimeSpan& other) const { return span >= other.span; }
    bool operator<=(const CTimeSpan& other) const { return span <= other.span; }
    bool operator==(const CTimeSpan& other) const { return span == other.span; }
    bool operator!=(const CTimeSpan& other) const { return span != other.span; }

private:
    int64_t span;
};

class CTime {
public:
    CTime() : time(0) {}
    explicit CTime(int64_t time) : time(time) {}
    // The zero time (what a default-constructed time holds).
    static CTime CreateZeroTime() { return CTime(); }
    // A time from calendar fields in local time (month 1 to 12); fields out of their range carry
    // over into the next larger field.
    POBJ_API CTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                   int microsecond);
    // The same from calendar fields in GMT.
    POBJ_API static CTime CreateFromTimeGmt(int year, int month, int day, int hour, int minute, int second,
                                            int millisecond, int microsecond);
    // From the fields of a local-time record (the day of the week is not read).
    POBJ_API explicit CTime(const SYSTEMTIME& fields);
    // From the fields of a GMT record.
    POBJ_API static CTime CreateFromSystemTimeGmt(const SYSTEMTIME& fields);
    // From seconds since 1970-01-01 00:00 GMT.
    POBJ_API static CTime CreateFromTimeT(int64_t seconds);
    // Three-way comparison of two times, for the sorts.
    static int Cmp(const CTime* a, const CTime* b) { return a->time < b->time ? -1 : (a->time > b->time ? 1 : 0); }
    // The calendar fields in local time and in GMT.
    POBJ_API void GetAsSystemTime(SYSTEMTIME& fields) const;
    POBJ_API void GetAsSystemTimeGmt(SYSTEMTIME& fields) const;
    // The day of the week in local time.
    POBJ_API TDayOfWeek GetDayOfWeek() const;

    int64_t GetTime() const { return time; }
    // Now, from the system clock; or the time fixed with SetCurrentTimeOverride.
    POBJ_API static CTime GetCurrentTime();
    // Fixes what GetCurrentTime answers in this process (for tests); a time of 0 lets the system
    // clock answer again.
    POBJ_API static void SetCurrentTimeOverride(const CTime& fixed);
    // The time in GMT through a strftime format ("%d.%m.%Y %H:%M:%S").
    POBJ_API CUnicodeString UnicodeFormatGmt(const wchar_t* format) const;
    // The time in local time through a strftime format, in the C locale ("%x %X": "12/15/13 21:30:00").
    POBJ_API CUnicodeString UnicodeFormat(const wchar_t* format) const;
    // A file time taken as GMT; the count is the same.
    static CTime CreateFromFileTimeGmt(const FILETIME& fileTime)
    {
        return CTime(static_cast<int64_t>((static_cast<uint64_t>(fileTime.dwHighDateTime) << 32) |
                                          fileTime.dwLowDateTime));
    }

    bool operator==(const CTime& other) const { return time == other.time; }
    bool operator!=(const CTime& other) const { return time != other.time; }
    bool operator<(const CTime& other) const { return time < other.time; }
    bool operator>(const CTime& other) const { return time > other.time; }
    bool operator<=(const CTime& other) const { return time <= other.time; }
    bool operator>=(const CTime& other) const { return time >= other.time; }
    CTimeSpan operator-(const CTime& other) const { return CTimeSpan(time - other.time); }
    CTime operator+(const CTimeSpan& span) const { return CTime(time + span.GetSpan()); }
    CTime operator-(const CTimeSpan& span) const { return CTime(time - span.GetSpan()); }

private:
    int64_t time;
};

// The millisecond tick count that delayed user-interface operations measure their wait with:
// GetTickCount unless replaced. The source is kept once, in this library, so that replacing it (in
// a test) reaches every module that waits with it; null restores GetTickCount.
typedef uint32_t (*TDelayTickSource)();
POBJ_API uint32_t GetDelayTicks();
POBJ_API void SetDelayTickSource(TDelayTickSource source);

// The library's constant times: the zero time (value 0) and the infinite time, later than any other.
inline CTime GetZeroTime()
{
    return CTime();
}
inline CTime GetInfiniteTime()
{
    return CTime(INT64_MAX);
}

class CArchive;
// A time and a span are stored as their 8-byte tick counts.
POBJ_API CArchive& operator<<(CArchive& archive, const CTime& time);
POBJ_API CArchive& operator>>(CArchive& archive, CTime& time);
POBJ_API CArchive& operator<<(CArchive& archive, const CTimeSpan& span);
POBJ_API CArchive& operator>>(CArchive& archive, CTimeSpan& span);

inline CTime min(const CTime& a, const CTime& b)
{
    return a < b ? a : b;
}

// The text form of a time, as the settings keep it: the time value in decimal.
inline CUnicodeString UnicodeStr(const CTime& value)
{
    return UnicodeStr(static_cast<long long>(value.GetTime()));
}
inline bool Value(const CUnicodeString& text, CTime& out)
{
    long long value = 0;
    if (!Value(text, value))
        return false;
    out = CTime(static_cast<int64_t>(value));
    return true;
}

}  // namespace PObj
