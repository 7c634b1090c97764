// Fonts of the GDI: the logical-font record of every font object, and the text metrics and glyph
// indices of the face fontconfig matches for it, read with FreeType. Drawing keeps going through the
// Core Graphics layer's fonts (the same name map, so the same faces).
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstring>
#include <cwchar>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "GdiState.h"
#include "PObj/PortLayer.h"

namespace {

// Keeps a LOGFONTW beside each Core Graphics font and answers the measuring calls from that
// record, not from the font used for drawing. MatchFace turns the record's name, weight and slant
// into a cached FreeType face, and Scale adds the em size and horizontal stretch. Text metrics and
// the face-file query go through Scale, while glyph indices need the face alone. The face cache is
// shared by the process and searched under FontLock. For a font that comes without a record, one
// is built from its size and family: size 18 gives height -18, and no size gives -12.
LOGFONTW RecordOf(CTFontRef font)
{
    LOGFONTW record{};
    const CGFloat size = font ? std::fabs(CTFontGetSize(font)) : 0;
    record.lfHeight = -static_cast<LONG>(std::lround(size == 0 ? 12.0 : size));
    record.lfWeight = FW_NORMAL;
    record.lfCharSet = DEFAULT_CHARSET;
    if (const char* family = font ? CTFontGetFamilyName(font) : nullptr) {
        PObj::CUnicodeString name = PObj::Utf8ToWide(family, static_cast<int>(std::strlen(family)));
        std::wcsncpy(record.lfFaceName, name.Ptr(), 31);
    }
    return record;
}

// A face file read by FreeType; faces stay open for the life of the process (few are ever used).
struct CFace {
    // Null marks a lookup that failed; the entry stays in the cache so that the search is not
    // repeated.
    FT_Face face = nullptr;
    std::string path;
    int index = 0;
};

// The mutex is not recursive: MatchFace takes it, so a caller must not already hold it.
std::mutex& FontLock()
{
    static std::mutex lock;
    return lock;
}

FT_Library Library()
{
    // Initialised once, on first use. A failure is kept as null, and MatchFace then finds no face.
    static FT_Library library = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0)
            made = nullptr;
        return made;
    }();
    return library;
}

// The face fontconfig matches for the record's name (through the name map), weight and slant.
const CFace* MatchFace(const LOGFONTW& record)
{
    // The name field holds 32 characters and may be full with no terminator, so the length is
    // bounded.
    const PObj::CString utf8 = PObj::WideToUtf8(record.lfFaceName, static_cast<int>(wcsnlen(record.lfFaceName, 32)));
    const std::string family = utf8.Length() > 0 ? CTFontGetSubstituteFamily(utf8.Ptr()) : "DejaVu Sans";
    // Weight 0 means the caller does not care, and is treated as normal. This also lets 0 and 400
    // share one cache entry.
    const int weight = record.lfWeight <= 0 ? FW_NORMAL : static_cast<int>(record.lfWeight);
    const bool italic = record.lfItalic != 0;
    // The key holds the substituted family, so two names mapped to the same family share a face.
    // Entries are not erased and map nodes do not move, so the pointers handed out stay valid as
    // the map grows.
    static std::map<std::tuple<std::string, int, bool>, CFace> faces;
    std::lock_guard<std::mutex> guard(FontLock());
    auto key = std::make_tuple(family, weight, italic);
    auto found = faces.find(key);
    if (found != faces.end())
        return found->second.face ? &found->second : nullptr;
    // The entry is made before the search, so every early return below leaves a remembered failure
    // behind.
    CFace& entry = faces[key];
    if (!Library())
        return nullptr;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // fontconfig has its own weight scale: 400 becomes 80 and 700 becomes 200.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Both substitutions have to run before the match, which expects a completed pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    // The file string belongs to the match pattern, so it is copied into the entry before that
    // pattern is destroyed. The index picks one face out of a collection file.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        entry.path = reinterpret_cast<const char*>(file);
        entry.index = index;
        // A face with bitmap strikes only is turned down, because the scaling below relies on
        // outline units per em.
        if (FT_New_Face(Library(), entry.path.c_str(), index, &entry.face) != 0 || !FT_IS_SCALABLE(entry.face)) {
            if (entry.face)
                FT_Done_Face(entry.face);
            entry.face = nullptr;
        }
    }
    FcPatternDestroy(match);
    return entry.face ? &entry : nullptr;
}

