/*
 * Gives the process one shared application-debug object, which keeps logs by name and tells where
 * dumps go and of which type. A CApplicationDebugRegistrator puts the object into a static holder
 * and takes it out when destroyed, while GetAppDebug reads it through a static cached pointer. The
 * dump folder is either passed in or built from the application name and version below the user
 * data folder. The log methods share one lock.
 */
#include "Toolset/Diagnostics/ApplicationDebug.h"

#include "DiagnosticsTools.h"
#include "PObj/FileSystem.h"
#include "PObj/Setup.h"
#include "Toolset/TextFiles/TextFiles.h"

namespace DebugTools {

namespace ApplicationDebug {

CGlobalObjectCachedPtr<IApplicationDebug>& GetCachedPtr()
{
    static CGlobalObjectCachedPtr<IApplicationDebug> cache(ApplicationDebugClassName);
    return cache;
}

CRegistrator& GetHolder()
{
    // Static destruction calls Release again even if CApplicationDebugRegistrator has already done
    // so, so Release must stand being repeated.
    static struct CReleasingRegistrator : CRegistrator {
        ~CReleasingRegistrator() { Release(); }
    } registrator;
    return registrator;
}

}  // namespace ApplicationDebug

// Answers null when nothing is registered; CDebugMessageHandler::StoreDump tests for this before
// it dumps.
IApplicationDebug* GetAppDebug()
{
    return ApplicationDebug::GetCachedPtr().GetCachedObject();
}

// --- CApplicationDebugImpl --------------------------------------------------------------------

CApplicationDebugImpl::CApplicationDebugImpl(const PObj::CUnicodeString& applicationName)
    : dumpPath(GetDefaultDumpDir(GetDefaultStoreRelative(applicationName))), dumpType(MDT_MiniDump)
{
    PObj::CSetup<bool> saveFullDumps(GetDefaultRegistryRelative(applicationName), L"SaveFullDumps", false,
                                     PObj::ST_MachineAbsolute, PObj::SRV_Default);
    dumpType = saveFullDumps.Get() ? MDT_FullDump : MDT_MiniDump;
}

CApplicationDebugImpl::CApplicationDebugImpl(const PObj::CUnicodeString& dumpPath, TMiniDumpType dumpType)
    : dumpPath(dumpPath), dumpType(dumpType)
{
}

CApplicationDebugImpl::~CApplicationDebugImpl() {}

// An empty name means the main log, an unknown name gives null. The pointer is borrowed: the entry
// keeps the log, and SetLog can replace it at any time after the lock is released.
ILog* CApplicationDebugImpl::GetLog(const PObj::CUnicodeString& name)
{
    PObj::CCriticalSectionLock guard(lock);
    if (name.IsEmpty())
        return mainLog.Ptr();
    // One remembered name and log spare the lookup when the same log is asked for repeatedly.
    // Misses are not remembered, so a log set later under that name is found.
    if (!lastName.IsEmpty() && name == lastName)
        return lastLog.Ptr();
    PObj::CPtr<ILog> found;
    if (!logs.Lookup(name, found))
        return nullptr;
    lastName = name;
    lastLog = found;
    return found.Ptr();
}

// Hands the replaced log back in a smart pointer, so the caller decides how long it lives on.
PObj::CPtr<ILog> CApplicationDebugImpl::SetLog(PObj::CPtr<ILog> log, const PObj::CUnicodeString& name)
{
    PObj::CCriticalSectionLock guard(lock);
    PObj::CPtr<ILog> previous;
    if (name.IsEmpty()) {
        previous = mainLog;
        mainLog = log;
        return previous;
    }
    PObj::CPtr<ILog>& entry = logs.GetOrCreateValue(name);
    previous = entry;
    entry = log;
    // Without this, GetLog would go on answering the replaced log from its remembered entry.
    if (name == lastName) {
        lastName.Empty();
        lastLog.Release();
    }
    return previous;
}

PObj::CUnicodeString CApplicationDebugImpl::GetDumpPath() const
{
    if (dumpPath.IsEmpty())
        PObj::GenerateInternalError(0, "Src/ApplicationDebugImpl", 35, 0);
    return dumpPath;
}

TMiniDumpType CApplicationDebugImpl::GetDumpType() const
{
    if (dumpPath.IsEmpty())
        PObj::GenerateInternalError(0, "Src/ApplicationDebugImpl", 42, 0);
    return dumpType;
}

PObj::CUnicodeString CApplicationDebugImpl::GetDefaultStoreRelative(const PObj::CUnicodeString& applicationName)
{
    return PObj::CUnicodeString::Formatted(L"./Zarvo/%s/%s", applicationName.Ptr(),
                                           SharedToolset::VersionNumberString().Ptr());
}

PObj::CUnicodeString CApplicationDebugImpl::GetDefaultRegistryRelative(const PObj::CUnicodeString& applicationName)
{
    return PObj::CUnicodeString::Formatted(L"./Software/Zarvo/%s/%s", applicationName.Ptr(),
                                           SharedToolset::VersionNumberString().Ptr());
}

PObj::CUnicodeString CApplicationDebugImpl::GetDefaultDumpDir(const PObj::CUnicodeString& relativePath)
{
    return PObj::FileSystem::MergePath(GetDebugStoreDir(relativePath), L"Dumps");
}

PObj::CUnicodeString CApplicationDebugImpl::GetDebugStoreDir(const PObj::CUnicodeString& relativePath)
{
    // The per-user data folder serves whether or not the process runs as a service (it never
    // does here).
    PObj::CUnicodeString relative = relativePath;
    // Drops each leading "./" so that none ends up inside the joined path: "././A/B" becomes "A/B"
    // after two rounds.
    while (relative.Length() >= 2 && relative[0] == L'.' && relative[1] == L'/')
        relative = relative.Mid(2);
    return PObj::FileSystem::MergePath(Internal::GetUserDataFolder(), relative);
}

// --- CApplicationDebugRegistrator -------------------------------------------------------------

CApplicationDebugRegistrator::CApplicationDebugRegistrator(IApplicationDebug* applicationDebug)
{
    ApplicationDebug::GetHolder().Register(applicationDebug);
}

CApplicationDebugRegistrator::~CApplicationDebugRegistrator()
{
    ApplicationDebug::GetHolder().Release();
}

}  // namespace DebugTools
