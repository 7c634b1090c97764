#include "Scripting/NSScriptCommand.h"

#include "Cocoa/NSArray.h"
#include "Cocoa/NSException.h"
#include "Cocoa/NSNumber.h"
#include "PObj/Base.h"
#include "PObj/Object.h"
#include "PObj/Strings.h"

using namespace ScriptingCodes;

NS_IMPLEMENT_CLASS(NSScriptCommand, NSObject)

void NSScriptCommand::setArguments(NSDictionary* arguments)
{
    args = NSRef<NSDictionary>::retain(arguments);
}

void NSScriptCommand::setDirectParameter(NSObject* value)
{
    direct = NSRef<NSObject>::retain(value);
}

void NSScriptCommand::setAppleEvent(NSAppleEventDescriptor* value)
{
    event = NSRef<NSAppleEventDescriptor>::retain(value);
}

void NSScriptCommand::setScriptErrorString(NSString* value)
{
    errorString = NSRef<NSString>::retain(value);
}

NSRef<NSObject> NSScriptCommand::performDefaultImplementation()
{
    return {};
}

NSRef<NSAppleEventDescriptor> NSScriptCommand::resultDescriptor(NSObject* result)
{
    return ScriptingDescriptorFromObject(result);
}

// --- conversions ---

NSRef<NSObject> ScriptingObjectFromDescriptor(const NSAppleEventDescriptor* descriptor, const ScriptingValueRules& rules)
{
    if (!descriptor)
        return {};
    switch (descriptor->descriptorType()) {
    case typeNull: return {};
    case typeSInt16:
    case typeUInt16:
    case typeSInt32:
    case typeUInt32:
    case typeSInt64:
    case typeUInt64: return NSNumber::numberWithInt(descriptor->int32Value());
    case typeTrue:
    case typeFalse:
    case typeBoolean: return NSNumber::numberWithBool(descriptor->booleanValue());
    case typeUTF8Text:
    case typeUnicodeText: return descriptor->stringValue();
    case typeFileURL: {
        const auto& bytes = descriptor->bytes();
        return NSURL::URLWithString(NSStr(std::string(bytes.begin(), bytes.end())).get());
    }
    case typeAEList: {
        auto array = NSMutableArray::array();
        for (NSInteger i = 1; i <= descriptor->numberOfItems(); ++i)
            if (auto value = ScriptingObjectFromDescriptor(descriptor->descriptorAtIndex(i), rules))
                array->addObject(value.get());
        return NSArray::arrayWithArray(array.get());
    }
    case typeAERecord: {
        auto dictionary = NSMutableDictionary::dictionary();
        if (const NSAppleEventDescriptor* fields = descriptor->descriptorForKeyword(keyASUserRecordFields))
            for (NSInteger i = 1; i + 1 <= fields->numberOfItems(); i += 2) {
                auto key = fields->descriptorAtIndex(i)->stringValue();
                auto value = ScriptingObjectFromDescriptor(fields->descriptorAtIndex(i + 1), rules);
                if (key && value)
                    dictionary->setObject(value.get(), key.get());
            }
        return NSDictionary::dictionaryWithDictionary(dictionary.get());
    }
    case typeEnumerated:
    case typeType:
        if (rules.enumeratedAsDescriptor)
            return NSRef<NSObject>::retain(const_cast<NSAppleEventDescriptor*>(descriptor));
        return descriptor->dataValue();
    default: return descriptor->dataValue();
    }
}

NSRef<NSObject> ScriptingObjectFromDescriptor(const NSAppleEventDescriptor* descriptor, ScriptValueType type)
{
    if (!descriptor)
        return {};
    const DescType kind = descriptor->descriptorType();
    const bool isText = kind == typeUnicodeText || kind == typeUTF8Text;
    const bool isInteger = kind == typeSInt16 || kind == typeUInt16 || kind == typeSInt32 || kind == typeUInt32 ||
                           kind == typeSInt64 || kind == typeUInt64;
    const bool isBoolean = kind == typeBoolean || kind == typeTrue || kind == typeFalse;
    switch (type) {
    case ScriptValueType::None: return {};
    case ScriptValueType::Text: return isText ? ScriptingObjectFromDescriptor(descriptor) : NSRef<NSObject>();
    case ScriptValueType::Integer: return isInteger ? ScriptingObjectFromDescriptor(descriptor) : NSRef<NSObject>();
    case ScriptValueType::Boolean: return isBoolean ? ScriptingObjectFromDescriptor(descriptor) : NSRef<NSObject>();
    case ScriptValueType::File:
        if (kind == typeFileURL)
            return ScriptingObjectFromDescriptor(descriptor);
        if (isText && !descriptor->utf8Value().empty() && descriptor->utf8Value()[0] == '/')
            return NSURL::fileURLWithPath(descriptor->stringValue().get());
        return {};
    case ScriptValueType::Enumeration:
        return kind == typeEnumerated ? ScriptingObjectFromDescriptor(descriptor) : NSRef<NSObject>();
    case ScriptValueType::Record: return kind == typeAERecord ? ScriptingObjectFromDescriptor(descriptor) : NSRef<NSObject>();
    case ScriptValueType::List: return kind == typeAEList ? ScriptingObjectFromDescriptor(descriptor) : NSRef<NSObject>();
    case ScriptValueType::Any: return ScriptingObjectFromDescriptor(descriptor);
    }
    return {};
}

