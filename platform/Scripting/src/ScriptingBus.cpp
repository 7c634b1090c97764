/*
 * Serves scripting commands as methods of an object on the D-Bus session bus, and offers a client
 * that calls such methods. The server describes its command tables as introspection XML, registers
 * the object and lets a thread of its own run a private GLib context. A method call is checked for
 * its sender there, turned into an Apple event and queued to the main run loop, where the event
 * manager dispatches it and the reply goes back as a value or a D-Bus error. The client makes a
 * blocking call and takes the server's error text apart again.
 */
#include "Scripting/ScriptingBus.h"

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "Cocoa/NSRunLoop.h"
#include "PObj/Object.h"
#include "VariantMapping.h"

using namespace ScriptingBusNames;

// Cuts one known suffix and raises an ASCII first letter: "closeCommand" gives "Close",
// "saveCommandValue" gives "Save". The introspection XML and State::find both use this function,
// which is how an incoming method name finds its command again; a change here renames the methods
// that clients call.
std::string ScriptingMethodName(const std::string& termKey)
{
    std::string name = termKey;
    for (const char* suffix : {"CommandValue", "CommadValue", "Command"}) {
        const std::string tail = suffix;
        // The strict size test keeps a key that is nothing but a suffix: "Command" stays "Command"
        // instead of becoming empty.
        if (name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0) {
            name.erase(name.size() - tail.size());
            break;
        }
    }
    if (!name.empty() && name[0] >= 'a' && name[0] <= 'z')
        name[0] = char(name[0] - 'a' + 'A');
    return name;
}

namespace {
std::string Escaped(const std::string& text)
{
    // GLib returns a new buffer that has to go back through g_free, hence the copy into a
    // std::string before it is released.
    gchar* escaped = g_markup_escape_text(text.c_str(), -1);
    std::string result = escaped;
    g_free(escaped);
    return result;
}

// "file_2" passes; "2file", "save in" and the empty name do not. The g_ascii functions give the
// same answer in every locale.
bool IsPlainName(const std::string& name)
{
    if (name.empty() || !(g_ascii_isalpha(name[0]) || name[0] == '_'))
        return false;
    for (char c : name)
        if (!g_ascii_isalnum(c) && c != '_')
            return false;
    return true;
}

// Only the name is escaped: callers pass D-Bus signatures and the literals "in" and "out", which
// hold no markup characters.
std::string ArgumentXml(const std::string& name, const std::string& signature, const char* direction)
{
    return "      <arg name=\"" + Escaped(name) + "\" type=\"" + signature + "\" direction=\"" + direction + "\"/>\n";
}
}  // namespace

// The argument order is a contract with State::methodCall: first the direct parameter, if the
// command has one, then one "options" dictionary, if it has further parameters. A command with an
// integer direct parameter and options takes "i" and "a{sv}"; one with neither takes no arguments.
std::string ScriptingIntrospectionXml(const std::vector<ScriptingBusInterface>& interfaces)
{
    std::string xml = "<node>\n";
    for (const ScriptingBusInterface& interface : interfaces) {
        if (!g_dbus_is_interface_name(interface.name.c_str()))
            POBJ_INTERNAL_ERROR();
        xml += "  <interface name=\"" + Escaped(interface.name) + "\">\n";
        for (const ScriptCommandDefinition& command : interface.commands) {
            const std::string method = ScriptingMethodName(command.termKey);
            // The check admits only ASCII letters, digits and underscores, so the method name can
            // go into the XML unescaped. A name that fails comes from the command table, not from
            // a caller, and therefore counts as an internal error.
            if (!g_dbus_is_member_name(method.c_str()))
                POBJ_INTERNAL_ERROR();
            xml += "    <method name=\"" + method + "\">\n";
            if (command.hasDirectParameter) {
                const std::string& name = command.directParameter.name;
                // Argument names are mere labels in D-Bus, so replacing one that holds spaces, for
                // example, does not change the call.
                xml += ArgumentXml(IsPlainName(name) ? name : "directParameter",
                                   ScriptingVariants::SignatureOf(command.directParameter.type, false), "in");
            }
            // With the named parameters in one dictionary, a caller can leave out an optional one
            // without changing the method's signature.
            if (!command.parameters.empty())
                xml += ArgumentXml("options", "a{sv}", "in");
            if (command.resultType != ScriptValueType::None)
                xml += ArgumentXml("result", ScriptingVariants::SignatureOf(command.resultType, true), "out");
            xml += "    </method>\n";
        }
        if (interface.carriesDefinition)
            xml += std::string("    <property name=\"") + DefinitionProperty + "\" type=\"s\" access=\"read\"/>\n";
        xml += "  </interface>\n";
    }
    return xml + "</node>\n";
}

