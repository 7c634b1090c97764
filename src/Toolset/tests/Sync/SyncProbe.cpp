// A second process for the synchronisation tests. Every command is given names of events created
// by the test: "ready" is set once the probe holds what it was asked to hold, "release" is waited
// for before it lets go. Exit codes: 0 done, 2 bad arguments, 3 as the command explains.
//
//   hold-mutex NAME READY RELEASE      owns the mutex until RELEASE is set
//   abandon-mutex NAME READY           owns the mutex and ends without releasing it
//   single-mutex NAME                  3 when another holder has the single mutex
//   hold-single-mutex NAME READY RELEASE
//   counter-increase NAME              raises the shared counter by one and ends
//   instance FIRST SECOND READY RELEASE   an open, busy and visible application instance
//   take SEMAPHORE WAKE READY RELEASE  takes a unit; 3 when Take answered false
//   hold-file PATH READY RELEASE       keeps the file open with exclusive sharing
//   crash KIND NAME                    holds a named object and dies without closing it; KIND is
//                                      "instance" (NAME is the first name part), "semaphore" (made
//                                      with 2 units, one taken), "mutex" (owned) or "event" (set)
#include <csignal>
#include <cstring>
#include <unistd.h>
#include <string>

#include "PObj/Archive.h"
#include "PObj/FileShare.h"
#include "PObj/ModuleStartup.h"
#include "Toolset/Sync/ApplicationInstanceData.h"
#include "Toolset/Sync/KernelObjects.h"
#include "Toolset/Sync/SemaphoreSynchronization.h"
#include "Toolset/Sync/SyncObject.h"

namespace {

void Signal(const wchar_t* name)
{
    Multithreading::CManualEvent event(name);
    event.Set();
}

void WaitFor(const wchar_t* name)
{
    Multithreading::CManualEvent event(name);
    event.Wait(30000);
}

int Run(int argc, wchar_t** argv)
{
    std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"hold-mutex" && argc == 5) {
        Multithreading::CMutex mutex;
        mutex.CreateOrOpen(argv[2]);
        mutex.Wait();
        Signal(argv[3]);
        WaitFor(argv[4]);
        mutex.Release();
        return 0;
    }
    if (command == L"abandon-mutex" && argc == 4) {
        Multithreading::CMutex* mutex = new Multithreading::CMutex;
        mutex->CreateOrOpen(argv[2]);
        mutex->Wait();
        Signal(argv[3]);
        _exit(0);  // ends owning the mutex
    }
    if (command == L"single-mutex" && argc == 3) {
        try {
            CLocalSingleMutex single(argv[2]);
        } catch (PObj::CUserException* e) {
            e->Delete();
            return 3;
        }
        return 0;
    }
    if (command == L"hold-single-mutex" && argc == 5) {
        CLocalSingleMutex single(argv[2]);
        Signal(argv[3]);
        WaitFor(argv[4]);
        return 0;
    }
    if (command == L"counter-increase" && argc == 3) {
        KernelObjects::CSemaphoreCounter counter(KernelObjects::OT_Local);
        counter.Create(argv[2]);
        counter.Increase();
        return 0;
    }
    if (command == L"instance" && argc == 6) {
        CApplicationInstanceData instance;
        instance.Open(argv[2], argv[3]);
        instance.SetBusyEvent(true);
        instance.SetVisibleEvent(true);
        Signal(argv[4]);
        WaitFor(argv[5]);
        return 0;
    }
    if (command == L"take" && argc == 6) {
        CSmartSemaphoreTaker taker(argv[2], argv[3]);
        if (!taker.Take())
            return 3;
        Signal(argv[4]);
        WaitFor(argv[5]);
        return 0;
    }
    if (command == L"hold-file" && argc == 5) {
        PObj::CFile file;
        if (!file.Open(argv[2], PObj::CFile::modeReadWrite, PObj::CFile::shareExclusive))
            return 3;
        Signal(argv[3]);
        WaitFor(argv[4]);
        return 0;
    }
    if (command == L"crash" && argc == 4) {
        std::wstring kind = argv[2];
        if (kind == L"instance") {
            static CApplicationInstanceData instance;
            instance.Open(argv[3], L"User");
            instance.SetBusyEvent(true);
            instance.SetVisibleEvent(true);
        } else if (kind == L"semaphore") {
            static KernelObjects::CSemaphore semaphore(KernelObjects::OT_Local);
            semaphore.Create(argv[3], 2);
            if (WaitForSingleObject(semaphore.GetHandle(), 0) != WAIT_OBJECT_0)
                return 3;
        } else if (kind == L"mutex") {
            HANDLE mutex = CreateMutexW(nullptr, TRUE, argv[3]);
            if (!mutex || WaitForSingleObject(mutex, 5000) != WAIT_OBJECT_0)
                return 3;
        } else if (kind == L"event") {
            HANDLE event = CreateEventW(nullptr, TRUE, TRUE, argv[3]);
            if (!event || !SetEvent(event))
                return 3;
        } else {
            return 2;
        }
        kill(getpid(), SIGKILL);
        return 3;
    }
    return 2;
}

}  // namespace

int PelmMain(int argc, wchar_t** argv)
{
    try {
        return Run(argc, argv);
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
        return 4;
    }
}
