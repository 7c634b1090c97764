// Key-value coding, observing and bindings, kept in side tables so that objects pay nothing until
// they take part.
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "Cocoa/NSException.h"
#include "Cocoa/NSKeyValueObserving.h"
#include "Cocoa/NSKitSupport.h"
#include "Cocoa/NSNumber.h"
#include "PObj/Base.h"
#include "Runtime.h"

// Gives every object key-value coding, observing and bindings through process-wide tables behind
// one mutex. A change is announced with willChangeValueForKey, which saves old values, and
// completed on the same thread with didChangeValueForKey, which calls the observers. A binding is
// an ordinary observation whose private observer sets the bound object's key. The mutex is not
// recursive, so entries are copied or moved out of the tables and observers run after it is
// released. The tables do not retain the objects they name, and KeyValueForget removes an object's
// traces when it ends.
NSString* const NSKeyValueChangeKindKey = NSStr("kind").detach();
NSString* const NSKeyValueChangeNewKey = NSStr("new").detach();
NSString* const NSKeyValueChangeOldKey = NSStr("old").detach();
NSString* const NSObservedObjectKey = NSStr("NSObservedObject").detach();
NSString* const NSObservedKeyPathKey = NSStr("NSObservedKeyPath").detach();
NSString* const NSOptionsKey = NSStr("NSOptions").detach();
NSString* const NSContinuouslyUpdatesValueBindingOption = NSStr("NSContinuouslyUpdatesValue").detach();

