// The text editor's page view of pages scanned turned and askew, read in the window (xdotool under
// Xvfb): the paragraphs stand apart on the screen, so that what the editor shows reads back
// (tesseract) as the page's own words.
#include <gtest/gtest.h>

#include <csignal>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <leptonica/allheaders.h>

#include "EngineTesting.h"
#include "PageGenerator.h"
#include "PelmarkTesting.h"
#include "PelmarkWindowTesting.h"
#include "TurnedPages.h"

namespace {

using PelmarkTesting::CPelmarkProcess;
using PelmarkTesting::CTempFolder;
using PelmarkTesting::ToolOutput;

class PelmarkPageView : public PelmarkTesting::CWindowTest {
protected:
    // A picture of the screen; kept in PELMARK_PAGE_VIEW_PICTURES under the name, when that is set.
    std::string Screen(const std::string& name) { return ScreenPicture(name, "PELMARK_PAGE_VIEW_PICTURES"); }

    // What the text editor's pane shows of a page in its page view.
    struct CPageShown {
        int PictureDots = 0;    // the colour picture's pixels
        int RightMargin = -1;   // from the print's right end to the pane's right edge; -1: no print
        int ColumnGap = 0;      // the widest blank run between print, in the band of the first lines
        int Width = 0;
    };
    CPageShown EditorPane(const std::string& png, const std::string& window)
    {
        const CFrame frame = Frame(window);
        // The editor's pane, right of the page images, above the process pane.
        const int left = 775, top = 65, width = frame.Width - left, height = frame.Height - 130 - top;
        const std::string pane = root.Path() + "/editor-pane.png";
        ToolOutput({"convert", png, "-crop",
                    std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(frame.X + left) + "+" +
                        std::to_string(frame.Y + top),
                    "+repage", pane},
                   scratch);
        CPageShown shown;
        shown.Width = width;
        shown.PictureDots = std::atoi(ToolOutput({"convert", pane, "-fx", "(saturation>0.35 && lightness>0.15 && lightness<0.85) ? 1 : 0",
                                                  "-format", "%[fx:round(mean*w*h)]", "info:"},
                                                 scratch)
                                          .c_str());
        // The print: black type (the page's frame is a lighter grey).
        const std::string ink = "lightness<0.12";
        const std::string box = ToolOutput({"convert", pane, "-fx", ink + " ? 1 : 0", "-format", "%@", "info:"}, scratch);
        int w = 0, h = 0, x = 0, y = 0;
        if (std::sscanf(box.c_str(), "%dx%d+%d+%d", &w, &h, &x, &y) != 4 || w <= 0 || h <= 0)
            return shown;
        shown.RightMargin = width - (x + w);
        // The band of the first lines of print, read column by column: ink or none.
        const std::string band = std::to_string(w) + "x" + std::to_string(std::max(1, h / 5)) + "+" + std::to_string(x) + "+" + std::to_string(y);
        const std::string columns = ToolOutput({"convert", pane, "-crop", band, "+repage", "-fx", ink + " ? 1 : 0", "-scale",
                                                std::to_string(w) + "x1!", "-depth", "8", "gray:-"},
                                               scratch + ".columns");
        const std::string bytes = EngineTesting::ReadFileBytes(scratch + ".columns");
        int run = 0;
        for (unsigned char value : bytes) {
            run = value == 0 ? run + 1 : 0;
            shown.ColumnGap = std::max(shown.ColumnGap, run);
        }
        return shown;
    }
};

// A page scanned turned a quarter and one scanned askew, read as they come, shown as a PDF keeps
// them (the page view of Save as PDF): the whole page fits the pane (nothing runs past its right
// edge), its two columns stand apart and its picture shows below them.
TEST_F(PelmarkPageView, TurnedAndSkewedPagesShowTheirParagraphsApart)
{
    const struct {
        const char* name;
        int quarterTurns;
        double degrees;
    } scans[] = {{"turned", 1, 0}, {"skewed", 0, -3}};
    std::vector<std::string> images;
    for (const auto& scan : scans) {
        PageGenerator::CPage page = PageGenerator::TwoColumnPage(71, 80, true);
        Pix* upright = PageGenerator::Render(page);
        ASSERT_TRUE(upright);
        Pix* turned = PageGenerator::Turned(upright, scan.quarterTurns, scan.degrees);
        images.push_back(root.Path() + "/" + scan.name + ".png");
        ASSERT_TRUE(PageGenerator::WritePng(turned, images.back()));
        pixDestroy(&turned);
        pixDestroy(&upright);
    }
    CTempFolder home;
    CPelmarkProcess process({}, home.Path());
    const std::string window = StartAndOpen(process, images[0]);
    ASSERT_FALSE(window.empty());
    // Save as PDF (the toolbar's button): the pages opened from now on show as the PDF keeps them.
    // (A first click on a loaded machine is now and then lost: clicked again until the chooser comes.)
    const CFrame frame = Frame(window);
    for (int attempt = 0; attempt < 3; attempt++) {
        Xdo({"mousemove", "--sync", std::to_string(frame.X + 280), std::to_string(frame.Y + 42)});
        Xdo({"click", "1"});
        if (!WaitForWindow("^Save As$", 40).empty())
            break;
    }
    const std::string pdf = root.Path() + "/pages.pdf";
    ChooseInPanel("Save As", pdf, true);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(Within(60, [&] { return std::filesystem::exists(pdf); }));
    const size_t offset = process.ErrorsSoFar().size();
    Open(window, images[1]);
    ASSERT_TRUE(WaitForLines(process, offset, {"Recogniz", "100%", "Pelmark: Finished."}, 240)) << process.ErrorsSoFar();

    // Each page chosen in the page list (the second first), until the editor shows its picture.
    for (int row = 1; row >= 0; row--) {
        SCOPED_TRACE(scans[row].name);
        Xdo({"mousemove", "--sync", std::to_string(frame.X + 100), std::to_string(frame.Y + 95 + 64 * row)});
        Xdo({"click", "1"});
        CPageShown shown;
        Within(30, [&] {
            shown = EditorPane(Screen(std::string(scans[row].name) + "-page-view"), window);
            return shown.PictureDots > 1500 && shown.RightMargin > 3;
        });
        EXPECT_GT(shown.PictureDots, 1500) << "the page's picture does not show";
        EXPECT_GT(shown.RightMargin, 3) << "the page runs past the pane's right edge";
        EXPECT_GT(shown.ColumnGap, 12) << "the columns run into each other";
    }
    process.Signal(SIGTERM);
    process.Wait(60);
}

}  // namespace
