// The shaping object over pango's itemiser and break analysis and HarfBuzz's shaping.
#include "PelmUI/Editor/RendererSupport/Uniscribe.h"

#include <hb-ot.h>
#include <hb.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "PelmUI/Editor/RendererSupport/FontStorage.h"

using TextRendering::CScriptAnalysis;
using TextRendering::CScriptItem;
using TextRendering::CScriptLogicalAttributes;
using TextRendering::CScriptVisualAttributes;

namespace {

// Our script ids of the Unicode scripts, with whether each needs shaping of its own.
struct CScriptEntry {
    // Unique in the table, so ScriptId finds at most one entry.
    GUnicodeScript script;
    int id;
    // A complex run keeps its own item; MergeSimpleRuns may join the others.
    bool complex;
};
// Read in both directions: ScriptId goes from script to id, IsComplexScript from id to the flag.
// S_Neutral stands in three rows, so their flags must agree, because the first match decides.
const CScriptEntry scriptTable[] = {
    {G_UNICODE_SCRIPT_COMMON, CUniscribe::S_Neutral, false},
    {G_UNICODE_SCRIPT_INHERITED, CUniscribe::S_Neutral, false},
    {G_UNICODE_SCRIPT_UNKNOWN, CUniscribe::S_Neutral, false},
    {G_UNICODE_SCRIPT_LATIN, CUniscribe::S_Latin, false},
    {G_UNICODE_SCRIPT_GREEK, CUniscribe::S_Greek, false},
    {G_UNICODE_SCRIPT_CYRILLIC, CUniscribe::S_Cyrillic, false},
    {G_UNICODE_SCRIPT_ARMENIAN, CUniscribe::S_Armenian, false},
    {G_UNICODE_SCRIPT_HEBREW, CUniscribe::S_Hebrew, true},
    {G_UNICODE_SCRIPT_ARABIC, CUniscribe::S_Arabic, true},
    {G_UNICODE_SCRIPT_SYRIAC, CUniscribe::S_Syriac, true},
    {G_UNICODE_SCRIPT_THAANA, CUniscribe::S_Thaana, true},
    {G_UNICODE_SCRIPT_DEVANAGARI, CUniscribe::S_Devanagari, true},
    {G_UNICODE_SCRIPT_BENGALI, CUniscribe::S_Bengali, true},
    {G_UNICODE_SCRIPT_GURMUKHI, CUniscribe::S_Gurmukhi, true},
    {G_UNICODE_SCRIPT_GUJARATI, CUniscribe::S_Gujarati, true},
    {G_UNICODE_SCRIPT_ORIYA, CUniscribe::S_Oriya, true},
    {G_UNICODE_SCRIPT_TAMIL, CUniscribe::S_Tamil, true},
    {G_UNICODE_SCRIPT_TELUGU, CUniscribe::S_Telugu, true},
    {G_UNICODE_SCRIPT_KANNADA, CUniscribe::S_Kannada, true},
    {G_UNICODE_SCRIPT_MALAYALAM, CUniscribe::S_Malayalam, true},
    {G_UNICODE_SCRIPT_SINHALA, CUniscribe::S_Sinhala, true},
    {G_UNICODE_SCRIPT_THAI, CUniscribe::S_Thai, true},
    {G_UNICODE_SCRIPT_LAO, CUniscribe::S_Lao, true},
    {G_UNICODE_SCRIPT_TIBETAN, CUniscribe::S_Tibetan, true},
    {G_UNICODE_SCRIPT_MYANMAR, CUniscribe::S_Myanmar, true},
    {G_UNICODE_SCRIPT_GEORGIAN, CUniscribe::S_Georgian, false},
    {G_UNICODE_SCRIPT_HANGUL, CUniscribe::S_Hangul, false},
    {G_UNICODE_SCRIPT_ETHIOPIC, CUniscribe::S_Ethiopic, false},
    {G_UNICODE_SCRIPT_KHMER, CUniscribe::S_Khmer, true},
    {G_UNICODE_SCRIPT_MONGOLIAN, CUniscribe::S_Mongolian, true},
    {G_UNICODE_SCRIPT_HAN, CUniscribe::S_Han, false},
    {G_UNICODE_SCRIPT_HIRAGANA, CUniscribe::S_Hiragana, false},
    {G_UNICODE_SCRIPT_KATAKANA, CUniscribe::S_Katakana, false},
    {G_UNICODE_SCRIPT_BOPOMOFO, CUniscribe::S_Bopomofo, false},
};

int ScriptId(GUnicodeScript script)
{
    for (const CScriptEntry& entry : scriptTable)
        if (entry.script == script)
            return entry.id;
    // A script without a row gets this id, which IsComplexScript treats as complex, so its runs
    // are not merged with neighbours.
    return CUniscribe::S_Other;
}

std::string Utf8(const wchar_t* text, int length)
{
    const PObj::CString utf8 = PObj::WideToUtf8(text, length);
    return std::string(utf8.Ptr(), static_cast<size_t>(utf8.Length()));
}

PangoContext* ItemisingContext()
{
    // Made at the first call and shared by all later itemising.
    static PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    return context;
}

// The face of a screen font for HarfBuzz, kept per face file for the process.
hb_font_t* ShapingFont(TextRendering::IFont* font, double& xScale)
{
    // The caller owns the returned font and must release it with hb_font_destroy; the face behind
    // it stays in the map. On failure the result is null and xScale keeps the caller's value.
    CRadoFont* rado = PObj::CheckCast<CRadoFont>(font);
    WEMU::CFontFaceFile file;
    if (!WEMU::GetFontFaceFile(rado->Handle(), file)) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    // Released when the process ends (a font made from a face holds a reference of its own).
    static struct CFaces {
        // The index is part of the key because one font file can hold several faces.
        std::map<std::pair<std::string, int>, hb_face_t*> byFile;
        ~CFaces()
        {
            for (auto& entry : byFile)
                hb_face_destroy(entry.second);
        }
    } faces;
    const auto key = std::make_pair(std::string(file.Path.Ptr()), file.Index);
    // The first use of a key inserts a null pointer, and the reference lets the code below fill
    // that entry in place.
    hb_face_t*& face = faces.byFile[key];
    if (!face) {
        hb_blob_t* blob = hb_blob_create_from_file(file.Path.Ptr());
        face = hb_face_create(blob, static_cast<unsigned int>(file.Index));
        // The face holds its own reference to the blob, so the local one can go at once.
        hb_blob_destroy(blob);
    }
    hb_font_t* made = hb_font_create(face);
    // Positions in 1/64 device units.
    xScale = file.XScale;
    // The horizontal scale carries the font's stretching, the vertical one does not: an em of 16
    // with an XScale of 1.5 gives 1536 by 1024.
    hb_font_set_scale(made, static_cast<int>(std::lround(file.Em * file.XScale * 64)), static_cast<int>(std::lround(file.Em * 64)));
    return made;
}

int Units(hb_position_t value)
{
    // Turns 1/64 units into whole device units, halves rounded away from zero: 96 gives 2 and -96
    // gives -2. Advances are rounded one by one, so a run's total is the sum of rounded widths.
    return static_cast<int>(std::lround(value / 64.0));
}

bool IsWhite(wchar_t c)
{
    // The zero-width space is named separately because Unicode does not class it as a space.
    return g_unichar_isspace(static_cast<gunichar>(c)) || c == 0x200B;
}

// Each character's glyph range in the run's glyphs (visual order), from the clusters.
struct CClusterSpan {
    // A half-open range: endChar is the first character after the cluster.
    int firstChar, endChar;  // characters of the cluster
    // Both ends are included, counted from the left in visual order.
    int firstGlyph, lastGlyph;
};

// Groups neighbouring characters with equal cluster values, then finds the glyphs of each group.
// Left to right, the values 0, 0, 1, 3 with 4 glyphs give characters 0-1 on glyph 0, character 2
// on glyphs 1-2 and character 3 on glyph 3.
std::vector<CClusterSpan> Clusters(const PObj::CArray<unsigned short>& clusters, int glyphCount, bool rtl)
{
    std::vector<CClusterSpan> spans;
    const int length = clusters.Size();
    int i = 0;
    while (i < length) {
        int end = i + 1;
        while (end < length && clusters[end] == clusters[i])
            end++;
        spans.push_back({i, end, clusters[i], clusters[i]});
        i = end;
    }
    // The glyphs of a cluster run from its first glyph to the glyph before the next cluster's (in
    // the run's direction).
    for (size_t k = 0; k < spans.size(); k++) {
        if (!rtl) {
            const int next = k + 1 < spans.size() ? spans[k + 1].firstGlyph : glyphCount;
            // The maximum leaves a span at least its own first glyph.
            spans[k].lastGlyph = std::max(spans[k].firstGlyph, next - 1);
        } else {
            // Right to left, the cluster value is the rightmost glyph and the next cluster lies to
            // the left. The values 3, 1, 1, 0 give character 0 the glyphs 2-3, characters 1-2
            // glyph 1 and character 3 glyph 0. The last span reaches down to glyph 0, hence -1.
            const int next = k + 1 < spans.size() ? spans[k + 1].firstGlyph : -1;
            spans[k].lastGlyph = spans[k].firstGlyph;
            // Overwrites the raw cluster value. The loop must go upwards, so that the next span's
            // value is still unchanged when it is read.
            spans[k].firstGlyph = std::min(spans[k].firstGlyph, next + 1);
        }
    }
    return spans;
}

}  // namespace

