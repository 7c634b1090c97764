// GDI of the Windows API layer: device contexts, pens, brushes, fonts, bitmaps and regions, the
// drawing state the process holds once for all contexts, and the drawing and text calls.
//
// A device context handle is the Core Graphics context itself. Selection is process-wide: there is
// one current pen, brush and font, one background mode, text colour, raster operation and current
// point for every context. Selecting also writes the object's colours and widths into the context
// passed to that call. Lines are stroked late: the line calls add to the context's path and the pen
// strokes it when it is restored or used on another context.
#pragma once

#include <cstddef>

#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGImage.h"
#include "CoreGraphics/CGPath.h"
#include "CoreGraphics/CGText.h"
#include "PObj/Array.h"
#include "PObj/Geometry.h"
#include "PObj/Strings.h"
#include "Wemu/WemuBase.h"

class NSImage;

// Colours: red in bits 0-7, green 8-15, blue 16-23; the top byte is not read.
typedef uint32_t COLORREF;
typedef CGContextRef HDC;
typedef tagPOINT POINT;
typedef tagRECT RECT;

constexpr COLORREF RGB(uint8_t red, uint8_t green, uint8_t blue)
{
    return static_cast<COLORREF>(red) | static_cast<COLORREF>(green) << 8 | static_cast<COLORREF>(blue) << 16;
}
constexpr uint8_t GetRValue(COLORREF c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t GetGValue(COLORREF c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
constexpr uint8_t GetBValue(COLORREF c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }

enum : int {
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,  // drawn dashed 6 on, 5 off, over a solid line of the inverse colour
    NULL_BRUSH = 5,
    DEFAULT_GUI_FONT = 17,
    TRANSPARENT = 1,
    OPAQUE = 2,
    R2_XORPEN = 7,
    R2_MASKPEN = 9,
    R2_COPYPEN = 13,
    RGN_AND = 1,
    RGN_OR = 2,
    RGN_XOR = 3,
    RGN_DIFF = 4,
    RGN_COPY = 5,
    // Kinds of region answered by CombineRgn; 0 is a failure.
    NULLREGION = 1,
    SIMPLEREGION = 2,
    COMPLEXREGION = 3,
    BS_SOLID = 0,
    OBJ_PEN = 1,
    OBJ_BRUSH = 2,
    OBJ_FONT = 6,
    // Weights, character sets and families of the font calls.
    FW_NORMAL = 400,
    FW_BOLD = 700,
    ANSI_CHARSET = 0,
    DEFAULT_CHARSET = 1,
    FF_DONTCARE = 0x00,
    FF_ROMAN = 0x10,
    FF_SWISS = 0x20,
    FF_MODERN = 0x30,
    FF_SCRIPT = 0x40,
    FF_DECORATIVE = 0x50,
};

// GetGlyphIndicesW: a character the font has no glyph for answers 0xFFFF (else 0).
enum : DWORD { GGI_MARK_NONEXISTING_GLYPHS = 0x1 };

enum : UINT {
    DT_CENTER = 0x1,
    DT_WORDBREAK = 0x10,
    DT_CALCRECT = 0x400,
};

struct LOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    uint8_t lfItalic;
    uint8_t lfUnderline;
    uint8_t lfStrikeOut;
    uint8_t lfCharSet;
    uint8_t lfOutPrecision;
    uint8_t lfClipPrecision;
    uint8_t lfQuality;
    uint8_t lfPitchAndFamily;
    wchar_t lfFaceName[32];
};
static_assert(offsetof(LOGFONTW, lfFaceName) == 28, "the face name lies at byte 28");
static_assert(sizeof(LOGFONTW) == 156, "a wide font record is 156 bytes");

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    uint32_t lbHatch;
};
static_assert(sizeof(LOGBRUSH) == 12, "a brush record is 12 bytes");

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    uint16_t bmPlanes;
    uint16_t bmBitsPixel;
    void* bmBits;
};

struct TEXTMETRICW {
    LONG tmHeight, tmAscent, tmDescent, tmInternalLeading, tmExternalLeading, tmAveCharWidth, tmMaxCharWidth,
        tmWeight, tmOverhang, tmDigitizedAspectX, tmDigitizedAspectY;
    wchar_t tmFirstChar, tmLastChar, tmDefaultChar, tmBreakChar;
    uint8_t tmItalic, tmUnderlined, tmStruckOut, tmPitchAndFamily, tmCharSet;
};

