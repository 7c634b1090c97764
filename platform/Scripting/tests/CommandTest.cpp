// The command table: method names, the introspection made from it, and events carried out through
// the handler registry.
#include <gtest/gtest.h>

#include "Cocoa/NSNumber.h"
#include "PObj/Object.h"
#include "PObjTesting.h"
#include "TestCommands.h"

using namespace ScriptingCodes;
using namespace ScriptingTesting;

// The method name is the term key without its ending and with a capital first letter:
// "exportToPdfCommandValue" loses "CommandValue" and becomes "ExportToPdf". The endings "Command"
// and "CommadValue", spelt just so, are cut as well, and a key with none of them merely gets its
// capital. A cut that would leave an empty name is not made.
TEST(ScriptingCommands, MethodNamesFollowTheTermKeys)
{
    const std::pair<const char*, const char*> cases[] = {
        {"exportToPdfCommandValue", "ExportToPdf"},
        {"exportToDocxCommandValue", "ExportToDocx"},
        {"isDocumentBusyCommandValue", "IsDocumentBusy"},
        {"hasDocumentCommadValue", "HasDocument"},
        {"getPreferenciesCommand", "GetPreferencies"},
        {"convertFromScanner", "ConvertFromScanner"},
        {"Command", "Command"},  // nothing would be left
    };
    for (const auto& [term, method] : cases)
        EXPECT_EQ(ScriptingMethodName(term), method) << term;
}

// The text is compared as a whole, so indentation and the order of interfaces, methods and
// arguments count too. In the expected XML the optional parameters are gathered in one "options"
// argument of type a{sv}, a command without a result has no "out" argument, and the Definition
// property belongs to the first interface alone.
TEST(ScriptingCommands, IntrospectionIsMadeFromTheTable)
{
    const std::string xml = ScriptingIntrospectionXml(Interfaces());
    const char* expected =
        "<node>\n"
        "  <interface name=\"com.zarvo.Pelmark.Scripting\">\n"
        "    <method name=\"ExportToPdf\">\n"
        "      <arg name=\"file\" type=\"s\" direction=\"in\"/>\n"
        "      <arg name=\"options\" type=\"a{sv}\" direction=\"in\"/>\n"
        "      <arg name=\"result\" type=\"s\" direction=\"out\"/>\n"
        "    </method>\n"
        "    <method name=\"IsDocumentBusy\">\n"
        "      <arg name=\"result\" type=\"b\" direction=\"out\"/>\n"
        "    </method>\n"
        "    <method name=\"GetPreferencies\">\n"
        "      <arg name=\"result\" type=\"a{sv}\" direction=\"out\"/>\n"
        "    </method>\n"
        "    <method name=\"WaitAWhile\">\n"
        "      <arg name=\"result\" type=\"i\" direction=\"out\"/>\n"
        "    </method>\n"
        "    <method name=\"BreakInside\">\n"
        "    </method>\n"
        "    <property name=\"Definition\" type=\"s\" access=\"read\"/>\n"
        "  </interface>\n"
        "  <interface name=\"com.zarvo.Pelmark.ScanConvert\">\n"
        "    <method name=\"ConvertFromFile\">\n"
        "      <arg name=\"file\" type=\"s\" direction=\"in\"/>\n"
        "      <arg name=\"options\" type=\"a{sv}\" direction=\"in\"/>\n"
        "      <arg name=\"result\" type=\"s\" direction=\"out\"/>\n"
        "    </method>\n"
        "  </interface>\n"
        "</node>\n";
    EXPECT_EQ(xml, expected);

    // A term that cannot name a method is a broken table.
    auto interfaces = Interfaces();
    // The quote would end the XML attribute early. The change is made in a local copy of the
    // table, so other tests see the table unchanged.
    interfaces[0].commands[0].termKey = "export\"to";
    PObjTesting::InternalErrorRecorder recorder;
    EXPECT_TRUE(PObjTesting::ThrowsInternalError([&] { ScriptingIntrospectionXml(interfaces); }));
}

