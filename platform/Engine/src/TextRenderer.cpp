// The text renderer: lays out texts with pango (HarfBuzz shaping, FreeType faces found by
// fontconfig) in twips. One device unit is one twip (1440 dpi); hinting and glyph-position
// rounding are off, so the tree is the same at every scale of the editor.
#include <pango/pangocairo.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EngineInternal.h"
#include "TextModel.h"
#include "TextRendering/Renderer.h"
#include "Image/ImageLibrary.h"

namespace TextRendering {
namespace {

const int DefaultPageWidth = 11906;  // A4 in twips
const int DefaultTextSize = 240;     // 12 points

// --- settings ---------------------------------------------------------------------------------

class CRendererSettings : public IRendererSettings {
public:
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
        defaultSize = twips > 0 ? twips : DefaultTextSize;
        changed();
    }
    void SetImageResolution(int resolution) override { imageResolution = resolution; changed(); }
    void SetImageSize(const PObj::CSize& size) override { imageSize = size; changed(); }
    PObj::CSize GetLaidOutPageSize() const override { return laidOutSize; }
    void SetRenderingPageSize(const PObj::CSize& size) override { pageSize = size; changed(); }
    void SetScale(const PObj::rational& value) override { scale = value; }
    void SetBitmapSize(const PObj::CSize& size) override { bitmapSize = size; }
    void SetValue10(int value) override { value10 = value; }
    void SetBackgroundColor(uint32_t color) override { backgroundColor = color; changed(); }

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
    PObj::CSize laidOutSize;
    PObj::CSize pageSize;
    PObj::rational scale;
    PObj::CSize bitmapSize;
    int value10 = 0;
    uint32_t backgroundColor = 0xFFFFFF;

private:
    void changed() { generation++; }
    int generation = 0;
};

// --- pango helpers ------------------------------------------------------------------------------

// The bytes a code point takes in UTF-8.
int Utf8Length(char32_t c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

int Twips(int pangoUnits) { return PANGO_PIXELS(pangoUnits); }

// The font map and context the renderer lays out with: one device unit is a twip.
class CPangoContext {
public:
    CPangoContext()
    {
        map = pango_cairo_font_map_new();
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 1440.0);
        context = pango_font_map_create_context(map);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        pango_cairo_context_set_resolution(context, 1440.0);
        pango_context_set_round_glyph_positions(context, FALSE);
    }
    ~CPangoContext()
    {
        g_object_unref(context);
        g_object_unref(map);
    }
    CPangoContext(const CPangoContext&) = delete;
    CPangoContext& operator=(const CPangoContext&) = delete;
    PangoContext* Get() const { return context; }

private:
    PangoFontMap* map = nullptr;
    PangoContext* context = nullptr;
};

struct CLayoutDeleter {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
typedef std::unique_ptr<PangoLayout, CLayoutDeleter> CLayoutPtr;

// What a paragraph is laid out with.
struct CLayoutInput {
    PangoContext* Context = nullptr;
    const CRendererSettings* Settings = nullptr;
    int Width = 0;
};

// --- rendered lines -----------------------------------------------------------------------------

class CRenderedLine : public IRenderedParagraphLine {
public:
    PObj::CRect GetRect() const override { return rect; }
    int GetFirst() const override { return first; }
    int GetCount() const override { return count; }
    uint32_t GetLogicalAttributes(int index) const override
    {
        if (index < 0 || index >= static_cast<int>(attributes.size())) {
            POBJ_INTERNAL_ERROR();
            return 0;
        }
        return attributes[static_cast<size_t>(index)];
    }
    int HitTest(const PObj::CPoint& point) const override
    {
        int best = first;
        int bestDistance = INT32_MAX;
        for (int i = first; i <= first + count; i++) {
            if (i < static_cast<int>(attributes.size()) && !(attributes[static_cast<size_t>(i)] & LA_CaretStop))
                continue;
            int distance = std::abs(GetPosition(i) - point.x);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        return best;
    }
    int GetDirection() const override { return direction; }
    int GetGlyphGroupsCount() const override { return static_cast<int>(groups.size()); }
    CGlyphGroup GetGlyphGroup(int index) const override
    {
        if (index < 0 || index >= static_cast<int>(groups.size())) {
            POBJ_INTERNAL_ERROR();
            return {};
        }
        return groups[static_cast<size_t>(index)];
    }
    int GetPosition(int index) const override
    {
        if (index < first || index > first + count) {
            POBJ_INTERNAL_ERROR();
            return 0;
        }
        return positions[static_cast<size_t>(index - first)];
    }

    PObj::CRect rect;
    int first = 0, count = 0, direction = 0;
    std::vector<CGlyphGroup> groups;
    // Of the whole paragraph (shared by its lines).
    std::vector<uint32_t> attributes;
    // Caret x before each index of the line and after its last.
    std::vector<int> positions;
};

// --- rendered paragraphs ------------------------------------------------------------------------

class CRenderedText;

class CRenderedParagraph : public IRenderedParagraph, public CNotifySourceImpl<IRenderedParagraphNotification> {
public:
    CRenderedParagraph(CRenderedText* owner, IAbstractTextParagraph* source) : owner(owner), source(source) {}

