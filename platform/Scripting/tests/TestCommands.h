// A small command table for the tests: an export command with a file, an enumeration and a
// boolean, a busy query, a record answer, a slow command and one that fails inside.
#pragma once

#include <atomic>

#include "Scripting/ScriptingBus.h"

namespace ScriptingTesting {

constexpr int32_t kPdfFormat = 40612;
constexpr int32_t kDocxFormat = 40619;

// What the last export command received.
struct LastExport {
    NSRef<NSObject> direct;
    NSRef<NSDictionary> arguments;
    bool ranOnMainThread = false;
};
LastExport& Received();
std::atomic<bool>& Busy();
std::atomic<int>& SlowMilliseconds();
// How the broken command fails.
enum class Breakage { InternalError, CocoaAssertion, CheckError, FileError, StandardException };
std::atomic<Breakage>& BrokenBy();

std::vector<ScriptingBusInterface> Interfaces();

class TestExportCommand : public NSScriptCommand {
    NS_DECLARE_CLASS(TestExportCommand)
    NSRef<NSObject> performDefaultImplementation() override;
};

class TestBusyCommand : public NSScriptCommand {
    NS_DECLARE_CLASS(TestBusyCommand)
    NSRef<NSObject> performDefaultImplementation() override;
};

class TestPreferencesCommand : public NSScriptCommand {
    NS_DECLARE_CLASS(TestPreferencesCommand)
    NSRef<NSObject> performDefaultImplementation() override;
};

class TestSlowCommand : public NSScriptCommand {
    NS_DECLARE_CLASS(TestSlowCommand)
    NSRef<NSObject> performDefaultImplementation() override;
};

class TestBrokenCommand : public NSScriptCommand {
    NS_DECLARE_CLASS(TestBrokenCommand)
    NSRef<NSObject> performDefaultImplementation() override;
};

}  // namespace ScriptingTesting
