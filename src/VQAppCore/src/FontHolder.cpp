// The font holder.
#include "VQAppCore/FontHolder.h"

#include <atomic>

#include "PObj/LastError.h"
#include "PObj/PortLayer.h"
#include "PObj/ShellPortCalls.h"

namespace {

// The unit converter of GetLOGFONTHeight: a resolution in pixels per inch, none at first.
std::atomic<int> converterResolution{0};

}  // namespace

// A new holder has no font: the cache is empty, which getOrCreateFont reports as an error until
// SetFont has filled it.
CFontHolder::CFontHolder() : baseSize(0) {}

// Sizes from 0 to 1023 pass; 1024 is the first one refused.
void CFontHolder::checkCapacity(unsigned size)
{
    if (size >= 1024)
        POBJ_INTERNAL_ERROR();
}

void CFontHolder::SetFont(const PObj::CUnicodeString& faceName, unsigned size)
{
    checkCapacity(size);
    // Cached fonts derive from the former face, so they must go before the new one is entered.
    cache.clear();
    baseSize = size;
    // The entry at the base size with no flags is the one getOrCreateFont derives the others from,
    // so baseSize has to be set by now.
    std::unique_ptr<WEMU::CFont>& entry = cache[getFontCode(size, 0)];
    entry.reset(new WEMU::CFont());
    entry->Attach(CreateFontFrom(faceName, size, 0));
}

void CFontHolder::SetFont(NSFONT* font)
{
    // Fonts cannot be taken from a platform font object here.
    POBJ_INTERNAL_ERROR();
    cache.clear();
}

void CFontHolder::SetMenuFont(int kind)
{
    WEMU::CFont temporary;
    temporary.Attach(createDefaultMenuFont(kind));
    SetFont(temporary.Handle());
}

// Gives the size passed to SetFont, whatever sizes GetFont was asked for since.
unsigned CFontHolder::GetOrigineFontSize() const
{
    if (!IsInited())
        POBJ_INTERNAL_ERROR();
    return baseSize;
}

NSFONT* CFontHolder::GetFont(uint32_t flags) const
{
    return getOrCreateFont(baseSize, flags);
}

NSFONT* CFontHolder::GetFont(uint32_t flags, unsigned size) const
{
    return getOrCreateFont(size, flags);
}

// Looks a font up by size and flags and derives it from the base entry on first request. With base
// size 12, asking for bold at 20 misses, finds the entry for 12 without flags and derives from
// that. The handle belongs to a cache entry that the next SetFont drops, so callers should not
// keep it.
NSFONT* CFontHolder::getOrCreateFont(unsigned size, uint32_t flags) const
{
    if (cache.empty())
        POBJ_INTERNAL_ERROR();
    const uint32_t code = getFontCode(size, flags);
    auto found = cache.find(code);
    if (found != cache.end())
        return found->second->Handle();
    auto base = cache.find(getFontCode(baseSize, 0));
    if (base == cache.end())
        POBJ_INTERNAL_ERROR();
    std::unique_ptr<WEMU::CFont>& entry = cache[code];
    entry.reset(new WEMU::CFont());
    entry->Attach(CreateFontFrom(base->second->Handle(), size, flags));
    return entry->Handle();
}

int CFontHolder::GetLOGFONTHeight(int points)
{
    // A point is 1/72 inch, and a negative LOGFONT height means character height, not cell height.
    // At 96 pixels per inch, 12 points give -16. Until a resolution is set the result is 0.
    return -MulDiv(points, converterResolution.load(), 72);
}

// The resolution is shared by all holders. Heights computed earlier are not updated.
void CFontHolder::SetConverterResolution(int pixelsPerInch)
{
    converterResolution.store(pixelsPerInch);
}

bool CFontHolder::IsVertical(NSFONT* font)
{
    // No vertical-font test on this platform.
    POBJ_INTERNAL_ERROR();
    return false;
}

NSFONT* CFontHolder::CreateFontFrom(const PObj::CUnicodeString& faceName, unsigned size, uint32_t flags)
{
    // Fonts cannot be made from a face name on this platform.
    POBJ_INTERNAL_ERROR();
    return nullptr;
}

NSFONT* CFontHolder::CreateFontFrom(NSFONT* font, unsigned size, uint32_t flags)
{
    POBJ_INTERNAL_ERROR();
    return nullptr;
}

NSFONT* CFontHolder::CreateFontFrom(NSFONT* font, unsigned size)
{
    POBJ_INTERNAL_ERROR();
    return nullptr;
}

NSFONT* CFontHolder::createDefaultMenuFont(int kind)
{
    // There is no menu font on this platform.
    POBJ_INTERNAL_ERROR();
    return nullptr;
}

void CFontHolder::setFontFlags(LOGFONTW& record, uint32_t flags)
{
    record.lfWeight = (flags & FF_Bold) ? 700 : 400;
    record.lfItalic = (flags & FF_Italic) ? 1 : 0;
    record.lfUnderline = (flags & FF_Underline) ? 1 : 0;
    LONG turn = 0;
    // Angles are in tenths of a degree, so 900 is a quarter turn counterclockwise. If both turn
    // flags are set, left wins.
    if (flags & FF_TurnLeft)
        turn = 900;
    else if (flags & FF_TurnRight)
        turn = -900;
    record.lfEscapement = turn;
    // Escapement turns the line and orientation the characters; they are kept equal so that the
    // letters turn with their line.
    record.lfOrientation = turn;
}

NSFONT* CFontHolder::createFontIndirect(const LOGFONTW& record)
{
    NSFONT* font = CreateFontIndirectW(&record);
    // The error code is read straight after the failed call, before another call can overwrite it.
    if (font == nullptr)
        POBJ_INTERNAL_ERROR_CODE(GetLastError());
    return font;
}
