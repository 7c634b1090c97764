/*
 * Answers script commands about the recognition languages and turns a list of languages between
 * Apple event enumerator codes and a comma-separated string of keys. The commands ask
 * VQScriptingHost for the language database on each call and keep nothing between calls. The list
 * class works through one parsing table shared by the process and guarded by a mutex; it has to be
 * installed with parsingDictionary before any list is decoded or encoded. Separately,
 * RecognitionLanguageError checks language names against the engine's own database.
 */
#include "VQAppCore/ScriptLanguage.h"

#include <cstring>
#include <mutex>

#include "Cocoa/NSData.h"
#include "Engine/Languages.h"
#include "ShellTools/LangSupport.h"
#include "Cocoa/NSKitSupport.h"
#include "Cocoa/NSNumber.h"
#include "MacResKit/MacResKit.h"
#include "VQAppCore/ScriptExportCommand.h"
#include "VQSharedLib/SdefXml.h"
#include "VQSharedLib/TypesConverter.h"

// addLanguagesCommandForSuite finds the command classes by name through NSClassFromString, so a
// class renamed here must be renamed in its table of strings too.
NS_IMPLEMENT_CLASS(SOLanguage, NSObject)
NS_IMPLEMENT_CLASS(SOLanguageList, NSObject)
NS_IMPLEMENT_CLASS(VQSGetOCRLanguageCount, NSScriptCommand)
NS_IMPLEMENT_CLASS(VQSGetOCRLanguageKeyWithIndex, NSScriptCommand)
NS_IMPLEMENT_CLASS(VQSGetLocalizedOCRLanguageWithKey, NSScriptCommand)
NS_IMPLEMENT_CLASS(VQSHasDictionarySupportForLanguageWithKey, NSScriptCommand)
NS_IMPLEMENT_CLASS(VQSGetOCRLanguageKeyWithLocalizedValue, NSScriptCommand)
NS_IMPLEMENT_CLASS(VQSGetOCRLanguageGroupWithKey, NSScriptCommand)

namespace {
// The lock covers the reference to the table, not the table's contents; readers take their own
// reference under it and then iterate without it.
struct ParsingTable {
    std::mutex lock;
    NSRef<NSDictionary> table;
};
ParsingTable& Parsing()
{
    // A function-local static is constructed on first use, thread-safely, so the table can be set
    // even from another file's static initialiser.
    static ParsingTable parsing;
    return parsing;
}

// Returns a counted reference, so a caller may go on iterating its table after parsingDictionary
// has put another in place. The result is null until a table has been set.
NSRef<NSDictionary> CurrentParsingTable()
{
    std::lock_guard guard(Parsing().lock);
    return Parsing().table;
}

// The text direct parameter of a language command.
std::string TextParameter(const NSScriptCommand* command)
{
    auto* text = dynamic_cast<NSString*>(command->directParameter());
    NSAssertText(text, "Direct argument must be NSString");
    return text->utf8();
}

// Compares keys exactly, case included. The result points into the vector passed in, which is why
// callers hold the database in a local variable for as long as they use the entry; null means no
// such key.
const ScriptingLanguageEntry* Find(const std::vector<ScriptingLanguageEntry>& languages, const std::string& key)
{
    for (const ScriptingLanguageEntry& language : languages)
        if (language.key == key)
            return &language;
    return nullptr;
}

// Cuts at commas and drops empty parts: "a,,b" gives "a" and "b", and an empty text gives an empty
// vector.
std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // Equality is allowed for a text ending in a comma: for "a," the second pass starts at 2, the
    // size, where substr is still valid and yields an empty part that is dropped.
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!part.empty())
            parts.push_back(part);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return parts;
}
}  // namespace