// --- the objects ---------------------------------------------------------------------------------

// The root of every GDI object.
class WEMU_API CGDIEmul {
public:
    virtual ~CGDIEmul();
};

class WEMU_API GDIObject : public CGDIEmul {
public:
    ~GDIObject() override;
    // The object of the same kind that was current when this one was last selected.
    GDIObject* GetPrevious() const { return previous; }
    void SetPrevious(GDIObject* object) { previous = object; }
    // Called when the object stops being current.
    virtual void DoUnSelect();

protected:
    GDIObject* previous = nullptr;
};

class WEMU_API PEN : public GDIObject {
public:
    PEN() = default;
    PEN(int style, int width, COLORREF color) : style(style), width(width), color(color) {}
    ~PEN() override;

    PObj::CPoint GetPoint() const { return point; }
    void SetPoint(const PObj::CPoint& p) { point = p; }
    int GetStyle() const { return style; }
    float GetWidth() const { return static_cast<float>(width); }
    // Truncated toward zero.
    void SetWidth(float w) { width = static_cast<int32_t>(w); }
    COLORREF GetColor() const { return color; }
    void SetColor(COLORREF c) { color = c; }
    bool IsStrokePending() const { return strokePending; }

    // Segments were added to the context's path with this pen: a stroke pending on another context
    // is done first, then this context holds the pending stroke (and is kept alive until it is done).
    void NeedStrokePathOnContext(HDC context);
    // Strokes the pending segments.
    void DoUnSelect() override;

private:
    PObj::CPoint point;
    int32_t style = 0;
    int32_t width = 1;
    COLORREF color = 0x010101;
    bool strokePending = false;
    HDC pendingContext = nullptr;
};

class WEMU_API BRUSH : public GDIObject {
public:
    BRUSH() = default;
    explicit BRUSH(COLORREF color, float alpha = 1.0f) : color(color), alpha(alpha) {}

    COLORREF GetColor() const { return color; }
    void SetColor(COLORREF c) { color = c; }
    float GetAlpha() const { return alpha; }
    // The raw components, 0..255.
    float Red() const { return static_cast<float>(GetRValue(color)); }
    float Green() const { return static_cast<float>(GetGValue(color)); }
    float Blue() const { return static_cast<float>(GetBValue(color)); }

private:
    COLORREF color = 0x010101;
    float alpha = 1.0f;
};

// A region: pieces (paths) with the combine mode that brought each in. The region made by the
// rectangle creators and by CombineRgn keeps its area as disjoint rectangles, so that every combine
// mode gives the area Win32 gives; the region covers what the non-zero winding rule gives for all
// its pieces together.
class WEMU_API RGN : public GDIObject {
public:
    enum TPathMode { PM_Fill = 1, PM_Stroke = 2, PM_Clip = 3, PM_FillStroke = 4 };

    RGN();
    explicit RGN(CGPathRef path);
    ~RGN() override;

    // Releases all pieces and adds one: a copy of the path, or an empty path for null.
    void createPath(CGPathRef path);
    void releasePath();
    void Clear();
    void resetPath();
    void SetNewPath(CGPathRef path);
    // The pieces of another region (mode 0); nothing for the region itself.
    void SetNewPath(const RGN* region);
    // Appends copies of the region's pieces; the first of them gets the mode.
    void CombineWith(const RGN* region, int mode);
    int Count() const;
    PObj::CArray<CGMutablePathRef>& PathsPtr() { return paths; }
    PObj::CArray<int32_t>& OperationsPtr() { return operations; }
    const PObj::CArray<CGMutablePathRef>& PathsPtr() const { return paths; }
    const PObj::CArray<int32_t>& OperationsPtr() const { return operations; }

