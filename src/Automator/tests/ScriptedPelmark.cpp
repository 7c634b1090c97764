#include "ScriptedPelmark.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ActionKit/AVQExportToActionBase.h"
#include "Cocoa/NSDistributedNotificationCenter.h"
#include "VQSharedLib/SharedNames.h"

namespace {

const char* const kIntrospection = R"(<node>
 <interface name="com.zarvo.Pelmark.Scripting">
  <method name="IsPelmarkControllerActive"><arg type="b" direction="out"/></method>
  <method name="IsDocumentBusy"><arg type="b" direction="out"/></method>
  <method name="NewDocument"/>
  <method name="CloseDocument"/>
  <method name="GetDocumentProgress"><arg type="i" direction="out"/></method>
  <method name="GetOutputDir"><arg type="s" direction="out"/></method>
  <method name="AutoRecognize"><arg type="b" direction="in"/><arg type="b" direction="out"/></method>
  <method name="GetPreferencies"><arg type="a{sv}" direction="in"/><arg type="a{sv}" direction="out"/></method>
  <method name="ExportTo"><arg type="s" direction="in"/><arg type="a{sv}" direction="in"/><arg type="s" direction="out"/></method>
  <method name="GetLanguagesCount"><arg type="i" direction="out"/></method>
  <method name="GetLanguageKeyForIndex"><arg type="i" direction="in"/><arg type="s" direction="out"/></method>
  <method name="GetOCRLanguageForKey"><arg type="s" direction="in"/><arg type="s" direction="out"/></method>
  <method name="HasDictionarySupportForLanguageWithKey"><arg type="s" direction="in"/><arg type="b" direction="out"/></method>
  <method name="GetOCRLanguageGroupWithKey"><arg type="s" direction="in"/><arg type="s" direction="out"/></method>
 </interface>
 <interface name="org.freedesktop.Application">
  <method name="Open"><arg type="as" direction="in"/><arg type="a{sv}" direction="in"/></method>
 </interface>
</node>)";

}  // namespace

struct ScriptedPelmark::State {
    mutable std::mutex mutex;
    ScriptedPelmarkScript script;
    std::vector<std::string> calls;
    std::map<std::string, std::string> record;
    std::string exportPath;
    std::vector<std::string> opened;
    bool autoRecognize = true;
    unsigned listMode = 0;
    std::string listText;
    int busyCalls = 0;
    int refusals = 0;
    int slowAnswers = 0;
    std::string folder;

    std::thread thread;
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    GDBusConnection* bus = nullptr;
    guint registrations[2] = {0, 0};
    GDBusMethodInvocation* heldExport = nullptr;
    int progressDuringExport = 0;
    std::atomic<bool> ready{false};
    std::atomic<bool> failed{false};

    std::map<std::string, std::string> lookup(const std::string& identifier)
    {
        for (const auto& language : script.languages)
            if (language.at("identifier") == identifier)
                return language;
        return {};
    }

    void releaseName()
    {
        g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "ReleaseName", g_variant_new("(s)", "com.zarvo.Pelmark"), nullptr,
                                    G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    }

