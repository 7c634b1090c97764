// The library's own start and end: usage statistics are collected from its load to its unload.
#include "PObj/ModuleStartup.h"
#include "VQSharedLib/Statistics.h"

void InitializeModule()
{
    CVQStatisticController::instance()->beginCollectStaistic();
}

void DeinitializeModule()
{
    CVQStatisticController::instance()->finishCollectStatistic();
}
