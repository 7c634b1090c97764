// The render system over a page of the engine: the renderer's settings made from the editor's.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EditorTesting.h"
#include "PelmUI/Editor/Tools/FlagsConvertor.h"

namespace RenderSystemTesting {

using EditorTesting::RaisesInternalError;

// --- renderer flags -------------------------------------------------------------------------------

struct CFlagsRow {
    const char* Name;
    // Flags as the editor's settings hold them, before any conversion.
    uint32_t EditorFlags;
    int Mode;
    // In the rows a true value adds 0x800000 to the expected flags, and it is set only together
    // with mode 1 or 2.
    bool Highlight;
    uint32_t Expected;
};

// The first check pins the conversion table by itself, while the rows go through RendererFlags,
// which puts further bits on top of the table's result. Each row expects 0x100, even the ones
// without editor flags, so the default 0x8A7F turns into 0x8B7F. The rows in mode 1 also expect
// 0x400000, and no other row does.
TEST(RendererSettings, TheEditorsFlagsBecomeTheRenderersByTheTableAndTheModeRules)
{
    // The table alone: the settings' default flags.
    EXPECT_EQ(0x8A7Fu, EditorViewToRendererFlags().Convert(0xF77));
    EXPECT_EQ(0u, EditorViewToRendererFlags().Convert(0x10 | 0x80));  // pictures and titles reach no bit
    const CFlagsRow rows[] = {
        {"defaults, no page", 0xF77, 0, false, 0x8B7F},
        {"defaults, exact page with links", 0xF77, 2, true, 0x8B7F | 0x8000000 | 0x800000},
        {"defaults, exact page without links", 0xF77, 2, false, 0x8B7F | 0x8000000},
        {"no flags, page structure", 0, 1, false, 0x400000 | 0x100},
        {"no flags, page structure with links", 0, 1, true, 0x400000 | 0x100 | 0x800000},
        {"kept page structure", 0x1000, 1, false, 0x1000 | 0x400000 | 0x100 | 0x8000000},
        {"kept page structure outside its mode", 0x1000, 2, false, 0x1000 | 0x100},
        {"kept blocks in the page structure", 0x1, 1, false, 0x1 | 0x400000 | 0x100},
        {"the high pairs", 0x4000 | 0x8000 | 0x10000 | 0x20000 | 0x40000, 0, false,
         0x20000 | 0x40000 | 0x80000 | 0x2000000 | 0x4000000 | 0x100},
    };
    // The bit 0x8000000 depends on the mode and the kept flag together. In mode 1 the flag 0x1000
    // brings it and 0x1 does not; in mode 2 the defaults 0xF77, which contain 0x1, bring it and
    // 0x1000 does not.
    for (const CFlagsRow& row : rows)
        EXPECT_EQ(row.Expected, CRenderSystemX::RendererFlags(row.EditorFlags, row.Mode, row.Highlight)) << row.Name;
}

// The mask flips its bits in the input before the table is read, so a pair on a flipped bit
// applies when the editor's flag is off.
TEST(RendererSettings, AConverterWithAnInversionMaskReadsTheInvertedFlags)
{
    static const CFlagsConvertor::CPair table[] = {{0x1, 0x10}, {0x6, 0x20}};
    const CFlagsConvertor inverted(table, 2, 0x1);
    // 0 with bit 0x1 flipped is 0x1, which matches the first pair and gives 0x10.
    EXPECT_EQ(0x10u, inverted.Convert(0));
    // 0x5 with bit 0x1 flipped is 0x4. The first pair no longer matches, and one bit of the second
    // pair's 0x6 is enough for 0x20.
    EXPECT_EQ(0x20u, inverted.Convert(0x1 | 0x4));
    // Without a mask 0x3 is read as it stands: 0x1 gives 0x10 and 0x2, a part of 0x6, gives 0x20.
    EXPECT_EQ(0x30u, CFlagsConvertor(table, 2).Convert(0x3));
}

// --- rendering page size --------------------------------------------------------------------------

struct CPageSizeRow {
    const char* Name;
    int Mode;
    uint32_t Flags;
    // Size of the page image in dots and its resolution in dpi. The expected sizes are in twips,
    // 1440 to the inch, so 2480 dots at 300 dpi are 11904.
    int Width, Height, Resolution;
    // Whether the test's fixed size is passed to the calculation; otherwise it gets a null
    // pointer.
    bool Given;
    PObj::CSize Expected;
};

// The rows show an order of precedence. Mode 0 gives 1 x 1 whatever else is set. A kept structure
// that fits the mode (0x1000 in mode 1, 0x1 in mode 2) gives the page image's size, even over a
// given size. After that a given size counts, and the window comes last.
TEST(RendererSettings, TheRenderingPageFollowsTheModeTheKeptStructureAndTheWindow)
{
    // The structure's page is the page image; 2550 x 3300 dots at 300 dpi are 61200 x 79200
    // hundredths of a point.
    EXPECT_EQ(PObj::CSize(12240, 15840), CConvertor::CentiPtsToTwips(PObj::CSize(61200, 79200)));
    // Unlike any size that the images or the window yield, so a row that expects it cannot pass by
    // coincidence.
    const PObj::CSize given(5000, 7000);
    const CPageSizeRow rows[] = {
        {"page structure kept", 1, 0x1000, 2550, 3300, 300, false, PObj::CSize(12240, 15840)},
        {"page structure kept, a size given", 1, 0x1000, 2550, 3300, 300, true, PObj::CSize(12240, 15840)},
        {"blocks kept on the exact page", 2, 0x1, 2480, 3508, 300, false, PObj::CSize(11904, 16838)},
        {"blocks kept at 150 dpi", 2, 0x1, 1240, 1754, 150, false, PObj::CSize(11904, 16838)},
        {"no page", 0, 0xF77, 2480, 3508, 300, true, PObj::CSize(1, 1)},
        {"exact page, structure not kept, a size given", 2, 0x1000, 2480, 3508, 300, true, given},
        {"page structure, not kept, a size given", 1, 0x1, 2480, 3508, 300, true, given},
        // The window less one pixel at 100 %: 1000 x 500 pixels are 15000 x 7500 twips.
        {"nothing kept, the window", 2, 0, 2480, 3508, 300, false, PObj::CSize(15000, 7500)},
    };
    for (const CPageSizeRow& row : rows) {
        PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
        EngineTesting::CPageFixture fixture;
        fixture.Width = row.Width;
        fixture.Height = row.Height;
        fixture.Resolution = row.Resolution;
        PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(batch, fixture);
        EngineTesting::CPageLocked locked(page);
        PObj::CPtr<IEditorViewSettings> settings = PObj::CreateObject<IEditorViewSettings>(L"PelmUI.EditorViewSettings");
        // Create runs in the message mode, in which no tree is built, so the null text below is
        // enough. The row's own mode and flags are set only afterwards, just before the
        // calculation.
        settings->SetEditorMode(EVM_Message);
        CRenderSystemX system(settings);
        // Only the width loses a pixel: 1001 x 500 counts as 1000 x 500, and at 15 twips to the
        // pixel that is 15000 x 7500.
        system.ViewportSystem()->SetViewScreenRect(PObj::CRect(0, 0, 1001, 500));
        system.Create(page->GetTextStorage(), page->GetImage(), nullptr);
        settings->SetEditorMode(static_cast<TEditorViewMode>(row.Mode));
        settings->ApplyFlags(row.Flags);
        EXPECT_EQ(row.Expected, system.calcRenderingPageSize(row.Given ? &given : nullptr)) << row.Name;
        system.Delete();
    }
}

// The renderer lays the page out again after any of its setters: settings that did not change are
// not passed again.
class RendererSettingsUpdate : public EditorTesting::EditorFixture {};

TEST_F(RendererSettingsUpdate, OnlyChangedSettingsMakeTheRendererLayOutAgain)
{
    // The first render brings the renderer up to date; without that starting point the checks
    // below could not tell a new layout request from the initial one.
    Show({L"First paragraph.", L"Second one."});
    system->RenderItemsNeedToRender();
    ASSERT_TRUE(system->Renderer()->IsUpToDate());
    system->UpdateRendererSettings(nullptr);
    EXPECT_TRUE(system->Renderer()->IsUpToDate());
    settings->SetDefaultTextFontSize(14);
    system->UpdateRendererSettings(nullptr);
    EXPECT_FALSE(system->Renderer()->IsUpToDate());
    // Works off the layout that the font size asked for, so that the last check sees the effect of
    // the scale alone.
    system->RenderItemsNeedToRender();
    system->ScaleSystem()->SetScale(19200);  // the scale alone lays nothing out
    system->UpdateRendererSettings(nullptr);
    EXPECT_TRUE(system->Renderer()->IsUpToDate());
}

TEST_F(RendererSettingsUpdate, AFullRerenderLaysOutAgainAndKeepsThePlace)
{
    PObj::CPtr<IScale> hundred = PObj::CreateObject<IScale>(L"PulmUI.Scale");
    hundred->SetScale(100);
    settings->SetScale(hundred);
    system->ViewportSystem()->SetViewScreenRect(PObj::CRect(0, 0, 200, 100));
    // Forty wrapping lines make the text much higher than the window of 100 pixels, so there is
    // room to scroll to 300.
    std::vector<std::wstring> lines(40, L"A line of the text that is long enough to wrap once or twice.");
    Show(lines);
    system->UpdateControllers(false);
    system->ScrollSystem()->SetScreenPosition(PObj::CPoint(0, 300));
    // Takes away what showing and scrolling have invalidated, so the rectangle read at the end
    // comes from the full rerender, which must cover the whole window.
    system->ViewportSystem()->TakeInvalidated();
    system->ForceFullRerender();
    EXPECT_TRUE(system->Renderer()->IsUpToDate());
    EXPECT_EQ(300, system->ScrollSystem()->ScreenPosition().y);
    EXPECT_EQ(PObj::CRect(0, 0, 200, 100), system->ViewportSystem()->TakeInvalidated());
}

// --- the render system's life on a real text -----------------------------------------------------

// The engine's renderer with a script: a changed rectangle to report, or a failure at the next
// render. Registered under the renderer's name for a test's life; it wraps the real renderer made
// before.
class CScriptedRenderer : public TextRendering::IRenderer {
public:
    // The object is made through the class registry by name, so nothing can be handed to it
    // directly: the wrapped renderer comes in through Next, and the test reaches the new object
    // through Last.
    CScriptedRenderer() : inner(Next) { Last = this; }
    TextRendering::IRendererSettings* GetSettings() const override { return inner->GetSettings(); }
    void Init(TextRendering::IUniscribe* uniscribe, TextRendering::IFontStorage* fonts) override { inner->Init(uniscribe, fonts); }
    PObj::CPtr<TextRendering::IRenderedPageStructure> RenderPageStructure(IPageStructure* structure, TextRendering::ILayout* layout,
                                                                          ITextStorage* storage) override
    {
        return inner->RenderPageStructure(structure, layout, storage);
    }
    PObj::CPtr<TextRendering::IRenderedExactPage> RenderExactPage(TextRendering::ILayout* layout, ITextStorage* storage,
                                                                  IPageStructure* structure) override
    {
        return inner->RenderExactPage(layout, storage, structure);
    }
    PObj::CPtr<TextRendering::IRenderedText> RenderText(IText* text, const TextRendering::CTextPos* first,
                                                        const TextRendering::CTextPos* end, TextRendering::ILayout* layout,
                                                        ITextStorage* storage) override
    {
        return inner->RenderText(text, first, end, layout, storage);
    }
    void DropTree() override { inner->DropTree(); }
    // A pending failure or rectangle counts as work still to do. Otherwise a caller that asks
    // first would skip RenderWaiting when the real renderer has nothing left, and the script would
    // never run.
    bool IsUpToDate() const override { return inner->IsUpToDate() && !Fail && Changed.IsRectEmpty(); }
    PObj::CRect RenderWaiting() override
    {
        // Runs before the failure check, so the hook can look at the state during a render, set
        // Fail for this same render or raise an error of its own.
        if (OnRender)
            OnRender();
        // Raised before the real renderer works, so its waiting items stay waiting. Fail is not
        // reset here: each later render fails too until the test clears it.
        if (Fail)
            PObj::GenerateCheck(PObj::ERR_SYSTEM, L"the renderer's test failure");
        // The real render is done in any case; a scripted rectangle replaces its result and is not
        // united with it.
        PObj::CRect changed = inner->RenderWaiting();
        if (!Changed.IsRectEmpty())
            changed = Changed;
        // The rectangle is reported once. If it stayed, IsUpToDate would never become true again.
        Changed = PObj::CRect();
        return changed;
    }
    void InvalidateAll() override { inner->InvalidateAll(); }

