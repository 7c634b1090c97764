// The workflow handlers of the export actions: each asks the application's commands on the session
// bus ("com.zarvo.Pelmark"), through the scripting client, and answers as the actions expect. Only
// these commands are ever sent.
#include <gio/gio.h>
#include <mutex>
#include <string>

#include "ActionKit/VQWorkflowScriptsModule.h"
#include "VQSharedLib/ScriptExecutor.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSURL.h"
#include "Cocoa/NSUserDefaults.h"
#include "Scripting/ScriptingBus.h"

namespace {

using Reply = VQScriptHandlerOutcome;

// The time-out of ordinary calls, in milliseconds. A setting that is absent reads as 0 and, like a
// negative one, gives 30000; a setting of 5000 is used as it is.
int CallTimeout()
{
    const NSInteger configured =
        NSUserDefaults::standardUserDefaults()->integerForKey(NSStr("AutomatorCallTimeoutMilliseconds").get());
    return configured > 0 ? int(configured) : 30000;
}

Reply ReplyOf(const ScriptingBusReply& answer)
{
    Reply reply;
    reply.result = answer.result;
    reply.errorNumber = answer.errorNumber;
    reply.briefMessage = answer.errorMessage;
    return reply;
}

// Calls are serialised: the actions run on their own threads and share the runner's connection.
Reply Call(VQScriptApplication* application, const std::string& method,
           const std::vector<NSRef<NSAppleEventDescriptor>>& arguments = {})
{
    // The lock is held until the answer or the time-out, so one slow command delays the others by
    // up to CallTimeout(). It covers a single call: the calls of another thread may fall between
    // two calls of the same handler.
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    return ReplyOf(application->call(ScriptingBusNames::ScriptingInterface, method, arguments, CallTimeout()));
}

// Positions count from 1, as in Apple event lists. A missing list or one that is too short gives
// null: asking a list of one item for index 2 stops at 1 < 2. The handlers rely on this to notice
// absent arguments.
NSRef<NSAppleEventDescriptor> Argument(const NSAppleEventDescriptor* list, NSInteger index)
{
    if (!list || list->numberOfItems() < index)
        return nullptr;
    return NSRef<NSAppleEventDescriptor>::retain(list->descriptorAtIndex(index));
}

// Builds a record with a single field. Without a key or a value the record is still made, but
// empty.
NSRef<NSAppleEventDescriptor> Options(const char* key, NSObject* value)
{
    auto options = NSMutableDictionary::dictionary();
    if (key && value)
        options->setObject(value, NSStr(key).get());
    return ScriptingDescriptorFromObject(options.get());
}

// The languages: one record per language of the application, from its language commands.
Reply LanguageList(VQScriptApplication* application)
{
    // A list of N languages costs 1 + 4 * N calls, so 3 languages take 13. An error in the count
    // or in a key ends the whole list with that error, because nothing further can be asked
    // without them. The later questions about a language are optional and never fail the list.
    Reply count = Call(application, "GetLanguagesCount");
    if (count.errorNumber)
        return count;
    // An answer without a result counts as no languages and leads to an empty list, not to an
    // error.
    const int32_t total = count.result ? count.result->int32Value() : 0;
    auto list = NSAppleEventDescriptor::listDescriptor();
    for (int32_t index = 0; index < total; ++index) {
        Reply key = Call(application, "GetLanguageKeyForIndex", {NSAppleEventDescriptor::descriptorWithInt32(index)});
        if (key.errorNumber)
            return key;
        const std::string identifier = key.result ? key.result->utf8Value() : std::string();
        auto fields = NSMutableDictionary::dictionary();
        // The field names are a contract with AVQAeteResourceController::updateLangGroup, which
        // takes records with these same four fields; a rename has to be made on both sides.
        fields->setObject(NSStr(identifier).get(), NSStr("identifier").get());
        auto keyArgument = NSAppleEventDescriptor::descriptorWithString(identifier);
        Reply name = Call(application, "GetOCRLanguageForKey", {keyArgument});
        // Without a name the field is left out, so a reader of the record must allow for its
        // absence. The same holds for "groupName" below.
        if (name.errorNumber == 0 && name.result)
            fields->setObject(NSStr(name.result->utf8Value()).get(), NSStr("localizedName").get());
        Reply dictionary = Call(application, "HasDictionarySupportForLanguageWithKey", {keyArgument});
        // Unlike the name and the group, this field is always present: a failed or empty answer is
        // stored as false.
        fields->setObject(NSNumber::numberWithBool(dictionary.errorNumber == 0 && dictionary.result &&
                                                   dictionary.result->booleanValue())
                              .get(),
                          NSStr("hasDictionary").get());
        Reply group = Call(application, "GetOCRLanguageGroupWithKey", {keyArgument});
        if (group.errorNumber == 0 && group.result)
            fields->setObject(NSStr(group.result->utf8Value()).get(), NSStr("groupName").get());
        // List positions start at 1, so the item count plus 1 appends. The application's own
        // index, used above, starts at 0.
        list->insertDescriptor(ScriptingDescriptorFromObject(fields.get()).get(), list->numberOfItems() + 1);
    }
    Reply reply;
    reply.result = list;
    return reply;
}

Reply OutputFolder(VQScriptApplication* application)
{
    Reply reply = Call(application, "GetOutputDir");
    if (reply.errorNumber == 0 && reply.result) {
        // The application answers a plain path, and the actions get a file URL instead. The path
        // is copied out before the result is replaced, and the true marks it as a folder. A failed
        // or empty reply goes back unchanged.
        const std::string path = reply.result->utf8Value();
        reply.result = NSAppleEventDescriptor::descriptorWithFileURL(NSURL::fileURLWithPath(NSStr(path).get(), true).get());
    }
    return reply;
}

GDBusConnection* Bus()
{
    // Connected on first use; a bus that was not there is looked for again at the next call.
    static GDBusConnection* bus = nullptr;
    // This lock is separate from the one in Call: it guards only the making of the connection, so
    // opening a file does not wait for a running command.
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    if (bus)
        return bus;
    std::string address;
    std::string failure;
    if (!ScriptingSessionBusAddress(&address, &failure))
        return nullptr;
    // The address is that of a bus, not of a single peer, so both flags are needed: one to
    // authenticate as the client, the other to register with the bus before messages are sent. On
    // failure the pointer stays null, which is what allows the next attempt.
    bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    return bus;
}

// The argument list of a handler's subroutine event.
NSAppleEventDescriptor* Arguments(NSAppleEventDescriptor* event)
{
    // The positional arguments of a subroutine event sit in one list under the direct-object
    // keyword "----". Null is passed on, and Argument accepts it.
    return event ? event->paramDescriptorForKeyword(ScriptingFourCharCode("----")) : nullptr;
}

// All handlers share this signature so that they fit the table at the end; those without arguments
// ignore the event.
Reply GetLangList(NSAppleEventDescriptor*, VQScriptApplication* application)
{
    return LanguageList(application);
}

Reply GetPreferencies(NSAppleEventDescriptor*, VQScriptApplication* application)
{
    // The option is always set, so callers of the handler cannot choose another form of the
    // preferences.
    return Call(application, "GetPreferencies", {Options("useInternalFormatCocoaKey", NSNumber::numberWithBool(true).get())});
}

Reply IsMainApplicationActive(NSAppleEventDescriptor*, VQScriptApplication* application)
{
    return Call(application, "IsPelmarkControllerActive");
}

Reply IsMainApplicationBusy(NSAppleEventDescriptor*, VQScriptApplication* application)
{
    return Call(application, "IsDocumentBusy");
}

Reply NewDocument(NSAppleEventDescriptor*, VQScriptApplication* application)
{
    return Call(application, "NewDocument");
}

Reply CloseDocument(NSAppleEventDescriptor*, VQScriptApplication* application)
{
    return Call(application, "CloseDocument");
}

Reply GetProgress(NSAppleEventDescriptor*, VQScriptApplication* application)
{
    return Call(application, "GetDocumentProgress");
}

Reply OutputDir(NSAppleEventDescriptor*, VQScriptApplication* application)
{
    return OutputFolder(application);
}

Reply SetAutoRecognize(NSAppleEventDescriptor* event, VQScriptApplication* application)
{
    // A missing argument is sent as false: with an empty list the flag is null and the command
    // switches automatic recognition off.
    NSRef<NSAppleEventDescriptor> flag = Argument(Arguments(event), 1);
    return Call(application, "AutoRecognize", {NSAppleEventDescriptor::descriptorWithBoolean(flag && flag->booleanValue())});
}

Reply ExportTo(NSAppleEventDescriptor* event, VQScriptApplication* application)
{
    // The first argument is the output path, the second the record of parameters. If either is
    // missing the handler answers the error itself and nothing is sent, so no export starts with
    // half its input.
    NSRef<NSAppleEventDescriptor> path = Argument(Arguments(event), 1);
    NSRef<NSAppleEventDescriptor> record = Argument(Arguments(event), 2);
    if (!path || !record)
        return {{}, -1715, "ExportTo needs the output path and the parameters"};
    // The export answers when it has ended: no time-out, and the other calls (its progress) go on
    // beside it.
    return ReplyOf(application->call(ScriptingBusNames::ScriptingInterface, "ExportTo",
                                     {NSAppleEventDescriptor::descriptorWithString(path->utf8Value()),
                                      Options("preferenciesCocoaKey", record.get())},
                                     G_MAXINT));
}

}  // namespace

