#include "DeviceThread.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <pthread.h>
#include <thread>

#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSRunLoop.h"
#include "ImageCapture/ICDevice.h"
#include "PObj/Base.h"

NSString* const ICErrorDomain = NSStr("com.zarvo.ImageCapture").detach();

namespace ImageCaptureImpl {

namespace {

// Set once the device thread's object is destroyed with the process's statics: a device released by
// a later static destructor posts its closing job, which is dropped (the object, its lock and its
// queue are gone). Constant-initialised and never destroyed itself.
std::atomic<bool> threadDestroyed{false};

}  // namespace

std::atomic<bool>& ScanEndedMidPage()
{
    static std::atomic<bool> ended{false};
    return ended;
}

namespace {

// SANE backends that read through a thread of their own (sanei_thread) let it be cancelled
// asynchronously, also while it ends itself with pthread_exit. The C library loads its unwinder on the
// first thread exit or cancel of the process, under the dynamic loader's lock; a reader cancelled
// inside that load dies holding the lock, and every later dlclose (sane_exit) and the process's exit
// wait for it for ever. A thread ended once with pthread_exit before any backend runs leaves the
// unwinder loaded, so no backend thread takes that lock when it ends or is cancelled.
void LoadThreadUnwinder()
{
    static std::once_flag once;
    std::call_once(once, [] {
        pthread_t thread;
        if (pthread_create(&thread, nullptr, [](void*) -> void* { pthread_exit(nullptr); }, nullptr) == 0)
            pthread_join(thread, nullptr);
    });
}

class DeviceThread {
public:
    static DeviceThread& shared()
    {
        static DeviceThread instance;
        return instance;
    }

    // False (the job dropped) once the device work has ended.
    bool post(std::function<void()> job)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (ended)
            return false;
        if (!worker.joinable())
            worker = std::thread([this] { run(); });
        jobs.push_back(std::move(job));
        wake.notify_one();
        return true;
    }

    bool isCurrent() const { return worker.joinable() && std::this_thread::get_id() == worker.get_id(); }

    bool saneStarted()
    {
        if (!saneTried) {
            saneTried = true;
            LoadThreadUnwinder();
            SANE_Int version = 0;
            saneRunning = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
        }
        return saneRunning;
    }

    // Lets the queued jobs run, closes SANE on the device thread and ends the thread (not from the
    // device thread). Later jobs are dropped: the handles they would use are gone with SANE.
    void end()
    {
        if (isCurrent())
            POBJ_INTERNAL_ERROR();  // the device thread cannot end itself
        finish(true);
    }

    // At the process's exit SANE's backends may already be destroyed: the thread ends without
    // closing SANE (the program that wanted it closed has called end()).
    ~DeviceThread()
    {
        finish(false);
        threadDestroyed = true;
    }

private:
    void finish(bool closeSane)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
            exitSane = closeSane;
            ended = closeSane;
            wake.notify_one();
        }
        if (worker.joinable())
            worker.join();
    }

    void run()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [this] { return stopping || !jobs.empty(); });
                if (jobs.empty())
                    break;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            job();
        }
        std::lock_guard<std::mutex> lock(mutex);
        if (saneRunning && exitSane) {
            sane_exit();
            saneRunning = false;
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    std::thread worker;
    bool stopping = false;
    bool exitSane = false;
    bool ended = false;
    // Device thread only.
    bool saneTried = false;
    bool saneRunning = false;
};

std::atomic<int> runningScans{0};

}  // namespace

void PostDeviceJob(std::function<void()> job)
{
    if (threadDestroyed)
        return;
    DeviceThread::shared().post(std::move(job));
}

void RunDeviceJob(const std::function<void()>& job)
{
    if (threadDestroyed)
        return;
    DeviceThread& thread = DeviceThread::shared();
    if (thread.isCurrent()) {
        job();
        return;
    }
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    const bool queued = thread.post([&] {
        job();
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
        done.notify_one();
    });
    if (!queued)
        return;
    std::unique_lock<std::mutex> lock(mutex);
    done.wait(lock, [&] { return finished; });
}

void DeliverToMain(std::function<void()> block)
{
    NSRunLoop::mainRunLoop()->performBlock(std::move(block));
}

bool SaneStarted()
{
    return DeviceThread::shared().saneStarted();
}

StopSignalHandlers::StopSignalHandlers()
{
    for (size_t i = 0; i < std::size(Signals); i++)
        if (sigaction(Signals[i], nullptr, &saved[i]) != 0)
            POBJ_INTERNAL_ERROR();  // reading the handler of a valid signal does not fail
}

StopSignalHandlers::~StopSignalHandlers()
{
    restore();
}

void StopSignalHandlers::restore()
{
    for (size_t i = 0; i < std::size(Signals); i++) {
        struct sigaction now;
        if (sigaction(Signals[i], nullptr, &now) == 0 && now.sa_handler != saved[i].sa_handler)
            sigaction(Signals[i], &saved[i], nullptr);
    }
}

void ScanStarted()
{
    runningScans.fetch_add(1);
}

void ScanEnded()
{
    runningScans.fetch_sub(1);
}

int RunningScans()
{
    return runningScans.load();
}

NSRef<NSError> ErrorWithCode(NSInteger code, const std::string& description)
{
    NSRef<NSDictionary> info =
        NSDictionary::dictionaryWithObject(NSStr(description), const_cast<NSString*>(NSLocalizedDescriptionKey));
    return NSError::errorWithDomain(ICErrorDomain, code, info);
}

NSRef<NSError> ErrorOfSaneStatus(SANE_Status status)
{
    const std::string text = sane_strstatus(status);
    switch (status) {
    case SANE_STATUS_CANCELLED: return ErrorWithCode(ICReturnCancelled, text);
    case SANE_STATUS_DEVICE_BUSY: return ErrorWithCode(ICReturnDeviceIsBusy, text);
    default: return ErrorWithCode(ICReturnDeviceFailed, text);
    }
}

}  // namespace ImageCaptureImpl

void ICEndDeviceWork()
{
    ImageCaptureImpl::DeviceThread::shared().end();
}

bool ICScanEndedMidPage()
{
    return ImageCaptureImpl::ScanEndedMidPage().load();
}