    bool Fail = false;
    PObj::CRect Changed;
    std::function<void()> OnRender;
    // Shared by all scripted renderers made during one test, which therefore wrap the same real
    // renderer.
    static inline PObj::CPtr<TextRendering::IRenderer> Next;
    // The renderer made most recently, not owned: it may be used only as long as the render system
    // keeps that object.
    static inline CScriptedRenderer* Last = nullptr;

private:
    PObj::CPtr<TextRendering::IRenderer> inner;
};

// A scripted renderer whose first render fails.
class CFailingAtOnce : public CScriptedRenderer {
public:
    // Set in the constructor because Create both makes the renderer and renders with it, which
    // leaves the test no moment in between to set it through Last.
    CFailingAtOnce() { Fail = true; }
};

// Puts the scripted renderer in place of the real one for each test and collects the text of the
// page error, so the tests can make a render fail and see what the render system keeps.
class RenderSystemLife : public EditorTesting::EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // Must come before the registration below: once the name stands for the scripted class,
        // creating it would give another scripted renderer instead of the real one.
        CScriptedRenderer::Next = PObj::CreateObject<TextRendering::IRenderer>(L"TextRendering.Renderer");
        registrar = std::make_unique<PObj::CClassRegistrar<CScriptedRenderer>>(L"TextRendering.Renderer");
        system->OnPageError = [this](const PObj::CUnicodeString& text) { pageError = EditorTesting::Wide(text); };
    }
    void TearDown() override
    {
        EditorFixture::TearDown();
        registrar.reset();
        // Statics outlive the fixture; without this the real renderer would be held on into the
        // next test.
        CScriptedRenderer::Next = nullptr;
        CScriptedRenderer::Last = nullptr;
    }
    // Whether the action raised the renderer's failure (which is then freed).
    static bool RaisesRenderFailure(const std::function<void()>& action) { return EditorTesting::Raises<PObj::CCheckException>(action); }

    // Held by pointer because the registration has to start in the middle of SetUp and end in
    // TearDown, not with the fixture's own life.
    std::unique_ptr<PObj::CClassRegistrar<CScriptedRenderer>> registrar;
    std::wstring pageError;
};

