// Method calls on the scripting bus, as any program of the user may make them: arbitrary interface
// and method names, argument types and values, sent over a private session bus to a server whose
// commands take every kind of value and check what they get as the program's own commands do. A
// call must always be answered (a value or an error); the server must never end, hang or grow.
#include <gio/gio.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Cocoa/NSDate.h"
#include "Cocoa/NSKitSupport.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSRunLoop.h"
#include "FuzzStartup.h"
#include "PObj/Object.h"
#include "PrivateSessionBus.h"
#include "Scripting/ScriptingBus.h"

using ScriptingCodes::Code;

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// An index into a list of three, checked as the program's list commands check theirs.
class FuzzIndexCommand : public NSScriptCommand {
    NS_DECLARE_CLASS(FuzzIndexCommand)
    NSRef<NSObject> performDefaultImplementation() override
    {
        auto* index = dynamic_cast<NSNumber*>(directParameter());
        NSAssertText(index, "Direct argument must be NSNumber");
        const long long at = index->longLongValue();
        NSAssertText(at >= 0 && at < 3, "index " + std::to_string(at) + " beyond the list");
        return NSStr(std::string(1, char('a' + at)));
    }
};

// Takes a file and every kind of named value; fails in one of the ways commands fail when told to.
class FuzzExportCommand : public NSScriptCommand {
    NS_DECLARE_CLASS(FuzzExportCommand)
    NSRef<NSObject> performDefaultImplementation() override
    {
        NSDictionary* given = arguments();
        if (auto* pages = dynamic_cast<NSNumber*>(given ? given->objectForKey(NSStr("PageCount").get()) : nullptr)) {
            switch (pages->intValue()) {
            case 1: POBJ_INTERNAL_ERROR(); break;
            case 2: PObj::GenerateCheck(PObj::CError(L"ERR_FUZZ_REFUSED"), L"pages");
            case 3: NSAssertText(false, "three pages"); break;
            case 4: {
                setScriptErrorNumber(int(Code("busy")));
                setScriptErrorString(NSStr("busy").get());
                return {};
            }
            default: break;
            }
        }
        return NSRef<NSObject>::retain(directParameter());
    }
};

// Answers what it was given, whatever it is.
class FuzzEchoCommand : public NSScriptCommand {
    NS_DECLARE_CLASS(FuzzEchoCommand)
    NSRef<NSObject> performDefaultImplementation() override { return NSRef<NSObject>::retain(directParameter()); }
};

NS_IMPLEMENT_CLASS(FuzzIndexCommand, NSScriptCommand)
NS_IMPLEMENT_CLASS(FuzzExportCommand, NSScriptCommand)
NS_IMPLEMENT_CLASS(FuzzEchoCommand, NSScriptCommand)

ScriptCommandDefinition Command(const char* term, const std::string& eventID, const char* cls, ScriptValueType result)
{
    ScriptCommandDefinition command;
    command.termKey = term;
    command.eventClass = Code("FZsc");
    command.eventID = ScriptingFourCharCode(eventID);
    command.className = cls;
    command.resultType = result;
    return command;
}

