// The frame viewer on a display: its window shows the page views on the screen while the page
// switcher opens page 2 and page 3, every view, the page list and the title following.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FrameViewerTesting.h"

namespace {

using namespace FrameViewerTesting;

std::string NextStateLine(FILE* output)
{
    char line[1024];
    while (fgets(line, sizeof line, output)) {
        const std::string text = std::string(line).substr(0, std::string(line).find('\n'));
        if (text.rfind("state ", 0) == 0)
            return text;
    }
    return std::string();
}

TEST(FrameViewerDisplay, ThePagesSwitchOnTheScreen)
{
    ASSERT_NE(nullptr, getenv("DISPLAY"));
    const std::string folder = PagesFolder();
    ASSERT_FALSE(folder.empty());
    const std::string command = viewer() + " -read -switch 2 -switch 3 -run 2 " + folder + "/page1.png " + folder +
                                "/page2.png " + folder + "/page3.png 2>/dev/null";
    FILE* output = popen(command.c_str(), "r");
    ASSERT_NE(nullptr, output);
    EXPECT_EQ(Expected(1, 1), NextStateLine(output));
    EXPECT_EQ(Expected(2, 2), NextStateLine(output));
    EXPECT_EQ(Expected(3, 3), NextStateLine(output));
    EXPECT_EQ(0, pclose(output));
    std::filesystem::remove_all(folder);
}

}  // namespace
