// Times and time spans: calendar fields, formats, system-time records in local time and GMT,
// comparison and sorting, archiving, the clock, the zero and the infinite time.
#include <ctime>

#include "PObj/Archive.h"
#include "PObj/Array.h"
#include "PObj/MemoryFile.h"
#include "PObj/PortLayer.h"
#include "PObj/Time.h"
#include "Tests.h"

using PObj::CTime;
using PObj::CTimeSpan;
using PObj::CUnicodeString;

namespace {

// Builds times from calendar fields and checks them against texts, SYSTEMTIME records, the C
// library and the running clock. Times and spans are counted in units of 100 nanoseconds, and most
// expected numbers follow from that. The checks form one sequence that reuses earlier values: the
// time left by the format loop and the 1996 leap day serve as operands further down. The run
// sleeps for four seconds in all.
const char* const selfCheckSource = "../TimeTest";

// The six numbers are in the order of the CTime constructor, which also takes milliseconds and
// microseconds; the loop passes 0 for both.
struct CFormatRow {
    int year, month, day, hour, minute, second;
    const wchar_t* text;
};

// The last row is the one kept as T1981.
const CFormatRow formatRows[] = {
    {2013, 2, 17, 15, 3, 34, L"17-02-2013 15:03:34"},
    {1981, 1, 2, 0, 1, 0, L"02-01-1981 00:01:00"},
    {2038, 1, 18, 23, 10, 59, L"18-01-2038 23:10:59"},  // near the end of signed 32-bit Unix time
    {1917, 10, 25, 10, 15, 30, L"25-10-1917 10:15:30"},  // before 1970
    {1635, 5, 15, 0, 0, 0, L"15-05-1635 00:00:00"},
    {30201, 1, 18, 21, 10, 59, L"18-01-30201 21:10:59"},  // five-digit year
    {1981, 1, 2, 0, 0, 0, L"02-01-1981 00:00:00"},
};

// Returns the record by value, so that a check can name a single field of it in one expression.
SYSTEMTIME localFields(const CTime& time)
{
    SYSTEMTIME fields = {};
    time.GetAsSystemTime(fields);
    return fields;
}

}  // namespace