    // Draws the pieces on a path of their own: filled, stroked, as the new clip, or filled and stroked.
    void pathToContext(HDC context, TPathMode mode) const;
    void FillPath(HDC context) const;
    void StrokePath(HDC context) const;
    void FillStrokePath(HDC context) const;
    // The clip stays in force.
    void ClipPath(HDC context) const;
    // The part of the region inside the context's clip, as a rectangle of user space.
    void BoundingBox(HDC context, CGRect* box) const;

private:
    PObj::CArray<CGMutablePathRef> paths;
    PObj::CArray<int32_t> operations;
};

// The font object of the port layer: a Core Text font with its logical-font record.
class WEMU_API NSFONT : public GDIObject {
public:
    // Keeps a reference to the font; the record names its family with the size as the character
    // height (12 for size 0).
    explicit NSFONT(CTFontRef font);
    // The font made for the record.
    NSFONT(CTFontRef font, const LOGFONTW& record);
    ~NSFONT() override;
    CTFontRef Ptr() const { return font; }
    const LOGFONTW& LogFont() const { return record; }
    // The process's default font object (the system font at its usual size); never destroyed.
    static NSFONT* DefaultFont();
    // A new font object of the font; null for a null font.
    static NSFONT* Create(CTFontRef font);
    static void Destroy(NSFONT* font);

private:
    CTFontRef font;
    LOGFONTW record;
};

// The image object of the port layer.
class WEMU_API NSBITMAP : public GDIObject {
public:
    // Keeps a reference to the image.
    explicit NSBITMAP(CGImageRef image);
    ~NSBITMAP() override;
    CGImageRef Ptr() const { return image; }

private:
    CGImageRef image;
};

// --- objects and state -----------------------------------------------------------------------------

extern "C++" {
// 17: a new font object of the message font at the system font size, owned by the caller;
// 5: the null brush. Other ids: internal error, null.
WEMU_API GDIObject* GetStockObject(int id);
WEMU_API PEN* CreatePen(int style, int width, COLORREF color);
WEMU_API BRUSH* CreateSolidBrush(COLORREF color);
// 0x010101 for every index.
WEMU_API COLORREF GetSysColor(int index);
// A new brush of the system colour, owned by nobody.
WEMU_API BRUSH* GetSysColorBrush(int index);
// The font of the record, owned by the caller. Drawing takes the face name (through the Core
// Graphics layer's name map) and the height as the point size, its sign kept; the text metrics and
// glyph indices are those of the face fontconfig matches for the name, weight and slant, at the
// height in device units (negative: the character height; positive: the cell height; 0: 12) and,
// with a width, scaled across to that average character width. A null record is an internal error.
WEMU_API NSFONT* CreateFontIndirectW(const LOGFONTW* record);
// The font of the record these arguments fill (the face name cut to 31 characters).
WEMU_API NSFONT* CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                             DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                             DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const wchar_t* faceName);
// Selects a pen, brush or font for the whole process; answers the object's previous.
WEMU_API GDIObject* SelectObject(HDC context, GDIObject* object);
// The current pen, brush or font (OBJ_PEN, OBJ_BRUSH, OBJ_FONT) of the process; null for other kinds.
WEMU_API GDIObject* GetCurrentObject(HDC context, UINT kind);
// True when the object was deleted.
WEMU_API BOOL DeleteObject(GDIObject* object);
// A new image handle of the image's picture, owned by the caller (DeleteObject); a null image or one
// without a picture is an internal error and gives null.
WEMU_API NSBITMAP* CreateBitmap(NSImage* image);
// The brush record (12 bytes), font record (156 bytes) or bitmap record of the object; the bytes
// written, 0 on failure.
WEMU_API int GetObjectW(GDIObject* object, int size, void* record);
WEMU_API int SetBkMode(HDC context, int mode);
// The mapping mode; only 1 (text mode: one logical unit per device pixel, y down) is drawn, any other
// is refused with an internal error and the mode stays. Answers the previous mode.
WEMU_API int SetMapMode(HDC context, int mode);
WEMU_API int GetMapMode(HDC context);
WEMU_API COLORREF SetBkColor(HDC context, COLORREF color);
// 7 (XOR pen), 9 (mask pen) and 13 (copy pen); any other mode is stored after an internal error.
WEMU_API int SetROP2(HDC context, int mode);
WEMU_API int GetROP2(HDC context);
WEMU_API COLORREF SetTextColor(HDC context, COLORREF color);

