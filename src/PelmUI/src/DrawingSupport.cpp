// Alpha fills, gradients and the drawing-mode switchers.
#include "PelmUI/DrawingSupport.h"

#include <algorithm>

#include "CoreGraphics/CGContext.h"
#include "PObj/Core.h"

namespace GDISupport {

namespace {

// The byte of step i of L between p and q.
uint8_t gradientByte(uint8_t p, uint8_t q, int length, int i)
{
    // Integer division drops the fraction, and q itself is not reached for i below length: from 0
    // to 255 over 4 steps, the last step gives 3 * 255 / 4 = 191. The length must not be zero.
    const int value = p + i * (q - p) / length;
    // Brings a negative value into the byte range too; -1 would become 255.
    return static_cast<uint8_t>(((value % 256) + 256) % 256);
}

// Each channel is interpolated on its own, alpha included, so a gradient can also fade in or out.
uint32_t gradientColor(uint32_t c1, uint32_t c2, int length, int i)
{
    return MakeARGB(gradientByte(GetAlpha(c1), GetAlpha(c2), length, i), gradientByte(GetRed(c1), GetRed(c2), length, i),
                    gradientByte(GetGreen(c1), GetGreen(c2), length, i), gradientByte(GetBlue(c1), GetBlue(c2), length, i));
}

// The offsets count from the top or left edge of the rectangle, with end exclusive, so adjoining
// runs neither overlap nor leave a gap.
PObj::CRect runRect(const PObj::CRect& rect, int start, int end, bool vertical)
{
    return vertical ? PObj::CRect(rect.left, rect.top + start, rect.right, rect.top + end)
                    : PObj::CRect(rect.left + start, rect.top, rect.left + end, rect.bottom);
}

}  // namespace

void FillAlphaRect(CGContextRef context, const PObj::CRect& rect, unsigned int color)
{
    if (!context || rect.IsRectEmpty())
        return;
    const uint8_t alpha = GetAlpha(color);
    if (alpha == 0)
        return;
    // The saved state keeps the fill colour set here from leaking into later drawing on the
    // context.
    CGContextSaveGState(context);
    CGContextSetRGBFillColor(context, GetRed(color) / 255.0, GetGreen(color) / 255.0, GetBlue(color) / 255.0,
                             alpha / 255.0);
    CGContextFillRect(context, CGRectMake(rect.left, rect.top, rect.Width(), rect.Height()));
    CGContextRestoreGState(context);
}

void FillGradientRect(CGContextRef context, const PObj::CRect& rect, unsigned int color1, unsigned int color2,
                      TGradientOrientation orientation)
{
    if (orientation != 0 && orientation != 1) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    const bool vertical = orientation == 1;
    const int length = vertical ? rect.Height() : rect.Width();
    int start = 0;
    uint32_t runColor = color1;
    // Steps of equal colour are gathered into one run and filled together. A channel going from 0
    // to 2 over 4 pixels gives 0, 0, 1, 1, hence two fills of 2 pixels. Step 0 equals color1,
    // which is why runColor starts with it.
    for (int i = 0; i < length; i++) {
        const uint32_t color = gradientColor(color1, color2, length, i);
        if (color != runColor) {
            FillAlphaRect(context, runRect(rect, start, i, vertical), runColor);
            start = i;
            runColor = color;
        }
    }
    // The loop fills a run only when the next colour begins, so the last run is still open here.
    if (length > 0)
        FillAlphaRect(context, runRect(rect, start, length, vertical), runColor);
}

void FillGradientRect(CGContextRef context, const PObj::CRect& rect,
                      const PObj::CArray<unsigned int, PObj::CurrentMemoryManager>& colors,
                      TGradientOrientation orientation)
{
    const int n = colors.Size();
    if (n <= 1) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    const bool vertical = orientation != 0;
    const int length = vertical ? rect.Height() : rect.Width();
    // n colours make n - 1 segments. The step is rounded down, and the loop lengthens a segment
    // pixel by pixel until its end reaches the next colour.
    const int step = std::max(1, length / (n - 1));
    int prev = 0, start = 0, end = step;
    while (start < length) {
        // Index of the colour reached at end. With length 10 and 4 colours the step is 3: end 3
        // gives 9 / 10 = 0, so end grows to 4 and gives 1. The segments become 0-4, 4-7 and 7-10.
        // The product is taken in 64 bits so that it cannot overflow an int.
        const int idx = static_cast<int>(static_cast<int64_t>(end) * (n - 1) / length);
        // Happens when the length is smaller than n - 1: with length 2 and 5 colours, end 1
        // already gives index 2.
        if (idx - prev > 1)
            POBJ_INTERNAL_ERROR();  // a colour would be skipped
        if (idx > prev || end >= length) {
            const PObj::CRect segment =
                vertical ? PObj::CRect(rect.left, rect.top + start, rect.right, std::min(rect.bottom, rect.top + end))
                         : PObj::CRect(rect.left + start, rect.top, std::min(rect.right, rect.left + end), rect.bottom);
            FillGradientRect(context, segment, colors[prev], colors[std::min(idx, n - 1)], orientation);
            prev = idx;
            start = end;
            end += step;
        } else {
            end++;
        }
    }
}

void FillRectOnDIB(tagRGBQUAD* pixels, const PObj::CSize& size, const PObj::CRect& rect, unsigned int color,
                   unsigned char alpha, unsigned int flags)
{
    const PObj::CRect area = rect & PObj::CRect(0, 0, size.cx, size.cy);
    // Tested before the pixel pointer, so a null pointer is no error when nothing is to be filled.
    if (area.IsRectEmpty())
        return;
    if (!pixels) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (flags == 0)
        POBJ_INTERNAL_ERROR();
    if ((flags & 3) == 0) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    for (int y = area.top; y < area.bottom; y++) {
        for (int x = area.left; x < area.right; x++) {
            // Rows are stored bottom-up, so y = 0 is the last row in memory. In a bitmap 4 wide
            // and 3 high, the pixel x = 1, y = 0 has index (3 - 0 - 1) * 4 + 1 = 9.
            tagRGBQUAD& pixel = pixels[static_cast<size_t>(size.cy - y - 1) * size.cx + x];
            // Flag 1 writes the colour and flag 2 the reserved byte, so 3 writes both. The
            // reserved byte comes from the alpha parameter; any alpha within color is ignored.
            if (flags & 1) {
                pixel.rgbRed = GetRed(color);
                pixel.rgbGreen = GetGreen(color);
                pixel.rgbBlue = GetBlue(color);
            }
            if (flags & 2)
                pixel.rgbReserved = alpha;
        }
    }
}

}  // namespace GDISupport

