// The device thread: the one thread that calls SANE (which is not thread-safe and blocks in open and
// read), started with the first request. SANE is initialised once per process, on that thread.
#pragma once

#include <sane/sane.h>
#include <signal.h>

#include <atomic>
#include <functional>
#include <iterator>
#include <string>

#include "Cocoa/NSError.h"

namespace ImageCaptureImpl {

// Queues a job for the device thread; jobs run one after another in the order they came (seen by the
// layer's tests, which hold the thread to queue requests behind a job of their own).
__attribute__((visibility("default"))) void PostDeviceJob(std::function<void()> job);
// Once the device work has ended (ICEndDeviceWork) jobs are dropped: neither function runs them.
// Runs the job on the device thread and waits for it (not from the device thread).
void RunDeviceJob(const std::function<void()>& job);
// Queues a block for the main run loop: how every result reaches the devices' owners.
void DeliverToMain(std::function<void()> block);
// On the device thread: SANE is running (initialised at the first call); false when it failed.
bool SaneStarted();
// Set when a scan ends in the middle of its page (ICScanEndedMidPage).
std::atomic<bool>& ScanEndedMidPage();

// The process's handlers of the signals that stop a program (SIGINT, SIGTERM), kept over a scan.
// Some backends' reader threads set them back to the default when they start (SANE's test backend does
// so for SIGTERM, which then kills the program instead of stopping it): restore() puts back a handler
// that changed since the object was made; the destructor does it a last time.
class StopSignalHandlers {
public:
    StopSignalHandlers();
    ~StopSignalHandlers();
    StopSignalHandlers(const StopSignalHandlers&) = delete;
    StopSignalHandlers& operator=(const StopSignalHandlers&) = delete;
    void restore();

private:
    static constexpr int Signals[] = {SIGINT, SIGTERM};
    struct sigaction saved[std::size(Signals)];
};

// Scans running in the process (the browser does not look while one runs).
void ScanStarted();
void ScanEnded();
int RunningScans();

// The error of a SANE status: cancelled and busy get their codes, others carry SANE's text.
NSRef<NSError> ErrorOfSaneStatus(SANE_Status status);
NSRef<NSError> ErrorWithCode(NSInteger code, const std::string& description);

}  // namespace ImageCaptureImpl