// Carries events out without a bus. gtest makes a new fixture object for each test, so handlers
// that one test replaces or removes are back in place for the next.
class ScriptingDispatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const auto& interface : table)
            ScriptingInstallCommands(interface.commands, &manager);
    }
    NSRef<NSAppleEventDescriptor> Event(const char* eventClass, const char* eventID)
    {
        return NSAppleEventDescriptor::appleEventWithEventClass(ScriptingFourCharCode(eventClass),
                                                                ScriptingFourCharCode(eventID), nullptr);
    }
    // Returns 0 for a reply without an error number, which is how success looks; the tests compare
    // with 0 or with the expected number.
    static int ErrorOf(const NSAppleEventDescriptor* reply)
    {
        const NSAppleEventDescriptor* number = reply->descriptorForKeyword(keyErrorNumber);
        return number ? number->int32Value() : 0;
    }

    // Members are destroyed in reverse order, so the table the handlers were installed from
    // outlives the manager that holds them.
    std::vector<ScriptingBusInterface> table = Interfaces();
    NSAppleEventManager manager;
};

// The event names its parameters by four-character keywords, and the command sees them under Cocoa
// keys: "papr" arrives as PaperSize and "pdfa" as PDFACompatible.
TEST_F(ScriptingDispatch, ParametersReachTheCommandByCocoaKey)
{
    auto event = Event("VQex", "xpdf");
    event->setParamDescriptor(NSAppleEventDescriptor::descriptorWithString("/tmp/out.pdf").get(), keyDirectObject);
    event->setParamDescriptor(NSAppleEventDescriptor::descriptorWithEnumCode(ScriptingFourCharCode("pA5 ")).get(),
                              ScriptingFourCharCode("papr"));
    event->setParamDescriptor(NSAppleEventDescriptor::descriptorWithBoolean(true).get(), ScriptingFourCharCode("pdfa"));
    auto reply = manager.dispatchAppleEvent(event.get());
    ASSERT_EQ(ErrorOf(reply.get()), 0);
    // The direct object was sent as text and arrives as a file URL, because the parameter is a
    // file.
    auto direct = NSDynamicCast<NSURL>(Received().direct);
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct->path()->utf8(), "/tmp/out.pdf");
    NSDictionary* arguments = Received().arguments.get();
    ASSERT_TRUE(arguments);
    // Two, not three: the direct object is handed over separately and is not counted among the
    // named arguments.
    EXPECT_EQ(arguments->count(), 2u);
    auto paper = dynamic_cast<NSAppleEventDescriptor*>(arguments->objectForKey(NSStr("PaperSize").get()));
    ASSERT_TRUE(paper);
    EXPECT_EQ(paper->enumCodeValue(), ScriptingFourCharCode("pA5 "));
    auto pdfa = dynamic_cast<NSNumber*>(arguments->objectForKey(NSStr("PDFACompatible").get()));
    ASSERT_TRUE(pdfa);
    EXPECT_TRUE(pdfa->boolValue());
    // The result is the file's URL.
    EXPECT_EQ(reply->descriptorForKeyword(keyDirectObject)->descriptorType(), typeFileURL);
}

