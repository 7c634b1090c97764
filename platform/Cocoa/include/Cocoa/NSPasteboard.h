// The general pasteboard: one per process, holding one item whose representations are keyed by type.
// Strings and data convert into each other as UTF-8.
#pragma once

#include <mutex>

#include "Cocoa/NSArray.h"
#include "Cocoa/NSData.h"
#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSString.h"

extern COCOA_API NSString* const NSPasteboardTypeString;
extern COCOA_API NSString* const NSPasteboardTypeRTF;
extern COCOA_API NSString* const NSPasteboardTypeTIFF;
extern COCOA_API NSString* const NSPasteboardTypePNG;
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
    // The types held, in the order they were first set.
    NSRef<NSArray> types() const;

private:
    mutable std::mutex mutex;
    NSRef<NSMutableDictionary> items;
    NSInteger changes = 0;
};
