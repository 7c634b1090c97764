// Exceptions and byte buffers.
#include "Cocoa/NSData.h"
#include "Cocoa/NSException.h"

// Throws exceptions that carry a name, a reason and a joined text, and turns byte buffers into
// Base64 or hexadecimal text and back. The encoder and decoder must agree on one table of 64
// characters: the encoder indexes it, while the decoder works out the same positions by character
// range. Undecodable text yields null instead of an exception, so callers test the result.
NS_IMPLEMENT_CLASS(NSData, NSObject)

NSString* const NSInvalidArgumentException = NSStr("NSInvalidArgumentException").detach();
NSString* const NSInternalInconsistencyException = NSStr("NSInternalInconsistencyException").detach();
// The string differs from the constant's name, so code that compares names as text has to use the
// string.
NSString* const NSUndefinedKeyException = NSStr("NSUnknownKeyException").detach();

// --- NSException ---------------------------------------------------------------------------------

NSException::NSException(const NSString* name, const NSString* reason)
    : exceptionName(NSRef<NSString>::retain(const_cast<NSString*>(name))),
      exceptionReason(NSRef<NSString>::retain(const_cast<NSString*>(reason)))
{
    // Either part may be null and then counts as empty, but the separator stays: a null name with
    // reason "x" gives ": x".
    text = (name ? name->utf8() : std::string()) + ": " + (reason ? reason->utf8() : std::string());
}

void NSException::raise(const NSString* name, const NSString* reason)
{
    // Thrown by value, so handlers catch an NSException object, not a pointer.
    throw NSException(name, reason);
}

NSRef<NSString> NSException::description() const
{
    return exceptionReason ? exceptionReason : NSStr("");
}

// --- NSData --------------------------------------------------------------------------------------

namespace {
const char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char16_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}
}  // namespace

NSRef<NSData> NSData::dataWithBytes(const void* bytes, NSUInteger length)
{
    const auto* start = static_cast<const uint8_t*>(bytes);
    // A null pointer gives an empty buffer whatever the length says.
    return NSMake<NSData>(start ? std::vector<uint8_t>(start, start + length) : std::vector<uint8_t>());
}

NSRef<NSString> NSData::base64EncodedString() const
{
    std::string out;
    // Four characters for every started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((buffer.size() + 2) / 3 * 4);
    for (size_t i = 0; i < buffer.size(); i += 3) {
        const size_t n = std::min<size_t>(3, buffer.size() - i);
        // Bytes fill a 24-bit group from the top, so a short group has zero bits below. The single
        // byte 77 gives the indexes 19 and 16, then two pads: "TQ==".
        uint32_t v = buffer[i] << 16;
        if (n > 1)
            v |= buffer[i + 1] << 8;
        if (n > 2)
            v |= buffer[i + 2];
        out += base64Alphabet[(v >> 18) & 63];
        out += base64Alphabet[(v >> 12) & 63];
        out += n > 1 ? base64Alphabet[(v >> 6) & 63] : '=';
        out += n > 2 ? base64Alphabet[v & 63] : '=';
    }
    return NSStr(out);
}

NSRef<NSData> NSData::dataWithBase64EncodedString(const NSString* text)
{
    if (!text)
        return nullptr;
    std::vector<uint8_t> bytes;
    uint32_t bits = 0;
    int count = 0;
    int padding = 0;
    for (char16_t c : text->characters()) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
            continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        const int v = Base64Value(c);
        // Once a pad has been seen only blanks and more pads may follow.
        if (v < 0 || padding)
            return nullptr;
        bits = bits << 6 | static_cast<uint32_t>(v);
        if (++count == 4) {
            bytes.push_back(static_cast<uint8_t>(bits >> 16));
            bytes.push_back(static_cast<uint8_t>(bits >> 8));
            bytes.push_back(static_cast<uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    // One leftover character holds six bits, too few for a byte. Missing padding is accepted.
    if (count == 1 || padding > 2)
        return nullptr;
    // Two characters hold 12 bits, of which the low four are filler: "TQ" gives 19 * 64 + 16 =
    // 1232, and 1232 >> 4 is 77. Three hold 18 bits with two of filler.
    if (count == 2) {
        bytes.push_back(static_cast<uint8_t>(bits >> 4));
    } else if (count == 3) {
        bytes.push_back(static_cast<uint8_t>(bits >> 10));
        bytes.push_back(static_cast<uint8_t>(bits >> 2));
    }
    return NSMake<NSData>(std::move(bytes));
}

bool NSData::isEqual(const NSObject* other) const
{
    return isEqualToData(dynamic_cast<const NSData*>(other));
}

NSRef<NSString> NSData::description() const
{
    static const char hex[] = "0123456789abcdef";
    std::string text = "<";
    for (size_t i = 0; i < buffer.size(); ++i) {
        // Groups of four bytes, with no blank at the start: five bytes read like <01020304 05>.
        if (i && i % 4 == 0)
            text += ' ';
        text += hex[buffer[i] >> 4];
        text += hex[buffer[i] & 15];
    }
    return NSStr(text + ">");
}
