// The process-wide session of the engine, its background processes and its debug support.
#pragma once

#include "Engine/EngineTypes.h"
#include "Toolset/Cocoa/UICallback.h"

class IBatchOptions;
class IBatchPage;

// The user session, "Engine.UserSession": one object per process, whatever number of times it is
// created. Slots 6, 8, 12, 13 and 14 are fixed.
class PELM_EXPORT IUserSession : public virtual PObj::IObject {
public:
    virtual uint32_t GetModes() const = 0;                                            // 1
    virtual void SetModes(uint32_t modes) = 0;                                        // 2
    virtual PObj::CUnicodeString GetUserName() const = 0;                             // 3
    virtual void SetCustomDictionaryPath(const PObj::CUnicodeString& path) = 0;       // 4
    virtual PObj::CUnicodeString GetLanguageDatabaseClassName() const = 0;            // 5
    virtual void SetScanDialogTitle(const PObj::CUnicodeString& title) = 0;           // 6
    virtual PObj::CUnicodeString GetScanDialogTitle() const = 0;                      // 7
    virtual void SetApplicationName(const PObj::CUnicodeString& name) = 0;            // 8
    virtual PObj::CUnicodeString GetApplicationName() const = 0;                      // 9
    virtual PObj::CUnicodeString GetCustomDictionaryPath() const = 0;                 // 10
    virtual void SetUserName(const PObj::CUnicodeString& name) = 0;                   // 11
    // Exactly what SetUICallback installed, null too.
    virtual IUICallback* GetUICallback() const = 0;                                   // 12
    virtual void SetUICallback(IUICallback* callback) = 0;                            // 13
    virtual void Initialize() = 0;                                                    // 14
    // Long operations and progress dialogs go to the installed callback; without one nothing
    // happens (no operation is active, no dialog is made).
    virtual void BeginLongOperation(const PObj::CUnicodeString& caption) = 0;
    virtual void EndLongOperation() = 0;
    virtual bool HasActiveLongOperation() const = 0;
    virtual PObj::CPtr<ISimpleProgressDialog> CreateSimpleProgressDialog(const PObj::CUnicodeString& caption) = 0;
    ~IUserSession() override {}
};

// How background processes synchronise.
struct CSynchronizeOptions {
    bool UseSemaphore = false;
    int Count = -1;
    PObj::CUnicodeString SemaphoreName;
    PObj::CUnicodeString WakeEventName;
};

// "Engine.BackgroundProcessesManager". Slots 1, 2, 3 and 9 are fixed.
class PELM_EXPORT IBackgroundProcessesManager : public virtual PObj::IObject {
public:
    virtual void SetProcessesCount(int count) = 0;                            // 1
    virtual void SetSynchronizeOptions(const CSynchronizeOptions& options) = 0;  // 2
    // Pre-starts the workers for the options; returns at once.
    virtual void WarmUp(const IBatchOptions* options) = 0;                    // 3
    virtual void EndOfRun() = 0;                                              // 4
    virtual int GetProcessesCount() const = 0;                                // 5
    virtual CSynchronizeOptions GetSynchronizeOptions() const = 0;            // 6
    virtual int GetMaxProcessesCount() const = 0;                             // 7
    virtual bool IsWarmedUp() const = 0;                                      // 8
    virtual void SetMaxProcessesCount(int count) = 0;                         // 9
    ~IBackgroundProcessesManager() override {}
};

// "Engine.DebugEngineSupportClass"; its attribute word (IBinaryAttributes, TDebugEngineAttributes)
// is one per process.
class PELM_EXPORT IDebugEngineSupport : public virtual PObj::IObject {
public:
    // Told of each page kept in the page cache at a trim; may ignore it.
    virtual void OnPageKeptInCache(IBatchPage* page) = 0;
    ~IDebugEngineSupport() override {}
};