namespace {

// One registration. Neither object nor observer is retained. The id tells apart registrations with
// the same object, observer and path.
struct Observation {
    uint64_t id;
    const NSObject* object;
    NSObject* observer;
    std::u16string keyPath;
    NSKeyValueObservingOptions options;
    void* context;
};

class BindingObserver;

// One bound name of one object. The record owns its observer, which the observation table holds by
// plain pointer, so the record has to outlast that observation. The bound and observed objects are
// not retained.
struct Binding {
    const NSObject* bound;
    std::u16string name;
    NSObject* observable;  // null once it went away
    std::u16string keyPath;
    NSRef<NSDictionary> options;
    NSRef<BindingObserver> observer;
};

struct Tables {
    std::mutex mutex;
    std::vector<Observation> observations;
    std::vector<Binding> bindings;
    uint64_t nextId = 1;
};

Tables& TheTables()
{
    static Tables* tables = new Tables;  // outlives every object of the process
    return *tables;
}

// A change announced by willChangeValueForKey and not yet completed.
struct PendingChange {
    const NSObject* object;
    std::u16string key;
    // Old values are filed by observation id, and the references keep them alive until the change
    // is delivered.
    std::vector<std::pair<uint64_t, NSRef<NSObject>>> oldValues;
};
// Per thread, and used like a stack, since changes can nest. An announcement without a matching
// didChangeValueForKey stays here.
thread_local std::vector<PendingChange> pendingChanges;

// A change of a key affects the key itself and longer paths through it. The key "selection"
// matches "selection" and "selection.name", but not "selectionIndexes", as the character after the
// prefix has to be a dot.
bool PathDependsOnKey(const std::u16string& path, const std::u16string& key)
{
    return path == key || (path.size() > key.size() && path.compare(0, key.size(), key) == 0 && path[key.size()] == u'.');
}

// Returns copies so that the caller can run observers without the lock; an observer may add or
// remove observations, which takes the same mutex.
std::vector<Observation> Matching(const NSObject* object, const std::u16string& key)
{
    Tables& tables = TheTables();
    std::lock_guard<std::mutex> lock(tables.mutex);
    std::vector<Observation> found;
    for (const Observation& o : tables.observations)
        if (o.object == object && PathDependsOnKey(o.keyPath, key))
            found.push_back(o);
    return found;
}

bool StillObserving(uint64_t id)
{
    Tables& tables = TheTables();
    std::lock_guard<std::mutex> lock(tables.mutex);
    return std::any_of(tables.observations.begin(), tables.observations.end(),
                       [id](const Observation& o) { return o.id == id; });
}

// The value at the path, or null when some key of it is unknown.
NSRef<NSObject> SafeValue(const NSObject* object, const NSString* path)
{
    try {
        return object->valueForKeyPath(path);
    } catch (const NSException&) {
        return nullptr;
    }
}

// Builds the change dictionary and calls the observer; to be called without the lock. The new
// value is read at this moment, so it is the one current at delivery. A null old or new value is
// left out of the dictionary.
void Deliver(const Observation& o, const NSObject* object, NSObject* oldValue, bool withNew)
{
    NSRef<NSString> path = NSStr(std::u16string_view(o.keyPath));
    NSRef<NSMutableDictionary> change = NSMutableDictionary::dictionary();
    change->setObject(NSNumber::numberWithUnsignedInteger(NSKeyValueChangeSetting), NSKeyValueChangeKindKey);
    if (withNew && (o.options & NSKeyValueObservingOptionNew))
        if (NSRef<NSObject> value = SafeValue(object, path))
            change->setObject(value, NSKeyValueChangeNewKey);
    if (oldValue && (o.options & NSKeyValueObservingOptionOld))
        change->setObject(oldValue, NSKeyValueChangeOldKey);
    o.observer->observeValueForKeyPath(path, const_cast<NSObject*>(object), change, o.context);
}

std::u16string Units(const NSString* text)
{
    return text ? text->characters() : std::u16string();
}

// The value transformer a binding's options name: the transformer itself, else the one registered
// under the transformer name; none for the null object.
NSValueTransformer* BindingTransformer(const NSDictionary* options)
{
    if (!options)
        return nullptr;
    // A transformer given as an object wins over one given by name. An entry of another type fails
    // the cast and is passed over.
    if (auto* given = dynamic_cast<NSValueTransformer*>(options->objectForKey(NSValueTransformerBindingOption)))
        return given;
    if (auto* name = dynamic_cast<NSString*>(options->objectForKey(NSValueTransformerNameBindingOption)))
        return NSValueTransformer::valueTransformerForName(name);
    return nullptr;
}

// The observed value as the bound object takes it: through the binding's value transformer.
NSRef<NSObject> BoundValue(NSObject* observed, const NSString* keyPath, const NSDictionary* options)
{
    NSRef<NSObject> value = SafeValue(observed, keyPath);
    NSValueTransformer* transformer = BindingTransformer(options);
    // A null value goes through the transformer too, which can turn it into something else.
    return transformer ? transformer->transformedValue(value) : value;
}

// Observes the bound key path for one binding and sets the bound object's key after each change.
class BindingObserver : public NSObject {
public:
    BindingObserver(NSObject* bound, std::u16string name, const NSDictionary* options)
        : bound(bound), name(std::move(name)), options(NSRef<NSDictionary>::retain(const_cast<NSDictionary*>(options)))
    {
    }
    // Ignores the change dictionary and reads the value again by its path, which is why bind can
    // register it without options.
    void observeValueForKeyPath(const NSString* keyPath, NSObject* object, const NSDictionary*, void*) override
    {
        bound->setValueForKey(BoundValue(object, keyPath, options), NSStr(std::u16string_view(name)));
    }

private:
    // Not retained: KeyValueForget removes this observer's registrations when the bound object
    // ends, so that no change reaches it afterwards.
    NSObject* bound;
    std::u16string name;
    NSRef<NSDictionary> options;
};

}  // namespace

// --- key-value coding ----------------------------------------------------------------------------

NSRef<NSObject> NSObject::valueForKey(const NSString* key) const
{
    return valueForUndefinedKey(key);
}

void NSObject::setValueForKey(NSObject* value, const NSString* key)
{
    setValueForUndefinedKey(value, key);
}

NSRef<NSObject> NSObject::valueForUndefinedKey(const NSString* key) const
{
    NSException::raise(NSUndefinedKeyException,
                       NSStr(std::string(className()) + " is not key value coding-compliant for the key " +
                             (key ? key->utf8() : std::string("(null)"))));
}

void NSObject::setValueForUndefinedKey(NSObject*, const NSString* key)
{
    // Reading the undefined key raises the same exception that setting it should.
    valueForUndefinedKey(key);
}

// Resolves one key and leaves the rest to the object found: "a.b.c" asks for "a", then asks that
// object for "b.c". A null along the way makes the whole path null, while an unknown key raises.
NSRef<NSObject> NSObject::valueForKeyPath(const NSString* keyPath) const
{
    const std::u16string path = Units(keyPath);
    const size_t dot = path.find(u'.');
    if (dot == std::u16string::npos)
        return valueForKey(keyPath);
    NSRef<NSObject> first = valueForKey(NSStr(std::u16string_view(path).substr(0, dot)));
    if (!first)
        return nullptr;
    return first->valueForKeyPath(NSStr(std::u16string_view(path).substr(dot + 1)));
}

