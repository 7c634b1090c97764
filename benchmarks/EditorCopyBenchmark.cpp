// Select all and copy in the editor over a text of 50 pages (2000 paragraphs) against the engine's
// clipboard exporter alone on the same parts. One step of the editor is the select all and the copy to
// the general pasteboard (the parts, the exporter's UTF-16 text and RTF, the pasteboard's text and
// RTF); one step of the exporter is its preparation of the parts and its two formats. A plain program
// printing the median times and the ratio (target: at most 2).
// Run from build-release/bin with FONTCONFIG_FILE set to the Engine tests' DejaVu configuration.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Batch.h"
#include "EngineTesting.h"
#include "MedianTime.h"
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/EditorViewSettings.h"
#include "RendererTestLayout.h"

namespace {

constexpr int Paragraphs = 2000;  // 50 pages of 40 paragraphs
constexpr int Steps = 7;

double Median(const std::function<void()>& step)
{
    return PelmBenchmarks::Median(Steps, step);
}

}  // namespace

int PelmMain(int, wchar_t**)
{
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(batch);
    batch->GetPages()->LockPage(page);
    IBlock* block = EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Text, PObj::CRect(10, 10, 2400, 3400));
    std::vector<std::wstring> paragraphs;
    for (int i = 0; i < Paragraphs; i++)
        paragraphs.push_back(L"Paragraph " + std::to_wstring(i) + L" of the long text, with words enough to fill one line of a page.");
    EngineTesting::AddText(page, block, paragraphs);
    PObj::CPtr<IEditorViewSettings> settings = PObj::CreateObject<IEditorViewSettings>(L"PelmUI.EditorViewSettings");
    settings->SetEditorMode(EVM_ExactPage);
    double editor = 0, exporter = 0;
    {
        CRenderSystemX system(settings);
        system.SetPageLayout(page->GetLayout(), EngineTesting::CreateRendererTestLayout(page->GetLayout()), page->GetPageStructure());
        system.Create(page->GetTextStorage(), page->GetImage(), nullptr);
        CDragDropSystem* drops = system.DragDropSystem();
        editor = Median([&] {
            system.SelectionSystem()->OnSelectAll();
            drops->CopySelectionToClipboard();
        });
        CCopyCommand copy(&system.SelectionSystem()->Range(), system.TextStorage());
        system.ExecuteCommand(copy);
        std::printf("  %d parts\n", copy.GetParts().Size());
        std::printf("  select all %.3f ms, parts %.3f ms\n", Median([&] { system.SelectionSystem()->OnSelectAll(); }), Median([&] {
            CCopyCommand again(&system.SelectionSystem()->Range(), system.TextStorage());
            system.ExecuteCommand(again);
        }));
        exporter = Median([&] {
            PObj::CPtr<IClipboardExporter> made = PObj::CreateObject<IClipboardExporter>(L"Engine::IClipboardExporter");
            made->Prepare(copy.GetParts(), page->GetLayout(), page->GetTextStorage());
            PObj::CArray<unsigned char> bytes;
            made->GetData(Engine::CEF_UnicodeText, bytes);
            made->GetData(Engine::CEF_RTF, bytes);
        });
        system.Delete();
    }
    batch->GetPages()->UnlockPage(page);
    std::printf("Select all and copy of %d paragraphs: editor %.3f ms, exporter alone %.3f ms, ratio %.2f (target <= 2)\n", Paragraphs,
                editor, exporter, editor / exporter);
    return 0;
}
