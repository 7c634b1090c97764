// Scripting of the running program: once the core is ready, the scripting definition is built and
// its commands are served on the per-user session bus.
#pragma once

#include <memory>
#include <string>

#include "Scripting/NSScriptCommand.h"
#include "Scripting/ScriptingBus.h"

class ScriptingBusServer;
class VQController;
namespace PelmarkHost {
class CDeviceAcquisition;
class CTerminalDocumentDelegate;
class CTerminalUIController;
}  // namespace PelmarkHost

class CPelmarkScripting {
public:
    explicit CPelmarkScripting(VQController& controller);
    ~CPelmarkScripting();

    // Builds the definition and serves it; false with one line of reason (no session bus, a
    // network bus, the name taken).
    bool start(std::string* failure);
    void stop();
    // The definition's text served.
    const std::string& definition() const { return definitionText; }
    // A script's scan ("ConvertFromScanner") acquires from the scanner it names through the
    // program's document delegate, as a scan of the command line does.
    void scanThrough(PelmarkHost::CTerminalDocumentDelegate* delegate, PelmarkHost::CTerminalUIController* terminal);

private:
    NSRef<NSObject> scannerNamed(const std::string& name);
    VQController& controller;
    PelmarkHost::CTerminalDocumentDelegate* documentDelegate = nullptr;
    PelmarkHost::CTerminalUIController* terminalUI = nullptr;
    NSRef<PelmarkHost::CDeviceAcquisition> acquisition;
    std::unique_ptr<ScriptingBusServer> server;
    std::string definitionText;
};

// The controller's two small commands: the recognition languages of its database (built on the
// first call, the same array afterwards) and the controller itself.
class CVQGetLanguageCommand : public NSScriptCommand {
    NS_DECLARE_CLASS(CVQGetLanguageCommand)
    CVQGetLanguageCommand() = default;
    NSRef<NSObject> performDefaultImplementation() override;
};

// Open of the desktop's application interface: file URIs, each opened as given. A property list
// naming files under "com.zarvo.Pelmark.NotProcessInFiles" adds no page: those files, when they
// come, are imported without being read. An image goes into the document. The call answers once
// the files are taken; they are imported (and read) on the main loop's next turn, the document
// busy until the last page is read. Refused while the document is busy (the caller tries again),
// and, before any file is taken, for a string that is no file URI (-1703) or a file that cannot
// be read (-43, the reason in words).
class CPelmarkOpenCommand : public NSScriptCommand {
    NS_DECLARE_CLASS(CPelmarkOpenCommand)
    CPelmarkOpenCommand() = default;
    NSRef<NSObject> performDefaultImplementation() override;
    // The bus interface that carries it.
    static ScriptingBusInterface busInterface();
};

class CVQGetVQController : public NSScriptCommand {
    NS_DECLARE_CLASS(CVQGetVQController)
    CVQGetVQController() = default;
    NSRef<NSObject> performDefaultImplementation() override;
};
