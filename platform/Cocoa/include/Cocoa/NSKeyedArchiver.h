// Keyed archives of our own form: an XML property list whose top-level dictionary holds the keys
// written at the top, where every archived object is a dictionary whose first key "$class" names
// its class, followed by the keys the object wrote. Strings, numbers and data are stored as they
// are, arrays as arrays of archived items, dictionaries as "$class" "NSDictionary" with "NS.keys"
// and "NS.objects". Not meant to be read by Cocoa.
//
// Reading makes objects only of the classes the reader names (plus the property-list classes):
// an archive that names another class, or that is not of this form, is refused.
#pragma once

#include <vector>

#include "Cocoa/NSArray.h"
#include "Cocoa/NSData.h"
#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSError.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSString.h"

class NSKeyedArchiver;
class NSKeyedUnarchiver;

// An object that writes itself into a keyed archive and reads itself back.
class COCOA_API NSCoding {
public:
    virtual ~NSCoding() = default;
    virtual void encodeWithCoder(NSKeyedArchiver* coder) const = 0;
    // Fills an instance that its class's default constructor made; false refuses the archive.
    virtual bool initWithCoder(NSKeyedUnarchiver* coder) = 0;
};

// The key of the root object of archivedDataWithRootObject ("root").
extern COCOA_API NSString* const NSKeyedArchiveRootObjectKey;
// The error code of an archive that is refused (NSCocoaErrorDomain).
enum : NSInteger { NSCoderReadCorruptError = 4864 };

class COCOA_API NSKeyedArchiver : public NSObject {
    NS_DECLARE_CLASS(NSKeyedArchiver)

    NSKeyedArchiver();
    // The bytes of an archive holding the object under NSKeyedArchiveRootObjectKey.
    static NSRef<NSData> archivedDataWithRootObject(const NSObject* root);

    // A null object writes nothing. Raises NSInvalidArgumentException for an object that is neither a
    // property-list value nor NSCoding, and for keys that begin with "$".
    void encodeObject(const NSObject* object, const NSString* key);
    void encodeInteger(NSInteger value, const NSString* key);
    void encodeBool(bool value, const NSString* key);
    void encodeDouble(double value, const NSString* key);
    // After it nothing more is written.
    void finishEncoding() { finished = true; }
    // The archive as a property list and as its XML bytes (both finish the archive).
    NSDictionary* propertyList();
    NSRef<NSData> encodedData();

private:
    NSRef<NSObject> archived(const NSObject* object);
    void store(NSObject* value, const NSString* key);

    NSRef<NSMutableDictionary> top = NSMutableDictionary::dictionary();
    std::vector<NSMutableDictionary*> current;  // the dictionary being written, innermost last
    bool finished = false;
};

class COCOA_API NSKeyedUnarchiver : public NSObject {
    NS_DECLARE_CLASS(NSKeyedUnarchiver)

    NSKeyedUnarchiver() = default;
    // A reader of the archive; null (and the error set) when the data is not a keyed archive.
    // Archived objects are made only of the classes given.
    static NSRef<NSKeyedUnarchiver> unarchiverForReadingFromData(const NSData* data,
                                                                 std::vector<const NSClass*> classes,
                                                                 NSRef<NSError>* error = nullptr);
    // The same over an archive already read as a property list (null unless a dictionary).
    static NSRef<NSKeyedUnarchiver> unarchiverWithPropertyList(const NSObject* plist,
                                                               std::vector<const NSClass*> classes);
    // The root object of the archive when it is of one of the classes given; null otherwise.
    static NSRef<NSObject> unarchivedObjectOfClasses(std::vector<const NSClass*> classes, const NSData* data,
                                                     NSRef<NSError>* error = nullptr);

    bool containsValueForKey(const NSString* key) const;
    // The object under the key; null when there is none or it is refused (which also sets error).
    NSRef<NSObject> decodeObjectForKey(const NSString* key);
    // Typed forms; 0/false when the key is missing or holds no number.
    NSInteger decodeIntegerForKey(const NSString* key) const;
    bool decodeBoolForKey(const NSString* key) const;
    double decodeDoubleForKey(const NSString* key) const;
    void finishDecoding() {}

    // The reason the archive was refused, or null.
    NSError* error() const { return failure.get(); }
    void failWithError(NSError* reason);

private:
    NSNumber* numberForKey(const NSString* key) const;
    bool allows(const NSClass* cls) const;
    NSRef<NSObject> unarchived(const NSObject* item, int depth);

    NSRef<NSDictionary> top;
    std::vector<const NSDictionary*> current;
    std::vector<const NSClass*> allowed;
    NSRef<NSError> failure;
};
