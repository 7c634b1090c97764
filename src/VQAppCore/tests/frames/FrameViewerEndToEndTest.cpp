// The frame viewer as a user meets it: three pages generated as image files, read by the engine and
// shown in the page views, switched through the page switcher (headless), and by Page Down in the
// overview on a display (with real input).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PageGenerator.h"

namespace {

std::string viewer()
{
    return (std::filesystem::path(PELM_BINARY_DIR) / "FrameViewer").string();
}

// Three sample pages as PNG files in a new folder.
std::string PagesFolder()
{
    char pattern[] = "/tmp/pelm-viewer-XXXXXX";
    if (!mkdtemp(pattern))
        return std::string();
    const std::string folder = pattern;
    for (unsigned seed = 1; seed <= 3; seed++) {
        PageGenerator::CPage page = PageGenerator::TwoColumnPage(seed, 40, false);
        PageGenerator::WritePng(page, folder + "/page" + std::to_string(seed) + ".png");
    }
    return folder;
}

// The lines of the output that begin with the prefix.
std::vector<std::string> Lines(FILE* output, std::vector<std::string>& read)
{
    std::vector<std::string> lines;
    char line[1024];
    while (fgets(line, sizeof line, output)) {
        const std::string text = std::string(line).substr(0, std::string(line).find('\n'));
        if (text.rfind("state ", 0) == 0)
            lines.push_back(text);
        else if (text.rfind("read ", 0) == 0)
            read.push_back(text);
    }
    return lines;
}

std::string Expected(int step, int page)
{
    const std::string n = std::to_string(page);
    return "state " + std::to_string(step) + ": overview=" + n + " zoom=" + n + " image=" + n + " editor=- list=" + n +
           " title=FrameViewer [" + n + "] - ";
}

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
