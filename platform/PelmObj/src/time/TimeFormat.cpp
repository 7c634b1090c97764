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
    const size_t n = cLocaleText ? wcsftime_l(buffer, sizeof(buffer) / sizeof(buffer[0]), format, &parts, cLocale())
                                 : std::wcsftime(buffer, sizeof(buffer) / sizeof(buffer[0]), format, &parts);
    return CUnicodeString(buffer, static_cast<int>(n));
}

CUnicodeString CTime::UnicodeFormat(const wchar_t* format) const
{
    SYSTEMTIME fields{};
    GetAsSystemTime(fields);
    return FormatTimeFields(fields, format, true, -1);
}

}  // namespace PObj