void NSObject::setValueForKeyPath(NSObject* value, const NSString* keyPath)
{
    const std::u16string path = Units(keyPath);
    // Splits at the last dot: for "a.b.c" the owner is the value at "a.b" and the key set on it is
    // "c". Without an owner nothing is set.
    const size_t dot = path.rfind(u'.');
    if (dot == std::u16string::npos) {
        setValueForKey(value, keyPath);
        return;
    }
    NSRef<NSObject> owner = valueForKeyPath(NSStr(std::u16string_view(path).substr(0, dot)));
    if (owner)
        owner->setValueForKey(value, NSStr(std::u16string_view(path).substr(dot + 1)));
}

// --- key-value observing -------------------------------------------------------------------------

void NSObject::addObserver(NSObject* observer, const NSString* keyPath, NSKeyValueObservingOptions options,
                           void* context)
{
    if (!observer || !keyPath) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CocoaRuntimeTrack(this);
    CocoaRuntimeTrack(observer);
    // The id 0 is a placeholder; the real one is drawn under the lock, so that two threads cannot
    // get the same one.
    Observation added{0, this, observer, keyPath->characters(), options, context};
    {
        Tables& tables = TheTables();
        std::lock_guard<std::mutex> lock(tables.mutex);
        added.id = tables.nextId++;
        tables.observations.push_back(added);
    }
    // Runs after the lock is released and before addObserver returns, so the observer has to be
    // ready for a call by then. There is no old value to report.
    if (options & NSKeyValueObservingOptionInitial)
        Deliver(added, this, nullptr, true);
}

void NSObject::removeObserver(NSObject* observer, const NSString* keyPath)
{
    const std::u16string path = Units(keyPath);
    Tables& tables = TheTables();
    std::lock_guard<std::mutex> lock(tables.mutex);
    // The latest registration of the pair goes, as in Cocoa.
    for (auto it = tables.observations.rbegin(); it != tables.observations.rend(); ++it) {
        if (it->object == this && it->observer == observer && it->keyPath == path) {
            // Turns the reverse iterator into a forward one to the same element, as erase
            // requires. A pair that is not registered passes through the loop without effect.
            tables.observations.erase(std::next(it).base());
            return;
        }
    }
}

// Has to be called before the value changes, because the old values are read here. They are read
// just for observations that asked for them.
void NSObject::willChangeValueForKey(const NSString* key)
{
    PendingChange pending{this, Units(key), {}};
    for (const Observation& o : Matching(this, pending.key))
        if (o.options & NSKeyValueObservingOptionOld)
            pending.oldValues.emplace_back(o.id, SafeValue(this, NSStr(std::u16string_view(o.keyPath))));
    pendingChanges.push_back(std::move(pending));
}

void NSObject::didChangeValueForKey(const NSString* key)
{
    const std::u16string name = Units(key);
    std::vector<std::pair<uint64_t, NSRef<NSObject>>> oldValues;
    // Searches from the newest entry so that nested changes of one key pair up from the inside
    // out. Without an announcement the observers are still called, but get no old value.
    for (auto it = pendingChanges.rbegin(); it != pendingChanges.rend(); ++it) {
        if (it->object == this && it->key == name) {
            oldValues = std::move(it->oldValues);
            pendingChanges.erase(std::next(it).base());
            break;
        }
    }
    // An observer may give up the last reference to this object, which has to survive the rest of
    // the loop.
    NSRef<NSObject> hold = NSRef<NSObject>::retain(this);
    for (const Observation& o : Matching(this, name)) {
        // An observer called earlier in this round may have removed this one, and its pointer may
        // no longer be valid.
        if (!StillObserving(o.id))
            continue;
        NSObject* oldValue = nullptr;
        for (const auto& [id, value] : oldValues)
            if (id == o.id)
                oldValue = value.get();
        Deliver(o, this, oldValue, true);
    }
}

// Reached when an observer was registered but does not override this method.
void NSObject::observeValueForKeyPath(const NSString* keyPath, NSObject*, const NSDictionary*, void*)
{
    NSException::raise(NSInternalInconsistencyException,
                       NSStr(std::string(className()) + " received a change of " +
                             (keyPath ? keyPath->utf8() : std::string()) + " that it does not handle"));
}