// SetROP2 returns the mode it replaces, which the destructor puts back. Nested switchers must
// therefore end in reverse order.
CRop2Switcher::CRop2Switcher(CGContextRef context, int rop) : context(context), previousRop(SetROP2(context, rop)) {}

CRop2Switcher::~CRop2Switcher()
{
    SetROP2(context, previousRop);
}

namespace {
// The owner keeps the pen and the caller gets only its handle, so the owner must outlive the
// selection.
PEN* solidPen(WEMU::CPen& owner, unsigned int color)
{
    owner.CreatePen(0, 1, color);
    return owner.Handle();
}
BRUSH* solidBrush(WEMU::CBrush& owner, unsigned int color)
{
    owner.Attach(CreateSolidBrush(color));
    return owner.Handle();
}
}  // namespace

// The raster operation is set first, then the brush, then the pen is selected.
CDrawingModeSwitcher::CDrawingModeSwitcher(CGContextRef context, unsigned int penColor, unsigned int brushColor,
                                           int ropMode)
    : rop(context, ropMode), penSwitcher(context), brushSwitcher(context)
{
    brushSwitcher.Switch(solidBrush(ownBrush, brushColor));
    penSwitcher.Switch(solidPen(ownPen, penColor));
}

// The given pen is selected but not put into ownPen, so it stays the caller's and must live as
// long as the switcher.
CDrawingModeSwitcher::CDrawingModeSwitcher(CGContextRef context, PEN* pen, unsigned int brushColor, int ropMode)
    : rop(context, ropMode), penSwitcher(context), brushSwitcher(context)
{
    brushSwitcher.Switch(solidBrush(ownBrush, brushColor));
    penSwitcher.Switch(pen);
}

CDrawingModeSwitcher::CDrawingModeSwitcher(CGContextRef context, unsigned int penColor, BRUSH* brush, int ropMode)
    : rop(context, ropMode), penSwitcher(context), brushSwitcher(context)
{
    brushSwitcher.Switch(brush);
    penSwitcher.Switch(solidPen(ownPen, penColor));
}

// Neither object is made here; ownPen and ownBrush stay unused, and both arguments remain the
// caller's.
CDrawingModeSwitcher::CDrawingModeSwitcher(CGContextRef context, PEN* pen, BRUSH* brush, int ropMode)
    : rop(context, ropMode), penSwitcher(context), brushSwitcher(context)
{
    brushSwitcher.Switch(brush);
    penSwitcher.Switch(pen);
}

// Members go in reverse order: brush selection, pen selection, raster operation, then the brush and
// pen the switcher made.
CDrawingModeSwitcher::~CDrawingModeSwitcher() = default;
