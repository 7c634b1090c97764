/*
 * Builds the application's scripting definition as an XML document and turns such XML into the
 * command tables of the scripting bus. The definition is written first, with the language,
 * preference, export and document commands in one suite. The bus side then reads suite elements
 * back: SuiteCommands walks the commands and their parameters and resolves type names through a
 * table made by Types. That table is keyed by the terms' titles, so the definition being read must
 * use the same titles. A whole document and a single scan-and-convert suite go through the same
 * reading code.
 */
#include "VQAppCore/ScriptingDefinition.h"

#include <cctype>
#include <map>

#include "Cocoa/NSNumber.h"
#include "MacResKit/MacResKit.h"
#include "PObj/Base.h"
#include "VQAppCore/ScriptDocumentOperations.h"
#include "VQAppCore/ScriptExportCommand.h"
#include "VQAppCore/ScriptLanguage.h"
#include "VQAppCore/ScriptPreferences.h"
#include "VQSharedLib/SdefXml.h"
#include "VQSharedLib/SharedNames.h"

namespace {
// Looks up the term of a key; callers take its title for type names and its code for matching
// commands.
SOLocalizedValue* Term(const char* key)
{
    return SOLocalizedValue::valueWithKey(NSStr(key).get());
}

// The commands of the suite, by term key: the method names of the bus come from them.
const char* const CommandTerms[] = {
    "getLanguagesCountCommand", "getLanguageKeyForIndexCommand", "getOCRLanguageForKeyCommand",
    "hasDictionarySupportForLanguageWithKeyCommand", "getLanguageKeyForOCRLanguageCommand", "getOCRLanguageGroupWithKeyCommand",
    "getPreferenciesCommand", "exportToCommand", "exportToCsvCommand", "epubOutActionCommand", "exportToXlsxCommand",
    "fb2OutActionCommand", "exportToHtmlCommand", "exportToOdtCommand", "exportToPdfCommand", "exportToTxtCommand",
    "exportToPptxCommand", "rtfOutActionCommand", "exportToDocxCommand", "hasDocumentCommadValue", "isDocumentBusyCommandValue",
    "isPelmarkControllerActiveCommandValue", "isSandboxCommandValue", "getOutputDirCommandValue", "newDocumentCommandValue",
    "closeDocumentCommandValue", "getDocumentProgressCommandValue", "autoRecognizeCommandValue",
};

// A null element and a missing attribute both give an empty string, so callers compare texts
// without testing for null first.
std::string Attribute(const NSXMLElement* element, const char* name)
{
    NSXMLNode* attribute = element ? element->attributeForName(NSStr(name).get()) : nullptr;
    return attribute ? attribute->stringValue()->utf8() : std::string();
}

// The pointers are borrowed from the XML tree: they stay good while the tree does, so the result
// must not be kept longer than the document.
std::vector<NSXMLElement*> Children(const NSXMLElement* element, const char* name)
{
    std::vector<NSXMLElement*> children;
    NSRef<NSArray> found = element->elementsForName(NSStr(name).get());
    for (NSUInteger i = 0; i < found->count(); ++i)
        children.push_back(dynamic_cast<NSXMLElement*>(found->objectAtIndex(i)));
    return children;
}

// The type names that depend on the terms' titles, gathered once so that KindOf can tell an
// enumeration, the record and the list from the basic types.
struct TypeTable {
    std::map<std::string, std::vector<ScriptEnumerator>> enumerations;  // by title
    std::string recordType, listType;
};

// The basic names are tried first, so an enumeration whose title equalled "text" would still be
// read as text. "integer" and "number" both become Integer, and a name found nowhere becomes Any
// rather than an error.
ScriptValueType KindOf(const std::string& type, const TypeTable& types)
{
    static const std::map<std::string, ScriptValueType> basic = {
        {"text", ScriptValueType::Text},     {"file", ScriptValueType::File},       {"boolean", ScriptValueType::Boolean},
        {"integer", ScriptValueType::Integer}, {"number", ScriptValueType::Integer}, {"any", ScriptValueType::Any}};
    if (auto found = basic.find(type); found != basic.end())
        return found->second;
    if (types.enumerations.count(type))
        return ScriptValueType::Enumeration;
    if (type == types.recordType)
        return ScriptValueType::Record;
    if (type == types.listType)
        return ScriptValueType::List;
    return ScriptValueType::Any;
}

ScriptParameterDefinition Parameter(const std::string& name, FourCharCode code, const std::string& cocoaKey, const std::string& type,
                                    bool optional, const TypeTable& types)
{
    ScriptParameterDefinition parameter{name, code, cocoaKey, KindOf(type, types), optional, {}};
    // KindOf answers Enumeration just for names present in the table, so the lookup with at()
    // finds its entry.
    if (parameter.type == ScriptValueType::Enumeration)
        parameter.enumerators = types.enumerations.at(type);
    return parameter;
}
}  // namespace

