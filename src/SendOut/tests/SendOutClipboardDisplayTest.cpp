// "-send Clipboard" from a terminal on a private X server: the read page's text, RTF and spreadsheet
// reach the desktop's clipboard and stay there after the program has ended, until another program
// takes the clipboard; without a display the send is refused before anything starts.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "EngineTesting.h"
#include "ExportFixture.h"
#include "LateClipboardOwner.h"
#include "PelmarkTesting.h"

namespace {

// What the clipboard gives in the target, read with xclip (empty when nothing answers).
std::string Clipboard(const std::string& folder, const std::string& target)
{
    const std::string file = folder + "/clipboard.out";
    std::filesystem::remove(file);
    EngineTesting::RunTool({"timeout", "20", "xclip", "-o", "-selection", "clipboard", "-t", target}, file);
    return EngineTesting::FileBytes(file);
}

std::string KeeperPath()
{
    return std::filesystem::canonical(PelmarkTesting::PelmarkPath()).parent_path() / "PelmClipboardKeeper";
}

// The clipboard keepers serving this test's display.
std::vector<pid_t> KeepersOfThisDisplay()
{
    std::vector<pid_t> found;
    const std::string keeper = KeeperPath();
    const std::string display = std::string("DISPLAY=") + std::getenv("DISPLAY");
    DIR* processes = opendir("/proc");
    while (dirent* entry = processes ? readdir(processes) : nullptr) {
        const pid_t pid = pid_t(std::atoi(entry->d_name));
        if (pid <= 0)
            continue;
        std::error_code error;
        const std::string base = std::string("/proc/") + entry->d_name;
        if (std::filesystem::read_symlink(base + "/exe", error).string() != keeper)
            continue;
        const std::string environment = EngineTesting::FileBytes(base + "/environ");
        if (environment.find(display + '\0') != std::string::npos || environment.rfind(display + '\0', 0) == 0)
            found.push_back(pid);
    }
    if (processes)
        closedir(processes);
    return found;
}

TEST(SendOutClipboardDisplay, TheSentDocumentStaysOnTheClipboardAfterTheProgramEnded)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    PelmarkTesting::CTempFolder home;
    const std::string page = home.Path() + "/page.png";
    const std::vector<std::string> words = PelmarkTesting::WriteTextPage(page, 53);
    PelmarkTesting::CRunResult run = PelmarkTesting::RunPelmark({"-file", page, "-send", "Clipboard"}, home.Path());
    ASSERT_FALSE(run.TimedOut);
    ASSERT_EQ(0, run.Status) << run.Errors;

    // The program has ended; the clipboard's owner answers.
    std::string text;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((text = Clipboard(home.Path(), "UTF8_STRING")).empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::string missing;
    EXPECT_TRUE(EngineTesting::WordsInOrder(words, EngineTesting::SplitWords(text), &missing)) << missing << "\n" << text;
    EXPECT_EQ("{\\rtf", Clipboard(home.Path(), "text/rtf").substr(0, 5));
    const std::string targets = Clipboard(home.Path(), "TARGETS");
    for (const char* target : {"text/plain;charset=utf-8", "text/rtf", "application/vnd.ms-excel"})
        EXPECT_NE(targets.find(target), std::string::npos) << target << "\n" << targets;
    EXPECT_EQ(KeepersOfThisDisplay().size(), 1u);

    // Another program takes the clipboard (xclip serves one request, then ends): the keeper goes.
    const std::string other = home.Path() + "/other.txt";
    {
        std::ofstream(other) << "another program's text";
    }
    ASSERT_EQ(0, EngineTesting::RunTool({"xclip", "-i", "-loops", "1", "-selection", "clipboard", other}));
    // xclip takes the clipboard in the background after its command has returned: until it has, a
    // request may reach the keeper as it lets the clipboard go, and be refused.
    std::string taken;
    const auto owned = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((taken = Clipboard(home.Path(), "UTF8_STRING")) != "another program's text" &&
           std::chrono::steady_clock::now() < owned)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ("another program's text", taken);
    const auto gone = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!KeepersOfThisDisplay().empty() && std::chrono::steady_clock::now() < gone)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(KeepersOfThisDisplay().empty());
}

// A program that takes the clipboard and is slow to answer the keeper's question of what it offers
// (as xclip is on a busy machine) finds the keeper's window still there when it answers: an answer
// onto a window that has gone is an X error, and xclip ends on one, leaving the clipboard empty.
TEST(SendOutClipboardDisplay, TheKeeperWaitsForTheAnswersOfTheProgramThatTookTheClipboard)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    PelmarkTesting::CTempFolder home;
    const std::string items = home.Path() + "/items", said = home.Path() + "/keeper.out";
    {
        std::ofstream(items) << "public.utf8-plain-text\n4\nkept";
    }
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, items.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string program = KeeperPath();
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t keeper = 0;
    ASSERT_EQ(0, posix_spawn(&keeper, program.c_str(), &files, nullptr, argv, environ));
    posix_spawn_file_actions_destroy(&files);
    bool ended = false;
    int status = 0;
    const auto runs = [&] {
        if (!ended && ::waitpid(keeper, &status, WNOHANG) == keeper)
            ended = true;
        return !ended;
    };
    const auto ready = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (EngineTesting::FileBytes(said).find('\n') == std::string::npos && runs() &&
           std::chrono::steady_clock::now() < ready)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ("ready\n", EngineTesting::FileBytes(said));

    const LateClipboardAnswers answers = TakeTheClipboardAndAnswerLate(runs, std::chrono::seconds(3));
    EXPECT_TRUE(answers.tookTheClipboard);
    EXPECT_GE(answers.questions, 1);
    EXPECT_TRUE(answers.formerOwnerRan);
    EXPECT_EQ(0, answers.errors);
    // Once answered, the keeper goes while the other program still holds the clipboard.
    EXPECT_TRUE(answers.formerOwnerWent);
    if (runs()) {
        ::kill(keeper, SIGTERM);
        ::waitpid(keeper, &status, 0);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(SendOutClipboardDisplay, WithoutADisplayTheSendIsRefusedBeforeItStarts)
{
    PelmarkTesting::CTempFolder home;
    const std::string page = home.Path() + "/page.png";
    PelmarkTesting::WriteTextPage(page, 54);
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    unsetenv("DISPLAY");
    PelmarkTesting::CRunResult run = PelmarkTesting::RunPelmark({"-file", page, "-send", "Clipboard"}, home.Path());
    if (!display.empty())
        setenv("DISPLAY", display.c_str(), 1);
    ASSERT_FALSE(run.TimedOut);
    EXPECT_EQ(2, run.Status) << run.Errors;
    const std::vector<std::string> lines = PelmarkTesting::HostLines(run.Errors);
    ASSERT_EQ(1u, lines.size()) << run.Errors;
    EXPECT_NE(lines[0].find("-send Clipboard: there is no display"), std::string::npos) << lines[0];
}

}  // namespace