TEST_F(RenderSystemLife, AChangedRectangleIsInvalidatedWidenedByTheActiveBorder)
{
    Show({L"First paragraph.", L"Second one."});
    // At the base scale the renderer's units and the screen's pixels agree, so the expected
    // rectangle is the scripted one with 6 added on each side: 100 becomes 94, 200 becomes 206 and
    // 150 becomes 156.
    system->ScaleSystem()->SetScale(CScaleSystemX::ScaleBase);
    system->ViewportSystem()->TakeInvalidated();
    CScriptedRenderer::Last->Changed = PObj::CRect(100, 100, 200, 150);
    system->RenderItemsNeedToRender();
    EXPECT_EQ(PObj::CRect(94, 94, 206, 156), system->ViewportSystem()->TakeInvalidated());
}

TEST_F(RenderSystemLife, NoPageModeHasNoTreeAndNothingToRender)
{
    settings->SetEditorMode(EVM_Message);
    // A real text is passed to Create, so the missing tree is due to the mode and not to a lack of
    // content.
    text = EngineTesting::AddText(page, block, {L"Some text."});
    system->Create(page->GetTextStorage(), page->GetImage(), text);
    EXPECT_EQ(nullptr, system->Tree());
    EXPECT_TRUE(system->IsFullScreenMessage());
    CScriptedRenderer::Last->Fail = true;  // nothing renders, so nothing fails
    EXPECT_FALSE(RaisesRenderFailure([&] { system->RenderItemsNeedToRender(); }));
}

