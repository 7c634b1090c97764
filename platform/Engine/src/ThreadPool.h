// The worker threads of an operation: a number of threads running one body each.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "PObj/Base.h"

namespace EngineImpl {

class CThreadPool {
public:
    CThreadPool() = default;
    ~CThreadPool() { Join(); }
    CThreadPool(const CThreadPool&) = delete;
    CThreadPool& operator=(const CThreadPool&) = delete;

    // Starts the threads; each runs the body with its index (0...count-1). The body decides when
    // it returns.
    void Start(int count, const std::function<void(int)>& body);
    // Waits for every thread to return.
    void Join();
    // Gives the threads to the process without waiting for them: their bodies must touch nothing
    // of the pool's owner from then on. They are joined by WaitForLetGoThreads, by a later let-go
    // once they have returned, and at the process's exit.
    void LetGo();
    bool IsStarted() const { return !threads.empty(); }
    int Size() const { return static_cast<int>(threads.size()); }

    struct CThread {
        std::thread Thread;
        std::shared_ptr<std::atomic<bool>> Returned;
    };

private:
    std::vector<CThread> threads;
};

// Waits until the threads let go so far have returned.
PELM_EXPORT void WaitForLetGoThreads();
// How many threads let go have not returned yet.
PELM_EXPORT int LetGoThreadsRunning();

}  // namespace EngineImpl
