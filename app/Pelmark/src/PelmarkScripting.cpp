/*
 * Serves scripting calls to the running core over a bus. CPelmarkScripting installs the hooks the
 * core's scripting asks (readiness, languages, devices), gathers the interfaces and runs the
 * server between start() and stop(). The command classes hold no link to that object: they reach
 * the controller through a static pointer and the languages through VQScriptingHost. An Open call
 * works in two steps, checking and accepting its files while the caller waits and importing them
 * later on the main run loop. scanThrough() has to come before a device lookup can find a scanner.
 */
#include "PelmarkScripting.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <set>
#include <unistd.h>

#include "Cocoa/NSLog.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSURL.h"
#include "Engine/Languages.h"
#include "PObj/Object.h"
#include "PObj/Ptr.h"
#include "Scripting/ScriptingBus.h"
#include "VQAppCore/ScriptExportCommand.h"
#include "VQAppCore/ScriptScanConvert.h"
#include "VQAppCore/ScriptingDefinition.h"
#include "DeviceAcquisition.h"
#include "TerminalDocumentDelegate.h"
#include "Cocoa/NSPropertyList.h"
#include "Cocoa/NSUserDefaults.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/ICAScanSession.h"
#include "VQAppCore/ImportSettings.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/ScriptDocumentOperations.h"
#include "VQAppCore/VQDocument.h"
#include "VQSharedLib/SharedNames.h"
#include "VQAppCore/VQController.h"

NS_IMPLEMENT_CLASS(CVQGetLanguageCommand, NSScriptCommand)
NS_IMPLEMENT_CLASS(CVQGetVQController, NSScriptCommand)
NS_IMPLEMENT_CLASS(CPelmarkOpenCommand, NSScriptCommand)

namespace {
// The controller scripts reach, while scripting is served.
VQController*& ScriptedController()
{
    // Set by start() and cleared by stop(). The pointer owns nothing, so the controller has to
    // live at least until stop().
    static VQController* controller = nullptr;
    return controller;
}

std::string Utf8(const PObj::CUnicodeString& text)
{
    // The converted bytes stay in a local because Ptr() points into them until the std::string has
    // its copy. That copy ends at the first zero character.
    PObj::CString bytes = text.CreateString(PObj::CP_UTF8);
    return std::string(bytes.Ptr());
}

// The recognition languages the engine offers, in its order.
std::vector<ScriptingLanguageEntry> EngineLanguages()
{
    std::vector<ScriptingLanguageEntry> languages;
    PObj::CPtr<ILanguageDatabase> database = PObj::CreateObject<ILanguageDatabase>(L"Engine.LanguageDatabase");
    ILanguages* list = database != nullptr ? database->Languages() : nullptr;
    // Without a database or a list the loop does not run and the answer is an empty vector, not an
    // error. An entry the list cannot give is skipped, so positions here may differ from the
    // engine's.
    for (int i = 0; list && i < list->Count(); ++i) {
        PObj::CPtr<IStdLanguage> language = list->Item(i);
        if (language == nullptr)
            continue;
        const std::string name = Utf8(language->GetInternalName());
        // The internal name fills the first two fields, so scripts see the engine's own name, and
        // the external name goes in beside it.
        languages.push_back({name, name, Utf8(language->GetExternalName()), false, language->GetCategory()});
    }
    return languages;
}
}  // namespace

CPelmarkScripting::CPelmarkScripting(VQController& controller) : controller(controller) {}

CPelmarkScripting::~CPelmarkScripting()
{
    stop();
}

// The hooks are set before the server starts, so that the first call already finds them. When the
// server cannot start, the hooks stay installed until stop(), which the destructor also runs.
bool CPelmarkScripting::start(std::string* failure)
{
    VQController* core = &controller;
    ScriptedController() = core;
    VQScriptingHost::setReadyCheck([core] { return core->isReady(); });
    VQScriptingHost::setLanguageDatabase(&EngineLanguages);
    // This hook captures the object itself, which is why stop() must clear it before the object
    // goes.
    VQScriptingHost::setDeviceLookup([this](const std::string& name) { return scannerNamed(name); });
    NSRef<NSXMLDocument> definition = VQScriptingSdefData();
    // The text is kept in a member and given to the server along with the interfaces built from
    // the same definition.
    definitionText = definition->XMLString()->utf8();
    std::vector<ScriptingBusInterface> interfaces = VQScriptingBusInterfaces(definition.get());
    interfaces.push_back(VQScanConvertBusInterface(SOScanConvertSupport::scanConvertSupportSuiteSdef().get()));
    interfaces.push_back(CPelmarkOpenCommand::busInterface());
    server = std::make_unique<ScriptingBusServer>(std::move(interfaces), definitionText);
    if (server->start(failure))
        return true;
    server.reset();
    return false;
}

