// Apple event descriptors: a typed tree of values keyed by four-character codes. Scalars keep their
// bytes in the machine's order; a list holds items counted from 1; a record and an Apple event hold
// keyword fields in insertion order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Cocoa/NSObject.h"
#include "Cocoa/NSData.h"
#include "Cocoa/NSString.h"
#include "Cocoa/NSURL.h"

#define SCRIPTING_API __attribute__((visibility("default")))

using FourCharCode = uint32_t;
using DescType = FourCharCode;
using AEKeyword = FourCharCode;
using AEEventClass = FourCharCode;
using AEEventID = FourCharCode;

// Packs four characters ("list") into a code, the first in the high byte. Anything but exactly four
// bytes is an internal error.
SCRIPTING_API FourCharCode ScriptingFourCharCode(std::string_view text);
// The four characters of a code.
SCRIPTING_API std::string ScriptingFourCharText(FourCharCode code);

// The descriptor types, keywords and Apple-event attributes the application uses.
namespace ScriptingCodes {
constexpr FourCharCode Code(const char (&t)[5])
{
    return (FourCharCode(uint8_t(t[0])) << 24) | (FourCharCode(uint8_t(t[1])) << 16) |
           (FourCharCode(uint8_t(t[2])) << 8) | FourCharCode(uint8_t(t[3]));
}
constexpr DescType typeNull = Code("null");
constexpr DescType typeSInt16 = Code("shor");
constexpr DescType typeUInt16 = Code("ushr");
constexpr DescType typeSInt32 = Code("long");
constexpr DescType typeUInt32 = Code("magn");
constexpr DescType typeSInt64 = Code("comp");
constexpr DescType typeUInt64 = Code("ucom");
constexpr DescType typeBoolean = Code("bool");
constexpr DescType typeTrue = Code("true");
constexpr DescType typeFalse = Code("fals");
constexpr DescType typeUTF8Text = Code("utf8");
constexpr DescType typeUnicodeText = Code("utxt");
constexpr DescType typeFileURL = Code("furl");
constexpr DescType typeEnumerated = Code("enum");
constexpr DescType typeAEList = Code("list");
constexpr DescType typeAERecord = Code("reco");
constexpr DescType typeAppleEvent = Code("aevt");
constexpr DescType typeType = Code("type");
constexpr AEKeyword keyDirectObject = Code("----");
constexpr AEKeyword keyASUserRecordFields = Code("usrf");
constexpr AEKeyword keyErrorNumber = Code("errn");
constexpr AEKeyword keyErrorString = Code("errs");
constexpr AEKeyword keyASSubroutineName = Code("snam");
constexpr AEKeyword keyASPrepositionAt = Code("at  ");
constexpr AEEventClass kASAppleScriptSuite = Code("ascr");
constexpr AEEventID kASSubroutineEvent = Code("psbr");
}  // namespace ScriptingCodes

class SCRIPTING_API NSAppleEventDescriptor : public NSObject {
    NS_DECLARE_CLASS(NSAppleEventDescriptor)

    NSAppleEventDescriptor() = default;
    NSAppleEventDescriptor(DescType type, std::vector<uint8_t> bytes);

