// Bundles: a folder with its resources in "Resources/", localised resources and string tables in
// "Resources/<language>.lproj/", and an optional "Info.plist" naming its identifier.
//
// The main bundle is the folder of the program (tests point it elsewhere with setMainBundlePath);
// its identifier is "com.zarvo.Pelmark" unless its Info.plist names another.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "Cocoa/NSArray.h"
#include "Cocoa/NSString.h"
#include "Cocoa/NSURL.h"

class COCOA_API NSBundle : public NSObject {
    NS_DECLARE_CLASS(NSBundle)

    NSBundle() = default;

    // The bundle of the program.
    static NSBundle* mainBundle();
    // The bundle of a folder (the same object for the same folder), or null when there is none.
    static NSBundle* bundleWithPath(const NSString* path);
    // A bundle made before, by its identifier; null when none has it.
    static NSBundle* bundleWithIdentifier(const NSString* identifier);
    // For tests: moves the main bundle to another folder and forgets what it read.
    static void setMainBundlePath(const NSString* path);

    NSRef<NSString> bundlePath() const;
    NSRef<NSString> resourcePath() const;
    NSRef<NSURL> resourceURL() const;
    NSRef<NSString> bundleIdentifier() const;

    // The languages to show the program in, most preferred first: the user's preferred languages
    // (NSLocale), or "en" alone when the user names none.
    NSRef<NSArray> preferredLocalizations() const;

    // The path of an existing resource "name.ext" (ext may be null or empty, or be part of the
    // name) in the subdirectory of the resources: first in the localisation of the preferred
    // languages, then unlocalised. Null when there is none. Names leading out of the resources
    // ("..", absolute paths) find nothing.
    NSRef<NSString> pathForResource(const NSString* name, const NSString* ext) const;
    NSRef<NSString> pathForResource(const NSString* name, const NSString* ext, const NSString* subpath) const;
    NSRef<NSURL> URLForResource(const NSString* name, const NSString* ext) const;
    NSRef<NSURL> URLForResource(const NSString* name, const NSString* ext, const NSString* subpath) const;

    // The text of the key in the string table ("<table>.strings"; "Localizable" for a null or empty
    // table) of the preferred localisation, else of "en", else of the unlocalised resources. A key
    // without text answers the value, or the key when the value is null or empty.
    NSRef<NSString> localizedStringForKey(const NSString* key, const NSString* value, const NSString* table) const;

    explicit NSBundle(std::string path);

private:
    NSRef<NSString> findResource(const std::string& file, const std::string& subpath) const;
    const std::map<std::u16string, std::u16string>& table(const std::string& name) const;
    void reset(std::string path);

    mutable std::mutex mutex;
    std::string folder;
    std::string identifier;
    mutable std::map<std::string, std::map<std::u16string, std::u16string>> tables;
};

// Reads a strings file ("key" = "text"; pairs with C escapes and comments, UTF-8 or UTF-16 with a
// byte-order mark; a lone "key"; maps the key to itself). An unreadable file gives an empty table.
COCOA_API std::map<std::u16string, std::u16string> NSReadStringsFile(const std::string& path);
