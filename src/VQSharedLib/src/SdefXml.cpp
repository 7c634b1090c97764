#include "VQSharedLib/SdefXml.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "Cocoa/NSBundle.h"
#include "Cocoa/NSData.h"
#include "Cocoa/NSLog.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSURL.h"
#include "PObj/Base.h"
#include "PObj/Core.h"
#include "Scripting/NSAppleEventDescriptor.h"

NS_IMPLEMENT_CLASS(SOLocalizedValue, NSObject)
NS_IMPLEMENT_CLASS(CVQScriptEnumeration, NSObject)

// --- codes ---

uint64_t MakeEightCharCode(uint32_t classCode, uint32_t ownCode)
{
    return (uint64_t(classCode) << 32) | ownCode;
}

uint32_t ToFourCharCode(const NSString* text)
{
    if (!text || text->length() != 4)
        POBJ_INTERNAL_ERROR();
    std::string bytes(4, '\0');
    for (NSUInteger i = 0; i < 4; ++i)
        bytes[i] = char(text->characterAtIndex(i) & 0xFF);
    return ScriptingFourCharCode(bytes);
}

NSRef<NSString> ToNSString(const void* bytes, size_t count)
{
    const auto* first = static_cast<const uint8_t*>(bytes);
    std::string text;
    for (size_t i = count; i > 0; --i)
        text += char(first[i - 1]);
    return NSString::stringWithCString(text.c_str(), NSISOLatin1StringEncoding);
}

NSRef<NSString> ToNSString(uint32_t code)
{
    return ToNSString(&code, sizeof code);
}

NSRef<NSString> ToNSString(uint64_t code)
{
    return ToNSString(&code, sizeof code);
}

NSRef<NSString> ToNSString(TPropertyAccess access)
{
    switch (access) {
    case PropertyAccessRead: return NSStr("r");
    case PropertyAccessWrite: return NSStr("w");
    case PropertyAccessReadWrite: return NSStr("rw");
    }
    return {};
}

NSRef<NSString> ToNSString(int8_t flag)
{
    return NSStr(flag ? "yes" : "no");
}

// --- type names ---

#define SDEF_NAME(constant, text) NSString* const constant = NSStr(text).detach();
SDEF_NAME(SdefTypeAny, "any")
SDEF_NAME(SdefTypeBoolean, "boolean")
SDEF_NAME(SdefTypeDate, "date")
SDEF_NAME(SdefTypeFile, "file")
SDEF_NAME(SdefTypeInteger, "integer")
SDEF_NAME(SdefTypeLocationSpecifier, "location specifier")
SDEF_NAME(SdefTypeNumber, "number")
SDEF_NAME(SdefTypePoint, "point")
SDEF_NAME(SdefTypeReal, "real")
SDEF_NAME(SdefTypeRecord, "record")
SDEF_NAME(SdefTypeRectangle, "rectangle")
SDEF_NAME(SdefTypeSpecifier, "specifier")
SDEF_NAME(SdefTypeText, "text")
SDEF_NAME(SdefTypeType, "type")
SDEF_NAME(MSG_NO_DESCRIPTION, "")
#undef SDEF_NAME

namespace {
NSRef<SOLocalizedValue>& ErrorTerm()
{
    static NSRef<SOLocalizedValue> term;
    return term;
}

// One element with its attributes in the order given; values are set as they are, the writer
// escapes them.
NSRef<NSXMLElement> Element(const char* name, std::initializer_list<std::pair<const char*, const NSString*>> attributes)
{
    auto element = NSXMLElement::elementWithName(NSStr(name).get());
    for (const auto& [attribute, value] : attributes)
        element->addAttribute(NSXMLNode::attributeWithName(NSStr(attribute).get(), value ? value : NSStr("").get()).get());
    return element;
}

NSRef<NSXMLElement> CocoaClass(const NSClass* cocoaClass)
{
    return Element("cocoa", {{"class", NSStringFromClass(cocoaClass).get()}});
}

NSXMLElement* Appended(NSXMLElement* parent, const NSRef<NSXMLElement>& child)
{
    if (parent)
        parent->addChild(child.get());
    return child.get();
}
}  // namespace

void SetSdefErrorEnumeratorTerm(SOLocalizedValue* term)
{
    ErrorTerm() = NSRef<SOLocalizedValue>::retain(term);
}