// Returns an empty string when the names are acceptable, otherwise a message about the first one
// that is not. internalNames, if given, is emptied first and filled in the order of names; after a
// failure it holds just the names resolved before the failing one, so for a good, a bad and a good
// name it has one entry.
std::string RecognitionLanguageError(const std::vector<PObj::CUnicodeString>& names,
                                    std::vector<PObj::CUnicodeString>* internalNames)
{
    const auto utf8 = [](const PObj::CUnicodeString& text) { return std::string(PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr()); };
    if (internalNames)
        internalNames->clear();
    if (names.empty())
        return std::string();
    PObj::CPtr<ILanguageDatabase> database = PObj::CreateObject<ILanguageDatabase>(L"Engine.LanguageDatabase");
    if (database == nullptr) {
        // No engine to ask: the core decides.
        if (internalNames)
            *internalNames = names;
        return std::string();
    }
    PObj::CPtr<IReadingLanguageData> data = PObj::CreateObject<IReadingLanguageData>(L"Engine.ReadingLanguageData");
    for (const PObj::CUnicodeString& name : names) {
        // Each name is looked up alone, so a hit or a miss belongs to that name and the order of
        // internalNames follows the input.
        LangSupport::CNames wanted, found, notFound;
        wanted.Add(name);
        LangSupport::FindInternalNamesNoCase(database.Ptr(), wanted, found, notFound);
        if (found.Size() != 0) {
            if (internalNames)
                internalNames->push_back(found[0]);
            continue;
        }
        // A language the engine knows whose data is not installed says what brings it.
        const PObj::CUnicodeString builtIn = data != nullptr ? data->FindBuiltInLanguage(name) : PObj::CUnicodeString();
        if (builtIn.IsEmpty())
            return "unknown recognition language \"" + utf8(name) + "\"";
        // data cannot be null here, because builtIn is non-empty only if data supplied it.
        const std::string packages = utf8(data->MissingDataPackages(builtIn));
        return "recognition language " + utf8(builtIn) + " is not installed" +
               (packages.empty() ? std::string() : ": install " + packages);
    }
    return std::string();
}


void SOLanguage::addLanguagesCommandForSuite(NSXMLElement* suite)
{
    // One row per command: the key of its localized term, the class that performs it, the result
    // type and the direct parameter's type, null for a command that takes none.
    struct Command {
        const char* term;
        const char* cls;
        NSString* result;
        NSString* direct;
    };
    const Command commands[] = {
        {"getLanguagesCountCommand", "VQSGetOCRLanguageCount", SdefTypeNumber, nullptr},
        {"getLanguageKeyForIndexCommand", "VQSGetOCRLanguageKeyWithIndex", SdefTypeText, SdefTypeInteger},
        {"getOCRLanguageForKeyCommand", "VQSGetLocalizedOCRLanguageWithKey", SdefTypeText, SdefTypeText},
        {"hasDictionarySupportForLanguageWithKeyCommand", "VQSHasDictionarySupportForLanguageWithKey", SdefTypeBoolean, SdefTypeText},
        {"getLanguageKeyForOCRLanguageCommand", "VQSGetOCRLanguageKeyWithLocalizedValue", SdefTypeText, SdefTypeText},
        {"getOCRLanguageGroupWithKeyCommand", "VQSGetOCRLanguageGroupWithKey", SdefTypeText, SdefTypeText},
    };
    for (const Command& command : commands) {
        auto element = CreateXmlCommandFromTemplateWithName(SOLocalizedValue::valueWithKey(NSStr(command.term).get()),
                                                            NSClassFromString(NSStr(command.cls).get()), command.result);
        if (command.direct)
            AddXmlDirectParameterFromTemplateWithTypeForCommand(element.get(), command.direct, MSG_NO_DESCRIPTION);
        suite->addChild(element.get());
    }
}

NSRef<NSObject> VQSGetOCRLanguageCount::performDefaultImplementation()
{
    return NSNumber::numberWithInteger(NSInteger(VQScriptingHost::languageDatabase().size()));
}

