// The test commands served on a private session bus for the life of a test suite.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "PrivateSessionBus.h"
#include "TestCommands.h"

namespace ScriptingTesting {

class TestCommandsOnBus {
public:
    // From a suite's SetUpTestSuite: a private daemon, and the commands served with the given
    // scripting dictionary.
    static void Start(const char* dictionary)
    {
        ASSERT_TRUE(StartPrivateSessionBus(&daemon));
        server = new ScriptingBusServer(Interfaces(), dictionary);
        std::string failure;
        ASSERT_TRUE(server->start(&failure)) << failure;
    }
    // From the suite's TearDownTestSuite.
    static void Stop()
    {
        delete server;
        server = nullptr;
        StopPrivateSessionBus(&daemon);
    }

    static inline pid_t daemon = 0;
    static inline ScriptingBusServer* server = nullptr;
};

}  // namespace ScriptingTesting
