// Port-layer calls of the application shell: task memory, MulDiv, the colour setting of the
// settings store and the folders of the running program.
#pragma once

#include <cstddef>
#include <cstdint>

#include "PObj/Setup.h"

// The colour type of the drawing calls: 0x00BBGGRR, red in the low byte.
typedef uint32_t COLORREF;

extern "C++" {
// Memory that several modules hand to each other; CoTaskMemFree of null does nothing. A size of 0
// gives a valid block of its own.
POBJ_API void* CoTaskMemAlloc(size_t size);
POBJ_API void CoTaskMemFree(void* block);

// number * numerator / denominator with a 64-bit product, rounded half away from zero; -1 when the
// denominator is 0 or the result does not fit in 32 bits.
POBJ_API int MulDiv(int number, int numerator, int denominator);
}

namespace PObj {

// A colour kept in the settings store as "R=%d, G=%d, B=%d".
class POBJ_API CSetupColor : public CSetup<int> {
public:
    CSetupColor(const CUnicodeString& section, const CUnicodeString& valueName, COLORREF defaultColor,
                TSetupType type = ST_User, TSetupRegistryView view = SRV_Default);
    int ConvertFromString(const CUnicodeString& text) const override;
    CUnicodeString ConvertToString(const int& color) const override;
};

namespace FileSystem {

// The application's support folder below the user data folder ($XDG_DATA_HOME/Pelmark/), with a
// trailing separator; not created here.
POBJ_API CUnicodeString GetAplictionSupportDir();
// The folder of the running program, with a trailing separator.
POBJ_API CUnicodeString GetEXEDir();
// The extension of the file name with its point ("/a/b.c.txt" -> ".txt"); empty when the name has
// none. A point in a folder name does not count.
POBJ_API CUnicodeString GetExt(const CUnicodeString& path);

}  // namespace FileSystem
}  // namespace PObj
