// A wake-up that another thread calls to have an action run on the thread that made it: the action
// runs at that thread's next run-loop pass, while the wake-up object lives.
#pragma once

#include <functional>
#include <memory>

#include "VQAppCore/VQAppCoreBase.h"

class VQAPPCORE_API CLoopWakeUp {
public:
    explicit CLoopWakeUp(std::function<void()> action);
    // The action never runs afterwards, even for a call already made.
    ~CLoopWakeUp();
    CLoopWakeUp(const CLoopWakeUp&) = delete;
    CLoopWakeUp& operator=(const CLoopWakeUp&) = delete;

    // What to give the other thread; any thread may call it, any number of times.
    std::function<void()> Function() const;

private:
    struct CState;
    std::shared_ptr<CState> state;
};
