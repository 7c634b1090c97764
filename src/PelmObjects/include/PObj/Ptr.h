// Counted pointers, creation of objects by registered class name, and the class registrars.
#pragma once

#include <mutex>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "PObj/Object.h"

namespace PObj {

template <typename T>
class CPtr {
public:
    CPtr() : ptr(nullptr) {}
    CPtr(T* p) : ptr(p)
    {
        if (ptr)
            AsObject(ptr)->addRef();
    }
    CPtr(const CPtr& other) : CPtr(other.ptr) {}
    template <typename U>
    CPtr(const CPtr<U>& other) : CPtr(other.Ptr())
    {
    }
    ~CPtr() { Release(); }

    CPtr& operator=(const CPtr& other) { return assignPtr(other.ptr); }
    CPtr& operator=(T* p) { return assignPtr(p); }
    CPtr& assignPtr(T* p)
    {
        if (p)
            AsObject(p)->addRef();
        T* old = ptr;
        ptr = p;
        if (old)
            AsObject(old)->release();
        return *this;
    }
    void Release()
    {
        if (ptr) {
            T* old = ptr;
            ptr = nullptr;
            AsObject(old)->release();
        }
    }
    T* operator->() const
    {
        if (!ptr)
            POBJ_INTERNAL_ERROR();
        return ptr;
    }
    T& operator*() const
    {
        if (!ptr)
            POBJ_INTERNAL_ERROR();
        return *ptr;
    }
    operator T*() const { return ptr; }
    T* Ptr() const { return ptr; }
    // Takes the object out of the pointer without destroying it: the pointer must hold its only
    // reference (an internal error otherwise). The pointer is cleared, the object's count set to 0,
    // and the caller owns the object.
    T* Detach()
    {
        if (!ptr || AsObject(ptr)->RefCount() != 1) {
            POBJ_INTERNAL_ERROR();
            return nullptr;
        }
        T* result = ptr;
        ptr = nullptr;
        AsObject(result)->detachRef();
        return result;
    }

private:
    // The dynamic IObject part of the pointee, which holds the count.
    static auto AsObject(T* p)
    {
        if constexpr (std::is_base_of_v<CFastObject, std::remove_cv_t<T>>)
            return static_cast<const CFastObject*>(p);
        else
            return static_cast<const IObject*>(p);
    }
    T* ptr;
};

// Dynamic cast that raises an internal error when the result is null.
template <typename T, typename U>
T* CheckCast(U* source)
{
    T* result = source ? dynamic_cast<T*>(source) : nullptr;
    if (!result)
        POBJ_INTERNAL_ERROR();
    return result;
}
template <typename T, typename U>
T* CheckCast(const CPtr<U>& source)
{
    return CheckCast<T>(source.Ptr());
}
// The checked cast that raises the given error as a check error when the result is null.
template <typename T, typename U>
T* CheckCast(U* source, const CMessage& error)
{
    T* result = source ? dynamic_cast<T*>(source) : nullptr;
    if (!result)
        GenerateCheck(CError(error.Id().Ptr()), CUnicodeString(), CUnicodeString(), CUnicodeString());
    return result;
}

typedef CPtr<IObject> (*TCreateObjectFunction)();

// Core: the class registry.
POBJ_API void RegisterCreateObjectFunction(TCreateObjectFunction function, const std::type_info& type,
                                           const CUnicodeString& name);
// Removes every registration of the class.
POBJ_API void UnregisterCreateObjectFunction(const std::type_info& type);
// Removes the registrations of the class made with this function only: a module that goes away takes
// its own registrations with it and leaves those of another module (which has a copy of the class and
// of its function) in place.
POBJ_API void UnregisterCreateObjectFunction(const std::type_info& type, TCreateObjectFunction function);
// A new object of the registered name; null when the name is unknown or creation failed.
POBJ_API CPtr<IObject> DoCreateObject(const CUnicodeString& name);
POBJ_API bool IsClassRegistered(const CUnicodeString& name);
// The registered name of an object's class; empty when its class is not registered.
POBJ_API CUnicodeString GetObjectClassName(const IObject* object);
// A copy made by creating the class by name and passing the object's archived form through.
POBJ_API CPtr<IObject> DuplicateObject(const IObject* object);

// Queries of the class registry. A name counts as registered when a loaded module registered it or
// when it is delay-loaded (PObj/DelayLoad.h).
POBJ_API bool IsRegisteredClassName(const CUnicodeString& name);
// Whether a class of this exact type identity is registered under some name.
POBJ_API bool HasRegisteredClassName(const std::type_info& type);
// Whether the object's class is registered under the name.
POBJ_API bool IsObjectOfClass(const IObject* object, const CUnicodeString& name);
// Every registered name, each once: the names of loaded classes in the order of their first
// registration, then the delay-loaded names that no loaded module registered yet.
POBJ_API void GetRegisteredClassesNames(std::vector<CUnicodeString>& names);
// The creation function of the name's newest registration; null for a delay-loaded name whose module
// is not loaded yet, and for an unknown name.
POBJ_API TCreateObjectFunction GetRegisteredCreateFunction(const CUnicodeString& name);
// The module a delay-loaded name was registered with (GetDelayLoadedObjectModule); empty otherwise.
POBJ_API CUnicodeString GetRegisteredClassDelayLoadedModule(const CUnicodeString& name);
// Copies the content of one object into another of the same class through the archived form
// (source first). Objects of different classes, or a null one, are an internal error.
POBJ_API void CopyObject(const IObject* source, IObject* target);
// Whether two objects are of one class and store the same data (their Serialize); two nulls are
// equal. The class need not be registered.
POBJ_API bool IsEqualBySerialization(const IObject* first, const IObject* second);

template <typename T>
CPtr<T> CreateObject(const CUnicodeString& name)
{
    CPtr<IObject> object = DoCreateObject(name);
    CPtr<T> result(CheckCast<T>(object.Ptr()));
    return result;
}

template <typename T>
CPtr<T> DuplicateObject(const T* source)
{
    const IObject* object = source ? static_cast<const IObject*>(source) : nullptr;
    CPtr<IObject> copy = DuplicateObject(object);
    CPtr<T> result(CheckCast<T>(copy.Ptr()));
    return result;
}

// Registers a class: every creation makes a new object.
template <typename T>
class CClassRegistrar {
public:
    explicit CClassRegistrar(const wchar_t* className) : name(className)
    {
        RegisterCreateObjectFunction(&Create, typeid(T), name);
    }
    ~CClassRegistrar() { UnregisterCreateObjectFunction(typeid(T), &Create); }
    CClassRegistrar(const CClassRegistrar&) = delete;
    CClassRegistrar& operator=(const CClassRegistrar&) = delete;

