// Colours, the running application and protocol objects.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "Cocoa/NSColor.h"
#include "Cocoa/NSRunningApplication.h"
#include "Cocoa/Protocol.h"

// Provides colour values, the object that describes the running process, and the table of protocol
// objects. Colours are clamped when made and then compared by component. The process object and
// the protocol table are created on first use and kept until exit, so pointers to them can be held
// freely.
NS_IMPLEMENT_CLASS(NSColor, NSObject)
NS_IMPLEMENT_CLASS(NSRunningApplication, NSObject)

// --- NSColor -------------------------------------------------------------------------------------

NSRef<NSColor> NSColor::colorWithSRGBRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
{
    auto clamp = [](CGFloat v) { return std::clamp(v, 0.0, 1.0); };
    return NSMake<NSColor>(clamp(red), clamp(green), clamp(blue), clamp(alpha));
}

bool NSColor::isEqual(const NSObject* other) const
{
    const auto* color = dynamic_cast<const NSColor*>(other);
    return color && color->r == r && color->g == g && color->b == b && color->a == a;
}

NSUInteger NSColor::hash() const
{
    // Rounds each component to 0..255 and packs them as red, green, blue, alpha: (1, 0.5, 0, 1)
    // gives 0xFF8000FF. Colours closer than one step may share a hash and still be unequal.
    auto byte = [](CGFloat v) { return static_cast<NSUInteger>(v * 255.0 + 0.5); };
    return byte(r) << 24 | byte(g) << 16 | byte(b) << 8 | byte(a);
}

// --- NSRunningApplication ------------------------------------------------------------------------

NSRunningApplication* NSRunningApplication::currentApplication()
{
    static NSRunningApplication* application = [] {
        auto* app = new NSRunningApplication;  // lives as long as the process
        app->pid = static_cast<int>(getpid());
        char path[4096];
        // readlink() adds no terminating zero, so one byte is held back for it. If the call fails,
        // the name is left unset.
        const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
        if (n > 0) {
            path[n] = 0;
            const char* slash = strrchr(path, '/');
            app->name = NSStr(slash ? slash + 1 : path);
        }
        return app;
    }();
    return application;
}

// --- protocols -----------------------------------------------------------------------------------

const Protocol* NSProtocolFromName(const char* name)
{
    if (!name || !*name)
        return nullptr;
    static std::mutex mutex;
    // Never freed, and entries are never removed, so a returned pointer outlives the lock. Equal
    // names give the same pointer, which lets protocols be compared by address. std::less<> allows
    // the lookup by string_view without building a std::string.
    static auto* protocols = new std::map<std::string, std::unique_ptr<Protocol>, std::less<>>;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = protocols->find(std::string_view(name));
    if (it == protocols->end())
        it = protocols->emplace(name, std::make_unique<Protocol>(name)).first;
    return it->second.get();
}

const Protocol* NSProtocolFromString(const NSString* name)
{
    return name ? NSProtocolFromName(name->UTF8String()) : nullptr;
}

NSRef<NSString> NSStringFromProtocol(const Protocol* protocol)
{
    return protocol ? NSStr(protocol->name()) : nullptr;
}
