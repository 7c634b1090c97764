// Win32-named calls over POSIX: last error, modules, command line, time and ids.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "PObj/Core.h"
#include "PObj/PortLayer.h"

namespace {

thread_local DWORD lastError = 0;

std::mutex commandLineLock;
PObj::CUnicodeString& CommandLine()
{
    static PObj::CUnicodeString* line = new PObj::CUnicodeString;
    return *line;
}

struct ModuleTable {
    std::mutex lock;
    std::map<HMODULE, bool> failed;
};
ModuleTable& Modules()
{
    static ModuleTable* table = new ModuleTable;
    return *table;
}

std::string sandboxGroup;

std::string RealPath(const char* path)
{
    char* resolved = realpath(path, nullptr);
    if (!resolved)
        return std::string();
    std::string result(resolved);
    free(resolved);
    return result;
}

}  // namespace

DWORD GetLastError()
{
    return lastError;
}

void SetLastError(DWORD code)
{
    lastError = code;
}

DWORD ErrnoToWin32(int err)
{
    switch (err) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    default:
        return 0x20000000u | static_cast<DWORD>(err);  // customer bit: a POSIX code with no Windows twin
    }
}

HMODULE GetModuleHandleA(const char* path)
{
    void* main = dlopen(nullptr, RTLD_LAZY);
    if (!path)
        return main;
    std::string real = RealPath(path);
    if (!real.empty() && real == RealPath("/proc/self/exe"))
        return main;
    void* handle = dlopen(path, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    dlclose(handle);  // the module stays loaded; no reference is kept for the caller
    return handle;
}

FARPROC GetProcAddress(HMODULE module, const char* name)
{
    if (!module || !name) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    dlerror();
    void* symbol = dlsym(module, name);
    if (!symbol)
        SetLastError(ERROR_PROC_NOT_FOUND);
    return symbol;
}

HMODULE LoadLibraryW(const wchar_t* path)
{
    PObj::CString utf8 = PObj::CUnicodeString(path).CreateString(PObj::CP_UTF8);
    void* handle = dlopen(utf8.Ptr(), RTLD_NOW | RTLD_LOCAL);
    // A bare name is also looked for beside the program, as the system this layer stands for
    // does: the loader searches the paths of the module that calls dlopen, and a sanitizer's
    // interceptor is that module then, with no paths of the program's.
    if (!handle && std::strchr(utf8.Ptr(), '/') == nullptr) {
        char program[PATH_MAX];
        const ssize_t length = readlink("/proc/self/exe", program, sizeof(program) - 1);
        if (length > 0) {
            std::string beside(program, static_cast<size_t>(length));
            beside = beside.substr(0, beside.rfind('/') + 1) + utf8.Ptr();
            handle = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
        }
    }
    if (!handle)
        SetLastError(ERROR_MOD_NOT_FOUND);
    return handle;
}

BOOL FreeLibrary(HMODULE module)
{
    return module && dlclose(module) == 0 ? TRUE : FALSE;
}

void SetCommandLineW(const wchar_t* commandLine)
{
    std::lock_guard<std::mutex> guard(commandLineLock);
    CommandLine() = commandLine ? commandLine : L"";
}

const wchar_t* GetCommandLineW()
{
    std::lock_guard<std::mutex> guard(commandLineLock);
    return CommandLine().Ptr();
}

void Sleep(DWORD milliseconds)
{
    struct timespec ts;
    ts.tv_sec = milliseconds / 1000;
    ts.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

DWORD GetTickCount()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<DWORD>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(getpid());
}

DWORD GetCurrentThreadId()
{
    return static_cast<DWORD>(syscall(SYS_gettid));
}

namespace PortLayer {

void AddModuleW(HMODULE module, const wchar_t*, bool failed)
{
    ModuleTable& table = Modules();
    std::lock_guard<std::mutex> guard(table.lock);
    table.failed[module] = failed;
}

void DeleteModule(HMODULE module)
{
    ModuleTable& table = Modules();
    std::lock_guard<std::mutex> guard(table.lock);
    table.failed.erase(module);
}

bool IsModuleAdded(HMODULE module, bool* failed)
{
    ModuleTable& table = Modules();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.failed.find(module);
    if (found == table.failed.end())
        return false;
    if (failed)
        *failed = found->second;
    return true;
}

}  // namespace PortLayer

namespace OSX {

void SetProcessIsInheritSandBoxWithContainerURL(const char* group)
{
    sandboxGroup = group ? group : "";
}

const char* GetProcessSandBoxGroup()
{
    return sandboxGroup.c_str();
}

}  // namespace OSX

namespace PObj {

std::vector<CUnicodeString> ParseCommandLine(const wchar_t* commandLine)
{
    std::vector<CUnicodeString> arguments;
    const wchar_t* p = commandLine ? commandLine : L"";
    for (;;) {
        while (*p == L' ' || *p == L'\t')
            p++;
        if (!*p)
            break;
        CUnicodeString argument;
        bool quoted = false;
        while (*p && (quoted || (*p != L' ' && *p != L'\t'))) {
            if (*p == L'\\') {
                int slashes = 0;
                while (*p == L'\\') {
                    slashes++;
                    p++;
                }
                if (*p == L'"') {
                    for (int i = 0; i < slashes / 2; i++)
                        argument += L'\\';
                    if (slashes % 2) {
                        argument += L'"';
                        p++;
                    }
                } else {
                    for (int i = 0; i < slashes; i++)
                        argument += L'\\';
                }
            } else if (*p == L'"') {
                if (quoted && p[1] == L'"') {  // "" inside quotes is a literal quote
                    argument += L'"';
                    p += 2;
                    continue;
                }
                quoted = !quoted;
                p++;
            } else {
                argument += *p++;
            }
        }
        arguments.push_back(argument);
    }
    return arguments;
}

CUnicodeString QuoteCommandLineArgument(const CUnicodeString& argument)
{
    if (!argument.IsEmpty() && argument.FindOneOf(L" \t\"") < 0)
        return argument;
    CUnicodeString quoted(L"\"");
    int slashes = 0;
    for (int i = 0; i < argument.Length(); i++) {
        wchar_t c = argument[i];
        if (c == L'\\') {
            slashes++;
            continue;
        }
        if (c == L'"') {
            // Backslashes before a quote are doubled, and the quote is escaped.
            for (int k = 0; k < 2 * slashes + 1; k++)
                quoted += L'\\';
        } else {
            for (int k = 0; k < slashes; k++)
                quoted += L'\\';
        }
        slashes = 0;
        quoted += c;
    }
    for (int k = 0; k < 2 * slashes; k++)
        quoted += L'\\';
    quoted += L'"';
    return quoted;
}

}  // namespace PObj

namespace PortLayer {

PObj::CUnicodeString BuildModuleName(const PObj::CUnicodeString& baseName)
{
    return PObj::CUnicodeString(L"lib") + baseName + PObj::CUnicodeString(L".so");
}

}  // namespace PortLayer
