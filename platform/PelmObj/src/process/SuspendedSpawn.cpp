// Starting a child that waits before it runs its program: the child is forked and blocks on a pipe;
// one byte written by ResumeThread lets it go on to execve, the pipe closed without a byte ends it.
#include "SuspendedSpawn.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace PortProcessDetails {

namespace {

bool isExecutableFile(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The program as execve needs it: a name without '/' is looked up on PATH.
bool resolveProgram(const std::string& program, std::string& resolved)
{
    if (program.find('/') != std::string::npos) {
        resolved = program;
        return isExecutableFile(program);
    }
    const char* path = getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string folder = folders.substr(start, end - start);
        std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + program;
        if (isExecutableFile(candidate)) {
            resolved = candidate;
            return true;
        }
        start = end + 1;
    }
    return false;
}

void closeRange(unsigned first, unsigned last)
{
    if (first <= last)
        syscall(SYS_close_range, first, last, 0);
}

}  // namespace

int SpawnSuspended(const std::string& program, char* const* argv, char* const* envp, const char* folder,
                   bool inheritHandles, pid_t* pid, int* resumeFd)
{
    std::string resolved;
    if (!resolveProgram(program, resolved))
        return ENOENT;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return errno;
    pid_t child = fork();
    if (child < 0) {
        int error = errno;
        close(pipeFds[0]);
        close(pipeFds[1]);
        return error;
    }
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        int readFd = pipeFds[0];
        close(pipeFds[1]);
        if (!inheritHandles) {
            // Nothing of the parent but the standard handles, not even the resume ends of other
            // children, so that closing a resume end always reaches its child.
            closeRange(3, static_cast<unsigned>(readFd) - 1);
            closeRange(static_cast<unsigned>(readFd) + 1, ~0U);
        }
        char byte = 0;
        ssize_t got;
        do {
            got = read(readFd, &byte, 1);
        } while (got < 0 && errno == EINTR);
        if (got != 1)
            _exit(127);
        close(readFd);
        if (folder != nullptr && chdir(folder) != 0)
            _exit(127);
        sigset_t noSignals;
        sigemptyset(&noSignals);
        sigprocmask(SIG_SETMASK, &noSignals, nullptr);
        execve(resolved.c_str(), argv, envp);
        _exit(127);
    }
    close(pipeFds[0]);
    *pid = child;
    *resumeFd = pipeFds[1];
    return 0;
}

bool Resume(int resumeFd)
{
    char byte = 1;
    ssize_t written;
    do {
        written = write(resumeFd, &byte, 1);
    } while (written < 0 && errno == EINTR);
    close(resumeFd);
    return written == 1;
}

}  // namespace PortProcessDetails
