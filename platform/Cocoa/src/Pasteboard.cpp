// The general pasteboard of the process.
#include "Cocoa/NSPasteboard.h"

NS_IMPLEMENT_CLASS(NSPasteboard, NSObject)

NSString* const NSPasteboardTypeString = NSStr("public.utf8-plain-text").detach();
NSString* const NSPasteboardTypeRTF = NSStr("public.rtf").detach();
NSString* const NSPasteboardTypeTIFF = NSStr("public.tiff").detach();
NSString* const NSPasteboardTypePNG = NSStr("public.png").detach();
NSString* const NSStringPboardType = NSPasteboardTypeString;
NSString* const NSRTFPboardType = NSPasteboardTypeRTF;
NSString* const NSTIFFPboardType = NSPasteboardTypeTIFF;

NSPasteboard::NSPasteboard() : items(NSMutableDictionary::dictionary()) {}

NSPasteboard* NSPasteboard::generalPasteboard()
{
    static NSPasteboard* pasteboard = new NSPasteboard;  // lives as long as the process
    return pasteboard;
}

NSInteger NSPasteboard::clearContents()
{
    std::lock_guard<std::mutex> lock(mutex);
    items->removeAllObjects();
    return ++changes;
}

NSInteger NSPasteboard::changeCount() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return changes;
}

bool NSPasteboard::setString(const NSString* string, const NSString* type)
{
    if (!string || !type)
        return false;
    NSRef<NSString> copy = NSString::stringWithString(string);
    std::lock_guard<std::mutex> lock(mutex);
    items->setObject(copy, const_cast<NSString*>(type));
    return true;
}

bool NSPasteboard::setData(const NSData* data, const NSString* type)
{
    if (!data || !type)
        return false;
    NSRef<NSData> copy = NSMake<NSData>(data->byteVector());
    std::lock_guard<std::mutex> lock(mutex);
    items->setObject(copy, const_cast<NSString*>(type));
    return true;
}

NSRef<NSString> NSPasteboard::stringForType(const NSString* type) const
{
    NSRef<NSObject> value;
    {
        std::lock_guard<std::mutex> lock(mutex);
        value = NSRef<NSObject>::retain(type ? items->objectForKey(type) : nullptr);
    }
    if (auto* data = dynamic_cast<NSData*>(value.get()))
        return NSStr(std::string_view(static_cast<const char*>(data->bytes()), data->length()));
    return NSDynamicCast<NSString>(value);
}

NSRef<NSData> NSPasteboard::dataForType(const NSString* type) const
{
    NSRef<NSObject> value;
    {
        std::lock_guard<std::mutex> lock(mutex);
        value = NSRef<NSObject>::retain(type ? items->objectForKey(type) : nullptr);
    }
    if (auto* string = dynamic_cast<NSString*>(value.get())) {
        const std::string utf8 = string->utf8();
        return NSData::dataWithBytes(utf8.data(), utf8.size());
    }
    return NSDynamicCast<NSData>(value);
}

NSRef<NSArray> NSPasteboard::types() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return items->allKeys();
}