TEST_F(RenderSystemLife, AFailedRenderLeavesThePageErrorAndNoTree)
{
    Show({L"First paragraph."});
    const PObj::CUnicodeString before = text->GetParagraph(0)->GetText();
    ASSERT_NE(nullptr, system->Tree());
    CScriptedRenderer::Last->Fail = true;
    // The error is not swallowed: it reaches the caller after the tree has been dropped and the
    // page error reported.
    EXPECT_TRUE(RaisesRenderFailure([&] { system->RenderItemsNeedToRender(); }));
    EXPECT_EQ(nullptr, system->Tree());
    EXPECT_NE(std::wstring::npos, pageError.find(L"the renderer's test failure"));
    // The render system lives on without a tree; the page's text is as it was.
    EXPECT_NE(nullptr, system->Renderer());
    EXPECT_FALSE(Range().IsSet());
    EXPECT_EQ(EditorTesting::Wide(before), EditorTesting::Wide(text->GetParagraph(0)->GetText()));
    // Fail is still set, so a call that got as far as RenderWaiting would raise here and fail the
    // test.
    system->RenderItemsNeedToRender();  // nothing to render now
}

TEST_F(RenderSystemLife, AFailureInsideCreateReleasesEverything)
{
    text = EngineTesting::AddText(page, block, {L"First paragraph."});
    // A second registration under the same name, which Create picks up instead of the fixture's.
    // It is local, so it ends before TearDown removes the first one.
    PObj::CClassRegistrar<CFailingAtOnce> failing(L"TextRendering.Renderer");
    EXPECT_TRUE(RaisesRenderFailure([&] { system->Create(page->GetTextStorage(), page->GetImage(), text); }));
    EXPECT_EQ(nullptr, system->Tree());
    // Unlike a failure in a later render, which keeps the renderer, a failure within Create leaves
    // neither renderer nor text.
    EXPECT_EQ(nullptr, system->Renderer());
    EXPECT_EQ(nullptr, system->Text());
    EXPECT_FALSE(pageError.empty());
    // A paragraph past the last is an internal error, and leaves nothing behind either.
    EXPECT_TRUE(RaisesInternalError([&] { system->Create(page->GetTextStorage(), page->GetImage(), text, 1); }));
    EXPECT_EQ(nullptr, system->Renderer());
}

