// A stand-in for the suite's library: three self-checks, of which the second breaks two expectations
// (the second one in a forked child) and then raises, so that the third never runs. For the tests
// that check what the program running it was given, it first copies the program's environment into
// the file PELM_STANDIN_ENVIRONMENT_FILE names, when that is set.
#include <cstdlib>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "PObj/MessageBox.h"
#include "PObj/ModuleStartup.h"
#include "PObj/Ptr.h"
#include "PObjSelfCheck/SelfCheckInterfaces.h"

namespace {

TSelfCheckEntryHook entryHook = nullptr;
const char* const names[] = {"testFirst", "testBroken", "testLater", nullptr};

// The stand-in runs its self-checks whatever the host selects.
void enter(const char* name)
{
    if (entryHook != nullptr)
        (void)entryHook(name);
}

class CFailingTestObject : public ITestObject {
public:
    void DoTest() override
    {
        if (const char* file = std::getenv("PELM_STANDIN_ENVIRONMENT_FILE"))
            std::ofstream(file, std::ios::binary) << std::ifstream("/proc/self/environ", std::ios::binary).rdbuf();
        enter(names[0]);
        PObj::MessageBoxW(nullptr, L"first runs", nullptr, 0);
        enter(names[1]);
        PObj::GenerateInternalError(0, "../BrokenTest", 41, 0);
        pid_t child = fork();
        if (child == 0) {
            PObj::GenerateInternalError(1, "../BrokenTest", 57, 2);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        PObj::GenerateCheck(PObj::ERR_BAD_ARCHIVE, L"broken archive");
    }
    void Serialize(PObj::CArchive&) override {}
};

PObj::CClassRegistrar<CFailingTestObject> registrar(L"TestDllObject");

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
