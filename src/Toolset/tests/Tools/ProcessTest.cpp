/*
 * Starts a separate probe program through CProcess and checks waiting, time-outs, termination,
 * abandoning, argument passing and misuse. ProbeLine builds the command line: the first argument
 * picks what the probe does, the rest are its parameters. A child reports back either by its exit
 * code or by a file in the scratch folder. The tests follow IsStarted as the object goes from
 * holding a process to being empty, since Create, Wait and Terminate depend on that state.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "PObjTesting.h"
#include "ToolsTesting.h"
#include "Toolset/Tools/Process.h"

using Multithreading::CProcess;
using ToolsTesting::Wide;

namespace {

class Process : public ToolsTesting::ScratchFolder {
protected:
    // A command line that runs the probe with the arguments, each quoted by the Windows rules.
    static PObj::CUnicodeString ProbeLine(const std::vector<std::string>& arguments)
    {
        PObj::CUnicodeString line = PObj::QuoteCommandLineArgument(Wide(ToolsTesting::BinDir() + "ToolsProcessProbe"));
        for (const std::string& argument : arguments)
            line += L" " + PObj::QuoteCommandLineArgument(Wide(argument));
        return line;
    }
    static bool EventuallyExists(const std::string& path)
    {
        // Polls for at most 1000 * 20 ms, about 20 seconds, and stops as soon as the file is
        // there. The check after the loop also catches a file made during the last sleep.
        for (int i = 0; i < 1000 && !std::filesystem::exists(path); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return std::filesystem::exists(path);
    }
};


TEST_F(Process, WaitsForTheExitCode)
{
    // 255 is the largest exit code a POSIX parent gets from a normal exit, as only eight bits are
    // passed on.
    for (DWORD code : {0u, 7u, 255u}) {
        CProcess process(ProbeLine({"exit", std::to_string(code)}));
        EXPECT_TRUE(process.IsStarted());
        DWORD exitCode = 12345;
        EXPECT_TRUE(process.Wait(INFINITE, &exitCode));
        EXPECT_EQ(code, exitCode);
        EXPECT_FALSE(process.IsStarted());  // empty again: may start another process
    }
}

TEST_F(Process, TimeOutKeepsTheProcessAndALaterWaitSucceeds)
{
    CProcess process(ProbeLine({"sleep", "300"}));
    // A time-out of 0 only polls. The child sleeps on, so the object must keep it for the second
    // Wait.
    EXPECT_FALSE(process.Wait(0));
    EXPECT_TRUE(process.IsStarted());
    EXPECT_TRUE(process.Wait(INFINITE));  // no exit-code pointer
    EXPECT_FALSE(process.IsStarted());
}

TEST_F(Process, TerminateEndsTheProcess)
{
    CProcess process(ProbeLine({"sleep", "60000"}));
    // Read before Terminate, which leaves the object empty.
    pid_t pid = static_cast<pid_t>(process.GetProcessId());
    process.Terminate(9);
    EXPECT_FALSE(process.IsStarted());
    // Signal 0 sends nothing and only asks whether the process exists. A zombie still counts as
    // existing, so a failure here shows the child was waited for too.
    EXPECT_NE(0, kill(pid, 0));  // ended and reaped
}

TEST_F(Process, ArgumentsArriveAsAVectorAndNoShellSeesThem)
{
    std::string out = Path("args.txt");
    std::string injected = Path("injected");
    const std::vector<std::string> arguments = {
        "two words", "$(touch " + injected + ")", "`touch " + injected + "`", "a;touch " + injected,
        "quote\"inside", "back\\slash\\", "", "*", "päge",
    };
    std::vector<std::string> line = {"args", out};
    line.insert(line.end(), arguments.begin(), arguments.end());
    DWORD exitCode = 0;
    EXPECT_TRUE(CProcess::CreateAndWait(ProbeLine(line), INFINITE, &exitCode));
    EXPECT_EQ(3u, exitCode);

    std::ifstream file(out);
    std::vector<std::string> received;
    // One argument per line, so an empty argument arrives as an empty line and no argument in the
    // list may hold a line break.
    for (std::string text; std::getline(file, text);)
        received.push_back(text);
    EXPECT_EQ(arguments, received);
    EXPECT_FALSE(std::filesystem::exists(injected));
}

TEST_F(Process, CreateAndWaitWithAShortTimeOutLeavesTheChildRunning)
{
    std::string marker = Path("done");
    EXPECT_FALSE(CProcess::CreateAndWait(ProbeLine({"sleep", "300", marker}), 0));
    // The marker appears only if the child outlives the call that gave up on it.
    EXPECT_TRUE(EventuallyExists(marker));
}

TEST_F(Process, AbandonedProcessesRunOn)
{
    std::string first = Path("first"), second = Path("second");
    CProcess process(ProbeLine({"sleep", "100", first}));
    process.Abandon();
    EXPECT_FALSE(process.IsStarted());
    CProcess::CreateAndAbandon(ProbeLine({"sleep", "100", second}));
    EXPECT_TRUE(EventuallyExists(first));
    EXPECT_TRUE(EventuallyExists(second));
}

TEST_F(Process, Misuse)
{
    CProcess process(ProbeLine({"sleep", "60000"}));
    // The object still holds the sleeping child, so a second Create is refused. Terminate then
    // ends that child, which would otherwise sleep for a minute.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { process.Create(ProbeLine({"exit", "0"})); }));
    process.Terminate(1);

    CProcess empty;
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { empty.Wait(0); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { empty.Terminate(0); }));

    // A program that does not exist: the last error (file not found) is raised.
    std::wstring param;
    EXPECT_EQ(L"ERR_SYSTEM", PObjTesting::CheckErrorOf([&] { empty.Create(Wide(Path("missing-program"))); }, &param));
    EXPECT_EQ(L"2", param);
    // A failed Create leaves the object empty.
    EXPECT_FALSE(empty.IsStarted());
}

}  // namespace
