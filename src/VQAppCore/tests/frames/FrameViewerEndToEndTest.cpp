// The frame viewer as a user meets it: three pages generated as image files, read by the engine and
// shown in the page views, switched through the page switcher (headless), and by Page Down in the
// overview on a display (with real input).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FrameViewerTesting.h"

namespace {

using namespace FrameViewerTesting;

TEST(FrameViewerEndToEnd, ReadPagesSwitchInEveryView)
{
    const std::string folder = PagesFolder();
    ASSERT_FALSE(folder.empty());
    // The folder is the test's own (no blanks, no quotes).
    const std::string command = "env -u DISPLAY " + viewer() + " -read -switch 2 -switch 3 -switch 1 -screenshot " +
                                folder + "/shot.png " + folder + "/page1.png " + folder + "/page2.png " + folder +
                                "/page3.png 2>/dev/null";
    FILE* output = popen(command.c_str(), "r");
    ASSERT_NE(nullptr, output);
    std::vector<std::string> read;
    const std::vector<std::string> lines = Lines(output, read);
    EXPECT_EQ(0, pclose(output));
    EXPECT_EQ((std::vector<std::string>{"read 1: blocks", "read 2: blocks", "read 3: blocks"}), read);
    EXPECT_EQ((std::vector<std::string>{Expected(1, 1), Expected(2, 2), Expected(3, 3), Expected(4, 1)}), lines);
    EXPECT_TRUE(std::filesystem::file_size(folder + "/shot.png") > 1000);
    std::filesystem::remove_all(folder);
}

}  // namespace

namespace {

// The words of the page's texts of at least five letters.
std::vector<std::string> LongWords(unsigned seed)
{
    std::vector<std::string> words;
    for (const PageGenerator::CText& text : PageGenerator::TwoColumnPage(seed, 40, false).Texts) {
        std::string word;
        for (char c : text.Text + " ") {
            if (std::isalpha(static_cast<unsigned char>(c))) {
                word += c;
                continue;
            }
            if (word.size() >= 5)
                words.push_back(word);
            word.clear();
        }
    }
    return words;
}

TEST(FrameViewerEndToEnd, TheTextEditorShowsTheReadTextAndTakesItsCommands)
{
    const std::string folder = PagesFolder();
    ASSERT_FALSE(folder.empty());
    const std::string command = "env -u DISPLAY " + viewer() + " -read -editor -switch 2 " + folder + "/page1.png " +
                                folder + "/page2.png " + folder + "/page3.png 2>/dev/null";
    FILE* output = popen(command.c_str(), "r");
    ASSERT_NE(nullptr, output);
    std::vector<std::string> states, editor;
    char line[65536];
    while (fgets(line, sizeof line, output)) {
        const std::string text = std::string(line).substr(0, std::string(line).find('\n'));
        if (text.rfind("state ", 0) == 0)
            states.push_back(text);
        else if (text.rfind("editor ", 0) == 0)
            editor.push_back(text);
    }
    EXPECT_EQ(0, pclose(output));
    EXPECT_EQ((std::vector<std::string>{Expected(1, 1), Expected(2, 2)}), states);
    ASSERT_EQ(2u, editor.size());
    for (unsigned page = 1; page <= 2; page++) {
        const std::string& shown = editor[page - 1];
        SCOPED_TRACE(shown.substr(0, 200));
        // A page the engine read is shown in its save format (not a message), selected whole and
        // copied, the 175 % command zoomed the editor, and a symbol chosen for it is refused (no
        // symbol dialog here) rather than typed.
        EXPECT_EQ(0u, shown.find("editor " + std::to_string(page) + ": mode="));
        EXPECT_EQ(std::string::npos, shown.find("mode=0 "));
        EXPECT_NE(std::string::npos, shown.find(" copy=on zoom=175 symbol=refused text="));
        const std::vector<std::string> words = LongWords(page);
        ASSERT_FALSE(words.empty());
        size_t found = 0;
        for (const std::string& word : words)
            found += shown.find(word) != std::string::npos;
        EXPECT_GE(found * 2, words.size()) << "most of the page's words came through the editor";
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
