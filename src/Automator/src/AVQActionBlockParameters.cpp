/*
 * Gives an export action's settings by key, layered over the mutable dictionary that dictionary()
 * answers. A read takes the stored entry first, then the built-in defaults, then the
 * AVQAeteResourceController, and last the separately held recognition languages. What a fallback
 * finds is written back, so reading a setting can change the dictionary and notify observers.
 * Writes pass through setValueForKey, which wraps each change in will/didChange calls, while the
 * removeValueWith... methods change the dictionary silently. Without a dictionary, reads still
 * answer from the fallbacks, but nothing is kept.
 */
#include "ActionKit/AVQActionBlockParameters.h"

#include <mutex>

#include "ActionKit/AVQAeteResourceController.h"
#include "Cocoa/NSLog.h"
#include "Cocoa/NSNumber.h"
#include "VQSharedLib/SharedNames.h"

const char* const AVQKeyViewMode = "AVQKeyViewMode";
const char* const AVQKeySavePath = "AVQKeySavePath";
const char* const AVQKeySaveFileName = "AVQKeySaveFileName";
const char* const AVQReplaceExistingFile = "AVQReplaceExistingFile";
const char* const AVQMergeFiles = "AVQMergeFiles";
const char* const AVQBlockIsCreated = "AVQBlockIsCreated";

NS_IMPLEMENT_CLASS(AVQActionBlockParameters, NSObject)

namespace {

// The value kinds the framework's own keys hold; a stored value of another kind reads as absent.
bool HasExpectedKind(const NSString* key, const NSObject* value)
{
    static const char* const numberKeys[] = {AVQKeyViewMode, AVQReplaceExistingFile, AVQMergeFiles, AVQBlockIsCreated};
    static const char* const textKeys[] = {AVQKeySavePath, AVQKeySaveFileName};
    const std::string name = key->utf8();
    for (const char* numberKey : numberKeys)
        if (name == numberKey)
            return dynamic_cast<const NSNumber*>(value) != nullptr;
    for (const char* textKey : textKeys)
        if (name == textKey)
            return dynamic_cast<const NSString*>(value) != nullptr;
    // ExportSaveOption is a wide constant and needs AVQString before comparing, so it stands
    // outside the two tables.
    if (key->isEqualToString(AVQString(ExportSaveOption).get()))
        return dynamic_cast<const NSNumber*>(value) != nullptr;
    // Keys not named here, such as those answered by the resource controller, pass with a value of
    // whatever kind.
    return true;
}

}  // namespace

NSRef<AVQActionBlockParameters> AVQActionBlockParameters::initWithParametersDelegate(AVQActionBlockParametersDelegate* delegate)
{
    return NSMake<AVQActionBlockParameters>(delegate);
}

const NSDictionary* AVQActionBlockParameters::defaults()
{
    // Built once, under call_once, and shared by all stores. AVQBlockIsCreated has no entry, so a
    // fresh block does not find it here.
    static NSRef<NSDictionary> shared;
    static std::once_flag once;
    std::call_once(once, []() {
        auto values = NSMutableDictionary::dictionary();
        values->setObject(NSNumber::numberWithUnsignedInteger(0).get(), NSStr(AVQKeyViewMode).get());
        values->setObject(NSStr("~/Desktop").get(), NSStr(AVQKeySavePath).get());
        values->setObject(NSString::string().get(), NSStr(AVQKeySaveFileName).get());
        values->setObject(NSNumber::numberWithBool(true).get(), NSStr(AVQReplaceExistingFile).get());
        values->setObject(NSNumber::numberWithBool(false).get(), NSStr(AVQMergeFiles).get());
        values->setObject(NSNumber::numberWithInt(ExportSaveOptionNamefileAfterSourceImages).get(),
                          AVQString(ExportSaveOption).get());
        shared = values;
    });
    return shared.get();
}

// A stored value of the wrong kind falls through to the fallbacks and is then overwritten.
// Example: the text "yes" under AVQMergeFiles is logged, the default false is found, and that
// number replaces the text.
NSRef<NSObject> AVQActionBlockParameters::valueForKey(const NSString* key) const
{
    if (!key)
        return nullptr;
    if (NSMutableDictionary* stored = dictionary()) {
        if (NSObject* value = stored->objectForKey(key)) {
            if (HasExpectedKind(key, value))
                return NSRef<NSObject>::retain(value);
            NSLog("the parameter %s holds a value of another kind; it is read as absent", key->UTF8String());
        }
    }
    NSRef<NSObject> found = NSRef<NSObject>::retain(defaults()->objectForKey(key));
    if (!found)
        found = AVQAeteResourceController::instance()->valueForKey(key);
    if (!found) {
        if (key->isEqualToString(NSStr("recognitionLanguges").get()))
            found = languages;
    }
    if (found && !HasExpectedKind(key, found.get())) {
        NSLog("the preference %s holds a value of another kind; it is read as absent", key->UTF8String());
        found = nullptr;
    }
    // An absent result over an absent entry changes nothing, so nothing is announced either (an
    // observer that reads the key again would otherwise be told once more, for ever).
    NSMutableDictionary* stored = dictionary();
    // Writing back makes the next read end at the stored entry: the first read of AVQKeySavePath
    // stores "~/Desktop", the second returns it without a notification. With nothing found, a null
    // is passed only to drop an entry of the wrong kind, for instance a text under
    // AVQBlockIsCreated when the resource controller has no value either.
    if (found || (stored && stored->objectForKey(key)))
        const_cast<AVQActionBlockParameters*>(this)->setValueForKey(found.get(), key);
    return found;
}

