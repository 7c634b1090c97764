// The view library's debug switches and the module's start and stop.
#include "PelmUI/DebugOptions.h"

#include <memory>
#include <vector>

#include "PObj/Core.h"
#include "PObj/EnumNames.h"
#include "PObj/ModuleStartup.h"
#include "PObj/Setup.h"
#include "PelmUI/Services.h"

namespace {

// Keeps the debug switches in three places: the stored settings under this section, the static
// CDebugSettings that describes them with their defaults, and the single CPelmUIDebugOptions
// object that is asked at run time. LoadSettings copies from the settings into the object,
// StoreSettings copies back, and ResetSettings puts the defaults into the object. InitializeModule
// loads the morphology engine and then the switches; DeinitializeModule unloads the engine and
// drops the object, so changes survive only if StoreSettings ran before.
const wchar_t* const Section = L"PelmUI\\DebugOptions_Final";

// The table is passed on without a length, so the row with the null name marks its end.
const PObj::CEnumItem symbolInfoNames[] = {
    {SI_Language, L"Language"},
    {SI_DebugInfo, L"DebugInfo"},
    {SI_Rect, L"Rect"},
    {0, nullptr},
};

// A setting of TSymbolInfo kept as its item name.
class CSymbolInfoSetup : public PObj::CSetup<PObj::CUnicodeString> {
public:
    // The default is handed to the base as its name and also kept as a value, which GetInfo needs
    // when the stored text cannot be read.
    CSymbolInfoSetup(const wchar_t* valueName, TSymbolInfo defaultValue)
        : PObj::CSetup<PObj::CUnicodeString>(Section, valueName, PObj::UnicodeStr(defaultValue, symbolInfoNames),
                                             PObj::ST_User, PObj::SRV_Default),
          defaultInfo(defaultValue)
    {
    }
    TSymbolInfo GetInfo() const
    {
        TSymbolInfo value = defaultInfo;
        // Stored text that matches no item name yields the default: "Rect" gives SI_Rect, while an
        // unknown word gives SI_Language for the setting declared below.
        if (!PObj::Value(Get(), value, symbolInfoNames))
            return defaultInfo;
        return value;
    }
    void SetInfo(TSymbolInfo value) { Set(PObj::UnicodeStr(value, symbolInfoNames)); }
    TSymbolInfo GetDefaultInfo() const { return defaultInfo; }

private:
    TSymbolInfo defaultInfo;
};

typedef PObj::CSetup<bool> CBoolSetup;
typedef PObj::CSetup<unsigned> CColorSetup;

struct CFlagSetting {
    uint32_t bit;
    CBoolSetup setup;
};

// The settings in the order of their keys; the value settings stand between the flags.
struct CDebugSettings {
    // Each flag owns one bit, from 0x1 to 0x20000 across the four arrays. A new flag needs an
    // unused bit and a larger bound on its array. Only 0x20 and 0x40 are on by default, so a reset
    // leaves 0x60 of these bits set.
    CFlagSetting flags1[10] = {
        {0x1, {Section, L"EnablePageChangeQuestionsWhileSpelling", false}},
        {0x2, {Section, L"HilightLockedForUndoStackPage", false}},
        {0x4, {Section, L"EnableExtendedLanguageEditor", false}},
        {0x8, {Section, L"EnableExtendedSymbolEditor", false}},
        {0x10, {Section, L"ScaleDependentTableSelWidth", false}},
        {0x20, {Section, L"InvertBlockBorders", true}},
        {0x40, {Section, L"FillTableSelInterior", true}},
        {0x80, {Section, L"DisableBlending", false}},
        {0x100, {Section, L"ShowContainersInBlockEditor", false}},
        {0x200, {Section, L"HideUnreadBlocks", false}},
    };
    CSymbolInfoSetup symbolInfo{L"SymbolInfo", SI_Language};
    CFlagSetting flags2[2] = {
        {0x400, {Section, L"DontShowBackgroundColor", false}},
        {0x800, {Section, L"ShowLineRectsInEditor", false}},
    };
    CColorSetup lineRectsColor{Section, L"LineRectsColor", 0u};
    CFlagSetting flags3[1] = {
        {0x1000, {Section, L"ShowParagraphRectsInEditor", false}},
    };
    CColorSetup paragraphRectsColor{Section, L"ParagraphRectsColor", 0u};
    CFlagSetting flags4[5] = {
        {0x2000, {Section, L"AlwaysKeepLineBreaks", false}},
        {0x4000, {Section, L"ColourFontStyles", false}},
        {0x8000, {Section, L"ShowTabsBackground", false}},
        {0x10000, {Section, L"DontEraseTextOnBackgroundPictures", false}},
        {0x20000, {Section, L"DisableOneClickActivate", false}},
    };

