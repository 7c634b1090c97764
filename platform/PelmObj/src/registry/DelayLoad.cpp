// Delay-loaded class names and the modules loaded for them.
#include "PObj/DelayLoad.h"

#include <map>
#include <mutex>
#include <string>

#include "PObj/Object.h"

namespace PObj {

namespace {

const DWORD errorDllInitFailed = 1114;  // ERROR_DLL_INIT_FAILED

struct DelayLoadTable {
    std::mutex lock;
    std::map<std::wstring, std::wstring> modules;  // class name -> module path
    std::map<std::wstring, HMODULE> loaded;        // module path -> handle, never unloaded
};
DelayLoadTable& Table()
{
    static DelayLoadTable* table = new DelayLoadTable;  // outlives every module's finaliser
    return *table;
}

}  // namespace

void RegisterDelayLoadedObjectModule(const CUnicodeString& className, const CUnicodeString& modulePath)
{
    if (className.IsEmpty() || modulePath.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    DelayLoadTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    table.modules[className.Ptr()] = modulePath.Ptr();
}

bool GetDelayLoadedObjectModule(const CUnicodeString& className, CUnicodeString& modulePath)
{
    DelayLoadTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.modules.find(className.Ptr());
    if (found == table.modules.end())
        return false;
    modulePath = CUnicodeString(found->second.c_str(), static_cast<int>(found->second.size()));
    return true;
}

std::vector<std::wstring> GetDelayLoadedClassNames()
{
    DelayLoadTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    std::vector<std::wstring> names;
    for (const auto& entry : table.modules)
        names.push_back(entry.first);
    return names;
}

HMODULE LoadModule(const CUnicodeString& modulePath)
{
    DelayLoadTable& table = Table();
    {
        std::lock_guard<std::mutex> guard(table.lock);
        auto found = table.loaded.find(modulePath.Ptr());
        if (found != table.loaded.end())
            return found->second;
    }
    // No lock while loading: the module's initialisers may create objects of other delay-loaded
    // classes and so come back here.
    HMODULE module = LoadLibraryW(modulePath.Ptr());
    if (!module)
        ThrowFileException(static_cast<int>(ERROR_MOD_NOT_FOUND), modulePath);
    bool failed = false;
    if (PortLayer::IsModuleAdded(module, &failed) && failed) {
        FreeLibrary(module);
        ThrowFileException(static_cast<int>(errorDllInitFailed), modulePath);
    }
    std::lock_guard<std::mutex> guard(table.lock);
    auto inserted = table.loaded.emplace(modulePath.Ptr(), module);
    if (!inserted.second)
        FreeLibrary(module);  // another thread loaded it meanwhile; keep one reference only
    return inserted.first->second;
}

bool LoadDelayLoadedObjectModule(const CUnicodeString& className)
{
    CUnicodeString modulePath;
    if (!GetDelayLoadedObjectModule(className, modulePath))
        return false;
    LoadModule(modulePath);
    return true;
}

}  // namespace PObj