    int GetLinesCount() const override { return static_cast<int>(lines.size()); }
    PObj::CPtr<IRenderedParagraphLine> GetLine(int index) const override
    {
        if (index < 0 || index >= static_cast<int>(lines.size())) {
            POBJ_INTERNAL_ERROR();
            return {};
        }
        return lines[static_cast<size_t>(index)].Ptr();
    }
    PObj::CUnicodeString GetText() const override
    {
        PObj::CUnicodeString text = source->GetText();
        std::wstring out(text.Ptr(), static_cast<size_t>(text.Length()));
        out += L'\n';
        return PObj::CUnicodeString(out.c_str(), static_cast<int>(out.size()));
    }
    int GetLength() const override { return source->GetLength() + 1; }
    bool IsReadOnly() const override;
    PObj::CRect GetRect() const override { return rect; }
    const IParagraphParams* GetParagraphParams() const override { return source->GetParagraphParams(); }
    IAbstractTextParagraph* GetSource() const override { return source.Ptr(); }

    // Lays the paragraph out at the top.
    void Layout(const CLayoutInput& input, int left, int top);
    void Move(int dy)
    {
        rect.top += dy;
        rect.bottom += dy;
        for (auto& line : lines) {
            line->rect.top += dy;
            line->rect.bottom += dy;
        }
    }

    CRenderedText* owner;
    PObj::CPtr<IAbstractTextParagraph> source;
    PObj::CRect rect;
    std::vector<PObj::CPtr<CRenderedLine>> lines;
};

void CRenderedParagraph::Layout(const CLayoutInput& input, int left, int top)
{
    PObj::CUnicodeString text = source->GetText();
    const int length = text.Length();
    std::wstring chars;
    std::vector<int> byteOffsets;  // of each character, then the end
    int bytes = 0;
    for (int i = 0; i < length; i++) {
        char32_t c = static_cast<char32_t>(text.Ptr()[i]);
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF || (c < 0x20 && c != L'\t'))
            c = 0xFFFD;  // unpaired surrogates and controls draw the replacement glyph
        byteOffsets.push_back(bytes);
        bytes += Utf8Length(c);
        chars += static_cast<wchar_t>(c);
    }
    const std::string utf8 = EngineImpl::Utf8(PObj::CUnicodeString(chars.c_str(), length));
    if (static_cast<int>(utf8.size()) != bytes)
        POBJ_INTERNAL_ERROR();
    byteOffsets.push_back(bytes);
    auto charOf = [&](int byteIndex) {
        return static_cast<int>(std::lower_bound(byteOffsets.begin(), byteOffsets.end(), byteIndex) - byteOffsets.begin());
    };