// The server goes first, so that no call is served while the hooks are being taken away. A second
// stop() finds no server and no acquisition and just clears the hooks again, so an explicit stop()
// followed by the destructor's is fine.
void CPelmarkScripting::stop()
{
    if (server)
        server->stop();
    server.reset();
    VQScriptingHost::setReadyCheck({});
    VQScriptingHost::setLanguageDatabase({});
    VQScriptingHost::setDeviceLookup({});
    if (documentDelegate && acquisition) {
        acquisition->cancel();
        documentDelegate->setAcquisition(nullptr);
    }
    acquisition = nullptr;
    ScriptedController() = nullptr;
}

void CPelmarkScripting::scanThrough(PelmarkHost::CTerminalDocumentDelegate* delegate, PelmarkHost::CTerminalUIController* terminal)
{
    documentDelegate = delegate;
    terminalUI = terminal;
}

// The scanner of that name as the core's current device; its pages come through a new acquisition.
NSRef<NSObject> CPelmarkScripting::scannerNamed(const std::string& name)
{
    // Without a delegate there is nobody to receive pages, so until scanThrough() has run every
    // name answers null.
    if (name.empty() || !documentDelegate)
        return nullptr;
    std::vector<std::string> names;
    NSRef<ICScannerDevice> scanner = PelmarkHost::CDeviceAcquisition::FindScanner(name, names);
    if (!scanner)
        return nullptr;
    // The running acquisition is cancelled only once the new scanner has been found: an unknown
    // name leaves the current one working.
    if (acquisition)
        acquisition->cancel();
    acquisition = NSMake<PelmarkHost::CDeviceAcquisition>(scanner.get(), terminalUI);
    documentDelegate->setAcquisition(acquisition.get());
    return ICADeviceWrapper::ICADeviceWrapperWithDevice(scanner.get());
}

NSRef<NSObject> CVQGetLanguageCommand::performDefaultImplementation()
{
    // The languages' internal names, in the database's order.
    static NSRef<NSMutableArray> languages;
    // Built at the first call and kept for the life of the process; later calls do not ask the
    // database again.
    if (!languages) {
        languages = NSMutableArray::array();
        for (const ScriptingLanguageEntry& language : VQScriptingHost::languageDatabase())
            languages->addObject(NSStr(language.internalName).get());
    }
    return languages;
}

namespace {
// The files a list named to be imported without reading, until they come.
std::set<std::string>& UnreadFiles()
{
    static std::set<std::string> files;
    return files;
}

std::string PathOfItem(NSObject* item)
{
    if (auto* url = dynamic_cast<NSURL*>(item))
        return url->path() ? url->path()->utf8() : std::string();
    if (auto* text = dynamic_cast<NSString*>(item)) {
        const std::string value = text->utf8();
        if (value.rfind("file:", 0) == 0) {
            NSRef<NSURL> url = NSURL::URLWithString(text);
            return url && url->path() ? url->path()->utf8() : std::string();
        }
        return value;
    }
    return {};
}

// The list's files when the file is such a list.
bool ReadUnreadList(const std::string& path)
{
    // The length test comes first because size() is unsigned: for "a.png", 5 - 6 would wrap round
    // to a huge position. The ending is matched in lower case only.
    if (path.size() < 6 || path.compare(path.size() - 6, 6, ".plist") != 0)
        return false;
    const auto read = NSPropertyListReadFile(NSStr(path).get());  // holds the list while it is read
    auto* list = dynamic_cast<NSDictionary*>(read.get());
    NSObject* files = list ? list->objectForKey(NSString::stringWithUnicodeString(PObj::CUnicodeString(PelmarkNotProcessInFiles)).get()) : nullptr;
    if (!files)
        return false;
    // The key may hold an array or a single item; items that give no path are passed over.
    if (auto* array = dynamic_cast<NSArray*>(files)) {
        for (NSUInteger i = 0; i < array->count(); ++i)
            if (const std::string named = PathOfItem(array->objectAtIndex(i)); !named.empty())
                UnreadFiles().insert(named);
    } else if (const std::string named = PathOfItem(files); !named.empty()) {
        UnreadFiles().insert(named);
    }
    return true;
}
}  // namespace

ScriptingBusInterface CPelmarkOpenCommand::busInterface()
{
    ScriptCommandDefinition open;
    open.termKey = "open";
    open.eventClass = ScriptingFourCharCode("aevt");
    open.eventID = ScriptingFourCharCode("odoc");
    // Has to match the class name given to NS_IMPLEMENT_CLASS above.
    open.className = "CPelmarkOpenCommand";
    open.hasDirectParameter = true;
    open.directParameter.name = "uris";
    open.directParameter.code = ScriptingFourCharCode("----");
    open.directParameter.type = ScriptValueType::List;
    open.directParameter.optional = false;
    // The platform data of the desktop's callers (taken and not used).
    for (const char* key : {"desktop-startup-id", "activation-token"}) {
        ScriptParameterDefinition data;
        data.name = key;
        data.code = ScriptingFourCharCode(std::string(key) == "activation-token" ? "actT" : "dsID");
        data.cocoaKey = key;
        data.type = ScriptValueType::Text;
        open.parameters.push_back(data);
    }
    ScriptingBusInterface interface;
    interface.name = "org.freedesktop.Application";
    interface.commands.push_back(open);
    return interface;
}

