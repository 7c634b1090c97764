// The class registry, module registration, object duplication and the core parts of geometry.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

#include "PObj/Archive.h"
#include "PObj/Core.h"
#include "PObj/DelayLoad.h"
#include "PObj/Geometry.h"

namespace PObj {

int GetPelmObjectsVersion()
{
    return PelmObjectsVersion;
}

void IObject::Serialize(CArchive&)
{
    // A class that is to be archived overrides this.
    POBJ_INTERNAL_ERROR();
}

namespace {

struct Registration {
    std::wstring name;
    const std::type_info* type;
    TCreateObjectFunction create;
};

// Whether two type records name one class. Classes of an unnamed namespace are the module's own: two
// modules may each have one of the same name, and only the record itself tells them apart (clang's
// records compare such classes by name, as they compare classes every module shares).
bool SameClass(const std::type_info& a, const std::type_info& b)
{
    if (&a == &b)
        return true;
    const char* name = a.name();
    if (strstr(name, "_GLOBAL__N_") != nullptr)
        return false;
    return a == b;
}

struct ClassRegistry {
    std::mutex lock;
    std::vector<Registration> entries;  // newest last; the newest of a name wins
};
ClassRegistry& Classes()
{
    static ClassRegistry* registry = new ClassRegistry;  // outlives every module's finaliser
    return *registry;
}

struct ModuleEntry {
    TModuleCallback initialize;
    TModuleCallback deinitialize;
};
struct ModuleRegistry {
    std::mutex lock;
    std::map<HMODULE, ModuleEntry> modules;
    std::vector<HMODULE> resourceModules;
};
ModuleRegistry& Modules()
{
    static ModuleRegistry* registry = new ModuleRegistry;
    return *registry;
}

// A growing in-memory file for passing an object through its archived form.
class CTransferFile : public CBaseFile {
public:
    CUnicodeString GetFileName() const override { return MSG_MEMORY_FILE.Text(); }
    int Read(void* destination, int count) override
    {
        int n = std::min<int64_t>(count, static_cast<int64_t>(data.size()) - position);
        if (n <= 0)
            return 0;
        memcpy(destination, data.data() + position, static_cast<size_t>(n));
        position += n;
        return n;
    }
    void Write(const void* source, int count) override
    {
        if (count <= 0)
            return;
        if (position + count > static_cast<int64_t>(data.size()))
            data.resize(static_cast<size_t>(position + count));
        memcpy(data.data() + position, source, static_cast<size_t>(count));
        position += count;
    }
    int64_t GetPosition() const override { return position; }
    int64_t Seek(int64_t offset, int origin) override
    {
        int64_t base = origin == current ? position : origin == end ? static_cast<int64_t>(data.size()) : 0;
        int64_t target = base + offset;
        if (target < 0)
            ThrowFileException(CFileException::badSeek, GetFileName());
        position = target;
        return position;
    }
    void SetLength(int64_t length) override { data.resize(static_cast<size_t>(length)); }
    int64_t GetLength() const override { return static_cast<int64_t>(data.size()); }
    void Abort() override {}
    void Flush() override {}
    void Close() override {}
    const std::vector<unsigned char>& Bytes() const { return data; }

private:
    std::vector<unsigned char> data;
    int64_t position = 0;
};

}  // namespace

void RegisterCreateObjectFunction(TCreateObjectFunction function, const std::type_info& type,
                                  const CUnicodeString& name)
{
    if (!function || name.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    ClassRegistry& registry = Classes();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.entries.push_back(Registration{name.Ptr(), &type, function});
}

void UnregisterCreateObjectFunction(const std::type_info& type)
{
    ClassRegistry& registry = Classes();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.entries.erase(std::remove_if(registry.entries.begin(), registry.entries.end(),
                                          [&](const Registration& r) { return SameClass(*r.type, type); }),
                           registry.entries.end());
}

void UnregisterCreateObjectFunction(const std::type_info& type, TCreateObjectFunction function)
{
    ClassRegistry& registry = Classes();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.entries.erase(std::remove_if(registry.entries.begin(), registry.entries.end(),
                                          [&](const Registration& r) {
                                              return r.create == function && SameClass(*r.type, type);
                                          }),
                           registry.entries.end());
}

bool IsClassRegistered(const CUnicodeString& name)
{
    {
        ClassRegistry& registry = Classes();
        std::lock_guard<std::mutex> guard(registry.lock);
        for (const Registration& r : registry.entries)
            if (r.name == name.Ptr())
                return true;
    }
    // A class of a module that is loaded on first use counts as registered.
    CUnicodeString modulePath;
    return GetDelayLoadedObjectModule(name, modulePath);
}

namespace {
TCreateObjectFunction FindCreateFunction(const CUnicodeString& name)
{
    ClassRegistry& registry = Classes();
    std::lock_guard<std::mutex> guard(registry.lock);
    for (auto it = registry.entries.rbegin(); it != registry.entries.rend(); ++it)
        if (it->name == name.Ptr())
            return it->create;
    return nullptr;
}
}  // namespace

CPtr<IObject> DoCreateObject(const CUnicodeString& name)
{
    TCreateObjectFunction create = FindCreateFunction(name);
    try {
        // A class of a module not loaded yet: load the module that provides it and look again.
        if (!create && LoadDelayLoadedObjectModule(name))
            create = FindCreateFunction(name);
        if (!create)
            return CPtr<IObject>();
        return create();
    } catch (CCheckException* e) {
        Warning(e);
        e->Delete();
    } catch (CFileException* e) {
        Warning(e);
        e->Delete();
    }
    return CPtr<IObject>();
}

bool IsRegisteredClassName(const CUnicodeString& name)
{
    return IsClassRegistered(name);
}

bool HasRegisteredClassName(const std::type_info& type)
{
    ClassRegistry& registry = Classes();
    std::lock_guard<std::mutex> guard(registry.lock);
    for (const Registration& r : registry.entries)
        if (SameClass(*r.type, type))
            return true;
    return false;
}

bool IsObjectOfClass(const IObject* object, const CUnicodeString& name)
{
    if (!object || name.IsEmpty())
        return false;
    const std::type_info& type = typeid(*object);
    ClassRegistry& registry = Classes();
    std::lock_guard<std::mutex> guard(registry.lock);
    for (const Registration& r : registry.entries)
        if (SameClass(*r.type, type) && r.name == name.Ptr())
            return true;
    return false;
}

void GetRegisteredClassesNames(std::vector<CUnicodeString>& names)
{
    names.clear();
    std::vector<std::wstring> seen;
    {
        ClassRegistry& registry = Classes();
        std::lock_guard<std::mutex> guard(registry.lock);
        for (const Registration& r : registry.entries)
            if (std::find(seen.begin(), seen.end(), r.name) == seen.end())
                seen.push_back(r.name);
    }
    for (const std::wstring& name : GetDelayLoadedClassNames())
        if (std::find(seen.begin(), seen.end(), name) == seen.end())
            seen.push_back(name);
    for (const std::wstring& name : seen)
        names.push_back(CUnicodeString(name.c_str(), static_cast<int>(name.size())));
}

TCreateObjectFunction GetRegisteredCreateFunction(const CUnicodeString& name)
{
    return FindCreateFunction(name);
}

CUnicodeString GetRegisteredClassDelayLoadedModule(const CUnicodeString& name)
{
    CUnicodeString modulePath;
    GetDelayLoadedObjectModule(name, modulePath);
    return modulePath;
}

CUnicodeString GetObjectClassName(const IObject* object)
{
    if (!object)
        return CUnicodeString();
    const std::type_info& type = typeid(*object);
    ClassRegistry& registry = Classes();
    std::lock_guard<std::mutex> guard(registry.lock);
    for (auto it = registry.entries.rbegin(); it != registry.entries.rend(); ++it)
        if (SameClass(*it->type, type))
            return CUnicodeString(it->name.c_str(), static_cast<int>(it->name.size()));
    return CUnicodeString();
}

CPtr<IObject> DuplicateObject(const IObject* object)
{
    if (!object)
        return CPtr<IObject>();
    CTransferFile file;
    {
        CArchive out(&file, CArchive::store);
        out.WriteObject(object);
        out.Close();
    }
    file.Seek(0, CBaseFile::begin);
    CArchive in(&file, CArchive::load);
    return in.ReadObject();
}

void CopyObject(const IObject* source, IObject* target)
{
    if (!source || !target || !SameClass(typeid(*source), typeid(*target))) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (source == target)
        return;
    CTransferFile file;
    {
        CArchive out(&file, CArchive::store);
        const_cast<IObject*>(source)->Serialize(out);
        out.Close();
    }
    file.Seek(0, CBaseFile::begin);
    CArchive in(&file, CArchive::load);
    target->Serialize(in);
}

namespace {
// What the object's own Serialize stores.
std::vector<unsigned char> StoredData(const IObject* object)
{
    CTransferFile file;
    CArchive out(&file, CArchive::store);
    const_cast<IObject*>(object)->Serialize(out);
    out.Close();
    return file.Bytes();
}
}  // namespace

bool IsEqualBySerialization(const IObject* first, const IObject* second)
{
    if (first == second)
        return true;
    if (!first || !second || !SameClass(typeid(*first), typeid(*second)))
        return false;
    // Objects of one class: their stored data decide, whether or not the class is registered.
    return StoredData(first) == StoredData(second);
}

// --- modules ----------------------------------------------------------------------------------

void RegisterModule(HMODULE module, TModuleCallback initialize, TModuleCallback deinitialize)
{
    {
        ModuleRegistry& registry = Modules();
        std::lock_guard<std::mutex> guard(registry.lock);
        registry.modules[module] = ModuleEntry{initialize, deinitialize};
    }
    if (initialize)
        initialize();
}

void UnregisterModule(HMODULE module)
{
    ModuleEntry entry{nullptr, nullptr};
    {
        ModuleRegistry& registry = Modules();
        std::lock_guard<std::mutex> guard(registry.lock);
        auto found = registry.modules.find(module);
        if (found == registry.modules.end())
            return;
        entry = found->second;
        registry.modules.erase(found);
    }
    if (entry.deinitialize)
        entry.deinitialize();
}

bool IsModuleRegistered(HMODULE module)
{
    ModuleRegistry& registry = Modules();
    std::lock_guard<std::mutex> guard(registry.lock);
    return registry.modules.count(module) != 0;
}

void AddNotUnloadingResourceModule(HMODULE module)
{
    ModuleRegistry& registry = Modules();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.resourceModules.push_back(module);
}

void RemoveResourceModule(HMODULE module)
{
    ModuleRegistry& registry = Modules();
    std::lock_guard<std::mutex> guard(registry.lock);
    auto& list = registry.resourceModules;
    auto found = std::find(list.begin(), list.end(), module);
    if (found != list.end())
        list.erase(found);
}

bool IsResourceModule(HMODULE module)
{
    ModuleRegistry& registry = Modules();
    std::lock_guard<std::mutex> guard(registry.lock);
    auto& list = registry.resourceModules;
    return std::find(list.begin(), list.end(), module) != list.end();
}

// --- geometry ---------------------------------------------------------------------------------

bool CRect::IntersectRect(const tagRECT& a, const tagRECT& b)
{
    CRect result(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom));
    if (result.IsRectEmpty()) {
        SetRectEmpty();
        return false;
    }
    *this = result;
    return true;
}

bool CRect::UnionRect(const tagRECT& a, const tagRECT& b)
{
    bool aEmpty = IsRectEmpty(a), bEmpty = IsRectEmpty(b);
    if (aEmpty && bEmpty) {
        SetRectEmpty();
        return false;
    }
    if (aEmpty) {
        *this = b;
        return true;
    }
    if (bEmpty) {
        *this = a;
        return true;
    }
    SetRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom));
    return true;
}

}  // namespace PObj
