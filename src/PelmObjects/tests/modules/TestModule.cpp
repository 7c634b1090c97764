// A test module, built twice: each registers its greeter under its own name and creates the
// other module's greeter by name.
#include "PObj/Core.h"
#include "PObj/ModuleStartup.h"
#include "TestModules.h"

namespace {

int attachCount = 0;
int initializeCount = 0;

class CGreeter : public ITestGreeter {
public:
    PObj::CUnicodeString Greeting() const override { return L"Hello from " TEST_MODULE_LETTER; }
};

PObj::CClassRegistrar<CGreeter> greeterRegistrar(L"TestModule" TEST_MODULE_LETTER ".Greeter");

}  // namespace

bool PelmDllMain(HINSTANCE, unsigned reason, void*)
{
    if (reason == 1)
        attachCount++;
#ifdef TEST_MODULE_FAILS_TO_START
    return reason != 1;
#else
    return true;
#endif
}

void InitializeModule()
{
    initializeCount++;
}

extern "C" PELM_EXPORT const TestModuleInfo* GetTestModuleInfo()
{
    static PObj::CUnicodeString path;
    static TestModuleInfo info;
    path = PObj::FileSystem::GetCurrentModuleFileName();
    info = TestModuleInfo{path.Ptr(), PObj::GetCurrentModuleHandle(), attachCount, initializeCount, &__PelmObjUsed};
    return &info;
}

extern "C" PELM_EXPORT ITestGreeter* CreateOtherGreeter()
{
    PObj::CPtr<ITestGreeter> greeter = PObj::CreateObject<ITestGreeter>(L"TestModule" TEST_OTHER_LETTER ".Greeter");
    ITestGreeter* raw = greeter;
    if (raw)
        raw->addRef();  // handed over with one reference
    return raw;
}
