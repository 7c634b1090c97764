/*
 * Serves the program's scripting commands on the session bus. Starting puts the controller into a
 * process-wide slot and callbacks into VQScriptingHost, then builds the definition and gives it to
 * a bus server; stopping takes these back. A request for a scanner comes in through the device
 * lookup and works only once scanThrough() has supplied a document delegate. The two command
 * classes draw on the same shared state, the slot and the host's language database.
 */
#include "PelmarkScripting.h"

#include "Cocoa/NSLog.h"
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
#include "VQAppCore/ICAScanSession.h"
#include "VQController.h"

NS_IMPLEMENT_CLASS(CVQGetLanguageCommand, NSScriptCommand)
NS_IMPLEMENT_CLASS(CVQGetVQController, NSScriptCommand)

namespace {
// The controller scripts reach, while scripting is served.
VQController*& ScriptedController()
{
    // Returned by reference so that start() and stop() can assign it. It is null whenever
    // scripting is not being served.
    static VQController* controller = nullptr;
    return controller;
}

std::string Utf8(const PObj::CUnicodeString& text)
{
    PObj::CString bytes = text.CreateString(PObj::CP_UTF8);
    return std::string(bytes.Ptr());
}

// The recognition languages the engine offers, in its order.
std::vector<ScriptingLanguageEntry> EngineLanguages()
{
    std::vector<ScriptingLanguageEntry> languages;
    PObj::CPtr<ILanguageDatabase> database = PObj::CreateObject<ILanguageDatabase>(L"Engine.LanguageDatabase");
    // Without a database the list is null and the result is empty. The list is a bare pointer
    // obtained from the database, which the smart pointer above keeps alive during the loop.
    ILanguages* list = database != nullptr ? database->Languages() : nullptr;
    for (int i = 0; list && i < list->Count(); ++i) {
        PObj::CPtr<IStdLanguage> language = list->Item(i);
        if (language == nullptr)
            continue;
        const std::string name = Utf8(language->GetInternalName());
        languages.push_back({name, name, Utf8(language->GetExternalName()), false, language->GetCategory()});
    }
    return languages;
}
}  // namespace

CPelmarkScripting::CPelmarkScripting(VQController& controller) : controller(controller) {}

CPelmarkScripting::~CPelmarkScripting()
{
    // The device lookup captures this object, so it must be taken out of the host before the
    // object is gone.
    stop();
}

bool CPelmarkScripting::start(std::string* failure)
{
    VQController* core = &controller;
    ScriptedController() = core;
    VQScriptingHost::setReadyCheck([core] { return core->isReady(); });
    VQScriptingHost::setLanguageDatabase(&EngineLanguages);
    // The callbacks are installed before the server starts, since a command may arrive as soon as
    // it does.
    VQScriptingHost::setDeviceLookup([this](const std::string& name) { return scannerNamed(name); });
    NSRef<NSXMLDocument> definition = VQScriptingSdefData();
    definitionText = definition->XMLString()->utf8();
    std::vector<ScriptingBusInterface> interfaces = VQScriptingBusInterfaces(definition.get());
    interfaces.push_back(VQScanConvertBusInterface(SOScanConvertSupport::scanConvertSupportSuiteSdef().get()));
    server = std::make_unique<ScriptingBusServer>(std::move(interfaces), definitionText);
    if (server->start(failure))
        return true;
    // The callbacks and the controller slot stay set after a failed start; stop(), which the
    // destructor also calls, clears them.
    server.reset();
    return false;
}

// Works without a running server and may be called twice. The server ends first, so that no
// command arrives while the callbacks are being emptied.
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
        // The delegate was given a bare pointer, so it has to let go before the reference here is
        // dropped.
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
    if (name.empty() || !documentDelegate)
        return nullptr;
    std::vector<std::string> names;
    NSRef<ICScannerDevice> scanner = PelmarkHost::CDeviceAcquisition::FindScanner(name, names);
    if (!scanner)
        return nullptr;
    // Reached only when the new scanner was found: an unknown name leaves the acquisition in use
    // untouched.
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
    // Filled at the first request and kept for the life of the process, even if it came out empty.
    // Later changes of the database do not show.
    if (!languages) {
        languages = NSMutableArray::array();
        for (const ScriptingLanguageEntry& language : VQScriptingHost::languageDatabase())
            languages->addObject(NSStr(language.internalName).get());
    }
    return languages;
}

NSRef<NSObject> CVQGetVQController::performDefaultImplementation()
{
    // Takes a reference of its own, so that releasing the result does not release the controller.
    return NSRef<NSObject>::retain(ScriptedController());
}