// The result of the latest GlyphsShape, kept for GlyphsPlace. Face, em, xScale and glyphs tell
// whether it fits a request; advances and offsets are the answer.
struct CUniscribe::CPlacing {
    std::string face;
    double em = 0, xScale = 1;
    std::vector<unsigned short> glyphs;
    // Advances and offsets run parallel to glyphs, in whole device units.
    std::vector<int> advances;
    std::vector<PObj::CSize> offsets;
};

CUniscribe::CUniscribe() = default;
// Defined here, where CPlacing is a complete type, because destroying lastShaped needs its
// definition.
CUniscribe::~CUniscribe() = default;

void CUniscribe::checkHdc() const
{
    // Shaping, placing and glyph widths select a font into this context, so it must be set before
    // them. Itemising and the caret methods work without it.
    if (!hdc)
        POBJ_INTERNAL_ERROR();
}

bool CUniscribe::IsComplexScript(int script)
{
    // S_Other has no row in the table, so it has to be answered before the search.
    if (script == S_Other)
        return true;
    for (const CScriptEntry& entry : scriptTable)
        if (entry.id == script)
            return entry.complex;
    return false;
}

// Fills items with the runs plus an end marker, and attributes with one entry per character. Runs
// are found first, then merged and split, and only the final runs are analysed for breaks.
void CUniscribe::Itemize(const PObj::CUnicodeString& source, PObj::CArray<CScriptItem>& items,
                         PObj::CArray<CScriptLogicalAttributes>& attributes, bool rightToLeft) const
{
    // A zero-width space is itemised and broken as a space.
    std::wstring text(source.Ptr(), static_cast<size_t>(source.Length()));
    // Replaced one for one, so positions in the copy equal those in the source. CorrectBreaks
    // later gets the source to find where the zero-width spaces were.
    std::replace(text.begin(), text.end(), L'\x200B', L' ');
    const int length = static_cast<int>(text.size());
    // At least two entries, one run and the end marker, even for empty text.
    items.SetSize(std::max(length + 1, 2));
    tag_SCRIPT_CONTROL control;
    control.fLegacyBidiClass = 1;
    TextRendering::CScriptState state;
    state.uBidiLevel = rightToLeft ? 1 : 0;

    // Runs: pango's items, their bidi level and our script id.
    const std::string utf8 = Utf8(text.data(), length);
    int count = 0;
    // Empty text still yields one run of length 0 that carries the base direction.
    if (length == 0) {
        items[0] = CScriptItem();
        items[0].a.s = state;
        items[0].a.fRTL = items[0].a.fLayoutRTL = rightToLeft ? 1 : 0;
        count = 1;
    } else {
        PangoAttrList* none = pango_attr_list_new();
        // The list and its items belong to this method: each item is freed in the loop, the list
        // after it.
        GList* list = pango_itemize_with_base_dir(ItemisingContext(), rightToLeft ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR,
                                                  utf8.c_str(), 0, static_cast<int>(utf8.size()), none, nullptr);
        pango_attr_list_unref(none);
        for (GList* node = list; node; node = node->next) {
            auto* item = static_cast<PangoItem*>(node->data);
            CScriptItem run;
            // Pango counts bytes while a run's start counts characters: after a leading two-byte
            // letter, offset 2 becomes position 1.
            run.iCharPos = static_cast<int>(g_utf8_pointer_to_offset(utf8.c_str(), utf8.c_str() + item->offset));
            run.a.eScript = static_cast<uint16_t>(ScriptId(static_cast<GUnicodeScript>(item->analysis.script)));
            // An odd bidi level means right to left.
            run.a.fRTL = run.a.fLayoutRTL = item->analysis.level & 1;
            run.a.s = state;
            run.a.s.uBidiLevel = item->analysis.level & 0x1F;
            // Pango splits at font changes too; such neighbours of one script and level are one run.
            if (count > 0 && items[count - 1].a.eScript == run.a.eScript && items[count - 1].a.s.uBidiLevel == run.a.s.uBidiLevel) {
                // Dropping the item is enough to join it, since a run's length comes from the
                // start of the next one. It is freed here because continue skips the release
                // below.
                pango_item_free(item);
                continue;
            }
            // Keeps one entry free behind the new run for the end marker.
            if (count + 1 >= items.Size())
                items.SetSize(count + 2);
            items[count++] = run;
            pango_item_free(item);
        }
        g_list_free(list);
    }
    if (count < 1)
        POBJ_INTERNAL_ERROR();
    items.SetSize(count + 1);
    items[count] = CScriptItem();
    // The marker starts at the text's end, so the length of each run, the last included, is the
    // next start minus its own.
    items[count].iCharPos = length;

    // Merging must come before splitting, as it would join the pieces of a long simple run again.
    MergeSimpleRuns(items);
    SplitLongRuns(items);

    // Break attributes run by run.
    attributes.DeleteAll();
    attributes.SetBufferSize(length);
    // Stops before the end marker, which has no text of its own.
    for (int r = 0; r + 1 < items.Size(); r++) {
        const int first = items[r].iCharPos, runLength = items[r + 1].iCharPos - first;
        const std::string part = Utf8(text.data() + first, runLength);
        // Pango wants one entry more than there are characters, for the position after the last.
        std::vector<PangoLogAttr> logs(static_cast<size_t>(runLength) + 1);
        pango_get_log_attrs(part.c_str(), static_cast<int>(part.size()), items[r].a.s.uBidiLevel, pango_language_get_default(),
                            logs.data(), runLength + 1);
        for (int i = 0; i < runLength; i++) {
            CScriptLogicalAttributes a;
            // The flag means a break before character i. The start of a run gets none here,
            // because the analysis did not see the text before it; MarkRunStartBreaks adds those
            // that follow white space.
            a.fSoftBreak = i > 0 && logs[static_cast<size_t>(i)].is_line_break;
            a.fWhiteSpace = logs[static_cast<size_t>(i)].is_white;
            a.fCharStop = logs[static_cast<size_t>(i)].is_cursor_position;
            a.fWordStop = logs[static_cast<size_t>(i)].is_word_start;
            attributes.Add(a);
        }
    }
    // Both corrections index attributes by text position, so they have to wait until all runs are
    // added.
    MarkRunStartBreaks(items, attributes);
    CorrectBreaks(source, attributes);
}

