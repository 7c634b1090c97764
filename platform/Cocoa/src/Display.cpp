// The display seam: the connected display, and the loader of the GTK backend.
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "Cocoa/NSDisplay.h"

NSDisplayBackend::~NSDisplayBackend() = default;

// The folder the Cocoa layer lies in, with the modules and programs it loads or starts.
std::string CocoaModuleFolder();
std::string CocoaModuleFolder()
{
    Dl_info info;
    std::string folder = ".";
    if (::dladdr(reinterpret_cast<void*>(&NSConnectDisplay), &info) && info.dli_fname) {
        folder = info.dli_fname;
        const size_t slash = folder.rfind('/');
        folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
    }
    return folder;
}

namespace {

std::atomic<NSDisplayBackend*> currentDisplay{nullptr};

// The backend's entry: makes the display, or answers null with the reason in the buffer.
using TConnect = NSDisplayBackend* (*)(char* reason, size_t size);
constexpr const char* BackendModuleName = "libCocoaGtk.so";
constexpr const char* BackendEntryName = "PelmCocoaGtkConnect";
constexpr const char* HeadlessByChoice = "PELM_DISPLAY=headless";

// Loads the backend and connects it; answers the reason when it cannot.
std::string Connect()
{
    const char* forced = std::getenv("PELM_DISPLAY");
    if (forced && std::strcmp(forced, "headless") == 0)
        return HeadlessByChoice;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland))
        return "neither DISPLAY nor WAYLAND_DISPLAY is set";
    const std::string path = CocoaModuleFolder() + "/" + BackendModuleName;
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* text = ::dlerror();
        return std::string("cannot load the display backend: ") + (text ? text : path.c_str());
    }
    auto connect = reinterpret_cast<TConnect>(::dlsym(module, BackendEntryName));
    if (!connect)
        return std::string("the display backend has no entry ") + BackendEntryName;
    char reason[512] = {};
    NSDisplayBackend* display = connect(reason, sizeof reason);
    if (!display)
        return reason[0] ? std::string(reason) : std::string("the display cannot be opened");
    NSSetCurrentDisplay(display);  // lives as long as the process
    return {};
}

}  // namespace

NSDisplayBackend* NSCurrentDisplay()
{
    return currentDisplay.load(std::memory_order_acquire);
}

void NSSetCurrentDisplay(NSDisplayBackend* display)
{
    currentDisplay.store(display, std::memory_order_release);
}

bool NSConnectDisplay(std::string* reason)
{
    static std::once_flag once;
    static std::string* failure = new std::string;
    std::call_once(once, [] {
        *failure = Connect();
        // Headless by the user's choice is no failure worth a line.
        if (!failure->empty() && *failure != HeadlessByChoice)
            std::fprintf(stderr, "no display: %s\n", failure->c_str());
    });
    if (reason)
        *reason = *failure;
    return failure->empty() && NSCurrentDisplay();
}