// A null value removes the entry. The kind is not checked here but at the next read, and observers
// are told even when the new value equals the old one.
void AVQActionBlockParameters::setValueForKey(NSObject* value, const NSString* key)
{
    NSMutableDictionary* stored = dictionary();
    if (!stored || !key)
        return;
    willChangeValueForKey(key);
    if (value)
        stored->setObject(value, const_cast<NSString*>(key));
    else
        stored->removeObjectForKey(key);
    didChangeValueForKey(key);
}

// Asks without copying a fallback into the dictionary or notifying. It tests presence alone:
// neither the value's kind nor the languages text is looked at.
bool AVQActionBlockParameters::hasValueForKey(const NSString* key) const
{
    if (NSMutableDictionary* stored = dictionary())
        if (stored->objectForKey(key))
            return true;
    return defaults()->objectForKey(key) || AVQAeteResourceController::instance()->hasValueForKey(key);
}

// No change is announced, unlike setValueForKey with null. The next read of a key that has a
// default stores that default again.
void AVQActionBlockParameters::removeValueWithKey(const NSString* key)
{
    if (NSMutableDictionary* stored = dictionary())
        if (stored->objectForKey(key))
            stored->removeObjectForKey(key);
}

void AVQActionBlockParameters::removeValueWithKeys(const NSArray* keys)
{
    if (!keys)
        return;
    for (NSUInteger i = 0; i < keys->count(); ++i)
        if (const auto* key = dynamic_cast<const NSString*>(keys->objectAtIndex(i)))
            removeValueWithKey(key);
}

// Overwrites entries already present and notifies for each key in turn; keys that are not strings
// are skipped.
void AVQActionBlockParameters::addEntriesFromDictionary(const NSDictionary* entries)
{
    if (!entries)
        return;
    NSRef<NSArray> keys = entries->allKeys();
    for (NSUInteger i = 0; i < keys->count(); ++i)
        if (auto* key = dynamic_cast<NSString*>(keys->objectAtIndex(i)))
            setValueForKey(entries->objectForKey(key), key);
}

NSRef<NSArray> AVQActionBlockParameters::allKeys() const
{
    if (NSMutableDictionary* stored = dictionary())
        return stored->allKeys();
    return NSArray::arrayWithObjects({});
}

// Changes no value: it announces each stored key so that bound controls read it again. Keys that
// so far exist only as defaults are not announced.
void AVQActionBlockParameters::updateAllParameters()
{
    NSRef<NSArray> keys = allKeys();
    for (NSUInteger i = 0; i < keys->count(); ++i)
        if (auto* key = dynamic_cast<NSString*>(keys->objectAtIndex(i))) {
            willChangeValueForKey(key);
            didChangeValueForKey(key);
        }
}

NSRef<NSString> AVQActionBlockParameters::description() const
{
    std::string text = "Block arguments (" + NSObject::description()->utf8() + "):\r";
    NSRef<NSArray> keys = allKeys();
    for (NSUInteger i = 0; i < keys->count(); ++i)
        if (auto* key = dynamic_cast<NSString*>(keys->objectAtIndex(i))) {
            // This read may itself drop an entry of the wrong kind, which then prints as "(null)";
            // the loop therefore runs over a key list taken beforehand.
            NSRef<NSObject> value = valueForKey(key);
            text += "Key:" + key->utf8() + "\tValue:" + (value ? value->description()->utf8() : std::string("(null)")) + "\r";
        }
    return NSStr(text);
}

bool AVQActionBlockParameters::boolValue(const char* key) const
{
    NSRef<NSObject> found = value(key);
    if (auto* number = dynamic_cast<NSNumber*>(found.get()))
        return number->boolValue();
    if (auto* text = dynamic_cast<NSString*>(found.get()))
        return text->boolValue();
    return false;
}

// A text is parsed as a number, so "12" gives 12. An absent value gives 0 and cannot be told from
// a stored 0.
long long AVQActionBlockParameters::integerValue(const char* key) const
{
    NSRef<NSObject> found = value(key);
    if (auto* number = dynamic_cast<NSNumber*>(found.get()))
        return number->longLongValue();
    if (auto* text = dynamic_cast<NSString*>(found.get()))
        return text->integerValue();
    return 0;
}

// A value that is not a text is answered by its description; an absent one gives a null reference,
// not an empty string.
NSRef<NSString> AVQActionBlockParameters::stringValue(const char* key) const
{
    NSRef<NSObject> found = value(key);
    if (auto* text = dynamic_cast<NSString*>(found.get()))
        return NSRef<NSString>::retain(text);
    return found ? found->description() : NSRef<NSString>();
}

// Sets only the last fallback for "recognitionLanguges", without notifying. Once a read has copied
// it into the dictionary, the stored entry takes precedence over a text set later.
void AVQActionBlockParameters::setRecognitionLanguges(const NSString* value)
{
    languages = NSRef<NSString>::retain(const_cast<NSString*>(value));
}
