// The colour setting and the text forms of colours: "R=%d, G=%d, B=%d" for a colour value and
// "Sys=<name>" for a Windows system colour.
#pragma once

#include "PObj/SyncSetup.h"
#include "Wemu/WemuBase.h"

// The colour type of the drawing calls (Wemu/Gdi.h).
typedef uint32_t COLORREF;

namespace PObj {

// A setting whose int is a Windows colour 0x00BBGGRR (red in the low byte). It is stored as a
// number; its text form is the RGB text above.
class WEMU_API CSyncSetupColor : public CSyncSetup<int> {
public:
    CSyncSetupColor(const CUnicodeString& section, const CUnicodeString& valueName, unsigned defaultColor,
                    TSetupType type = ST_User, TSetupRegistryView view = SRV_Default);
    ~CSyncSetupColor() override;

    // The text of a system colour or of an RGB colour; the default when the text is neither.
    int ConvertFromString(const CUnicodeString& text) const override;
    CUnicodeString ConvertToString(const int& color) const override;
    // Sets the value to the system colour (GetSysColor) and then stores its "Sys=<name>" text, which
    // replaces the number; nothing in the application calls it.
    void SetSysColor(int index);
};

// A system colour name and its index.
struct CSysColorName {
    const wchar_t* name;
    int index;
};
// The 31 names, in the order they are searched ("3DFACE" before "BTNFACE").
WEMU_API extern const CSysColorName sysNames[31];

WEMU_API CUnicodeString rgbToString(COLORREF color);
// "Sys=<first name of the index>", or empty when no name has it.
WEMU_API CUnicodeString sysColorToString(int index);
// A system colour text ("sys = btnface") gives GetSysColor of it; otherwise components "R=…",
// "G=…", "B=…" separated by commas, in any order (the last of a repeated one wins, a missing one is
// 0, each taken & 0xFF). False for a part without "=", a key other than R, G or B, or a value that is
// no decimal integer.
WEMU_API bool stringToRgb(const CUnicodeString& text, COLORREF& color);
// The index of a "Sys=<name>" text (key and name ignoring case, blanks around them trimmed).
WEMU_API bool stringToSysColor(const CUnicodeString& text, int& index);
// Cuts at the first "=": key and value, each trimmed of white space; false without "=".
WEMU_API bool splitToKeyValue(const CUnicodeString& text, CUnicodeString& key, CUnicodeString& value);

}  // namespace PObj
