// The editor's items over a rendered exact page of 2,000 blocks against 200 (a page A4 wide, the
// blocks in a grid of ten columns and rows of equal height, a few words each, so that a visible
// rectangle covers as many blocks on either page): building the item tree on the rendered page, a hit search
// of the layout in block-structure mode and painting a 100 x 100 visible rectangle. A plain
// program printing the median times and the ratios. Run from build-release/bin with
// FONTCONFIG_FILE set to the Engine tests' DejaVu configuration for figures comparable to the
// tests'. Then a 2480 x 3508 colour page whose picture covers it, shown at 100 % in an 800 x 600 view
// and scrolled by 50 wheel steps: painting the picture item at each step against a bare paint of the
// same rectangle from the page image at that scale, and whether any step loaded the picture again.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGImage.h"
#include "Engine/Engine.h"
#include "EngineTesting.h"
#include "Image/ImageLibrary.h"
#include "MedianTime.h"
#include "PelmUI/Editor/EditorLayout.h"
#include "PelmUI/Editor/EditorPicture.h"
#include "PelmUI/EditorViewSettings.h"
#include "RendererTestLayout.h"
#include "Wemu/Gdi.h"

using PelmBenchmarks::Median;

namespace {

struct CFigures {
    double Build = 0, Hit = 0, Paint = 0;
};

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

struct CScrollFigures {
    double Picture = 0, Bare = 0;
    int Reloads = 0;
};

// The first picture item of the tree.
CEditorPicture* FindPicture(CEditorItem* item)
{
    if (auto* picture = dynamic_cast<CEditorPicture*>(item))
        return picture;
    for (CEditorItem* child = item->First(); child; child = child->Next())
        if (CEditorPicture* found = FindPicture(child))
            return found;
    return nullptr;
}

CScrollFigures MeasureScrolling()
{
    const int width = 2480, height = 3508, steps = 50, wheel = 10;
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    EngineTesting::CPageFixture fixture;
    fixture.Width = width;
    fixture.Height = height;
    fixture.ColorType = Image::IIF_Color;
    PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(batch, fixture);
    batch->GetPages()->LockPage(page);
    EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Picture, PObj::CRect(0, 0, width, height));
    PObj::CPtr<IEditorViewSettings> settings = PObj::CreateObject<IEditorViewSettings>(L"PelmUI.EditorViewSettings");
    settings->SetEditorMode(EVM_ExactPage);
    settings->ApplyFlags(0x11);
    CScrollFigures figures;
    {
        CRenderSystemX system(settings);
        system.ScaleSystem()->SetScale(9600);  // 100 %
        system.ViewportSystem()->SetViewScreenRect(PObj::CRect(0, 0, 800, 600));
        system.SetPageLayout(page->GetLayout(), EngineTesting::CreateRendererTestLayout(page->GetLayout()), page->GetPageStructure());
        system.Create(page->GetTextStorage(), page->GetImage(), nullptr);
        CEditorPicture* picture = FindPicture(system.Tree());
        CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
        CGContextRef context = CGBitmapContextCreate(nullptr, 800, 600, 8, 0, rgb, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
        CGColorSpaceRelease(rgb);
        // Visible coordinates, y down.
        CGContextTranslateCTM(context, 0, 600);
        CGContextScaleCTM(context, 1, -1);
        const PObj::CRect all(0, 0, 1 << 20, 1 << 20);
        picture->Draw(context, EDL_All, all);  // the first paint loads the picture
        NSBITMAP* loaded = picture->LoadedBitmap();
        std::vector<double> pictureTimes, bareTimes;
        // The bare paint: the page image at the same scale, drawn into the same rectangle.
        PObj::CPtr<Image::IPictureServices> services = PObj::CreateObject<Image::IPictureServices>(L"Image.PictureServices");
        PObj::CPtr<const Image::IImage> image = page->GetImage()->GetImage();
        NSBITMAP* bare = services->RenderImageRegion(image, image->GetRect(), 9600.0 / 30000.0);
        const double bareWidth = static_cast<double>(CGImageGetWidth(bare->Ptr()));
        const double bareHeight = static_cast<double>(CGImageGetHeight(bare->Ptr()));
        for (int step = 1; step <= steps; step++) {
            const PObj::CRect view(0, step * wheel, 800, 600 + step * wheel);
            system.ViewportSystem()->SetViewScreenRect(view);
            CGContextSaveGState(context);
            CGContextTranslateCTM(context, 0, -view.top);
            const auto start = std::chrono::steady_clock::now();
            picture->Draw(context, EDL_All, system.ScaleSystem()->VisibleToRender(view));
            const auto middle = std::chrono::steady_clock::now();
            CGContextSaveGState(context);
            CGContextClipToRect(context, CGRectMake(view.left, view.top, view.Width(), view.Height()));
            CGContextTranslateCTM(context, 0, bareHeight);
            CGContextScaleCTM(context, 1, -1);
            CGContextDrawImage(context, CGRectMake(0, 0, bareWidth, bareHeight), bare->Ptr());
            CGContextRestoreGState(context);
            const auto end = std::chrono::steady_clock::now();
            CGContextRestoreGState(context);
            pictureTimes.push_back(std::chrono::duration<double, std::milli>(middle - start).count());
            bareTimes.push_back(std::chrono::duration<double, std::milli>(end - middle).count());
            if (picture->LoadedBitmap() != loaded) {
                figures.Reloads++;
                loaded = picture->LoadedBitmap();
            }
        }
        DeleteObject(bare);
        std::sort(pictureTimes.begin(), pictureTimes.end());
        std::sort(bareTimes.begin(), bareTimes.end());
        figures.Picture = pictureTimes[pictureTimes.size() / 2];
        figures.Bare = bareTimes[bareTimes.size() / 2];
        CGContextRelease(context);
        system.Delete();
    }
    batch->GetPages()->UnlockPage(page);
    return figures;
}

}  // namespace

int PelmMain(int, wchar_t**)
{
    const CScrollFigures scrolling = MeasureScrolling();
    std::printf("picture scroll step (ms): item %.3f, bare paint %.3f, ratio %.2f (2); reloads %d (0)\n", scrolling.Picture,
                scrolling.Bare, scrolling.Picture / scrolling.Bare, scrolling.Reloads);
    const CFigures few = Measure(20), many = Measure(200);
    std::printf("                   200 blocks   2000 blocks   ratio (limit)\n");
    std::printf("build tree (ms)    %10.3f   %11.3f   %5.2f (12)\n", few.Build, many.Build, many.Build / few.Build);
    std::printf("hit search (ms)    %10.4f   %11.4f   %5.2f (12)\n", few.Hit, many.Hit, many.Hit / few.Hit);
    std::printf("paint 100x100 (ms) %10.3f   %11.3f   %5.2f (2)\n", few.Paint, many.Paint, many.Paint / few.Paint);
    return 0;
}
