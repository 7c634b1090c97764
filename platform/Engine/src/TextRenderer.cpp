// The text renderer: lays out texts with pango (HarfBuzz shaping, FreeType faces found by
// fontconfig) in twips. One device unit is one twip (1440 dpi); hinting and glyph-position
// rounding are off, so the tree is the same at every scale of the editor.
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include "EngineInternal.h"
#include "TextModel.h"
#include "TextRendering/Renderer.h"
#include "Image/ImageLibrary.h"

namespace TextRendering {
namespace {

// Line length used when no rendering page size is set. A4 is 210 mm wide, and 210 / 25.4 * 1440 =
// 11905.5, which is rounded up here.
const int DefaultPageWidth = 11906;  // A4 in twips
// Stands in for a default size of zero or less given to SetDefaultSize. A point is 20 twips, so 12
// * 20 = 240.
const int DefaultTextSize = 240;     // 12 points

// --- settings ---------------------------------------------------------------------------------

class CRendererSettings : public IRendererSettings {
public:
    // A setter that ends in changed() raises the generation number. The renderer keeps the number
    // its tree was made with, and a difference makes the next RenderWaiting lay everything out
    // again. The number rises even when the new value equals the old one, so setting the same
    // value again still costs a full layout.
    void SetFlags(uint32_t value) override { flags = value; changed(); }
    void SetHyperlinkColor(uint32_t color) override { hyperlinkColor = color; changed(); }
    void SetDefaultFont(const PObj::CUnicodeString& name, int family) override
    {
        fontName = name;
        fontFamily = family;
        changed();
    }
    void SetDefaultSize(int twips) override
    {
        // Zero and negative sizes are replaced here, so the layout code can use defaultSize
        // without checking it.
        defaultSize = twips > 0 ? twips : DefaultTextSize;
        changed();
    }
    void SetImageResolution(int resolution) override { imageResolution = resolution; changed(); }
    void SetImageSize(const PObj::CSize& size) override { imageSize = size; changed(); }
    PObj::CSize GetLaidOutPageSize() const override { return laidOutSize; }
    void SetRenderingPageSize(const PObj::CSize& size) override { pageSize = size; changed(); }
    // The scale, the bitmap size and value10 are stored without raising the generation, so setting
    // them does not make a finished tree stale. A setting that the layout code reads has to call
    // changed() instead, or the tree would keep its old shape.
    void SetScale(const PObj::rational& value) override { scale = value; }
    void SetBitmapSize(const PObj::CSize& size) override { bitmapSize = size; }
    void SetValue10(int value) override { value10 = value; }
    void SetBackgroundColor(uint32_t color) override { backgroundColor = color; changed(); }

    // A page size without a width falls back to A4. The result is the line length of texts placed
    // in an area without width, and the width that flowing layout gives to its containers.
    int PageWidth() const { return pageSize.cx > 0 ? pageSize.cx : DefaultPageWidth; }
    // Counts the changes that alter the layout (the scale and the bitmap size do not: the tree is
    // in twips).
    int Generation() const { return generation; }

    uint32_t flags = 0;
    uint32_t hyperlinkColor = 0xFF0000;
    PObj::CUnicodeString fontName = L"DejaVu Sans";
    int fontFamily = 0;
    int defaultSize = DefaultTextSize;
    int imageResolution = 300;
    PObj::CSize imageSize;
    // Filled in by the renderer after a layout and not by a setter. It holds the right and bottom
    // edges of the root's rectangle, so it is measured from the page's origin and not from the
    // first item.
    PObj::CSize laidOutSize;
    PObj::CSize pageSize;
    PObj::rational scale;
    PObj::CSize bitmapSize;
    int value10 = 0;
    uint32_t backgroundColor = 0xFFFFFF;

private:
    void changed() { generation++; }
    // Compared only for equality with the number stored at the last render; its size has no
    // meaning of its own.
    int generation = 0;
};

// --- pango helpers ------------------------------------------------------------------------------

// The bytes a code point takes in UTF-8.
int Utf8Length(char32_t c)
{
    // For example U+00E9 takes 2 bytes, U+20AC takes 3 and U+1F600 takes 4. The result has to
    // agree with the bytes EngineImpl::Utf8 writes, because CRenderedParagraph::Layout sums these
    // lengths into the offsets it hands to pango.
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// Pango counts 1024 units to a device unit, and a device unit is a twip here. The macro rounds to
// the nearest: 1535 units give 1 twip and 1536 units give 2.
int Twips(int pangoUnits) { return PANGO_PIXELS(pangoUnits); }

// The font map and context the renderer lays out with: one device unit is a twip.
class CPangoContext {
public:
    CPangoContext()
    {
        map = pango_cairo_font_map_new();
        // The resolution is set on the font map and again on the context below, so that both agree
        // that an inch has 1440 device units.
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 1440.0);
        context = pango_font_map_create_context(map);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(context, options);
        // Pango has taken its own copy of the options by now, so this reference is given back at
        // once.
        cairo_font_options_destroy(options);
        pango_cairo_context_set_resolution(context, 1440.0);
        pango_context_set_round_glyph_positions(context, FALSE);
    }
    ~CPangoContext()
    {
        g_object_unref(context);
        g_object_unref(map);
    }
    // The destructor releases one reference to the context and one to the map. A copied object
    // would release the same two references again, so copying is ruled out.
    CPangoContext(const CPangoContext&) = delete;
    CPangoContext& operator=(const CPangoContext&) = delete;
    PangoContext* Get() const { return context; }

private:
    PangoFontMap* map = nullptr;
    PangoContext* context = nullptr;
};

// Gives back the reference that pango_layout_new returned. All lines of a paragraph share one
// layout through CLayoutPtr, so this runs when the last of them, and the paragraph's local
// pointers, are gone.
struct CLayoutDeleter {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
typedef std::shared_ptr<PangoLayout> CLayoutPtr;

// What a paragraph is laid out with.
struct CLayoutInput {
    // Borrowed from the renderer for one layout. It is shared by the paragraphs of all texts, and
    // makeLayout sets the base direction on it, so no paragraph may count on the direction the
    // previous one left there.
    PangoContext* Context = nullptr;
    const CRendererSettings* Settings = nullptr;
    // The line length in twips, which frameBefore takes from the frame's Along.
    int Width = 0;
    // The lines keep to a block that holds no more of them: a paragraph that takes a line more only
    // by a small overflow (a face a hair wider than the page's) is set a little smaller instead.
    bool Fit = false;
};

// The overflow a fitted paragraph makes up for: a fraction 1 / FitSlack of its width.
constexpr int FitSlack = 40;

// The item of a list at an index; an index outside it is an internal error and answers null.
template <typename T, typename List>
PObj::CPtr<T> At(const List& list, int index)
{
    // The test comes before the cast to size_t; a negative index cast first would turn into a huge
    // one. Callers can tell a bad index by the null answer.
    if (index < 0 || index >= static_cast<int>(list.size())) {
        POBJ_INTERNAL_ERROR();
        return {};
    }
    return PObj::CPtr<T>(list[static_cast<size_t>(index)].Ptr());
}

// --- text frames --------------------------------------------------------------------------------

// Where a text stands and how it is turned: lines are laid out in text terms (u along the line from
// the text's left edge, v across it from the text's top edge) and answered in page twips.
struct CTextFrame {
    // One of the RTD values. In the two vertical directions the lines run down or up the page, so
    // Along is a height on the page and Across is a width.
    int Direction = RTD_LeftToRight;
    // The top left corner of the turned area on the page, in twips, whatever the direction is.
    int Left = 0, Top = 0;
    int Along = 0;   // the line length the text is wrapped to
    int Across = 0;  // the extent the lines take (at least the area's)

    PObj::CPoint Map(int u, int v) const
    {
        // Left and Top stay the page corner in all directions; only the corner that u and v start
        // from changes. With Left 100, Top 200, Along 1000 and Across 300, the point u 10, v 20
        // becomes (110, 220) for plain text, (1090, 480) upside down, (380, 210) top to bottom and
        // (120, 1190) bottom to top.
        const bool vertical = Direction == RTD_TopToBottom || Direction == RTD_BottomToTop;
        const int right = Left + (vertical ? Across : Along), bottom = Top + (vertical ? Along : Across);
        switch (Direction) {
        case RTD_UpsideDown: return PObj::CPoint(right - u, bottom - v);
        case RTD_TopToBottom: return PObj::CPoint(right - v, Top + u);
        case RTD_BottomToTop: return PObj::CPoint(Left + v, bottom - u);
        }
        return PObj::CPoint(Left + u, Top + v);
    }
    PObj::CRect MapRect(int u0, int v0, int u1, int v1) const
    {
        // A turned direction can swap the corners: upside down, the mapped start lies to the right
        // of and below the mapped end. Normalizing puts left before right and top before bottom,
        // which the rectangle unions rely on.
        PObj::CRect r(Map(u0, v0), Map(u1, v1));
        r.NormalizeRect();
        return r;
    }
    // The u of a page point.
    int AlongOf(const PObj::CPoint& p) const
    {
        // The inverse of Map for u alone; how far the point lies across the line is ignored. In
        // the top to bottom example of Map the origin is (400, 200), so the page point (380, 210)
        // gives 210 - 200 = 10.
        const PObj::CPoint origin = Map(0, 0);
        switch (Direction) {
        case RTD_UpsideDown: return origin.x - p.x;
        case RTD_TopToBottom: return p.y - origin.y;
        case RTD_BottomToTop: return origin.y - p.y;
        }
        return p.x - origin.x;
    }
    // Cairo's user space from text terms to page twips.
    cairo_matrix_t Matrix() const
    {
        // The same turns as in Map, written as a matrix: the first two numbers are the page step
        // for one unit of u, the next two the step for one unit of v. A change to one of the two
        // functions needs the same change in the other, or glyphs are drawn away from their
        // rectangles.
        const PObj::CPoint o = Map(0, 0);
        cairo_matrix_t m;
        switch (Direction) {
        case RTD_UpsideDown: cairo_matrix_init(&m, -1, 0, 0, -1, o.x, o.y); break;
        case RTD_TopToBottom: cairo_matrix_init(&m, 0, 1, -1, 0, o.x, o.y); break;
        case RTD_BottomToTop: cairo_matrix_init(&m, 0, -1, 1, 0, o.x, o.y); break;
        default: cairo_matrix_init(&m, 1, 0, 0, 1, o.x, o.y); break;
        }
        return m;
    }
};
// One frame is shared by a text, its paragraphs and their lines. Changing its Top therefore moves
// all of them on the page at once, while their u and v values stay as they are.
typedef std::shared_ptr<CTextFrame> CFramePtr;

// Holds one reference to a pango font for as long as a line may be asked for glyphs or advances.
// The constructor adds its own reference, so a caller that owns one keeps it and still has to
// release it.
struct CFontRef {
    explicit CFontRef(PangoFont* font) : font(PANGO_FONT(g_object_ref(font))) {}
    ~CFontRef() { g_object_unref(font); }
    CFontRef(const CFontRef&) = delete;
    CFontRef& operator=(const CFontRef&) = delete;
    PangoFont* font;
};

// --- rendered lines -----------------------------------------------------------------------------

class CRenderedLine : public IRenderedParagraphLine {
public:
    ~CRenderedLine() override
    {
        // The body of a destructor runs before the members are destroyed, so the line is released
        // while the layout it belongs to is still held.
        if (pangoLine)
            pango_layout_line_unref(pangoLine);
    }
    // Computed on each call from text terms, so it follows a moved or resized frame without the
    // line being touched.
    PObj::CRect GetRect() const override { return frame->MapRect(u0, v0, u1, v1); }
    int GetFirst() const override { return first; }
    int GetCount() const override { return count; }
    uint32_t GetLogicalAttributes(int index) const override
    {
        // The index counts from the start of this line, as in the other per-character methods
        // here. The position after the last character has no attributes and is refused.
        if (!inLine(index, false))
            return 0;
        return attributes[static_cast<size_t>(index)];
    }
    int HitTest(const PObj::CPoint& point) const override
    {
        // Looks for the caret place nearest to the point along the line and answers its index
        // within the line, from 0 to count. The distance across the line is not considered, so the
        // caller has to choose the line first.
        const int u = frame->AlongOf(point);
        int best = 0;
        int bestDistance = INT32_MAX;
        for (int i = 0; i <= count; i++) {
            // Characters that are no caret stop, such as the later ones of a cluster, are passed
            // over. The place after the last character (i equal to count) has no attribute entry
            // and is accepted without the test.
            if (i < count && !(attributes[static_cast<size_t>(i)] & LA_CaretStop))
                continue;
            const int distance = std::abs(positions[static_cast<size_t>(i)] - u);
            // The strict comparison keeps the lower index on a tie: with carets at 0, 100 and 200,
            // a point at u 150 answers index 1.
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        return best;
    }
    int GetDirection() const override { return frame->Direction; }
    int GetGlyphGroupsCount() const override { return static_cast<int>(groups.size()); }
    CGlyphGroup GetGlyphGroup(int index) const override
    {
        if (index < 0 || index >= static_cast<int>(groups.size())) {
            POBJ_INTERNAL_ERROR();
            return {};
        }
        return groups[static_cast<size_t>(index)];
    }
    int GetGlyphGroupOfChar(int index) const override
    {
        // Groups are stored in visual order, so with right-to-left text their First values need
        // not rise, and the search goes through them one by one. -1 stands for a bad index or a
        // character that no group covers.
        if (!inLine(index, false))
            return -1;
        for (size_t g = 0; g < groups.size(); g++)
            if (index >= groups[g].First && index < groups[g].First + groups[g].Count)
                return static_cast<int>(g);
        return -1;
    }
    int GetPosition(int index) const override
    {
        // The place after the last character is allowed here, since a caret can stand there.
        if (!inLine(index, true))
            return 0;
        // The caret is mapped to the page first and its coordinate along the line's direction is
        // taken then. The answer is therefore a page coordinate and not a distance from the line's
        // start.
        CDirectionTools tools(frame->Direction);
        return tools.ParallelPart(frame->Map(positions[static_cast<size_t>(index)], baseline));
    }
    void GetCaretInfo(int index, PObj::CPoint& point, CRenderedGlyphGroupHeight& height, int& direction) const override
    {
        direction = frame->Direction;
        // Direction and height are set before the index is checked, so a bad index answers a
        // default height; the point is left as the caller passed it.
        height = CRenderedGlyphGroupHeight();
        if (!inLine(index, true))
            return;
        // The point lies on the baseline. The ascent reaches from there to the top of the line
        // box, and the height covers the whole box: with v0 100, baseline 200 and v1 260 the
        // ascent is 100 and the height 160.
        point = frame->Map(positions[static_cast<size_t>(index)], baseline);
        height.AscentValue = baseline - v0;
        height.HeightValue = v1 - v0;
    }
    PObj::CPtr<Image::IRegion> GetRegion(int from, int number, int kind) const override
    {
        // The region is made before the arguments are checked, so a bad range or kind answers an
        // empty region and not null.
        PObj::CPtr<Image::IRegion> region = PObj::CreateObject<Image::IRegion>(L"Image.Region");
        if (from < 0 || number < 0 || from + number > count || (kind != RK_Highlight && kind != RK_Wave)) {
            POBJ_INTERNAL_ERROR();
            return region;
        }
        // A wave lies in the space under the baseline, from a quarter to three quarters of its
        // depth. With the baseline at 200 and v1 at 260 it runs from 215 to 245. The minimums of 1
        // and 2 keep some height where the space is very small, and v1 bounds it below.
        const int top = kind == RK_Wave ? baseline + std::max(1, (v1 - baseline) / 4) : v0;
        const int bottom = kind == RK_Wave ? std::min(v1, baseline + std::max(2, (v1 - baseline) * 3 / 4)) : v1;
        for (int i = from; i < from + number; i++) {
            // One rectangle is added for each character, because a logical range can fall into
            // separate pieces on a line of mixed direction. In right-to-left text the leading edge
            // is the right one, hence the min and max. Characters without width, such as the
            // paragraph's end, add nothing.
            const auto& e = edges[static_cast<size_t>(i)];
            if (e.second != e.first)
                region->AddRect(frame->MapRect(std::min(e.first, e.second), top, std::max(e.first, e.second), bottom));
        }
        return region;
    }
    // The search reaches a line at the middle of its height.
    int GetOffset() const override { return (v1 - v0) / 2; }
    unsigned short GetGlyphIndex(int index, int& fontIndex) const override
    {
        // A font index of -1 together with glyph 0xFFFF means that there is no glyph. The font
        // index points into this line's own fonts, so it must not be carried over to another line.
        fontIndex = -1;
        if (!inLine(index, false))
            return 0xFFFF;
        fontIndex = glyphFonts[static_cast<size_t>(index)];
        return glyphs[static_cast<size_t>(index)];
    }
    int GetCharAdvance(int fontIndex, wchar_t c) const override
    {
        if (fontIndex < 0 || fontIndex >= static_cast<int>(fonts.size())) {
            POBJ_INTERNAL_ERROR();
            return 0;
        }
        // Asks the font for the character's plain glyph and its advance, without shaping. Kerning
        // and ligatures are left out, so the result can differ from the width the character has in
        // the line.
        PangoFont* font = fonts[static_cast<size_t>(fontIndex)]->font;
        hb_codepoint_t glyph = 0;
        // A character the font has no glyph for measures as zero, which is no error.
        if (!hb_font_get_nominal_glyph(pango_font_get_hb_font(font), static_cast<hb_codepoint_t>(c), &glyph))
            return 0;
        PangoRectangle logical;
        pango_font_get_glyph_extents(font, glyph, nullptr, &logical);
        return Twips(logical.width);
    }
    void DrawGlyphs(cairo_t* context, int from, int number, uint32_t color) const override
    {
        // A range that reaches past the line is refused as a whole and not cut to fit.
        if (!context || from < 0 || number < 0 || from + number > count) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        if (number == 0 || !pangoLine)
            return;
        // Save and restore enclose the transform, the clip and the colour, so the caller's context
        // comes back unchanged on both ways out below.
        cairo_save(context);
        const cairo_matrix_t matrix = frame->Matrix();
        cairo_transform(context, &matrix);
        // Tested after the transform, so that the frame's turn and the caller's zoom both count in
        // the device size.
        if (tooTallForTheFontEngine(context)) {
            cairo_restore(context);
            return;
        }
        // Part of a line is drawn by clipping: the characters' boxes form the clip and the whole
        // pango line is shown through it. Shaping thus stays that of the full line. If no
        // character has a width, the path is empty and the clip hides everything.
        for (int i = from; i < from + number; i++) {
            const auto& e = edges[static_cast<size_t>(i)];
            if (e.first != e.second)
                cairo_rectangle(context, std::min(e.first, e.second), v0, std::abs(e.second - e.first), v1 - v0);
        }
        cairo_clip(context);
        // The colour is read as 0xRRGGBB. A foreground attribute in the layout, such as the
        // hyperlink colour, takes the place of this source colour for its own run.
        cairo_set_source_rgb(context, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, (color & 0xFF) / 255.0);
        // Pango draws a line from its origin on the baseline. The origin is layoutLeft, which
        // carries the alignment offset, and not zero.
        cairo_move_to(context, layoutLeft, baseline);
        pango_cairo_show_layout_line(context, pangoLine);
        cairo_restore(context);
    }

    // The shift goes across the line, so only v values change. Edges, caret positions and glyph
    // groups are u values and stay right.
    void Move(int dv)
    {
        v0 += dv;
        v1 += dv;
        baseline += dv;
    }

    CFramePtr frame;
    // Text terms: the line's box, its baseline and where the pango line starts.
    int u0 = 0, v0 = 0, u1 = 0, v1 = 0, baseline = 0, layoutLeft = 0;
    // first is an index in the paragraph's text. count includes the paragraph's end on the last
    // line, so an empty paragraph still has one line with count 1.
    int first = 0, count = 0;
    std::vector<CGlyphGroup> groups;
    // Per character of the line: logical attributes, leading and trailing u, glyph and font.
    std::vector<uint32_t> attributes;
    // Leading edge first, trailing edge second. In right-to-left text the first is the larger of
    // the two; the paragraph's end has two equal edges.
    std::vector<std::pair<int, int>> edges;
    std::vector<unsigned short> glyphs;
    std::vector<int> glyphFonts;
    // Caret u before each character and after the last.
    std::vector<int> positions;
    // The fonts used on this line, one entry for each different PangoFont. glyphFonts and the
    // FontIndex of the groups are indices into it.
    std::vector<std::shared_ptr<CFontRef>> fonts;
    // Held so that the layout lives as long as this line does, even after the paragraph has been
    // laid out again and has dropped the line.
    CLayoutPtr layout;
    PangoLayoutLine* pangoLine = nullptr;

private:
    // The font engine scales a face to at most 65535 pixels an em: beyond, cairo fails to draw the
    // glyphs, and a cairo context that failed once draws nothing more. A line more than half that
    // tall or wide an em on the device (a piece of one glyph would fill any view) is left out.
    bool tooTallForTheFontEngine(cairo_t* context) const
    {
        const double height = v1 - v0, limit = 32767;
        double ux = height, uy = 0, vx = 0, vy = height;
        cairo_user_to_device_distance(context, &ux, &uy);
        cairo_user_to_device_distance(context, &vx, &vy);
        return std::hypot(ux, uy) > limit || std::hypot(vx, vy) > limit;
    }
    bool inLine(int index, bool endToo) const
    {
        // With endToo the index may equal count, which names the place after the last character.
        // Without it the index has to name a character of the line.
        if (index < 0 || index > count || (!endToo && index == count)) {
            POBJ_INTERNAL_ERROR();
            return false;
        }
        return true;
    }
};

// --- rendered paragraphs ------------------------------------------------------------------------

class CRenderedText;

// Shows one paragraph of the engine's text. Reading goes straight to the source paragraph, while
// edits go through the owning text, which groups them for undo and lays out again. The owner
// pointer is cleared when the paragraph leaves the text or the text is detached; reading still
// works then, and editing is refused.
class CRenderedParagraph : public IRenderedParagraph, public CNotifySourceImpl<IRenderedParagraphNotification> {
public:
    CRenderedParagraph(CRenderedText* owner, IAbstractTextParagraph* source) : owner(owner), source(source) {}

