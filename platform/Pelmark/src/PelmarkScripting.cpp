#include "PelmarkScripting.h"

#include "Engine/Languages.h"
#include "PObj/Object.h"
#include "PObj/Ptr.h"
#include "Scripting/ScriptingBus.h"
#include "VQAppCore/ScriptExportCommand.h"
#include "VQAppCore/ScriptScanConvert.h"
#include "VQAppCore/ScriptingDefinition.h"
#include "VQController.h"

namespace {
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
    stop();
}

bool CPelmarkScripting::start(std::string* failure)
{
    VQController* core = &controller;
    VQScriptingHost::setReadyCheck([core] { return core->isReady(); });
    VQScriptingHost::setLanguageDatabase(&EngineLanguages);
    NSRef<NSXMLDocument> definition = VQScriptingSdefData();
    definitionText = definition->XMLString()->utf8();
    std::vector<ScriptingBusInterface> interfaces = VQScriptingBusInterfaces(definition.get());
    interfaces.push_back(VQScanConvertBusInterface(SOScanConvertSupport::scanConvertSupportSuiteSdef().get()));
    server = std::make_unique<ScriptingBusServer>(std::move(interfaces), definitionText);
    if (server->start(failure))
        return true;
    server.reset();
    return false;
}

void CPelmarkScripting::stop()
{
    if (server)
        server->stop();
    server.reset();
    VQScriptingHost::setReadyCheck({});
    VQScriptingHost::setLanguageDatabase({});
}
