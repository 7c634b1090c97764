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
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <limits.h>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "EngineTesting.h"
#include "PageGenerator.h"
#include "PrivateSessionBus.h"

// Last: Xlib's macros (None, Status, True) would clash with the engine's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point begin)
{
    return std::chrono::duration<double>(Clock::now() - begin).count();
}

// The benchmark's files, removed at its end; PELM_BENCH_FOLDER names a folder that keeps them (the
// documents made once), to look at a run of Pelmark on them outside the benchmark.
std::string Folder()
{
    static std::string folder;
    if (folder.empty() && getenv("PELM_BENCH_FOLDER")) {
        folder = getenv("PELM_BENCH_FOLDER");
        std::error_code error;
        std::filesystem::create_directories(folder, error);
    }
    if (folder.empty()) {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/pelmark-window-bench-XXXXXX";
        if (::mkdtemp(pattern.data()))
            folder = pattern;
    }
    return folder;
}

std::string PelmarkPath()
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    std::string self(buffer, static_cast<size_t>(length > 0 ? length : 0));
    return self.substr(0, self.rfind('/') + 1) + "Pelmark";
}

// Pelmark running with a home of its own; its standard error is collected by a thread.
class CPelmark {
public:
    CPelmark(const std::vector<std::string>& arguments, bool headless)
    {
        static int runs = 0;
        home = Folder() + "/home" + std::to_string(++runs);
        for (const char* sub : {"/home", "/config", "/data", "/cache", "/runtime", "/tmp"})
            std::filesystem::create_directories(home + sub);
        ::chmod((home + "/runtime").c_str(), 0700);
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; entry++) {
            std::string text(*entry);
            if (text.rfind("HOME=", 0) != 0 && text.rfind("XDG_", 0) != 0 && text.rfind("TMPDIR=", 0) != 0 &&
                text.rfind("PELM_DISPLAY=", 0) != 0)
                environment.push_back(text);
        }
        environment.insert(environment.end(),
                           {"HOME=" + home + "/home", "XDG_CONFIG_HOME=" + home + "/config", "XDG_DATA_HOME=" + home + "/data",
                            "XDG_CACHE_HOME=" + home + "/cache", "XDG_RUNTIME_DIR=" + home + "/runtime", "TMPDIR=" + home + "/tmp"});
        if (headless)
            environment.push_back("PELM_DISPLAY=headless");
        std::vector<std::string> argv = {PelmarkPath()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> args, envp;
        for (std::string& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        for (std::string& e : environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        int channel[2];
        if (::pipe2(channel, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, channel[1], 2);
        Started = Clock::now();
        if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(channel[1]);
        reader = std::thread([this, input = channel[0]] {
            char buffer[4096];
            for (ssize_t got; (got = ::read(input, buffer, sizeof(buffer))) != 0;) {
                if (got < 0 && errno == EINTR)
                    continue;
                if (got < 0)
                    break;
                std::lock_guard<std::mutex> lock(mutex);
                errors.append(buffer, static_cast<size_t>(got));
            }
            ::close(input);
        });
    }
    ~CPelmark()
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            // Closing a large document takes its time; a run that hangs is ended.
            const auto limit = Clock::now() + std::chrono::seconds(60);
            int status = 0;
            while (::waitpid(pid, &status, WNOHANG) == 0) {
                if (Clock::now() > limit) {
                    ::kill(pid, SIGKILL);
                    ::waitpid(pid, &status, 0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        if (reader.joinable())
            reader.join();
        std::error_code error;
        std::filesystem::remove_all(home, error);
    }
    CPelmark(const CPelmark&) = delete;
    CPelmark& operator=(const CPelmark&) = delete;

    pid_t Pid() const { return pid; }
    std::string Errors()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return errors;
    }
    // Waits until standard error holds the text (from the offset on); false after the seconds.
    bool WaitFor(const std::string& text, double seconds, size_t from = 0)
    {
        const auto limit = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < limit) {
            if (Errors().find(text, from) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    Clock::time_point Started;

private:
    std::string home;
    pid_t pid = -1;
    std::thread reader;
    std::mutex mutex;
    std::string errors;
};

// The display's top-level windows and their names.
class CScreen {
public:
    CScreen() : display(XOpenDisplay(nullptr)) {}
    ~CScreen()
    {
        if (display)
            XCloseDisplay(display);
    }
    CScreen(const CScreen&) = delete;
    CScreen& operator=(const CScreen&) = delete;
    bool Open() const { return display != nullptr; }

    // A shown top-level window whose name holds the text, else 0.
    Window Find(const std::string& text)
    {
        Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (!XQueryTree(display, root, &root, &parent, &children, &count))
            return 0;
        for (unsigned i = 0; i < count && !found; i++) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
                continue;
            if (Name(children[i]).find(text) != std::string::npos)
                found = children[i];
        }
        if (children)
            XFree(children);
        return found;
    }

    Window WaitFor(const std::string& text, double seconds)
    {
        const auto limit = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < limit) {
            if (Window window = Find(text))
                return window;
            // As often as the terminal run's lines are looked at.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return 0;
    }

    // The window's place on the screen and size.
    bool Frame(Window window, int& x, int& y, int& width, int& height)
    {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes))
            return false;
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        width = attributes.width;
        height = attributes.height;
        return true;
    }

    void Click(int x, int y)
    {
        XTestFakeMotionEvent(display, -1, x, y, 0);
        XFlush(display);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        XTestFakeButtonEvent(display, 1, True, 0);
        XFlush(display);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        XTestFakeButtonEvent(display, 1, False, 0);
        XFlush(display);
    }

    // Mouse wheel steps over the point (up or down).
    void Wheel(int x, int y, int steps, bool down)
    {
        XTestFakeMotionEvent(display, -1, x, y, 0);
        for (int i = 0; i < steps; i++) {
            XTestFakeButtonEvent(display, down ? 5 : 4, True, 0);
            XTestFakeButtonEvent(display, down ? 5 : 4, False, 0);
        }
        XFlush(display);
    }

    // A click with Shift held.
    void ShiftClick(int x, int y)
    {
        const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
        XTestFakeKeyEvent(display, shift, True, 0);
        Click(x, y);
        XTestFakeKeyEvent(display, shift, False, 0);
        XFlush(display);
    }

    // The shown top-level windows.
    int Count()
    {
        Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
        unsigned count = 0;
        int shown = 0;
        if (!XQueryTree(display, root, &root, &parent, &children, &count))
            return 0;
        for (unsigned i = 0; i < count; i++) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
                shown++;
        }
        if (children)
            XFree(children);
        return shown;
    }

    // The key pressed and released, with Shift and Ctrl held when asked (a command's shortcut).
    void Key(KeySym symbol, bool withShift = false, bool withControl = false)
    {
        const KeyCode code = XKeysymToKeycode(display, symbol);
        const KeyCode control = XKeysymToKeycode(display, XK_Control_L), shift = XKeysymToKeycode(display, XK_Shift_L);
        if (withControl)
            XTestFakeKeyEvent(display, control, True, 0);
        if (withShift)
            XTestFakeKeyEvent(display, shift, True, 0);
        XTestFakeKeyEvent(display, code, True, 0);
        XTestFakeKeyEvent(display, code, False, 0);
        if (withShift)
            XTestFakeKeyEvent(display, shift, False, 0);
        if (withControl)
            XTestFakeKeyEvent(display, control, False, 0);
        XFlush(display);
    }

    // Waits until the point of the window shows more than the unpainted (black) screen; false after
    // the seconds.
    // Until the page image pane (the middle of the window's upper part) shows text: dark pixels of
    // the page, which neither the pane's background nor a blank page has.
    bool WaitForPage(Window window, double seconds)
    {
        const auto limit = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < limit) {
            int x = 0, y = 0, width = 0, height = 0;
            if (!Frame(window, x, y, width, height))
                return false;
            const int left = x + width * 20 / 100, top = y + height * 9 / 100;
            const std::vector<unsigned long> pane = Pixels(left, top, width * 40 / 100, height * 25 / 100);
            const auto dark = std::count_if(pane.begin(), pane.end(), [](unsigned long pixel) {
                return ((pixel >> 16 & 0xff) + (pixel >> 8 & 0xff) + (pixel & 0xff)) < 3 * 160 && pixel != 0;
            });
            if (dark >= 40)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // The pixels of a rectangle of the screen.
    std::vector<unsigned long> Pixels(int x, int y, int width, int height)
    {
        std::vector<unsigned long> pixels;
        XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (!image)
            return pixels;
        pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int j = 0; j < height; j++)
            for (int i = 0; i < width; i++)
                pixels.push_back(XGetPixel(image, i, j));
        XDestroyImage(image);
        return pixels;
    }

private:
    std::string Name(Window window)
    {
        Atom utf8 = XInternAtom(display, "UTF8_STRING", False), name = XInternAtom(display, "_NET_WM_NAME", False);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, rest = 0;
        unsigned char* data = nullptr;
        std::string text;
        if (XGetWindowProperty(display, window, name, 0, 1024, False, utf8, &type, &format, &items, &rest, &data) == Success &&
            data) {
            text.assign(reinterpret_cast<char*>(data), items);
            XFree(data);
        }
        return text;
    }

    Display* display;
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
