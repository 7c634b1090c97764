/*
 * Drives a running Pelmark from outside: xdotool finds its windows and sends keys and pointer
 * moves, and the outcome is read from titles, screenshots, standard error and files. The helpers
 * share one scratch file, which each tool run through ToolOutput overwrites, so they must run one
 * after another, and only after SetUp has set its path. The WaitFor helpers poll until a deadline
 * and answer false or an empty string when it passes, leaving the verdict to the caller.
 * StartAndOpen chains them into a common beginning: start, find the window, choose an image, wait
 * until it is read.
 */
#include "PelmarkWindowTesting.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "EngineTesting.h"
#include "ExportFixture.h"

namespace PelmarkTesting {

using namespace std::chrono_literals;

// Trailing line ends are cut so that an id or title can be compared or passed on as it is; those
// between several ids stay. The text is answered even when the tool fails: only the status tells.
std::string ToolOutput(const std::vector<std::string>& arguments, const std::string& scratch, int* status)
{
    const int code = EngineTesting::RunTool(arguments, scratch);
    if (status)
        *status = code;
    std::string text = EngineTesting::ReadFileBytes(scratch);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// A fatal failure here keeps the test body from running, so no helper is used without a display or
// with an empty scratch path.
void CWindowTest::SetUp()
{
    ASSERT_NE(nullptr, getenv("DISPLAY"));
    hold = std::make_unique<CDisplayHold>();
    ASSERT_TRUE(hold->Held()) << "the display takes no connection";
    scratch = root.Path() + "/scratch.txt";
}

std::string CWindowTest::Xdo(const std::vector<std::string>& arguments, int* status)
{
    std::vector<std::string> command = {"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return ToolOutput(command, scratch, status);
}

// The pattern is a regular expression, and a pid of 0 or less leaves the process open. The
// deadline is tested after the search, so even 0 seconds looks once. Of several matches the first
// id is answered.
std::string CWindowTest::WaitForWindow(const std::string& pattern, double seconds, pid_t pid)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // xdotool joins its tests with "or" unless told --all: without it any window of the
        // process would do.
        std::vector<std::string> search = {"search", "--all", "--onlyvisible"};
        if (pid > 0)
            search.insert(search.end(), {"--pid", std::to_string(pid)});
        search.insert(search.end(), {"--name", pattern});
        const std::string found = Xdo(search);
        if (!found.empty())
            return found.substr(0, found.find('\n'));
        if (std::chrono::steady_clock::now() > limit)
            return std::string();
        std::this_thread::sleep_for(200ms);
    }
}

// The search covers the windows of all processes: another program's window with a matching name
// keeps this waiting.
bool CWindowTest::WaitForWindowGone(const std::string& pattern, double seconds)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!Xdo({"search", "--onlyvisible", "--name", pattern}).empty()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(200ms);
    }
    return true;
}

// Matches the text against each window's title first. A window titled just "Pelmark" says nothing
// of its question there, so its picture is taken and read by tesseract. The answer is the window's
// id, or empty when the time runs out.
std::string CWindowTest::WaitForQuestion(pid_t pid, const std::string& text, double seconds)
{
    // Both sides of the comparison go through this, so a sentence that tesseract breaks over two
    // lines can still match.
    const auto words = [](const std::string& line) {
        std::string joined;
        for (const std::string& word : EngineTesting::SplitWords(line))
            joined += (joined.empty() ? "" : " ") + word;
        return joined;
    };
    const std::string wanted = words(text);
    const std::string picture = root.Path() + "/question.png";
    std::string found;
    Within(seconds, [&] {
        // The list is copied into the stream before the loop, since Title and the tools below
        // overwrite the scratch file.
        std::istringstream in(Xdo({"search", "--all", "--onlyvisible", "--pid", std::to_string(pid), "--name", ".+"}));
        for (std::string window; std::getline(in, window);) {
            const std::string title = Title(window);
            if (words(title).find(wanted) != std::string::npos ||
                (title == "Pelmark" && EngineTesting::RunTool({"import", "-window", window, picture}, scratch) == 0 &&
                 words(ToolOutput({"tesseract", picture, "stdout"}, scratch)).find(wanted) != std::string::npos)) {
                found = window;
                return true;
            }
        }
        return false;
    });
    return found;
}

