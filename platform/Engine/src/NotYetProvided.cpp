// Registered classes the engine does not provide yet: every member raises the internal error.
// Made from the interface headers; README.md lists them with the stage that brings each.
#include "EngineInternal.h"

namespace Morphology {
namespace {

// "MorphologyEngine.5"
class CMorphologyEngine : public IEngine {
public:
    void Initialize() override { ENGINE_NOT_YET(); }
    bool IsInitialized() const override { ENGINE_NOT_YET(); return {}; }
    PObj::CPtr<ILanguageProcessor> GetLanguageProcessor(const PObj::CUnicodeString& language) override { ENGINE_NOT_YET(); return {}; }
    int GetLanguagesCount() const override { ENGINE_NOT_YET(); return {}; }
    PObj::CUnicodeString GetLanguageName(int index) const override { ENGINE_NOT_YET(); return {}; }
    void Reset() override { ENGINE_NOT_YET(); }
    void SetTempFolder(const PObj::CUnicodeString& folder) override { ENGINE_NOT_YET(); }
    PObj::CUnicodeString GetTempFolder() const override { ENGINE_NOT_YET(); return {}; }
    PObj::CUnicodeString GetUserDictionariesFolder() const override { ENGINE_NOT_YET(); return {}; }
    void SetUserDictionariesFolder(const PObj::CUnicodeString& folder) override { ENGINE_NOT_YET(); }
    void GetUserDictionaries(PObj::CArray<PObj::CUnicodeString>& names) const override { ENGINE_NOT_YET(); }
};

PObj::CClassRegistrar<CMorphologyEngine> registrarMorphologyEngine(L"MorphologyEngine.5");

}  // namespace
}  // namespace Morphology

namespace TextRendering {
namespace {

// "TextRendering.Renderer"
class CRenderer : public IRenderer {
public:
    IRendererSettings* GetSettings() const override { ENGINE_NOT_YET(); return {}; }
    void Init(IUniscribe* uniscribe, IFontStorage* fonts) override { ENGINE_NOT_YET(); }
    PObj::CPtr<IRenderedPageStructure> RenderPageStructure(IPageStructure* structure, ILayout* layout, ITextStorage* storage) override { ENGINE_NOT_YET(); return {}; }
    PObj::CPtr<IRenderedExactPage> RenderExactPage(ILayout* layout, ITextStorage* storage, IPageStructure* structure) override { ENGINE_NOT_YET(); return {}; }
    PObj::CPtr<IRenderedText> RenderText(IText* text, const CTextPos* first, const CTextPos* end, ILayout* layout, ITextStorage* storage) override { ENGINE_NOT_YET(); return {}; }
    void DropTree() override { ENGINE_NOT_YET(); }
    bool IsUpToDate() const override { ENGINE_NOT_YET(); return {}; }
    PObj::CRect RenderWaiting() override { ENGINE_NOT_YET(); return {}; }
    void InvalidateAll() override { ENGINE_NOT_YET(); }
};

// "TextRendering.TextSupport"
class CTextSupport : public ITextSupport {
public:
    void DeleteTextRanges(IRenderedText* text, const PObj::CArray<CTextPos>& starts, const PObj::CArray<CTextPos>& ends) override { ENGINE_NOT_YET(); }
    bool IsSeparator(wchar_t c) const override { ENGINE_NOT_YET(); return {}; }
    uint32_t DirectionToFontFlag(int direction) const override { ENGINE_NOT_YET(); return {}; }
};

PObj::CClassRegistrar<CRenderer> registrarRenderer(L"TextRendering.Renderer");
PObj::CClassRegistrar<CTextSupport> registrarTextSupport(L"TextRendering.TextSupport");

}  // namespace
}  // namespace TextRendering
