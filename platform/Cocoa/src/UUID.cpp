/*
 * Wraps the sixteen bytes of a UUID: random when made plainly, taken from text when it parses, and
 * compared and hashed by those bytes.
 */
#include "Cocoa/NSUUID.h"

#include <cstring>
#include <uuid/uuid.h>

NS_IMPLEMENT_CLASS(NSUUID, NSObject)

NSUUID::NSUUID()
{
    uuid_generate_random(bytes.data());
}

NSRef<NSUUID> NSUUID::UUIDWithString(const NSString* text)
{
    if (!text)
        return nullptr;
    uuid_t parsed;
    if (uuid_parse(text->UTF8String(), parsed) != 0)
        return nullptr;
    auto identifier = NSMake<NSUUID>();
    std::memcpy(identifier->bytes.data(), parsed, sizeof parsed);
    return identifier;
}

NSRef<NSString> NSUUID::UUIDString() const
{
    // 36 characters and the terminating null.
    char text[37];
    uuid_unparse_upper(bytes.data(), text);
    return NSStr(text);
}

bool NSUUID::isEqual(const NSObject* other) const
{
    const auto* identifier = dynamic_cast<const NSUUID*>(other);
    return identifier && identifier->bytes == bytes;
}

NSUInteger NSUUID::hash() const
{
    NSUInteger value = 0;
    // The first bytes serve as the hash, so equal UUIDs hash alike.
    std::memcpy(&value, bytes.data(), sizeof value);
    return value;
}