// Reads lines such as "X=40" into name and value; names other than the four wanted are passed
// over.
CWindowTest::CFrame CWindowTest::Frame(const std::string& window)
{
    CFrame frame;
    std::istringstream in(Xdo({"getwindowgeometry", "--shell", window}));
    for (std::string line; std::getline(in, line);) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string name = line.substr(0, equals);
        const int value = std::atoi(line.c_str() + equals + 1);
        for (auto [field, into] : {std::pair{"X", &frame.X}, {"Y", &frame.Y}, {"WIDTH", &frame.Width}, {"HEIGHT", &frame.Height}})
            if (name == field)
                *into = value;
    }
    return frame;
}

// The search also answers the root window and the toolkit's 1 x 1 helper window, which a user does
// not see: they are left out.
size_t CWindowTest::WindowCount(pid_t pid)
{
    const std::string found = Xdo({"search", "--onlyvisible", "--pid", std::to_string(pid), "--name", ".*"});
    std::istringstream screen(Xdo({"getdisplaygeometry"}));
    int screenWidth = 0, screenHeight = 0;
    screen >> screenWidth >> screenHeight;
    size_t count = 0;
    std::istringstream in(found);
    for (std::string line; std::getline(in, line);) {
        if (line.empty())
            continue;
        const CFrame frame = Frame(line);
        // A window of Pelmark's that covers the screen exactly looks like the root window here and
        // is not counted either.
        const bool root = frame.X == 0 && frame.Y == 0 && frame.Width == screenWidth && frame.Height == screenHeight;
        if (!root && frame.Width > 8 && frame.Height > 8)
            count++;
    }
    return count;
}

// A question is told by the count alone: the main window must be the process's only other visible
// window. Return goes to whatever has the focus and presses the default button.
bool CWindowTest::AnswerQuestion(pid_t pid)
{
    if (!WaitForWindowCount(pid, 2, 120)) {
        ADD_FAILURE() << "no question";
        return false;
    }
    // A key that reaches the question before it takes the focus is lost: Return again then.
    for (int attempt = 0; attempt < 12; attempt++) {
        Xdo({"key", "Return"});
        if (Within(10, [&] { return WindowCount(pid) < 2; }))
            return true;
    }
    ADD_FAILURE() << "the question stays";
    return false;
}

bool CWindowTest::WaitForWindowCount(pid_t pid, size_t count, double seconds)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < limit) {
        if (WindowCount(pid) >= count)
            return true;
        std::this_thread::sleep_for(200ms);
    }
    return false;
}

// Runs for the whole time given, however many questions come, and none is no failure. The pause
// after Return lets the answered window go before the next count, so that a second Return does not
// reach the main window.
void CWindowTest::AnswerQuestions(pid_t pid, double seconds)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < limit) {
        if (WindowCount(pid) > 1) {
            Xdo({"key", "Return"});
            std::this_thread::sleep_for(700ms);
        } else {
            std::this_thread::sleep_for(200ms);
        }
    }
}

std::string CWindowTest::Title(const std::string& window)
{
    return Xdo({"getwindowname", window});
}

// The text is sought literally, not as a pattern: "[1]" means the three characters.
bool CWindowTest::WaitForTitle(const std::string& window, const std::string& text, double seconds)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < limit) {
        if (Title(window).find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(200ms);
    }
    return false;
}

void CWindowTest::Keys(const std::string& window, const std::string& keys)
{
    Xdo({"windowactivate", "--sync", window});
    // Without a window manager activating does not move the keyboard's focus.
    Xdo({"windowfocus", "--sync", window});
    // No window is named, so the keys go to the one with the focus; the two steps above must come
    // first.
    Xdo({"key", "--clearmodifiers", keys});
}

