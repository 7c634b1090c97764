// The block image view on a layout of 2,000 blocks against one of 200, in the same run: a hover step
// (preparation with the hit search and the cursor), a full repaint, a resize release (with its search
// for blocks covered nine tenths) and a repaint of 100 x 100 pixels. Prints the best time of each
// over several rounds and the ratios (each at most 12 times the 200-block figure; the small repaint
// at most a tenth of the full one).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "Cocoa/AppKit.h"
#include "Cocoa/NSClock.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSScrollView.h"
#include "Engine/Batch.h"
#include "EngineTesting.h"
#include "Image/ImagePix.h"
#include "PageGenerator.h"
#include "PelmUI/BoxEditorTools.h"
#include "PelmUI/BoxImageView.h"
#include "PelmUI/BoxPresentation.h"
#include "PelmUI/ModifyImageView.h"
#include "PelmUI/Scale.h"

// Leptonica's, declared alone: its full header clashes with the Cocoa layer's names.
extern "C" void pixDestroy(Pix** pix);

namespace {

using Clock = std::chrono::steady_clock;

template <typename F>
double Best(int rounds, int steps, F&& step)
{
    double best = 1e9;
    for (int round = 0; round < rounds; round++) {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < steps; i++)
            step(i);
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count() / steps);
    }
    return best;
}

struct CFigures {
    double hover = 0, repaint = 0, resize = 0, small = 0;
};

// A page of 3600 x 2100 pixels at 72 dpi with blocks of 40 x 30 in a grid, shown at 100 %.
CFigures Measure(int count)
{
    NSAutoreleasePool pool;
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    EngineTesting::CPageFixture fixture;
    fixture.Width = 3600;
    fixture.Height = 2100;
    fixture.Resolution = 72;
    PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(batch, fixture);
    EngineTesting::CPageLocked locked(page);
    PObj::CPtr<IUndoStack> undo = PObj::CreateObject<IUndoStack>(L"UndoStack");
    PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(undo);
    PObj::CPtr<ILayout> layout = page->GetLayout();
    const int columns = 50;
    for (int i = 0; i < count; i++) {
        const int x = 20 + (i % columns) * 70, y = 20 + (i / columns) * 50;
        EngineTesting::AddBlock(layout->GetBlock(), Engine::BT_Text, PObj::CRect(x, y, x + 40, y + 30));
    }
    NSRef<NSWindow> window = NSMake<NSWindow>(NSMakeRect(0, 0, 3600, 2100), NSTitledWindowMask, NSBackingStoreBuffered, false);
    window->orderFront();
    NSRef<NSScrollView> scroll = NSMake<NSScrollView>(NSMakeRect(0, 0, 3600, 2100));
    window->setContentView(scroll);
    auto view = std::make_unique<CBoxImageView>();
    scroll->setDocumentView(view->GetNSView());
    view->SetImageDocument(page->GetImage());
    view->SetLayout(layout, new CBoxPresentations(view.get(), layout));
    view->SetToolsSet(0x10);
    view->SelectDefaultTool();
    NSRunLoop::mainRunLoop()->runUntilDate(NSMake<NSDate>(NSCurrentClock().now() + 1.0));
    window->display();

    CFigures figures;
    CBoxEditorTools& tools = view->Tools();
    figures.hover = Best(5, 200, [&](int i) { tools.OnMouseMove(0, PObj::CPoint(25 + (i % 40) * 70, 35)); });
    figures.repaint = Best(5, 5, [&](int) {
        view->Invalidate();
        window->display();
    });
    figures.small = Best(5, 50, [&](int) {
        view->InvalidateBitmapRect(PObj::CRect(100, 100, 200, 200));
        window->displayIfNeeded();
    });
    // Dragging the right edge of the first block 3 pixels out and back.
    figures.resize = Best(5, 20, [&](int i) {
        const int from = i % 2 ? 63 : 60, to = i % 2 ? 60 : 63;
        tools.OnMouseMove(0, PObj::CPoint(from, 35));
        tools.OnLButtonDown(KF_LButton, PObj::CPoint(from, 35));
        tools.OnMouseMove(KF_LButton, PObj::CPoint(to, 35));
        tools.OnLButtonUp(0, PObj::CPoint(to, 35));
    });
    view->ReleaseLayout();
    view.reset();
    PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(nullptr);
    return figures;
}


// One brightness preview step of the image-editing view on an A4 colour page at 300 dpi (the value
// set, the corrected image made and the picture drawn at the view's zoom) against the brightness
// transformer alone on the same page; prints both and their ratio (at most 2).
void MeasureBrightnessPreview()
{
    NSAutoreleasePool pool;
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(batch);
    EngineTesting::CPageLocked locked(page);
    PageGenerator::CPage content = PageGenerator::TwoColumnPage(7, 600, true);
    Pix* pix = PageGenerator::Render(content);
    PObj::CPtr<Image::IImage> image = Image::ImageFromPix(pix);
    pixDestroy(&pix);
    page->GetImage()->ReplaceImage(image);

    NSRef<NSWindow> window = NSMake<NSWindow>(NSMakeRect(0, 0, 1200, 900), NSTitledWindowMask, NSBackingStoreBuffered, false);
    window->orderFront();
    NSRef<NSScrollView> scroll = NSMake<NSScrollView>(NSMakeRect(0, 0, 1200, 900));
    window->setContentView(scroll);
    PObj::CPtr<IModifyImageView> modify = PObj::CreateObject<IModifyImageView>(L"ModifyImageView");
    CModifyImageView* view = PObj::CheckCast<CModifyImageView>(modify.Ptr());
    scroll->setDocumentView(view->GetNSView());
    view->SetImageDocument(page->GetImage());
    view->SetScale(PelmUI::CreateScale(ST_Normal, 50));
    NSRunLoop::mainRunLoop()->runUntilDate(NSMake<NSDate>(NSCurrentClock().now() + 1.0));
    window->display();

    const CAdjustLevelsParams neutral = view->GetCorrectLevelsParams();
    const double transformer = Best(3, 3, [&](int i) {
        PObj::CPtr<const Image::IImage> corrected = CModifyImageView::correctImage(image.Ptr(), 10 + i % 2 * 10, 0, neutral);
    });
    const double preview = Best(3, 3, [&](int i) {
        view->SetBrightness(10 + i % 2 * 10);
        window->display();
    });
    std::printf("brightness on %d x %d colour at 300 dpi: transformer %.1f ms, preview step %.1f ms, ratio %.2f\n",
                image->GetWidth(), image->GetHeight(), transformer * 1e3, preview * 1e3, preview / transformer);
}
}  // namespace

int PelmMain(int, wchar_t**)
{
    VirtualClock clock{1000.0};
    const CFigures small = Measure(200);
    const CFigures large = Measure(2000);
    std::printf("%-22s %12s %12s %8s\n", "", "200 blocks", "2000 blocks", "ratio");
    auto row = [](const char* name, double a, double b) {
        std::printf("%-22s %10.1f us %10.1f us %8.2f\n", name, a * 1e6, b * 1e6, b / a);
    };
    row("hover step", small.hover, large.hover);
    row("full repaint", small.repaint, large.repaint);
    row("resize release", small.resize, large.resize);
    row("100 x 100 repaint", small.small, large.small);
    std::printf("100 x 100 repaint / full repaint at 2000 blocks: %.3f\n", large.small / large.repaint);
    MeasureBrightnessPreview();
    return 0;
}
