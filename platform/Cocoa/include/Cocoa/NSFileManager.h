// The file manager: existence and kind of items, their attributes, the free space of a file
// system, directory listings, and creating, copying, moving and removing items. Failures answer
// false or null with an NSError of NSPOSIXErrorDomain (the errno) and NSFilePathErrorKey.
#pragma once

#include "Cocoa/NSArray.h"
#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSError.h"
#include "Cocoa/NSURL.h"

// Attribute keys and values. Made when libCocoa loads.
extern COCOA_API NSString* const NSFileType;
extern COCOA_API NSString* const NSFileTypeDirectory;
extern COCOA_API NSString* const NSFileTypeRegular;
extern COCOA_API NSString* const NSFileTypeSymbolicLink;
extern COCOA_API NSString* const NSFileTypeUnknown;
extern COCOA_API NSString* const NSFileSize;
extern COCOA_API NSString* const NSFilePosixPermissions;
extern COCOA_API NSString* const NSFileSystemSize;
extern COCOA_API NSString* const NSFileSystemFreeSize;
// Keys of directory listings by URL (asked for; the URLs carry their path and name anyway).
extern COCOA_API NSString* const NSURLNameKey;
extern COCOA_API NSString* const NSURLPathKey;

typedef NSUInteger NSDirectoryEnumerationOptions;
enum : NSDirectoryEnumerationOptions {
    NSDirectoryEnumerationSkipsSubdirectoryDescendants = 1,
    NSDirectoryEnumerationSkipsPackageDescendants = 2,
    // Names that begin with ".".
    NSDirectoryEnumerationSkipsHiddenFiles = 4,
};

class COCOA_API NSFileManager : public NSObject {
    NS_DECLARE_CLASS(NSFileManager)

    NSFileManager() = default;
    static NSFileManager* defaultManager();

    // Links are followed, as for any use of the path.
    bool fileExistsAtPath(const NSString* path, bool* isDirectory = nullptr) const;
    // The item itself (a link is a link): NSFileType, NSFileSize, NSFilePosixPermissions.
    NSRef<NSDictionary> attributesOfItemAtPath(const NSString* path, NSRef<NSError>* error) const;
    // NSFileSystemSize and NSFileSystemFreeSize (bytes available to the user) of the path's file system.
    NSRef<NSDictionary> attributesOfFileSystemForPath(const NSString* path, NSRef<NSError>* error) const;
    // The names in the folder, sorted ("." and ".." left out).
    NSRef<NSArray> contentsOfDirectoryAtPath(const NSString* path, NSRef<NSError>* error) const;
    // File URLs of the items in the folder, sorted by name; never descends.
    NSRef<NSArray> contentsOfDirectoryAtURL(const NSURL* url, const NSArray* keys, NSDirectoryEnumerationOptions options,
                                            NSRef<NSError>* error) const;

    bool createDirectoryAtPath(const NSString* path, bool withIntermediateDirectories, NSRef<NSError>* error) const;
    // A folder with everything in it; a link itself, never what it points to.
    bool removeItemAtPath(const NSString* path, NSRef<NSError>* error) const;
    // Fails when the destination exists.
    bool copyItemAtPath(const NSString* source, const NSString* destination, NSRef<NSError>* error) const;
    bool moveItemAtPath(const NSString* source, const NSString* destination, NSRef<NSError>* error) const;
};
