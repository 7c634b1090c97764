// Process-wide objects that every module reaches through the class registry. Each module links its
// own toolset, so a plain static would exist once per module; instead the registering module keeps
// the object in a holder created under a registered class name, and every module asks the registry
// for that holder by name.
#pragma once

#include <mutex>

#include "PObj/Ptr.h"

namespace DebugTools {

// Holds one process-wide object for the registry.
class PELM_EXPORT IObjectHolder : public virtual PObj::IObject {
public:
    // The held object (no new reference).
    virtual PObj::IObject* GetObjectW() = 0;
};

template <const wchar_t* const* Name>
class CObjectHolderImpl : public IObjectHolder {
public:
    PObj::IObject* GetObjectW() override { return object.Ptr(); }
    ~CObjectHolderImpl() override {}

    void SetObject(PObj::IObject* newObject) { object = newObject; }

private:
    PObj::CPtr<PObj::IObject> object;
};

// Registers a process-wide object under the name; one holder per module, made on first creation
// and kept until the module unloads.
template <const wchar_t* const* Name>
class CSingletonRegistrator {
public:
    typedef CObjectHolderImpl<Name> CHolder;

    void Register(PObj::IObject* object)
    {
        if (PObj::IsClassRegistered(*Name)) {
            PObj::GenerateInternalError(0, "./Src/SingletonObject", 33, 0);
            return;
        }
        PObj::RegisterCreateObjectFunction(&createObject, typeid(CHolder), *Name);
        createObject();
        moduleHolder()->SetObject(object);
    }
    void Release()
    {
        PObj::CPtr<CHolder>& holder = moduleHolder();
        if (!holder)
            return;
        PObj::UnregisterCreateObjectFunction(typeid(CHolder));
        holder->SetObject(nullptr);
    }
    static PObj::CPtr<PObj::IObject> createObject()
    {
        PObj::CPtr<CHolder>& holder = moduleHolder();
        if (!holder)
            holder = new CHolder;
        return PObj::CPtr<PObj::IObject>(static_cast<PObj::IObject*>(holder.Ptr()));
    }

private:
    static PObj::CPtr<CHolder>& moduleHolder()
    {
        static PObj::CPtr<CHolder> holder;
        return holder;
    }
};

// The object registered under the name, as a new reference; null when nothing is registered.
template <typename T>
PObj::CPtr<T> GetGlobalObject(const wchar_t* name)
{
    if (!PObj::IsClassRegistered(name))
        return PObj::CPtr<T>();
    PObj::CPtr<PObj::IObject> created = PObj::DoCreateObject(name);
    IObjectHolder* holder = created ? dynamic_cast<IObjectHolder*>(created.Ptr()) : nullptr;
    if (!holder) {
        POBJ_INTERNAL_ERROR();
        return PObj::CPtr<T>();
    }
    PObj::IObject* object = holder->GetObjectW();
    if (!object)
        return PObj::CPtr<T>();
    T* typed = dynamic_cast<T*>(object);
    if (!typed) {
        POBJ_INTERNAL_ERROR();
        return PObj::CPtr<T>();
    }
    return PObj::CPtr<T>(typed);
}

// A module's cached reference to a process-wide object: looked up until found, then kept until the
// module unloads. Any thread may ask.
template <typename T>
class CGlobalObjectCachedPtr {
public:
    explicit CGlobalObjectCachedPtr(const wchar_t* name) : name(name) {}

    T* GetCachedObject()
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!cached)
            cached = GetGlobalObject<T>(name);
        return cached.Ptr();
    }

private:
    const wchar_t* name;
    std::mutex lock;
    PObj::CPtr<T> cached;
};

}  // namespace DebugTools
