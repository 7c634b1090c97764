// A handler module for the runner's tests: its handlers answer from the subroutine event or call
// the application's commands.
#include "Cocoa/NSNumber.h"
#include "VQSharedLib/ScriptExecutor.h"

namespace {
// The handler name it received and the number of its arguments.
VQScriptHandlerOutcome Echo(NSAppleEventDescriptor* event, VQScriptApplication*)
{
    auto list = NSAppleEventDescriptor::listDescriptor();
    list->insertDescriptor(NSAppleEventDescriptor::descriptorWithString(event->paramDescriptorForKeyword(ScriptingFourCharCode("snam"))->utf8Value()).get(), 1);
    NSAppleEventDescriptor* arguments = event->paramDescriptorForKeyword(ScriptingFourCharCode("----"));
    list->insertDescriptor(NSAppleEventDescriptor::descriptorWithInt32(arguments ? int32_t(arguments->numberOfItems()) : -1).get(), 2);
    for (NSInteger i = 1; arguments && i <= arguments->numberOfItems(); ++i)
        list->insertDescriptor(arguments->descriptorAtIndex(i), i + 2);
    return {list, 0, {}};
}

VQScriptHandlerOutcome Forward(VQScriptApplication* application, const char* method, int timeout)
{
    ScriptingBusReply reply = application->call(ScriptingBusNames::ScriptingInterface, method, {}, timeout);
    return {reply.result, reply.errorNumber, reply.errorMessage};
}

VQScriptHandlerOutcome IsBusy(NSAppleEventDescriptor*, VQScriptApplication* application)
{
    return Forward(application, "IsDocumentBusy", 10000);
}

VQScriptHandlerOutcome WaitAWhile(NSAppleEventDescriptor*, VQScriptApplication* application)
{
    return Forward(application, "WaitAWhile", 300);
}
}  // namespace

VQ_SCRIPT_HANDLERS({"echoarguments", &Echo}, {"isdocumentbusy", &IsBusy}, {"waitawhile", &WaitAWhile})
