// A connection to the test's X server held while a test runs the programs it starts. Xvfb starts
// over when its last client leaves and refuses connections for that moment, so a program started
// just after the test's own short-lived clients (xdotool, import) had left could find no display.
// The hold waits until the server takes connections again, and keeps one open until it goes.
// Xlib is loaded at run time: its header's names would clash with the layer's.
#pragma once

#include <chrono>
#include <dlfcn.h>
#include <thread>

class CDisplayHold {
public:
    explicit CDisplayHold(double seconds = 120)
    {
        library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;
        auto open = reinterpret_cast<void* (*)(const char*)>(dlsym(library, "XOpenDisplay"));
        close = reinterpret_cast<int (*)(void*)>(dlsym(library, "XCloseDisplay"));
        if (open == nullptr || close == nullptr)
            return;
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while ((display = open(nullptr)) == nullptr && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ~CDisplayHold()
    {
        if (display != nullptr)
            close(display);
        // The library stays loaded: Xlib does not expect to be unloaded.
    }
    CDisplayHold(const CDisplayHold&) = delete;
    CDisplayHold& operator=(const CDisplayHold&) = delete;
    // Whether the server took the connection.
    bool Held() const { return display != nullptr; }

private:
    void* library = nullptr;
    void* display = nullptr;
    int (*close)(void*) = nullptr;
};
