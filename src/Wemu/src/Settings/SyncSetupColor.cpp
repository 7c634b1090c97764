// The colour setting and the text forms of colours.
#include "Wemu/SyncSetupColor.h"

#include <cwctype>

#include "Wemu/Gdi.h"

namespace PObj {

// Colours are turned into text and back in two forms: "R=…, G=…, B=…" with decimal components, and
// "Sys=" followed by a name from this table. Reading tries the system name first and looks up its
// current colour, then falls back to the components. The colour setting builds its conversions on
// these functions and uses its default when the text cannot be read.
const CSysColorName sysNames[31] = {
    {L"3DDKSHADOW", 21},   {L"3DFACE", 15},         {L"BTNFACE", 15},         {L"3DHILIGHT", 20},
    {L"3DHIGHLIGHT", 20},  {L"BTNHILIGHT", 20},     {L"BTNHIGHLIGHT", 20},    {L"3DLIGHT", 22},
    {L"3DSHADOW", 16},     {L"BTNSHADOW", 16},      {L"ACTIVEBORDER", 10},    {L"ACTIVECAPTION", 2},
    {L"APPWORKSPACE", 12}, {L"BACKGROUND", 1},      {L"DESKTOP", 1},          {L"BTNTEXT", 18},
    {L"CAPTIONTEXT", 9},   {L"GRAYTEXT", 17},       {L"HIGHLIGHT", 13},       {L"HIGHLIGHTTEXT", 14},
    {L"INACTIVEBORDER", 11}, {L"INACTIVECAPTION", 3}, {L"INACTIVECAPTIONTEXT", 19}, {L"INFOBK", 24},
    {L"INFOTEXT", 23},     {L"MENU", 4},            {L"MENUTEXT", 7},         {L"SCROLLBAR", 0},
    {L"WINDOW", 5},        {L"WINDOWFRAME", 6},     {L"WINDOWTEXT", 8},
};

namespace {

// Sets the component named by a one-letter key (R, G or B in either case) to the decimal value.
bool fillComponent(const CUnicodeString& key, const CUnicodeString& value, int& red, int& green, int& blue)
{
    // The components are left as they were whenever this returns false.
    if (key.Length() != 1)
        return false;
    int number = 0;
    if (!value.Value(number, 10))
        return false;
    switch (towupper(static_cast<wint_t>(key[0]))) {
    case L'R':
        red = number;
        return true;
    case L'G':
        green = number;
        return true;
    case L'B':
        blue = number;
        return true;
    default:
        return false;
    }
}

}  // namespace

// A COLORREF keeps red in the lowest byte, so 0x0000FF gives "R=255, G=0, B=0".
CUnicodeString rgbToString(COLORREF color)
{
    return CUnicodeString::Formatted(L"R=%d, G=%d, B=%d", static_cast<int>(color & 0xFF),
                                     static_cast<int>((color >> 8) & 0xFF), static_cast<int>((color >> 16) & 0xFF));
}

// Several names share an index and the first in the table wins: 15 gives "Sys=3DFACE", not
// "Sys=BTNFACE". An index outside the table gives an empty string.
CUnicodeString sysColorToString(int index)
{
    for (const CSysColorName& entry : sysNames)
        if (entry.index == index)
            return CUnicodeString::Formatted(L"Sys=%s", entry.name);
    return CUnicodeString();
}

// Only the first equals sign divides, so "a=b=c" gives "a" and "b=c". Without one, both outputs
// stay untouched.
bool splitToKeyValue(const CUnicodeString& text, CUnicodeString& key, CUnicodeString& value)
{
    const int equals = text.Find(L'=');
    if (equals < 0)
        return false;
    key = text.Left(equals);
    value = text.Mid(equals + 1);
    key.Trim();
    value.Trim();
    return true;
}

bool stringToSysColor(const CUnicodeString& text, int& index)
{
    CUnicodeString key, value;
    if (!splitToKeyValue(text, key, value) || !key.EqualsNoCase(L"Sys"))
        return false;
    for (const CSysColorName& entry : sysNames) {
        if (value.EqualsNoCase(entry.name)) {
            index = entry.index;
            return true;
        }
    }
    return false;
}

// The colour is written only on success. Components may come in any order and missing ones count
// as 0, so "R=16, B=2" gives 0x020010. Blank text succeeds as black.
bool stringToRgb(const CUnicodeString& text, COLORREF& color)
{
    int index = 0;
    if (stringToSysColor(text, index)) {
        color = GetSysColor(index);
        return true;
    }
    int red = 0, green = 0, blue = 0;
    CUnicodeString rest(text);
    rest.Trim();
    if (!rest.IsEmpty()) {
        int start = 0;
        for (;;) {
            const int comma = text.Find(L',', start);
            const CUnicodeString part = comma < 0 ? text.Mid(start) : text.Mid(start, comma - start);
            CUnicodeString key, value;
            // One bad part rejects the whole text. A trailing comma does so too, as it leaves an
            // empty part without an equals sign.
            if (!splitToKeyValue(part, key, value) || !fillComponent(key, value, red, green, blue))
                return false;
            if (comma < 0)
                break;
            start = comma + 1;
        }
    }
    // Each component keeps its low byte only, so 300 becomes 44 and cannot spill into its
    // neighbour.
    color = static_cast<COLORREF>((red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16);
    return true;
}

CSyncSetupColor::CSyncSetupColor(const CUnicodeString& section, const CUnicodeString& valueName,
                                 unsigned defaultColor, TSetupType type, TSetupRegistryView view)
    : CSyncSetup<int>(section, valueName, static_cast<int>(defaultColor), type, view)
{
}

CSyncSetupColor::~CSyncSetupColor() = default;

int CSyncSetupColor::ConvertFromString(const CUnicodeString& text) const
{
    COLORREF color = 0;
    // Earlier versions stored 0x010101 for every system colour: such a value reads as the default.
    if (stringToRgb(text, color) && color != 0x010101)
        return static_cast<int>(color);
    return defaultValue;
}

CUnicodeString CSyncSetupColor::ConvertToString(const int& color) const
{
    return rgbToString(static_cast<COLORREF>(color));
}

void CSyncSetupColor::SetSysColor(int index)
{
    // The name goes in after the number, so for index 5 the last text written is "Sys=WINDOW".
    // ConvertFromString resolves such a name through GetSysColor when it reads it.
    Set(static_cast<int>(GetSysColor(index)));
    SetString(sysColorToString(index));
}

}  // namespace PObj
