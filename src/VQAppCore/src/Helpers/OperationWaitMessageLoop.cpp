// The operation wait loop.
#include "VQAppCore/OperationWaitMessageLoop.h"

#include "Cocoa/NSEvent.h"
#include "Engine/Batch.h"
#include "PObj/Base.h"
#include "VQAppCore/BatchProcessUI.h"

COperationWaitMessageLoop::COperationWaitMessageLoop(TA::IOperation* operation) : operation(operation)
{
    if (!operation)
        POBJ_INTERNAL_ERROR();
    SetTimer(PollMilliseconds);
    auto* wakes = dynamic_cast<IOperationWakeUp*>(operation);
    if (!wakes)
        return;
    // The loop's thread lets the operation advance at its next pass.
    waking = std::make_unique<CLoopWakeUp>([this] { woken(); });
    if (!wakes->SetWakeUp(waking->Function()))
        waking.reset();
}

COperationWaitMessageLoop::~COperationWaitMessageLoop()
{
    SetTimer(0);
    if (cancelling) {
        onCancel.reset();
        cancelling->SetCancelWakeUp(std::move(cancelWakeUpBefore));
    }
    if (waking) {
        waking.reset();
        if (auto* wakes = dynamic_cast<IOperationWakeUp*>(operation.Ptr()))
            wakes->SetWakeUp(nullptr);
    }
}

bool COperationWaitMessageLoop::Wakes() const
{
    return waking != nullptr;
}

int COperationWaitMessageLoop::WakeUps() const
{
    return wakeUps;
}

void COperationWaitMessageLoop::DoMessageLoop()
{
    // The first Update hands the work out: nothing would wake the loop before it.
    if (waking && operation && operation->IsRunning())
        Advance();
    CMessageLoop::DoMessageLoop();
}

BOOL COperationWaitMessageLoop::Continue()
{
    return CMessageLoop::Continue() && operation && operation->IsRunning();
}

void COperationWaitMessageLoop::OnTimer()
{
    SetTimer(PollMilliseconds);
    Advance();
}

void COperationWaitMessageLoop::Advance()
{
    if (operation)
        operation->Update();
}

void COperationWaitMessageLoop::WakeOnCancel(CBatchProcessUI* ui)
{
    if (!ui || cancelling)
        return;
    cancelling = ui;
    cancelWakeUpBefore = ui->CancelWakeUp();
    onCancel = std::make_unique<CLoopWakeUp>([this, before = cancelWakeUpBefore] {
        advanceNow();
        if (before)
            before();
    });
    ui->SetCancelWakeUp(onCancel->Function());
}

void COperationWaitMessageLoop::woken()
{
    wakeUps++;
    advanceNow();
}

void COperationWaitMessageLoop::advanceNow()
{
    Advance();
    // The pass that waits for events ends at once when the operation is over, not at the end of its
    // slice.
    if (!Continue() && NSApp)
        NSApp->postEvent(NSEvent::otherEventWithType(NSAppKitDefined, nullptr, 0, 0, 0), false);
}