NSRef<NSXMLDocument> VQScriptingSdefData()
{
    static SOLocalizedValue* const suiteTerm = Term("PelmarkSuite");
    static SOLocalizedValue* const applicationTerm = Term("PelmarkClass");
    NSRef<NSXMLDocument> document = CreateSdefXmlDocument();
    auto dictionary = CreateXmlDictionaryFromTemplateWithName(MSG_VQ_TERMINILOGY);
    document->setRootElement(dictionary.get());
    auto suite = CreateXmlSuiteFromTemplateWithName(suiteTerm);
    // The suite is attached while still empty and filled by the calls below, which work on this
    // same element.
    dictionary->addChild(suite.get());
    suite->addChild(CreateXmlClassFromTemplateWithName(applicationTerm, NSClassFromString(NSStr("NSApplication").get())).get());
    SOLanguage::addLanguagesCommandForSuite(suite.get());
    // Before the export commands: the export-to command's record type is the value type's title.
    CSOPreferencies::addPreferenciesSdefInfoToSuite(suite.get());
    CSOExportCommand::addExportCommandForSuite(suite.get());
    SODocumentOperations::addDocumentOperationsCommandForSuite(suite.get());
    return document;
}

namespace {
TypeTable Types()
{
    TypeTable types;
    for (const auto& [term, table] : CSOExportCommand::enumerationTables()) {
        // The key is the term's title, because that is the text a parameter's type attribute is
        // compared with.
        std::vector<ScriptEnumerator>& enumerators = types.enumerations[Term(term)->title()->utf8()];
        for (const auto& entry : *table()) {
            const auto* enumeration = dynamic_cast<const CVQScriptEnumeration*>(entry.object.get());
            const auto* number = dynamic_cast<const NSNumber*>(enumeration->internalValue());
            // An enumerator whose internal value is not a number is entered with the value 0.
            enumerators.push_back({enumeration->name()->utf8(), enumeration->code(), number ? number->longLongValue() : 0});
        }
    }
    types.recordType = SOvqPreferenciesType ? SOvqPreferenciesType->utf8() : std::string();
    types.listType = Term("languageListType")->title()->utf8();
    return types;
}

// The commands of a suite element; a command's term key comes from its code, or for the commands
// of fixed names from the name ("convert from file" → "convertFromFileCommand").
std::vector<ScriptCommandDefinition> SuiteCommands(const NSXMLElement* suite, const TypeTable& types)
{
    // Maps a command's four-character code back to its term key. Should two terms share a code,
    // the later one in CommandTerms wins.
    std::map<std::string, std::string> termKeyOfCode;
    for (const char* key : CommandTerms)
        termKeyOfCode[Term(key)->code()->utf8()] = key;
    std::vector<ScriptCommandDefinition> commands;
    for (NSXMLElement* command : Children(suite, "command")) {
        const std::string code = Attribute(command, "code");
        // The code is cut into two halves of four below, so a command whose code has another
        // length is left out of the table.
        if (code.size() != 8)
            continue;
        ScriptCommandDefinition entry;
        // The code decides just within the event class "VQ  ", which ends in two spaces. A command
        // of another class with the same last four characters takes its key from its name instead.
        if (auto term = termKeyOfCode.find(code.substr(4)); term != termKeyOfCode.end() && code.substr(0, 4) == "VQ  ") {
            entry.termKey = term->second;
        } else {
            bool upper = false;
            // Spaces are dropped and the letter after them is raised, so several spaces in a row
            // act as one.
            for (char c : Attribute(command, "name")) {
                if (c == ' ')
                    upper = true;
                else {
                    entry.termKey += upper ? char(std::toupper(static_cast<unsigned char>(c))) : c;
                    upper = false;
                }
            }
            entry.termKey += "Command";
        }
        // For "VQscRECG" the event class is "VQsc" and the event ID is "RECG".
        entry.eventClass = ScriptingFourCharCode(code.substr(0, 4));
        entry.eventID = ScriptingFourCharCode(code.substr(4));
        for (NSXMLElement* cocoa : Children(command, "cocoa"))
            entry.className = Attribute(cocoa, "class");
        for (NSXMLElement* direct : Children(command, "direct-parameter")) {
            entry.hasDirectParameter = true;
            const std::string type = Attribute(direct, "type");
            // A direct parameter has no name of its own, so its type stands in for it. "----" is
            // the standard Apple event keyword for the direct object; the parameter has no Cocoa
            // key and is required.
            entry.directParameter = Parameter(type, ScriptingFourCharCode("----"), "", type, false, types);
        }
        for (NSXMLElement* parameter : Children(command, "parameter")) {
            std::string cocoaKey;
            for (NSXMLElement* cocoa : Children(parameter, "cocoa"))
                cocoaKey = Attribute(cocoa, "key");
            // A parameter is optional when the attribute is exactly "yes"; a missing attribute
            // makes it required.
            entry.parameters.push_back(Parameter(Attribute(parameter, "name"), ScriptingFourCharCode(Attribute(parameter, "code")), cocoaKey,
                                                 Attribute(parameter, "type"), Attribute(parameter, "optional") == "yes", types));
        }
        for (NSXMLElement* result : Children(command, "result"))
            entry.resultType = KindOf(Attribute(result, "type"), types);
        // The export road's switches of the workflow actions, which the definition does not show.
        if (auto* cls = NSClassFromString(NSStr(entry.className).get());
            cls && cls->isSubclassOfClass(NSClassFromString(NSStr("VQExportToBaseScriptCommad").get())))
            for (const auto& [key, code] : {std::pair{UseScriptFolderAsOutput, "usfo"}, std::pair{CorrectFileNamesInScriptDirectory, "cfns"},
                                            std::pair{PutErrorLogDictionaryInOutput, "pelo"}}) {
                PObj::CString name = PObj::CUnicodeString(key).CreateString(PObj::CP_UTF8);
                // The settings key serves as both the parameter's name and its Cocoa key. The
                // switches are optional booleans, so a call without them stays valid.
                entry.parameters.push_back({name.Ptr(), ScriptingFourCharCode(code), name.Ptr(), ScriptValueType::Boolean, true, {}});
            }
        commands.push_back(std::move(entry));
    }
    return commands;
}
}  // namespace

std::vector<ScriptingBusInterface> VQScriptingBusInterfaces(const NSXMLDocument* definition)
{
    NSXMLElement* root = definition ? definition->rootElement() : nullptr;
    // A missing definition and one without a root element are both programming errors here, not an
    // empty list of interfaces.
    if (!root)
        POBJ_INTERNAL_ERROR();
    // One table serves the suites of the whole definition, since the titles do not differ between
    // them.
    const TypeTable types = Types();
    std::vector<ScriptingBusInterface> interfaces;
    for (NSXMLElement* suite : Children(root, "suite"))
        interfaces.push_back({ScriptingBusNames::ScriptingInterface, SuiteCommands(suite, types), true});
    return interfaces;
}

ScriptingBusInterface VQScanConvertBusInterface(const NSXMLElement* suite)
{
    if (!suite)
        POBJ_INTERNAL_ERROR();
    ScriptingBusInterface scanConvert{ScriptingBusNames::ScanConvertInterface, SuiteCommands(suite, Types()), false};
    // The export commands' results are files; these two answer where the output lies as well.
    for (ScriptCommandDefinition& command : scanConvert.commands)
        command.resultType = ScriptValueType::File;
    return scanConvert;
}
