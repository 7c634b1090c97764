// The engine's session mode, its background processes and their warm-up, and the processor facts
// their number follows.
#include "VQAppCore/EngineMode.h"

#include <syslog.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "Engine/BinaryAttributes.h"
#include "Engine/Session.h"
#include "PObj/Base.h"
#include "Toolset/Diagnostics/Log.h"
#include "VQAppCore/DebugOptions.h"
#include "VQAppCore/PacketOptions.h"
#include "VQAppCore/PelmApp.h"

namespace {


// The lock and the folder are function-local statics, built at first use, so they are ready even
// if another file's static initialiser calls in early.
std::mutex& folderLock()
{
    static std::mutex lock;
    return lock;
}

PObj::CUnicodeString& cpuFolder()
{
    static PObj::CUnicodeString folder;
    return folder;
}

std::string narrow(const PObj::CUnicodeString& text)
{
    return PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr();
}

bool readLine(const std::string& path, std::string& line)
{
    // False for a file that can't be opened and for an empty one; callers treat both as missing
    // information.
    std::ifstream file(path);
    return file && static_cast<bool>(std::getline(file, line));
}

// A processor list such as "0-3,5,8-9"; false for anything else.
bool parseCpuList(const std::string& text, std::set<int>& cpus)
{
    // The list "0-3,5,8-9" gives the set 0, 1, 2, 3, 5, 8, 9. Overlapping ranges count once
    // because a set collects them. On failure the set may already hold the earlier parts.
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, ',')) {
        part.erase(std::remove_if(part.begin(), part.end(), [](char c) { return c == ' ' || c == '\n'; }),
                   part.end());
        if (part.empty())
            continue;
        // Without a dash the position is npos, and substr then takes the whole part as a single
        // number.
        const size_t dash = part.find('-');
        try {
            size_t used = 0;
            const int first = std::stoi(part.substr(0, dash), &used);
            // stoi stops quietly at the first foreign character, so the number of characters used
            // is compared: "3x" uses one of two and is refused.
            if (used != (dash == std::string::npos ? part.size() : dash))
                return false;
            int last = first;
            if (dash != std::string::npos) {
                const std::string tail = part.substr(dash + 1);
                last = std::stoi(tail, &used);
                if (used != tail.size())
                    return false;
            }
            // Reversed ranges such as "5-2" are refused, and the width limit keeps a damaged file
            // from filling the set with millions of numbers.
            if (first < 0 || last < first || last - first > 65536)
                return false;
            for (int cpu = first; cpu <= last; cpu++)
                cpus.insert(cpu);
        } catch (const std::exception&) {
            // stoi throws on text without digits and on numbers too large for int.
            return false;
        }
    }
    // A list without numbers counts as a failure too, so the caller never gets zero processors.
    return !cpus.empty();
}

int onlineCount()
{
    // sysconf answers -1 on failure; one processor is assumed then.
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int>(count) : 1;
}

}  // namespace

void cpuID(uint32_t leaf, uint32_t& eax, uint32_t& ebx, uint32_t& ecx, uint32_t& edx)
{
    // The outputs are defined on every platform: on processors other than x86 they stay zero and
    // an internal error is raised.
    eax = ebx = ecx = edx = 0;
#if defined(__x86_64__) || defined(__i386__)
    __cpuid_count(leaf, 0, eax, ebx, ecx, edx);
#else
    POBJ_INTERNAL_ERROR();
#endif
}

void detectCpuInFolder(const PObj::CUnicodeString& folder, int& logicalCount, int& coreCount, bool& hyperThreading)
{
    const std::string root = narrow(folder);
    std::string line;
    std::set<int> cpus;
    // Without a usable list of online processors the system's count serves for both numbers, and
    // hyper-threading is reported as off.
    if (!readLine(root + "/online", line) || !parseCpuList(line, cpus)) {
        logicalCount = coreCount = onlineCount();
        hyperThreading = false;
        return;
    }
    logicalCount = static_cast<int>(cpus.size());
    // Core ids repeat from one package to the next, so a core is known by package and id together.
    // Two packages of 4 cores with 2 threads each give 16 logical processors but 8 pairs, hence
    // hyper-threading.
    std::set<std::pair<std::string, std::string>> cores;
    bool complete = true;
    for (int cpu : cpus) {
        const std::string topology = root + "/cpu" + std::to_string(cpu) + "/topology/";
        std::string core, package;
        // One unreadable topology file makes the core count unreliable; the logical count then
        // replaces it, which also turns hyper-threading off.
        if (!readLine(topology + "core_id", core) || !readLine(topology + "physical_package_id", package)) {
            complete = false;
            break;
        }
        cores.insert({package, core});
    }
    coreCount = complete ? static_cast<int>(cores.size()) : logicalCount;
    hyperThreading = coreCount < logicalCount;
}

