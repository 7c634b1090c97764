// Screen fonts, the font cache and the process's font storage.
#include "PelmUI/Editor/RendererSupport/FontStorage.h"

#include <cstdio>
#include <cstring>

#include "PObj/PortLayer.h"
#include "PObj/ShellPortCalls.h"
#include "Wemu/Window.h"

// --- CRadoFont ------------------------------------------------------------------------------------

CRadoFont::CRadoFont(const PObj::CUnicodeString& faceName, int height, int width, bool bold, bool italic,
                     bool underline, bool strikeOut, int family, int angle)
    : name(faceName), height(height), width(width), bold(bold), italic(italic), strikeOut(strikeOut), angle(angle)
{
    // A name of exactly MaxFaceNameLength characters still passes.
    if (name.Length() > MaxFaceNameLength)
        POBJ_INTERNAL_ERROR();
    // A character height (negated), not a cell height.
    NSFONT* handle = ::CreateFontW(-height, width, angle, angle, bold ? FW_BOLD : FW_NORMAL, italic, underline, strikeOut,
                                   DEFAULT_CHARSET, 0, 0, 1, static_cast<DWORD>(translateFontFamily(family)), name.Ptr());
    if (!handle)
        POBJ_INTERNAL_ERROR_CODE(GetLastError());
    // Attached before the metrics are read, because the switcher below selects the font through
    // font.Handle().
    font.Attach(handle);
    WEMU::CWindowDC screen(nullptr, WEMU::WindowContextScreen);
    // Declared after the screen context, so it is destroyed first and the selection ends while the
    // context still exists.
    WEMU::CGdiObjectSwitcher select(screen, font.Handle());
    TEXTMETRICW metrics{};
    if (!GetTextMetricsW(screen, &metrics))
        POBJ_INTERNAL_ERROR_CODE(GetLastError());
    // The metrics are copied once here, so later readers need no device context; CFontNode derives
    // its scaled width from the average width.
    ascent = metrics.tmAscent;
    descent = metrics.tmDescent;
    internalLeading = metrics.tmInternalLeading;
    aveWidth = metrics.tmAveCharWidth;
}

CRadoFont::~CRadoFont()
{
    // The handle exists: construction ends in an internal error without one.
}

// Only the family bits are given, with no pitch bits. A number outside 0 to 3 leaves the choice of
// family to the font mapper.
int CRadoFont::translateFontFamily(int family)
{
    switch (family) {
    case 0: return FF_ROMAN;
    case 1: return FF_SWISS;
    case 2: return FF_MODERN;
    case 3: return FF_DECORATIVE;
    default: return FF_DONTCARE;
    }
}

// Answers from the per-font map and asks the system only for a character not seen before. 0xFFFF
// stands for a character without a glyph.
unsigned short CRadoFont::GetGlyphIndex(wchar_t c) const
{
    const auto key = static_cast<unsigned int>(c);
    unsigned short index = 0xFFFF;
    if (glyphs.Lookup(key, index))
        return index;
    // Set again so that the missing mark does not depend on what a failed lookup leaves in the
    // variable.
    index = 0xFFFF;
    WEMU::CWindowDC screen(nullptr, WEMU::WindowContextScreen);
    WEMU::CGdiObjectSwitcher select(screen, font.Handle());
    uint16_t found = 0xFFFF;
    // With this flag a missing glyph comes back as 0xFFFF, and a failed call leaves index at
    // 0xFFFF, so both cases end alike.
    if (GetGlyphIndicesW(screen, &c, 1, &found, GGI_MARK_NONEXISTING_GLYPHS) == 1)
        index = found;
    // Misses are stored too, so asking again for a missing character opens no screen context.
    glyphs.Set(key, index);
    return index;
}

// --- CFontNode and CFontCache -------------------------------------------------------------------------

