// A registry from protocol names to the names of the classes that implement them, so that shared
// code can create the platform's implementation of a protocol. Main thread only.
#pragma once

#include "Cocoa/NSObject.h"
#include "Cocoa/Protocol.h"

// Registers the class for the protocol while it lives (normally a static object of the registering
// module). A protocol registered twice is an internal error.
class CRegisterClassForProtocol {
public:
    CRegisterClassForProtocol(const char* className, const char* protocolName);
    ~CRegisterClassForProtocol();
    CRegisterClassForProtocol(const CRegisterClassForProtocol&) = delete;
    CRegisterClassForProtocol& operator=(const CRegisterClassForProtocol&) = delete;

private:
    NSRef<NSString> protocol;
    bool registered = false;
};

// A new, uninitialised instance (owned by the caller) of the class registered for the protocol; the
// caller initialises it. No registered class, or no class of that name, is an internal error (null).
NSObject* CreateObjCClassForProtocol(const Protocol* protocol);
