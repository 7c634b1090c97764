// The pieces of the scripting dictionary: codes and their texts, and each element as written.
#include <gtest/gtest.h>

#include "Cocoa/NSData.h"
#include "Cocoa/NSNumber.h"
#include "PObj/Object.h"
#include "PObjTesting.h"
#include "VQSharedLib/SdefXml.h"

namespace {
// Serializes the whole node, so one string comparison covers the order of attributes and children
// as well as their values.
std::string Xml(const NSXMLNode* node)
{
    return node->XMLString()->utf8();
}

// Makes a term by hand instead of looking it up in the library's table. The key is the title plus
// "Key", for example "from" gives "fromKey", so a key written where the title belongs would show
// up in the expected XML.
NSRef<SOLocalizedValue> Term(const char* title, const char* code, const char* description)
{
    auto term = NSMake<SOLocalizedValue>();
    term->setKey(NSStr(std::string(title) + "Key").get());
    term->setTitle(NSStr(title).get());
    term->setCode(NSStr(code).get());
    term->setKeyDescription(NSStr(description).get());
    return term;
}
}  // namespace

TEST(ScriptingDefinitionCodes, RoundTripsAndTexts)
{
    EXPECT_EQ(ToNSString(ToFourCharCode(NSStr("ascr").get()))->utf8(), "ascr");
    // The first character lands in the highest byte: 'a' 0x61, 's' 0x73, 'c' 0x63, 'r' 0x72.
    EXPECT_EQ(ToFourCharCode(NSStr("ascr").get()), 0x61736372u);
    // The first argument supplies the first four characters and the second the last four; swapping
    // them would give "psbrascr".
    EXPECT_EQ(ToNSString(MakeEightCharCode(ToFourCharCode(NSStr("ascr").get()), ToFourCharCode(NSStr("psbr").get())))->utf8(),
              "ascrpsbr");
    // Spaces inside a code are characters like any other and have to survive the round trip.
    EXPECT_EQ(ToNSString(ToFourCharCode(NSStr("f  0").get()))->utf8(), "f  0");
    // The cast selects the overload for flags. The value 2 shows that a flag need not be exactly 1
    // to read as "yes".
    EXPECT_EQ(ToNSString(int8_t(2))->utf8(), "yes");
    EXPECT_EQ(ToNSString(int8_t(0))->utf8(), "no");
    EXPECT_EQ(ToNSString(PropertyAccessRead)->utf8(), "r");
    EXPECT_EQ(ToNSString(PropertyAccessWrite)->utf8(), "w");
    EXPECT_EQ(ToNSString(PropertyAccessReadWrite)->utf8(), "rw");
    // A value outside the named access kinds gives a null string, not an internal error, so a
    // caller can test the result.
    EXPECT_FALSE(ToNSString(TPropertyAccess(3)));
    PObjTesting::InternalErrorRecorder recorder;
    // Three, five and no characters: a code needs exactly four, and nothing is padded or cut to
    // fit.
    for (const char* bad : {"asc", "ascrp", ""})
        EXPECT_INTERNAL_ERROR(ToFourCharCode(NSStr(bad).get())) << bad;
    EXPECT_INTERNAL_ERROR(ToFourCharCode(nullptr));
}

