#include "ThreadPool.h"

#include <cstdlib>
#include <mutex>

namespace EngineImpl {

namespace {

// The threads let go by their pools, until they are joined.
struct CLetGoThreads {
    std::mutex lock;
    std::vector<CThreadPool::CThread> threads;
};

// Never destroyed: the exit's handler joins the threads, which may still run while statics go.
CLetGoThreads& LetGoThreads()
{
    static auto* letGo = new CLetGoThreads;
    return *letGo;
}

void JoinLetGoThreadsAtExit()
{
    WaitForLetGoThreads();
}

}  // namespace

void CThreadPool::Start(int count, const std::function<void(int)>& body)
{
    for (int i = 0; i < count; i++) {
        auto returned = std::make_shared<std::atomic<bool>>(false);
        threads.push_back({std::thread([body, i, returned] {
                               body(i);
                               returned->store(true);
                           }),
                           returned});
    }
}

void CThreadPool::Join()
{
    for (CThread& thread : threads)
        if (thread.Thread.joinable())
            thread.Thread.join();
    threads.clear();
}

void CThreadPool::LetGo()
{
    if (threads.empty())
        return;
    CLetGoThreads& letGo = LetGoThreads();
    std::vector<CThread> returned;
    {
        std::lock_guard<std::mutex> guard(letGo.lock);
        // The ones let go before that have returned meanwhile are joined here, not kept till the exit.
        for (auto it = letGo.threads.begin(); it != letGo.threads.end();) {
            if (it->Returned->load()) {
                returned.push_back(std::move(*it));
                it = letGo.threads.erase(it);
            } else {
                ++it;
            }
        }
        for (CThread& thread : threads)
            letGo.threads.push_back(std::move(thread));
        threads.clear();
    }
    for (CThread& thread : returned)
        thread.Thread.join();
    // Exit runs its handlers newest first: registered again with each let-go, the join comes
    // before the destructors of the statics the threads' work has made so far.
    std::atexit(JoinLetGoThreadsAtExit);
}

void WaitForLetGoThreads()
{
    CLetGoThreads& letGo = LetGoThreads();
    for (;;) {
        std::vector<CThreadPool::CThread> taken;
        {
            std::lock_guard<std::mutex> guard(letGo.lock);
            taken.swap(letGo.threads);
        }
        if (taken.empty())
            return;
        for (CThreadPool::CThread& thread : taken) {
            if (thread.Thread.get_id() == std::this_thread::get_id())
                thread.Thread.detach();
            else if (thread.Thread.joinable())
                thread.Thread.join();
        }
    }
}

int LetGoThreadsRunning()
{
    CLetGoThreads& letGo = LetGoThreads();
    std::lock_guard<std::mutex> guard(letGo.lock);
    int running = 0;
    for (const CThreadPool::CThread& thread : letGo.threads)
        running += thread.Returned->load() ? 0 : 1;
    return running;
}

}  // namespace EngineImpl
