// Waiting in tests for what the device thread delivers through the main run loop.
#pragma once

#include <chrono>
#include <functional>

#include "Cocoa/NSDate.h"
#include "Cocoa/NSRunLoop.h"

namespace SaneTesting {

// Runs the main loop until the condition holds or the seconds of real time pass; answers whether it held.
inline bool RunLoopUntil(const std::function<bool()>& done, double seconds = 20)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        NSRunLoop::mainRunLoop()->runMode(NSDefaultRunLoopMode, NSDate::dateWithTimeIntervalSinceNow(0.02));
    }
    return true;
}

}  // namespace SaneTesting
