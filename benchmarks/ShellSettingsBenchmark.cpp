// Saving the settings store against one write of the user-defaults file of the same size, measured in
// the same run: Save must take at most 3 times that write (the counter "writes" gives the ratio), so
// that it writes the user defaults once and not once per member.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchmarkMain.h"
#include "Cocoa/NSUserDefaults.h"
#include "PObj/ModuleStartup.h"
#include "SettingsTestObjects.h"
#include "VQAppCore/ShellSettings.h"
#include "Wemu/SetupBaseAutoSync.h"

namespace {

double secondsOfOneDefaultsWrite()
{
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    const int rounds = 50;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; i++)
        defaults->synchronize();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

void BM_ShellSettingsSave(benchmark::State& state)
{
    SettingsTesting::CTestObjectsRegistration objects;
    CShellSettings settings;
    settings.Load();
    settings.Save();  // the user defaults now hold every member: the file of the same size
    const double oneWrite = secondsOfOneDefaultsWrite();
    int round = 0;
    double saving = 0;
    for (auto _ : state) {
        // Every save changes members of several kinds.
        round++;
        settings.LastFormatsPage = round;
        settings.SaveToPath = PObj::CUnicodeString::Formatted(L"/documents/%d", round);
        settings.AddToBatchDialogsMRU(PObj::CUnicodeString::Formatted(L"/batches/%d", round % 40));
        const auto start = std::chrono::steady_clock::now();
        settings.Save();
        saving += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Save over one write of the user defaults: at most 3.
    state.counters["writes"] = saving / static_cast<double>(state.iterations()) / oneWrite;
    state.counters["one write (ms)"] = oneWrite * 1000.0;
}
BENCHMARK(BM_ShellSettingsSave)->Unit(benchmark::kMillisecond);

void BM_UserDefaultsWrite(benchmark::State& state)
{
    for (auto _ : state)
        NSUserDefaults::standardUserDefaults()->synchronize();
}
BENCHMARK(BM_UserDefaultsWrite)->Unit(benchmark::kMillisecond);

}  // namespace

int PelmMain(int argc, wchar_t** argv)
{
    const PelmBenchmarks::CPrivateSettingsFolders folders("pelm-settings-benchmark");
    if (!folders.Made())
        return 1;
    UserDefaults::Synchronize();
    return PelmBenchmarks::RunRegistered(argc, argv);
}
