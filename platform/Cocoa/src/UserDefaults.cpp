// User defaults persisted as an XML property list, and their shared controller.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "Cocoa/NSNumber.h"
#include "Cocoa/NSPropertyList.h"
#include "Cocoa/NSUserDefaults.h"
#include "PObj/Base.h"

NS_IMPLEMENT_CLASS(NSUserDefaults, NSObject)
NS_IMPLEMENT_CLASS(NSUserDefaultsController, NSObject)

namespace {

std::atomic<NSUserDefaultsController*> sharedController{nullptr};

// $XDG_CONFIG_HOME/Pelmark (~/.config/Pelmark), made private to the user when it is made.
std::string DefaultsFolder()
{
    std::string base;
    const char* config = getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') {
        base = config;
    } else {
        const char* home = getenv("HOME");
        base = std::string(home && *home ? home : "/tmp") + "/.config";
    }
    return base + "/Pelmark";
}

void MakePrivateFolder(const std::string& folder)
{
    std::error_code error;
    const std::filesystem::path path(folder);
    std::filesystem::create_directories(path.parent_path(), error);
    if (mkdir(folder.c_str(), 0700) == 0)
        return;
    // An existing folder is left as its owner made it.
}

NSRef<NSNumber> AsNumber(const NSObject* value)
{
    if (const auto* number = dynamic_cast<const NSNumber*>(value))
        return NSRef<NSNumber>::retain(const_cast<NSNumber*>(number));
    if (const auto* text = dynamic_cast<const NSString*>(value)) {
        if (text->isEqualToString(NSStr("YES")))
            return NSNumber::numberWithBool(true);
        if (text->isEqualToString(NSStr("NO")))
            return NSNumber::numberWithBool(false);
        return NSNumber::numberWithDouble(text->doubleValue());
    }
    return nullptr;
}

// The keys of the controller's values: the user defaults, then the initial values.
class DefaultsValuesProxy : public NSObject {
public:
    explicit DefaultsValuesProxy(const NSUserDefaultsController* controller) : controller(controller) {}
    NSRef<NSObject> valueForKey(const NSString* key) const override
    {
        if (NSRef<NSObject> value = controller->defaults()->objectForKey(key))
            return value;
        NSRef<NSDictionary> initial = NSRef<NSDictionary>::retain(controller->initialValues());
        return initial ? NSRef<NSObject>::retain(initial->objectForKey(key)) : nullptr;
    }
    void setValueForKey(NSObject* value, const NSString* key) override
    {
        controller->defaults()->setObject(value, key);
    }

private:
    const NSUserDefaultsController* controller;
};

}  // namespace

// --- NSUserDefaults ------------------------------------------------------------------------------

NSUserDefaults::NSUserDefaults()
    : values(NSMutableDictionary::dictionary()), registered(NSMutableDictionary::dictionary())
{
    load();
}

NSUserDefaults* NSUserDefaults::standardUserDefaults()
{
    static NSUserDefaults* defaults = new NSUserDefaults;  // lives as long as the process
    return defaults;
}

void NSUserDefaults::resetStandardUserDefaults()
{
    NSUserDefaults* defaults = standardUserDefaults();
    std::lock_guard<std::mutex> lock(defaults->mutex);
    defaults->load();
}

void NSUserDefaults::load()
{
    path = NSStr(DefaultsFolder() + "/" COCOA_APP_DOMAIN_PREFIX ".Pelmark.plist");
    registered = NSMutableDictionary::dictionary();
    NSRef<NSDictionary> stored = NSDictionary::dictionaryWithContentsOfFile(path);
    values = stored ? stored->mutableCopy() : NSMutableDictionary::dictionary();
}

bool NSUserDefaults::write() const
{
    const std::string file = path->utf8();
    MakePrivateFolder(std::filesystem::path(file).parent_path().string());
    return NSPropertyListWriteFile(values, path, 0600);
}

NSRef<NSString> NSUserDefaults::persistentPath() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return path;
}

NSRef<NSObject> NSUserDefaults::objectForKey(const NSString* key) const
{
    if (!key)
        return nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    if (NSObject* value = values->objectForKey(key))
        return NSRef<NSObject>::retain(value);
    return NSRef<NSObject>::retain(registered->objectForKey(key));
}

void NSUserDefaults::setObject(NSObject* object, const NSString* key)
{
    if (!key || (object && !NSPropertyListSerialization::propertyListIsValid(object))) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    NSRef<NSObject> hold = NSRef<NSObject>::retain(object);
    willChangeValueForKey(key);
    NSUserDefaultsController::willChangeDefault(key);
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (object)
            values->setObject(object, const_cast<NSString*>(key));
        else
            values->removeObjectForKey(key);
        write();
    }
    NSUserDefaultsController::didChangeDefault(key);
    didChangeValueForKey(key);
}

