// The handler runner: a handler module of the application's library folder, its handlers called by
// name, and the commands they call on a private session bus.
#include <gtest/gtest.h>

#include <filesystem>

#include "Cocoa/NSDate.h"
#include "Cocoa/NSLog.h"
#include "Cocoa/NSNumber.h"
#include "PObj/Core.h"
#include "TestCommandsOnBus.h"
#include "VQSharedLib/ScriptExecutor.h"

using namespace ScriptingTesting;

namespace {
namespace fs = std::filesystem;

std::string LibraryFolder()
{
    PObj::CString folder = PObj::FileSystem::GetCurrentModuleDir().CreateString(PObj::CP_UTF8);
    return folder.Ptr();
}

NSRef<NSURL> ModuleURL()
{
    return NSURL::fileURLWithPath(NSStr(LibraryFolder() + "libVQTestScriptHandlers.so").get());
}

class ScriptRunner : public ::testing::Test {
protected:
    static void SetUpTestSuite() { TestCommandsOnBus::Start("<dictionary/>"); }
    static void TearDownTestSuite() { TestCommandsOnBus::Stop(); }
    void SetUp() override
    {
        runner = NSMake<CVQScriptExecutor>();
        runner->initWithScriptURL(ModuleURL().get());
        ASSERT_TRUE(runner->appleScript());
    }
    // The call on another thread while the main thread serves the bus.
    NSRef<NSAppleEventDescriptor> Run(const char* name, NSRef<NSError>* error, const NSArray* arguments = nullptr)
    {
        return WhileTheLoopRuns<NSRef<NSAppleEventDescriptor>>([&]() {
            return arguments ? runner->executeScriptFunctionWithArgumentsArray(NSStr(name).get(), arguments, error)
                             : runner->executeScriptFunction(NSStr(name).get(), error);
        });
    }