namespace {
// The file a URI of an Open names; empty, with the reason, when it is not a file URI.
std::string FileOfUri(NSObject* item, std::string* reason)
{
    const auto* text = dynamic_cast<NSString*>(item);
    const std::string value = text ? text->utf8() : std::string();
    // Stricter than PathOfItem: a plain path such as "/a/b.png" is refused here, since callers of
    // this interface pass URIs.
    NSRef<NSURL> url = value.rfind("file:", 0) == 0 ? NSURL::URLWithString(text) : NSRef<NSURL>();
    const std::string path = url && url->isFileURL() && url->path() ? url->path()->utf8() : std::string();
    if (path.empty() || path[0] != '/')
        *reason = "not a file URI: \"" + value + "\" (a file is given as file:///folder/name)";
    return path;
}
}  // namespace

NSRef<NSObject> CPelmarkOpenCommand::performDefaultImplementation()
{
    if (!VQScriptingHost::isReady() || VQSIsDocumentBusy::isDocumentBusy() || !HasPacketDoc()) {
        SODocumentOperations::reportBusy(this);
        return {};
    }
    // Every URI is checked before a file is taken: a wrong one refuses the whole call.
    auto* items = dynamic_cast<NSArray*>(directParameter());
    std::vector<std::string> paths;
    // A direct parameter that is not an array leaves paths empty, and the call then ends below
    // without an error.
    for (NSUInteger i = 0; items && i < items->count(); ++i) {
        std::string reason;
        const std::string path = FileOfUri(items->objectAtIndex(i), &reason);
        if (path.empty()) {
            NSLog("Open: %s", reason.c_str());
            setScriptErrorNumber(ScriptingErrors::errAEWrongDataType);
            setScriptErrorString(NSStr(reason).get());
            return {};
        }
        if (::access(path.c_str(), R_OK) != 0) {
            // errno is read straight after access(), before logging or another call can change it.
            const std::string failure = path + ": " + std::strerror(errno);
            NSLog("Open: %s", failure.c_str());
            setScriptErrorNumber(-43);  // the usual "file not found" of scripts
            setScriptErrorString(NSStr(failure).get());
            return {};
        }
        paths.push_back(path);
    }
    auto images = NSMutableArray::array();
    bool unread = false;
    // Order matters: a list must come before the files it names, in this call or an earlier one.
    // With a list naming /x/1.png followed by /x/1.png, the list is dropped from the import, the
    // name is found in the set and unread becomes true.
    for (const std::string& path : paths) {
        if (ReadUnreadList(path))
            continue;
        unread = unread || UnreadFiles().erase(path) > 0;
        images->addObject(NSURL::fileURLWithPath(NSStr(path).get(), false).get());
    }
    // A call that brought only lists succeeds here; their names wait in the set for a later call.
    if (images->count() == 0)
        return {};
    CPacketDoc* document = GetPacketDoc();
    if (!document->HasBatch())
        document->CreateUntitledBatch(false);
    // Asked only after a batch is sure to have been requested, so a program with no batch open can
    // still take files.
    if (!GetVQDocument()) {
        setScriptErrorNumber(-1);
        setScriptErrorString(NSStr("No document takes the files").get());
        return {};
    }
    // The files are taken: the call is answered now, and they are imported (and read, when the
    // user's settings say so) on the main loop's next turn. The document is busy from here until
    // the last page is read.
    auto job = std::make_shared<VQSIsDocumentBusy::ExportRun>();
    NSRef<NSArray> taken = images;
    NSRunLoop::mainRunLoop()->performBlock([job, taken, unread] {
        // Fetched anew rather than captured, because the document may close between the answer and
        // this turn of the loop.
        VQDocument* pages = GetVQDocument();
        if (!pages) {
            NSLog("Open: the document was closed before its files were imported");
            return;
        }
        // Files a list named come in without being read; the user's choice is kept.
        NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
        NSRef<NSString> readKey = NSStr(ImportReadImportedPages);
        // The user's value is saved before it is switched off and put back after the import. The
        // catch sits between the two, so a CException does not skip the restore.
        const bool read = defaults->boolForKey(readKey.get());
        if (unread)
            defaults->setBool(false, readKey.get());
        try {
            pages->importFiles(taken.get(), nullptr);
        } catch (PObj::CException* e) {
            NSLog("Open: the files could not be imported");
            // These exceptions are thrown as pointers, so whoever catches one has to free it.
            e->Delete();
        }
        if (unread)
            defaults->setBool(read, readKey.get());
    });
    return {};
}

NSRef<NSObject> CVQGetVQController::performDefaultImplementation()
{
    // The static pointer holds no reference, so the caller is given one of its own.
    return NSRef<NSObject>::retain(ScriptedController());
}
