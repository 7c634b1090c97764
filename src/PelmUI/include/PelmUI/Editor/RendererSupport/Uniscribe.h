// The shaping object handed to the text renderer: runs of one script and direction with their bidi
// levels (pango's itemiser), break attributes (pango's), glyphs and their placing (HarfBuzz over the
// screen font's face), carets from clusters; plus the run merging, splitting and break corrections
// of our own.
#pragma once

#include <memory>

#include "PObj/Ptr.h"
#include "TextRendering/Shaping.h"

struct CGContext;

class PELM_EXPORT CUniscribe : public TextRendering::IUniscribe {
public:
    // No run handed to the renderer is longer.
    enum { maxRunSize = 32767 };
    // Script ids of runs (0: neutral, merged into its neighbours).
    enum TScript {
        S_Neutral = 0, S_Latin, S_Greek, S_Cyrillic, S_Armenian, S_Hebrew, S_Arabic, S_Syriac, S_Thaana, S_Devanagari,
        S_Bengali, S_Gurmukhi, S_Gujarati, S_Oriya, S_Tamil, S_Telugu, S_Kannada, S_Malayalam, S_Sinhala, S_Thai,
        S_Lao, S_Tibetan, S_Myanmar, S_Georgian, S_Hangul, S_Ethiopic, S_Khmer, S_Mongolian, S_Han, S_Hiragana,
        S_Katakana, S_Bopomofo, S_Other, S_Count
    };

    CUniscribe();
    ~CUniscribe() override;

    void Itemize(const PObj::CUnicodeString& text, PObj::CArray<TextRendering::CScriptItem>& items,
                 PObj::CArray<TextRendering::CScriptLogicalAttributes>& attributes, bool rightToLeft) const override;
    void ConvertVisualToLogical(const PObj::CArray<unsigned char>& levels, PObj::CArray<int>& order) const override;
    void GlyphsShape(TextRendering::IFont* font, const PObj::CUnicodeString& text, TextRendering::CScriptAnalysis& analysis,
                     PObj::CArray<unsigned short>& glyphs, PObj::CArray<TextRendering::CScriptVisualAttributes>& attributes,
                     PObj::CArray<unsigned short>& clusters) const override;
    void GlyphsPlace(TextRendering::IFont* font, TextRendering::CScriptAnalysis& analysis,
                     const PObj::CArray<unsigned short>& glyphs,
                     const PObj::CArray<TextRendering::CScriptVisualAttributes>& attributes,
                     PObj::CArray<PObj::CSize>& offsets, PObj::CArray<int>& advances, _ABC& extents) const override;
    void GetGlyphWidth(TextRendering::IFont* font, unsigned short glyph, _ABC& extents) const override;
    // Positions are characters of the run (0 to its length); offsets are along the run from its
    // left edge.
    int CaretPositionToOffset(int position, const PObj::CArray<unsigned short>& clusters,
                              const PObj::CArray<unsigned short>& glyphs,
                              const PObj::CArray<TextRendering::CScriptVisualAttributes>& attributes,
                              const PObj::CArray<int>& advances, TextRendering::CScriptAnalysis analysis) const override;
    int OffsetToCaretPosition(int offset, const PObj::CArray<unsigned short>& clusters,
                              const PObj::CArray<unsigned short>& glyphs,
                              const PObj::CArray<TextRendering::CScriptVisualAttributes>& attributes,
                              const PObj::CArray<int>& advances, TextRendering::CScriptAnalysis analysis) const override;

    // The context shaping measures with (not owned; null unbinds). Every call that takes a font
    // needs one (internal error otherwise).
    void SetHdc(CGContext* context) { hdc = context; }
    CGContext* GetHdc() const { return hdc; }

    // Whether runs of the script need shaping of their own (they are never merged).
    static bool IsComplexScript(int script);

    // The post-processing of itemised runs and break attributes, on their own.
    static void MergeSimpleRuns(PObj::CArray<TextRendering::CScriptItem>& items);
    static void SplitLongRuns(PObj::CArray<TextRendering::CScriptItem>& items);
    static void MarkRunStartBreaks(const PObj::CArray<TextRendering::CScriptItem>& items,
                                   PObj::CArray<TextRendering::CScriptLogicalAttributes>& attributes);
    static void CorrectBreaks(const PObj::CUnicodeString& text, PObj::CArray<TextRendering::CScriptLogicalAttributes>& attributes);

private:
    struct CPlacing;
    void checkHdc() const;

    CGContext* hdc = nullptr;
    // The positions of the last shaped run, which placing the same glyphs in the same font takes.
    mutable std::unique_ptr<CPlacing> lastShaped;
};

// Binds the shaping object to a context for the scope.
class PELM_EXPORT CUniscribeInitializer {
public:
    CUniscribeInitializer(CUniscribe* uniscribe, CGContext* context) : uniscribe(uniscribe)
    {
        if (uniscribe)
            uniscribe->SetHdc(context);
    }
    ~CUniscribeInitializer()
    {
        if (uniscribe)
            uniscribe->SetHdc(nullptr);
    }
    CUniscribeInitializer(const CUniscribeInitializer&) = delete;
    CUniscribeInitializer& operator=(const CUniscribeInitializer&) = delete;

private:
    CUniscribe* uniscribe;
};
