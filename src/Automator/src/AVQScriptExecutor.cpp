#include "ActionKit/AVQScriptExecutor.h"

#include <algorithm>
#include <cctype>
#include <dlfcn.h>
#include <filesystem>
#include <mutex>

#include "ActionKit/AVQActionBlockParameters.h"
#include "ActionKit/VQWorkflowScriptsModule.h"
#include "Cocoa/NSLog.h"
#include "Cocoa/NSNumber.h"
#include "PObj/Strings.h"
#include "VQSharedLib/SharedNames.h"

NS_IMPLEMENT_CLASS(AVQScriptExecutor, NSObject)

NSRef<NSString> AVQString(const wchar_t* text)
{
    return NSString::stringWithUnicodeString(PObj::CUnicodeString(text));
}

namespace {

struct HandlerModule {
    void* handle = nullptr;
    VQWorkflowScriptsCallEntry call = nullptr;
    VQWorkflowScriptsOpenEntry open = nullptr;
    VQWorkflowScriptsPresenceEntry presence = nullptr;
};

std::string OwnFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&OwnFolder), &info) == 0 || !info.dli_fname)
        return {};
    return std::filesystem::path(info.dli_fname).parent_path().string();
}

const HandlerModule& Module()
{
    static HandlerModule module;
    static std::once_flag once;
    std::call_once(once, []() {
        const std::string path = OwnFolder() + "/" VQ_WORKFLOW_SCRIPTS_MODULE;
        module.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module.handle) {
            NSLog("the workflow handlers cannot be loaded: %s", dlerror());
            return;
        }
        module.call = reinterpret_cast<VQWorkflowScriptsCallEntry>(dlsym(module.handle, VQ_WORKFLOW_SCRIPTS_CALL));
        module.open = reinterpret_cast<VQWorkflowScriptsOpenEntry>(dlsym(module.handle, VQ_WORKFLOW_SCRIPTS_OPEN));
        module.presence = reinterpret_cast<VQWorkflowScriptsPresenceEntry>(dlsym(module.handle, VQ_WORKFLOW_SCRIPTS_PRESENCE));
    });
    return module;
}

std::mutex testingMutex;
AVQScriptExecutor::Handler testingHandler;
AVQWorkspace::Opener testingOpener;
AVQWorkspace::Presence testingPresence;

NSRef<NSAppleEventDescriptor> ArgumentOf(const NSObject* value);

NSRef<NSAppleEventDescriptor> RecordOf(const NSArray* keys, const std::function<NSRef<NSObject>(NSString*)>& valueOf)
{
    auto record = NSMutableDictionary::dictionary();
    for (NSUInteger i = 0; i < keys->count(); ++i)
        if (auto* key = dynamic_cast<NSString*>(keys->objectAtIndex(i)))
            if (NSRef<NSObject> value = valueOf(key))
                record->setObject(value.get(), key);
    return ScriptingDescriptorFromObject(record.get());
}

NSRef<NSAppleEventDescriptor> ArgumentOf(const NSObject* value)
{
    if (!value)
        return nullptr;
    if (const auto* descriptor = dynamic_cast<const NSAppleEventDescriptor*>(value))
        return NSRef<NSAppleEventDescriptor>::retain(const_cast<NSAppleEventDescriptor*>(descriptor));
    if (const auto* number = dynamic_cast<const NSNumber*>(value)) {
        const std::string type = number->objCType();
        if (type == "c" || type == "B")
            return NSAppleEventDescriptor::descriptorWithBoolean(number->boolValue());
        if (type != "f" && type != "d")
            return NSAppleEventDescriptor::descriptorWithInt32(int32_t(number->longLongValue()));
        return NSAppleEventDescriptor::descriptorWithString(number->description().get());
    }
    if (const auto* text = dynamic_cast<const NSString*>(value))
        return NSAppleEventDescriptor::descriptorWithString(text);
    if (const auto* array = dynamic_cast<const NSArray*>(value)) {
        auto list = NSAppleEventDescriptor::listDescriptor();
        for (NSUInteger i = 0; i < array->count(); ++i)
            if (NSRef<NSAppleEventDescriptor> item = ArgumentOf(array->objectAtIndex(i)))
                list->insertDescriptor(item.get(), list->numberOfItems() + 1);
        return list;
    }
    if (const auto* parameters = dynamic_cast<const AVQActionBlockParameters*>(value))
        return RecordOf(parameters->allKeys().get(), [parameters](NSString* key) { return parameters->valueForKey(key); });
    if (const auto* dictionary = dynamic_cast<const NSDictionary*>(value))
        return RecordOf(dictionary->allKeys().get(),
                        [dictionary](NSString* key) { return NSRef<NSObject>::retain(dictionary->objectForKey(key)); });
    return nullptr;
}

}  // namespace

