// Registered classes the engine does not provide yet: every member raises the internal error.
// Made from the interface headers; README.md lists them with the stage that brings each.
#include "EngineInternal.h"

namespace TextRendering {
namespace {

// "TextRendering.Renderer"
class CRenderer : public IRenderer {
public:
    // The value after the macro is there for the signature: a null pointer here, false, zero or an
    // empty rectangle in the members below, while the void members need none. No member reads its
    // arguments or keeps any state, so these bodies can be replaced one at a time.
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

// Objects at namespace scope, so both classes are registered during static initialisation, under
// the same dotted names that callers of PObj::CreateObject use. Neither class declares a
// constructor of its own: the internal error belongs to the member calls, not to the creation of
// the object.
PObj::CClassRegistrar<CRenderer> registrarRenderer(L"TextRendering.Renderer");
PObj::CClassRegistrar<CTextSupport> registrarTextSupport(L"TextRendering.TextSupport");

}  // namespace
}  // namespace TextRendering
