// Immutable texts of UTF-16 code units.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "Cocoa/NSObject.h"
#include "PObj/Strings.h"

typedef NSUInteger NSStringEncoding;
enum : NSStringEncoding {
    NSASCIIStringEncoding = 1,
    NSUTF8StringEncoding = 4,
    NSISOLatin1StringEncoding = 5,
    NSWindowsCP1251StringEncoding = 11,
};

class COCOA_API NSString : public NSObject {
    NS_DECLARE_CLASS(NSString)

    NSString() = default;
    explicit NSString(std::u16string units) : units(std::move(units)) {}

    static NSRef<NSString> string() { return NSMake<NSString>(); }
    static NSRef<NSString> stringWithString(const NSString* other);
    // Malformed UTF-8 gives U+FFFD; null gives null.
    static NSRef<NSString> stringWithUTF8String(const char* utf8);
    static NSRef<NSString> stringWithCharacters(const unichar* characters, NSUInteger length);
    // Bytes in an encoding; null when the bytes are not valid in it.
    static NSRef<NSString> stringWithCString(const char* bytes, NSStringEncoding encoding);
    static NSRef<NSString> stringWithUnicodeString(const PObj::CUnicodeString& text);

    NSUInteger length() const { return units.size(); }
    unichar characterAtIndex(NSUInteger index) const;
    const std::u16string& characters() const { return units; }
    // The UTF-8 form, kept by the string for as long as it lives.
    const char* UTF8String() const;
    std::string utf8() const;
    PObj::CUnicodeString unicodeString() const;

    bool isEqualToString(const NSString* other) const { return other && other->units == units; }
    bool hasPrefix(const NSString* prefix) const;
    bool hasSuffix(const NSString* suffix) const;
    NSRef<NSString> stringByAppendingString(const NSString* other) const;
    NSRef<NSString> substringFromIndex(NSUInteger from) const;
    NSRef<NSString> substringToIndex(NSUInteger to) const;
    NSRef<NSString> substringWithRange(NSRange range) const;
    // Location of the first occurrence, or {NSNotFound, 0}.
    NSRange rangeOfString(const NSString* other) const;

    // Leading number; 0 when there is none.
    int intValue() const;
    NSInteger integerValue() const;
    double doubleValue() const;
    float floatValue() const { return static_cast<float>(doubleValue()); }
    // True for text starting with Y, y, T, t or a non-zero digit, after spaces and zeros.
    bool boolValue() const;

    // Path helpers on '/'-separated paths.
    NSRef<NSString> lastPathComponent() const;
    NSRef<NSString> pathExtension() const;
    NSRef<NSString> stringByDeletingLastPathComponent() const;
    NSRef<NSString> stringByDeletingPathExtension() const;
    NSRef<NSString> stringByAppendingPathComponent(const NSString* component) const;

    bool isEqual(const NSObject* other) const override;
    NSUInteger hash() const override;
    NSRef<NSString> description() const override;

private:
    std::u16string units;
    mutable std::once_flag utf8Once;
    mutable std::string utf8Cache;
};

// A string from UTF-8 text, the C++ form of a string literal.
COCOA_API NSRef<NSString> NSStr(std::string_view utf8);
COCOA_API NSRef<NSString> NSStr(std::u16string_view units);

COCOA_API NSRef<NSString> NSStringFromClass(const NSClass* cls);
