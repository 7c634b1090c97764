// Owners, switchers and the paint context.
#include "Wemu/GdiWrappers.h"

#include <cstdio>

#include "Cocoa/NSView.h"
#include "Wemu/Window.h"
#include "GdiState.h"
#include "PObj/PortLayer.h"
#include "PObj/PortResources.h"
#include "../Window/WindowInternals.h"


namespace WEMU {

// --- owners --------------------------------------------------------------------------------------

CGdiObject::~CGdiObject()
{
    if (handle)
        WemuWindow::Quietly([&] { DeleteObject(); });
}

GDIObject* CGdiObject::Attach(GDIObject* object)
{
    if (handle)
        POBJ_INTERNAL_ERROR();
    handle = object;
    return object;
}

GDIObject* CGdiObject::Detach()
{
    GDIObject* object = handle;
    handle = nullptr;
    return object;
}

BOOL CGdiObject::DeleteObject()
{
    if (!handle)
        POBJ_INTERNAL_ERROR();
    return ::DeleteObject(Detach());
}

BOOL CPen::CreatePen(int style, int width, COLORREF color)
{
    PEN* pen = ::CreatePen(style, width, color);
    if (!pen)
        POBJ_INTERNAL_ERROR_CODE(GetLastError());
    Attach(pen);
    return pen != nullptr;
}

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    BRUSH* brush = ::CreateSolidBrush(color);
    if (!brush)
        POBJ_INTERNAL_ERROR_CODE(GetLastError());
    Attach(brush);
    return brush != nullptr;
}

BOOL CBrush::CreateHatchBrush(int, COLORREF)
{
    POBJ_INTERNAL_ERROR();
    return FALSE;
}

BOOL CBrush::CreatePatternBrush(NSBITMAP*)
{
    POBJ_INTERNAL_ERROR();
    return FALSE;
}

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH*)
{
    POBJ_INTERNAL_ERROR();
    return FALSE;
}

BRUSH* CBrush::GetSysColorBrush(int index)
{
    return ::GetSysColorBrush(index);
}

int CBrush::GetLogBrush(BRUSH* brush, LOGBRUSH* record)
{
    if (!brush) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    const int result = GetObjectW(brush, sizeof(LOGBRUSH), record);
    if (result == 0)
        POBJ_INTERNAL_ERROR_CODE(GetLastError());
    return result;
}

BOOL CFont::Create(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                   DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                   DWORD quality, DWORD pitchAndFamily, const wchar_t* faceName)
{
    NSFONT* font = ::CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                                 charSet, outPrecision, clipPrecision, quality, pitchAndFamily, faceName);
    if (!font) {
        POBJ_INTERNAL_ERROR_CODE(GetLastError());
        return FALSE;
    }
    Attach(font);
    return TRUE;
}

BOOL CFont::Create(int, int size)
{
    Detach();
    const CGFloat points = size == -1 ? static_cast<int>(CTFontGetSystemFontSize()) : size;
    CTFontRef systemFont = CTFontCreateUIFontForLanguage(kCTFontUIFontSystem, points);
    NSFONT* font = NSFONT::Create(systemFont);
    CTFontRelease(systemFont);
    if (!font) {
        POBJ_INTERNAL_ERROR_CODE(GetLastError());
        return FALSE;
    }
    Attach(font);
    return TRUE;
}

void CBitmap::GetBitmap(NSBITMAP* bitmap, BITMAP* record)
{
    if (!bitmap || !record) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    record->bmWidth = static_cast<LONG>(CGImageGetWidth(bitmap->Ptr()));
    record->bmHeight = static_cast<LONG>(CGImageGetHeight(bitmap->Ptr()));
}

PObj::CSize CBitmap::GetSize(NSBITMAP* bitmap)
{
    BITMAP record{};
    GetBitmap(bitmap, &record);
    return PObj::CSize(record.bmWidth, record.bmHeight);
}

BOOL CBitmap::CreateBitmap(int, int, UINT, UINT, const void*)
{
    return FALSE;
}

BOOL CBitmap::LoadBitmapW(const wchar_t* name)
{
    if (!name) {
        POBJ_INTERNAL_ERROR();
        return FALSE;
    }
    // The bitmap resource is looked for and not loaded: callers only learn whether a module has it.
    if (!PObj::FindResourceW(name, reinterpret_cast<const wchar_t*>(static_cast<uintptr_t>(2)))) {
        POBJ_INTERNAL_ERROR();
        return FALSE;
    }
    return TRUE;
}

BOOL CBitmap::LoadBitmapW(UINT id)
{
    return LoadBitmapW(reinterpret_cast<const wchar_t*>(static_cast<uintptr_t>(id)));
}

BOOL CRgn::Take(RGN* region)
{
    if (!region) {
        POBJ_INTERNAL_ERROR_CODE(GetLastError());
        return FALSE;
    }
    Attach(region);
    return TRUE;
}

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom)
{
    return Take(::CreateRectRgn(left, top, right, bottom));
}

