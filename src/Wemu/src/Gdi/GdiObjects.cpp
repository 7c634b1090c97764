// GDI objects, their selection and deletion, and the process-wide drawing state.
#include <cstdio>

#include "Cocoa/NSDisplay.h"
#include "CoreGraphics/CGContextState.h"
#include "CoreGraphics/CGRasterOp.h"
#include "GdiState.h"
#include "PObj/PortLayer.h"

namespace WemuGdi {

// Holds the one drawing state and carries GDI objects through creation, selection and deletion.
// New pens and brushes are registered in the state and linked to the default one; SelectObject
// links an object to the one it replaces and writes pen and brush settings into the context.
// SelectObjectRestore and DeleteObject use or restore those links. Drawn lines wait as a path on
// the pen until its DoUnSelect strokes them, so that call has to come before the pen goes away.
// The state is built on the first call and shared by all contexts.
CState& State()
{
    static CState state;
    return state;
}

PEN& CurrentPen()
{
    CState& s = State();
    return s.currentPen ? *s.currentPen : s.defaultPen;
}

void SetStrokeColor(CGContextRef context, COLORREF color, CGFloat alpha)
{
    CGContextSetRGBStrokeColor(context, Component(GetRValue(color)), Component(GetGValue(color)),
                               Component(GetBValue(color)), alpha);
}

void SetFillColor(CGContextRef context, COLORREF color, CGFloat alpha)
{
    CGContextSetRGBFillColor(context, Component(GetRValue(color)), Component(GetGValue(color)),
                             Component(GetBValue(color)), alpha);
}

// 'op' is written only when the result is true. Copy mode and any mode not listed paint plainly.
bool RasterOperation(int& op)
{
    switch (State().currenDrawMode) {
    case R2_XORPEN: op = kCGRasterXor; return true;
    case R2_MASKPEN: op = kCGRasterMask; return true;
    default: return false;
    }
}

bool IsFlipped(CGContextRef context)
{
    return CGContextGetCTM(context).d < 0;
}

// Unlike SelectObject, this leaves the context's colours, width and dashes alone.
void SelectObjectRestore(GDIObject* object)
{
    CState& s = State();
    if (auto* pen = dynamic_cast<PEN*>(object)) {
        // The outgoing pen is flushed while it is still current, so its waiting lines are stroked
        // before another pen takes over.
        CurrentPen().DoUnSelect();
        s.currentPen = pen;
    } else if (auto* brush = dynamic_cast<BRUSH*>(object)) {
        if (s.currentBrush)
            s.currentBrush->DoUnSelect();
        s.currentBrush = brush;
    } else if (auto* font = dynamic_cast<NSFONT*>(object)) {
        if (s.currentFont)
            s.currentFont->DoUnSelect();
        s.currentFont = font;
    } else {
        POBJ_INTERNAL_ERROR();
    }
}

}  // namespace WemuGdi

using namespace WemuGdi;

// --- objects -------------------------------------------------------------------------------------

CGDIEmul::~CGDIEmul() = default;
GDIObject::~GDIObject() = default;

// By default there is nothing to finish; a pen overrides this to stroke its waiting path.
void GDIObject::DoUnSelect()
{
}

// Only the reference is dropped here, with nothing stroked. DeleteObject flushes the pen first for
// that reason.
PEN::~PEN()
{
    if (pendingContext)
        CGContextRelease(pendingContext);
}

// A pen waits on one context at a time. The context is retained once, when it becomes the waiting
// one, so it lives until the stroke however many lines are added.
void PEN::NeedStrokePathOnContext(HDC context)
{
    // Lines waiting on another context are stroked there first, because the pen remembers only
    // one.
    if (pendingContext && pendingContext != context)
        DoUnSelect();
    if (pendingContext != context) {
        CGContextRetain(context);
        pendingContext = context;
    }
    strokePending = true;
}

// Strokes the waiting path and lets go of the context. A second call without new lines does
// nothing, since both members are cleared.
void PEN::DoUnSelect()
{
    CGContextRef context = pendingContext;
    if (strokePending && context && !CGContextIsPathEmpty(context)) {
        int op;
        if (RasterOperation(op)) {
            // Dots of the pen's colour, the gaps in the inverse colour, each combined with the pixels.
            const uint32_t gap = RasterColor(~color);
            // RasterColor uses just the three colour bytes, so the set top byte of the inverted
            // value does no harm: red 0x0000FF inverts to 0xFFFFFF00 and gives the gap 0x00FFFF,
            // cyan.
            CGContextStrokePathWithRasterOperation(context, static_cast<CGRasterOperation>(op), RasterColor(color),
                                                   style == PS_DOT ? &gap : nullptr);
        } else {
            if (style == PS_DOT) {
                // A solid line of the inverse colour under the dashes.
                CGPathRef path = CGContextCopyPath(context);
                // The solid line needs the dash pattern off. Saving the state lets the restore
                // bring the pattern back for the second stroke.
                CGContextSaveGState(context);
                CGContextSetLineDash(context, 0, nullptr, 0);
                SetStrokeColor(context, ~color, 1.0);
                CGContextStrokePath(context);
                CGContextRestoreGState(context);
                // Stroking emptied the path, and a path is not part of the saved graphics state,
                // so the copy is put back for the dashes.
                CGContextAddPath(context, path);
                CGPathRelease(path);
                CGContextSetAlpha(context, 1.0);
                SetStrokeColor(context, color, 1.0);
            }
            CGContextStrokePath(context);
        }
    }
    // The members are cleared before the release; the local copy still holds the context for that
    // last step.
    strokePending = false;
    pendingContext = nullptr;
    if (context)
        CGContextRelease(context);
}

