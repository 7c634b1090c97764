// The editor's items over a rendered exact page of 2,000 blocks against 200 (a page A4 wide, the
// blocks in a grid of ten columns and rows of equal height, a few words each, so that a visible
// rectangle covers as many blocks on either page): building the item tree on the rendered page, a hit search
// of the layout in block-structure mode and painting a 100 x 100 visible rectangle. A plain
// program printing the median times and the ratios. Run from build-release/bin with
// FONTCONFIG_FILE set to the Engine tests' DejaVu configuration for figures comparable to the
// tests'.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "CoreGraphics/CGContext.h"
#include "Engine/Engine.h"
#include "EngineTesting.h"
#include "PelmUI/Editor/EditorLayout.h"
#include "PelmUI/EditorViewSettings.h"
#include "RendererTestLayout.h"

namespace {

struct CFigures {
    double Build = 0, Hit = 0, Paint = 0;
};

double Median(int runs, const std::function<void()>& step)
{
    std::vector<double> times;
    for (int i = 0; i < runs; i++) {
        const auto start = std::chrono::steady_clock::now();
        step();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

const wchar_t* const Words[] = {L"river bank", L"quiet harbour", L"old mill", L"late train", L"green field",
                                L"north road", L"small boat", L"wide bridge", L"cold night", L"bright lamp"};

CFigures Measure(int rows)
{
    const int columns = 10, cellWidth = 240, cellHeight = 170;
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    EngineTesting::CPageFixture fixture;
    fixture.Width = 2480;
    fixture.Height = 80 + rows * cellHeight;
    fixture.ColorType = Image::IIF_BlackWhite;
    PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(batch, fixture);
    batch->GetPages()->LockPage(page);
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++) {
            const PObj::CRect rect(40 + c * cellWidth, 40 + r * cellHeight, 40 + (c + 1) * cellWidth - 6, 40 + (r + 1) * cellHeight - 6);
            IBlock* block = EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Text, rect);
            EngineTesting::AddText(page, block, {Words[(r * columns + c) % 10]});
        }
    PObj::CPtr<IEditorViewSettings> settings = PObj::CreateObject<IEditorViewSettings>(L"PelmUI.EditorViewSettings");
    settings->SetEditorMode(EVM_ExactPage);
    settings->ApplyFlags(0x1);
    CFigures figures;
    {
        CRenderSystemX system(settings);
        system.ScaleSystem()->SetScale(15000);
        system.ViewportSystem()->SetViewScreenRect(PObj::CRect(0, 0, 1240, 1754));  // the view shows the page's top
        system.SetPageLayout(page->GetLayout(), EngineTesting::CreateRendererTestLayout(page->GetLayout()), page->GetPageStructure());
        system.Create(page->GetTextStorage(), page->GetImage(), nullptr);
        auto* exact = dynamic_cast<CEditorExactPage*>(system.Tree());
        auto* rendered = PObj::CheckCast<TextRendering::IRenderedExactPage>(exact->RenderedNode());

        // The item tree on the rendered page.
        figures.Build = Median(9, [&] {
            CEditorExactPage tree(&system, rendered);
            tree.Create();
            tree.Delete();
        });

        // Hit searches over the page, each point inside one block or in a gutter.
        CEditorLayout* layout = exact->GetLayoutChildItem();
        const PObj::CRect page = layout->GetRenderedRect();
        unsigned state = 12345;
        figures.Hit = Median(15, [&] {
            for (int i = 0; i < 100; i++) {
                state = state * 1664525u + 1013904223u;
                const PObj::CPoint point(page.left + static_cast<int>(state % static_cast<unsigned>(page.Width())),
                                         page.top + static_cast<int>((state >> 8) % static_cast<unsigned>(page.Height())));
                layout->FindItemByPoint(point);
            }
        }) / 100;

        // A 100 x 100 visible rectangle in the middle of the page.
        CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
        CGContextRef context = CGBitmapContextCreate(nullptr, 100, 100, 8, 0, rgb, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
        CGColorSpaceRelease(rgb);
        CGContextTranslateCTM(context, -560, -800);
        const PObj::CRect clip = system.ScaleSystem()->VisibleToRender(PObj::CRect(560, 800, 660, 900));
        figures.Paint = Median(31, [&] {
            CGContextSetRGBFillColor(context, 1, 1, 1, 1);
            CGContextFillRect(context, CGRectMake(560, 800, 100, 100));
            exact->Draw(context, EDL_All, clip);
        });
        CGContextRelease(context);
        system.Delete();
    }
    batch->GetPages()->UnlockPage(page);
    return figures;
}

}  // namespace

int PelmMain(int, wchar_t**)
{
    const CFigures few = Measure(20), many = Measure(200);
    std::printf("                   200 blocks   2000 blocks   ratio (limit)\n");
    std::printf("build tree (ms)    %10.3f   %11.3f   %5.2f (12)\n", few.Build, many.Build, many.Build / few.Build);
    std::printf("hit search (ms)    %10.4f   %11.4f   %5.2f (12)\n", few.Hit, many.Hit, many.Hit / few.Hit);
    std::printf("paint 100x100 (ms) %10.3f   %11.3f   %5.2f (2)\n", few.Paint, many.Paint, many.Paint / few.Paint);
    return 0;
}
