// The editor view on a real X server: a generated page read by the engine with Tesseract is shown
// in the editor in a window; real pointer and keys (xdotool) scroll and zoom it; after each step the
// screen shows what the view draws headless. Also the EditorViewer program as a process.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "EditorViewer.h"
#include "Engine/BinaryAttributes.h"
#include "PageGenerator.h"
#include "PelmUI/Scale.h"
#include "WindowOnScreen.h"

namespace {

using namespace DisplayTesting;

constexpr int Left = 40, Top = 40, Width = 640, Height = 480;

class EditorViewerDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(DisplayConnected());
        // The engine reads the page image (test programs read a text file by default).
        PObj::CreateObject<IBinaryAttributes>(L"Engine.DebugEngineSupportClass")->SetAttribute(Engine::DEA_TestReader, false);
        image = ::testing::TempDir() + "editor-viewer-page.png";
        PageGenerator::CPage page = PageGenerator::TwoColumnPage(7, 60, false);
        ASSERT_TRUE(PageGenerator::WritePng(page, image));
    }
    void SetUp() override
    {
        const NSRect screen = NSScreen::mainScreen()->frame();
        viewer = std::make_unique<EditorViewerTesting::CEditorViewer>(NSMakeRect(Left, screen.size.height - Top - Height, Width, Height),
                                                                      EVM_ExactPage);
        viewer->settings()->SetScale(PelmUI::CreateScale(ST_Whole).Ptr());
        std::string error;
        ASSERT_TRUE(viewer->Open({image}, error)) << error;
        ASSERT_TRUE(viewer->view()->HasRenderTree());
        ASSERT_TRUE(viewer->view()->RenderSystem()->HasBlocks()) << "the engine read no text";
        viewer->Run(1.0);
    }
    void TearDown() override
    {
        viewer.reset();
        Pump(0.2);
    }
    // Real input while the viewer runs its loop (events and idle passes).
    void Input(std::initializer_list<std::string> arguments)
    {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), arguments);
        const pid_t pid = Start(argv);
        ASSERT_GT(pid, 0);
        int status = -1;
        for (int i = 0; i < 500 && waitpid(pid, &status, WNOHANG) == 0; i++)
            viewer->Run(0.01);
        viewer->Run(0.5);
    }
    std::pair<std::string, std::string> Middle() const
    {
        NSView* view = viewer->view()->EditorFrame().GetNSView();
        const NSRect shown = view->visibleRect();
        return ScreenPointOf(viewer->window(), view, NSMakePoint(shown.origin.x + shown.size.width / 2, shown.origin.y + shown.size.height / 2));
    }
    int ScrollY() const { return viewer->view()->scrollSystem()->ScreenPosition().y; }
    int ScreenHeight() const { return viewer->view()->viewportSystem()->GetScreenSize().cy; }

    static std::string image;
    std::unique_ptr<EditorViewerTesting::CEditorViewer> viewer;
};

std::string EditorViewerDisplay::image;

TEST_F(EditorViewerDisplay, TheWholePageFitsWithItsFrameAndTheWheelCannotMoveIt)
{
    ExpectScreenShowsWindow(viewer->window(), Left, Top, "editor-whole-page.png");
    const int before = ScrollY();
    const auto at = Middle();
    Input({"mousemove", at.first, at.second, "click", "5"});
    EXPECT_EQ(before, ScrollY());
    EXPECT_EQ(1, viewer->PageNumber());  // the wheel never changes pages
    ExpectScreenShowsWindow(viewer->window(), Left, Top, "editor-whole-page-after-wheel.png");
}

TEST_F(EditorViewerDisplay, ControlAndTheWheelZoomAndANotchScrollsATenth)
{
    const int fitted = viewer->view()->GetScalePercentage();
    const auto at = Middle();
    // Three notches: three steps of the zoom expert, each stored by the host.
    Input({"mousemove", at.first, at.second, "keydown", "ctrl", "click", "--repeat", "3", "--delay", "200", "4", "keyup", "ctrl"});
    // The host stored the zoom expert's steps, and the page shows at the last one.
    PObj::CPtr<IScale> scale = viewer->settings()->GetScale();
    EXPECT_EQ(ST_Normal, scale->GetType());
    EXPECT_GT(scale->GetValue(), fitted);
    EXPECT_EQ(scale->GetValue(), viewer->view()->GetScalePercentage());
    ExpectScreenShowsWindow(viewer->window(), Left, Top, "editor-zoomed.png");

    const int before = ScrollY();
    Input({"mousemove", at.first, at.second, "click", "5"});
    EXPECT_NEAR(before + ScreenHeight() / 10, ScrollY(), 1);
    ExpectScreenShowsWindow(viewer->window(), Left, Top, "editor-zoomed-scrolled.png");
}

