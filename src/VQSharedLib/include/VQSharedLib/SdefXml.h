// Pieces of the application's scripting dictionary: four- and eight-character codes, the terms
// that name its elements, and one builder per element kind. Elements are made node by node, so a
// value holding a quote, an ampersand or a less-than sign stays a value.
#pragma once

#include <cstdint>
#include <string>

#include "Cocoa/NSBundle.h"
#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSString.h"
#include "Cocoa/NSXMLDocument.h"

#define VQSHARED_SDEF_API __attribute__((visibility("default")))

// A scripting term: its key, its name in the dictionary, its description and its four-character
// code as text.
class VQSHARED_SDEF_API SOLocalizedValue : public NSObject {
    NS_DECLARE_CLASS(SOLocalizedValue)

    SOLocalizedValue() = default;
    // The term of the key, built once from the term table "ScriptLocalizedStrings.plist" and the
    // "Script" strings table of the program's resources; the same object for every later call.
    static SOLocalizedValue* valueWithKey(const NSString* key);
    // A code for a new entry of the table: its number of entries plus one in four places ("  58").
    static NSRef<NSString> newCode();
    // Reads the term table once (again while it is missing).
    static void initialize();
    // The file the fill mode keeps the term table in, empty when it is off. The mode is set by the
    // environment variable "fillEmptyScriptVariableToDict", and taken only in developer builds and
    // for a file among the library's resources in the source tree.
    static std::string fillPath();
    // For tests: sets the fill mode's file (empty: off) whatever the build.
    static void setFillPath(const std::string& path);
    void initWithKey(const NSString* key);
    NSString* key() const { return keyText.get(); }
    void setKey(const NSString* value) { keyText = NSRef<NSString>::retain(const_cast<NSString*>(value)); }
    NSString* title() const { return titleText.get(); }
    void setTitle(const NSString* value) { titleText = NSRef<NSString>::retain(const_cast<NSString*>(value)); }
    NSString* keyDescription() const { return descriptionText.get(); }
    void setKeyDescription(const NSString* value) { descriptionText = NSRef<NSString>::retain(const_cast<NSString*>(value)); }
    NSString* code() const { return codeText.get(); }
    void setCode(const NSString* value) { codeText = NSRef<NSString>::retain(const_cast<NSString*>(value)); }

private:
    NSRef<NSString> keyText, titleText, descriptionText, codeText;
};

// An enumerator with the application's own value for it.
class VQSHARED_SDEF_API CVQScriptEnumeration : public NSObject {
    NS_DECLARE_CLASS(CVQScriptEnumeration)

    CVQScriptEnumeration() = default;
    static NSRef<CVQScriptEnumeration> scriptEnumerationWithValue(const SOLocalizedValue* term, NSObject* internalValue);
    static NSRef<CVQScriptEnumeration> scriptEnumerationWithName(const NSString* name, NSObject* internalValue,
                                                                 uint32_t code, const NSString* description);
    // The internal value of the enumerator whose code text is the received code (the four bytes of
    // an enumerated descriptor's data, or a number); null when none carries it.
    static NSObject* GetInternalValueForCode(const NSObject* code, const NSDictionary* decoderDictionary);

    uint32_t code() const { return enumCode; }
    void setCode(uint32_t value) { enumCode = value; }
    NSString* name() const { return nameText.get(); }
    void setName(const NSString* value) { nameText = NSRef<NSString>::retain(const_cast<NSString*>(value)); }
    NSObject* internalValue() const { return value.get(); }
    void setInternalValue(NSObject* object) { value = NSRef<NSObject>::retain(object); }
    NSString* enumDescription() const { return descriptionText.get(); }
    void setEnumDescription(const NSString* text) { descriptionText = NSRef<NSString>::retain(const_cast<NSString*>(text)); }

private:
    uint32_t enumCode = 0;
    NSRef<NSString> nameText, descriptionText;
    NSRef<NSObject> value;
};

