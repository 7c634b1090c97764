// The GDI+ subset over Core Graphics.
#include "Wemu/Gdiplus.h"

#include "GdiState.h"

using namespace WemuGdi;

namespace Gdiplus {

Pen::Pen(const Color& color, float width)
{
    SetColor(color.ToCOLORREF());
    SetWidth(width);
}

SolidBrush::SolidBrush(const Color& color)
{
    brushType = 0;
    SetColor(color.ToCOLORREF());
}

Status Graphics::SetSmoothingMode(int mode)
{
    smoothingMode = mode;
    return Ok;
}

bool Graphics::beginDraw()
{
    if (drawing)
        POBJ_INTERNAL_ERROR();
    drawing = context != nullptr;
    if (drawing) {
        // The GDI calls may have strokes pending in the current path: keep it aside.
        keptPath = CGContextCopyPath(context);
        CGContextBeginPath(context);
        CGContextSaveGState(context);
    }
    return drawing;
}

Status Graphics::endDraw()
{
    if (!drawing)
        return Win32Error;
    CGContextRestoreGState(context);
    CGContextBeginPath(context);
    CGContextAddPath(context, keptPath);
    CGPathRelease(keptPath);
    keptPath = nullptr;
    drawing = false;
    return Ok;
}

void Graphics::setPen(const Pen* pen)
{
    if (!drawing || !pen) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CGContextSetLineWidth(context, pen->GetWidth());
    SetStrokeColor(context, pen->GetColor(), 1.0);
}

void Graphics::setBrush(const Brush* brush)
{
    if (!drawing || !brush) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    SetFillColor(context, brush->GetColor(), 1.0);
}

Status Graphics::DrawLine(const Pen* pen, const Point& from, const Point& to)
{
    if (beginDraw()) {
        setPen(pen);
        CGContextBeginPath(context);
        CGContextMoveToPoint(context, from.X, from.Y);
        CGContextAddLineToPoint(context, to.X, to.Y);
        CGContextClosePath(context);
        CGContextStrokePath(context);
    }
    return endDraw();
}

Status Graphics::DrawRectangle(const Pen* pen, const Rect& rect)
{
    if (beginDraw()) {
        setPen(pen);
        CGContextStrokeRect(context, CGRectMake(rect.X, rect.Y, rect.Width, rect.Height));
    }
    return endDraw();
}

Status Graphics::FillRectangle(const Brush* brush, const Rect& rect)
{
    if (beginDraw()) {
        setBrush(brush);
        CGContextFillRect(context, CGRectMake(rect.X, rect.Y, rect.Width, rect.Height));
    }
    return endDraw();
}

}  // namespace Gdiplus