    int GetLinesCount() const override { return static_cast<int>(lines.size()); }
    PObj::CPtr<IRenderedParagraphLine> GetLine(int index) const override { return At<IRenderedParagraphLine>(lines, index); }
    PObj::CUnicodeString GetText() const override
    {
        PObj::CUnicodeString text = source->GetText();
        // The break is part of the answer, so the length equals GetLength() and positions in the
        // string match positions in the paragraph.
        std::wstring out(text.Ptr(), static_cast<size_t>(text.Length()));
        out += L'\n';
        return PObj::CUnicodeString(out.c_str(), static_cast<int>(out.size()));
    }
    // One more than the characters, for the paragraph's end. The engine's own length does not
    // count it, which is why many methods here compare with source->GetLength() instead.
    int GetLength() const override { return source->GetLength() + 1; }
    bool IsReadOnly() const override;
    // Spans the full line length and not only the inked part. Before the first layout there is no
    // frame, and the rectangle is empty.
    PObj::CRect GetRect() const override { return frame ? frame->MapRect(0, v0, frame->Along, v1) : PObj::CRect(); }
    PObj::CRect GetBorderRect() const override { return GetRect(); }
    PObj::CRect GetLeadingArea() const override { return PObj::CRect(); }
    int GetDirection() const override
    {
        // Answers the direction in which the lines follow each other, not the one the text runs
        // in: lines of horizontal text follow from top to bottom, lines of vertical text from left
        // to right.
        const int direction = frame ? frame->Direction : 0;
        return direction == RTD_TopToBottom || direction == RTD_BottomToTop ? RTD_LeftToRight : RTD_TopToBottom;
    }
    const IParagraphParams* GetParagraphParams() const override { return source->GetParagraphParams(); }
    void SetParagraphParams(const IParagraphParams* params, uint32_t mask) override;
    PObj::CPtr<IParagraphStyle> GetParagraphStyle() const override { return {}; }
    IAbstractTextParagraph* GetSource() const override { return source.Ptr(); }
    void GetCharParams(int position, ICharParams* params) const override
    {
        if (!params || position < 0 || position >= GetLength()) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        const int length = source->GetLength();
        // The paragraph's end takes the parameters of the last character: with 5 characters,
        // position 5 reads position 4. An empty paragraph has no character to ask and leaves
        // params untouched.
        if (length > 0)
            source->GetParams(std::min(position, length - 1), params);
    }
    int GetNextChange(int position, uint32_t mask, uint32_t fontMask) const override
    {
        const int length = source->GetLength();
        // From the paragraph's end the next change is the position after it. In a paragraph of 5
        // equal characters, position 0 answers 5 and position 5 answers 6, so a caller that steps
        // from change to change gets past the end.
        if (position < 0 || position >= length)
            return GetLength();
        PObj::CPtr<ICharParams> here = PObj::CreateObject<ICharParams>(L"Text::CharParams");
        PObj::CPtr<ICharParams> next = PObj::CreateObject<ICharParams>(L"Text::CharParams");
        source->GetParams(position, here);
        // Compares with the parameters at the starting position, one character after the other, so
        // the cost grows with the length of the run.
        for (int k = position + 1; k < length; k++) {
            source->GetParams(k, next);
            if (!here->IsEqual(next, mask, fontMask))
                return k;
        }
        return length;
    }
    void InsertChars(int position, const PObj::CUnicodeString& text, const ICharParams* params) override;
    void InsertAbstractText(int position, const IAbstractText* text) override;
    void DeleteChars(int position, int count) override;
    void ApplyParams(int start, int length, const ICharParams* params, uint32_t mask, uint32_t fontMask, bool last) override;
    PObj::CPtr<IHyperlink> GetHyperlink(int position) const override
    {
        return position < source->GetLength() ? source->GetHyperlink(position) : PObj::CPtr<IHyperlink>();
    }
    bool GetHyperlinkRange(int position, int& start, int& end) const override
    {
        return position < source->GetLength() && source->GetHyperlinkRange(position, start, end);
    }
    void SetHyperlink(int start, int length, IHyperlink* link) override;
    PObj::CPtr<IRecognizedCharParams> GetRecognizedParams(int position) const override
    {
        return position >= 0 && position < source->GetLength() ? source->GetRecognizedParams(position)
                                                               : PObj::CPtr<IRecognizedCharParams>();
    }
    bool GetRecognizedSource(int position, PObj::CPtr<IRecognizedText>& text, int& index) const override;
    bool GetDocumentPosition(int position, DocumentProcessing::CPageElementId& element, CTextPos& place) const override;
    PObj::CRect GetPictureRect(int position) const override
    {
        // Only U+FFFC, the object replacement character, stands for a picture. The rectangle comes
        // from the recognized parameters as they are stored and is not converted to twips here.
        if (position < 0 || position >= source->GetLength() || source->GetChar(position) != 0xFFFC)
            return PObj::CRect();
        PObj::CPtr<IRecognizedCharParams> params = source->GetRecognizedParams(position);
        return params ? params->GetRect() : PObj::CRect();
    }

    // Lays the paragraph out from v = top in the frame.
    void Layout(const CLayoutInput& input, const CFramePtr& frame, int top);
    // Moves the paragraph across the lines without laying it out again. The paragraph's extent and
    // its lines have to move by the same amount, because a layout of changes compares v0 with the
    // running top to see whether a paragraph moved.
    void Move(int dv)
    {
        v0 += dv;
        v1 += dv;
        for (auto& line : lines)
            line->Move(dv);
    }
    int index() const;

    // A plain pointer, because the text owns its paragraphs and a counted pointer back would keep
    // both alive. The text sets it to null when it lets the paragraph go.
    CRenderedText* owner;
    PObj::CPtr<IAbstractTextParagraph> source;
    CFramePtr frame;
    int v0 = 0, v1 = 0;
    // Empty until the first layout. layoutChanges takes a paragraph without lines as new and lays
    // it out.
    std::vector<PObj::CPtr<CRenderedLine>> lines;
};

// Turns the source text into one pango layout, reads lines, character edges and glyph groups out
// of it, and puts them in place at the very end. Two kinds of index run side by side: characters
// of the paragraph, and bytes of its UTF-8 form, which pango uses. byteOffsets and charOf convert
// between them.
void CRenderedParagraph::Layout(const CLayoutInput& input, const CFramePtr& frameValue, int top)
{
    // The new lines are made aside: a failure on the way keeps the paragraph as it was.
    PObj::CUnicodeString text = source->GetText();
    const int length = text.Length();
    std::wstring chars;
    std::vector<int> byteOffsets;  // of each character, then the end
    int bytes = 0;
    for (int i = 0; i < length; i++) {
        // Characters are replaced one for one, so indices stay equal to the source's. A line feed
        // inside the text is replaced too and so cannot make pango start a paragraph of its own.
        char32_t c = static_cast<char32_t>(text.Ptr()[i]);
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF || (c < 0x20 && c != L'\t'))
            c = 0xFFFD;  // unpaired surrogates and controls draw the replacement glyph
        // Stored before the length is added, so entry i is where character i begins. For the text
        // a, U+20AC, b the entries become 0, 1, 4 and, after the loop, the end 5.
        byteOffsets.push_back(bytes);
        bytes += Utf8Length(c);
        chars += static_cast<wchar_t>(c);
    }
    const std::string utf8 = EngineImpl::Utf8(PObj::CUnicodeString(chars.c_str(), length));
    // The offsets were summed from Utf8Length and the bytes come from the converter. If the two
    // disagreed, attributes and edges would land on the wrong characters.
    if (static_cast<int>(utf8.size()) != bytes)
        POBJ_INTERNAL_ERROR();
    byteOffsets.push_back(bytes);
    auto charOf = [&](int byteIndex) {
        // Answers the character that begins at the byte, or the next one if the byte lies inside a
        // character. With offsets 0, 1, 4, 5 byte 4 gives character 2, and byte 5 gives 3, the
        // paragraph's length.
        return static_cast<int>(std::lower_bound(byteOffsets.begin(), byteOffsets.end(), byteIndex) - byteOffsets.begin());
    };