namespace {

bool Has(unsigned int mask, unsigned int bit)
{
    return (mask & bit) != 0;
}

// The font of the formatting with the selected properties (never underlined).
PObj::CPtr<CRadoFont> MakeFont(const IFontFormatting* formatting, unsigned int mask, const PObj::CUnicodeString& faceName,
                               int width, int height, int angle)
{
    // A property outside the mask falls back to a neutral value: empty name, height or width 0,
    // flag off. Family and angle have no mask bit and are passed on as they are.
    return new CRadoFont(Has(mask, CFontCache::M_FaceName) ? faceName : PObj::CUnicodeString(),
                         Has(mask, CFontCache::M_Size) ? height : 0, Has(mask, CFontCache::M_WidthScale) ? width : 0,
                         Has(mask, CFontCache::M_Bold) && formatting->IsBold(),
                         Has(mask, CFontCache::M_Italic) && formatting->IsItalic(), false,
                         Has(mask, CFontCache::M_StrikeOut) && formatting->IsStrikeout(), formatting->GetFamily(), angle);
}

}  // namespace

int CFontCache::ScaledHeight(const IFontFormatting* formatting, const PObj::rational& scale)
{
    // MulDiv rounds to the nearest integer: a size of 25 at scale 1/2 gives 13. The node's
    // constructor and Matches both use this function, so an unchanged request compares equal.
    return ::MulDiv(formatting->GetSize(3), scale.numerator, scale.denominator);
}

CFontNode::CFontNode(const IFontFormatting* formatting, unsigned int mask, const PObj::CUnicodeString& faceName, int angle,
                     const PObj::rational& scale)
{
    const int height = CFontCache::ScaledHeight(formatting, scale);
    // Made first with width 0, the natural width, because the width scale is applied to the
    // average width of this unscaled font.
    font = MakeFont(formatting, mask, faceName, 0, height, angle);
    if (Has(mask, CFontCache::M_WidthScale)) {
        const int widthScale = formatting->GetWidthScale();
        // The scale is in thousandths: an average width of 8 at 1500 gives 12. The lower limit of
        // 1 matters because 0 would ask for the natural width again.
        const int wanted = widthScale == 1000 ? 0 : std::max(1, ::MulDiv(font->AveWidth(), widthScale, 1000));
        if (wanted != font->Width())
            font = MakeFont(formatting, mask, faceName, wanted, height, angle);
        // Matches compares this scale, since different scales can round to the same width.
        this->widthScale = widthScale;
    }
}

// Compares just the properties named in the mask; the angle is compared in each case.
bool CFontNode::Matches(const IFontFormatting* formatting, unsigned int mask, const PObj::CUnicodeString& faceName,
                        int angle, const PObj::rational& scale) const
{
    if (!font) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    if (font->GetFontAngle() != angle)
        return false;
    if (Has(mask, CFontCache::M_Size) && CFontCache::ScaledHeight(formatting, scale) != font->Height())
        return false;
    if (Has(mask, CFontCache::M_Bold) && formatting->IsBold() != font->IsBold())
        return false;
    if (Has(mask, CFontCache::M_Italic) && formatting->IsItalic() != font->IsItalic())
        return false;
    if (Has(mask, CFontCache::M_StrikeOut) && formatting->IsStrikeout() != font->IsStrikeOut())
        return false;
    if (Has(mask, CFontCache::M_WidthScale) && formatting->GetWidthScale() != widthScale)
        return false;
    // Compared with the face name passed in, not the formatting's own, as GetRadoFont may have put
    // a generic or vertical name in its place.
    if (Has(mask, CFontCache::M_FaceName) && !(faceName == font->Name()))
        return false;
    return true;
}

CFontCache::~CFontCache()
{
    // Traced before DeleteAll, while there are still nodes to count.
    PObj::DebugTrace(L"Number of items in font cache: %d\n", NumberOfChildren());
    DeleteAll();
}

