/*
 * Checks the calendar helpers: weekdays, spans within a day, the dates of a day's month and week,
 * and the offset from GMT. CTime values are built from local time, so the tests that depend on it
 * run in the InTimeZone fixture, which fixes the zone and later restores it. Times and spans are
 * compared as raw counts of 100 nanoseconds.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "PObjTesting.h"
#include "Toolset/Strings/TimeExt.h"

using namespace PObjExt::TimeUtils;
using PObj::CTime;
using PObj::CTimeSpan;

namespace {

// 3600 seconds of 10,000,000 units, each unit being 100 nanoseconds.
constexpr int64_t hour = INT64_C(36000000000);
constexpr int64_t day = 24 * hour;

// Runs the test in a time zone of its own and restores the previous one.
class InTimeZone : public ::testing::Test {
protected:
    void Use(const char* zone)
    {
        setenv("TZ", zone, 1);
        // Makes the C library take up the changed variable.
        tzset();
    }
    void SetUp() override
    {
        const char* old = getenv("TZ");
        hadZone = old != nullptr;
        // Copied before Use runs, because setenv may invalidate the text that getenv returned.
        if (old)
            oldZone = old;
        Use("CET-1CEST,M3.5.0,M10.5.0/3");  // Central Europe, summer time from the last Sunday of March
    }
    void TearDown() override
    {
        if (hadZone)
            setenv("TZ", oldZone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Tells an unset variable from an empty one, so that TearDown can unset it again.
    bool hadZone = false;
    std::string oldZone;
};

// Reads the fields in the zone set at the time of the call, so it belongs after Use. The two zeros
// are milliseconds and microseconds.
CTime Local(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return CTime(y, m, d, h, min, s, 0, 0);
}


TEST(DaysOfWeek, FlagsNeighboursAndTheMondayWeek)
{
    EXPECT_EQ(PObj::DW_Monday, GetFirstDayOfWeek());
    struct Case {
        PObj::TDayOfWeek day;
        unsigned flag;
        PObj::TDayOfWeek next, prev;
        int fromWeekStart;
    };
    // The flag moves up one bit per day, from 0x02 for Sunday to 0x80 for Saturday. With weeks
    // starting on Monday, Sunday is the last day, 6 from the start.
    const Case cases[] = {
        {PObj::DW_Sunday, 0x02, PObj::DW_Monday, PObj::DW_Saturday, 6},
        {PObj::DW_Monday, 0x04, PObj::DW_Tuesday, PObj::DW_Sunday, 0},
        {PObj::DW_Wednesday, 0x10, PObj::DW_Thursday, PObj::DW_Tuesday, 2},
        {PObj::DW_Saturday, 0x80, PObj::DW_Sunday, PObj::DW_Friday, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.flag, GetWeekdayFlag(c.day)) << c.day;
        EXPECT_EQ(c.next, GetNextDayOfWeek(c.day)) << c.day;
        EXPECT_EQ(c.prev, GetPrevDayOfWeek(c.day)) << c.day;
        EXPECT_EQ(c.fromWeekStart, DaysFromWeekStart(c.day)) << c.day;
    }
}

TEST(TimeSpans, NormalizedIntoOneDay)
{
    // Negative spans count back from the end of a day: three days and an hour below zero give 23
    // hours, where a plain remainder would give -1 hour. A whole negative day gives 0.
    const int64_t cases[][2] = {{0, 0}, {5, 5}, {day + 5, 5}, {-1, day - 1}, {-day, 0}, {-3 * day - hour, 23 * hour}};
    for (const auto& c : cases)
        EXPECT_EQ(c[1], GetNormalizedTimeSpan(CTimeSpan(c[0])).GetSpan()) << c[0];
}

TEST_F(InTimeZone, DatesOfDaysMonthsAndWeeks)
{
    // 31 March 2024 is a Sunday, the day summer time begins.
    const CTime sunday = Local(2024, 3, 31, 15, 4, 5);
    EXPECT_EQ(PObj::DW_Sunday, sunday.GetDayOfWeek());
    EXPECT_EQ(0x02u, GetWeekdayFlag(sunday));
    EXPECT_EQ(PObj::DW_Monday, GetNextDayOfWeek(sunday));
    EXPECT_EQ(PObj::DW_Saturday, GetPrevDayOfWeek(sunday));

    struct Case {
        CTime time;
        CTime date, firstOfMonth, lastOfMonth, weekStart;
    };
    // On 31 March 2024 the clock skips an hour, so 15:04:05 is just 14:04:05 after midnight, and
    // subtracting the time of day would miss the date by an hour. The other rows cover February
    // with 29 and 28 days and a week that began in the previous year.
    const Case cases[] = {
        {sunday, Local(2024, 3, 31), Local(2024, 3, 1), Local(2024, 3, 31), Local(2024, 3, 25)},
        {Local(2024, 3, 25, 10), Local(2024, 3, 25), Local(2024, 3, 1), Local(2024, 3, 31), Local(2024, 3, 25)},
        {Local(2024, 2, 10, 23, 59), Local(2024, 2, 10), Local(2024, 2, 1), Local(2024, 2, 29), Local(2024, 2, 5)},
        {Local(2023, 2, 10), Local(2023, 2, 10), Local(2023, 2, 1), Local(2023, 2, 28), Local(2023, 2, 6)},
        {Local(2023, 12, 31, 12), Local(2023, 12, 31), Local(2023, 12, 1), Local(2023, 12, 31), Local(2023, 12, 25)},
        {Local(2025, 1, 1, 1), Local(2025, 1, 1), Local(2025, 1, 1), Local(2025, 1, 31), Local(2024, 12, 30)},
    };
    for (const Case& c : cases) {
        SYSTEMTIME f;
        c.time.GetAsSystemTime(f);
        SCOPED_TRACE(std::to_string(f.wYear) + "-" + std::to_string(f.wMonth) + "-" + std::to_string(f.wDay));
        EXPECT_EQ(c.date.GetTime(), GetDate(c.time).GetTime());
        EXPECT_EQ(c.firstOfMonth.GetTime(), GetFirstMonthDay(c.time).GetTime());
        EXPECT_EQ(c.lastOfMonth.GetTime(), GetLastMonthDay(c.time).GetTime());
        EXPECT_EQ(c.weekStart.GetTime(), GetWeekStartDate(c.time).GetTime());
    }
}

TEST_F(InTimeZone, TimeOfDayIsCutToMicroseconds)
{
    // The 7 units are 700 nanoseconds, less than a microsecond, and must vanish. What remains
    // below the second is 123456 microseconds, or 1234560 units.
    const CTime time(CTime(2024, 7, 1, 15, 4, 5, 123, 456).GetTime() + 7);
    EXPECT_EQ(15 * hour + 4 * INT64_C(600000000) + 5 * INT64_C(10000000) + 1234560, GetTimeSpan(time).GetSpan());
    EXPECT_EQ(0, GetTimeSpan(Local(2024, 7, 1)).GetSpan());
}

TEST_F(InTimeZone, GmtOffsetFollowsTheZone)
{
    // The standard offset, without summer time, so the result does not depend on the date of the
    // run.
    EXPECT_EQ(hour, GetGmtOffset().GetSpan());
    Use("UTC0");
    EXPECT_EQ(0, GetGmtOffset().GetSpan());
    // In TZ the sign is reversed: EST5 lies five hours behind GMT.
    Use("EST5");
    EXPECT_EQ(-5 * hour, GetGmtOffset().GetSpan());
}

TEST(DateTimeTexts, ParsingIsNotProvided)
{
    CTime time(42);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { ParseDateTimeString(L"2024-01-01"); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { TryParseDateTimeString(L"2024-01-01", time); }));
    // The refused call leaves its output as it was.
    EXPECT_EQ(42, time.GetTime());
}

}  // namespace
