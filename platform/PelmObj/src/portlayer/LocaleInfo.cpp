// Locale information of the port layer from a built-in table.
#include <cwchar>

#include "PObj/PortLayer.h"
#include "PObj/PortLocale.h"

namespace {

constexpr LCID englishUnitedStates = 0x0409;

struct LocaleValue {
    LCID locale;  // a language identifier with its sub-language
    LCTYPE type;
    const wchar_t* value;
};

// The language identifier a language-neutral one stands for.
struct MainLocale {
    DWORD primaryLanguage;
    LCID locale;
};

const MainLocale mainLocales[] = {
    {0x06, 0x0406},  // Danish: Denmark
    {0x09, 0x0409},  // English: United States
    {0x0A, 0x0C0A},  // Spanish: Spain
    {0x19, 0x0419},  // Russian: Russia
    {0x1A, 0x041A},  // Croatian: Croatia
    {0x8C, 0x048C},  // Dari: Afghanistan
    {0x04, 0x0804},  // Chinese: PRC
};

const LocaleValue localeValues[] = {
    {0x0409, 0x05, L"1"},                    // country code
    {0x0409, 0x06, L"United States"},        // localised country name
    {0x0409, 0x08, L"United States"},        // native country name
    {0x0409, 0x0E, L"."},                    // decimal separator
    {0x0409, 0x0F, L","},                    // thousands separator
    {0x0409, 0x12, L"1"},                    // leading zeros
    {0x0409, 0x14, L"$"},                    // currency symbol
    {0x0409, 0x1F, L"M/d/yyyy"},             // short date format
    {0x0409, 0x43, L"December"},             // name of month 12
    {0x0409, 0x50, L""},                     // positive sign
    {0x0409, 0x1002, L"United States"},      // English country name
    {0x0409, 0x100A, L"1"},                  // paper size (letter)
    {0x0419, 0x0E, L","},
    {0x0419, 0x0F, L"\u00A0"},
    {0x0419, 0x2E, L"\u043F\u044F\u0442\u043D\u0438\u0446\u0430"},  // name of day 5
    {0x0419, 0x1002, L"Russia"},
    {0x048C, 0x48, L"\u063A\u0628\u0631\u06AB\u0648\u0644\u0649"},  // abbreviated name of month 5
    {0x048C, 0x100A, L"9"},                  // paper size (A4)
    {0x048C, 0x1002, L"Afghanistan"},
    {0x0C0A, 0x14, L"\u20AC"},
    {0x0C0A, 0x1002, L"Spain"},
    {0x041A, 0x50, L""},
    {0x041A, 0x1002, L"Croatia"},
    {0x0804, 0x08, L"\u4E2D\u534E\u4EBA\u6C11\u5171\u548C\u56FD"},
    {0x0804, 0x1002, L"People's Republic of China"},
    {0x7C1A, 0x1002, L"Serbia"},             // Serbian (neutral)
    {0x0406, 0x12, L"1"},
    {0x0406, 0x1002, L"Denmark"},
};

bool HasRows(LCID locale)
{
    for (const LocaleValue& row : localeValues)
        if (row.locale == locale)
            return true;
    return false;
}

// The table's locale of an identifier; 0 when it names none.
LCID Resolve(LCID locale)
{
    if (locale > 0xFFFFF)
        return 0;
    LCID language = locale & 0xFFFF;
    if (language == 0 || language == 0x0400 || language == 0x0800 || language == 0x007F)
        return englishUnitedStates;
    if (HasRows(language))
        return language;
    for (const MainLocale& main : mainLocales)
        if (main.primaryLanguage == (language & 0x3FF))
            return main.locale;
    return 0;
}

}  // namespace

int GetLocaleInfoW(LCID locale, LCTYPE type, wchar_t* data, int size)
{
    const LCID resolved = Resolve(locale);
    if (resolved == 0 || size < 0 || (size > 0 && !data)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    type &= ~static_cast<LCTYPE>(LOCALE_NOUSEROVERRIDE);
    const wchar_t* value = nullptr;
    for (const LocaleValue& row : localeValues)
        if (row.locale == resolved && row.type == type)
            value = row.value;
    if (!value) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    const int needed = static_cast<int>(wcslen(value)) + 1;
    if (size == 0)
        return needed;
    if (size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    wmemcpy(data, value, static_cast<size_t>(needed));
    return needed;
}