    // A new object with one reference of the pointer.
    static CPtr<IObject> createObject() { return CPtr<IObject>(static_cast<IObject*>(new T)); }

private:
    static CPtr<IObject> Create() { return createObject(); }
    CUnicodeString name;
};

// Registers a class of which one object lives for the life of the module.
template <typename T>
class CSingletonClassRegistrar {
public:
    explicit CSingletonClassRegistrar(const wchar_t* className)
    {
        RegisterCreateObjectFunction(&Create, typeid(T), CUnicodeString(className));
    }
    ~CSingletonClassRegistrar()
    {
        UnregisterCreateObjectFunction(typeid(T), &Create);
        std::lock_guard<std::mutex> guard(singletonLock);
        theObject.Release();
    }
    CSingletonClassRegistrar(const CSingletonClassRegistrar&) = delete;
    CSingletonClassRegistrar& operator=(const CSingletonClassRegistrar&) = delete;

    // The one object, made on the first call after theObject was cleared.
    static CPtr<IObject> createObject()
    {
        std::lock_guard<std::mutex> guard(singletonLock);
        if (!theObject)
            theObject = static_cast<IObject*>(new T);
        return theObject;
    }
    static std::mutex singletonLock;
    static CPtr<IObject> theObject;

private:
    static CPtr<IObject> Create() { return createObject(); }
};
template <typename T>
std::mutex CSingletonClassRegistrar<T>::singletonLock;
template <typename T>
CPtr<IObject> CSingletonClassRegistrar<T>::theObject;

// Registers a class of which one object exists while anyone holds it; the next creation after the
// last reference is gone makes a new one.
template <typename T>
class CSharedInstanceClassRegistrar {
public:
    class CInstanceControl : public T {
    public:
        ~CInstanceControl() override
        {
            std::lock_guard<std::recursive_mutex> guard(sharedInstanceLock);
            // A newer instance may have taken the place of this dying one.
            if (Instance == this)
                Instance = nullptr;
        }
        static CInstanceControl* Instance;
    };

    explicit CSharedInstanceClassRegistrar(const wchar_t* className)
    {
        RegisterCreateObjectFunction(&Create, typeid(CInstanceControl), CUnicodeString(className));
    }
    ~CSharedInstanceClassRegistrar() { UnregisterCreateObjectFunction(typeid(CInstanceControl), &Create); }
    CSharedInstanceClassRegistrar(const CSharedInstanceClassRegistrar&) = delete;
    CSharedInstanceClassRegistrar& operator=(const CSharedInstanceClassRegistrar&) = delete;

