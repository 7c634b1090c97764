// The port layer's string registration: the texts that message resource libraries hand over when
// they load, kept per module handle.
#include <map>
#include <mutex>
#include <string>

#include "PObj/Messages.h"
#include "PObj/PortLayer.h"

namespace {

struct StringTable {
    std::mutex lock;
    std::map<HMODULE, std::map<DWORD, std::wstring>> modules;
};
StringTable& Strings()
{
    static StringTable* table = new StringTable;  // lives as long as any module may ask
    return *table;
}

}  // namespace

namespace PortLayer {

void AddModuleA(HMODULE module, const char* path, bool failed)
{
    PObj::CUnicodeString widePath(path ? path : "", PObj::CP_UTF8);
    {
        StringTable& table = Strings();
        std::lock_guard<std::mutex> guard(table.lock);
        table.modules.erase(module);  // a handle reused after an unload starts empty
    }
    AddModuleW(module, widePath.Ptr(), failed);
}

void AddStringA(HMODULE module, DWORD id, const char* text)
{
    PObj::CUnicodeString wide(text ? text : "", PObj::CP_UTF8);
    StringTable& table = Strings();
    std::lock_guard<std::mutex> guard(table.lock);
    table.modules[module][id] = std::wstring(wide.Ptr(), static_cast<size_t>(wide.Length()));
}

bool FindStringW(HMODULE module, DWORD id, PObj::CUnicodeString* text)
{
    const bool added = IsModuleAdded(module);
    StringTable& table = Strings();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.modules.find(module);
    if (found == table.modules.end())
        return false;
    if (!added) {
        table.modules.erase(found);  // the module is gone: so are its strings
        return false;
    }
    auto string = found->second.find(id);
    if (string == found->second.end())
        return false;
    if (text)
        *text = PObj::CUnicodeString(string->second.c_str(), static_cast<int>(string->second.size()));
    return true;
}

}  // namespace PortLayer