SOLocalizedValue* SdefErrorEnumeratorTerm()
{
    return ErrorTerm().get();
}

// --- terms ---

namespace {
struct TermTables {
    NSRef<NSMutableDictionary> table;  // null until read
    NSRef<NSMutableDictionary> cache;
    NSRef<NSString> bundlePath;        // null: beside the library
    std::string fillPath;
    bool fillPathRead = false;
};
TermTables& Terms()
{
    static TermTables terms;
    return terms;
}

NSString* EntryText(const NSDictionary* entry, const char* field)
{
    return entry ? dynamic_cast<NSString*>(entry->objectForKey(NSStr(field).get())) : nullptr;
}

NSRef<NSString> LowerCase(const NSString* text)
{
    std::string bytes = text ? text->utf8() : std::string();
    for (char& c : bytes)
        if (static_cast<unsigned char>(c) < 0x80)
            c = char(std::tolower(static_cast<unsigned char>(c)));
    return NSStr(bytes);
}

NSRef<NSDictionary> TermEntry(const NSString* code, const NSString* title, const NSString* description)
{
    auto entry = NSMutableDictionary::dictionary();
    entry->setObject(const_cast<NSString*>(code ? code : NSStr("").get()), NSStr("code").get());
    entry->setObject(const_cast<NSString*>(title ? title : NSStr("").get()), NSStr("title").get());
    entry->setObject(const_cast<NSString*>(description ? description : NSStr("").get()), NSStr("description").get());
    return entry;
}

// The fill mode's table file named by the environment, when this build allows it: developer builds
// only, and only a file inside the library's resources of the source tree.
std::string AllowedFillPath()
{
    const char* named = std::getenv("fillEmptyScriptVariableToDict");
    if (!named || !*named)
        return {};
#ifdef VQSHARED_TERMS_FILL_ROOT
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path root = fs::weakly_canonical(VQSHARED_TERMS_FILL_ROOT, error);
    const fs::path file = fs::weakly_canonical(named, error);
    if (!error) {
        auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
        if (rootEnd == root.end() && fileAt != file.end())
            return file.string();
    }
    NSLog("The term table can be filled only inside %s; %s is ignored", VQSHARED_TERMS_FILL_ROOT, named);
#else
    NSLog("Filling the term table is available only in developer builds; %s is ignored", named);
#endif
    return {};
}

void WriteFillTable(const std::string& path)
{
    if (Terms().table)
        Terms().table->writeToFile(NSStr(path).get(), true);
}
}  // namespace

NSBundle* VQSharedLibBundle()
{
    TermTables& terms = Terms();
    if (terms.bundlePath)
        return NSBundle::bundleWithPath(terms.bundlePath.get());
    static NSBundle* const own = [] {
        PObj::CString folder = PObj::FileSystem::GetCurrentModuleDir().CreateString(PObj::CP_UTF8);
        return NSBundle::bundleWithPath(NSStr(std::string(folder.Ptr()) + "VQSharedLib.framework").get());
    }();
    return own ? own : NSBundle::mainBundle();
}

void VQSharedLibSetBundlePath(const NSString* path)
{
    TermTables& terms = Terms();
    terms.bundlePath = NSRef<NSString>::retain(const_cast<NSString*>(path));
    terms.table = {};
    terms.cache = {};
}

std::string SOLocalizedValue::fillPath()
{
    TermTables& terms = Terms();
    if (!terms.fillPathRead) {
        terms.fillPath = AllowedFillPath();
        terms.fillPathRead = true;
    }
    return terms.fillPath;
}

void SOLocalizedValue::setFillPath(const std::string& path)
{
    Terms().fillPath = path;
    Terms().fillPathRead = true;
}

void SOLocalizedValue::initialize()
{
    TermTables& terms = Terms();
    if (terms.table)
        return;
    if (NSRef<NSString> path = VQSharedLibBundle()->pathForResource(NSStr("ScriptLocalizedStrings").get(), NSStr("plist").get()))
        if (auto read = NSDictionary::dictionaryWithContentsOfFile(path.get()))
            terms.table = read->mutableCopy();
    terms.cache = NSMutableDictionary::dictionary();
}