NSRef<NSAppleEventDescriptor> ScriptingDescriptorFromObject(const NSObject* value, const ScriptingValueRules& rules)
{
    if (!value)
        return {};
    if (const auto* descriptor = dynamic_cast<const NSAppleEventDescriptor*>(value))
        return NSRef<NSAppleEventDescriptor>::retain(const_cast<NSAppleEventDescriptor*>(descriptor));
    if (const auto* text = dynamic_cast<const NSString*>(value))
        return NSAppleEventDescriptor::descriptorWithString(text);
    if (const auto* number = dynamic_cast<const NSNumber*>(value)) {
        const std::string kind = number->objCType();
        if (kind == "c")
            return NSAppleEventDescriptor::descriptorWithBoolean(number->boolValue());
        if (kind == "i" || kind == "q")
            return NSAppleEventDescriptor::descriptorWithInt32(int32_t(number->longLongValue()));
        return NSAppleEventDescriptor::descriptorWithString(number->description().get());
    }
    if (const auto* url = dynamic_cast<const NSURL*>(value)) {
        if (rules.urlAsPathText)
            return NSAppleEventDescriptor::descriptorWithString(url->path().get());
        return url->isFileURL() ? NSAppleEventDescriptor::descriptorWithFileURL(url)
                                : NSAppleEventDescriptor::descriptorWithString(url->absoluteString());
    }
    if (const auto* array = dynamic_cast<const NSArray*>(value)) {
        auto list = NSAppleEventDescriptor::listDescriptor();
        for (const auto& item : *array)
            if (auto descriptor = ScriptingDescriptorFromObject(item.get(), rules))
                list->insertDescriptor(descriptor.get(), list->numberOfItems() + 1);
        return list;
    }
    if (const auto* dictionary = dynamic_cast<const NSDictionary*>(value); dictionary && rules.nestedDictionaries) {
        auto fields = NSAppleEventDescriptor::listDescriptor();
        for (const auto& entry : *dictionary) {
            const auto* key = dynamic_cast<const NSString*>(entry.key.get());
            auto descriptor = ScriptingDescriptorFromObject(entry.object.get(), rules);
            if (!key || !descriptor)
                continue;
            fields->insertDescriptor(NSAppleEventDescriptor::descriptorWithString(key).get(), fields->numberOfItems() + 1);
            fields->insertDescriptor(descriptor.get(), fields->numberOfItems() + 1);
        }
        auto record = NSAppleEventDescriptor::recordDescriptor();
        record->setDescriptor(fields.get(), keyASUserRecordFields);
        return record;
    }
    return {};
}

// --- the registry ---

NSAppleEventManager* NSAppleEventManager::sharedAppleEventManager()
{
    static NSAppleEventManager* manager = new NSAppleEventManager;
    return manager;
}

void NSAppleEventManager::setEventHandler(NSAppleEventHandler handler, AEEventClass eventClass, AEEventID eventID)
{
    std::lock_guard lock(mutex);
    handlers[{eventClass, eventID}] = std::move(handler);
}

void NSAppleEventManager::removeEventHandler(AEEventClass eventClass, AEEventID eventID)
{
    std::lock_guard lock(mutex);
    handlers.erase({eventClass, eventID});
}

bool NSAppleEventManager::hasEventHandler(AEEventClass eventClass, AEEventID eventID) const
{
    std::lock_guard lock(mutex);
    return handlers.count({eventClass, eventID}) != 0;
}