// Joins a simple run to a simple one before it when direction and level agree. With Latin at 0,
// Cyrillic at 5, Hebrew at 9 and the end at 12, the Cyrillic item goes and the first run covers 0
// to 9.
void CUniscribe::MergeSimpleRuns(PObj::CArray<CScriptItem>& items)
{
    // Starts at the last run, just before the end marker, and goes down, so a deletion does not
    // move the items still to be visited. Run 0 has nothing before it to join.
    for (int r = items.Size() - 2; r >= 1; r--) {
        CScriptItem& run = items[r];
        if (IsComplexScript(run.a.eScript))
            continue;
        const CScriptItem& before = items[r - 1];
        if (IsComplexScript(before.a.eScript) || run.a.fRTL != before.a.fRTL || run.a.fLayoutRTL != before.a.fLayoutRTL ||
            run.a.s.uBidiLevel != before.a.s.uBidiLevel) {
            // A simple run that stays separate loses its script id, as later runs of other simple
            // scripts may already have been joined to it.
            run.a.eScript = S_Neutral;
            continue;
        }
        items.DeleteAt(r, 1);
    }
}

// Cuts pieces of maxRunSize from the end, so the remainder comes first. If the limit were 100, a
// run from 0 to 250 would become runs at 0, 50 and 150.
void CUniscribe::SplitLongRuns(PObj::CArray<CScriptItem>& items)
{
    for (int r = items.Size() - 2; r >= 0; r--) {
        while (items[r + 1].iCharPos - items[r].iCharPos > maxRunSize) {
            CScriptItem tail = items[r];
            tail.iCharPos = items[r + 1].iCharPos - maxRunSize;
            // The tail becomes item r + 1, so the loop condition now measures the shortened run r.
            // Going down through the runs keeps the indexes of the earlier ones valid.
            items.InsertAt(tail, r + 1);
        }
    }
}

