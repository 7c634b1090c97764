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
    bool operator>(const CTimeSpan& other) const { return span > other.span; }
    bool operator==(const CTimeSpan& other) const { return span == other.span; }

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
    CTimeSpan operator-(const CTime& other) const { return CTimeSpan(time - other.time); }

private:
    int64_t time;
};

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
