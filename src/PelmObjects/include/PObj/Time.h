// Points in time and their differences, counted in 100-nanosecond units. A time counts from
// 1 January 1601, 00:00 UTC, the origin of the file times of the port layer.
#pragma once

#include <cstdint>

// A file time of the port layer: the two halves of a count of 100-nanosecond units from 1601.
struct FILETIME {
    uint32_t dwLowDateTime;
    uint32_t dwHighDateTime;
};

namespace PObj {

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

    int64_t GetTime() const { return time; }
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

}  // namespace PObj