    NSRef<CVQScriptExecutor> runner;
};

TEST_F(ScriptRunner, TheSubroutineEventNamesTheHandlerInLowerCase)
{
    NSRef<NSAppleEventDescriptor> event = CVQScriptExecutor::subroutineEvent(NSStr("GetLangList").get(), nullptr);
    EXPECT_EQ(event->eventClass(), ScriptingFourCharCode("ascr"));
    EXPECT_EQ(event->eventID(), ScriptingFourCharCode("psbr"));
    EXPECT_EQ(event->returnID(), -1);
    EXPECT_EQ(event->transactionID(), 0);
    ASSERT_TRUE(event->targetDescriptor());
    EXPECT_EQ(event->targetDescriptor()->descriptorType(), ScriptingFourCharCode("psn "));
    EXPECT_EQ(event->targetDescriptor()->bytes().size(), 8u);
    EXPECT_EQ(event->paramDescriptorForKeyword(ScriptingFourCharCode("snam"))->utf8Value(), "getlanglist");
    // No arguments: an empty list, not a missing parameter.
    NSAppleEventDescriptor* list = event->paramDescriptorForKeyword(ScriptingFourCharCode("----"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->descriptorType(), ScriptingCodes::typeAEList);
    EXPECT_EQ(list->numberOfItems(), 0);
}

TEST_F(ScriptRunner, HandlersGetTheirNameAndArguments)
{
    NSRef<NSError> error;
    NSRef<NSAppleEventDescriptor> echoed = Run("EchoArguments", &error);
    ASSERT_TRUE(echoed) << (error ? error->localizedDescription()->utf8() : "");
    EXPECT_EQ(echoed->descriptorAtIndex(1)->utf8Value(), "echoarguments");
    EXPECT_EQ(echoed->descriptorAtIndex(2)->int32Value(), 0);

    // A number, a text, a date and a dictionary: the date is left out without a gap.
    auto arguments = NSMutableArray::array();
    arguments->addObject(NSNumber::numberWithInt(7).get());
    arguments->addObject(NSStr("English").get());
    arguments->addObject(NSDate::date().get());
    arguments->addObject(NSDictionary::dictionaryWithObject(NSStr("v").get(), NSStr("k").get()).get());
    echoed = Run("echoArguments", &error, arguments.get());
    ASSERT_TRUE(echoed);
    EXPECT_EQ(echoed->descriptorAtIndex(2)->int32Value(), 3);
    EXPECT_EQ(echoed->descriptorAtIndex(3)->int32Value(), 7);
    EXPECT_EQ(echoed->descriptorAtIndex(4)->utf8Value(), "English");
    EXPECT_EQ(echoed->descriptorAtIndex(5)->descriptorType(), ScriptingCodes::typeAERecord);
}

TEST_F(ScriptRunner, ErrorsCarryTheirNumberAndBriefMessage)
{
    struct Case {
        const char* handler;
        std::function<void()> prepare;
        int number;
        std::string message;
    };
    const Case cases[] = {
        {"IsDocumentBusy", [] { Busy() = true; }, int(ScriptingFourCharCode("busy")), "The document is busy"},
        {"WaitAWhile", [] { SlowMilliseconds() = 700; }, -1712, ""},
        {"NoSuchHandler", [] {}, -1708, "nosuchhandler"},
    };
    for (const Case& c : cases) {
        c.prepare();
        NSRef<NSError> error;
        EXPECT_FALSE(Run(c.handler, &error)) << c.handler;
        ASSERT_TRUE(error) << c.handler;
        EXPECT_EQ(error->code(), c.number) << c.handler;
        EXPECT_EQ(error->domain()->utf8(), "com.zarvo.ErrorDomain");
        EXPECT_NE(error->localizedDescription()->utf8().find(c.message), std::string::npos) << error->localizedDescription()->utf8();
        // Without an error out-parameter nothing else happens.
        EXPECT_FALSE(Run(c.handler, nullptr));
        Busy() = false;
        SlowMilliseconds() = 0;
    }
    NSRef<NSError> error;
    NSRef<NSAppleEventDescriptor> idle = Run("isdocumentbusy", &error);
    ASSERT_TRUE(idle);
    EXPECT_FALSE(idle->booleanValue());
    EXPECT_FALSE(error);
}

TEST(ScriptRunnerModules, OnlyModulesOfTheApplicationsLibraryFolderLoad)
{
    NSLogSetEcho(false);
    // The same library elsewhere, a missing one, and a library without handlers.
    const fs::path copy = fs::temp_directory_path() / ("handlers-" + std::to_string(getpid()) + ".so");
    fs::copy_file(ModuleURL()->path()->utf8(), copy, fs::copy_options::overwrite_existing);
    for (const std::string& path : {copy.string(), LibraryFolder() + "libNoSuchHandlers.so", LibraryFolder() + "libCocoa.so"}) {
        auto runner = NSMake<CVQScriptExecutor>();
        runner->initWithScriptURL(NSURL::fileURLWithPath(NSStr(path).get()).get());
        EXPECT_FALSE(runner->appleScript()) << path;
        NSRef<NSError> error;
        EXPECT_FALSE(runner->executeScriptFunction(NSStr("echoarguments").get(), &error));
        EXPECT_FALSE(error);
    }
    fs::remove(copy);
    NSLogSetEcho(true);
}
// Handlers linked into the process: called by their lower-cased name with the event's argument
// list; an unknown name is -1708 with the brief message; the runner's connection is handed over.
VQScriptHandlerOutcome CountArguments(NSAppleEventDescriptor* event, VQScriptApplication* application)
{
    if (!application)
        return {{}, -1, "no application"};
    NSAppleEventDescriptor* list = event->paramDescriptorForKeyword(ScriptingFourCharCode("----"));
    return {NSAppleEventDescriptor::descriptorWithInt32(int32_t(list ? list->numberOfItems() : -1)), 0, {}};
}

VQScriptHandlerOutcome Refuse(NSAppleEventDescriptor*, VQScriptApplication*)
{
    return {{}, 42, "refused"};
}

TEST(ScriptRunnerModules, LinkedHandlersRunLikeAModulesHandlers)
{
    static const VQScriptHandlerEntry table[] = {{"countarguments", CountArguments}, {"refuse", Refuse}, {nullptr, nullptr}};
    EXPECT_FALSE(CVQCompiledScript::scriptWithHandlers(nullptr));
    auto runner = NSMake<CVQScriptExecutor>();
    runner->setAppleScript(CVQCompiledScript::scriptWithHandlers(table).get());
    ASSERT_TRUE(runner->appleScript());
    struct Case {
        const char* name;
        NSRef<NSArray> arguments;
        int32_t result;  // -2: no result
        int errorNumber;
        const char* message;
    };
    const Case cases[] = {
        {"CountArguments", NSArray::arrayWithObjects({NSStr("a").get(), NSNumber::numberWithBool(true).get(), NSArray::array().get()}), 3, 0, ""},
        {"countARGUMENTS", nullptr, 0, 0, ""},
        {"Refuse", nullptr, -2, 42, "refused"},
        {"Missing", nullptr, -2, -1708, "The script doesn't understand the \"missing\" message."},
    };
    for (const Case& c : cases) {
        NSRef<NSError> error;
        NSRef<NSAppleEventDescriptor> answer = runner->executeScriptFunctionWithArgumentsArray(NSStr(c.name).get(), c.arguments.get(), &error);
        if (c.result == -2) {
            EXPECT_FALSE(answer) << c.name;
            ASSERT_TRUE(error) << c.name;
            EXPECT_EQ(error->code(), c.errorNumber) << c.name;
            EXPECT_EQ(error->localizedDescription()->utf8(), c.message) << c.name;
        } else {
            ASSERT_TRUE(answer) << c.name;
            EXPECT_EQ(answer->int32Value(), c.result) << c.name;
            EXPECT_FALSE(error) << c.name;
        }
    }
}
}  // namespace
