/*
 * Hands the application's settings to scripts as a record and builds a preferences object from a
 * record a script sends back. The command returns itself as its result, and resultDescriptor then
 * turns it into the record, so performDefaultImplementation must run first to set
 * keepInternalValues. Both directions use one merged table that maps a setting's key to its
 * enumerators, unless the internal format flag asks for raw values.
 */
#include "VQAppCore/ScriptPreferences.h"

#include <mutex>

#include "Cocoa/NSNumber.h"
#include "MacResKit/MacResKit.h"
#include "VQAppCore/DocumentSettings.h"
#include "VQAppCore/ScriptExportCommand.h"
#include "VQSharedLib/SdefXml.h"
#include "VQSharedLib/SharedNames.h"
#include "VQSharedLib/TypesConverter.h"

NS_IMPLEMENT_CLASS(CSOPreferencies, NSScriptCommand)

NSString* SOvqPreferenciesType = nullptr;

namespace {
NSRef<NSString> Key(const wchar_t* key)
{
    return NSString::stringWithUnicodeString(PObj::CUnicodeString(key));
}

// A null or a value that is not a number counts as false, so a missing flag means the enumerated
// format.
bool IsTrue(NSObject* value)
{
    auto* number = dynamic_cast<NSNumber*>(value);
    return number && number->boolValue();
}
}  // namespace

void CSOPreferencies::addPreferenciesSdefInfoToSuite(NSXMLElement* suite)
{
    static SOLocalizedValue* const valueType = SOLocalizedValue::valueWithKey(NSStr("preferenciesValueType").get());
    static SOLocalizedValue* const command = SOLocalizedValue::valueWithKey(NSStr("getPreferenciesCommand").get());
    static SOLocalizedValue* const internalFormat = SOLocalizedValue::valueWithKey(NSStr("useInternalFormat").get());
    const NSClass* cls = NSClassFromString(NSStr("CSOPreferencies").get());
    suite->addChild(CreateXmlValuewTypeFromTemplate(valueType, cls).get());
    // Filled on the first call and kept; detach hands the reference over to the raw global, which
    // keeps the string alive. It has to be set before the command element below, which uses it as
    // the result type.
    if (!SOvqPreferenciesType)
        SOvqPreferenciesType = NSString::stringWithString(valueType->title()).detach();
    auto element = CreateXmlCommandFromTemplateWithName(command, cls, SOvqPreferenciesType);
    AddXmlParametrFromTemplateWithTypeForCommand(element.get(), internalFormat, SdefTypeBoolean, 1, Key(UseInternalFormatCocoaKey).get());
    suite->addChild(element.get());
}

// Builds the merged table once, even with concurrent first calls, and returns a pointer the static
// still owns. Callers iterate it without a lock, so it must not be changed after that.
NSDictionary* CSOPreferencies::getAllExportTransformations()
{
    static NSRef<NSMutableDictionary> all;
    static std::once_flag once;
    std::call_once(once, [] {
        all = NSMutableDictionary::dictionary();
        // In this order, a later table replacing an earlier one's key; the XLSX command's table is
        // not among them, so its image quality travels as a number.
        for (int32_t format : {ExportFormatCsv, ExportFormatEpub, ExportFormatFb2, ExportFormatHtml, ExportFormatOdt, ExportFormatPdf,
                               ExportFormatTxt, ExportFormatPptX, ExportFormatRtf, ExportFormatDocX, 0}) {
            NSRef<NSDictionary> table = ScriptExportTransformation(format);
            for (const auto& entry : *table)
                all->setObject(entry.object.get(), entry.key.get());
        }
    });
    return all.get();
}

NSRef<NSObject> CSOPreferencies::performDefaultImplementation()
{
    // A host that is not ready ends the command with error -1 and a null result; a missing title
    // or body counts as empty text.
    if (!VQScriptingHost::isReady()) {
        setScriptErrorNumber(-1);
        setScriptErrorString(NSStr(std::string(MSG_PELMARK_NOT_READY_ERROR_TITLE ? MSG_PELMARK_NOT_READY_ERROR_TITLE->utf8() : "") +
                                   (MSG_PELMARK_NOT_READY_ERROR_BODY ? MSG_PELMARK_NOT_READY_ERROR_BODY->utf8() : ""))
                                 .get());
        return {};
    }
    NSDictionary* args = arguments();
    // The flag is kept in the object because the record is built later, in
    // scriptingPreferencesValueTypeDescriptor, where the arguments are not consulted.
    keepInternalValues = args && IsTrue(args->objectForKey(Key(UseInternalFormatCocoaKey).get()));
    return NSRef<NSObject>::retain(this);
}

// A preferences result becomes a record; other results, null included, go to the base class.
NSRef<NSAppleEventDescriptor> CSOPreferencies::resultDescriptor(NSObject* result)
{
    if (auto* preferences = dynamic_cast<CSOPreferencies*>(result))
        return preferences->scriptingPreferencesValueTypeDescriptor();
    return NSScriptCommand::resultDescriptor(result);
}