// Writes *address on success only and *failure otherwise. The address can list several
// alternatives parted by semicolons, which GLib tries in turn when connecting, so a single entry
// of another transport refuses the whole list.
bool ScriptingSessionBusAddress(std::string* address, std::string* failure)
{
    GError* error = nullptr;
    gchar* found = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!found) {
        *failure = std::string("no session bus: ") + (error ? error->message : "unknown");
        g_clear_error(&error);
        return false;
    }
    const std::string text = found;
    g_free(found);
    // Every transport of the list must be a local socket.
    size_t start = 0;
    // For two entries of 10 and 5 characters the size is 16: start runs 0, 11, 17, and 17 ends the
    // loop after the last entry has been checked.
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string entry = text.substr(start, end - start);
        // rfind at position 0 tests the prefix only. An empty entry, as after a trailing
        // semicolon, is passed over.
        if (!entry.empty() && entry.rfind("unix:", 0) != 0) {
            *failure = "the session bus is not on a local socket: " + text;
            return false;
        }
        start = end + 1;
    }
    *address = text;
    return true;
}

namespace {
// A new connection to the per-user session bus (local sockets only); null with the reason.
GDBusConnection* ConnectSessionBus(std::string* failure)
{
    std::string address;
    if (!ScriptingSessionBusAddress(&address, failure))
        return nullptr;
    GError* error = nullptr;
    // A connection of its own, not the one GLib shares within the process: server and client both
    // close theirs, which would cut off other users of a shared one. The message bus flag makes
    // GLib register with the bus and obtain a unique name. The caller owns the returned reference.
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!bus) {
        *failure = std::string("cannot connect to the session bus: ") + error->message;
        g_clear_error(&error);
    }
    return bus;
}
}  // namespace

// --- the server ---

struct ScriptingBusServer::State : std::enable_shared_from_this<ScriptingBusServer::State> {
    // Unchanged after the constructor. find() returns pointers into this table and blocks queued
    // on the main run loop go on using them; their shared ownership of State keeps the table alive
    // even when the server object is gone.
    std::vector<ScriptingBusInterface> interfaces;
    std::string definition;
    // Not owned: nothing here releases it, so it has to outlive the server and the blocks still
    // queued.
    NSAppleEventManager* manager = nullptr;
    uid_t allowedUser = 0;

    // start() creates the context, loop, connection and node; stop() releases them and sets them
    // back to null, which lets it run after a half-finished start.
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    GDBusConnection* connection = nullptr;
    GDBusNodeInfo* node = nullptr;
    std::vector<guint> registrations;
    std::thread thread;
    // Becomes true once the command handlers are installed; stop() reads it to decide whether
    // there are handlers to remove.
    std::atomic<bool> running{false};

    std::mutex sendersMutex;
    std::map<std::string, uid_t> senders;  // unique names are never reused on a bus

    bool senderAllowed(const char* sender);
    const ScriptCommandDefinition* find(const char* interfaceName, const char* method) const;
    void methodCall(const char* sender, const char* interfaceName, const char* method, GVariant* parameters,
                    GDBusMethodInvocation* invocation);
    void answer(const ScriptCommandDefinition& command, NSAppleEventDescriptor* event, GDBusMethodInvocation* invocation);
};

// Compares the Unix user that the bus reports for the sender with allowedUser. The first call from
// a name costs a round trip to the bus; the answer is cached, whether it allows or refuses. A null
// sender or a failed query means refusal.
bool ScriptingBusServer::State::senderAllowed(const char* sender)
{
    if (!sender)
        return false;
    {
        // The inner block drops the lock before the query, which can wait up to 5 seconds, and
        // before the second lock below: the mutex is not recursive.
        std::lock_guard lock(sendersMutex);
        auto known = senders.find(sender);
        if (known != senders.end())
            return known->second == allowedUser;
    }
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "GetConnectionUnixUser",
                                                  g_variant_new("(s)", sender), G_VARIANT_TYPE("(u)"),
                                                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    // A failed query is not cached, so the sender's next call asks again.
    if (!reply) {
        g_clear_error(&error);
        return false;
    }
    guint32 uid = 0;
    g_variant_get(reply, "(u)", &uid);
    g_variant_unref(reply);
    std::lock_guard lock(sendersMutex);
    senders[sender] = uid_t(uid);
    return uid_t(uid) == allowedUser;
}

