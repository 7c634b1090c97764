// A stand-in for the suite's library whose second self-check never ends by itself: it waits for
// ever (built with PELM_STOPPING_HANGS, for the run's time limit) or crashes; the first passes and
// the third never runs.
#include <chrono>
#include <cstdlib>
#include <thread>

#include "PObj/MessageBox.h"
#include "PObj/ModuleStartup.h"
#include "PObj/Ptr.h"
#include "PObjSelfCheck/SelfCheckInterfaces.h"

namespace {

TSelfCheckEntryHook entryHook = nullptr;
const char* const names[] = {"testFirst", "testStops", "testLater", nullptr};

void enter(const char* name)
{
    if (entryHook != nullptr)
        entryHook(name);
}

class CStoppingTestObject : public ITestObject {
public:
    void DoTest() override
    {
        enter(names[0]);
        PObj::MessageBoxW(nullptr, L"first runs", nullptr, 0);
        enter(names[1]);
#ifdef PELM_STOPPING_HANGS
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
#else
        std::abort();
#endif
    }
    void Serialize(PObj::CArchive&) override {}
};

PObj::CClassRegistrar<CStoppingTestObject> registrar(L"TestDllObject");

}  // namespace

extern "C" {
PELM_EXPORT bool TestInit()
{
    return true;
}
PELM_EXPORT void StartProcess() {}
PELM_EXPORT void FinishProcess() {}
PELM_EXPORT void TestDeinit() {}
PELM_EXPORT void SetSelfCheckEntryHook(TSelfCheckEntryHook hook)
{
    entryHook = hook;
}
PELM_EXPORT const char* const* GetSelfCheckEntries()
{
    return names;
}
}
