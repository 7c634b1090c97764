// "-scan" through the real modules: Pelmark as a process acquires from SANE's test backend, enabled
// through a private SANE configuration, and writes the scanned pages as the document.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ExportFixture.h"
#include "PelmarkTesting.h"
#include "SaneTestConfig.h"

namespace {

namespace fs = std::filesystem;

class PelmarkScan : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(root.Path().empty());
        SaneTesting::InstallPrivateConfig(root.Path() + "/sane");
    }
    void TearDown() override { unsetenv("SANE_CONFIG_DIR"); }

    // The scanned page files anywhere under the folder (the process's home: its private temporary
    // folders lie there).
    std::vector<std::string> ScannedFiles(const std::string& folder) const
    {
        std::vector<std::string> found;
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(folder, error); it != fs::recursive_directory_iterator(); ++it)
            if (it->path().extension() == ".tif")
                found.push_back(it->path().string());
        return found;
    }

    PelmarkTesting::CTempFolder root;
};

TEST_F(PelmarkScan, TheTestScannersPageBecomesTheDocumentAndNoScannedFileStays)
{
    PelmarkTesting::CTempFolder home;
    const std::string output = root.Path() + "/scanned.pdf";
    PelmarkTesting::CRunResult result = PelmarkTesting::RunPelmark({"-scan", "test:0", "-out", output}, home.Path(), 300);
    ASSERT_FALSE(result.TimedOut);
    ASSERT_EQ(0, result.Status) << result.Errors;
    ASSERT_TRUE(fs::exists(output));
    ASSERT_EQ(0, EngineTesting::RunTool({"pdfinfo", output}, root.Path() + "/info.txt"));
    const std::string info = EngineTesting::FileBytes(root.Path() + "/info.txt");
    // The flatbed delivers one page of its whole bed, 200 × 200 mm (566.9 points).
    EXPECT_NE(std::string::npos, info.find("Pages:           1\n")) << info;
    EXPECT_NE(std::string::npos, info.find("Page size:       566.")) << info;
    EXPECT_TRUE(ScannedFiles(home.Path()).empty());
}

// A device failing in the middle of the page: one line naming the device and SANE's text, no output
// and no partial page file.
TEST_F(PelmarkScan, AScannerErrorEndsTheImportWithOneLineAndNoFile)
{
    SaneTesting::InstallPrivateConfig(root.Path() + "/jammed", true, "read-status-code \"SANE_STATUS_JAMMED\"\n");
    PelmarkTesting::CTempFolder home;
    const std::string output = root.Path() + "/jammed.pdf";
    PelmarkTesting::CRunResult result = PelmarkTesting::RunPelmark({"-scan", "test:0", "-out", output}, home.Path(), 120);
    ASSERT_FALSE(result.TimedOut);
    EXPECT_EQ(1, result.Status) << result.Errors;
    const std::vector<std::string> lines = PelmarkTesting::HostLines(result.Errors);
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(), "Pelmark: error: scanning from test:0: Document feeder jammed"))
        << result.Errors;
    EXPECT_FALSE(fs::exists(output));
    EXPECT_TRUE(ScannedFiles(home.Path()).empty());
}

// The jammed device stops its reader thread at the moment the thread ends itself; on a busy machine
// that once left the dynamic loader locked and the program hung in SANE's exit. Several processes at
// once make it likely: every one ends, with the jam's line.
TEST_F(PelmarkScan, JammedScansInParallelProcessesEachEnd)
{
    SaneTesting::InstallPrivateConfig(root.Path() + "/jammed", true, "read-status-code \"SANE_STATUS_JAMMED\"\n");
    const unsigned processes = std::max(8u, 2 * std::thread::hardware_concurrency());
    for (int round = 0; round < 2; round++) {
        std::vector<std::unique_ptr<PelmarkTesting::CTempFolder>> homes;
        std::vector<std::unique_ptr<PelmarkTesting::CPelmarkProcess>> running;
        for (unsigned i = 0; i < processes; i++) {
            homes.push_back(std::make_unique<PelmarkTesting::CTempFolder>());
            running.push_back(std::make_unique<PelmarkTesting::CPelmarkProcess>(
                std::vector<std::string>{"-scan", "test:0", "-out", homes.back()->Path() + "/jammed.pdf"},
                homes.back()->Path()));
            ASSERT_TRUE(running.back()->Start());
        }
        for (auto& process : running) {
            const PelmarkTesting::CRunResult result = process->Wait(120);
            ASSERT_FALSE(result.TimedOut) << result.Errors;
            EXPECT_EQ(1, result.Status) << result.Errors;
            EXPECT_NE(std::string::npos, result.Errors.find("Document feeder jammed")) << result.Errors;
        }
    }
}