NSRef<NSAppleEventDescriptor> NSAppleEventManager::dispatchAppleEvent(NSAppleEventDescriptor* event)
{
    auto reply = NSAppleEventDescriptor::recordDescriptor();
    NSAppleEventHandler handler;
    if (event) {
        std::lock_guard lock(mutex);
        auto found = handlers.find({event->eventClass(), event->eventID()});
        if (found != handlers.end())
            handler = found->second;
    }
    if (!handler) {
        reply->setDescriptor(NSAppleEventDescriptor::descriptorWithInt32(ScriptingErrors::errAEEventNotHandled).get(),
                             keyErrorNumber);
        return reply;
    }
    handler(event, reply.get());
    return reply;
}

namespace {
void Refuse(NSAppleEventDescriptor* reply, int number, const std::string& text)
{
    reply->setDescriptor(NSAppleEventDescriptor::descriptorWithInt32(number).get(), keyErrorNumber);
    if (!text.empty())
        reply->setDescriptor(NSAppleEventDescriptor::descriptorWithString(text).get(), keyErrorString);
}

void RunCommand(const ScriptCommandDefinition& definition, NSAppleEventDescriptor* event, NSAppleEventDescriptor* reply)
{
    auto arguments = NSMutableDictionary::dictionary();
    for (const ScriptParameterDefinition& parameter : definition.parameters) {
        const NSAppleEventDescriptor* given = event->paramDescriptorForKeyword(parameter.code);
        auto value = ScriptingObjectFromDescriptor(given, parameter.type);
        if (given && !value)
            return Refuse(reply, ScriptingErrors::errAEWrongDataType, parameter.name);
        if (!value && !parameter.optional)
            return Refuse(reply, ScriptingErrors::errAEParamMissed, parameter.name);
        if (value)
            arguments->setObject(value.get(), NSStr(parameter.cocoaKey).get());
    }
    NSRef<NSObject> direct;
    if (definition.hasDirectParameter) {
        const NSAppleEventDescriptor* given = event->paramDescriptorForKeyword(keyDirectObject);
        direct = ScriptingObjectFromDescriptor(given, definition.directParameter.type);
        if (given && !direct)
            return Refuse(reply, ScriptingErrors::errAEWrongDataType, definition.directParameter.name);
        if (!direct && !definition.directParameter.optional)
            return Refuse(reply, ScriptingErrors::errAEParamMissed, definition.directParameter.name);
    }

    const NSClass* cls = NSClassFromName(definition.className.c_str());
    auto command = NSRef<NSScriptCommand>::adopt(dynamic_cast<NSScriptCommand*>(class_createInstance(cls)));
    if (!command)
        POBJ_INTERNAL_ERROR();
    command->setCommandDescription(&definition);
    command->setAppleEvent(event);
    command->setArguments(NSDictionary::dictionaryWithDictionary(arguments.get()).get());
    command->setDirectParameter(direct.get());

    // Whatever a command raises, other than an internal error, is the caller's script error: a call
    // from outside never ends the program.
    try {
        NSRef<NSObject> result = command->executeCommand();
        if (command->scriptErrorNumber() != 0) {
            NSString* text = command->scriptErrorString();
            return Refuse(reply, command->scriptErrorNumber(), text ? text->utf8() : std::string());
        }
        if (auto descriptor = command->resultDescriptor(result.get()))
            reply->setDescriptor(descriptor.get(), keyDirectObject);
    } catch (PObj::CInternalError*) {
        throw;
    } catch (PObj::CException* e) {
        const PObj::CUnicodeString text = e->MessageText();
        e->Delete();
        Refuse(reply, ScriptingErrors::errAEEventFailed, PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr());
    } catch (const NSException& e) {
        NSString* reason = e.reason();
        Refuse(reply, ScriptingErrors::errAEEventFailed, reason ? reason->utf8() : std::string(e.what()));
    } catch (const std::exception& e) {
        Refuse(reply, ScriptingErrors::errAEEventFailed, e.what());
    }
}
}  // namespace

void ScriptingInstallCommands(const std::vector<ScriptCommandDefinition>& commands, NSAppleEventManager* manager)
{
    for (const ScriptCommandDefinition& definition : commands) {
        const ScriptCommandDefinition* entry = &definition;
        manager->setEventHandler([entry](NSAppleEventDescriptor* event, NSAppleEventDescriptor* reply) { RunCommand(*entry, event, reply); },
                                 definition.eventClass, definition.eventID);
    }
}
