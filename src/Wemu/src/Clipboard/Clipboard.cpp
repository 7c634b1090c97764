// The clipboard calls over the general pasteboard.
#include "Wemu/Clipboard.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Cocoa/NSData.h"
#include "Cocoa/NSImage.h"
#include "Cocoa/NSPasteboard.h"
#include "../Common/CastObjCType.h"
#include "PObj/PortGdi.h"

namespace {

// The picture of TIFF bytes as PNG bytes; null when the TIFF holds no picture this layer reads.
NSRef<NSData> PNGOfTIFF(const NSData* tiff)
{
    NSBitmapPixels pixels;
    if (!NSReadTIFFPixels(tiff->bytes(), tiff->length(), pixels))
        return nullptr;
    CGImageRef image = NSCreateCGImageWithPixels(pixels);
    if (!image)
        return nullptr;
    std::vector<unsigned char> bytes;
    const bool made = CGImageCopyPNGData(image, bytes);
    CGImageRelease(image);
    return made ? NSData::dataWithBytes(bytes.data(), bytes.size()) : nullptr;
}

// Whether the clipboard is open; nothing but the open and close calls look at it.
std::atomic<bool> clipboardOpen{false};

// The data of the text and RTF formats: the bytes of a memory block, bounded by its size, or the
// bytes behind a plain pointer, bounded by their terminator alone.
class CClipboardBytes {
public:
    explicit CClipboardBytes(HANDLE data) : handle(data)
    {
        if (!data)
            return;
        const DWORD lastError = GetLastError();
        if (void* locked = GlobalLock(data)) {
            bytes = locked;
            limit = GlobalSize(data);
            isBlock = true;
        } else {
            bytes = data;
            SetLastError(lastError);
        }
    }
    ~CClipboardBytes()
    {
        if (isBlock)
            GlobalUnlock(handle);
    }
    CClipboardBytes(const CClipboardBytes&) = delete;
    CClipboardBytes& operator=(const CClipboardBytes&) = delete;

    // The 8-bit text before the first zero byte.
    std::string Narrow() const
    {
        const char* text = static_cast<const char*>(bytes);
        if (!text)
            return std::string();
        size_t n = 0;
        while ((!isBlock || n < limit) && text[n] != 0)
            n++;
        return std::string(text, n);
    }
    // The UTF-16 units before the first zero unit.
    std::u16string Utf16() const
    {
        const auto* units = static_cast<const char16_t*>(bytes);
        if (!units)
            return std::u16string();
        size_t n = 0;
        while ((!isBlock || n < limit / 2) && units[n] != 0)
            n++;
        return std::u16string(units, n);
    }

private:
    HANDLE handle;
    const void* bytes = nullptr;
    size_t limit = 0;
    bool isBlock = false;
};

NSRef<NSString> StringFromUtf16(const std::u16string& units)
{
    // The units go over as they are, so that a character outside the basic plane keeps its
    // surrogate pair together as one character.
    return units.empty() ? NSString::string() : NSMake<NSString>(units);
}

// Registered formats: ids from 0xC000 in the order of registration; names compare without case.
std::mutex registeredLock;
std::vector<PObj::CUnicodeString>& RegisteredNames()
{
    static std::vector<PObj::CUnicodeString>* names = new std::vector<PObj::CUnicodeString>;
    return *names;
}
const UINT firstRegisteredFormat = 0xC000;

PObj::CUnicodeString RegisteredName(UINT format)
{
    std::lock_guard<std::mutex> guard(registeredLock);
    if (format < firstRegisteredFormat || format - firstRegisteredFormat >= RegisteredNames().size())
        return PObj::CUnicodeString();
    return RegisteredNames()[format - firstRegisteredFormat];
}

}  // namespace

BOOL OpenClipboard(HWND)
{
    if (clipboardOpen.exchange(true))
        POBJ_INTERNAL_ERROR();
    return TRUE;
}

BOOL EmptyClipboard()
{
    NSPasteboard::generalPasteboard()->clearContents();
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data)
{
    NSAutoreleasePool pool;
    NSPasteboard* pasteboard = NSPasteboard::generalPasteboard();
    switch (format) {
    case CF_TEXT: {
        const std::string bytes = CClipboardBytes(data).Narrow();
        const PObj::CUnicodeString text(bytes.data(), static_cast<int>(bytes.size()), 1251);
        pasteboard->setString(NSString::stringWithUnicodeString(text), NSStringPboardType);
        break;
    }
    case CF_UNICODETEXT:
        pasteboard->setString(StringFromUtf16(CClipboardBytes(data).Utf16()), NSStringPboardType);
        break;
    case CF_RTF_BYTES: {
        const std::string bytes = CClipboardBytes(data).Narrow();
        pasteboard->setData(NSData::dataWithBytes(bytes.data(), bytes.size()), NSRTFPboardType);
        break;
    }
    case CF_TIFF_DATA:
        if (NSData* tiff = WemuInternal::CastObjCType<NSData>(static_cast<NSObject*>(data))) {
            pasteboard->setData(tiff, NSTIFFPboardType);
            // Most programs of this desktop paste pictures as PNG: the same picture goes along in
            // that type.
            if (NSRef<NSData> png = PNGOfTIFF(tiff))
                pasteboard->setData(png.get(), NSPasteboardTypePNG);
        }
        break;
    default: {
        // A registered format takes the whole memory block under its name as pasteboard type.
        const PObj::CUnicodeString name = RegisteredName(format);
        if (name.IsEmpty() || !data)
            break;
        const void* bytes = GlobalLock(data);
        if (!bytes)
            break;
        pasteboard->setData(NSData::dataWithBytes(bytes, GlobalSize(data)), NSString::stringWithUnicodeString(name));
        GlobalUnlock(data);
        break;
    }
    }
    return nullptr;
}

BOOL CloseClipboard()
{
    if (!clipboardOpen.exchange(false))
        POBJ_INTERNAL_ERROR();
    return TRUE;
}

UINT RegisterClipboardFormatW(const wchar_t* name)
{
    if (!name || !*name)
        return 0;
    std::lock_guard<std::mutex> guard(registeredLock);
    std::vector<PObj::CUnicodeString>& names = RegisteredNames();
    for (size_t i = 0; i < names.size(); i++) {
        if (names[i].CompareNoCase(name) == 0)
            return firstRegisteredFormat + static_cast<UINT>(i);
    }
    names.push_back(PObj::CUnicodeString(name));
    return firstRegisteredFormat + static_cast<UINT>(names.size() - 1);
}

DWORD GetQueueStatus(UINT)
{
    return 0;
}

BOOL PostMessageW(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}
