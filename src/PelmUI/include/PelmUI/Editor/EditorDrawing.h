// Drawing aids of the text editor's items: the shared drawing objects (cursors, fonts, marks),
// background and border drawing of items, the hidden-item placeholders, the border markers and the
// painter of one rendered line.
#pragma once

#include "PelmUI/Editor/EditorItem.h"
#include "Wemu/GdiWrappers.h"

struct _cairo;
class NSBITMAP;
struct _cairo_surface;
class CEditorParagraph;

namespace TextRendering {
class IRenderedBorderMarkers;
}

// The editor's shared drawing objects, made once per process.
class PELM_EXPORT CPelmUIGDIStorage {
public:
    enum TCursor {
        C_SelectLine,
        C_HBeam,
        C_RedactionLeftToRight,
        C_RedactionRightToLeft,
        C_RedactionTopToBottom,
        C_RedactionBottomToTop,
        C_Redaction,
        C_Count
    };
    // Line-break marks for directions 0, 2, 3 and 1; tab marks for the horizontal and the vertical
    // directions, two each (forward and backward).
    enum TMark { M_Break0, M_Break2, M_Break3, M_Break1, M_Tab0, M_Tab1, M_Tab2, M_Tab3, M_Count };
    // Solid black (tables), dotted black (block separators), dotted in the highlight colour
    // (running titles); all one pixel wide.
    enum TPen { P_Table, P_Separator, P_RunningTitle, P_Count };
    // The base of the message font (its logical font is read and resized) and the view's message font.
    enum TFont { F_MessageBase, F_Interface, F_Count };

    CPelmUIGDIStorage();
    ~CPelmUIGDIStorage();
    CPelmUIGDIStorage(const CPelmUIGDIStorage&) = delete;
    CPelmUIGDIStorage& operator=(const CPelmUIGDIStorage&) = delete;

    // Null when the resource is missing.
    HCURSOR Cursor(TCursor which) const { return cursors[which]; }
    static const wchar_t* CursorName(TCursor which);
    // The standard text cursor (the arrow where the platform has no I-beam of its own).
    HCURSOR IBeam() const { return ibeam; }
    // A mark's alpha mask (A8), drawn upright for its direction.
    _cairo_surface* Mark(TMark which) const { return marks[which]; }
    // The line-break mark of a text direction; the tab mark of a direction (the other one with the
    // flag).
    _cairo_surface* BreakMark(int direction) const;
    _cairo_surface* TabMark(int direction, bool flag) const;
    // The marks as the layer's bitmaps, in the order of TMark (the first one's size goes to the
    // renderer's settings).
    const WEMU::CBitmap& Bitmap(TMark which) const { return bitmaps[which]; }
    const WEMU::CPen& Pen(TPen which) const { return pens[which]; }
    const WEMU::CFont& Font(TFont which) const { return fonts[which]; }
    // The family of the message font and the message font's size in points.
    const char* MessageFontFamily() const { return "DejaVu Sans"; }
    int MessageFontSize() const { return 10; }

private:
    HCURSOR cursors[C_Count] = {};
    HCURSOR ibeam = nullptr;
    _cairo_surface* marks[M_Count] = {};
    WEMU::CPen pens[P_Count];
    WEMU::CFont fonts[F_Count];
    WEMU::CBitmap bitmaps[M_Count];
};

PELM_EXPORT CPelmUIGDIStorage& PelmUIGDIStorage();

namespace DrawSupport {

// Margins of an active item's region (visible pixels).
PELM_EXPORT PObj::CSize ActiveBorderInflate();
PELM_EXPORT PObj::CSize ActiveBorderWidth();

// A solid fill and stroke of a COLORREF colour for the scope.
class PELM_EXPORT CBackgroundColor {
public:
    CBackgroundColor(CGContext* context, uint32_t color);
    ~CBackgroundColor();
    CBackgroundColor(const CBackgroundColor&) = delete;
    CBackgroundColor& operator=(const CBackgroundColor&) = delete;

private:
    CGContext* context;
};

// Sets the fill or stroke colour of a COLORREF value (red in the low byte).
PELM_EXPORT void SetFillColor(CGContext* context, uint32_t color, double alpha = 1.0);
PELM_EXPORT void SetStrokeColor(CGContext* context, uint32_t color);
// How far a clip rectangle is widened before a region is cut to it.
PELM_EXPORT PObj::CSize ViewScreenRectInflate();
// The region's rectangles (the out list is emptied first); a region reaching out of the clip
// rectangle (none: no clip) is cut to it widened by ViewScreenRectInflate. False when nothing is
// left to draw.
PELM_EXPORT bool CreateRgnByImageRegion(const Image::IRegion* region, const PObj::CRect* clip, PObj::CArray<PObj::CRect>& out);
PELM_EXPORT void FillRects(CGContext* context, const PObj::CArray<PObj::CRect>& rects);
PELM_EXPORT void DrawActiveableItemBackground(CGContext* context, const CEditorItem* item, const Image::IRegion* region,
                                              uint32_t color, bool flag);
// The bitmap stretched over the target (visible coordinates, y down), upright, inside the clip
// rectangles.
PELM_EXPORT void DrawBitmap(CGContext* context, NSBITMAP* bitmap, const PObj::CRect& target, const PObj::CArray<PObj::CRect>& clip);
// A one-pixel line through the pixel centres of the points (visible coordinates), solid or dotted.
PELM_EXPORT void DrawPolyline(CGContext* context, const PObj::CPoint* points, int count, uint32_t color, bool dotted = false);
PELM_EXPORT void DrawActiveableItemBorder(CGContext* context, const CEditorItem* item, const Image::IRegion* region);

}  // namespace DrawSupport

