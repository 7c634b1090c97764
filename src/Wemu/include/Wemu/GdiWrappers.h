// Owners of GDI objects, the selection switcher, the paint context and the scoped setters.
#pragma once

#include "Wemu/Gdi.h"

namespace WEMU {

// Owns the object whose handle it holds and deletes it when destroyed.
class WEMU_API CGdiObject {
public:
    CGdiObject() = default;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    virtual ~CGdiObject();

    // An owner that holds an object already raises an internal error.
    GDIObject* Attach(GDIObject* object);
    GDIObject* Detach();
    GDIObject* Handle() const { return handle; }
    // Deletes the held object; an empty owner raises an internal error.
    BOOL DeleteObject();

protected:
    GDIObject* handle = nullptr;
};

class WEMU_API CPen : public CGdiObject {
public:
    PEN* Attach(PEN* pen) { return static_cast<PEN*>(CGdiObject::Attach(pen)); }
    PEN* Handle() const { return static_cast<PEN*>(handle); }
    BOOL CreatePen(int style, int width, COLORREF color);
};

class WEMU_API CBrush : public CGdiObject {
public:
    BRUSH* Attach(BRUSH* brush) { return static_cast<BRUSH*>(CGdiObject::Attach(brush)); }
    BRUSH* Handle() const { return static_cast<BRUSH*>(handle); }
    BOOL CreateSolidBrush(COLORREF color);
    // Not supported: internal error.
    BOOL CreateHatchBrush(int index, COLORREF color);
    BOOL CreatePatternBrush(NSBITMAP* bitmap);
    BOOL CreateBrushIndirect(const LOGBRUSH* record);
    // Not attached to any owner.
    static BRUSH* GetSysColorBrush(int index);
    static int GetLogBrush(BRUSH* brush, LOGBRUSH* record);
    int GetLogBrush(LOGBRUSH* record) const { return GetLogBrush(Handle(), record); }
};

class WEMU_API CFont : public CGdiObject {
public:
    NSFONT* Attach(NSFONT* font) { return static_cast<NSFONT*>(CGdiObject::Attach(font)); }
    NSFONT* Handle() const { return static_cast<NSFONT*>(handle); }
    // CreateFontW's font; none made is an internal error with the system's code.
    BOOL Create(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                DWORD pitchAndFamily, const wchar_t* faceName);
    // The system font of the size (-1: the system font size). A font held before is given up, not
    // deleted: it may still be selected.
    BOOL Create(int kind, int size);
};

class WEMU_API CBitmap : public CGdiObject {
public:
    NSBITMAP* Attach(NSBITMAP* bitmap) { return static_cast<NSBITMAP*>(CGdiObject::Attach(bitmap)); }
    NSBITMAP* Handle() const { return static_cast<NSBITMAP*>(handle); }
    // Width and height of the bitmap's image into the record.
    static void GetBitmap(NSBITMAP* bitmap, BITMAP* record);
    void GetBitmap(BITMAP* record) const { GetBitmap(Handle(), record); }
    static PObj::CSize GetSize(NSBITMAP* bitmap);
    PObj::CSize GetSize() const { return GetSize(Handle()); }
    // Does nothing.
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* data);
    // Whether a module holds a bitmap resource (type 2) of that name: non-zero when one does; a null
    // name, or none found, is an internal error (0). The bitmap is not loaded or attached.
    BOOL LoadBitmapW(const wchar_t* name);
    BOOL LoadBitmapW(UINT id);
};

class WEMU_API CRgn : public CGdiObject {
public:
    RGN* Attach(RGN* region) { return static_cast<RGN*>(CGdiObject::Attach(region)); }
    RGN* Handle() const { return static_cast<RGN*>(handle); }
    operator RGN*() const { return Handle(); }
    BOOL CreateRectRgn(int left, int top, int right, int bottom);
    BOOL CreateRectRgnIndirect(const PObj::CRect& rect);
    // Not supported by the layer: internal errors.
    BOOL CreateEllipticRgn(int left, int top, int right, int bottom);
    BOOL CreateEllipticRgnIndirect(const PObj::CRect& rect);
    BOOL CreatePolygonRgn(const POINT* points, int count, int fillMode);
    BOOL CreatePolyPolygonRgn(const POINT* points, const int* counts, int polygons, int fillMode);
    BOOL CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
    BOOL CreateFromPath(HDC context);

private:
    BOOL Take(RGN* region);
};

// Selects a pen, brush or font for its lifetime and restores the previous one when destroyed.
class WEMU_API CGdiObjectSwitcher {
public:
    explicit CGdiObjectSwitcher(HDC context);
    CGdiObjectSwitcher(HDC context, PEN* pen);
    CGdiObjectSwitcher(HDC context, BRUSH* brush);
    CGdiObjectSwitcher(HDC context, NSFONT* font);
    CGdiObjectSwitcher(const CGdiObjectSwitcher&) = delete;
    CGdiObjectSwitcher& operator=(const CGdiObjectSwitcher&) = delete;
    virtual ~CGdiObjectSwitcher();

    // Selects another object; only the object current at this moment will be restored.
    void Switch(PEN* pen);
    void Switch(BRUSH* brush);
    // Restores the previous object; a switcher that is not switched raises an internal error.
    void SwitchBack();

private:
    void create(GDIObject* object);

    HDC context;
    GDIObject* previousObject = nullptr;
    bool switched = false;
};

// The context to paint a view into, focus locked for its lifetime; null when the view cannot draw
// (no window, or hidden).
class WEMU_API CPaintDC {
public:
    explicit CPaintDC(HWND view);
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;
    virtual ~CPaintDC();
    HDC GetContext() const { return context; }
    operator HDC() const { return context; }

private:
    HDC context = nullptr;
    HWND view;
    bool focusLocked = false;
};

class WEMU_API CTextColorSwitcher {
public:
    CTextColorSwitcher(HDC context, COLORREF color);
    ~CTextColorSwitcher();

private:
    HDC context;
    COLORREF previous;
};

class WEMU_API CBkColorSwitcher {
public:
    CBkColorSwitcher(HDC context, COLORREF color);
    ~CBkColorSwitcher();

private:
    HDC context;
    COLORREF previous;
};

class WEMU_API CBkModeSwitcher {
public:
    CBkModeSwitcher(HDC context, int mode);
    ~CBkModeSwitcher();

private:
    HDC context;
    int previous;
};

// Fills the rectangle with the colour, the context's background colour for the call; a null context
// is an internal error.
WEMU_API void FillSolidRect(HDC context, const PObj::CRect& rect, COLORREF color);

}  // namespace WEMU
