// Callbacks run when the process shuts down, the last registered first. One list per process,
// registered under a class name and found by every module.
#pragma once

#include "PObj/Array.h"
#include "Toolset/Diagnostics/SingletonObject.h"

typedef void (*TAtExitCallback)(void* data);

class PELM_EXPORT IAtExit : public PObj::IObject {
public:
    ~IAtExit() override {}
    virtual void AddCallback(TAtExitCallback callback, void* data) = 0;
    // Adds the callback unless it is in the list already (with the same data).
    virtual void AddCallbackSingleton(TAtExitCallback callback, void* data) = 0;
    virtual void ProcessAll() = 0;

    // Runs the callbacks of the process's list.
    static void OnExit();
};

namespace DebugTools {

inline constexpr const wchar_t* AtExitImplClassName = L"DebugTools.AtExitImplClassName";
typedef CSingletonRegistrator<&AtExitImplClassName> CAtExitSingletonRegistrator;

CGlobalObjectCachedPtr<IAtExit>& GetCachedPtr();
CAtExitSingletonRegistrator& GetHolder();

class CAtExitImpl : public IAtExit {
public:
    CAtExitImpl();
    ~CAtExitImpl() override;
    void AddCallback(TAtExitCallback callback, void* data) override;
    void AddCallbackSingleton(TAtExitCallback callback, void* data) override;
    void ProcessAll() override;

private:
    bool processing;
    PObj::CArray<TAtExitCallback> callbacks;
    PObj::CArray<void*> data;
};

// Makes the process's list and registers it for its lifetime.
class CAtExitRegistrator {
public:
    CAtExitRegistrator();
    ~CAtExitRegistrator();
    CAtExitRegistrator(const CAtExitRegistrator&) = delete;
    CAtExitRegistrator& operator=(const CAtExitRegistrator&) = delete;

    // The process's list, or null.
    static IAtExit* GetObjectW();
};

}  // namespace DebugTools
