// The main window of Pelmark against the program's other roads, as a user meets them on a display
// (run it on one: xvfb-run -a -s "-screen 0 1400x1000x24" env GDK_BACKEND=x11 GSK_RENDERER=cairo ...):
//
// - opening a 200-page document folder given on the command line (scanned pages of text, 300 dpi):
//   from the start of the process to the window shown with the document's first page ("<name> [1]"
//   in its title, and the page's text in the page image pane: a window is mapped before it paints,
//   and the pane shows its background, then the page), against the terminal run of the same command
//   line to its "running without a window" line (target: 1.5 times at most);
// - typing into the text editor's page 1 while the document's other 20 pages are read (selected in
//   the page list, Read), against typing into it when nothing runs: from a key pressed (XTest) to the
//   editor's picture changing around the caret, median of the keys shown within 3 s, and how many
//   were not (target: 2 times at most). The typed page is a finished one: a page of the running read
//   shows "This page is being read." in the editor until the run ends.
//
// A plain program next to Pelmark; each run of Pelmark gets a fresh home. Both roads run on one
// private session bus that the benchmark starts (a desktop always has one: without it the first GTK
// window spends its time failing to launch one for the accessibility bus, which no user meets).
// Build with the release preset and run from build-release/bin.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "EngineTesting.h"
#include "PageGenerator.h"
#include "PrivateSessionBus.h"

// Last: Xlib's macros (None, Status, True) would clash with the engine's names.
#include "WindowBenchmarking.h"

namespace {

using WindowBenchmarking::Clock;
using WindowBenchmarking::CProgram;
using WindowBenchmarking::CScreen;
using WindowBenchmarking::Since;

std::string Folder()
{
    return WindowBenchmarking::Folder("pelmark-window-bench");
}

std::string PelmarkPath()
{
    return WindowBenchmarking::ProgramBeside("Pelmark");
}

// Pelmark running with a home of its own (the terminal run without a window).
class CPelmark : public CProgram {
public:
    CPelmark(const std::vector<std::string>& arguments, bool headless)
        : CProgram(PelmarkPath(), arguments, Folder(),
                   {headless ? std::string("PELM_DISPLAY=headless") : std::string("PELM_DISPLAY")})
    {
    }
};

size_t Differences(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b)
{
    size_t count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); i++)
        count += a[i] != b[i] ? 1 : 0;
    return count;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// --- opening a 200-page document ------------------------------------------------------------------

// Page n (from 1) of the benchmark: two columns of English text at 300 dpi, written once.
std::string PagePath(int n)
{
    const std::string path = Folder() + "/page" + std::to_string(n) + ".png";
    if (!std::filesystem::exists(path)) {
        PageGenerator::CPage page = PageGenerator::TwoColumnPage(static_cast<unsigned>(n), 400, false);
        PageGenerator::WritePng(page, path);
    }
    return path;
}

// A document folder of the pages, scanned pages of text (ten pages over and over), made once.
std::string DocumentOf(int pages)
{
    const std::string folder = Folder() + "/Document of " + std::to_string(pages) + " text pages";
    if (std::filesystem::exists(folder))
        return folder;
    PObj::CPtr<IBatch> batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
    batch->Create(PObj::CUnicodeString(folder.c_str(), PObj::CP_UTF8));
    PObj::CArray<PObj::CUnicodeString> paths;
    for (int n = 0; n < pages; n++)
        paths.Add(PObj::CUnicodeString(PagePath(n % 10 + 1).c_str(), PObj::CP_UTF8));
    CBatchPagesArray added;
    batch->GetProcessor()->AddImages(paths, false, nullptr, nullptr, nullptr, added);
    batch->GetPages()->Commit();
    batch->Close();
    return folder;
}

void OpeningADocument(int pages, int runs)
{
    const std::string folder = DocumentOf(pages);
    const std::string name = std::filesystem::path(folder).filename().string();
    CScreen screen;
    std::vector<double> terminal, window;
    for (int run = 0; run < runs; run++) {
        {
            CPelmark pelmark({folder}, true);
            if (!pelmark.WaitFor("running without a window", 300)) {
                fprintf(stderr, "the terminal run did not start:\n%s\n", pelmark.Errors().c_str());
                return;
            }
            terminal.push_back(Since(pelmark.Started));
        }
        {
            CPelmark pelmark({folder}, false);
            // The page's overview: the left of the page image pane, the upper part of the window.
            const Window shown = screen.WaitFor(name + " [1]", 300);
            if (!shown || !screen.WaitForPage(shown, 60)) {
                fprintf(stderr, "the window did not show the document:\n%s\n", pelmark.Errors().c_str());
                return;
            }
            window.push_back(Since(pelmark.Started));
        }
    }
    const double t = Median(terminal), w = Median(window);
    printf("opening %d pages: terminal %.3f s, window %.3f s (median of %d), ratio %.2f (target <= 1.5)\n", pages, t, w,
           runs, w / t);
}

// --- typing while the document is read ------------------------------------------------------------

