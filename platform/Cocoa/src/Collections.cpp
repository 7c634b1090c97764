// NSArray, NSMutableArray, NSDictionary, NSMutableDictionary.
#include "Cocoa/NSArray.h"
#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSString.h"
#include "PObj/Base.h"

// Implements the ordered array and the dictionary, each with a mutable subclass. Elements are held
// by counted references, and null is refused with an internal error, so stored objects are never
// null. A dictionary keeps its entries in a vector, in order of insertion, beside an index from
// key to position; set(), remove() and clear() keep the two in step. Copies hold the same objects
// as the original and do not duplicate them.
NS_IMPLEMENT_CLASS(NSArray, NSObject)
NS_IMPLEMENT_CLASS(NSMutableArray, NSArray)
NS_IMPLEMENT_CLASS(NSDictionary, NSObject)
NS_IMPLEMENT_CLASS(NSMutableDictionary, NSDictionary)

namespace {
bool SameObject(const NSObject* a, const NSObject* b)
{
    // The identity test comes first: it settles two nulls and spares isEqual() for the same
    // object. A null on the left alone is unequal.
    return a == b || (a && a->isEqual(b));
}

std::u16string Describe(const NSObject* object)
{
    return object ? object->description()->characters() : u"(null)";
}
}  // namespace

// --- NSArray -------------------------------------------------------------------------------------

NSRef<NSArray> NSArray::arrayWithObjects(std::initializer_list<NSObject*> objects)
{
    NSRef<NSArray> array = NSMake<NSArray>();
    for (NSObject* object : objects) {
        if (!object) {
            POBJ_INTERNAL_ERROR();
            // A null is left out and the rest kept, so the array can be shorter than the list
            // given.
            continue;
        }
        array->items.push_back(NSRef<NSObject>::retain(object));
    }
    return array;
}

NSRef<NSArray> NSArray::arrayWithArray(const NSArray* other)
{
    NSRef<NSArray> array = NSMake<NSArray>();
    if (other)
        array->items = other->items;
    return array;
}

NSObject* NSArray::objectAtIndex(NSUInteger index) const
{
    if (index >= items.size()) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    return items[index].get();
}

// Searches from the front and compares by equality, so it returns the first of several equal
// objects. The cost grows with the length of the array.
NSUInteger NSArray::indexOfObject(const NSObject* object) const
{
    for (size_t i = 0; i < items.size(); ++i)
        if (SameObject(items[i].get(), object))
            return i;
    return NSNotFound;
}

NSRef<NSArray> NSArray::arrayByAddingObject(NSObject* object) const
{
    NSRef<NSArray> array = arrayWithArray(this);
    // A null object is reported, and the result is then a plain copy of this array.
    if (!object)
        POBJ_INTERNAL_ERROR();
    else
        array->items.push_back(NSRef<NSObject>::retain(object));
    return array;
}

NSRef<NSMutableArray> NSArray::mutableCopy() const
{
    NSRef<NSMutableArray> array = NSMutableArray::array();
    array->addObjectsFromArray(this);
    return array;
}

bool NSArray::isEqualToArray(const NSArray* other) const
{
    if (!other || other->items.size() != items.size())
        return false;
    for (size_t i = 0; i < items.size(); ++i)
        if (!SameObject(items[i].get(), other->items[i].get()))
            return false;
    return true;
}

bool NSArray::isEqual(const NSObject* other) const
{
    // The cast gives null for another class, which compares as unequal. A mutable and an immutable
    // array with equal elements are equal.
    return isEqualToArray(dynamic_cast<const NSArray*>(other));
}

NSRef<NSString> NSArray::description() const
{
    std::u16string text = u"(";
    for (size_t i = 0; i < items.size(); ++i) {
        // Each element goes on its own line, with the comma before the break: A and B give "(", "
        // A,", "    B", ")". An empty array gives "()".
        text += i ? u",\n    " : u"\n    ";
        text += Describe(items[i].get());
    }
    text += items.empty() ? u")" : u"\n)";
    return NSStr(text);
}

void NSMutableArray::addObject(NSObject* object)
{
    if (!object) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    items.push_back(NSRef<NSObject>::retain(object));
}

void NSMutableArray::addObjectsFromArray(const NSArray* other)
{
    if (other)
        items.insert(items.end(), other->begin(), other->end());
}

