// The whole job as a user runs it: 24 generated pages (upright prose, prose turned by quarter
// turns, prose skewed by 1 to 6 degrees, ruled tables of short cells) converted to one PDF file by
// the program Pelmark, against four plain `tesseract PAGE out pdf` processes working through the
// same pages, in the same run and with one OpenMP thread each (target: Pelmark within 0.8 times).
// Run it on four cores (`taskset -c 0-3 ./PelmarkJobBenchmark`) from build-release/bin, where
// Pelmark lies next to it. It prints the times of each round and the ratio of the best ones.
// Then what a page costs, in processor seconds of the whole process (user and system, every
// thread), which a busy machine changes less than the time on the clock, each pair of runs taking
// turns and weighed by the median of their ratios over five rounds: one clean A4 page to TXT
// by Pelmark against `tesseract PAGE out` (target: at most 1.1 times); the same page photographed
// (uneven light, a shadowed edge, tilt, blur, grain, JPEG) against the clean one, both by Pelmark
// (target: at most 1.3 times); and a TIFF file of ten pages by Pelmark against one `tesseract`
// process reading it (target: at most 1.1 times), with the share of the pages' words each read in
// order. `PelmarkJobBenchmark costs` measures only these, `PelmarkJobBenchmark tiff` only the TIFF
// file; `PELMARK_JOB_KEEP=1` keeps the folder of the files and prints its path.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <leptonica/allheaders.h>

#include "PageGenerator.h"
#include "ProsePages.h"
#include "TurnedPages.h"

extern char** environ;

namespace {

std::string MakeFolder()
{
    std::string pattern = std::filesystem::temp_directory_path().string() + "/pelmark-job-XXXXXX";
    std::vector<char> text(pattern.begin(), pattern.end());
    text.push_back(0);
    return ::mkdtemp(text.data());
}

// The 24 pages, each of its own text, written as PNG files into the folder.
std::vector<std::string> WritePages(const std::string& folder)
{
    std::vector<std::string> paths;
    auto write = [&](Pix* pix) {
        paths.push_back(folder + "/page" + std::to_string(paths.size() + 1) + ".png");
        PageGenerator::WritePng(pix, paths.back());
        pixDestroy(&pix);
    };
    const int turns[] = {0, 0, 0, 0, 0, 0, 1, 2, 3, 1, 2, 3, 0, 0, 0, 0, 0, 0};
    const double degrees[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, -1, 3, -3, 6, -6};
    for (size_t i = 0; i < 18; i++) {
        PageGenerator::CPage page = PageGenerator::ProsePage(i, 2480, 3508, 11);
        Pix* upright = PageGenerator::Render(page);
        write(PageGenerator::Turned(upright, turns[i], degrees[i]));
        pixDestroy(&upright);
    }
    const std::vector<std::vector<std::string>> tables[] = {
        {{"0", "3", "2", "4", "7"}, {"a", "K", "x", "R", "e"}, {"river", "Paris", "tea", "cold", "Seven"}},
        {{"Item", "Count", "Price"}, {"lamp", "12", "4.50"}, {"chair", "3", "17.25"}, {"desk", "1", "90"}},
        {{"1", "5", "6"}, {"8", "9", "0"}, {"b", "M", "h"}},
        {{"North", "South"}, {"east gate", "west gate"}, {"7", "2"}},
        {{"Mon", "Tue", "Wed", "Thu"}, {"4", "8", "15", "16"}, {"23", "42", "9", "1"}},
        {{"g", "T", "n"}, {"rain", "snow", "wind"}, {"3", "6", "9"}},
    };
    for (size_t i = 0; i < 6; i++) {
        PageGenerator::CPage page = PageGenerator::ShortCellsTable(tables[i], 18 + i);
        write(PageGenerator::Render(page));
    }
    return paths;
}

// Runs the program with the arguments and the environment; the exit status, or -1. The processor
// seconds the process took (user and system) go to 'cpu' when it is given.
int Run(const std::vector<std::string>& arguments, const std::vector<std::string>& environment, const std::string& log,
        double* cpu = nullptr)
{
    std::vector<std::string> args = arguments, env = environment;
    std::vector<char*> argv, envp;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    pid_t pid = -1;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return -1;
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (cpu)
        *cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> Environment(const std::string& home)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; entry++) {
        std::string text(*entry);
        if (text.rfind("HOME=", 0) != 0 && text.rfind("XDG_", 0) != 0 && text.rfind("TMPDIR=", 0) != 0 &&
            text.rfind("OMP_THREAD_LIMIT=", 0) != 0)
            environment.push_back(text);
    }
    environment.insert(environment.end(), {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
                                           "XDG_DATA_HOME=" + home + "/data", "TMPDIR=" + home + "/tmp",
                                           "OMP_THREAD_LIMIT=1"});
    return environment;
}

