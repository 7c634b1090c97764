// Opening files and web pages with xdg-open, started without a shell.
#include <cerrno>
#include <mutex>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "Cocoa/NSWorkspace.h"

extern char** environ;

NS_IMPLEMENT_CLASS(NSWorkspace, NSObject)

namespace {

std::mutex& LauncherLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}
NSWorkspace::Launcher& CurrentLauncher()
{
    static NSWorkspace::Launcher* launcher = new NSWorkspace::Launcher;
    return *launcher;
}

// Starts the program with the arguments and reaps it in the background when it ends.
bool SpawnAndReap(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return false;
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // The program starts with no signal blocked, whatever this thread blocks.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t noSignals;
    sigemptyset(&noSignals);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    const int error = posix_spawnp(&pid, args[0], nullptr, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        return false;
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

bool IsWebScheme(const NSString* scheme)
{
    return scheme && (scheme->isEqualToString(NSStr("http")) || scheme->isEqualToString(NSStr("https")));
}

}  // namespace

NSWorkspace* NSWorkspace::sharedWorkspace()
{
    static NSWorkspace* workspace = new NSWorkspace;  // lives as long as the process
    return workspace;
}

NSWorkspace::Launcher NSWorkspace::setLauncher(Launcher launcher)
{
    std::lock_guard<std::mutex> guard(LauncherLock());
    return std::exchange(CurrentLauncher(), std::move(launcher));
}

bool NSWorkspace::launch(const std::vector<std::string>& argv)
{
    Launcher launcher;
    {
        std::lock_guard<std::mutex> guard(LauncherLock());
        launcher = CurrentLauncher();
    }
    return launcher ? launcher(argv) : SpawnAndReap(argv);
}

bool NSWorkspace::openURL(const NSURL* url)
{
    if (!url)
        return false;
    std::string target;
    if (url->isFileURL()) {
        if (!url->checkResourceIsReachableAndReturnError(nullptr))
            return false;
        // The whole percent-encoded "file://" URI, so that no path reads as an option or a scheme.
        target = url->absoluteString()->utf8();
    } else if (IsWebScheme(url->scheme())) {
        target = url->absoluteString()->utf8();
    } else {
        return false;
    }
    // One argument that the opener cannot take for an option.
    if (target.empty() || target[0] == '-')
        return false;
    return launch({"xdg-open", target});
}

bool NSWorkspace::openFile(const NSString* path)
{
    if (!path || !path->hasPrefix(NSStr("/")))
        return false;
    NSRef<NSURL> url = NSURL::fileURLWithPath(path);
    return openURL(url);
}
