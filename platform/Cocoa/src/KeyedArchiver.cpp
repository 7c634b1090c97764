// Keyed archives as XML property lists of our own form.
#include <algorithm>

#include "Cocoa/NSException.h"
#include "Cocoa/NSKeyedArchiver.h"
#include "Cocoa/NSPropertyList.h"

NS_IMPLEMENT_CLASS(NSKeyedArchiver, NSObject)
NS_IMPLEMENT_CLASS(NSKeyedUnarchiver, NSObject)

NSString* const NSKeyedArchiveRootObjectKey = NSStr("root").detach();

namespace {

NSString* ClassKey()
{
    static NSString* const key = NSStr("$class").detach();
    return key;
}
NSString* KeysKey()
{
    static NSString* const key = NSStr("NS.keys").detach();
    return key;
}
NSString* ObjectsKey()
{
    static NSString* const key = NSStr("NS.objects").detach();
    return key;
}

bool IsPlainValue(const NSObject* object)
{
    return dynamic_cast<const NSString*>(object) || dynamic_cast<const NSNumber*>(object) ||
           dynamic_cast<const NSData*>(object);
}

// Archives never nest deeper than a property list may.
const int MaxDepth = 500;

}  // namespace

// --- writing -------------------------------------------------------------------------------------

NSKeyedArchiver::NSKeyedArchiver()
{
    current.push_back(top.get());
}

NSRef<NSData> NSKeyedArchiver::archivedDataWithRootObject(const NSObject* root)
{
    NSRef<NSKeyedArchiver> archiver = NSMake<NSKeyedArchiver>();
    archiver->encodeObject(root, NSKeyedArchiveRootObjectKey);
    return archiver->encodedData();
}

void NSKeyedArchiver::store(NSObject* value, const NSString* key)
{
    if (finished)
        NSException::raise(NSInvalidArgumentException, NSStr("the archive is finished"));
    if (!key || key->hasPrefix(NSStr("$").get()))
        NSException::raise(NSInvalidArgumentException, NSStr("keys of an archive may not begin with \"$\""));
    current.back()->setObject(value, const_cast<NSString*>(key));
}

NSRef<NSObject> NSKeyedArchiver::archived(const NSObject* object)
{
    if (current.size() > MaxDepth)
        NSException::raise(NSInvalidArgumentException, NSStr("the archive nests too deep"));
    if (IsPlainValue(object))
        return NSRef<NSObject>::retain(const_cast<NSObject*>(object));
    if (const auto* array = dynamic_cast<const NSArray*>(object)) {
        NSRef<NSMutableArray> items = NSMutableArray::array();
        for (const NSRef<NSObject>& item : *array)
            items->addObject(archived(item.get()).get());
        return items;
    }
    if (const auto* dictionary = dynamic_cast<const NSDictionary*>(object)) {
        NSRef<NSMutableArray> keys = NSMutableArray::array();
        NSRef<NSMutableArray> objects = NSMutableArray::array();
        for (const NSDictionary::Entry& entry : *dictionary) {
            keys->addObject(archived(entry.key.get()).get());
            objects->addObject(archived(entry.object.get()).get());
        }
        NSRef<NSMutableDictionary> form = NSMutableDictionary::dictionary();
        form->setObject(NSStr("NSDictionary").get(), ClassKey());
        form->setObject(keys.get(), KeysKey());
        form->setObject(objects.get(), ObjectsKey());
        return form;
    }
    const auto* coding = dynamic_cast<const NSCoding*>(object);
    if (!coding)
        NSException::raise(NSInvalidArgumentException,
                           NSString::stringWithUTF8String((std::string("an object of class ") + object->className() +
                                                           " cannot be archived")
                                                              .c_str())
                               .get());
    NSRef<NSMutableDictionary> form = NSMutableDictionary::dictionary();
    form->setObject(NSString::stringWithUTF8String(object->className()).get(), ClassKey());
    current.push_back(form.get());
    try {
        coding->encodeWithCoder(this);
    } catch (...) {
        current.pop_back();
        throw;
    }
    current.pop_back();
    return form;
}