bool CWindowTest::WaitForLines(CPelmarkProcess& process, size_t from, const std::vector<std::string>& texts, double seconds)
{
    // An operation runs in steps, each with its progress: the texts must be followed by two
    // seconds without a new line.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::string last;
    auto since = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < limit) {
        const std::string errors = process.ErrorsSoFar();
        if (errors != last) {
            last = errors;
            since = std::chrono::steady_clock::now();
        }
        // Each search starts where the previous text was found, so the order counts: with
        // "Recogniz" and "100%", a "100%" standing only before "Recogniz" does not do. A text
        // listed twice is met by one occurrence.
        size_t at = from;
        for (const std::string& text : texts)
            if (at != std::string::npos)
                at = errors.find(text, at);
        if (at != std::string::npos && std::chrono::steady_clock::now() - since > 2s)
            return true;
        std::this_thread::sleep_for(300ms);
    }
    return false;
}

bool CWindowTest::WaitForLine(CPelmarkProcess& process, size_t from, const std::string& text, double seconds)
{
    return Within(seconds, [&] { return process.ErrorsSoFar().find(text, from) != std::string::npos; });
}

// The silence is counted from the call at the earliest, so seconds must exceed quiet for a true
// answer.
bool CWindowTest::WaitForQuiet(CPelmarkProcess& process, double quiet, double seconds)
{
    std::string last;
    auto since = std::chrono::steady_clock::now();
    return Within(seconds, [&] {
        const std::string now = process.ErrorsSoFar();
        if (now != last) {
            last = now;
            since = std::chrono::steady_clock::now();
        }
        return std::chrono::steady_clock::now() - since > std::chrono::duration<double>(quiet);
    });
}

// The button is found by its fixed distance from the bottom right corner, so a changed dialog
// layout needs new numbers. A frame at 100, 50 of 400 x 200 ends at 500, 250: the pointer goes to
// 438, 159, then to 440, 161, and clicks there.
void CWindowTest::ClickCancel(const std::string& window)
{
    const CFrame frame = Frame(window);
    const int right = frame.X + frame.Width, bottom = frame.Y + frame.Height;
    Xdo({"mousemove", "--sync", std::to_string(right - 62), std::to_string(bottom - 91)});
    std::this_thread::sleep_for(200ms);
    Xdo({"mousemove", "--sync", std::to_string(right - 60), std::to_string(bottom - 89)});
    std::this_thread::sleep_for(200ms);
    Xdo({"mousedown", "1"});
    std::this_thread::sleep_for(100ms);
    Xdo({"mouseup", "1"});
}

// Replaces the whole file. The entries go in unescaped, so they must be well-formed plist keys and
// values. The stream is a temporary: the file is complete on return.
void CWindowTest::WriteUserDefaults(const std::string& home, const std::string& entries)
{
    std::filesystem::create_directories(home + "/config/Pelmark");
    std::ofstream(home + "/config/Pelmark/com.zarvo.Pelmark.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" << entries << "</dict></plist>\n";
}

// Looks only at .xml files lying directly in a folder named "pages", at any depth. Bytes are
// compared, so the text must be given as the XML spells it. A missing folder gives false, not an
// exception, because of the error code.
bool CWindowTest::PageFilesHold(const std::string& folder, const std::string& text)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
        if (entry.path().extension() == ".xml" && entry.path().parent_path().filename() == "pages" &&
            EngineTesting::ReadFileBytes(entry.path().string()).find(text) != std::string::npos)
            return true;
    return false;
}

