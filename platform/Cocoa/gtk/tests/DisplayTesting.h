// Helpers of the display tests: the running main loop, real X input through xdotool, captures of
// the X server through ImageMagick's import, and picture comparison.
#pragma once

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Cocoa/AppKit.h"
#include "Cocoa/NSAlert.h"
#include "Cocoa/NSPasteboard.h"
#include "Cocoa/NSDisplay.h"
#include "CoreGraphics/CGContext.h"
#include "Cocoa/NSScreen.h"
#include "CoreGraphics/CGImage.h"
#include "CoreGraphics/CGText.h"

extern char** environ;

namespace DisplayTesting {

// An entry of the display backend that only tests use (null before the display is connected).
inline void* BackendEntry(const char* name)
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&NSConnectDisplay), &info))
        return nullptr;
    std::string module = info.dli_fname;
    module = module.substr(0, module.rfind('/')) + "/libCocoaGtk.so";
    void* backend = dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD);
    void* entry = backend ? dlsym(backend, name) : nullptr;
    if (backend)
        dlclose(backend);  // the loader keeps it
    return entry;
}

inline NSTimeInterval Now()
{
    return NSCurrentClock().now();
}

// Takes events from the queue and dispatches them, as an application's loop does, for the seconds.
inline void Pump(double seconds)
{
    const NSTimeInterval until = Now() + seconds;
    while (Now() < until) {
        NSAutoreleasePool pool;
        NSRef<NSEvent> event =
            NSApp->nextEventMatchingMask(NSAnyEventMask, NSMake<NSDate>(until).get(), NSDefaultRunLoopMode, true);
        if (event)
            NSApp->sendEvent(event);
    }
}

// Dispatches every event the X server has sent this process so far: a round trip to the server
// first (the events it sent before its answer have then come in), then the toolkit's and the
// application's queues until both are empty (or, with something that keeps queueing work, the
// seconds passed).
inline void PumpPending(double seconds = 5)
{
    using TDisplay = void* (*)();
    using TSync = void (*)(void*);
    using TIteration = int (*)(void*, int);
    // The toolkit is the display backend's, loaded with the display's connection.
    void* toolkit = dlopen("libgtk-4.so.1", RTLD_NOW | RTLD_NOLOAD);
    auto display = toolkit ? reinterpret_cast<TDisplay>(dlsym(toolkit, "gdk_display_get_default")) : nullptr;
    auto sync = toolkit ? reinterpret_cast<TSync>(dlsym(toolkit, "gdk_display_sync")) : nullptr;
    auto iteration = toolkit ? reinterpret_cast<TIteration>(dlsym(toolkit, "g_main_context_iteration")) : nullptr;
    if (toolkit)
        dlclose(toolkit);  // the loader keeps it
    // A test that drives another program's windows has no display of its own: nothing to take.
    if (!display || !sync || !iteration || !display())
        return;
    sync(display());
    const NSTimeInterval until = Now() + seconds;
    for (bool busy = true; busy && Now() < until;) {
        busy = false;
        while (iteration(nullptr, 0) && Now() < until)
            busy = true;
        NSAutoreleasePool pool;
        NSRef<NSEvent> event = NSApp->nextEventMatchingMask(NSAnyEventMask, NSMake<NSDate>(Now()).get(), NSDefaultRunLoopMode, true);
        if (event) {
            NSApp->sendEvent(event);
            busy = true;
        }
    }
}

// Pumps until the condition holds or the seconds pass; answers the condition.
inline bool PumpUntil(const std::function<bool()>& done, double seconds = 5)
{
    const NSTimeInterval until = Now() + seconds;
    while (!done() && Now() < until)
        Pump(0.02);
    return done();
}

// Starts a program with an argument vector (never through a shell), with variables added to or
// (value null) removed from the environment, its output to the file when one is given.
inline pid_t Start(const std::vector<std::string>& arguments,
                   const std::vector<std::pair<std::string, const char*>>& variables = {},
                   const std::string& outputFile = "")
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        bool replaced = false;
        for (const auto& [name, value] : variables)
            replaced = replaced || text.rfind(name + "=", 0) == 0;
        if (!replaced)
            environment.push_back(text);
    }
    for (const auto& [name, value] : variables)
        if (value)
            environment.push_back(name + "=" + value);
    std::vector<char*> argv, envp;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!outputFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// Waits for the program while the main loop keeps running (the display answers the X server
// meanwhile); answers its exit status, or -1.
inline int Finish(pid_t pid, double seconds = 20)
{
    const NSTimeInterval until = Now() + seconds;
    int status = 0;
    while (Now() < until) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        Pump(0.01);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// Runs xdotool with the arguments while the loop runs; then takes the events its input made (the
// server has handled its requests once it has ended).
inline void Xdotool(std::initializer_list<std::string> arguments)
{
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), arguments);
    const pid_t pid = Start(argv);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(Finish(pid), 0);
    PumpPending();
}

