// Shared pieces of the statistics tests: a private store and data folder per test with a fixed
// clock, and the statistics data file's bytes.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AppCoreTesting.h"
#include "PObj/Time.h"
#include "VQAppCore/ShellStatistic.h"

namespace StatisticsTesting {

// 2026-03-01 12:00:00 GMT.
inline PObj::CTime FixedNow()
{
    return PObj::CTime::CreateFromTimeGmt(2026, 3, 1, 12, 0, 0, 0, 0);
}

inline std::string Utf8(const PObj::CUnicodeString& text)
{
    PObj::CString bytes = text.CreateString(PObj::CP_UTF8);
    return std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length()));
}

inline std::string DataFilePath()
{
    return Utf8(getStatisticDataFileName());
}

inline std::vector<unsigned char> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A private store and data folder with the clock fixed at FixedNow.
class StatisticsTest : public AppCoreStoreTest {
protected:
    void SetUp() override
    {
        AppCoreStoreTest::SetUp();
        PObj::CTime::SetCurrentTimeOverride(FixedNow());
    }
    void TearDown() override
    {
        PObj::CTime::SetCurrentTimeOverride(PObj::CTime());
        AppCoreStoreTest::TearDown();
    }
};

}  // namespace StatisticsTesting
