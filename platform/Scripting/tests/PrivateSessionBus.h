// A private session bus for the tests, and the helpers that call over it while the main thread
// turns the run loop, as the application does.
#pragma once

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Cocoa/NSDate.h"
#include "Cocoa/NSRunLoop.h"

namespace ScriptingTesting {

struct ProgramRun {
    int status = -1;
    std::string output;  // stdout and stderr together
};

inline ProgramRun RunProgram(const std::vector<std::string>& arguments, pid_t* keepRunning = nullptr)
{
    // Everything the child needs is made before the fork: between fork and exec the child of a
    // threaded program may only make async-signal-safe calls (no allocation).
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], 1);
        if (!keepRunning)
            dup2(pipeFds[1], 2);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    ProgramRun run;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0) {
        run.output.append(buffer, size_t(got));
        if (keepRunning && run.output.find('\n') != std::string::npos)
            break;
    }
    close(pipeFds[0]);
    if (keepRunning) {
        *keepRunning = pid;
        run.status = 0;
        return run;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Runs the work on another thread while the main thread turns the run loop, as the application does.
template <class T>
T WhileTheLoopRuns(std::function<T()> work)
{
    T result{};
    std::atomic<bool> done{false};
    std::thread worker([&]() {
        result = work();
        done = true;
    });
    while (!done)
        NSRunLoop::mainRunLoop()->runMode(NSDefaultRunLoopMode, NSDate::dateWithTimeIntervalSinceNow(0.02).get());
    worker.join();
    return result;
}

// Starts "dbus-daemon --session" and points DBUS_SESSION_BUS_ADDRESS at it.
inline bool StartPrivateSessionBus(pid_t* daemon)
{
    const ProgramRun started = RunProgram({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, daemon);
    const std::string address = started.output.substr(0, started.output.find('\n'));
    if (address.empty())
        return false;
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    return true;
}

inline void StopPrivateSessionBus(pid_t* daemon)
{
    if (*daemon > 0) {
        kill(*daemon, SIGTERM);
        waitpid(*daemon, nullptr, 0);
    }
    *daemon = 0;
}

}  // namespace ScriptingTesting
