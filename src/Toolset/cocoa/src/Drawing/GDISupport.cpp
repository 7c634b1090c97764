// Drawing helpers on a Core Graphics device context.
#include "Toolset/Drawing/GDISupport.h"

#include <algorithm>
#include <utility>

#include "PObj/PortLayer.h"

namespace {

// Goes into each internal error raised here, next to the number that NotProvided receives.
const char* const Unit = "Platform/Darwin-x86_64/GDISupportCocoa";
const int GrayTextColorIndex = 17;

// The number is a fixed literal at each call and identifies the failing place, so it does not
// follow when code in this file moves.
void NotProvided(int line)
{
    PObj::GenerateInternalError(0, Unit, line);
}

// Destructors report and go on.
void NotProvidedQuietly(int line)
{
    // An exception that leaves a destructor ends the program through std::terminate, so the
    // internal error has to stop here.
    try {
        NotProvided(line);
    } catch (PObj::CInternalError* e) {
        e->Delete();
    }
}

// Swaps reversed edges on a copy, one axis at a time: left 10, right 4 becomes left 4, right 10.
PObj::CRect Normalized(const PObj::CRect& r)
{
    PObj::CRect n = r;
    if (n.left > n.right)
        std::swap(n.left, n.right);
    if (n.top > n.bottom)
        std::swap(n.top, n.bottom);
    return n;
}

// Position of one dimension: start and extent of the object, and the visible offset into it.
struct CSpan {
    // With offset 20 and extent 100, units 20 to 120 of the object are the ones that show.
    int start, extent, offset;
};

// Handles one axis, so LocateRectInRect calls it once for the horizontal and once for the vertical
// direction.
CSpan Locate(int areaStart, int areaEnd, int size, bool centre, bool end, bool noClip)
{
    // Centring wins over end alignment, and start alignment is the default. For an area of 10 to
    // 110 and size 40 the start is 60 - 20 = 40 centred, 70 at the end and 10 otherwise.
    int start = centre ? (areaStart + areaEnd) / 2 - size / 2 : end ? areaEnd - size : areaStart;
    // An object that fits keeps its full size. With noClip a larger one does too, and its start
    // may then lie before areaStart.
    if (noClip || size <= areaEnd - areaStart)
        return CSpan{start, size, 0};
    // From here on the object is larger than the area and is cut to it. Size 140 centred in 0 to
    // 100 starts at -20, which gives start 0, extent 100 and offset 20; aligned to the end the
    // offset is 40, to the start 0.
    int offset = 0;
    if (start < areaStart) {
        offset = areaStart - start;
        start = areaStart;
    }
    return CSpan{start, areaEnd - areaStart, offset};
}

}  // namespace