// The list is kept in order of use, latest first. A hit moves its node to the front, and a miss
// makes a new node there.
PObj::CPtr<CRadoFont> CFontCache::Font(const IFontFormatting* formatting, unsigned int mask,
                                       const PObj::CUnicodeString& faceName, int angle, const PObj::rational& scale)
{
    for (PObj::CListNodeBase* node = First(); node != nullptr; node = node->Next()) {
        auto* fontNode = static_cast<CFontNode*>(node);
        if (fontNode->Matches(formatting, mask, faceName, angle, scale)) {
            // Relinking is harmless to the loop, because the method returns before the next step.
            node->Detach();
            AddFirst(node);
            return fontNode->Font();
        }
    }
    // Made before the list changes: a failure leaves the list as it was.
    auto* made = new CFontNode(formatting, mask, faceName, angle, scale);
    // Drops the longest unused nodes until one place is free, so the list holds at most MaxNodes
    // after the insertion.
    while (NumberOfChildren() >= MaxNodes)
        Last()->Delete();
    AddFirst(made);
    return made->Font();
}

// --- CVerticalFontNameTool ---------------------------------------------------------------------------

bool CVerticalFontNameTool::IsVerticalFont(const PObj::CUnicodeString& faceName)
{
    // The test for an empty name comes first, as there is no character 0 to read then.
    return !faceName.IsEmpty() && faceName[0] == L'@';
}

PObj::CUnicodeString CVerticalFontNameTool::GetVerticalFontName(const PObj::CUnicodeString& faceName)
{
    PObj::CUnicodeString vertical;
    if (names.Lookup(faceName, vertical))
        return vertical;
    PObj::CUnicodeString candidate(L"@");
    candidate += faceName;
    // Only an installed vertical face is named; any other keeps the horizontal face.
    vertical = WEMU::IsFontFaceInstalled(candidate) ? candidate : faceName;
    // The fallback is remembered as well, so a vertical face installed later is noticed only after
    // ClearStorage.
    names.Set(faceName, vertical);
    return vertical;
}

// --- CFontStorage ------------------------------------------------------------------------------------

namespace {
// GetFontStorage creates the object by this same name, so the two strings must stay equal.
PObj::CSingletonClassRegistrar<CFontStorage> registerFontStorage(L"PelmUI.FontStorage");
}  // namespace

PObj::CPtr<TextRendering::IFont> CFontStorage::GetFont(const IFontFormatting* formatting, int, bool vertical, int angle,
                                                       const PObj::rational& scale)
{
    return PObj::CPtr<TextRendering::IFont>(GetRadoFont(formatting, vertical, angle, scale).Ptr());
}

PObj::CPtr<CRadoFont> CFontStorage::GetRadoFont(const IFontFormatting* formatting, bool vertical, int angle,
                                                const PObj::rational& scale)
{
    // Checked before the formatting is asked for its face name.
    if (!formatting) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    PObj::CUnicodeString face = formatting->GetFaceName();
    // A run without a face name of a told kind (serif, sans) measures in the face the renderer
    // shows it in.
    if (face.IsEmpty())
        if (const char* generic = IFontFormatting::GenericFamilyName(formatting->GetFamily()))
            face = PObj::Utf8ToWide(generic, static_cast<int>(std::strlen(generic)));
    // Done after the generic name is filled in, so that the vertical counterpart of that face is
    // looked up.
    if (vertical)
        face = verticalNames.GetVerticalFontName(face);
    return cache.Font(formatting, CFontCache::M_All, face, angle, scale);
}

void CFontStorage::ClearStorage()
{
    // Both stores are emptied, as remembered vertical names also depend on which faces are
    // installed.
    cache.Empty();
    verticalNames.Reset();
}

PObj::CPtr<CFontStorage> GetFontStorage()
{
    PObj::CPtr<PObj::IObject> object = PObj::DoCreateObject(L"PelmUI.FontStorage");
    return PObj::CPtr<CFontStorage>(PObj::CheckCast<CFontStorage>(object.Ptr()));
}
