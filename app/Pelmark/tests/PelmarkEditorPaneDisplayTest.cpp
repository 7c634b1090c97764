// The text editor's pane of the main window as a user sees it, on a display (Xvfb) with real input
// (xdotool), its fonts pinned: a read page's words read back from pictures of the pane.
#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <map>
#include <string>
#include <vector>

#include "EngineTesting.h"
#include "ExportFixture.h"
#include "PageGenerator.h"
#include "PelmarkTesting.h"
#include "PelmarkWindowTesting.h"
#include "ProsePages.h"

namespace {

using PelmarkTesting::CPelmarkProcess;
using PelmarkTesting::CTempFolder;

class PelmarkEditorPane : public PelmarkTesting::CWindowTest {
protected:
    // A picture of the editor's pane (right of the page images, above the process pane, without
    // its scroll bars), cut from a picture of the screen; its path, empty when none could be made.
    std::string PanePicture(const std::string& window, const std::string& name)
    {
        const CFrame frame = Frame(window);
        const int left = 775, top = 65, width = frame.Width - left - 15, height = frame.Height - 130 - top;
        const std::string screen = ScreenPicture(name + "-screen", "PELMARK_EDITING_PICTURES");
        const std::string pane = root.Path() + "/" + name + ".png";
        if (EngineTesting::RunTool({"convert", screen, "-crop",
                                    std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(frame.X + left) +
                                        "+" + std::to_string(frame.Y + top),
                                    "+repage", pane},
                                   scratch) != 0)
            return std::string();
        return pane;
    }
    // The words tesseract reads in the picture, enlarged three times first.
    std::vector<std::string> WordsIn(const std::string& picture)
    {
        const std::string large = root.Path() + "/large.png";
        if (EngineTesting::RunTool({"convert", picture, "-colorspace", "Gray", "-resize", "300%", large}, scratch) != 0)
            return {};
        return EngineTesting::SplitWords(PelmarkTesting::ToolOutput({"tesseract", large, "stdout", "-l", "eng"}, scratch));
    }

    CTempFolder home;
};

// The page as a magazine sets it (a heading across two columns, a picture centred under them, a
// paragraph across the page), named on the command line and read as it comes: the editor's pane
// shows its text, the words read back from pictures of the pane a screen at a time (it once stayed
// empty).
TEST_F(PelmarkEditorPane, TheTwoColumnPageWithAPictureShowsItsWords)
{
    PageGenerator::CPage page = PageGenerator::HeadedColumnsPage(PageGenerator::HP_UnderText);
    const std::string image = root.Path() + "/headed.png";
    ASSERT_TRUE(PageGenerator::WritePng(page, image));
    const std::vector<std::string> words = PageGenerator::WordsOfPage(page);
    CPelmarkProcess process({image}, home.Path());
    ASSERT_TRUE(process.Start());
    const std::string window = WaitForWindow("Pelmark$", 120, process.Pid());
    ASSERT_FALSE(window.empty()) << process.ErrorsSoFar();
    ASSERT_TRUE(WaitForLines(process, 0, {"Recogniz", "100%", "Pelmark: Finished."}, 240)) << process.ErrorsSoFar();
    // From the text's top, the wheel scrolls on a part of a screen at a time until the pane stays
    // the same (the pointer over the pane's text, the keyboard's caret not in it).
    const CFrame frame = Frame(window);
    const std::pair<int, int> over = {frame.X + frame.Width - 200, frame.Y + 200};
    std::vector<std::string> shown;
    std::string last;
    for (int screen = 0; screen < 10; screen++) {
        std::string pane, picture;
        // Taken once the pane has been drawn: two pictures alike.
        Within(20, [&] {
            pane = PanePicture(window, "pane-" + std::to_string(screen));
            const std::string now = EngineTesting::ReadFileBytes(pane);
            const bool steady = !now.empty() && now == picture;
            picture = now;
            return steady;
        });
        if (picture == last)
            break;
        last = picture;
        for (const std::string& word : WordsIn(pane))
            shown.push_back(word);
        for (int notch = 0; notch < 5; notch++)
            Click(over, "5");
    }
    // Words compared by their letters and digits: the reader keeps or drops the punctuation by them
    // as it goes.
    const auto bare = [](const std::vector<std::string>& list) {
        std::vector<std::string> kept;
        for (const std::string& word : list) {
            std::string letters;
            for (unsigned char c : word)
                if (std::isalnum(c))
                    letters += static_cast<char>(std::tolower(c));
            if (!letters.empty())
                kept.push_back(letters);
        }
        return kept;
    };
    const std::vector<std::string> expected = bare(words);
    shown = bare(shown);
    // The page's words the pane did not show, for the failure's message.
    std::map<std::string, int> found;
    for (const std::string& word : shown)
        found[word]++;
    std::string missing;
    for (const std::string& word : expected)
        if (found[word]-- <= 0)
            missing += word + " ";
    EXPECT_GE(PelmarkTesting::ShareOfWords(expected, shown), 0.9) << "not shown: " << missing;
    process.Signal(SIGTERM);
    process.Wait(60);
}

}  // namespace