std::string PelmarkPath()
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    std::string self(buffer, static_cast<size_t>(length > 0 ? length : 0));
    return self.substr(0, self.rfind('/') + 1) + "Pelmark";
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Pelmark converts the files into the output file (in the folder); the time, or -1 when it fails.
// The processor seconds it took go to 'cpu' when it is given.
double PelmarkRun(const std::vector<std::string>& files, const std::string& folder, const std::string& name,
                  double* cpu = nullptr)
{
    const std::string home = folder + "/home", output = folder + "/" + name;
    std::filesystem::create_directories(home + "/tmp");
    std::filesystem::remove(output);
    std::vector<std::string> arguments = {PelmarkPath(), "-file"};
    arguments.insert(arguments.end(), files.begin(), files.end());
    arguments.insert(arguments.end(), {"-lang", "English", "-out", output});
    const auto begin = std::chrono::steady_clock::now();
    const int status = Run(arguments, Environment(home), folder + "/pelmark.log", cpu);
    const double seconds = Seconds(begin);
    return status == 0 && std::filesystem::exists(output) ? seconds : -1;
}

// Pelmark converts every page into one PDF file; the time, or -1 when it fails.
double PelmarkJob(const std::vector<std::string>& pages, const std::string& folder)
{
    return PelmarkRun(pages, folder, "job.pdf");
}

