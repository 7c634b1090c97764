// A fresh settings store per test, and the child program that works on it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "PObj/Core.h"
#include "Wemu/SetupBaseAutoSync.h"

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/pelm-settings-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        // The user defaults are read again, from the new folder.
        UserDefaults::Synchronize();
    }
    void TearDown() override
    {
        unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(folder);
    }

    // Runs the child program with the arguments; answers its output (exit code in exitCode).
    std::string Child(const std::vector<std::string>& arguments, int* exitCode = nullptr)
    {
        PObj::CUnicodeString dir = PObj::FileSystem::GetCurrentModuleDir();
        std::string command = "'" + std::string(PObj::WideToUtf8(dir.Ptr(), dir.Length()).Ptr()) + "ToolsetSetupChild'";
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
        EXPECT_EQ(0, code) << command;
        if (exitCode)
            *exitCode = code;
        return output;
    }

    std::string folder;
};