// The library's own bundle, "VQSharedLib.framework" beside the library: the term table, the
// "Script" descriptions and the interface strings.
VQSHARED_SDEF_API NSBundle* VQSharedLibBundle();
// For tests: another folder as the library's bundle; the term table is read again from it.
VQSHARED_SDEF_API void VQSharedLibSetBundlePath(const NSString* path);

// Access of a scripting property.
enum TPropertyAccess : int { PropertyAccessRead = 0, PropertyAccessWrite = 1, PropertyAccessReadWrite = 2 };

// --- codes ---
VQSHARED_SDEF_API uint64_t MakeEightCharCode(uint32_t classCode, uint32_t ownCode);
// Four characters, the first in the high byte; any other length is an internal error.
VQSHARED_SDEF_API uint32_t ToFourCharCode(const NSString* text);
VQSHARED_SDEF_API NSRef<NSString> ToNSString(uint32_t code);
VQSHARED_SDEF_API NSRef<NSString> ToNSString(uint64_t code);
// "r", "w", "rw"; null for any other value.
VQSHARED_SDEF_API NSRef<NSString> ToNSString(TPropertyAccess access);
VQSHARED_SDEF_API NSRef<NSString> ToNSString(int8_t flag);
// Count characters, one per byte, from the last byte to the first.
VQSHARED_SDEF_API NSRef<NSString> ToNSString(const void* bytes, size_t count);

// --- type names ---
extern VQSHARED_SDEF_API NSString* const SdefTypeAny;
extern VQSHARED_SDEF_API NSString* const SdefTypeBoolean;
extern VQSHARED_SDEF_API NSString* const SdefTypeDate;
extern VQSHARED_SDEF_API NSString* const SdefTypeFile;
extern VQSHARED_SDEF_API NSString* const SdefTypeInteger;
extern VQSHARED_SDEF_API NSString* const SdefTypeLocationSpecifier;
extern VQSHARED_SDEF_API NSString* const SdefTypeNumber;
extern VQSHARED_SDEF_API NSString* const SdefTypePoint;
extern VQSHARED_SDEF_API NSString* const SdefTypeReal;
extern VQSHARED_SDEF_API NSString* const SdefTypeRecord;
extern VQSHARED_SDEF_API NSString* const SdefTypeRectangle;
extern VQSHARED_SDEF_API NSString* const SdefTypeSpecifier;
extern VQSHARED_SDEF_API NSString* const SdefTypeText;
extern VQSHARED_SDEF_API NSString* const SdefTypeType;
extern VQSHARED_SDEF_API NSString* const MSG_NO_DESCRIPTION;

// The term of the single enumerator of an enumeration without enumerators; set once when the
// library loads its terms.
VQSHARED_SDEF_API void SetSdefErrorEnumeratorTerm(SOLocalizedValue* term);
VQSHARED_SDEF_API SOLocalizedValue* SdefErrorEnumeratorTerm();

// --- builders ---
VQSHARED_SDEF_API NSRef<NSXMLDocument> CreateSdefXmlDocument();
VQSHARED_SDEF_API NSRef<NSXMLElement> CreateXmlDictionaryFromTemplateWithName(const NSString* title);
VQSHARED_SDEF_API NSRef<NSXMLElement> CreateXmlSuiteFromTemplateWithName(const NSString* name, uint32_t code, const NSString* description);
VQSHARED_SDEF_API NSRef<NSXMLElement> CreateXmlSuiteFromTemplateWithName(const SOLocalizedValue* term);
VQSHARED_SDEF_API NSRef<NSXMLElement> CreateXmlClassFromTemplateWithName(const NSString* name, uint32_t code, const NSString* description);
VQSHARED_SDEF_API NSRef<NSXMLElement> CreateXmlClassFromTemplateWithName(const SOLocalizedValue* term);
VQSHARED_SDEF_API NSRef<NSXMLElement> CreateXmlClassFromTemplateWithName(const NSString* name, uint32_t code, const NSString* description,
                                                                       const NSClass* cocoaClass);
