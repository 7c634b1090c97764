// Local time texts through strftime formats, always in the C locale so that "%x %X" reads the same
// whatever locale the process runs in.
#include <clocale>
#include <cwchar>
#include <ctime>
#include <locale.h>

#include "PObj/Strings.h"
#include "PObj/Time.h"
#include "TimeText.h"

namespace PObj {

namespace {

// Turns times and spans into text. Times pass through FormatTimeFields, which rebuilds a struct tm
// and calls wcsftime in the C locale or the process's, as its caller asks. Spans are formatted by
// a loop of their own with its own letters. The C locale is made on first use and kept.
locale_t cLocale()
{
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

}  // namespace

CUnicodeString FormatTimeFields(const SYSTEMTIME& fields, const wchar_t* format, bool cLocaleText, int isDaylight)
{
    std::tm parts{};
    parts.tm_year = fields.wYear - 1900;
    parts.tm_mon = fields.wMonth - 1;
    parts.tm_mday = fields.wDay;
    parts.tm_hour = fields.wHour;
    parts.tm_min = fields.wMinute;
    parts.tm_sec = fields.wSecond;
    parts.tm_wday = fields.wDayOfWeek;
    parts.tm_isdst = isDaylight;
    wchar_t buffer[256];
    // Answers 0 when the text and its terminator do not fit in 256 characters, so the result is
    // then empty.
    const size_t n = cLocaleText ? wcsftime_l(buffer, sizeof(buffer) / sizeof(buffer[0]), format, &parts, cLocale())
                                 : std::wcsftime(buffer, sizeof(buffer) / sizeof(buffer[0]), format, &parts);
    return CUnicodeString(buffer, static_cast<int>(n));
}

CUnicodeString CTime::UnicodeFormat(const wchar_t* format) const
{
    SYSTEMTIME fields{};
    GetAsSystemTime(fields);
    // -1 leaves open whether daylight saving applies, since SYSTEMTIME does not carry it.
    return FormatTimeFields(fields, format, true, -1);
}

CUnicodeString CTimeSpan::UnicodeFormat(const wchar_t* format) const
{
    CUnicodeString text;
    if (format == nullptr)
        return text;
    // The sign goes once before the whole text: minus 90 seconds with "%H:%M:%S" gives
    // "-00:01:30".
    if (span < 0) {
        text += L"-";
        // The most negative span has no magnitude of its own type: it shows one tick less.
        return text + CTimeSpan(span == INT64_MIN ? INT64_MAX : -span).UnicodeFormat(format);
    }
    // Pads 7 to "07"; holds only for values from 0 to 99.
    auto twoDigits = [](int64_t value) {
        wchar_t digits[4] = {static_cast<wchar_t>(L'0' + value / 10), static_cast<wchar_t>(L'0' + value % 10), 0};
        return CUnicodeString(digits);
    };
    for (const wchar_t* p = format; *p != 0; p++) {
        // A "%" at the very end has no letter after it and is copied as it is.
        if (*p != L'%' || p[1] == 0) {
            text += CUnicodeString(p, 1);
            continue;
        }
        p++;
        switch (*p) {
        // Capital H, M and S give padded parts, small letters unpadded totals: 90 seconds is
        // "01:30" with "%M:%S" but "90" with "%s".
        case L'D': text += UnicodeStr(static_cast<long long>(GetDays())); break;
        case L'H': text += twoDigits(GetHours()); break;
        case L'M': text += twoDigits(GetMinutes()); break;
        case L'S': text += twoDigits(GetSeconds()); break;
        case L'h': text += UnicodeStr(static_cast<long long>(GetTotalHours())); break;
        case L'm': text += UnicodeStr(static_cast<long long>(GetTotalMinutes())); break;
        case L's': text += UnicodeStr(static_cast<long long>(GetTotalSeconds())); break;
        case L'%': text += L"%"; break;
        // Unknown letters stay in the text together with their "%", which p has already passed.
        default: text += CUnicodeString(p - 1, 2); break;
        }
    }
    return text;
}

}  // namespace PObj
