// The port layer's resource table: data that modules register under a type and a name.
#include <dlfcn.h>
#include <link.h>
#include <stdlib.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "PObj/LastError.h"
#include "PObj/PortResources.h"

namespace {

struct ResourceEntry {
    HMODULE module;
    std::vector<unsigned char> data;
};

// Key of a type or name: "#n" for a number, the text folded to upper case otherwise.
std::wstring Key(const wchar_t* id)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(id);
    if (value < 0x10000)
        return L"#" + std::to_wstring(value);
    PObj::CUnicodeString text(id);
    text.MakeUpper();
    return std::wstring(text.Ptr(), static_cast<size_t>(text.Length()));
}

struct ResourceTable {
    std::mutex lock;
    std::vector<HMODULE> order;  // modules in the order they first registered a resource
    // module -> type -> name -> entry
    std::map<HMODULE, std::map<std::wstring, std::map<std::wstring, std::unique_ptr<ResourceEntry>>>> modules;
};
ResourceTable& Resources()
{
    static ResourceTable* table = new ResourceTable;
    return *table;
}

HMODULE OrMainProgram(HMODULE module)
{
    return module ? module : GetModuleHandleA(nullptr);
}

}  // namespace

HRSRC FindResourceW(HMODULE module, const wchar_t* name, const wchar_t* type)
{
    if (!name || !type) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    module = OrMainProgram(module);
    ResourceTable& table = Resources();
    std::lock_guard<std::mutex> guard(table.lock);
    auto types = table.modules.find(module);
    if (types == table.modules.end()) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    auto names = types->second.find(Key(type));
    if (names == types->second.end()) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    auto entry = names->second.find(Key(name));
    if (entry == names->second.end()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return entry->second.get();
}

DWORD SizeofResource(HMODULE, HRSRC resource)
{
    if (!resource) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return static_cast<DWORD>(static_cast<ResourceEntry*>(resource)->data.size());
}

HGLOBAL WinLoadResourceW(HMODULE, HRSRC resource)
{
    if (!resource)
        SetLastError(ERROR_INVALID_HANDLE);
    return resource;
}

void* LockResource(HGLOBAL loaded)
{
    if (!loaded) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    std::vector<unsigned char>& data = static_cast<ResourceEntry*>(loaded)->data;
    // An empty resource still answers a valid address.
    static unsigned char empty = 0;
    return data.empty() ? &empty : data.data();
}

BOOL FreeResource(HGLOBAL)
{
    return TRUE;
}

namespace PortLayer {

void AddResourceW(HMODULE module, const wchar_t* type, const wchar_t* name, const void* data, DWORD size)
{
    if (!type || !name || (!data && size != 0)) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    module = OrMainProgram(module);
    auto entry = std::make_unique<ResourceEntry>();
    entry->module = module;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    entry->data.assign(bytes, bytes + size);
    ResourceTable& table = Resources();
    std::lock_guard<std::mutex> guard(table.lock);
    if (table.modules.find(module) == table.modules.end())
        table.order.push_back(module);
    table.modules[module][Key(type)][Key(name)] = std::move(entry);
}

void DeleteResources(HMODULE module)
{
    module = OrMainProgram(module);
    ResourceTable& table = Resources();
    std::lock_guard<std::mutex> guard(table.lock);
    table.modules.erase(module);
    for (auto it = table.order.begin(); it != table.order.end(); ++it)
        if (*it == module) {
            table.order.erase(it);
            break;
        }
}

}  // namespace PortLayer

namespace PObj {

CLastErrorException::~CLastErrorException() {}

CUnicodeString CLastErrorException::MessageText() const
{
    CUnicodeString param = CUnicodeString::Formatted(L"%u", static_cast<unsigned>(code));
    return ERR_SYSTEM.Format(&param, 1);
}

void ThrowLastErrorException(DWORD code)
{
    throw new CLastErrorException(code);
}

HMODULE FindResourceW(const wchar_t* name, const wchar_t* type)
{
    if (!name || !type) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<HMODULE> order;
    {
        ResourceTable& table = Resources();
        std::lock_guard<std::mutex> guard(table.lock);
        order = table.order;
    }
    for (HMODULE module : order)
        if (::FindResourceW(module, name, type))
            return module;
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

namespace FileSystem {

CUnicodeString GetModuleFileNameW(HMODULE module)
{
    module = OrMainProgram(module);
    struct link_map* map = nullptr;
    if (!module || dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return CUnicodeString();
    }
    // The main program's entry has no name of its own.
    const char* path = map->l_name && map->l_name[0] ? map->l_name : "/proc/self/exe";
    char* resolved = realpath(path, nullptr);
    CUnicodeString result(resolved ? resolved : path, CP_UTF8);
    free(resolved);
    return result;
}

}  // namespace FileSystem
}  // namespace PObj
