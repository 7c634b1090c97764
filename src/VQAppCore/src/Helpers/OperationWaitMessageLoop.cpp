// The operation wait loop.
#include "VQAppCore/OperationWaitMessageLoop.h"

#include "PObj/Base.h"

COperationWaitMessageLoop::COperationWaitMessageLoop(TA::IOperation* operation) : operation(operation)
{
    if (!operation)
        POBJ_INTERNAL_ERROR();
    SetTimer(PollMilliseconds);
}

COperationWaitMessageLoop::~COperationWaitMessageLoop()
{
    SetTimer(0);
}

BOOL COperationWaitMessageLoop::Continue()
{
    return CMessageLoop::Continue() && operation && operation->IsRunning();
}

void COperationWaitMessageLoop::OnTimer()
{
    SetTimer(PollMilliseconds);
    if (operation)
        operation->Update();
}
