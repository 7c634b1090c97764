// XML property lists of the plist types: NSString, NSNumber (a bool as <true/>/<false/>), NSData,
// NSArray and NSDictionary with string keys.
//
// Reading never loads an external DTD or entity; a <date> is read as its text.
#pragma once

#include "Cocoa/NSData.h"
#include "Cocoa/NSError.h"

class COCOA_API NSPropertyListSerialization {
public:
    // The object tree of an XML property list, or null (with a Cocoa error) when the data is not one.
    static NSRef<NSObject> propertyListWithData(const NSData* data, NSRef<NSError>* error = nullptr);
    // The XML form (UTF-8), or null when the tree holds anything but the plist types.
    static NSRef<NSData> dataWithPropertyList(const NSObject* plist);
    static bool propertyListIsValid(const NSObject* plist);
};

// Reads the property list of a file; null when the file cannot be read or is not one.
COCOA_API NSRef<NSObject> NSPropertyListReadFile(const NSString* path);
// Writes the property list to the file through a temporary file in the same folder and a rename, so
// that readers see the old or the new file whole; the file gets the permission bits given.
COCOA_API bool NSPropertyListWriteFile(const NSObject* plist, const NSString* path, unsigned mode);
