// Tab in a table of the editor: a 40 x 50 table against a 4 x 5 table on an exact page of the same
// size, each cell holding a word. One step is a Tab through the render system's key entry (the cell
// selected whole, the selection brought up to date) and the viewport's paint of what it invalidated
// into an 800 x 600 surface over the table; the two tables take their steps in turn. A plain program
// printing the median times and the ratio (target: at most 1.5). The window system's part of a
// key (dispatching the event, showing the surface) costs the same for both tables and is left out,
// which makes the ratio stricter, not looser.
// Run from build-release/bin with FONTCONFIG_FILE set to the Engine tests' DejaVu configuration.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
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

// One table on its page in a render system and a window-sized bitmap; Step times one Tab with the
// repaint of what it invalidated.
class CTableOnPage {
public:
    CTableOnPage(IBatch* batch, int columns, int rows) : batch(batch), columns(columns), rows(rows)
    {
        EngineTesting::CPageFixture fixture;
        fixture.Width = 2480;
        fixture.Height = 3508;
        fixture.ColorType = Image::IIF_BlackWhite;
        page = EngineTesting::AddPage(batch, fixture);
        batch->GetPages()->LockPage(page);
        IBlock* block = EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Table, PObj::CRect(40, 40, 2440, 3440));
        EngineTesting::SetTableGrid(block, columns, rows);
        ITableCells* cells = PObj::CheckCast<ITableBlock>(block)->Cells();
        for (int i = 0; i < cells->Count(); i++)
            EngineTesting::AddText(page, cells->Item(i)->GetBlock(), {L"cell"});
        PObj::CheckCast<IBinaryAttributes>(block)->ChangeAttributes(0, 2);
        settings = PObj::CreateObject<IEditorViewSettings>(L"PelmUI.EditorViewSettings");
        settings->SetEditorMode(EVM_ExactPage);
        settings->ApplyFlags(0x1);
        system = std::make_unique<CRenderSystemX>(settings);
        system->ScaleSystem()->SetScale(15000);
        system->ViewportSystem()->SetViewScreenRect(PObj::CRect(0, 0, 800, 600));
        system->SetPageLayout(page->GetLayout(), EngineTesting::CreateRendererTestLayout(page->GetLayout()), page->GetPageStructure());
        system->Create(page->GetTextStorage(), page->GetImage(), nullptr);
        table = FindTable(system->Tree());
        CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
        context = CGBitmapContextCreate(nullptr, 800, 600, 8, 0, rgb, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
        CGColorSpaceRelease(rgb);
        CGContextTranslateCTM(context, 0, 600);
        CGContextScaleCTM(context, 1, -1);
    }
    ~CTableOnPage()
    {
        CGContextRelease(context);
        system->Delete();
        system.reset();
        batch->GetPages()->UnlockPage(page);
    }
    // Tabs along the first row, which stays in the window.
    void Step()
    {
        const int along = std::min(columns - 1, 3);
        if (step++ % along == 0)
            system->SelectionSystem()->Range().SetLocation(table->FindChildByGridPoint(PObj::CPoint(0, 0)), 0, true, 3);
        const auto start = std::chrono::steady_clock::now();
        system->OnKeyDown(0x09, false, false);
        const auto keyed = std::chrono::steady_clock::now();
        // The window repaints what the Tab invalidated (window coordinates).
        const PObj::CRect dirty = system->ViewportSystem()->TakeInvalidated();
        CGContextSaveGState(context);
        CGContextClipToRect(context, CGRectMake(dirty.left, dirty.top, dirty.Width(), dirty.Height()));
        system->ViewportSystem()->OnPaint(context);
        CGContextRestoreGState(context);
        const auto painted = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(painted - start).count());
        keyTimes.push_back(std::chrono::duration<double, std::milli>(keyed - start).count());
    }
    static double Median(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }

    IBatch* batch;
    int columns, rows;
    int step = 0;
    PObj::CPtr<IBatchPage> page;
    PObj::CPtr<IEditorViewSettings> settings;
    std::unique_ptr<CRenderSystemX> system;
    CEditorTable* table = nullptr;
    CGContextRef context = nullptr;
    std::vector<double> times, keyTimes;
};

}  // namespace

int PelmMain(int, wchar_t**)
{
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    CTableOnPage small(batch, 4, 5), large(batch, 40, 50);
    // The two tables take their Tabs in turn, so that both meet the same load of the machine.
    for (int round = 0; round < 200; round++) {
        small.Step();
        large.Step();
    }
    for (const CTableOnPage* table : {&small, &large})
        std::printf("  %d x %d: the key alone %.3f ms\n", table->columns, table->rows, CTableOnPage::Median(table->keyTimes));
    const double a = CTableOnPage::Median(small.times), b = CTableOnPage::Median(large.times);
    std::printf("Tab with repaint: 4 x 5 table %.3f ms, 40 x 50 table %.3f ms, ratio %.2f (target <= 1.5)\n", a, b, b / a);
    return 0;
}
