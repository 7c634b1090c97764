// Tab in a table of the editor: a 40 x 50 table against a 4 x 5 table on an exact page of the same
// size, each cell holding a word. One step is a Tab through the render system's key entry (the cell
// selected whole, the selection brought up to date) and the viewport's paint of what it invalidated
// in an 800 x 600 window over the table. A plain program printing the median times and the ratio (target: at most 1.5).
// Run from build-release/bin with FONTCONFIG_FILE set to the Engine tests' DejaVu configuration.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "CoreGraphics/CGContext.h"
#include "Engine/BinaryAttributes.h"
#include "Engine/Engine.h"
#include "EngineTesting.h"
#include "PelmUI/Editor/EditorBlocks.h"
#include "PelmUI/EditorViewSettings.h"
#include "RendererTestLayout.h"

namespace {

CEditorTable* FindTable(CEditorItem* item)
{
    if (auto* table = dynamic_cast<CEditorTable*>(item))
        return table;
    for (CEditorItem* child = item->First(); child; child = child->Next())
        if (CEditorTable* found = FindTable(child))
            return found;
    return nullptr;
}

// The median time of a Tab with its repaint, in milliseconds.
double MeasureTab(int columns, int rows)
{
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    EngineTesting::CPageFixture fixture;
    fixture.Width = 2480;
    fixture.Height = 3508;
    fixture.ColorType = Image::IIF_BlackWhite;
    PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(batch, fixture);
    batch->GetPages()->LockPage(page);
    IBlock* block = EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Table, PObj::CRect(40, 40, 2440, 3440));
    EngineTesting::SetTableGrid(block, columns, rows);
    ITableCells* cells = PObj::CheckCast<ITableBlock>(block)->Cells();
    for (int i = 0; i < cells->Count(); i++)
        EngineTesting::AddText(page, cells->Item(i)->GetBlock(), {L"cell"});
    PObj::CheckCast<IBinaryAttributes>(block)->ChangeAttributes(0, 2);
    PObj::CPtr<IEditorViewSettings> settings = PObj::CreateObject<IEditorViewSettings>(L"PelmUI.EditorViewSettings");
    settings->SetEditorMode(EVM_ExactPage);
    settings->ApplyFlags(0x1);
    std::vector<double> times, keyTimes;
    {
        CRenderSystemX system(settings);
        system.ScaleSystem()->SetScale(15000);
        system.ViewportSystem()->SetViewScreenRect(PObj::CRect(0, 0, 800, 600));
        system.SetPageLayout(page->GetLayout(), EngineTesting::CreateRendererTestLayout(page->GetLayout()), page->GetPageStructure());
        system.Create(page->GetTextStorage(), page->GetImage(), nullptr);
        CEditorTable* table = FindTable(system.Tree());
        CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
        CGContextRef context = CGBitmapContextCreate(nullptr, 800, 600, 8, 0, rgb, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
        CGColorSpaceRelease(rgb);
        CGContextTranslateCTM(context, 0, 600);
        CGContextScaleCTM(context, 1, -1);
        // Tabs along the first row, which stays in the window.
        const int steps = std::min(columns - 1, 3) * 10;
        for (int step = 0; step < steps; step++) {
            if (step % std::min(columns - 1, 3) == 0)
                system.SelectionSystem()->Range().SetLocation(table->FindChildByGridPoint(PObj::CPoint(0, 0)), 0, true, 3);
            const auto start = std::chrono::steady_clock::now();
            system.OnKeyDown(0x09, false, false);
            const auto keyed = std::chrono::steady_clock::now();
            // The window repaints what the Tab invalidated (window coordinates).
            const PObj::CRect dirty = system.ViewportSystem()->TakeInvalidated();
            CGContextSaveGState(context);
            CGContextClipToRect(context, CGRectMake(dirty.left, dirty.top, dirty.Width(), dirty.Height()));
            system.ViewportSystem()->OnPaint(context);
            CGContextRestoreGState(context);
            const auto painted = std::chrono::steady_clock::now();
            times.push_back(std::chrono::duration<double, std::milli>(painted - start).count());
            keyTimes.push_back(std::chrono::duration<double, std::milli>(keyed - start).count());
        }
        CGContextRelease(context);
        system.Delete();
    }
    batch->GetPages()->UnlockPage(page);
    std::sort(times.begin(), times.end());
    std::sort(keyTimes.begin(), keyTimes.end());
    std::printf("  %d x %d: the key alone %.3f ms\n", columns, rows, keyTimes[keyTimes.size() / 2]);
    return times[times.size() / 2];
}

}  // namespace

int PelmMain(int, wchar_t**)
{
    const double small = MeasureTab(4, 5);
    const double large = MeasureTab(40, 50);
    std::printf("Tab with repaint: 4 x 5 table %.3f ms, 40 x 50 table %.3f ms, ratio %.2f (target <= 1.5)\n", small, large, large / small);
    return 0;
}
