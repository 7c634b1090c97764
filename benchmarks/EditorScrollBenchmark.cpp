// Wheel steps through a recognised text in the editor (text flow, 100 %): each step scrolls a
// notch, brings the controllers up to date and paints the window. The time per step through a text
// of 50 pages against a short one: a plain program printing both medians and their ratio. The short
// text is the fewest pages that still scroll every step (a text that reaches its end early would
// time steps that neither move nor paint anything new), and the two texts take their steps in
// turn, so that both meet the same load of the machine. Run from build-release/bin with
// FONTCONFIG_FILE set to the Engine tests' DejaVu configuration.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "CoreGraphics/CGContext.h"
#include "Engine/Engine.h"
#include "EngineTesting.h"
#include "MedianTime.h"
#include "PelmUI/Editor/EditorParagraph.h"
#include "PelmUI/EditorViewSettings.h"
#include "PelmUI/Scale.h"
#include "ProseText.h"

namespace {

const int Width = 800, Height = 600, Steps = 100, Rounds = 5;

// A text of the pages shown in an editor window of its own, laid out and painted once.
class CScrolledText {
public:
    explicit CScrolledText(int pages)
    {
        batch = EngineTesting::CreateMemoryBatch();
        page = EngineTesting::AddPage(batch);
        batch->GetPages()->LockPage(page);
        IBlock* block = EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Text, PObj::CRect(10, 10, 900, 1300));
        IText* text = EngineTesting::AddText(page, block, PageGenerator::ProseTextPages(pages));
        settings = PObj::CreateObject<IEditorViewSettings>(L"PelmUI.EditorViewSettings");
        settings->SetEditorMode(EVM_ExactPage);
        PObj::CPtr<IScale> hundred = PObj::CreateObject<IScale>(L"PulmUI.Scale");
        hundred->SetScale(100);
        settings->SetScale(hundred);
        CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
        canvas = CGBitmapContextCreate(nullptr, Width, Height, 8, 0, rgb, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
        CGColorSpaceRelease(rgb);
        CGContextTranslateCTM(canvas, 0, Height);
        CGContextScaleCTM(canvas, 1, -1);
        system = std::make_unique<CRenderSystemX>(settings);
        system->ViewportSystem()->SetViewScreenRect(PObj::CRect(0, 0, Width, Height));
        system->SetRenderingPageSize(PObj::CSize(9000, 0));
        system->SetPageLayout(page->GetLayout(), nullptr, nullptr);
        system->Create(page->GetTextStorage(), page->GetImage(), text);
        system->UpdateControllers(false);
        system->ViewportSystem()->DrawPage(canvas);
    }
    ~CScrolledText()
    {
        system->Delete();
        system.reset();
        CGContextRelease(canvas);
        batch->GetPages()->UnlockPage(page);
    }
    // The laid-out text's height in visible pixels.
    double HeightInPixels() const { return system->ScaleSystem()->RenderToVisible(system->GetPageSize()).cy; }
    int Position() const { return system->ScrollSystem()->ScreenPosition().y; }
    void Top()
    {
        system->ScrollSystem()->ScrollTopLeft();
        system->UpdateControllers(false);
    }
    // One wheel notch down, the controllers and the paint (milliseconds).
    double Step()
    {
        const auto start = std::chrono::steady_clock::now();
        system->ScrollSystem()->VMouseScroll(-120);
        system->UpdateControllers(false);
        system->ViewportSystem()->DrawPage(canvas);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

private:
    PObj::CPtr<IBatch> batch;
    PObj::CPtr<IBatchPage> page;
    PObj::CPtr<IEditorViewSettings> settings;
    CGContext* canvas = nullptr;
    std::unique_ptr<CRenderSystemX> system;
};

using PelmBenchmarks::MedianOf;

}  // namespace

int PelmMain(int, wchar_t**)
{
    // A notch moves a tenth of the window: the short text needs the steps' way and a window more.
    double perPage = 0;
    {
        CScrolledText one(1);
        perPage = one.HeightInPixels();
    }
    const int shortPages = static_cast<int>((Steps * Height / 10 + Height) / perPage) + 1;
    std::printf("one page is %.0f pixels high; the short text has %d pages\n", perPage, shortPages);
    CScrolledText few(shortPages), fifty(50);
    std::vector<double> fewTimes, fiftyTimes;
    for (int round = 0; round < Rounds; round++) {
        few.Top();
        fifty.Top();
        for (int i = 0; i < Steps; i++) {
            fewTimes.push_back(few.Step());
            fiftyTimes.push_back(fifty.Step());
        }
        std::printf("round %d: scrolled to y = %d and %d\n", round + 1, few.Position(), fifty.Position());
    }
    const double shortStep = MedianOf(fewTimes), longStep = MedianOf(fiftyTimes);
    std::printf("wheel step, %d pages: %.3f ms\n", shortPages, shortStep);
    std::printf("wheel step, 50 pages: %.3f ms\n", longStep);
    std::printf("50 pages / %d pages: %.2f (at most 1.5)\n", shortPages, shortStep > 0 ? longStep / shortStep : 0.0);
    return 0;
}
