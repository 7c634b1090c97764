// Runs the handlers of a handler module in the calling process. A handler module is a shared
// library of the application that names its handlers (VQ_SCRIPT_HANDLERS); a call hands the
// handler the subroutine event ("ascr"/"psbr" to the current process, the handler's name in lower
// case under "snam", the arguments as the list under "----"), and the handler drives the
// application through the scripting client it is given, synchronously.
#pragma once

#include <mutex>

#include <string>
#include <vector>

#include "Cocoa/NSArray.h"
#include "Cocoa/NSError.h"
#include "Cocoa/NSURL.h"
#include "Scripting/NSAppleEventDescriptor.h"
#include "Scripting/ScriptingBus.h"

#define VQSHARED_SCRIPT_API __attribute__((visibility("default")))

// What a handler answers: its result, or a script error's number and brief message.
struct VQScriptHandlerOutcome {
    NSRef<NSAppleEventDescriptor> result;
    int errorNumber = 0;
    std::string briefMessage;
};

// The application's commands as a handler reaches them: one connection to the session bus, made on
// the first call and kept for the runner's life.
class VQSHARED_SCRIPT_API VQScriptApplication {
public:
    VQScriptApplication();
    ~VQScriptApplication();
    // Calls the command; a time-out is -1712, no bus -1708 with the reason.
    ScriptingBusReply call(const std::string& interfaceName, const std::string& method,
                           const std::vector<NSRef<NSAppleEventDescriptor>>& arguments, int timeoutMilliseconds);

private:
    ScriptingBusClient client;
    std::mutex connecting;  // calls may come from several threads; the connection is made once
    bool connected = false;
    std::string connectFailure;
};

using VQScriptHandler = VQScriptHandlerOutcome (*)(NSAppleEventDescriptor* subroutineEvent, VQScriptApplication* application);
struct VQScriptHandlerEntry {
    const char* name;  // lower case
    VQScriptHandler handler;
};

// The module's table of handlers, ended by an entry without a name.
#define VQ_SCRIPT_HANDLERS(...)                                                               \
    extern "C" __attribute__((visibility("default"))) const VQScriptHandlerEntry* VQScriptHandlerTable() \
    {                                                                                         \
        static const VQScriptHandlerEntry table[] = {__VA_ARGS__, {nullptr, nullptr}};        \
        return table;                                                                         \
    }

// A loaded handler module.
class VQSHARED_SCRIPT_API CVQCompiledScript : public NSObject {
    NS_DECLARE_CLASS(CVQCompiledScript)

    CVQCompiledScript() = default;
    ~CVQCompiledScript() override;
    // The module at the path, when it lies in the application's own library folder and names its
    // handlers; null otherwise.
    static NSRef<CVQCompiledScript> scriptWithPath(const std::string& path);
    // Handlers linked into the process (the table ends with an entry without a name; it must outlive
    // the script).
    static NSRef<CVQCompiledScript> scriptWithHandlers(const VQScriptHandlerEntry* table);
    VQScriptHandler handlerNamed(const std::string& lowerCaseName) const;

private:
    void* module = nullptr;
    const VQScriptHandlerEntry* handlers = nullptr;
};

class VQSHARED_SCRIPT_API CVQScriptExecutor : public NSObject {
    NS_DECLARE_CLASS(CVQScriptExecutor)

    CVQScriptExecutor() = default;
    // Loads the module of the URL; a module that cannot be loaded leaves appleScript null.
    void initWithScriptURL(const NSURL* url);

    // The handler's result, or null; on failure, when asked, an error of the domain CVQErrorDomain
    // with the script error's number and its brief message as description.
    NSRef<NSAppleEventDescriptor> executeScriptFunction(const NSString* name, NSAppleEventDescriptor* arguments, NSRef<NSError>* error);
    NSRef<NSAppleEventDescriptor> executeScriptFunction(const NSString* name, NSRef<NSError>* error);
    // Numbers, texts, descriptors, arrays and dictionaries become the list's items in order;
    // anything else is left out without a gap.
    NSRef<NSAppleEventDescriptor> executeScriptFunctionWithArgumentsArray(const NSString* name, const NSArray* arguments,
                                                                          NSRef<NSError>* error = nullptr);

    CVQCompiledScript* appleScript() const { return script.get(); }
    void setAppleScript(CVQCompiledScript* value) { script = NSRef<CVQCompiledScript>::retain(value); }

    // The subroutine event of a call.
    static NSRef<NSAppleEventDescriptor> subroutineEvent(const NSString* name, NSAppleEventDescriptor* arguments);

private:
    NSRef<CVQCompiledScript> script;
    VQScriptApplication application;
};