TEST(ScriptingDefinitionBuilders, EachElementAsWritten)
{
    // Some class of the runtime is needed here; its name is what appears in the class attribute of
    // the cocoa elements below.
    const NSClass* cocoa = CVQScriptEnumeration::staticClass();
    auto classElement = CreateXmlClassFromTemplateWithName(NSStr("document").get(), ToFourCharCode(NSStr("docu").get()),
                                                           NSStr("A document").get(), cocoa);
    // This builder attaches the new element to the class and returns the property itself. The
    // class element in the table below therefore already contains it.
    NSXMLElement* property = CreateXmlPropertyFromTemplateToClass(classElement.get(), NSStr("busy").get(),
                                                                  ToFourCharCode(NSStr("busy").get()), SdefTypeBoolean,
                                                                  PropertyAccessReadWrite, NSStr("d").get());
    ASSERT_TRUE(property);
    EXPECT_EQ(property->parent(), classElement.get());

    // The type passed here makes a first result element at once. The four-character code is
    // written with the prefix "VQ  " in front, so "xpdf" becomes the eight characters "VQ  xpdf".
    auto command = CreateXmlCommandFromTemplateWithName(Term("export to pdf", "xpdf", "Exports").get(), cocoa, SdefTypeFile);
    // Unlike the property builder, the functions that add to a command return the command they
    // were given, not the new child.
    EXPECT_EQ(AddXmlDirectParameterFromTemplateWithTypeForCommand(command.get(), SdefTypeFile, NSStr("target").get()), command.get());
    EXPECT_EQ(AddXmlParametrFromTemplateWithTypeForCommand(command.get(), Term("from", "from", "Source").get(), SdefTypeFile, 0,
                                                           NSStr("ExportToFromFileCocoaKey").get()),
              command.get());
    // Appends a second result after the parameters and does not replace the one made with the
    // command, which is why the expected text has a file result first and a text result last.
    EXPECT_EQ(AddXmlResultFromTemplateWithTypeForCommand(command.get(), SdefTypeText), command.get());

    auto enumerators = NSMutableDictionary::dictionary();
    // The dictionary is keyed by the code's text. The number 11 is the internal value behind the
    // enumerator and does not appear in the XML.
    enumerators->setObject(CVQScriptEnumeration::scriptEnumerationWithValue(Term("A5", "pA5 ", "Paper A5").get(),
                                                                            NSNumber::numberWithInt(11).get()).get(),
                           NSStr("pA5 ").get());
    auto enumeration = CreateXmlEnumerationFromTemplateWithDictionaryEnumerators(Term("paper", "papr", "Sizes").get(), 4,
                                                                                enumerators.get());

    const std::pair<NSRef<NSXMLElement>, const char*> cases[] = {
        {CreateXmlDictionaryFromTemplateWithName(NSStr("Pelmark Terminology").get()), "<dictionary title=\"Pelmark Terminology\"/>"},
        {CreateXmlSuiteFromTemplateWithName(Term("Pelmark Suite", "VQst", "Commands").get()),
         "<suite name=\"Pelmark Suite\" code=\"VQst\" description=\"Commands\"/>"},
        {classElement,
         "<class name=\"document\" code=\"docu\" description=\"A document\"><cocoa class=\"CVQScriptEnumeration\"/>"
         "<property name=\"busy\" code=\"busy\" type=\"boolean\" access=\"rw\" description=\"d\"/></class>"},
        {command,
         "<command name=\"export to pdf\" code=\"VQ  xpdf\" description=\"Exports\"><cocoa class=\"CVQScriptEnumeration\"/>"
         "<result type=\"file\" description=\"\"/><direct-parameter type=\"file\" description=\"target\"/>"
         "<parameter name=\"from\" code=\"from\" type=\"file\" optional=\"no\" description=\"Source\"><cocoa key=\"ExportToFromFileCocoaKey\"/>"
         "</parameter><result type=\"text\" description=\"\"/></command>"},
        {CreateXmlValuewTypeFromTemplate(Term("rect", "rect", "unused").get(), cocoa),
         "<value-type name=\"rect\" code=\"rect\"><cocoa class=\"CVQScriptEnumeration\"/></value-type>"},
        {enumeration,
         "<enumeration name=\"paper\" code=\"papr\" description=\"Sizes\" inline=\"4\">"
         "<enumerator name=\"A5\" code=\"pA5 \" description=\"Paper A5\"/></enumeration>"},
    };
    for (const auto& [element, expected] : cases)
        EXPECT_EQ(Xml(element.get()), expected);
}

TEST(ScriptingDefinitionBuilders, ReservedCharactersStayValues)
{
    auto suite = CreateXmlSuiteFromTemplateWithName(NSStr("a\"b&c<d").get(), ToFourCharCode(NSStr("VQst").get()),
                                                    NSStr("x\"/><evil/>").get());
    // The description looks like the end of the tag followed by another element; it must stay one
    // attribute value and create no child.
    EXPECT_EQ(suite->childCount(), 0u);
    EXPECT_EQ(suite->attributeForName(NSStr("name").get())->stringValue()->utf8(), "a\"b&c<d");
    EXPECT_EQ(suite->attributeForName(NSStr("description").get())->stringValue()->utf8(), "x\"/><evil/>");
}

