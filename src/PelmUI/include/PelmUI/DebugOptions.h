// The view library's debug switches: typed settings of the section "PelmUI\DebugOptions_Final", read
// once when the library is initialised into one process-wide set of bits that drawing code queries.
#pragma once

#include <cstdint>

#include "Engine/BinaryAttributes.h"
#include "PObj/Ptr.h"

enum TSymbolInfo : int {
    SI_Language = 0,
    SI_DebugInfo = 1,
    SI_Rect = 2,
};

class PELM_EXPORT CPelmUIDebugOptions : public IBinaryAttributes {
public:
    // The bits of the boolean switches.
    enum TDebugAttribute : uint32_t {
        EnablePageChangeQuestionsWhileSpelling = 0x1,
        HilightLockedForUndoStackPage = 0x2,
        EnableExtendedLanguageEditor = 0x4,
        EnableExtendedSymbolEditor = 0x8,
        ScaleDependentTableSelWidth = 0x10,
        InvertBlockBorders = 0x20,
        FillTableSelInterior = 0x40,
        DisableBlending = 0x80,
        ShowContainersInBlockEditor = 0x100,
        HideUnreadBlocks = 0x200,
        DontShowBackgroundColor = 0x400,
        ShowLineRectsInEditor = 0x800,
        ShowParagraphRectsInEditor = 0x1000,
        AlwaysKeepLineBreaks = 0x2000,
        ColourFontStyles = 0x4000,
        ShowTabsBackground = 0x8000,
        DontEraseTextOnBackgroundPictures = 0x10000,
        DisableOneClickActivate = 0x20000,
    };

    CPelmUIDebugOptions();
    ~CPelmUIDebugOptions() override;

    // The one object of the process, made with every bit clear on first use.
    static PObj::CPtr<CPelmUIDebugOptions> GetInstance();
    // True when every given bit is set.
    static bool HasDebugAttribute(uint32_t bits);

    uint32_t GetAllAttributes() const override { return attributes; }
    void ChangeAttributes(uint32_t mask, uint32_t values) override { attributes = (attributes & ~mask) | values; }

    // Reads every switch from the settings store.
    void LoadSettings();
    // Writes every switch back into the settings store.
    void StoreSettings();
    // Every switch takes its default; the store is not touched.
    void ResetSettings();

    TSymbolInfo GetSymbolInfo() const { return symbolInfo; }
    void SetSymbolInfo(TSymbolInfo value) { symbolInfo = value; }
    uint32_t GetLineRectsColor() const { return lineRectsColor; }
    void SetLineRectsColor(uint32_t value) { lineRectsColor = value; }
    uint32_t GetParagraphRectsColor() const { return paragraphRectsColor; }
    void SetParagraphRectsColor(uint32_t value) { paragraphRectsColor = value; }

private:
    TSymbolInfo symbolInfo = SI_Language;
    uint32_t lineRectsColor = 0;
    uint32_t paragraphRectsColor = 0;
    uint32_t attributes = 0;
};