SOLocalizedValue* SOLocalizedValue::valueWithKey(const NSString* key)
{
    initialize();
    TermTables& terms = Terms();
    if (auto* known = dynamic_cast<SOLocalizedValue*>(terms.cache->objectForKey(key)))
        return known;
    auto term = NSMake<SOLocalizedValue>();
    term->initWithKey(key);
    terms.cache->setObject(term.get(), const_cast<NSString*>(key));
    return term.get();
}

NSRef<NSString> SOLocalizedValue::newCode()
{
    const long entries = Terms().table ? long(Terms().table->count()) : 0;
    char code[32];
    std::snprintf(code, sizeof code, "%4li", entries + 1);
    return NSStr(code);
}

void SOLocalizedValue::initWithKey(const NSString* key)
{
    TermTables& terms = Terms();
    const std::string fill = fillPath();
    const auto* entry = terms.table ? dynamic_cast<const NSDictionary*>(terms.table->objectForKey(key)) : nullptr;
    NSRef<NSDictionary> added;
    if (!entry) {
        NSLog("Error: value dictionary for key %s is nil", key ? key->UTF8String() : "(null)");
        if (!fill.empty() && key) {
            if (!terms.table)
                terms.table = NSMutableDictionary::dictionary();
            added = TermEntry(newCode().get(), NSStr("MSG_TITLE_" + key->utf8()).get(), NSStr("").get());
            terms.table->setObject(added.get(), const_cast<NSString*>(key));
            WriteFillTable(fill);
            entry = added.get();
        }
    }
    setKey(key);
    setTitle(EntryText(entry, "title"));
    setKeyDescription(VQSharedLibBundle()->localizedStringForKey(key, NSStr("").get(), NSStr("Script").get()).get());
    if (NSString* code = EntryText(entry, "code"))
        setCode(NSString::stringWithString(code).get());
    if (!fill.empty() && key) {
        terms.table->setObject(TermEntry(this->code(), LowerCase(title()).get(), keyDescription()).get(), const_cast<NSString*>(key));
        WriteFillTable(fill);
    }
}

// --- enumerators ---

NSRef<CVQScriptEnumeration> CVQScriptEnumeration::scriptEnumerationWithValue(const SOLocalizedValue* term, NSObject* internalValue)
{
    return scriptEnumerationWithName(term->title(), internalValue, ToFourCharCode(term->code()), term->keyDescription());
}

NSRef<CVQScriptEnumeration> CVQScriptEnumeration::scriptEnumerationWithName(const NSString* name, NSObject* internalValue, uint32_t code,
                                                                            const NSString* description)
{
    auto enumeration = NSMake<CVQScriptEnumeration>();
    enumeration->setName(name);
    enumeration->setInternalValue(internalValue);
    enumeration->setCode(code);
    enumeration->setEnumDescription(description);
    return enumeration;
}

NSObject* CVQScriptEnumeration::GetInternalValueForCode(const NSObject* code, const NSDictionary* decoderDictionary)
{
    uint32_t number = 0;
    if (const auto* data = dynamic_cast<const NSData*>(code))
        std::memcpy(&number, data->bytes(), std::min<size_t>(4, data->length()));
    else if (const auto* value = dynamic_cast<const NSNumber*>(code))
        number = uint32_t(value->longLongValue());
    if (!decoderDictionary)
        return nullptr;
    auto text = ToNSString(number);
    for (const auto& entry : *decoderDictionary)
        if (entry.key->isEqual(text.get())) {
            const auto* enumeration = dynamic_cast<const CVQScriptEnumeration*>(entry.object.get());
            return enumeration ? enumeration->internalValue() : nullptr;
        }
    return nullptr;
}

// --- builders ---

NSRef<NSXMLDocument> CreateSdefXmlDocument()
{
    auto document = NSMake<NSXMLDocument>();
    auto type = NSMake<NSXMLDTD>();
    type->setName(NSStr("dictionary").get());
    type->setSystemID(NSStr("file://localhost/System/Library/DTDs/sdef.dtd").get());
    document->setDTD(type.get());
    return document;
}

NSRef<NSXMLElement> CreateXmlDictionaryFromTemplateWithName(const NSString* title)
{
    return Element("dictionary", {{"title", title}});
}

