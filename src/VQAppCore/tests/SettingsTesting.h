// The fixture of the settings tests: a private user-defaults and data folder per test, the
// stand-ins of the view library, and the child program.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "PObj/ApplicationFolders.h"
#include "PObj/Core.h"
#include "PObj/TempFile.h"
#include "PObjTesting.h"
#include "SettingsTestObjects.h"
#include "VQAppCore/DocumentGlobalSettingsWrapper.h"
#include "Wemu/SetupBaseAutoSync.h"

namespace SettingsTesting {

inline std::string Narrow(const PObj::CUnicodeString& text)
{
    PObj::CString bytes = PObj::WideToUtf8(text.Ptr(), text.Length());
    return std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length()));
}

inline PObj::CUnicodeString Wide(const std::string& text)
{
    return PObj::CUnicodeString(text.c_str(), PObj::CP_UTF8);
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

class CSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/pelm-settings-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
        // A start of the application object moves the process's application-data and temporary
        // folders; every test begins and ends with the ones it found.
        savedDataPath = PObj::FileSystem::GetRelativeApplicationDataPath();
        savedTemporaryDir = PObj::TempFile::GetTemporaryDir();
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
        setenv("HOME", (folder + "/home").c_str(), 1);
        std::filesystem::create_directories(folder + "/home");
        UserDefaults::Synchronize();
        // The document settings read the new user defaults.
        VQDocumentGlobalSettingsWrapper::ReloadOptions();
    }
    void TearDown() override
    {
        // The user defaults stay pointed at the removed folder: nothing is written into the real
        // ones of the user who runs the tests.
        std::filesystem::remove_all(folder);
        PObj::FileSystem::SetRelativeApplicationDataPath(savedDataPath);
        PObj::TempFile::SetTemporaryDir(savedTemporaryDir);
    }

    std::string ConfigFolder() const { return folder + "/config/Pelmark/"; }

    // Runs the child program; answers its output.
    std::string Child(const std::vector<std::string>& arguments)
    {
        FILE* pipe = popen(ChildCommand(arguments).c_str(), "r");
        if (!pipe)
            return std::string();
        std::string output;
        char chunk[256];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
            output.append(chunk, n);
        const int status = pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ChildCommand(arguments);
        return output;
    }
    static std::string ChildCommand(const std::vector<std::string>& arguments)
    {
        std::string command = "'" + Narrow(PObj::FileSystem::GetCurrentModuleDir()) + "VQAppCoreTestChild'";
        for (const std::string& a : arguments)
            command += " '" + a + "'";
        return command;
    }

    CTestObjectsRegistration objects;
    std::string folder;
    PObj::CUnicodeString savedDataPath;
    PObj::CUnicodeString savedTemporaryDir;
};

}  // namespace SettingsTesting
