// Universally unique identifiers (random, version 4) over libuuid.
#pragma once

#include <array>
#include <cstdint>

#include "Cocoa/NSString.h"

class COCOA_API NSUUID : public NSObject {
    NS_DECLARE_CLASS(NSUUID)

    // A new random identifier.
    NSUUID();
    static NSRef<NSUUID> UUID() { return NSMake<NSUUID>(); }
    // The identifier of the text ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), or null when it is none.
    static NSRef<NSUUID> UUIDWithString(const NSString* text);

    // Upper-case hexadecimal in the 8-4-4-4-12 form.
    NSRef<NSString> UUIDString() const;
    bool isEqual(const NSObject* other) const override;
    NSUInteger hash() const override;

private:
    std::array<uint8_t, 16> bytes{};
};
