// The object model: reference-counted objects, owning references, classes registered by name and
// autorelease pools.
#pragma once

#include <atomic>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "Cocoa/CocoaBase.h"

class NSObject;
class NSString;
class NSDictionary;

// What a key-value observer is told with each change.
typedef NSUInteger NSKeyValueObservingOptions;
enum : NSKeyValueObservingOptions {
    NSKeyValueObservingOptionNew = 1,
    NSKeyValueObservingOptionOld = 2,
    // The observer is told once at registration, with the value then.
    NSKeyValueObservingOptionInitial = 4,
};

// A class of the runtime: its name, its superclass and how to make an instance by name.
class COCOA_API NSClass {
public:
    using Factory = NSObject* (*)();
    using KindTest = bool (*)(const NSObject*);

    // Registers the class under its name; a second class of the same name is an internal error.
    NSClass(const char* name, const NSClass* superclass, Factory factory, KindTest kindTest);
    NSClass(const NSClass&) = delete;
    NSClass& operator=(const NSClass&) = delete;

    const char* name() const { return className; }
    const NSClass* superclass() const { return super; }
    bool isSubclassOfClass(const NSClass* other) const;
    // Whether the object is an instance of this class or of a class derived from it.
    bool isInstance(const NSObject* object) const { return object && kindTest(object); }
    // A new instance owned by the caller (+1), made with the default constructor; null for a class
    // that cannot be made without arguments.
    NSObject* createInstance() const { return factory ? factory() : nullptr; }

private:
    const char* className;
    const NSClass* super;
    Factory factory;
    KindTest kindTest;
};

// The registered class of the name, or null.
COCOA_API const NSClass* NSClassFromString(const NSString* name);
COCOA_API const NSClass* NSClassFromName(const char* name);
// A new instance of the class owned by the caller, or null when the class is null or cannot be made.
COCOA_API NSObject* class_createInstance(const NSClass* cls);

namespace CocoaRuntime {
template <class T>
NSObject* MakeInstance()
{
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        return new T();
    else
        return nullptr;
}
template <class T>
bool IsKind(const NSObject* object)
{
    return dynamic_cast<const T*>(object) != nullptr;
}
}  // namespace CocoaRuntime

// Inside the body of a class derived from NSObject: declares its class object. Leaves the access
// at public.
#define NS_DECLARE_CLASS(T)                                  \
public:                                                      \
    static const NSClass* staticClass();                     \
    const NSClass* objectClass() const override;

#define NS_CONCAT_INNER(a, b) a##b
#define NS_CONCAT(a, b) NS_CONCAT_INNER(a, b)