// Four workers, each running `tesseract PAGE out pdf` on the next page left; the time, or -1.
double TesseractJob(const std::vector<std::string>& pages, const std::string& folder)
{
    const std::vector<std::string> environment = Environment(folder + "/home");
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    const auto begin = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; w++)
        workers.emplace_back([&] {
            for (size_t i; (i = next++) < pages.size();) {
                const std::string out = folder + "/tesseract" + std::to_string(i + 1);
                if (Run({"tesseract", pages[i], out, "pdf"}, environment, folder + "/tesseract.log") != 0)
                    failed = true;
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    const double seconds = Seconds(begin);
    return failed ? -1 : seconds;
}

// The processor seconds of Pelmark reading the files into one TXT file, or -1 when it fails.
double PelmarkCpu(const std::vector<std::string>& files, const std::string& folder)
{
    double cpu = -1;
    return PelmarkRun(files, folder, "cost.txt", &cpu) < 0 ? -1 : cpu;
}

// The processor seconds of one `tesseract FILE out` (text), or -1 when it fails.
double TesseractCpu(const std::string& file, const std::string& folder)
{
    double cpu = -1;
    const int status = Run({"tesseract", file, folder + "/tesseract-cost"}, Environment(folder + "/home"),
                           folder + "/tesseract.log", &cpu);
    return status == 0 ? cpu : -1;
}

// Two runs weighed against each other: each one's least processor seconds, and the median of
// their ratio round by round. The two take turns, five rounds, so that the machine's own drift
// (other guests, its clock) weighs on both alike.
struct CWeighed {
    double first = -1, second = -1, ratio = -1;
};

template <typename TFirst, typename TSecond>
CWeighed WeighedInTurns(TFirst first, TSecond second)
{
    CWeighed weighed{1e9, 1e9, -1};
    std::vector<double> ratios;
    for (int round = 0; round < 5; round++) {
        const double a = first(), b = second();
        if (a < 0 || b <= 0)
            return {};
        weighed.first = std::min(weighed.first, a);
        weighed.second = std::min(weighed.second, b);
        ratios.push_back(a / b);
    }
    std::sort(ratios.begin(), ratios.end());
    weighed.ratio = ratios[ratios.size() / 2];
    return weighed;
}

// The text file's words.
std::vector<std::string> WordsOfFile(const std::string& path)
{
    std::ifstream file(path);
    return PageGenerator::WordsOf(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
}

// The ten-page TIFF's cost (see the head of this file); false when a run fails.
bool TiffCost(const std::string& folder)
{
    // Ten pages of prose in one grey TIFF file, as a scanner's software saves them.
    const std::string tiff = folder + "/ten.tif";
    std::vector<std::string> expected;
    for (size_t i = 0; i < 10; i++) {
        PageGenerator::CPage one = PageGenerator::ProsePage(40 + i, 2480, 3508, 11);
        const std::vector<std::string> words = PageGenerator::WordsOfPage(one);
        expected.insert(expected.end(), words.begin(), words.end());
        Pix* drawn = PageGenerator::Render(one);
        Pix* grey = pixConvertTo8(drawn, 0);
        pixSetResolution(grey, 300, 300);
        pixWriteTiff(tiff.c_str(), grey, IFF_TIFF_ZIP, i == 0 ? "w" : "a");
        pixDestroy(&grey);
        pixDestroy(&drawn);
    }
    const CWeighed weighed = WeighedInTurns([&] { return PelmarkCpu({tiff}, folder); }, [&] { return TesseractCpu(tiff, folder); });
    if (weighed.ratio < 0)
        return false;
    std::printf("ten-page TIFF to TXT: Pelmark %.2f CPU-s, one tesseract process %.2f CPU-s: %.2f (target at most 1.1)\n",
                weighed.first, weighed.second, weighed.ratio);
    std::printf("ten-page TIFF words in order: Pelmark %.2f %%, tesseract %.2f %%\n",
                100 * PageGenerator::WordAccuracy(expected, WordsOfFile(folder + "/cost.txt")),
                100 * PageGenerator::WordAccuracy(expected, WordsOfFile(folder + "/tesseract-cost.txt")));
    return true;
}

// The page costs (see the head of this file); false when a run fails.
bool PageCosts(const std::string& folder)
{
    // A clean A4 page of prose at 300 dpi, and the same page photographed in three ways: a book
    // page under a lamp with its shadowed edge, a page lit from one side, and one saved as a
    // strong JPEG.
    PageGenerator::CPage page = PageGenerator::ProsePage(30, 2480, 3508, 11);
    Pix* upright = PageGenerator::Render(page);
    const std::string clean = folder + "/clean.png";
    PageGenerator::WritePng(upright, clean);
    const PageGenerator::CPhotoLook looks[] = {{0.6, true, 0.8, 55}, {0.45, false, -0.6, 60}, {0.5, false, 0.4, 30}};
    const char* const lookNames[] = {"book page in lamp light", "page lit from one side", "strong JPEG"};
    std::vector<std::string> photos;
    for (size_t i = 0; i < 3; i++) {
        Pix* photo = PageGenerator::Photographed(upright, looks[i], static_cast<unsigned>(i) + 7);
        photos.push_back(folder + "/photo" + std::to_string(i) + ".jpg");
        pixWrite(photos.back().c_str(), photo, IFF_JFIF_JPEG);
        pixDestroy(&photo);
    }
    pixDestroy(&upright);
    const auto cleanRun = [&] { return PelmarkCpu({clean}, folder); };
    const CWeighed weighed = WeighedInTurns(cleanRun, [&] { return TesseractCpu(clean, folder); });
    if (weighed.ratio < 0)
        return false;
    std::printf("clean page to TXT: Pelmark %.2f CPU-s, tesseract %.2f CPU-s: %.2f (target at most 1.1)\n", weighed.first,
                weighed.second, weighed.ratio);
    for (size_t i = 0; i < photos.size(); i++) {
        const CWeighed photo = WeighedInTurns([&] { return PelmarkCpu({photos[i]}, folder); }, cleanRun);
        if (photo.ratio < 0)
            return false;
        std::printf("photographed (%s): Pelmark %.2f CPU-s: %.2f the clean page (target at most 1.3)\n", lookNames[i],
                    photo.first, photo.ratio);
    }
    return TiffCost(folder);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string folder = MakeFolder();
    const bool keep = std::getenv("PELMARK_JOB_KEEP") && std::string(std::getenv("PELMARK_JOB_KEEP")) == "1";
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "costs" || mode == "tiff") {
        const bool measured = mode == "costs" ? PageCosts(folder) : TiffCost(folder);
        if (!measured || keep)
            std::printf("%s: see %s\n", measured ? "the files" : "a run failed", folder.c_str());
        std::error_code error;
        if (measured && !keep)
            std::filesystem::remove_all(folder, error);
        return measured ? 0 : 1;
    }
    const std::vector<std::string> pages = WritePages(folder);
    std::printf("%zu pages, %u processors seen\n", pages.size(), std::thread::hardware_concurrency());
    double bestPelmark = 1e9, bestTesseract = 1e9;
    for (int round = 1; round <= 2; round++) {
        const double pelmark = PelmarkJob(pages, folder);
        const double tesseract = TesseractJob(pages, folder);
        std::printf("round %d: Pelmark %.2f s, four tesseract processes %.2f s\n", round, pelmark, tesseract);
        if (pelmark < 0 || tesseract < 0) {
            std::printf("a run failed: see %s\n", folder.c_str());
            return 1;
        }
        bestPelmark = std::min(bestPelmark, pelmark);
        bestTesseract = std::min(bestTesseract, tesseract);
    }
    std::printf("Pelmark / tesseract: %.2f (target at most 0.8)\n", bestPelmark / bestTesseract);
    if (!PageCosts(folder)) {
        std::printf("a run failed: see %s\n", folder.c_str());
        return 1;
    }
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    return 0;
}