    CLayoutPtr layout(pango_layout_new(input.Context));
    pango_layout_set_text(layout.get(), utf8.c_str(), static_cast<int>(utf8.size()));
    pango_layout_set_width(layout.get(), input.Width * PANGO_SCALE);
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    const IParagraphParams* params = source->GetParagraphParams();
    const int alignment = params ? params->GetAlignment() : 0;
    const bool rtl = params && params->IsRightToLeft();
    pango_layout_set_auto_dir(layout.get(), FALSE);
    PangoAlignment align = PANGO_ALIGN_LEFT;
    if (alignment == 1)
        align = PANGO_ALIGN_CENTER;
    else if (alignment == 2)
        align = rtl ? PANGO_ALIGN_LEFT : PANGO_ALIGN_RIGHT;
    else if (rtl)
        align = PANGO_ALIGN_RIGHT;
    pango_layout_set_alignment(layout.get(), align);
    pango_layout_set_justify(layout.get(), alignment == 3);
    pango_context_set_base_dir(input.Context, rtl ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
    pango_layout_context_changed(layout.get());

    // The font of each run of equal character parameters.
    PObj::CPtr<ICharParams> charParams = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    PangoAttrList* attributes = pango_attr_list_new();
    std::string defaultFace = EngineImpl::Utf8(input.Settings->fontName);
    auto fontOf = [&](int position) {
        PangoFontDescription* description = pango_font_description_new();
        std::string face = defaultFace;
        int size = input.Settings->defaultSize;
        bool bold = false, italic = false;
        if (position < length) {
            source->GetParams(position, charParams);
            const IFontFormatting* font = charParams->GetFontFormatting();
            if (font) {
                if (font->GetFaceName().Length() > 0)
                    face = EngineImpl::Utf8(font->GetFaceName());
                if (font->GetSize(3) > 0)
                    size = font->GetSize(3);
                bold = font->IsBold();
                italic = font->IsItalic();
            }
        }
        pango_font_description_set_family(description, (face + ",DejaVu Sans").c_str());
        pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
        pango_font_description_set_weight(description, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_style(description, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        return description;
    };
    PangoFontDescription* base = fontOf(0);
    pango_layout_set_font_description(layout.get(), base);
    for (int start = 0; start < length;) {
        PangoFontDescription* description = fontOf(start);
        int end = start + 1;
        while (end < length) {
            PangoFontDescription* next = fontOf(end);
            bool same = pango_font_description_equal(next, description);
            pango_font_description_free(next);
            if (!same)
                break;
            end++;
        }
        PangoAttribute* attribute = pango_attr_font_desc_new(description);
        attribute->start_index = static_cast<guint>(byteOffsets[static_cast<size_t>(start)]);
        attribute->end_index = static_cast<guint>(byteOffsets[static_cast<size_t>(end)]);
        pango_attr_list_insert(attributes, attribute);
        pango_font_description_free(description);
        start = end;
    }
    pango_font_description_free(base);
    pango_layout_set_attributes(layout.get(), attributes);
    pango_attr_list_unref(attributes);

    // Logical attributes of the paragraph's characters and of its end.
    int attributeCount = 0;
    const PangoLogAttr* logAttrs = pango_layout_get_log_attrs_readonly(layout.get(), &attributeCount);
    std::vector<uint32_t> logical(static_cast<size_t>(length + 1), 0);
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
    logical[static_cast<size_t>(length)] |= IRenderedParagraphLine::LA_CaretStop;

    lines.clear();
    PangoLayoutIter* iter = pango_layout_get_iter(layout.get());
    int bottom = top;
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        PangoRectangle logicalRect;
        pango_layout_iter_get_line_extents(iter, nullptr, &logicalRect);
        PObj::CPtr<CRenderedLine> rendered(new CRenderedLine);
        rendered->first = charOf(line->start_index);
        rendered->count = charOf(line->start_index + line->length) - rendered->first;
        rendered->rect = PObj::CRect(left + Twips(logicalRect.x), top + Twips(logicalRect.y),
                                     left + Twips(logicalRect.x + logicalRect.width),
                                     top + Twips(logicalRect.y + logicalRect.height));
        rendered->direction = pango_layout_line_get_resolved_direction(line) == PANGO_DIRECTION_RTL ? 1 : 0;
        rendered->attributes = logical;
        const int lineLeft = left + Twips(logicalRect.x);
        for (int i = rendered->first; i <= rendered->first + rendered->count; i++) {
            // The end of a line is the trailing edge of its last character.
            const bool end = i == rendered->first + rendered->count && rendered->count > 0;
            int x = 0;
            pango_layout_line_index_to_x(line, byteOffsets[static_cast<size_t>(end ? i - 1 : std::min(i, length))],
                                         end ? 1 : 0, &x);
            rendered->positions.push_back(lineLeft + Twips(x));
        }
        // Glyph groups in visual order: runs, split so that each tab, line separator, object and
        // optional hyphen stands in a group of its own.
        auto edge = [&](int index, bool trailing) {
            int value = 0;
            pango_layout_line_index_to_x(line, byteOffsets[static_cast<size_t>(index)], trailing ? 1 : 0, &value);
            return lineLeft + Twips(value);
        };
        const int lineEnd = rendered->first + rendered->count;
        for (GSList* runs = line->runs; runs; runs = runs->next) {
            auto* run = static_cast<PangoGlyphItem*>(runs->data);
            const int runFirst = charOf(run->item->offset);
            const int runEnd = charOf(run->item->offset + run->item->length);
            const bool rightToLeft = (run->item->analysis.level & 1) != 0;
            std::vector<CGlyphGroup> pieces;
            for (int k = runFirst; k < runEnd;) {
                const wchar_t c = text.Ptr()[k];
                CGlyphGroup group;
                group.First = k;
                int next = k + 1;
                if (c == L'\t') {
                    group.Kind = CGlyphGroup::GK_Tab;
                } else if (c == 0x2028) {
                    group.Kind = CGlyphGroup::GK_Break;
                } else if (c == 0xFFFC) {
                    group.Kind = CGlyphGroup::GK_InlinePicture;
                } else if (c == 0x00AD) {
                    group.Kind = next == lineEnd ? CGlyphGroup::GK_Text : CGlyphGroup::GK_OptionalHyphen;
                } else {
                    while (next < runEnd && text.Ptr()[next] != L'\t' && text.Ptr()[next] != 0x2028 &&
                           text.Ptr()[next] != 0xFFFC && text.Ptr()[next] != 0x00AD)
                        next++;
                }
                group.Count = next - k;
                const int a = edge(k, false), b = edge(next - 1, true);
                group.X = std::min(a, b);
                group.Width = std::max(a, b) - group.X;
                group.Flags = rightToLeft ? CGlyphGroup::GF_RightToLeft : 0;
                pieces.push_back(group);
                k = next;
            }
            if (rightToLeft)
                std::reverse(pieces.begin(), pieces.end());
            rendered->groups.insert(rendered->groups.end(), pieces.begin(), pieces.end());
        }
        bottom = std::max(bottom, rendered->rect.bottom);
        lines.push_back(rendered);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    rect = PObj::CRect(left, top, left + input.Width, bottom);
}

// --- rendered texts -----------------------------------------------------------------------------

class CRenderer;

class CRenderedText : public IRenderedText, public CNotifySourceImpl<IRenderedTextNotification>, public ITextNotification {
public:
    CRenderedText(CRenderer* renderer, IText* source);
    // Where the text stands (twips) and how wide it is laid out; width 0 is the rendering page's.
    void Place(int left, int top, int width)
    {
        originLeft = left;
        originTop = top;
        fixedWidth = width;
    }
    ~CRenderedText() override;

    bool IsValid() const override { return renderer != nullptr; }
    PObj::CRect GetRect() const override { return rect; }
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
    PObj::CPtr<IRenderedParagraph> GetParagraph(int index) const override
    {
        if (index < 0 || index >= static_cast<int>(paragraphs.size())) {
            POBJ_INTERNAL_ERROR();
            return {};
        }
        return paragraphs[static_cast<size_t>(index)].Ptr();
    }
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
        return -1;
    }
    int GetParagraphStart(int index) const override
    {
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
    // rectangles of what moved or changed.
    PObj::CRect LayoutWaiting();
    bool HasWaiting() const { return !waiting.empty(); }
    void Detach();

private:
    struct CChange {
        enum { Insert, Delete, Replace, Change } Kind;
        int Paragraph, A, B, C;
    };
    // Paragraph and offset of a text position.
    void locate(int position, int& paragraph, int& offset) const;
    const IUndoable* undoOwner() const;
    CLayoutInput input() const;
    void send(const CChange& change, bool before);

    CRenderer* renderer;
    PObj::CPtr<IText> source;
    PObj::CRect rect;
    std::vector<PObj::CPtr<CRenderedParagraph>> paragraphs;
    std::vector<CChange> waiting;
    int originLeft = 0, originTop = 0, fixedWidth = 0;
};

bool CRenderedParagraph::IsReadOnly() const
{
    return owner ? owner->IsReadOnly() : true;
}

// --- rendered blocks and pages ------------------------------------------------------------------

class CRenderedBlock : public IRenderedBlock {
public:
    CRenderedBlock(IBlock* block, const PObj::CRect& rect) : block(block), rect(rect) {}
    bool IsValid() const override { return valid; }
    PObj::CRect GetRect() const override { return rect; }
    int GetChildrenCount() const override { return static_cast<int>(children.size()); }
    PObj::CPtr<IRenderedItem> GetChild(int index) const override
    {
        if (index < 0 || index >= static_cast<int>(children.size())) {
            POBJ_INTERNAL_ERROR();
            return {};
        }
        return children[static_cast<size_t>(index)].Ptr();
    }
    IBlock* GetBlock() const override { return block.Ptr(); }
    PObj::CPtr<IRenderedText> GetRenderedText() const override { return text.Ptr(); }

    PObj::CPtr<IBlock> block;
    PObj::CRect rect;
    PObj::CPtr<CRenderedText> text;
    std::vector<PObj::CPtr<CRenderedBlock>> children;
    bool valid = true;
};

class CRenderedExactPage : public IRenderedExactPage {
public:
    bool IsValid() const override { return valid; }
    PObj::CRect GetRect() const override { return rect; }
    int GetChildrenCount() const override { return static_cast<int>(blocks.size()); }
    PObj::CPtr<IRenderedItem> GetChild(int index) const override
    {
        if (index < 0 || index >= static_cast<int>(blocks.size())) {
            POBJ_INTERNAL_ERROR();
            return {};
        }
        return blocks[static_cast<size_t>(index)].Ptr();
    }

    PObj::CRect rect;
    std::vector<PObj::CPtr<CRenderedBlock>> blocks;
    bool valid = true;
};

// --- the renderer -------------------------------------------------------------------------------

class CRenderer : public IRenderer {
public:
    CRenderer() : settings(new CRendererSettings) {}
    ~CRenderer() override { DropTree(); }
    IRendererSettings* GetSettings() const override { return settings.Ptr(); }
    void Init(IUniscribe* uniscribeValue, IFontStorage* fontsValue) override
    {
        uniscribe = uniscribeValue;
        fonts = fontsValue;
    }
    PObj::CPtr<IRenderedPageStructure> RenderPageStructure(IPageStructure*, ILayout*, ITextStorage*) override
    {
        ENGINE_NOT_YET();
        return {};
    }
    // Exact layout: every block at its place on the page image, its text wrapped to its area.
    PObj::CPtr<IRenderedExactPage> RenderExactPage(ILayout* layout, ITextStorage* storage, IPageStructure*) override
    {
        if (!layout || !storage) {
            POBJ_INTERNAL_ERROR();
            return {};
        }
        PObj::CPtr<CRenderedExactPage> page(new CRenderedExactPage);
        std::vector<PObj::CPtr<CRenderedText>> made;
        for (int i = 0; i < layout->Count(); i++) {
            IBlock* block = layout->Item(i);
            PObj::CPtr<CRenderedBlock> rendered(new CRenderedBlock(block, toTwips(bounds(block))));
            if (block->GetType() == IBlock::BT_Text) {
                rendered->text = textOf(block, storage, rendered->rect, made);
            } else if (block->GetType() == IBlock::BT_Table) {
                auto* table = PObj::CheckCast<ITableBlock>(block);
                for (int c = 0; c < table->GetCellsCount(); c++) {
                    const PObj::CRect grid = table->GetCellRect(c);
                    const PObj::CRect cellRect = toTwips(PObj::CRect(
                        table->GetVertSeparatorPosition(grid.left), table->GetHorzSeparatorPosition(grid.top),
                        table->GetVertSeparatorPosition(grid.right), table->GetHorzSeparatorPosition(grid.bottom)));
                    IBlock* cellBlock = table->GetCellBlock(c);
                    PObj::CPtr<CRenderedBlock> cell(new CRenderedBlock(cellBlock, cellRect));
                    if (cellBlock && cellBlock->GetType() == IBlock::BT_Text)
                        cell->text = textOf(cellBlock, storage, cellRect, made);
                    rendered->children.push_back(cell);
                }
            }
            page->blocks.push_back(rendered);
        }
        page->rect = settings->imageSize.cx > 0
                         ? toTwips(PObj::CRect(0, 0, settings->imageSize.cx, settings->imageSize.cy))
                         : PObj::CRect();
        for (const auto& rendered : page->blocks)
            page->rect = unite(page->rect, rendered->rect);
        DropTree();
        texts = made;
        exactPage = page;
        invalid = false;
        laidOut = settings->Generation();
        return page.Ptr();
    }
    PObj::CPtr<IRenderedText> RenderText(IText* text, const CTextPos* first, const CTextPos* end, ILayout* layout,
                                         ITextStorage* storage) override
    {
        if (!text || (first == nullptr) != (end == nullptr)) {
            POBJ_INTERNAL_ERROR();
            return {};
        }
        PObj::CPtr<CRenderedText> rendered = new CRenderedText(this, text);
        rendered->LayoutAll();
        DropTree();
        texts.push_back(rendered);
        invalid = false;
        laidOut = settings->Generation();
        return rendered.Ptr();
    }
    void DropTree() override
    {
        for (auto& text : texts)
            text->Detach();
        texts.clear();
        if (exactPage) {
            exactPage->valid = false;
            for (auto& block : exactPage->blocks) {
                block->valid = false;
                for (auto& cell : block->children)
                    cell->valid = false;
            }
        }
        exactPage = nullptr;
    }
    bool IsUpToDate() const override
    {
        if (texts.empty())
            return true;
        if (invalid || laidOut != settings->Generation())
            return false;
        for (const auto& text : texts)
            if (text->HasWaiting())
                return false;
        return true;
    }
    PObj::CRect RenderWaiting() override
    {
        const bool all = invalid || laidOut != settings->Generation();
        PObj::CRect changed;
        for (auto& text : texts) {
            if (all) {
                changed = unite(changed, text->GetRect());
                text->LayoutAll();
                changed = unite(changed, text->GetRect());
            } else {
                changed = unite(changed, text->LayoutWaiting());
            }
        }
        invalid = false;
        laidOut = settings->Generation();
        return changed;
    }
    void InvalidateAll() override { invalid = true; }

    PangoContext* Context() const { return pango.Get(); }
    const CRendererSettings* Settings() const { return settings.Ptr(); }

private:
    PObj::CPtr<CRendererSettings> settings;
    PObj::CPtr<IUniscribe> uniscribe;
    PObj::CPtr<IFontStorage> fonts;
    CPangoContext pango;
    static PObj::CRect unite(const PObj::CRect& a, const PObj::CRect& b)
    {
        if (a.right <= a.left && a.bottom <= a.top)
            return b;
        if (b.right <= b.left && b.bottom <= b.top)
            return a;
        return PObj::CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                           std::max(a.bottom, b.bottom));
    }
    // The bounding rectangle of a block's region (image pixels); empty without a region.
    static PObj::CRect bounds(IBlock* block)
    {
        Image::IRegion* region = block->GetRegion();
        return region ? region->GetBoundingRect() : PObj::CRect();
    }
    PObj::CRect toTwips(const PObj::CRect& pixels) const
    {
        const int resolution = settings->imageResolution > 0 ? settings->imageResolution : 300;
        auto twips = [resolution](int value) {
            return static_cast<int>((static_cast<int64_t>(value) * 1440 + resolution / 2) / resolution);
        };
        return PObj::CRect(twips(pixels.left), twips(pixels.top), twips(pixels.right), twips(pixels.bottom));
    }
    // The rendered text of a block's text element, laid out in the rectangle; null without text.
    PObj::CPtr<CRenderedText> textOf(IBlock* block, ITextStorage* storage, const PObj::CRect& rect,
                                     std::vector<PObj::CPtr<CRenderedText>>& made)
    {
        DocumentProcessing::CBlockId id;
        id.CreateFromString(block->GetId());
        PObj::CPtr<IPageElement> element = storage->GetPageElementByBlock(id);
        IText* text = element ? element->GetAsText() : nullptr;
        if (!text)
            return {};
        PObj::CPtr<CRenderedText> rendered(new CRenderedText(this, text));
        rendered->Place(rect.left, rect.top, std::max(1, rect.right - rect.left));
        rendered->LayoutAll();
        made.push_back(rendered);
        return rendered;
    }

    std::vector<PObj::CPtr<CRenderedText>> texts;
    PObj::CPtr<CRenderedExactPage> exactPage;
    bool invalid = false;
    int laidOut = 0;  // the settings' generation of the tree
};

// --- rendered text members ----------------------------------------------------------------------

CRenderedText::CRenderedText(CRenderer* rendererValue, IText* sourceValue) : renderer(rendererValue), source(sourceValue)
{
    PObj::CheckCast<INotifySource<ITextNotification>>(source->GetAsAbstract())->Advise(this, 1000);
    for (int i = 0; i < source->GetParagraphsCount(); i++)
        paragraphs.push_back(new CRenderedParagraph(this, source->GetParagraph(i)));
}

CRenderedText::~CRenderedText()
{
    Detach();
}

void CRenderedText::Detach()
{
    if (!renderer)
        return;
    PObj::CheckCast<INotifySource<ITextNotification>>(source->GetAsAbstract())->Unadvise(this);
    renderer = nullptr;
    for (auto& paragraph : paragraphs)
        paragraph->owner = nullptr;
}

CLayoutInput CRenderedText::input() const
{
    CLayoutInput value;
    value.Context = renderer->Context();
    value.Settings = renderer->Settings();
    value.Width = fixedWidth > 0 ? fixedWidth : value.Settings->PageWidth();
    return value;
}

void CRenderedText::LayoutAll()
{
    if (!renderer) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    waiting.clear();
    CLayoutInput in = input();
    int top = originTop;
    for (auto& paragraph : paragraphs) {
        paragraph->Layout(in, originLeft, top);
        top = paragraph->rect.bottom;
    }
    rect = PObj::CRect(originLeft, originTop, originLeft + in.Width, top);
}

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
    auto* text = dynamic_cast<EngineImpl::CAbstractText*>(source->GetAsAbstract());
    return text ? text->undoOwner : nullptr;
}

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
        if (params)
            own->CopyFrom(params, ICharParams::CP_All, IFontFormatting::F_All);
        else if (offset > 0)
            source->GetParagraph(paragraph)->GetParams(offset - 1, own);
        for (int i = 0; i < text.Length(); i++) {
            const wchar_t c = text.Ptr()[i];
            IAbstractTextParagraph* target = source->GetParagraph(paragraph);
            if (c == L'\n') {
                // A new paragraph takes the rest of this one.
                IAbstractTextParagraph* next = source->GetAsAbstract()->InsertParagraph(paragraph + 1);
                next->GetParagraphParams() ? next->GetParagraphParams()->CopyFrom(target->GetParagraphParams(), 0xFFFFFFFF)
                                           : void();
                PObj::CPtr<ICharParams> moved = PObj::CreateObject<ICharParams>(L"Text::CharParams");
                const int length = target->GetLength();
                for (int k = offset; k < length; k++) {
                    target->GetParams(k, moved);
                    next->InsertChar(k - offset, target->GetChar(k), moved);
                }
                if (length > offset)
                    target->DeleteRange(offset, length - offset);
                paragraph++;
                offset = 0;
            } else if (c == L'\t') {
                target->InsertTab(offset++, 0);
            } else {
                target->InsertChar(offset++, c, own);
            }
        }
    }
    LayoutWaiting();
}

void CRenderedText::InsertAbstractText(int position, const IAbstractText* text)
{
    if (!text) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    std::wstring chars;
    for (int i = 0; i < text->GetParagraphsCount(); i++) {
        if (i > 0)
            chars += L'\n';
        PObj::CUnicodeString part = text->GetParagraph(i)->GetText();
        chars.append(part.Ptr(), static_cast<size_t>(part.Length()));
    }
    InsertChars(position, PObj::CUnicodeString(chars.c_str(), static_cast<int>(chars.size())), nullptr);
}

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
        if (end == GetLength()) {
            lastParagraph = static_cast<int>(paragraphs.size()) - 1;
            lastOffset = paragraphs.back()->GetLength() - 1;  // the last paragraph's end stays
        } else {
            locate(end, lastParagraph, lastOffset);
        }
        IAbstractTextParagraph* first = source->GetParagraph(firstParagraph);
        if (firstParagraph == lastParagraph) {
            if (lastOffset > firstOffset)
                first->DeleteRange(firstOffset, lastOffset - firstOffset);
        } else {
            // The first paragraph keeps its head and takes the last one's tail.
            IAbstractTextParagraph* last = source->GetParagraph(lastParagraph);
            PObj::CPtr<ICharParams> moved = PObj::CreateObject<ICharParams>(L"Text::CharParams");
            if (first->GetLength() > firstOffset)
                first->DeleteRange(firstOffset, first->GetLength() - firstOffset);
            for (int k = lastOffset; k < last->GetLength(); k++) {
                last->GetParams(k, moved);
                first->InsertChar(first->GetLength(), last->GetChar(k), moved);
            }
            for (int p = lastParagraph; p > firstParagraph; p--)
                source->GetAsAbstract()->DeleteParagraph(p);
        }
    }
    LayoutWaiting();
}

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
            const int from = std::max(start, position) - position;
            const int to = std::min(end, position + length) - position;
            if (to > from)
                source->GetParagraph(static_cast<int>(p))->ApplyParams(from, to - from, params, mask, fontMask, 1);
            position += length + 1;
        }
    }
    LayoutWaiting();
}

