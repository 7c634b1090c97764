// Errors with a domain, a code and a dictionary of details.
#pragma once

#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSString.h"

// Keys and domains. They are made when libCocoa loads; do not read them from another module's
// static initialisers.
extern COCOA_API NSString* const NSLocalizedDescriptionKey;
extern COCOA_API NSString* const NSFilePathErrorKey;
extern COCOA_API NSString* const NSUnderlyingErrorKey;
extern COCOA_API NSString* const NSCocoaErrorDomain;
extern COCOA_API NSString* const NSPOSIXErrorDomain;

// Codes of NSCocoaErrorDomain.
enum : NSInteger {
    NSFileNoSuchFileError = 4,
    NSFileReadNoSuchFileError = 260,
    NSFileReadUnknownError = 256,
};

class COCOA_API NSError : public NSObject {
    NS_DECLARE_CLASS(NSError)

    NSError() = default;
    NSError(const NSString* domain, NSInteger code, const NSDictionary* userInfo);

    static NSRef<NSError> errorWithDomain(const NSString* domain, NSInteger code, const NSDictionary* userInfo);

    NSString* domain() const { return errorDomain.get(); }
    NSInteger code() const { return errorCode; }
    // Never null: an empty dictionary when the error was made without one.
    NSDictionary* userInfo() const { return info.get(); }
    // NSLocalizedDescriptionKey of the user info, else a sentence naming the domain and the code.
    NSRef<NSString> localizedDescription() const;
    NSRef<NSString> description() const override;

private:
    NSRef<NSString> errorDomain;
    NSInteger errorCode = 0;
    NSRef<NSDictionary> info;
};