// In one source file: defines the class object of T (derived from Super) and registers it when the
// module loads, so that NSClassFromString finds it.
#define NS_IMPLEMENT_CLASS(T, Super) NS_IMPLEMENT_CLASS_WITH_FACTORY(T, Super, &CocoaRuntime::MakeInstance<T>)
// The same with the maker of instances by name (class_createInstance) given.
#define NS_IMPLEMENT_CLASS_WITH_FACTORY(T, Super, Factory)                                        \
    const NSClass* T::staticClass()                                                               \
    {                                                                                             \
        static const NSClass cls(#T, Super::staticClass(), Factory, &CocoaRuntime::IsKind<T>);    \
        return &cls;                                                                              \
    }                                                                                             \
    const NSClass* T::objectClass() const { return T::staticClass(); }                            \
    [[maybe_unused]] static const NSClass* const NS_CONCAT(nsClassRegistration_, __COUNTER__) =   \
        T::staticClass();

template <class T>
class NSRef;

// A message name, as Cocoa spells it ("copy:", "validateMenuItem:"). (Of this layer: the text itself.)
typedef const char* SEL;
// Two selectors name the same message.
COCOA_API bool sel_isEqual(SEL a, SEL b);

class COCOA_API NSObject {
public:
    NSObject() = default;
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;
    virtual ~NSObject();

    static const NSClass* staticClass();
    virtual const NSClass* objectClass() const;
    const char* className() const { return objectClass()->name(); }
    bool isKindOfClass(const NSClass* cls) const { return cls && cls->isInstance(this); }
    bool isMemberOfClass(const NSClass* cls) const { return objectClass() == cls; }

    // Reference counting: a new object starts with one reference, owned by its maker.
    NSObject* retain() const
    {
        refCount.fetch_add(1, std::memory_order_relaxed);
        return const_cast<NSObject*>(this);
    }
    void release() const
    {
        if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    // Hands one reference to the innermost autorelease pool of the thread; answers the object.
    NSObject* autorelease() const;
    NSUInteger retainCount() const { return static_cast<NSUInteger>(refCount.load(std::memory_order_relaxed)); }

    virtual bool isEqual(const NSObject* other) const { return other == this; }
    virtual NSUInteger hash() const { return reinterpret_cast<NSUInteger>(this); }
    // "<ClassName: 0x…>" unless a class says better.
    virtual NSRef<NSString> description() const;

    // --- messages named at run time ---
    // Optional and forwarded messages go by their selector text ("copy:", "validateMenuItem:").
    // A class that takes a message by name says so in answersSelector (the message's "answers" flag)
    // and does it in answerSelector, passing other names to its base.
    virtual bool answersSelector(SEL selector) const;
    // Whether a message of that name would be taken: by default, whether the object answers it.
    virtual bool respondsToSelector(SEL selector) const { return answersSelector(selector); }
    // The object a message this one does not answer goes on to; null by default.
    virtual NSObject* forwardingTargetForSelector(SEL selector) const;
    // Sends the message: to this object when it answers it, else to its forwarding target; a message
    // nobody takes raises NSInvalidArgumentException "-[Class name]: unrecognized selector sent to
    // instance". Answers the message's result (null for messages without one).
    NSRef<NSObject> performSelector(SEL selector, NSObject* argument = nullptr);

    // --- key-value coding (Cocoa/NSKeyValueObserving.h has the keys and constants) ---
    // A class answers its keys by overriding these and passes other keys to the base, which calls
    // the undefined-key hooks; they raise NSUndefinedKeyException unless overridden.
    virtual NSRef<NSObject> valueForKey(const NSString* key) const;
    virtual void setValueForKey(NSObject* value, const NSString* key);
    virtual NSRef<NSObject> valueForUndefinedKey(const NSString* key) const;
    virtual void setValueForUndefinedKey(NSObject* value, const NSString* key);
    // Dotted paths: each key is asked of the value of the keys before it.
    NSRef<NSObject> valueForKeyPath(const NSString* keyPath) const;
    void setValueForKeyPath(NSObject* value, const NSString* keyPath);

    // --- key-value observing ---
    // Observers are not retained; an object that goes away stops observing and being observed. A
    // change of key K reaches observers of K and of every path that starts with "K.". Observers are
    // told synchronously, on the thread that announces the change.
    void addObserver(NSObject* observer, const NSString* keyPath, NSKeyValueObservingOptions options,
                     void* context);
    void removeObserver(NSObject* observer, const NSString* keyPath);
    // Setters announce their changes in pairs, which may nest.
    void willChangeValueForKey(const NSString* key);
    void didChangeValueForKey(const NSString* key);
    // Called on the observer; raises NSInternalInconsistencyException unless overridden.
    virtual void observeValueForKeyPath(const NSString* keyPath, NSObject* object, const NSDictionary* change,
                                        void* context);

    // --- bindings ---
    // Binds the receiver's key to the observed object's key path: the value is read at once and
    // again after every change, and set with setValueForKey. The observed object is not retained;
    // a binding whose object went away is dead. Binding anew replaces the previous binding.
    void bind(const NSString* binding, NSObject* observable, const NSString* keyPath, const NSDictionary* options);
    void unbind(const NSString* binding);
    // NSObservedObjectKey, NSObservedKeyPathKey and NSOptionsKey, or null when not bound.
    NSRef<NSDictionary> infoForBinding(const NSString* binding) const;

protected:
    // The body of a message the object answers; only called for names answersSelector accepts.
    virtual NSRef<NSObject> answerSelector(SEL selector, NSObject* argument);

private:
    friend void CocoaRuntimeTrack(const NSObject* object);
    mutable std::atomic<int32_t> refCount{1};
    // Set once the object takes part in observing, bindings or notifications, so that its end
    // removes it from them.
    mutable std::atomic<bool> tracked{false};
};

// Holds one reference to an object, or none.
template <class T>
class NSRef {
public:
    NSRef() = default;
    NSRef(std::nullptr_t) {}
    NSRef(const NSRef& other) : ptr(other.ptr) { retainPtr(); }
    NSRef(NSRef&& other) noexcept : ptr(std::exchange(other.ptr, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    NSRef(const NSRef<U>& other) : ptr(other.get())
    {
        retainPtr();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    NSRef(NSRef<U>&& other) noexcept : ptr(other.detach())
    {
    }
    ~NSRef()
    {
        if (ptr)
            ptr->release();
    }
    NSRef& operator=(NSRef other) noexcept
    {
        std::swap(ptr, other.ptr);
        return *this;
    }

    // Takes over a reference the caller owns (a new object, a "+1" result).
    static NSRef adopt(T* object)
    {
        NSRef r;
        r.ptr = object;
        return r;
    }
    // Takes a new reference to an object someone else keeps alive.
    static NSRef retain(T* object)
    {
        NSRef r;
        r.ptr = object;
        r.retainPtr();
        return r;
    }

    T* get() const { return ptr; }
    T* operator->() const { return ptr; }
    T& operator*() const { return *ptr; }
    operator T*() const { return ptr; }
    // Gives up the reference to the caller, who now owns it.
    T* detach() { return std::exchange(ptr, nullptr); }
    void reset() { NSRef().swap(*this); }
    void swap(NSRef& other) noexcept { std::swap(ptr, other.ptr); }

private:
    void retainPtr()
    {
        if (ptr)
            ptr->retain();
    }
    T* ptr = nullptr;
};

// A new object held by the one reference its maker owns.
template <class T, class... Args>
NSRef<T> NSMake(Args&&... args)
{
    return NSRef<T>::adopt(new T(std::forward<Args>(args)...));
}

// The object as T when it is one (dynamic_cast), else null; the result shares the reference.
template <class T, class U>
NSRef<T> NSDynamicCast(const NSRef<U>& object)
{
    return NSRef<T>::retain(dynamic_cast<T*>(object.get()));
}

// Hands the reference to the innermost autorelease pool; the object lives until the pool drains.
template <class T>
T* NSAutorelease(NSRef<T> object)
{
    T* raw = object.detach();
    if (raw)
        raw->autorelease();
    return raw;
}

// An autorelease pool: the objects handed to it are released when it drains or ends. Pools nest per
// thread; each run-loop pass has one.
class COCOA_API NSAutoreleasePool {
public:
    NSAutoreleasePool();
    ~NSAutoreleasePool();
    NSAutoreleasePool(const NSAutoreleasePool&) = delete;
    NSAutoreleasePool& operator=(const NSAutoreleasePool&) = delete;
    // Releases what the pool holds; the pool stays usable.
    void drain();

private:
    size_t depth;
};
