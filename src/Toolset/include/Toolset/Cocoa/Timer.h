// One-shot timers of the owning thread, all served by one dispatch timer source that is always set
// for the soonest of them.
#pragma once

#include <cstdint>

namespace PObjExt {

// A subclass implements OnTimer; SetTimer arms the timer once. A periodic timer arms itself again
// from OnTimer (counting from the moment the due timers were dispatched). All timers belong to the
// thread that created the first of them, until no timer is armed and the last one is destroyed.
class CTimer {
public:
    CTimer();
    virtual ~CTimer();
    CTimer(const CTimer&) = delete;
    CTimer& operator=(const CTimer&) = delete;

    // Arms the timer to fire once after the milliseconds (replacing an earlier arming); 0 stops it; a
    // negative value stops it and is an internal error. Called on another thread than the main one,
    // the request is handed to the main loop, which arms (or stops) the timer when it next runs.
    void SetTimer(int milliseconds);
    bool IsTimerActive() const { return active; }
    // True while OnTimer runs.
    bool IsInTimerProc() const { return inCallback; }

    // Called once per arming when its time has come.
    virtual void OnTimer() = 0;

private:
    friend struct CTimerDispatcher;

    int64_t dueTime = 0;  // nanoseconds on the dispatch clock; 0 when never armed
    bool inCallback = false;
    bool active = false;
};

}  // namespace PObjExt
