/*
 * Answers the options of a scripted command by key from three layers: values written by the
 * program, then the script's own arguments, then the document's settings. valueForKey takes the
 * first layer that has a value and turns enumeration codes from the script into internal values.
 * allOptions sends the settings' keys through that same lookup, so its result already holds the
 * overrides. initWithScriptArgument has to run before anything is written, since it creates the
 * dictionary for written values.
 */
#include "VQAppCore/ScriptCommandArguments.h"

#include "Cocoa/NSArray.h"
#include "Cocoa/NSNumber.h"
#include "Scripting/NSAppleEventDescriptor.h"
#include "VQAppCore/DocumentSettings.h"
#include "VQSharedLib/SdefXml.h"

NS_IMPLEMENT_CLASS(VQScriptCommandArgumentController, NSObject)

void VQScriptCommandArgumentController::initWithScriptArgument(NSDictionary* scriptArguments, VQDocumentSettings* documentSettings)
{
    arguments = NSRef<NSDictionary>::retain(scriptArguments);
    settings = documentSettings;
    written = NSMutableDictionary::dictionary();
    takeAsReceived = false;
}

NSRef<NSObject> VQScriptCommandArgumentController::valueForKey(const NSString* key) const
{
    if (NSObject* value = written ? written->objectForKey(key) : nullptr)
        return NSRef<NSObject>::retain(value);
    if (NSObject* value = arguments ? arguments->objectForKey(key) : nullptr) {
        // A key without an enumerator table, or a controller set to take values as received,
        // passes the script's value on unconverted.
        auto* table = !takeAsReceived && tables ? dynamic_cast<NSDictionary*>(tables->objectForKey(key)) : nullptr;
        if (!table)
            return NSRef<NSObject>::retain(value);
        // The scripting layer hands enumerated values over as their descriptors.
        if (auto* descriptor = dynamic_cast<NSAppleEventDescriptor*>(value))
            return NSRef<NSObject>::retain(
                CVQScriptEnumeration::GetInternalValueForCode(NSNumber::numberWithLongLong(descriptor->enumCodeValue()).get(), table));
        return NSRef<NSObject>::retain(CVQScriptEnumeration::GetInternalValueForCode(value, table));
    }
    if (settings) {
        if (NSRef<NSObject> value = settings->valueForKey(key->unicodeString()))
            return value;
        // A setting without a value (the recognition languages before any were chosen) is no
        // unknown key.
        if (settings->allKeys()->containsObject(key))
            return {};
    }
    return NSObject::valueForKey(key);
}

// Null takes back an earlier written value. It does not hide the key: the next lookup falls
// through to the script's argument and then to the setting.
void VQScriptCommandArgumentController::setValueForKey(NSObject* value, const NSString* key)
{
    if (value)
        written->setObject(value, const_cast<NSString*>(key));
    else
        written->removeObjectForKey(key);
}

bool VQScriptCommandArgumentController::hasValueForKey(const NSString* key) const
{
    if (written && written->objectForKey(key))
        return true;
    if (arguments && arguments->objectForKey(key))
        return true;
    // A setting that is known but has no value counts as absent here, whereas valueForKey accepts
    // its key and returns null.
    return settings && settings->valueForKey(key->unicodeString());
}

NSRef<NSDictionary> VQScriptCommandArgumentController::allOptions() const
{
    auto options = NSMutableDictionary::dictionary();
    if (!settings)
        return options;
    NSRef<NSArray> keys = settings->allKeys();
    for (NSUInteger i = 0; i < keys->count(); ++i) {
        auto* key = dynamic_cast<NSString*>(keys->objectAtIndex(i));
        // Passwords are kept out of the collected options. Script arguments whose keys are not
        // among the settings are left out as well, since only the settings' keys are walked.
        if (!key || VQDocumentSettings::isPasswordKey(key->unicodeString()))
            continue;
        if (NSRef<NSObject> value = valueForKey(key))
            options->setObject(value.get(), key);
    }
    return options;
}
