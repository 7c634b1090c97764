// Runs the workflow handlers ("VQWorkflowScripts") for the actions: the handler module of the
// framework's folder is loaded once per process and shared by every action and the application
// locator. Arguments are converted as script arguments are: booleans, 32-bit integers, texts, lists
// and records (dictionaries and the parameter store).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ActionKit/ActionKit.h"
#include "Cocoa/NSArray.h"
#include "Cocoa/NSError.h"
#include "Scripting/NSAppleEventDescriptor.h"
#include "Scripting/NSScriptCommand.h"

// The error code of a handler call that timed out.
constexpr int AVQScriptTimeoutError = -1712;

class ACTIONKIT_API AVQScriptExecutor : public NSObject {
    NS_DECLARE_CLASS(AVQScriptExecutor)

    AVQScriptExecutor() = default;

    // A handler: lower-cased name and the argument list → result, or an error number and message.
    struct Reply {
        NSRef<NSAppleEventDescriptor> result;
        int errorNumber = 0;
        std::string errorMessage;
    };
    typedef std::function<Reply(const std::string& name, const NSAppleEventDescriptor* arguments)> Handler;

    // The shared executor (AVQActionAppleScriptQuery's): loads the handler module on first use.
    static AVQScriptExecutor* shared();
    // For tests: replaces the handlers (an empty function restores the module) and answers the
    // previous replacement.
    static Handler setHandlerForTesting(Handler handler);

    // Calls the handler with the arguments converted; null on failure, *error (when given) then
    // holds the handler's error number and message.
    NSRef<NSAppleEventDescriptor> executeScriptFunction(const std::string& name, const NSArray* arguments,
                                                        NSRef<NSError>* error = nullptr);
    // The argument list of the objects, converted as the handlers receive them.
    static NSRef<NSAppleEventDescriptor> argumentList(const NSArray* arguments);
};

// The workspace's requests to the driven application: open a file with it, and whether it runs.
struct ACTIONKIT_API AVQWorkspace {
    typedef std::function<bool(const std::string& path)> Opener;
    typedef std::function<bool()> Presence;
    // Opens the file with the application (its "Open" on the session bus); false when refused.
    static bool openFile(const std::string& path);
    // Whether the application is on the bus now.
    static bool applicationIsRunning();
    // For tests.
    static Opener setOpenerForTesting(Opener opener);
    static Presence setPresenceForTesting(Presence presence);
};
