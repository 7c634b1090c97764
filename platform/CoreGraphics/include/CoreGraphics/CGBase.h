// Scalar types, the export macro and reference counting of Core Graphics objects (libCoreGraphics).
#pragma once

#include <cstddef>
#include <cstdint>

#define CG_API __attribute__((visibility("default")))

typedef double CGFloat;
typedef const void* CFTypeRef;

// Every object of this layer (colour, colour space, context) is counted: made with one reference,
// released by its Release function or CFRelease. Null is accepted and ignored.
CG_API CFTypeRef CFRetain(CFTypeRef object);
CG_API void CFRelease(CFTypeRef object);
