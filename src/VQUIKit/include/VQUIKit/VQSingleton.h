// The base of the suite's Cocoa singletons: one instance per class (or per family of classes),
// found by class name in one registry for the whole process, which this library owns.
#pragma once

#include <string>
#include <vector>

#include "Cocoa/NSObject.h"
#include "PObj/Base.h"

#define VQUIKIT_API PELM_EXPORT

class VQUIKIT_API CVQSingleton : public NSObject {
    NS_DECLARE_CLASS(CVQSingleton)

    // The shared instance of T (not owned by the caller).
    template <class T>
    static T* instance()
    {
        return static_cast<T*>(sharedInstanceOf(T::staticClass(), T::singleInstanceForAllChild(), &Make<T>));
    }
    // alloc (allocWithZone:): the shared instance of T with a reference the caller owns; an init that
    // follows runs again on that object.
    template <class T>
    static NSRef<T> alloc()
    {
        return NSRef<T>::retain(instance<T>());
    }
    // Whether one instance serves the class together with its base classes; a subclass hides this
    // with its own answer.
    static bool singleInstanceForAllChild() { return true; }

    // The base initialiser; a subclass's init calls it first.
    virtual void init();
    bool isInitialized() const { return initialized; }

    // The registry lookup for the class (its chain, the consistency checks, creation under the
    // recursive lock). make builds a bare object of the class.
    using Maker = CVQSingleton* (*)();
    static CVQSingleton* sharedInstanceOf(const NSClass* cls, bool singleForAllChild, Maker make);
    // The names an instance of the class would be filed under.
    static std::vector<std::string> chainOf(const NSClass* cls, bool singleForAllChild);
    // The instance filed under the class name, or null (no creation).
    static CVQSingleton* registeredInstance(const char* className);

    template <class T>
    static CVQSingleton* Make()
    {
        return new T();
    }
    // The runtime's factory of a singleton class: making one by name answers the shared object.
    template <class T>
    static NSObject* SharedFactory()
    {
        return instance<T>()->retain();
    }

private:
    bool initialized = false;
};

// In one source file, instead of NS_IMPLEMENT_CLASS: registers a singleton class so that
// class_createInstance and NSClassFromString answer its shared instance.
#define VQ_IMPLEMENT_SINGLETON_CLASS(T, Super) NS_IMPLEMENT_CLASS_WITH_FACTORY(T, Super, &CVQSingleton::SharedFactory<T>)
