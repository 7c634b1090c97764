// Helpers shared by the kit's tests.
#pragma once

#include "Cocoa/NSRunLoop.h"

// A timer that also fires inside modal runs.
inline NSRef<NSTimer> InModalRuns(NSRef<NSTimer> t)
{
    NSRunLoop::mainRunLoop()->addTimer(t, NSRunLoopCommonModes);
    return t;
}
