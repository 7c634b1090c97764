// The object library from many threads at once: per-thread data objects and their clean-up after
// their threads ended, memory managers switched per thread, a cached setting toggled and a message
// read by fifty threads, and wide strings made and released by fifty threads.
#include <cstdlib>
#include <cstring>

#include "PObj/HeapManager.h"
#include "PObj/MemoryManagers.h"
#include "PObj/PortThreads.h"
#include "PObj/Setup.h"
#include "PObj/ThreadData.h"
#include "Tests.h"

using PObj::CUnicodeString;

namespace {

const char* const selfCheckSource = "../MultithreadingTest";

const int workerCount = 50;

class CPrivateThreadData {
public:
    static int DestroyedObjectsCount;
    CPrivateThreadData() : counter(1) { SELF_CHECK(DestroyedObjectsCount >= 0); }
    ~CPrivateThreadData() { DestroyedObjectsCount++; }
    int counter;
};
int CPrivateThreadData::DestroyedObjectsCount = 0;

// The critical section of the finished-thread count, initialised and deleted with the file.
struct CSection {
    CRITICAL_SECTION section;
    CSection() { InitializeCriticalSection(&section); }
    ~CSection() { DeleteCriticalSection(&section); }
};

PObj::CHeapManager globalHeap;
PObj::CThreadSafeAllocator<PObj::CBlockManager> threadBlockAllocator(0x10000);
CSection numberOfThreadsSection;
const PObj::CMessage GLOBAL_MESSAGE(L"GLOBAL_MESSAGE");
PObj::CCacheSetup<bool> globalSetup(L"Section", L"Multithreading", false, PObj::ST_User, PObj::SRV_Default);
PObj::CThreadObject<CPrivateThreadData> threadData;
int threadsFinished;

struct CHundredBytes {
    unsigned char bytes[100];
};

// 100 bytes by the single-object and by the array allocation, each filled and freed; they go to the
// thread's current memory manager.
void allocateAndFree()
{
    CHundredBytes* single = new CHundredBytes;
    memset(single->bytes, 0x0A, sizeof single->bytes);
    delete single;
    unsigned char* array = new unsigned char[100];
    memset(array, 0x0A, 100);
    delete[] array;
}

DWORD threadFunction(void*)
{
    for (int i = 1; i <= 50; i++) {
        SELF_CHECK(threadData.GetData()->counter == i);
        threadData.GetData()->counter++;
    }
    threadData.FreeData();
    SELF_CHECK(threadData.GetData()->counter == 1);

    PObj::CHeapManager heap;
    heap.Create(1);
    PObj::CStackManager stack(65536);
    {
        PObj::CMemoryManagerSwitcher outer(&heap);
        PObj::CMemoryManagerSwitcher inner(&stack);
        for (int i = 0; i < 30; i++) {
            allocateAndFree();
            globalSetup.Set(!globalSetup.Get());
            SELF_CHECK(GLOBAL_MESSAGE.UnicodeStr() == L"GLOBAL_MESSAGE");
        }
    }
    heap.Destroy(false);
    SELF_CHECK(!heap.HoldsHeap());
    {
        PObj::CMemoryManagerSwitcher blocks(&threadBlockAllocator);
        for (int i = 0; i < 30; i++)
            allocateAndFree();
    }
    EnterCriticalSection(&numberOfThreadsSection.section);
    threadsFinished++;
    LeaveCriticalSection(&numberOfThreadsSection.section);
    return 0;
}

DWORD cleanupThreadFunction(void*)
{
    SELF_CHECK(threadData.GetData()->counter >= 0);
    return 0;
}

DWORD stringAllocThreadFunction(void*)
{
    try {
        srand(GetTickCount());
        const wchar_t c = static_cast<wchar_t>(rand() % 32767);
        for (int i = 0; i < 50000; i++) {
            const int length = rand() % 1000;
            CUnicodeString text(c, length);
            Sleep(1);
        }
    } catch (PObj::CException* exception) {
        PObj::Warning(exception);
        exception->Delete();
        return 1;
    }
    return 0;
}

// Starts a thread of the function for every handle; answers how many started.
int startThreads(LPTHREAD_START_ROUTINE function, HANDLE (&handles)[workerCount])
{
    int started = 0;
    for (HANDLE& handle : handles) {
        DWORD id = 0;
        handle = CreateThread(nullptr, 0, function, nullptr, 0, &id);
        SELF_CHECK_CALL(handle != nullptr);
        if (handle != nullptr)
            handles[started++] = handle;
    }
    return started;
}

void waitAndClose(HANDLE (&handles)[workerCount], int started)
{
    if (started > 0)
        SELF_CHECK_CALL(WaitForMultipleObjects(static_cast<DWORD>(started), handles, TRUE, INFINITE) ==
                        WAIT_OBJECT_0);
    for (int i = 0; i < started; i++)
        CloseHandle(handles[i]);
}

}  // namespace

void testMultithreading()
{
    threadsFinished = 0;
    CPrivateThreadData::DestroyedObjectsCount = 0;
    globalHeap.Create(1);
    SetProgressText(L"Testing multithreading");

    HANDLE workers[workerCount];
    const int started = startThreads(threadFunction, workers);
    for (;;) {
        EnterCriticalSection(&numberOfThreadsSection.section);
        const int finished = threadsFinished;
        LeaveCriticalSection(&numberOfThreadsSection.section);
        if (finished == started)
            break;
    }
    globalHeap.Destroy(false);
    waitAndClose(workers, started);

    DWORD id = 0;
    HANDLE cleanup = CreateThread(nullptr, 0, cleanupThreadFunction, nullptr, 0, &id);
    SELF_CHECK_CALL(cleanup != nullptr);
    SELF_CHECK_CALL(WaitForSingleObject(cleanup, INFINITE) == WAIT_OBJECT_0);
    SELF_CHECK(CPrivateThreadData::DestroyedObjectsCount == 100);
    CloseHandle(cleanup);

    HANDLE strings[workerCount];
    waitAndClose(strings, startThreads(stringAllocThreadFunction, strings));
}