// --- bindings ------------------------------------------------------------------------------------

void NSObject::bind(const NSString* binding, NSObject* observable, const NSString* keyPath, const NSDictionary* options)
{
    if (!binding || !observable || !keyPath) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // A name has at most one binding on an object, so an earlier one goes first, together with its
    // observation.
    unbind(binding);
    CocoaRuntimeTrack(this);
    CocoaRuntimeTrack(observable);
    // Held by this local until the end and by the table from the next block on, as addObserver
    // does not retain it.
    NSRef<BindingObserver> observer = NSMake<BindingObserver>(this, binding->characters(), options);
    {
        Tables& tables = TheTables();
        std::lock_guard<std::mutex> lock(tables.mutex);
        tables.bindings.push_back(Binding{this, binding->characters(), observable, keyPath->characters(),
                                          NSRef<NSDictionary>::retain(const_cast<NSDictionary*>(options)), observer});
    }
    // No options are needed: the observer reads the value itself, and the starting value is set
    // directly below.
    observable->addObserver(observer, keyPath, 0, nullptr);
    // The bound value starts as the observed one (through the binding's value transformer).
    setValueForKey(BoundValue(observable, keyPath, options), binding);
}

void NSObject::unbind(const NSString* binding)
{
    const std::u16string name = Units(binding);
    // Declared outside the block so that the record, and with it the observer, is released after
    // the mutex. The observer's end leads to KeyValueForget, which locks again.
    Binding removed{};
    {
        Tables& tables = TheTables();
        std::lock_guard<std::mutex> lock(tables.mutex);
        auto it = std::find_if(tables.bindings.begin(), tables.bindings.end(),
                               [&](const Binding& b) { return b.bound == this && b.name == name; });
        if (it == tables.bindings.end())
            return;
        removed = std::move(*it);
        tables.bindings.erase(it);
    }
    // Called without the lock, because removeObserver takes it. If the observed object has ended,
    // its observations are already gone. The bound object keeps the last value it was given.
    if (removed.observable)
        removed.observable->removeObserver(removed.observer, NSStr(std::u16string_view(removed.keyPath)));
}

// Gives null both for a name that is not bound and for a binding whose observed object has ended,
// so a caller such as publishSelection has one case to check.
NSRef<NSDictionary> NSObject::infoForBinding(const NSString* binding) const
{
    const std::u16string name = Units(binding);
    Tables& tables = TheTables();
    std::lock_guard<std::mutex> lock(tables.mutex);
    for (const Binding& b : tables.bindings) {
        if (b.bound != this || b.name != name || !b.observable)
            continue;
        NSRef<NSMutableDictionary> info = NSMutableDictionary::dictionary();
        info->setObject(b.observable, NSObservedObjectKey);
        info->setObject(NSStr(std::u16string_view(b.keyPath)), NSObservedKeyPathKey);
        info->setObject(b.options ? b.options : NSDictionary::dictionary(), NSOptionsKey);
        return info;
    }
    return nullptr;
}

// --- ending objects ------------------------------------------------------------------------------

void KeyValueForget(const NSObject* object)
{
    std::vector<Binding> dropped;
    {
        Tables& tables = TheTables();
        std::lock_guard<std::mutex> lock(tables.mutex);
        std::vector<const NSObject*> deadObservers;
        for (auto it = tables.bindings.begin(); it != tables.bindings.end();) {
            // The binding stays on record, without a source, until it is unbound or its bound
            // object ends.
            if (it->observable == object)
                it->observable = nullptr;
            if (it->bound == object) {
                // The private observers of a dropped binding must lose their registrations as
                // well, or the next change would set a key on the ended object. Moving the record
                // into dropped keeps them alive while they are compared below.
                deadObservers.push_back(it->observer.get());
                dropped.push_back(std::move(*it));
                it = tables.bindings.erase(it);
            } else {
                ++it;
            }
        }
        std::erase_if(tables.observations, [&](const Observation& o) {
            return o.object == object || o.observer == object ||
                   std::find(deadObservers.begin(), deadObservers.end(), o.observer) != deadObservers.end();
        });
    }
    // The binding observers are released outside the lock (their own end comes back here).
}
