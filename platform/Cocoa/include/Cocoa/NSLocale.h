// The user's languages, read from the environment as the C library reads them.
#pragma once

#include "Cocoa/NSArray.h"
#include "Cocoa/NSString.h"

class COCOA_API NSLocale : public NSObject {
    NS_DECLARE_CLASS(NSLocale)

    NSLocale() = default;

    // The user's languages, most preferred first, as lower-case tags with '-' ("de-de", "en"): the
    // entries of LANGUAGE (separated by ':'), then the locale of messages (LC_ALL, else LC_MESSAGES,
    // else LANG) without its code set and modifier. "C" and "POSIX" name no language; a tag comes
    // once. Empty when nothing names a language.
    static NSRef<NSArray> preferredLanguages();
};
