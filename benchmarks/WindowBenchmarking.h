// What the window benchmarks share: a program of the suite (or a peer) run with a home of its own
// and its standard error collected, and the display's windows, pixels and input (Xlib, XTest).
#pragma once

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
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

// Last in the includer too: Xlib's macros (None, Status, True) clash with the engine's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

extern char** environ;

namespace WindowBenchmarking {

using Clock = std::chrono::steady_clock;

inline double Since(Clock::time_point begin)
{
    return std::chrono::duration<double>(Clock::now() - begin).count();
}

// The benchmark's files, a folder removed at its end by the caller; PELM_BENCH_FOLDER names a
// folder that keeps them (the documents made once), to look at a run on them outside the benchmark.
inline std::string Folder(const std::string& prefix)
{
    static std::string folder;
    if (folder.empty() && getenv("PELM_BENCH_FOLDER")) {
        folder = getenv("PELM_BENCH_FOLDER");
        std::error_code error;
        std::filesystem::create_directories(folder, error);
    }
    if (folder.empty()) {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/" + prefix + "-XXXXXX";
        if (::mkdtemp(pattern.data()))
            folder = pattern;
    }
    return folder;
}

// A program of the suite beside the benchmark's own.
inline std::string ProgramBeside(const std::string& name)
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    std::string self(buffer, static_cast<size_t>(length > 0 ? length : 0));
    return self.substr(0, self.rfind('/') + 1) + name;
}

// A program running with a home of its own; its standard error is collected by a thread.
class CProgram {
public:
    // The program with its arguments, its home made below the folder; `changes` are the
    // environment's entries set ("NAME=value") or taken away ("NAME") besides the home's.
    CProgram(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder,
             const std::vector<std::string>& changes = {},
             const std::function<void(const std::string& home)>& prepare = nullptr)
    {
        static int runs = 0;
        home = folder + "/home" + std::to_string(++runs);
        for (const char* sub : {"/home", "/config", "/data", "/cache", "/runtime", "/tmp"})
            std::filesystem::create_directories(home + sub);
        ::chmod((home + "/runtime").c_str(), 0700);
        if (prepare)
            prepare(home);
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; entry++) {
            std::string text(*entry);
            const std::string name = text.substr(0, text.find('='));
            const bool changed = std::any_of(changes.begin(), changes.end(), [&](const std::string& change) {
                return change.substr(0, change.find('=')) == name;
            });
            if (name != "HOME" && name.rfind("XDG_", 0) != 0 && name != "TMPDIR" && !changed)
                environment.push_back(text);
        }
        environment.insert(environment.end(),
                           {"HOME=" + home + "/home", "XDG_CONFIG_HOME=" + home + "/config", "XDG_DATA_HOME=" + home + "/data",
                            "XDG_CACHE_HOME=" + home + "/cache", "XDG_RUNTIME_DIR=" + home + "/runtime", "TMPDIR=" + home + "/tmp"});
        for (const std::string& change : changes)
            if (change.find('=') != std::string::npos)
                environment.push_back(change);
        std::vector<std::string> argv = {program};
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
                arrived.emplace_back(errors.size(), Clock::now());
            }
            ::close(input);
        });
    }
    ~CProgram()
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
    CProgram(const CProgram&) = delete;
    CProgram& operator=(const CProgram&) = delete;

    pid_t Pid() const { return pid; }
    // The home's folder (settings below config/, data below data/).
    const std::string& Home() const { return home; }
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

    // When the text (from the offset on) came, by the reader's clock; Started when it did not.
    Clock::time_point SeenAt(const std::string& text, size_t from = 0)
    {
        std::lock_guard<std::mutex> lock(mutex);
        const size_t at = errors.find(text, from);
        if (at == std::string::npos)
            return Started;
        for (const auto& [end, when] : arrived)
            if (end >= at + text.size())
                return when;
        return Started;
    }

    // Standard error from the offset on, each read with the seconds from `since` to its coming.
    std::string Timeline(size_t from, Clock::time_point since)
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::string text;
        size_t begin = 0;
        for (const auto& [end, when] : arrived) {
            if (end > from) {
                char stamp[32];
                std::snprintf(stamp, sizeof stamp, "[%+.3f s] ", std::chrono::duration<double>(when - since).count());
                text += stamp + errors.substr(std::max(begin, from), end - std::max(begin, from));
            }
            begin = end;
        }
        return text;
    }

    Clock::time_point Started;

private:
    std::string home;
    pid_t pid = -1;
    std::thread reader;
    std::mutex mutex;
    std::string errors;
    // The length of the standard error read so far after each read, and when it was read.
    std::vector<std::pair<size_t, Clock::time_point>> arrived;
};

// The display's top-level windows and their names.
class CScreen {
public:
    // The display named, DISPLAY when empty.
    explicit CScreen(const std::string& name = std::string()) : display(XOpenDisplay(name.empty() ? nullptr : name.c_str())) {}
    ~CScreen()
    {
        if (display)
            XCloseDisplay(display);
    }
    CScreen(const CScreen&) = delete;
    CScreen& operator=(const CScreen&) = delete;
    bool Open() const { return display != nullptr; }

    // A shown top-level window whose name holds the text (is the text, when exact), else 0.
    Window Find(const std::string& text, bool exact = false)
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
            const std::string name = Name(children[i]);
            if (exact ? name == text : name.find(text) != std::string::npos)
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

    // The text typed key by key (letters, digits and the marks of a file's path), Shift held for
    // capitals and the marks that need it on a US keyboard.
    void Type(const std::string& text)
    {
        for (const char c : text) {
            KeySym symbol = NoSymbol;
            bool shifted = std::isupper(static_cast<unsigned char>(c)) != 0;
            switch (c) {
            case ' ': symbol = XK_space; break;
            case '/': symbol = XK_slash; break;
            case '.': symbol = XK_period; break;
            case '-': symbol = XK_minus; break;
            case '_': symbol = XK_minus; shifted = true; break;
            default: symbol = XStringToKeysym(std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(c)))).c_str());
            }
            Key(symbol, shifted);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Gives the window the keyboard (no window manager does) and waits until it has it.
    bool Focus(Window window, double seconds)
    {
        const auto limit = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < limit) {
            Window focused = 0;
            int revert = 0;
            XGetInputFocus(display, &focused, &revert);
            if (focused == window)
                return true;
            XSetInputFocus(display, window, RevertToParent, CurrentTime);
            XSync(display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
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

}  // namespace WindowBenchmarking
