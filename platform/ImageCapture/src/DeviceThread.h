// The device thread: the one thread that calls SANE (which is not thread-safe and blocks in open and
// read), started with the first request. SANE is initialised once per process, on that thread.
#pragma once

#include <sane/sane.h>

#include <functional>
#include <string>

#include "Cocoa/NSError.h"

namespace ImageCaptureImpl {

// Queues a job for the device thread; jobs run one after another in the order they came.
void PostDeviceJob(std::function<void()> job);
// Runs the job on the device thread and waits for it (not from the device thread).
void RunDeviceJob(const std::function<void()>& job);
// Queues a block for the main run loop: how every result reaches the devices' owners.
void DeliverToMain(std::function<void()> block);
// On the device thread: SANE is running (initialised at the first call); false when it failed.
bool SaneStarted();

// Scans running in the process (the browser does not look while one runs).
void ScanStarted();
void ScanEnded();
int RunningScans();

// The error of a SANE status: cancelled and busy get their codes, others carry SANE's text.
NSRef<NSError> ErrorOfSaneStatus(SANE_Status status);
NSRef<NSError> ErrorWithCode(NSInteger code, const std::string& description);

}  // namespace ImageCaptureImpl