    // Load, store and reset all go through here, so an array left out of this list would be
    // skipped by all three. The flags are passed by reference because storing changes their
    // setups.
    template <typename F>
    void forEachFlag(F&& call)
    {
        for (CFlagSetting& f : flags1)
            call(f);
        for (CFlagSetting& f : flags2)
            call(f);
        for (CFlagSetting& f : flags3)
            call(f);
        for (CFlagSetting& f : flags4)
            call(f);
    }
};

CDebugSettings& debugSettings()
{
    static CDebugSettings settings;
    return settings;
}

// Made by the static initialisers, as the settings are.
const CDebugSettings& settingsAtStart = debugSettings();

// The graphics library token of the module; nothing to start or stop here.
class CGDIPlus {
public:
    void Init() {}
    void Uninit() {}
};

CGDIPlus GDIPlus;

PObj::CPtr<CPelmUIDebugOptions>& theInstance()
{
    static PObj::CPtr<CPelmUIDebugOptions> instance;
    return instance;
}

}  // namespace

CPelmUIDebugOptions::CPelmUIDebugOptions() = default;
CPelmUIDebugOptions::~CPelmUIDebugOptions() = default;

// The object is made on the first call and holds no stored settings until LoadSettings runs. A
// call after DeinitializeModule would make a new, unloaded one.
PObj::CPtr<CPelmUIDebugOptions> CPelmUIDebugOptions::GetInstance()
{
    PObj::CPtr<CPelmUIDebugOptions>& instance = theInstance();
    if (!instance)
        instance = new CPelmUIDebugOptions;
    return instance;
}

bool CPelmUIDebugOptions::HasDebugAttribute(uint32_t bits)
{
    return GetInstance()->HasAttribute(bits);
}

void CPelmUIDebugOptions::LoadSettings()
{
    CDebugSettings& s = debugSettings();
    s.forEachFlag([this](CFlagSetting& f) { SetAttribute(f.bit, f.setup.Get()); });
    symbolInfo = s.symbolInfo.GetInfo();
    lineRectsColor = s.lineRectsColor.Get();
    paragraphRectsColor = s.paragraphRectsColor.Get();
}

void CPelmUIDebugOptions::StoreSettings()
{
    CDebugSettings& s = debugSettings();
    s.forEachFlag([this](CFlagSetting& f) { f.setup.Set(HasAttribute(f.bit)); });
    s.symbolInfo.SetInfo(symbolInfo);
    s.lineRectsColor.Set(lineRectsColor);
    s.paragraphRectsColor.Set(paragraphRectsColor);
}

// Changes only the object in memory; the stored settings keep their values until StoreSettings is
// called.
void CPelmUIDebugOptions::ResetSettings()
{
    CDebugSettings& s = debugSettings();
    s.forEachFlag([this](CFlagSetting& f) { SetAttribute(f.bit, f.setup.GetDefault()); });
    symbolInfo = s.symbolInfo.GetDefaultInfo();
    lineRectsColor = s.lineRectsColor.GetDefault();
    paragraphRectsColor = s.paragraphRectsColor.GetDefault();
}

void InitializeModule()
{
    PelmUI::GetMorphologyHolder()->LoadMorphologyEngine();
    CPelmUIDebugOptions::GetInstance()->LoadSettings();
    GDIPlus.Init();
}

void DeinitializeModule()
{
    GDIPlus.Uninit();
    PelmUI::GetMorphologyHolder()->UnloadMorphologyEngine();
    // The debug options are released with the module, not stored back.
    theInstance().Release();
}