    // --- makers ---
    static NSRef<NSAppleEventDescriptor> nullDescriptor();
    // Unicode text ("utxt"), kept as UTF-8 here.
    static NSRef<NSAppleEventDescriptor> descriptorWithString(const NSString* text);
    static NSRef<NSAppleEventDescriptor> descriptorWithString(std::string_view utf8);
    static NSRef<NSAppleEventDescriptor> descriptorWithInt32(int32_t value);
    // "bool": one byte 0 or 1.
    static NSRef<NSAppleEventDescriptor> descriptorWithBoolean(bool value);
    static NSRef<NSAppleEventDescriptor> descriptorWithEnumCode(FourCharCode code);
    static NSRef<NSAppleEventDescriptor> descriptorWithTypeCode(FourCharCode code);
    static NSRef<NSAppleEventDescriptor> descriptorWithDescriptorType(DescType type, const void* bytes, size_t length);
    // A file URL ("furl"): the bytes are the URL's absolute text.
    static NSRef<NSAppleEventDescriptor> descriptorWithFileURL(const NSURL* url);
    static NSRef<NSAppleEventDescriptor> listDescriptor();
    static NSRef<NSAppleEventDescriptor> recordDescriptor();
    // An Apple event of the class and ID to the target (may be null), with its return ID and
    // transaction ID.
    static NSRef<NSAppleEventDescriptor> appleEventWithEventClass(AEEventClass eventClass, AEEventID eventID,
                                                                  const NSAppleEventDescriptor* target,
                                                                  int16_t returnID = -1, int32_t transactionID = 0);

    // --- reading ---
    DescType descriptorType() const { return type; }
    const std::vector<uint8_t>& bytes() const { return data; }
    NSRef<NSData> dataValue() const;
    // The value as a 32-bit integer: integer types (wider ones truncated), "true"/"fals"/"bool", and
    // a text of digits; 0 otherwise.
    int32_t int32Value() const;
    // Whether the value counts as true: "true", a non-zero "bool" or integer; false otherwise.
    bool booleanValue() const;
    // The code of an enumerated or type descriptor (any four-byte value); 0 otherwise.
    FourCharCode enumCodeValue() const;
    FourCharCode typeCodeValue() const { return enumCodeValue(); }
    // The text of a text descriptor ("utxt", "utf8"); null for every other type.
    NSRef<NSString> stringValue() const;
    std::string utf8Value() const;

    // --- lists (items counted from 1) ---
    NSInteger numberOfItems() const;
    // Inserts at the index (1-based); an index past the end (or 0) appends. A descriptor that is
    // not a list becomes one only when empty.
    void insertDescriptor(NSAppleEventDescriptor* descriptor, NSInteger index);
    NSAppleEventDescriptor* descriptorAtIndex(NSInteger index) const;
    void removeDescriptorAtIndex(NSInteger index);

    // --- records and Apple events: keyword fields ---
    void setDescriptor(NSAppleEventDescriptor* descriptor, AEKeyword keyword);
    NSAppleEventDescriptor* descriptorForKeyword(AEKeyword keyword) const;
    void removeDescriptorWithKeyword(AEKeyword keyword);
    AEKeyword keywordForDescriptorAtIndex(NSInteger index) const;
    // Parameters of an Apple event are its keyword fields.
    void setParamDescriptor(NSAppleEventDescriptor* descriptor, AEKeyword keyword) { setDescriptor(descriptor, keyword); }
    NSAppleEventDescriptor* paramDescriptorForKeyword(AEKeyword keyword) const { return descriptorForKeyword(keyword); }

    // --- Apple-event attributes ---
    AEEventClass eventClass() const { return eventClassCode; }
    AEEventID eventID() const { return eventIDCode; }
    int16_t returnID() const { return returnIdentifier; }
    int32_t transactionID() const { return transactionIdentifier; }
    NSAppleEventDescriptor* targetDescriptor() const { return target.get(); }

    bool isEqual(const NSObject* other) const override;
    NSRef<NSString> description() const override;

private:
    bool hasItems() const { return type == ScriptingCodes::typeAEList; }

    DescType type = ScriptingCodes::typeNull;
    std::vector<uint8_t> data;
    // List items, or keyword fields (record, Apple event) with their keywords.
    std::vector<std::pair<AEKeyword, NSRef<NSAppleEventDescriptor>>> items;
    AEEventClass eventClassCode = 0;
    AEEventID eventIDCode = 0;
    int16_t returnIdentifier = 0;
    int32_t transactionIdentifier = 0;
    NSRef<NSAppleEventDescriptor> target;
};
