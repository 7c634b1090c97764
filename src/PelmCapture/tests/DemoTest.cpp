// The demo program as a user runs it: its device list over SANE's test backend, and with no device.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "SaneTestConfig.h"

namespace {

// Runs the demo with the arguments (no shell); answers its standard output and sets its status.
std::string RunDemo(const std::vector<std::string>& arguments, int& status)
{
    // The demo is looked for beside the running test binary, which /proc/self/exe resolves to, so
    // the working folder doesn't matter.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "PelmCaptureDemo";
    int out[2];
    // On this early return status keeps the caller's value; the test passes -1, which WIFEXITED
    // doesn't take for a normal exit, so the check after it fails.
    if (pipe(out) != 0)
        return "";
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        // execv needs a null at the end of the list. The pointers before it borrow from program
        // and arguments, which outlive the call.
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached when execv fails. _exit skips the exit handlers and stream buffers copied from
        // the test process, and 127 matches neither status the test expects.
        _exit(127);
    }
    // The parent must drop its own write end first, or read would never see the end of the output.
    close(out[1]);
    std::string text;
    std::array<char, 4096> buffer;
    ssize_t n;
    while ((n = read(out[0], buffer.data(), buffer.size())) > 0)
        text.append(buffer.data(), size_t(n));
    close(out[0]);
    // Waiting comes after reading to the end; the other way round, a child blocked on a full pipe
    // would never exit.
    waitpid(child, &status, 0);
    return text;
}

}  // namespace

TEST(PelmCaptureDemo, ListsTheDevicesTheBrowserFinds)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("CaptureDemo-" + std::to_string(getpid()));
    const char* saved = getenv("SANE_CONFIG_DIR");
    // The value is copied because a later setenv can invalidate the pointer getenv returned.
    const std::string previous = saved ? saved : "";
    struct Case {
        bool withTestBackend;
        std::string expected;
    };
    for (const Case& c : {Case{true, "scanner\ttest:0\nscanner\ttest:1\n"}, Case{false, ""}}) {
        SaneTesting::InstallPrivateConfig(folder / (c.withTestBackend ? "test" : "empty"), c.withTestBackend);
        int status = -1;
        EXPECT_EQ(c.expected, RunDemo({"--list"}, status));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    int status = -1;
    RunDemo({"--nosuch"}, status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
    if (saved)
        setenv("SANE_CONFIG_DIR", previous.c_str(), 1);
    else
        unsetenv("SANE_CONFIG_DIR");
    std::filesystem::remove_all(folder);
}
