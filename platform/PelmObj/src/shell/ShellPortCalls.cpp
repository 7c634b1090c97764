// Task memory, MulDiv, the colour setting and the program's folders.
#include "PObj/ShellPortCalls.h"

#include <unistd.h>

#include <cstdlib>

#include "PObj/ApplicationFolders.h"
#include "PObj/Core.h"
#include "PObj/FileSystem.h"

// Offers a few Windows-style calls on Linux and the C library: task memory over malloc and free,
// MulDiv in 64-bit arithmetic, a colour setting stored as text, and lookups of folders and file
// extensions. The pieces share no state; CSetupColor joins the settings classes through its two
// conversion methods.
void* CoTaskMemAlloc(size_t size)
{
    return std::malloc(size == 0 ? 1 : size);
}

void CoTaskMemFree(void* block)
{
    std::free(block);
}

// Rounds halves away from zero: 7 * 1 / 2 adds 1 to 7 and gives 4, and -7 gives -4. A zero
// denominator or a result outside int gives -1, which can also be a true result.
int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    int64_t product = static_cast<int64_t>(number) * numerator;
    bool negative = (product < 0) != (denominator < 0);
    uint64_t magnitude = product < 0 ? static_cast<uint64_t>(-product) : static_cast<uint64_t>(product);
    uint64_t divisor = denominator < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(denominator))
                                       : static_cast<uint64_t>(denominator);
    uint64_t quotient = (magnitude + divisor / 2) / divisor;
    // The negative side allows one more, since INT_MIN has no positive counterpart.
    if (quotient > (negative ? 0x80000000ull : 0x7FFFFFFFull))
        return -1;
    return negative ? static_cast<int>(-static_cast<int64_t>(quotient)) : static_cast<int>(quotient);
}

namespace PObj {

CSetupColor::CSetupColor(const CUnicodeString& section, const CUnicodeString& valueName, COLORREF defaultColor,
                         TSetupType type, TSetupRegistryView view)
    : CSetup<int>(section, valueName, static_cast<int>(defaultColor), type, view)
{
}

int CSetupColor::ConvertFromString(const CUnicodeString& text) const
{
    // "R=r, G=g, B=b", components in any order, blanks around them ignored.
    int parts[3] = {0, 0, 0};
    int start = 0;
    // The "<=" lets an empty text or the part after a final comma through once; it has no "=", so
    // the default is returned.
    while (start <= text.Length()) {
        int comma = text.Find(L',', start);
        if (comma < 0)
            comma = text.Length();
        CUnicodeString part = text.Mid(start, comma - start);
        int equals = part.Find(L'=');
        if (equals < 0)
            return GetDefault();
        CUnicodeString key = part.Left(equals);
        CUnicodeString number = part.Mid(equals + 1);
        key.Trim();
        number.Trim();
        int value = 0;
        if (!number.Value(value, 10))
            return GetDefault();
        if (key.EqualsNoCase(L"R"))
            parts[0] = value & 0xFF;
        else if (key.EqualsNoCase(L"G"))
            parts[1] = value & 0xFF;
        else if (key.EqualsNoCase(L"B"))
            parts[2] = value & 0xFF;
        else
            return GetDefault();
        start = comma + 1;
    }
    // Red is the lowest byte: "R=255, G=128, B=0" gives 255 + 32768 = 33023.
    const int color = parts[0] | (parts[1] << 8) | (parts[2] << 16);
    // Earlier versions stored 0x010101 for every system colour: such a value reads as the default.
    return color == 0x010101 ? GetDefault() : color;
}

CUnicodeString CSetupColor::ConvertToString(const int& color) const
{
    return CUnicodeString::Formatted(L"R=%d, G=%d, B=%d", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

namespace FileSystem {

CUnicodeString GetAplictionSupportDir()
{
    return Merge(GetSpecialFolder(SF_UserData, false), CUnicodeString(L"Pelmark/"));
}

CUnicodeString GetEXEDir()
{
    char buffer[4096];
    // One byte is held back because readlink writes no terminator.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return CUnicodeString(L"./");
    buffer[n] = 0;
    return GetDrivePath(CUnicodeString(buffer));
}

CUnicodeString GetExt(const CUnicodeString& path)
{
    CUnicodeString name = GetNameExt(path);
    int dot = name.ReverseFind(L'.');
    // The result includes the dot. "a.txt" gives ".txt" and ".profile" counts as all extension,
    // while a lone "." gives nothing.
    if (dot <= 0 && !(dot == 0 && name.Length() > 1))
        return CUnicodeString();
    return name.Mid(dot);
}

}  // namespace FileSystem
}  // namespace PObj
