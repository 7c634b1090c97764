// The application-debug object: the dump folder, the dump type and the logs of the process by
// name. One per process, registered under a class name and found by every module.
#pragma once

#include "PObj/CriticalSection.h"
#include "PObj/Map.h"
#include "PObj/Ptr.h"
#include "Toolset/Diagnostics/LogInterface.h"
#include "Toolset/Diagnostics/SingletonObject.h"

namespace DebugTools {

// Of a fixed type: a caller's other value is refused by the dump, not undefined.
enum TMiniDumpType : int {
    MDT_FullDump = 0,
    MDT_MiniDump = 1,
};

class PELM_EXPORT IApplicationDebug : public virtual PObj::IObject {
public:
    // The log under the name (the empty name is the main log), no new reference; null when none.
    virtual ILog* GetLog(const PObj::CUnicodeString& name) = 0;
    // Puts the log under the name; answers the log that was there.
    virtual PObj::CPtr<ILog> SetLog(PObj::CPtr<ILog> log, const PObj::CUnicodeString& name) = 0;
    virtual PObj::CUnicodeString GetDumpPath() const = 0;
    virtual TMiniDumpType GetDumpType() const = 0;
    ~IApplicationDebug() override {}
};

namespace ApplicationDebug {
inline constexpr const wchar_t* ApplicationDebugClassName = L"DebugTools.ApplicationDebugClassName";

typedef CSingletonRegistrator<&ApplicationDebugClassName> CRegistrator;
// This module's cached reference and its registrator.
CGlobalObjectCachedPtr<IApplicationDebug>& GetCachedPtr();
CRegistrator& GetHolder();
}  // namespace ApplicationDebug

// The process's application-debug object (kept alive by this module's cache), or null.
IApplicationDebug* GetAppDebug();

// The application-debug object of the process. Its table of logs may be used from any thread.
class CApplicationDebugImpl : public IApplicationDebug {
public:
    // The per-user dump folder of the application; the dump type from the setting "SaveFullDumps"
    // (full when set, mini otherwise), read once here.
    explicit CApplicationDebugImpl(const PObj::CUnicodeString& applicationName);
    CApplicationDebugImpl(const PObj::CUnicodeString& dumpPath, TMiniDumpType dumpType);
    ~CApplicationDebugImpl() override;

    ILog* GetLog(const PObj::CUnicodeString& name) override;
    PObj::CPtr<ILog> SetLog(PObj::CPtr<ILog> log, const PObj::CUnicodeString& name) override;
    PObj::CUnicodeString GetDumpPath() const override;
    TMiniDumpType GetDumpType() const override;

    // "./Zarvo/<name>/12.00" and "./Software/Zarvo/<name>/12.00".
    static PObj::CUnicodeString GetDefaultStoreRelative(const PObj::CUnicodeString& applicationName);
    static PObj::CUnicodeString GetDefaultRegistryRelative(const PObj::CUnicodeString& applicationName);
    // The diagnostics folder of the relative path, and its "Dumps" folder.
    static PObj::CUnicodeString GetDefaultDumpDir(const PObj::CUnicodeString& relativePath);
    static PObj::CUnicodeString GetDebugStoreDir(const PObj::CUnicodeString& relativePath);

private:
    PObj::CUnicodeString dumpPath;
    TMiniDumpType dumpType;
    mutable PObj::CCriticalSection lock;
    PObj::CPtr<ILog> mainLog;
    PObj::CUnicodeString lastName;
    PObj::CPtr<ILog> lastLog;
    PObj::CMap<PObj::CUnicodeString, PObj::CPtr<ILog>> logs;
};

// Registers the object for its lifetime.
class CApplicationDebugRegistrator {
public:
    explicit CApplicationDebugRegistrator(IApplicationDebug* applicationDebug);
    ~CApplicationDebugRegistrator();
    CApplicationDebugRegistrator(const CApplicationDebugRegistrator&) = delete;
    CApplicationDebugRegistrator& operator=(const CApplicationDebugRegistrator&) = delete;
};

}  // namespace DebugTools
