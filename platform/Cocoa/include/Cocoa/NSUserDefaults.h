// The user defaults of the application and the controller that bindings reach them through.
//
// The values live in $XDG_CONFIG_HOME/Pelmark/com.zarvo.Pelmark.plist (~/.config when the variable
// is unset), an XML property list private to the user (folder 0700, file 0600), read at first use
// and rewritten whole (through a rename) after every change. The folder is watched: when another
// process writes the file, the main run loop reads it again at its next pass and announces the keys
// whose values changed. Registered defaults are answered but never stored.
//
// Observers of a key (addObserver on the defaults) and of "values.<key>" on the shared controller
// hear every write, synchronously on the writing thread, and every change read from the file, on
// the main thread.
#pragma once

#include <mutex>
#include <vector>

#include "Cocoa/NSArray.h"
#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSString.h"

class COCOA_API NSUserDefaults : public NSObject {
    NS_DECLARE_CLASS(NSUserDefaults)

    static NSUserDefaults* standardUserDefaults();
    // Forgets the values and registered defaults and reads the file again (from the folder the
    // environment names now), as a restarted process would.
    static void resetStandardUserDefaults();

    // The stored value, else the registered default, else null.
    NSRef<NSObject> objectForKey(const NSString* key) const;
    // A null object removes the key. Only property-list values are kept (anything else is an
    // internal error and changes nothing).
    void setObject(NSObject* object, const NSString* key);
    void removeObjectForKey(const NSString* key) { setObject(nullptr, key); }

    // Typed readers: strings and numbers convert into each other ("YES" is true and 1); anything
    // else, or nothing, answers null, 0 or false.
    NSRef<NSString> stringForKey(const NSString* key) const;
    NSRef<NSArray> arrayForKey(const NSString* key) const;
    NSRef<NSDictionary> dictionaryForKey(const NSString* key) const;
    NSInteger integerForKey(const NSString* key) const;
    bool boolForKey(const NSString* key) const;
    double doubleForKey(const NSString* key) const;
    float floatForKey(const NSString* key) const { return static_cast<float>(doubleForKey(key)); }
    void setInteger(NSInteger value, const NSString* key);
    void setBool(bool value, const NSString* key);
    void setDouble(double value, const NSString* key);

    // Defaults answered for keys without a stored value; not stored.
    void registerDefaults(const NSDictionary* defaults);
    // Registered defaults overlaid by the stored values.
    NSRef<NSDictionary> dictionaryRepresentation() const;
    // Writes the file (every change already did); answers whether it is written.
    bool synchronize();
    // Changes made until the matching endDeferringWrites reach the file in one write then, so that
    // storing many values costs one rewrite; observers still hear each change at once. Nests.
    void beginDeferringWrites();
    void endDeferringWrites();
    // Where the values are kept.
    NSRef<NSString> persistentPath() const;
    // Reads the file again and announces every key whose value differs from what this process holds (as will/did-change of the key and of the
    // controller's "values.<key>"); answers those keys. The main run loop calls this whenever the
    // file changes; a file that cannot be read changes nothing.
    std::vector<NSRef<NSString>> readChangesOfOthers();

    // Key-value coding reaches the values by key.
    NSRef<NSObject> valueForKey(const NSString* key) const override;
    void setValueForKey(NSObject* value, const NSString* key) override;

    NSUserDefaults();

private:
    void load();
    bool write();

    mutable std::mutex mutex;
    NSRef<NSMutableDictionary> values;
    NSRef<NSMutableDictionary> registered;
    NSRef<NSString> path;
    int deferringWrites = 0;
    bool deferredWrite = false;
};

// The shared controller of the user defaults: "values.<key>" reads and writes the default of the
// key and is observable; initial values answer for keys that have no default.
class COCOA_API NSUserDefaultsController : public NSObject {
    NS_DECLARE_CLASS(NSUserDefaultsController)

    static NSUserDefaultsController* sharedUserDefaultsController();

    NSUserDefaults* defaults() const { return NSUserDefaults::standardUserDefaults(); }
    // The proxy whose keys are the defaults' keys.
    NSObject* values() const { return valuesProxy.get(); }
    NSDictionary* initialValues() const;
    void setInitialValues(const NSDictionary* initialValues);
    bool appliesImmediately() const { return true; }

    NSRef<NSObject> valueForKey(const NSString* key) const override;

    NSUserDefaultsController();

private:
    friend class NSUserDefaults;
    // The defaults announce the change of a key to the controller's observers of "values.<key>".
    static void willChangeDefault(const NSString* key);
    static void didChangeDefault(const NSString* key);

    NSRef<NSObject> valuesProxy;
    mutable std::mutex mutex;
    NSRef<NSDictionary> initial;
};
