// A fresh settings store and user data folder per test, and the child program that works on them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "PObj/Core.h"
#include "VQAppCore/DocumentGlobalSettingsWrapper.h"
#include "Wemu/SetupBaseAutoSync.h"

class AppCoreStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/pelm-appcore-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
        const char* data = getenv("XDG_DATA_HOME");
        savedDataHome = data ? data : "";
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
        UserDefaults::Synchronize();
        // The document settings read the new user defaults.
        VQDocumentGlobalSettingsWrapper::ReloadOptions();
    }
    void TearDown() override
    {
        unsetenv("XDG_CONFIG_HOME");
        // The data folder the test program was given (the build tree's, under ctest): what the
        // program counts is written there when it ends, never into the user's.
        if (savedDataHome.empty())
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", savedDataHome.c_str(), 1);
        UserDefaults::Synchronize();
        std::filesystem::remove_all(folder);
    }

    // Runs the child program with the arguments; answers its output (exit code in exitCode).
    std::string Child(const std::vector<std::string>& arguments, int* exitCode = nullptr)
    {
        PObj::CUnicodeString dir = PObj::FileSystem::GetCurrentModuleDir();
        std::string command = "'" + std::string(PObj::WideToUtf8(dir.Ptr(), dir.Length()).Ptr()) + "VQAppCoreTestChild'";
        for (const std::string& a : arguments)
            command += " '" + a + "'";
        std::string output;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return output;
        char chunk[256];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
            output.append(chunk, n);
        int status = pclose(pipe);
        int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (exitCode)
            *exitCode = code;
        else
            EXPECT_EQ(0, code) << command;
        return output;
    }

    std::string folder;
    std::string savedDataHome;
};
