// The frame viewer as a user meets it: three pages generated as image files, read by the engine and
// shown in the page views, switched through the page switcher (headless), and by Page Down in the
// overview on a display (with real input).
#include <gtest/gtest.h>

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
