// The entry points of the workflow handler module (libVQWorkflowScripts.so), which lies in the
// framework's own folder and is loaded from there only.
#pragma once

#include "ActionKit/AVQScriptExecutor.h"

#define VQ_WORKFLOW_SCRIPTS_MODULE "libVQWorkflowScripts.so"

extern "C" {
// Runs the handler of the lower-cased name; false when the module has no such handler.
typedef bool (*VQWorkflowScriptsCallEntry)(const char* name, const NSAppleEventDescriptor* arguments,
                                           AVQScriptExecutor::Reply* reply);
// Opens a file with the application; false when it refuses or is not there.
typedef bool (*VQWorkflowScriptsOpenEntry)(const char* path);
// Whether the application owns its bus name now.
typedef bool (*VQWorkflowScriptsPresenceEntry)();
}

#define VQ_WORKFLOW_SCRIPTS_CALL "VQWorkflowScriptsCall"
#define VQ_WORKFLOW_SCRIPTS_OPEN "VQWorkflowScriptsOpenFile"
#define VQ_WORKFLOW_SCRIPTS_PRESENCE "VQWorkflowScriptsApplicationPresent"
