// Lines, rectangles, fills, text and icons on the process-wide drawing state.
#include <cmath>
#include <cstdio>

#include "Cocoa/NSView.h"
#include "CoreGraphics/CGContextState.h"
#include "CoreGraphics/CGRasterOp.h"
#include "GdiState.h"

using namespace WemuGdi;

namespace {

// Draws on a Core Graphics context for the GDI calls, using the pen, brush, font, colour and
// raster mode kept in State(). MoveToEx, LineTo and Rectangle only extend the context's path and
// mark the current pen; the pen strokes that path later, in its DoUnSelect. Fills, text and icons
// are drawn within the call. Colours of the selected brush reach Rectangle through the context,
// while text takes its colour and font from the state on each call. Rectangles arrive as edges and
// are turned into origin and size: {10, 20, 110, 50} becomes 100 by 30 at (10, 20).
CGRect CGRectFromLPCRECT(const RECT* rect)
{
    const PObj::CRect r(*rect);
    return CGRectMake(r.left, r.top, r.Width(), r.Height());
}

// The text colour and the current font, as the text calls draw with them.
CGTextAttributes TextAttributes()
{
    const COLORREF color = State().currentFontColor;
    NSFONT* font = State().currentFont;
    return CGTextAttributes{font ? font->Ptr() : nullptr, Component(GetRValue(color)), Component(GetGValue(color)),
                            Component(GetBValue(color)), 1.0};
}

}  // namespace

int GetDeviceCaps(HDC hdc, int index)
{
    CGContextRef context = HDC2Context(hdc);
    if (!context || (index != LOGPIXELSX && index != LOGPIXELSY)) {
        POBJ_INTERNAL_ERROR();  // no context, or a capability this layer does not tell
        return 0;
    }
    return static_cast<int>(std::lround(CGContextGetDotsPerInch(context)));
}

// With no context, neither the stored points nor the caller's 'previous' is touched, though the
// call still returns TRUE.
BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous)
{
    CGContextRef context = HDC2Context(hdc);
    if (!context)
        return TRUE;
    CGContextMoveToPoint(context, x, y);
    CState& s = State();
    s.oldPoint = s.currentPoint;
    if (previous)
        *previous = s.oldPoint;
    s.currentPoint = PObj::CPoint(x, y);
    CurrentPen().NeedStrokePathOnContext(context);
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y)
{
    CGContextRef context = HDC2Context(hdc);
    if (!context)
        return TRUE;
    // Stroking uses up the path, so after a pen has been flushed there is no start point left. The
    // line then restarts from the point the state remembers.
    if (CGContextIsPathEmpty(context)) {
        const PObj::CPoint& from = State().currentPoint;
        CGContextMoveToPoint(context, from.x, from.y);
    }
    CGContextAddLineToPoint(context, x, y);
    State().currentPoint = PObj::CPoint(x, y);
    CurrentPen().NeedStrokePathOnContext(context);
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    CGContextRef context = HDC2Context(hdc);
    if (!context)
        return TRUE;
    const CGRect rect = CGRectMake(left, top, right - left, bottom - top);
    CGContextAddRect(context, rect);
    CurrentPen().NeedStrokePathOnContext(context);
    // The null brush is recognised by its address in the state. The outline is already in the
    // path, so only the fill is skipped.
    if (State().currentBrush == &State().null_BRUSH)
        return TRUE;
    int op;
    if (RasterOperation(op)) {
        const CGRGBA fill = CGContextGetFillColor(context);
        // The added half rounds to the nearest byte, so a component stored as 200 / 255 comes back
        // as 200 even if the product falls slightly short.
        auto byte = [](CGFloat v) { return static_cast<uint8_t>(v * 255.0 + 0.5); };
        const COLORREF color = RGB(byte(fill.red), byte(fill.green), byte(fill.blue));
        // The raster fill works on the context's path, which still holds lines waiting for the
        // pen. A separate path keeps them from being filled or lost.
        WithOwnPath(context, [&] {
            CGContextAddRect(context, rect);
            CGContextFillPathWithRasterOperation(context, static_cast<CGRasterOperation>(op), RasterColor(color));
        });
    } else {
        CGContextFillRect(context, rect);
    }
    return TRUE;
}

