// The shared-instance registry.
#include "VQUIKit/VQSingleton.h"

#include <map>
#include <mutex>

#include "Cocoa/NSKitSupport.h"

// sharedInstanceOf() makes an object on the first request and files it in a process-wide map under
// each class name that chainOf() lists, so later requests for one of those names return that same
// object. With singleForAllChild set, a class shares one object with its ancestors below
// CVQSingleton, and it has to be asked for before them. One lock covers lookup, creation and
// registration.
VQ_IMPLEMENT_SINGLETON_CLASS(CVQSingleton, NSObject)

namespace {
struct Registry {
    // Recursive because make() and init() run while it is held and may ask for another shared
    // instance on the same thread.
    std::recursive_mutex lock;
    std::map<std::string, NSRef<CVQSingleton>> instances;
};
// Made once, on first use, and kept for the process: instances live until the end.
Registry& TheRegistry()
{
    static auto* registry = new Registry;
    return *registry;
}
}  // namespace

void CVQSingleton::init()
{
    if (!initialized)
        initialized = true;
}

std::vector<std::string> CVQSingleton::chainOf(const NSClass* cls, bool singleForAllChild)
{
    std::vector<std::string> chain;
    const NSClass* base = CVQSingleton::staticClass();
    for (const NSClass* c = cls; c && c->name() && c != base; c = c->superclass()) {
        chain.emplace_back(c->name());
        if (!singleForAllChild)
            break;
    }
    return chain;
}

CVQSingleton* CVQSingleton::registeredInstance(const char* className)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    // A null name is looked up as an empty one, since a std::string key cannot be built from a
    // null pointer.
    auto it = r.instances.find(className ? className : "");
    return it == r.instances.end() ? nullptr : it->second.get();
}

CVQSingleton* CVQSingleton::sharedInstanceOf(const NSClass* cls, bool singleForAllChild, Maker make)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    const std::vector<std::string> chain = chainOf(cls, singleForAllChild);
    NSAssertText(!chain.empty(), "Deprecated create instance of CVQSingleton class");
    auto found = r.instances.find(chain.front());
    if (found != r.instances.end())
        return found->second.get();
    bool registered = false;
    // Chain {B, A} with A registered but not B ends in an assertion: the object filed under A was
    // not made for B.
    for (size_t i = 1; i < chain.size(); ++i) {
        if (r.instances.count(chain[i]))
            registered = true;
        else
            NSAssertText(!registered, "Child without parents");
    }
    if (registered) {
        std::string names = "(";
        for (size_t i = 0; i < chain.size(); ++i)
            names += (i ? ", " : "") + chain[i];
        NSAssertText(false, "Base class already has been registred " + names + ")");
    }
    NSRef<CVQSingleton> object = NSRef<CVQSingleton>::adopt(make());
    object->init();
    // Stored last, so a lookup from inside make() or init() does not find the object yet.
    for (const std::string& name : chain)
        r.instances[name] = object;
    return object.get();
}