AVQScriptExecutor* AVQScriptExecutor::shared()
{
    static NSRef<AVQScriptExecutor> executor = NSMake<AVQScriptExecutor>();
    return executor.get();
}

AVQScriptExecutor::Handler AVQScriptExecutor::setHandlerForTesting(Handler handler)
{
    std::lock_guard<std::mutex> lock(testingMutex);
    return std::exchange(testingHandler, std::move(handler));
}

NSRef<NSAppleEventDescriptor> AVQScriptExecutor::argumentList(const NSArray* arguments)
{
    auto list = NSAppleEventDescriptor::listDescriptor();
    if (arguments)
        for (NSUInteger i = 0; i < arguments->count(); ++i)
            if (NSRef<NSAppleEventDescriptor> item = ArgumentOf(arguments->objectAtIndex(i)))
                list->insertDescriptor(item.get(), list->numberOfItems() + 1);
    return list;
}

NSRef<NSAppleEventDescriptor> AVQScriptExecutor::executeScriptFunction(const std::string& name, const NSArray* arguments,
                                                                       NSRef<NSError>* error)
{
    std::string lowered = name;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    NSRef<NSAppleEventDescriptor> list = argumentList(arguments);
    Reply reply;
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(testingMutex);
        handler = testingHandler;
    }
    if (handler)
        reply = handler(lowered, list.get());
    else if (Module().call) {
        if (!Module().call(lowered.c_str(), list.get(), &reply)) {
            reply.errorNumber = -1708;
            reply.errorMessage = "no handler \"" + lowered + "\"";
        }
    } else {
        reply.errorNumber = -1708;
        reply.errorMessage = "the workflow handlers are not loaded";
    }
    if (reply.errorNumber != 0) {
        if (error) {
            auto info = NSMutableDictionary::dictionary();
            info->setObject(NSStr(reply.errorMessage).get(), NSLocalizedDescriptionKey);
            *error = NSError::errorWithDomain(AVQString(CVQErrorDomain).get(), reply.errorNumber, info.get());
        }
        return nullptr;
    }
    return reply.result ? reply.result : NSAppleEventDescriptor::nullDescriptor();
}

bool AVQWorkspace::openFile(const std::string& path)
{
    Opener opener;
    {
        std::lock_guard<std::mutex> lock(testingMutex);
        opener = testingOpener;
    }
    if (opener)
        return opener(path);
    return Module().open && Module().open(path.c_str());
}

bool AVQWorkspace::applicationIsRunning()
{
    Presence presence;
    {
        std::lock_guard<std::mutex> lock(testingMutex);
        presence = testingPresence;
    }
    if (presence)
        return presence();
    return Module().presence && Module().presence();
}

AVQWorkspace::Opener AVQWorkspace::setOpenerForTesting(Opener opener)
{
    std::lock_guard<std::mutex> lock(testingMutex);
    return std::exchange(testingOpener, std::move(opener));
}

AVQWorkspace::Presence AVQWorkspace::setPresenceForTesting(Presence presence)
{
    std::lock_guard<std::mutex> lock(testingMutex);
    return std::exchange(testingPresence, std::move(presence));
}