// Marks the corners of an area on screen.
class PELM_EXPORT CBorderMarkersPainter {
public:
    // A null scale is an internal error.
    explicit CBorderMarkersPainter(const CScaleSystemX* scale);
    // Corner marks of every marked rectangle: a grey line one visible pixel wide along each side
    // from each corner.
    void Draw(CGContext* context, const TextRendering::IRenderedBorderMarkers* markers) const;

private:
    const CScaleSystemX* scale;
};

// Placeholders of what the editor hides: the region tinted with a pale mix of the block colour and
// the background, framed, with a word in its middle in the largest size that fits (the default text
// size down to 6 points).
class PELM_EXPORT CHiddenEditorItemDrawer {
public:
    explicit CHiddenEditorItemDrawer(CRenderSystemX* system);
    // A placeholder for an inline picture whose rectangle is in image pixels.
    void DrawInlinePicture(CGContext* context, const PObj::CRect& imageRect) const;
    // The placeholder's rectangle in render units.
    PObj::CRect InlinePictureRect(const PObj::CRect& imageRect) const;
    // "Picture" over the picture item's rendered region, or over a rectangle (render units).
    void DrawPicture(CGContext* context, const CEditorItem* picture) const;
    void DrawPicture(CGContext* context, const PObj::CRect& rect) const;
    // "Header or Footer" over the area (render units).
    void DrawRunningTitle(CGContext* context, const PObj::CRect& rect) const;
    void DrawRunningTitle(CGContext* context, const Image::IRegion* region) const;
    // The frame and fill colours of a placeholder in a block colour.
    void HiddenItemColors(uint32_t blockColor, uint32_t& frame, uint32_t& fill) const;

private:
    void drawItemRegion(CGContext* context, const Image::IRegion* region, uint32_t blockColor, const PObj::CUnicodeString& message) const;
    bool fillItemRegion(CGContext* context, const Image::IRegion* region, uint32_t blockColor) const;
    PObj::CSize getMessageSize(CGContext* context, const PObj::CUnicodeString& message, const PObj::CRect& bounds) const;
    bool tryToPlaceMessageInRegion(const Image::IRegion* region, const PObj::CSize& size, PObj::CPoint& topLeft) const;
    void drawMessageInRect(CGContext* context, const PObj::CRect& rect, const PObj::CUnicodeString& message) const;

    CRenderSystemX* system;
};

// Draws one rendered line of a paragraph, one layer per call.
class PELM_EXPORT CParagraphLinePainter {
public:
    CParagraphLinePainter(const TextRendering::IRenderedParagraphLine* line, const CEditorParagraph* paragraph,
                          CGContext* context, const PObj::CRect& clip);
    // Background colours of characters from their formatting.
    void DrawSymbolsBackground() const;
    // Uncertain characters in the uncertain colour, when shown and not printing.
    void DrawUncertainSymbols() const;
    // The glyphs (drawn by the rendered line), the inline pictures and, with specials shown, the
    // marks of breaks, tabs, optional hyphens and spaces.
    void Draw() const;
    // Misspelled words, when spelling is shown and not printing.
    void DrawForeground() const;

private:
    void fillRun(int first, int count, uint32_t color, bool wave) const;
    // A red zigzag under the line characters first to first + count - 1 (line positions).
    void drawWave(int first, int count) const;
    void drawMark(_cairo_surface* mark, const PObj::CRect& render, uint32_t color) const;
    void drawCenteredDot(const PObj::CRect& render, uint32_t color) const;

    const TextRendering::IRenderedParagraphLine* line;
    const CEditorParagraph* paragraph;
    CGContext* context;
    PObj::CRect clip;
};