void CWindowTest::ChooseInPanel(const std::string& title, const std::string& path, bool saving)
{
    // Anchored at both ends, so that "Open" does not match a longer title holding the word.
    const std::string panel = WaitForWindow("^" + title + "$", 120);
    ASSERT_FALSE(panel.empty()) << "no file chooser \"" << title << "\"";
    Xdo({"windowactivate", "--sync", panel});
    std::this_thread::sleep_for(500ms);
    // Selects the name already in the entry, so that the typed path replaces it instead of joining
    // it.
    if (saving)
        Xdo({"key", "ctrl+a"});
    Xdo({"type", "--delay", "15", path});
    std::this_thread::sleep_for(400ms);
    Xdo({"key", "Return"});
    if (!WaitForWindowGone("^" + title + "$", 5)) {
        // The location entry took the first Return (completion): the second one chooses.
        Xdo({"key", "Return"});
        ASSERT_TRUE(WaitForWindowGone("^" + title + "$", 20)) << "the file chooser stays";
    }
}

// Returns once the chooser has closed, not when the page is read. A failed assertion leaves only
// ChooseInPanel, so callers check HasFatalFailure.
void CWindowTest::Open(const std::string& window, const std::string& path)
{
    Xdo({"windowactivate", "--sync", window});
    Xdo({"key", "--clearmodifiers", "ctrl+o"});
    ChooseInPanel("Open", path);
}

bool CWindowTest::DragFile(const std::string& file, const std::string& window, int x, int y)
{
    // The path stands in single quotes for the shell: blanks are fine, a single quote in it is
    // not.
    const std::string program = (std::filesystem::path(PelmarkPath()).parent_path() / "FileDragSource").string();
    FILE* source = popen((program + " '" + file + "' 2>/dev/null").c_str(), "r");
    if (!source)
        return false;
    const std::string sourceWindow = WaitForWindow("^FileDragSource$", 30);
    if (sourceWindow.empty()) {
        pclose(source);
        return false;
    }
    // Puts the source where the press at 1220, 880 hits it, and the target at the origin, so that
    // x and y are measured from the screen's corner. The display must reach beyond that point.
    Xdo({"windowmove", "--sync", sourceWindow, "1100", "820"});
    Xdo({"windowmove", "--sync", window, "0", "0"});
    std::this_thread::sleep_for(700ms);
    // Pressed on the source, moved in steps onto the point, released there.
    Xdo({"mousemove", "--sync", "1220", "880"});
    Xdo({"mousedown", "1"});
    // Many small moves let both programs follow the drag. With x = 400, step 10 is at 1220 - 412 =
    // 808 and step 20 at 395; the last 5 pixels are moved after a pause, so the target sees motion
    // right before the release.
    for (int step = 1; step <= 20; step++) {
        Xdo({"mousemove", "--sync", std::to_string(1220 + (x - 5 - 1220) * step / 20),
             std::to_string(880 + (y - 5 - 880) * step / 20)});
        std::this_thread::sleep_for(60ms);
    }
    std::this_thread::sleep_for(500ms);
    Xdo({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
    std::this_thread::sleep_for(300ms);
    Xdo({"mouseup", "1"});
    // Waits for the source to end; its exit status decides the answer.
    return pclose(source) == 0;
}

std::string CWindowTest::StartAndOpen(CPelmarkProcess& process, const std::string& image)
{
    if (!process.Start()) {
        ADD_FAILURE() << "Pelmark does not start";
        return std::string();
    }
    const std::string window = WaitForWindow("Pelmark$", 120, process.Pid());
    if (window.empty()) {
        ADD_FAILURE() << "no window: " << process.ErrorsSoFar();
        return std::string();
    }
    // Taken before opening, so that progress lines written during the start cannot pass for the
    // reading of this page.
    const size_t offset = process.ErrorsSoFar().size();
    Open(window, image);
    if (HasFatalFailure())
        return std::string();
    if (!WaitForLines(process, offset, {"Recogniz", "100%"}, 240)) {
        ADD_FAILURE() << "the page is not read: " << process.ErrorsSoFar();
        return std::string();
    }
    return window;
}

}  // namespace PelmarkTesting