std::vector<ScriptingBusInterface> Interfaces()
{
    const std::vector<ScriptEnumerator> papers = {{"A4", Code("pA4 "), 10}, {"A5", Code("pA5 "), 11}};
    ScriptCommandDefinition index = Command("getItemForIndexCommand", "indx", "FuzzIndexCommand", ScriptValueType::Text);
    index.hasDirectParameter = true;
    index.directParameter = {"index", Code("----"), "", ScriptValueType::Integer, false, {}};

    ScriptCommandDefinition exportFile = Command("exportToFileCommandValue", "xprt", "FuzzExportCommand", ScriptValueType::File);
    exportFile.hasDirectParameter = true;
    exportFile.directParameter = {"file", Code("----"), "", ScriptValueType::File, false, {}};
    exportFile.parameters = {
        {"paperSize", Code("papr"), "PaperSize", ScriptValueType::Enumeration, true, papers},
        {"pdfaCompatible", Code("pdfa"), "PDFACompatible", ScriptValueType::Boolean, true, {}},
        {"pages", Code("page"), "PageCount", ScriptValueType::Integer, true, {}},
        {"title", Code("titl"), "Title", ScriptValueType::Text, false, {}},
        {"settings", Code("sett"), "Settings", ScriptValueType::Record, true, {}},
        {"languages", Code("lang"), "Languages", ScriptValueType::List, true, {}},
        {"anything", Code("anyt"), "Anything", ScriptValueType::Any, true, {}},
    };

    std::vector<ScriptCommandDefinition> echoes;
    const std::pair<const char*, ScriptValueType> kinds[] = {
        {"echoTextCommand", ScriptValueType::Text},        {"echoIntegerCommand", ScriptValueType::Integer},
        {"echoBooleanCommand", ScriptValueType::Boolean},  {"echoFileCommand", ScriptValueType::File},
        {"echoEnumerationCommand", ScriptValueType::Enumeration}, {"echoRecordCommand", ScriptValueType::Record},
        {"echoListCommand", ScriptValueType::List},        {"echoAnyCommand", ScriptValueType::Any},
    };
    int n = 0;
    for (const auto& [term, type] : kinds) {
        const std::string id = "ec" + std::to_string(n++) + " ";
        ScriptCommandDefinition echo = Command(term, id.substr(0, 4), "FuzzEchoCommand", type);
        echo.hasDirectParameter = true;
        echo.directParameter = {"value", Code("----"), "", type, true, papers};
        echoes.push_back(echo);
    }
    echoes.push_back(index);
    return {{ScriptingBusNames::ScriptingInterface, echoes, true},
            {ScriptingBusNames::ScanConvertInterface, {exportFile}, false}};
}

const char* const KnownMethods[] = {"EchoText", "EchoInteger", "EchoBoolean", "EchoFile",   "EchoEnumeration",
                                    "EchoRecord", "EchoList",  "EchoAny",     "GetItemForIndex", "ExportToFile",
                                    "Get",       "GetAll",     "Set",         "Introspect"};
const char* const KnownInterfaces[] = {ScriptingBusNames::ScriptingInterface, ScriptingBusNames::ScanConvertInterface,
                                       "org.freedesktop.DBus.Properties", "org.freedesktop.DBus.Introspectable"};

GDBusConnection* caller = nullptr;

// The bytes of one input, taken from the front.
struct Input {
    const uint8_t* data;
    size_t size;
    uint8_t Byte() { return size ? (size--, *data++) : 0; }
    std::string Text(size_t most)
    {
        size_t length = Byte() % (most + 1);
        if (length > size)
            length = size;
        std::string text(reinterpret_cast<const char*>(data), length);
        data += length;
        size -= length;
        return text;
    }
};

// The arguments: a value in GVariant's text form, or a type and raw bytes read in that type; a
// value that is not a tuple is the only argument.
GVariant* Arguments(Input& input)
{
    GVariant* value = nullptr;
    if (input.Byte() % 2 == 0) {
        // GLib's parser takes UTF-8 only (and complains of anything else).
        const std::string text = input.Text(255);
        if (g_utf8_validate(text.c_str(), static_cast<gssize>(text.size()), nullptr))
            value = g_variant_parse(nullptr, text.c_str(), nullptr, nullptr, nullptr);
    } else {
        const std::string type = input.Text(16);
        // Raw bytes for the types without texts: GLib checks raw texts with loud complaints, and
        // the text form above gives texts of every kind.
        if (g_variant_type_string_is_valid(type.c_str()) && g_variant_type_is_definite(G_VARIANT_TYPE(type.c_str())) &&
            type.find_first_of("sogv") == std::string::npos) {
            const std::string bytes = input.Text(255);
            GVariant* raw = g_variant_new_from_data(G_VARIANT_TYPE(type.c_str()), g_memdup2(bytes.data(), bytes.size()),
                                                    bytes.size(), FALSE, g_free, nullptr);
            // Only data already in normal form is sent: what is not, no peer can put on the bus.
            raw = g_variant_ref_sink(raw);
            if (g_variant_is_normal_form(raw))
                value = g_variant_ref(raw);
            g_variant_unref(raw);
        }
    }
    // Held, never floating: the caller gives it up after the call.
    if (!value)
        return g_variant_ref_sink(g_variant_new("()"));
    value = g_variant_ref_sink(value);
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_TUPLE))
        return value;
    GVariant* tuple = g_variant_ref_sink(g_variant_new_tuple(&value, 1));
    g_variant_unref(value);
    return tuple;
}

