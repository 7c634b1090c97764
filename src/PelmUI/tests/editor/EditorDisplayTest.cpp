// The editor's item tree drawn by a test window's view on a real X server: the screen shows what the
// same tree draws headless into a bitmap.
#include "DisplayTesting.h"
#include "EditorTesting.h"

using namespace DisplayTesting;

namespace EditorDisplayTesting {

constexpr int Left = 100, Top = 90, Width = 420, Height = 160;

// Draws every layer of the tree, glyphs included, into the context.
void DrawTree(CRenderSystemX* system, CGContextRef context)
{
    for (unsigned layer = EDL_Background; layer <= EDL_Foreground; layer <<= 1)
        system->Tree()->Draw(context, layer, PObj::CRect(0, 0, 1 << 20, 1 << 20));
}

// A flipped view in visible coordinates that draws the tree over white.
class CTreeView : public NSView {
public:
    CTreeView(NSRect frame, CRenderSystemX* system) : NSView(frame), system(system) {}
    bool isFlipped() const override { return true; }
    bool isOpaque() const override { return true; }
    void drawRect(NSRect) override
    {
        CGContextRef port = NSGraphicsContext::currentContext()->graphicsPort();
        CGContextSetRGBFillColor(port, 1, 1, 1, 1);
        CGContextFillRect(port, bounds());
        DrawTree(system, port);
    }

private:
    CRenderSystemX* system;
};

class EditorDisplay : public EditorTesting::EditorFixture {};

}  // namespace EditorDisplayTesting

using namespace EditorDisplayTesting;

TEST_F(EditorDisplay, TheScreenShowsWhatTheTreeDrawsHeadless)
{
    std::string reason;
    ASSERT_TRUE(NSConnectDisplay(&reason)) << reason;
    Show({L"A shaded paragraph\twith a tab.", L"Second words here."});
    text->GetParagraph(0)->GetParagraphParams()->SetBackground(0x80E0FF);
    settings->SetShowSpecials(true);
    system->RenderItemsNeedToRender();
    // A selection-coloured error range over a word of the second paragraph.
    CEditorRange& error = system->SelectionSystem()->ErrorRange();
    error.SetLocation(P(1), 7, true, 3);
    error.SetLocation(P(1), 12, false, 3);
    Place(P(1), 0);
    system->SelectionSystem()->updateRange();

    const NSRect screen = NSScreen::mainScreen()->frame();
    NSRef<NSWindow> window = NSMake<NSWindow>(NSMakeRect(Left, screen.size.height - Top - Height, Width, Height),
                                              NSTitledWindowMask, NSBackingStoreBuffered, false);
    NSRef<NSView> view = NSMake<CTreeView>(NSMakeRect(0, 0, Width, Height), system.get());
    window->setContentView(view);
    window->makeKeyAndOrderFront();
    Pump(1.0);

    const double scale = window->backingScaleFactor();
    CGContextRef port = MakeWhiteContext(static_cast<size_t>(Width * scale), static_cast<size_t>(Height * scale));
    CGContextTranslateCTM(port, 0, Height * scale);
    CGContextScaleCTM(port, scale, -scale);
    DrawTree(system.get(), port);
    const std::string png = ::testing::TempDir() + "editor-tree.png";
    ASSERT_TRUE(CGBitmapContextWritePNG(port, png.c_str()));
    CGContextRelease(port);
    const Picture drawn = FromPNG(png);
    // The lines drew their glyphs: black ink on the picture compared.
    size_t black = 0;
    for (uint32_t pixel : drawn.pixels)
        black += (pixel & 0xFF) < 0x40 && ((pixel >> 8) & 0xFF) < 0x40 && ((pixel >> 16) & 0xFF) < 0x40;
    EXPECT_GT(black, 50u);
    const Picture captured = CaptureScreen();
    const Difference difference = Compare(captured, static_cast<size_t>(Left * scale), static_cast<size_t>(Top * scale), drawn, 4);
    EXPECT_EQ(difference.share, 0) << "largest difference " << difference.largest;

    window->orderOut();
    Pump(0.2);
}
