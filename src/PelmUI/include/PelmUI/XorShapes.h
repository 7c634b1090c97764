// The feedback shapes of the editing tools: a line or a rectangle outline drawn with the XOR raster
// operation and the null brush, so that drawing it again takes it away.
#pragma once

#include "PObj/Geometry.h"

struct CGContext;

// Pen styles of the shapes: solid and dotted.
enum TXorPen { XP_Solid = 0, XP_Dotted = 2 };

PELM_EXPORT void DrawXorLine(CGContext* context, const PObj::CPoint& from, const PObj::CPoint& to, TXorPen style,
                             uint32_t color);
PELM_EXPORT void DrawXorRect(CGContext* context, const PObj::CRect& rect, TXorPen style, uint32_t color);