// NSFONT's constructors and the font calls are in Fonts.cpp.

NSFONT::~NSFONT()
{
    // Balances the retain made by either constructor.
    CTFontRelease(font);
}

// One shared object, made on first use. It is never to be deleted, which Destroy and DeleteObject
// both check.
NSFONT* NSFONT::DefaultFont()
{
    static NSFONT defaultFont([] {
        static CTFontRef systemFont = CTFontCreateUIFontForLanguage(kCTFontUIFontSystem, 0);
        return systemFont;
    }());
    return &defaultFont;
}

// The object takes its own reference, so the caller releases the one it passed in. No font gives
// no object.
NSFONT* NSFONT::Create(CTFontRef font)
{
    return font ? new NSFONT(font) : nullptr;
}

// Null is accepted, as deleting null does nothing.
void NSFONT::Destroy(NSFONT* font)
{
    if (font != DefaultFont())
        delete font;
}

// The image is retained here and released in the destructor, so the caller keeps its own
// reference.
NSBITMAP::NSBITMAP(CGImageRef image) : image(CGImageRetain(image))
{
}

NSBITMAP::~NSBITMAP()
{
    CGImageRelease(image);
}

// --- creating, selecting and deleting --------------------------------------------------------------

GDIObject* GetStockObject(int id)
{
    switch (id) {
    case DEFAULT_GUI_FONT: {
        // Each call makes a new font object, which the caller owns; the local reference is
        // released once the object has retained the font.
        CTFontRef font = CTFontCreateUIFontForLanguage(kCTFontUIFontMessage, CTFontGetSystemFontSize());
        NSFONT* object = NSFONT::Create(font);
        CTFontRelease(font);
        return object;
    }
    // This brush is part of the state and is shared. Rectangle compares against its address to
    // skip the fill.
    case NULL_BRUSH: return &State().null_BRUSH;
    default: POBJ_INTERNAL_ERROR(); return nullptr;
    }
}

PEN* CreatePen(int style, int width, COLORREF color)
{
    auto* pen = new PEN(style, width, color);
    // A pen deleted without ever being selected still has a previous pen to name, the default one.
    pen->SetPrevious(&State().defaultPen);
    // DeleteObject accepts only pens found in this list.
    State().pens.Add(pen);
    return pen;
}

BRUSH* CreateSolidBrush(COLORREF color)
{
    // The brush is opaque. FillRect reads this alpha, while SelectObject chooses its own from the
    // background mode.
    auto* brush = new BRUSH(color, 1.0f);
    brush->SetPrevious(&State().defaultBrush);
    State().brushs.Add(brush);
    return brush;
}