BOOL CRgn::CreateRectRgnIndirect(const PObj::CRect& rect)
{
    return Take(::CreateRectRgnIndirect(&rect));
}

BOOL CRgn::CreateEllipticRgn(int left, int top, int right, int bottom)
{
    return Take(::CreateEllipticRgn(left, top, right, bottom));
}

BOOL CRgn::CreateEllipticRgnIndirect(const PObj::CRect& rect)
{
    return Take(::CreateEllipticRgnIndirect(&rect));
}

BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
    return Take(::CreatePolygonRgn(points, count, fillMode));
}

BOOL CRgn::CreatePolyPolygonRgn(const POINT* points, const int* counts, int polygons, int fillMode)
{
    return Take(::CreatePolyPolygonRgn(points, counts, polygons, fillMode));
}

BOOL CRgn::CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height)
{
    return Take(::CreateRoundRectRgn(left, top, right, bottom, width, height));
}

BOOL CRgn::CreateFromPath(HDC context)
{
    return Take(::PathToRegion(context));
}

// --- switchers -----------------------------------------------------------------------------------

CGdiObjectSwitcher::CGdiObjectSwitcher(HDC context) : context(context)
{
}

CGdiObjectSwitcher::CGdiObjectSwitcher(HDC context, PEN* pen) : context(context)
{
    create(pen);
}

CGdiObjectSwitcher::CGdiObjectSwitcher(HDC context, BRUSH* brush) : context(context)
{
    create(brush);
}

CGdiObjectSwitcher::CGdiObjectSwitcher(HDC context, NSFONT* font) : context(context)
{
    create(font);
}

CGdiObjectSwitcher::~CGdiObjectSwitcher()
{
    if (switched)
        WemuWindow::Quietly([&] { SwitchBack(); });
}

void CGdiObjectSwitcher::Switch(PEN* pen)
{
    create(pen);
}

void CGdiObjectSwitcher::Switch(BRUSH* brush)
{
    create(brush);
}

void CGdiObjectSwitcher::create(GDIObject* object)
{
    previousObject = SelectObject(context, object);
    switched = true;
}

void CGdiObjectSwitcher::SwitchBack()
{
    if (!switched) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    switched = false;
    WemuGdi::SelectObjectRestore(previousObject);
}

// --- the paint context and the scoped setters ------------------------------------------------------

// A window handle is the window's view.
CPaintDC::CPaintDC(HWND handle) : view(handle)
{
    auto* target = dynamic_cast<NSView*>(static_cast<NSObject*>(handle));
    if (!target) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // Inside the window's paint the paint's context is already set up for the view.
    if (auto* own = dynamic_cast<CView*>(target); own && own->userData() && own->userData()->CurrentContext()) {
        context = own->userData()->CurrentContext();
        return;
    }
    if (target->lockFocusIfCanDraw()) {
        focusLocked = true;
        context = NSGraphicsContext::currentContext()->graphicsPort();
    }
}

CPaintDC::~CPaintDC()
{
    auto* target = dynamic_cast<NSView*>(static_cast<NSObject*>(view));
    if (!target) {
        WemuWindow::Quietly([] { POBJ_INTERNAL_ERROR(); });
        return;
    }
    if (focusLocked)
        WemuWindow::Quietly([&] { target->unlockFocus(); });
}

CTextColorSwitcher::CTextColorSwitcher(HDC context, COLORREF color) : context(context)
{
    if (!context)
        POBJ_INTERNAL_ERROR();
    previous = SetTextColor(context, color);
}

CTextColorSwitcher::~CTextColorSwitcher()
{
    SetTextColor(context, previous);
}

CBkColorSwitcher::CBkColorSwitcher(HDC context, COLORREF color) : context(context)
{
    if (!context)
        POBJ_INTERNAL_ERROR();
    previous = SetBkColor(context, color);
}

CBkColorSwitcher::~CBkColorSwitcher()
{
    SetBkColor(context, previous);
}

CBkModeSwitcher::CBkModeSwitcher(HDC context, int mode) : context(context)
{
    if (!context)
        POBJ_INTERNAL_ERROR();
    previous = SetBkMode(context, mode);
}

CBkModeSwitcher::~CBkModeSwitcher()
{
    SetBkMode(context, previous);
}

}  // namespace WEMU

namespace WEMU {

void FillSolidRect(HDC context, const PObj::CRect& rect, COLORREF color)
{
    if (!context) {
        POBJ_INTERNAL_ERROR();  // nowhere to fill
        return;
    }
    CBkColorSwitcher background(context, color);
    CGContextSaveGState(context);
    CGContextSetRGBFillColor(context, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0, 1.0);
    CGContextFillRect(context, CGRectMake(rect.left, rect.top, rect.Width(), rect.Height()));
    CGContextRestoreGState(context);
}

}  // namespace WEMU
