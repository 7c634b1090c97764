// The worker threads of an operation: a number of threads running one body each.
#pragma once

#include <functional>
#include <thread>
#include <vector>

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
    bool IsStarted() const { return !threads.empty(); }
    int Size() const { return static_cast<int>(threads.size()); }

private:
    std::vector<std::thread> threads;
};

}  // namespace EngineImpl