TEST(ScriptingDefinitionBuilders, AnEmptyEnumerationCarriesTheErrorEnumerator)
{
    PObjTesting::InternalErrorRecorder recorder;
    // The error term is shared by the whole process and replaced below. Holding a reference keeps
    // the loaded one alive until it is put back at the end.
    NSRef<SOLocalizedValue> loaded = NSRef<SOLocalizedValue>::retain(SdefErrorEnumeratorTerm());
    SetSdefErrorEnumeratorTerm(nullptr);
    // With no error term set there is nothing to stand in for the missing enumerators, so the
    // builder refuses.
    EXPECT_INTERNAL_ERROR(CreateXmlEnumerationFromTemplateWithDictionaryEnumerators(Term("e", "enum", "").get(), 0, nullptr));
    SetSdefErrorEnumeratorTerm(Term("error", "err ", "No values").get());
    auto empty = CreateXmlEnumerationFromTemplateWithDictionaryEnumerators(Term("e", "enum", "").get(), 0, NSDictionary::dictionary().get());
    EXPECT_EQ(Xml(empty.get()),
              "<enumeration name=\"e\" code=\"enum\" description=\"\" inline=\"0\">"
              "<enumerator name=\"error\" code=\"err \" description=\"No values\"/></enumeration>");
    // Later tests in the same process read this shared term and expect the one from the table.
    SetSdefErrorEnumeratorTerm(loaded.get());
}

TEST(ScriptingDefinitionBuilders, TheDocumentNamesTheDictionaryType)
{
    auto document = CreateSdefXmlDocument();
    ASSERT_TRUE(document->DTD());
    EXPECT_EQ(document->DTD()->name()->utf8(), "dictionary");
    EXPECT_EQ(document->DTD()->systemID()->utf8(), "file://localhost/System/Library/DTDs/sdef.dtd");
    // The document comes with its type declaration but no root; the caller has to set the
    // dictionary element.
    EXPECT_FALSE(document->rootElement());
}

TEST(ScriptingEnumerations, ReceivedCodesDecodeToInternalValues)
{
    auto decoder = NSMutableDictionary::dictionary();
    decoder->setObject(CVQScriptEnumeration::scriptEnumerationWithName(NSStr("pdf").get(), NSNumber::numberWithInt(40612).get(),
                                                                       ToFourCharCode(NSStr("PDF ").get()), NSStr("").get())
                           .get(),
                       NSStr("PDF ").get());
    const uint32_t code = ToFourCharCode(NSStr("PDF ").get());
    auto asNumber = NSNumber::numberWithLongLong(code);
    // The data holds the code's four bytes in the machine's own order, as the integer lies in
    // memory, not the text "PDF " in reading order.
    auto asData = NSData::dataWithBytes(&code, sizeof code);
    for (const NSObject* received : {static_cast<const NSObject*>(asNumber.get()), static_cast<const NSObject*>(asData.get())}) {
        auto* value = dynamic_cast<NSNumber*>(CVQScriptEnumeration::GetInternalValueForCode(received, decoder.get()));
        ASSERT_TRUE(value);
        EXPECT_EQ(value->intValue(), 40612);
    }
    // A string is not an accepted form of a received code, even when it equals the key in the
    // decoder; the answer is null without an internal error.
    EXPECT_FALSE(CVQScriptEnumeration::GetInternalValueForCode(NSStr("PDF ").get(), decoder.get()));
    PObjTesting::InternalErrorRecorder recorder;
    // The seven characters of "toolong" break the four-character rule, so no enumeration can be
    // made from this term.
    EXPECT_INTERNAL_ERROR(CVQScriptEnumeration::scriptEnumerationWithValue(Term("x", "toolong", "").get(), nullptr));
}
