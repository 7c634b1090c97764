// The general pasteboard: one per process, holding one item whose representations are keyed by type.
// Strings and data convert into each other as UTF-8.
#pragma once

#include <initializer_list>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Cocoa/NSArray.h"
#include "Cocoa/NSData.h"
#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSString.h"

extern COCOA_API NSString* const NSPasteboardTypeString;
extern COCOA_API NSString* const NSPasteboardTypeRTF;
extern COCOA_API NSString* const NSPasteboardTypeTIFF;
extern COCOA_API NSString* const NSPasteboardTypePNG;
// A file URL (its text); NSFilenamesPboardType holds the paths of all files as an array of strings.
extern COCOA_API NSString* const NSPasteboardTypeFileURL;
extern COCOA_API NSString* const NSFilenamesPboardType;
// The older names of the same types.
extern COCOA_API NSString* const NSStringPboardType;
extern COCOA_API NSString* const NSRTFPboardType;
extern COCOA_API NSString* const NSTIFFPboardType;

class COCOA_API NSPasteboard : public NSObject {
    NS_DECLARE_CLASS(NSPasteboard)

    NSPasteboard();
    static NSPasteboard* generalPasteboard();

    // Empties the pasteboard; answers the new change count.
    NSInteger clearContents();
    NSInteger changeCount() const;
    // Adds or replaces the representation of the type; false for null arguments.
    bool setString(const NSString* string, const NSString* type);
    bool setData(const NSData* data, const NSString* type);
    NSRef<NSString> stringForType(const NSString* type) const;
    NSRef<NSData> dataForType(const NSString* type) const;
    // Writes file URLs (NSURL objects; others are skipped): NSPasteboardTypeFileURL holds the first
    // one's text, NSFilenamesPboardType the paths of all; false when none is a file URL.
    bool writeObjects(const NSArray* objects);
    // The objects of the first class the pasteboard can give: NSURL (the file URLs written), NSString
    // (the text); null when none.
    NSRef<NSArray> readObjectsForClasses(std::initializer_list<const NSClass*> classes) const;
    // The property list of the type (the array of NSFilenamesPboardType), or null.
    NSRef<NSObject> propertyListForType(const NSString* type) const;
    // The types held, in the order they were first set.
    NSRef<NSArray> types() const;
    // Keeps the items on the desktop's clipboard after the process has ended, for a process without a
    // display connection: a small keeper process of its own serves them on the X display of DISPLAY
    // until another program takes the clipboard. With a display connection the items are offered
    // already. False with the reason when the clipboard could not be taken.
    bool keepOnDesktop(std::string* failure) const;

private:
    // On a display: the clipboard of another program replaces the items, and the items written are
    // offered to the desktop.
    void readDisplay() const;
    void offerToDisplay() const;
    // What is held: each type with its bytes (a string's as UTF-8).
    std::vector<std::pair<std::string, std::vector<uint8_t>>> heldItems() const;
    mutable std::mutex mutex;
    NSRef<NSMutableDictionary> items;
    mutable NSInteger changes = 0;
};
