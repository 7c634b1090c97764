// Cocoa exceptions: thrown by value, caught as `const NSException&`.
#pragma once

#include <exception>
#include <string>

#include "Cocoa/NSString.h"

// Carries a name and a reason as a C++ exception, so handlers for std::exception catch it too and
// read its text through what().
extern COCOA_API NSString* const NSInvalidArgumentException;
extern COCOA_API NSString* const NSInternalInconsistencyException;
extern COCOA_API NSString* const NSUndefinedKeyException;

class COCOA_API NSException : public std::exception {
public:
    NSException(const NSString* name, const NSString* reason);

    [[noreturn]] static void raise(const NSString* name, const NSString* reason);
    // Throws a copy with the static type NSException, so anything a subclass adds is lost.
    [[noreturn]] void raise() const { throw *this; }

    NSString* name() const { return exceptionName.get(); }
    NSString* reason() const { return exceptionReason.get(); }
    // The reason, as Cocoa describes an exception.
    NSRef<NSString> description() const;
    // The pointer is into this object's own string and dies with it.
    const char* what() const noexcept override { return text.c_str(); }

private:
    NSRef<NSString> exceptionName;
    NSRef<NSString> exceptionReason;
    std::string text;
};