// Compares the derived method name, not the term key, and returns the first match or null. The
// pointer is valid as long as this State.
const ScriptCommandDefinition* ScriptingBusServer::State::find(const char* interfaceName, const char* method) const
{
    for (const ScriptingBusInterface& interface : interfaces)
        if (interface.name == interfaceName)
            for (const ScriptCommandDefinition& command : interface.commands)
                if (ScriptingMethodName(command.termKey) == method)
                    return &command;
    return nullptr;
}

// Runs on the server's thread. A call ends either with an error reply here or with the reply that
// answer() gives later on the main thread. GLib has already compared the argument types with the
// introspection data, so the children read below exist.
void ScriptingBusServer::State::methodCall(const char* sender, const char* interfaceName, const char* method,
                                           GVariant* parameters, GDBusMethodInvocation* invocation)
{
    if (!senderAllowed(sender)) {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.AccessDenied",
                                                   "calls are accepted from the owner of the process only");
        return;
    }
    const ScriptCommandDefinition* command = find(interfaceName, method);
    if (!command) {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", method);
        return;
    }
    auto event = NSAppleEventDescriptor::appleEventWithEventClass(command->eventClass, command->eventID, nullptr);
    std::string reason;
    // The options are child 1 after a direct parameter and child 0 without one, as laid out in
    // ScriptingIntrospectionXml.
    gsize index = 0;
    if (command->hasDirectParameter) {
        GVariant* value = g_variant_get_child_value(parameters, index++);
        auto descriptor = ScriptingVariants::DescriptorOfArgument(value, command->directParameter, &reason);
        g_variant_unref(value);
        if (!descriptor) {
            // Replaces the text from DescriptorOfArgument, which names the parameter by its
            // cocoaKey.
            reason = "bad value for the direct parameter \"" + command->directParameter.name + "\"";
            g_dbus_method_invocation_return_dbus_error(invocation, InvalidArgs, reason.c_str());
            return;
        }
        event->setParamDescriptor(descriptor.get(), ScriptingCodes::keyDirectObject);
    }
    if (!command->parameters.empty()) {
        GVariant* options = g_variant_get_child_value(parameters, index);
        GVariantIter iter;
        g_variant_iter_init(&iter, options);
        const char* key = nullptr;
        GVariant* value = nullptr;
        bool failed = false;
        // The key is borrowed from options, while value is a new reference that the end of the
        // round drops, also in a round that fails. Testing failed first keeps the loop from
        // fetching another value after that.
        while (!failed && g_variant_iter_next(&iter, "{&sv}", &key, &value)) {
            const ScriptParameterDefinition* parameter = nullptr;
            for (const ScriptParameterDefinition& candidate : command->parameters)
                if (candidate.cocoaKey == key)
                    parameter = &candidate;
            // An unknown key is refused instead of ignored, so a misspelled optional parameter
            // does not go unnoticed.
            if (!parameter) {
                reason = std::string("unknown parameter \"") + key + "\"";
                failed = true;
            } else if (auto descriptor = ScriptingVariants::DescriptorOfArgument(value, *parameter, &reason))
                event->setParamDescriptor(descriptor.get(), parameter->code);
            else
                failed = true;
            g_variant_unref(value);
        }
        g_variant_unref(options);
        // Asks the event, not the dictionary: a required parameter counts as given once its
        // descriptor is set. After an earlier failure the check is skipped, which keeps the first
        // reason.
        for (const ScriptParameterDefinition& parameter : command->parameters)
            if (!failed && !parameter.optional && !event->paramDescriptorForKeyword(parameter.code)) {
                reason = "missing parameter \"" + parameter.cocoaKey + "\"";
                failed = true;
            }
        if (failed) {
            g_dbus_method_invocation_return_dbus_error(invocation, InvalidArgs, reason.c_str());
            return;
        }
    }
    // The command runs on the main thread, inside the Cocoa run loop.
    g_object_ref(invocation);
    // GLib's reply functions consume a reference to the invocation; the one added above is what
    // the block still holds and drops after answer(). Capturing self keeps the table alive that
    // command points into.
    std::shared_ptr<State> self = shared_from_this();
    NSRunLoop::mainRunLoop()->performBlock([self, command, event, invocation]() {
        self->answer(*command, event.get(), invocation);
        g_object_unref(invocation);
    });
}

