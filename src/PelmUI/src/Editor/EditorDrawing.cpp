// Drawing aids of the editor's items and the painter of a rendered line.
#include "PelmUI/Editor/EditorDrawing.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGImage.h"
#include "PelmUI/Editor/EditorParagraph.h"
#include "PelmUI/EditorViewSettings.h"
#include "TextRendering/DirectionTools.h"
#include "Wemu/Cursors.h"
#include "Wemu/Gdi.h"
#include "Wemu/GdiWrappers.h"
#include "PObj/PortLayer.h"

using TextRendering::CGlyphGroup;
using TextRendering::IRenderedParagraphLine;

namespace {

// Paints the editor's items and rendered text lines into a CGContext, and holds the cursors, pens,
// fonts and marks that painting shares. One storage object, built on first use, supplies the break
// and tab marks; the DrawSupport functions turn regions into lists of visible rectangles and fill
// them. Geometry comes in render coordinates and passes through the scale system before it reaches
// the context. The line painter has separate passes for symbol backgrounds, uncertain symbols,
// marks with glyphs, and spelling waves. Each pass paints over what is already there, so the
// background passes have to run before Draw.
constexpr uint32_t NoCharColor = 0xFFFFFFFF;

CGRect cgRect(const PObj::CRect& r) { return CGRectMake(r.left, r.top, r.Width(), r.Height()); }

// A mark: the glyph drawn white on black into an alpha mask, turned by quarter turns.
cairo_surface_t* makeMark(const char* utf8, int quarterTurns)
{
    // The side only sets the mask's resolution: drawMark reads the width back from the surface and
    // scales by it, so the size can change here alone.
    const int size = 32;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, size, size);
    cairo_t* cr = cairo_create(surface);
    // With the origin moved to the centre first, the rotation turns the glyph in place. Cairo's y
    // axis points down, so a positive quarter turn is clockwise and one turn makes a right arrow
    // point down.
    cairo_translate(cr, size / 2.0, size / 2.0);
    cairo_rotate(cr, quarterTurns * M_PI / 2);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size * 0.8);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, utf8, &extents);
    // Centres the glyph's ink box, not its advance box, on the origin. With an x bearing of 2 and
    // a width of 20 the pen starts at -12, and the ink spans -10 to 10.
    cairo_move_to(cr, -extents.x_bearing - extents.width / 2, -extents.y_bearing - extents.height / 2);
    // An A8 surface stores alpha alone, so the black here is of no account and only the full
    // opacity matters. The colour is chosen later, when the mask is painted.
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_show_text(cr, utf8);
    // Destroying the context leaves the surface alive, since the caller holds its own reference
    // and must release it with cairo_surface_destroy.
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

