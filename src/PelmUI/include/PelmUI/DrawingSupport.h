// Drawing aids of the views on a Core Graphics context: fills with a colour that carries an alpha
// value, colour gradients, writing a colour and an alpha into a 32-bit bottom-up bitmap, and guards
// that select a raster operation, a pen and a brush for one drawing step.
//
// Colours: red in bits 0-7, green 8-15, blue 16-23, alpha 24-31 (0 transparent, 255 opaque).
#pragma once

#include <cstdint>

#include "PObj/Array.h"
#include "PObj/Geometry.h"
#include "PObj/PortGdi.h"
#include "PelmUI/ImageViewSettings.h"
#include "Toolset/Drawing/GDISupport.h"
#include "Wemu/Gdi.h"
#include "Wemu/GdiWrappers.h"

typedef RGBQUAD tagRGBQUAD;

namespace GDISupport {

inline uint8_t GetRed(uint32_t color)
{
    return static_cast<uint8_t>(color & 0xFF);
}
inline uint8_t GetGreen(uint32_t color)
{
    return static_cast<uint8_t>((color >> 8) & 0xFF);
}
inline uint8_t GetBlue(uint32_t color)
{
    return static_cast<uint8_t>((color >> 16) & 0xFF);
}
inline uint8_t GetAlpha(uint32_t color)
{
    return static_cast<uint8_t>((color >> 24) & 0xFF);
}

// The orientation of a gradient (TGradientOrientation): 0 the colour changes along x, 1 along y.

// Fills the rectangle with the colour at its alpha; alpha 0, a null context or an empty rectangle
// draw nothing.
PELM_EXPORT void FillAlphaRect(CGContextRef context, const PObj::CRect& rect, unsigned int color);
// Fills one rectangle per run of equal colour from colour1 to colour2 (alpha included).
PELM_EXPORT void FillGradientRect(CGContextRef context, const PObj::CRect& rect, unsigned int color1,
                                  unsigned int color2, TGradientOrientation orientation);
// Consecutive two-colour gradients through the colours (at least two).
PELM_EXPORT void FillGradientRect(CGContextRef context, const PObj::CRect& rect,
                                  const PObj::CArray<unsigned int, PObj::CurrentMemoryManager>& colors,
                                  TGradientOrientation orientation);
// Flag 1 writes the colour, flag 2 the alpha, into the pixels of the rectangle within the bitmap
// (rows bottom-up).
PELM_EXPORT void FillRectOnDIB(tagRGBQUAD* pixels, const PObj::CSize& size, const PObj::CRect& rect,
                               unsigned int color, unsigned char alpha, unsigned int flags);

}  // namespace GDISupport

// Sets a raster operation for its lifetime and the previous one back when destroyed.
class PELM_EXPORT CRop2Switcher {
public:
    CRop2Switcher(CGContextRef context, int rop);
    ~CRop2Switcher();
    CRop2Switcher(const CRop2Switcher&) = delete;
    CRop2Switcher& operator=(const CRop2Switcher&) = delete;

private:
    CGContextRef context;
    int previousRop;
};

// Sets a raster operation and selects a pen and a brush for its lifetime; pens and brushes given by
// colour are made (solid, width 1) and deleted by the switcher, those given as objects stay the
// caller's.
class PELM_EXPORT CDrawingModeSwitcher {
public:
    CDrawingModeSwitcher(CGContextRef context, unsigned int penColor, unsigned int brushColor, int rop);
    CDrawingModeSwitcher(CGContextRef context, PEN* pen, unsigned int brushColor, int rop);
    CDrawingModeSwitcher(CGContextRef context, unsigned int penColor, BRUSH* brush, int rop);
    CDrawingModeSwitcher(CGContextRef context, PEN* pen, BRUSH* brush, int rop);
    ~CDrawingModeSwitcher();
    CDrawingModeSwitcher(const CDrawingModeSwitcher&) = delete;
    CDrawingModeSwitcher& operator=(const CDrawingModeSwitcher&) = delete;

private:
    WEMU::CPen ownPen;
    WEMU::CBrush ownBrush;
    CRop2Switcher rop;
    WEMU::CGdiObjectSwitcher penSwitcher;
    WEMU::CGdiObjectSwitcher brushSwitcher;
};
