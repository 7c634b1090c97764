// Messages sent later: after a delay from a one-shot timer of the current thread's loop (default
// mode only, on the process clock), or as an item of the main queue. The target and the argument
// are retained until the message is sent or cancelled.
#pragma once

#include "Cocoa/NSObject.h"
#include "Cocoa/NSRunLoop.h"

// performSelector:withObject:afterDelay:
COCOA_API void NSPerformSelectorAfterDelay(NSObject* target, SEL selector, NSObject* argument, NSTimeInterval delay);
// cancelPreviousPerformRequestsWithTarget:selector:object: — the delayed messages of the target
// with that selector and an equal argument (both null counts as equal).
COCOA_API void NSCancelPreviousPerformRequests(NSObject* target, SEL selector, NSObject* argument);
// cancelPreviousPerformRequestsWithTarget: — every delayed message of the target.
COCOA_API void NSCancelPreviousPerformRequests(NSObject* target);
// performSelectorOnMainThread:withObject:waitUntilDone:NO
COCOA_API void NSPerformSelectorOnMainThread(NSObject* target, SEL selector, NSObject* argument);
