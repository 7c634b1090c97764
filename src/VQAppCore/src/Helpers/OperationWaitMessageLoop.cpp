// The operation wait loop.
#include "VQAppCore/OperationWaitMessageLoop.h"

#include "Cocoa/NSEvent.h"
#include "Cocoa/NSRunLoop.h"
#include "Engine/Batch.h"
#include "PObj/Base.h"

// What a wake-up reaches: the loop while it lives, on the thread that runs it.
struct COperationWaitMessageLoop::CWaking {
    COperationWaitMessageLoop* loop = nullptr;
    NSRunLoop* runLoop = nullptr;
};

COperationWaitMessageLoop::COperationWaitMessageLoop(TA::IOperation* operation) : operation(operation)
{
    if (!operation)
        POBJ_INTERNAL_ERROR();
    SetTimer(PollMilliseconds);
    auto* wakes = dynamic_cast<IOperationWakeUp*>(operation);
    if (!wakes)
        return;
    auto state = std::make_shared<CWaking>();
    state->loop = this;
    state->runLoop = NSRunLoop::currentRunLoop();
    // Called on a worker thread: the loop's thread lets the operation advance at its next pass.
    const bool given = wakes->SetWakeUp([state] {
        state->runLoop->performBlock([state] {
            if (state->loop)
                state->loop->woken();
        });
    });
    if (given)
        waking = state;
    else
        state->loop = nullptr;
}

COperationWaitMessageLoop::~COperationWaitMessageLoop()
{
    SetTimer(0);
    if (waking) {
        waking->loop = nullptr;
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

void COperationWaitMessageLoop::woken()
{
    wakeUps++;
    Advance();
    // The pass that waits for events ends at once when the operation is over, not at the end of its
    // slice.
    if (!Continue() && NSApp)
        NSApp->postEvent(NSEvent::otherEventWithType(NSAppKitDefined, nullptr, 0, 0, 0), false);
}
