// Cocoa values to Apple event descriptors and back, for the script commands' records and lists and
// for the handlers the application runs.
#pragma once

#include "Cocoa/NSArray.h"
#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSNumber.h"
#include "Scripting/NSAppleEventDescriptor.h"
#include "VQSharedLib/SdefXml.h"

namespace TypesConverter {

// Text, number, array or URL (sent as the text of its path); null for anything else, dictionaries
// included.
VQSHARED_SDEF_API NSRef<NSAppleEventDescriptor> appleEventWithObj(const NSObject* value);
// By the number's stored type: "c" a boolean, "i"/"q" a 32-bit integer, else the printed form.
VQSHARED_SDEF_API NSRef<NSAppleEventDescriptor> appleEventWithNumber(const NSNumber* number);
// A list of the elements that convert, contiguous from 1.
VQSHARED_SDEF_API NSRef<NSAppleEventDescriptor> appleEventWithArray(const NSArray* array);
// A record whose only field is "usrf": key, value, key, value… Values under a key of the
// transformations (a key path to an enumerator dictionary) become the enumerated code of the
// enumerator carrying them; a value no enumerator carries is an internal error.
VQSHARED_SDEF_API NSRef<NSAppleEventDescriptor> appleEventWithDictionary(const NSDictionary* dictionary,
                                                                        const NSDictionary* transformations = nullptr);
// The enumerated descriptor of the enumerator whose internal value is the number; an internal error
// when none carries it.
VQSHARED_SDEF_API NSRef<NSAppleEventDescriptor> appleEventWithEnum(NSInteger value, const NSDictionary* enumerators);

// The Cocoa value by the descriptor's type; booleans of every form ("bool", "true", "fals") come
// back as boolean numbers, enumerated values and unknown types as raw data.
VQSHARED_SDEF_API NSRef<NSObject> objectValue(const NSAppleEventDescriptor* descriptor);
VQSHARED_SDEF_API NSRef<NSArray> array(const NSAppleEventDescriptor* descriptor);
VQSHARED_SDEF_API NSRef<NSDictionary> dictionary(const NSAppleEventDescriptor* descriptor);
// The URL of a "furl" descriptor; null for any other type or for bytes that are no URL.
VQSHARED_SDEF_API NSRef<NSURL> url(const NSAppleEventDescriptor* descriptor);

}  // namespace TypesConverter
