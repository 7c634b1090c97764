#include "HttpTesting.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "BgRunner/Server.h"
#include "Cocoa/NSDate.h"
#include "Cocoa/NSRunLoop.h"
#include "PObj/FileSystem.h"
#include "PObj/Messages.h"
#include "PObj/Setup.h"
#include "Toolset/Diagnostics/AtExit.h"

namespace HttpTesting {

void SetBytes(PObj::CArray<unsigned char>& bytes, const std::string& text)
{
    bytes.DeleteAll();
    for (char c : text)
        bytes.Add(static_cast<unsigned char>(c));
}

std::string Text(const PObj::CArray<unsigned char>& bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes.GetPtr()), static_cast<size_t>(bytes.Size()));
}

std::string Narrow(const PObj::CUnicodeString& text)
{
    const PObj::CString bytes = text.CreateString(PObj::CP_UTF8);
    return std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length()));
}

std::vector<int> LiveWorkers()
{
    std::vector<int> found;
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return found;
    while (dirent* entry = readdir(proc)) {
        const int pid = atoi(entry->d_name);
        if (pid <= 0)
            continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        const std::string name = line.substr(open + 1, close - open - 1);
        std::istringstream rest(line.substr(close + 2));
        std::string state;
        int parent = 0;
        rest >> state >> parent;
        if (parent == getpid() && name == "PelmExec" && state != "Z")
            found.push_back(pid);
    }
    closedir(proc);
    return found;
}

bool RunUntil(const std::function<bool()>& condition, int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        NSRunLoop::mainRunLoop()->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(0.02));
    }
    return true;
}

namespace {

class CEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // A server that writes to a worker killed by a test must not end the test.
        signal(SIGPIPE, SIG_IGN);
        char pattern[] = "/tmp/pelmui-http-XXXXXX";
        folder = mkdtemp(pattern);
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
        setenv("TMPDIR", folder.c_str(), 1);
        PObj::CSetup<unsigned int> port(BE::ServerPortSection, BE::ServerPortValue, BE::DefaultServerPort);
        port.Set(0);
        // The library's language-neutral messages, as the application loads them.
        PObj::AddResourceModule(PObj::FileSystem::Merge(PObj::FileSystem::GetResourcesDir(), L"libPelmUIRes.so"));
    }
    void TearDown() override
    {
        // What the application does at its exit: the executor's server goes.
        if (IAtExit* atExit = DebugTools::CAtExitRegistrator::GetObjectW())
            atExit->ProcessAll();
        BE::CServer::ReleaseInstance();
        std::string command = "rm -rf '" + folder + "'";
        if (system(command.c_str()) != 0) {
            // left behind
        }
    }

private:
    std::string folder;
};

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new CEnvironment);

}  // namespace

}  // namespace HttpTesting