    // The shared instance, made when none lives.
    static CPtr<IObject> createObject()
    {
        std::lock_guard<std::recursive_mutex> guard(sharedInstanceLock);
        CInstanceControl* current = CInstanceControl::Instance;
        // An instance whose count already dropped to zero is being destroyed: treat it as absent.
        if (current && static_cast<const IObject*>(current)->RefCount() <= 0)
            current = nullptr;
        if (!current) {
            CInstanceControl::Instance = nullptr;
            CInstanceControl* made = new CInstanceControl;
            if (CInstanceControl::Instance)
                POBJ_INTERNAL_ERROR();
            CInstanceControl::Instance = made;
            current = made;
        }
        return CPtr<IObject>(static_cast<IObject*>(current));
    }
    static std::recursive_mutex sharedInstanceLock;

private:
    static CPtr<IObject> Create() { return createObject(); }
};
template <typename T>
std::recursive_mutex CSharedInstanceClassRegistrar<T>::sharedInstanceLock;
template <typename T>
typename CSharedInstanceClassRegistrar<T>::CInstanceControl*
    CSharedInstanceClassRegistrar<T>::CInstanceControl::Instance = nullptr;

// Holds one reference to an object that is copied before it is changed.
template <typename T>
class CCopyOnWritePtr {
public:
    CCopyOnWritePtr() : ptr(nullptr) {}
    CCopyOnWritePtr(T* p) : ptr(p)
    {
        if (ptr)
            ptr->addRef();
    }
    CCopyOnWritePtr(const CCopyOnWritePtr& other) : CCopyOnWritePtr(other.ptr) {}
    ~CCopyOnWritePtr() { Release(); }
    CCopyOnWritePtr& operator=(const CCopyOnWritePtr& other) { return *this = other.ptr; }
    CCopyOnWritePtr& operator=(T* p)
    {
        if (p)
            p->addRef();
        T* old = ptr;
        ptr = p;
        if (old)
            old->release();
        return *this;
    }
    void Release()
    {
        if (ptr) {
            T* old = ptr;
            ptr = nullptr;
            old->release();
        }
    }
    operator const T*() const { return ptr; }
    // A reading access: the shared object.
    const T* operator->() const
    {
        if (!ptr)
            POBJ_INTERNAL_ERROR();
        return ptr;
    }
    // A writing access: an object that others hold too is first replaced by a private copy.
    T* operator->()
    {
        if (!ptr) {
            POBJ_INTERNAL_ERROR();
            return ptr;
        }
        if (ptr->RefCount() != 1) {
            T* copy = new T(*ptr);
            copy->addRef();
            T* shared = ptr;
            ptr = copy;
            shared->release();
        }
        return ptr;
    }

private:
    T* ptr;
};

}  // namespace PObj

namespace PObjExt {

// Owns one object alone and deletes it.
template <typename T>
class CPtrOwner {
public:
    CPtrOwner() : ptr(nullptr) {}
    explicit CPtrOwner(T* p) : ptr(p) {}
    ~CPtrOwner() { delete ptr; }
    CPtrOwner(const CPtrOwner&) = delete;
    CPtrOwner& operator=(const CPtrOwner&) = delete;
    CPtrOwner& operator=(T* p)
    {
        T* old = ptr;
        ptr = p;
        if (old != p)
            delete old;
        return *this;
    }
    T* Detach()
    {
        T* p = ptr;
        ptr = nullptr;
        return p;
    }
    void Release() { delete Detach(); }
    T* operator->() const
    {
        if (!ptr)
            POBJ_INTERNAL_ERROR();
        return ptr;
    }
    T& operator*() const
    {
        if (!ptr)
            POBJ_INTERNAL_ERROR();
        return *ptr;
    }
    operator T*() const { return ptr; }

private:
    T* ptr;
};

template <typename A, typename B>
struct CEnumConversionPair {
    A a;
    B b;
};

template <typename A, typename B>
class CEnumConvertor {
public:
    CEnumConvertor(const CEnumConversionPair<A, B>* table, int count) : table(table), count(count) {}
    B Convert(A value) const
    {
        for (int i = 0; i < count; i++)
            if (table[i].a == value)
                return table[i].b;
        POBJ_INTERNAL_ERROR();
        return table[0].b;
    }
    A ReverseConvert(B value) const
    {
        for (int i = 0; i < count; i++)
            if (Same(table[i].b, value))
                return table[i].a;
        POBJ_INTERNAL_ERROR();
        return table[0].a;
    }
    bool CanConvert(A value) const
    {
        for (int i = 0; i < count; i++)
            if (table[i].a == value)
                return true;
        return false;
    }

private:
    static bool Same(const B& x, const B& y)
    {
        if constexpr (std::is_same_v<B, bool>)
            return (x != 0) == (y != 0);
        else
            return x == y;
    }
    const CEnumConversionPair<A, B>* table;
    int count;
};

}  // namespace PObjExt