// Three sets of names meet here: "getprogress" runs GetProgress, which sends the command
// GetDocumentProgress. The keys are written in lower case, and a handler that is not listed cannot
// be reached by name.
VQ_SCRIPT_HANDLERS({"getlanglist", GetLangList}, {"getpreferencies", GetPreferencies},
                   {"ismainapplicationactive", IsMainApplicationActive}, {"ismainapplicationbusy", IsMainApplicationBusy},
                   {"newdocument", NewDocument}, {"closedocument", CloseDocument}, {"getprogress", GetProgress},
                   {"outputdir", OutputDir}, {"setautorecognize", SetAutoRecognize}, {"exportto", ExportTo})

extern "C" PELM_EXPORT bool VQWorkflowScriptsOpenFile(const char* path)
{
    GDBusConnection* bus = Bus();
    if (!bus || !path)
        return false;
    // The Open method takes URIs, not paths. The conversion fails for a path that is not absolute,
    // and the file then counts as not opened.
    gchar* uri = g_filename_to_uri(path, nullptr, nullptr);
    if (!uri)
        return false;
    // The array must end with null, since "^as" finds its length that way. The call below is
    // flagged not to start the program, so with no program on the bus it fails and the answer is
    // false.
    const gchar* uris[] = {uri, nullptr};
    GError* error = nullptr;
    // The answer is waited for, however late a busy program gives it: a call that ran out of time may
    // well have been taken, and the caller opens a file again only when it was refused (a second
    // Open would add its pages twice). The call still ends when the program leaves the bus.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, ScriptingBusNames::BusName, ScriptingBusNames::ObjectPath, "org.freedesktop.Application", "Open",
        g_variant_new("(^as@a{sv})", uris, g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0)), nullptr,
        G_DBUS_CALL_FLAGS_NO_AUTO_START, G_MAXINT, nullptr, &error);
    // The message holds its own copy of the strings, so the URI can be freed here, ahead of both
    // ways out.
    g_free(uri);
    if (!reply) {
        g_clear_error(&error);
        return false;
    }
    // Open returns nothing of use; that a reply came at all is the success.
    g_variant_unref(reply);
    return true;
}

extern "C" PELM_EXPORT bool VQWorkflowScriptsApplicationPresent()
{
    GDBusConnection* bus = Bus();
    if (!bus)
        return false;
    // The question goes to the bus itself and not to the application, so a busy application still
    // counts as present. No bus, or no answer within 5 seconds, counts as absent.
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                  "NameHasOwner", g_variant_new("(s)", ScriptingBusNames::BusName),
                                                  G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (!reply)
        return false;
    // This has to be a gboolean: the "b" format writes a value of int size, which would overrun a
    // C++ bool.
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}