void OneCall(Input& input)
{
    const uint8_t pick = input.Byte();
    const std::string interfaceName =
        pick & 0x80 ? input.Text(64) : KnownInterfaces[pick % (sizeof KnownInterfaces / sizeof *KnownInterfaces)];
    const uint8_t name = input.Byte();
    const std::string method = name & 0x80 ? input.Text(64) : KnownMethods[name % (sizeof KnownMethods / sizeof *KnownMethods)];
    if (!g_dbus_is_interface_name(interfaceName.c_str()) || !g_dbus_is_member_name(method.c_str()))
        return;
    GVariant* parameters = Arguments(input);
    GError* error = nullptr;
    const bool done = ScriptingTesting::WhileTheLoopRuns<bool>([&]() {
        GVariant* reply = g_dbus_connection_call_sync(caller, ScriptingBusNames::BusName, ScriptingBusNames::ObjectPath,
                                                      interfaceName.c_str(), method.c_str(), parameters, nullptr,
                                                      G_DBUS_CALL_FLAGS_NONE, 8000, nullptr, &error);
        if (std::getenv("FUZZ_TRACE")) {
            gchar* sent = g_variant_print(parameters, TRUE);
            gchar* answer = reply ? g_variant_print(reply, TRUE) : nullptr;
            std::fprintf(stderr, "%s.%s%s -> %s\n", interfaceName.c_str(), method.c_str(), sent,
                         answer ? answer : (error ? error->message : "?"));
            g_free(sent);
            g_free(answer);
        }
        if (reply)
            g_variant_unref(reply);
        return true;
    });
    g_variant_unref(parameters);
    if (!done)
        Fail("the call was not made");
    if (error) {
        // The server must answer every call: a time-out is a hang, a lost peer is its end.
        if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT))
            Fail("the server did not answer");
        if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
            g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER))
            Fail("the server left the bus");
        g_error_free(error);
    }
}

// A private "dbus-daemon --session" that ends with the harness however the harness ends, its
// address in DBUS_SESSION_BUS_ADDRESS.
void StartPrivateBus()
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        Fail("no pipe");
    char program[] = "dbus-daemon", session[] = "--session", noFork[] = "--nofork", print[] = "--print-address=1";
    char* argv[] = {program, session, noFork, print, nullptr};
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(0);
        dup2(pipeFds[1], 1);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execvp(argv[0], argv);
        _exit(127);
    }
    close(pipeFds[1]);
    std::string address;
    char c = 0;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n')
        address += c;
    close(pipeFds[0]);
    if (pid < 0 || address.empty())
        Fail("no private session bus (dbus-daemon)");
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzzing::Start();
    StartPrivateBus();
    static ScriptingBusServer* server = new ScriptingBusServer(Interfaces(), "<dictionary title=\"Fuzz\"/>");
    std::string failure;
    if (!server->start(&failure))
        Fail(failure.c_str());
    GError* error = nullptr;
    caller = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!caller)
        Fail("no connection to the private session bus");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1024)
        return 0;
    Input input{data, size};
    Fuzzing::Refusing([&]() { OneCall(input); });
    return 0;
}
