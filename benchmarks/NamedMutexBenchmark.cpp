// A named mutex's wait and release against a process-shared robust pthread mutex's lock and unlock,
// uncontended (one thread) and contended (8 threads on one mutex), in the same run. The counting
// threads of the port-layer scenarios make about 128 million such pairs.
#include <benchmark/benchmark.h>

#include <pthread.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "PObj/PortSync.h"

namespace {

const std::wstring mutexName = L"NamedMutexBenchmark-" + std::to_wstring(getpid());

void NamedMutexWaitRelease(benchmark::State& state)
{
    // Every thread opens its own handle on the one name, as the counting threads do.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, mutexName.c_str());
    if (mutex == nullptr) {
        state.SkipWithError("no named mutex");
        return;
    }
    for (auto _ : state) {
        WaitForSingleObject(mutex, INFINITE);
        ReleaseMutex(mutex);
    }
    CloseHandle(mutex);
}
BENCHMARK(NamedMutexWaitRelease)->Threads(1)->Threads(8)->UseRealTime();

pthread_mutex_t* SharedRobustMutex()
{
    static pthread_mutex_t* mutex = [] {
        void* memory = mmap(nullptr, sizeof(pthread_mutex_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        auto* made = static_cast<pthread_mutex_t*>(memory);
        pthread_mutexattr_t attributes;
        pthread_mutexattr_init(&attributes);
        pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
        pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
        pthread_mutex_init(made, &attributes);
        pthread_mutexattr_destroy(&attributes);
        return made;
    }();
    return mutex;
}

void RobustPthreadMutexLockUnlock(benchmark::State& state)
{
    pthread_mutex_t* mutex = SharedRobustMutex();
    for (auto _ : state) {
        if (pthread_mutex_lock(mutex) == EOWNERDEAD)
            pthread_mutex_consistent(mutex);
        pthread_mutex_unlock(mutex);
    }
}
BENCHMARK(RobustPthreadMutexLockUnlock)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
