// The workflow handler module (libVQWorkflowScripts.so), which lies in the framework's own folder
// and is loaded from there only: its handlers are run by the handler runner (VQ_SCRIPT_HANDLERS);
// besides, it answers the workspace's two requests.
#pragma once

#define VQ_WORKFLOW_SCRIPTS_MODULE "libVQWorkflowScripts.so"

extern "C" {
// Opens a file with the application; false when it refuses or is not there.
typedef bool (*VQWorkflowScriptsOpenEntry)(const char* path);
// Whether the application owns its bus name now.
typedef bool (*VQWorkflowScriptsPresenceEntry)();
}

#define VQ_WORKFLOW_SCRIPTS_OPEN "VQWorkflowScriptsOpenFile"
#define VQ_WORKFLOW_SCRIPTS_PRESENCE "VQWorkflowScriptsApplicationPresent"
