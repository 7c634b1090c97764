#include "PelmarkWindowTesting.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "EngineTesting.h"
#include "ExportFixture.h"
#include "PageGenerator.h"

namespace PelmarkTesting {

using namespace std::chrono_literals;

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

std::vector<std::string> WindowIds(const std::string& searchOutput)
{
    // A window that goes while xdotool looks at it adds X's error report to the answer.
    std::vector<std::string> ids;
    std::istringstream in(searchOutput);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
            ids.push_back(line);
    return ids;
}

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
        const std::vector<std::string> found = WindowIds(Xdo(search));
        if (!found.empty())
            return found.front();
        if (std::chrono::steady_clock::now() > limit)
            return std::string();
        std::this_thread::sleep_for(200ms);
    }
}

bool CWindowTest::WaitForWindowGone(const std::string& pattern, double seconds)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!WindowIds(Xdo({"search", "--onlyvisible", "--name", pattern})).empty()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(200ms);
    }
    return true;
}

std::string CWindowTest::WaitForQuestion(pid_t pid, const std::string& text, double seconds)
{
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
        for (const std::string& window : WindowIds(Xdo({"search", "--all", "--onlyvisible", "--pid", std::to_string(pid), "--name", ".+"}))) {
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

CWindowTest::CFrame CWindowTest::Frame(const std::string& window)
{
    // The window's own place on the screen, also inside a window manager's frame (where xdotool's
    // geometry answers the frame's corner).
    CFrame frame;
    // xwininfo given no window waits for a click on one: a window that is no id never reaches it.
    if (window.empty() || window.find_first_not_of("0123456789") != std::string::npos)
        return frame;
    std::istringstream in(ToolOutput({"xwininfo", "-id", window}, scratch));
    for (std::string line; std::getline(in, line);) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string name = line.substr(line.find_first_not_of(' '), colon - line.find_first_not_of(' '));
        const int value = std::atoi(line.c_str() + colon + 1);
        for (auto [field, into] : {std::pair{"Absolute upper-left X", &frame.X}, {"Absolute upper-left Y", &frame.Y},
                                   {"Width", &frame.Width}, {"Height", &frame.Height}})
            if (name == field)
                *into = value;
    }
    return frame;
}

// The process's own windows, mapped and viewable: without --all xdotool would answer every window
// of the server (the root window, a window manager's frames). Tiny helper windows of the toolkit's,
// which a user does not see, are left out.
std::vector<std::string> CWindowTest::ShownWindows(pid_t pid)
{
    const std::string found = Xdo({"search", "--all", "--onlyvisible", "--pid", std::to_string(pid), "--name", ".*"});
    std::istringstream screen(Xdo({"getdisplaygeometry"}));
    int screenWidth = 0, screenHeight = 0;
    screen >> screenWidth >> screenHeight;
    std::vector<std::string> shown;
    for (const std::string& line : WindowIds(found)) {
        const CFrame frame = Frame(line);
        const bool root = frame.X == 0 && frame.Y == 0 && frame.Width == screenWidth && frame.Height == screenHeight;
        if (!root && frame.Width > 8 && frame.Height > 8)
            shown.push_back(line);
    }
    return shown;
}

size_t CWindowTest::WindowCount(pid_t pid)
{
    return ShownWindows(pid).size();
}

std::string CWindowTest::WaitForNewWindow(pid_t pid, const std::vector<std::string>& before, double seconds)
{
    std::string found;
    Within(seconds, [&] {
        for (const std::string& window : ShownWindows(pid))
            if (std::find(before.begin(), before.end(), window) == before.end()) {
                found = window;
                return true;
            }
        return false;
    });
    return found;
}

namespace {

// A word read from the screen: its box in the picture read.
struct CWord {
    std::string Text;
    int Left = 0, Top = 0, Width = 0, Height = 0;
    int Right() const { return Left + Width; }
};

// The words of a picture read by the OCR tool, in its lines (words with overlapping rows, left to
// right).
std::vector<std::vector<CWord>> ReadLines(const std::string& picture, const std::string& base, const std::string& scratch)
{
    // Sparse text: a menu's labels and key column are single words and short runs.
    ToolOutput({"tesseract", picture, base, "--psm", "11", "tsv"}, scratch);
    std::ifstream tsv(base + ".tsv");
    std::vector<CWord> words;
    for (std::string line; std::getline(tsv, line);) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');)
            fields.push_back(cell);
        // level, page, block, paragraph, line, word, left, top, width, height, confidence, text
        if (fields.size() != 12 || fields[0] != "5" || fields[11].find_first_not_of(' ') == std::string::npos)
            continue;
        words.push_back(CWord{fields[11], std::atoi(fields[6].c_str()), std::atoi(fields[7].c_str()), std::atoi(fields[8].c_str()),
                              std::atoi(fields[9].c_str())});
    }
    std::sort(words.begin(), words.end(), [](const CWord& a, const CWord& b) { return a.Left < b.Left; });
    std::vector<std::vector<CWord>> lines;
    for (const CWord& word : words) {
        const int middle = word.Top + word.Height / 2;
        auto line = std::find_if(lines.begin(), lines.end(), [&](const std::vector<CWord>& in) {
            return middle >= in.front().Top && middle <= in.front().Top + in.front().Height;
        });
        if (line == lines.end())
            lines.push_back({word});
        else
            line->push_back(word);
    }
    std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.front().Top < b.front().Top; });
    return lines;
}

