// The text renderer: (a) an A4 page structure rendered from nothing (a running title, two columns
// of prose, a ruled table); (b) one character typed through a rendered paragraph of a 50-page text
// (one undo step, laid out with its notifications), then RenderWaiting; (c) the same in 5 pages.
// Targets: (b) at most a tenth of (a), within 1.5 times (c).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "EngineTesting.h"
#include "ProseText.h"
#include "RendererTestLayout.h"
#include "TextRendering/Renderer.h"

namespace {

// Holds a locked page and a renderer for one benchmark run. Declare it before the other locals:
// they are then released first, while the page is still locked and the renderer alive.
struct CPage {
    CPage()
    {
        // Set before the renderer is created, so that fonts are looked up under this
        // configuration. The final 0 keeps a value already in the environment, so a caller can
        // choose another one.
        setenv("FONTCONFIG_FILE", PELM_RENDERER_FONTS_CONF, 0);
        batch = EngineTesting::CreateMemoryBatch();
        page = EngineTesting::AddPage(batch);
        batch->GetPages()->LockPage(page);
        renderer = PObj::CreateObject<TextRendering::IRenderer>(L"TextRendering.Renderer");
        renderer->GetSettings()->SetImageResolution(300);
        // A4 at the 300 dpi set above: 2480 / 300 is 8.27 inches and 3508 / 300 is 11.69 inches.
        renderer->GetSettings()->SetImageSize(PObj::CSize(2480, 3508));
    }
    ~CPage()
    {
        // The tree is dropped and the undo stack detached while the page is still locked; the
        // pointers themselves are released only after this body. The detaching also runs for a
        // benchmark that attached no stack.
        renderer->DropTree();
        PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(nullptr);
        batch->GetPages()->UnlockPage(page);
    }
    PObj::CPtr<IBatch> batch;
    PObj::CPtr<IBatchPage> page;
    PObj::CPtr<TextRendering::IRenderer> renderer;
};

void RenderA4Structure(benchmark::State& state)
{
    CPage fixture;
    IBlock* root = fixture.page->GetLayout()->GetBlock();
    IBlock* header = EngineTesting::AddBlock(root, Engine::BT_Text, PObj::CRect(200, 100, 2280, 180));
    EngineTesting::AddText(fixture.page, header, {L"A running title over the page"});
    const std::vector<std::wstring> prose = PageGenerator::ProseTextPages(1);
    // Integer division gives the right column the odd paragraph: 7 paragraphs split into 3 and 4.
    std::vector<std::wstring> left(prose.begin(), prose.begin() + static_cast<long>(prose.size() / 2));
    std::vector<std::wstring> right(prose.begin() + static_cast<long>(prose.size() / 2), prose.end());
    EngineTesting::AddText(fixture.page, EngineTesting::AddBlock(root, Engine::BT_Text, PObj::CRect(200, 250, 1200, 2600)), left);
    EngineTesting::AddText(fixture.page, EngineTesting::AddBlock(root, Engine::BT_Text, PObj::CRect(1280, 250, 2280, 2600)), right);
    IBlock* table = EngineTesting::AddBlock(root, Engine::BT_Table, PObj::CRect(200, 2700, 2280, 3300));
    EngineTesting::SetTableGrid(table, 4, 5);
    ITableCells* cells = PObj::CheckCast<ITableBlock>(table)->Cells();
    for (int i = 0; i < cells->Count(); i++)
        EngineTesting::AddText(fixture.page, cells->Item(i)->GetBlock(), {L"cell " + std::to_wstring(i)});
    // Built only after the blocks, text and table cells are in the layout, since it is made from
    // the layout as it stands at this call.
    PObj::CPtr<IPageStructure> structure = fixture.page->GetPageStructure();
    structure->BuildFromLayout(fixture.page->GetLayout());
    PObj::CPtr<TextRendering::ILayout> layout = EngineTesting::CreateRendererTestLayout(fixture.page->GetLayout());
    fixture.renderer->GetSettings()->SetFlags(TextRendering::IRendererSettings::RF_Exact);
    for (auto _ : state) {
        // The pointer lives for one pass, so letting go of the result is part of the measured
        // time.
        PObj::CPtr<TextRendering::IRenderedPageStructure> rendered =
            fixture.renderer->RenderPageStructure(structure, layout, fixture.page->GetTextStorage());
        benchmark::DoNotOptimize(rendered.Ptr());
    }
}

void TypeOneCharacter(benchmark::State& state)
{
    // Declared first so that its destructor runs last, after the rendered text, paragraph and
    // stack pointers below are gone.
    CPage fixture;
    IBlock* block = EngineTesting::AddBlock(fixture.page->GetLayout()->GetBlock(), Engine::BT_Text, PObj::CRect(100, 100, 2300, 3400));
    IText* text = EngineTesting::AddText(fixture.page, block, PageGenerator::ProseTextPages(static_cast<int>(state.range(0))));
    PObj::CPtr<IUndoStack> stack = PObj::CreateObject<IUndoStack>(L"UndoStack");
    PObj::CheckCast<IUndoable>(fixture.page.Ptr())->AttachUndoStack(stack);
    fixture.renderer->GetSettings()->SetRenderingPageSize(PObj::CSize(9638, 0));  // A4 less margins
    // The whole text is rendered once before the loop, so the measured passes cover only the edit
    // and what it leaves to render.
    PObj::CPtr<TextRendering::IRenderedText> rendered = fixture.renderer->RenderText(text, nullptr, nullptr, nullptr, nullptr);
    // The middle paragraph by integer division: of 101 paragraphs, index 50.
    PObj::CPtr<TextRendering::IRenderedParagraph> paragraph = rendered->GetParagraph(rendered->GetParagraphsCount() / 2);
    for (auto _ : state) {
        paragraph->InsertChars(10, L"x", nullptr);
        benchmark::DoNotOptimize(fixture.renderer->RenderWaiting());
        // The paragraph as it was, outside the measure (its undo steps stay on the stack).
        state.PauseTiming();
        // Takes out the character just inserted at 10, so each pass types into the same text. The
        // rendering that follows finishes this removal's work before the clock resumes; otherwise
        // the next insertion would be charged for it.
        paragraph->DeleteChars(10, 1);
        fixture.renderer->RenderWaiting();
        state.ResumeTiming();
    }
    state.counters["paragraphs"] = rendered->GetParagraphsCount();
}

}  // namespace

BENCHMARK(RenderA4Structure)->Unit(benchmark::kMillisecond);
// The arguments are page counts, read through state.range(0). Times here are in microseconds but
// in milliseconds above, so convert before comparing: 2 ms there is 2000 here.
BENCHMARK(TypeOneCharacter)->Arg(50)->Arg(5)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
