#include "DeviceThread.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSRunLoop.h"
#include "ImageCapture/ICDevice.h"

NSString* const ICErrorDomain = NSStr("com.zarvo.ImageCapture").detach();

namespace ImageCaptureImpl {

namespace {

class DeviceThread {
public:
    static DeviceThread& shared()
    {
        static DeviceThread instance;
        return instance;
    }

    void post(std::function<void()> job)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!worker.joinable())
            worker = std::thread([this] { run(); });
        jobs.push_back(std::move(job));
        wake.notify_one();
    }

    bool isCurrent() const { return worker.joinable() && std::this_thread::get_id() == worker.get_id(); }

    bool saneStarted()
    {
        if (!saneTried) {
            saneTried = true;
            SANE_Int version = 0;
            saneRunning = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
        }
        return saneRunning;
    }

    ~DeviceThread()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
            wake.notify_one();
        }
        if (worker.joinable())
            worker.join();
    }

private:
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
        if (saneRunning)
            sane_exit();
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    std::thread worker;
    bool stopping = false;
    // Device thread only.
    bool saneTried = false;
    bool saneRunning = false;
};

std::atomic<int> runningScans{0};

}  // namespace

void PostDeviceJob(std::function<void()> job)
{
    DeviceThread::shared().post(std::move(job));
}

void RunDeviceJob(const std::function<void()>& job)
{
    DeviceThread& thread = DeviceThread::shared();
    if (thread.isCurrent()) {
        job();
        return;
    }
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    thread.post([&] {
        job();
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
        done.notify_one();
    });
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