// How many windows of this process the X server shows now: mapped and viewable, named as this
// process's (a pop-up menu or list is one); the loop runs meanwhile. (xdotool joins its tests with
// "or" unless told --all: without it every window of the server would be counted, a window
// manager's frames too.)
inline size_t ShownWindowCount()
{
    const std::string listed = ::testing::TempDir() + "shown-windows-" + std::to_string(getpid()) + ".txt";
    const pid_t pid =
        Start({"xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(getpid()), "--name", ".*"}, {}, listed);
    if (pid <= 0)
        return 0;
    Finish(pid);  // 1 when there is none
    std::ifstream in(listed);
    size_t count = 0;
    for (std::string line; std::getline(in, line);)
        count += line.empty() ? 0 : 1;
    return count;
}

// A picture's pixels as 0xAARRGGBB rows from the top.
struct Picture {
    size_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(size_t x, size_t y) const { return pixels[y * width + x]; }
};

// The brightness of a 0xAARRGGBB pixel, 0 (black) to 255 (white).
inline int Luminance(uint32_t pixel)
{
    return static_cast<int>((((pixel >> 16) & 0xFF) * 299 + ((pixel >> 8) & 0xFF) * 587 + (pixel & 0xFF) * 114) / 1000);
}

inline Picture FromContext(CGContextRef port)
{
    Picture picture;
    picture.width = CGBitmapContextGetWidth(port);
    picture.height = CGBitmapContextGetHeight(port);
    const auto* bytes = static_cast<const unsigned char*>(CGBitmapContextGetData(port));
    const size_t stride = CGBitmapContextGetBytesPerRow(port);
    for (size_t y = 0; y < picture.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(bytes + y * stride);
        picture.pixels.insert(picture.pixels.end(), row, row + picture.width);
    }
    return picture;
}

// A white bitmap context of the size in pixels (the caller releases it).
inline CGContextRef MakeWhiteContext(size_t width, size_t height)
{
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef port = CGBitmapContextCreate(nullptr, width, height, 8, 0, space,
                                              kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    CGColorSpaceRelease(space);
    CGContextSetRGBFillColor(port, 1, 1, 1, 1);
    CGContextFillRect(port, CGRectMake(0, 0, width, height));
    return port;
}

inline Picture FromPNG(const std::string& path)
{
    CGImageRef image = CGImageCreateWithPNGFile(path.c_str());
    if (!image)
        return {};
    const size_t width = CGImageGetWidth(image), height = CGImageGetHeight(image);
    CGContextRef port = MakeWhiteContext(width, height);
    CGContextDrawImage(port, CGRectMake(0, 0, width, height), image);
    CGImageRelease(image);
    Picture picture = FromContext(port);
    CGContextRelease(port);
    return picture;
}

// The whole X screen, captured by ImageMagick's import.
inline Picture CaptureScreen()
{
    const std::string path = ::testing::TempDir() + "display-capture.png";
    const pid_t pid = Start({"import", "-window", "root", path});
    if (pid <= 0 || Finish(pid, 30) != 0)
        return {};
    return FromPNG(path);
}

// Whether the part of the screen at (left, top) shows something drawn: more than one colour (a
// window mapped but not drawn yet shows its background alone).
inline bool Drawn(const Picture& screen, size_t left, size_t top, size_t width, size_t height)
{
    if (screen.pixels.empty() || left + width > screen.width || top + height > screen.height || width == 0 || height == 0)
        return false;
    const uint32_t first = screen.at(left, top);
    for (size_t y = top; y < top + height; ++y)
        for (size_t x = left; x < left + width; ++x)
            if (screen.at(x, y) != first)
                return true;
    return false;
}

// Compares the part of the screen at (left, top) with the picture: answers the largest difference
// of a colour channel, and the share of pixels that differ by more than the tolerance.
struct Difference {
    int largest = 255;
    double share = 1;
};
inline Difference Compare(const Picture& screen, size_t left, size_t top, const Picture& picture, int tolerance)
{
    Difference difference{0, 0};
    if (left + picture.width > screen.width || top + picture.height > screen.height || picture.pixels.empty())
        return Difference{};
    size_t off = 0;
    for (size_t y = 0; y < picture.height; ++y)
        for (size_t x = 0; x < picture.width; ++x) {
            const uint32_t a = screen.at(left + x, top + y), b = picture.at(x, y);
            int worst = 0;
            for (int shift : {0, 8, 16})
                worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
            difference.largest = std::max(difference.largest, worst);
            if (worst > tolerance)
                ++off;
        }
    difference.share = double(off) / double(picture.pixels.size());
    return difference;
}

}  // namespace DisplayTesting
