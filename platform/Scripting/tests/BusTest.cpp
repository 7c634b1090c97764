// The commands on a private session bus, called with the gdbus tool and with the client helper.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "Cocoa/NSDate.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSRunLoop.h"
#include "PObjTesting.h"
#include "TestCommandsOnBus.h"

using namespace ScriptingCodes;
using namespace ScriptingTesting;

namespace {

// Runs the gdbus tool as a child process and returns its exit status and printed text. The
// commands under test run on the main thread of this same process, so a plain wait for the child
// there would keep them from running. WhileTheLoopRuns therefore waits on a worker thread while
// the main thread goes on turning the run loop.
ProgramRun Gdbus(const std::string& method, std::vector<std::string> arguments)
{
    std::vector<std::string> argv = {"gdbus", "call", "--session", "--dest", ScriptingBusNames::BusName,
                                     "--object-path", ScriptingBusNames::ObjectPath, "--method", method};
    // gdbus reads its arguments as GVariant text, which is why the callers write options like
    // {'PageCount': <int64 3>}. Each element is one argument of the method, passed without a
    // shell, so the space in "/tmp/out dir" needs no quoting.
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return WhileTheLoopRuns<ProgramRun>([argv]() { return RunProgram(argv); });
}

// The same call through the client helper, with descriptors in place of text and an error number
// in place of printed output. The client is made, connected and used on the worker thread, while
// the command gets the main thread. The time-out is in milliseconds.
ScriptingBusReply Call(const std::string& interfaceName, const std::string& method,
                       std::vector<NSRef<NSAppleEventDescriptor>> arguments, int timeout = 10000)
{
    // Capturing by reference is sound here because WhileTheLoopRuns joins the worker before it
    // returns, so the parameters outlive the lambda.
    return WhileTheLoopRuns<ScriptingBusReply>([&]() {
        ScriptingBusClient client;
        std::string failure;
        // A failed connection comes back as error -1 with its reason, so a test that expects 0
        // fails and prints why.
        if (!client.connect(&failure))
            return ScriptingBusReply{{}, -1, failure};
        return client.call(interfaceName, method, arguments, timeout);
    });
}

// gdbus takes interface and method as one dotted name, so its callers add the method to this
// prefix; Call takes the two apart.
const std::string kScripting = std::string(ScriptingBusNames::ScriptingInterface) + ".";

}  // namespace

// The server is shared by the suite, and so are Received(), Busy(), SlowMilliseconds() and
// BrokenBy(). A test that changes one of the switches puts it back, and a test that checks what
// arrived, or that nothing did, must not take an earlier call's arguments for its own.
class ScriptingBus : public ::testing::Test {
protected:
    // The text holds double quotes, angle brackets and an escaped ampersand, so the property test
    // can tell whether it comes back unaltered.
    static void SetUpTestSuite() { TestCommandsOnBus::Start("<dictionary title=\"Test &amp; Co\"/>"); }
    static void TearDownTestSuite() { TestCommandsOnBus::Stop(); }

};

TEST_F(ScriptingBus, GdbusCallRunsTheCommandOnTheMainThreadWithItsArguments)
{
    // The options are a{sv}: keys are the Cocoa keys and each value is wrapped in <...> as a
    // variant. The four values cover an enumerator by name, a boolean, a file and a 64-bit integer
    // small enough for 32 bits.
    const ProgramRun run = Gdbus(kScripting + "ExportToPdf",
                                 {"/tmp/out dir/page.pdf",
                                  "{'PaperSize': <'A5'>, 'PDFACompatible': <true>, 'ExportToFromFileCocoaKey': <'/tmp/in.png'>, "
                                  "'PageCount': <int64 3>}"});
    ASSERT_EQ(run.status, 0) << run.output;
    // gdbus prints a reply as a tuple, hence the comma after the single value.
    EXPECT_EQ(run.output, "('/tmp/out dir/page.pdf',)\n");
    EXPECT_TRUE(Received().ranOnMainThread);
    NSDictionary* arguments = Received().arguments.get();
    ASSERT_TRUE(arguments);
    auto paper = dynamic_cast<NSAppleEventDescriptor*>(arguments->objectForKey(NSStr("PaperSize").get()));
    ASSERT_TRUE(paper);
    // The name 'A5' has become its four-character code; the trailing space belongs to the code.
    EXPECT_EQ(paper->enumCodeValue(), ScriptingFourCharCode("pA5 "));
    auto from = dynamic_cast<NSURL*>(arguments->objectForKey(NSStr("ExportToFromFileCocoaKey").get()));
    ASSERT_TRUE(from);
    EXPECT_EQ(from->path()->utf8(), "/tmp/in.png");
    auto pages = dynamic_cast<NSNumber*>(arguments->objectForKey(NSStr("PageCount").get()));
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->intValue(), 3);
}

