// The generated scripting definition and the bus commands made from it.
#include <gtest/gtest.h>

#include "Scripting/ScriptingBus.h"
#include "VQAppCore/ScriptExportCommand.h"
#include "VQAppCore/ScriptingDefinition.h"
#include "VQSharedLib/SdefXml.h"

namespace {
// Walks the direct children only, in document order, and a null name takes every element. The cast
// drops nodes of other kinds, such as text, so indexes into the result count elements alone. The
// pointers are raw and keep nothing alive: the document has to outlive the vector.
std::vector<NSXMLElement*> Elements(const NSXMLElement* parent, const char* name)
{
    std::vector<NSXMLElement*> found;
    for (NSUInteger i = 0; i < parent->childCount(); ++i)
        if (auto* element = dynamic_cast<NSXMLElement*>(parent->childAtIndex(i)); element && (!name || element->name()->utf8() == name))
            found.push_back(element);
    return found;
}

// A missing attribute reads as the empty string, so the comparisons below need no null check of
// their own.
std::string Attribute(const NSXMLElement* element, const char* name)
{
    NSXMLNode* attribute = element->attributeForName(NSStr(name).get());
    return attribute ? attribute->stringValue()->utf8() : std::string();
}

TEST(ScriptingDefinition, TheSuiteHoldsItsElementsInOrderAndIsTheSameOnEveryBuild)
{
    // Two separate builds are compared as serialised text, so a change in element order or in
    // attribute text between them shows as well as a missing element.
    NSRef<NSXMLDocument> first = VQScriptingSdefData();
    NSRef<NSXMLDocument> second = VQScriptingSdefData();
    EXPECT_EQ(first->XMLString()->utf8(), second->XMLString()->utf8());

    NSXMLElement* dictionary = first->rootElement();
    ASSERT_TRUE(dictionary);
    const auto suites = Elements(dictionary, "suite");
    ASSERT_EQ(suites.size(), 1u);
    const auto children = Elements(suites[0], nullptr);
    ASSERT_FALSE(children.empty());
    EXPECT_EQ(children.front()->name()->utf8(), "class");
    // Six language commands, the value type and the get-preferences command, twelve enumerations,
    // the list type, twelve export commands and the nine document commands, which end the suite.
    EXPECT_EQ(Elements(suites[0], "command").size(), 6u + 1u + 12u + 9u);
    // Names are compared with the localized title looked up by key, not with a literal, so the
    // check holds whatever language the titles come in.
    EXPECT_EQ(Attribute(children.back(), "name"), SOLocalizedValue::valueWithKey(NSStr("autoRecognizeCommandValue").get())->title()->utf8());
    EXPECT_EQ(Elements(suites[0], "enumeration").size(), 12u);
    EXPECT_EQ(Elements(suites[0], "value-type").size(), 2u);
    // The languages' enumeration: one enumerator per entry of the table, or the error enumerator.
    const auto enumerations = Elements(suites[0], "enumeration");
    // An empty language table still expects one enumerator, hence the maximum: 0 entries give 1, 5
    // entries give 5.
    EXPECT_EQ(Elements(enumerations[0], "enumerator").size(),
              std::max<size_t>(1, CSOExportCommand::languageEnumerationDictionary()->count()));

    // Each per-format command: file direct parameter, from file, languages, saving type, its own
    // arguments, a file result; the generic one's record is the only required parameter.
    int required = 0;
    for (NSXMLElement* command : Elements(suites[0], "command")) {
        // The direct parameter has an element name of its own and is not counted here. A parameter
        // without the "optional" attribute reads as empty and does not count as required either.
        for (NSXMLElement* parameter : Elements(command, "parameter"))
            required += Attribute(parameter, "optional") == "no";
        // The prefix is four characters, two letters and two spaces. A command without a code
        // gives an empty string and fails here too.
        if (Attribute(command, "code").substr(0, 4) != "VQ  ")
            ADD_FAILURE() << Attribute(command, "code");
    }
    // The sum runs over all commands of the suite, not over each one.
    EXPECT_EQ(required, 1);
    for (NSXMLElement* command : Elements(suites[0], "command"))
        if (Attribute(command, "name") == SOLocalizedValue::valueWithKey(NSStr("exportToPdfCommand").get())->title()->utf8()) {
            const auto parts = Elements(command, nullptr);
            // Stops the test before the fixed indexes below. With at least six children, the last
            // one lies beyond parts[3], so it is a different element from the languages argument.
            ASSERT_GE(parts.size(), 6u);
            EXPECT_EQ(parts[1]->name()->utf8(), "direct-parameter");
            EXPECT_EQ(Attribute(parts[2], "name"), SOLocalizedValue::valueWithKey(NSStr("fromFileCommandArgument").get())->title()->utf8());
            EXPECT_EQ(Attribute(parts[3], "name"), SOLocalizedValue::valueWithKey(NSStr("ocrLanguagesCommandArgument").get())->title()->utf8());
            EXPECT_EQ(parts.back()->name()->utf8(), "parameter");
        }

    // The bus: one method per command, enumerators with their internal numbers.
    const std::vector<ScriptingBusInterface> interfaces = VQScriptingBusInterfaces(first.get());
    ASSERT_EQ(interfaces.size(), 1u);
    // The same 28 as the sum above, 6 + 1 + 12 + 9: no command may be lost or doubled on the way
    // from the XML to the bus.
    EXPECT_EQ(interfaces[0].commands.size(), 28u);
    const std::string introspection = ScriptingIntrospectionXml(interfaces);
    // The closing quote belongs to the searched text, so "ExportTo" is not satisfied by
    // "ExportToPdf".
    for (const char* method : {"ExportToPdf", "ExportToDocx", "ExportTo", "GetPreferencies", "GetLanguagesCount", "EpubOutAction", "HasDocument", "IsDocumentBusy", "NewDocument", "GetDocumentProgress"})
        EXPECT_NE(introspection.find("<method name=\"" + std::string(method) + "\">"), std::string::npos) << method;
    // The paper size checks sit inside nested conditions and would be skipped silently if the
    // command or the parameter were absent; the flag turns that into a failure.
    bool pdfFound = false;
    for (const ScriptCommandDefinition& command : interfaces[0].commands)
        if (command.termKey == "exportToPdfCommand") {
            EXPECT_EQ(command.className, "VQExportToPdfScriptCommand");
            EXPECT_EQ(command.directParameter.type, ScriptValueType::File);
            EXPECT_EQ(command.resultType, ScriptValueType::File);
            for (const ScriptParameterDefinition& parameter : command.parameters)
                if (parameter.cocoaKey == "exportPdfPaperSize") {
                    pdfFound = true;
                    EXPECT_EQ(parameter.type, ScriptValueType::Enumeration);
                    EXPECT_GT(parameter.enumerators.size(), 60u);
                }
        } else if (command.termKey == "exportToCommand") {
            for (const ScriptParameterDefinition& parameter : command.parameters)
                if (parameter.cocoaKey == "preferenciesCocoaKey") {
                    EXPECT_EQ(parameter.type, ScriptValueType::Record);
                    // The one required parameter counted in the XML has to arrive here as not
                    // optional.
                    EXPECT_FALSE(parameter.optional);
                }
        }
    EXPECT_TRUE(pdfFound);
}
}  // namespace