// Font units of the face scaled to device units at the character height.
struct CScaled {
    const CFace* face = nullptr;
    double em = 12;
    double xScale = 1;
    // With 2048 units per em and an em of 20, 1900 units give 18.55 and round to 19.
    long Round(double units) const { return std::lround(units * em / face->face->units_per_EM); }
};

// Returns font units. The font's own average comes first, then the advance of 'x', then half the
// widest advance.
double AverageWidthUnits(FT_Face face)
{
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->xAvgCharWidth > 0)
        return os2->xAvgCharWidth;
    FT_Set_Char_Size(face, 0, face->units_per_EM * 64, 72, 72);
    FT_UInt glyph = FT_Get_Char_Index(face, 'x');
    // Loading without scaling keeps the advance in font units, like the other two results. Glyph 0
    // stands for a missing character and is not measured.
    if (glyph != 0 && FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE) == 0)
        return face->glyph->advance.x;
    return face->max_advance_width / 2.0;
}

// Fills in the face, em and stretch for a record; on false there is no face and the scale must not
// be used.
bool Scale(const LOGFONTW& record, CScaled& scaled)
{
    scaled.face = MatchFace(record);
    if (!scaled.face)
        return false;
    FT_Face face = scaled.face->face;
    const double units = face->units_per_EM;
    // A negative height is the em size itself; a positive one is the whole cell, ascent plus
    // descent. With 2048 units per em, ascender 1900 and descender -500, height 24 gives 24 * 2048
    // / 2400 = 20.48, so em 20. Zero gives 12.
    if (record.lfHeight < 0)
        scaled.em = -static_cast<double>(record.lfHeight);
    else if (record.lfHeight > 0)
        scaled.em = std::round(record.lfHeight * units / (face->ascender - face->descender));
    else
        scaled.em = 12;
    scaled.xScale = 1;
    // A requested width becomes a stretch against the natural average: width 10 where the face
    // averages 8 gives 1.25. Width 0 keeps the face's proportions.
    if (record.lfWidth > 0) {
        const double natural = AverageWidthUnits(face) * scaled.em / units;
        if (natural > 0)
            scaled.xScale = record.lfWidth / natural;
    }
    return true;
}

NSFONT* CurrentFont()
{
    NSFONT* font = WemuGdi::State().currentFont;
    return font ? font : NSFONT::DefaultFont();
}

}  // namespace

// The object takes its own reference, so the caller still has to release the one it holds.
NSFONT::NSFONT(CTFontRef font) : font(CTFontRetain(font)), record(RecordOf(font))
{
}

// The record is stored as requested, even when drawing uses a substitute face, and GetObjectW
// reports it from here.
NSFONT::NSFONT(CTFontRef font, const LOGFONTW& record) : font(CTFontRetain(font)), record(record)
{
}

NSFONT* CreateFontIndirectW(const LOGFONTW* record)
{
    if (!record) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    PObj::CString face = PObj::WideToUtf8(record->lfFaceName, static_cast<int>(wcsnlen(record->lfFaceName, 32)));
    CTFontRef font = CTFontCreateWithName(face.Ptr(), static_cast<CGFloat>(record->lfHeight));
    if (!font)
        return nullptr;
    auto* object = new NSFONT(font, *record);
    // The new object has retained the font, so the reference from the create call is given up
    // here.
    CTFontRelease(font);
    return object;
}

NSFONT* CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                    DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                    DWORD pitchAndFamily, const wchar_t* faceName)
{
    LOGFONTW record{};
    record.lfHeight = height;
    record.lfWidth = width;
    record.lfEscapement = escapement;
    record.lfOrientation = orientation;
    record.lfWeight = weight;
    // Any nonzero flag becomes 1. A plain cast to a byte would turn 256 into 0.
    record.lfItalic = static_cast<uint8_t>(italic != 0);
    record.lfUnderline = static_cast<uint8_t>(underline != 0);
    record.lfStrikeOut = static_cast<uint8_t>(strikeOut != 0);
    record.lfCharSet = static_cast<uint8_t>(charSet);
    record.lfOutPrecision = static_cast<uint8_t>(outPrecision);
    record.lfClipPrecision = static_cast<uint8_t>(clipPrecision);
    record.lfQuality = static_cast<uint8_t>(quality);
    record.lfPitchAndFamily = static_cast<uint8_t>(pitchAndFamily);
    // Copying at most 31 characters into the zeroed record leaves the last one as terminator.
    // Without a name the field stays empty and MatchFace uses its default family.
    if (faceName)
        std::wcsncpy(record.lfFaceName, faceName, 31);
    return CreateFontIndirectW(&record);
}