void SetCpuInformationFolder(const PObj::CUnicodeString& folder)
{
    std::lock_guard<std::mutex> guard(folderLock());
    cpuFolder() = folder;
}

void detectCpu(int& logicalCount, int& coreCount, bool& hyperThreading)
{
    PObj::CUnicodeString folder;
    {
        // The folder is copied under the lock and the files are read after it is released, so slow
        // file access holds up no other thread.
        std::lock_guard<std::mutex> guard(folderLock());
        folder = cpuFolder();
    }
    if (folder.IsEmpty())
        folder = PObj::CUnicodeString(L"/sys/devices/system/cpu");
    detectCpuInFolder(folder, logicalCount, coreCount, hyperThreading);
}

int BackgroundProcessesForCores(int cores, int limit)
{
    // From three cores on, one is left free, up to three processes: 1, 2, 3, 4 and 8 cores give 1,
    // 2, 2, 3 and 3. The limit can lower this, but a limit of zero or less still leaves one
    // process.
    int count = cores > 2 ? std::min(3, cores - 1) : std::max(1, cores);
    count = std::min(count, limit);
    return std::max(count, 1);
}

int ReadersForCores(int cores, int limit, bool windowless)
{
    const int processes = BackgroundProcessesForCores(cores, limit);
    if (!windowless)
        return processes;
    // Without a window one more reader is allowed, within the cores and the limit. With a limit of
    // 8, 4 cores give 4 readers instead of 3, while 2 cores stay at 2. The outer max keeps the
    // result from falling below the count with a window.
    return std::max(processes, std::min({processes + 1, cores, limit}));
}

namespace {

// The cores and the background processes for them; the count goes to the system log, as the
// application's other system messages.
int countProcesses(int& cores)
{
    int logical = 0;
    bool hyperThreading = false;
    // The processor files are read anew on each call, and each call adds a line to the system log.
    detectCpu(logical, cores, hyperThreading);
    const int count = BackgroundProcessesForCores(cores, CPelmDebugSupport::GetParallelProcessMaxCount());
    syslog(LOG_INFO, "Detect %i cores. Run %i processes", cores, count);
    return count;
}

}  // namespace

int CPelmApp::getBackgroundProcessorsCount() const
{
    int cores = 0;
    return countProcesses(cores);
}

int CPelmApp::getReadersCount() const
{
    int cores = 0;
    const int processes = countProcesses(cores);
    return WithoutUI() ? ReadersForCores(cores, CPelmDebugSupport::GetParallelProcessMaxCount(), true) : processes;
}

void CPelmApp::initEngineMode()
{
    trace("initEngineMode");
    DebugTools::GetLog() << L"Initializing user session...\r\n";
    PObj::CPtr<IUserSession> session = PObj::CreateObject<IUserSession>(L"Engine.UserSession");
    // The two bits are added to the modes the session already has.
    session->SetModes(session->GetModes() | 0x40 | 0x80);

    CSynchronizeOptions synchronize;
    synchronize.UseSemaphore =
        CPelmDebugSupport::HasTechOptionsDebugAttribute(CPelmDebugSupport::TO_UseSemaphoreInParallelProcessing);

    PObj::CPtr<IBackgroundProcessesManager> manager =
        PObj::CreateObject<IBackgroundProcessesManager>(L"Engine.BackgroundProcessesManager");
    // The engine's readers are threads of this process. A run without a window reads on the core
    // kept for the window too: its main thread only waits for them.
    manager->SetProcessesCount(getReadersCount());
    manager->SetSynchronizeOptions(synchronize);
    manager->SetMaxProcessesCount(getReadersCount());

    PObj::CPtr<IDebugEngineSupport> debugSupport =
        PObj::CreateObject<IDebugEngineSupport>(L"Engine.DebugEngineSupportClass");
    IBinaryAttributes* attributes = PObj::CheckCast<IBinaryAttributes>(debugSupport.Ptr());
    // The attribute is the negative of the option: with quick loading switched on, "not quick" is
    // set to false.
    if (attributes)
        attributes->SetAttribute(Engine::DEA_NotImageQuickLoad,
                                 !CPelmDebugSupport::HasTechOptionsDebugAttribute(CPelmDebugSupport::TO_ImageQuickLoad));
}

void CPelmApp::WarmUpBackground()
{
    // Warm-up needs its own option on and parallel operations not disabled; otherwise no manager
    // is created here.
    if (!CPelmDebugSupport::HasTechOptionsDebugAttribute(CPelmDebugSupport::TO_UseWarmUp) ||
        CPelmDebugSupport::HasTechOptionsDebugAttribute(CPelmDebugSupport::TO_DisableParallelOperations))
        return;
    CPacketOptions options;
    options.LoadUntitledOptions(PObj::CUnicodeString(), true);
    PObj::CreateObject<IBackgroundProcessesManager>(L"Engine.BackgroundProcessesManager")
        ->WarmUp(options.BatchOptions());
}