TEST_F(ScriptingDispatch, RefusalsAnswerTheirErrorNumbers)
{
    // The event has no direct object, and the file is a required parameter.
    auto noFile = Event("VQex", "xpdf");
    EXPECT_EQ(ErrorOf(manager.dispatchAppleEvent(noFile.get()).get()), ScriptingErrors::errAEParamMissed);

    auto wrongType = Event("VQex", "xpdf");
    wrongType->setParamDescriptor(NSAppleEventDescriptor::descriptorWithString("/tmp/out.pdf").get(), keyDirectObject);
    wrongType->setParamDescriptor(NSAppleEventDescriptor::descriptorWithString("yes").get(), ScriptingFourCharCode("pdfa"));
    auto reply = manager.dispatchAppleEvent(wrongType.get());
    EXPECT_EQ(ErrorOf(reply.get()), ScriptingErrors::errAEWrongDataType);
    // The error text is the parameter's name from the table, here in another spelling than the
    // Cocoa key PDFACompatible.
    EXPECT_EQ(reply->descriptorForKeyword(keyErrorString)->utf8Value(), "pdfaCompatible");

    // No command is installed under this class and id.
    EXPECT_EQ(ErrorOf(manager.dispatchAppleEvent(Event("none", "none").get()).get()), ScriptingErrors::errAEEventNotHandled);

    Busy() = true;
    reply = manager.dispatchAppleEvent(Event("VQdc", "busy").get());
    Busy() = false;
    EXPECT_EQ(ErrorOf(reply.get()), int(ScriptingFourCharCode("busy")));
    EXPECT_EQ(reply->descriptorForKeyword(keyErrorString)->utf8Value(), "The document is busy");
    // A failed command's reply carries the error number and text but no result.
    EXPECT_EQ(reply->descriptorForKeyword(keyDirectObject), nullptr);
}

// An internal error passes out through dispatchAppleEvent as an exception and does not become an
// error reply. The bus server relies on the difference to answer with another D-Bus error.
TEST_F(ScriptingDispatch, AnInternalErrorOfACommandReachesTheCaller)
{
    PObjTesting::InternalErrorRecorder recorder;
    EXPECT_TRUE(PObjTesting::ThrowsInternalError([&] { manager.dispatchAppleEvent(Event("VQdc", "brok").get()); }));
}

TEST_F(ScriptingDispatch, AnyOtherFailureOfACommandIsItsScriptError)
{
    // Each way of breaking is paired with a piece of the text expected in the reply. The search is
    // for a part, since the message may hold more around it.
    const std::pair<Breakage, const char*> cases[] = {
        {Breakage::CocoaAssertion, "index -1 beyond the list"},
        {Breakage::CheckError, "The command broke inside."},
        {Breakage::FileError, "/nowhere/file"},
        {Breakage::StandardException, "vector too long"},
    };
    for (const auto& [breakage, text] : cases) {
        BrokenBy() = breakage;
        NSRef<NSAppleEventDescriptor> reply;
        // The reply is assigned inside the macro, so after an exception it is still null and the
        // next check ends the test before it is used.
        EXPECT_NO_THROW(reply = manager.dispatchAppleEvent(Event("VQdc", "brok").get())) << text;
        ASSERT_TRUE(reply) << text;
        EXPECT_EQ(ErrorOf(reply.get()), ScriptingErrors::errAEEventFailed) << text;
        const NSAppleEventDescriptor* message = reply->descriptorForKeyword(keyErrorString);
        ASSERT_TRUE(message) << text;
        EXPECT_NE(message->utf8Value().find(text), std::string::npos) << message->utf8Value();
        EXPECT_EQ(reply->descriptorForKeyword(keyDirectObject), nullptr);
    }
    // The switch is global and outlives the fixture; InternalError is the state that the test
    // before this one needs.
    BrokenBy() = Breakage::InternalError;
}

TEST_F(ScriptingDispatch, ALaterInstallReplacesTheHandler)
{
    int calls = 0;
    // The handler takes the place of the IsDocumentBusy command under the same class and id. One
    // dispatch then counts one call.
    manager.setEventHandler([&](NSAppleEventDescriptor*, NSAppleEventDescriptor*) { ++calls; }, ScriptingFourCharCode("VQdc"),
                            ScriptingFourCharCode("busy"));
    manager.dispatchAppleEvent(Event("VQdc", "busy").get());
    EXPECT_EQ(calls, 1);
    // Removal leaves the pair without a handler; the one replaced earlier does not come back.
    manager.removeEventHandler(ScriptingFourCharCode("VQdc"), ScriptingFourCharCode("busy"));
    EXPECT_FALSE(manager.hasEventHandler(ScriptingFourCharCode("VQdc"), ScriptingFourCharCode("busy")));
}
