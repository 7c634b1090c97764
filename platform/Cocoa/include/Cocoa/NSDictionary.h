// Maps from keys to objects. Keys compare with isEqual and hash; the order of keys is the order of
// insertion, so that anything listed from a dictionary comes out the same way every time.
#pragma once

#include <unordered_map>
#include <vector>

#include "Cocoa/NSObject.h"

class NSArray;
class NSMutableDictionary;

class COCOA_API NSDictionary : public NSObject {
    NS_DECLARE_CLASS(NSDictionary)

    NSDictionary() = default;

    static NSRef<NSDictionary> dictionary() { return NSMake<NSDictionary>(); }
    // Pairs objects[i] → keys[i]; the two arrays must have the same count.
    static NSRef<NSDictionary> dictionaryWithObjects(const NSArray* objects, const NSArray* keys);
    static NSRef<NSDictionary> dictionaryWithObject(NSObject* object, NSObject* key);
    static NSRef<NSDictionary> dictionaryWithDictionary(const NSDictionary* other);

    NSUInteger count() const { return entries.size(); }
    // The object of the key, kept by the dictionary, or null.
    NSObject* objectForKey(const NSObject* key) const;
    NSRef<NSArray> allKeys() const;
    NSRef<NSArray> allValues() const;
    NSRef<NSMutableDictionary> mutableCopy() const;

    // The dictionary of an XML property-list file (Cocoa/NSPropertyList.h), or null.
    static NSRef<NSDictionary> dictionaryWithContentsOfFile(const NSString* path);
    // Writes the dictionary as an XML property list; atomically through a temporary file.
    bool writeToFile(const NSString* path, bool atomically) const;

    bool isEqualToDictionary(const NSDictionary* other) const;
    bool isEqual(const NSObject* other) const override;
    NSUInteger hash() const override { return entries.size(); }
    NSRef<NSString> description() const override;

    struct Entry {
        NSRef<NSObject> key;
        NSRef<NSObject> object;
    };
    using const_iterator = std::vector<Entry>::const_iterator;
    // Entries in key order.
    const_iterator begin() const { return entries.begin(); }
    const_iterator end() const { return entries.end(); }

protected:
    NSUInteger indexOfKey(const NSObject* key) const;
    void set(NSObject* object, NSObject* key);
    void remove(const NSObject* key);
    void clear();

private:
    struct KeyHash {
        size_t operator()(const NSObject* key) const { return key->hash(); }
    };
    struct KeyEqual {
        bool operator()(const NSObject* a, const NSObject* b) const { return a->isEqual(b); }
    };
    std::vector<Entry> entries;
    std::unordered_map<const NSObject*, size_t, KeyHash, KeyEqual> index;
};

class COCOA_API NSMutableDictionary : public NSDictionary {
    NS_DECLARE_CLASS(NSMutableDictionary)

    NSMutableDictionary() = default;
    static NSRef<NSMutableDictionary> dictionary() { return NSMake<NSMutableDictionary>(); }

    // A new key goes to the end of the key order; an existing key keeps its place. A null object or
    // key is an internal error.
    void setObject(NSObject* object, NSObject* key) { set(object, key); }
    void removeObjectForKey(const NSObject* key) { remove(key); }
    void removeAllObjects() { clear(); }
    void addEntriesFromDictionary(const NSDictionary* other);
};