TEST_F(ScriptingBus, AnEnumeratorMayBeGivenByItsInternalValue)
{
    auto options = NSMutableDictionary::dictionary();
    // The option is sent as the plain number kDocxFormat, neither a name nor a code, and must
    // reach the command as the code "DOCX".
    options->setObject(NSNumber::numberWithInt(kDocxFormat).get(), NSStr("exportFormat").get());
    const ScriptingBusReply reply =
        Call(ScriptingBusNames::ScanConvertInterface, "ConvertFromFile",
             {NSAppleEventDescriptor::descriptorWithString("/tmp/scan.tif"), ScriptingDescriptorFromObject(options.get())});
    ASSERT_EQ(reply.errorNumber, 0) << reply.errorMessage;
    ASSERT_TRUE(reply.result);
    EXPECT_EQ(reply.result->utf8Value(), "/tmp/scan.tif");
    auto format = dynamic_cast<NSAppleEventDescriptor*>(Received().arguments->objectForKey(NSStr("exportFormat").get()));
    ASSERT_TRUE(format);
    EXPECT_EQ(format->enumCodeValue(), ScriptingFourCharCode("DOCX"));
}

// Each case has one fault: an unknown option, an unknown enumerator, text for a boolean, an
// integer out of range, a relative path, a required option left out, and a number that matches no
// enumerator. 4294967296 is 2^32, whose low 32 bits are 0, so cutting it down would quietly pass
// as 0.
TEST_F(ScriptingBus, BadArgumentsAreRefusedNamingTheParameter)
{
    struct Case {
        std::string method;
        std::vector<std::string> arguments;
        std::string named;
    };
    const std::string convert = std::string(ScriptingBusNames::ScanConvertInterface) + ".ConvertFromFile";
    const Case cases[] = {
        {kScripting + "ExportToPdf", {"/tmp/a.pdf", "{'Colour': <'red'>}"}, "\"Colour\""},
        {kScripting + "ExportToPdf", {"/tmp/a.pdf", "{'PaperSize': <'A7'>}"}, "\"PaperSize\""},
        {kScripting + "ExportToPdf", {"/tmp/a.pdf", "{'PDFACompatible': <'yes'>}"}, "\"PDFACompatible\""},
        {kScripting + "ExportToPdf", {"/tmp/a.pdf", "{'PageCount': <int64 4294967296>}"}, "\"PageCount\""},
        {kScripting + "ExportToPdf", {"a.pdf", "{}"}, "\"file\""},
        {convert, {"/tmp/a.tif", "{}"}, "\"exportFormat\""},
        {convert, {"/tmp/a.tif", "{'exportFormat': <40000>}"}, "\"exportFormat\""},
    };
    // Earlier tests leave their arguments here; without the reset the check after the loop could
    // not show that the commands stayed unrun.
    Received() = {};
    for (const Case& c : cases) {
        const ProgramRun run = Gdbus(c.method, c.arguments);
        EXPECT_NE(run.status, 0) << c.arguments.back();
        EXPECT_NE(run.output.find("org.freedesktop.DBus.Error.InvalidArgs"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.named), std::string::npos) << run.output;
    }
    // Nothing ran.
    EXPECT_FALSE(Received().arguments);
}

TEST_F(ScriptingBus, AScriptErrorCarriesItsNumberAndText)
{
    // The switch stays on for both calls and goes off before the first expectation, since later
    // calls of IsDocumentBusy count on an idle document.
    Busy() = true;
    const ProgramRun run = Gdbus(kScripting + "IsDocumentBusy", {});
    const ScriptingBusReply reply = Call(ScriptingBusNames::ScriptingInterface, "IsDocumentBusy", {});
    Busy() = false;
    // The error number is the code read as an integer: "busy" is 0x62757379, printed as
    // 1651864441. Its top bit is clear, so it also fits the signed errorNumber compared below.
    const std::string number = std::to_string(ScriptingFourCharCode("busy"));
    EXPECT_NE(run.output.find("com.zarvo.Pelmark.ScriptError: " + number + ": The document is busy"), std::string::npos)
        << run.output;
    EXPECT_EQ(reply.errorNumber, int(ScriptingFourCharCode("busy")));
    EXPECT_EQ(reply.errorMessage, "The document is busy");

    const ScriptingBusReply idle = Call(ScriptingBusNames::ScriptingInterface, "IsDocumentBusy", {});
    ASSERT_EQ(idle.errorNumber, 0);
    ASSERT_TRUE(idle.result);
    EXPECT_EQ(idle.result->descriptorType(), typeBoolean);
    EXPECT_FALSE(idle.result->booleanValue());
}

