// Wake-ups through the run loop of the thread that waits.
#include "VQAppCore/LoopWakeUp.h"

#include "Cocoa/NSRunLoop.h"

// The action and its thread's loop; the action is dropped on that thread when the object goes.
struct CLoopWakeUp::CState {
    std::function<void()> action;
    NSRunLoop* loop = nullptr;
};

CLoopWakeUp::CLoopWakeUp(std::function<void()> action) : state(std::make_shared<CState>())
{
    state->action = std::move(action);
    state->loop = NSRunLoop::currentRunLoop();
}

CLoopWakeUp::~CLoopWakeUp()
{
    state->action = nullptr;
}

std::function<void()> CLoopWakeUp::Function() const
{
    std::shared_ptr<CState> shared = state;
    return [shared] {
        shared->loop->performBlock([shared] {
            // A copy: the action may end the object that holds it.
            if (std::function<void()> action = shared->action)
                action();
        });
    };
}