// Runs on the main thread and replies once on each path: a general failure after an exception,
// ScriptError with number and text when the script reports an error, otherwise a value of the
// declared type.
void ScriptingBusServer::State::answer(const ScriptCommandDefinition& command, NSAppleEventDescriptor* event,
                                       GDBusMethodInvocation* invocation)
{
    NSRef<NSAppleEventDescriptor> reply;
    // An exception that left this function would skip the block's g_object_unref and leave the
    // caller without a reply. PObj exceptions are caught as pointers and disposed of with
    // Delete().
    try {
        reply = manager->dispatchAppleEvent(event);
    } catch (PObj::CInternalError* e) {
        // The bus goes on serving: the caller learns of the failure.
        e->Delete();
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed", "internal error");
        return;
    } catch (PObj::CException* e) {
        e->Delete();
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed", "the command failed");
        return;
    } catch (...) {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed", "the command failed");
        return;
    }
    if (const NSAppleEventDescriptor* number = reply->descriptorForKeyword(ScriptingCodes::keyErrorNumber)) {
        const NSAppleEventDescriptor* text = reply->descriptorForKeyword(ScriptingCodes::keyErrorString);
        // ScriptingBusClient::call takes this form apart again: -50 with "bad value" travels as
        // "-50: bad value".
        const std::string message = std::to_string(number->int32Value()) + ": " + (text ? text->utf8Value() : std::string());
        g_dbus_method_invocation_return_dbus_error(invocation, ScriptError, message.c_str());
        return;
    }
    if (command.resultType == ScriptValueType::None) {
        // A null value stands for the empty tuple, in line with a method that declares no "out"
        // argument.
        g_dbus_method_invocation_return_value(invocation, nullptr);
        return;
    }
    const std::string signature = ScriptingVariants::SignatureOf(command.resultType, true);
    // A missing result, or one without a bus value, becomes an empty value of the declared type,
    // so the caller still gets what the signature promises. For "v" a converted value needs one
    // variant layer around it; EmptyVariant already brings its own.
    GVariant* value = ScriptingVariants::VariantOfDescriptor(reply->descriptorForKeyword(ScriptingCodes::keyDirectObject));
    if (!value)
        value = ScriptingVariants::EmptyVariant(command.resultType);
    else if (signature == "v")
        value = g_variant_new_variant(value);
    // A command declared as Integer that answers text has "s" here where "i" was announced, and is
    // refused. The value is still floating, so it is sunk first to become a reference that can be
    // dropped.
    if (g_variant_get_type_string(value) != signature) {
        g_variant_unref(g_variant_ref_sink(value));
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed",
                                                   "the command answered a value of another type");
        return;
    }
    // The tuple takes over the floating value, and the reply takes over the tuple.
    g_dbus_method_invocation_return_value(invocation, g_variant_new_tuple(&value, 1));
}

namespace {
void OnMethodCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar* interfaceName, const gchar* method,
                  GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data)
{
    // data is the raw State pointer given at registration; the server thread's shared pointer
    // keeps it valid while calls are delivered.
    static_cast<ScriptingBusServer::State*>(data)->methodCall(sender, interfaceName, method, parameters, invocation);
}
}  // namespace

ScriptingBusServer::ScriptingBusServer(std::vector<ScriptingBusInterface> interfaces, std::string definitionText,
                                       NSAppleEventManager* manager, uid_t allowedUser)
    : state(std::make_shared<State>())
{
    state->interfaces = std::move(interfaces);
    state->definition = std::move(definitionText);
    state->manager = manager;
    state->allowedUser = allowedUser;
}

ScriptingBusServer::~ScriptingBusServer()
{
    stop();
}

bool ScriptingBusServer::isRunning() const
{
    return state->running;
}

