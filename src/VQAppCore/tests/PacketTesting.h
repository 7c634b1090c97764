// A temporary folder per test and the packet tests' child program.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "PObj/Core.h"
#include "PObj/FileSystem.h"

namespace PacketTesting {

inline PObj::CUnicodeString W(const std::string& text)
{
    return PObj::Utf8ToWide(text.c_str(), static_cast<int>(text.size()));
}

inline std::string N(const PObj::CUnicodeString& text)
{
    return PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr();
}

class CTempFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/pelm-packet-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(folder, ignored);
    }
    std::string Path(const std::string& name) const { return folder + "/" + name; }

    // Runs VQAppCorePacketTestChild with the arguments; answers its output.
    static std::string Child(const std::vector<std::string>& arguments)
    {
        PObj::CUnicodeString dir = PObj::FileSystem::GetCurrentModuleDir();
        std::string command =
            "'" + std::string(PObj::WideToUtf8(dir.Ptr(), dir.Length()).Ptr()) + "VQAppCorePacketTestChild'";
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
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
        return output;
    }

    std::string folder;
};

}  // namespace PacketTesting