BOOL GetTextMetricsW(HDC, TEXTMETRICW* metrics)
{
    if (!metrics) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const LOGFONTW& record = CurrentFont()->LogFont();
    CScaled scaled;
    // The caller's structure is cleared only after this succeeds, so a failure leaves it
    // untouched.
    if (!Scale(record, scaled)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    FT_Face face = scaled.face->face;
    *metrics = TEXTMETRICW{};
    metrics->tmAscent = scaled.Round(face->ascender);
    // FreeType's descender is negative below the baseline, while the metric is a positive
    // distance.
    metrics->tmDescent = scaled.Round(-face->descender);
    // The height is the sum of the rounded parts, so the two always add up to it. In the example
    // at Scale, 19 + 5 = 24, and the internal leading is 24 - 20 = 4.
    metrics->tmHeight = metrics->tmAscent + metrics->tmDescent;
    metrics->tmInternalLeading = metrics->tmHeight - std::lround(scaled.em);
    // A face whose line height is smaller than its cell would give a negative gap, so that counts
    // as 0.
    metrics->tmExternalLeading = std::max(0L, scaled.Round(face->height - (face->ascender - face->descender)));
    metrics->tmAveCharWidth =
        record.lfWidth > 0 ? record.lfWidth : scaled.Round(AverageWidthUnits(face));
    metrics->tmMaxCharWidth = std::lround(face->max_advance_width * scaled.em / face->units_per_EM * scaled.xScale);
    metrics->tmWeight = record.lfWeight <= 0 ? FW_NORMAL : record.lfWeight;
    metrics->tmDigitizedAspectX = 96;
    metrics->tmDigitizedAspectY = 96;
    metrics->tmFirstChar = 0x20;
    metrics->tmLastChar = 0xFFFC;
    metrics->tmDefaultChar = 0x20;
    metrics->tmBreakChar = 0x20;
    metrics->tmItalic = record.lfItalic;
    metrics->tmUnderlined = record.lfUnderline;
    metrics->tmStruckOut = record.lfStrikeOut;
    metrics->tmPitchAndFamily = record.lfPitchAndFamily;
    metrics->tmCharSet = record.lfCharSet;
    return TRUE;
}

DWORD GetGlyphIndicesW(HDC, const wchar_t* text, int count, uint16_t* indices, DWORD flags)
{
    constexpr DWORD failure = 0xFFFFFFFF;
    // Null pointers are accepted with a count of 0, and the result is then 0.
    if ((!text && count > 0) || (!indices && count > 0) || count < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return failure;
    }
    // The lookup has to finish before the lock is taken below, since it takes the same lock
    // itself.
    const CFace* face = MatchFace(CurrentFont()->LogFont());
    if (!face) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return failure;
    }
    const uint16_t missing = (flags & GGI_MARK_NONEXISTING_GLYPHS) ? 0xFFFF : 0;
    std::lock_guard<std::mutex> guard(FontLock());
    for (int i = 0; i < count; i++) {
        const FT_UInt glyph = FT_Get_Char_Index(face->face, static_cast<FT_ULong>(text[i]));
        // Glyph 0 means the face lacks the character. 0xFFFF is kept as the marker, so larger
        // indices also count as missing.
        indices[i] = glyph == 0 || glyph > 0xFFFE ? missing : static_cast<uint16_t>(glyph);
    }
    return static_cast<DWORD>(count);
}

namespace WEMU {

// Lists the fonts that really have this family name. A match, as in MatchFace, would offer the
// nearest font for an unknown name and so could not tell whether it is installed.
bool IsFontFaceInstalled(const PObj::CUnicodeString& face)
{
    if (face.IsEmpty())
        return false;
    const PObj::CString utf8 = PObj::WideToUtf8(face.Ptr(), face.Length());
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.Ptr()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    const bool found = set && set->nfont > 0;
    if (set)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

// Hands out the same face and scale that the text metrics use; on false the caller's record is
// left unchanged.
bool GetFontFaceFile(NSFONT* font, CFontFaceFile& file)
{
    CScaled scaled;
    if (!font || !Scale(font->LogFont(), scaled))
        return false;
    file.Path = PObj::CString(scaled.face->path.c_str());
    file.Index = scaled.face->index;
    file.Em = scaled.em;
    file.XScale = scaled.xScale;
    return true;
}

}  // namespace WEMU
