// One-shot timers: a list sorted by due time (the soonest last) and one dispatch timer source.
#include "Toolset/Cocoa/Timer.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

#include "Cocoa/DispatchSource.h"
#include "Cocoa/NSRunLoop.h"
#include "PObj/Array.h"
#include "PObj/Object.h"

namespace PObjExt {

// The timers of the module and the system timer serving them; used on the owning thread only.
struct CTimerDispatcher {
    static PObj::CArray<CTimer*>& ActiveTimers()
    {
        static PObj::CArray<CTimer*>* timers = new PObj::CArray<CTimer*>;  // outlives static timers
        return *timers;
    }
    static inline int64_t currentTime = 0;
    static inline dispatch_source_t timerId = nullptr;
    static inline bool inGlobalTimerProc = false;
    static inline std::atomic<uint32_t> threadId{0};

    static int64_t Now() { return static_cast<int64_t>(dispatch_time(DISPATCH_TIME_NOW, 0)); }

    static int IndexOf(const CTimer* timer)
    {
        PObj::CArray<CTimer*>& timers = ActiveTimers();
        for (int i = 0; i < timers.Size(); i++)
            if (timers[i] == timer)
                return i;
        return -1;
    }

    static void Remove(CTimer* timer)
    {
        const int index = IndexOf(timer);
        if (index >= 0) {
            ActiveTimers().DeleteAt(index, 1);
            timer->active = false;
        }
    }

    // Past every timer due no later than this one: of equal due times the one armed first fires
    // first.
    static void Insert(CTimer* timer)
    {
        if (IndexOf(timer) >= 0) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        PObj::CArray<CTimer*>& timers = ActiveTimers();
        const int64_t due = timer->dueTime - currentTime;
        int index = timers.Size();
        while (index > 0 && timers[index - 1]->dueTime - currentTime <= due)
            index--;
        timers.InsertAt(timer, index);
        timer->active = true;
    }

    static void CancelGlobalTimer()
    {
        if (timerId) {
            dispatch_source_t source = timerId;
            timerId = nullptr;
            dispatch_source_cancel(source);
            dispatch_release(source);
        }
    }

    static void SetGlobalTimer()
    {
        PObj::CArray<CTimer*>& timers = ActiveTimers();
        if (timers.IsEmpty() || timerId) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        dispatch_source_t source =
            dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0, dispatch_get_current_queue());
        if (!source)
            PObj::GenerateCheckLastError();
        dispatch_source_set_event_handler(source, [source] { GlobalTimerProc(nullptr, 0, source, Now()); });
        int64_t delay = timers.Last()->dueTime - currentTime;
        if (delay < 1)
            delay = 1;
        dispatch_source_set_timer(source, dispatch_time(DISPATCH_TIME_NOW, delay), static_cast<uint64_t>(delay), 0);
        timerId = source;
        dispatch_resume(source);
    }

    static void GlobalTimerProc(HWND, UINT, dispatch_source_t source, int64_t now)
    {
        if (inGlobalTimerProc || source != timerId)
            return;
        PObj::CBoolLock dispatching(inGlobalTimerProc);
        currentTime = now;
        CancelGlobalTimer();
        PObj::CArray<CTimer*>& timers = ActiveTimers();
        while (!timers.IsEmpty()) {
            CTimer* timer = timers.Last();
            if (timer->dueTime - currentTime > 0) {
                SetGlobalTimer();
                break;
            }
            timers.DeleteAt(timers.Size() - 1, 1);
            timer->active = false;
            CallTimerProc(timer);
        }
    }

    static void CallTimerProc(CTimer* timer)
    {
        timer->inCallback = true;
        try {
            timer->OnTimer();
        } catch (PObj::CException* e) {
            timer->inCallback = false;
            PObj::Warning(e);
            e->Delete();
            return;
        } catch (...) {
            timer->inCallback = false;
            throw;
        }
        timer->inCallback = false;
    }
};

namespace {

// Timers alive in the process, each with a serial number, so that a request handed to the main loop
// reaches its timer only while that timer still exists (and is not a new one at the same address).
struct CLiveTimers {
    std::mutex lock;
    std::unordered_map<const CTimer*, uint64_t> serials;
    uint64_t nextSerial = 1;
};
CLiveTimers& LiveTimers()
{
    static CLiveTimers* live = new CLiveTimers;  // outlives static timers
    return *live;
}

}  // namespace

CTimer::CTimer()
{
    {
        CLiveTimers& live = LiveTimers();
        std::lock_guard<std::mutex> guard(live.lock);
        live.serials[this] = live.nextSerial++;
    }
    const uint32_t self = GetCurrentThreadId();
    uint32_t owner = 0;
    if (!CTimerDispatcher::threadId.compare_exchange_strong(owner, self) && owner != self)
        POBJ_INTERNAL_ERROR();  // timers belong to another thread
}

CTimer::~CTimer()
{
    {
        CLiveTimers& live = LiveTimers();
        std::lock_guard<std::mutex> guard(live.lock);
        live.serials.erase(this);
    }
    try {
        SetTimer(0);
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
    if (CTimerDispatcher::ActiveTimers().IsEmpty())
        CTimerDispatcher::threadId = 0;
}

void CTimer::SetTimer(int milliseconds)
{
    using D = CTimerDispatcher;
    if (!NSRunLoop::isMainThread()) {
        // The list and the system timer belong to the main loop: the request goes there, and the
        // callback runs there too. A timer destroyed before the loop takes the request is left alone.
        uint64_t serial = 0;
        {
            CLiveTimers& live = LiveTimers();
            std::lock_guard<std::mutex> guard(live.lock);
            auto found = live.serials.find(this);
            if (found == live.serials.end()) {
                POBJ_INTERNAL_ERROR();
                return;
            }
            serial = found->second;
        }
        dispatch_async(dispatch_get_main_queue(), [this, serial, milliseconds] {
            {
                CLiveTimers& live = LiveTimers();
                std::lock_guard<std::mutex> guard(live.lock);
                auto found = live.serials.find(this);
                if (found == live.serials.end() || found->second != serial)
                    return;
            }
            SetTimer(milliseconds);
        });
        return;
    }
    if (!D::inGlobalTimerProc)
        D::currentTime = D::Now();
    D::Remove(this);
    if (D::ActiveTimers().IsEmpty())
        D::CancelGlobalTimer();
    if (milliseconds < 0) {
        // Stopped first, so that the timer is idle whether the report returns or not.
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (milliseconds == 0)
        return;

    dueTime = static_cast<int64_t>(milliseconds) * 1000000 + D::currentTime;
    D::Insert(this);
    if (D::inGlobalTimerProc)
        return;  // the dispatcher sets the system timer when it is done
    PObj::CArray<CTimer*>& timers = D::ActiveTimers();
    if (timers.Size() == 1) {
        D::SetGlobalTimer();
    } else if (timers.Last() == this) {
        D::CancelGlobalTimer();
        D::SetGlobalTimer();
    }
}

}  // namespace PObjExt
