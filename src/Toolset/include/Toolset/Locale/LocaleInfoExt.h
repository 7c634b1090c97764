// Fixed locale defaults of this platform: paper sizes in twips, measurement system, list separator,
// region and the platform description of web links.
#pragma once

#include "PObj/Geometry.h"
#include "PObj/Strings.h"

namespace LocaleInfoExt {

enum TPaperSize {
    PS_Letter = 0,
    PS_Legal = 1,
    PS_A3 = 2,
    PS_A4 = 3,
    PS_A5 = 4,
    PS_Double = 5,
    PS_Folio = 6,
    PS_Slide = 7,
    PS_Executive = 8,
    PS_Statement = 9,
};

// The paper sizes in twips (1/1440 inch), width then height.
extern const PObj::CSize StandardSizeLetter;
extern const PObj::CSize StandardSizeLegal;
extern const PObj::CSize StandardSizeA3;
extern const PObj::CSize StandardSizeA4;
extern const PObj::CSize StandardSizeA5;
extern const PObj::CSize StandardSizeDouble;
extern const PObj::CSize StandardSizeFolio;
extern const PObj::CSize StandardSizeSlide;
extern const PObj::CSize StandardSizeExecutive;
extern const PObj::CSize StandardSizeStatement;

// "MACOS.%0.%1.%2,Sp.%3.%4,Suite.%5,Type.%6,Platform.%7%8,%9"
extern const wchar_t osVersionTemplate[];

// The size of a paper; another value is an internal error and gives A4.
PObj::CSize GetTwipsPaperSize(int paper);
// 0: metric.
int GetMeasurementSystem();
// PS_A4.
int GetUserDefaultPaperSize();
// ',' (44).
int GetListSeparatorDefault();
// "XXX": no region.
PObj::CUnicodeString GetRegion();
// The platform template filled with the system's major, minor and build numbers (%0 to %2) and the
// processor word ("x64" or "x86", %3); the other placeholders stay empty.
PObj::CUnicodeString GetPlatform();

}  // namespace LocaleInfoExt
