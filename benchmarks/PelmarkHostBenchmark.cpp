// The application host end to end: a 10-page generated document converted to PDF by the program
// Pelmark (a process of its own, recognition on the engine's worker pool) against the same pages
// read and exported by the engine in this process on one thread, with the options a new document
// of the application has (target: Pelmark at least 2.5 times faster on 4 cores); and a one-page
// run of Pelmark, whose part from the start of the process to the start of the reading is the
// host's own (start-up, the core's start, the scenario, the import), reported as
// to_first_read_ms and host_share_pct (target: under 10 % of the one-page run).
//
// A one-page run of Pelmark to a text file against the Tesseract command line ("tesseract PAGE out")
// on the same page, both pinned to the same core with one OpenMP thread: pelmark_ms,
// tesseract_ms and their ratio (target: 1.3 at most); the best of the iterations counts, the
// machine's other work being noise.
//
// Build with the release preset and run from build-release/bin. Tesseract's OpenMP threads are
// limited to one before anything loads them: the program starts itself again with the variable set
// when it is missing.
#include <benchmark/benchmark.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <limits.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "EngineBenchmarking.h"
#include "EngineTesting.h"
#include "ExportFixture.h"
#include "PageGenerator.h"

extern char** environ;

namespace {

std::string Folder()
{
    static std::string folder;
    if (folder.empty()) {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/pelmark-bench-XXXXXX";
        std::vector<char> text(pattern.begin(), pattern.end());
        text.push_back(0);
        folder = ::mkdtemp(text.data());
    }
    return folder;
}

// Page n (from 1) of the document: two columns of English text at 300 dpi, written once.
std::string PagePath(int n)
{
    const std::string path = Folder() + "/page" + std::to_string(n) + ".png";
    if (std::filesystem::exists(path))
        return path;
    PageGenerator::CPage page = PageGenerator::TwoColumnPage(static_cast<unsigned>(n), 120, false);
    PageGenerator::WritePng(page, path);
    return path;
}

std::string PelmarkPath()
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    std::string self(buffer, static_cast<size_t>(length > 0 ? length : 0));
    return self.substr(0, self.rfind('/') + 1) + "Pelmark";
}

struct CPelmarkRun {
    int Status = -1;
    double Seconds = 0;        // from the start of the process to its end
    double ToFirstRead = -1;   // from the start of the process to the start of the reading
};