VQSHARED_SDEF_API NSRef<NSXMLElement> CreateXmlClassFromTemplateWithName(const SOLocalizedValue* term, const NSClass* cocoaClass);
VQSHARED_SDEF_API NSXMLElement* CreateXmlPropertyFromTemplateToClass(NSXMLElement* classElement, const NSString* name, uint32_t code,
                                                                   const NSString* type, TPropertyAccess access,
                                                                   const NSString* description);
VQSHARED_SDEF_API NSRef<NSXMLElement> CreateXmlCommandFromTemplateWithName(const NSString* name, uint64_t code, const NSString* description);
VQSHARED_SDEF_API NSRef<NSXMLElement> CreateXmlCommandFromTemplateWithName(const NSString* name, uint64_t code, const NSString* description,
                                                                         const NSClass* cocoaClass);
VQSHARED_SDEF_API NSRef<NSXMLElement> CreateXmlCommandFromTemplateWithName(const SOLocalizedValue* term, const NSClass* cocoaClass);
VQSHARED_SDEF_API NSRef<NSXMLElement> CreateXmlCommandFromTemplateWithName(const NSString* name, uint64_t code, const NSString* description,
                                                                         const NSClass* cocoaClass, const NSString* resultType,
                                                                         const NSString* resultDescription);
VQSHARED_SDEF_API NSRef<NSXMLElement> CreateXmlCommandFromTemplateWithName(const SOLocalizedValue* term, const NSClass* cocoaClass,
                                                                         const NSString* resultType);
VQSHARED_SDEF_API NSXMLElement* AddXmlDirectParameterFromTemplateWithTypeForCommand(NSXMLElement* command, const NSString* type,
                                                                                  const NSString* description);
VQSHARED_SDEF_API NSXMLElement* AddXmlParametrFromTemplateWithTypeForCommand(NSXMLElement* command, const NSString* name, uint32_t code,
                                                                           const NSString* type, int8_t optional,
                                                                           const NSString* description, const NSString* cocoaKey);
VQSHARED_SDEF_API NSXMLElement* AddXmlParametrFromTemplateWithTypeForCommand(NSXMLElement* command, const SOLocalizedValue* term,
                                                                           const NSString* type, int8_t optional, const NSString* cocoaKey);
VQSHARED_SDEF_API NSXMLElement* AddXmlResultFromTemplateWithTypeForCommand(NSXMLElement* command, const NSString* type);
VQSHARED_SDEF_API NSRef<NSXMLElement> CreateXmlValuewTypeFromTemplate(const NSString* name, uint32_t code, const NSClass* cocoaClass);
VQSHARED_SDEF_API NSRef<NSXMLElement> CreateXmlValuewTypeFromTemplate(const SOLocalizedValue* term, const NSClass* cocoaClass);
VQSHARED_SDEF_API NSRef<NSXMLElement> CreateXmlEnumerationFromTemplateWithName(const NSString* name, uint32_t code, const NSString* description,
                                                                             int inlineCount);
VQSHARED_SDEF_API NSRef<NSXMLElement> CreateXmlEnumerationFromTemplateWithName(const SOLocalizedValue* term, int inlineCount);
VQSHARED_SDEF_API NSXMLElement* CreateXmlEnumeratorFromTemplateToEnumeration(NSXMLElement* enumeration, const NSString* name,
                                                                           const NSString* code, const NSString* description);
VQSHARED_SDEF_API NSRef<NSXMLElement> CreateXmlEnumerationFromTemplateWithDictionaryEnumerators(
    const NSString* name, uint32_t code, const NSString* description, int inlineCount, const NSDictionary* enumerators);
VQSHARED_SDEF_API NSRef<NSXMLElement> CreateXmlEnumerationFromTemplateWithDictionaryEnumerators(const SOLocalizedValue* term, int inlineCount,
                                                                                              const NSDictionary* enumerators);