void NSMutableArray::insertObject(NSObject* object, NSUInteger index)
{
    // An index equal to the count is allowed and appends.
    if (!object || index > items.size()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    items.insert(items.begin() + static_cast<ptrdiff_t>(index), NSRef<NSObject>::retain(object));
}

void NSMutableArray::removeObjectAtIndex(NSUInteger index)
{
    if (index >= items.size()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    items.erase(items.begin() + static_cast<ptrdiff_t>(index));
}

void NSMutableArray::removeObject(const NSObject* object)
{
    // The object may be kept alive only by this array: hold it while comparing.
    NSRef<NSObject> hold = NSRef<NSObject>::retain(const_cast<NSObject*>(object));
    // Removes every element equal to the object, not just the first.
    std::erase_if(items, [&](const NSRef<NSObject>& item) { return SameObject(item.get(), object); });
}

void NSMutableArray::removeLastObject()
{
    // An empty array is left alone without an error, unlike a bad index in removeObjectAtIndex().
    if (!items.empty())
        items.pop_back();
}

void NSMutableArray::replaceObjectAtIndex(NSUInteger index, NSObject* object)
{
    if (!object || index >= items.size()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    items[index] = NSRef<NSObject>::retain(object);
}

// --- NSDictionary --------------------------------------------------------------------------------

NSRef<NSDictionary> NSDictionary::dictionaryWithObjects(const NSArray* objects, const NSArray* keys)
{
    NSRef<NSDictionary> dictionary = NSMake<NSDictionary>();
    // Lists of different length cannot be paired, so the result is empty rather than partly
    // filled.
    if (!objects || !keys || objects->count() != keys->count()) {
        POBJ_INTERNAL_ERROR();
        return dictionary;
    }
    for (NSUInteger i = 0; i < keys->count(); ++i)
        dictionary->set(objects->objectAtIndex(i), keys->objectAtIndex(i));
    return dictionary;
}

NSRef<NSDictionary> NSDictionary::dictionaryWithObject(NSObject* object, NSObject* key)
{
    NSRef<NSDictionary> dictionary = NSMake<NSDictionary>();
    // If either argument is null, set() reports it and the dictionary stays empty.
    dictionary->set(object, key);
    return dictionary;
}

NSRef<NSDictionary> NSDictionary::dictionaryWithDictionary(const NSDictionary* other)
{
    NSRef<NSDictionary> dictionary = NSMake<NSDictionary>();
    if (other)
        for (const Entry& e : *other)
            dictionary->set(e.object.get(), e.key.get());
    return dictionary;
}

NSUInteger NSDictionary::indexOfKey(const NSObject* key) const
{
    if (!key)
        return NSNotFound;
    auto it = index.find(key);
    // NSNotFound means absent. Any other result is a position in entries, valid until the next
    // removal.
    return it == index.end() ? NSNotFound : it->second;
}

NSObject* NSDictionary::objectForKey(const NSObject* key) const
{
    NSUInteger i = indexOfKey(key);
    return i == NSNotFound ? nullptr : entries[i].object.get();
}

NSRef<NSArray> NSDictionary::allKeys() const
{
    // Follows the order of entries, as allValues() does, so position i in both arrays belongs to
    // the same entry.
    NSRef<NSMutableArray> keys = NSMutableArray::array();
    for (const Entry& e : entries)
        keys->addObject(e.key.get());
    return keys;
}

NSRef<NSArray> NSDictionary::allValues() const
{
    NSRef<NSMutableArray> values = NSMutableArray::array();
    for (const Entry& e : entries)
        values->addObject(e.object.get());
    return values;
}

NSRef<NSMutableDictionary> NSDictionary::mutableCopy() const
{
    NSRef<NSMutableDictionary> copy = NSMutableDictionary::dictionary();
    copy->addEntriesFromDictionary(this);
    return copy;
}

void NSDictionary::set(NSObject* object, NSObject* key)
{
    if (!object || !key) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    NSUInteger i = indexOfKey(key);
    // A known key keeps its place and its original key object; only the value is replaced.
    if (i != NSNotFound) {
        entries[i].object = NSRef<NSObject>::retain(object);
        return;
    }
    // The entry retains the key before the index stores it, because the index holds bare pointers
    // and relies on the entries to keep the keys alive.
    entries.push_back(Entry{NSRef<NSObject>::retain(key), NSRef<NSObject>::retain(object)});
    index.emplace(key, entries.size() - 1);
}

void NSDictionary::remove(const NSObject* key)
{
    NSUInteger i = indexOfKey(key);
    if (i == NSNotFound)
        return;
    // Must come before the entry is taken out, while the key that the index points to is still
    // alive.
    index.erase(entries[i].key.get());
    Entry removed = std::move(entries[i]);  // released after the index is consistent again
    entries.erase(entries.begin() + static_cast<ptrdiff_t>(i));
    // Entries behind the gap have moved up by one, so their positions must follow. Removing B from
    // A, B, C at 0, 1, 2 leaves A at 0 and turns C's 2 into 1. Each removal walks the whole index.
    for (auto& slot : index)
        if (slot.second > i)
            --slot.second;
}

void NSDictionary::clear()
{
    // The index goes first, since its pointers refer to keys owned by the entries. The swap
    // empties the vector before any object is released, so a destructor that looks at this
    // dictionary finds it empty.
    index.clear();
    std::vector<Entry> removed;
    removed.swap(entries);
}

bool NSDictionary::isEqualToDictionary(const NSDictionary* other) const
{
    if (!other || other->count() != count())
        return false;
    // With equal counts, finding each entry of this dictionary in the other is enough. The order
    // of insertion does not matter.
    for (const Entry& e : entries)
        if (!SameObject(e.object.get(), other->objectForKey(e.key.get())))
            return false;
    return true;
}

bool NSDictionary::isEqual(const NSObject* other) const
{
    return isEqualToDictionary(dynamic_cast<const NSDictionary*>(other));
}

NSRef<NSString> NSDictionary::description() const
{
    std::u16string text = u"{";
    // Writes one "key = value;" line per entry, in order of insertion. An empty dictionary gives
    // "{}".
    for (const Entry& e : entries) {
        text += u"\n    ";
        text += Describe(e.key.get());
        text += u" = ";
        text += Describe(e.object.get());
        text += u";";
    }
    text += entries.empty() ? u"}" : u"\n}";
    return NSStr(text);
}

void NSMutableDictionary::addEntriesFromDictionary(const NSDictionary* other)
{
    if (!other)
        return;
    // Copy first: the other dictionary may be this one.
    std::vector<Entry> copied(other->begin(), other->end());
    // Where both have a key, the other dictionary's value replaces this one's, while new keys are
    // added at the end.
    for (const Entry& e : copied)
        set(e.object.get(), e.key.get());
}
