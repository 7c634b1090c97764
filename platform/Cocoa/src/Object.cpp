// Class registry, NSObject and autorelease pools.
#include <pthread.h>
#include <signal.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Cocoa/NSException.h"
#include "Cocoa/NSString.h"
#include "PObj/Base.h"
#include "Runtime.h"

namespace {

// Keeps the process-wide table of classes by name, the root object's default behaviour and the
// autorelease pools. Classes enter the table as their NSClass is constructed, under one mutex that
// lookups share. Pools are per thread and need no lock: autorelease appends to a thread's list,
// and the innermost pool releases back to its mark. Messages named at run time go through
// performSelector, which tries the object, then its forwarding target, then raises an exception.
struct Registry {
    std::mutex mutex;
    std::map<std::string, const NSClass*, std::less<>> byName;
};

Registry& TheRegistry()
{
    static Registry* registry = new Registry;  // outlives every module's static objects
    return *registry;
}

// Each pool is a mark in the thread's list of pending releases.
struct PoolStack {
    std::vector<const NSObject*> objects;
    std::vector<size_t> marks;
};
thread_local PoolStack pools;

}  // namespace

NSClass::NSClass(const char* name, const NSClass* superclass, Factory factory, KindTest kindTest)
    : className(name), super(superclass), factory(factory), kindTest(kindTest)
{
    Registry& registry = TheRegistry();
    bool duplicate;
    {
        // The lock ends before a duplicate is reported, so error handling that looks up a class
        // does not block on this mutex. emplace leaves the first class of that name in place.
        std::lock_guard<std::mutex> lock(registry.mutex);
        duplicate = !registry.byName.emplace(name, this).second;
    }
    if (duplicate)
        POBJ_INTERNAL_ERROR();
}

bool NSClass::isSubclassOfClass(const NSClass* other) const
{
    // The walk starts at the class itself, so a class counts as its own subclass.
    for (const NSClass* c = this; c; c = c->super)
        if (c == other)
            return true;
    return false;
}

const NSClass* NSClassFromName(const char* name)
{
    if (!name)
        return nullptr;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // The map's transparent std::less<> lets a string_view be looked up without building a
    // std::string.
    auto it = registry.byName.find(std::string_view(name));
    return it == registry.byName.end() ? nullptr : it->second;
}

const NSClass* NSClassFromString(const NSString* name)
{
    return name ? NSClassFromName(name->UTF8String()) : nullptr;
}

NSObject* class_createInstance(const NSClass* cls)
{
    return cls ? cls->createInstance() : nullptr;
}

const NSClass* NSObject::staticClass()
{
    // Built on the first call, so static initialisers elsewhere may ask for this class before
    // those of this file have run.
    static const NSClass cls("NSObject", nullptr, &CocoaRuntime::MakeInstance<NSObject>,
                             &CocoaRuntime::IsKind<NSObject>);
    return &cls;
}
// Forces the registration at start-up, so NSObject can be found by name even if nobody has called
// staticClass.
[[maybe_unused]] static const NSClass* const nsObjectRegistration = NSObject::staticClass();

const NSClass* NSObject::objectClass() const
{
    return staticClass();
}

NSObject::~NSObject()
{
    // Objects that were not marked by CocoaRuntimeTrack skip the three clean-ups. The acquire
    // pairs with the release store there, so a thread that sees the mark also sees what was
    // written before it.
    if (tracked.load(std::memory_order_acquire)) {
        KeyValueForget(this);
        NotificationsForget(this);
        AssociationsForget(this);
    }
}

void CocoaBlockSignalsOfThisThread()
{
    // Threads started from this one inherit the mask. SIGKILL and SIGSTOP cannot be blocked.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

void CocoaRuntimeTrack(const NSObject* object)
{
    if (object)
        object->tracked.store(true, std::memory_order_release);
}

NSRef<NSString> NSObject::description() const
{
    char text[256];
    snprintf(text, sizeof text, "<%s: %p>", className(), static_cast<const void*>(this));
    return NSStr(text);
}

NSObject* NSObject::autorelease() const
{
    if (pools.marks.empty()) {
        // Nothing would ever release it: the reference leaks.
        POBJ_INTERNAL_ERROR();
        return const_cast<NSObject*>(this);
    }
    // No retain is made: the caller's own reference passes to the pool, and an object added twice
    // is released twice.
    pools.objects.push_back(this);
    return const_cast<NSObject*>(this);
}

NSAutoreleasePool::NSAutoreleasePool() : depth(pools.marks.size())
{
    // With one outer pool holding 3 objects, depth is 1 and the mark is 3; draining this pool
    // releases down to 3 and leaves the outer pool's objects alone.
    pools.marks.push_back(pools.objects.size());
}

void NSAutoreleasePool::drain()
{
    if (pools.marks.size() != depth + 1) {
        // Pools end in the reverse order of their making.
        POBJ_INTERNAL_ERROR();
        return;
    }
    // Releasing may autorelease more objects into this pool; keep going until it is empty.
    const size_t mark = pools.marks.back();
    while (pools.objects.size() > mark) {
        const NSObject* object = pools.objects.back();
        // Removed before the release, because a destructor may autorelease more objects and so
        // grow or reallocate the vector.
        pools.objects.pop_back();
        object->release();
    }
}

NSAutoreleasePool::~NSAutoreleasePool()
{
    // A pool ended out of order is left to the outer pool (no error can leave a destructor).
    if (pools.marks.size() != depth + 1)
        return;
    // The mark must stay until draining is done: objects autoreleased meanwhile belong to this
    // pool, and drain checks the depth against it.
    drain();
    pools.marks.pop_back();
}

// --- messages named at run time -------------------------------------------------------------------

bool sel_isEqual(SEL a, SEL b)
{
    // Selectors are C strings, so equal text at different addresses matches; null equals only
    // null.
    return a == b || (a && b && strcmp(a, b) == 0);
}

bool NSObject::answersSelector(SEL) const
{
    return false;
}

NSObject* NSObject::forwardingTargetForSelector(SEL) const
{
    return nullptr;
}

NSRef<NSObject> NSObject::answerSelector(SEL selector, NSObject*)
{
    // Reached only when a class claims a message it does not carry out.
    POBJ_INTERNAL_ERROR();
    (void)selector;
    return nullptr;
}

NSRef<NSObject> NSObject::performSelector(SEL selector, NSObject* argument)
{
    if (selector && answersSelector(selector))
        return answerSelector(selector, argument);
    NSObject* target = selector ? forwardingTargetForSelector(selector) : nullptr;
    // A target that names the object itself would recurse without end, so it is treated as no
    // target and ends in the exception.
    if (target && target != this)
        return target->performSelector(selector, argument);
    const std::string reason =
        std::string("-[") + className() + " " + (selector ? selector : "(null)") + "]: unrecognized selector sent to instance";
    NSException::raise(NSInvalidArgumentException, NSStr(reason));
}
