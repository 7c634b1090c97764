// Drawing helpers in the manner of the Windows graphics interface for a Core Graphics device context.
// The geometry helpers, the clip-rectangle query, the fill around a hole, the selection switcher, the
// bitmap list's bookkeeping and the settings records work; the other helpers exist so that shared
// code links, and each reports an internal error of the unit "Platform/Darwin-x86_64/GDISupportCocoa".
// Selecting and filling go through the Windows API layer: modules that use these link libWemu.
#pragma once

#include "PObj/Array.h"
#include "PObj/Geometry.h"
#include "PObj/Strings.h"
#include "Wemu/Gdi.h"

namespace GDISupport {

// Of a fixed type: a caller's other value is refused by the drawing, not undefined.
enum TGradientOrientation : int { GO_Horizontal = 0, GO_Vertical = 1 };

struct CPenSettings {
    CPenSettings() = default;
    CPenSettings(COLORREF color, int width, uint8_t alpha = 255) : Color(color), Width(width), Alpha(alpha) {}
    COLORREF Color = 0;
    int Width = 1;
    uint8_t Alpha = 255;
};

struct CBrushSettings {
    CBrushSettings() = default;
    CBrushSettings(COLORREF color, uint8_t alpha = 255) : FirstColor(color), SecondColor(color), Alpha(alpha) {}
    CBrushSettings(COLORREF first, COLORREF second, TGradientOrientation orientation, uint8_t alpha = 255)
        : FirstColor(first), SecondColor(second), Alpha(alpha), Orientation(orientation)
    {
    }
    COLORREF FirstColor = 0;
    COLORREF SecondColor = 0;
    uint8_t Alpha = 255;
    TGradientOrientation Orientation = GO_Vertical;
};

// The look of a notification box. Owns its font.
struct CDrawNotifyBoxSettings {
    CDrawNotifyBoxSettings();
    ~CDrawNotifyBoxSettings();
    CDrawNotifyBoxSettings(const CDrawNotifyBoxSettings&) = delete;
    CDrawNotifyBoxSettings& operator=(const CDrawNotifyBoxSettings&) = delete;
    int MinWidth = 60;
    int MaxWidth = 100;
    int Margin = 10;
    int TextIndent = 10;
    int CornerRadius = 10;
    COLORREF TextColor;
    COLORREF BackgroundColor;
    COLORREF FrameColor;
    NSFONT* Font;
};

// Places an object of the size in the area by the Windows text-drawing flags (0x1 centre, 0x2 right,
// 0x4 vertical centre, 0x8 bottom, 0x100 no clipping). Out: the object's rectangle, and optionally
// the part of the object that is visible. False for contradicting flags or nothing visible.
bool LocateRectInRect(const PObj::CRect& area, const PObj::CSize& size, PObj::CRect& out, UINT flags,
                      PObj::CRect* visiblePart = nullptr);
// Moves the rectangle, keeping its size, by the least offsets that bring it inside the bounds; false
// (unchanged) when it is wider or higher than they are.
bool PushRectInRect(const PObj::CRect& bounds, PObj::CRect& rect);
// Pieces that cover the rectangle without the one left out, with no overlaps.
void GetRectsWORect(const PObj::CRect& rect, const PObj::CRect& leftOut, PObj::CArray<PObj::CRect>& pieces);
// The context's clip box, its edges truncated to integers.
PObj::CRect GetClipRect(HDC context);
void FillRectWORect(HDC context, const PObj::CRect& rect, const PObj::CRect& leftOut, BRUSH* brush);

// Selects an object for its lifetime with the layer's SelectObject and selects the previous one again.
class CNotWemuGdiObjectSwitcher {
public:
    CNotWemuGdiObjectSwitcher(HDC context, NSFONT* font);
    CNotWemuGdiObjectSwitcher(HDC context, NSBITMAP* bitmap);
    CNotWemuGdiObjectSwitcher(HDC context, BRUSH* brush);
    CNotWemuGdiObjectSwitcher(HDC context, PEN* pen);
    explicit CNotWemuGdiObjectSwitcher(HDC context) : context(context) {}
    CNotWemuGdiObjectSwitcher(const CNotWemuGdiObjectSwitcher&) = delete;
    CNotWemuGdiObjectSwitcher& operator=(const CNotWemuGdiObjectSwitcher&) = delete;
    ~CNotWemuGdiObjectSwitcher();
    void create(GDIObject* object);
    GDIObject* SwitchBack();

private:
    HDC context;
    GDIObject* previous = nullptr;
    bool active = false;
};

// Not provided: report their internal errors (and keep no context, as they switch nothing).
class CNotWemuBkModeSwitcher {
public:
    CNotWemuBkModeSwitcher(HDC context, int mode);
    ~CNotWemuBkModeSwitcher();
    void SwitchBack();

private:
    bool active = false;
};

class CNotWemuTextColorSwitcher {
public:
    CNotWemuTextColorSwitcher(HDC context, COLORREF color);
    ~CNotWemuTextColorSwitcher();
    void SwitchBack();

private:
    bool active = false;
};

class CClipRgnSaver {
public:
    explicit CClipRgnSaver(HDC) {}
    ~CClipRgnSaver();
    RGN* SavedClipRegion() const { return nullptr; }
};

class CMapModeSaver {
public:
    explicit CMapModeSaver(HDC context);
    ~CMapModeSaver();
};

// Images cut from a strip; cutting is not provided, so the list stays empty.
class CBitmapList {
public:
    CBitmapList() = default;
    CBitmapList(const CBitmapList&) = delete;
    CBitmapList& operator=(const CBitmapList&) = delete;
    ~CBitmapList();
    NSBITMAP* GetBitmap(int index) const { return bitmaps[index]; }
    int GetBitmapCount() const { return bitmaps.Size(); }
    PObj::CSize GetItemSize() const { return itemSize; }
    void Reset();
    void Create(NSBITMAP* strip, int count);

private:
    PObj::CArray<NSBITMAP*> bitmaps;
    PObj::CSize itemSize;
};

// --- not provided: each reports its internal error ----------------------------------------------
void DrawTextWithAntiAlias(HDC context, const PObj::CUnicodeString& text, const PObj::CPoint& point);
void DrawTextWithAntiAlias(HDC context, const PObj::CUnicodeString& text, const PObj::CRect& rect, UINT format);
void GetClipRgn(HDC context, RGN* region);
void MaskBlt(HDC context, const PObj::CRect& target, HDC source, const PObj::CPoint& from, NSBITMAP* mask);
// Grey text placed by the centring flags (0x1, 0x4), words broken with 0x10, in the selected font;
// nothing at all for an empty rectangle.
void DrawGrayedText(HDC context, const PObj::CUnicodeString& text, const PObj::CRect& rect, UINT format);
void CalcTextSize(HDC context, const PObj::CUnicodeString& text, PObj::CSize& size);
bool DrawBitmapOn(HDC context, NSBITMAP* bitmap, const PObj::CPoint& point);
void StretchBitmapToRect(HDC context, NSBITMAP* bitmap, const PObj::CRect& rect);
void DrawControlBackground(HDC context, const PObj::CRect& rect);
// Selects the font, draws nothing, selects the previous object again.
void DrawTextW(HDC context, const PObj::CUnicodeString& text, PObj::CRect& rect, UINT format, NSFONT* font);
NSFONT* CreateSmallFont();
void DrawLine(HDC context, const PObj::CPoint& from, const PObj::CPoint& to, const CPenSettings& pen);
void DrawRect(HDC context, const PObj::CRect& rect, const CPenSettings& pen);
void FillRect(HDC context, const PObj::CRect& rect, const CBrushSettings& brush);
void DrawRectAndFill(HDC context, const PObj::CRect& rect, const CPenSettings& pen, const CBrushSettings& brush);
void DrawRoundRect(HDC context, const PObj::CRect& rect, int radius, const CPenSettings& pen);
void FillRoundRect(HDC context, const PObj::CRect& rect, int radius, const CBrushSettings& brush);
void DrawRoundRectAndFill(HDC context, const PObj::CRect& rect, int radius, const CPenSettings& pen,
                          const CBrushSettings& brush);
void DrawNotifyBox(HDC context, const PObj::CUnicodeString& text, const CDrawNotifyBoxSettings& settings,
                   const PObj::CRect& rect);

}  // namespace GDISupport
