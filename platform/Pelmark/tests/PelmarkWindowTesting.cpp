#include "PelmarkWindowTesting.h"

#include <algorithm>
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
        std::vector<std::string> search = {"search", "--onlyvisible"};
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

// The search also answers the root window and the toolkit's 1 x 1 helper windows, which a user
// does not see: they are left out.
std::vector<std::string> CWindowTest::ShownWindows(pid_t pid)
{
    const std::string found = Xdo({"search", "--onlyvisible", "--pid", std::to_string(pid), "--name", ".*"});
    std::istringstream screen(Xdo({"getdisplaygeometry"}));
    int screenWidth = 0, screenHeight = 0;
    screen >> screenWidth >> screenHeight;
    std::vector<std::string> shown;
    std::istringstream in(found);
    for (std::string line; std::getline(in, line);) {
        if (line.empty())
            continue;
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

}  // namespace

std::optional<std::pair<int, int>> CWindowTest::FindText(const std::string& window, const std::string& words, int height)
{
    // Read at three times the screen's size, in black and white (a disabled item's grey turns
    // black, a selected row's shade white).
    constexpr int Scale = 3;
    const std::string shot = root.Path() + "/read.png", picture = root.Path() + "/read-large.png";
    if (ToolOutput({"import", "-window", window, shot}, scratch).find("error") != std::string::npos)
        return std::nullopt;
    std::vector<std::string> convert = {"convert", shot};
    if (height > 0)
        convert.insert(convert.end(), {"-crop", "x" + std::to_string(height) + "+0+0", "+repage"});
    convert.insert(convert.end(), {"-colorspace", "Gray", "-resize", std::to_string(Scale * 100) + "%", "-threshold", "80%", picture});
    ToolOutput(convert, scratch);
    std::vector<std::string> wanted;
    std::istringstream split(words);
    for (std::string word; split >> word;)
        wanted.push_back(word);
    if (wanted.empty())
        return std::nullopt;
    const std::vector<std::vector<CWord>> lines = ReadLines(picture, root.Path() + "/read", scratch);
    const auto matches = [&](const std::vector<CWord>& line, size_t at) {
        if (at + wanted.size() > line.size())
            return false;
        for (size_t i = 0; i < wanted.size(); i++)
            if (line[at + i].Text != wanted[i])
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
        ADD_FAILURE() << "no \"" << label << "\" shown";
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
        if (!ClickLabel(in, labels[step], step == 0 ? BarHeight : 0))
            return false;
        if (step + 1 == labels.size())
            break;
        in = WaitForNewWindow(pid, shown, 30);
        if (in.empty()) {
            ADD_FAILURE() << "the menu of \"" << labels[step] << "\" does not show";
            return false;
        }
        shown.push_back(in);
    }
    return true;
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
    Xdo({"mousemove", "--sync", std::to_string(right - 62), std::to_string(bottom - 91)});
    std::this_thread::sleep_for(200ms);
    Xdo({"mousemove", "--sync", std::to_string(right - 60), std::to_string(bottom - 89)});
    std::this_thread::sleep_for(200ms);
    Xdo({"mousedown", "1"});
    std::this_thread::sleep_for(100ms);
    Xdo({"mouseup", "1"});
}

void CWindowTest::WriteUserDefaults(const std::string& home, const std::string& entries)
{
    std::filesystem::create_directories(home + "/config/Pelmark");
    std::ofstream(home + "/config/Pelmark/com.zarvo.Pelmark.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" << entries << "</dict></plist>\n";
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
    Xdo({"windowactivate", "--sync", panel});
    std::this_thread::sleep_for(500ms);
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

void CWindowTest::Open(const std::string& window, const std::string& path)
{
    Xdo({"windowactivate", "--sync", window});
    Xdo({"key", "--clearmodifiers", "ctrl+o"});
    ChooseInPanel("Open", path);
}

bool CWindowTest::DragFile(const std::string& file, const std::string& window, int x, int y)
{
    const std::string program = (std::filesystem::path(PelmarkPath()).parent_path() / "FileDragSource").string();
    FILE* source = popen((program + " '" + file + "' 2>/dev/null").c_str(), "r");
    if (!source)
        return false;
    const std::string sourceWindow = WaitForWindow("^FileDragSource$", 30);
    if (sourceWindow.empty()) {
        pclose(source);
        return false;
    }
    Xdo({"windowmove", "--sync", sourceWindow, "1100", "820"});
    Xdo({"windowmove", "--sync", window, "0", "0"});
    std::this_thread::sleep_for(700ms);
    // Pressed on the source, moved in steps onto the point, released there.
    Xdo({"mousemove", "--sync", "1220", "880"});
    Xdo({"mousedown", "1"});
    for (int step = 1; step <= 20; step++) {
        Xdo({"mousemove", "--sync", std::to_string(1220 + (x - 5 - 1220) * step / 20),
             std::to_string(880 + (y - 5 - 880) * step / 20)});
        std::this_thread::sleep_for(60ms);
    }
    std::this_thread::sleep_for(500ms);
    Xdo({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
    std::this_thread::sleep_for(300ms);
    Xdo({"mouseup", "1"});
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