// --- drawing and text ----------------------------------------------------------------------------

// Indexes of GetDeviceCaps: the context's horizontal and vertical dots per inch.
enum : int { LOGPIXELSX = 88, LOGPIXELSY = 90 };
// Other indexes are an internal error (0).
WEMU_API int GetDeviceCaps(HDC context, int index);
WEMU_API BOOL MoveToEx(HDC context, int x, int y, POINT* previous);
WEMU_API BOOL LineTo(HDC context, int x, int y);
WEMU_API BOOL Rectangle(HDC context, int left, int top, int right, int bottom);
WEMU_API BOOL FillRect(HDC context, const RECT* rect, BRUSH* brush);
WEMU_API BOOL RectVisible(HDC context, const RECT* rect);
// The zero-terminated UTF-8 text is drawn whole; count is not read.
WEMU_API BOOL TextOut(HDC context, int x, int y, const char* text, int count);
// Lays the text out in the rectangle, wrapping at its width; answers the height. With DT_CALCRECT
// nothing is drawn and the rectangle's right and bottom receive the text's extent.
WEMU_API int DrawTextW(HDC context, const wchar_t* text, int length, RECT* rect, UINT format);
WEMU_API BOOL DrawIcon(HDC context, int x, int y, NSBITMAP* icon);
// The metrics of the current font (see CreateFontIndirectW); false for a null record or a face that
// cannot be read.
WEMU_API BOOL GetTextMetricsW(HDC context, TEXTMETRICW* metrics);
// The glyph index of each character in the current font's face (no fallback to other faces); a
// missing glyph gives 0xFFFF with GGI_MARK_NONEXISTING_GLYPHS, else 0. The count converted, or
// GDI_ERROR (0xFFFFFFFF) for null arguments or a face that cannot be read.
WEMU_API DWORD GetGlyphIndicesW(HDC context, const wchar_t* text, int count, uint16_t* indices, DWORD flags);
WEMU_API BOOL UpdateWindow(HWND window);

// --- regions -------------------------------------------------------------------------------------

WEMU_API RGN* CreateRectRgnIndirect(const RECT* rect);
WEMU_API RGN* CreateRectRgn(int left, int top, int right, int bottom);
// The kind of the resulting region (NULLREGION, SIMPLEREGION, COMPLEXREGION), 0 on failure.
WEMU_API int CombineRgn(RGN* destination, RGN* source1, RGN* source2, int mode);
WEMU_API BOOL FillRgn(HDC context, RGN* region, BRUSH* brush);
WEMU_API BOOL FrameRgn(HDC context, RGN* region, BRUSH* brush, int width, int height);
// The region receives the context's clip box; 1 when it did, 0 for a null context, -1 on failure.
WEMU_API int GetClipRgn(HDC context, RGN* region);
// Not supported: internal error and null or 0.
WEMU_API int GetRgnBox(RGN* region, RECT* rect);
WEMU_API RGN* CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
WEMU_API RGN* CreateEllipticRgn(int left, int top, int right, int bottom);
WEMU_API RGN* CreateEllipticRgnIndirect(const RECT* rect);
WEMU_API RGN* CreatePolygonRgn(const POINT* points, int count, int fillMode);
WEMU_API RGN* CreatePolyPolygonRgn(const POINT* points, const int* counts, int polygons, int fillMode);
WEMU_API RGN* PathToRegion(HDC context);
}

namespace WEMU {
// Whether fontconfig knows a family of exactly this name (no substitution).
WEMU_API bool IsFontFaceInstalled(const PObj::CUnicodeString& face);
// The face file a font's metrics and glyphs come from, the character height (em) in device units and
// the horizontal scale its width asks for (1 without one); false when no face can be read.
struct CFontFaceFile {
    PObj::CString Path;
    int Index = 0;
    double Em = 0;
    double XScale = 1;
};
WEMU_API bool GetFontFaceFile(NSFONT* font, CFontFaceFile& file);
// The size of the string in the system font of 18 points, whatever the context and current font.
WEMU_API PObj::CSize GetStringSize(HDC context, const PObj::CUnicodeString& text);
}  // namespace WEMU
