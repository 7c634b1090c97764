// Members of later shell classes used by the statistics records.
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/ShellStatistic.h"

#include "PObj/Ptr.h"
#include "SendOut/SendOut.h"
#include "Wemu/SetupBaseAutoSync.h"

int CShellStatistic::FormatFromDestination(int destination)
{
    PObj::CPtr<ISendOut> sendOut = PObj::CreateObject<ISendOut>(L"SendOutClass");
    if (sendOut == nullptr)
        POBJ_INTERNAL_ERROR();
    return sendOut->FormatFromDestination(destination);
}

