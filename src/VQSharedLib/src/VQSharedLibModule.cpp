// The library's own start and end: its interface strings and the scripting terms are set up when
// it loads, and usage statistics are collected from its load to its unload.
#include "PObj/ModuleStartup.h"
#include "VQSharedLib/InterfaceStrings.h"
#include "VQSharedLib/SdefXml.h"
#include "VQSharedLib/Statistics.h"

void InitializeModule()
{
    VQSharedLibLocalizedStrings::load();
    // The first use of the term table: it is read now, before any client builds a definition.
    SetSdefErrorEnumeratorTerm(SOLocalizedValue::valueWithKey(NSStr("errorEnum").get()));
    CVQStatisticController::instance()->beginCollectStaistic();
}

void DeinitializeModule()
{
    CVQStatisticController::instance()->finishCollectStatistic();
}
