// The start-up part every module carries: module path and handle, registration with the core,
// DllMain and the default hooks.
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

#include "PObj/Core.h"
#include "PObj/ModuleStartup.h"
#include "PObj/Object.h"

const int _UserModulePelmObjVersion = PObj::PelmObjectsVersion;
// Exported, but each module's references bind to its own copy: a library loaded into a program
// neither takes over the program's marker nor gives its own to the modules loaded after it.
extern "C" {
__attribute__((visibility("protected"))) int __PelmObjUsed = 1;
}

namespace {

// Per module: each module links its own copy of these.
char* modulePath = nullptr;
bool modulePathSet = false;
HINSTANCE moduleHandle = nullptr;
bool moduleHandleSet = false;
int (*moduleDllMain)(HINSTANCE, unsigned, void*) = nullptr;

void AddressInsideModule() {}

const char* ModulePath()
{
    if (modulePathSet) {
        if (!modulePath)
            POBJ_INTERNAL_ERROR();
        return modulePath;
    }
    Dl_info info;
    memset(&info, 0, sizeof info);
    if (dladdr(reinterpret_cast<void*>(&AddressInsideModule), &info) == 0) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    if (!info.dli_fname) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    // The main program may be named by a bare argv[0]; the kernel knows its real file.
    const char* name = strchr(info.dli_fname, '/') ? info.dli_fname : "/proc/self/exe";
    char* resolved = realpath(name, nullptr);  // any length the system allows
    if (!resolved) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    modulePath = resolved;
    modulePathSet = true;
    return modulePath;
}

class CPelmObjVersionChecker {
public:
    CPelmObjVersionChecker()
    {
        if (PObj::GetPelmObjectsVersion() != 1108)
            POBJ_INTERNAL_ERROR();
        if (_UserModulePelmObjVersion != 1108)
            POBJ_INTERNAL_ERROR();
    }
};

class CModuleStartup {
public:
    CModuleStartup()
    {
        const bool wasInside = PObj::IsInsideStaticPart();
        PObj::BeginStaticPart();
        resources = PObj::GetCurrentModuleHandle();
        PObj::AddNotUnloadingResourceModule(resources);
        CPelmObjVersionChecker checker;
        HINSTANCE handle = PObj::GetCurrentModuleHandle();
        PObj::CUnicodeString path = PObj::FileSystem::GetCurrentModuleFileName();
        bool failed = false;
        if (handle != GetModuleHandleA(nullptr)) {
            moduleDllMain = reinterpret_cast<int (*)(HINSTANCE, unsigned, void*)>(GetProcAddress(handle, "DllMain"));
            if (moduleDllMain)
                failed = moduleDllMain(handle, 1, nullptr) == 0;
        }
        PortLayer::AddModuleW(handle, path.Ptr(), failed);
        if (!wasInside)
            PObj::EndStaticPart();
    }
    ~CModuleStartup()
    {
        const bool wasInside = PObj::IsInsideStaticPart();
        PObj::BeginStaticPart();
        HINSTANCE handle = PObj::GetCurrentModuleHandle();
        if (moduleDllMain)
            moduleDllMain(handle, 0, nullptr);
        PortLayer::DeleteModule(handle);
        PObj::RemoveResourceModule(resources);
        // The module's statics are gone now: give back the path (the module may be loaded again).
        free(modulePath);
        modulePath = nullptr;
        modulePathSet = false;
        if (!wasInside)
            PObj::EndStaticPart();
    }

private:
    HINSTANCE resources;
};

// Runs the module's hook; a CException from it is shown, freed and becomes false.
bool CallHook(HINSTANCE module, unsigned reason, void* reserved)
{
    try {
        return PelmDllMain(module, reason, reserved);
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
        return false;
    }
}

// Restores the static-part state found at entry on every way out.
class CStaticPartRestorer {
public:
    explicit CStaticPartRestorer(bool wasInside) : wasInside(wasInside) {}
    ~CStaticPartRestorer()
    {
        if (wasInside)
            PObj::BeginStaticPart();
        else
            PObj::EndStaticPart();
    }

private:
    bool wasInside;
};

}  // namespace

// Constructed before the module's own static objects that follow it in link order.
static CModuleStartup moduleStartup __attribute__((init_priority(101)));

namespace PObj {

HINSTANCE GetCurrentModuleHandle()
{
    if (!moduleHandleSet) {
        const char* path = ModulePath();
        HINSTANCE handle = path ? GetModuleHandleA(path) : nullptr;
        if (!handle)
            handle = GetModuleHandleA(nullptr);
        moduleHandle = handle;
        moduleHandleSet = true;
    }
    if (!moduleHandle)
        POBJ_INTERNAL_ERROR();
    return moduleHandle;
}

namespace FileSystem {

CUnicodeString GetCurrentModuleFileName()
{
    const char* path = ModulePath();
    CUnicodeString name = path ? CUnicodeString(path, CP_UTF8) : CUnicodeString();
    if (name.IsEmpty())
        POBJ_INTERNAL_ERROR();
    return name;
}

CUnicodeString GetCurrentModuleDir()
{
    return GetDrivePath(GetCurrentModuleFileName());
}

}  // namespace FileSystem
}  // namespace PObj

extern "C" PELM_EXPORT int DllMain(HINSTANCE module, unsigned reason, void* reserved)
{
    const bool wasInside = PObj::IsInsideStaticPart();
    PObj::EndStaticPart();
    CStaticPartRestorer restorer(wasInside);
    bool result;
    if (reason == 0) {
        result = CallHook(module, reason, reserved);
        PObj::UnregisterModule(module);
    } else if (reason == 1) {
        PObj::RegisterModule(module, &InitializeModule, &DeinitializeModule);
        result = PObj::HasStaticPartError() ? false : CallHook(module, reason, reserved);
    } else {
        result = CallHook(module, reason, reserved);
    }
    return static_cast<int>(result);
}

__attribute__((weak)) bool PelmDllMain(HINSTANCE, unsigned, void*)
{
    return true;
}

__attribute__((weak)) void InitializeModule() {}

__attribute__((weak)) void DeinitializeModule() {}

__attribute__((weak)) int PelmMain(int, wchar_t**)
{
    POBJ_INTERNAL_ERROR();
    return 0;
}

void _com_raise_error(int code, IErrorInfo* errorInfo)
{
    PObj::ThrowCOMException(code, errorInfo, false);
}
