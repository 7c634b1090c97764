// The workflow handlers ("VQWorkflowScripts") as the actions reach them: one handler runner per
// process, over the handler module of the framework's folder, shared by every action and the
// application locator; and the workspace's requests (open a file with the application, whether it
// runs), which the same module answers.
#pragma once

#include <functional>
#include <string>

#include "ActionKit/ActionKit.h"
#include "Scripting/NSScriptCommand.h"
#include "VQSharedLib/ScriptExecutor.h"

// The error code of a handler call that timed out.
constexpr int AVQScriptTimeoutError = ScriptingErrors::errAETimeout;

// The shared runner (AVQActionAppleScriptQuery's): loads the handler module on first use.
ACTIONKIT_API CVQScriptExecutor* AVQWorkflowScriptExecutor();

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
