// The shared start of the benchmark programs that begin at PelmMain: their wide arguments go to
// Google Benchmark, and those that touch the user's settings get folders of their own.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "PObj/Strings.h"

namespace PelmBenchmarks {

// Runs the registered benchmarks with the program's arguments.
inline int RunRegistered(int argc, wchar_t** argv)
{
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; i++) {
        PObj::CString utf8 = PObj::WideToUtf8(argv[i], static_cast<int>(wcslen(argv[i])));
        arguments.emplace_back(utf8.Ptr(), static_cast<size_t>(utf8.Length()));
    }
    std::vector<char*> pointers;
    for (std::string& a : arguments)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    int count = argc;
    benchmark::Initialize(&count, pointers.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Points the XDG configuration, data and state folders at a fresh temporary folder for the run's
// life, so the run neither reads nor changes the user's own settings.
class CPrivateSettingsFolders {
public:
    explicit CPrivateSettingsFolders(const std::string& prefix)
    {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (!mkdtemp(pattern.data()))
            return;
        folder = pattern;
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
        setenv("XDG_STATE_HOME", (folder + "/state").c_str(), 1);
    }
    ~CPrivateSettingsFolders()
    {
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }
    CPrivateSettingsFolders(const CPrivateSettingsFolders&) = delete;
    CPrivateSettingsFolders& operator=(const CPrivateSettingsFolders&) = delete;
    bool Made() const { return !folder.empty(); }

private:
    std::string folder;
};

}  // namespace PelmBenchmarks
