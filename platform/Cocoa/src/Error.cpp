// NSError and the keys and domains of errors.
#include <cstdio>

#include "Cocoa/NSError.h"

// Holds a domain, a code and an optional dictionary, and builds the readable texts from them on
// request.
NS_IMPLEMENT_CLASS(NSError, NSObject)

// Made once and never released.
NSString* const NSLocalizedDescriptionKey = NSStr("NSLocalizedDescription").detach();
NSString* const NSFilePathErrorKey = NSStr("NSFilePath").detach();
NSString* const NSUnderlyingErrorKey = NSStr("NSUnderlyingError").detach();
NSString* const NSCocoaErrorDomain = NSStr("NSCocoaErrorDomain").detach();
NSString* const NSPOSIXErrorDomain = NSStr("NSPOSIXErrorDomain").detach();

NSError::NSError(const NSString* domain, NSInteger code, const NSDictionary* userInfo)
    : errorDomain(NSString::stringWithString(domain)),
      errorCode(code),
      info(NSDictionary::dictionaryWithDictionary(userInfo))
{
    // A null domain becomes an empty string, whatever the initializer above made of it.
    if (!domain)
        errorDomain = NSString::string();
}

NSRef<NSError> NSError::errorWithDomain(const NSString* domain, NSInteger code, const NSDictionary* userInfo)
{
    return NSMake<NSError>(domain, code, userInfo);
}

NSRef<NSString> NSError::localizedDescription() const
{
    // A text given by the maker of the error wins over the built one; a value that is no string is
    // passed over.
    if (info) {
        if (auto* text = dynamic_cast<NSString*>(info->objectForKey(NSLocalizedDescriptionKey)))
            return NSRef<NSString>::retain(text);
    }
    char tail[64];
    // For the domain NSPOSIXErrorDomain and code 2 the text ends in "(NSPOSIXErrorDomain error
    // 2.)".
    snprintf(tail, sizeof tail, " error %ld.)", static_cast<long>(errorCode));
    std::string text = "The operation couldn\u2019t be completed. (";
    text += errorDomain ? errorDomain->utf8() : std::string();
    text += tail;
    return NSStr(text);
}

NSRef<NSString> NSError::description() const
{
    char head[64];
    // The same error gives Error Domain=NSPOSIXErrorDomain Code=2 followed by
    // localizedDescription() in quotes.
    snprintf(head, sizeof head, " Code=%ld \"", static_cast<long>(errorCode));
    std::string text = "Error Domain=" + (errorDomain ? errorDomain->utf8() : std::string()) + head +
                       localizedDescription()->utf8() + "\"";
    return NSStr(text);
}
