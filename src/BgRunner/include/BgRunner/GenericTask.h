// Background tasks: a task runs in a worker process and reports to its callback there.
#pragma once

#include "PObj/Object.h"
#include "PObj/Ptr.h"

enum TGenericTaskState {
    GTS_NotStarted = 0,
    GTS_Started = 1,
    GTS_InProgress = 2,  // accepted where Started is; no task sets it
    GTS_Autonomous = 3,
    GTS_Finished = 4,
    GTS_FinishedAfterCancel = 5,  // Finished | Started
};

// What a running task talks to; lives for the duration of Execute.
class PELM_EXPORT IGenericTaskCallback {
public:
    // False asks the task to stop.
    virtual bool PumpMessages() = 0;
    virtual bool IsCancelled() const = 0;
    virtual void ReportPercentage(int percentage) = 0;
    // Any registered, serialisable object; not null.
    virtual void ReportExtraInfo(const PObj::IObject* information) = 0;
    virtual void NotifyProcessingStart() = 0;
    virtual void NotifyProcessingBecomeAutonomous(bool autonomous) = 0;
    virtual void NotifyProcessingEnd() = 0;

protected:
    ~IGenericTaskCallback() {}
};

// A registered creatable class whose Serialize carries its whole state, so that it can travel to a
// worker and back inside a CBufferedObject.
class PELM_EXPORT IGenericTask : public virtual PObj::IObject {
public:
    virtual TGenericTaskState GetState() const = 0;
    virtual void Execute(PObj::IObject* context, IGenericTaskCallback* callback) = 0;
    // Called by the application on a finished task it will not deliver.
    virtual void RemoveTemporaryData() = 0;
    ~IGenericTask() override {}
};

namespace GenericTask {

// The standard execution of a task: started, the work, autonomous, and always at the end finished
// (or finished after cancellation). A null callback or a task not in its first state is an
// internal error.
template <typename TWork>
void ExecuteStandard(TGenericTaskState& state, IGenericTaskCallback* callback, TWork&& work)
{
    if (callback == nullptr || state != GTS_NotStarted) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    state = GTS_Started;
    callback->NotifyProcessingStart();
    try {
        work();
        if (state != GTS_Started && state != GTS_InProgress)
            POBJ_INTERNAL_ERROR();
        state = GTS_Autonomous;
        callback->NotifyProcessingBecomeAutonomous(true);
    } catch (...) {
        state = callback->IsCancelled() ? GTS_FinishedAfterCancel : GTS_Finished;
        callback->NotifyProcessingEnd();
        throw;
    }
    state = callback->IsCancelled() ? GTS_FinishedAfterCancel : GTS_Finished;
    callback->NotifyProcessingEnd();
}

}  // namespace GenericTask
