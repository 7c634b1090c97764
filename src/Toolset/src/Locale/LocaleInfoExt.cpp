// Fixed locale defaults and the platform description.
#include "Toolset/Locale/LocaleInfoExt.h"

#include "PObj/LibraryInit.h"
#include "PObj/Object.h"
#include "PObj/PortSystem.h"

namespace LocaleInfoExt {

const PObj::CSize StandardSizeLetter(12240, 15840);
const PObj::CSize StandardSizeLegal(12240, 20160);
const PObj::CSize StandardSizeA3(16838, 23811);
const PObj::CSize StandardSizeA4(11909, 16834);
const PObj::CSize StandardSizeA5(8391, 11909);
const PObj::CSize StandardSizeDouble(15840, 24480);
const PObj::CSize StandardSizeFolio(12240, 18720);
const PObj::CSize StandardSizeSlide(10555, 15840);
const PObj::CSize StandardSizeExecutive(10440, 15120);
const PObj::CSize StandardSizeStatement(7920, 12240);

const wchar_t osVersionTemplate[] = L"MACOS.%0.%1.%2,Sp.%3.%4,Suite.%5,Type.%6,Platform.%7%8,%9";

PObj::CSize GetTwipsPaperSize(int paper)
{
    switch (paper) {
    case PS_Letter: return StandardSizeLetter;
    case PS_Legal: return StandardSizeLegal;
    case PS_A3: return StandardSizeA3;
    case PS_A4: return StandardSizeA4;
    case PS_A5: return StandardSizeA5;
    case PS_Double: return StandardSizeDouble;
    case PS_Folio: return StandardSizeFolio;
    case PS_Slide: return StandardSizeSlide;
    case PS_Executive: return StandardSizeExecutive;
    case PS_Statement: return StandardSizeStatement;
    default: POBJ_INTERNAL_ERROR(); return StandardSizeA4;
    }
}

int GetMeasurementSystem()
{
    return 0;
}

int GetUserDefaultPaperSize()
{
    return PS_A4;
}

int GetListSeparatorDefault()
{
    return L',';
}

PObj::CUnicodeString GetRegion()
{
    return L"XXX";
}

PObj::CUnicodeString GetPlatform()
{
    PObj::CUnicodeString params[10];
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof version;
    if (GetVersionExW(&version)) {
        params[0] = PObj::CUnicodeString::Formatted(L"%u", version.dwMajorVersion);
        params[1] = PObj::CUnicodeString::Formatted(L"%u", version.dwMinorVersion);
        params[2] = PObj::CUnicodeString::Formatted(L"%u", version.dwBuildNumber);
    }
    params[3] = PObj::IsWindows64() ? L"x64" : L"x86";
    return PObj::SubstParam(osVersionTemplate, params, 10);
}

}  // namespace LocaleInfoExt
