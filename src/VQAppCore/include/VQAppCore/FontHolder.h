// One base font size and a cache of fonts derived from it, keyed by a font code: the size OR'ed
// with style flags. Fonts cannot be made from a face name, a platform font or the menu font on
// this platform: those routines report an internal error and make nothing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "PObj/Strings.h"
#include "VQAppCore/VQAppCoreBase.h"
#include "Wemu/Gdi.h"
#include "Wemu/GdiWrappers.h"

class VQAPPCORE_API CFontHolder {
public:
    enum TFontFlags : uint32_t {
        FF_Underline = 0x80000000u,
        FF_Bold = 0x40000000u,
        FF_Italic = 0x20000000u,
        FF_TurnLeft = 0x10000000u,   // +90 degrees
        FF_TurnRight = 0x08000000u,  // -90 degrees unless FF_TurnLeft
    };

    CFontHolder();
    CFontHolder(const CFontHolder&) = delete;
    CFontHolder& operator=(const CFontHolder&) = delete;

    void SetFont(const PObj::CUnicodeString& faceName, unsigned size);
    void SetFont(NSFONT* font);
    void SetMenuFont(int kind);
    bool IsInited() const { return !cache.empty(); }
    unsigned GetOrigineFontSize() const;
    NSFONT* GetFont(uint32_t flags) const;
    NSFONT* GetFont(uint32_t flags, unsigned size) const;

    // Minus the size in points at the converter's resolution.
    static int GetLOGFONTHeight(int points);
    // The resolution (pixels per inch) behind GetLOGFONTHeight; none (0) until set.
    static void SetConverterResolution(int pixelsPerInch);
    static bool IsVertical(NSFONT* font);
    static NSFONT* CreateFontFrom(const PObj::CUnicodeString& faceName, unsigned size, uint32_t flags);
    static NSFONT* CreateFontFrom(NSFONT* font, unsigned size, uint32_t flags);
    static NSFONT* CreateFontFrom(NSFONT* font, unsigned size);

    static void setFontFlags(LOGFONTW& record, uint32_t flags);
    static NSFONT* createFontIndirect(const LOGFONTW& record);
    static NSFONT* createDefaultMenuFont(int kind);
    static uint32_t getFontCode(unsigned size, uint32_t flags) { return size | flags; }

private:
    NSFONT* getOrCreateFont(unsigned size, uint32_t flags) const;
    static void checkCapacity(unsigned size);

    unsigned baseSize;
    mutable std::map<uint32_t, std::unique_ptr<WEMU::CFont>> cache;
};
