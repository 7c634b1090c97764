// Protocol name -> class name registry.
#include "Toolset/Cocoa/ClassRegistration.h"

#include "Cocoa/NSDictionary.h"
#include "PObj/Base.h"

namespace {
// Made by the first registration, released when the last entry goes.
NSMutableDictionary* registeredObjCClasses = nullptr;
}  // namespace

CRegisterClassForProtocol::CRegisterClassForProtocol(const char* className, const char* protocolName)
{
    if (!registeredObjCClasses)
        registeredObjCClasses = NSMake<NSMutableDictionary>().detach();
    protocol = NSStr(protocolName ? protocolName : "");
    if (registeredObjCClasses->objectForKey(protocol)) {
        POBJ_INTERNAL_ERROR();  // the protocol is registered already
        return;
    }
    registeredObjCClasses->setObject(NSStr(className ? className : ""), protocol);
    registered = true;
}

CRegisterClassForProtocol::~CRegisterClassForProtocol()
{
    if (!registered || !registeredObjCClasses)
        return;
    registeredObjCClasses->removeObjectForKey(protocol);
    if (registeredObjCClasses->count() == 0) {
        registeredObjCClasses->release();
        registeredObjCClasses = nullptr;
    }
}

NSObject* CreateObjCClassForProtocol(const Protocol* protocol)
{
    NSRef<NSString> name = NSStringFromProtocol(protocol);
    NSObject* className = registeredObjCClasses && name ? registeredObjCClasses->objectForKey(name) : nullptr;
    if (!className) {
        POBJ_INTERNAL_ERROR();  // no class registered for the protocol
        return nullptr;
    }
    const NSClass* cls = NSClassFromString(static_cast<NSString*>(className));
    if (!cls) {
        POBJ_INTERNAL_ERROR();  // the registered class does not exist
        return nullptr;
    }
    return class_createInstance(cls);
}
