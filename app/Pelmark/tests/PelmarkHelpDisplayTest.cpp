// The program's help on a display (Xvfb): the languages pane's help button in the Preferences
// window, clicked through xdotool, hands the desktop's opener (the tests' stand-in, which notes
// what it is given) the help book's languages page at its anchor.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "PelmarkTesting.h"
#include "PelmarkWindowTesting.h"

namespace {

using PelmarkTesting::CPelmarkProcess;
using PelmarkTesting::CTempFolder;

class PelmarkHelp : public PelmarkTesting::CWindowTest {
protected:
    CTempFolder home;
};

TEST_F(PelmarkHelp, TheLanguagesPanesHelpButtonOpensTheLanguagesPageOfTheHelpBook)
{
    CPelmarkProcess process({}, home.Path());
    ASSERT_TRUE(process.Start());
    const std::string window = WaitForWindow("Pelmark$", 120, process.Pid());
    ASSERT_FALSE(window.empty()) << process.ErrorsSoFar();
    ASSERT_TRUE(WaitForDrawn(window, 60));
    // (the screen reads the item's ellipsis as three dots)
    ASSERT_TRUE(ChooseFromMenus(window, process.Pid(), {"Edit", "Preferences..."}));
    const std::string preferences = WaitForWindow("^Preferences$", 30, process.Pid());
    ASSERT_FALSE(preferences.empty()) << "no Preferences window";
    ASSERT_TRUE(WaitForDrawn(preferences, 30));
    Screenshot("preferences");
    // The "?" at the right of the languages field: 395 points from the window's left edge and 337
    // above its bottom edge (the pane keeps to the bottom of the window).
    const std::string opened = home.Path() + "/opened.txt";
    std::string line;
    const auto heard = [&] {
        std::ifstream in(opened);
        return static_cast<bool>(std::getline(in, line));
    };
    bool clicked = false;
    for (int attempt = 0; attempt < 3 && !clicked; attempt++) {
        Click(Pt(preferences, 395, Frame(preferences).Height - 337));
        clicked = Within(20, heard);
    }
    ASSERT_TRUE(clicked) << "the help button opens nothing";
    const std::string page = "/Resources/Help/PelmarkHelp/languages.html#DocumentLanguages";
    EXPECT_EQ(line.rfind("file:///", 0), 0u) << line;
    ASSERT_GT(line.size(), page.size());
    EXPECT_EQ(line.substr(line.size() - page.size()), page) << line;
    // The page the URL names is there, with the anchor.
    const std::string file = line.substr(7, line.size() - 7 - std::string("#DocumentLanguages").size());
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("id=\"DocumentLanguages\""), std::string::npos) << file;
    process.Signal(SIGTERM);
    process.Wait(60);
}

}  // namespace
