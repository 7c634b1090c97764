// The renderer's font and shaping inputs, which the system provides: screen fonts (IFont), the font
// storage (IFontStorage) and the shaping object (IUniscribe) with the records of its calls, laid out
// bit for bit as the Uniscribe records of the same names. Slot orders are fixed.
#pragma once

#include <cstdint>

#include "Engine/Text.h"
#include "PObj/Array.h"
#include "PObj/Geometry.h"
#include "PObj/Rational.h"

// A glyph's extents: the space before it, its black box and the space after it.
struct _ABC {
    int abcA = 0;
    unsigned int abcB = 0;
    int abcC = 0;
};

// Itemising options: the default language and flags; bit 23 is the legacy bidi class flag.
struct tag_SCRIPT_CONTROL {
    uint32_t uDefaultLanguage : 16;
    uint32_t fContextDigits : 1;
    uint32_t fInvertPreBoundDir : 1;
    uint32_t fInvertPostBoundDir : 1;
    uint32_t fLinkStringBefore : 1;
    uint32_t fLinkStringAfter : 1;
    uint32_t fNeutralOverride : 1;
    uint32_t fNumericOverride : 1;
    uint32_t fLegacyBidiClass : 1;
    uint32_t fMergeNeutralItems : 1;
    uint32_t fReserved : 7;
    tag_SCRIPT_CONTROL()
        : uDefaultLanguage(0), fContextDigits(0), fInvertPreBoundDir(0), fInvertPostBoundDir(0), fLinkStringBefore(0),
          fLinkStringAfter(0), fNeutralOverride(0), fNumericOverride(0), fLegacyBidiClass(0), fMergeNeutralItems(0),
          fReserved(0)
    {
    }
};
static_assert(sizeof(tag_SCRIPT_CONTROL) == 4, "SCRIPT_CONTROL is 32 bits");