    const IParagraphParams* params = source->GetParagraphParams();
    const int alignment = params ? params->GetAlignment() : 0;
    const bool rtl = params && params->IsRightToLeft();
    PObj::CPtr<ICharParams> charParams = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    std::string defaultFace = EngineImpl::Utf8(input.Settings->fontName);
    // The font at a position with its size scaled.
    auto fontOf = [&](int position, double scale) {
        // The caller owns the description and has to free it.
        PangoFontDescription* description = pango_font_description_new();
        std::string face = defaultFace + ",DejaVu Sans";
        int size = input.Settings->defaultSize;
        bool bold = false, italic = false;
        // In an empty paragraph, and at the paragraph's end, there is no character to ask, so the
        // default face and size are used.
        if (position < length) {
            source->GetParams(position, charParams);
            const IFontFormatting* font = charParams->GetFontFormatting();
            if (font) {
                if (font->GetFaceName().Length() > 0)
                    face = EngineImpl::Utf8(font->GetFaceName()) + ",DejaVu Sans";
                else if (const char* generic = IFontFormatting::GenericFamilyName(font->GetFamily()))
                    face = generic;  // alone: the faces fontconfig prefers for it are weaker than a named one
                // A size of zero or less counts as not given and leaves the default.
                if (font->GetSize(3) > 0)
                    size = font->GetSize(3);
                bold = font->IsBold();
                italic = font->IsItalic();
            }
        }
        pango_font_description_set_family(description, face.c_str());
        // The size is absolute, meaning device units, and these are twips. 240 twips are passed as
        // 240 * 1024 = 245760. The lower bound of 1 twip keeps a scaled size from reaching zero.
        pango_font_description_set_absolute_size(description, std::max(1.0, size * scale) * PANGO_SCALE);
        pango_font_description_set_weight(description, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_style(description, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        return description;
    };
    // The paragraph set at a width with its text sizes scaled (1 keeps them).
    auto makeLayout = [&](int width, double scale) {
        CLayoutPtr layout(pango_layout_new(input.Context), CLayoutDeleter());
        pango_layout_set_text(layout.get(), utf8.c_str(), static_cast<int>(utf8.size()));
        pango_layout_set_width(layout.get(), width * PANGO_SCALE);
        // Breaks between words where possible, and inside a word only when the word alone is
        // longer than the line.
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
        // The direction comes from the paragraph's own setting. With automatic detection pango
        // would look at the characters and could turn a paragraph that happens to begin with the
        // other script.
        pango_layout_set_auto_dir(layout.get(), FALSE);
        // Alignment 0 and 3 mean the starting side, left or right by direction; 1 is centred, and
        // 2 is the side opposite to the start. That is why 2 becomes left in a right-to-left
        // paragraph.
        PangoAlignment align = PANGO_ALIGN_LEFT;
        if (alignment == 1)
            align = PANGO_ALIGN_CENTER;
        else if (alignment == 2)
            align = rtl ? PANGO_ALIGN_LEFT : PANGO_ALIGN_RIGHT;
        else if (rtl)
            align = PANGO_ALIGN_RIGHT;
        pango_layout_set_alignment(layout.get(), align);
        pango_layout_set_justify(layout.get(), alignment == 3);
        // The base direction belongs to the shared context, so it is set for each layout. Pango
        // does not watch the context, and the call below makes the layout drop what it worked out
        // before.
        pango_context_set_base_dir(input.Context, rtl ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
        pango_layout_context_changed(layout.get());

        // The font of each run of equal character parameters; hyperlinks in the hyperlink colour.
        PangoAttrList* attributes = pango_attr_list_new();
        PangoFontDescription* base = fontOf(0, scale);
        // The layout takes a copy, so base can be freed further down. It covers whatever no
        // attribute reaches, which in an empty paragraph is the whole line height.
        pango_layout_set_font_description(layout.get(), base);
        // Runs of characters whose face, size, weight and style agree.
        const uint32_t fontMask = IFontFormatting::F_Bold | IFontFormatting::F_Italic | IFontFormatting::F_Size | IFontFormatting::F_FaceName;
        PObj::CPtr<ICharParams> runParams = PObj::CreateObject<ICharParams>(L"Text::CharParams");
        // Walks the text in runs. The inner loop pushes end forward while the characters' fonts
        // agree, and the next run starts where this one stopped. At least one character is taken
        // each time, so the loop ends.
        for (int start = 0; start < length;) {
            PangoFontDescription* description = fontOf(start, scale);
            source->GetParams(start, runParams);
            int end = start + 1;
            for (; end < length; end++) {
                source->GetParams(end, charParams);
                if (!runParams->IsEqual(charParams, 0, fontMask))
                    break;
            }
            PangoAttribute* attribute = pango_attr_font_desc_new(description);
            // Attribute ranges are in bytes, with the end excluded. Here end may equal length,
            // which is valid because byteOffsets has one more entry for the end of the text.
            attribute->start_index = static_cast<guint>(byteOffsets[static_cast<size_t>(start)]);
            attribute->end_index = static_cast<guint>(byteOffsets[static_cast<size_t>(end)]);
            pango_attr_list_insert(attributes, attribute);
            pango_font_description_free(description);
            start = end;
        }
        pango_font_description_free(base);
        // The colour becomes part of the layout only under this flag. Without it links are drawn
        // in the colour given to DrawGlyphs.
        if (input.Settings->flags & IRendererSettings::RF_HyperlinkColor) {
            const uint32_t color = input.Settings->hyperlinkColor;
            for (int start = 0; start < length;) {
                int linkStart = 0, linkEnd = 0;
                // Without a link here, or with a range that does not reach past start, the walk
                // goes on by one character. The second test keeps an odd range from holding the
                // loop in place.
                if (!source->GetHyperlinkRange(start, linkStart, linkEnd) || linkEnd <= start) {
                    start++;
                    continue;
                }
                // Pango's colour channels have 16 bits. Multiplying by 257 stretches 8 bits
                // evenly: 0 stays 0 and 255 becomes 65535.
                PangoAttribute* attribute = pango_attr_foreground_new(static_cast<guint16>(((color >> 16) & 0xFF) * 257),
                                                                      static_cast<guint16>(((color >> 8) & 0xFF) * 257),
                                                                      static_cast<guint16>((color & 0xFF) * 257));
                attribute->start_index = static_cast<guint>(byteOffsets[static_cast<size_t>(start)]);
                // The link's end is limited to the paragraph's length, since it indexes
                // byteOffsets.
                attribute->end_index = static_cast<guint>(byteOffsets[static_cast<size_t>(std::min(linkEnd, length))]);
                pango_attr_list_insert(attributes, attribute);
                start = linkEnd;
            }
        }
        // An object stands in its line as large as its picture on the page image (in twips).
        const int resolution = input.Settings->imageResolution > 0 ? input.Settings->imageResolution : 300;
        for (int k = 0; k < length; k++) {
            if (text.Ptr()[k] != 0xFFFC)
                continue;
            PObj::CPtr<IRecognizedCharParams> recognized = source->GetRecognizedParams(k);
            const PObj::CRect picture = recognized ? recognized->GetRect() : PObj::CRect();
            if (picture.IsRectEmpty())
                continue;  // without a rectangle it is an ordinary character
            // The product is taken in 64 bits, so large page images do not overflow it. A picture
            // 600 pixels wide at 300 dpi takes 600 * 1440 / 300 = 2880 twips.
            const int w = static_cast<int>(static_cast<int64_t>(picture.Width()) * 1440 / resolution);
            const int h = static_cast<int>(static_cast<int64_t>(picture.Height()) * 1440 / resolution);
            // The negative top puts the box on the baseline: it rises by its whole height and has
            // no descent, so a tall picture pushes up the top of its line.
            PangoRectangle box = {0, -h * PANGO_SCALE, w * PANGO_SCALE, h * PANGO_SCALE};
            PangoAttribute* attribute = pango_attr_shape_new(&box, &box);
            // A shape attribute makes pango reserve the box in place of a glyph. It covers the
            // bytes of this one character only.
            attribute->start_index = static_cast<guint>(byteOffsets[static_cast<size_t>(k)]);
            attribute->end_index = static_cast<guint>(byteOffsets[static_cast<size_t>(k) + 1]);
            pango_attr_list_insert(attributes, attribute);
        }
        pango_layout_set_attributes(layout.get(), attributes);
        // The layout holds its own reference to the list, so this one is given back.
        pango_attr_list_unref(attributes);
        return layout;
    };
    // First try at the paragraph's own sizes. It is kept unless fitting is asked for and saves a
    // line.
    CLayoutPtr layout = makeLayout(input.Width, 1.0);
    double fitted = 1.0;
    // A paragraph of one line cannot get shorter, so the extra layouts are skipped for it.
    if (input.Fit && pango_layout_get_line_count(layout.get()) > 1) {
        // Set a little wider, the paragraph may take fewer lines: then it is set that way at its own
        // width with its text a little smaller, so that its widest line just fits.
        CLayoutPtr wide = makeLayout(input.Width + input.Width / FitSlack, 1.0);
        pango_layout_set_justify(wide.get(), FALSE);  // justified lines would measure the full width
        const int lines = pango_layout_get_line_count(wide.get());
        // If 1/40 more width saves no line, the overflow is not a small one, and the paragraph
        // keeps its size. For a width of 8000 twips the trial width is 8200.
        if (lines < pango_layout_get_line_count(layout.get())) {
            int widest = 0;
            for (int i = 0; i < lines; i++) {
                PangoRectangle extents;
                pango_layout_line_get_extents(pango_layout_get_line_readonly(wide.get(), i), nullptr, &extents);
                widest = std::max(widest, extents.width);
            }
            // Sizes and glyph positions round: a second, slightly smaller try where the first wraps.
            double scale = widest > 0 ? static_cast<double>(input.Width) * PANGO_SCALE / widest : 1.0;
            // Two tries at most, and none when the scale is already 1 or more. With a width of
            // 8000 and a widest line of 8100 the scales are 0.9877 and then 0.9827.
            for (int attempt = 0; attempt < 2 && scale < 1.0; attempt++, scale *= 0.995) {
                CLayoutPtr smaller = makeLayout(input.Width, scale);
                // Fewer lines than hoped for are welcome too. If both tries still wrap, layout and
                // fitted keep their first values.
                if (pango_layout_get_line_count(smaller.get()) <= lines) {
                    layout = smaller;
                    fitted = scale;
                    break;
                }
            }
        }
    }

    // Logical attributes of the paragraph's characters and of its end.
    int attributeCount = 0;
    const PangoLogAttr* logAttrs = pango_layout_get_log_attrs_readonly(layout.get(), &attributeCount);
    std::vector<uint32_t> logical(static_cast<size_t>(length + 1), 0);
    // Pango reports one entry more than there are characters, for the place after the last one.
    // Both bounds are checked, because the vector here is sized by the paragraph.
    for (int i = 0; i <= length && i < attributeCount; i++) {
        uint32_t value = 0;
        if (logAttrs[i].is_line_break)
            value |= IRenderedParagraphLine::LA_Break;
        if (logAttrs[i].is_white)
            value |= IRenderedParagraphLine::LA_White;
        if (logAttrs[i].is_cursor_position)
            value |= IRenderedParagraphLine::LA_CaretStop;
        logical[static_cast<size_t>(i)] = value;
    }
    // The end entry is set outright, whatever pango reports for it: a caret can always stand at
    // the paragraph's end, and the end counts as white.
    logical[static_cast<size_t>(length)] = IRenderedParagraphLine::LA_CaretStop | IRenderedParagraphLine::LA_White;

    // The lines are gathered here and swapped in only after the loop.
    std::vector<PObj::CPtr<CRenderedLine>> made;
    PangoLayoutIter* iter = pango_layout_get_iter(layout.get());
    int bottom = top;
    // A do loop fits because pango gives at least one line, even for empty text. An empty
    // paragraph thus still has a height and a place for the caret.
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        PangoRectangle logicalRect;
        pango_layout_iter_get_line_extents(iter, nullptr, &logicalRect);
        PObj::CPtr<CRenderedLine> rendered(new CRenderedLine);
        rendered->frame = frameValue;
        // The iterator's line is only borrowed, so a reference is added; the destructor of the
        // rendered line gives it back.
        rendered->pangoLine = pango_layout_line_ref(line);
        rendered->first = charOf(line->start_index);
        // Pango's line range is in bytes and is turned into characters here. lineEnd is the
        // character after the last one of this line.
        const int lineEnd = charOf(line->start_index + line->length);
        const bool last = pango_layout_iter_at_last_line(iter);
        // The last line holds the paragraph's end too.
        rendered->count = lineEnd - rendered->first + (last ? 1 : 0);
        rendered->u0 = Twips(logicalRect.x);
        rendered->u1 = Twips(logicalRect.x + logicalRect.width);
        // The iterator's values count from the top of the layout; adding top turns them into v
        // values of the whole text.
        rendered->v0 = top + Twips(logicalRect.y);
        rendered->v1 = top + Twips(logicalRect.y + logicalRect.height);
        rendered->baseline = top + Twips(pango_layout_iter_get_baseline(iter));
        rendered->layoutLeft = Twips(logicalRect.x);
        PangoRectangle lineLogical;
        pango_layout_line_get_extents(line, nullptr, &lineLogical);
        // The line's extents are relative to its own origin, the iterator's rectangle to the
        // layout. The difference is where the origin stands: a centred line whose rectangle starts
        // at 2000 with an own x of 0 has its origin at 2000, and an edge 500 into it lies at u
        // 2500.
        rendered->layoutLeft = Twips(logicalRect.x - lineLogical.x);
        const int lineRight = rendered->layoutLeft + Twips(lineLogical.x + lineLogical.width);
        rendered->layout = layout;
        rendered->attributes.assign(logical.begin() + rendered->first, logical.begin() + rendered->first + rendered->count);
        // The edge of a character in u. The index is one of the paragraph, as for byteOffsets, and
        // not one of the line. Pango answers from the line's origin, so layoutLeft is added.
        auto edge = [&](int index, bool trailing) {
            int value = 0;
            pango_layout_line_index_to_x(line, byteOffsets[static_cast<size_t>(index)], trailing ? 1 : 0, &value);
            return rendered->layoutLeft + Twips(value);
        };
        // One pair of edges for each character of the line. Index length appears only on the last
        // line, whose count includes the paragraph's end.
        for (int i = rendered->first; i < rendered->first + rendered->count; i++) {
            if (i < length)
                rendered->edges.emplace_back(edge(i, false), edge(i, true));
            else  // the paragraph's end stands after the text, without width
                rendered->edges.emplace_back(rtl ? rendered->u0 : lineRight, rtl ? rendered->u0 : lineRight);
        }
        // A caret stands at the leading edge of the character it precedes. With the entry added
        // after the loop there are count + 1 positions, the range that HitTest and GetPosition
        // accept.
        for (int i = 0; i < rendered->count; i++)
            rendered->positions.push_back(rendered->edges[static_cast<size_t>(i)].first);
        // After the line's last character: its trailing edge.
        rendered->positions.push_back(rendered->count > 0 ? rendered->edges.back().second : rendered->u0);
        // 0xFFFF with font -1 marks a character without a glyph. The loops below use the same
        // value to tell which characters are still open.
        rendered->glyphs.assign(static_cast<size_t>(rendered->count), 0xFFFF);
        rendered->glyphFonts.assign(static_cast<size_t>(rendered->count), -1);
        // Glyph groups in visual order: runs, split so that each tab, line separator, object and
        // optional hyphen stands in a group of its own.
        std::vector<CGlyphGroup> visual;
        // Pango lists the runs of a line from left to right as they appear, so the groups appended
        // here come out in visual order.
        for (GSList* runs = line->runs; runs; runs = runs->next) {
            auto* run = static_cast<PangoGlyphItem*>(runs->data);
            int fontIndex = -1;
            // Compares font objects by pointer. Runs in the same font share one entry, so a line
            // of three runs in two fonts has two entries.
            for (size_t f = 0; f < rendered->fonts.size(); f++)
                if (rendered->fonts[f]->font == run->item->analysis.font)
                    fontIndex = static_cast<int>(f);
            if (fontIndex < 0) {
                fontIndex = static_cast<int>(rendered->fonts.size());
                rendered->fonts.push_back(std::make_shared<CFontRef>(run->item->analysis.font));
            }
            for (int g = 0; g < run->glyphs->num_glyphs; g++) {
                // log_clusters gives the byte inside the item where the glyph's cluster begins, so
                // the item's offset is added before the conversion to a character. The result is
                // made relative to the line.
                const int at = charOf(run->item->offset + run->glyphs->log_clusters[g]) - rendered->first;
                // Only the first glyph that arrives for a character is kept. A base letter with
                // separate accent glyphs therefore answers with one glyph.
                if (at >= 0 && at < rendered->count && rendered->glyphs[static_cast<size_t>(at)] == 0xFFFF) {
                    rendered->glyphs[static_cast<size_t>(at)] = static_cast<unsigned short>(run->glyphs->glyphs[g].glyph);
                    rendered->glyphFonts[static_cast<size_t>(at)] = fontIndex;
                }
            }
            // The run's characters as indices of the paragraph, with runEnd excluded.
            const int runFirst = charOf(run->item->offset);
            const int runEnd = charOf(run->item->offset + run->item->length);
            for (int k = runFirst; k < runEnd; k++)  // the rest of a cluster shares its glyph
                if (k > runFirst && rendered->glyphs[static_cast<size_t>(k - rendered->first)] == 0xFFFF) {
                    rendered->glyphs[static_cast<size_t>(k - rendered->first)] = rendered->glyphs[static_cast<size_t>(k - 1 - rendered->first)];
                    rendered->glyphFonts[static_cast<size_t>(k - rendered->first)] = fontIndex;
                }
            // Odd bidi levels are right-to-left.
            const bool rightToLeft = (run->item->analysis.level & 1) != 0;
            std::vector<CGlyphGroup> pieces;
            for (int k = runFirst; k < runEnd;) {
                // Read from the source text, not from the replaced characters, so the special
                // characters are tested as the engine stores them.
                const wchar_t c = text.Ptr()[k];
                CGlyphGroup group;
                group.First = k - rendered->first;
                group.FontIndex = fontIndex;
                int next = k + 1;
                if (c == L'\t') {
                    group.Kind = CGlyphGroup::GK_Tab;
                } else if (c == 0x2028) {
                    group.Kind = CGlyphGroup::GK_Break;
                } else if (c == 0xFFFC) {
                    group.Kind = CGlyphGroup::GK_InlinePicture;
                } else if (c == 0x00AD) {
                    // A soft hyphen at the end of the line is text, while one inside the line is
                    // marked as an optional hyphen.
                    group.Kind = next == lineEnd ? CGlyphGroup::GK_Text : CGlyphGroup::GK_OptionalHyphen;
                } else {
                    // Ordinary text runs on until the run ends or one of the four special
                    // characters comes. For a, b, tab, c the groups are ab, the tab and c.
                    while (next < runEnd && text.Ptr()[next] != L'\t' && text.Ptr()[next] != 0x2028 &&
                           text.Ptr()[next] != 0xFFFC && text.Ptr()[next] != 0x00AD)
                        next++;
                }
                group.Count = next - k;
                // The leading edge of the first character and the trailing edge of the last one.
                // In a right-to-left run the first is the larger: edges 900 and 600 give X 600 and
                // width 300.
                const int a = edge(k, false), b = edge(next - 1, true);
                group.X = std::min(a, b);
                group.Width = std::max(a, b) - group.X;
                group.Flags = rightToLeft ? CGlyphGroup::GF_RightToLeft : 0;
                pieces.push_back(group);
                k = next;
            }
            // The pieces were cut in reading order. In a right-to-left run the first piece stands
            // furthest right, so the order is turned round to stay visual.
            if (rightToLeft)
                std::reverse(pieces.begin(), pieces.end());
            visual.insert(visual.end(), pieces.begin(), pieces.end());
        }
        if (last) {  // the paragraph's end: a break without width at the end of the text
            CGlyphGroup end;
            end.Kind = CGlyphGroup::GK_Break;
            end.First = rendered->count - 1;
            end.Count = 1;
            end.X = rendered->edges.back().first;
            // The end takes the font of the group that stands last on the line, or index 0 on a
            // line without groups, where the block below supplies font 0.
            end.FontIndex = visual.empty() ? 0 : visual.back().FontIndex;
            end.Flags = rtl ? CGlyphGroup::GF_RightToLeft : 0;
            // The end of a right-to-left paragraph stands at the left, which is the start of the
            // visual order.
            if (rtl)
                visual.insert(visual.begin(), end);
            else
                visual.push_back(end);
        }
        if (rendered->fonts.empty()) {  // an empty paragraph still measures with its font
            PangoFontDescription* description = fontOf(0, fitted);
            // An empty paragraph has no runs and so no font. It is loaded at the scale the layout
            // was made with, so that advances asked from this line match its height.
            if (PangoFont* font = pango_context_load_font(input.Context, description)) {
                rendered->fonts.push_back(std::make_shared<CFontRef>(font));
                // CFontRef has added its own reference; the one returned by the load is released
                // here.
                g_object_unref(font);
            }
            pango_font_description_free(description);
            for (auto& f : rendered->glyphFonts)
                f = 0;
            for (auto& g : visual)
                g.FontIndex = 0;
        }
        rendered->groups = visual;
        // The paragraph ends at the lowest line box. Starting from top keeps v1 from falling above
        // v0.
        bottom = std::max(bottom, rendered->v1);
        made.push_back(rendered);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    // From here on only assignments and a swap remain. The old lines go when made is destroyed, or
    // later if somebody still holds one.
    frame = frameValue;
    lines.swap(made);
    v0 = top;
    v1 = bottom;
}

// --- rendered texts -----------------------------------------------------------------------------

class CRenderer;

// Shows an engine text, or a run of its paragraphs, as laid-out paragraphs. Changes of the engine
// text arrive through the Notify methods, which update the paragraph list at once and queue the
// layout; LayoutWaiting then lays out what changed and tells the sinks. Edits made through this
// class change the engine text and lay out immediately.
class CRenderedText : public IRenderedText,
                      public IRenderedPageElement,
                      public CNotifySourceImpl<IRenderedTextNotification>,
                      public ITextNotification {
public:
    // The whole text, or count paragraphs of it from first.
    CRenderedText(CRenderer* renderer, IText* source, int first = 0, int count = -1);
    // The engine's index of a shown paragraph.
    int EngineIndex(int shown) const;
    // Where the text stands: the area (twips) its lines run in, turned by the text's orientation;
    // an empty area is the rendering page's width, growing down as far as the text goes.
    void Place(const PObj::CRect& area)
    {
        // Only stores the area. It takes effect at the next LayoutAll or layoutChanges, when
        // frameBefore copies it into the frame.
        placed = area;
    }
    // Moves the laid-out text down (up for negative values) without laying it out again.
    void MoveBy(int dy)
    {
        // The placed area has to move together with the frame. If only the frame moved, the next
        // layout would set it back to the old place through frameBefore.
        placed.top += dy;
        placed.bottom += dy;
        frame->Top += dy;
    }
    ~CRenderedText() override;

    // The renderer pointer doubles as the mark of a live text: Detach clears it.
    bool IsValid() const override { return renderer != nullptr; }
    PObj::CRect GetRect() const override { return frame->MapRect(0, 0, frame->Along, frame->Across); }
    int GetKind() const override { return PEK_Text; }
    DocumentProcessing::CPageElementId GetPageElementId() const override { return elementId; }
    PObj::CUnicodeString GetBlockId() const override { return blockId; }
    bool IsRunningTitle() const override { return runningTitle; }
    int GetDirection() const override { return frame->Direction; }
    int GetChildrenCount() const override { return 0; }
    PObj::CPtr<IRenderedItem> GetChild(int) const override
    {
        POBJ_INTERNAL_ERROR();
        return {};
    }
    PObj::CUnicodeString GetText() const override
    {
        std::wstring out;
        for (const auto& paragraph : paragraphs) {
            PObj::CUnicodeString text = paragraph->GetText();
            out.append(text.Ptr(), static_cast<size_t>(text.Length()));
        }
        // The paragraphs' texts end with their breaks, so the string has exactly GetLength()
        // characters and ends with a line feed.
        return PObj::CUnicodeString(out.c_str(), static_cast<int>(out.size()));
    }
    int GetLength() const override
    {
        int length = 0;
        for (const auto& paragraph : paragraphs)
            length += paragraph->GetLength();
        return length;
    }
    bool IsReadOnly() const override { return source->IsReadOnly(); }
    int GetParagraphsCount() const override { return static_cast<int>(paragraphs.size()); }
    PObj::CPtr<IRenderedParagraph> GetParagraph(int index) const override { return At<IRenderedParagraph>(paragraphs, index); }
    void InsertChars(int position, const PObj::CUnicodeString& text, const ICharParams* params) override;
    void InsertAbstractText(int position, const IAbstractText* text) override;
    void DeleteRange(int start, int end) override;
    void ApplyParams(int start, int end, const ICharParams* params, uint32_t mask, uint32_t fontMask) override;
    int GetNextChange(int position, uint32_t mask, int a, int b) const override;
    int GetParagraphIndex(const IRenderedParagraph* paragraph) const override
    {
        for (size_t i = 0; i < paragraphs.size(); i++)
            if (paragraphs[i].Ptr() == paragraph)
                return static_cast<int>(i);
        // Not found is an ordinary answer and no internal error. The paragraph methods use it to
        // learn that they are no longer shown.
        return -1;
    }
    int GetParagraphStart(int index) const override
    {
        // Sums the lengths with their breaks. Paragraphs of 5 and 3 characters start at 0 and 6.
        // An index past the list answers the whole length.
        int start = 0;
        for (int i = 0; i < index && i < static_cast<int>(paragraphs.size()); i++)
            start += paragraphs[static_cast<size_t>(i)]->GetLength();
        return start;
    }
    IText* GetSource() const override { return source.Ptr(); }

    // The engine text's changes.
    void NotifyAfterParagraphsInsert(IAbstractText* text, int index, int count) override;
    void NotifyAfterParagraphsDelete(IAbstractText* text, int index, int count) override;
    void NotifyAfterParagraphRangeReplace(IAbstractText* text, int paragraph, int start, int oldEnd, int newEnd) override;
    void NotifyAfterParagraphRangeChange(IAbstractText* text, int paragraph, int start, int end) override;

    // Lays out all paragraphs.
    void LayoutAll();
    // Lays out what changed since the last call and tells the sinks; the union of the old and new
    // rectangles of what moved or changed, including what the text's own edits laid out at once
    // since the last call (their area must still be repainted).
    PObj::CRect LayoutWaiting();
    // Asks only for changes still to be laid out. An area that was laid out but not yet reported
    // does not count.
    bool HasWaiting() const { return !waiting.empty(); }
    void Detach();
    int ParagraphIndex(const CRenderedParagraph* paragraph) const { return GetParagraphIndex(paragraph); }
    const IUndoable* UndoOwner() const { return undoOwner(); }
    // Runs a change of the engine text as one undo step and lays out what it touched.
    template <typename F>
    void Edit(F change)
    {
        // A detached or read-only text refuses the change before an undo step is opened.
        if (!renderer || source->IsReadOnly()) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        {
            // The scope ends before layoutNow, so the undo step holds the text changes alone and
            // is closed by the time sinks hear of them.
            EngineImpl::CUndoGroupScope group(undoOwner());
            change();
        }
        layoutNow();
    }

    DocumentProcessing::CPageElementId elementId;
    PObj::CUnicodeString blockId;
    bool runningTitle = false;

private:
    // One change of the engine text, with the paragraph as its index among the shown ones. Insert
    // and Delete keep the number of paragraphs in A. Replace keeps the start in A, the old end in
    // B and the new end in C. Change keeps the start in A and the end in B.
    struct CChange {
        enum { Insert, Delete, Replace, Change } Kind;
        int Paragraph, A, B, C;
    };
    // Paragraph and offset of a text position.
    void locate(int position, int& paragraph, int& offset) const;
    const IUndoable* undoOwner() const;
    CLayoutInput input() const;
    void send(const CChange& change, bool before);
    // Lays out what waits at once, keeping the area for the next LayoutWaiting.
    void layoutNow();
    PObj::CRect layoutWaiting();

    // Not owned. Detach sets it to null, and the methods that lay out or edit test it first.
    CRenderer* renderer;
    PObj::CPtr<IText> source;
    PObj::CRect layoutChanges(const std::vector<CChange>& changes);
    // The shown index of an engine paragraph (-1 when it is not shown).
    int shownIndex(int engineIndex) const;
    // Sets the frame from the placed area before a layout; fits its extent across after one.
    void frameBefore(CLayoutInput& in);
    void frameAfter(int bottom);
    // The depth of the block the text stands in (across its lines); 0 without one.
    int blockDepth() const;

    // In step with the engine's paragraphs: the insert and delete notifications change this list
    // immediately, even though the layout waits.
    std::vector<PObj::CPtr<CRenderedParagraph>> paragraphs;
    // Queues a change for the next layout and tells the renderer.
    void wait(const CChange& change);

    // The changes since the last layout, in the order they happened. Paragraph indices in them are
    // those that held when the change arrived.
    std::vector<CChange> waiting;
    // The area that layoutNow has laid out for edits and that the renderer has not collected yet.
    PObj::CRect unreported;
    // The area given by Place, in page twips. An empty one means that the text has no block whose
    // depth it should keep to.
    PObj::CRect placed;
    // Created once and changed in place, so the pointers held by paragraphs and lines stay good
    // over later layouts.
    CFramePtr frame = std::make_shared<CTextFrame>();
    // False when only some paragraphs are shown. Indices among the shown paragraphs then differ
    // from the engine's and have to be converted by shownIndex and EngineIndex.
    bool whole = true;
    bool fit = false;  // the last whole layout fitted the paragraphs to the block's lines
};

bool CRenderedParagraph::IsReadOnly() const
{
    // A paragraph without an owner is no longer shown, and answers read-only because an edit would
    // have no text to go through.
    return owner ? owner->IsReadOnly() : true;
}

// --- rendered nodes -----------------------------------------------------------------------------

const uint32_t NoBackground = 0xFEFFFFFF;

// The union of two rectangles in which an empty one counts for nothing. Without the two tests an
// empty rectangle at (0, 0) would stretch each union to the page's corner.
PObj::CRect Unite(const PObj::CRect& a, const PObj::CRect& b)
{
    if (a.IsRectEmpty())
        return b;
    if (b.IsRectEmpty())
        return a;
    return PObj::CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                       std::max(a.bottom, b.bottom));
}

// An empty rectangle gives a region without parts, not null, so callers can use the answer
// directly.
PObj::CPtr<Image::IRegion> RegionOf(const PObj::CRect& rect)
{
    PObj::CPtr<Image::IRegion> region = PObj::CreateObject<Image::IRegion>(L"Image.Region");
    if (!rect.IsRectEmpty())
        region->SetRect(rect);
    return region;
}

// The state every node keeps; the renderer invalidates it when it drops or replaces the node.
template <typename Interface>
class CNode : public Interface {
public:
    // A node that left the tree may still be held by a caller. It goes on existing and answers
    // false here.
    bool IsValid() const override { return valid; }
    PObj::CRect GetRect() const override { return rect; }
    int GetChildrenCount() const override { return static_cast<int>(children.size()); }
    PObj::CPtr<IRenderedItem> GetChild(int index) const override { return At<IRenderedItem>(children, index); }
    // A child read as one of its kinds.
    template <typename T>
    PObj::CPtr<T> ChildAs(int index) const
    {
        // A child of another kind answers null. A bad index is reported by GetChild and comes out
        // as null as well.
        PObj::CPtr<IRenderedItem> child = GetChild(index);
        return PObj::CPtr<T>(dynamic_cast<T*>(child.Ptr()));
    }

    // CRenderer::keep stores the address of this flag beside a counted pointer to the node, so the
    // flag can be cleared without knowing the node's type.
    bool valid = true;
    // Page twips. shift and stack change it through CNode<>, so a subclass that computes its
    // rectangle otherwise, such as a text block, still has to keep this one right.
    PObj::CRect rect;
    std::vector<PObj::CPtr<IRenderedItem>> children;
};

class CBorderMarkers : public IRenderedBorderMarkers {
public:
    explicit CBorderMarkers(const PObj::CRect& rect) : rect(rect) {}
    PObj::CRect GetMarkedRect() const override { return rect; }
    // A quarter of the shorter side, at most 120 twips and at least 1. A rectangle of 400 by 2000
    // gets min(120, 100, 500) = 100, so two corners on one side do not meet.
    int GetCornerLength() const override { return std::max(1, std::min({120, rect.Width() / 4, rect.Height() / 4})); }
    PObj::CRect rect;
};

PObj::CPtr<IRenderedBorderMarkers> MarkersOf(const PObj::CRect& rect)
{
    return new CBorderMarkers(rect);
}

// A picture: a picture block, a page element or a background item. Twips and page-image pixels.
template <typename Interface>
class CPictureNode : public CNode<Interface>, public CNotifySourceImpl<IRenderedBlockNotification> {
public:
    PObj::CPtr<Image::IRegion> GetRegion() const override { return RegionOf(this->rect); }
    PObj::CPtr<Image::IRegion> GetImageRegion() const override { return RegionOf(imageRect); }
    uint32_t GetBackgroundColor() const override { return background; }
    PObj::CPtr<IRenderedBorderMarkers> GetBorderMarkers() const override { return MarkersOf(this->rect); }
    PObj::CUnicodeString GetPictureBlockId() const override { return blockId; }

    // In pixels of the page image, unlike rect, which is in twips. It is used to cut the picture
    // out of the page image.
    PObj::CRect imageRect;
    uint32_t background = NoBackground;
    PObj::CUnicodeString blockId;
};

// A picture block of the layout. Flowing layout can move and shrink it; its image rectangle stays
// as the block's region gives it.
class CRenderedPictureBlock : public CPictureNode<IRenderedPictureBlock> {
public:
    IBlock* GetBlock() const override { return block.Ptr(); }
    PObj::CPtr<IRenderedText> GetRenderedText() const override { return {}; }
    PObj::CPtr<Image::IRegion> GetLayoutRegion() const override { return RegionOf(rect); }
    PObj::CPtr<Image::IRegion> GetCurrentRegion() const override { return RegionOf(rect); }
    bool IsBackground() const override
    {
        // The flag is asked from the block on each call, so a change of the block shows without a
        // new layout. A block that is no picture block answers false.
        auto* picture = dynamic_cast<IPictureBlock*>(block.Ptr());
        return picture && picture->IsBackground();
    }
    PObj::CPtr<IBlock> block;
};

class CRenderedPictureElement : public CPictureNode<IRenderedPicture>, public IRenderedPageElement {
public:
    int GetKind() const override { return PEK_Picture; }
    DocumentProcessing::CPageElementId GetPageElementId() const override { return {}; }
    PObj::CUnicodeString GetBlockId() const override { return blockId; }
};

class CRenderedBackgroundItem : public CPictureNode<IRenderedPageBackgroundItem> {
};

// A text or barcode block: its texts one below the other in its area.
class CRenderedTextBlock : public CNode<IRenderedTextOrBarcodeBlock>,
                           public CNotifySourceImpl<IRenderedBlockNotification>,
                           public CNotifySourceImpl<IRenderedTextOrBarcodeBlockNotification> {
public:
    IBlock* GetBlock() const override { return block.Ptr(); }
    PObj::CPtr<IRenderedText> GetRenderedText() const override
    {
        // Only the first text is given here. A block can hold several, which GetTextsCount and
        // GetText list.
        return texts.empty() ? PObj::CPtr<IRenderedText>() : PObj::CPtr<IRenderedText>(texts.front().Ptr());
    }
    // The block's area with the lines that begin in it (see laidOut).
    PObj::CRect GetRect() const override { return laidOut(); }
    PObj::CPtr<Image::IRegion> GetLayoutRegion() const override { return RegionOf(laidOut()); }
    PObj::CPtr<Image::IRegion> GetCurrentRegion() const override;
    // Read from the live block, whereas picture nodes keep the colour they were made with.
    uint32_t GetBackgroundColor() const override { return block->GetBackgroundColor(); }
    PObj::CPtr<IRenderedBorderMarkers> GetBorderMarkers() const override { return MarkersOf(rect); }
    bool IsTextBlock() const override { return block->GetType() == IBlock::BT_Text; }
    int GetTextsCount() const override { return static_cast<int>(texts.size()); }
    PObj::CPtr<IRenderedText> GetText(int index) const override;

    PObj::CPtr<IBlock> block;
    // The same objects as in children, kept with their concrete type so that the renderer can
    // place them and lay them out again.
    std::vector<PObj::CPtr<CRenderedText>> texts;

private:
    PObj::CRect laidOut() const;
};

// A table's grid, shared by table blocks and table page elements.
template <typename Interface>
class CTableNode : public CNode<Interface>, public CNotifySourceImpl<IRenderedTableNotification> {
public:
    int GetCellsCount() const override { return static_cast<int>(cells.size()); }
    PObj::CPtr<IRenderedTableCell> GetCell(int index) const override { return At<IRenderedTableCell>(cells, index); }
    int GetHorzLinesCount() const override { return static_cast<int>(lineY.size()); }
    int GetVertLinesCount() const override { return static_cast<int>(lineX.size()); }
    int GetLineY(int index) const override { return at(lineY, index); }
    int GetLineX(int index) const override { return at(lineX, index); }
    // The first index is the line, the second the piece of it between two neighbouring vertical
    // lines. A row of n + 1 vertical lines has n pieces.
    int GetHorzSeparatorType(int y, int x) const override { return segment(horzTypes, y, x, static_cast<int>(lineX.size()) - 1); }
    int GetVertSeparatorType(int x, int y) const override { return segment(vertTypes, x, y, static_cast<int>(lineY.size()) - 1); }
    // The point is in grid units, column in x and row in y, and not in twips. -1 is the answer
    // outside the grid and where no cell covers the point.
    int FindCellIndex(const PObj::CPoint& point) const override
    {
        const int columns = static_cast<int>(lineX.size()) - 1, rows = static_cast<int>(lineY.size()) - 1;
        // The size test covers a table whose index has not been made for the present lines.
        // Without lines columns is -1, and the tests before it already refuse the point.
        if (point.x < 0 || point.y < 0 || point.x >= columns || point.y >= rows ||
            cellAtGrid.size() != static_cast<size_t>(columns) * static_cast<size_t>(rows))
            return -1;
        // Row by row: with 2 columns the point (1, 2) is entry 2 * 2 + 1 = 5.
        return cellAtGrid[static_cast<size_t>(point.y) * static_cast<size_t>(columns) + static_cast<size_t>(point.x)];
    }
    // The index of the cell at each grid point (row by row; -1 where none is), the first cell
    // covering a point winning; made again whenever the cells change.
    void indexCells()
    {
        const int columns = static_cast<int>(lineX.size()) - 1, rows = static_cast<int>(lineY.size()) - 1;
        cellAtGrid.assign(columns > 0 && rows > 0 ? static_cast<size_t>(columns) * static_cast<size_t>(rows) : 0, -1);
        // Goes from the last cell to the first, so where cells overlap the earlier one is written
        // last and wins. i-- > 0 keeps the unsigned counter from running below zero.
        for (size_t i = cells.size(); i-- > 0;) {
            const PObj::CRect grid = cells[i]->GetGridRect();
            // The cell's rectangle is cut to the grid, so a cell that reaches outside writes no
            // entry beyond the array.
            for (int y = std::max(0, grid.top); y < std::min(rows, grid.bottom); y++)
                for (int x = std::max(0, grid.left); x < std::min(columns, grid.right); x++)
                    cellAtGrid[static_cast<size_t>(y) * static_cast<size_t>(columns) + static_cast<size_t>(x)] = static_cast<int>(i);
        }
    }

    // Page twips of the grid lines, one more than there are columns and rows.
    std::vector<int> lineX, lineY;
    // Per line, per segment.
    std::vector<std::vector<int>> horzTypes, vertTypes;
    std::vector<PObj::CPtr<IRenderedTableCell>> cells;
    std::vector<int> cellAtGrid;

private:
    static int at(const std::vector<int>& values, int index)
    {
        // A line outside the table is reported as an internal error and answers 0.
        if (index < 0 || index >= static_cast<int>(values.size())) {
            POBJ_INTERNAL_ERROR();
            return 0;
        }
        return values[static_cast<size_t>(index)];
    }
    static int segment(const std::vector<std::vector<int>>& types, int line, int piece, int pieces)
    {
        // pieces comes from the lines of the other direction and is tested apart from types,
        // because the inner vector is then indexed without a further check.
        if (line < 0 || line >= static_cast<int>(types.size()) || piece < 0 || piece >= pieces) {
            POBJ_INTERNAL_ERROR();
            return 0;
        }
        return types[static_cast<size_t>(line)][static_cast<size_t>(piece)];
    }
};

// A table of the layout whose cells hold blocks. The Structure event refills it in place, so a
// caller's pointer to the table survives a change of its rows and columns while the old cells
// become invalid.
class CRenderedTableBlock : public CTableNode<IRenderedTableBlock>, public CNotifySourceImpl<IRenderedBlockNotification> {
public:
    IBlock* GetBlock() const override { return block.Ptr(); }
    PObj::CPtr<IRenderedText> GetRenderedText() const override { return {}; }
    PObj::CPtr<Image::IRegion> GetLayoutRegion() const override { return RegionOf(rect); }
    PObj::CPtr<Image::IRegion> GetCurrentRegion() const override { return RegionOf(rect); }
    uint32_t GetBackgroundColor() const override { return block->GetBackgroundColor(); }
    PObj::CPtr<IRenderedBorderMarkers> GetBorderMarkers() const override { return MarkersOf(rect); }
    PObj::CPtr<IBlock> block;
};

// The table as a page element. Its cells hold page elements, where those of CRenderedTableBlock
// hold blocks; both are filled by fillTable.
class CRenderedTableElement : public CTableNode<IRenderedTable>, public IRenderedPageElement {
public:
    int GetKind() const override { return PEK_Table; }
    DocumentProcessing::CPageElementId GetPageElementId() const override { return {}; }
    PObj::CUnicodeString GetBlockId() const override { return blockId; }
    PObj::CUnicodeString blockId;
};

class CRenderedBlockCell : public CNode<IRenderedTableBlockCell> {
public:
    PObj::CRect GetGridRect() const override { return grid; }
    PObj::CPtr<IRenderedBlock> GetBlock() const override { return content; }
    PObj::CRect grid;
    // Null when the cell has no block. The block is also the cell's only child, which is how moves
    // and invalidation reach it.
    PObj::CPtr<IRenderedBlock> content;
};

class CRenderedTextCell : public CNode<IRenderedTextTableCell>, public CNotifySourceImpl<IRenderedTextTableCellNotification> {
public:
    PObj::CRect GetGridRect() const override { return grid; }
    PObj::CPtr<IRenderedPageElement> GetPageElement() const override { return element; }
    PObj::CPtr<IRenderedBorderMarkers> GetBorderMarkers() const override { return MarkersOf(rect); }
    int GetBackgroundColor() const override { return background; }
    PObj::CRect grid;
    // Null when the cell has no block or its block shows nothing. When set, it is the cell's only
    // child.
    PObj::CPtr<IRenderedPageElement> element;
    int background = -1;
};

// A text that belongs to a picture or table. The placement is worked out from the blocks' places
// on the page image and also decides whether the caption stands before or after the main element
// in the children.
class CRenderedCaption : public CNode<IRenderedCaption>, public CNotifySourceImpl<IRenderedCaptionNotification> {
public:
    int GetPlacement() const override { return placement; }
    PObj::CPtr<IRenderedPageElement> GetPageElement() const override { return element; }
    int placement = CP_Below;
    PObj::CPtr<IRenderedPageElement> element;
};

// A page element together with its captions. Kind, id and block id are those of the main element,
// so the group can stand in for it in a stream. The children are ordered for flowing: captions
// above, the main element, then the others.
class CRenderedCaptioned : public CNode<IRenderedCaptionedPageElement> {
public:
    int GetKind() const override { return main->GetKind(); }
    DocumentProcessing::CPageElementId GetPageElementId() const override { return main->GetPageElementId(); }
    PObj::CUnicodeString GetBlockId() const override { return main->GetBlockId(); }
    PObj::CPtr<IRenderedPageElement> GetRenderedPageElement() const override { return main; }
    int GetCaptionsCount() const override { return static_cast<int>(captions.size()); }
    PObj::CPtr<IRenderedCaption> GetCaption(int index) const override { return At<IRenderedCaption>(captions, index); }
    PObj::CPtr<IRenderedPageElement> main;
    std::vector<PObj::CPtr<CRenderedCaption>> captions;
};

// The blocks of the layout in the input's order. A child's index is its block's index, which the
// Added, Deleted and Moved events rely on.
class CRenderedLayout : public CNode<IRenderedLayout>, public CNotifySourceImpl<IRenderedLayoutNotification> {
public:
    int GetBlocksCount() const override { return static_cast<int>(children.size()); }
    PObj::CPtr<IRenderedBlock> GetBlock(int index) const override { return ChildAs<IRenderedBlock>(index); }
    ILayout* GetLayout() const override { return layout.Ptr(); }
    PObj::CPtr<ILayout> layout;
};

// A thin picture shown as a line from start to end through the middle of its rectangle; width is
// its shorter side in twips.
class CRenderedSeparator : public CNode<IRenderedBlackSeparator> {
public:
    PObj::CPoint GetStart() const override { return start; }
    PObj::CPoint GetEnd() const override { return end; }
    int GetWidth() const override { return width; }
    PObj::CPoint start, end;
    int width = 0;
};

class CRenderedSeparators : public CNode<IRenderedBlackSeparators> {
};

// Root of the exact view. children lists the layout and the separators again, so the generic walks
// reach both.
class CRenderedExactPage : public CNode<IRenderedExactPage> {
public:
    PObj::CPtr<IRenderedLayout> GetLayout() const override { return layout.Ptr(); }
    PObj::CPtr<IRenderedBlackSeparators> GetBlackSeparators() const override { return separators.Ptr(); }
    PObj::CPtr<CRenderedLayout> layout;
    PObj::CPtr<CRenderedSeparators> separators;
};

// A flow of page elements: a column, a footnote or an incut.
template <typename Interface>
class CStreamNode : public CNode<Interface>, public CNotifySourceImpl<IRenderedPageStreamNotification> {
public:
    int GetElementsCount() const override { return static_cast<int>(this->children.size()); }
    PObj::CPtr<IRenderedPageElement> GetElement(int index) const override { return this->template ChildAs<IRenderedPageElement>(index); }
};

class CRenderedStream : public CStreamNode<IRenderedPageStream> {
};

class CRenderedFootnote : public CStreamNode<IRenderedFootnote> {
};

class CRenderedIncut : public CStreamNode<IRenderedIncut> {
public:
    PObj::CPtr<Image::IRegion> GetRegion() const override { return RegionOf(rect); }
    // The editing area also takes in content that reaches beyond the incut's own rectangle.
    PObj::CPtr<Image::IRegion> GetEditingRegion() const override { return RegionOf(Unite(rect, content)); }
    uint32_t GetBackgroundColor() const override { return background; }
    PObj::CPtr<IRenderedBorderMarkers> GetBorderMarkers() const override { return MarkersOf(rect); }
    PObj::CRect content;
    uint32_t background = NoBackground;
};

// The columns of one section, which are its children. Flowing layout stacks them one below the
// other like those of other containers.
class CRenderedMainText : public CNode<IRenderedMainText> {
public:
    int GetColumnsCount() const override { return static_cast<int>(children.size()); }
    PObj::CPtr<IRenderedPageStream> GetColumn(int index) const override { return ChildAs<IRenderedPageStream>(index); }
    bool IsRightToLeft() const override { return rightToLeft; }
    bool rightToLeft = false;
};

// Holds the main text as its child. The additional streams are listed apart from the children.
class CRenderedSection : public CNode<IRenderedPageSection>, public CNotifySourceImpl<IRenderedPageSectionNotification> {
public:
    PObj::CPtr<IRenderedMainText> GetMainText() const override { return mainText.Ptr(); }
    int GetStreamsCount() const override { return static_cast<int>(streams.size()); }
    PObj::CPtr<IRenderedPageStream> GetStream(int index) const override { return At<IRenderedPageStream>(streams, index); }
    PObj::CPtr<Image::IRegion> GetRegion() const override { return RegionOf(rect); }
    PObj::CPtr<Image::IRegion> GetEditingRegion() const override { return RegionOf(rect); }
    uint32_t GetBackgroundColor() const override { return NoBackground; }
    PObj::CPtr<IRenderedBorderMarkers> GetBorderMarkers() const override { return MarkersOf(rect); }
    PObj::CPtr<CRenderedMainText> mainText;
    std::vector<PObj::CPtr<IRenderedPageStream>> streams;
};

// Sections and footnotes are kept in two lists for their getters and together in children,
// sections first, for the walks over the tree.
class CRenderedPageText : public CNode<IRenderedPageStructureText> {
public:
    int GetSectionsCount() const override { return static_cast<int>(sections.size()); }
    PObj::CPtr<IRenderedPageSection> GetSection(int index) const override { return At<IRenderedPageSection>(sections, index); }
    int GetFootnotesCount() const override { return static_cast<int>(footnotes.size()); }
    PObj::CPtr<IRenderedFootnote> GetFootnote(int index) const override { return At<IRenderedFootnote>(footnotes, index); }
    PObj::CRect GetTextRect() const override { return rect; }
    PObj::CPtr<Image::IRegion> GetEditingRegion() const override { return RegionOf(rect); }
    PObj::CPtr<IRenderedBorderMarkers> GetBorderMarkers() const override { return MarkersOf(rect); }
    std::vector<PObj::CPtr<CRenderedSection>> sections;
    std::vector<PObj::CPtr<CRenderedFootnote>> footnotes;
};

class CRenderedTitleText : public CNode<IRenderedRunningTitleText> {
public:
    PObj::CPtr<IRenderedText> GetRenderedText() const override { return text.Ptr(); }
    // Prefers the text's present rectangle, since an edit may have made the text grow after rect
    // was set.
    PObj::CPtr<Image::IRegion> GetRegion() const override { return RegionOf(text ? text->GetRect() : rect); }
    PObj::CPtr<IRenderedBorderMarkers> GetBorderMarkers() const override { return MarkersOf(rect); }
    PObj::CPtr<CRenderedText> text;
};

class CRenderedTitle : public CNode<IRenderedRunningTitle> {
public:
    bool IsHeader() const override { return header; }
    PObj::CRect GetTitleRect() const override { return rect; }
    PObj::CPtr<IRenderedBorderMarkers> GetBorderMarkers() const override { return MarkersOf(rect); }
    int GetTextsCount() const override { return static_cast<int>(children.size()); }
    PObj::CPtr<IRenderedRunningTitleText> GetText(int index) const override { return ChildAs<IRenderedRunningTitleText>(index); }
    bool header = true;
};

// Root of the page structure view. When the structure changes, applyEvents fills this same object
// with freshly made parts, so holders of the root keep a valid pointer while the nodes below are
// replaced.
class CRenderedPageStructure : public CNode<IRenderedPageStructure>,
                               public CNotifySourceImpl<IRenderedPageStructureNotification> {
public:
    bool HasHeaderRunningTitle() const override { return header != nullptr; }
    bool HasFooterRunningTitle() const override { return footer != nullptr; }
    PObj::CPtr<IRenderedRunningTitle> GetHeaderRunningTitle() const override { return header.Ptr(); }
    PObj::CPtr<IRenderedRunningTitle> GetFooterRunningTitle() const override { return footer.Ptr(); }
    PObj::CPtr<IRenderedPageStructureText> GetPageText() const override { return pageText.Ptr(); }
    int GetBackgroundItemsCount() const override { return static_cast<int>(backgrounds.size()); }
    PObj::CPtr<IRenderedPageBackgroundItem> GetBackgroundItem(int index) const override { return At<IRenderedPageBackgroundItem>(backgrounds, index); }
    int GetIncutsCount() const override { return static_cast<int>(incuts.size()); }
    PObj::CPtr<IRenderedIncut> GetIncut(int index) const override { return At<IRenderedIncut>(incuts, index); }
    bool ConvertPosition(const DocumentProcessing::CPageElementId& element, const CTextPos& place,
                         CRenderedPageStructutePosition& position) const override;

    PObj::CPtr<CRenderedTitle> header, footer;
    PObj::CPtr<CRenderedPageText> pageText;
    std::vector<PObj::CPtr<CRenderedBackgroundItem>> backgrounds;
    std::vector<PObj::CPtr<CRenderedIncut>> incuts;
};

// Calls F for each sink of one kind. A node can be a notification source of several kinds, and the
// cast to CNotifySourceImpl<Sink> picks the right base, which a plain ForEachSink call would leave
// ambiguous.
template <typename Sink, typename Node, typename F>
void Tell(Node* node, F call)
{
    static_cast<CNotifySourceImpl<Sink>*>(node)->ForEachSink(call);
}

// The block's area with every line that begins in it whole: a line box is taller than the ink the
// area was measured on, and its descent (descenders, spelling waves) must not be cut off. Lines run
// on wholly below the area stay outside.
PObj::CRect CRenderedTextBlock::laidOut() const
{
    // Strict comparisons: rectangles that only touch along an edge do not meet, so a line that
    // starts exactly at the area's bottom stays outside.
    auto meets = [this](const PObj::CRect& r) { return r.left < rect.right && r.right > rect.left && r.top < rect.bottom && r.bottom > rect.top; };
    // Starts from the block's own area, so the answer is at least that, even without texts.
    PObj::CRect all = rect;
    for (const auto& text : texts)
        for (int p = 0; p < text->GetParagraphsCount(); p++) {
            PObj::CPtr<IRenderedParagraph> paragraph = text->GetParagraph(p);
            const PObj::CRect box = paragraph->GetRect();
            // The early end counts on paragraphs running down the page, which holds only for plain
            // left-to-right frames. Turned texts have all their paragraphs examined.
            if (text->GetDirection() == RTD_LeftToRight && box.top >= rect.bottom)
                break;  // the paragraphs below the area
            // Tests the whole paragraph first, which saves looking at the lines of one that lies
            // outside.
            if (!meets(box))
                continue;
            for (int l = 0; l < paragraph->GetLinesCount(); l++) {
                const PObj::CRect line = paragraph->GetLine(l)->GetRect();
                if (meets(line))
                    all = Unite(all, line);
            }
        }
    return all;
}

PObj::CPtr<Image::IRegion> CRenderedTextBlock::GetCurrentRegion() const
{
    // Takes in all of the texts, including lines that have run out below the block, so an editor
    // can show everything that is there.
    PObj::CRect all = laidOut();
    for (const auto& text : texts)
        all = Unite(all, text->GetRect());
    return RegionOf(all);
}

PObj::CPtr<IRenderedText> CRenderedTextBlock::GetText(int index) const
{
    return At<IRenderedText>(texts, index);
}

// 120 twips are 6 points.
const int FlowGap = 120;  // between blocks and elements that flow one below the other

// --- the renderer -------------------------------------------------------------------------------

class CRenderer : public IRenderer,
                  public ILayoutNotification,
                  public IBlockNotification,
                  public IPageStructureNotification {
public:
    // The settings exist from the start and live as long as the renderer, so a caller can set them
    // before the first render.
    CRenderer() : settings(new CRendererSettings) {}
    // Unadvises the input and detaches the texts, which hold plain pointers to this renderer.
    // Texts still held elsewhere then answer as invalid and do not use the pointer.
    ~CRenderer() override { DropTree(); }
    IRendererSettings* GetSettings() const override { return settings.Ptr(); }
    void Init(IUniscribe* uniscribeValue, IFontStorage* fontsValue) override
    {
        uniscribe = uniscribeValue;
        fonts = fontsValue;
    }
    PObj::CPtr<IRenderedPageStructure> RenderPageStructure(IPageStructure* structure, ILayout* layout,
                                                           ITextStorage* storage) override;
    PObj::CPtr<IRenderedExactPage> RenderExactPage(ILayout* layout, ITextStorage* storage, IPageStructure* structure) override;
    PObj::CPtr<IRenderedText> RenderText(IText* text, const CTextPos* first, const CTextPos* end, ILayout* layout,
                                         ITextStorage* storage) override;
    void DropTree() override;
    bool IsUpToDate() const override;
    PObj::CRect RenderWaiting() override;
    void InvalidateAll() override { invalid = true; }
    // A text of the tree has changes to lay out or an area to report.
    void NoteTextWaiting() { textsWaiting = true; }

    // The input's notifications: queued for the next RenderWaiting.
    void NotifyBlocksAdded(ILayout*, const PObj::CArray<int>& indices) override
    {
        // The blocks are fetched now, while the indices are those of the layout at this moment;
        // later changes could put other blocks at the same indices before the event is applied.
        // Counted pointers keep them alive until then.
        CEvent event{CEvent::Added, {}, {}};
        for (int i = 0; i < indices.Size(); i++) {
            event.Indices.push_back(indices[i]);
            event.Blocks.push_back(input->Item(indices[i]));
        }
        events.push_back(event);
    }
    void NotifyBeforeBlocksDeleted(ILayout*, const PObj::CArray<int>&) override {}
    void NotifyBlocksDeleted(ILayout*, const PObj::CArray<int>& indices, const PObj::CArray<IBlock*>& blocks) override
    {
        CEvent event{CEvent::Deleted, {}, {}};
        for (int i = 0; i < indices.Size(); i++) {
            event.Indices.push_back(indices[i]);
            // A list of blocks shorter than the indices is filled up with null, so both vectors
            // keep the same length.
            event.Blocks.push_back(i < blocks.Size() ? blocks[i] : nullptr);
        }
        events.push_back(event);
    }
    void NotifyBlocksMoved(ILayout*, const PObj::CArray<int>& indices) override
    {
        // No blocks are stored. Entry k of the indices is the new place of the child that stood at
        // k.
        CEvent event{CEvent::Moved, {}, {}};
        for (int i = 0; i < indices.Size(); i++)
            event.Indices.push_back(indices[i]);
        events.push_back(event);
    }
    // Only queues, as all notifications here do. The tree therefore stays unchanged until
    // RenderWaiting, and a caller can go on using it in between.
    void NotifyBlockRegionChanged(IBlock* block) override { events.push_back({CEvent::Region, {}, {block}}); }
    void NotifyBeforeBlockStructureChange(IBlock*) override {}
    void NotifyAfterBlockStructureChange(IBlock* block) override { events.push_back({CEvent::Structure, {}, {block}}); }
    void NotifyAfterBlockAttributesChange(IBlock* block) override { events.push_back({CEvent::Attributes, {}, {block}}); }
    // Stands for a new page structure as a whole. It carries no data, because the tree is then
    // made again from the structure itself.
    void NotifyAfterPageStructureChange(IPageStructure*) override { events.push_back({CEvent::PageStructure, {}, {}}); }

    PangoContext* Context() const { return pango.Get(); }
    const CRendererSettings* Settings() const { return settings.Ptr(); }

private:
    // Indices is used by Added, Deleted and Moved, Blocks mainly by Added and the events of one
    // block, where it has a single entry.
    struct CEvent {
        enum { Added, Deleted, Moved, Region, Structure, Attributes, PageStructure } Kind;
        std::vector<int> Indices;
        std::vector<PObj::CPtr<IBlock>> Blocks;
    };
    // What one render made: its nodes (invalidated when dropped) and texts.
    struct CTree {
        // The counted pointer keeps the node alive, so the bool beside it, which lies inside the
        // node, cannot dangle.
        std::vector<std::pair<PObj::CPtr<IRenderedItem>, bool*>> Nodes;
        std::vector<PObj::CPtr<CRenderedText>> Texts;
    };

    // Chooses between the two ways of layout. Exact keeps the blocks at their places on the page
    // image; otherwise the content flows down the page's width.
    bool exact() const { return (settings->flags & IRendererSettings::RF_Exact) != 0; }
    PObj::CRect toTwips(const PObj::CRect& pixels) const
    {
        // A missing resolution counts as 300 dpi, so there is no division by zero.
        const int resolution = settings->imageResolution > 0 ? settings->imageResolution : 300;
        auto twips = [resolution](int value) {
            // Adding half the divisor rounds non-negative values to the nearest twip: 1 pixel at
            // 400 dpi is 3.6 twips and becomes (1440 + 200) / 400 = 4. The product is taken in 64
            // bits.
            return static_cast<int>((static_cast<int64_t>(value) * 1440 + resolution / 2) / resolution);
        };
        return PObj::CRect(twips(pixels.left), twips(pixels.top), twips(pixels.right), twips(pixels.bottom));
    }
    // The bounding rectangle of a block's region (image pixels); empty without a region.
    static PObj::CRect bounds(const IBlock* block)
    {
        // Works for a null block as well, so callers need not test for one.
        Image::IRegion* region = block ? block->GetRegion() : nullptr;
        return region ? region->GetBoundingRect() : PObj::CRect();
    }
    template <typename T>
    PObj::CPtr<T> keep(CTree& tree, T* node)
    {
        // Takes ownership of a new node and enters it in the tree. A node made without this call
        // would still answer valid after the tree is dropped.
        PObj::CPtr<T> kept(node);
        tree.Nodes.emplace_back(PObj::CPtr<IRenderedItem>(node), &node->valid);
        return kept;
    }
    static void invalidate(CTree& tree)
    {
        // Flags are cleared and texts detached while the tree still holds the objects. The
        // assignment at the end then lets go of them, and nodes held elsewhere live on as invalid
        // ones.
        for (auto& node : tree.Nodes)
            *node.second = false;
        for (auto& text : tree.Texts)
            text->Detach();
        tree = CTree();
    }

    // Texts, blocks and page elements. Flowing placement is Stack's; the area's width is the
    // line length and an empty height lets the text run down as far as it goes.
    PObj::CPtr<CRenderedText> makeText(CTree& tree, IText* text, const PObj::CRect& area, IPageElement* element,
                                       const PObj::CUnicodeString& blockId);
    std::vector<PObj::CPtr<IPageElement>> elementsOf(const IBlock* block) const;
    // The text an element shows: its own, or for a barcode its decoded text as a read-only text.
    static PObj::CPtr<IText> textOf(IPageElement* element);
    static bool showsText(const IPageElement* element)
    {
        // A barcode shows text only when it is one that can answer its text; elements of other
        // kinds without an own text are left out.
        return element->GetAsText() || (element->GetKind() == IPageElement::PEK_Barcode && dynamic_cast<const ITextBarcode*>(element));
    }
    PObj::CPtr<IRenderedBlock> makeBlock(CTree& tree, IBlock* block, const PObj::CRect& area);
    void fillTextBlock(CTree& tree, CRenderedTextBlock* node, const PObj::CRect& area);
    template <typename Table>
    void fillTable(CTree& tree, Table* node, ITableBlock* table, const PObj::CRect& area, bool asElements);
    PObj::CRect pictureArea(const IBlock* block, int left, int top, int width) const;
    PObj::CPtr<IRenderedPageElement> makeElement(CTree& tree, IBlock* block, const PObj::CRect& area);
    void advise(IBlock* block);
    void unadviseAll();
    // Makes a page's tree with build and puts it in place of the previous one.
    template <typename F>
    void replaceTree(ILayout* layout, ITextStorage* storage, IPageStructure* structure, bool watchStructure, F build);
    void adviseInput(bool watchStructure);
    // A node leaving the tree answers invalid with everything below it.
    void invalidateSubtree(IRenderedItem* item);

    // Flowing layout: children one below the other from y; answers the bottom.
    int stack(IRenderedItem* node, int left, int top, int width);
    void shift(IRenderedItem* node, int dy);

    void buildLayout(CTree& tree, CRenderedLayout* node);
    void buildSeparators(CTree& tree, CRenderedSeparators* node);
    void buildPageStructure(CTree& tree, CRenderedPageStructure* node);
    PObj::CRect applyEvents();

    // Created by the constructor and handed out by GetSettings, so outside code may change it
    // between two renders. The generation number is how the renderer notices.
    PObj::CPtr<CRendererSettings> settings;
    PObj::CPtr<IUniscribe> uniscribe;
    PObj::CPtr<IFontStorage> fonts;
    // One pango context for all texts of this renderer. Lines hold pango objects made from it with
    // references of their own.
    CPangoContext pango;

    // The input of the last render.
    PObj::CPtr<ILayout> input;
    PObj::CPtr<ITextStorage> storage;
    PObj::CPtr<IPageStructure> structure;
    // The blocks this renderer listens to, cells' blocks included. The list keeps a block from
    // being advised twice and tells unadviseAll where to withdraw.
    std::vector<PObj::CPtr<IBlock>> advised;
    // Remember that the advice was really given, since an input that is no notification source is
    // passed over.
    bool layoutAdvised = false, structureAdvised = false;

    // What the present tree consists of. It covers nodes and texts added later by events too,
    // which makeBlock and fillTable enter through their tree argument.
    CTree tree;
    PObj::CPtr<CRenderedExactPage> exactPage;
    PObj::CPtr<CRenderedPageStructure> pageStructure;
    // Input changes in the order they came. applyEvents has to keep this order, because the
    // indices of one event assume that the earlier ones were applied.
    std::vector<CEvent> events;
    bool invalid = false;
    int laidOut = 0;  // the settings' generation of the tree
    // Set whenever a text may have something waiting; RenderWaiting then walks the texts (a large
    // table's thousands of texts are walked only after a change, not on every call).
    bool textsWaiting = true;
};

// Places a text in an area, lays it out at once and enters it in the tree's list. The caller can
// thus read its rectangle straight away, which stacking several texts of a block needs.
PObj::CPtr<CRenderedText> CRenderer::makeText(CTree& made, IText* text, const PObj::CRect& area, IPageElement* element,
                                              const PObj::CUnicodeString& blockId)
{
    PObj::CPtr<CRenderedText> rendered(new CRenderedText(this, text));
    // The area has to be set before LayoutAll, which takes the line length from it.
    rendered->Place(area);
    if (element)
        rendered->elementId = element->GetId();
    rendered->blockId = blockId;
    rendered->LayoutAll();
    // Texts are kept in their own list and not among the nodes, since they are invalidated by
    // Detach and not by a flag.
    made.Texts.push_back(rendered);
    return rendered;
}

// Finds the page elements with text that belong to a block. A block with several texts has a list
// in the storage; otherwise the single element stored for the block is used. Null entries and
// elements that show no text are dropped, so the callers can take each result straight to textOf.
std::vector<PObj::CPtr<IPageElement>> CRenderer::elementsOf(const IBlock* block) const
{
    std::vector<PObj::CPtr<IPageElement>> out;
    if (!storage || !block)
        return out;
    DocumentProcessing::CBlockId id;
    id.CreateFromString(block->GetId());
    if (const auto* list = storage->GetTextsOfTextBlock(id)) {
        for (int i = 0; i < list->Size(); i++)
            if ((*list)[i] && showsText((*list)[i]))
                out.push_back((*list)[i]);
    } else if (PObj::CPtr<IPageElement> element = storage->GetPageElementByBlock(id)) {
        if (showsText(element))
            out.push_back(element);
    }
    return out;
}

// Gives the text to lay out for an element. A barcode has no engine text, so a new one is made
// with its value as a single paragraph; it is a copy and does not follow later changes of the
// barcode.
PObj::CPtr<IText> CRenderer::textOf(IPageElement* element)
{
    if (IText* own = element->GetAsText())
        return PObj::CPtr<IText>(own);
    if (!showsText(element))
        return {};
    auto* barcode = dynamic_cast<ITextBarcode*>(element);
    const PObj::CUnicodeString value = barcode->GetText();
    PObj::CPtr<EngineImpl::CText> shown(new EngineImpl::CText);
    EngineImpl::CParagraph* paragraph = shown->AppendQuietly();
    PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    for (int i = 0; i < value.Length(); i++)
        paragraph->InsertChar(i, value.Ptr()[i], params);
    shown->AssignQuietly(true, false, 0);
    return PObj::CPtr<IText>(shown.Ptr());
}

// Makes the texts of a block and puts them into its area from the top down. The next text starts
// at the bottom of the one before it, which is known because makeText lays out at once.
void CRenderer::fillTextBlock(CTree& made, CRenderedTextBlock* node, const PObj::CRect& area)
{
    node->rect = area;
    int top = area.top;
    const std::vector<PObj::CPtr<IPageElement>> elements = elementsOf(node->block);
    // A block that the page structure names as header or footer marks its texts as running titles.
    // Without a structure there are none.
    const bool title = [&] {
        if (!structure)
            return false;
        for (int i = 0; i < structure->GetItemsCount(); i++) {
            const CPageStructureItem item = structure->GetItem(i);
            if ((item.Kind == IPageStructure::PSI_HeaderTitle || item.Kind == IPageStructure::PSI_FooterTitle) &&
                item.Block.ToString() == node->block->GetId())
                return true;
        }
        return false;
    }();
    for (size_t i = 0; i < elements.size(); i++) {
        // Several texts of one block share its area one below the other.
        const PObj::CRect own = elements.size() == 1 ? area : PObj::CRect(area.left, top, area.right, i + 1 == elements.size() ? std::max(top, area.bottom) : top);
        // A single text gets the block's area as it is. Of several, those before the last get an
        // area of no height at the running top, so they grow as needed and have no depth to fit
        // into; the last one gets what is left down to the block's bottom.
        PObj::CPtr<CRenderedText> text = makeText(made, textOf(elements[i]).Ptr(), own, elements[i], node->block->GetId());
        text->runningTitle = title;
        node->texts.push_back(text);
        node->children.push_back(text.Ptr());
        top = text->GetRect().bottom;
    }
    // In flowing layout the area comes with no height, and the block takes the height its texts
    // needed.
    if (area.IsRectEmpty()) {
        node->rect.bottom = std::max(area.top, top);
    }
}

// In exact layout the picture stays where it is on the page image, and left, top and width are not
// used.
PObj::CRect CRenderer::pictureArea(const IBlock* block, int left, int top, int width) const
{
    PObj::CRect twips = toTwips(bounds(block));
    if (exact())
        return twips;
    // Flowing: the picture's own size, shrunk only to fit the width.
    int w = twips.Width(), h = twips.Height();
    // Both sides shrink by the same factor: 14000 by 7000 twips at a width of 11906 becomes 11906
    // by 7000 * 11906 / 14000 = 5953. Smaller pictures are not enlarged.
    if (w > width && w > 0) {
        h = static_cast<int>(static_cast<int64_t>(h) * width / w);
        w = width;
    }
    return PObj::CRect(left, top, left + w, top + h);
}

template <typename Table>
void CRenderer::fillTable(CTree& made, Table* node, ITableBlock* table, const PObj::CRect& area, bool asElements)
{
    // Also used to refill a table that is already shown, which is why its lists are emptied first.
    // The node itself stays, so the table keeps its identity.
    const int columns = table->GetColumnsCount(), rows = table->GetRowsCount();
    node->lineX.clear();
    node->lineY.clear();
    node->cells.clear();
    node->children.clear();
    node->horzTypes.assign(static_cast<size_t>(std::max(0, rows + 1)), std::vector<int>(static_cast<size_t>(std::max(0, columns)), 0));
    node->vertTypes.assign(static_cast<size_t>(std::max(0, columns + 1)), std::vector<int>(static_cast<size_t>(std::max(0, rows)), 0));
    // The index is made for the empty grid too. Otherwise a refilled table would go on answering
    // from the cells it had before.
    if (columns <= 0 || rows <= 0) {  // an empty table lays out as an empty area
        node->rect = area;
        node->indexCells();
        return;
    }
    for (int y = 0; y <= rows; y++)
        for (int x = 0; x < columns; x++)
            node->horzTypes[static_cast<size_t>(y)][static_cast<size_t>(x)] = table->GetHorzSeparatorType(y, x);
    for (int x = 0; x <= columns; x++)
        for (int y = 0; y < rows; y++)
            node->vertTypes[static_cast<size_t>(x)][static_cast<size_t>(y)] = table->GetVertSeparatorType(x, y);
    // The outer lines in image pixels. Flowing layout scales the columns between x0 and xn and
    // measures the rows from y0.
    const int x0 = table->GetVertSeparatorPosition(0), xn = table->GetVertSeparatorPosition(columns);
    const int y0 = table->GetHorzSeparatorPosition(0);
    for (int x = 0; x <= columns; x++) {
        const int pixel = table->GetVertSeparatorPosition(x);
        // Flowing columns keep their proportions over the area's width. With x0 100, xn 1100 and a
        // width of 11906, a line at pixel 600 lies at 11906 * 500 / 1000 = 5953 from the left. A
        // table without width puts all lines at the left edge.
        node->lineX.push_back(exact() ? toTwips(PObj::CRect(pixel, 0, pixel, 0)).left
                                      : area.left + (xn > x0 ? static_cast<int>(static_cast<int64_t>(area.Width()) * (pixel - x0) / (xn - x0)) : 0));
    }
    for (int y = 0; y <= rows; y++) {
        const int pixel = table->GetHorzSeparatorPosition(y);
        // Flowing rows keep their real height and only move to the area's top. At 300 dpi with y0
        // at 100 pixels (480 twips), a line at 400 pixels (1920) comes to area.top + 1440.
        node->lineY.push_back(toTwips(PObj::CRect(0, pixel, 0, pixel)).top - (exact() ? 0 : toTwips(PObj::CRect(0, y0, 0, y0)).top - area.top));
    }
    // Cells with their content, first at the grid as it stands.
    struct CPlaced {
        PObj::CRect Grid;
        PObj::CPtr<IRenderedItem> Content;
    };
    std::vector<CPlaced> placed;
    for (int c = 0; c < table->GetCellsCount(); c++) {
        const PObj::CRect grid = table->GetCellRect(c);
        // Cells outside the grid or without extent are reported and left out, because the grid
        // values index the line vectors just below. The index of a shown cell can then differ from
        // the input's.
        if (grid.left < 0 || grid.top < 0 || grid.right > columns || grid.bottom > rows || grid.IsRectEmpty()) {
            POBJ_INTERNAL_ERROR();
            continue;
        }
        const PObj::CRect cellArea(node->lineX[static_cast<size_t>(grid.left)], node->lineY[static_cast<size_t>(grid.top)],
                                   node->lineX[static_cast<size_t>(grid.right)], node->lineY[static_cast<size_t>(grid.bottom)]);
        IBlock* cellBlock = table->GetCellBlock(c);
        // A text cell holds a page element, a block cell its block's node.
        auto add = [&](auto* cell, IRenderedItem* content) {
            cell->grid = grid;
            cell->rect = cellArea;
            if (content)
                cell->children.push_back(content);
            node->cells.push_back(cell);
            // Remembers the cell itself as the content, so a later shift moves the cell with
            // everything below it.
            placed.push_back({grid, cell});
        };
        // The same grid serves both views. Page elements come from makeElement, layout blocks from
        // makeBlock, and either can lead back here for a table inside a cell.
        if (asElements) {
            PObj::CPtr<CRenderedTextCell> cell = keep(made, new CRenderedTextCell);
            if (cellBlock)
                cell->element = makeElement(made, cellBlock, cellArea);
            add(cell.Ptr(), cell->element.Ptr());
        } else {
            PObj::CPtr<CRenderedBlockCell> cell = keep(made, new CRenderedBlockCell);
            if (cellBlock)
                cell->content = makeBlock(made, cellBlock, cellArea);
            add(cell.Ptr(), cell->content.Ptr());
        }
        node->children.push_back(node->cells.back().Ptr());
    }
    if (!exact()) {
        // Rows grow to hold their cells' content, from the top down.
        for (int y = 0; y < rows; y++) {
            int needed = node->lineY[static_cast<size_t>(y + 1)];
            for (const auto& cell : placed) {
                // A cell that spans rows counts only for the last row it covers, so the extra
                // height is added there.
                if (cell.Grid.bottom != y + 1)
                    continue;
                PObj::CRect content;
                // Measures the children and not the cell, whose own rectangle still has the height
                // of the unchanged grid.
                for (int k = 0; k < cell.Content->GetChildrenCount(); k++)
                    content = Unite(content, cell.Content->GetChild(k)->GetRect());
                needed = std::max(needed, content.bottom);
            }
            const int dy = needed - node->lineY[static_cast<size_t>(y + 1)];
            if (dy <= 0)
                continue;
            for (size_t k = static_cast<size_t>(y) + 1; k < node->lineY.size(); k++)
                node->lineY[k] += dy;
            for (const auto& cell : placed)
                if (cell.Grid.top > y)  // cells below move; those spanning the row only grow
                    shift(cell.Content, dy);
        }
        // The cells took their rectangles from the lines before the rows grew. They are set again
        // now that the lines are final.
        for (auto& cell : node->cells) {
            const PObj::CRect grid = cell->GetGridRect();
            const PObj::CRect r(node->lineX[static_cast<size_t>(grid.left)], node->lineY[static_cast<size_t>(grid.top)],
                                node->lineX[static_cast<size_t>(grid.right)], node->lineY[static_cast<size_t>(grid.bottom)]);
            if (auto* blockCell = dynamic_cast<CRenderedBlockCell*>(cell.Ptr()))
                blockCell->rect = r;
            else if (auto* textCell = dynamic_cast<CRenderedTextCell*>(cell.Ptr()))
                textCell->rect = r;
        }
    }
    // The table spans its outermost lines, which includes any growth of its rows.
    node->rect = PObj::CRect(node->lineX.front(), node->lineY.front(), node->lineX.back(), node->lineY.back());
    node->indexCells();
}

// Makes the node for a block of the layout with all that is below it. The area is the block's
// place in twips in exact layout, and in flowing layout a width with no height, from which the
// content grows.
PObj::CPtr<IRenderedBlock> CRenderer::makeBlock(CTree& made, IBlock* block, const PObj::CRect& given)
{
    PObj::CRect area = given;
    switch (block->GetType()) {
    case IBlock::BT_Text:
    case IBlock::BT_Barcode: {
        PObj::CPtr<CRenderedTextBlock> node = keep(made, new CRenderedTextBlock);
        node->block = block;
        fillTextBlock(made, node, area);
        return node.Ptr();
    }
    case IBlock::BT_Picture: {
        PObj::CPtr<CRenderedPictureBlock> node = keep(made, new CRenderedPictureBlock);
        node->block = block;
        // pictureArea needs a width to shrink to, so an area without one counts as 1 twip wide.
        node->rect = exact() ? area : pictureArea(block, area.left, area.top, std::max(1, area.Width()));
        node->imageRect = bounds(block);
        node->background = block->GetBackgroundColor();
        node->blockId = block->GetId();
        return node.Ptr();
    }
    case IBlock::BT_Table: {
        PObj::CPtr<CRenderedTableBlock> node = keep(made, new CRenderedTableBlock);
        node->block = block;
        if (auto* table = dynamic_cast<ITableBlock*>(block))
            fillTable(made, node.Ptr(), table, area, false);
        else
            node->rect = area;
        return node.Ptr();
    }
    }
    POBJ_INTERNAL_ERROR();  // a block type the input does not have
    return {};
}

// The counterpart of makeBlock for the page structure view, where nodes are page elements. It can
// answer null, for a text block without texts, and the callers test for that.
PObj::CPtr<IRenderedPageElement> CRenderer::makeElement(CTree& made, IBlock* block, const PObj::CRect& area)
{
    switch (block->GetType()) {
    case IBlock::BT_Text:
    case IBlock::BT_Barcode: {
        const std::vector<PObj::CPtr<IPageElement>> elements = elementsOf(block);
        if (elements.empty())
            return {};
        // Only the block's first element is shown in this view.
        PObj::CPtr<CRenderedText> text = makeText(made, textOf(elements.front()).Ptr(), area, elements.front(), block->GetId());
        return text.Ptr();
    }
    case IBlock::BT_Picture: {
        PObj::CPtr<CRenderedPictureElement> node = keep(made, new CRenderedPictureElement);
        node->rect = exact() ? area : pictureArea(block, area.left, area.top, std::max(1, area.Width()));
        node->imageRect = bounds(block);
        node->background = block->GetBackgroundColor();
        node->blockId = block->GetId();
        return node.Ptr();
    }
    case IBlock::BT_Table: {
        PObj::CPtr<CRenderedTableElement> node = keep(made, new CRenderedTableElement);
        node->blockId = block->GetId();
        if (auto* table = dynamic_cast<ITableBlock*>(block))
            fillTable(made, node.Ptr(), table, area, true);
        else
            node->rect = area;
        return node.Ptr();
    }
    }
    POBJ_INTERNAL_ERROR();
    return {};
}

// Moves a node and everything below it by dy in page twips without a new layout. Besides its
// rectangle a node can hold other page coordinates, and each of these has to be moved here as
// well: a table's row lines, a separator's end points, an incut's content.
void CRenderer::shift(IRenderedItem* node, int dy)
{
    if (!node || dy == 0)
        return;
    // A text moves its shared frame, and its paragraphs and lines follow. Going on to them would
    // move them twice.
    if (auto* text = dynamic_cast<CRenderedText*>(node)) {
        text->MoveBy(dy);
        return;
    }
    auto move = [dy](PObj::CRect& r) {
        r.top += dy;
        r.bottom += dy;
    };
    // The two table kinds are different instances of the template, so each is tried by itself.
    if (auto* table = dynamic_cast<CTableNode<IRenderedTableBlock>*>(node))
        for (auto& y : table->lineY)
            y += dy;
    if (auto* table = dynamic_cast<CTableNode<IRenderedTable>*>(node))
        for (auto& y : table->lineY)
            y += dy;
    if (auto* separator = dynamic_cast<CRenderedSeparator*>(node)) {
        separator->start.y += dy;
        separator->end.y += dy;
    }
    // Every node kind keeps its rectangle in CNode<>; reach it through the kinds that exist.
    PObj::CRect* rect = nullptr;
// Tries one interface after the other until a node rectangle is found. A new kind of node that
// flowing layout should move has to be added to this list.
#define PELM_NODE_RECT(Kind) \
    if (!rect)               \
        if (auto* n = dynamic_cast<CNode<Kind>*>(node)) rect = &n->rect;
    PELM_NODE_RECT(IRenderedTextOrBarcodeBlock)
    PELM_NODE_RECT(IRenderedPictureBlock)
    PELM_NODE_RECT(IRenderedTableBlock)
    PELM_NODE_RECT(IRenderedPicture)
    PELM_NODE_RECT(IRenderedPageBackgroundItem)
    PELM_NODE_RECT(IRenderedTable)
    PELM_NODE_RECT(IRenderedTableBlockCell)
    PELM_NODE_RECT(IRenderedTextTableCell)
    PELM_NODE_RECT(IRenderedCaption)
    PELM_NODE_RECT(IRenderedCaptionedPageElement)
    PELM_NODE_RECT(IRenderedPageStream)
    PELM_NODE_RECT(IRenderedFootnote)
    PELM_NODE_RECT(IRenderedIncut)
    PELM_NODE_RECT(IRenderedMainText)
    PELM_NODE_RECT(IRenderedPageSection)
    PELM_NODE_RECT(IRenderedPageStructureText)
    PELM_NODE_RECT(IRenderedRunningTitleText)
    PELM_NODE_RECT(IRenderedRunningTitle)
    PELM_NODE_RECT(IRenderedBlackSeparator)
#undef PELM_NODE_RECT
    if (rect)
        move(*rect);
    if (auto* incut = dynamic_cast<CRenderedIncut*>(node))
        move(incut->content);
    for (int i = 0; i < node->GetChildrenCount(); i++)
        shift(node->GetChild(i), dy);
}

// Puts the children below each other, one after the other, and sets the container's rectangle
// around them. The result is the bottom y, where the caller places the next child. It can be run
// again over a finished tree after a text has grown or shrunk.
int CRenderer::stack(IRenderedItem* node, int left, int top, int width)
{
    // Leaves keep their own shape and only move.
    const bool leaf = dynamic_cast<CRenderedText*>(node) || dynamic_cast<IRenderedTable*>(node) ||
                      dynamic_cast<IRenderedPicture*>(node) || dynamic_cast<IRenderedBlackSeparators*>(node);
    if (leaf) {
        // Moves the leaf so that its top lands on the given y. A leaf that is already there gets a
        // shift of 0, which returns at once.
        shift(node, top - node->GetRect().top);
        return node->GetRect().bottom;
    }
    // Gaps go only between the blocks of a layout and the elements of a stream. Other containers,
    // such as a block with its texts or a cell, set their children close together.
    const bool spaced = dynamic_cast<IRenderedLayout*>(node) || dynamic_cast<IRenderedPageStream*>(node);
    int y = top;
    for (int i = 0; i < node->GetChildrenCount(); i++) {
        if (spaced && i > 0)
            y += FlowGap;
        y = stack(node->GetChild(i), left, y, width);
    }
    // The container gets the whole width, whatever its children take, and a container without
    // children gets no height.
    PObj::CRect bounds(left, top, left + width, y);
// Sets the rectangle of the kinds that act as containers. Their old rectangle is not read, so the
// areas given to them before in flowing layout are only provisional.
#define PELM_SET_RECT(Kind) \
    if (auto* n = dynamic_cast<CNode<Kind>*>(node)) n->rect = bounds;
    PELM_SET_RECT(IRenderedTextOrBarcodeBlock)
    PELM_SET_RECT(IRenderedTableBlockCell)
    PELM_SET_RECT(IRenderedCaption)
    PELM_SET_RECT(IRenderedCaptionedPageElement)
    PELM_SET_RECT(IRenderedPageStream)
    PELM_SET_RECT(IRenderedFootnote)
    PELM_SET_RECT(IRenderedIncut)
    PELM_SET_RECT(IRenderedMainText)
    PELM_SET_RECT(IRenderedPageSection)
    PELM_SET_RECT(IRenderedPageStructureText)
    PELM_SET_RECT(IRenderedRunningTitleText)
    PELM_SET_RECT(IRenderedRunningTitle)
    PELM_SET_RECT(IRenderedLayout)
    PELM_SET_RECT(IRenderedExactPage)
    PELM_SET_RECT(IRenderedPageStructure)
#undef PELM_SET_RECT
    return y;
}

// Builds with the new input in place, because the make functions read input, storage and structure
// from the members. On failure these are put back, and what was made so far is invalidated, as
// callers may have received some of it.
template <typename F>
void CRenderer::replaceTree(ILayout* layout, ITextStorage* storageValue, IPageStructure* structureValue,
                            bool watchStructure, F build)
{
    // Everything is made before the previous tree goes, so a failure leaves that tree as it was.
    PObj::CPtr<ILayout> oldInput = input;
    PObj::CPtr<ITextStorage> oldStorage = storage;
    PObj::CPtr<IPageStructure> oldStructure = structure;
    CTree made;
    try {
        input = layout;
        storage = storageValue;
        structure = structureValue;
        build(made);
    } catch (...) {
        input = oldInput;
        storage = oldStorage;
        structure = oldStructure;
        // Detaches the texts that were made. They had advised their sources and would otherwise go
        // on pointing to this renderer.
        invalidate(made);
        throw;
    }
    // The old tree goes with the old input's advices; then the new input is advised.
    std::swap(input, oldInput);
    std::swap(storage, oldStorage);
    std::swap(structure, oldStructure);
    // unadviseAll withdraws from the members input and structure, so the old ones have to be back
    // in them at this point. With the new ones in place the old input would go on notifying this
    // renderer.
    DropTree();
    input = oldInput;
    storage = oldStorage;
    structure = oldStructure;
    tree = made;
    // Advising comes last: DropTree has just emptied the list of advised blocks and the events,
    // and a change reported from here on belongs to the new tree.
    adviseInput(watchStructure);
}

// Listens to the layout, to its blocks and, if asked, to the page structure. Sources that offer no
// notifications are passed over, and the two flags keep unadviseAll from withdrawing from them.
void CRenderer::adviseInput(bool watchStructure)
{
    if (auto* source = dynamic_cast<INotifySource<ILayoutNotification>*>(input.Ptr())) {
        source->Advise(this, 1000);
        layoutAdvised = true;
    }
    // The exact page does not watch the structure, which it reads only to mark running titles
    // while it is built.
    auto* source = watchStructure ? dynamic_cast<INotifySource<IPageStructureNotification>*>(structure.Ptr()) : nullptr;
    if (source) {
        source->Advise(this, 1000);
        structureAdvised = true;
    }
    for (int i = 0; i < input->Count(); i++)
        advise(input->Item(i));
}

// Clears the flag of this item and of all its descendants and detaches texts among them. The nodes
// stay in tree.Nodes; detached texts are removed from the list at the end of applyEvents.
void CRenderer::invalidateSubtree(IRenderedItem* item)
{
    for (auto& node : tree.Nodes)
        if (node.first.Ptr() == item)
            *node.second = false;
    if (auto* text = dynamic_cast<CRenderedText*>(item))
        text->Detach();
    for (int c = 0; c < item->GetChildrenCount(); c++)
        invalidateSubtree(item->GetChild(c));
}

// Listens to a block and, for a table, to the blocks in its cells at any depth.
void CRenderer::advise(IBlock* block)
{
    // A null block, such as that of an empty cell, ends the walk. The search for a block already
    // in the list keeps it from being advised a second time.
    if (!block || std::any_of(advised.begin(), advised.end(), [block](const PObj::CPtr<IBlock>& b) { return b.Ptr() == block; }))
        return;
    if (auto* source = dynamic_cast<INotifySource<IBlockNotification>*>(block)) {
        source->Advise(this, 1000);
        advised.push_back(block);
    }
    if (auto* table = dynamic_cast<ITableBlock*>(block))
        for (int c = 0; c < table->GetCellsCount(); c++)
            advise(table->GetCellBlock(c));
}

void CRenderer::unadviseAll()
{
    // The cast cannot fail, since only blocks for which it succeeded were entered in the list.
    for (auto& block : advised)
        dynamic_cast<INotifySource<IBlockNotification>*>(block.Ptr())->Unadvise(this);
    advised.clear();
    if (layoutAdvised && input)
        dynamic_cast<INotifySource<ILayoutNotification>*>(input.Ptr())->Unadvise(this);
    if (structureAdvised && structure)
        dynamic_cast<INotifySource<IPageStructureNotification>*>(structure.Ptr())->Unadvise(this);
    // Cleared even when the input was null, so a second call does nothing.
    layoutAdvised = structureAdvised = false;
}

// Makes a node for each block in the input's order, so that child i belongs to block i.
void CRenderer::buildLayout(CTree& made, CRenderedLayout* node)
{
    node->children.clear();
    const int width = settings->PageWidth();
    for (int i = 0; i < input->Count(); i++) {
        IBlock* block = input->Item(i);
        // A flowing block starts at the page's top with the full width; stack moves it to its
        // place afterwards.
        const PObj::CRect area = exact() ? toTwips(bounds(block)) : PObj::CRect(0, 0, width, 0);
        if (PObj::CPtr<IRenderedBlock> rendered = makeBlock(made, block, area))
            node->children.push_back(rendered.Ptr());
    }
}

// Black separators: thin picture blocks of the layout (rules between columns and the like).
void CRenderer::buildSeparators(CTree& made, CRenderedSeparators* node)
{
    // Called again for a tree that is already shown when the settings change, so the old
    // separators are made invalid before they are dropped.
    for (auto& child : node->children)
        invalidateSubtree(child);
    node->children.clear();
    node->rect = PObj::CRect();
    if (!(settings->flags & IRendererSettings::RF_Separators) || !input)
        return;
    for (int i = 0; i < input->Count(); i++) {
        IBlock* block = input->Item(i);
        const PObj::CRect r = toTwips(bounds(block));
        if (block->GetType() != IBlock::BT_Picture || r.IsRectEmpty())
            continue;
        // A separator is at least ten times as long as it is thick, and at most 144 twips (a tenth
        // of an inch) thick. 30 by 400 passes, since 300 <= 400, while 50 by 400 does not.
        const int thin = std::min(r.Width(), r.Height()), length = std::max(r.Width(), r.Height());
        if (thin * 10 > length || thin > 144)
            continue;
        PObj::CPtr<CRenderedSeparator> separator = keep(made, new CRenderedSeparator);
        separator->rect = r;
        separator->width = thin;
        // The line runs through the middle of the rectangle along its longer side.
        if (r.Width() >= r.Height()) {
            separator->start = PObj::CPoint(r.left, (r.top + r.bottom) / 2);
            separator->end = PObj::CPoint(r.right, (r.top + r.bottom) / 2);
        } else {
            separator->start = PObj::CPoint((r.left + r.right) / 2, r.top);
            separator->end = PObj::CPoint((r.left + r.right) / 2, r.bottom);
        }
        node->children.push_back(separator.Ptr());
        node->rect = Unite(node->rect, r);
    }
}

// Renders the layout block by block. The page structure is optional here and only tells which
// blocks are running titles.
PObj::CPtr<IRenderedExactPage> CRenderer::RenderExactPage(ILayout* layout, ITextStorage* storageValue, IPageStructure* structureValue)
{
    if (!layout || !storageValue) {
        POBJ_INTERNAL_ERROR();
        return {};
    }
    PObj::CPtr<CRenderedExactPage> page;
    replaceTree(layout, storageValue, structureValue, false, [&](CTree& made) {
        page = keep(made, new CRenderedExactPage);
        page->layout = keep(made, new CRenderedLayout);
        page->layout->layout = layout;
        page->separators = keep(made, new CRenderedSeparators);
        buildLayout(made, page->layout);
        buildSeparators(made, page->separators);
        page->children = {page->layout.Ptr(), page->separators.Ptr()};
    });
    // Set after replaceTree, because DropTree inside it clears exactPage.
    exactPage = page;
    // Exact layout leaves the blocks where they are, and the page is the image's area enlarged by
    // whatever reaches out of it. Without an image size the blocks alone decide.
    if (exact()) {
        page->layout->rect = PObj::CRect();
        for (const auto& child : page->layout->children)
            page->layout->rect = Unite(page->layout->rect, child->GetRect());
        page->rect = settings->imageSize.cx > 0 ? toTwips(PObj::CRect(0, 0, settings->imageSize.cx, settings->imageSize.cy))
                                                : PObj::CRect();
        page->rect = Unite(page->rect, page->layout->rect);
    } else {
        stack(page->layout, 0, 0, settings->PageWidth());
        page->rect = page->layout->rect;
    }
    // The right and bottom edges are taken and not the width and height, so the size counts from
    // the page's origin.
    settings->laidOutSize = PObj::CSize(page->rect.right, page->rect.bottom);
    invalid = false;
    // From now on a difference between this number and the settings' generation means that the
    // tree is out of date.
    laidOut = settings->Generation();
    return page.Ptr();
}

// Renders a text by itself, without a page around it. The positions choose whole paragraphs; the
// character offsets inside them are not looked at.
PObj::CPtr<IRenderedText> CRenderer::RenderText(IText* text, const CTextPos* first, const CTextPos* end, ILayout*,
                                                ITextStorage*)
{
    // Either both ends of the range are given or neither.
    if (!text || (first == nullptr) != (end == nullptr)) {
        POBJ_INTERNAL_ERROR();
        return {};
    }
    CTree made;
    PObj::CPtr<CRenderedText> rendered;
    if (first) {
        // The paragraphs from the first position's to the end position's.
        const int from = first->Paragraph, to = end->Paragraph;
        if (from < 0 || to < from || to >= text->GetParagraphsCount()) {
            POBJ_INTERNAL_ERROR();
            return {};
        }
        // The end paragraph is included, hence the + 1: from 2 to 4 shows three paragraphs.
        rendered = new CRenderedText(this, text, from, to - from + 1);
        rendered->LayoutAll();
        made.Texts.push_back(rendered);
    } else {
        // The empty area makes the text take the rendering page's width and as much height as it
        // needs.
        rendered = makeText(made, text, PObj::CRect(), nullptr, PObj::CUnicodeString());
    }
    // The new text is complete before the old tree goes, so an exception while it is made leaves
    // the old one in place.
    DropTree();
    tree = made;
    settings->laidOutSize = PObj::CSize(rendered->GetRect().right, rendered->GetRect().bottom);
    invalid = false;
    laidOut = settings->Generation();
    return rendered.Ptr();
}

// Withdraws from the input first, then invalidates the nodes. Queued events are dropped as well,
// since they refer to a tree that no longer exists.
void CRenderer::DropTree()
{
    unadviseAll();
    invalidate(tree);
    exactPage = nullptr;
    pageStructure = nullptr;
    events.clear();
}

// Tells whether RenderWaiting would have layout work to do. It changes nothing itself.
bool CRenderer::IsUpToDate() const
{
    // With nothing rendered there is nothing to be out of date.
    if (tree.Texts.empty() && !exactPage && !pageStructure)
        return true;
    if (invalid || laidOut != settings->Generation() || !events.empty())
        return false;
    // Saves walking the texts. The flag can also be set for an area that only has to be reported,
    // so when it is set the texts are asked one by one.
    if (!textsWaiting)
        return true;
    for (const auto& text : tree.Texts)
        if (text->HasWaiting())
            return false;
    return true;
}

// Brings the tree up to date and answers the area to repaint in page twips. The steps are to queue
// a full renewal if the settings changed, apply the queued events, lay out texts with changes, and
// in flowing layout stack everything again.
PObj::CRect CRenderer::RenderWaiting()
{
    // Worked out before anything else, since laidOut and invalid are overwritten at the end.
    const bool all = invalid || laidOut != settings->Generation();
    PObj::CRect changed;
    if (all && exactPage) {
        // Everything anew under the same roots: all blocks leave, all come again.
        events.clear();
        CEvent gone{CEvent::Deleted, {}, {}}, come{CEvent::Added, {}, {}};
        // Highest index first, because applyEvents erases the children one at a time: for three
        // blocks the order 2, 1, 0 keeps each remaining index right, while 0, 1, 2 would miss.
        for (int i = static_cast<int>(exactPage->layout->children.size()) - 1; i >= 0; i--)
            gone.Indices.push_back(i);
        for (int i = 0; i < input->Count(); i++) {
            come.Indices.push_back(i);
            come.Blocks.push_back(input->Item(i));
        }
        // Earlier events are replaced and not added to. The indices of the new pair describe the
        // whole layout as it is now, so applying an old change as well would count it twice.
        events = {gone, come};
        // Separators have no events of their own, so they are made again here.
        buildSeparators(tree, exactPage->separators);
    } else if (all && pageStructure) {
        // One event is enough, since applyEvents makes the whole structure anew for any event.
        events = {CEvent{CEvent::PageStructure, {}, {}}};
    }
    const bool applied = !events.empty();
    if (applied)
        changed = Unite(changed, applyEvents());
    // Only after a change may a text have something waiting.
    const bool walk = all || applied || textsWaiting;
    // The size is read on each round. Texts of nodes made by applyEvents are in the list by now,
    // and those of removed blocks have left it.
    for (size_t i = 0; walk && i < tree.Texts.size(); i++) {
        CRenderedText* text = tree.Texts[i].Ptr();
        if (all) {
            // The place before and the place after the layout are both repainted, so a text that
            // shrinks leaves nothing behind.
            changed = Unite(changed, text->GetRect());
            text->LayoutAll();
            changed = Unite(changed, text->GetRect());
        } else {
            changed = Unite(changed, text->LayoutWaiting());
        }
    }
    // After a full layout the flag stays set. LayoutAll does not hand over areas left from earlier
    // edits, and the next call walks the texts once more to collect them.
    if (walk && !all)
        textsWaiting = false;
    if (!exact() && !changed.IsRectEmpty()) {
        // Flowing: what follows a text that grew or shrank moves.
        IRenderedItem* root = exactPage ? static_cast<IRenderedItem*>(exactPage->layout.Ptr())
                                        : static_cast<IRenderedItem*>(pageStructure.Ptr());
        // Null when a single text was rendered; there is nothing to stack around it.
        if (root) {
            const PObj::CRect before = root->GetRect();
            stack(root, 0, 0, settings->PageWidth());
            if (exactPage)
                exactPage->rect = exactPage->layout->rect;
            // If the whole changed its size, everything may have moved, so both extents are
            // repainted.
            if (root->GetRect() != before)
                changed = Unite(changed, Unite(before, root->GetRect()));
            settings->laidOutSize = PObj::CSize(root->GetRect().right, root->GetRect().bottom);
        }
    }
    invalid = false;
    laidOut = settings->Generation();
    return changed;
}

// Carries the queued input changes over to the tree and tells the sinks of the nodes. Roots, and
// tables whose structure changes, keep their identity; nodes that are removed or replaced answer
// invalid afterwards.
PObj::CRect CRenderer::applyEvents()
{
    std::vector<CEvent> pending;
    // The queue is emptied first, so a change that a sink causes during this call is kept for the
    // next one and does not disturb the loop.
    pending.swap(events);
    PObj::CRect changed;
    if (pageStructure) {
        // The structure is made anew under the same root.
        Tell<IRenderedPageStructureNotification>(pageStructure.Ptr(), [&](IRenderedPageStructureNotification* sink) {
            sink->NotifyBeforeRenderedPageStructureChanged(pageStructure);
        });
        changed = pageStructure->rect;
        CTree made;
        // Not entered in made by keep: it only carries the new parts over to the root that is
        // already shown.
        PObj::CPtr<CRenderedPageStructure> fresh = new CRenderedPageStructure;
        buildPageStructure(made, fresh);
        // Keep the old nodes' identity where nothing else remains: the root.
        std::vector<std::pair<PObj::CPtr<IRenderedItem>, bool*>> old = tree.Nodes;
        // Everything old becomes invalid except the root, which goes on being used.
        for (auto& node : old)
            if (node.first.Ptr() != static_cast<IRenderedItem*>(pageStructure.Ptr()))
                *node.second = false;
        for (auto& text : tree.Texts)
            text->Detach();
        tree = made;
        // The root was not part of made, so it is entered again. Otherwise dropping the tree later
        // would leave the root answering valid.
        tree.Nodes.emplace_back(PObj::CPtr<IRenderedItem>(pageStructure.Ptr()), &pageStructure->valid);
        pageStructure->header = fresh->header;
        pageStructure->footer = fresh->footer;
        pageStructure->pageText = fresh->pageText;
        pageStructure->backgrounds = fresh->backgrounds;
        pageStructure->incuts = fresh->incuts;
        pageStructure->children = fresh->children;
        pageStructure->rect = fresh->rect;
        // The set of blocks may have changed along with the structure, so the advices are
        // withdrawn and given anew.
        unadviseAll();
        adviseInput(true);
        Tell<IRenderedPageStructureNotification>(pageStructure.Ptr(), [&](IRenderedPageStructureNotification* sink) {
            sink->NotifyAfterRenderedPageStructureChanged(pageStructure);
        });
        return Unite(changed, pageStructure->rect);
    }
    if (!exactPage)
        return changed;
    CRenderedLayout* layout = exactPage->layout;
    const int width = settings->PageWidth();
    // Finds the shown block by the engine's block object. Blocks inside table cells are not
    // children of the layout and give -1.
    auto blockIndex = [&](IBlock* block) {
        for (size_t i = 0; i < layout->children.size(); i++)
            if (auto* rendered = dynamic_cast<IRenderedBlock*>(layout->children[i].Ptr()))
                if (rendered->GetBlock() == block)
                    return static_cast<int>(i);
        return -1;
    };
    auto areaOf = [&](IBlock* block) { return exact() ? toTwips(bounds(block)) : PObj::CRect(0, 0, width, 0); };
    for (const CEvent& event : pending) {
        switch (event.Kind) {
        case CEvent::Added: {
            PObj::CArray<int> indices;
            for (size_t k = 0; k < event.Indices.size(); k++) {
                PObj::CPtr<IRenderedBlock> rendered = makeBlock(tree, event.Blocks[k], areaOf(event.Blocks[k]));
                // An index past the end appends, so inserting stays within the vector. The place
                // really used is what the sinks are told.
                const int at = std::min(event.Indices[k], static_cast<int>(layout->children.size()));
                layout->children.insert(layout->children.begin() + at, rendered.Ptr());
                indices.Add(at);
                // Listens to the new block from now on; one that is already advised is passed
                // over.
                advise(event.Blocks[k]);
                changed = Unite(changed, rendered->GetRect());
            }
            Tell<IRenderedLayoutNotification>(layout, [&](IRenderedLayoutNotification* sink) { sink->NotifyLayoutBlocksAdded(layout, indices); });
            break;
        }
        case CEvent::Deleted: {
            PObj::CArray<int> indices;
            PObj::CArray<PObj::CPtr<IRenderedBlock>> removed;
            for (size_t k = 0; k < event.Indices.size(); k++) {
                // Each index counts after the earlier ones in the same event have been erased.
                const int at = event.Indices[k];
                if (at < 0 || at >= static_cast<int>(layout->children.size())) {
                    POBJ_INTERNAL_ERROR();
                    continue;
                }
                PObj::CPtr<IRenderedBlock> rendered(dynamic_cast<IRenderedBlock*>(layout->children[static_cast<size_t>(at)].Ptr()));
                // The rectangle is read before the block goes, as its place has to be repainted.
                changed = Unite(changed, rendered->GetRect());
                layout->children.erase(layout->children.begin() + at);
                indices.Add(at);
                // Keeps the node alive for the notification below, although it has already left
                // the tree and answers invalid.
                removed.Add(rendered);
                auto* source = dynamic_cast<INotifySource<IBlockNotification>*>(rendered->GetBlock());
                if (source) {
                    source->Unadvise(this);
                    advised.erase(std::remove_if(advised.begin(), advised.end(), [&](const PObj::CPtr<IBlock>& b) { return b.Ptr() == rendered->GetBlock(); }), advised.end());
                }
                invalidateSubtree(rendered.Ptr());
            }
            Tell<IRenderedLayoutNotification>(layout, [&](IRenderedLayoutNotification* sink) { sink->NotifyLayoutBlocksDeleted(layout, indices, removed); });
            break;
        }
        case CEvent::Moved: {
            // A move event has to name a place for each child. With a different number the order
            // would be left with holes.
            if (event.Indices.size() != layout->children.size()) {
                POBJ_INTERNAL_ERROR();
                break;
            }
            std::vector<PObj::CPtr<IRenderedItem>> reordered(layout->children.size());
            PObj::CArray<int> indices;
            for (size_t k = 0; k < event.Indices.size(); k++) {
                // Entry k tells where child k goes: the indices 2, 0, 1 turn A, B, C into B, C, A.
                // at() checks the target and throws when it is out of range, before the children
                // are replaced.
                reordered.at(static_cast<size_t>(event.Indices[k])) = layout->children[k];
                indices.Add(event.Indices[k]);
            }
            layout->children = reordered;
            Tell<IRenderedLayoutNotification>(layout, [&](IRenderedLayoutNotification* sink) { sink->NotifyLayoutBlocksRenumbered(layout, indices); });
            break;
        }
        case CEvent::Region:
        case CEvent::Attributes: {
            const int at = blockIndex(event.Blocks.front());
            if (at < 0)
                break;  // a cell's block: its table follows with a structure change
            IRenderedItem* item = layout->children[static_cast<size_t>(at)].Ptr();
            // The old rectangle is added before the change and the new one after it, so both are
            // repainted.
            changed = Unite(changed, item->GetRect());
            IBlock* block = event.Blocks.front();
            if (auto* text = dynamic_cast<CRenderedTextBlock*>(item)) {
                for (auto& each : text->texts) {
                    each->Place(text->texts.size() == 1 ? areaOf(block) : PObj::CRect(areaOf(block).left, 0, areaOf(block).right, 0));
                    each->LayoutAll();
                }
                text->rect = areaOf(block);
            } else if (auto* picture = dynamic_cast<CRenderedPictureBlock*>(item)) {
                picture->rect = exact() ? areaOf(block) : pictureArea(block, 0, 0, width);
                picture->imageRect = bounds(block);
            } else if (auto* table = dynamic_cast<CRenderedTableBlock*>(item)) {
                if (auto* input = dynamic_cast<ITableBlock*>(block))
                    fillTable(tree, table, input, areaOf(block), false);
            }
            changed = Unite(changed, item->GetRect());
            auto* rendered = dynamic_cast<IRenderedBlock*>(item);
            if (auto* source = dynamic_cast<CNotifySourceImpl<IRenderedBlockNotification>*>(item))
                source->ForEachSink([&](IRenderedBlockNotification* sink) {
                    if (event.Kind == CEvent::Region)
                        sink->NotifyBlockRegionChanged(rendered);
                    else
                        sink->NotifyAfterBlockAttributesChange(rendered);
                });
            break;
        }
        case CEvent::Structure: {
            const int at = blockIndex(event.Blocks.front());
            if (at < 0)
                break;
            auto* table = dynamic_cast<CRenderedTableBlock*>(layout->children[static_cast<size_t>(at)].Ptr());
            auto* input = dynamic_cast<ITableBlock*>(event.Blocks.front().Ptr());
            if (!table || !input)
                break;
            // Sinks hear of the change while the old cells are still there and valid, and a second
            // time when the new ones are complete.
            Tell<IRenderedTableNotification>(table, [&](IRenderedTableNotification* sink) { sink->NotifyBeforeTableStructureChange(table); });
            changed = Unite(changed, table->rect);
            // The old cells answer invalid; the table keeps its identity.
            for (auto& cell : table->cells)
                invalidateSubtree(cell.Ptr());
            fillTable(tree, table, input, areaOf(table->block), false);
            // New cells can bring blocks that nobody listens to yet.
            for (int c = 0; c < input->GetCellsCount(); c++)
                if (std::find_if(advised.begin(), advised.end(), [&](const PObj::CPtr<IBlock>& b) { return b.Ptr() == input->GetCellBlock(c); }) == advised.end())
                    advise(input->GetCellBlock(c));
            changed = Unite(changed, table->rect);
            Tell<IRenderedTableNotification>(table, [&](IRenderedTableNotification* sink) { sink->NotifyAfterTableStructureChange(table); });
            break;
        }
        case CEvent::PageStructure:
            break;
        }
    }
    // Texts of removed blocks leave the renderer's list.
    tree.Texts.erase(std::remove_if(tree.Texts.begin(), tree.Texts.end(), [](const PObj::CPtr<CRenderedText>& t) { return !t->IsValid(); }),
                     tree.Texts.end());
    // Blocks that came, went or grew move those after them, so the whole flow is stacked again and
    // both the old and the new extent are repainted. In exact layout blocks keep their places, and
    // only the bounding rectangle is made again.
    if (!exact()) {
        const PObj::CRect before = layout->rect;
        stack(layout, 0, 0, width);
        exactPage->rect = layout->rect;
        changed = Unite(changed, Unite(before, layout->rect));
    } else {
        layout->rect = PObj::CRect();
        for (const auto& child : layout->children)
            layout->rect = Unite(layout->rect, child->GetRect());
    }
    return changed;
}

// Renders the page by its structure: running titles, sections with columns, footnotes and incuts.
// Unlike RenderExactPage it listens to the structure, and any queued event later remakes the whole
// tree below the root.
PObj::CPtr<IRenderedPageStructure> CRenderer::RenderPageStructure(IPageStructure* structureValue, ILayout* layout,
                                                                  ITextStorage* storageValue)
{
    if (!layout || !storageValue) {
        POBJ_INTERNAL_ERROR();
        return {};
    }
    PObj::CPtr<CRenderedPageStructure> page;
    replaceTree(layout, storageValue, structureValue, true, [&](CTree& made) {
        page = keep(made, new CRenderedPageStructure);
        buildPageStructure(made, page);
    });
    pageStructure = page;
    invalid = false;
    laidOut = settings->Generation();
    return page.Ptr();
}

namespace {
// The role of a text block; blocks of other types count as role 0.
int RoleOf(IBlock* block)
{
    auto* text = dynamic_cast<ITextBlock*>(block);
    return block->GetType() == IBlock::BT_Text && text ? text->GetTextRole() : 0;
}

// The shared area in square pixels, and 0 for rectangles that only touch. 100 by 50 and an equal
// one moved by 60 to the right share 40 * 50 = 2000.
int Overlap(const PObj::CRect& a, const PObj::CRect& b)
{
    const int w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

// Fits containers around their children (exact layout keeps every leaf at its place).
PObj::CRect Fit(IRenderedItem* node);
}  // namespace

// Hands out each block of the layout to one part of the page. The order matters: captions, running
// titles and background pictures, incuts, and then footnotes and columns for whatever is left.
// used marks the blocks already taken, so that none appears twice in the columns.
void CRenderer::buildPageStructure(CTree& made, CRenderedPageStructure* node)
{
    const int width = settings->PageWidth();
    const int resolution = settings->imageResolution > 0 ? settings->imageResolution : 300;
    std::vector<IBlock*> blocks;
    for (int i = 0; i < input->Count(); i++)
        blocks.push_back(input->Item(i));
    std::vector<bool> used(blocks.size(), false);
    // Blocks are matched by the text form of their id. -1 means that the layout has no such block,
    // and an item can then still be shown with its own rectangle.
    auto find = [&](const DocumentProcessing::CBlockId& id) -> int {
        const PObj::CUnicodeString text = id.ToString();
        for (size_t i = 0; i < blocks.size(); i++)
            if (blocks[i]->GetId() == text)
                return static_cast<int>(i);
        return -1;
    };
    // In exact layout the place on the page image; in flowing layout the full width without
    // height, which stack fills in later.
    auto areaOf = [&](const PObj::CRect& pixels) { return exact() ? toTwips(pixels) : PObj::CRect(0, 0, width, 0); };

    std::vector<CPageStructureItem> items;
    if (structure)
        for (int i = 0; i < structure->GetItemsCount(); i++)
            items.push_back(structure->GetItem(i));

    // Captions: role 3 text blocks that touch a picture or a table.
    std::vector<std::vector<int>> captionsOf(blocks.size());
    for (size_t c = 0; c < blocks.size(); c++) {
        if (RoleOf(blocks[c]) != 3)
            continue;
        const PObj::CRect caption = bounds(blocks[c]);
        for (size_t m = 0; m < blocks.size(); m++) {
            const int type = blocks[m]->GetType();
            if (m == c || (type != IBlock::BT_Picture && type != IBlock::BT_Table))
                continue;
            PObj::CRect main = bounds(blocks[m]);
            // The picture or table is enlarged by a twentieth of an inch on each side, 15 pixels
            // at 300 dpi, so a caption close to it but not touching still counts.
            main.InflateRect(resolution / 20, resolution / 20);
            if (Overlap(main, caption) > 0) {
                // The caption goes to the first picture or table it meets and is marked as used,
                // so it does not turn up in a column as well.
                captionsOf[m].push_back(static_cast<int>(c));
                used[c] = true;
                break;
            }
        }
    }
    // Makes the element of a block together with its captions. Without captions the element itself
    // is the answer; with them it is wrapped in a captioned element.
    auto elementOf = [&](int index) -> PObj::CPtr<IRenderedPageElement> {
        IBlock* block = blocks[static_cast<size_t>(index)];
        used[static_cast<size_t>(index)] = true;
        // Null for a block that shows nothing. Its captions are then not shown either, since they
        // have no element to stand by.
        PObj::CPtr<IRenderedPageElement> main = makeElement(made, block, areaOf(bounds(block)));
        if (!main || captionsOf[static_cast<size_t>(index)].empty())
            return main;
        PObj::CPtr<CRenderedCaptioned> captioned = keep(made, new CRenderedCaptioned);
        captioned->main = main;
        const PObj::CRect mainPixels = bounds(block);
        // Captions above the main element have to come first among the children, because flowing
        // layout stacks them in this order.
        std::vector<PObj::CPtr<IRenderedItem>> before, after;
        for (int c : captionsOf[static_cast<size_t>(index)]) {
            IBlock* captionBlock = blocks[static_cast<size_t>(c)];
            PObj::CPtr<IRenderedPageElement> element = makeElement(made, captionBlock, areaOf(bounds(captionBlock)));
            if (!element)
                continue;
            PObj::CPtr<CRenderedCaption> caption = keep(made, new CRenderedCaption);
            caption->element = element;
            caption->children.push_back(element.Ptr());
            caption->rect = element->GetRect();
            // The placement follows the caption's centre on the page image: inside the main
            // rectangle, above its top, or below in all other cases, which includes captions at
            // its side.
            const PObj::CPoint center = bounds(captionBlock).CenterPoint();
            if (mainPixels.PtInRect(center))
                caption->placement = IRenderedCaption::CP_Inside;
            else if (center.y < mainPixels.top)
                caption->placement = IRenderedCaption::CP_Above;
            else
                caption->placement = IRenderedCaption::CP_Below;
            captioned->captions.push_back(caption);
            (caption->placement == IRenderedCaption::CP_Above ? before : after).push_back(caption.Ptr());
        }
        captioned->children = before;
        captioned->children.push_back(main.Ptr());
        captioned->children.insert(captioned->children.end(), after.begin(), after.end());
        captioned->rect = main->GetRect();
        return captioned.Ptr();
    };

    // Running titles, background pictures and incuts take their blocks first.
    auto title = [&](const CPageStructureItem& item, bool header) {
        PObj::CPtr<CRenderedTitle> rendered = keep(made, new CRenderedTitle);
        rendered->header = header;
        rendered->rect = areaOf(item.Rect);
        const int index = find(item.Block);
        if (index >= 0) {
            used[static_cast<size_t>(index)] = true;
            IBlock* block = blocks[static_cast<size_t>(index)];
            // Several texts of one title follow each other in flowing layout. In exact layout they
            // take the block's own place.
            int top = rendered->rect.top;
            for (const auto& element : elementsOf(block)) {
                PObj::CPtr<CRenderedTitleText> text = keep(made, new CRenderedTitleText);
                const PObj::CRect area = exact() ? toTwips(bounds(block)) : PObj::CRect(0, top, width, top);
                text->text = makeText(made, textOf(element).Ptr(), area, element, block->GetId());
                // Set here directly, because a title's texts are made without fillTextBlock, which
                // marks them in the layout view.
                text->text->runningTitle = true;
                text->children.push_back(text->text.Ptr());
                text->rect = text->text->GetRect();
                top = text->rect.bottom;
                rendered->children.push_back(text.Ptr());
            }
        }
        return rendered;
    };
    // Only the first header and the first footer are taken. A further one is passed over and its
    // block stays free for the columns.
    for (const auto& item : items) {
        if (item.Kind == IPageStructure::PSI_HeaderTitle && !node->header)
            node->header = title(item, true);
        else if (item.Kind == IPageStructure::PSI_FooterTitle && !node->footer)
            node->footer = title(item, false);
        else if (item.Kind == IPageStructure::PSI_BackgroundPicture) {
            const int index = find(item.Block);
            PObj::CPtr<CRenderedBackgroundItem> background = keep(made, new CRenderedBackgroundItem);
            background->rect = index >= 0 ? pictureArea(blocks[static_cast<size_t>(index)], 0, 0, width) : areaOf(item.Rect);
            // In exact layout the item's own rectangle has the last word, even where a block was
            // found.
            if (exact())
                background->rect = toTwips(item.Rect);
            background->imageRect = item.Rect;
            background->blockId = item.Block.ToString();
            if (index >= 0) {
                used[static_cast<size_t>(index)] = true;
                background->background = blocks[static_cast<size_t>(index)]->GetBackgroundColor();
            }
            node->backgrounds.push_back(background);
        }
    }
    // A second pass, so the blocks of titles and background pictures are taken before the incuts
    // ask for theirs.
    for (const auto& item : items) {
        if (item.Kind != IPageStructure::PSI_Incut)
            continue;
        PObj::CPtr<CRenderedIncut> incut = keep(made, new CRenderedIncut);
        incut->rect = areaOf(item.Rect);
        const int index = find(item.Block);
        // A block already used elsewhere is not shown again, and the incut then stays without
        // content.
        if (index >= 0 && !used[static_cast<size_t>(index)]) {
            incut->background = blocks[static_cast<size_t>(index)]->GetBackgroundColor();
            if (PObj::CPtr<IRenderedPageElement> element = elementOf(index))
                incut->children.push_back(element.Ptr());
        }
        for (const auto& child : incut->children)
            incut->content = Unite(incut->content, child->GetRect());
        node->incuts.push_back(incut);
    }

    // Sections with their columns; every other block goes to the column it overlaps most.
    PObj::CPtr<CRenderedPageText> pageText = keep(made, new CRenderedPageText);
    struct CColumn {
        PObj::CRect Pixels;
        PObj::CPtr<CRenderedStream> Stream;
    };
    std::vector<CColumn> columns;
    // The items are a flat list in which a section is followed by its columns. Column items are
    // read together with their section and skipped when the loop comes to them by themselves.
    for (size_t i = 0; i < items.size(); i++) {
        if (items[i].Kind != IPageStructure::PSI_Section)
            continue;
        PObj::CPtr<CRenderedSection> section = keep(made, new CRenderedSection);
        section->rect = areaOf(items[i].Rect);
        section->mainText = keep(made, new CRenderedMainText);
        section->mainText->rect = section->rect;
        // Reads at most the number of columns the section names, and stops early at the end of the
        // list or at an item of another kind.
        for (int c = 0; c < items[i].Columns && i + 1 + static_cast<size_t>(c) < items.size(); c++) {
            const CPageStructureItem& column = items[i + 1 + static_cast<size_t>(c)];
            if (column.Kind != IPageStructure::PSI_Column)
                break;
            PObj::CPtr<CRenderedStream> stream = keep(made, new CRenderedStream);
            stream->rect = areaOf(column.Rect);
            section->mainText->children.push_back(stream.Ptr());
            columns.push_back({column.Rect, stream});
        }
        section->children.push_back(section->mainText.Ptr());
        pageText->sections.push_back(section);
    }
    // Also reached when there are sections but none with a column, since the blocks below need at
    // least one column to go to.
    if (columns.empty()) {  // no structure: one section of one column over the page
        PObj::CPtr<CRenderedSection> section = keep(made, new CRenderedSection);
        section->mainText = keep(made, new CRenderedMainText);
        PObj::CPtr<CRenderedStream> stream = keep(made, new CRenderedStream);
        PObj::CRect page;
        for (IBlock* block : blocks)
            page = Unite(page, bounds(block));
        section->rect = section->mainText->rect = stream->rect = areaOf(page);
        section->mainText->children.push_back(stream.Ptr());
        section->children.push_back(section->mainText.Ptr());
        pageText->sections.push_back(section);
        columns.push_back({page, stream});
    }
    for (size_t i = 0; i < blocks.size(); i++) {
        if (used[i])
            continue;
        // Footnotes do not go into a column. They are listed after the sections and come below
        // them in the flow.
        if (RoleOf(blocks[i]) == 4) {  // a footnote
            PObj::CPtr<CRenderedFootnote> footnote = keep(made, new CRenderedFootnote);
            if (PObj::CPtr<IRenderedPageElement> element = elementOf(static_cast<int>(i)))
                footnote->children.push_back(element.Ptr());
            footnote->rect = footnote->children.empty() ? areaOf(bounds(blocks[i])) : footnote->children.front()->GetRect();
            pageText->footnotes.push_back(footnote);
            continue;
        }
        const PObj::CRect pixels = bounds(blocks[i]);
        size_t best = 0;
        // Starting below zero makes the first column win even without any overlap, so a block
        // outside all columns is still shown. On equal overlap the earlier column is kept.
        int bestOverlap = -1;
        for (size_t c = 0; c < columns.size(); c++) {
            const int overlap = Overlap(columns[c].Pixels, pixels);
            if (overlap > bestOverlap) {
                bestOverlap = overlap;
                best = c;
            }
        }
        if (PObj::CPtr<IRenderedPageElement> element = elementOf(static_cast<int>(i)))
            columns[best].Stream->children.push_back(element.Ptr());
    }
    // Sections come first and footnotes after them, which fixes their order in the flow and makes
    // a section's child index equal to its index among the sections.
    for (const auto& section : pageText->sections)
        pageText->children.push_back(section.Ptr());
    for (const auto& footnote : pageText->footnotes)
        pageText->children.push_back(footnote.Ptr());
    node->pageText = pageText;

    // The order of the children is the order from top to bottom in flowing layout: header,
    // backgrounds, page text, incuts, footer.
    node->children.clear();
    if (node->header)
        node->children.push_back(node->header.Ptr());
    for (const auto& background : node->backgrounds)
        node->children.push_back(background.Ptr());
    node->children.push_back(pageText.Ptr());
    for (const auto& incut : node->incuts)
        node->children.push_back(incut.Ptr());
    if (node->footer)
        node->children.push_back(node->footer.Ptr());

    if (exact()) {
        node->rect = settings->imageSize.cx > 0 ? toTwips(PObj::CRect(0, 0, settings->imageSize.cx, settings->imageSize.cy))
                                                : PObj::CRect();
        // The page image's area is enlarged by any node that reaches out of it.
        node->rect = Unite(node->rect, Fit(node));
    } else {
        // stack sets the rectangles of all containers, the root's included, from their children.
        stack(node, 0, 0, width);
    }
    settings->laidOutSize = PObj::CSize(node->rect.right, node->rect.bottom);
}

namespace {
// Answers the union of the node's rectangle with those of all nodes below it. No node is changed.
PObj::CRect Fit(IRenderedItem* node)
{
    PObj::CRect all = node->GetRect();
    for (int i = 0; i < node->GetChildrenCount(); i++)
        all = Unite(all, Fit(node->GetChild(i)));
    return all;
}

// The child indices from the node down to the text of the element; empty when it is not there.
bool FindText(IRenderedItem* node, const DocumentProcessing::CPageElementId& element, std::vector<IRenderedItem*>& path)
{
    // The path holds the nodes themselves, from the root to the one being tried, and a caller
    // finds the indices with ChildIndex. When the search succeeds the path is left standing with
    // the text at its end.
    path.push_back(node);
    // An empty id matches no text, so texts without an element id are not found by it.
    if (auto* text = dynamic_cast<CRenderedText*>(node))
        if (!element.IsEmpty() && text->elementId.ToString() == element.ToString())
            return true;
    for (int i = 0; i < node->GetChildrenCount(); i++)
        if (FindText(node->GetChild(i), element, path))
            return true;
    path.pop_back();
    return false;
}

// Compares by identity, since two children can look alike. -1 if the item is not a child of this
// parent.
int ChildIndex(IRenderedItem* parent, IRenderedItem* child)
{
    for (int i = 0; i < parent->GetChildrenCount(); i++)
        if (parent->GetChild(i).Ptr() == child)
            return i;
    return -1;
}
}  // namespace

// Turns an element and a place in it into a position within the rendered structure. The path to
// the element's text is searched first, and each parent on it then fills the field for its kind.
bool CRenderedPageStructure::ConvertPosition(const DocumentProcessing::CPageElementId& element, const CTextPos& place,
                                             CRenderedPageStructutePosition& position) const
{
    position = CRenderedPageStructutePosition();
    std::vector<IRenderedItem*> path;
    // Only the type needs the cast: the search does not change the nodes.
    if (!FindText(const_cast<CRenderedPageStructure*>(this), element, path))
        return false;
    // path[k - 1] is the parent and path[k] its child on the way down. For a text in the second
    // column of the first section this sets Section to 0 and MainTextColumn to 1.
    for (size_t k = 1; k < path.size(); k++) {
        IRenderedItem* parent = path[k - 1];
        const int index = ChildIndex(parent, path[k]);
        if (dynamic_cast<IRenderedRunningTitle*>(parent))
            (static_cast<CRenderedTitle*>(dynamic_cast<IRenderedRunningTitle*>(parent))->header ? position.HeaderTitleText
                                                                                                : position.FooterTitleText) = index;
        else if (dynamic_cast<IRenderedPageStructureText*>(parent))
            position.Section = index;
        else if (dynamic_cast<IRenderedMainText*>(parent))
            position.MainTextColumn = index;
        else if (dynamic_cast<IRenderedPageSection*>(parent))
            position.SectionStream = -1;
        else if (dynamic_cast<IRenderedIncut*>(parent))
            return false;  // incuts have no place in a position
        else if (dynamic_cast<IRenderedPageStream*>(parent))
            position.StreamElement = index;
        else if (auto* captioned = dynamic_cast<IRenderedCaptionedPageElement*>(parent)) {
            // -1 stands for the main element itself; a caption on the path gives its index among
            // the captions, which differs from its child index.
            position.Caption = -1;
            for (int c = 0; c < captioned->GetCaptionsCount(); c++)
                if (captioned->GetCaption(c).Ptr() == dynamic_cast<IRenderedCaption*>(path[k]))
                    position.Caption = c;
        } else if (dynamic_cast<IRenderedTable*>(parent))
            position.Cell = index;
    }
    auto* text = dynamic_cast<CRenderedText*>(path.back());
    // The paragraph is checked against the shown text. The character position is passed on as it
    // is.
    if (place.Paragraph < 0 || place.Paragraph >= text->GetParagraphsCount())
        return false;
    position.Paragraph = place.Paragraph;
    position.Character = place.Position;
    return true;
}

// --- rendered text members ----------------------------------------------------------------------

CRenderedText::CRenderedText(CRenderer* rendererValue, IText* sourceValue, int first, int count)
    : renderer(rendererValue), source(sourceValue), whole(count < 0)
{
    // Listens to the engine text from the start, so the paragraph list filled below stays in step
    // with it. Detach withdraws this.
    PObj::CheckCast<INotifySource<ITextNotification>>(source->GetAsAbstract())->Advise(this, 1000);
    // The end of a part is limited to the text's paragraphs, so a count that is too large shows
    // only what exists.
    const int end = whole ? source->GetParagraphsCount() : std::min(source->GetParagraphsCount(), first + count);
    for (int i = whole ? 0 : first; i < end; i++)
        paragraphs.push_back(new CRenderedParagraph(this, source->GetParagraph(i)));
}

// A whole text has equal indices in both. A part looks for the paragraph object itself, as its
// index in the engine changes when paragraphs are inserted before it.
int CRenderedText::shownIndex(int engineIndex) const
{
    if (whole)
        return engineIndex;
    IAbstractTextParagraph* paragraph = source->GetParagraph(engineIndex);
    for (size_t i = 0; i < paragraphs.size(); i++)
        if (paragraphs[i]->source.Ptr() == paragraph)
            return static_cast<int>(i);
    return -1;
}

int CRenderedText::EngineIndex(int shown) const
{
    // at() throws for an index that is not shown.
    return whole ? shown : source->GetParagraphIndex(paragraphs.at(static_cast<size_t>(shown))->source);
}

CRenderedText::~CRenderedText()
{
    // A text that was dropped by the renderer is already detached; this covers the ones that were
    // not.
    Detach();
}

// Cuts the text off from renderer and source. It can be called more than once, and from the second
// call on it does nothing. Paragraphs and lines stay readable.
void CRenderedText::Detach()
{
    if (!renderer)
        return;
    PObj::CheckCast<INotifySource<ITextNotification>>(source->GetAsAbstract())->Unadvise(this);
    renderer = nullptr;
    // Paragraphs may outlive the text when a caller holds them, so their plain pointer to it is
    // cleared.
    for (auto& paragraph : paragraphs)
        paragraph->owner = nullptr;
}

// Reads the renderer without a test, so the callers have to make sure that the text is still
// attached. Fit stays false here; LayoutAll and layoutChanges set it themselves.
CLayoutInput CRenderedText::input() const
{
    CLayoutInput value;
    value.Context = renderer->Context();
    value.Settings = renderer->Settings();
    value.Width = frame->Along;
    return value;
}

void CRenderedText::frameBefore(CLayoutInput& in)
{
    const int orientation = source->GetOrientation();
    frame->Direction = orientation >= 0 && orientation <= 3 ? CDirectionTools::TextOrientationToDirection(orientation)
                                                           : RTD_LeftToRight;  // an unknown one lays out as plain text
    const bool vertical = frame->Direction == RTD_TopToBottom || frame->Direction == RTD_BottomToTop;
    frame->Left = placed.left;
    frame->Top = placed.top;
    // An area without width means the page's width. Otherwise the line length is the side the
    // lines run along: an area 1000 wide and 3000 high gives 1000 for horizontal text and 3000 for
    // vertical text.
    if (placed.Width() <= 0)
        frame->Along = renderer->Settings()->PageWidth();
    else
        frame->Along = std::max(1, vertical && placed.Height() > 0 ? placed.Height() : placed.Width());
    in.Width = frame->Along;
}

// The side of the placed area that the lines do not run along: its height for horizontal text, its
// width for vertical text. 0 means that nothing limits the text.
int CRenderedText::blockDepth() const
{
    const bool vertical = frame->Direction == RTD_TopToBottom || frame->Direction == RTD_BottomToTop;
    return placed.IsRectEmpty() ? 0 : (vertical ? placed.Width() : placed.Height());
}

void CRenderedText::frameAfter(int bottom)
{
    // Runs after the layout, because the text's depth is known only then. For the directions whose
    // v starts at the far edge this also settles where the first line lands on the page.
    frame->Across = std::max(bottom, blockDepth());
}

// Lays out from scratch with the area and settings of now. In exact layout a second pass can
// follow, which sets paragraphs slightly smaller to bring all lines into the block; fit remembers
// whether that pass was kept.
void CRenderedText::LayoutAll()
{
    if (!renderer) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // The whole text is laid out below, so the queued changes are covered by it. The text's sinks
    // are not told of them.
    waiting.clear();
    CLayoutInput in = input();
    frameBefore(in);
    // Lays the paragraphs out one below the other; fitting, it gives up (answering -1) at a line that
    // starts below the block, which no fitting of the rest brings back.
    auto layOut = [&] {
        int top = 0;
        for (auto& paragraph : paragraphs) {
            paragraph->Layout(in, frame, top);
            top = paragraph->v1;
            // Only the last line is tested. The lines run downwards in v, so if it starts inside
            // the block the earlier ones do too.
            if (in.Fit && !paragraph->lines.empty() && paragraph->lines.back()->v0 >= blockDepth())
                return -1;
        }
        return top;
    };
    int bottom = layOut();
    // Keeping the page's blocks, a line that starts below its block is clipped away: a text with
    // such lines is set again with its paragraphs fitted to their lines, and kept so when that brings
    // every line into the block. Fitting saves a paragraph about a line (one more for each FitSlack
    // lines it has): a text with more lines below its block keeps its size untried.
    size_t lines = 0, below = 0;
    for (auto& paragraph : paragraphs)
        for (auto& line : paragraph->lines) {
            lines++;
            below += line->v0 >= blockDepth() ? 1 : 0;
        }
    fit = false;
    // The second pass runs only in exact layout, with a block to keep to and few enough lines
    // below it. For 3 paragraphs of 80 lines together, at most 3 + 80 / 40 = 5 lines may lie
    // below.
    if ((renderer->Settings()->flags & IRendererSettings::RF_Exact) != 0 && blockDepth() > 0 && below > 0 &&
        below <= paragraphs.size() + lines / FitSlack) {
        struct CSet {
            std::vector<PObj::CPtr<CRenderedLine>> Lines;
            int V0, V1;
        };
        std::vector<CSet> plain;
        // Layout replaces a paragraph's list of lines and does not alter the old line objects, so
        // keeping the pointers is enough to bring the first result back.
        for (auto& paragraph : paragraphs)
            plain.push_back(CSet{paragraph->lines, paragraph->v0, paragraph->v1});
        in.Fit = true;
        const int fitted = layOut();
        if (fitted >= 0) {
            fit = true;
            bottom = fitted;
        } else {
            // Fitting did not bring every line into the block, so all paragraphs go back to their
            // own size. This includes those that the second pass never reached.
            for (size_t i = 0; i < paragraphs.size(); i++) {
                paragraphs[i]->lines = plain[i].Lines;
                paragraphs[i]->v0 = plain[i].V0;
                paragraphs[i]->v1 = plain[i].V1;
            }
        }
    }
    frameAfter(bottom);
}

// Positions count the paragraph ends. With lengths 6 and 4, ends included, position 5 is the end
// of paragraph 0 and position 6 the start of paragraph 1. The length of the whole text lies in no
// paragraph and is an error.
void CRenderedText::locate(int position, int& paragraph, int& offset) const
{
    int start = 0;
    for (size_t i = 0; i < paragraphs.size(); i++) {
        int length = paragraphs[i]->GetLength();
        if (position < start + length) {
            paragraph = static_cast<int>(i);
            offset = position - start;
            return;
        }
        start += length;
    }
    POBJ_INTERNAL_ERROR();
    paragraph = 0;
    offset = 0;
}

const IUndoable* CRenderedText::undoOwner() const
{
    // Only the engine's own text class knows its undo owner. For other texts null is passed to the
    // undo scope.
    auto* text = dynamic_cast<EngineImpl::CAbstractText*>(source->GetAsAbstract());
    return text ? text->undoOwner : nullptr;
}

// Inserts characters one by one. A line feed splits the paragraph, and a tab goes through
// InsertTab. The paragraph list is read anew for each character, because a split adds to it
// through the insert notification while the loop is running.
void CRenderedText::InsertChars(int position, const PObj::CUnicodeString& text, const ICharParams* params)
{
    if (!renderer || source->IsReadOnly()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    {
        EngineImpl::CUndoGroupScope group(undoOwner());
        int paragraph = 0, offset = 0;
        locate(position, paragraph, offset);
        PObj::CPtr<ICharParams> own = PObj::CreateObject<ICharParams>(L"Text::CharParams");
        // Without given parameters the new text takes those of the character before it. At a
        // paragraph's start there is none, and the fresh parameters are used as they are.
        if (params)
            own->CopyFrom(params, ICharParams::CP_All, IFontFormatting::F_All);
        else if (offset > 0)
            paragraphs[static_cast<size_t>(paragraph)]->source->GetParams(offset - 1, own);
        for (int i = 0; i < text.Length(); i++) {
            const wchar_t c = text.Ptr()[i];
            IAbstractTextParagraph* target = paragraphs[static_cast<size_t>(paragraph)]->source;
            if (c == L'\n') {
                // A new paragraph takes the rest of this one.
                IAbstractTextParagraph* next = source->GetAsAbstract()->InsertParagraph(EngineIndex(paragraph) + 1);
                next->GetParagraphParams() ? next->GetParagraphParams()->CopyFrom(target->GetParagraphParams(), 0xFFFFFFFF)
                                           : void();
                // The rest of the paragraph is copied character by character with its own
                // parameters, and only then cut from the old one.
                PObj::CPtr<ICharParams> moved = PObj::CreateObject<ICharParams>(L"Text::CharParams");
                const int length = target->GetLength();
                for (int k = offset; k < length; k++) {
                    target->GetParams(k, moved);
                    next->InsertChar(k - offset, target->GetChar(k), moved);
                }
                if (length > offset)
                    target->DeleteRange(offset, length - offset);
                // The loop goes on at the start of the new paragraph, which the notification has
                // put right after this one in the list.
                paragraph++;
                offset = 0;
            } else if (c == L'\t') {
                target->InsertTab(offset++, 0);
            } else {
                target->InsertChar(offset++, c, own);
            }
        }
    }
    // Outside the braces, so the undo step is already closed.
    layoutNow();
}

// Joins the paragraphs with line feeds and hands them to InsertChars, which splits them again.
// Paragraph parameters of the inserted text are not taken over.
void CRenderedText::InsertAbstractText(int position, const IAbstractText* text)
{
    if (!text) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    std::wstring chars;
    PObj::CPtr<ICharParams> params;
    for (int i = 0; i < text->GetParagraphsCount(); i++) {
        if (i > 0)
            chars += L'\n';
        IAbstractTextParagraph* paragraph = text->GetParagraph(i);
        PObj::CUnicodeString part = paragraph->GetText();
        chars.append(part.Ptr(), static_cast<size_t>(part.Length()));
        // The characters take the parameters of the text's first character.
        if (!params && part.Length() > 0) {
            params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
            paragraph->GetParams(0, params);
        }
    }
    InsertChars(position, PObj::CUnicodeString(chars.c_str(), static_cast<int>(chars.size())), params.Ptr());
}

// Deletes from start up to end, which is excluded. A range over several paragraphs joins the first
// with the last: deleting 1 to 5 in abc and def leaves a and ef, which become aef.
void CRenderedText::DeleteRange(int start, int end)
{
    if (!renderer || source->IsReadOnly() || start < 0 || end < start || end > GetLength()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (start == end)
        return;
    {
        EngineImpl::CUndoGroupScope group(undoOwner());
        int firstParagraph = 0, firstOffset = 0, lastParagraph = 0, lastOffset = 0;
        locate(start, firstParagraph, firstOffset);
        // The length of the text lies in no paragraph for locate, so this case is worked out by
        // hand.
        if (end == GetLength()) {
            lastParagraph = static_cast<int>(paragraphs.size()) - 1;
            lastOffset = paragraphs.back()->GetLength() - 1;  // the last paragraph's end stays
        } else {
            locate(end, lastParagraph, lastOffset);
        }
        IAbstractTextParagraph* first = paragraphs[static_cast<size_t>(firstParagraph)]->source;
        if (firstParagraph == lastParagraph) {
            if (lastOffset > firstOffset)
                first->DeleteRange(firstOffset, lastOffset - firstOffset);
        } else {
            // The first paragraph keeps its head and takes the last one's tail.
            IAbstractTextParagraph* last = paragraphs[static_cast<size_t>(lastParagraph)]->source;
            PObj::CPtr<ICharParams> moved = PObj::CreateObject<ICharParams>(L"Text::CharParams");
            if (first->GetLength() > firstOffset)
                first->DeleteRange(firstOffset, first->GetLength() - firstOffset);
            // The tail is copied with its parameters before the paragraph that holds it is
            // deleted.
            for (int k = lastOffset; k < last->GetLength(); k++) {
                last->GetParams(k, moved);
                first->InsertChar(first->GetLength(), last->GetChar(k), moved);
            }
            // From the last to the first, so the indices of those still to be deleted do not
            // shift. The first paragraph stays.
            for (int p = lastParagraph; p > firstParagraph; p--)
                source->GetAsAbstract()->DeleteParagraph(EngineIndex(p));
        }
    }
    layoutNow();
}

// Applies the parameters to the part of the range that falls on characters of each paragraph.
// Paragraph ends have no parameters and are skipped.
void CRenderedText::ApplyParams(int start, int end, const ICharParams* params, uint32_t mask, uint32_t fontMask)
{
    if (!renderer || !params || start < 0 || end < start || end > GetLength()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    {
        EngineImpl::CUndoGroupScope group(undoOwner());
        int position = 0;
        for (size_t p = 0; p < paragraphs.size(); p++) {
            const int length = paragraphs[p]->GetLength() - 1;
            // Cuts the range to this paragraph in its own offsets. With paragraphs of 5 and 4
            // characters the range 3 to 8 becomes 3 to 5 in the first and 0 to 2 in the second,
            // which starts at 6.
            const int from = std::max(start, position) - position;
            const int to = std::min(end, position + length) - position;
            if (to > from)
                paragraphs[p]->source->ApplyParams(from, to - from, params, mask, fontMask, 1);
            position += length + 1;
        }
    }
    layoutNow();
}

int CRenderedText::GetNextChange(int position, uint32_t mask, int fontMask, int) const
{
    const int length = GetLength();
    if (position < 0 || position >= length)
        return length;
    int paragraph = 0, offset = 0;
    locate(position, paragraph, offset);
    // The paragraph answers in its own offsets, so its start, position - offset, is added. From
    // the paragraph's end the answer is the start of the next one.
    return position - offset +
           paragraphs[static_cast<size_t>(paragraph)]->GetNextChange(offset, mask, static_cast<uint32_t>(fontMask));
}

// The list is extended at once and the layout queued. Later notifications and edits can thus use
// the new indices before anything is laid out.
void CRenderedText::NotifyAfterParagraphsInsert(IAbstractText*, int index, int count)
{
    int at = index;
    if (!whole) {
        // Inside a part: after one of its paragraphs (a paragraph split in it), else not shown.
        at = -1;
        for (size_t i = 0; i < paragraphs.size(); i++)
            if (source->GetParagraphIndex(paragraphs[i]->source) == index - 1)
                at = static_cast<int>(i) + 1;
        if (at < 0)
            return;
    }
    // The new paragraphs have no lines yet, which is how layoutChanges knows that they need a
    // layout.
    for (int i = 0; i < count; i++)
        paragraphs.insert(paragraphs.begin() + at + i, new CRenderedParagraph(this, source->GetParagraph(index + i)));
    wait({CChange::Insert, at, count, 0, 0});
}

void CRenderedText::NotifyAfterParagraphsDelete(IAbstractText*, int index, int count)
{
    int at = index, shown = count;
    if (!whole) {
        // The shown paragraphs that left the text.
        at = -1;
        shown = 0;
        // A paragraph that the engine no longer finds has left the text. A deletion takes
        // neighbouring paragraphs, so the ones found here stand together and are described by the
        // first index and their number.
        for (size_t i = 0; i < paragraphs.size(); i++)
            if (source->GetParagraphIndex(paragraphs[i]->source) < 0) {
                if (at < 0)
                    at = static_cast<int>(i);
                shown++;
            }
        if (shown == 0)
            return;
    }
    // Whoever still holds such a paragraph finds it read-only and out of the text from now on.
    for (int i = 0; i < shown; i++)
        paragraphs[static_cast<size_t>(at + i)]->owner = nullptr;
    paragraphs.erase(paragraphs.begin() + at, paragraphs.begin() + at + shown);
    wait({CChange::Delete, at, shown, 0, 0});
}

// Characters from start to oldEnd gave way to those from start to newEnd. Changes of paragraphs
// that are not shown are ignored.
void CRenderedText::NotifyAfterParagraphRangeReplace(IAbstractText*, int engineParagraph, int start, int oldEnd, int newEnd)
{
    const int paragraph = shownIndex(engineParagraph);
    if (paragraph < 0)
        return;
    // Consecutive changes of one paragraph that continue each other form one replacement.
    if (!waiting.empty()) {
        CChange& last = waiting.back();
        if (last.Kind == CChange::Replace && last.Paragraph == paragraph) {
            // Typing goes on where the insertion ended: 5, 5, 6 followed by start 6, old end 6,
            // new end 7 becomes 5, 5, 7. B is left alone because nothing older was removed.
            if (start == last.C && oldEnd == start) {  // typing on at the end of the insertion
                last.C = newEnd;
                return;
            }
            // Deleting goes on at the same start: 5, 6, 5 followed by the same change becomes 5,
            // 7, 5, meaning two old characters gone and none put in.
            if (start == last.A && last.C == last.A && newEnd == start) {  // deleting on at the start
                last.B += oldEnd - start;
                return;
            }
        }
    }
    wait({CChange::Replace, paragraph, start, oldEnd, newEnd});
}

// The characters stay the same and only their parameters or links change. The paragraph is laid
// out again all the same, since sizes and faces can change.
void CRenderedText::NotifyAfterParagraphRangeChange(IAbstractText*, int engineParagraph, int start, int end)
{
    const int paragraph = shownIndex(engineParagraph);
    if (paragraph < 0)
        return;
    wait({CChange::Change, paragraph, start, end, 0});
}

// Tells the text's sinks of one change, before or after the layout. Text changes have already been
// made in the engine by the time of the call before it, so that call speaks of the layout only.
void CRenderedText::send(const CChange& change, bool before)
{
    IRenderedText* self = this;
    ForEachSink([&](IRenderedTextNotification* sink) {
        switch (change.Kind) {
        case CChange::Insert:
            before ? sink->NotifyBeforeRenderedParagraphInsert(self, change.Paragraph, change.A)
                   : sink->NotifyAfterRenderedParagraphInsert(self, change.Paragraph, change.A);
            break;
        case CChange::Delete:
            before ? sink->NotifyBeforeRenderedParagraphDelete(self, change.Paragraph, change.A)
                   : sink->NotifyAfterRenderedParagraphDelete(self, change.Paragraph, change.A);
            break;
        case CChange::Replace:
            before ? sink->NotifyBeforeRenderedParagraphRangeReplace(self, change.Paragraph, change.A, change.B, change.C)
                   : sink->NotifyAfterRenderedParagraphRangeReplace(self, change.Paragraph, change.A, change.B, change.C);
            break;
        case CChange::Change:
            before ? sink->NotifyBeforeRenderedParagraphRangeChange(self, change.Paragraph, change.A, change.B)
                   : sink->NotifyAfterRenderedParagraphRangeChange(self, change.Paragraph, change.A, change.B);
            break;
        }
    });
}

PObj::CRect CRenderedText::LayoutWaiting()
{
    // Taken out before the layout, so an area is handed over only once.
    const PObj::CRect earlier = unreported;
    unreported = PObj::CRect();
    return Unite(earlier, layoutWaiting());
}

void CRenderedText::layoutNow()
{
    // An edit's area adds to what is still unreported. Several edits between two calls of the
    // renderer are thus reported together.
    unreported = Unite(unreported, layoutWaiting());
    if (renderer && !unreported.IsRectEmpty())
        renderer->NoteTextWaiting();
}

void CRenderedText::wait(const CChange& change)
{
    // Notifications reach this method even when the change was made elsewhere in the engine. The
    // layout then waits for RenderWaiting.
    waiting.push_back(change);
    if (renderer)
        renderer->NoteTextWaiting();
}

PObj::CRect CRenderedText::layoutWaiting()
{
    if (!renderer || waiting.empty())
        return {};
    std::vector<CChange> changes;
    // The queue is emptied before the work starts, so changes that sinks cause meanwhile form a
    // new queue.
    changes.swap(waiting);
    try {
        return layoutChanges(changes);
    } catch (...) {
        // The tree stays as it is and the changes wait for the next call.
        waiting.insert(waiting.begin(), changes.begin(), changes.end());
        renderer->NoteTextWaiting();
        throw;
    }
}

// Lays out only the paragraphs that changed and moves the others to their new place. The answer is
// the area to repaint, gathered from the old and new rectangles. Sinks are told before and after,
// in the order the changes came.
PObj::CRect CRenderedText::layoutChanges(const std::vector<CChange>& changes)
{
    // Which paragraphs are new or changed: those are laid out again, the others only move.
    std::vector<bool> dirty(paragraphs.size(), false);
    std::vector<const CRenderedParagraph*> known;
    for (const auto& paragraph : paragraphs)
        if (!paragraph->lines.empty())
            known.push_back(paragraph.Ptr());
    for (size_t i = 0; i < paragraphs.size(); i++)
        if (paragraphs[i]->lines.empty())
            dirty[i] = true;
    for (const CChange& change : changes)
        if ((change.Kind == CChange::Replace || change.Kind == CChange::Change) && change.Paragraph < static_cast<int>(dirty.size()))
            dirty[static_cast<size_t>(change.Paragraph)] = true;

    for (const CChange& change : changes)
        send(change, true);
    PObj::CRect changed;
    // Joins rectangles in the page's terms. Unlike Unite it starts over only when both sides are
    // zero, so a rectangle without height still counts for its place.
    auto add = [&changed](const PObj::CRect& r) {
        if (changed.left == changed.right && changed.top == changed.bottom)
            changed = r;
        else
            changed = PObj::CRect(std::min(changed.left, r.left), std::min(changed.top, r.top),
                                  std::max(changed.right, r.right), std::max(changed.bottom, r.bottom));
    };
    const PObj::CRect before = GetRect();
    // A copy, not a pointer: frameBefore and frameAfter change the shared frame, and the old
    // rectangles have to be worked out from the frame as it was.
    const CTextFrame oldFrame = *frame;
    const int oldBottom = oldFrame.Across;
    CLayoutInput in = input();
    frameBefore(in);
    // Keeps to what the last full layout decided, so a paragraph being edited does not jump
    // between fitted and plain size.
    in.Fit = fit;
    int top = 0;
    for (size_t i = 0; i < paragraphs.size(); i++) {
        CRenderedParagraph* paragraph = paragraphs[i].Ptr();
        // A paragraph without lines has not been shown yet and has no old place to repaint.
        const PObj::CRect old = paragraph->lines.empty() ? PObj::CRect() : oldFrame.MapRect(0, paragraph->v0, oldFrame.Along, paragraph->v1);
        if (dirty[i]) {
            paragraph->ForEachSink([&](IRenderedParagraphNotification* sink) { sink->NotifyBeforeRenderedParagraphTextChanged(paragraph); });
            paragraph->Layout(in, frame, top);
            paragraph->ForEachSink([&](IRenderedParagraphNotification* sink) { sink->NotifyAfterRenderedParagraphTextChanged(paragraph); });
            if (!old.IsRectEmpty())
                add(old);
            add(paragraph->GetRect());
        } else if (paragraph->v0 != top) {
            // Only the place changed, so the lines are moved and not made again. Paragraphs with
            // the same top are left untouched and are not repainted.
            add(old);
            paragraph->Move(top - paragraph->v0);
            add(paragraph->GetRect());
        }
        // The next paragraph starts where this one ends now. An edit that keeps the height
        // therefore leaves all later ones in place.
        top = paragraph->v1;
    }
    frameAfter(top);
    // In a turned frame the origin of v can hang on Across, so a change of the extent can shift
    // every line on the page. The whole old and new rectangles are repainted then.
    if (frame->Across != oldFrame.Across && frame->Direction != RTD_LeftToRight) {
        // Texts that grow from their far edge move as a whole.
        add(before);
        add(GetRect());
    } else if (top < oldBottom) {
        add(oldFrame.MapRect(0, top, oldFrame.Along, oldBottom));  // what the text left
    }
    for (const CChange& change : changes)
        send(change, false);
    return changed;
}

// --- rendered paragraph edits: through the text that holds the paragraph ----------------------

int CRenderedParagraph::index() const
{
    // Looked up on each call, because inserting and deleting paragraphs changes the index.
    const int value = owner ? owner->ParagraphIndex(this) : -1;
    if (value < 0)
        POBJ_INTERNAL_ERROR();  // a paragraph the renderer no longer shows
    return value;
}

// Turns the offset into a position of the whole text and leaves the rest to the text, since the
// insertion may split this paragraph.
void CRenderedParagraph::InsertChars(int position, const PObj::CUnicodeString& text, const ICharParams* params)
{
    const int p = index();
    if (p >= 0)
        owner->InsertChars(owner->GetParagraphStart(p) + position, text, params);
}

void CRenderedParagraph::InsertAbstractText(int position, const IAbstractText* text)
{
    const int p = index();
    if (p >= 0)
        owner->InsertAbstractText(owner->GetParagraphStart(p) + position, text);
}

// The range may include the paragraph's end: deleting that joins the next paragraph to this one.
void CRenderedParagraph::DeleteChars(int position, int count)
{
    const int p = index();
    if (p >= 0) {
        const int start = owner->GetParagraphStart(p) + position;
        owner->DeleteRange(start, start + count);
    }
}

void CRenderedParagraph::ApplyParams(int start, int length, const ICharParams* params, uint32_t mask, uint32_t fontMask,
                                     bool last)
{
    const int p = index();
    if (p < 0 || !params || start < 0 || length < 0 || start + length > GetLength()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // Edit groups the change for undo, refuses it on a read-only text and lays out afterwards.
    owner->Edit([&] {
        // The length may include the paragraph's end, which has no parameters in the engine, so
        // the range is cut to the characters.
        const int end = std::min(start + length, source->GetLength());
        if (end > start)
            source->ApplyParams(start, end - start, params, mask, fontMask, last ? 1 : 0);
    });
}

void CRenderedParagraph::SetParagraphParams(const IParagraphParams* params, uint32_t mask)
{
    if (index() < 0 || !params || !source->GetParagraphParams()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // Paragraph parameters are changed in the engine's own object.
    owner->Edit([&] { source->GetParagraphParams()->CopyFrom(params, mask); });
}

void CRenderedParagraph::SetHyperlink(int start, int length, IHyperlink* link)
{
    // A link covers characters only, so the limit is the engine's length without the paragraph's
    // end.
    if (index() < 0 || start < 0 || length < 0 || start + length > source->GetLength()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    owner->Edit([&] { source->SetHyperlink(start, length, link); });
}

bool CRenderedParagraph::GetRecognizedSource(int position, PObj::CPtr<IRecognizedText>& text, int& index) const
{
    text = nullptr;
    index = -1;
    const int p = owner ? owner->ParagraphIndex(this) : -1;
    // The paragraph's end and characters without recognized parameters have no place in the
    // recognized text.
    if (p < 0 || position < 0 || position >= source->GetLength() || !source->GetRecognizedParams(position))
        return false;
    auto* recognized = dynamic_cast<IRecognizedText*>(owner->GetSource());
    if (!recognized)
        return false;
    // Positions run over the text with one per paragraph break.
    int start = 0;
    // Counted over the engine's paragraphs and not the shown ones, so the index is right for a
    // text that shows only a part.
    const int engineIndex = owner->EngineIndex(p);
    for (int i = 0; i < engineIndex; i++)
        start += owner->GetSource()->GetParagraph(i)->LengthWithParagraphBreak();
    text = recognized;
    index = start + position;
    return true;
}

bool CRenderedParagraph::GetDocumentPosition(int position, DocumentProcessing::CPageElementId& element,
                                             CTextPos& place) const
{
    const int p = owner ? owner->ParagraphIndex(this) : -1;
    // A text without an element id is not part of a document, and no position in one can be given.
    if (p < 0 || position < 0 || position >= GetLength() || owner->elementId.IsEmpty())
        return false;
    element = owner->elementId;
    // The engine's paragraph index is used, because a position in the document must not depend on
    // which part is shown.
    place.Paragraph = owner->EngineIndex(p);
    place.Position = position;
    return true;
}

// --- text support -------------------------------------------------------------------------------

class CTextSupport : public ITextSupport {
public:
    void DeleteTextRanges(const PObj::CArray<CTextDeleteRange>& ranges,
                          const PObj::CArray<PObj::CPtr<IRenderedPicture>>& pictures) override
    {
        // One undo step over every text and block touched: the page's stack groups them.
        const IUndoable* owner = nullptr;
        // The first range whose text has an undo owner decides, and its scope covers all the
        // deletions below, pictures included. Scopes opened inside DeleteRange for single texts
        // nest in it.
        for (int i = 0; i < ranges.Size() && !owner; i++)
            if (auto* rendered = dynamic_cast<CRenderedText*>(ranges[i].Text.Ptr()))
                owner = rendered->UndoOwner();
        EngineImpl::CUndoGroupScope group(owner);
        std::vector<std::tuple<CRenderedText*, int, int>> pieces;
        for (int i = 0; i < ranges.Size(); i++) {
            auto* rendered = dynamic_cast<CRenderedText*>(ranges[i].Text.Ptr());
            if (!rendered) {
                POBJ_INTERNAL_ERROR();
                continue;
            }
            const int start = rendered->GetParagraphStart(ranges[i].Start.Paragraph) + ranges[i].Start.Position;
            const int end = rendered->GetParagraphStart(ranges[i].End.Paragraph) + ranges[i].End.Position;
            // Start and end may come in either order, as they do when a selection was drawn
            // backwards.
            pieces.emplace_back(rendered, std::min(start, end), std::max(start, end));
        }
        // Within a text from the last range to the first, so the earlier positions stay.
        std::sort(pieces.begin(), pieces.end(), [](const auto& a, const auto& b) {
            // Ordered by text first, so the ranges of one text stand together, and by falling
            // start within it. The order of the texts among themselves has no meaning.
            return std::get<0>(a) != std::get<0>(b) ? std::get<0>(a) < std::get<0>(b) : std::get<1>(a) > std::get<1>(b);
        });
        for (const auto& piece : pieces)
            std::get<0>(piece)->DeleteRange(std::get<1>(piece), std::get<2>(piece));
        // Pictures go with their blocks, last index first.
        std::vector<std::pair<ILayout*, int>> blocks;
        for (int i = 0; i < pictures.Size(); i++) {
            auto* block = dynamic_cast<IRenderedPictureBlock*>(pictures[i].Ptr());
            // A picture can be deleted only as a block of a layout. One that is not, or whose
            // block has no layout, ends with index -1 and is reported.
            ILayout* layout = block && block->GetBlock() ? block->GetBlock()->GetLayout() : nullptr;
            int index = -1;
            for (int k = 0; layout && k < layout->Count(); k++)
                if (layout->Item(k) == block->GetBlock())
                    index = k;
            if (index < 0) {
                POBJ_INTERNAL_ERROR();  // a picture that is no block of a layout
                continue;
            }
            blocks.emplace_back(layout, index);
        }
        // Falling indices leave those of the remaining blocks right. Blocks of different layouts
        // may mix, which does no harm, since the order still falls within each.
        std::sort(blocks.begin(), blocks.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        for (const auto& block : blocks)
            block.first->DeleteBlock(block.second);
    }
    bool IsSeparator(wchar_t c) const override
    {
        // Paragraph break, line separator, tab and object: the characters that end a piece of
        // ordinary text.
        return c == L'\n' || c == 0x2028 || c == L'\t' || c == 0xFFFC;
    }
    // Right-to-left directions (1) ask for the font's right-to-left reading flag.
    uint32_t DirectionToFontFlag(int direction) const override { return direction == 1 ? 0x400 : 0; }
};

// Makes the class creatable by this name through the object factory, as CreateObject is used above
// for other classes.
PObj::CClassRegistrar<CRenderer> registrarRenderer(L"TextRendering.Renderer");
PObj::CClassRegistrar<CTextSupport> registrarTextSupport(L"TextRendering.TextSupport");

}  // namespace
}  // namespace TextRendering