int CRenderedText::GetNextChange(int position, uint32_t mask, int, int) const
{
    const int length = GetLength();
    if (position < 0 || position >= length)
        return length;
    int paragraph = 0, offset = 0;
    locate(position, paragraph, offset);
    IAbstractTextParagraph* source = paragraphs[static_cast<size_t>(paragraph)]->source.Ptr();
    const int paragraphStart = position - offset;
    const int textLength = source->GetLength();
    if (offset >= textLength)
        return paragraphStart + textLength + 1;
    PObj::CPtr<ICharParams> here = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    PObj::CPtr<ICharParams> next = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    source->GetParams(offset, here);
    for (int k = offset + 1; k < textLength; k++) {
        source->GetParams(k, next);
        if (!here->IsEqual(next, mask & ICharParams::CP_All, IFontFormatting::F_All))
            return paragraphStart + k;
    }
    return paragraphStart + textLength;
}

void CRenderedText::NotifyAfterParagraphsInsert(IAbstractText*, int index, int count)
{
    for (int i = 0; i < count; i++)
        paragraphs.insert(paragraphs.begin() + index + i, new CRenderedParagraph(this, source->GetParagraph(index + i)));
    waiting.push_back({CChange::Insert, index, count, 0, 0});
}

void CRenderedText::NotifyAfterParagraphsDelete(IAbstractText*, int index, int count)
{
    for (int i = 0; i < count; i++)
        paragraphs[static_cast<size_t>(index + i)]->owner = nullptr;
    paragraphs.erase(paragraphs.begin() + index, paragraphs.begin() + index + count);
    waiting.push_back({CChange::Delete, index, count, 0, 0});
}