namespace GDISupport {

CDrawNotifyBoxSettings::CDrawNotifyBoxSettings()
    : TextColor(GetSysColor(6)),
      BackgroundColor(GetSysColor(5)),
      FrameColor(GetSysColor(8)),
      Font(static_cast<NSFONT*>(GetStockObject(17)))
{
}

CDrawNotifyBoxSettings::~CDrawNotifyBoxSettings()
{
    // Whatever font the member holds at this point is deleted, so code that stores another font in
    // it hands over ownership.
    if (Font)
        ::DeleteObject(Font);
}

// Bits 0x1 and 0x2 centre or right-align horizontally, 0x4 and 0x8 centre or bottom-align
// vertically; with neither bit of a pair the object sits at the left or top. Bit 0x100 turns
// clipping to the area off.
bool LocateRectInRect(const PObj::CRect& area, const PObj::CSize& size, PObj::CRect& out, UINT flags,
                      PObj::CRect* visiblePart)
{
    // Both bits of a pair contradict each other. The call fails before out or visiblePart is
    // written.
    if ((flags & 0x3) == 0x3 || (flags & 0xC) == 0xC)
        return false;
    const bool noClip = (flags & 0x100) != 0;
    const CSpan x = Locate(area.left, area.right, size.cx, flags & 0x1, flags & 0x2, noClip);
    const CSpan y = Locate(area.top, area.bottom, size.cy, flags & 0x4, flags & 0x8, noClip);
    out = PObj::CRect(x.start, y.start, x.start + x.extent, y.start + y.extent);
    // Given in the object's own coordinates, not those of the area, so it can serve as the source
    // rectangle of a copy.
    if (visiblePart)
        *visiblePart = PObj::CRect(x.offset, y.offset, x.offset + x.extent, y.offset + y.extent);
    // Fails when an object with a nonzero size is left without extent, for instance in an empty
    // area. A size of zero is accepted. Here out has already been written, even on failure.
    return !((x.extent <= 0 && size.cx != 0) || (y.extent <= 0 && size.cy != 0));
}

// Moves the rectangle by the shortest way into the bounds and keeps its size. Within bounds of 0
// to 100, a span of 90 to 120 gets dx = -20 and ends as 70 to 100.
bool PushRectInRect(const PObj::CRect& bounds, PObj::CRect& rect)
{
    // A rectangle that is too large stays unchanged. After this test at most one edge per axis can
    // stick out, which is why the else-if pairs below are enough.
    if (rect.Width() > bounds.Width() || rect.Height() > bounds.Height())
        return false;
    int dx = 0, dy = 0;
    if (rect.left < bounds.left)
        dx = bounds.left - rect.left;
    else if (rect.right > bounds.right)
        dx = bounds.right - rect.right;
    if (rect.top < bounds.top)
        dy = bounds.top - rect.top;
    else if (rect.bottom > bounds.bottom)
        dy = bounds.bottom - rect.bottom;
    rect = PObj::CRect(rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy);
    return true;
}

// Replaces the contents of pieces with the parts of rect that leftOut does not cover.
void GetRectsWORect(const PObj::CRect& rect, const PObj::CRect& leftOut, PObj::CArray<PObj::CRect>& pieces)
{
    // Both inputs are copied before pieces is emptied, and the tests below rely on ordered edges.
    const PObj::CRect r = Normalized(rect), x = Normalized(leftOut);
    pieces.DeleteAll();
    PObj::CRect i;
    // Without an overlap nothing is cut away, and the whole rectangle is the single piece.
    if (!i.IntersectRect(r, x)) {
        pieces.Add(r);
        return;
    }
    // The edges of the overlap divide the rectangle into a three by three grid, and these are its
    // cells without the middle one. They do not overlap each other.
    const PObj::CRect candidates[] = {
        {i.left, r.top, i.right, i.top},         // above
        {r.left, r.top, i.left, i.top},          // top-left corner
        {i.right, r.top, r.right, i.top},        // top-right corner
        {i.left, i.bottom, i.right, r.bottom},   // below
        {r.left, i.bottom, i.left, r.bottom},    // bottom-left corner
        {i.right, i.bottom, r.right, r.bottom},  // bottom-right corner
        {r.left, i.top, i.left, i.bottom},       // left
        {i.right, i.top, r.right, i.bottom},     // right
    };
    // Cells collapse where the overlap touches an edge. Taking (0,0,10,4) out of (0,0,10,10)
    // leaves just the cell below, (0,4,10,10).
    for (const PObj::CRect& piece : candidates)
        if (!piece.IsRectEmpty())
            pieces.Add(piece);
}

PObj::CRect GetClipRect(HDC context)
{
    // The casts cut fractions off towards zero: a box at x = 0.5 with width 10.2 gives left 0 and
    // right 10.
    const CGRect box = CGContextGetClipBoundingBox(context);
    return PObj::CRect(static_cast<int>(box.origin.x), static_cast<int>(box.origin.y),
                       static_cast<int>(box.origin.x + box.size.width),
                       static_cast<int>(box.origin.y + box.size.height));
}

void FillRectWORect(HDC context, const PObj::CRect& rect, const PObj::CRect& leftOut, BRUSH* brush)
{
    PObj::CArray<PObj::CRect> pieces;
    GetRectsWORect(rect, leftOut, pieces);
    // As the pieces are disjoint, no spot is painted twice. The :: selects the brush version of
    // FillRect, not the one of this namespace that takes CBrushSettings.
    for (int i = 0; i < pieces.Size(); i++)
        ::FillRect(context, &pieces[i], brush);
}

// --- switchers and savers ------------------------------------------------------------------------

CNotWemuGdiObjectSwitcher::CNotWemuGdiObjectSwitcher(HDC context, NSFONT* font) : context(context)
{
    create(font);
}

CNotWemuGdiObjectSwitcher::CNotWemuGdiObjectSwitcher(HDC context, NSBITMAP* bitmap) : context(context)
{
    create(bitmap);
}

CNotWemuGdiObjectSwitcher::CNotWemuGdiObjectSwitcher(HDC context, BRUSH* brush) : context(context)
{
    create(brush);
}

CNotWemuGdiObjectSwitcher::CNotWemuGdiObjectSwitcher(HDC context, PEN* pen) : context(context)
{
    create(pen);
}

CNotWemuGdiObjectSwitcher::~CNotWemuGdiObjectSwitcher()
{
    if (!active)
        return;
    // The object selected before is put back here unless SwitchBack was called earlier; an
    // internal error must not leave the destructor.
    try {
        SwitchBack();
    } catch (PObj::CInternalError* e) {
        e->Delete();
    }
}

// Shared by the constructors for fonts, bitmaps, brushes and pens. The context has to stay valid
// until the switch back, since previous is selected into it again.
void CNotWemuGdiObjectSwitcher::create(GDIObject* object)
{
    previous = SelectObject(context, object);
    active = true;
}

// Returns the object that was selected until now. The switcher does not delete it, so that remains
// the caller's task.
GDIObject* CNotWemuGdiObjectSwitcher::SwitchBack()
{
    if (!active) {
        NotProvided(552);
        return nullptr;
    }
    // Cleared before the selection, so that the destructor does not switch a second time.
    active = false;
    return SelectObject(context, previous);
}

CNotWemuBkModeSwitcher::CNotWemuBkModeSwitcher(HDC, int)
{
    // Matters only if the report returns: when it throws, the object was never constructed and its
    // destructor does not run.
    active = true;
    NotProvided(570);
}

CNotWemuBkModeSwitcher::~CNotWemuBkModeSwitcher()
{
    if (active)
        NotProvidedQuietly(585);
}

void CNotWemuBkModeSwitcher::SwitchBack()
{
    if (!active)
        NotProvided(584);
    // Cleared before the report, so an exception from it does not make the destructor report
    // again.
    active = false;
    NotProvided(585);
}

CNotWemuTextColorSwitcher::CNotWemuTextColorSwitcher(HDC, COLORREF)
{
    active = true;
    NotProvided(596);
}

CNotWemuTextColorSwitcher::~CNotWemuTextColorSwitcher()
{
    if (active)
        NotProvidedQuietly(611);
}

void CNotWemuTextColorSwitcher::SwitchBack()
{
    if (!active)
        NotProvided(610);
    // Same order as in CNotWemuBkModeSwitcher: first inactive, then the report.
    active = false;
    NotProvided(611);
}

CClipRgnSaver::~CClipRgnSaver()
{
    NotProvidedQuietly(482);
}

CMapModeSaver::CMapModeSaver(HDC)
{
    NotProvided(497);
}

CMapModeSaver::~CMapModeSaver()
{
    NotProvidedQuietly(509);
}

// --- the bitmap list -------------------------------------------------------------------------------

CBitmapList::~CBitmapList()
{
    Reset();
}

// The list owns its bitmaps, so each one is deleted before the array lets go of the pointers.
void CBitmapList::Reset()
{
    itemSize = PObj::CSize(0, 0);
    for (int i = 0; i < bitmaps.Size(); i++)
        ::DeleteObject(bitmaps[i]);
    bitmaps.DeleteAll();
}

void CBitmapList::Create(NSBITMAP* strip, int count)
{
    BITMAP record{};
    // A result of 0 means that the strip could not be read; itemSize and the list then stay as
    // they were.
    if (GetObjectW(strip, sizeof record, &record) == 0) {
        PObj::GenerateInternalError(1, Unit, 760, GetLastError());
        return;
    }
    // The items lie side by side in the strip: 64 by 16 with a count of 4 gives items of 16 by 16.
    // A remainder is dropped, and a count of zero or less gives width 0 instead of a division by
    // zero.
    itemSize = PObj::CSize(count > 0 ? record.bmWidth / count : 0, record.bmHeight);
    for (int i = 0; i < count; i++)
        NotProvided(765);  // cutting the strip into items
}

// --- not provided ----------------------------------------------------------------------------------

void DrawTextWithAntiAlias(HDC, const PObj::CUnicodeString&, const PObj::CPoint&)
{
    NotProvided(64);
}

void DrawTextWithAntiAlias(HDC, const PObj::CUnicodeString&, const PObj::CRect&, UINT)
{
    NotProvided(84);
}

void GetClipRgn(HDC, RGN*)
{
    NotProvided(147);
}

void MaskBlt(HDC, const PObj::CRect&, HDC, const PObj::CPoint&, NSBITMAP*)
{
    NotProvided(160);
}

void DrawGrayedText(HDC context, const PObj::CUnicodeString& text, const PObj::CRect& rect, UINT format)
{
    if (rect.IsRectEmpty() || context == nullptr)
        return;
    // Measured in the selected font (wrapped at the rectangle's width when words may break), placed
    // by the centring flags and written in the system's grey-text colour.
    RECT extent = {rect.left, rect.top, (format & DT_WORDBREAK) ? rect.right : rect.left + (1 << 20), rect.top};
    // DT_CALCRECT only measures: it adjusts extent and draws nothing. Without word breaking the
    // width of 1 << 20 keeps the rectangle from limiting the line.
    DrawTextW(context, text.Ptr(), text.Length(), &extent, DT_CALCRECT | (format & DT_WORDBREAK));
    // The width is capped at the rectangle, the height is not; LocateRectInRect cuts a text that
    // is too tall.
    const PObj::CSize size(std::min(static_cast<int>(extent.right - extent.left), static_cast<int>(rect.Width())),
                          static_cast<int>(extent.bottom - extent.top));
    PObj::CRect placed;
    // The low four bits of the DT_ alignment flags have the same meaning as those of
    // LocateRectInRect. If it refuses them, the text goes to the top left corner.
    if (!LocateRectInRect(rect, size, placed, format & 0xF))
        placed = PObj::CRect(rect.TopLeft(), size);
    RECT target = {placed.left, placed.top, placed.right, placed.bottom};
    const COLORREF previous = SetTextColor(context, GetSysColor(GrayTextColorIndex));
    // The alignment is already contained in target, so only the word breaking flag is passed on.
    DrawTextW(context, text.Ptr(), text.Length(), &target, format & DT_WORDBREAK);
    SetTextColor(context, previous);
}

void CalcTextSize(HDC, const PObj::CUnicodeString&, PObj::CSize&)
{
    NotProvided(214);
}

bool DrawBitmapOn(HDC, NSBITMAP*, const PObj::CPoint&)
{
    NotProvided(230);
    // Reached only if the report returns; the caller then learns that nothing was drawn.
    return false;
}

void StretchBitmapToRect(HDC, NSBITMAP*, const PObj::CRect&)
{
    NotProvided(258);
}

void DrawControlBackground(HDC, const PObj::CRect&)
{
    NotProvided(337);
}

void DrawTextW(HDC context, const PObj::CUnicodeString&, PObj::CRect&, UINT, NSFONT* font)
{
    // Selects the font for the duration of the call; its destructor restores the previous one,
    // also when the report throws.
    CNotWemuGdiObjectSwitcher use(context, font);
    NotProvided(361);
}

NSFONT* CreateSmallFont()
{
    NotProvided(776);
    return nullptr;
}

void DrawLine(HDC, const PObj::CPoint&, const PObj::CPoint&, const CPenSettings&)
{
    NotProvided(959);
}

void DrawRect(HDC, const PObj::CRect&, const CPenSettings&)
{
    NotProvided(972);
}

void FillRect(HDC, const PObj::CRect&, const CBrushSettings&)
{
    NotProvided(984);
}

void DrawRectAndFill(HDC, const PObj::CRect&, const CPenSettings&, const CBrushSettings&)
{
    NotProvided(996);
}

void DrawRoundRect(HDC, const PObj::CRect&, int, const CPenSettings&)
{
    NotProvided(1011);
}

void FillRoundRect(HDC, const PObj::CRect&, int, const CBrushSettings&)
{
    NotProvided(1023);
}

void DrawRoundRectAndFill(HDC, const PObj::CRect&, int, const CPenSettings&, const CBrushSettings&)
{
    NotProvided(1036);
}

void DrawNotifyBox(HDC, const PObj::CUnicodeString&, const CDrawNotifyBoxSettings&, const PObj::CRect&)
{
    NotProvided(1066);
}

}  // namespace GDISupport