// Ctrl-C (or SIGTERM) while the scanner is still sending the page: the program stops itself (the
// backend's reader thread does not get to kill it), the scan is cancelled and nothing stays.
class PelmarkScanStop : public PelmarkScan, public testing::WithParamInterface<int> {};

TEST_P(PelmarkScanStop, ASignalDuringASlowScanLeavesNoPageFileAndNoOutput)
{
    const int stopSignal = GetParam();
    SaneTesting::InstallPrivateConfig(root.Path() + "/slow", true, "read-delay true\nread-delay-duration 200000\n");
    PelmarkTesting::CTempFolder home;
    const std::string output = root.Path() + "/slow.pdf";
    PelmarkTesting::CPelmarkProcess process({"-scan", "test:0", "-out", output}, home.Path());
    ASSERT_TRUE(process.Start());
    // Interrupted once the page file is being written.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ScannedFiles(home.Path()).empty() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_FALSE(ScannedFiles(home.Path()).empty()) << process.ErrorsSoFar();
    process.Signal(stopSignal);
    PelmarkTesting::CRunResult result = process.Wait(60);
    ASSERT_FALSE(result.TimedOut) << result.Errors;
    EXPECT_EQ(0, result.Signal) << result.Errors;
    EXPECT_EQ(128 + stopSignal, result.Status) << result.Errors;
    EXPECT_FALSE(fs::exists(output));
    EXPECT_TRUE(ScannedFiles(home.Path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, PelmarkScanStop, testing::Values(SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int>& info) { return info.param == SIGINT ? "CtrlC" : "Sigterm"; });

TEST_F(PelmarkScan, AnUnknownScannerIsABadCommandLine)
{
    PelmarkTesting::CTempFolder home;
    const std::string output = root.Path() + "/none.pdf";
    PelmarkTesting::CRunResult result = PelmarkTesting::RunPelmark({"-scan", "nosuch:0", "-out", output}, home.Path(), 60);
    ASSERT_FALSE(result.TimedOut);
    EXPECT_EQ(2, result.Status);
    EXPECT_EQ((std::vector<std::string>{"Pelmark: -scan: no scanner \"nosuch:0\" (scanners: test:0, test:1)"}),
              PelmarkTesting::HostLines(result.Errors));
    EXPECT_FALSE(fs::exists(output));
}

// With the machine's own SANE configuration (every backend it names is loaded to look for the
// scanner), the program ends by itself: closing SANE after the backends' static data is gone
// crashed it at the exit.
TEST(PelmarkSystemSane, LookingUpAScannerWithEveryBackendEndsTheProgramCleanly)
{
    if (!fs::exists("/etc/sane.d/dll.conf"))
        GTEST_SKIP() << "no system SANE configuration (/etc/sane.d/dll.conf) on this machine";
    PelmarkTesting::CTempFolder root;
    PelmarkTesting::CTempFolder home;
    const char* before = std::getenv("SANE_CONFIG_DIR");
    const std::string saved = before ? before : "";
    unsetenv("SANE_CONFIG_DIR");
    const std::string output = root.Path() + "/none.pdf";
    PelmarkTesting::CRunResult result = PelmarkTesting::RunPelmark({"-scan", "nosuch:0", "-out", output}, home.Path(), 300);
    if (before)
        setenv("SANE_CONFIG_DIR", saved.c_str(), 1);
    ASSERT_FALSE(result.TimedOut) << result.Errors;
    EXPECT_EQ(0, result.Signal) << result.Errors;
    EXPECT_EQ(2, result.Status) << result.Errors;
    const std::vector<std::string> lines = PelmarkTesting::HostLines(result.Errors);
    ASSERT_EQ(1u, lines.size()) << result.Errors;
    EXPECT_EQ(0u, lines[0].rfind("Pelmark: -scan: no scanner \"nosuch:0\" (", 0)) << lines[0];
    EXPECT_FALSE(fs::exists(output));
}

}  // namespace