// Words are read at three times the screen's size, in black and white (a disabled item's grey
// turns black, a selected row's shade white).
constexpr int ReadScale = 3;

std::vector<std::vector<CWord>> ReadWindow(const std::string& window, int height, const std::string& folder, const std::string& scratch)
{
    const std::string shot = folder + "/read.png", picture = folder + "/read-large.png";
    if (ToolOutput({"import", "-window", window, shot}, scratch).find("error") != std::string::npos)
        return {};
    std::vector<std::string> convert = {"convert", shot};
    if (height > 0)
        convert.insert(convert.end(), {"-crop", "x" + std::to_string(height) + "+0+0", "+repage"});
    // A pop-up's black frame (the shadow's place without a compositor) around the words throws the
    // reading off: it is filled white from the corner.
    convert.insert(convert.end(), {"-colorspace", "Gray", "-resize", std::to_string(ReadScale * 100) + "%", "-threshold", "80%",
                                   "-fill", "white", "-draw", "color 0,0 floodfill", picture});
    ToolOutput(convert, scratch);
    return ReadLines(picture, folder + "/read", scratch);
}

}  // namespace

bool CWindowTest::ShowsWordWith(const std::string& window, const std::string& text)
{
    for (const std::vector<CWord>& line : ReadWindow(window, 0, root.Path(), scratch))
        for (const CWord& word : line)
            if (word.Text.find(text) != std::string::npos)
                return true;
    return false;
}

