// XOR feedback lines and rectangles.
#include "PelmUI/XorShapes.h"

#include "Wemu/Gdi.h"
#include "Wemu/GdiWrappers.h"

namespace {

template <typename F>
void withXorPen(CGContext* context, TXorPen style, uint32_t color, F&& draw)
{
    // Locals are destroyed in reverse order, so the pen outlives the switchers that put it into
    // the context.
    WEMU::CPen pen;
    pen.CreatePen(style, 1, color & 0xFFFFFF);
    WEMU::CGdiObjectSwitcher usePen(context, pen.Handle());
    WEMU::CGdiObjectSwitcher useBrush(context, static_cast<BRUSH*>(GetStockObject(5)));
    SetBkColor(context, RGB(255, 255, 255));
    // The earlier drawing mode is kept and set again after the shape, so later drawing in the same
    // context does not go on in XOR mode.
    const int previous = SetROP2(context, 7);
    draw();
    SetROP2(context, previous);
}

}  // namespace

void DrawXorLine(CGContext* context, const PObj::CPoint& from, const PObj::CPoint& to, TXorPen style, uint32_t color)
{
    withXorPen(context, style, color, [&] {
        MoveToEx(context, from.x, from.y, nullptr);
        LineTo(context, to.x, to.y);
    });
}

void DrawXorRect(CGContext* context, const PObj::CRect& r, TXorPen style, uint32_t color)
{
    withXorPen(context, style, color, [&] { Rectangle(context, r.left, r.top, r.right, r.bottom); });
}
