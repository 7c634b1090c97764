// A probe library that registers one class, named after the library's letter.
#include "PObj/Core.h"
#include "PObj/ModuleStartup.h"
#include "ProbeModule.h"

namespace {

bool sawLaterClass = false;

class CProbe : public IInterfacesProbe {
public:
    PObj::CUnicodeString Name() const override { return L"Probe " PROBE_MODULE_LETTER; }
};

PObj::CClassRegistrar<CProbe> probeRegistrar(L"InterfacesTestModule" PROBE_MODULE_LETTER ".Probe");

}  // namespace

void InitializeModule()
{
    sawLaterClass = PObj::IsClassRegistered(PROBE_LATER_CLASS_NAME);
}

extern "C" PELM_EXPORT bool ProbeSawLaterClass()
{
    return sawLaterClass;
}
