// One character typed through the editor's item tree (the view's entry, the root's OnChar, the
// renderer's edit and notifications, the paragraph items and word sets, then what the renderer has
// waiting) in a text of 5 and of 50 pages of prose: a plain program printing the median time of a
// typed character. Run from build-release/bin with FONTCONFIG_FILE set to the Engine tests' DejaVu
// configuration for figures comparable to the tests'.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Engine.h"
#include "EngineTesting.h"
#include "MedianTime.h"
#include "PelmUI/Editor/EditorParagraph.h"
#include "PelmUI/EditorViewSettings.h"
#include "ProseText.h"

namespace {

// The median milliseconds of a character typed in the middle of a text of the pages.
double TypedCharacter(int pages, double* modelOnly = nullptr)
{
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(batch);
    batch->GetPages()->LockPage(page);
    IBlock* block = EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Text, PObj::CRect(10, 10, 900, 1300));
    IText* text = EngineTesting::AddText(page, block, PageGenerator::ProseTextPages(pages));
    PObj::CPtr<IUndoStack> stack = PObj::CreateObject<IUndoStack>(L"UndoStack");
    PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(stack);
    PObj::CPtr<IEditorViewSettings> settings = PObj::CreateObject<IEditorViewSettings>(L"PelmUI.EditorViewSettings");
    settings->SetEditorMode(EVM_ExactPage);
    double median = 0;
    {
        CRenderSystemX system(settings);
        system.SetUndoStack(stack);
        system.SetRenderingPageSize(PObj::CSize(9000, 0));
        system.Create(page->GetTextStorage(), page->GetImage(), text);
        auto* root = dynamic_cast<CEditorText*>(system.Tree());
        system.SelectionSystem()->Range().SetLocation(root->ParagraphItem(root->ChildrenCount() / 2), 10, true, 3);
        system.SelectionSystem()->updateRange();
        int typed = 0;
        median = PelmBenchmarks::Median(40, [&] {
            system.OnChar(L'a' + static_cast<wchar_t>(typed++ % 26));
            system.RenderItemsNeedToRender();
        });
        system.Delete();
    }
    // The same insertion into the text model alone: the paragraph's insert, recorded on the stack.
    if (modelOnly) {
        IAbstractTextParagraph* paragraph = text->GetAsAbstract()->GetParagraph(text->GetParagraphsCount() / 2);
        PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
        int typed = 0;
        *modelOnly = PelmBenchmarks::Median(40, [&] { paragraph->InsertChar(10, L'a' + static_cast<wchar_t>(typed++ % 26), params); });
    }
    PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(nullptr);
    batch->GetPages()->UnlockPage(page);
    return median;
}

}  // namespace

int PelmMain(int, wchar_t**)
{
    double model = 0;
    const double one = TypedCharacter(1), five = TypedCharacter(5), fifty = TypedCharacter(50, &model);
    std::printf("typed character, 1 page:   %.3f ms\n", one);
    std::printf("typed character, 5 pages:  %.3f ms\n", five);
    std::printf("typed character, 50 pages: %.3f ms\n", fifty);
    std::printf("50 pages / 5 pages: %.2f\n", five > 0 ? fifty / five : 0.0);
    std::printf("50 pages / 1 page: %.2f (at most 1.5)\n", one > 0 ? fifty / one : 0.0);
    std::printf("the same insertion into the text model alone, 50 pages: %.4f ms\n", model);
    std::printf("editor / text model: %.0f (at most 1000)\n", model > 0 ? fifty / model : 0.0);
    return 0;
}
