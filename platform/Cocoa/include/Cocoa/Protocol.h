// Protocols by name: protocols are abstract classes; their runtime objects only carry the name, so
// that code can map a protocol to the class that implements it.
#pragma once

#include "Cocoa/NSString.h"

class COCOA_API Protocol {
public:
    explicit Protocol(const char* name) : protocolName(name) {}
    Protocol(const Protocol&) = delete;
    Protocol& operator=(const Protocol&) = delete;
    const char* name() const { return protocolName.c_str(); }

private:
    std::string protocolName;
};

// The one protocol object of the name (made on first use); null for a null or empty name.
COCOA_API const Protocol* NSProtocolFromString(const NSString* name);
COCOA_API const Protocol* NSProtocolFromName(const char* name);
COCOA_API NSRef<NSString> NSStringFromProtocol(const Protocol* protocol);

// @protocol(P)
#define NS_PROTOCOL(P) (::NSProtocolFromName(#P))