void CRenderedText::NotifyAfterParagraphRangeReplace(IAbstractText*, int paragraph, int start, int oldEnd, int newEnd)
{
    // Consecutive changes of one paragraph that continue each other form one replacement.
    if (!waiting.empty()) {
        CChange& last = waiting.back();
        if (last.Kind == CChange::Replace && last.Paragraph == paragraph) {
            if (start == last.C && oldEnd == start) {  // typing on at the end of the insertion
                last.C = newEnd;
                return;
            }
            if (start == last.A && last.C == last.A && newEnd == start) {  // deleting on at the start
                last.B += oldEnd - start;
                return;
            }
        }
    }
    waiting.push_back({CChange::Replace, paragraph, start, oldEnd, newEnd});
}

void CRenderedText::NotifyAfterParagraphRangeChange(IAbstractText*, int paragraph, int start, int end)
{
    waiting.push_back({CChange::Change, paragraph, start, end, 0});
}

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
    if (!renderer || waiting.empty())
        return {};
    std::vector<CChange> changes;
    changes.swap(waiting);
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
    auto add = [&changed](const PObj::CRect& r) {
        if (changed.left == changed.right && changed.top == changed.bottom)
            changed = r;
        else
            changed = PObj::CRect(std::min(changed.left, r.left), std::min(changed.top, r.top),
                                  std::max(changed.right, r.right), std::max(changed.bottom, r.bottom));
    };
    CLayoutInput in = input();
    int top = originTop;
    for (size_t i = 0; i < paragraphs.size(); i++) {
        CRenderedParagraph* paragraph = paragraphs[i].Ptr();
        const PObj::CRect old = paragraph->rect;
        if (dirty[i]) {
            paragraph->ForEachSink([&](IRenderedParagraphNotification* sink) { sink->NotifyBeforeRenderedParagraphTextChanged(paragraph); });
            paragraph->Layout(in, originLeft, top);
            paragraph->ForEachSink([&](IRenderedParagraphNotification* sink) { sink->NotifyAfterRenderedParagraphTextChanged(paragraph); });
            if (!paragraph->lines.empty() && old.bottom > old.top)
                add(old);
            add(paragraph->rect);
        } else if (old.top != top) {
            add(old);
            paragraph->Move(top - old.top);
            add(paragraph->rect);
        }
        top = paragraph->rect.bottom;
    }
    if (top < rect.bottom)
        add(PObj::CRect(rect.left, top, rect.right, rect.bottom));
    rect = PObj::CRect(originLeft, originTop, originLeft + in.Width, top);
    for (const CChange& change : changes)
        send(change, false);
    return changed;
}

