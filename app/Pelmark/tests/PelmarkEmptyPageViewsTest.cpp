// The page views (the overview and the zoom view below it) once the document has no page left, on a
// display (Xvfb) with real input (xdotool): after New Document, Close Document and Delete Pages they
// show what they showed at the start, one colour from edge to edge, nothing of the page that went
// (its picture, its blocks, the overview's zoom frame).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PelmarkTesting.h"
#include "PelmarkWindowTesting.h"

namespace {

using PelmarkTesting::CPelmarkProcess;
using PelmarkTesting::CTempFolder;
using PelmarkTesting::ToolOutput;

// Places of the default layout (from the top left corner of the window's content below its menu
// bar, whose height follows the desktop's fonts): what the overview's and the zoom view's scroll
// views show of their documents, and the zoom view's scroll bars.
struct CArea {
    const char* Name;
    int X, Y, Width, Height;
    bool OneColour;  // at the start
};
const CArea Areas[] = {{"overview", 205, 36, 555, 237, true},
                       {"zoom view", 205, 279, 540, 380, true},
                       {"zoom view's vertical scroll bar", 745, 279, 15, 380, false},
                       {"zoom view's horizontal scroll bar", 205, 660, 540, 15, false}};
// The content's height in the default layout: the menu bar is what the window has above it.
const int ContentHeight = 800;

// How the document loses its page: the keys or the menu items, and the question that comes, answered
// with the button of the label (null: the default button).
struct CRoad {
    const char* Name;
    const char* Keys;
    std::vector<std::string> Menus;
    const char* Question;
    const char* Answer;
};

class PelmarkEmptyPageViews : public PelmarkTesting::CWindowTest, public testing::WithParamInterface<CRoad> {
protected:
    // A picture of the screen; kept in PELMARK_EMPTY_VIEWS_PICTURES under the name, when that is set.
    std::string Screen(const std::string& name) { return ScreenPicture(name, "PELMARK_EMPTY_VIEWS_PICTURES"); }
    // What the area shows in the picture: the number of its colours, and a digest of its pixels.
    std::pair<int, std::string> Shown(const std::string& png, const std::string& window, const CArea& area)
    {
        const CFrame frame = Frame(window);
        const int top = frame.Y + frame.Height - ContentHeight;
        const std::string geometry = std::to_string(area.Width) + "x" + std::to_string(area.Height) + "+" +
                                     std::to_string(frame.X + area.X) + "+" + std::to_string(top + area.Y);
        const std::string shown =
            ToolOutput({"convert", png, "-crop", geometry, "+repage", "-format", "%k %#", "info:"}, scratch);
        const size_t space = shown.find(' ');
        return {std::atoi(shown.c_str()), space == std::string::npos ? shown : shown.substr(space + 1)};
    }
};

TEST_P(PelmarkEmptyPageViews, ThePageViewsShowNothingOfThePageThatWent)
{
    const CRoad& road = GetParam();
    const std::string pages = root.Path() + "/pages";
    std::filesystem::create_directories(pages);
    ASSERT_FALSE(PelmarkTesting::WriteTextPage(pages + "/page.png", 67).empty());
    CTempFolder home;
    CPelmarkProcess process({}, home.Path());
    ASSERT_TRUE(process.Start()) << "Pelmark does not start";
    const std::string window = WaitForWindow("Pelmark$", 120, process.Pid());
    ASSERT_FALSE(window.empty()) << process.ErrorsSoFar();
    ASSERT_TRUE(WaitForDrawn(window, 60));
    // The pointer (where a test before left it) away from the window: no hover feedback, no tool
    // tip in the pictures.
    const auto pointerAway = [&] { Xdo({"mousemove", "--sync", "2", "2"}); };
    pointerAway();
    // The views of a fresh start, before any page: the panes each one colour.
    std::vector<std::string> fresh;
    for (const CArea& area : Areas) {
        std::pair<int, std::string> shown;
        EXPECT_TRUE(Within(30, [&] { return (shown = Shown(Screen("fresh"), window, area)).first == 1 || !area.OneColour; }))
            << "a fresh start's " << area.Name << " shows " << shown.first << " colours";
        fresh.push_back(shown.second);
    }

    // A page read, shown with its blocks and the overview's zoom frame.
    const size_t offset = process.ErrorsSoFar().size();
    Open(window, pages + "/page.png");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitForLines(process, offset, {"Recogniz", "100%", "Pelmark: Finished."}, 240))
        << "the page is not read: " << process.ErrorsSoFar();
    for (const CArea& area : Areas) {
        if (!area.OneColour)
            continue;
        std::pair<int, std::string> shown;
        EXPECT_TRUE(Within(30, [&] { return (shown = Shown(Screen("read"), window, area)).first > 10; }))
            << "the " << area.Name << " does not show the page";
    }
    const std::string before = Title(window);

    // The page goes (a key sent before the window has the focus is lost on a loaded machine: the road
    // is taken again until the window shows the page went).
    bool gone = false;
    for (int attempt = 0; attempt < 3 && !gone; attempt++) {
        if (road.Keys)
            Keys(window, road.Keys);
        else
            ASSERT_TRUE(ChooseFromMenus(window, process.Pid(), road.Menus)) << lastRead;
        const std::string question = WaitForQuestion(process.Pid(), road.Question, 10);
        if (!question.empty()) {
            if (road.Answer)
                ASSERT_TRUE(ClickLabel(question, road.Answer)) << lastRead;
            else
                ASSERT_TRUE(AnswerWindow(question));
        }
        gone = Within(30, [&] { return Title(window) != before; });
    }
    ASSERT_TRUE(gone) << Title(window);
    pointerAway();
    // Each place shows what it showed at the start.
    for (size_t i = 0; i < std::size(Areas); i++) {
        std::string png;
        std::pair<int, std::string> shown;
        EXPECT_TRUE(Within(30, [&] {
            png = Screen("empty-" + std::to_string(i));
            shown = Shown(png, window, Areas[i]);
            return shown.second == fresh[i];
        })) << "after " << road.Name << " the " << Areas[i].Name << " does not show what it showed at the start ("
            << shown.first << " colours; " << png << ")";
    }
    process.Signal(SIGTERM);
    process.Wait(60);
}

INSTANTIATE_TEST_SUITE_P(Roads, PelmarkEmptyPageViews,
                         // The read document is not saved.
                         testing::Values(CRoad{"New Document", "ctrl+n", {}, "Do you want to save the changes", "Don't Save"},
                                         CRoad{"Close Document", "ctrl+w", {}, "Do you want to save the changes", "Don't Save"},
                                         CRoad{"Delete Pages", nullptr, {"Document", "Delete Pages"}, "Do you want to delete the pages", nullptr}),
                         [](const testing::TestParamInfo<CRoad>& info) {
                             std::string name = info.param.Name;
                             std::erase(name, ' ');
                             return name;
                         });

}  // namespace
