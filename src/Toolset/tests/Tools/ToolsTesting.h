// Helpers of the tool tests: a private scratch folder and text conversions.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "PObj/Core.h"
#include "PObj/Strings.h"

namespace ToolsTesting {

inline std::string Utf8(const PObj::CUnicodeString& text)
{
    return PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr();
}

inline PObj::CUnicodeString Wide(const std::string& text)
{
    return PObj::CUnicodeString(text.c_str());
}

// A fresh folder of mode 0700 under the temporary folder, removed with its contents at the end.
class ScratchFolder : public testing::Test {
protected:
    void SetUp() override
    {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tools-test-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string Path(const std::string& name) const { return (folder / name).string(); }

    std::filesystem::path folder;
};

// The folder of the running test program, where the helper programs are built.
inline std::string BinDir()
{
    return Utf8(PObj::FileSystem::GetCurrentModuleDir());
}

}  // namespace ToolsTesting
