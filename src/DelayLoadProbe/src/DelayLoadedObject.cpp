// The probe that the object self-check loads on demand: it registers "DelayLoadedObject" when it
// is loaded, and its object checks from inside this module that it is of that registered class.
#include "PObj/ModuleStartup.h"
#include "PObj/Ptr.h"
#include "PObjSelfCheck/SelfCheckInterfaces.h"

namespace {

const char* const probeSource = "DelayLoadedObject";

class CDelayLoadedObject : public IDelayLoadedObject {
public:
    void Check() override
    {
        if (!PObj::IsObjectOfClass(this, L"DelayLoadedObject"))
            PObj::GenerateInternalError(0, probeSource, __LINE__, 0);
        if (!PObj::IsRegisteredClassName(L"DelayLoadedObject"))
            PObj::GenerateInternalError(0, probeSource, __LINE__, 0);
    }
    ~CDelayLoadedObject() override {}
};

PObj::CClassRegistrar<CDelayLoadedObject> registrar(L"DelayLoadedObject");

}  // namespace

void InitializeModule() {}
void DeinitializeModule() {}
