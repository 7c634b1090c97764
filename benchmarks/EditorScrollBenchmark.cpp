// Wheel steps through a recognised text in the editor (text flow, 100 %): each step scrolls a
// notch, brings the controllers up to date and paints the window. The time per step through a text
// of 50 pages against a short one: a plain program printing both medians and their ratio. The short
// text is the fewest pages that still scroll every step (a text that reaches its end early would
// time steps that neither move nor paint anything new). Run from build-release/bin with
// FONTCONFIG_FILE set to the Engine tests' DejaVu configuration.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "CoreGraphics/CGContext.h"
#include "Engine/Engine.h"
#include "EngineTesting.h"
#include "PelmUI/Editor/EditorParagraph.h"
#include "PelmUI/EditorViewSettings.h"
#include "PelmUI/Scale.h"
#include "ProseText.h"

namespace {

const int Width = 800, Height = 600, Steps = 100;

// The median milliseconds of one wheel step (scroll, update, paint) through a text of the pages;
// with measure false only the laid-out height (visible pixels) is answered.
double WheelStep(int pages, bool measure = true)
{
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(batch);
    batch->GetPages()->LockPage(page);
    IBlock* block = EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Text, PObj::CRect(10, 10, 900, 1300));
    IText* text = EngineTesting::AddText(page, block, PageGenerator::ProseTextPages(pages));
    PObj::CPtr<IEditorViewSettings> settings = PObj::CreateObject<IEditorViewSettings>(L"PelmUI.EditorViewSettings");
    settings->SetEditorMode(EVM_ExactPage);
    PObj::CPtr<IScale> hundred = PObj::CreateObject<IScale>(L"PulmUI.Scale");
    hundred->SetScale(100);
    settings->SetScale(hundred);
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGContext* canvas = CGBitmapContextCreate(nullptr, Width, Height, 8, 0, rgb, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    CGColorSpaceRelease(rgb);
    CGContextTranslateCTM(canvas, 0, Height);
    CGContextScaleCTM(canvas, 1, -1);
    double median = 0;
    {
        CRenderSystemX system(settings);
        system.ViewportSystem()->SetViewScreenRect(PObj::CRect(0, 0, Width, Height));
        system.SetRenderingPageSize(PObj::CSize(9000, 0));
        system.SetPageLayout(page->GetLayout(), nullptr, nullptr);
        system.Create(page->GetTextStorage(), page->GetImage(), text);
        system.UpdateControllers(false);
        if (!measure) {
            const double height = system.ScaleSystem()->RenderToVisible(system.GetPageSize()).cy;
            system.Delete();
            CGContextRelease(canvas);
            batch->GetPages()->UnlockPage(page);
            return height;
        }
        system.ViewportSystem()->DrawPage(canvas);
        std::vector<double> times;
        for (int i = 0; i < Steps; i++) {
            const auto start = std::chrono::steady_clock::now();
            system.ScrollSystem()->VMouseScroll(-120);
            system.UpdateControllers(false);
            system.ViewportSystem()->DrawPage(canvas);
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(times.begin(), times.end());
        median = times[times.size() / 2];
        std::printf("%d pages: scrolled to y = %d\n", pages, static_cast<int>(system.ScrollSystem()->ScreenPosition().y));
        system.Delete();
    }
    CGContextRelease(canvas);
    batch->GetPages()->UnlockPage(page);
    return median;
}

}  // namespace

int PelmMain(int, wchar_t**)
{
    // A notch moves a tenth of the window: the short text needs the steps' way and a window more.
    const double perPage = WheelStep(1, false);
    const int shortPages = static_cast<int>((Steps * Height / 10 + Height) / perPage) + 1;
    std::printf("one page is %.0f pixels high; the short text has %d pages\n", perPage, shortPages);
    const double few = WheelStep(shortPages), fifty = WheelStep(50);
    std::printf("wheel step, %d pages: %.3f ms\n", shortPages, few);
    std::printf("wheel step, 50 pages: %.3f ms\n", fifty);
    std::printf("50 pages / %d pages: %.2f (at most 1.5)\n", shortPages, few > 0 ? fifty / few : 0.0);
    return 0;
}