// The object is registered before the name is requested, so a client that sees the name also finds
// the object. Returns true at once when already running; on failure stop() undoes the steps taken
// so far and *failure holds the reason.
bool ScriptingBusServer::start(std::string* failure)
{
    if (state->running)
        return true;
    GError* error = nullptr;
    state->node = g_dbus_node_info_new_for_xml(ScriptingIntrospectionXml(state->interfaces).c_str(), &error);
    if (!state->node)
        POBJ_INTERNAL_ERROR();
    state->context = g_main_context_new();
    state->loop = g_main_loop_new(state->context, FALSE);
    // The object's calls arrive in the server's own context, which its thread iterates.
    g_main_context_push_thread_default(state->context);
    state->connection = ConnectSessionBus(failure);
    bool ok = state->connection != nullptr;
    // The lambda answers the property from definition, which does not change after construction.
    // The setter is null because the property is declared read-only.
    static const GDBusInterfaceVTable vtable = {
        OnMethodCall,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property, GError** propertyError,
           gpointer data) -> GVariant* {
            auto* self = static_cast<State*>(data);
            if (g_strcmp0(property, DefinitionProperty) == 0)
                return g_variant_new_string(self->definition.c_str());
            g_set_error(propertyError, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", property);
            return nullptr;
        },
        nullptr,
        {}};
    // GLib ends the interface array with a null pointer. The first failure ends the loop, and the
    // ids gathered until then stay in registrations for stop().
    for (size_t i = 0; ok && state->node->interfaces[i]; ++i) {
        const guint id = g_dbus_connection_register_object(state->connection, ObjectPath, state->node->interfaces[i],
                                                           &vtable, state.get(), nullptr, &error);
        if (!id) {
            *failure = std::string("cannot serve the object: ") + error->message;
            ok = false;
        } else
            state->registrations.push_back(id);
    }
    if (ok) {
        GVariant* reply = g_dbus_connection_call_sync(state->connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "RequestName",
                                                      g_variant_new("(su)", BusName, 4u /* do not queue */),
                                                      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
        // Stays 0 when the call fails, which the test below treats as a refusal too. In D-Bus, 1
        // means that this connection became the owner of the name and 4 that it already was.
        guint32 answer = 0;
        if (reply) {
            g_variant_get(reply, "(u)", &answer);
            g_variant_unref(reply);
        }
        if (answer != 1 && answer != 4) {
            *failure = std::string("the bus name ") + BusName + " is taken";
            if (error)
                *failure = std::string("cannot take the bus name: ") + error->message;
            ok = false;
        }
    }
    g_clear_error(&error);
    // Popping also gives up this thread's ownership of the context, which the server thread needs
    // to run it and stop() needs to drain it. It therefore comes before the test of ok, for both
    // outcomes.
    g_main_context_pop_thread_default(state->context);
    if (!ok) {
        stop();
        return false;
    }
    // Only the owner of the name serves the commands; the handlers point into this server's table.
    for (const ScriptingBusInterface& interface : state->interfaces)
        ScriptingInstallCommands(interface.commands, state->manager);
    state->running = true;
    // Calls that arrived since the registration wait in the context until the thread runs the
    // loop, so none is handled before the handlers are installed.
    std::shared_ptr<State> self = state;
    state->thread = std::thread([self]() {
        g_main_context_push_thread_default(self->context);
        g_main_loop_run(self->loop);
        g_main_context_pop_thread_default(self->context);
    });
    return true;
}

// Each step tests its own handle, so this works after a failed start, a second time or without any
// start. It joins the server's thread and so must not be called on it. The tables are kept, and
// start() can follow again.
void ScriptingBusServer::stop()
{
    // A start that failed, for instance because the name was taken, installed no handlers, so
    // there are none of its own to remove from the manager.
    if (state->running)
        for (const ScriptingBusInterface& interface : state->interfaces)
            for (const ScriptCommandDefinition& command : interface.commands)
                state->manager->removeEventHandler(command.eventClass, command.eventID);
    for (guint id : state->registrations)
        g_dbus_connection_unregister_object(state->connection, id);
    state->registrations.clear();
    if (state->loop && state->thread.joinable()) {
        // Quit from inside the loop: a quit before the thread has entered it would be lost.
        GSource* quit = g_idle_source_new();
        g_source_set_callback(
            quit, [](gpointer loop) -> gboolean {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            state->loop, nullptr);
        g_source_attach(quit, state->context);
        g_source_unref(quit);
    }
    // The thread uses the connection, the loop and the context, so it has to be finished before
    // they are released.
    if (state->thread.joinable())
        state->thread.join();
    if (state->connection) {
        // Closing the connection also gives up the bus name; no separate release is needed.
        g_dbus_connection_close_sync(state->connection, nullptr, nullptr);
        g_object_unref(state->connection);
        state->connection = nullptr;
    }
    if (state->loop)
        g_main_loop_unref(state->loop);
    state->loop = nullptr;
    if (state->context) {
        // Let the context drop what the connection left in it.
        while (g_main_context_iteration(state->context, FALSE)) {
        }
        g_main_context_unref(state->context);
    }
    state->context = nullptr;
    if (state->node)
        g_dbus_node_info_unref(state->node);
    state->node = nullptr;
    state->running = false;
}

// --- the client ---

struct ScriptingBusClient::Connection {
    // Owned. The destructor closes the connection, so replacing or resetting the client's pointer
    // is enough to disconnect.
    GDBusConnection* bus = nullptr;
    ~Connection()
    {
        if (bus) {
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
    }
};

ScriptingBusClient::ScriptingBusClient() = default;
ScriptingBusClient::~ScriptingBusClient() = default;

// A failed attempt keeps an earlier connection; a successful one replaces and thereby closes it.
bool ScriptingBusClient::connect(std::string* failure)
{
    GDBusConnection* bus = ConnectSessionBus(failure);
    if (!bus)
        return false;
    connection = std::make_unique<Connection>();
    connection->bus = bus;
    return true;
}

// Blocks until the reply or the timeout. Failures are reported through errorNumber and
// errorMessage of the returned reply.
ScriptingBusReply ScriptingBusClient::call(const std::string& interfaceName, const std::string& method,
                                           const std::vector<NSRef<NSAppleEventDescriptor>>& arguments,
                                           int timeoutMilliseconds)
{
    ScriptingBusReply answer;
    if (!connection) {
        answer.errorNumber = ScriptingErrors::errAEEventNotHandled;
        answer.errorMessage = "not connected";
        return answer;
    }
    std::vector<GVariant*> values;
    for (const auto& argument : arguments) {
        GVariant* value = ScriptingVariants::VariantOfDescriptor(argument.get());
        if (!value) {
            // The values are floating until the tuple takes them over. On this early return
            // nothing does, so they are sunk and dropped one by one.
            for (GVariant* made : values)
                g_variant_unref(g_variant_ref_sink(made));
            answer.errorNumber = ScriptingErrors::errAEWrongDataType;
            answer.errorMessage = "an argument has no bus value";
            return answer;
        }
        values.push_back(value);
    }
    GError* error = nullptr;
    // Without arguments the tuple is empty. The null reply type accepts any signature, since the
    // client does not know the command's result type.
    GVariant* reply = g_dbus_connection_call_sync(connection->bus, BusName, ObjectPath, interfaceName.c_str(),
                                                  method.c_str(), g_variant_new_tuple(values.data(), values.size()),
                                                  nullptr, G_DBUS_CALL_FLAGS_NONE, timeoutMilliseconds, nullptr, &error);
    if (!reply) {
        // Null when the failure arose locally, as with a timeout. The name has to be read before
        // the stripping below, which removes it from the message.
        gchar* remote = g_dbus_error_get_remote_error(error);
        if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
            answer.errorNumber = ScriptingErrors::errAETimeout;
            answer.errorMessage = error->message;
        } else if (remote && g_strcmp0(remote, ScriptError) == 0) {
            // GLib puts the error name in front of the message; without the stripping, strtol
            // would not find the number at the start. "-50: bad: value" then has its first ": " at
            // 3, giving -50 and "bad: value". Text without ": " is kept whole under the general
            // error number.
            g_dbus_error_strip_remote_error(error);
            const std::string message = error->message;
            const size_t colon = message.find(": ");
            answer.errorNumber = colon == std::string::npos ? ScriptingErrors::errAEEventNotHandled
                                                            : int(std::strtol(message.c_str(), nullptr, 10));
            answer.errorMessage = colon == std::string::npos ? message : message.substr(colon + 2);
        } else {
            answer.errorNumber = ScriptingErrors::errAEEventNotHandled;
            answer.errorMessage = error->message;
        }
        g_free(remote);
        g_clear_error(&error);
        return answer;
    }
    // A command without a result answers with an empty tuple and leaves answer.result untouched.
    if (g_variant_n_children(reply) > 0) {
        GVariant* result = g_variant_get_child_value(reply, 0);
        answer.result = ScriptingVariants::DescriptorOfVariant(result);
        g_variant_unref(result);
    }
    g_variant_unref(reply);
    return answer;
}
