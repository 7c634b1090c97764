// The read titled page's exact page drawn by a test window's view on a real X server: the screen
// shows what the same tree draws headless into a bitmap.
#include "DisplayTesting.h"
#include "EditorTesting.h"
#include "PelmUI/Editor/EditorLayout.h"
#include "RendererTestLayout.h"
#include "TitledPageReading.h"

using namespace DisplayTesting;

namespace EditorPageDisplayTesting {

constexpr int Left = 60, Top = 60, Width = 1000, Height = 700;

// A flipped view in visible coordinates that draws the page's tree over white.
class CPageView : public NSView {
public:
    CPageView(NSRect frame, CRenderSystemX* system) : NSView(frame), system(system) {}
    bool isFlipped() const override { return true; }
    bool isOpaque() const override { return true; }
    void drawRect(NSRect) override
    {
        CGContextRef port = NSGraphicsContext::currentContext()->graphicsPort();
        CGContextSetRGBFillColor(port, 1, 1, 1, 1);
        CGContextFillRect(port, bounds());
        system->Tree()->Draw(port, EDL_All, PObj::CRect(0, 0, 1 << 20, 1 << 20));
    }

private:
    CRenderSystemX* system;
};

}  // namespace EditorPageDisplayTesting

using namespace EditorPageDisplayTesting;

TEST(EditorPageDisplay, TheScreenShowsTheReadExactPageAsDrawnHeadless)
{
    std::string reason;
    ASSERT_TRUE(NSConnectDisplay(&reason)) << reason;
    std::unique_ptr<EditorPageTesting::CTitledRead> read = EditorPageTesting::ReadTitledPage();
    ASSERT_TRUE(read);
    IBatchPage* page = read->Page();
    PObj::CPtr<IEditorViewSettings> settings = PObj::CreateObject<IEditorViewSettings>(L"PelmUI.EditorViewSettings");
    settings->SetEditorMode(EVM_ExactPage);
    settings->ApplyFlags(0x1 | 0x10000);
    CRenderSystemX system(settings);
    system.ScaleSystem()->SetScale(15000);
    system.ViewportSystem()->SetViewScreenRect(PObj::CRect(0, 0, Width, Height));
    system.SetPageLayout(page->GetLayout(), EngineTesting::CreateRendererTestLayout(page->GetLayout()), page->GetPageStructure());
    system.Create(page->GetTextStorage(), page->GetImage(), nullptr);
    ASSERT_NE(nullptr, dynamic_cast<CEditorExactPage*>(system.Tree()));

    const NSRect screen = NSScreen::mainScreen()->frame();
    NSRef<NSWindow> window = NSMake<NSWindow>(NSMakeRect(Left, screen.size.height - Top - Height, Width, Height),
                                              NSTitledWindowMask, NSBackingStoreBuffered, false);
    NSRef<NSView> view = NSMake<CPageView>(NSMakeRect(0, 0, Width, Height), &system);
    window->setContentView(view);
    window->makeKeyAndOrderFront();
    Pump(1.0);

    const double scale = window->backingScaleFactor();
    CGContextRef port = MakeWhiteContext(static_cast<size_t>(Width * scale), static_cast<size_t>(Height * scale));
    CGContextTranslateCTM(port, 0, Height * scale);
    CGContextScaleCTM(port, scale, -scale);
    system.Tree()->Draw(port, EDL_All, PObj::CRect(0, 0, 1 << 20, 1 << 20));
    const std::string png = ::testing::TempDir() + "read-page-window.png";
    ASSERT_TRUE(CGBitmapContextWritePNG(port, png.c_str()));
    CGContextRelease(port);
    const Picture drawn = FromPNG(png);
    // The picture compared holds the columns' black words and the rule.
    size_t black = 0;
    for (uint32_t pixel : drawn.pixels)
        black += (pixel & 0xFF) < 0x40 && ((pixel >> 8) & 0xFF) < 0x40 && ((pixel >> 16) & 0xFF) < 0x40;
    EXPECT_GT(black, 2000u);
    const Picture captured = CaptureScreen();
    const Difference difference = Compare(captured, static_cast<size_t>(Left * scale), static_cast<size_t>(Top * scale), drawn, 4);
    EXPECT_EQ(difference.share, 0) << "largest difference " << difference.largest;

    window->orderOut();
    Pump(0.2);
    system.Delete();
}