NSRef<NSString> NSUserDefaults::stringForKey(const NSString* key) const
{
    NSRef<NSObject> value = objectForKey(key);
    if (NSRef<NSString> text = NSDynamicCast<NSString>(value))
        return text;
    if (NSRef<NSNumber> number = NSDynamicCast<NSNumber>(value))
        return number->description();
    return nullptr;
}

NSRef<NSArray> NSUserDefaults::arrayForKey(const NSString* key) const
{
    return NSDynamicCast<NSArray>(objectForKey(key));
}

NSRef<NSDictionary> NSUserDefaults::dictionaryForKey(const NSString* key) const
{
    return NSDynamicCast<NSDictionary>(objectForKey(key));
}

NSInteger NSUserDefaults::integerForKey(const NSString* key) const
{
    NSRef<NSObject> value = objectForKey(key);
    if (NSRef<NSString> text = NSDynamicCast<NSString>(value))
        return text->isEqualToString(NSStr("YES")) ? 1 : text->integerValue();
    NSRef<NSNumber> number = AsNumber(value);
    return number ? number->integerValue() : 0;
}

bool NSUserDefaults::boolForKey(const NSString* key) const
{
    NSRef<NSObject> value = objectForKey(key);
    if (NSRef<NSString> text = NSDynamicCast<NSString>(value))
        return text->boolValue();
    NSRef<NSNumber> number = AsNumber(value);
    return number && number->boolValue();
}

double NSUserDefaults::doubleForKey(const NSString* key) const
{
    NSRef<NSNumber> number = AsNumber(objectForKey(key));
    return number ? number->doubleValue() : 0.0;
}

void NSUserDefaults::setInteger(NSInteger value, const NSString* key)
{
    setObject(NSNumber::numberWithInteger(value), key);
}

void NSUserDefaults::setBool(bool value, const NSString* key)
{
    setObject(NSNumber::numberWithBool(value), key);
}

void NSUserDefaults::setDouble(double value, const NSString* key)
{
    setObject(NSNumber::numberWithDouble(value), key);
}

void NSUserDefaults::registerDefaults(const NSDictionary* defaults)
{
    if (!defaults)
        return;
    std::lock_guard<std::mutex> lock(mutex);
    registered->addEntriesFromDictionary(defaults);
}

NSRef<NSDictionary> NSUserDefaults::dictionaryRepresentation() const
{
    std::lock_guard<std::mutex> lock(mutex);
    NSRef<NSMutableDictionary> all = registered->mutableCopy();
    all->addEntriesFromDictionary(values);
    return all;
}

bool NSUserDefaults::synchronize()
{
    std::lock_guard<std::mutex> lock(mutex);
    return write();
}

NSRef<NSObject> NSUserDefaults::valueForKey(const NSString* key) const
{
    return objectForKey(key);
}

void NSUserDefaults::setValueForKey(NSObject* value, const NSString* key)
{
    setObject(value, key);
}

// --- NSUserDefaultsController --------------------------------------------------------------------

NSUserDefaultsController::NSUserDefaultsController() : valuesProxy(NSMake<DefaultsValuesProxy>(this)) {}

NSUserDefaultsController* NSUserDefaultsController::sharedUserDefaultsController()
{
    static NSUserDefaultsController* controller = [] {
        auto* made = new NSUserDefaultsController;  // lives as long as the process
        sharedController = made;
        return made;
    }();
    return controller;
}

NSDictionary* NSUserDefaultsController::initialValues() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return initial.get();
}

void NSUserDefaultsController::setInitialValues(const NSDictionary* initialValues)
{
    NSRef<NSDictionary> copy = initialValues ? NSDictionary::dictionaryWithDictionary(initialValues) : nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    initial = copy;
}

NSRef<NSObject> NSUserDefaultsController::valueForKey(const NSString* key) const
{
    if (key && key->isEqualToString(NSStr("values")))
        return valuesProxy;
    return NSObject::valueForKey(key);
}

void NSUserDefaultsController::willChangeDefault(const NSString* key)
{
    if (NSUserDefaultsController* controller = sharedController.load())
        controller->willChangeValueForKey(NSStr("values.")->stringByAppendingString(key));
}

void NSUserDefaultsController::didChangeDefault(const NSString* key)
{
    if (NSUserDefaultsController* controller = sharedController.load())
        controller->didChangeValueForKey(NSStr("values.")->stringByAppendingString(key));
}