NSRef<NSXMLElement> CreateXmlSuiteFromTemplateWithName(const NSString* name, uint32_t code, const NSString* description)
{
    return Element("suite", {{"name", name}, {"code", ToNSString(code).get()}, {"description", description}});
}

NSRef<NSXMLElement> CreateXmlSuiteFromTemplateWithName(const SOLocalizedValue* term)
{
    return CreateXmlSuiteFromTemplateWithName(term->title(), ToFourCharCode(term->code()), term->keyDescription());
}

NSRef<NSXMLElement> CreateXmlClassFromTemplateWithName(const NSString* name, uint32_t code, const NSString* description)
{
    return Element("class", {{"name", name}, {"code", ToNSString(code).get()}, {"description", description}});
}

NSRef<NSXMLElement> CreateXmlClassFromTemplateWithName(const SOLocalizedValue* term)
{
    return CreateXmlClassFromTemplateWithName(term->title(), ToFourCharCode(term->code()), term->keyDescription());
}

NSRef<NSXMLElement> CreateXmlClassFromTemplateWithName(const NSString* name, uint32_t code, const NSString* description,
                                                      const NSClass* cocoaClass)
{
    auto element = CreateXmlClassFromTemplateWithName(name, code, description);
    element->addChild(CocoaClass(cocoaClass).get());
    return element;
}

NSRef<NSXMLElement> CreateXmlClassFromTemplateWithName(const SOLocalizedValue* term, const NSClass* cocoaClass)
{
    return CreateXmlClassFromTemplateWithName(term->title(), ToFourCharCode(term->code()), term->keyDescription(), cocoaClass);
}

NSXMLElement* CreateXmlPropertyFromTemplateToClass(NSXMLElement* classElement, const NSString* name, uint32_t code, const NSString* type,
                                                  TPropertyAccess access, const NSString* description)
{
    auto accessText = ToNSString(access);
    if (!accessText)
        return nullptr;
    return Appended(classElement, Element("property", {{"name", name},
                                                       {"code", ToNSString(code).get()},
                                                       {"type", type},
                                                       {"access", accessText.get()},
                                                       {"description", description}}));
}

NSRef<NSXMLElement> CreateXmlCommandFromTemplateWithName(const NSString* name, uint64_t code, const NSString* description)
{
    return Element("command", {{"name", name}, {"code", ToNSString(code).get()}, {"description", description}});
}

NSRef<NSXMLElement> CreateXmlCommandFromTemplateWithName(const NSString* name, uint64_t code, const NSString* description,
                                                        const NSClass* cocoaClass)
{
    auto element = CreateXmlCommandFromTemplateWithName(name, code, description);
    element->addChild(CocoaClass(cocoaClass).get());
    return element;
}

namespace {
uint64_t TermCommandCode(const SOLocalizedValue* term)
{
    return MakeEightCharCode(ScriptingFourCharCode("VQ  "), ToFourCharCode(term->code()));
}
}  // namespace

NSRef<NSXMLElement> CreateXmlCommandFromTemplateWithName(const SOLocalizedValue* term, const NSClass* cocoaClass)
{
    return CreateXmlCommandFromTemplateWithName(term->title(), TermCommandCode(term), term->keyDescription(), cocoaClass);
}

NSRef<NSXMLElement> CreateXmlCommandFromTemplateWithName(const NSString* name, uint64_t code, const NSString* description,
                                                        const NSClass* cocoaClass, const NSString* resultType,
                                                        const NSString* resultDescription)
{
    auto element = CreateXmlCommandFromTemplateWithName(name, code, description, cocoaClass);
    element->addChild(Element("result", {{"type", resultType}, {"description", resultDescription}}).get());
    return element;
}

NSRef<NSXMLElement> CreateXmlCommandFromTemplateWithName(const SOLocalizedValue* term, const NSClass* cocoaClass, const NSString* resultType)
{
    return CreateXmlCommandFromTemplateWithName(term->title(), TermCommandCode(term), term->keyDescription(), cocoaClass, resultType,
                                                MSG_NO_DESCRIPTION);
}

NSXMLElement* AddXmlDirectParameterFromTemplateWithTypeForCommand(NSXMLElement* command, const NSString* type, const NSString* description)
{
    Appended(command, Element("direct-parameter", {{"type", type}, {"description", description}}));
    return command;
}