// --- text support -------------------------------------------------------------------------------

class CTextSupport : public ITextSupport {
public:
    void DeleteTextRanges(IRenderedText* text, const PObj::CArray<CTextPos>& starts,
                          const PObj::CArray<CTextPos>& ends) override
    {
        if (!text || starts.Size() != ends.Size()) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        auto* rendered = dynamic_cast<CRenderedText*>(text);
        if (!rendered) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        auto* abstract = dynamic_cast<EngineImpl::CAbstractText*>(rendered->GetSource()->GetAsAbstract());
        EngineImpl::CUndoGroupScope group(abstract ? abstract->undoOwner : nullptr);
        // From the last range to the first, so the earlier positions stay.
        std::vector<std::pair<int, int>> ranges;
        for (int i = 0; i < starts.Size(); i++) {
            const int start = rendered->GetParagraphStart(starts[i].Paragraph) + starts[i].Position;
            const int end = rendered->GetParagraphStart(ends[i].Paragraph) + ends[i].Position;
            ranges.emplace_back(std::min(start, end), std::max(start, end));
        }
        std::sort(ranges.begin(), ranges.end());
        for (auto it = ranges.rbegin(); it != ranges.rend(); ++it)
            rendered->DeleteRange(it->first, it->second);
    }
    bool IsSeparator(wchar_t c) const override
    {
        return c == L'\n' || c == 0x2028 || c == L'\t' || c == 0xFFFC;
    }
    // Right-to-left directions (1) ask for the font's right-to-left reading flag.
    uint32_t DirectionToFontFlag(int direction) const override { return direction == 1 ? 0x400 : 0; }
};

PObj::CClassRegistrar<CRenderer> registrarRenderer(L"TextRendering.Renderer");
PObj::CClassRegistrar<CTextSupport> registrarTextSupport(L"TextRendering.TextSupport");

}  // namespace
}  // namespace TextRendering
