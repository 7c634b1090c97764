// Dispatch timer sources, served by the main run loop (there is no libdispatch here), and the
// dispatch clock.
#pragma once

#include "Cocoa/Dispatch.h"

typedef uint64_t dispatch_time_t;
constexpr dispatch_time_t DISPATCH_TIME_NOW = 0;
constexpr dispatch_time_t DISPATCH_TIME_FOREVER = ~0ull;
constexpr uint64_t NSEC_PER_SEC = 1000000000ull;
constexpr uint64_t NSEC_PER_MSEC = 1000000ull;

typedef struct CocoaDispatchSource* dispatch_source_t;
typedef const struct CocoaDispatchSourceType* dispatch_source_type_t;

// The only source type provided.
extern COCOA_API const dispatch_source_type_t DISPATCH_SOURCE_TYPE_TIMER;

// The queue the caller runs on: the main queue on the main thread; null on other threads, whose
// queues are not provided.
COCOA_API dispatch_queue_t dispatch_get_current_queue();

// A time in nanoseconds on the process clock (NSCurrentClock, so a virtual clock in tests):
// DISPATCH_TIME_NOW plus delta is now plus delta.
COCOA_API dispatch_time_t dispatch_time(dispatch_time_t when, int64_t deltaNanoseconds);

// A new, suspended timer source whose handler runs on the queue's loop in every run-loop mode; owned
// by the caller (dispatch_release). Null, with the last error ERROR_INVALID_PARAMETER, for another
// source type or a queue other than the main queue.
COCOA_API dispatch_source_t dispatch_source_create(dispatch_source_type_t type, uintptr_t handle,
                                                   unsigned long mask, dispatch_queue_t queue);
COCOA_API void dispatch_source_set_event_handler(dispatch_source_t source, dispatch_block_t handler);
// First fires at 'start', then every 'interval' nanoseconds (DISPATCH_TIME_FOREVER: once). The
// leeway is ignored: timers fire on time.
COCOA_API void dispatch_source_set_timer(dispatch_source_t source, dispatch_time_t start, uint64_t interval,
                                         uint64_t leeway);
// A source fires only once resumed as often as it was suspended (it starts suspended once).
COCOA_API void dispatch_resume(dispatch_source_t source);
COCOA_API void dispatch_suspend(dispatch_source_t source);
// The handler never runs again.
COCOA_API void dispatch_source_cancel(dispatch_source_t source);
COCOA_API long dispatch_source_testcancel(dispatch_source_t source);
COCOA_API void dispatch_retain(dispatch_source_t source);
// Releasing the last reference cancels the source.
COCOA_API void dispatch_release(dispatch_source_t source);

// Number of live timer sources of the process (for tests).
COCOA_API int dispatch_source_count();