std::optional<std::pair<int, int>> CWindowTest::FindText(const std::string& window, const std::string& words, int height)
{
    constexpr int Scale = ReadScale;
    std::vector<std::string> wanted;
    std::istringstream split(words);
    for (std::string word; split >> word;)
        wanted.push_back(word);
    if (wanted.empty())
        return std::nullopt;
    const std::vector<std::vector<CWord>> lines = ReadWindow(window, height, root.Path(), scratch);
    lastRead.clear();
    for (const std::vector<CWord>& line : lines) {
        for (const CWord& word : line)
            lastRead += word.Text + " ";
        lastRead += "\n";
    }
    // An item's trailing ellipsis ("Save Document…") reads as "…", "...", "." or nothing at all, and
    // a small letter now and then as its capital ("Save AS").
    const auto bare = [](std::string word) {
        std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const std::string ellipsis = "…";
        for (bool trimmed = true; trimmed && word.size() > 1;) {
            trimmed = word.back() == '.';
            if (trimmed)
                word.pop_back();
            else if ((trimmed = word.size() > ellipsis.size() && word.compare(word.size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0))
                word.erase(word.size() - ellipsis.size());
        }
        return word;
    };
    const auto matches = [&](const std::vector<CWord>& line, size_t at) {
        if (at + wanted.size() > line.size())
            return false;
        for (size_t i = 0; i < wanted.size(); i++)
            if (bare(line[at + i].Text) != bare(wanted[i]))
                return false;
        return true;
    };
    // A gap wider than one and a half times the line's height parts a label from its key.
    const auto labelEnds = [](const std::vector<CWord>& line, size_t after) {
        return after + 1 >= line.size() || line[after + 1].Left - line[after].Right() > line[after].Height * 3 / 2;
    };
    std::optional<std::pair<size_t, size_t>> exact, within;
    for (size_t l = 0; l < lines.size() && !exact; l++)
        for (size_t at = 0; at < lines[l].size() && !exact; at++) {
            if (!matches(lines[l], at))
                continue;
            const bool starts = at == 0 || labelEnds(lines[l], at - 1);
            if (starts && labelEnds(lines[l], at + wanted.size() - 1))
                exact = {l, at};
            else if (!within)
                within = {l, at};
        }
    const auto found = exact ? exact : within;
    if (!found)
        return std::nullopt;
    const CWord& first = lines[found->first][found->second];
    const CWord& last = lines[found->first][found->second + wanted.size() - 1];
    const CFrame frame = Frame(window);
    return std::pair{frame.X + (first.Left + last.Right()) / 2 / Scale, frame.Y + (first.Top + first.Height / 2) / Scale};
}

void CWindowTest::Click(const std::pair<int, int>& point, const char* button)
{
    // A synchronous move waits for the pointer to move: none where it stands already.
    const std::string at = "X=" + std::to_string(point.first) + "\nY=" + std::to_string(point.second) + "\n";
    if (Xdo({"getmouselocation", "--shell"}).rfind(at, 0) != 0)
        Xdo({"mousemove", "--sync", std::to_string(point.first), std::to_string(point.second)});
    Xdo({"click", button});
}

bool CWindowTest::ClickLabel(const std::string& window, const std::string& label, int height)
{
    std::optional<std::pair<int, int>> at;
    if (!Within(30, [&] { return (at = FindText(window, label, height)).has_value(); })) {
        // The picture read is kept beside the test's other output for a look.
        const std::string kept = testing::TempDir() + "unread-" + std::to_string(getpid()) + ".png";
        std::error_code error;
        std::filesystem::copy_file(root.Path() + "/read.png", kept, std::filesystem::copy_options::overwrite_existing, error);
        ADD_FAILURE() << "no \"" << label << "\" shown in window " << window << " (kept as " << kept << "); it shows:\n" << lastRead;
        return false;
    }
    Click(*at);
    return true;
}

bool CWindowTest::ChooseFromMenus(const std::string& window, pid_t pid, const std::vector<std::string>& labels)
{
    // The menu bar's row of titles, then each menu once it is drawn.
    constexpr int BarHeight = 40;
    std::vector<std::string> shown = ShownWindows(pid);
    std::string in = window;
    for (size_t step = 0; step < labels.size(); step++) {
        if (step + 1 == labels.size())
            return ClickLabel(in, labels[step], step == 0 ? BarHeight : 0);
        // A click on a menu that has only just been drawn is now and then lost on a loaded machine:
        // it is made again while no menu has come of it.
        std::string next;
        for (int attempt = 0; attempt < 3 && next.empty(); attempt++) {
            if (!ClickLabel(in, labels[step], step == 0 ? BarHeight : 0))
                return false;
            next = WaitForNewWindow(pid, shown, 20);
        }
        in = next;
        if (in.empty()) {
            ADD_FAILURE() << "the menu of \"" << labels[step] << "\" does not show";
            return false;
        }
        shown.push_back(in);
    }
    return true;
}

bool CWindowTest::ClickForWindow(const std::pair<int, int>& point, const std::string& title)
{
    for (int attempt = 0; attempt < 4; attempt++) {
        Click(point);
        if (!WaitForWindow("^" + title + "$", 30).empty())
            return true;
    }
    // The screen as it is then is kept beside the test's other output for a look.
    const std::string kept = testing::TempDir() + "no-window-" + std::to_string(getpid()) + ".png";
    ToolOutput({"import", "-window", "root", kept}, scratch);
    ADD_FAILURE() << "no window \"" << title << "\" (the screen is kept as " << kept << ")";
    return false;
}

bool CWindowTest::ChooseFromContextMenu(pid_t pid, const std::pair<int, int>& point, const std::string& label)
{
    const std::vector<std::string> before = ShownWindows(pid);
    Click(point, "3");
    const std::string menu = WaitForNewWindow(pid, before, 30);
    if (menu.empty()) {
        ADD_FAILURE() << "no context menu";
        return false;
    }
    return ClickLabel(menu, label);
}

bool CWindowTest::AnswerQuestion(pid_t pid)
{
    if (!WaitForWindowCount(pid, 2, 120)) {
        ADD_FAILURE() << "no question";
        return false;
    }
    // The question is one of the windows shown now: it has gone once one of them has (another
    // window the answer opens, a file chooser, may come meanwhile).
    const std::vector<std::string> shown = ShownWindows(pid);
    const auto answered = [&] {
        const std::vector<std::string> now = ShownWindows(pid);
        return std::any_of(shown.begin(), shown.end(), [&](const std::string& window) {
            return std::find(now.begin(), now.end(), window) == now.end();
        });
    };
    // A key that reaches the question before it takes the focus is lost: Return again then.
    for (int attempt = 0; attempt < 12; attempt++) {
        Xdo({"key", "Return"});
        if (Within(10, answered))
            return true;
    }
    ADD_FAILURE() << "the question stays";
    return false;
}

bool CWindowTest::AnswerWindow(const std::string& question)
{
    const auto gone = [&] {
        return ("\n" + Xdo({"search", "--onlyvisible", "--name", ".*"}) + "\n").find("\n" + question + "\n") == std::string::npos;
    };
    // The program's window passes the key on to its question (which need not have the focus
    // itself); a key that comes before the question is drawn is lost: Return again then.
    if (!WaitForDrawn(question, 60))
        return gone();
    for (int attempt = 0; attempt < 12; attempt++) {
        Xdo({"key", "Return"});
        if (Within(10, gone))
            return true;
    }
    return false;
}

bool CWindowTest::WaitForDrawn(const std::string& window, double seconds)
{
    const std::string shot = root.Path() + "/drawn.png";
    return Within(seconds, [&] {
        int status = -1;
        ToolOutput({"import", "-window", window, shot}, scratch, &status);
        return status == 0 && std::atoi(ToolOutput({"convert", shot, "-format", "%k", "info:"}, scratch).c_str()) > 1;
    });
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

void CWindowTest::AnswerQuestions(pid_t pid, double seconds)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < limit) {
        if (WindowCount(pid) > 1) {
            Xdo({"key", "Return"});
            // Once the question has gone: a second Return would reach the window below it.
            Within(10, [&] { return WindowCount(pid) < 2; });
        } else {
            std::this_thread::sleep_for(200ms);
        }
    }
}

