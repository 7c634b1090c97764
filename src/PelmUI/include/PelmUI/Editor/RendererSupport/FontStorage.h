// Screen fonts of the text editor and the process's font storage: fonts made from the text model's
// font formatting, kept in a most-recently-used cache of at most 256 fonts, and the vertical ("@")
// face names.
#pragma once

#include "Engine/Text.h"
#include "PObj/List.h"
#include "PObj/Map.h"
#include "PObj/Ptr.h"
#include "PObj/Rational.h"
#include "TextRendering/Shaping.h"
#include "Wemu/GdiWrappers.h"

// A native font made from a face name, a height and style flags, with its metrics and a cache of
// glyph indices. Sizes are device units.
class PELM_EXPORT CRadoFont : public TextRendering::IFont {
public:
    enum { MaxFaceNameLength = 31 };
    // A face name over 31 characters, or no native font made, is an internal error.
    CRadoFont(const PObj::CUnicodeString& faceName, int height, int width, bool bold, bool italic, bool underline,
              bool strikeOut, int family, int angle);
    ~CRadoFont() override;

    int Height() const override { return height; }
    int Width() const override { return width; }
    int Ascent() const override { return ascent; }
    int Descent() const override { return descent; }
    int InternalLeading() const override { return internalLeading; }
    // Asked of the native font once per character; 0xFFFF when it has no glyph.
    unsigned short GetGlyphIndex(wchar_t c) const override;
    PObj::CUnicodeString GetFaceName() const override { return name; }

    int GetFontAngle() const { return angle; }
    bool IsBold() const { return bold; }
    bool IsItalic() const { return italic; }
    bool IsStrikeOut() const { return strikeOut; }
    const PObj::CUnicodeString& Name() const { return name; }
    int AveWidth() const { return aveWidth; }
    NSFONT* Handle() const { return font.Handle(); }

    // The native pitch-and-family of a font family: 0 roman, 1 swiss, 2 modern, 3 decorative.
    static int translateFontFamily(int family);

private:
    WEMU::CFont font;
    PObj::CUnicodeString name;
    int height, width;
    bool bold, italic, strikeOut;
    int angle;
    int ascent = 0, descent = 0, internalLeading = 0, aveWidth = 0;
    mutable PObj::CMap<unsigned int, unsigned short> glyphs;
};

// A cached font and the width scale it was made for (per mille; 0 when not selected by the mask).
class PELM_EXPORT CFontNode : public PObj::CListNodeBase {
public:
    CFontNode(const IFontFormatting* formatting, unsigned int mask, const PObj::CUnicodeString& faceName, int angle,
              const PObj::rational& scale);
    // Whether the node's font is the one for these; a node without a font is an internal error.
    bool Matches(const IFontFormatting* formatting, unsigned int mask, const PObj::CUnicodeString& faceName, int angle,
                 const PObj::rational& scale) const;
    const PObj::CPtr<CRadoFont>& Font() const { return font; }
    int WidthScale() const { return widthScale; }

private:
    PObj::CPtr<CRadoFont> font;
    int widthScale = 0;
};

// The fonts in most-recently-used order (the first node was used last), at most 256.
class PELM_EXPORT CFontCache : public PObj::CListBase {
public:
    enum : unsigned int {
        M_Bold = 0x1,
        M_Italic = 0x2,
        M_StrikeOut = 0x8,
        M_Size = 0x10000,
        M_FaceName = 0x20000,
        M_WidthScale = 0x40000,
        M_All = 0x7000B,
    };
    enum { MaxNodes = 256 };
    ~CFontCache() override;
    PObj::CPtr<CRadoFont> Font(const IFontFormatting* formatting, unsigned int mask, const PObj::CUnicodeString& faceName,
                               int angle, const PObj::rational& scale);
    void Empty() { DeleteAll(); }
    // The formatting's size (twips) times the scale, rounded.
    static int ScaledHeight(const IFontFormatting* formatting, const PObj::rational& scale);
};

// Vertical face names: "@" and the name when such a face is installed, else the name.
class PELM_EXPORT CVerticalFontNameTool {
public:
    PObj::CUnicodeString GetVerticalFontName(const PObj::CUnicodeString& faceName);
    void Reset() { names.DeleteAll(); }
    static bool IsVerticalFont(const PObj::CUnicodeString& faceName);

private:
    PObj::CMap<PObj::CUnicodeString, PObj::CUnicodeString> names;
};

// The process's font storage ("PelmUI.FontStorage", one object).
class PELM_EXPORT CFontStorage : public TextRendering::IFontStorage {
public:
    // The matching mode is not read.
    PObj::CPtr<TextRendering::IFont> GetFont(const IFontFormatting* formatting, int matchingMode, bool vertical, int angle,
                                             const PObj::rational& scale) override;
    PObj::CPtr<CRadoFont> GetRadoFont(const IFontFormatting* formatting, bool vertical, int angle,
                                      const PObj::rational& scale);
    // Every font and vertical name goes: fonts are made anew.
    void ClearStorage();
    int CachedFonts() const { return cache.NumberOfChildren(); }

private:
    CFontCache cache;
    CVerticalFontNameTool verticalNames;
};

// The storage, created by its registered name; an object of another class is an internal error.
PELM_EXPORT PObj::CPtr<CFontStorage> GetFontStorage();