// The mask as the layer's bitmap (through its PNG form).
NSBITMAP* bitmapOf(cairo_surface_t* mask)
{
    std::string png;
    cairo_surface_write_to_png_stream(
        mask,
        [](void* closure, const unsigned char* data, unsigned int length) {
            // Cairo hands over the PNG in pieces, so each call appends to the string passed as the
            // closure.
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    CGImageRef image = CGImageCreateWithPNGData(png.data(), png.size());
    if (!image) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    auto* bitmap = new NSBITMAP(image);
    // Drops the reference gained from the create call; from here on the bitmap has to rely on its
    // own hold on the image.
    CGImageRelease(image);
    return bitmap;
}

}  // namespace

// --- shared drawing objects ---------------------------------------------------------------------

const wchar_t* CPelmUIGDIStorage::CursorName(TCursor which)
{
    // The order must follow the TCursor enumerators, since the value is used directly as the
    // index. The array size catches too many names but not a wrong order, and a value of C_Count
    // or more would read past the end.
    static const wchar_t* const names[C_Count] = {
        L"IDR_PU_CURSOR_SELECT_LINE",
        L"IDC_PU_HBEAM",
        L"IDC_PU_REDACTION_LEFT_TO_RIGHT_CURSOR",
        L"IDC_PU_REDACTION_RIGHT_TO_LEFT_CURSOR",
        L"IDC_PU_REDACTION_TOP_TO_BOTTOM_CURSOR",
        L"IDC_PU_REDACTION_BOTTOM_TO_TOP_CURSOR",
        L"IDC_PU_REDACTION_CURSOR",
    };
    return names[which];
}

// Builds the marks before the bitmaps, because each bitmap is encoded from the mask with the same
// index. The masks stay in use afterwards for painting in a chosen colour.
CPelmUIGDIStorage::CPelmUIGDIStorage()
{
    // A cursor the bundle does not hold stays null (the view then shows the arrow).
    for (int i = 0; i < C_Count; i++) {
        try {
            cursors[i] = LoadCursorW(nullptr, CursorName(static_cast<TCursor>(i)));
        } catch (PObj::CInternalError* e) {
            // The exception is thrown as a pointer, so the handler has to delete it. Catching it
            // inside the loop lets the remaining cursors still load.
            e->Delete();
        }
    }
    ibeam = LoadStandardCursor(IDC_ARROW);
    // Line breaks for directions 0, 2, 3, 1; tabs forward and backward, horizontal then vertical.
    const char* const breakMark = "\u21B5";
    // The turn counts are not the direction numbers: direction 2 takes one quarter turn, direction
    // 1 takes two and direction 3 takes three.
    marks[M_Break0] = makeMark(breakMark, 0);
    marks[M_Break2] = makeMark(breakMark, 1);
    marks[M_Break3] = makeMark(breakMark, 3);
    marks[M_Break1] = makeMark(breakMark, 2);
    const char* const tabMark = "\u2192";
    marks[M_Tab0] = makeMark(tabMark, 0);
    marks[M_Tab1] = makeMark(tabMark, 2);
    marks[M_Tab2] = makeMark(tabMark, 1);
    marks[M_Tab3] = makeMark(tabMark, 3);
    pens[P_Table].CreatePen(PS_SOLID, 1, 0);
    pens[P_Separator].CreatePen(PS_DOT, 1, 0);
    pens[P_RunningTitle].CreatePen(PS_DOT, 1, GetSysColor(13));
    // The message font's base: a readable face at 10 points on the screen.
    fonts[F_MessageBase].Create(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 1, FF_SWISS, L"DejaVu Sans");
    fonts[F_Interface].Create(0, -1);
    for (int i = 0; i < M_Count; i++)
        bitmaps[i].Attach(bitmapOf(marks[i]));
}

// Releases only what the constructor obtained as raw handles, skipping those that are null. Pens,
// fonts and bitmaps are wrapper members and are destroyed after this body.
CPelmUIGDIStorage::~CPelmUIGDIStorage()
{
    for (int i = M_Count - 1; i >= 0; i--)
        if (marks[i])
            cairo_surface_destroy(marks[i]);
    if (ibeam)
        DestroyCursor(ibeam);
    for (int i = C_Count - 1; i >= 0; i--)
        if (cursors[i])
            DestroyCursor(cursors[i]);
}

// Returns a mask that the storage still owns, so callers must not destroy it. A direction other
// than 1, 2 or 3 gets the unturned mark.
_cairo_surface* CPelmUIGDIStorage::BreakMark(int direction) const
{
    switch (direction) {
    case 1:
        return marks[M_Break1];
    case 2:
        return marks[M_Break2];
    case 3:
        return marks[M_Break3];
    default:
        return marks[M_Break0];
    }
}

// The flag picks the arrow pointing the opposite way along the same axis: direction 0 gives the
// right arrow without it and the left arrow with it. As with BreakMark, the storage keeps
// ownership.
_cairo_surface* CPelmUIGDIStorage::TabMark(int direction, bool flag) const
{
    switch (direction) {
    case 1:
        return marks[flag ? M_Tab0 : M_Tab1];
    case 2:
        return marks[flag ? M_Tab3 : M_Tab2];
    case 3:
        return marks[flag ? M_Tab2 : M_Tab3];
    default:
        return marks[flag ? M_Tab1 : M_Tab0];
    }
}

CPelmUIGDIStorage& PelmUIGDIStorage()
{
    // A function-local static is constructed at the first call and destroyed at program exit, so
    // the cursors and fonts are not loaded before something asks for them.
    static CPelmUIGDIStorage storage;
    return storage;
}

// --- backgrounds and borders --------------------------------------------------------------------

namespace DrawSupport {

// The gap kept clear around an active item, in visible units. The background and the border both
// use it, so that the frame starts exactly where the widened background ends.
PObj::CSize ActiveBorderInflate() { return PObj::CSize(4, 4); }
PObj::CSize ActiveBorderWidth() { return PObj::CSize(2, 2); }

void SetFillColor(CGContext* context, uint32_t color, double alpha)
{
    // The colour is a COLORREF with red in the lowest byte, and Core Graphics expects components
    // from 0 to 1, hence the division by 255.
    CGContextSetRGBFillColor(context, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0, alpha);
}

void SetStrokeColor(CGContext* context, uint32_t color)
{
    CGContextSetRGBStrokeColor(context, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0, 1);
}

// Sets fill and stroke to one colour for the lifetime of the object. The graphics state is saved
// before the change and restored by the destructor, so objects on the same context must be nested
// and the context must outlive them.
CBackgroundColor::CBackgroundColor(CGContext* context, uint32_t color) : context(context)
{
    CGContextSaveGState(context);
    SetFillColor(context, color);
    SetStrokeColor(context, color);
    CGContextSetLineWidth(context, 1);
}

CBackgroundColor::~CBackgroundColor() { CGContextRestoreGState(context); }

// The 4 and 2 match ActiveBorderInflate and ActiveBorderWidth: a frame can reach 6 units beyond
// its item. If either of those grows, this sum must grow too, or frames would be cut near the edge
// of the view.
PObj::CSize ViewScreenRectInflate() { return PObj::CSize(std::max(1, 4 + 2), std::max(1, 4 + 2)); }

// Turns a region into rectangles, limited to the clip widened by ViewScreenRectInflate. The output
// is emptied first, so a false result always comes with an empty list, be it for a null region, an
// empty one or one wholly outside the clip. A null clip means no limit.
bool CreateRgnByImageRegion(const Image::IRegion* region, const PObj::CRect* clip, PObj::CArray<PObj::CRect>& out)
{
    out.DeleteAll();
    if (region == nullptr)
        return false;
    PObj::CPtr<const Image::IRegion> source(region);
    // A region already inside the clip is used as it is, which spares the copy. Otherwise a copy
    // is cut, because the caller's region must stay unchanged.
    if (clip && !clip->IncludesRect(region->GetBoundingRect())) {
        PObj::CRect widened = *clip;
        widened.InflateRect(ViewScreenRectInflate().cx, ViewScreenRectInflate().cy);
        PObj::CPtr<Image::IRegion> cut = PObj::CreateObject<Image::IRegion>(L"Image.Region");
        cut->CopyFrom(region);
        cut->IntersectRect(widened);
        source = cut.Ptr();
    }
    if (source->IsEmpty())
        return false;
    source->GetRects(out);
    return out.Size() > 0;
}

// Draws the bitmap into the target, showing only the parts inside the clip rectangles. An empty
// clip list means that nothing shows, not that clipping is off.
void DrawBitmap(CGContext* context, NSBITMAP* bitmap, const PObj::CRect& target, const PObj::CArray<PObj::CRect>& clip)
{
    if (!context || !bitmap || target.IsRectEmpty())
        return;
    CGContextSaveGState(context);
    CGContextBeginPath(context);
    for (int i = 0; i < clip.Size(); i++)
        if (!clip[i].IsRectEmpty())
            CGContextAddRect(context, cgRect(clip[i]));
    // An empty path cannot serve to clip everything away, so that case clips to an empty rectangle
    // instead.
    if (CGContextIsPathEmpty(context))
        CGContextClipToRect(context, CGRectMake(0, 0, 0, 0));
    else
        CGContextClip(context);
    // Core Graphics draws an image with its top row at the rectangle's greatest y: turned over
    // around the target, it stands upright in the visible coordinates.
    CGContextTranslateCTM(context, 0, target.top + target.bottom);
    // Together with the translation this maps y to top + bottom - y: for a target from 10 to 30,
    // 10 becomes 30 and 30 becomes 10, so the image turns over within its own rectangle. The clip
    // was set before this and therefore stays in unflipped coordinates.
    CGContextScaleCTM(context, 1, -1);
    CGContextDrawImage(context, cgRect(target), bitmap->Ptr());
    CGContextRestoreGState(context);
}

void FillRects(CGContext* context, const PObj::CArray<PObj::CRect>& rects)
{
    for (int i = 0; i < rects.Size(); i++)
        CGContextFillRect(context, cgRect(rects[i]));
}

void DrawPolyline(CGContext* context, const PObj::CPoint* points, int count, uint32_t color, bool dotted)
{
    if (count < 2)
        return;
    CGContextSaveGState(context);
    SetStrokeColor(context, color);
    CGContextSetLineWidth(context, 1);
    if (dotted) {
        // One unit on and one off gives a dotted line; the saved state keeps the dash from leaking
        // into later strokes.
        const CGFloat dash[] = {1, 1};
        CGContextSetLineDash(context, 0, dash, 2);
    }
    CGContextBeginPath(context);
    // The half unit puts the line on pixel centres. A line one unit wide on whole coordinates
    // would straddle two pixel rows and come out blurred.
    CGContextMoveToPoint(context, points[0].x + 0.5, points[0].y + 0.5);
    for (int i = 1; i < count; i++)
        CGContextAddLineToPoint(context, points[i].x + 0.5, points[i].y + 0.5);
    CGContextStrokePath(context);
    CGContextRestoreGState(context);
}

// Fills an item's background in visible coordinates, widened by the active border's gap when the
// item is active and not printing. Setting the flag suppresses that widening. The region is copied
// first because RenderToVisible converts it in place.
void DrawActiveableItemBackground(CGContext* context, const CEditorItem* item, const Image::IRegion* region, uint32_t color,
                                  bool flag)
{
    CRenderSystemX* system = item->RenderSystem();
    PObj::CPtr<Image::IRegion> visible = PObj::CreateObject<Image::IRegion>(L"Image.Region");
    visible->CopyFrom(region);
    system->ScaleSystem()->RenderToVisible(visible);
    const bool active = item->IsActive() && !system->IsPrinting();
    const PObj::CSize inflate = ActiveBorderInflate();
    if (color == EditorNoColor) {
        // Without a colour of its own an item paints only what lies off the page and, when active,
        // the ring its active border keeps clear, both in the editor's background colour.
        PObj::CPtr<Image::IRegion> ring;
        if (active && !flag) {
            ring = PObj::CreateObject<Image::IRegion>(L"Image.Region");
            ring->CopyFrom(visible);
            ring->Inflate(inflate.cx, inflate.cy);
            ring->SubtractRegion(visible);
        }
        // The page is subtracted only after the ring was built from the full region. The ring is
        // then added back whole, so it is painted even where it lies over the page.
        visible->SubtractRect(system->ScaleSystem()->RenderToVisible(PObj::CRect(PObj::CPoint(0, 0), system->GetPageSize())));
        if (ring && !ring->IsEmpty())
            visible->AddRegion(ring);
        color = system->EditorSettings()->GetBackgroundColor();
    } else if (active && !flag) {
        visible->Inflate(inflate.cx, inflate.cy);
    }
    if (visible->IsEmpty())
        return;
    const PObj::CRect screen = system->ViewportSystem()->GetViewScreenRect();
    PObj::CArray<PObj::CRect> rects;
    if (!CreateRgnByImageRegion(visible, &screen, rects))
        return;
    CBackgroundColor background(context, color);
    FillRects(context, rects);
}

// Frames the item in visible coordinates. An active item whose region spans 100 to 200 is widened
// to 96 to 204, and the frame fills from there out to 94 and 206. An inactive item gets the same
// frame directly around its region. Printing is an error here, so callers have to check for it
// first.
void DrawActiveableItemBorder(CGContext* context, const CEditorItem* item, const Image::IRegion* region)
{
    CRenderSystemX* system = item->RenderSystem();
    if (system->IsPrinting()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    PObj::CPtr<Image::IRegion> visible = PObj::CreateObject<Image::IRegion>(L"Image.Region");
    visible->CopyFrom(region);
    system->ScaleSystem()->RenderToVisible(visible);
    if (item->IsActive())
        visible->Inflate(ActiveBorderInflate().cx, ActiveBorderInflate().cy);
    // The frame fills the ring of the border's width around the (widened) region, in the highlight
    // colour.
    PObj::CPtr<Image::IRegion> ring = PObj::CreateObject<Image::IRegion>(L"Image.Region");
    ring->CopyFrom(visible);
    ring->Inflate(ActiveBorderWidth().cx, ActiveBorderWidth().cy);
    ring->SubtractRegion(visible);
    const PObj::CRect screen = system->ViewportSystem()->GetViewScreenRect();
    PObj::CArray<PObj::CRect> rects;
    if (!CreateRgnByImageRegion(ring, &screen, rects))
        return;
    const int highlight = 13;
    CBackgroundColor frame(context, GetSysColor(highlight));
    FillRects(context, rects);
}

}  // namespace DrawSupport

// --- border markers ---------------------------------------------------------------------------------

CBorderMarkersPainter::CBorderMarkersPainter(const CScaleSystemX* scale) : scale(scale)
{
    if (scale == nullptr)
        POBJ_INTERNAL_ERROR();
}

void CBorderMarkersPainter::Draw(CGContext* context, const TextRendering::IRenderedBorderMarkers* markers) const
{
    if (markers == nullptr)
        return;
    const PObj::CRect r = scale->RenderToVisible(markers->GetMarkedRect());
    if (r.IsRectEmpty())
        return;
    // At least one unit, so that the corners do not vanish at small scales.
    const int length = std::max(1, scale->RenderToVisible(markers->GetCornerLength()));
    // Limits each arm to the side it runs along. With a length of 10 and a width of 6 both
    // horizontal arms are 6 wide and cover the whole edge instead of sticking out.
    const int lx = std::min(length, static_cast<int>(r.Width())), ly = std::min(length, static_cast<int>(r.Height()));
    CGContextSaveGState(context);
    CGContextSetRGBFillColor(context, 0.5, 0.5, 0.5, 1);
    // Each corner: a grey line one pixel wide along each of its two sides, inside the rectangle.
    CGContextFillRect(context, CGRectMake(r.left, r.top, lx, 1));
    CGContextFillRect(context, CGRectMake(r.left, r.top, 1, ly));
    CGContextFillRect(context, CGRectMake(r.right - lx, r.top, lx, 1));
    CGContextFillRect(context, CGRectMake(r.right - 1, r.top, 1, ly));
    CGContextFillRect(context, CGRectMake(r.left, r.bottom - 1, lx, 1));
    CGContextFillRect(context, CGRectMake(r.left, r.bottom - ly, 1, ly));
    CGContextFillRect(context, CGRectMake(r.right - lx, r.bottom - 1, lx, 1));
    CGContextFillRect(context, CGRectMake(r.right - 1, r.bottom - ly, 1, ly));
    CGContextRestoreGState(context);
}

// --- hidden items -----------------------------------------------------------------------------

CHiddenEditorItemDrawer::CHiddenEditorItemDrawer(CRenderSystemX* system) : system(system)
{
    if (system == nullptr)
        POBJ_INTERNAL_ERROR();
}

// Converts from image dots to twips at the image's own resolution, so the picture's rectangle is
// in the units the scale system takes as render coordinates.
PObj::CRect CHiddenEditorItemDrawer::InlinePictureRect(const PObj::CRect& imageRect) const
{
    return CConvertor::DotsToTwips(imageRect, system->GetImageResolution());
}

void CHiddenEditorItemDrawer::DrawInlinePicture(CGContext* context, const PObj::CRect& imageRect) const
{
    DrawPicture(context, InlinePictureRect(imageRect));
}

// --- the line painter -------------------------------------------------------------------------

CParagraphLinePainter::CParagraphLinePainter(const IRenderedParagraphLine* line, const CEditorParagraph* paragraph, CGContext* context,
                                             const PObj::CRect& clip)
    : line(line), paragraph(paragraph), context(context), clip(clip)
{
    if (line == nullptr || paragraph == nullptr)
        POBJ_INTERNAL_ERROR();
}

// Fills the area of count characters starting at first, a position in the paragraph and not in the
// line, unlike drawWave. The last parameter is ignored.
void CParagraphLinePainter::fillRun(int first, int count, uint32_t color, bool) const
{
    PObj::CPtr<Image::IRegion> region = PObj::CreateObject<Image::IRegion>(L"Image.Region");
    CEditorParagraph::AddRunRegion(line, first, count, region);
    if (region->IsEmpty())
        return;
    paragraph->ScaleSystem()->RenderToVisible(region);
    PObj::CArray<PObj::CRect> rects;
    region->GetRects(rects);
    DrawSupport::CBackgroundColor background(context, color);
    DrawSupport::FillRects(context, rects);
}

// Paints character backgrounds run by run: neighbouring characters of equal colour are joined into
// one fill. A run is skipped when it has no colour of its own or has the paragraph's background
// colour, since filling it would add nothing.
void CParagraphLinePainter::DrawSymbolsBackground() const
{
    IAbstractTextParagraph* source = paragraph->Paragraph()->GetSource();
    if (!source)
        return;
    const IParagraphParams* paragraphParams = paragraph->Paragraph()->GetParagraphParams();
    // Without paragraph parameters the value for no colour stands in, so that every real character
    // colour counts as different and gets painted.
    const uint32_t paragraphColor = paragraphParams ? static_cast<uint32_t>(paragraphParams->GetBackground()) : NoCharColor;
    PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    // A line may count positions beyond the source's text, so the end is cut to the source's
    // length before any parameters are read.
    const int first = line->GetFirst(), end = std::min(first + line->GetCount(), source->GetLength());
    auto colorAt = [&](int p) {
        // One parameters object is refilled by each call, so the colour must be taken out before
        // the next position is asked for.
        source->GetParams(p, params);
        const IFontFormatting* font = params->GetFontFormatting();
        return font ? font->GetBackgroundColor() : NoCharColor;
    };
    for (int p = first; p < end;) {
        const uint32_t color = colorAt(p);
        int e = p + 1;
        while (e < end && colorAt(e) == color)
            e++;
        if (color != NoCharColor && color != paragraphColor)
            fillRun(p, e - p, color, false);
        p = e;
    }
}

// Uses the same run joining as DrawSymbolsBackground, but on the uncertain flag. It is skipped
// when printing or when the setting is off.
void CParagraphLinePainter::DrawUncertainSymbols() const
{
    CRenderSystemX* system = paragraph->RenderSystem();
    IEditorViewSettings* settings = system->EditorSettings();
    if (!settings->IsShowUncertainSymbols() || system->IsPrinting())
        return;
    IAbstractTextParagraph* source = paragraph->Paragraph()->GetSource();
    if (!source)
        return;
    PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    const int first = line->GetFirst(), end = std::min(first + line->GetCount(), source->GetLength());
    auto uncertainAt = [&](int p) {
        source->GetParams(p, params);
        return (params->GetFlags() & ICharParams::CP_Uncertain) != 0;
    };
    for (int p = first; p < end;) {
        const bool uncertain = uncertainAt(p);
        int e = p + 1;
        while (e < end && uncertainAt(e) == uncertain)
            e++;
        if (uncertain)
            fillRun(p, e - p, settings->GetUncertainColor(), false);
        p = e;
    }
}

void CParagraphLinePainter::drawMark(_cairo_surface* mark, const PObj::CRect& render, uint32_t color) const
{
    const PObj::CRect r = paragraph->ScaleSystem()->RenderToVisible(render);
    // The mark is square and fits into the box. A box 12 wide and 20 high gives side 12, placed 4
    // below the top; a box without width, as at the paragraph's end, takes the height, so the mark
    // extends past the text.
    const int side = std::min(r.Width() > 0 ? r.Width() : r.Height(), r.Height());
    if (side <= 0 || !mark)
        return;
    cairo_t* cr = CGContextGetCairo(context);
    cairo_save(cr);
    cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
    const double size = cairo_image_surface_get_width(mark);
    cairo_translate(cr, r.left, r.top + (r.Height() - side) / 2.0);
    // The scale maps the mask's pixels onto the side: for a side of 12 and a mask of 32 pixels it
    // is 0.375.
    cairo_scale(cr, side / size, side / size);
    // The mask's alpha lets the source colour through, which is how one mark serves any colour.
    cairo_mask_surface(cr, mark, 0, 0);
    cairo_restore(cr);
}

void CParagraphLinePainter::drawCenteredDot(const PObj::CRect& render, uint32_t color) const
{
    const PObj::CRect r = paragraph->ScaleSystem()->RenderToVisible(render);
    // A fifth of the smaller side, but no less than one unit: a box of 10 by 20 gets a dot 2
    // across, and an empty box still gets a dot of 1.
    const double d = std::max(1.0, std::min(r.Width(), r.Height()) / 5.0);
    CGContextSaveGState(context);
    DrawSupport::SetFillColor(context, color);
    CGContextFillEllipseInRect(context, CGRectMake((r.left + r.right) / 2.0 - d / 2, (r.top + r.bottom) / 2.0 - d / 2, d, d));
    CGContextRestoreGState(context);
}

// Paints inline pictures and, if special symbols are shown, their marks, then draws the glyphs on
// top.
void CParagraphLinePainter::Draw() const
{
    CRenderSystemX* system = paragraph->RenderSystem();
    const PObj::CRect rect = line->GetRect();
    const PObj::CUnicodeString chars = paragraph->Paragraph()->GetText();
    const int direction = line->GetDirection();
    const bool specials = system->IsShowSpecials();
    const uint32_t markColor = system->EditorSettings()->GetTextBlockColor();
    for (int g = 0; g < line->GetGlyphGroupsCount(); g++) {
        const CGlyphGroup group = line->GetGlyphGroup(g);
        const PObj::CRect box(group.X, rect.top, group.X + group.Width, rect.bottom);
        if (group.Kind == CGlyphGroup::GK_InlinePicture) {
            // Pictures are drawn before the test for special symbols, so they appear whether or
            // not marks are shown.
            if (CEditorInlinePicture* picture = paragraph->GetInlinePicture(CEditorParagraph::GroupFirst(line, group)))
                picture->Draw(context, box);
            continue;
        }
        if (!specials)
            continue;
        // A break group is a U+2028 or the paragraph's end (without width, after the last line's
        // text): both carry the break mark.
        if (group.Kind == CGlyphGroup::GK_Break) {
            drawMark(PelmUIGDIStorage().BreakMark(direction), box, markColor);
        } else if (group.Kind == CGlyphGroup::GK_Tab) {
            drawMark(PelmUIGDIStorage().TabMark(direction, false), box, markColor);
        } else if (group.Kind == CGlyphGroup::GK_OptionalHyphen) {
            drawCenteredDot(box, markColor);
        } else {
            // Other groups are searched for spaces, each of which gets a dot. The positions count
            // from the paragraph's start, as they index its text, and are checked against its
            // length first.
            for (int k = CEditorParagraph::GroupFirst(line, group); k < CEditorParagraph::GroupFirst(line, group) + group.Count; k++)
                if (k < chars.Length() && chars.Ptr()[k] == L' ') {
                    const int a = CEditorParagraph::LinePosition(line, k), b = CEditorParagraph::LinePosition(line, k + 1);
                    // In right-to-left text the next position lies to the left, so the two edges
                    // are put in order to keep the width from turning negative.
                    drawCenteredDot(PObj::CRect(std::min(a, b), rect.top, std::max(a, b), rect.bottom), markColor);
                }
        }
    }
    // The glyphs themselves: the line draws them, in twips, into the context's cairo.
    const double k = paragraph->ScaleSystem()->GetScale() / static_cast<double>(CScaleSystemX::ScaleBase);
    cairo_t* cr = CGContextGetCairo(context);
    cairo_save(cr);
    const PObj::CRect visibleClip = paragraph->ScaleSystem()->RenderToVisible(clip);
    // The clip is set in visible coordinates, so it has to come before the scaling; afterwards the
    // same numbers would be read as twips.
    cairo_rectangle(cr, visibleClip.left, visibleClip.top, visibleClip.Width(), visibleClip.Height());
    cairo_clip(cr);
    cairo_scale(cr, k, k);
    try {
        line->DrawGlyphs(cr, 0, line->GetCount(), 0x000000);
    } catch (...) {
        // The context is shared with later painting, so its clip and scale must be undone even
        // when glyph drawing throws. The exception then goes on to the caller.
        cairo_restore(cr);
        throw;
    }
    cairo_restore(cr);
}

// Draws a zigzag under count characters, where first counts from the line's start. The direction
// tools express the steps relative to the text, so the same loop serves vertical lines. Characters
// without a wave region or with an empty one draw nothing.
void CParagraphLinePainter::drawWave(int first, int count) const
{
    if (count <= 0)
        return;
    const CScaleSystemX* scale = paragraph->ScaleSystem();
    const TextRendering::CDirectionTools tools(line->GetDirection());
    PObj::CPtr<Image::IRegion> region = line->GetRegion(first, count, IRenderedParagraphLine::RK_Wave);
    if (!region)
        return;
    scale->RenderToVisible(region);
    const PObj::CRect box = region->GetBoundingRect();
    if (box.IsRectEmpty())
        return;
    PObj::CPoint baseline;
    TextRendering::CRenderedGlyphGroupHeight height;
    int direction = 0;
    line->GetCaretInfo(first, baseline, height, direction);
    // Half the descent, but at least 3, is the wave's height above the box's bottom edge. As the
    // zigzag dips by 2, its low points stay at least 1 above that edge.
    const int s = std::max(3, scale->RenderToVisible(height.Descent()) / 2);
    PObj::CPoint point = tools.BottomLeft(box), stop = tools.BottomRight(box);
    tools.MoveUpward(point, s);
    tools.MoveUpward(stop, s);
    WEMU::CPen pen;
    // The colour is a COLORREF, with red in the low byte, so this pen is red.
    pen.CreatePen(0, 1, 0x0000FF);
    // Declared after the pen, the switcher is destroyed before it, so the pen still exists when
    // the switcher's destructor runs.
    WEMU::CGdiObjectSwitcher usePen(context, pen.Handle());
    if (!MoveToEx(context, point.x, point.y, nullptr))
        POBJ_INTERNAL_ERROR_CODE(GetLastError());
    // Each step goes 2 forward, down on odd steps and up on even ones. The end is tested before a
    // step, so the last one may pass it: on a horizontal box 5 wide the points lie at 2, 4 and 6.
    for (int step = 1; tools.IsOnLeft(point, stop); step++) {
        tools.MoveForward(point, 2);
        step % 2 ? tools.MoveDownward(point, 2) : tools.MoveUpward(point, 2);
        if (!LineTo(context, point.x, point.y))
            POBJ_INTERNAL_ERROR_CODE(GetLastError());
    }
}

// Underlines misspelled words with waves, on screen only and only while the setting is on. It
// takes the words of the whole paragraph and keeps the part of each that falls on this line.
void CParagraphLinePainter::DrawForeground() const
{
    CRenderSystemX* system = paragraph->RenderSystem();
    if (system->IsPrinting() || !system->EditorSettings()->IsShowCheckSpelling())
        return;
    PObj::CArray<CParagraphWord> words;
    paragraph->GetAllWords(words);
    const int first = line->GetFirst(), end = first + line->GetCount();
    for (int i = 0; i < words.Size(); i++) {
        const CParagraphWord& word = words[i];
        if (!CInlineSpellingChecker::IsWordSpelledAsBad(word))
            continue;
        // The word's part on this line, in line positions.
        const int a = std::max(first, word.Start) - first, b = std::min(end, word.End()) - first;
        if (a >= b)
            continue;
        const int g1 = line->GetGlyphGroupOfChar(a), g2 = line->GetGlyphGroupOfChar(b - 1);
        // A word inside one glyph group, or one whose groups cannot be found, needs no splitting
        // and gets a single wave.
        if (g1 < 0 || g2 < 0 || g1 == g2) {
            drawWave(a, b - a);
            continue;
        }
        // One wave per run of glyph groups of one direction.
        const int lo = std::min(g1, g2), hi = std::max(g1, g2);
        auto rtl = [&](const CGlyphGroup& g) { return (g.Flags & CGlyphGroup::GF_RightToLeft) != 0; };
        auto wavePart = [&](int from, int to) {
            // A glyph group can reach beyond the word, so every part is cut to the word's own
            // range, and parts left empty draw nothing.
            const int x = std::max(from, a), y = std::min(to, b);
            if (x < y)
                drawWave(x, y - x);
        };
        CGlyphGroup group = line->GetGlyphGroup(lo);
        bool direction = rtl(group);
        int runFirst = group.First, runEnd = group.First + group.Count;
        for (int g = lo + 1; g <= hi; g++) {
            group = line->GetGlyphGroup(g);
            if (rtl(group) != direction) {
                wavePart(runFirst, runEnd);
                direction = rtl(group);
                runFirst = group.First;
                runEnd = group.First + group.Count;
            } else {
                // Within a right-to-left run the groups can come in falling character order, so
                // both ends are widened: groups 5 to 8 and then 2 to 5 make the run 2 to 8.
                runFirst = std::min(runFirst, group.First);
                runEnd = std::max(runEnd, group.First + group.Count);
            }
        }
        // The loop draws a run only when the direction changes, so the last run is still pending
        // here.
        wavePart(runFirst, runEnd);
    }
}