std::string CWindowTest::Title(const std::string& window)
{
    return Xdo({"getwindowname", window});
}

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

bool CWindowTest::WaitForFocus(const std::string& window, double seconds)
{
    return Within(seconds, [&] {
        if (Xdo({"getwindowfocus"}) == window)
            return true;
        // Without a window manager nothing else gives a window shown the focus.
        Xdo({"windowfocus", window});
        return false;
    });
}

void CWindowTest::Keys(const std::string& window, const std::string& keys)
{
    Xdo({"windowactivate", "--sync", window});
    // Without a window manager activating does not move the keyboard's focus.
    Xdo({"windowfocus", "--sync", window});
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

void CWindowTest::ClickCancel(const std::string& window)
{
    const CFrame frame = Frame(window);
    const int right = frame.X + frame.Width, bottom = frame.Y + frame.Height;
    // The pointer enters the button, moves on it and presses it: each move is synchronous (it has
    // reached the server when xdotool returns), and the toolkit takes the events in their order.
    Xdo({"mousemove", "--sync", std::to_string(right - 62), std::to_string(bottom - 91)});
    Xdo({"mousemove", "--sync", std::to_string(right - 60), std::to_string(bottom - 89)});
    Xdo({"click", "1"});
}

void CWindowTest::WriteUserDefaults(const std::string& home, const std::string& entries)
{
    std::filesystem::create_directories(home + "/config/Pelmark");
    std::ofstream(home + "/config/Pelmark/com.zarvo.Pelmark.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" << entries << "</dict></plist>\n";
}

std::string CWindowTest::ScreenPicture(const std::string& name, const char* keepIn)
{
    const std::string png = root.Path() + "/" + name + ".png";
    ToolOutput({"import", "-window", "root", png}, scratch);
    if (const char* folder = getenv(keepIn))
        std::filesystem::copy_file(png, std::string(folder) + "/" + name + ".png",
                                   std::filesystem::copy_options::overwrite_existing);
    return png;
}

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
    const std::string panel = WaitForWindow("^" + title + "$", 120);
    ASSERT_FALSE(panel.empty()) << "no file chooser \"" << title << "\"";
    ASSERT_TRUE(WaitForFocus(panel, 60)) << "the file chooser does not take the keyboard";
    if (saving)
        Xdo({"key", "ctrl+a"});
    Xdo({"type", "--delay", "15", path});
    Xdo({"key", "Return"});
    if (!WaitForWindowGone("^" + title + "$", 5)) {
        // The location entry took the first Return (completion): the second one chooses. Only
        // while the chooser keeps the keyboard: one that is closing slowly has given it up, and
        // the key would reach the window below it (whose focused button it would press).
        if (Xdo({"getwindowfocus"}) == panel)
            Xdo({"key", "Return"});
        ASSERT_TRUE(WaitForWindowGone("^" + title + "$", 60)) << "the file chooser stays";
    }
}

void CWindowTest::Open(const std::string& window, const std::string& path)
{
    Xdo({"windowactivate", "--sync", window});
    Xdo({"key", "--clearmodifiers", "ctrl+o"});
    ChooseInPanel("Open", path);
}

bool CWindowTest::DragFile(const std::string& file, const std::string& window, int x, int y)
{
    const std::string program = (std::filesystem::path(PelmarkPath()).parent_path() / "FileDragSource").string();
    // What the source tells (drawn, dragging, the drop accepted) lands in a file of its own.
    const std::string told = root.Path() + "/drag-source.txt";
    std::filesystem::remove(told);
    FILE* source = popen((program + " '" + file + "' >'" + told + "' 2>/dev/null").c_str(), "r");
    if (!source)
        return false;
    const auto tells = [&](const std::string& line) {
        return Within(60, [&] { return EngineTesting::ReadFileBytes(told).find(line + "\n") != std::string::npos; });
    };
    const std::string sourceWindow = WaitForWindow("^FileDragSource$", 30);
    if (sourceWindow.empty() || !tells("ready")) {
        ADD_FAILURE() << "the drag source does not show";
        pclose(source);
        return false;
    }
    Xdo({"windowmove", "--sync", sourceWindow, "1100", "820"});
    Xdo({"windowmove", "--sync", window, "0", "0"});
    // Pressed on the source, moved in steps onto the point, released there once the window under
    // the pointer has answered that it takes the drop.
    Xdo({"mousemove", "--sync", "1220", "880"});
    Xdo({"mousedown", "1"});
    for (int step = 1; step <= 20; step++)
        Xdo({"mousemove", "--sync", std::to_string(1220 + (x - 5 - 1220) * step / 20),
             std::to_string(880 + (y - 5 - 880) * step / 20)});
    Xdo({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
    // The drag takes its place from the pointer's next move once it has begun: the pointer stirs
    // by a pixel while the answer has not come.
    bool stirred = false;
    const bool accepted = tells("dragging") && Within(60, [&] {
        if (EngineTesting::ReadFileBytes(told).find("accepted\n") != std::string::npos)
            return true;
        stirred = !stirred;
        Xdo({"mousemove", "--sync", std::to_string(x + (stirred ? 1 : 0)), std::to_string(y)});
        return false;
    });
    EXPECT_TRUE(accepted) << "the drop is not taken: " << EngineTesting::ReadFileBytes(told);
    Xdo({"mouseup", "1"});
    return pclose(source) == 0 && accepted;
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
    const size_t offset = process.ErrorsSoFar().size();
    Open(window, image);
    if (HasFatalFailure())
        return std::string();
    // Read to its end: the run's last step (the document's structure) comes after its 100 %.
    if (!WaitForLines(process, offset, {"Recogniz", "100%", "Pelmark: Finished."}, 240)) {
        ADD_FAILURE() << "the page is not read: " << process.ErrorsSoFar();
        return std::string();
    }
    return window;
}

std::string CWindowTest::WriteTextPage(const std::string& text, double points)
{
    PageGenerator::CPage page;
    PageGenerator::CText block;
    block.Left = 150;
    block.Top = 200;
    block.Width = 1000;
    block.Points = points;
    block.Text = text;
    page.Texts.push_back(block);
    const std::string image = root.Path() + "/page.png";
    return PageGenerator::WritePng(page, image) ? image : std::string();
}

void CWindowTest::Screenshot(const std::string& name)
{
    if (getenv("PELMARK_EDITING_PICTURES"))
        ScreenPicture(name, "PELMARK_EDITING_PICTURES");
}

}  // namespace PelmarkTesting
