#include "VQSharedLib/TypesConverter.h"

#include "PObj/Base.h"
#include "Scripting/NSScriptCommand.h"

using namespace ScriptingCodes;

namespace TypesConverter {

namespace {
// What the application sends and reads, over the scripting layer's conversions.
constexpr ScriptingValueRules kOutgoing{true, true, false};
constexpr ScriptingValueRules kIncoming{false, false, true};

NSRef<NSAppleEventDescriptor> EnumeratedFor(const NSDictionary* enumerators, const std::function<bool(NSObject*)>& matches)
{
    if (enumerators)
        for (const auto& entry : *enumerators) {
            const auto* enumeration = dynamic_cast<const CVQScriptEnumeration*>(entry.object.get());
            if (enumeration && matches(enumeration->internalValue()))
                return NSAppleEventDescriptor::descriptorWithEnumCode(ToFourCharCode(dynamic_cast<const NSString*>(entry.key.get())));
        }
    // No enumerator carries the value: there is no code to send.
    POBJ_INTERNAL_ERROR();
    return {};
}
// The enumerator dictionary at the key path ("a.b": the entry b of the dictionary under a).
const NSDictionary* TransformationFor(const NSDictionary* transformations, const std::string& keyPath)
{
    const NSObject* found = transformations;
    size_t start = 0;
    while (found && start <= keyPath.size()) {
        const auto* level = dynamic_cast<const NSDictionary*>(found);
        if (!level)
            return nullptr;
        const size_t end = std::min(keyPath.find('.', start), keyPath.size());
        found = level->objectForKey(NSStr(keyPath.substr(start, end - start)).get());
        start = end + 1;
    }
    return dynamic_cast<const NSDictionary*>(found);
}
}  // namespace

NSRef<NSAppleEventDescriptor> appleEventWithObj(const NSObject* value)
{
    if (dynamic_cast<const NSDictionary*>(value))
        return {};
    return ScriptingDescriptorFromObject(value, kOutgoing);
}

NSRef<NSAppleEventDescriptor> appleEventWithNumber(const NSNumber* number)
{
    return ScriptingDescriptorFromObject(number, kOutgoing);
}

NSRef<NSAppleEventDescriptor> appleEventWithArray(const NSArray* array)
{
    return array ? ScriptingDescriptorFromObject(array, kOutgoing) : NSRef<NSAppleEventDescriptor>();
}

NSRef<NSAppleEventDescriptor> appleEventWithDictionary(const NSDictionary* dictionary, const NSDictionary* transformations)
{
    auto record = NSAppleEventDescriptor::recordDescriptor();
    auto fields = NSAppleEventDescriptor::listDescriptor();
    if (dictionary)
        for (const auto& entry : *dictionary) {
            const auto* key = dynamic_cast<const NSString*>(entry.key.get());
            if (!key)
                continue;
            NSRef<NSAppleEventDescriptor> value;
            if (const NSDictionary* enumerators = TransformationFor(transformations, key->utf8())) {
                NSObject* wanted = entry.object.get();
                value = EnumeratedFor(enumerators, [wanted](NSObject* internal) { return internal && internal->isEqual(wanted); });
            } else
                value = appleEventWithObj(entry.object.get());
            if (!value)
                continue;
            fields->insertDescriptor(NSAppleEventDescriptor::descriptorWithString(key).get(), fields->numberOfItems() + 1);
            fields->insertDescriptor(value.get(), fields->numberOfItems() + 1);
        }
    record->setDescriptor(fields.get(), keyASUserRecordFields);
    return record;
}

NSRef<NSAppleEventDescriptor> appleEventWithEnum(NSInteger value, const NSDictionary* enumerators)
{
    return EnumeratedFor(enumerators, [value](NSObject* internal) {
        const auto* number = dynamic_cast<const NSNumber*>(internal);
        return number && number->integerValue() == value;
    });
}

NSRef<NSObject> objectValue(const NSAppleEventDescriptor* descriptor)
{
    return ScriptingObjectFromDescriptor(descriptor, kIncoming);
}

NSRef<NSArray> array(const NSAppleEventDescriptor* descriptor)
{
    auto items = NSMutableArray::array();
    for (NSInteger i = 1; descriptor && i <= descriptor->numberOfItems(); ++i)
        if (auto value = objectValue(descriptor->descriptorAtIndex(i)))
            items->addObject(value.get());
    return NSArray::arrayWithArray(items.get());
}

NSRef<NSDictionary> dictionary(const NSAppleEventDescriptor* descriptor)
{
    if (!descriptor || descriptor->descriptorType() != typeAERecord)
        return NSDictionary::dictionary();
    return NSDynamicCast<NSDictionary>(objectValue(descriptor));
}

NSRef<NSURL> url(const NSAppleEventDescriptor* descriptor)
{
    if (!descriptor || descriptor->descriptorType() != typeFileURL)
        return {};
    return NSDynamicCast<NSURL>(objectValue(descriptor));
}

}  // namespace TypesConverter
