// A library with its own copy of the toolset, used to check that diagnostics are process-wide.
#include "DiagnosticsModule.h"

#include "PObj/ModuleStartup.h"
#include "Toolset/Diagnostics/ApplicationDebug.h"
#include "Toolset/Diagnostics/AtExit.h"
#include "Toolset/Diagnostics/Log.h"

extern "C" PELM_EXPORT DebugTools::IApplicationDebug* DiagnosticsModuleGetAppDebug()
{
    return DebugTools::GetAppDebug();
}

extern "C" PELM_EXPORT void DiagnosticsModuleWriteMainLog(const wchar_t* text)
{
    DebugTools::GetLog() << text;
}

extern "C" PELM_EXPORT bool DiagnosticsModuleAddAtExit(void (*callback)(void*), void* data)
{
    IAtExit* list = DebugTools::CAtExitRegistrator::GetObjectW();
    if (!list)
        return false;
    list->AddCallback(callback, data);
    return true;
}
