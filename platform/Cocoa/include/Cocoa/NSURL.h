// File URLs and web addresses.
#pragma once

#include "Cocoa/NSError.h"
#include "Cocoa/NSString.h"

class COCOA_API NSURL : public NSObject {
    NS_DECLARE_CLASS(NSURL)

    NSURL() = default;

    // A file URL of the path; a relative path is taken from the current folder. A path naming an
    // existing folder gets a trailing '/' in the URL, as does a path that ends with one.
    static NSRef<NSURL> fileURLWithPath(const NSString* path);
    static NSRef<NSURL> fileURLWithPath(const NSString* path, bool isDirectory);
    // Parses an absolute URL ("scheme:…"); null for an empty text or characters a URL may not carry
    // (spaces, controls, non-ASCII).
    static NSRef<NSURL> URLWithString(const NSString* text);

    NSString* absoluteString() const { return text.get(); }
    // Lower-case scheme, e.g. "file", "https".
    NSString* scheme() const { return schemeText.get(); }
    // Host of a web address; empty for file URLs.
    NSRef<NSString> host() const;
    // The decoded path, without a trailing '/' (except for the root).
    NSRef<NSString> path() const;
    bool isFileURL() const;
    bool hasDirectoryPath() const;
    NSRef<NSString> lastPathComponent() const;
    NSRef<NSString> pathExtension() const;
    NSRef<NSURL> URLByAppendingPathComponent(const NSString* component) const;
    NSRef<NSURL> URLByDeletingLastPathComponent() const;
    // Whether the file exists; else false and, when asked, an error of NSCocoaErrorDomain
    // (NSFileReadNoSuchFileError) with the path.
    bool checkResourceIsReachableAndReturnError(NSRef<NSError>* error) const;

    bool isEqual(const NSObject* other) const override;
    NSUInteger hash() const override { return text->hash(); }
    NSRef<NSString> description() const override { return NSRef<NSString>::retain(text.get()); }

private:
    static NSRef<NSURL> make(const std::string& absolute);
    NSRef<NSString> text;
    NSRef<NSString> schemeText;
    size_t pathStart = 0;  // in the UTF-8 form of text
    size_t pathEnd = 0;
    std::string utf8;
};