namespace TextRendering {

// The bidi state of a run: the level in bits 0 to 4, then flags.
struct CScriptState {
    uint16_t uBidiLevel : 5;
    uint16_t fOverrideDirection : 1;
    uint16_t fInhibitSymSwap : 1;
    uint16_t fCharShape : 1;
    uint16_t fDigitSubstitute : 1;
    uint16_t fInhibitLigate : 1;
    uint16_t fDisplayZWG : 1;
    uint16_t fArabicNumContext : 1;
    uint16_t fGcpClusters : 1;
    uint16_t fReserved : 1;
    uint16_t fEngineReserved : 2;
    CScriptState()
        : uBidiLevel(0), fOverrideDirection(0), fInhibitSymSwap(0), fCharShape(0), fDigitSubstitute(0),
          fInhibitLigate(0), fDisplayZWG(0), fArabicNumContext(0), fGcpClusters(0), fReserved(0), fEngineReserved(0)
    {
    }
};
static_assert(sizeof(CScriptState) == 2, "SCRIPT_STATE is 16 bits");

// A run's analysis: the script id in bits 0 to 9, right-to-left in bit 10, layout right-to-left in bit
// 11, four flags; then the state.
struct CScriptAnalysis {
    uint16_t eScript : 10;
    uint16_t fRTL : 1;
    uint16_t fLayoutRTL : 1;
    uint16_t fLinkBefore : 1;
    uint16_t fLinkAfter : 1;
    uint16_t fLogicalOrder : 1;
    uint16_t fNoGlyphIndex : 1;
    CScriptState s;
    CScriptAnalysis() : eScript(0), fRTL(0), fLayoutRTL(0), fLinkBefore(0), fLinkAfter(0), fLogicalOrder(0), fNoGlyphIndex(0)
    {
    }
};
static_assert(sizeof(CScriptAnalysis) == 4, "SCRIPT_ANALYSIS is 32 bits");

// A run: the index of its first character and its analysis.
struct CScriptItem {
    int iCharPos = 0;
    CScriptAnalysis a;
};

// A character's break attributes: 0x01 soft break, 0x02 white space, 0x04 character stop, 0x08 word
// stop, 0x10 invalid.
struct CScriptLogicalAttributes {
    uint8_t fSoftBreak : 1;
    uint8_t fWhiteSpace : 1;
    uint8_t fCharStop : 1;
    uint8_t fWordStop : 1;
    uint8_t fInvalid : 1;
    uint8_t fReserved : 3;
    CScriptLogicalAttributes() : fSoftBreak(0), fWhiteSpace(0), fCharStop(0), fWordStop(0), fInvalid(0), fReserved(0) {}
};
static_assert(sizeof(CScriptLogicalAttributes) == 1, "SCRIPT_LOGATTR is 8 bits");

// A glyph's attributes: justification in bits 0 to 3, cluster start, diacritic, zero width.
struct CScriptVisualAttributes {
    uint16_t uJustification : 4;
    uint16_t fClusterStart : 1;
    uint16_t fDiacritic : 1;
    uint16_t fZeroWidth : 1;
    uint16_t fReserved : 1;
    uint16_t fShapeReserved : 8;
    CScriptVisualAttributes()
        : uJustification(0), fClusterStart(0), fDiacritic(0), fZeroWidth(0), fReserved(0), fShapeReserved(0)
    {
    }
};
static_assert(sizeof(CScriptVisualAttributes) == 2, "SCRIPT_VISATTR is 16 bits");

// A screen font: sizes in device units.
class IFont : public virtual PObj::IObject {
public:
    virtual int Height() const = 0;
    virtual int Width() const = 0;
    virtual int Ascent() const = 0;
    virtual int Descent() const = 0;
    virtual int InternalLeading() const = 0;
    // 0xFFFF when the font has no glyph for the character.
    virtual unsigned short GetGlyphIndex(wchar_t c) const = 0;
    ~IFont() override {}
    virtual PObj::CUnicodeString GetFaceName() const = 0;
};

class IFontStorage : public virtual PObj::IObject {
public:
    // The font of the formatting; the matching mode is the caller's hint.
    virtual PObj::CPtr<IFont> GetFont(const IFontFormatting* formatting, int matchingMode, bool vertical, int angle,
                                      const PObj::rational& scale) = 0;
    ~IFontStorage() override {}
};

// Splits text into runs, finds breaks, shapes and places runs, converts carets.
class IUniscribe : public virtual PObj::IObject {
public:
    virtual void Itemize(const PObj::CUnicodeString& text, PObj::CArray<CScriptItem>& items,
                         PObj::CArray<CScriptLogicalAttributes>& attributes, bool rightToLeft) const = 0;
    virtual void ConvertVisualToLogical(const PObj::CArray<unsigned char>& levels, PObj::CArray<int>& order) const = 0;
    virtual void GlyphsShape(IFont* font, const PObj::CUnicodeString& text, CScriptAnalysis& analysis,
                             PObj::CArray<unsigned short>& glyphs, PObj::CArray<CScriptVisualAttributes>& attributes,
                             PObj::CArray<unsigned short>& clusters) const = 0;
    virtual void GlyphsPlace(IFont* font, CScriptAnalysis& analysis, const PObj::CArray<unsigned short>& glyphs,
                             const PObj::CArray<CScriptVisualAttributes>& attributes, PObj::CArray<PObj::CSize>& offsets,
                             PObj::CArray<int>& advances, _ABC& extents) const = 0;
    virtual void GetGlyphWidth(IFont* font, unsigned short glyph, _ABC& extents) const = 0;
    virtual int CaretPositionToOffset(int position, const PObj::CArray<unsigned short>& clusters,
                                      const PObj::CArray<unsigned short>& glyphs,
                                      const PObj::CArray<CScriptVisualAttributes>& attributes,
                                      const PObj::CArray<int>& advances, CScriptAnalysis analysis) const = 0;
    virtual int OffsetToCaretPosition(int offset, const PObj::CArray<unsigned short>& clusters,
                                      const PObj::CArray<unsigned short>& glyphs,
                                      const PObj::CArray<CScriptVisualAttributes>& attributes,
                                      const PObj::CArray<int>& advances, CScriptAnalysis analysis) const = 0;
    ~IUniscribe() override {}
};

}  // namespace TextRendering
