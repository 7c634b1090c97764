#include "ThreadPool.h"

namespace EngineImpl {

void CThreadPool::Start(int count, const std::function<void(int)>& body)
{
    for (int i = 0; i < count; i++)
        threads.emplace_back(body, i);
}

void CThreadPool::Join()
{
    for (std::thread& thread : threads)
        if (thread.joinable())
            thread.join();
    threads.clear();
}

}  // namespace EngineImpl
