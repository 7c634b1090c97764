// Per-device settings in the user defaults.
#include "PelmCapture/DeviceOptions.h"

#include "Cocoa/NSException.h"
#include "Cocoa/NSKitSupport.h"
#include "Cocoa/NSLog.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSUserDefaults.h"

NSString* const DeviceOptionsKey = NSStr("DeviceOptions").detach();
NSString* const IsDefaultKey = NSStr("isDefault").detach();
NSString* const ImportViewZoomKey = NSStr("ImportViewZoom").detach();
NSString* const ImportViewModeKey = NSStr("ImportViewMode").detach();

NS_IMPLEMENT_CLASS(CDeviceOptions, NSObject)

namespace {

NSRef<NSDictionary> storedDevices()
{
    return NSUserDefaults::standardUserDefaults()->dictionaryForKey(DeviceOptionsKey);
}

struct CPreferencesLoader {
    CPreferencesLoader() { CPreferences::registerDefaultValues(); }
} preferencesLoader;

}  // namespace

CDeviceOptions::~CDeviceOptions()
{
    if (identifier)
        saveToDefaults();
}

NSRef<NSArray> CDeviceOptions::allDevices()
{
    NSRef<NSDictionary> devices = storedDevices();
    return devices ? devices->allKeys() : nullptr;
}

void CDeviceOptions::removeAllDevices()
{
    NSUserDefaults::standardUserDefaults()->removeObjectForKey(DeviceOptionsKey);
}

NSRef<NSDictionary> CDeviceOptions::defaultOptions() const
{
    return NSDictionary::dictionary();
}

void CDeviceOptions::initWithDeviceID(const NSString* deviceID)
{
    NSParameterAssertText(deviceID != nullptr, "deviceIDString");
    identifier = NSString::stringWithString(deviceID);
    NSRef<NSDictionary> devices = storedDevices();
    NSObject* stored = devices ? devices->objectForKey(identifier) : nullptr;
    const NSDictionary* entry = dynamic_cast<const NSDictionary*>(stored);
    if (stored && !entry)
        NSLog("Damaged options of device ID = %s: the defaults are taken", identifier->UTF8String());
    entries = entry ? entry->mutableCopy() : NSMutableDictionary::dictionary();
    if (entries->count() == 0)
        resetToDefaults();
}

void CDeviceOptions::resetToDefaults()
{
    NSRef<NSDictionary> defaults = defaultOptions();
    entries = defaults ? defaults->mutableCopy() : NSMutableDictionary::dictionary();
    setBool(true, IsDefaultKey);
}

void CDeviceOptions::saveToDefaults()
{
    if (!identifier || !entries)
        return;
    NSRef<NSDictionary> devices = storedDevices();
    NSRef<NSMutableDictionary> all = devices ? devices->mutableCopy() : NSMutableDictionary::dictionary();
    all->setObject(NSDictionary::dictionaryWithDictionary(entries), identifier);
    try {
        NSUserDefaults::standardUserDefaults()->setObject(all, DeviceOptionsKey);
    } catch (const NSException& e) {
        NSLog("Error saving options for device ID = %s: %s", identifier->UTF8String(),
              e.reason() ? e.reason()->UTF8String() : "");
    }
}

NSObject* CDeviceOptions::objectForKey(const NSString* key) const
{
    return entries && key ? entries->objectForKey(key) : nullptr;
}

int CDeviceOptions::integerForKey(const NSString* key) const
{
    const NSNumber* number = dynamic_cast<const NSNumber*>(objectForKey(key));
    return number ? number->intValue() : 0;
}

float CDeviceOptions::floatForKey(const NSString* key) const
{
    const NSNumber* number = dynamic_cast<const NSNumber*>(objectForKey(key));
    return number ? number->floatValue() : 0.0f;
}

bool CDeviceOptions::boolForKey(const NSString* key) const
{
    const NSNumber* number = dynamic_cast<const NSNumber*>(objectForKey(key));
    return number ? number->boolValue() : false;
}

bool CDeviceOptions::keepsDefaultMark(const NSString* key) const
{
    return key->isEqualToString(IsDefaultKey);
}

void CDeviceOptions::setObject(NSObject* value, const NSString* key)
{
    if (!key || !entries)
        return;
    NSObject* current = entries->objectForKey(key);
    if (value && current && value->isEqual(current))
        return;
    willChangeValueForKey(key);
    if (value)
        entries->setObject(value, NSString::stringWithString(key));
    else
        entries->removeObjectForKey(key);
    didChangeValueForKey(key);
    if (!keepsDefaultMark(key) && isDefault())
        setBool(false, IsDefaultKey);
}

void CDeviceOptions::setInteger(NSInteger value, const NSString* key)
{
    setObject(NSNumber::numberWithInteger(value), key);
}

void CDeviceOptions::setFloat(float value, const NSString* key)
{
    setObject(NSNumber::numberWithFloat(value), key);
}

void CDeviceOptions::setBool(bool value, const NSString* key)
{
    setObject(NSNumber::numberWithBool(value), key);
}

NSRef<NSString> CDeviceOptions::description() const
{
    return entries ? entries->description() : NSStr("(null)");
}

NSRef<NSObject> CDeviceOptions::valueForKey(const NSString* key) const
{
    return NSRef<NSObject>::retain(objectForKey(key));
}

NSDictionary* CPreferences::defaultValues()
{
    static NSDictionary* const values = [] {
        NSRef<NSMutableDictionary> made = NSMutableDictionary::dictionary();
        made->setObject(NSNumber::numberWithFloat(0.5f), ImportViewZoomKey);
        made->setObject(NSNumber::numberWithInteger(1), ImportViewModeKey);
        return static_cast<NSDictionary*>(made.detach());
    }();
    return values;
}

void CPreferences::registerDefaultValues()
{
    NSUserDefaults::standardUserDefaults()->registerDefaults(defaultValues());
    NSUserDefaultsController::sharedUserDefaultsController()->setInitialValues(defaultValues());
}
