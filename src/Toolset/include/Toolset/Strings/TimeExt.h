// Calendar tools over the object library's times. Dates and times of day are those of local time;
// the week starts on Monday.
#pragma once

#include "PObj/Strings.h"
#include "PObj/Time.h"

namespace PObjExt {
namespace TimeUtils {

// The bit 1 << day (bits 1 to 7).
unsigned GetWeekdayFlag(PObj::TDayOfWeek day);
unsigned GetWeekdayFlag(const PObj::CTime& time);
// The following day (Saturday is followed by Sunday) and the preceding one.
PObj::TDayOfWeek GetNextDayOfWeek(PObj::TDayOfWeek day);
PObj::TDayOfWeek GetNextDayOfWeek(const PObj::CTime& time);
PObj::TDayOfWeek GetPrevDayOfWeek(PObj::TDayOfWeek day);
PObj::TDayOfWeek GetPrevDayOfWeek(const PObj::CTime& time);
PObj::TDayOfWeek GetFirstDayOfWeek();
// 0 for the first day of the week up to 6 for the last.
int DaysFromWeekStart(PObj::TDayOfWeek day);

// The span modulo one day, made non-negative.
PObj::CTimeSpan GetNormalizedTimeSpan(const PObj::CTimeSpan& span);
// Midnight of the time's date.
PObj::CTime GetDate(const PObj::CTime& time);
// The time of day, cut to whole microseconds.
PObj::CTimeSpan GetTimeSpan(const PObj::CTime& time);
// Midnight of the first and of the last day of the time's month, and of the Monday of its week.
PObj::CTime GetFirstMonthDay(const PObj::CTime& time);
PObj::CTime GetLastMonthDay(const PObj::CTime& time);
PObj::CTime GetWeekStartDate(const PObj::CTime& time);
// GMT less local time at 1970-01-01 00:00 (positive east of Greenwich).
PObj::CTimeSpan GetGmtOffset();

// Not provided: an internal error, then the zero time, respectively false.
PObj::CTime ParseDateTimeString(const PObj::CUnicodeString& text);
bool TryParseDateTimeString(const PObj::CUnicodeString& text, PObj::CTime& time);

}  // namespace TimeUtils
}  // namespace PObjExt
