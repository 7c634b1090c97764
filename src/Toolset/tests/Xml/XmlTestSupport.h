// Shared helpers of the XML layer tests: a temporary folder, documents from text, and the line of
// an internal error raised from one of the layer's sources.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "PObjTesting.h"
#include "Toolset/Xml/XmlTools.h"

namespace XmlTesting {

// The unit the XML tools name in their internal errors.
inline constexpr const char* Tools = "Src/XmlTools";

inline std::string Narrow(const PObj::CUnicodeString& text)
{
    return PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr();
}

inline PObj::CUnicodeString Wide(const std::string& text)
{
    return PObj::Utf8ToWide(text.data(), static_cast<int>(text.size()));
}

inline XML::CXmlDocument Parse(const std::string& text)
{
    XML::CXmlDocument document;
    document.LoadFromString(Wide(text));
    return document;
}

inline std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The line of the internal error that the statement raised from the source, 0 when none.
template <typename F>
int ErrorLine(const std::string& source, F&& statement)
{
    PObjTesting::InternalErrorRecorder recorder;
    try {
        statement();
    } catch (PObj::CInternalError* e) {
        e->Delete();
    }
    for (const auto& entry : recorder.Entries())
        if (entry.sourcePath == source)
            return entry.line;
    return 0;
}

// A fresh folder under the temporary folder, removed afterwards.
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/xmltools-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    PObj::CUnicodeString PathOf(const std::string& name) const { return Wide((folder / name).string()); }

    std::filesystem::path folder;
};

}  // namespace XmlTesting
