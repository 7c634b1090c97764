// Fonts and string drawing over pango. A context's cairo user space has y up (the Core Graphics
// convention) while pango lays out with y down, so unflipped drawing mirrors the layout about its
// top edge.
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "CGObject.h"
#include "CoreGraphics/CGContextState.h"
#include "CoreGraphics/CGText.h"
#include "PObj/Base.h"

struct __CTFont : CGObjectBase {
    std::string family;
    CGFloat size = 12;
    PangoFontDescription* description = nullptr;
    ~__CTFont() override
    {
        if (description)
            pango_font_description_free(description);
    }
};

namespace {

constexpr CGFloat DefaultTextSize = 12;
constexpr const char* InterfaceFamily = "DejaVu Sans";

const char* SubstituteName(const char* family)
{
    static const struct {
        const char* name;
        const char* family;
    } substitutes[] = {
        {"Helvetica", "DejaVu Sans"},      {"Helvetica Neue", "DejaVu Sans"}, {"Arial", "DejaVu Sans"},
        {"Lucida Grande", "DejaVu Sans"},  {"Times", "DejaVu Serif"},         {"Times New Roman", "DejaVu Serif"},
        {"Courier", "DejaVu Sans Mono"},   {"Courier New", "DejaVu Sans Mono"}, {"Menlo", "DejaVu Sans Mono"},
    };
    for (const auto& s : substitutes)
        if (g_ascii_strcasecmp(family, s.name) == 0)
            return s.family;
    return family;
}

// The installed family that stands for the name.
std::string Substitute(const std::string& family)
{
    return SubstituteName(family.c_str());
}

// The largest glyphs the font engine is asked to make, in pixels.
constexpr double LargestGlyphPixels = 16384;

CTFontRef MakeFont(const std::string& family, CGFloat size)
{
    auto* font = new __CTFont;
    font->family = family;
    font->size = size;
    font->description = pango_font_description_new();
    pango_font_description_set_family(font->description, Substitute(family).c_str());
    // Glyphs larger than the font engine makes would put the family's shared font face into an
    // error state, after which no text of that family is drawn anywhere in the process (a size
    // gone wrong, e.g. at the scale of a page without size, would blank every window): such a size
    // is made as the largest the engine makes.
    const CGFloat magnitude = std::min<CGFloat>(size == 0 ? DefaultTextSize : std::fabs(size), LargestGlyphPixels);
    // Points are user-space units here, as in Core Graphics.
    pango_font_description_set_absolute_size(font->description, magnitude * PANGO_SCALE);
    return font;
}

CTFontRef DefaultTextFont()
{
    static CTFontRef font = MakeFont("Helvetica", DefaultTextSize);  // lives as long as the process
    return font;
}

// Measuring and drawing lay out alike: no hinting of metrics, so that sizes do not depend on the
// surface.
void SetOptions(PangoContext* context)
{
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
}

PangoContext* MeasuringContext()
{
    static PangoContext* context = [] {
        PangoContext* c = pango_font_map_create_context(pango_cairo_font_map_get_default());
        SetOptions(c);
        return c;
    }();
    return context;
}

PangoLayout* MakeLayout(PangoContext* context, const char* utf8, const CGTextAttributes* attributes)
{
    PangoLayout* layout = pango_layout_new(context);
    CTFontRef font = attributes && attributes->font ? attributes->font : DefaultTextFont();
    pango_layout_set_font_description(layout, font->description);
    pango_layout_set_text(layout, utf8 ? utf8 : "", -1);
    return layout;
}

CGSize LogicalSize(PangoLayout* layout)
{
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    return CGSizeMake(static_cast<CGFloat>(logical.width) / PANGO_SCALE,
                      static_cast<CGFloat>(logical.height) / PANGO_SCALE);
}

void Wrap(PangoLayout* layout, CGFloat width)
{
    if (width <= 0)
        return;
    pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
}

// Whether the layout's glyphs can be made at their size on the device (the font's size through the
// context's scale; see MakeFont).
bool ShowsOnDevice(cairo_t* cr, PangoLayout* layout)
{
    const PangoFontDescription* font = pango_layout_get_font_description(layout);
    if (!font)
        return true;
    double dx = 0, dy = 1;
    cairo_user_to_device_distance(cr, &dx, &dy);
    const double size = static_cast<double>(pango_font_description_get_size(font)) / PANGO_SCALE;
    return size * std::hypot(dx, dy) <= LargestGlyphPixels;
}

// A layout for drawing on the cairo context; the layout holds the pango context.
PangoLayout* MakeDrawingLayout(cairo_t* cr, const char* utf8, const CGTextAttributes* attributes)
{
    PangoContext* context = pango_cairo_create_context(cr);
    SetOptions(context);
    PangoLayout* layout = MakeLayout(context, utf8, attributes);
    // Too large on the device to be shown: measured in user space alone, and not drawn.
    if (!ShowsOnDevice(cr, layout))
        pango_context_set_matrix(context, nullptr);
    g_object_unref(context);
    return layout;
}


// Draws the layout with its top left at (x, top) of the user space, optionally clipped to a
// rectangle; the context's current path is kept.
void Show(CGContextRef c, cairo_t* cr, PangoLayout* layout, CGFloat x, CGFloat top,
          const CGTextAttributes* attributes, bool flipped, const CGRect* clip = nullptr)
{
    cairo_path_t* kept = cairo_copy_path(cr);
    cairo_new_path(cr);
    cairo_save(cr);
    if (clip) {
        cairo_rectangle(cr, clip->origin.x, clip->origin.y, clip->size.width, clip->size.height);
        cairo_clip(cr);
    }
    cairo_translate(cr, x, top);
    if (!flipped)
        cairo_scale(cr, 1, -1);
    const CGFloat alpha = CGContextGetAlpha(c);
    if (attributes)
        cairo_set_source_rgba(cr, attributes->red, attributes->green, attributes->blue, attributes->alpha * alpha);
    else
        cairo_set_source_rgba(cr, 0, 0, 0, alpha);
    if (ShowsOnDevice(cr, layout)) {
        pango_cairo_update_layout(cr, layout);
        cairo_move_to(cr, 0, 0);
        pango_cairo_show_layout(cr, layout);
    }
    cairo_restore(cr);
    cairo_new_path(cr);
    if (kept->status == CAIRO_STATUS_SUCCESS)
        cairo_append_path(cr, kept);
    cairo_path_destroy(kept);
}

}  // namespace

