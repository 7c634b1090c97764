// Scripting of the running program: once the core is ready, the scripting definition is built and
// its commands are served on the per-user session bus.
#pragma once

#include <memory>
#include <string>

class ScriptingBusServer;
class VQController;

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

private:
    VQController& controller;
    std::unique_ptr<ScriptingBusServer> server;
    std::string definitionText;
};
