// Script commands and the Apple-event handler registry. A command table names, for every command,
// its event class and ID, the class that carries it out and its parameters (code, Cocoa key, type,
// enumeration); the dispatcher installs one handler per command, turns the event's parameters into
// the command's Cocoa arguments and its result into the reply.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Cocoa/NSDictionary.h"
#include "Scripting/NSAppleEventDescriptor.h"

// Error numbers of the scripting system.
namespace ScriptingErrors {
constexpr int errAEEventNotHandled = -1708;
constexpr int errAETimeout = -1712;
constexpr int errAEParamMissed = -1715;
constexpr int errAEWrongDataType = -1703;
// The command failed inside; the error text says why.
constexpr int errAEEventFailed = -10000;
}  // namespace ScriptingErrors

// The value kinds of the definition's parameters and results.
enum class ScriptValueType { None, Text, Integer, Boolean, File, Enumeration, Record, List, Any };

struct ScriptEnumerator {
    std::string name;         // "A5", "pdf"
    FourCharCode code = 0;    // the enumerator's code
    long long value = 0;      // the internal value the application keeps
};

struct ScriptParameterDefinition {
    std::string name;         // the term ("exportFormat")
    FourCharCode code = 0;
    std::string cocoaKey;     // the key of the command's arguments
    ScriptValueType type = ScriptValueType::Any;
    bool optional = true;
    std::vector<ScriptEnumerator> enumerators;  // for ScriptValueType::Enumeration
};

struct ScriptCommandDefinition {
    std::string termKey;      // "exportToPdfCommandValue"
    AEEventClass eventClass = 0;
    AEEventID eventID = 0;
    std::string className;    // the NSScriptCommand subclass, found by NSClassFromString
    bool hasDirectParameter = false;
    ScriptParameterDefinition directParameter;
    std::vector<ScriptParameterDefinition> parameters;
    ScriptValueType resultType = ScriptValueType::None;
};

class SCRIPTING_API NSScriptCommand : public NSObject {
    NS_DECLARE_CLASS(NSScriptCommand)

    NSScriptCommand() = default;

    // The Cocoa arguments by Cocoa key (the direct parameter is not among them).
    virtual NSDictionary* arguments() const { return args.get(); }
    void setArguments(NSDictionary* arguments);
    NSDictionary* evaluatedArguments() const { return arguments(); }
    NSObject* directParameter() const { return direct.get(); }
    void setDirectParameter(NSObject* value);
    NSAppleEventDescriptor* appleEvent() const { return event.get(); }
    void setAppleEvent(NSAppleEventDescriptor* value);
    const ScriptCommandDefinition* commandDescription() const { return definition; }
    void setCommandDescription(const ScriptCommandDefinition* value) { definition = value; }

    // Carries the command out (main thread); the base class does nothing and answers nil.
    virtual NSRef<NSObject> performDefaultImplementation();
    NSRef<NSObject> executeCommand() { return performDefaultImplementation(); }
    // The reply's value for the result; the generic conversion unless a command knows better.
    virtual NSRef<NSAppleEventDescriptor> resultDescriptor(NSObject* result);

    int scriptErrorNumber() const { return errorNumber; }
    void setScriptErrorNumber(int value) { errorNumber = value; }
    NSString* scriptErrorString() const { return errorString.get(); }
    void setScriptErrorString(NSString* value);

private:
    NSRef<NSDictionary> args;
    NSRef<NSObject> direct;
    NSRef<NSAppleEventDescriptor> event;
    const ScriptCommandDefinition* definition = nullptr;
    int errorNumber = 0;
    NSRef<NSString> errorString;
};

// --- conversions between descriptors and Cocoa values ---
// Where the readers of descriptors differ: the command dispatcher keeps enumerated values as their
// descriptors and sends file URLs as such; the application's own converters read enumerated values
// as raw data, send a URL as the text of its path and leave dictionaries nested in values out.
struct ScriptingValueRules {
    bool enumeratedAsDescriptor = true;
    bool urlAsPathText = false;
    bool nestedDictionaries = true;
};
// The Cocoa value of a descriptor by its own type: text, integer and boolean numbers (the "bool"
// type included), file URLs, arrays of lists, dictionaries of a record's user fields ("usrf"),
// enumerated descriptors kept as they are (or raw data), raw data for anything else. Null for a
// null descriptor.
SCRIPTING_API NSRef<NSObject> ScriptingObjectFromDescriptor(const NSAppleEventDescriptor* descriptor,
                                                            const ScriptingValueRules& rules = {});
// The Cocoa value of a parameter of the type; null when the descriptor does not fit the type.
SCRIPTING_API NSRef<NSObject> ScriptingObjectFromDescriptor(const NSAppleEventDescriptor* descriptor, ScriptValueType type);
// The descriptor of a Cocoa value: texts, numbers (by their stored type: boolean, integer, else the
// printed form), file URLs, arrays as lists, dictionaries as user-field records, descriptors as
// they are; null for anything else.
SCRIPTING_API NSRef<NSAppleEventDescriptor> ScriptingDescriptorFromObject(const NSObject* value,
                                                                          const ScriptingValueRules& rules = {});

// --- the handler registry ---
using NSAppleEventHandler = std::function<void(NSAppleEventDescriptor* event, NSAppleEventDescriptor* reply)>;

class SCRIPTING_API NSAppleEventManager {
public:
    static NSAppleEventManager* sharedAppleEventManager();

    // Installs the handler of the event class and ID, replacing an earlier one.
    void setEventHandler(NSAppleEventHandler handler, AEEventClass eventClass, AEEventID eventID);
    void removeEventHandler(AEEventClass eventClass, AEEventID eventID);
    bool hasEventHandler(AEEventClass eventClass, AEEventID eventID) const;
    // Runs the event's handler and answers the reply record: the result under "----", a refusal as
    // "errn" and "errs". An event without a handler is refused with -1708.
    NSRef<NSAppleEventDescriptor> dispatchAppleEvent(NSAppleEventDescriptor* event);

private:
    mutable std::mutex mutex;
    std::map<std::pair<AEEventClass, AEEventID>, NSAppleEventHandler> handlers;
};

// Installs one handler per command of the table in the manager (replacing the earlier ones of the
// same events). The handler makes a new command of the named class for every event. The table must
// outlive the handlers.
SCRIPTING_API void ScriptingInstallCommands(const std::vector<ScriptCommandDefinition>& commands,
                                            NSAppleEventManager* manager = NSAppleEventManager::sharedAppleEventManager());