CGFloat CTFontGetSystemFontSize()
{
    return 13.0;
}

CTFontRef CTFontCreateWithName(const char* family, CGFloat size)
{
    return MakeFont(family && *family ? family : "Helvetica", size);
}

CTFontRef CTFontCreateUIFontForLanguage(CTFontUIFontType type, CGFloat size)
{
    if (size == 0)
        size = type == kCTFontUIFontLabel ? 10 : type == kCTFontUIFontUser ? DefaultTextSize : CTFontGetSystemFontSize();
    return MakeFont(InterfaceFamily, size);
}

CTFontRef CTFontRetain(CTFontRef font)
{
    CFRetain(static_cast<const CGObjectBase*>(font));
    return font;
}

void CTFontRelease(CTFontRef font)
{
    CFRelease(static_cast<const CGObjectBase*>(font));
}

CGFloat CTFontGetSize(CTFontRef font)
{
    return font ? font->size : 0;
}

const char* CTFontGetFamilyName(CTFontRef font)
{
    return font ? font->family.c_str() : "";
}

CGFloat CTFontGetAscent(CTFontRef font)
{
    if (!font)
        return 0;
    PangoFontMetrics* metrics = pango_context_get_metrics(MeasuringContext(), font->description, nullptr);
    const CGFloat ascent = static_cast<CGFloat>(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE;
    pango_font_metrics_unref(metrics);
    return ascent;
}

CGFloat CTFontGetDescent(CTFontRef font)
{
    if (!font)
        return 0;
    PangoFontMetrics* metrics = pango_context_get_metrics(MeasuringContext(), font->description, nullptr);
    const CGFloat descent = static_cast<CGFloat>(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE;
    pango_font_metrics_unref(metrics);
    return descent;
}

bool CTFontEqualToFont(CTFontRef a, CTFontRef b)
{
    if (a == b)
        return true;
    return a && b && a->size == b->size && a->family == b->family;
}

CGSize CGTextGetSize(const char* utf8, const CGTextAttributes* attributes)
{
    PangoLayout* layout = MakeLayout(MeasuringContext(), utf8, attributes);
    const CGSize size = LogicalSize(layout);
    g_object_unref(layout);
    return size;
}

CGRect CGTextGetBoundingRect(const char* utf8, CGSize size, uint32_t options, const CGTextAttributes* attributes)
{
    PangoLayout* layout = MakeLayout(MeasuringContext(), utf8, attributes);
    if (options & kCGTextUsesLineFragmentOrigin)
        Wrap(layout, size.width);
    CGSize extent = LogicalSize(layout);
    if ((options & kCGTextTruncatesLastVisibleLine) && size.height > 0 && extent.height > size.height) {
        // Only the lines that start inside the height count.
        CGFloat bottom = 0;
        PangoLayoutIter* it = pango_layout_get_iter(layout);
        do {
            PangoRectangle line;
            pango_layout_iter_get_line_extents(it, nullptr, &line);
            const CGFloat top = static_cast<CGFloat>(line.y) / PANGO_SCALE;
            if (top >= size.height && bottom > 0)
                break;
            bottom = static_cast<CGFloat>(line.y + line.height) / PANGO_SCALE;
        } while (pango_layout_iter_next_line(it));
        pango_layout_iter_free(it);
        extent.height = bottom;
    }
    g_object_unref(layout);
    return CGRectMake(0, 0, extent.width, extent.height);
}

void CGContextDrawTextAtPoint(CGContextRef c, const char* utf8, CGPoint point, const CGTextAttributes* attributes,
                              bool flipped)
{
    cairo_t* cr = CGContextGetCairo(c);
    if (!cr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    PangoLayout* layout = MakeDrawingLayout(cr, utf8, attributes);
    const CGSize size = LogicalSize(layout);
    Show(c, cr, layout, point.x, flipped ? point.y : point.y + size.height, attributes, flipped);
    g_object_unref(layout);
}

void CGContextDrawTextInRect(CGContextRef c, const char* utf8, CGRect rect, const CGTextAttributes* attributes,
                             bool flipped)
{
    cairo_t* cr = CGContextGetCairo(c);
    if (!cr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    rect = CGRectStandardize(rect);
    PangoLayout* layout = MakeDrawingLayout(cr, utf8, attributes);
    Wrap(layout, rect.size.width);
    Show(c, cr, layout, rect.origin.x, flipped ? rect.origin.y : rect.origin.y + rect.size.height, attributes,
         flipped, &rect);
    g_object_unref(layout);
}

const char* CTFontGetSubstituteFamily(const char* family)
{
    return family ? SubstituteName(family) : nullptr;
}