void testTime()
{
    SetProgressText(L"Testing time...");

    const CTime zero = PObj::GetZeroTime();
    const CTime infinite = PObj::GetInfiniteTime();
    SELF_CHECK(zero < infinite);
    // The infinite time must survive subtraction, addition and a trip through its raw count. With
    // zero at count 0, the difference is as large as the infinite time itself, so nothing
    // overflows.
    SELF_CHECK(CTime((zero + (infinite - zero)).GetTime()) == infinite);

    // Declared outside the loop because the checks below use the value left by the last row,
    // midnight of 2 January 1981. Another row at the end of the table would change what they
    // compare.
    CTime t1981;
    CUnicodeString text;
    for (const CFormatRow& row : formatRows) {
        t1981 = CTime(row.year, row.month, row.day, row.hour, row.minute, row.second, 0, 0);
        text = t1981.UnicodeFormat(L"%d-%m-%Y %H:%M:%S");
        SELF_CHECK(text == CUnicodeString(row.text));
    }

    const CTime t2020(2020, 10, 2, 21, 10, 59, 0, 0);
    SELF_CHECK(t2020 > zero);
    SELF_CHECK(t2020 < infinite);
    SELF_CHECK(t1981 != t2020);
    SELF_CHECK(t2020 > t1981);
    SELF_CHECK(t2020 >= t1981);
    SELF_CHECK(t1981 < t2020);
    SELF_CHECK(t1981 <= t2020);

    PObj::CArray<CTime> times;
    // The later time is added first, so the sort has to swap the two for the check to pass.
    times.Add(t2020);
    times.Add(t1981);
    PObj::CCompareByFunction<CTime> byTime(&CTime::Cmp);
    times.QuickSort(&byTime);
    SELF_CHECK(times[0] == t1981);

    const CTime t1996(1996, 2, 29, 15, 23, 10, 0, 0);
    SELF_CHECK(localFields(t1996).wYear == 1996);
    SELF_CHECK(localFields(t1996).wMonth == 2);
    SELF_CHECK(localFields(t1996).wDay == 29);
    // 29 February 1996 was a Thursday, and SYSTEMTIME counts the days of the week from Sunday as
    // 0.
    SELF_CHECK(localFields(t1996).wDayOfWeek == 4);
    SELF_CHECK(localFields(t1996).wMinute == 23);
    SELF_CHECK(localFields(t1996).wSecond == 10);

    const CTime t1996b(1996, 2, 29, 15, 23, 10, 345, 129);
    // Whole seconds are multiples of 10000000 units, so the remainder is the fraction alone: 345 *
    // 10000 + 129 * 10 = 3451290. Dividing by 10000 gives 345 milliseconds; the rest, 1290,
    // divided by 10 gives 129 microseconds.
    SELF_CHECK(t1996b.GetTime() % 10000000 / 10000 == 345);
    SELF_CHECK(t1996b.GetTime() % 10000 / 10 == 129);
    const CTimeSpan fraction = t1996b - t1996;
    SELF_CHECK(fraction.GetSpan() == 3451290);
    SELF_CHECK(fraction.GetTotalMilliseconds() == 345);
    // The total counts the whole span in microseconds, 345129, while GetMicroseconds below gives
    // what is left after the milliseconds, 129.
    SELF_CHECK(fraction.GetTotalMicroseconds() == 345129);
    SELF_CHECK(fraction.GetMilliseconds() == 345);
    SELF_CHECK(fraction.GetMicroseconds() == 129);

    // The hour of a local time depends on the machine's zone and is not checked.
    const SYSTEMTIME local = localFields(t1996);
    SELF_CHECK(local.wYear == 1996 && local.wMonth == 2 && local.wDay == 29);
    SELF_CHECK(local.wMinute == 23 && local.wSecond == 10 && local.wMilliseconds == 0);
    SYSTEMTIME gmt = {};
    t1996.GetAsSystemTimeGmt(gmt);
    // The GMT date of 15:23:10 local time is another day in zones far from GMT: it is compared with
    // the C library's GMT date of the same instant, one zone with itself.
    std::tm localTm = {};
    localTm.tm_year = 1996 - 1900;
    // Months count from 0 in std::tm, so 1 is February; years count from 1900.
    localTm.tm_mon = 1;
    localTm.tm_mday = 29;
    localTm.tm_hour = 15;
    localTm.tm_min = 23;
    localTm.tm_sec = 10;
    // A negative value makes mktime work out itself whether daylight saving time applied on that
    // date.
    localTm.tm_isdst = -1;
    const std::time_t instant = std::mktime(&localTm);
    std::tm gmtTm = {};
    SELF_CHECK(instant != std::time_t(-1) && gmtime_r(&instant, &gmtTm) != nullptr);
    SELF_CHECK(gmt.wYear == gmtTm.tm_year + 1900 && gmt.wMonth == gmtTm.tm_mon + 1 && gmt.wDay == gmtTm.tm_mday);
    SELF_CHECK(gmt.wHour == gmtTm.tm_hour && gmt.wMinute == gmtTm.tm_min && gmt.wSecond == 10);
    // The round trip is exact because t1996 has no part below a second, and so nothing smaller
    // than a SYSTEMTIME millisecond can be lost.
    SELF_CHECK(CTime::CreateFromSystemTimeGmt(gmt) == t1996);
    const CTime fromRecord(local);
    SELF_CHECK(fromRecord == t1996);
    // Equality, less and greater are checked separately, so that the three operators cannot
    // contradict one another.
    SELF_CHECK(!(fromRecord < t1996));
    SELF_CHECK(!(fromRecord > t1996));

    const CTime now = CTime::GetCurrentTime();
    SELF_CHECK(now > t1996);
    AddProgressMessage(CUnicodeString(L"Current time: ") + now.UnicodeFormat(L"%d-%b-%y, %A, %H:%M:%S"));

    // 2091110000000 units are 209111 seconds: 2 days (172800), 10 hours (36000), 5 minutes (300)
    // and 11 seconds.
    const CTimeSpan span(INT64_C(2091110000000));
    SELF_CHECK(span.UnicodeFormat(L"%D %H:%M:%S") == CUnicodeString(L"2 10:05:11"));
    // Lower-case letters stand for totals and upper-case ones for the parts of the span, so this
    // text is 58, 3485 and 209111 run together, with %% giving one percent sign.
    SELF_CHECK(span.UnicodeFormat(L"%h%m%s%%") == PObj::UnicodeStr(static_cast<long long>(span.GetTotalHours())) +
                                                      PObj::UnicodeStr(static_cast<long long>(span.GetTotalMinutes())) +
                                                      PObj::UnicodeStr(static_cast<long long>(span.GetTotalSeconds())) +
                                                      CUnicodeString(L"%"));
    SELF_CHECK(span.GetDays() == 2);
    SELF_CHECK(span.GetHours() == 10);
    SELF_CHECK(span.GetMinutes() == 5);
    SELF_CHECK(span.GetSeconds() == 11);
    // Totals are cut down to whole units: 209111 / 3600 is a little over 58, and 209111 / 60 a
    // little over 3485.
    SELF_CHECK(span.GetTotalHours() == 58);
    SELF_CHECK(span.GetTotalMinutes() == 3485);
    SELF_CHECK(span.GetTotalSeconds() == 209111);

    {
        PObj::CMemoryFile file(1024);
        const CTime stored(2001, 2, 7, 10, 1, 14, 0, 0);
        const CTimeSpan storedSpan(INT64_C(7448850000000));
        {
            PObj::CArchive archive(&file, PObj::CArchive::store, 4096);
            archive << stored;
            archive << storedSpan;
            archive.Close();
        }
        // The storing archive is closed by now, so its data is in the file; loading has to start
        // from the first byte and keep the order time, then span.
        file.Seek(0, PObj::CBaseFile::begin);
        // Both start at 0, so a load that changes nothing cannot pass the comparison.
        CTime loaded(static_cast<int64_t>(0));
        CTimeSpan loadedSpan(static_cast<int64_t>(0));
        {
            PObj::CArchive archive(&file, PObj::CArchive::load, 4096);
            archive >> loaded;
            archive >> loadedSpan;
            archive.Close();
        }
        SELF_CHECK(loaded == CTime(2001, 2, 7, 10, 1, 14, 0, 0));
        SELF_CHECK(loadedSpan.GetSpan() == INT64_C(7448850000000));
    }

    const CTime t0 = CTime::GetCurrentTime();
    // time() drops the fraction of a second. If t0 is at 10.9 s, t1 taken at once would be 10.0
    // and so earlier; after two seconds it is 12.0.
    Sleep(2000);
    const CTime t1 = CTime::CreateFromTimeT(static_cast<int64_t>(time(nullptr)));
    SELF_CHECK(t1 > t0);
    Sleep(2000);
    SELF_CHECK(!(CTime::GetCurrentTime() < t1));

    // The two times differ by one microsecond, 11 against 10, which is 10 units.
    SELF_CHECK((CTime::CreateFromTimeGmt(1980, 1, 1, 12, 30, 35, 10, 11) -
                CTime::CreateFromTimeGmt(1980, 1, 1, 12, 30, 35, 10, 10))
                   .GetSpan() == 10);
    SELF_CHECK(zero.GetTime() == 0);

    SetProgressText(L"\tVariant time testing is disabled");
}
