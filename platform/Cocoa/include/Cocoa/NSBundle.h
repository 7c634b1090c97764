// Bundles: so far the main bundle and the languages it is shown in.
#pragma once

#include "Cocoa/NSArray.h"
#include "Cocoa/NSString.h"

class COCOA_API NSBundle : public NSObject {
    NS_DECLARE_CLASS(NSBundle)

    NSBundle() = default;

    // The bundle of the program.
    static NSBundle* mainBundle();

    // The languages to show the program in, most preferred first: the user's preferred languages
    // (NSLocale), or "en" alone when the user names none.
    NSRef<NSArray> preferredLocalizations() const;
};
