// Child program of the packet tests:
//   lock <path>    tries to lock the document lock file, prints "locked=0|1", unlocks keeping it
//   untitled <pages>
//                  creates the untitled document (in the debug option's folder, from the
//                  environment's user defaults), adds the pages, prints its folder and is killed
//   lockpages <folder> <go-file> <number>...
//                  opens the document, locks the pages, prints "ready" and holds them until the
//                  go-file exists
//   observe <name> <seconds>
//                  observes the distributed notification, prints "ready", then "got <name>" when
//                  it arrives or "timeout"
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cwchar>
#include <string>
#include <thread>
#include <unistd.h>

#include "Cocoa/NSDate.h"
#include "Cocoa/NSDistributedNotificationCenter.h"
#include "Cocoa/NSRunLoop.h"
#include "EngineTesting.h"
#include "PObj/FileSystem.h"
#include "PObj/ModuleStartup.h"
#include "PObj/Strings.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/PacketLockFile.h"

namespace {

std::string narrowOf(const wchar_t* text)
{
    PObj::CUnicodeString wide(text);
    return PObj::WideToUtf8(wide.Ptr(), wide.Length()).Ptr();
}

int createAndDie(int pages)
{
    CPacketDoc document;
    document.CreateUntitledBatch(false);
    for (int i = 0; i < pages; i++) {
        EngineTesting::CPageFixture fixture;
        fixture.Width = 40;
        fixture.Height = 40;
        EngineTesting::AddPage(document.Batch(), fixture);
    }
    document.Batch()->GetPages()->Commit();
    const PObj::CUnicodeString path = document.GetBatchPath();
    printf("%s\n", PObj::WideToUtf8(path.Ptr(), path.Length()).Ptr());
    fflush(stdout);
    raise(SIGKILL);
    return 3;
}

int lockPages(int argc, wchar_t** argv)
{
    PObj::CPtr<IBatch> batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
    batch->Open(PObj::CUnicodeString(argv[2]));
    for (int i = 4; i < argc; i++) {
        PObj::CPtr<IBatchPage> page = batch->GetPages()->GetPageByNumber(static_cast<int>(wcstol(argv[i], nullptr, 10)));
        batch->GetPages()->LockPage(page);
    }
    printf("ready\n");
    fflush(stdout);
    const std::string go = narrowOf(argv[3]);
    for (int i = 0; i < 1000 && access(go.c_str(), F_OK) != 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    batch->Close();
    return 0;
}

int observe(const wchar_t* name, double seconds)
{
    NSRef<NSObject> observer = NSMake<NSObject>();
    bool got = false;
    NSRef<NSString> text = NSString::stringWithUTF8String(narrowOf(name).c_str());
    if (!NSDistributedNotificationCenter::defaultCenter()->addObserver(
            observer.get(), [&](NSNotification*) { got = true; }, text.get(), nullptr))
        return 4;
    printf("ready\n");
    fflush(stdout);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (!got && std::chrono::steady_clock::now() < end)
        NSRunLoop::mainRunLoop()->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(0.05).get());
    NSDistributedNotificationCenter::defaultCenter()->removeObserver(observer.get());
    printf(got ? "got %s\n" : "timeout\n", narrowOf(name).c_str());
    return 0;
}

}  // namespace

int PelmMain(int argc, wchar_t** argv)
{
    if (argc == 3 && wcscmp(argv[1], L"lock") == 0) {
        CPacketLockFile lock;
        bool locked = lock.Lock(PObj::CUnicodeString(argv[2]));
        printf("locked=%d\n", locked ? 1 : 0);
        if (locked)
            lock.Unlock(false);
        return 0;
    }
    if (argc == 3 && wcscmp(argv[1], L"untitled") == 0)
        return createAndDie(static_cast<int>(wcstol(argv[2], nullptr, 10)));
    if (argc >= 4 && wcscmp(argv[1], L"lockpages") == 0)
        return lockPages(argc, argv);
    if (argc == 4 && wcscmp(argv[1], L"observe") == 0)
        return observe(argv[2], wcstod(argv[3], nullptr));
    return 2;
}