TEST_F(EditorViewerDisplay, AResizeFitsThePageAgain)
{
    const int fitted = viewer->view()->GetScalePercentage();
    Input({"search", "--sync", "--name", "Text editor", "windowsize", "--sync", "%@", "480", "360"});
    EXPECT_EQ(480, viewer->window()->frame().size.width);
    EXPECT_LT(viewer->view()->GetScalePercentage(), fitted);
    ExpectScreenShowsWindow(viewer->window(), Left, Top, "editor-resized.png");
}

TEST_F(EditorViewerDisplay, APageErrorShowsCentred)
{
    viewer->view()->SetPageError(L"The page cannot be shown.");
    viewer->Run(0.5);
    ExpectScreenShowsWindow(viewer->window(), Left, Top, "editor-page-error.png");
    // The text's ink is centred in the window.
    const std::string png = ::testing::TempDir() + "editor-page-error-surface.png";
    ASSERT_TRUE(viewer->WriteSurface(png));
    const Picture drawn = FromPNG(png);
    size_t x0 = drawn.width, x1 = 0, y0 = drawn.height, y1 = 0;
    const uint32_t background = drawn.at(0, 0);
    for (size_t y = 0; y < drawn.height; y++)
        for (size_t x = 0; x < drawn.width; x++)
            if (drawn.at(x, y) != background)
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    ASSERT_LT(x0, x1);
    EXPECT_NEAR(static_cast<double>(x0 + x1) / 2, drawn.width / 2.0, 3);
    EXPECT_NEAR(static_cast<double>(y0 + y1) / 2, drawn.height / 2.0, 3);
}

// Bad input: a blank page has no blocks and shows the editor's message; Page Down there asks the
// host for the next page, which opens normally; nothing throws out of the handlers.
TEST_F(EditorViewerDisplay, APageWithoutBlocksShowsTheMessageAndPageDownOpensTheNext)
{
    const std::string blank = ::testing::TempDir() + "editor-viewer-blank.png";
    PageGenerator::CPage empty;
    ASSERT_TRUE(PageGenerator::WritePng(empty, blank));
    viewer.reset();
    Pump(0.2);
    const NSRect screen = NSScreen::mainScreen()->frame();
    viewer = std::make_unique<EditorViewerTesting::CEditorViewer>(NSMakeRect(Left, screen.size.height - Top - Height, Width, Height),
                                                                  EVM_ExactPage);
    std::string error;
    ASSERT_TRUE(viewer->Open({blank, image}, error)) << error;
    viewer->Run(1.0);
    EXPECT_TRUE(viewer->view()->IsShowingFullScreenMessage());
    ExpectScreenShowsWindow(viewer->window(), Left, Top, "editor-no-blocks.png");
    const auto at = Middle();
    Input({"mousemove", at.first, at.second, "click", "1", "key", "Next"});
    viewer->Run(1.0);
    EXPECT_EQ(2, viewer->PageNumber());
    EXPECT_TRUE(viewer->view()->HasRenderTree());
    EXPECT_FALSE(viewer->view()->IsShowingFullScreenMessage());
    EXPECT_TRUE(viewer->view()->GetPageError().IsEmpty());
    ExpectScreenShowsWindow(viewer->window(), Left, Top, "editor-next-page.png");
}

// The program as a user starts it: its screenshot is the page in the editor.
TEST(EditorViewerProgram, WritesTheEditorsSurfaceAfterTheFirstIdlePass)
{
    ASSERT_TRUE(DisplayConnected());
    const std::string image = ::testing::TempDir() + "editor-viewer-program.png";
    PageGenerator::CPage page = PageGenerator::TwoColumnPage(7, 60, false);
    ASSERT_TRUE(PageGenerator::WritePng(page, image));
    const std::string shot = ::testing::TempDir() + "editor-viewer-shot.png";
    std::remove(shot.c_str());
    const pid_t pid = Start({EDITOR_VIEWER_PROGRAM, "-mode", "2", "-screenshot", shot, image});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(0, Finish(pid, 300));
    const Picture picture = FromPNG(shot);
    ASSERT_EQ(800u, picture.width);
    ASSERT_EQ(600u, picture.height);
    size_t dark = 0;
    for (uint32_t pixel : picture.pixels)
        dark += (pixel & 0xFF) < 0x60 && ((pixel >> 8) & 0xFF) < 0x60 && ((pixel >> 16) & 0xFF) < 0x60;
    EXPECT_GT(dark, 500u) << "the page's text";
    EXPECT_EQ(2, Finish(Start({EDITOR_VIEWER_PROGRAM, "-mode", "7", image}), 30)) << "a bad mode is a usage error";
}

}  // namespace