// The index counts from zero, and the database is fetched afresh, so an index is good only against
// the list as it stands at this call.
NSRef<NSObject> VQSGetOCRLanguageKeyWithIndex::performDefaultImplementation()
{
    auto* index = dynamic_cast<NSNumber*>(directParameter());
    NSAssertText(index, "Direct argument must be NSNumber");
    const auto languages = VQScriptingHost::languageDatabase();
    const long long at = index->longLongValue();
    // With three languages 0, 1 and 2 pass, while -1 and 3 raise the assertion instead of reading
    // outside the vector.
    NSAssertText(at >= 0 && size_t(at) < languages.size(), "index " + std::to_string(at) + " beyond the language list");
    return NSStr(languages[size_t(at)].key);
}

NSRef<NSObject> VQSGetLocalizedOCRLanguageWithKey::performDefaultImplementation()
{
    const auto languages = VQScriptingHost::languageDatabase();
    const ScriptingLanguageEntry* language = Find(languages, TextParameter(this));
    // An unknown key gives a null result, not a script error.
    return language ? NSRef<NSObject>(NSStr(language->localizedName)) : NSRef<NSObject>();
}

NSRef<NSObject> VQSHasDictionarySupportForLanguageWithKey::performDefaultImplementation()
{
    const auto languages = VQScriptingHost::languageDatabase();
    const ScriptingLanguageEntry* language = Find(languages, TextParameter(this));
    // An unknown key answers false, the same as a known language without a dictionary.
    return NSNumber::numberWithBool(language && language->dictionarySupport);
}

// The reverse lookup of a key from its displayed name, matched exactly. If two languages share a
// localized name the first in the database wins; no match gives a null result.
NSRef<NSObject> VQSGetOCRLanguageKeyWithLocalizedValue::performDefaultImplementation()
{
    const std::string name = TextParameter(this);
    for (const ScriptingLanguageEntry& language : VQScriptingHost::languageDatabase())
        if (language.localizedName == name)
            return NSStr(language.key);
    return {};
}

NSRef<NSObject> VQSGetOCRLanguageGroupWithKey::performDefaultImplementation()
{
    const auto languages = VQScriptingHost::languageDatabase();
    const ScriptingLanguageEntry* language = Find(languages, TextParameter(this));
    NSString* result = nullptr;
    // An unknown key is treated as type 0 and so reported in the core group, whereas a known
    // language with a type outside 0 to 5 leaves result null and trips the assertion below.
    switch (language ? language->type : 0) {
    case 0:
    case 1: result = MSG_PREFERENCES_LANGUAGE_GROUP_CORE; break;
    case 2: result = MSG_PREFERENCES_LANGUAGE_GROUP_CONSTRACTED; break;
    case 3: result = MSG_PREFERENCES_LANGUAGE_GROUP_FORMAL; break;
    case 4: result = MSG_PREFERENCES_LANGUAGE_GROUP_USER; break;
    case 5: result = MSG_PREFERENCES_LANGUAGE_GROUP_DATATYPE; break;
    default: break;
    }
    NSParameterAssertText(result != nullptr, "result != nil");
    return NSRef<NSObject>::retain(result);
}

// --- the language list ---

void SOLanguageList::parsingDictionary(NSDictionary* table)
{
    // Replaces the table for all lists at once. decodeArray and codeArray assert when it is
    // absent, so this has to run before either.
    std::lock_guard guard(Parsing().lock);
    Parsing().table = NSRef<NSDictionary>::retain(table);
}

// Maps codes to keys in the order given, repeated codes included. A null array gives an empty one.
NSRef<NSMutableArray> SOLanguageList::decodeArray(const NSArray* codes)
{
    NSRef<NSDictionary> parsingDictionary = CurrentParsingTable();
    NSParameterAssertText(parsingDictionary, "parsingDictionary != nil");
    auto keys = NSMutableArray::array();
    if (codes)
        for (NSUInteger i = 0; i < codes->count(); ++i)
            // A code no language carries adds nothing.
            if (NSObject* key = CVQScriptEnumeration::GetInternalValueForCode(codes->objectAtIndex(i), parsingDictionary.get()))
                keys->addObject(key);
    return keys;
}

