// The general pasteboard of the process.
#include "Cocoa/NSPasteboard.h"

#include "Cocoa/NSDisplay.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSURL.h"

NS_IMPLEMENT_CLASS(NSPasteboard, NSObject)

NSString* const NSPasteboardTypeString = NSStr("public.utf8-plain-text").detach();
NSString* const NSPasteboardTypeRTF = NSStr("public.rtf").detach();
NSString* const NSPasteboardTypeTIFF = NSStr("public.tiff").detach();
NSString* const NSPasteboardTypePNG = NSStr("public.png").detach();
NSString* const NSPasteboardTypeFileURL = NSStr("public.file-url").detach();
NSString* const NSFilenamesPboardType = NSStr("NSFilenamesPboardType").detach();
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
    NSInteger count;
    {
        std::lock_guard<std::mutex> lock(mutex);
        items->removeAllObjects();
        count = ++changes;
    }
    offerToDisplay();
    return count;
}

void NSPasteboard::offerToDisplay() const
{
    NSDisplayBackend* display = NSCurrentDisplay();
    if (!display || this != generalPasteboard() || !NSRunLoop::isMainThread())
        return;
    NSDisplayBackend::PasteboardItems offered;
    {
        std::lock_guard<std::mutex> lock(mutex);
        NSRef<NSArray> held = items->allKeys();
        for (NSUInteger i = 0; i < held->count(); ++i) {
            auto* type = dynamic_cast<NSString*>(held->objectAtIndex(i));
            NSObject* value = type ? items->objectForKey(type) : nullptr;
            if (auto* data = dynamic_cast<NSData*>(value))
                offered.emplace_back(type->utf8(), data->byteVector());
            else if (auto* string = dynamic_cast<NSString*>(value)) {
                const std::string utf8 = string->utf8();
                offered.emplace_back(type->utf8(), std::vector<uint8_t>(utf8.begin(), utf8.end()));
            }
        }
    }
    display->pasteboardWritten(offered);
}

void NSPasteboard::readDisplay() const
{
    NSDisplayBackend* display = NSCurrentDisplay();
    if (!display || this != generalPasteboard() || !NSRunLoop::isMainThread())
        return;
    NSDisplayBackend::PasteboardItems read;
    if (!display->pasteboardRead(&read))
        return;
    std::lock_guard<std::mutex> lock(mutex);
    items->removeAllObjects();
    for (const auto& [type, bytes] : read)
        items->setObject(NSMake<NSData>(bytes), NSStr(type));
    ++changes;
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
    {
        std::lock_guard<std::mutex> lock(mutex);
        items->setObject(copy, const_cast<NSString*>(type));
    }
    offerToDisplay();
    return true;
}

bool NSPasteboard::setData(const NSData* data, const NSString* type)
{
    if (!data || !type)
        return false;
    NSRef<NSData> copy = NSMake<NSData>(data->byteVector());
    {
        std::lock_guard<std::mutex> lock(mutex);
        items->setObject(copy, const_cast<NSString*>(type));
    }
    offerToDisplay();
    return true;
}

NSRef<NSString> NSPasteboard::stringForType(const NSString* type) const
{
    readDisplay();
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
    readDisplay();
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
    readDisplay();
    std::lock_guard<std::mutex> lock(mutex);
    return items->allKeys();
}

bool NSPasteboard::writeObjects(const NSArray* objects)
{
    NSRef<NSMutableArray> paths = NSMutableArray::array();
    NSRef<NSString> first;
    for (NSUInteger i = 0; objects && i < objects->count(); ++i) {
        auto* url = dynamic_cast<NSURL*>(objects->objectAtIndex(i));
        if (!url || !url->isFileURL())
            continue;
        if (!first)
            first = NSString::stringWithString(url->absoluteString());
        paths->addObject(url->path());
    }
    if (!first)
        return false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        items->setObject(first, NSPasteboardTypeFileURL);
        items->setObject(paths, NSFilenamesPboardType);
    }
    offerToDisplay();
    return true;
}

NSRef<NSObject> NSPasteboard::propertyListForType(const NSString* type) const
{
    std::lock_guard<std::mutex> lock(mutex);
    NSObject* value = type ? items->objectForKey(type) : nullptr;
    return NSRef<NSObject>::retain(dynamic_cast<NSArray*>(value) || dynamic_cast<NSDictionary*>(value) ? value : nullptr);
}

NSRef<NSArray> NSPasteboard::readObjectsForClasses(std::initializer_list<const NSClass*> classes) const
{
    for (const NSClass* cls : classes) {
        if (cls == NSURL::staticClass()) {
            auto paths = NSDynamicCast<NSArray>(propertyListForType(NSFilenamesPboardType));
            if (!paths || paths->count() == 0)
                continue;
            NSRef<NSMutableArray> urls = NSMutableArray::array();
            for (NSUInteger i = 0; i < paths->count(); ++i)
                if (auto* path = dynamic_cast<NSString*>(paths->objectAtIndex(i)))
                    urls->addObject(NSURL::fileURLWithPath(path));
            return urls;
        }
        if (cls == NSString::staticClass())
            if (NSRef<NSString> text = stringForType(NSPasteboardTypeString))
                return NSArray::arrayWithObjects({text.get()});
    }
    return nullptr;
}
