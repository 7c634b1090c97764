// Helpers of the export action tests: private folders for the process, a test action of the DOCX
// kind, scripted handlers and a private session bus with the scripted application.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ActionKit/AVQExportToActionBase.h"
#include "ActionKit/AVQWorkflowScripts.h"
#include "ScriptedPelmark.h"

namespace ActionTesting {

// A folder of the test's own (made fresh, removed at the end of the process).
std::string NewFolder(const std::string& name);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);

// An action of the DOCX kind without a module.
class TestDocxAction : public AVQExportToActionBase {
    NS_DECLARE_CLASS(TestDocxAction)
public:
    int32_t exportFormat() const override { return 40619; }
    NSRef<NSString> extention() const override { return NSStr("docx"); }
};
NSRef<TestDocxAction> NewAction(const std::map<std::string, NSRef<NSObject>>& parameters = {});

// Handlers answered by a function for the lifetime of the object.
class ScriptedHandlers {
public:
    // A handler: lower-cased name and the argument list → result, or an error number and message.
    typedef std::function<VQScriptHandlerOutcome(const std::string& name, const NSAppleEventDescriptor* arguments)> Handler;
    explicit ScriptedHandlers(Handler handler);
    ~ScriptedHandlers();

private:
    Handler previous;
    NSRef<CVQCompiledScript> previousScript;
};

// A record descriptor of text and number values.
NSRef<NSAppleEventDescriptor> Record(const std::map<std::string, NSRef<NSObject>>& fields);

// The private session bus of the test program (a dbus-daemon started once) and the scripted
// application on it.
std::string PrivateBusAddress();
ScriptedPelmark& Application();

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};
// Runs a program of the build folder with an argument vector (no shell).
ProgramRun RunProgram(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment = {},
                      int interruptAfterMilliseconds = -1);
std::string BinFolder();

}  // namespace ActionTesting