// The reverse of decodeArray. The table is indexed by code, so each key needs a scan over the
// entries; a key found in none of them is left out, which can make the result shorter than the
// input.
NSRef<NSMutableArray> SOLanguageList::codeArray(const NSArray* keys)
{
    NSRef<NSDictionary> table = CurrentParsingTable();
    NSAssertText(table, "No parsing dictionary");
    auto codes = NSMutableArray::array();
    if (keys)
        for (NSUInteger i = 0; i < keys->count(); ++i) {
            NSObject* key = keys->objectAtIndex(i);
            for (const auto& entry : *table) {
                const auto* enumeration = dynamic_cast<const CVQScriptEnumeration*>(entry.object.get());
                NSObject* internal = enumeration ? enumeration->internalValue() : nullptr;
                NSAssertText(dynamic_cast<NSString*>(internal), "Internal value is not NSString class");
                if (internal->isEqual(key)) {
                    // The code is stored as the raw four bytes of a uint32_t in native order, and
                    // scriptingLanguageListTypeDescriptor copies them back the same way; the two
                    // must change together.
                    const uint32_t code = ToFourCharCode(dynamic_cast<const NSString*>(entry.key.get()));
                    codes->addObject(NSData::dataWithBytes(&code, sizeof code).get());
                    break;
                }
            }
        }
    return codes;
}

NSRef<SOLanguageList> SOLanguageList::scriptingLanguageListTypeWithDescriptor(const NSAppleEventDescriptor* list)
{
    NSRef<NSMutableArray> keys = decodeArray(TypesConverter::array(list).get());
    std::string joined;
    for (NSUInteger i = 0; i < keys->count(); ++i) {
        // The comma is added even if the key then proves not to be a string; the empty part this
        // leaves is dropped by Split.
        if (i)
            joined += ",";
        if (auto* key = dynamic_cast<NSString*>(keys->objectAtIndex(i)))
            joined += key->utf8();
    }
    auto languages = NSMake<SOLanguageList>();
    languages->initWithLanguageString(NSStr(joined).get());
    return languages;
}

NSRef<NSAppleEventDescriptor> SOLanguageList::scriptingLanguageListTypeDescriptor() const
{
    auto keys = NSMutableArray::array();
    // A list whose string was not set counts as empty and yields an empty descriptor list.
    for (const std::string& key : Split(languages ? languages->utf8() : std::string()))
        keys->addObject(NSStr(key).get());
    NSRef<NSMutableArray> codes = codeArray(keys.get());
    auto list = NSAppleEventDescriptor::listDescriptor();
    for (NSUInteger i = 0; i < codes->count(); ++i) {
        uint32_t code = 0;
        auto* data = dynamic_cast<NSData*>(codes->objectAtIndex(i));
        std::memcpy(&code, data->bytes(), sizeof code);
        // Positions in an Apple event list start at 1, so the code at array index 0 is inserted at
        // 1.
        list->insertDescriptor(NSAppleEventDescriptor::descriptorWithEnumCode(code).get(), NSInteger(i + 1));
    }
    return list;
}

void SOLanguageList::initWithLanguageString(const NSString* keys)
{
    // The string is retained, not copied; the cast is there because a counted reference needs a
    // non-const pointer.
    languages = NSRef<NSString>::retain(const_cast<NSString*>(keys));
}

// The array must end with a null pointer, which is what stops the loop. A null array holds no
// words and gives false.
bool wordInArray(const PObj::CUnicodeString& word, const wchar_t* const* words)
{
    for (; words && *words; ++words)
        if (word == *words)
            return true;
    return false;
}