TEST_F(RenderSystemLife, PrintingEndsAlsoWhenThePrinterFails)
{
    Show({L"First paragraph."});
    // Switched on beforehand so that both changes can be seen: off during printing and on again
    // after the failure.
    settings->SetShowSpecials(true);
    system->RenderItemsNeedToRender();
    TPrintLargePageBehaviour behaviour = PLPB_Print;
    // Starts as true, so the check for false passes only if the hook really ran while printing.
    bool specialsWhilePrinting = true;
    // The layout for the printer's page fails.
    CScriptedRenderer::Last->OnRender = [&] {
        // The hook is called for each render, and only the one made for the printer may fail.
        if (!system->IsPrinting())
            return;
        specialsWhilePrinting = system->IsShowSpecials();
        PObj::GenerateCheck(PObj::ERR_SYSTEM, L"printer gone");
    };
    EditorTesting::CCanvas canvas(10, 10);
    EXPECT_TRUE(RaisesRenderFailure([&] { system->Print(canvas.Context(), behaviour); }));
    // The printing state has to be taken back on the way out of the exception too, or the editor
    // would go on as if it were still printing.
    EXPECT_FALSE(system->IsPrinting());
    EXPECT_FALSE(specialsWhilePrinting);
    EXPECT_TRUE(system->IsShowSpecials());
}

}  // namespace RenderSystemTesting
