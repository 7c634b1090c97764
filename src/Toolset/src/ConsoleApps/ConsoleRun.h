// The run of a console tool, shared by both console-application bases.
#pragma once

#include <functional>

#include "PObj/Core.h"

namespace ConsoleRun {

// Initialises the object library with the settings path (a failure answers the exit code as it
// stands), makes the handler the message handler for the run, runs the tool's steps and then its
// finishing step, each under a handler that gives object-library exceptions to the tool, and cleans
// the library up. Any other exception leaves after the message handler is restored, without the
// finishing step. Answers the exit code.
int Execute(PObj::CMessageHandler* handler, const PObj::CUnicodeString& settingsPath, const int& exitCode,
            const std::function<void()>& steps, const std::function<void()>& finish,
            const std::function<void(PObj::CException*)>& handleException);

}  // namespace ConsoleRun
