// The application host end to end: a 10-page generated document converted to PDF by the program
// Pelmark (a process of its own, recognition on the engine's worker pool) against the same pages
// read and exported by the engine in this process on one thread (target: Pelmark at least 2.5
// times faster on 4 cores); and a one-page run of Pelmark against the same page read and exported
// in this process, whose difference is the host's own cost: start-up, the core's start and stop
// and the scenario around the reading (target: under 10 % of the one-page run).
//
// Build with the release preset and run from build-release/bin. Tesseract's OpenMP threads are
// limited to one before anything loads them: the program starts itself again with the variable set
// when it is missing.
#include <benchmark/benchmark.h>

#include <chrono>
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

#include "EngineTesting.h"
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
    PageGenerator::CPage page;
    page.Width = 2480;
    page.Height = 3508;
    PageGenerator::CText column;
    column.Top = 200;
    column.Width = 1000;
    column.Points = 12;
    column.Left = 160;
    column.Text = PageGenerator::SampleWords(static_cast<unsigned>(2 * n), 120);
    page.Texts.push_back(column);
    column.Left = 1320;
    column.Text = PageGenerator::SampleWords(static_cast<unsigned>(2 * n + 1), 120);
    page.Texts.push_back(column);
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

// Runs Pelmark on the first 'pages' pages into a PDF file, with folders of its own; its exit status.
int RunPelmark(int pages, const std::string& output)
{
    const std::string home = Folder() + "/home";
    std::filesystem::create_directories(home + "/tmp");
    std::vector<std::string> arguments = {PelmarkPath(), "-file"};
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
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, (home + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
    for (auto _ : state) {
        std::filesystem::remove(output);
        if (RunPelmark(pages, output) != 0 || !std::filesystem::exists(output))
            state.SkipWithError("Pelmark did not write the PDF file");
    }
    state.SetItemsProcessed(state.iterations() * pages);
}

void BM_EngineConvertsPagesToPdfOnOneThread(benchmark::State& state)
{
    const int pages = static_cast<int>(state.range(0));
    for (int n = 1; n <= pages; n++)
        PagePath(n);
    const std::string output = Folder() + "/engine.pdf";
    EngineJob(1, output);  // the reader and its language loaded once, as in a running application
    for (auto _ : state) {
        std::filesystem::remove(output);
        EngineJob(pages, output);
        if (!std::filesystem::exists(output))
            state.SkipWithError("the engine did not write the PDF file");
    }
    state.SetItemsProcessed(state.iterations() * pages);
}

}  // namespace

BENCHMARK(BM_PelmarkConvertsPagesToPdf)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_EngineConvertsPagesToPdfOnOneThread)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

int main(int argc, char** argv)
{
    // Before the OpenMP runtime is loaded, which comes with the engine's reader.
    if (!std::getenv("OMP_THREAD_LIMIT")) {
        ::setenv("OMP_THREAD_LIMIT", "1", 1);
        ::execv("/proc/self/exe", argv);
    }
    // The engine reads with Tesseract, as in the application, not with the tests' reader.
    PObj::CreateObject<IBinaryAttributes>(L"Engine.DebugEngineSupportClass")->SetAttribute(Engine::DEA_TestReader, false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code error;
    std::filesystem::remove_all(Folder(), error);
    return 0;
}