BOOL FillRect(HDC hdc, const RECT* rect, BRUSH* brush)
{
    CGContextRef context = HDC2Context(hdc);
    if (!context)
        return FALSE;
    if (!rect || !brush) {
        POBJ_INTERNAL_ERROR();
        return FALSE;
    }
    // The given brush need not be the selected one. Saving the state keeps the selected brush's
    // fill colour for later calls.
    CGContextSaveGState(context);
    SetFillColor(context, brush->GetColor(), brush->GetAlpha());
    CGContextFillRect(context, CGRectFromLPCRECT(rect));
    CGContextRestoreGState(context);
    return TRUE;
}

BOOL RectVisible(HDC hdc, const RECT* rect)
{
    CGContextRef context = HDC2Context(hdc);
    if (!context || !rect)
        return FALSE;
    // The test uses the bounding box of the clip, so a rectangle inside a gap of an irregular clip
    // still counts as visible.
    return !CGRectIsEmpty(CGRectIntersection(CGRectFromLPCRECT(rect), CGContextGetClipBoundingBox(context)));
}

BOOL TextOut(HDC hdc, int x, int y, const char* text, int)
{
    CGContextRef context = HDC2Context(hdc);
    if (!context)
        return TRUE;
    const CGTextAttributes attributes = TextAttributes();
    CGContextDrawTextAtPoint(context, text ? text : "", CGPointMake(x, y), &attributes, IsFlipped(context));
    return TRUE;
}

int DrawTextW(HDC hdc, const wchar_t* text, int length, RECT* rect, UINT format)
{
    CGContextRef context = HDC2Context(hdc);
    if (!context)
        return 0;
    if (!rect) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    // A negative length means the text ends at its terminator; null text is measured and drawn as
    // empty.
    if (!text)
        length = 0;
    else if (length < 0)
        length = static_cast<int>(wcslen(text));
    const PObj::CString utf8 = PObj::WideToUtf8(text ? text : L"", length);
    const CGRect box = CGRectFromLPCRECT(rect);
    const CGTextAttributes attributes = TextAttributes();
    const CGRect extent = CGTextGetBoundingRect(utf8.Ptr(), box.size,
                                                kCGTextTruncatesLastVisibleLine | kCGTextUsesLineFragmentOrigin,
                                                &attributes);
    const int height = static_cast<int>(extent.size.height);
    // Measuring only: the left and top edges stay and the other two move. An extent of 80 by 20 at
    // (10, 5) gives right 90 and bottom 25.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + static_cast<int>(extent.size.width);
        rect->bottom = rect->top + height;
        return height;
    }
    CGContextSaveGState(context);
    CGContextDrawTextInRect(context, utf8.Ptr(), box, &attributes, IsFlipped(context));
    CGContextRestoreGState(context);
    return height;
}

BOOL DrawIcon(HDC hdc, int x, int y, NSBITMAP* icon)
{
    CGContextRef context = HDC2Context(hdc);
    if (!context)
        return TRUE;
    if (!icon) {
        POBJ_INTERNAL_ERROR();
        return FALSE;
    }
    const CGFloat width = static_cast<CGFloat>(CGImageGetWidth(icon->Ptr()));
    const CGFloat height = static_cast<CGFloat>(CGImageGetHeight(icon->Ptr()));
    CGContextSaveGState(context);
    // With y = 10 and height = 32 the offset is 52, so row 10 maps to 42 and row 42 to 10: the
    // icon keeps its place and only its content turns over.
    if (IsFlipped(context)) {
        // Images stand upright in a y-up space: mirror the icon's rectangle about its middle row.
        CGContextConcatCTM(context, CGAffineTransformMake(1, 0, 0, -1, 0, 2 * y + height));
    }
    CGContextDrawImage(context, CGRectMake(x, y, width, height), icon->Ptr());
    CGContextRestoreGState(context);
    return TRUE;
}

BOOL UpdateWindow(HWND window)
{
    // A window handle is the window's view: it is redrawn at once.
    auto* view = dynamic_cast<NSView*>(static_cast<NSObject*>(window));
    // A null handle, or an object that is not a view, ends here.
    if (!view)
        return FALSE;
    view->display();
    return TRUE;
}

PObj::CSize WEMU::GetStringSize(HDC, const PObj::CUnicodeString& text)
{
    // The font is made once and kept, so the size is measured at 18 whatever font is selected.
    static CTFontRef font = CTFontCreateUIFontForLanguage(kCTFontUIFontSystem, 18.0);
    const CGTextAttributes attributes{font, 0, 0, 0, 1};
    const PObj::CString utf8 = PObj::WideToUtf8(text.Ptr(), text.Length());
    const CGSize size = CGTextGetSize(utf8.Ptr(), &attributes);
    return PObj::CSize(static_cast<int>(size.width), static_cast<int>(size.height));
}
