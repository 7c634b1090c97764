// The text editor's page view of pages scanned turned and askew, read in the window (xdotool under
// Xvfb): the paragraphs stand apart on the screen, so that what the editor shows reads back
// (tesseract) as the page's own words.
#include <gtest/gtest.h>

#include <csignal>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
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
    static constexpr int ScrollBarWidth = 15;
    // The editor's pane with its scroll bars (the whole page view's part of the screen), as a
    // picture of its own.
    std::string PaneCrop(const std::string& png, const std::string& window, const std::string& name)
    {
        const CFrame frame = Frame(window);
        const int left = 775, top = 65;
        const std::string crop = root.Path() + "/" + name + "-pane.png";
        ToolOutput({"convert", png, "-crop",
                    std::to_string(frame.Width - left) + "x" + std::to_string(frame.Height - 130 - top) + "+" +
                        std::to_string(frame.X + left) + "+" + std::to_string(frame.Y + top),
                    "+repage", crop},
                   scratch);
        return crop;
    }
    // The number of pixels in which two pictures differ.
    int Differing(const std::string& a, const std::string& b)
    {
        return std::atoi(ToolOutput({"compare", "-metric", "AE", a, b, "null:"}, scratch).c_str());
    }
    // A place in the window (from its top left corner).
    struct CArea {
        int X = 0, Y = 0, Width = 0, Height = 0;
    };
    // The knob of the scroll bar below the editor's pane (window coordinates); empty without one.
    CArea HorizontalKnob(const std::string& png, const std::string& window)
    {
        const CFrame frame = Frame(window);
        // The bar's band, short of the vertical bar's end.
        const CArea band{775, frame.Height - 130 - ScrollBarWidth, frame.Width - 775 - 2 * ScrollBarWidth, 2 * ScrollBarWidth};
        const std::string geometry = std::to_string(band.Width) + "x" + std::to_string(band.Height) + "+" +
                                     std::to_string(frame.X + band.X) + "+" + std::to_string(frame.Y + band.Y);
        const std::string knob = root.Path() + "/knob.png";
        // The knob's grey (the track is lighter; the keyboard focus ring's blue is as light), in rows
        // of it at least 20 pixels long.
        ToolOutput({"convert", png, "-crop", geometry, "+repage", "-fx", "saturation<0.1 && abs(lightness-0.55)<0.03 ? 1 : 0", "-morphology",
                    "Open", "Rectangle:20x3", knob},
                   scratch);
        const std::string box = ToolOutput({"convert", knob, "-format", "%@", "info:"}, scratch);
        CArea found;
        if (std::sscanf(box.c_str(), "%dx%d+%d+%d", &found.Width, &found.Height, &found.X, &found.Y) != 4 ||
            found.Width >= band.Width || found.Height >= band.Height)
            return CArea();
        found.X += band.X;
        found.Y += band.Y;
        return found;
    }
    // Whether the words the editor's pane shows are drawn in a serif or a sans face: each of a few
    // long words read from the screen (tesseract) against the same word drawn in DejaVu Serif and
    // DejaVu Sans at its size on the screen, the closer face counted; "serif", "sans" or, without
    // enough words, "none".
    std::string FaceOfWords(const std::string& png, const std::string& window)
    {
        const CFrame frame = Frame(window);
        const int left = 775, top = 65, width = frame.Width - left - ScrollBarWidth, height = frame.Height - 130 - top - ScrollBarWidth;
        const std::string pane = root.Path() + "/face-pane.png";
        ToolOutput({"convert", png, "-crop",
                    std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(frame.X + left) + "+" +
                        std::to_string(frame.Y + top),
                    "+repage", "-colorspace", "Gray", pane},
                   scratch);
        const std::string tsv = ToolOutput({"tesseract", pane, "stdout", "tsv"}, scratch + ".tsv");
        int serif = 0, sans = 0;
        std::istringstream lines(tsv);
        std::string line;
        while (std::getline(lines, line) && serif + sans < 8) {
            std::vector<std::string> fields;
            std::istringstream cells(line);
            for (std::string cell; std::getline(cells, cell, '	');)
                fields.push_back(cell);
            if (fields.size() < 12 || fields[0] != "5" || std::atof(fields[10].c_str()) < 85)
                continue;
            const std::string& word = fields[11];
            if (word.size() < 6 || !std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
                continue;
            const int x = std::atoi(fields[6].c_str()), y = std::atoi(fields[7].c_str());
            const int w = std::atoi(fields[8].c_str()), h = std::atoi(fields[9].c_str());
            if (h < 12)
                continue;
            const std::string size = std::to_string(w) + "x" + std::to_string(h);
            const std::string shown = root.Path() + "/word.png";
            ToolOutput({"convert", pane, "-crop", size + "+" + std::to_string(x) + "+" + std::to_string(y), "+repage",
                        "-threshold", "50%", shown},
                       scratch);
            double distance[2] = {0, 0};
            const char* faces[] = {"DejaVu-Serif", "DejaVu-Sans"};
            for (int f = 0; f < 2; f++) {
                const std::string drawn = root.Path() + "/word-" + std::to_string(f) + ".png";
                ToolOutput({"convert", "-background", "white", "-fill", "black", "-font", faces[f], "-pointsize", "100",
                            "label:" + word, "-trim", "+repage", "-resize", size + "!", "-threshold", "50%", drawn},
                           scratch);
                const std::string metric = ToolOutput({"compare", "-metric", "AE", shown, drawn, "null:"}, scratch + ".metric");
                distance[f] = std::atof(metric.c_str());
            }
            (distance[0] < distance[1] ? serif : sans)++;
        }
        if (serif + sans < 3)
            return "none";
        return serif > 2 * sans ? "serif" : sans > 2 * serif ? "sans" : "mixed";
    }

    // Starts the program with the first image read, saves it as PDF (the toolbar's button), so that
    // the pages opened from now on show as the PDF keeps them, then opens the second image and waits
    // until it has been read; answers the window (a fatal failure when a step fails).
    // (A first click on a loaded machine is now and then lost: clicked again until the chooser comes.)
    std::string StartInPageView(CPelmarkProcess& process, const std::vector<std::string>& images)
    {
        const std::string window = StartAndOpen(process, images[0]);
        if (window.empty()) {
            [] { FAIL() << "the window did not come"; }();
            return window;
        }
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
            return window;
        EXPECT_TRUE(Within(60, [&] { return std::filesystem::exists(pdf); }));
        const size_t offset = process.ErrorsSoFar().size();
        Open(window, images[1]);
        if (!WaitForLines(process, offset, {"Recogniz", "100%", "Pelmark: Finished."}, 240))
            [&] { FAIL() << "the second image was not read: " << process.ErrorsSoFar(); }();
        return window;
    }
    // Clicks the page list's row (from 0).
    void ChoosePage(const std::string& window, int row)
    {
        const CFrame frame = Frame(window);
        Xdo({"mousemove", "--sync", std::to_string(frame.X + 100), std::to_string(frame.Y + 95 + 64 * row)});
        Xdo({"click", "1"});
    }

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
        // The editor's pane, right of the page images, above the process pane, without its scroll
        // bars.
        const int left = 775, top = 65, width = frame.Width - left - ScrollBarWidth, height = frame.Height - 130 - top;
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
        // The print: black type (the page's frame is a lighter grey, about 0.2; the serif type's thin
        // strokes at the whole page's size are barely darker than 0.13).
        const std::string ink = "lightness<0.16";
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
    const std::string window = StartInPageView(process, images);
    if (HasFatalFailure())
        return;

    // Each page chosen in the page list (the second first), until the editor shows its picture.
    for (int row = 1; row >= 0; row--) {
        SCOPED_TRACE(scans[row].name);
        ChoosePage(window, row);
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

// A page set in a serif face shown in the editor's page view, zoomed (Ctrl and the wheel) until
// it is wider than the pane: its text shows in a serif face, a scroll bar below the pane has a
// knob, and dragging the knob, or Shift and the wheel, brings the page's right column and its right
// edge into view.
TEST_F(PelmarkPageView, AZoomedPageShowsItsSerifTypeAndScrollsToItsRightEdge)
{
    std::vector<std::string> images;
    for (unsigned seed : {83u, 84u}) {
        PageGenerator::CPage page = PageGenerator::TwoColumnPage(seed, 80, false);
        images.push_back(root.Path() + "/serif-" + std::to_string(seed) + ".png");
        ASSERT_TRUE(PageGenerator::WritePng(page, images.back()));
    }
    CTempFolder home;
    CPelmarkProcess process({}, home.Path());
    const std::string window = StartInPageView(process, images);
    if (HasFatalFailure())
        return;
    ChoosePage(window, 1);
    CPageShown shown;
    ASSERT_TRUE(Within(30, [&] { return (shown = EditorPane(Screen("whole-page"), window)).RightMargin > 3; }))
        << "the page view does not show the page";

    // Zoomed in, a notch at a time over the pane, until the page runs past the pane's right edge
    // and the scroll bar below the pane has a knob.
    const CFrame frame = Frame(window);
    const int paneX = frame.X + 1000, paneY = frame.Y + 300;
    // (Each notch waited for until the pane shows it, then the last until the pane stays as it is.)
    // (The pointer is moved once: xdotool's synchronous move to where the pointer is waits long.)
    std::string png = Screen("zoom-start"), pane = PaneCrop(png, window, "zoom-start");
    Xdo({"mousemove", "--sync", std::to_string(paneX), std::to_string(paneY)});
    for (int notch = 0; notch < 8; notch++) {
        Xdo({"keydown", "ctrl"});
        Xdo({"click", "4"});
        Xdo({"keyup", "ctrl"});
        const std::string name = "zoom-" + std::to_string(notch);
        Within(10, [&] {
            png = Screen(name);
            const std::string next = PaneCrop(png, window, name);
            const bool changed = Differing(pane, next) > 0;
            pane = next;
            return changed;
        });
    }
    Within(30, [&] {
        png = Screen("zoomed");
        const std::string next = PaneCrop(png, window, "zoomed");
        const bool settled = Differing(pane, next) == 0;
        pane = next;
        return settled;
    });
    const CArea knob = HorizontalKnob(png, window);
    // Its type is the page's serif face.
    EXPECT_EQ("serif", FaceOfWords(png, window));
    ASSERT_GT(knob.Width, 10) << "no knob on a scroll bar below the page view";
    shown = EditorPane(png, window);
    EXPECT_LE(shown.RightMargin, 3) << "the zoomed page fits the pane";

    // The knob dragged to the right end of its bar: the page's right edge comes into view.
    const int knobY = frame.Y + knob.Y + knob.Height / 2;
    Xdo({"mousemove", "--sync", std::to_string(frame.X + knob.X + knob.Width / 2), std::to_string(knobY)});
    Xdo({"mousedown", "1"});
    const int grabX = frame.X + knob.X + knob.Width / 2, barEnd = frame.X + frame.Width - 2 * ScrollBarWidth;
    for (int step = 1; step <= 4; step++)
        Xdo({"mousemove", "--sync", std::to_string(grabX + (barEnd - grabX) * step / 4), std::to_string(knobY)});
    Xdo({"mouseup", "1"});
    EXPECT_TRUE(Within(30, [&] { return (shown = EditorPane(Screen("dragged-right"), window)).RightMargin > 10; }))
        << "dragging the knob leaves the page's right edge out of view";
    const CArea dragged = HorizontalKnob(Screen("dragged-right"), window);
    EXPECT_GT(dragged.X, knob.X + 20) << "the knob stays where it was";

    // Shift and the wheel: up goes back to the page's left part, down to its right edge again.
    Xdo({"mousemove", "--sync", std::to_string(paneX), std::to_string(paneY)});
    for (const auto& wheel : {std::pair<const char*, bool>{"4", false}, {"5", true}}) {
        const char* button = wheel.first;
        const bool right = wheel.second;
        SCOPED_TRACE(right ? "shift and wheel down" : "shift and wheel up");
        Xdo({"keydown", "shift"});
        for (int notch = 0; notch < 20; notch++)
            Xdo({"click", button});
        Xdo({"keyup", "shift"});
        EXPECT_TRUE(Within(30, [&] {
            shown = EditorPane(Screen(right ? "wheeled-right" : "wheeled-left"), window);
            return right ? shown.RightMargin > 10 : shown.RightMargin <= 3;
        })) << "the right margin shown is " << shown.RightMargin;
    }
    process.Signal(SIGTERM);
    process.Wait(60);
}

}  // namespace