// Milliseconds from each key to the editor's picture changing around the caret.
// Keys whose picture did not change within 3 s are counted in 'missed'.
std::vector<double> TypingLatencies(CScreen& screen, int x, int y, int keys, const std::function<bool()>& goOn,
                                    int& missed)
{
    missed = 0;
    std::vector<double> latencies;
    // From left of the caret to the editor's right side, the caret's line and the next: the typed text
    // moves right and wraps.
    const int left = x - 150, top = y - 20, width = 520, height = 70;
    for (int i = 0; i < keys && goOn(); i++) {
        const std::vector<unsigned long> before = screen.Pixels(left, top, width, height);
        const auto pressed = Clock::now();
        screen.Key(XK_m);
        // A typed glyph and the text it moves change far more pixels than the caret's blink.
        bool shown = false;
        while (!shown && Since(pressed) < 3) {
            if (Differences(before, screen.Pixels(left, top, width, height)) > 60) {
                latencies.push_back(Since(pressed) * 1000);
                shown = true;
            }
        }
        if (!shown)
            missed++;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return latencies;
}

void TypingWhileReading(int pages, int keys)
{
    std::vector<std::string> images;
    for (int n = 1; n <= pages; n++)
        images.push_back(PagePath(n));
    CScreen screen;
    // The images given on the command line go into a new document, each read as it comes.
    CPelmark pelmark(images, false);
    const Window window = screen.WaitFor("Pelmark", 300);
    const std::string last = "Recognized " + std::to_string(pages) + " of " + std::to_string(pages);
    if (!window || !pelmark.WaitFor(last, 900)) {
        fprintf(stderr, "the pages were not read:\n%s\n", pelmark.Errors().c_str());
        return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));
    // Page 1 opened from the page list, the caret placed in its text.
    int x = 0, y = 0, width = 0, height = 0;
    screen.Frame(window, x, y, width, height);
    for (int tries = 0; tries < 20 && !screen.Find("[1]"); tries++) {
        screen.Click(x + 60, y + 75);
        screen.WaitFor("[1]", 2);
    }
    if (!screen.Find("[1]")) {
        fprintf(stderr, "page 1 did not open:\n%s\n", pelmark.Errors().c_str());
        return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const int caretX = x + width * 72 / 100, caretY = y + height * 10 / 100;
    screen.Click(caretX, caretY);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Idle: the document read, nothing running.
    int idleMissed = 0, readingMissed = 0;
    const std::vector<double> idle = TypingLatencies(screen, caretX, caretY, keys, [] { return true; }, idleMissed);
    // Pages 2 to the last selected in the page list (the list scrolled to its end for the last) and read
    // again (the question whether to read them again answered with its default); page 1 opened again
    // and typed into while they are read.
    // The page list's rows: 64 pixels high with 10 between, the first 60 pixels below the window's top.
    const int rowX = x + 60, firstRowY = y + 92, rowHeight = 74;
    screen.Click(rowX, firstRowY + rowHeight);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screen.Wheel(rowX, firstRowY + 200, 60, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    screen.ShiftClick(rowX, y + height * 80 / 100);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const size_t offset = pelmark.Errors().size();
    const int windows = screen.Count();
    screen.Key(XK_r, false, true);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    if (screen.Count() > windows)
        screen.Key(XK_Return);
    // The run names how many pages it reads (the shift-click selects the pages shown down to it).
    if (!pelmark.WaitFor("Recognized 1 of ", 300, offset)) {
        fprintf(stderr, "the selected pages were not read:\n%s\n", pelmark.Errors().substr(offset).c_str());
        return;
    }
    const std::string progress = pelmark.Errors();
    const size_t named = progress.find("Recognized 1 of ", offset) + 16;
    const int selected = std::atoi(progress.c_str() + named);
    if (selected < pages / 2) {
        fprintf(stderr, "only %d pages were selected for the reading\n", selected);
        return;
    }
    const std::string of = " of " + std::to_string(selected) + " pages";
    screen.Wheel(rowX, firstRowY + 200, 60, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (int tries = 0; tries < 10 && !screen.Find("[1]"); tries++) {
        screen.Click(rowX, firstRowY);
        screen.WaitFor("[1]", 2);
    }
    screen.Click(caretX, caretY);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string done = "Recognized " + std::to_string(selected) + of;
    const std::vector<double> reading = TypingLatencies(
        screen, caretX, caretY, keys, [&] { return pelmark.Errors().find(done, offset) == std::string::npos; },
        readingMissed);
    const bool readingEnded = pelmark.Errors().find(done, offset) != std::string::npos;
    const double r = Median(reading), i = Median(idle);
    printf("typing: while reading %.1f ms (median of %zu keys, %d not shown within 3 s%s), idle %.1f ms (median of %zu "
           "keys, %d not shown), ratio %.2f (target <= 2)\n",
           r, reading.size(), readingMissed, readingEnded ? ", the reading ended before the last key" : "", i, idle.size(),
           idleMissed, i > 0 ? r / i : 0.0);
    if (getenv("PELM_BENCH_VERBOSE"))
        for (double v : reading)
            fprintf(stderr, "reading: %.1f ms\n", v);
}

}  // namespace

int main(int argc, char** argv)
{
    if (!getenv("DISPLAY")) {
        fprintf(stderr, "run on a display (xvfb-run)\n");
        return 2;
    }
    pid_t bus = 0;
    if (!ScriptingTesting::StartPrivateSessionBus(&bus)) {
        fprintf(stderr, "no session bus (dbus-daemon)\n");
        return 2;
    }
    const std::string which = argc > 1 ? argv[1] : "all";
    if (which == "all" || which == "open")
        OpeningADocument(200, 3);
    if (which == "all" || which == "typing")
        TypingWhileReading(21, 25);
    ScriptingTesting::StopPrivateSessionBus(&bus);
    std::error_code error;
    if (!getenv("PELM_BENCH_FOLDER"))
        std::filesystem::remove_all(Folder(), error);
    return 0;
}