TEST_F(ScriptingBus, ARecordComesBackWithItsEnumeratedValuesAsCodes)
{
    const ProgramRun run = Gdbus(kScripting + "GetPreferencies", {});
    // An enumerated value travels as uint32, which sets it apart from a plain signed number: "pA5
    // " is 0x70413520, printed as 1883321632.
    EXPECT_NE(run.output.find("'paperSize': <uint32 " + std::to_string(ScriptingFourCharCode("pA5 ")) + ">"), std::string::npos)
        << run.output;
    const ScriptingBusReply reply = Call(ScriptingBusNames::ScriptingInterface, "GetPreferencies", {});
    ASSERT_EQ(reply.errorNumber, 0) << reply.errorMessage;
    auto record = NSDynamicCast<NSDictionary>(ScriptingObjectFromDescriptor(reply.result.get()));
    ASSERT_TRUE(record);
    auto keep = dynamic_cast<NSNumber*>(record->objectForKey(NSStr("keepLayout").get()));
    ASSERT_TRUE(keep);
    // "c" is the type of a boolean NSNumber; an integer 1 would have another, so this shows that
    // the value did not turn into a number on the way.
    EXPECT_STREQ(keep->objCType(), "c");
    auto paper = dynamic_cast<NSAppleEventDescriptor*>(record->objectForKey(NSStr("paperSize").get()));
    ASSERT_TRUE(paper);
    EXPECT_EQ(paper->enumCodeValue(), ScriptingFourCharCode("pA5 "));

    // An enumerated value handed back as its code reaches the command as that code.
    auto options = NSMutableDictionary::dictionary();
    // The descriptor taken from the reply goes back in as it is, so this call sends the code where
    // the first test sent the name 'A5'.
    options->setObject(paper, NSStr("PaperSize").get());
    Received() = {};
    const ScriptingBusReply again = Call(ScriptingBusNames::ScriptingInterface, "ExportToPdf",
                                         {NSAppleEventDescriptor::descriptorWithString("/tmp/b.pdf"),
                                          ScriptingDescriptorFromObject(options.get())});
    ASSERT_EQ(again.errorNumber, 0) << again.errorMessage;
    auto back = dynamic_cast<NSAppleEventDescriptor*>(Received().arguments->objectForKey(NSStr("PaperSize").get()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->enumCodeValue(), ScriptingFourCharCode("pA5 "));
}

TEST_F(ScriptingBus, TheDefinitionIsAReadOnlyProperty)
{
    const ProgramRun get = Gdbus("org.freedesktop.DBus.Properties.Get", {ScriptingBusNames::ScriptingInterface, "Definition"});
    // The outer parentheses are the reply tuple and <...> the variant that Properties.Get returns.
    // gdbus prints the text in single quotes because it contains double ones.
    EXPECT_EQ(get.output, "(<'<dictionary title=\"Test &amp; Co\"/>'>,)\n");
    const ProgramRun set = Gdbus("org.freedesktop.DBus.Properties.Set",
                                 {ScriptingBusNames::ScriptingInterface, "Definition", "<'<x/>'>"});
    EXPECT_NE(set.status, 0);
    const ProgramRun introspect = WhileTheLoopRuns<ProgramRun>([]() {
        return RunProgram({"gdbus", "introspect", "--session", "--dest", ScriptingBusNames::BusName, "--object-path",
                           ScriptingBusNames::ObjectPath});
    });
    // The two spaces after "in" are gdbus's own alignment with "out".
    EXPECT_NE(introspect.output.find("ExportToPdf(in  s file,"), std::string::npos) << introspect.output;
    EXPECT_NE(introspect.output.find("interface com.zarvo.Pelmark.ScanConvert"), std::string::npos);
}

TEST_F(ScriptingBus, ATimeOutIsReportedAsMinus1712AndTheServerGoesOn)
{
    // The command takes 700 ms and the client waits 150, so the client gives up first.
    SlowMilliseconds() = 700;
    const ScriptingBusReply slow = Call(ScriptingBusNames::ScriptingInterface, "WaitAWhile", {}, 150);
    SlowMilliseconds() = 0;
    EXPECT_EQ(slow.errorNumber, ScriptingErrors::errAETimeout);

    PObjTesting::InternalErrorRecorder recorder;
    // BrokenBy() stands at InternalError here. Such an error is answered with the general D-Bus
    // error Failed, unlike the ScriptError that the assertion below produces.
    const ProgramRun broken = Gdbus(kScripting + "BreakInside", {});
    EXPECT_NE(broken.output.find("org.freedesktop.DBus.Error.Failed"), std::string::npos) << broken.output;

    const ScriptingBusReply next = Call(ScriptingBusNames::ScriptingInterface, "WaitAWhile", {});
    EXPECT_EQ(next.errorNumber, 0) << next.errorMessage;

    // A command's failed assertion is the call's script error; the server goes on.
    BrokenBy() = Breakage::CocoaAssertion;
    const ProgramRun asserted = Gdbus(kScripting + "BreakInside", {});
    const ScriptingBusReply again = Call(ScriptingBusNames::ScriptingInterface, "BreakInside", {});
    BrokenBy() = Breakage::InternalError;
    EXPECT_NE(asserted.output.find("com.zarvo.Pelmark.ScriptError"), std::string::npos) << asserted.output;
    // The message has the form number, colon, text; -10000 is errAEEventFailed, which the client
    // helper returns as errorNumber.
    EXPECT_NE(asserted.output.find("-10000: index -1 beyond the list"), std::string::npos) << asserted.output;
    EXPECT_EQ(again.errorNumber, ScriptingErrors::errAEEventFailed) << again.errorMessage;
    const ScriptingBusReply after = Call(ScriptingBusNames::ScriptingInterface, "WaitAWhile", {});
    EXPECT_EQ(after.errorNumber, 0) << after.errorMessage;
}

TEST_F(ScriptingBus, TheNameIsServedOnceAndOnlyToItsOwner)
{
    std::string failure;
    {
        // Both servers use the same shared event manager, so the one that fails to start could
        // remove the other's handlers when it is destroyed. The call after this block checks that
        // it does not.
        ScriptingBusServer second(Interfaces(), "");
        EXPECT_FALSE(second.start(&failure));
        EXPECT_NE(failure.find("is taken"), std::string::npos) << failure;
    }
    // The server that could not start left the serving one's commands alone.
    const ScriptingBusReply stillServed = Call(ScriptingBusNames::ScriptingInterface, "IsDocumentBusy", {});
    EXPECT_EQ(stillServed.errorNumber, 0) << stillServed.errorMessage;
    // The name must be free before the next server can start.
    TestCommandsOnBus::server->stop();
    {
        // The last argument is the user whose calls are accepted. With the next user id, the gdbus
        // run by this user is refused, although the server itself starts.
        ScriptingBusServer foreign(Interfaces(), "", NSAppleEventManager::sharedAppleEventManager(), getuid() + 1);
        ASSERT_TRUE(foreign.start(&failure)) << failure;
        const ProgramRun run = Gdbus(kScripting + "IsDocumentBusy", {});
        EXPECT_NE(run.output.find("org.freedesktop.DBus.Error.AccessDenied"), std::string::npos) << run.output;
    }
    // A stopped server leaves no handler behind.
    EXPECT_FALSE(NSAppleEventManager::sharedAppleEventManager()->hasEventHandler(ScriptingCodes::Code("VQdc"),
                                                                                   ScriptingCodes::Code("busy")));
    // The suite's server has to be running again for the tests that follow.
    ASSERT_TRUE(TestCommandsOnBus::server->start(&failure)) << failure;
}

TEST(ScriptingBusAddress, OnlyLocalSocketsAreUsed)
{
    const char* previous = getenv("DBUS_SESSION_BUS_ADDRESS");
    // The text is copied because setenv may invalidate what getenv returned. Afterwards previous
    // tells just whether the variable was set.
    const std::string saved = previous ? previous : "";
    struct Case {
        const char* address;
        bool accepted;
    };
    // An address may list alternatives separated by semicolons. One entry that is not a unix
    // socket refuses the whole list, even after a usable one, as the last case shows.
    const Case cases[] = {
        {"unix:path=/run/user/1000/bus", true},
        {"unix:abstract=/tmp/dbus-x;unix:path=/tmp/y", true},
        {"tcp:host=localhost,port=4000", false},
        {"unix:path=/tmp/y;nonce-tcp:host=localhost,port=4000", false},
    };
    for (const Case& c : cases) {
        setenv("DBUS_SESSION_BUS_ADDRESS", c.address, 1);
        std::string address, failure;
        EXPECT_EQ(ScriptingSessionBusAddress(&address, &failure), c.accepted) << c.address;
    }
    // The environment belongs to the whole process and the bus tests need it. An unset variable is
    // removed again, not left as an empty one.
    if (previous)
        setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
    else
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
}
