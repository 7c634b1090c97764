// Scalar types and the export macro of the Foundation layer (libCocoa).
#pragma once

#include <cstddef>
#include <cstdint>

#define COCOA_API __attribute__((visibility("default")))

typedef long NSInteger;
typedef unsigned long NSUInteger;
typedef double NSTimeInterval;
typedef uint16_t unichar;

constexpr NSInteger NSIntegerMax = INT64_MAX;
constexpr NSUInteger NSNotFound = static_cast<NSUInteger>(NSIntegerMax);

struct NSRange {
    NSUInteger location;
    NSUInteger length;
};
inline NSRange NSMakeRange(NSUInteger location, NSUInteger length)
{
    return NSRange{location, length};
}

// The reverse-DNS prefix of the maker, used for notification names, the error domain, user-defaults
// keys and the bundle identifier.
#define COCOA_APP_DOMAIN_PREFIX "com.zarvo"
