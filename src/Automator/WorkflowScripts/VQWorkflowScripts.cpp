// The workflow handlers of the export actions: each asks the application's commands on the session
// bus ("com.zarvo.Pelmark"), through the scripting client, and answers as the actions expect. Only
// these commands are ever sent.
#include <gio/gio.h>
#include <mutex>
#include <string>

#include "ActionKit/VQWorkflowScriptsModule.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSURL.h"
#include "Cocoa/NSUserDefaults.h"
#include "Scripting/ScriptingBus.h"

namespace {

using Reply = AVQScriptExecutor::Reply;

int CallTimeout()
{
    const NSInteger configured =
        NSUserDefaults::standardUserDefaults()->integerForKey(NSStr("AutomatorCallTimeoutMilliseconds").get());
    return configured > 0 ? int(configured) : 30000;
}

Reply Call(const std::string& method, const std::vector<NSRef<NSAppleEventDescriptor>>& arguments = {})
{
    static std::mutex mutex;
    static ScriptingBusClient* client = nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    Reply reply;
    if (!client) {
        auto* made = new ScriptingBusClient();
        std::string failure;
        if (!made->connect(&failure)) {
            delete made;
            reply.errorNumber = -1708;
            reply.errorMessage = failure;
            return reply;
        }
        client = made;
    }
    ScriptingBusReply answer = client->call(ScriptingBusNames::ScriptingInterface, method, arguments, CallTimeout());
    reply.result = answer.result;
    reply.errorNumber = answer.errorNumber;
    reply.errorMessage = answer.errorMessage;
    return reply;
}

NSRef<NSAppleEventDescriptor> Argument(const NSAppleEventDescriptor* list, NSInteger index)
{
    if (!list || list->numberOfItems() < index)
        return nullptr;
    return NSRef<NSAppleEventDescriptor>::retain(list->descriptorAtIndex(index));
}

NSRef<NSAppleEventDescriptor> Options(const char* key, NSObject* value)
{
    auto options = NSMutableDictionary::dictionary();
    if (key && value)
        options->setObject(value, NSStr(key).get());
    return ScriptingDescriptorFromObject(options.get());
}

// The languages: one record per language of the application, from its language commands.
Reply LanguageList()
{
    Reply count = Call("GetLanguagesCount");
    if (count.errorNumber)
        return count;
    const int32_t total = count.result ? count.result->int32Value() : 0;
    auto list = NSAppleEventDescriptor::listDescriptor();
    for (int32_t index = 0; index < total; ++index) {
        Reply key = Call("GetLanguageKeyForIndex", {NSAppleEventDescriptor::descriptorWithInt32(index)});
        if (key.errorNumber)
            return key;
        const std::string identifier = key.result ? key.result->utf8Value() : std::string();
        auto fields = NSMutableDictionary::dictionary();
        fields->setObject(NSStr(identifier).get(), NSStr("identifier").get());
        auto keyArgument = NSAppleEventDescriptor::descriptorWithString(identifier);
        Reply name = Call("GetOCRLanguageForKey", {keyArgument});
        if (name.errorNumber == 0 && name.result)
            fields->setObject(NSStr(name.result->utf8Value()).get(), NSStr("localizedName").get());
        Reply dictionary = Call("HasDictionarySupportForLanguageWithKey", {keyArgument});
        fields->setObject(NSNumber::numberWithBool(dictionary.errorNumber == 0 && dictionary.result &&
                                                   dictionary.result->booleanValue())
                              .get(),
                          NSStr("hasDictionary").get());
        Reply group = Call("GetOCRLanguageGroupWithKey", {keyArgument});
        if (group.errorNumber == 0 && group.result)
            fields->setObject(NSStr(group.result->utf8Value()).get(), NSStr("groupName").get());
        list->insertDescriptor(ScriptingDescriptorFromObject(fields.get()).get(), list->numberOfItems() + 1);
    }
    Reply reply;
    reply.result = list;
    return reply;
}

Reply OutputFolder()
{
    Reply reply = Call("GetOutputDir");
    if (reply.errorNumber == 0 && reply.result) {
        const std::string path = reply.result->utf8Value();
        reply.result = NSAppleEventDescriptor::descriptorWithFileURL(NSURL::fileURLWithPath(NSStr(path).get(), true).get());
    }
    return reply;
}

GDBusConnection* Bus()
{
    // Connected on first use; a bus that was not there is looked for again at the next call.
    static GDBusConnection* bus = nullptr;
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    if (bus)
        return bus;
    std::string address;
    std::string failure;
    if (!ScriptingSessionBusAddress(&address, &failure))
        return nullptr;
    bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    return bus;
}

}  // namespace

extern "C" PELM_EXPORT bool VQWorkflowScriptsCall(const char* name, const NSAppleEventDescriptor* arguments, Reply* reply)
{
    const std::string handler = name ? name : "";
    if (handler == "getlanglist")
        *reply = LanguageList();
    else if (handler == "getpreferencies")
        *reply = Call("GetPreferencies", {Options("useInternalFormatCocoaKey", NSNumber::numberWithBool(true).get())});
    else if (handler == "ismainapplicationactive")
        *reply = Call("IsPelmarkControllerActive");
    else if (handler == "ismainapplicationbusy")
        *reply = Call("IsDocumentBusy");
    else if (handler == "newdocument")
        *reply = Call("NewDocument");
    else if (handler == "closedocument")
        *reply = Call("CloseDocument");
    else if (handler == "getprogress")
        *reply = Call("GetDocumentProgress");
    else if (handler == "outputdir")
        *reply = OutputFolder();
    else if (handler == "setautorecognize") {
        NSRef<NSAppleEventDescriptor> flag = Argument(arguments, 1);
        *reply = Call("AutoRecognize", {NSAppleEventDescriptor::descriptorWithBoolean(flag && flag->booleanValue())});
    } else if (handler == "exportto") {
        NSRef<NSAppleEventDescriptor> path = Argument(arguments, 1);
        NSRef<NSAppleEventDescriptor> record = Argument(arguments, 2);
        if (!path || !record) {
            reply->errorNumber = -1715;
            reply->errorMessage = "ExportTo needs the output path and the parameters";
            return true;
        }
        *reply = Call("ExportTo", {NSAppleEventDescriptor::descriptorWithString(path->utf8Value()),
                                   Options("preferenciesCocoaKey", record.get())});
    } else
        return false;
    return true;
}

extern "C" PELM_EXPORT bool VQWorkflowScriptsOpenFile(const char* path)
{
    GDBusConnection* bus = Bus();
    if (!bus || !path)
        return false;
    gchar* uri = g_filename_to_uri(path, nullptr, nullptr);
    if (!uri)
        return false;
    const gchar* uris[] = {uri, nullptr};
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, ScriptingBusNames::BusName, ScriptingBusNames::ObjectPath, "org.freedesktop.Application", "Open",
        g_variant_new("(^as@a{sv})", uris, g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0)), nullptr,
        G_DBUS_CALL_FLAGS_NO_AUTO_START, CallTimeout(), nullptr, &error);
    g_free(uri);
    if (!reply) {
        g_clear_error(&error);
        return false;
    }
    g_variant_unref(reply);
    return true;
}

extern "C" PELM_EXPORT bool VQWorkflowScriptsApplicationPresent()
{
    GDBusConnection* bus = Bus();
    if (!bus)
        return false;
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                  "NameHasOwner", g_variant_new("(s)", ScriptingBusNames::BusName),
                                                  G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (!reply)
        return false;
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}
