// Immutable byte buffers.
#pragma once

#include <string>
#include <vector>

#include "Cocoa/NSObject.h"

class COCOA_API NSData : public NSObject {
    NS_DECLARE_CLASS(NSData)

    NSData() = default;
    explicit NSData(std::vector<uint8_t> bytes) : buffer(std::move(bytes)) {}

    static NSRef<NSData> data() { return NSMake<NSData>(); }
    static NSRef<NSData> dataWithBytes(const void* bytes, NSUInteger length);
    // The bytes of a regular file; null when it cannot be read (missing, a folder, unreadable).
    static NSRef<NSData> dataWithContentsOfFile(const NSString* path);

    const void* bytes() const { return buffer.data(); }
    NSUInteger length() const { return buffer.size(); }
    const std::vector<uint8_t>& byteVector() const { return buffer; }

    // Base64 with the standard alphabet and no line breaks.
    NSRef<NSString> base64EncodedString() const;
    // Null when the text is not Base64 (white space is skipped).
    static NSRef<NSData> dataWithBase64EncodedString(const NSString* text);

    bool isEqualToData(const NSData* other) const { return other && other->buffer == buffer; }
    bool isEqual(const NSObject* other) const override;
    NSUInteger hash() const override { return buffer.size(); }
    NSRef<NSString> description() const override;

private:
    std::vector<uint8_t> buffer;
};