// Restores the breaks lost by analysing each run alone, where the character before the run was not
// visible.
void CUniscribe::MarkRunStartBreaks(const PObj::CArray<CScriptItem>& items, PObj::CArray<CScriptLogicalAttributes>& attributes)
{
    for (int r = 1; r + 1 < items.Size(); r++) {
        const int p = items[r].iCharPos;
        // The bounds leave out the text's start and empty runs at its end, where there is no
        // character before or at p.
        if (p > 0 && p < attributes.Size() && attributes[p - 1].fWhiteSpace) {
            attributes[p].fSoftBreak = 1;
            attributes[p].fWordStop = 1;
        }
    }
}

void CUniscribe::CorrectBreaks(const PObj::CUnicodeString& text, PObj::CArray<CScriptLogicalAttributes>& attributes)
{
    // The loop reads text and attributes with one index, so their lengths must agree.
    if (attributes.Size() != text.Length()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    for (int i = 1; i < attributes.Size(); i++) {
        const wchar_t before = text[i - 1], at = text[i];
        // A hyphen or full stop stays on the line of the word it follows; after white space the
        // break before it remains.
        if (!attributes[i - 1].fWhiteSpace && attributes[i].fSoftBreak && (at == L'-' || at == L'.'))
            attributes[i].fSoftBreak = 0;
        // The source still holds the zero-width space here. A break is forced after the last of a
        // white sequence only, before the first visible character.
        if (before == L'\x200B' && !IsWhite(at))
            attributes[i].fSoftBreak = 1;
    }
}

// On return order[i] is the index of the run shown at visual place i, counted from the left.
// Levels 0, 1, 1, 0 give 0, 2, 1, 3.
void CUniscribe::ConvertVisualToLogical(const PObj::CArray<unsigned char>& levels, PObj::CArray<int>& order) const
{
    const int count = levels.Size();
    order.SetSize(count);
    for (int i = 0; i < count; i++)
        order[i] = i;
    // Without an odd level lowestOdd stays 0xFF, no pass is made and the order remains the logical
    // one.
    int highest = 0, lowestOdd = 0xFF;
    for (int i = 0; i < count; i++) {
        highest = std::max<int>(highest, levels[i]);
        if (levels[i] & 1)
            lowestOdd = std::min<int>(lowestOdd, levels[i]);
    }
    // From the highest level down to the lowest odd one, every sequence at that level or above is
    // reversed.
    for (int level = highest; level >= lowestOdd && level > 0; level--) {
        int i = 0;
        while (i < count) {
            // Levels are read through order because earlier passes have already moved runs.
            if (levels[order[i]] < level) {
                i++;
                continue;
            }
            int end = i;
            while (end < count && levels[order[end]] >= level)
                end++;
            std::reverse(order.GetPtr() + i, order.GetPtr() + end);
            i = end;
        }
    }
}

// Shapes one run in one direction and records the positions for GlyphsPlace. The text must not be
// empty: a run without glyphs ends in an internal error.
void CUniscribe::GlyphsShape(TextRendering::IFont* font, const PObj::CUnicodeString& text, CScriptAnalysis& analysis,
                             PObj::CArray<unsigned short>& glyphs, PObj::CArray<CScriptVisualAttributes>& attributes,
                             PObj::CArray<unsigned short>& clusters) const
{
    checkHdc();
    CRadoFont* rado = PObj::CheckCast<CRadoFont>(font);
    WEMU::CGdiObjectSwitcher select(hdc, rado->Handle());
    const int length = text.Length();
    // A first estimate with room for more glyphs than characters; it is enlarged below if needed
    // and cut to the true count at the end.
    glyphs.SetSize(length * 3 / 2 + 16);
    attributes.SetSize(length * 3 / 2 + 16);
    clusters.SetSize(length);

    double xScale = 1;
    hb_font_t* shaping = ShapingFont(font, xScale);
    hb_buffer_t* buffer = hb_buffer_create();
    // The characters are read as 32-bit code points, so the cluster values that come back are
    // character indexes into text.
    hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(text.Ptr()), length, 0, length);
    hb_buffer_guess_segment_properties(buffer);
    // The run's bidi direction decides, whatever the text itself would suggest. Script and
    // language remain those guessed from the text.
    hb_buffer_set_direction(buffer, analysis.fRTL ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_shape(shaping, buffer, nullptr, 0);
    unsigned int count = 0;
    // Both arrays belong to the buffer, so it may be destroyed only after the last read from them.
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    const int glyphCount = static_cast<int>(count);
    if (glyphCount < 1) {
        hb_buffer_destroy(buffer);
        hb_font_destroy(shaping);
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (glyphCount > glyphs.Size()) {
        glyphs.SetSize(glyphCount);
        attributes.SetSize(glyphCount);
    }
    // Filled separately and moved into lastShaped at the end, so the error return above leaves the
    // earlier record in place.
    auto placing = std::make_unique<CPlacing>();
    WEMU::CFontFaceFile file;
    WEMU::GetFontFaceFile(rado->Handle(), file);
    placing->face = file.Path.Ptr();
    placing->em = file.Em;
    placing->xScale = file.XScale;
    // The first glyph of each cluster in logical order (the leftmost for left to right, the
    // rightmost for right to left).
    std::map<unsigned int, int> first;
    // Glyphs come in visual order. Left to right, the first one met is kept: clusters 0, 0, 2 give
    // 0 at glyph 0 and 2 at glyph 2. Right to left, later ones overwrite: clusters 2, 0, 0 give 0
    // at glyph 2 and 2 at glyph 0.
    for (int g = 0; g < glyphCount; g++) {
        const unsigned int cluster = info[g].cluster;
        auto found = first.find(cluster);
        if (found == first.end())
            first[cluster] = g;
        else if (analysis.fRTL)
            found->second = g;
    }
    for (int g = 0; g < glyphCount; g++) {
        // Glyph numbers are stored in 16 bits; a larger one becomes 0xFFFF instead of wrapping to
        // another glyph.
        glyphs[g] = static_cast<unsigned short>(std::min<unsigned int>(info[g].codepoint, 0xFFFF));
        CScriptVisualAttributes a;
        a.fClusterStart = first[info[g].cluster] == g;
        a.fZeroWidth = positions[g].x_advance == 0;
        const gunichar c = static_cast<gunichar>(text[static_cast<int>(info[g].cluster)]);
        // Only a glyph that does not start its cluster can be a diacritic, so a mark standing
        // alone is treated as an ordinary character.
        a.fDiacritic = !a.fClusterStart && hb_ot_layout_get_glyph_class(hb_font_get_face(shaping), info[g].codepoint) ==
                                               HB_OT_LAYOUT_GLYPH_CLASS_MARK;
        a.uJustification = a.fDiacritic ? 0 : IsWhite(static_cast<wchar_t>(c)) ? 4 : 2;
        attributes[g] = a;
        placing->glyphs.push_back(glyphs[g]);
        placing->advances.push_back(Units(positions[g].x_advance));
        // HarfBuzz counts y upwards, the offsets here count it downwards, hence the sign.
        placing->offsets.push_back(PObj::CSize(Units(positions[g].x_offset), -Units(positions[g].y_offset)));
    }
    // Each character takes the first glyph of the cluster it belongs to.
    auto cluster = first.begin();
    // The map is sorted by character, so one forward walk is enough. With clusters starting at
    // characters 0 and 2 on glyphs 0 and 1, three characters get 0, 0, 1.
    for (int i = 0; i < length; i++) {
        while (std::next(cluster) != first.end() && std::next(cluster)->first <= static_cast<unsigned int>(i))
            ++cluster;
        clusters[i] = static_cast<unsigned short>(cluster->second);
    }
    glyphs.SetSize(glyphCount);
    attributes.SetSize(glyphCount);
    lastShaped = std::move(placing);
    hb_buffer_destroy(buffer);
    hb_font_destroy(shaping);
}

// Just the latest shaping is remembered, so a run must be placed before another is shaped if it is
// to keep its kerning and mark positions.
void CUniscribe::GlyphsPlace(TextRendering::IFont* font, CScriptAnalysis&, const PObj::CArray<unsigned short>& glyphs,
                             const PObj::CArray<CScriptVisualAttributes>&, PObj::CArray<PObj::CSize>& offsets,
                             PObj::CArray<int>& advances, _ABC& extents) const
{
    checkHdc();
    CRadoFont* rado = PObj::CheckCast<CRadoFont>(font);
    WEMU::CGdiObjectSwitcher select(hdc, rado->Handle());
    const int count = glyphs.Size();
    offsets.SetSize(count);
    advances.SetSize(count);
    WEMU::CFontFaceFile file;
    WEMU::GetFontFaceFile(rado->Handle(), file);
    // The glyphs just shaped in this font keep their shaped positions (kerning, marks); others take
    // their plain advances.
    bool shaped = lastShaped && lastShaped->face == file.Path.Ptr() && lastShaped->em == file.Em &&
                  lastShaped->xScale == file.XScale && static_cast<int>(lastShaped->glyphs.size()) == count;
    // The same font and count are not enough; each glyph must agree too, or the whole run takes
    // plain advances.
    for (int g = 0; shaped && g < count; g++)
        shaped = lastShaped->glyphs[static_cast<size_t>(g)] == glyphs[g];
    double xScale = 1;
    // Needed even when the shaped positions are used, for the boxes of the outer glyphs below.
    hb_font_t* shaping = ShapingFont(font, xScale);
    int total = 0;
    for (int g = 0; g < count; g++) {
        if (shaped) {
            advances[g] = lastShaped->advances[static_cast<size_t>(g)];
            offsets[g] = lastShaped->offsets[static_cast<size_t>(g)];
        } else {
            advances[g] = Units(hb_font_get_glyph_h_advance(shaping, glyphs[g]));
            offsets[g] = PObj::CSize(0, 0);
        }
        total += advances[g];
    }
    // Without glyphs all three widths stay 0.
    extents = _ABC();
    if (count > 0) {
        hb_glyph_extents_t firstBox{}, lastBox{};
        hb_font_get_glyph_extents(shaping, glyphs[0], &firstBox);
        hb_font_get_glyph_extents(shaping, glyphs[count - 1], &lastBox);
        extents.abcA = Units(firstBox.x_bearing);
        // The space between the last glyph's right edge and its advance, negative if the glyph
        // overhangs. Advances 10 and 12, a first bearing of 1 and a last right edge of 11 give A
        // 1, C 1 and B 20.
        extents.abcC = advances[count - 1] - Units(lastBox.x_bearing + lastBox.width);
        // Limited to 0 before the conversion, as a negative width would turn into a huge unsigned
        // one.
        extents.abcB = static_cast<unsigned int>(std::max(0, total - extents.abcA - extents.abcC));
    }
    hb_font_destroy(shaping);
}

void CUniscribe::GetGlyphWidth(TextRendering::IFont* font, unsigned short glyph, _ABC& extents) const
{
    checkHdc();
    CRadoFont* rado = PObj::CheckCast<CRadoFont>(font);
    WEMU::CGdiObjectSwitcher select(hdc, rado->Handle());
    double xScale = 1;
    hb_font_t* shaping = ShapingFont(font, xScale);
    hb_glyph_extents_t box{};
    hb_font_get_glyph_extents(shaping, glyph, &box);
    const int advance = Units(hb_font_get_glyph_h_advance(shaping, glyph));
    extents.abcA = Units(box.x_bearing);
    extents.abcB = static_cast<unsigned int>(std::max(0, Units(box.width)));
    // Taken as the remainder, so the three widths add up to the rounded advance: bearing 1, width
    // 8 and advance 10 leave 1.
    extents.abcC = advance - extents.abcA - static_cast<int>(extents.abcB);
    hb_font_destroy(shaping);
}

// Gives the distance from the run's left edge to the caret before the character at position; the
// position after the last character is allowed.
int CUniscribe::CaretPositionToOffset(int position, const PObj::CArray<unsigned short>& clusters,
                                      const PObj::CArray<unsigned short>& glyphs, const PObj::CArray<CScriptVisualAttributes>&,
                                      const PObj::CArray<int>& advances, CScriptAnalysis analysis) const
{
    const int length = clusters.Size();
    if (position < 0 || position > length || advances.Size() != glyphs.Size()) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    int total = 0;
    for (int g = 0; g < advances.Size(); g++)
        total += advances[g];
    const bool rtl = analysis.fRTL;
    // The end of the text is the left edge for right to left and the right edge otherwise. No
    // cluster contains this position, so it is answered before the search.
    if (position == length)
        return rtl ? 0 : total;
    for (const CClusterSpan& span : Clusters(clusters, glyphs.Size(), rtl)) {
        if (position < span.firstChar || position >= span.endChar)
            continue;
        int left = 0, width = 0;
        // Glyphs are in visual order, so the advances before the first glyph add up to the
        // cluster's left edge in both directions.
        for (int g = 0; g < span.firstGlyph; g++)
            left += advances[g];
        for (int g = span.firstGlyph; g <= span.lastGlyph && g < advances.Size(); g++)
            width += advances[g];
        // The characters of a cluster share its width evenly.
        const int share = width * (position - span.firstChar) / (span.endChar - span.firstChar);
        // Right to left, the share is taken from the right edge: with left 20 and width 10 those
        // characters are at 30, 27 and 24.
        return rtl ? left + width - share : left + share;
    }
    POBJ_INTERNAL_ERROR();
    return 0;
}

// Measures each caret position with CaretPositionToOffset and takes the nearest, so it agrees with
// that method in both directions. An offset outside the run gives the nearer end.
int CUniscribe::OffsetToCaretPosition(int offset, const PObj::CArray<unsigned short>& clusters,
                                      const PObj::CArray<unsigned short>& glyphs,
                                      const PObj::CArray<CScriptVisualAttributes>& attributes,
                                      const PObj::CArray<int>& advances, CScriptAnalysis analysis) const
{
    int best = 0, bestDistance = -1;
    for (int position = 0; position <= clusters.Size(); position++) {
        const int x = CaretPositionToOffset(position, clusters, glyphs, attributes, advances, analysis);
        const int distance = std::abs(x - offset);
        // A tie keeps the earlier position: with two advances of 10 left to right, offset 5 gives
        // 0 and offset 6 gives 1. The -1 makes the first position count in any case.
        if (bestDistance < 0 || distance < bestDistance) {
            best = position;
            bestDistance = distance;
        }
    }
    return best;
}