void NSKeyedArchiver::encodeObject(const NSObject* object, const NSString* key)
{
    if (!object)
        return;
    NSRef<NSObject> form = archived(object);
    store(form.get(), key);
}

void NSKeyedArchiver::encodeInteger(NSInteger value, const NSString* key)
{
    store(NSNumber::numberWithInteger(value).get(), key);
}

void NSKeyedArchiver::encodeBool(bool value, const NSString* key)
{
    store(NSNumber::numberWithBool(value).get(), key);
}

void NSKeyedArchiver::encodeDouble(double value, const NSString* key)
{
    store(NSNumber::numberWithDouble(value).get(), key);
}

NSDictionary* NSKeyedArchiver::propertyList()
{
    finishEncoding();
    return top.get();
}

NSRef<NSData> NSKeyedArchiver::encodedData()
{
    return NSPropertyListSerialization::dataWithPropertyList(propertyList());
}

// --- reading -------------------------------------------------------------------------------------

NSRef<NSKeyedUnarchiver> NSKeyedUnarchiver::unarchiverWithPropertyList(const NSObject* plist,
                                                                       std::vector<const NSClass*> classes)
{
    const auto* dictionary = dynamic_cast<const NSDictionary*>(plist);
    if (!dictionary)
        return nullptr;
    NSRef<NSKeyedUnarchiver> reader = NSMake<NSKeyedUnarchiver>();
    reader->top = NSRef<NSDictionary>::retain(const_cast<NSDictionary*>(dictionary));
    reader->current.push_back(dictionary);
    reader->allowed = std::move(classes);
    return reader;
}

NSRef<NSKeyedUnarchiver> NSKeyedUnarchiver::unarchiverForReadingFromData(const NSData* data,
                                                                         std::vector<const NSClass*> classes,
                                                                         NSRef<NSError>* error)
{
    NSRef<NSObject> plist = NSPropertyListSerialization::propertyListWithData(data, error);
    if (!plist)
        return nullptr;
    NSRef<NSKeyedUnarchiver> reader = unarchiverWithPropertyList(plist.get(), std::move(classes));
    if (!reader && error)
        *error = NSError::errorWithDomain(NSCocoaErrorDomain, NSCoderReadCorruptError, nullptr);
    return reader;
}

NSRef<NSObject> NSKeyedUnarchiver::unarchivedObjectOfClasses(std::vector<const NSClass*> classes, const NSData* data,
                                                             NSRef<NSError>* error)
{
    std::vector<const NSClass*> wanted = classes;
    NSRef<NSKeyedUnarchiver> reader = unarchiverForReadingFromData(data, std::move(classes), error);
    if (!reader)
        return nullptr;
    NSRef<NSObject> root = reader->decodeObjectForKey(NSKeyedArchiveRootObjectKey);
    const bool expected = root && std::any_of(wanted.begin(), wanted.end(), [&root](const NSClass* cls) {
                              return root->isKindOfClass(cls);
                          });
    if (!expected) {
        if (error)
            *error = reader->error() ? NSRef<NSError>::retain(reader->error())
                                     : NSError::errorWithDomain(NSCocoaErrorDomain, NSCoderReadCorruptError, nullptr);
        return nullptr;
    }
    return root;
}

bool NSKeyedUnarchiver::containsValueForKey(const NSString* key) const
{
    return key && current.back()->objectForKey(key) != nullptr;
}

void NSKeyedUnarchiver::failWithError(NSError* reason)
{
    if (!failure)
        failure = reason ? NSRef<NSError>::retain(reason)
                         : NSError::errorWithDomain(NSCocoaErrorDomain, NSCoderReadCorruptError, nullptr);
}

bool NSKeyedUnarchiver::allows(const NSClass* cls) const
{
    return cls && std::find(allowed.begin(), allowed.end(), cls) != allowed.end();
}