NSXMLElement* AddXmlParametrFromTemplateWithTypeForCommand(NSXMLElement* command, const NSString* name, uint32_t code, const NSString* type,
                                                          int8_t optional, const NSString* description, const NSString* cocoaKey)
{
    auto parameter = Element("parameter", {{"name", name},
                                           {"code", ToNSString(code).get()},
                                           {"type", type},
                                           {"optional", ToNSString(optional).get()},
                                           {"description", description}});
    parameter->addChild(Element("cocoa", {{"key", cocoaKey}}).get());
    Appended(command, parameter);
    return command;
}

NSXMLElement* AddXmlParametrFromTemplateWithTypeForCommand(NSXMLElement* command, const SOLocalizedValue* term, const NSString* type,
                                                          int8_t optional, const NSString* cocoaKey)
{
    return AddXmlParametrFromTemplateWithTypeForCommand(command, term->title(), ToFourCharCode(term->code()), type, optional,
                                                        term->keyDescription(), cocoaKey);
}

NSXMLElement* AddXmlResultFromTemplateWithTypeForCommand(NSXMLElement* command, const NSString* type)
{
    Appended(command, Element("result", {{"type", type}, {"description", MSG_NO_DESCRIPTION}}));
    return command;
}

NSRef<NSXMLElement> CreateXmlValuewTypeFromTemplate(const NSString* name, uint32_t code, const NSClass* cocoaClass)
{
    auto element = Element("value-type", {{"name", name}, {"code", ToNSString(code).get()}});
    element->addChild(CocoaClass(cocoaClass).get());
    return element;
}

NSRef<NSXMLElement> CreateXmlValuewTypeFromTemplate(const SOLocalizedValue* term, const NSClass* cocoaClass)
{
    return CreateXmlValuewTypeFromTemplate(term->title(), ToFourCharCode(term->code()), cocoaClass);
}

NSRef<NSXMLElement> CreateXmlEnumerationFromTemplateWithName(const NSString* name, uint32_t code, const NSString* description,
                                                            int inlineCount)
{
    return Element("enumeration", {{"name", name},
                                   {"code", ToNSString(code).get()},
                                   {"description", description},
                                   {"inline", NSStr(std::to_string(inlineCount)).get()}});
}

NSRef<NSXMLElement> CreateXmlEnumerationFromTemplateWithName(const SOLocalizedValue* term, int inlineCount)
{
    return CreateXmlEnumerationFromTemplateWithName(term->title(), ToFourCharCode(term->code()), term->keyDescription(), inlineCount);
}

NSXMLElement* CreateXmlEnumeratorFromTemplateToEnumeration(NSXMLElement* enumeration, const NSString* name, const NSString* code,
                                                          const NSString* description)
{
    return Appended(enumeration, Element("enumerator", {{"name", name}, {"code", code}, {"description", description}}));
}

NSRef<NSXMLElement> CreateXmlEnumerationFromTemplateWithDictionaryEnumerators(const NSString* name, uint32_t code,
                                                                             const NSString* description, int inlineCount,
                                                                             const NSDictionary* enumerators)
{
    auto enumeration = CreateXmlEnumerationFromTemplateWithName(name, code, description, inlineCount);
    if (enumerators)
        for (const auto& entry : *enumerators) {
            const auto* value = dynamic_cast<const CVQScriptEnumeration*>(entry.object.get());
            const auto* key = dynamic_cast<const NSString*>(entry.key.get());
            if (value && key)
                CreateXmlEnumeratorFromTemplateToEnumeration(enumeration.get(), value->name(), key, value->enumDescription());
        }
    if (enumeration->childCount() == 0) {
        const SOLocalizedValue* error = SdefErrorEnumeratorTerm();
        if (!error)
            POBJ_INTERNAL_ERROR();
        CreateXmlEnumeratorFromTemplateToEnumeration(enumeration.get(), error->title(), error->code(), error->keyDescription());
    }
    return enumeration;
}

NSRef<NSXMLElement> CreateXmlEnumerationFromTemplateWithDictionaryEnumerators(const SOLocalizedValue* term, int inlineCount,
                                                                             const NSDictionary* enumerators)
{
    return CreateXmlEnumerationFromTemplateWithDictionaryEnumerators(term->title(), ToFourCharCode(term->code()), term->keyDescription(),
                                                                    inlineCount, enumerators);
}
