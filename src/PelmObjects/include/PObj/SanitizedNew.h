// Whether a sanitizer serves the global allocation operators.
#pragma once

// 1 where a sanitizer's runtime (AddressSanitizer, ThreadSanitizer) serves the global operator new
// and delete in place of the core's: the core's memory managers then see only what doAlloc serves.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define POBJ_SANITIZER_SERVES_NEW 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define POBJ_SANITIZER_SERVES_NEW 1
#endif
#endif
#ifndef POBJ_SANITIZER_SERVES_NEW
#define POBJ_SANITIZER_SERVES_NEW 0
#endif