    void call(const gchar* interfaceName, const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation)
    {
        std::unique_lock<std::mutex> lock(mutex);
        const std::string name = method;
        calls.push_back(name);
        if (std::string(interfaceName) == "org.freedesktop.Application") {
            GVariant* uris = g_variant_get_child_value(parameters, 0);
            const gchar* uri = nullptr;
            if (g_variant_n_children(uris) > 0)
                g_variant_get_child(uris, 0, "&s", &uri);
            gchar* path = uri ? g_filename_from_uri(uri, nullptr, nullptr) : nullptr;
            const std::string file = path ? path : "";
            g_free(path);
            g_variant_unref(uris);
            const bool isList = file.size() > 6 && file.substr(file.size() - 6) == ".plist";
            if (isList) {
                struct stat info {};
                listMode = stat(file.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
                std::ifstream in(file);
                listText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
            if (!isList && (script.refusedOpens < 0 || refusals < script.refusedOpens)) {
                ++refusals;
                const bool cancel = script.cancelOnRefusedOpen && refusals == 1;
                lock.unlock();
                if (cancel)
                    NSDistributedNotificationCenter::defaultCenter()->postNotificationName(AVQString(PelmarkCancelProcess).get(),
                                                                                          nullptr, nullptr, true);
                g_dbus_method_invocation_return_dbus_error(invocation, "com.zarvo.Pelmark.ScriptError", "-1: busy");
                return;
            }
            opened.push_back(file);
            if (!isList && slowAnswers < script.slowOpens) {
                ++slowAnswers;
                const int delay = script.openDelayMilliseconds;
                lock.unlock();
                std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            }
            g_dbus_method_invocation_return_value(invocation, nullptr);
            return;
        }
        GVariant* answer = nullptr;
        if (name == "IsPelmarkControllerActive")
            answer = g_variant_new("(b)", script.active);
        else if (name == "IsDocumentBusy") {
            const int index = busyCalls++;
            if (script.busyFails) {
                g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed", "broken");
                return;
            }
            if (index == 0)
                answer = g_variant_new("(b)", script.busyAtStart);
            else if (index - 1 < script.busyAnswers)
                answer = g_variant_new("(b)", TRUE);
            else if (index - 1 < script.busyAnswers + script.slowBusyAnswers) {
                const int delay = script.busyDelayMilliseconds;
                lock.unlock();
                std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", TRUE));
                return;
            } else
                answer = g_variant_new("(b)", FALSE);
        } else if (name == "NewDocument" || name == "CloseDocument")
            answer = nullptr;
        else if (name == "GetDocumentProgress") {
            answer = g_variant_new("(i)", 42);
            if (heldExport) {
                ++progressDuringExport;
                if (progressDuringExport >= script.exportLastsForProgressCalls) {
                    g_dbus_method_invocation_return_value(heldExport, g_variant_new("(s)", exportPath.c_str()));
                    heldExport = nullptr;
                }
            }
        }
        else if (name == "GetOutputDir")
            answer = g_variant_new("(s)", folder.c_str());
        else if (name == "AutoRecognize") {
            gboolean flag = FALSE;
            g_variant_get(parameters, "(b)", &flag);
            answer = g_variant_new("(b)", autoRecognize);
            autoRecognize = flag;
        } else if (name == "GetPreferencies") {
            GVariantBuilder builder;
            g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
            for (const auto& [key, value] : script.preferences)
                g_variant_builder_add(&builder, "{sv}", key.c_str(), g_variant_new_string(value.c_str()));
            answer = g_variant_new("(a{sv})", &builder);
        } else if (name == "ExportTo") {
            const gchar* path = nullptr;
            GVariant* options = nullptr;
            g_variant_get(parameters, "(&s@a{sv})", &path, &options);
            exportPath = path;
            record.clear();
            GVariant* preferences = g_variant_lookup_value(options, "preferenciesCocoaKey", nullptr);
            if (preferences && g_variant_is_of_type(preferences, G_VARIANT_TYPE("a{sv}"))) {
                GVariantIter iter;
                g_variant_iter_init(&iter, preferences);
                const gchar* key = nullptr;
                GVariant* value = nullptr;
                while (g_variant_iter_next(&iter, "{&sv}", &key, &value)) {
                    gchar* printed = g_variant_print(value, FALSE);
                    record[key] = printed;
                    g_free(printed);
                    g_variant_unref(value);
                }
            }
            if (preferences)
                g_variant_unref(preferences);
            g_variant_unref(options);
            if (script.leaveBusAtExport)
                releaseName();
            if (!script.exportError.empty()) {
                const std::string message = "-1: " + script.exportError;
                g_dbus_method_invocation_return_dbus_error(invocation, "com.zarvo.Pelmark.ScriptError", message.c_str());
                return;
            }
            for (const auto& [file, content] : script.outputs)
                std::ofstream(folder + "/" + file) << content;
            if (!script.errorLog.empty())
                std::ofstream(folder + "/_error.plist") << script.errorLog;
            if (script.exportLastsForProgressCalls > 0) {
                // The export goes on: the answer comes with the progress calls.
                progressDuringExport = 0;
                heldExport = invocation;
                return;
            }
            answer = g_variant_new("(s)", exportPath.c_str());
        } else if (name == "GetLanguagesCount")
            answer = g_variant_new("(i)", int(script.languages.size()));
        else if (name == "GetLanguageKeyForIndex") {
            gint32 index = 0;
            g_variant_get(parameters, "(i)", &index);
            answer = g_variant_new("(s)", index >= 0 && size_t(index) < script.languages.size()
                                              ? script.languages[size_t(index)].at("identifier").c_str()
                                              : "");
        } else {
            const gchar* key = nullptr;
            g_variant_get(parameters, "(&s)", &key);
            auto language = lookup(key);
            if (name == "GetOCRLanguageForKey")
                answer = g_variant_new("(s)", language["name"].c_str());
            else if (name == "HasDictionarySupportForLanguageWithKey")
                answer = g_variant_new("(b)", language["dictionary"] == "yes");
            else
                answer = g_variant_new("(s)", language["group"].c_str());
        }
        g_dbus_method_invocation_return_value(invocation, answer);
    }
};

namespace {

void MethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar* interfaceName, const gchar* method,
                GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data)
{
    static_cast<ScriptedPelmark::State*>(data)->call(interfaceName, method, parameters, invocation);
}

const GDBusInterfaceVTable kVTable = {MethodCall, nullptr, nullptr, {nullptr}};

}  // namespace

ScriptedPelmark::ScriptedPelmark() : state(new State)
{
    folder = AVQPrivateTemporaryFolder() + "/scriptDir-test-" + std::to_string(getpid());
    mkdir(folder.c_str(), 0700);
    state->folder = folder;
}

ScriptedPelmark::~ScriptedPelmark()
{
    stop();
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    delete state;
}

bool ScriptedPelmark::start(const std::string& address)
{
    State* s = state;
    s->thread = std::thread([s, address]() {
        s->context = g_main_context_new();
        g_main_context_push_thread_default(s->context);
        s->loop = g_main_loop_new(s->context, FALSE);
        s->bus = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        GDBusNodeInfo* node = s->bus ? g_dbus_node_info_new_for_xml(kIntrospection, nullptr) : nullptr;
        GVariant* owned = nullptr;
        if (node) {
            for (int i = 0; i < 2; ++i)
                s->registrations[i] = g_dbus_connection_register_object(s->bus, "/com/zarvo/Pelmark", node->interfaces[i],
                                                                        &kVTable, s, nullptr, nullptr);
            owned = g_dbus_connection_call_sync(s->bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "RequestName",
                                                g_variant_new("(su)", "com.zarvo.Pelmark", 4u), G_VARIANT_TYPE("(u)"),
                                                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
            g_dbus_node_info_unref(node);
        }
        guint32 result = 0;
        if (owned) {
            g_variant_get(owned, "(u)", &result);
            g_variant_unref(owned);
        }
        if (result != 1)
            s->failed = true;
        s->ready = true;
        if (!s->failed)
            g_main_loop_run(s->loop);
        for (guint registration : s->registrations)
            if (registration)
                g_dbus_connection_unregister_object(s->bus, registration);
        if (s->bus) {
            g_dbus_connection_close_sync(s->bus, nullptr, nullptr);
            g_object_unref(s->bus);
        }
        g_main_context_pop_thread_default(s->context);
        g_main_loop_unref(s->loop);
        g_main_context_unref(s->context);
    });
    while (!s->ready)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (s->failed) {
        s->thread.join();
        return false;
    }
    return true;
}

void ScriptedPelmark::stop()
{
    if (!state->thread.joinable())
        return;
    if (state->loop)
        g_main_loop_quit(state->loop);
    state->thread.join();
}

int ScriptedPelmark::progressCallsDuringExport() const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->progressDuringExport;
}

void ScriptedPelmark::setScript(const ScriptedPelmarkScript& script)
{
    std::lock_guard<std::mutex> lock(state->mutex);
    state->script = script;
    state->busyCalls = 0;
    state->refusals = 0;
    state->slowAnswers = 0;
}

std::vector<std::string> ScriptedPelmark::calls() const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->calls;
}

void ScriptedPelmark::clearCalls()
{
    std::lock_guard<std::mutex> lock(state->mutex);
    state->calls.clear();
    state->opened.clear();
    state->record.clear();
}

std::map<std::string, std::string> ScriptedPelmark::exportRecord() const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->record;
}

std::string ScriptedPelmark::exportPath() const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->exportPath;
}

std::vector<std::string> ScriptedPelmark::openedFiles() const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->opened;
}

unsigned ScriptedPelmark::listMode() const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->listMode;
}

std::string ScriptedPelmark::listText() const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->listText;
}

bool ScriptedPelmark::reclaimName()
{
    GVariant* owned = g_dbus_connection_call_sync(state->bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "RequestName",
                                                  g_variant_new("(su)", "com.zarvo.Pelmark", 4u), G_VARIANT_TYPE("(u)"),
                                                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    guint32 result = 0;
    if (owned) {
        g_variant_get(owned, "(u)", &result);
        g_variant_unref(owned);
    }
    return result == 1;
}

bool ScriptedPelmark::autoRecognize() const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->autoRecognize;
}

void ScriptedPelmark::clearOutputFolder()
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        std::filesystem::remove_all(entry.path(), error);
}
