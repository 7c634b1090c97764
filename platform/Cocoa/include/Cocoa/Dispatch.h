// The main queue: blocks that run on the main thread's loop.
#pragma once

#include <functional>

#include "Cocoa/CocoaBase.h"

typedef struct CocoaDispatchQueue* dispatch_queue_t;
typedef std::function<void()> dispatch_block_t;

COCOA_API dispatch_queue_t dispatch_get_main_queue();
// Queues the block; it runs when the main loop next runs, in any mode. Only the main queue is
// provided: another queue is an internal error.
COCOA_API void dispatch_async(dispatch_queue_t queue, dispatch_block_t block);
