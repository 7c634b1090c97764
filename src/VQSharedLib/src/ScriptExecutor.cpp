#include "VQSharedLib/ScriptExecutor.h"

#include <cctype>
#include <dlfcn.h>
#include <filesystem>

#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSLog.h"
#include "Cocoa/NSNumber.h"
#include "PObj/Core.h"
#include "VQSharedLib/SharedNames.h"
#include "VQSharedLib/TypesConverter.h"

NS_IMPLEMENT_CLASS(CVQCompiledScript, NSObject)
NS_IMPLEMENT_CLASS(CVQScriptExecutor, NSObject)

namespace {
std::string LowerCase(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The folder the application's libraries lie in.
std::filesystem::path LibraryFolder()
{
    PObj::CString folder = PObj::FileSystem::GetCurrentModuleDir().CreateString(PObj::CP_UTF8);
    std::error_code error;
    return std::filesystem::canonical(folder.Ptr(), error);
}
}  // namespace

// --- the application as the handlers reach it ---

VQScriptApplication::VQScriptApplication() = default;
VQScriptApplication::~VQScriptApplication() = default;

ScriptingBusReply VQScriptApplication::call(const std::string& interfaceName, const std::string& method,
                                            const std::vector<NSRef<NSAppleEventDescriptor>>& arguments, int timeoutMilliseconds)
{
    {
        std::lock_guard<std::mutex> lock(connecting);
        if (!connected)
            connected = client.connect(&connectFailure);
        if (!connected)
            return {{}, ScriptingErrors::errAEEventNotHandled, connectFailure};
    }
    return client.call(interfaceName, method, arguments, timeoutMilliseconds);
}

// --- handler modules ---

CVQCompiledScript::~CVQCompiledScript()
{
    if (module)
        dlclose(module);
}

NSRef<CVQCompiledScript> CVQCompiledScript::scriptWithPath(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path file = fs::canonical(path, error);
    if (error || !fs::is_regular_file(file, error) || file.parent_path() != LibraryFolder()) {
        NSLog("Handler module %s is not a library of the application", path.c_str());
        return {};
    }
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return {};
    using TableFunction = const VQScriptHandlerEntry* (*)();
    auto table = reinterpret_cast<TableFunction>(dlsym(module, "VQScriptHandlerTable"));
    if (!table) {
        dlclose(module);
        return {};
    }
    auto script = NSMake<CVQCompiledScript>();
    script->module = module;
    script->handlers = table();
    return script;
}

NSRef<CVQCompiledScript> CVQCompiledScript::scriptWithHandlers(const VQScriptHandlerEntry* table)
{
    if (!table)
        return {};
    auto script = NSMake<CVQCompiledScript>();
    script->handlers = table;
    return script;
}

VQScriptHandler CVQCompiledScript::handlerNamed(const std::string& lowerCaseName) const
{
    for (const VQScriptHandlerEntry* entry = handlers; entry && entry->name; ++entry)
        if (lowerCaseName == entry->name)
            return entry->handler;
    return nullptr;
}

// --- the runner ---

void CVQScriptExecutor::initWithScriptURL(const NSURL* url)
{
    NSRef<NSString> path = url ? url->path() : NSRef<NSString>();
    script = path ? CVQCompiledScript::scriptWithPath(path->utf8()) : NSRef<CVQCompiledScript>();
}

NSRef<NSAppleEventDescriptor> CVQScriptExecutor::subroutineEvent(const NSString* name, NSAppleEventDescriptor* arguments)
{
    // The current process: high word 0, low word 2.
    const uint32_t currentProcess[2] = {0, 2};
    auto target = NSAppleEventDescriptor::descriptorWithDescriptorType(ScriptingFourCharCode("psn "), currentProcess, sizeof currentProcess);
    auto event = NSAppleEventDescriptor::appleEventWithEventClass(ScriptingFourCharCode("ascr"), ScriptingFourCharCode("psbr"), target.get(),
                                                                   -1, 0);
    event->setParamDescriptor(NSAppleEventDescriptor::descriptorWithString(LowerCase(name ? name->utf8() : std::string())).get(),
                              ScriptingFourCharCode("snam"));
    NSRef<NSAppleEventDescriptor> list = arguments ? NSRef<NSAppleEventDescriptor>::retain(arguments) : NSAppleEventDescriptor::listDescriptor();
    event->setParamDescriptor(list.get(), ScriptingFourCharCode("----"));
    return event;
}

NSRef<NSAppleEventDescriptor> CVQScriptExecutor::executeScriptFunction(const NSString* name, NSAppleEventDescriptor* arguments,
                                                                       NSRef<NSError>* error)
{
    if (!script)
        return {};
    NSRef<NSAppleEventDescriptor> event = subroutineEvent(name, arguments);
    VQScriptHandlerOutcome outcome;
    const std::string handlerName = event->paramDescriptorForKeyword(ScriptingFourCharCode("snam"))->utf8Value();
    if (VQScriptHandler handler = script->handlerNamed(handlerName))
        outcome = handler(event.get(), &application);
    else
        outcome = {{}, ScriptingErrors::errAEEventNotHandled, "The script doesn't understand the \"" + handlerName + "\" message."};
    if (outcome.errorNumber != 0) {
        if (error)
            *error = NSError::errorWithDomain(NSString::stringWithUnicodeString(PObj::CUnicodeString(CVQErrorDomain)).get(), outcome.errorNumber,
                                              NSDictionary::dictionaryWithObject(NSStr(outcome.briefMessage).get(), NSLocalizedDescriptionKey).get());
        return {};
    }
    return outcome.result;
}

NSRef<NSAppleEventDescriptor> CVQScriptExecutor::executeScriptFunction(const NSString* name, NSRef<NSError>* error)
{
    return executeScriptFunction(name, nullptr, error);
}

NSRef<NSAppleEventDescriptor> CVQScriptExecutor::executeScriptFunctionWithArgumentsArray(const NSString* name, const NSArray* arguments,
                                                                                         NSRef<NSError>* error)
{
    auto list = NSAppleEventDescriptor::listDescriptor();
    NSInteger index = 1;
    for (NSUInteger i = 0; arguments && i < arguments->count(); ++i) {
        NSObject* argument = arguments->objectAtIndex(i);
        NSRef<NSAppleEventDescriptor> item;
        if (auto* number = dynamic_cast<NSNumber*>(argument))
            item = TypesConverter::appleEventWithNumber(number);
        else if (auto* text = dynamic_cast<NSString*>(argument))
            item = NSAppleEventDescriptor::descriptorWithString(text);
        else if (auto* descriptor = dynamic_cast<NSAppleEventDescriptor*>(argument))
            item = NSRef<NSAppleEventDescriptor>::retain(descriptor);
        else if (auto* array = dynamic_cast<NSArray*>(argument))
            item = TypesConverter::appleEventWithArray(array);
        else if (auto* dictionary = dynamic_cast<NSDictionary*>(argument))
            item = TypesConverter::appleEventWithDictionary(dictionary);
        if (item)
            list->insertDescriptor(item.get(), index++);
    }
    return executeScriptFunction(name, list.get(), error);
}
