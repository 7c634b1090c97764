// The drawing state the process holds once for all contexts, shared by the units of the GDI.
#pragma once

#include "PObj/PointerArray.h"
#include "Wemu/Gdi.h"

namespace WemuGdi {

struct CState {
    PObj::CPointerArray<PEN> pens;
    PEN defaultPen;
    PObj::CPointerArray<BRUSH> brushs;
    BRUSH defaultBrush;
    NSFONT* currentFont = NSFONT::DefaultFont();
    PObj::CPointerArray<RGN> rgns;
    PObj::CPoint currentPoint;
    PObj::CPoint oldPoint;
    BRUSH null_BRUSH{0};
    PEN* currentPen = &defaultPen;
    BRUSH* currentBrush = &defaultBrush;
    int32_t BkMode = 0;
    COLORREF currentFontColor = 0;
    int32_t currenDrawMode = R2_COPYPEN;
    int32_t mapMode = 1;  // text mode: one logical unit per device pixel
};

CState& State();

// The context a device context handle stands for (the handle itself).
inline CGContextRef HDC2Context(HDC context)
{
    return context;
}

// The pen the line calls draw with (the default pen when none is current).
PEN& CurrentPen();

// Colour components as Core Graphics takes them.
inline CGFloat Component(uint8_t value)
{
    return value / 255.0;
}
void SetStrokeColor(CGContextRef context, COLORREF color, CGFloat alpha);
void SetFillColor(CGContextRef context, COLORREF color, CGFloat alpha);
// 0xRRGGBB, as the raster operations take colours.
inline uint32_t RasterColor(COLORREF color)
{
    return static_cast<uint32_t>(GetRValue(color)) << 16 | static_cast<uint32_t>(GetGValue(color)) << 8 |
           GetBValue(color);
}
// The raster operation the current mode asks for, or false when the mode paints plainly.
bool RasterOperation(int& op);

// Makes the object current again after a selection, undoing the one that replaced it.
void SelectObjectRestore(GDIObject* object);

// Whether the context's user space has y growing downwards (a flipped view).
bool IsFlipped(CGContextRef context);

// Runs the drawing on a path of its own and gives the context back the path it had.
template <class F>
void WithOwnPath(CGContextRef context, F draw)
{
    CGPathRef kept = CGContextCopyPath(context);
    CGContextBeginPath(context);
    draw();
    CGContextBeginPath(context);
    CGContextAddPath(context, kept);
    CGPathRelease(kept);
}

}  // namespace WemuGdi
