// The action host's editing window under X (run by ctest through xvfb-run): real clicks and keys
// from xdotool; closing the window writes the parameters file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "ActionTesting.h"

using namespace ActionTesting;

namespace {

std::string Xdotool(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv = {"/usr/bin/xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunProgram(argv).out;
}

std::map<std::string, int> Geometry(const std::string& window)
{
    std::map<std::string, int> values;
    std::istringstream lines(Xdotool({"getwindowgeometry", "--shell", window}));
    std::string line;
    while (std::getline(lines, line))
        if (line.find('=') != std::string::npos)
            values[line.substr(0, line.find('='))] = std::atoi(line.substr(line.find('=') + 1).c_str());
    return values;
}

}  // namespace

TEST(ActionHostDisplay, AClickOnTheMergeBoxIsWrittenWhenTheWindowCloses)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display (ctest runs it under xvfb-run)";
    const std::string folder = NewFolder("edit");
    const std::string parameters = folder + "/parameters.plist";
    WriteFile(parameters, "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                          "<key>AVQBlockIsCreated</key><true/></dict></plist>");
    const pid_t host = fork();
    if (host == 0) {
        setenv("GDK_BACKEND", "x11", 1);
        setenv("GSK_RENDERER", "cairo", 1);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        const std::string program = BinFolder() + "/PelmActionHost";
        execl(program.c_str(), program.c_str(), "edit", "DocxOutAction", parameters.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string window;
    for (int i = 0; i < 100 && window.empty(); ++i) {
        window = Xdotool({"search", "--name", "^DocxOutAction$"});
        if (window.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    window = window.substr(0, window.find('\n'));
    ASSERT_FALSE(window.empty()) << "the editing window shows";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto geometry = Geometry(window);
    // The block is 366 points high (language 34, output 76 and the format panel's advanced height 250,
    // with the gaps); what the window has above it is its menu bar. The merge box is the output
    // panel's lower box: 97 points below the block's top, its box 113 points from the left.
    const int menu = geometry.at("HEIGHT") - 366;
    const int x = geometry.at("X") + 113;
    const int y = geometry.at("Y") + menu + 97;
    Xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
    Xdotool({"click", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Xdotool({"windowactivate", "--sync", window});
    Xdotool({"key", "--window", window, "ctrl+w"});
    int status = -1;
    for (int i = 0; i < 100; ++i) {
        if (waitpid(host, &status, WNOHANG) == host)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        status = -1;
    }
    if (status == -1) {
        kill(host, SIGKILL);
        waitpid(host, nullptr, 0);
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string written = ReadFile(parameters);
    EXPECT_NE(written.find("<key>AVQMergeFiles</key>\n\t<true/>"), std::string::npos) << written;
    EXPECT_NE(written.find("<key>exportSaveOption</key>\n\t<integer>0</integer>"), std::string::npos) << written;
}
