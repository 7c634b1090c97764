// The scripting commands on the per-user session bus. The server owns the name
// "com.zarvo.Pelmark" and serves the object "/com/zarvo/Pelmark" with one interface per suite: one
// method per command, named after its term key ("exportToPdfCommandValue" → "ExportToPdf"); the
// direct parameter comes first, then the named parameters as "a{sv}" keyed by their Cocoa keys. The
// commands run on the main thread, inside the Cocoa run loop; a refusal is the error
// "com.zarvo.Pelmark.ScriptError" with the message "<number>: <text>".
#pragma once

#include <memory>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

#include "Scripting/NSScriptCommand.h"

namespace ScriptingBusNames {
constexpr const char* BusName = "com.zarvo.Pelmark";
constexpr const char* ObjectPath = "/com/zarvo/Pelmark";
constexpr const char* ScriptingInterface = "com.zarvo.Pelmark.Scripting";
constexpr const char* ScanConvertInterface = "com.zarvo.Pelmark.ScanConvert";
constexpr const char* ScriptError = "com.zarvo.Pelmark.ScriptError";
constexpr const char* InvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
// The read-only property with the scripting definition's text.
constexpr const char* DefinitionProperty = "Definition";
}  // namespace ScriptingBusNames

struct ScriptingBusInterface {
    std::string name;
    std::vector<ScriptCommandDefinition> commands;
    bool carriesDefinition = false;  // holds the definition property
};

// The method name of a term key: the first letter upper-cased, a trailing "Command", "CommandValue"
// or "CommadValue" dropped.
SCRIPTING_API std::string ScriptingMethodName(const std::string& termKey);
// The D-Bus introspection of the object serving the interfaces.
SCRIPTING_API std::string ScriptingIntrospectionXml(const std::vector<ScriptingBusInterface>& interfaces);
// The address of the per-user session bus when every transport it names is a local socket
// ("unix:"); false with the reason otherwise (no bus, a network address).
SCRIPTING_API bool ScriptingSessionBusAddress(std::string* address, std::string* failure);

class SCRIPTING_API ScriptingBusServer {
public:
    // Calls are accepted from the user 'allowedUser' only (the process's own by default).
    ScriptingBusServer(std::vector<ScriptingBusInterface> interfaces, std::string definitionText,
                       NSAppleEventManager* manager = NSAppleEventManager::sharedAppleEventManager(),
                       uid_t allowedUser = getuid());
    ~ScriptingBusServer();
    ScriptingBusServer(const ScriptingBusServer&) = delete;
    ScriptingBusServer& operator=(const ScriptingBusServer&) = delete;

    // Connects to the session bus, registers the object, takes the name and then installs the
    // commands' handlers in the manager. False with one line of reason (no bus, a network bus, the
    // name taken); nothing is installed then.
    bool start(std::string* failure);
    // Removes the handlers, gives the name up and closes the connection.
    void stop();
    bool isRunning() const;

    struct State;  // the connection and its thread; private to the source

private:
    std::shared_ptr<State> state;
};

// A synchronous caller of the application's commands, for the handler modules.
struct ScriptingBusReply {
    NSRef<NSAppleEventDescriptor> result;  // null for no result or a failure
    int errorNumber = 0;                   // 0: success; a script error's number; -1712 time-out
    std::string errorMessage;
};

class SCRIPTING_API ScriptingBusClient {
public:
    ScriptingBusClient();
    ~ScriptingBusClient();
    ScriptingBusClient(const ScriptingBusClient&) = delete;
    ScriptingBusClient& operator=(const ScriptingBusClient&) = delete;

    // Connects to the session bus (local sockets only). False with the reason.
    bool connect(std::string* failure);
    // Calls the method of the interface with the arguments in order (a record becomes "a{sv}", a list
    // "av", an enumerated value its code "u"); waits at most the milliseconds given.
    ScriptingBusReply call(const std::string& interfaceName, const std::string& method,
                           const std::vector<NSRef<NSAppleEventDescriptor>>& arguments, int timeoutMilliseconds);

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};