NSRef<NSAppleEventDescriptor> CSOPreferencies::scriptingPreferencesValueTypeDescriptor()
{
    VQDocumentSettings* settings = VQDocumentSettings::instance();
    auto values = NSMutableDictionary::dictionary();
    NSRef<NSArray> keys = settings->allKeys();
    for (NSUInteger i = 0; i < keys->count(); ++i) {
        auto* key = dynamic_cast<NSString*>(keys->objectAtIndex(i));
        // Settings that isPasswordKey recognises are skipped here, before the record is built, so
        // their values do not reach the script.
        if (!key || VQDocumentSettings::isPasswordKey(key->unicodeString()))
            continue;
        if (NSRef<NSObject> value = settings->valueForKey(key->unicodeString()))
            values->setObject(value.get(), key);
    }
    // A value no enumerator carries (a custom paper size) travels as it is rather than failing the
    // whole record.
    NSRef<NSMutableDictionary> transformations;
    // With internal values kept, transformations stays null and no enumerator table is applied to
    // the record.
    if (!keepInternalValues) {
        transformations = NSMutableDictionary::dictionary();
        for (const auto& entry : *getAllExportTransformations()) {
            NSObject* value = values->objectForKey(entry.key.get());
            // A setting's table is passed on only if one of its enumerators has the current value.
            // With internal values 1 and 2, a current 2 sends the table along, while a 7 leaves it
            // out and travels as 7.
            bool carried = false;
            if (auto* table = dynamic_cast<NSDictionary*>(entry.object.get()); table && value)
                for (const auto& enumerator : *table)
                    if (auto* enumeration = dynamic_cast<CVQScriptEnumeration*>(enumerator.object.get());
                        enumeration && enumeration->internalValue() && enumeration->internalValue()->isEqual(value))
                        carried = true;
            if (carried)
                transformations->setObject(entry.object.get(), entry.key.get());
        }
    }
    NSRef<NSAppleEventDescriptor> record = TypesConverter::appleEventWithDictionary(values.get(), transformations.get());
    if (keepInternalValues) {
        // This list holds field names and values in turn, so the flag is appended as a name
        // followed by its value. The position is recomputed for each: after six items the name
        // goes to 7 and the value to 8. preferencesWithDictionary looks for this flag to know that
        // the values need no translation.
        if (NSAppleEventDescriptor* fields = record->descriptorForKeyword(ScriptingFourCharCode("usrf"))) {
            fields->insertDescriptor(NSAppleEventDescriptor::descriptorWithString(Key(UseInternalFormatCocoaKey).get()).get(),
                                     fields->numberOfItems() + 1);
            fields->insertDescriptor(NSAppleEventDescriptor::descriptorWithBoolean(true).get(), fields->numberOfItems() + 1);
        }
        // The flag serves one conversion; a second one on the same object would give enumerators
        // again.
        keepInternalValues = false;
    }
    return record;
}

NSRef<CSOPreferencies> CSOPreferencies::scriptingPreferencesValueTypeWithDescriptor(const NSAppleEventDescriptor* record)
{
    // No refused string is passed, so values that match no enumerator are dropped without a
    // report.
    return preferencesWithDictionary(TypesConverter::dictionary(record).get());
}

// Translates the enumerated fields to internal values and wraps the result in a new object. A
// field whose value matches no enumerator, by code or by name, is removed and the rest are kept;
// refused, if given, describes the first such field. Null fields give an object with an empty
// dictionary.
NSRef<CSOPreferencies> CSOPreferencies::preferencesWithDictionary(const NSDictionary* fields, std::string* refused)
{
    // Changes go to a copy: the caller's dictionary stays as it was, and the loop below can
    // iterate fields while values is being modified.
    NSRef<NSMutableDictionary> values = fields ? fields->mutableCopy() : NSMutableDictionary::dictionary();
    // Enumerated descriptors count as their codes.
    if (fields)
        for (const auto& entry : *fields)
            if (auto* descriptor = dynamic_cast<NSAppleEventDescriptor*>(entry.object.get()))
                values->setObject(NSNumber::numberWithLongLong(descriptor->enumCodeValue()).get(), entry.key.get());
    // When the record carries a true flag its values are already internal, and looking them up as
    // codes would drop or change them.
    if (!IsTrue(values->objectForKey(Key(UseInternalFormatCocoaKey).get())))
        for (const auto& entry : *getAllExportTransformations()) {
            NSObject* received = values->objectForKey(entry.key.get());
            if (!received)
                continue;
            auto* table = dynamic_cast<NSDictionary*>(entry.object.get());
            NSObject* internal = CVQScriptEnumeration::GetInternalValueForCode(received, table);
            // A script may name the enumerator, as the bus takes a parameter's.
            if (auto* name = dynamic_cast<NSString*>(received); name && !internal && table)
                for (const auto& enumerator : *table)
                    if (auto* known = dynamic_cast<CVQScriptEnumeration*>(enumerator.object.get());
                        known && known->name() && known->name()->isEqual(name))
                        internal = known->internalValue();
            if (internal) {
                values->setObject(internal, entry.key.get());
                continue;
            }
            // Only the first refusal is written, as the key and the value, such as key: "text" or
            // key: 7. The loop goes on, so later bad fields are removed as well. A string that is
            // not empty on entry is left untouched.
            if (refused && refused->empty()) {
                const auto* text = dynamic_cast<NSString*>(received);
                const auto* number = dynamic_cast<NSNumber*>(received);
                const auto* key = dynamic_cast<const NSString*>(entry.key.get());
                *refused = (key ? key->utf8() : std::string()) + ": " +
                           (text ? "\"" + text->utf8() + "\"" : number ? std::to_string(number->longLongValue()) : std::string("a value of another kind"));
            }
            // Removing the field keeps an untranslated code from passing for an internal value.
            // The loop runs over the merged table, not over values, so removal does not disturb
            // it.
            values->removeObjectForKey(entry.key.get());
        }
    auto preferences = NSMake<CSOPreferencies>();
    preferences->initWithParameters(values.get());
    return preferences;
}

void CSOPreferencies::initWithParameters(NSDictionary* parameters)
{
    // The dictionary is retained, not copied; preferencesWithDictionary passes one it has just
    // made for this object.
    values = NSRef<NSDictionary>::retain(parameters);
}
