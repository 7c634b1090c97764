/*
 * Gives the synchronisation tests names of their own, a second process to run against, and a sweep
 * of the shared memory entries they leave behind. UniqueName writes the process number between
 * dashes into the name, and the clean-up that runs after the last test finds entries in /dev/shm
 * by that number, so the two formats must change together. CProbe starts SyncProbe from the
 * current module's folder, and Wait collects its exit code once; a probe nobody waited for is
 * killed and collected by the destructor.
 */
#include "SyncTesting.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>
#include <gtest/gtest.h>
#include <semaphore.h>
#include <sys/mman.h>

#include "PObj/Core.h"

extern char** environ;

namespace SyncTesting {

namespace {
std::string Utf8(const PObj::CUnicodeString& text)
{
    return PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr();
}
// Named semaphores outlive their processes, and so do the segments of objects a killed process
// held: those the tests of this process made are removed when the tests end.
class SemaphoreCleanup : public ::testing::Environment {
public:
    void TearDown() override
    {
        std::string prefix = "pelm-" + std::to_string(geteuid()) + "-";
        std::string mark = "SyncTest-";
        std::string process = "-" + std::to_string(getpid()) + "-";
        DIR* dir = opendir("/dev/shm");
        if (!dir)
            return;
        // Names are collected first and unlinked after closedir, so the directory does not change
        // while it is being read.
        std::vector<std::string> names;
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            bool semaphore = name.compare(0, 4, "sem.") == 0;
            // Linux lists a semaphore as "sem." plus its name, which sem_unlink does not want.
            // "sem.pelm-1000-..." becomes "s/pelm-1000-..." here and "/pelm-1000-..." when it is
            // unlinked.
            std::string bare = semaphore ? name.substr(4) : name;
            // All three parts must match, so entries of another user or of a test process running
            // at the same time stay.
            if (bare.compare(0, prefix.size(), prefix) == 0 && bare.find(mark) != std::string::npos &&
                bare.find(process) != std::string::npos)
                names.push_back((semaphore ? "s/" : "o/") + bare);
        }
        closedir(dir);
        // Segments of probes that were made to die with objects open are removed too.
        for (const std::string& name : names) {
            std::string systemName = "/" + name.substr(2);
            if (name[0] == 's')
                sem_unlink(systemName.c_str());
            else
                shm_unlink(systemName.c_str());
        }
    }
};
::testing::Environment* const cleanup = ::testing::AddGlobalTestEnvironment(new SemaphoreCleanup);

}  // namespace

PObj::CUnicodeString UniqueName(const char* tag)
{
    // The counter separates names made within one process, also from several threads; the time
    // separates runs that happen to get the same process number.
    static std::atomic<int> serial{0};
    std::string name = std::string("SyncTest-") + tag + "-" + std::to_string(getpid()) + "-" +
                       std::to_string(serial.fetch_add(1)) + "-" + std::to_string(time(nullptr));
    return PObj::Utf8ToWide(name.c_str(), static_cast<int>(name.size()));
}

CProbe::CProbe(const std::vector<PObj::CUnicodeString>& arguments) : pid(-1)
{
    std::vector<std::string> texts;
    texts.push_back(Utf8(PObj::FileSystem::GetCurrentModuleDir()) + "SyncProbe");
    for (const PObj::CUnicodeString& argument : arguments)
        texts.push_back(Utf8(argument));
    std::vector<char*> argv;
    // The pointers lead into the strings of texts, so they are taken only after the last
    // push_back, which could still move the strings.
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        pid = -1;
}

CProbe::~CProbe()
{
    if (pid > 0) {
        kill(pid, SIGKILL);
        Wait();
    }
}

int CProbe::Wait()
{
    if (pid <= 0)
        return -1;
    int status = 0;
    pid_t waited = pid;
    // Cleared before waiting, so a second Wait answers -1 and the destructor does not signal a
    // number the system may have given to another process.
    pid = -1;
    // A signal can interrupt waitpid without the child having ended; only that failure is retried.
    while (waitpid(waited, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    // A probe killed by a signal answers 128 plus its number, as shells do: SIGKILL gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int RunProbe(const std::vector<PObj::CUnicodeString>& arguments)
{
    CProbe probe(arguments);
    return probe.Wait();
}

}  // namespace SyncTesting