// Runs Pelmark on the first 'pages' pages into a PDF file, with folders of its own. Its progress
// lines on standard error tell when the reading starts: what comes before it is the host's own
// part (start-up, the core's start, the scenario, the import of the images). With a core, the
// process runs pinned to it.
CPelmarkRun RunPelmark(int pages, const std::string& output, int core = -1)
{
    const std::string home = Folder() + "/home";
    std::filesystem::create_directories(home + "/tmp");
    std::vector<std::string> arguments = {PelmarkPath(), "-file"};
    if (core >= 0)
        arguments = {"/usr/bin/taskset", "-c", std::to_string(core), PelmarkPath(), "-file"};
    for (int n = 1; n <= pages; n++)
        arguments.push_back(PagePath(n));
    arguments.insert(arguments.end(), {"-lang", "English", "-out", output});
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; entry++) {
        std::string text(*entry);
        if (text.rfind("HOME=", 0) != 0 && text.rfind("XDG_", 0) != 0 && text.rfind("TMPDIR=", 0) != 0)
            environment.push_back(text);
    }
    environment.insert(environment.end(), {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
                                           "XDG_DATA_HOME=" + home + "/data", "TMPDIR=" + home + "/tmp"});
    std::vector<char*> argv, envp;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    CPelmarkRun run;
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], 2);
    pid_t pid = -1;
    const auto begin = std::chrono::steady_clock::now();
    const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(channel[1]);
    if (started != 0) {
        ::close(channel[0]);
        return run;
    }
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof(buffer))) != 0;) {
        if (got < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        text.append(buffer, static_cast<size_t>(got));
        if (run.ToFirstRead < 0 && text.find("Recognizing the document") != std::string::npos)
            run.ToFirstRead = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (run.Status != 0)
        fprintf(stderr, "%s\n", text.substr(text.size() > 2000 ? text.size() - 2000 : 0).c_str());
    return run;
}

// The same job in this process: add the pages, read them on one thread, export one PDF file.
void EngineJob(int pages, const std::string& output)
{
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    // The options a new document of the application reads with: barcodes sought, the page's
    // orientation detected, facing pages split and the images enhanced while they are added.
    batch->GetOptions()->OCROptions()->ChangeAttributes(~0u, Engine::OOA_SeekBarcodes);
    batch->GetOptions()->ImagePreprocessOptions()->ChangeAttributes(
        ~0u, Engine::IPA_DetectOrientation | Engine::IPA_SplitFacingPages | Engine::IPA_EnhanceImages);
    PObj::CArray<PObj::CUnicodeString> paths;
    for (int n = 1; n <= pages; n++) {
        const std::string path = PagePath(n);
        paths.Add(PObj::CUnicodeString(path.c_str(), PObj::CP_UTF8));
    }
    CBatchPagesArray added;
    batch->GetProcessor()->AddImages(paths, false, nullptr, nullptr, nullptr, added);
    PObj::CPtr<IBatchOperation> operation = batch->GetProcessor()->CreateRecognitionOperation(2);
    operation->SetPages(added);
    operation->Start(nullptr, nullptr, false);
    while (!operation->IsCompleted()) {
        operation->Update();
        if (!operation->IsCompleted())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    operation->Finish();
    batch->GetProcessor()->SynthesizeDocument(added, nullptr);
    batch->GetExporter()->Export(Engine::BEF_PDF, Engine::FEM_SingleFile, added,
                                 PObj::CUnicodeString(output.c_str(), PObj::CP_UTF8), nullptr, nullptr);
    batch->Close();
}

void BM_PelmarkConvertsPagesToPdf(benchmark::State& state)
{
    const int pages = static_cast<int>(state.range(0));
    for (int n = 1; n <= pages; n++)
        PagePath(n);
    const std::string output = Folder() + "/pelmark.pdf";
    double toFirstRead = 0, total = 0;
    for (auto _ : state) {
        std::filesystem::remove(output);
        const CPelmarkRun run = RunPelmark(pages, output);
        if (run.Status != 0 || !std::filesystem::exists(output) || run.ToFirstRead < 0)
            state.SkipWithError("Pelmark did not write the PDF file");
        toFirstRead += run.ToFirstRead;
        total += run.Seconds;
    }
    state.SetItemsProcessed(state.iterations() * pages);
    // The host's own part: from the start of the process to the start of the reading.
    state.counters["to_first_read_ms"] = benchmark::Counter(toFirstRead * 1000, benchmark::Counter::kAvgIterations);
    state.counters["host_share_pct"] = total > 0 ? 100 * toFirstRead / total : 0;
}

// Runs the program (no shell) with its output thrown away; its wall time in seconds, negative when
// it failed.
double TimedRun(const std::vector<std::string>& arguments)
{
    const auto begin = std::chrono::steady_clock::now();
    const int status = EngineTesting::RunTool(arguments);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    return status == 0 ? seconds : -1;
}

void BM_OnePageAgainstTesseractCommandLine(benchmark::State& state)
{
    const std::string page = PagePath(1);
    const std::string core = std::to_string(static_cast<int>(state.range(0)));
    const std::string text = Folder() + "/one.txt";
    double pelmark = 1e9, tesseract = 1e9;
    for (auto _ : state) {
        std::filesystem::remove(text);
        const CPelmarkRun run = RunPelmark(1, text, static_cast<int>(state.range(0)));
        const double plain = TimedRun({"/usr/bin/taskset", "-c", core, "/usr/bin/tesseract", page, Folder() + "/tesseract"});
        if (run.Status != 0 || !std::filesystem::exists(text) || plain < 0) {
            state.SkipWithError("a run failed");
            break;
        }
        pelmark = std::min(pelmark, run.Seconds);
        tesseract = std::min(tesseract, plain);
    }
    state.counters["pelmark_ms"] = pelmark * 1000;
    state.counters["tesseract_ms"] = tesseract * 1000;
    state.counters["ratio"] = tesseract > 0 ? pelmark / tesseract : 0;
}

void BM_EngineConvertsPagesToPdfOnOneThread(benchmark::State& state)
{
    const int pages = static_cast<int>(state.range(0));
    for (int n = 1; n <= pages; n++)
        PagePath(n);
    const std::string output = Folder() + "/engine.pdf";
    // One thread for the whole job: the engine's deterministic mode also keeps the export's image
    // work on the caller's thread.
    PObj::CPtr<IUserSession> session = PObj::CreateObject<IUserSession>(L"Engine.UserSession");
    const uint32_t modes = session->GetModes();
    session->SetModes(modes | Engine::SM_Deterministic);
    EngineJob(1, output);  // the reader and its language loaded once, as in a running application
    for (auto _ : state) {
        std::filesystem::remove(output);
        EngineJob(pages, output);
        if (!std::filesystem::exists(output))
            state.SkipWithError("the engine did not write the PDF file");
    }
    session->SetModes(modes);
    state.SetItemsProcessed(state.iterations() * pages);
}

}  // namespace

BENCHMARK(BM_PelmarkConvertsPagesToPdf)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_OnePageAgainstTesseractCommandLine)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_EngineConvertsPagesToPdfOnOneThread)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

int main(int argc, char** argv)
{
    PelmBenchmarks::LimitReaderThreads(argv);
    PelmBenchmarks::ReadWithTesseract();
    PelmBenchmarks::RunBenchmarks(argc, argv);
    std::error_code error;
    std::filesystem::remove_all(Folder(), error);
    return 0;
}
