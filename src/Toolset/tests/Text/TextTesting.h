// Helpers of the text tests: a private scratch folder, file bytes and wide-string lists.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PObj/Array.h"
#include "PObj/Strings.h"

namespace TextTesting {

// Helpers that turn the library's strings into std::wstring for comparison, using the stored
// length so that zero characters survive, and a fixture whose paths and byte-exact file access
// refer to a folder made before each test.
inline std::vector<std::wstring> ToVector(const PObj::CArray<PObj::CUnicodeString>& items)
{
    std::vector<std::wstring> out;
    for (int i = 0; i < items.Size(); i++)
        out.emplace_back(items[i].Ptr(), static_cast<size_t>(items[i].Length()));
    return out;
}

inline std::wstring W(const PObj::CUnicodeString& text)
{
    return std::wstring(text.Ptr(), static_cast<size_t>(text.Length()));
}

// A fresh folder of mode 0700 under the temporary folder, removed with its contents at the end.
class ScratchFolder : public testing::Test {
protected:
    void SetUp() override
    {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/text-test-XXXXXX";
        // mkdtemp replaces the six X in the buffer itself, so folder is taken from pattern after
        // the call. On failure the assertion leaves SetUp and folder stays empty.
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        folder = pattern;
    }
    void TearDown() override
    {
        // With an error code passed in, remove_all reports a failed removal there instead of
        // throwing out of the teardown.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string Path(const std::string& name) const { return (folder / name).string(); }
    PObj::CUnicodeString WidePath(const std::string& name) const { return PObj::CUnicodeString(Path(name).c_str()); }
    void WriteBytes(const std::string& name, const std::string& bytes) const
    {
        // Binary mode keeps line ends as given, and the string's own length lets zero bytes
        // through.
        std::ofstream out(Path(name), std::ios::binary);
        out << bytes;
    }
    std::string ReadBytes(const std::string& name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path folder;
};

}  // namespace TextTesting
