// Ordered collections of objects.
#pragma once

#include <initializer_list>
#include <vector>

#include "Cocoa/NSObject.h"

class NSMutableArray;

class COCOA_API NSArray : public NSObject {
    NS_DECLARE_CLASS(NSArray)

    NSArray() = default;

    static NSRef<NSArray> array() { return NSMake<NSArray>(); }
    // Null objects are an internal error and are left out.
    static NSRef<NSArray> arrayWithObjects(std::initializer_list<NSObject*> objects);
    static NSRef<NSArray> arrayWithArray(const NSArray* other);

    NSUInteger count() const { return items.size(); }
    // The object at the index, kept by the array; an index out of range is an internal error (null).
    NSObject* objectAtIndex(NSUInteger index) const;
    NSObject* firstObject() const { return items.empty() ? nullptr : items.front().get(); }
    NSObject* lastObject() const { return items.empty() ? nullptr : items.back().get(); }
    // Index of the first object equal to the argument (isEqual), or NSNotFound.
    NSUInteger indexOfObject(const NSObject* object) const;
    bool containsObject(const NSObject* object) const { return indexOfObject(object) != NSNotFound; }
    NSRef<NSArray> arrayByAddingObject(NSObject* object) const;
    NSRef<NSMutableArray> mutableCopy() const;

    bool isEqualToArray(const NSArray* other) const;
    bool isEqual(const NSObject* other) const override;
    NSUInteger hash() const override { return items.size(); }
    NSRef<NSString> description() const override;

    using const_iterator = std::vector<NSRef<NSObject>>::const_iterator;
    const_iterator begin() const { return items.begin(); }
    const_iterator end() const { return items.end(); }

protected:
    std::vector<NSRef<NSObject>> items;
};

class COCOA_API NSMutableArray : public NSArray {
    NS_DECLARE_CLASS(NSMutableArray)

    NSMutableArray() = default;
    static NSRef<NSMutableArray> array() { return NSMake<NSMutableArray>(); }

    void addObject(NSObject* object);
    void addObjectsFromArray(const NSArray* other);
    void insertObject(NSObject* object, NSUInteger index);
    void removeObjectAtIndex(NSUInteger index);
    // Removes every object equal to the argument.
    void removeObject(const NSObject* object);
    void removeLastObject();
    void removeAllObjects() { items.clear(); }
    void replaceObjectAtIndex(NSUInteger index, NSObject* object);
};