namespace {

// The system colours: the desktop theme's where a display shows one, else the usual light desktop
// palette. 'theme' names the theme's colour that stands for the index, if any.
struct CSystemColor {
    int index;
    uint32_t rgb;  // 0xRRGGBB
    const char* theme;
};
const CSystemColor systemColors[] = {
    {0, 0xC8C8C8, nullptr},                   // scroll bar
    {1, 0x000000, nullptr},                   // desktop
    {2, 0x99B4D1, "theme_selected_bg_color"}, // active caption
    {3, 0xBFCDDB, nullptr},                   // inactive caption
    {4, 0xF0F0F0, "theme_bg_color"},          // menu
    {5, 0xFFFFFF, "theme_base_color"},        // window
    {6, 0x646464, "borders"},                 // window frame
    {7, 0x000000, "theme_fg_color"},          // menu text
    {8, 0x000000, "theme_text_color"},        // window text
    {9, 0x000000, "theme_fg_color"},          // caption text
    {10, 0xB4B4B4, "borders"},                // active border
    {11, 0xF4F7FC, "unfocused_borders"},      // inactive border
    {12, 0xABABAB, nullptr},                  // application workspace
    {13, 0x3399FF, "theme_selected_bg_color"},// highlight
    {14, 0xFFFFFF, "theme_selected_fg_color"},// highlight text
    {15, 0xF0F0F0, "theme_bg_color"},         // button face
    {16, 0xA0A0A0, "borders"},                // button shadow
    {17, 0x6D6D6D, "insensitive_fg_color"},   // grey text
    {18, 0x000000, "theme_fg_color"},         // button text
    {19, 0x000000, "theme_unfocused_fg_color"}, // inactive caption text
    {20, 0xFFFFFF, "theme_base_color"},       // button highlight
    {21, 0x696969, nullptr},                  // dark 3-D shadow
    {22, 0xE3E3E3, nullptr},                  // 3-D light
    {23, 0x000000, "theme_fg_color"},         // tool-tip text
    {24, 0xFFFFE1, nullptr},                  // tool-tip background
    {25, 0xB5B5B5, nullptr},
    {26, 0x0066CC, "link_color"},             // hot-tracked item (links)
    {27, 0xB9D1EA, nullptr},                  // active caption gradient
    {28, 0xD7E4F2, nullptr},                  // inactive caption gradient
    {29, 0x3399FF, "theme_selected_bg_color"},// menu highlight
    {30, 0xF0F0F0, "theme_bg_color"},         // menu bar
};

// Swaps the outer bytes, as a COLORREF keeps red lowest: 0x99B4D1 becomes 0xD1B499.
COLORREF ToColorRef(uint32_t rgb)
{
    return static_cast<COLORREF>((rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16);
}

}  // namespace

COLORREF GetSysColor(int index)
{
    for (const CSystemColor& entry : systemColors) {
        if (entry.index != index)
            continue;
        // The palette value is set first, so it stands when there is no display or the row names
        // no theme colour.
        uint32_t rgb = entry.rgb;
        if (NSDisplayBackend* display = NSCurrentDisplay(); display && entry.theme)
            display->themeColor(entry.theme, &rgb);
        return ToColorRef(rgb);
    }
    return 0;  // as Windows answers for an index it does not know
}

BRUSH* GetSysColorBrush(int index)
{
    // The colour is read once, so the brush does not follow a later change of theme.
    return new BRUSH(GetSysColor(index), 1.0f);
}

// Makes the object current and returns the one it replaced, which the caller can later hand back.
// With no context nothing is selected, and the object's existing link is returned.
GDIObject* SelectObject(HDC hdc, GDIObject* object)
{
    CState& s = State();
    CGContextRef context = HDC2Context(hdc);
    if (!context)
        return object ? object->GetPrevious() : nullptr;
    // The background mode counts at the moment of selection: in transparent mode pens and brushes
    // get 0.2 of full opacity.
    const CGFloat alpha = s.BkMode == TRANSPARENT ? 0.2 : 1.0;
    if (auto* pen = dynamic_cast<PEN*>(object)) {
        // The link has to be set before the current pen is overwritten, or the replaced one would
        // be lost.
        pen->SetPrevious(s.currentPen);
        s.currentPen = pen;
        if (pen->GetStyle() == PS_DOT) {
            // Dashes of 6 with gaps of 5. The phase of 3 starts halfway into a dash, so the first
            // one shows only 3 units.
            static const CGFloat lengths[] = {6.0, 5.0};
            CGContextSetLineDash(context, 3.0, lengths, 2);
        }
        SetStrokeColor(context, pen->GetColor(), alpha);
        CGContextSetLineWidth(context, pen->GetWidth());
        CGContextSetAlpha(context, 1.0);
    } else if (auto* brush = dynamic_cast<BRUSH*>(object)) {
        brush->SetPrevious(s.currentBrush);
        s.currentBrush = brush;
        // Rectangle paints with this colour, which it reads back from the context.
        SetFillColor(context, brush->GetColor(), alpha);
    } else if (auto* font = dynamic_cast<NSFONT*>(object)) {
        font->SetPrevious(s.currentFont);
        s.currentFont = font;
    } else {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    return object->GetPrevious();
}

GDIObject* GetCurrentObject(HDC, UINT kind)
{
    switch (kind) {
    case OBJ_PEN: return State().currentPen;
    case OBJ_BRUSH: return State().currentBrush;
    case OBJ_FONT: return State().currentFont;
    default: return nullptr;
    }
}

// An object that is still current is first replaced by its previous one, so the state does not
// keep pointing at it.
BOOL DeleteObject(GDIObject* object)
{
    CState& s = State();
    if (auto* pen = dynamic_cast<PEN*>(object)) {
        if (s.currentPen == pen)
            s.currentPen = dynamic_cast<PEN*>(pen->GetPrevious());
        // The default pen is not in the list, so it is refused here.
        if (s.pens.Find(pen) < 0) {
            POBJ_INTERNAL_ERROR();
            return FALSE;
        }
        pen->DoUnSelect();  // what was drawn with it stays drawn
        s.pens.Delete(pen);
        return TRUE;
    }
    if (auto* brush = dynamic_cast<BRUSH*>(object)) {
        if (s.currentBrush == brush)
            s.currentBrush = dynamic_cast<BRUSH*>(brush->GetPrevious());
        if (!s.brushs.Delete(brush)) {
            POBJ_INTERNAL_ERROR();
            return FALSE;
        }
        return TRUE;
    }
    if (auto* font = dynamic_cast<NSFONT*>(object)) {
        if (font == NSFONT::DefaultFont()) {
            POBJ_INTERNAL_ERROR();  // the default font lives as long as the module
            return FALSE;
        }
        // The link is read before the font is destroyed, as it lives in the font object.
        if (s.currentFont == font)
            s.currentFont = dynamic_cast<NSFONT*>(font->GetPrevious());
        NSFONT::Destroy(font);
        return TRUE;
    }
    if (auto* region = dynamic_cast<RGN*>(object)) {
        // Regions have no current slot in the state, so removal from the list is the only step.
        if (!s.rgns.Delete(region)) {
            POBJ_INTERNAL_ERROR();
            return FALSE;
        }
        return TRUE;
    }
    if (auto* bitmap = dynamic_cast<NSBITMAP*>(object)) {
        delete bitmap;
        return TRUE;
    }
    POBJ_INTERNAL_ERROR();
    return FALSE;
}

// Returns the number of bytes written, or 0 with the last error set. The buffer must hold the
// whole record; nothing is written in part.
int GetObjectW(GDIObject* object, int size, void* record)
{
    if (auto* brush = dynamic_cast<BRUSH*>(object)) {
        if (record && size >= static_cast<int>(sizeof(LOGBRUSH))) {
            *static_cast<LOGBRUSH*>(record) = LOGBRUSH{BS_SOLID, brush->GetColor(), 0};
            return sizeof(LOGBRUSH);
        }
    } else if (auto* font = dynamic_cast<NSFONT*>(object)) {
        if (record && size >= static_cast<int>(sizeof(LOGFONTW))) {
            *static_cast<LOGFONTW*>(record) = font->LogFont();
            return sizeof(LOGFONTW);
        }
    } else if (auto* bitmap = dynamic_cast<NSBITMAP*>(object)) {
        if (record && size >= static_cast<int>(sizeof(BITMAP))) {
            // The image is reported as 32 bits a pixel, so a width of 100 gives 400 bytes a row.
            // The pixel pointer is null: only the layout is told.
            const auto width = static_cast<LONG>(CGImageGetWidth(bitmap->Ptr()));
            *static_cast<BITMAP*>(record) =
                BITMAP{0, width, static_cast<LONG>(CGImageGetHeight(bitmap->Ptr())), width * 4, 1, 32, nullptr};
            return sizeof(BITMAP);
        }
    } else if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // Reached when the buffer is null or too small, and for kinds with no record here, such as
    // pens.
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

int SetBkMode(HDC hdc, int mode)
{
    const int previous = State().BkMode;
    State().BkMode = mode;
    // The mode is stored even without a context, and later selections use it. With one, the
    // overall alpha changes at once, to 0.5 in transparent mode.
    if (CGContextRef context = HDC2Context(hdc))
        CGContextSetAlpha(context, mode == TRANSPARENT ? 0.5 : 1.0);
    return previous;
}

int SetMapMode(HDC, int mode)
{
    const int previous = State().mapMode;
    // Mode 1, text, is the only one accepted; another leaves the stored mode as it was.
    if (mode != 1) {
        POBJ_INTERNAL_ERROR();  // scaled mapping modes are not supported
        return previous;
    }
    State().mapMode = mode;
    return previous;
}

int GetMapMode(HDC) { return State().mapMode; }

COLORREF SetBkColor(HDC, COLORREF color)
{
    return color;
}

int SetROP2(HDC, int mode)
{
    const int previous = State().currenDrawMode;
    // The mode is stored even when it is reported as unsupported, and GetROP2 returns it; drawing
    // then paints plainly. It takes effect when a pen strokes, not when a line is added.
    State().currenDrawMode = mode;
    if (mode != R2_XORPEN && mode != R2_MASKPEN && mode != R2_COPYPEN)
        POBJ_INTERNAL_ERROR();
    return previous;
}

int GetROP2(HDC)
{
    return State().currenDrawMode;
}

COLORREF SetTextColor(HDC hdc, COLORREF color)
{
    const COLORREF previous = State().currentFontColor;
    // TextAttributes reads the colour from the state at each text call, so the change also holds
    // for text drawn on other contexts.
    State().currentFontColor = color;
    if (CGContextRef context = HDC2Context(hdc))
        SetStrokeColor(context, color, 1.0);
    return previous;
}