NSRef<NSObject> NSKeyedUnarchiver::unarchived(const NSObject* item, int depth)
{
    auto refuse = [this](const std::string& why) -> NSRef<NSObject> {
        failWithError(NSError::errorWithDomain(
                          NSCocoaErrorDomain, NSCoderReadCorruptError,
                          NSDictionary::dictionaryWithObject(NSString::stringWithUTF8String(why.c_str()).get(),
                                                             NSLocalizedDescriptionKey)
                              .get())
                          .get());
        return nullptr;
    };
    if (depth > MaxDepth)
        return refuse("the archive nests too deep");
    if (IsPlainValue(item))
        return NSRef<NSObject>::retain(const_cast<NSObject*>(item));
    if (const auto* array = dynamic_cast<const NSArray*>(item)) {
        NSRef<NSMutableArray> items = NSMutableArray::array();
        for (const NSRef<NSObject>& element : *array) {
            NSRef<NSObject> object = unarchived(element.get(), depth + 1);
            if (!object)
                return nullptr;
            items->addObject(object.get());
        }
        return items;
    }
    const auto* form = dynamic_cast<const NSDictionary*>(item);
    const auto* name = form ? dynamic_cast<const NSString*>(form->objectForKey(ClassKey())) : nullptr;
    if (!name)
        return refuse("an archived object names no class");
    if (name->isEqualToString(NSStr("NSDictionary").get())) {
        const auto* keys = dynamic_cast<const NSArray*>(form->objectForKey(KeysKey()));
        const auto* objects = dynamic_cast<const NSArray*>(form->objectForKey(ObjectsKey()));
        if (!keys || !objects || keys->count() != objects->count())
            return refuse("a damaged dictionary");
        NSRef<NSMutableDictionary> dictionary = NSMutableDictionary::dictionary();
        for (NSUInteger i = 0; i < keys->count(); i++) {
            NSRef<NSObject> key = unarchived(keys->objectAtIndex(i), depth + 1);
            NSRef<NSObject> object = key ? unarchived(objects->objectAtIndex(i), depth + 1) : nullptr;
            if (!object)
                return nullptr;
            dictionary->setObject(object.get(), key.get());
        }
        return dictionary;
    }
    const NSClass* cls = NSClassFromString(name);
    if (!allows(cls))
        return refuse("the archive holds an object of class " + name->utf8() + ", which is not expected");
    NSRef<NSObject> object = NSRef<NSObject>::adopt(class_createInstance(cls));
    auto* coding = dynamic_cast<NSCoding*>(object.get());
    if (!coding)
        return refuse("objects of class " + name->utf8() + " cannot be read from an archive");
    current.push_back(form);
    bool read = false;
    try {
        read = coding->initWithCoder(this);
    } catch (...) {
        current.pop_back();
        throw;
    }
    current.pop_back();
    if (!read)
        return refuse("the archived object of class " + name->utf8() + " is damaged");
    return object;
}

NSRef<NSObject> NSKeyedUnarchiver::decodeObjectForKey(const NSString* key)
{
    const NSObject* item = key ? current.back()->objectForKey(key) : nullptr;
    if (!item)
        return nullptr;
    return unarchived(item, static_cast<int>(current.size()));
}

NSNumber* NSKeyedUnarchiver::numberForKey(const NSString* key) const
{
    return key ? dynamic_cast<NSNumber*>(current.back()->objectForKey(key)) : nullptr;
}

NSInteger NSKeyedUnarchiver::decodeIntegerForKey(const NSString* key) const
{
    const NSNumber* number = numberForKey(key);
    return number ? number->integerValue() : 0;
}

bool NSKeyedUnarchiver::decodeBoolForKey(const NSString* key) const
{
    const NSNumber* number = numberForKey(key);
    return number && number->boolValue();
}

double NSKeyedUnarchiver::decodeDoubleForKey(const NSString* key) const
{
    const NSNumber* number = numberForKey(key);
    return number ? number->doubleValue() : 0.0;
}
