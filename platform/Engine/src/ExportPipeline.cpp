#include "ExportPipeline.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ImageOperations.h"
#include "ThreadPool.h"

namespace EngineImpl {
namespace Exporting {

namespace {

// A page on its way to the writer.
struct CSlot {
    enum TState { S_Queued, S_Taken, S_Done };
    CPageInput Input;
    std::unique_ptr<CPreparedPage> Prepared;
    std::exception_ptr Error;  // raised at the page's turn
    TState State = S_Queued;
};

// Drops an error that will not be raised: the object library's exceptions are deleted.
void Forget(std::exception_ptr& error)
{
    if (!error)
        return;
    try {
        std::rethrow_exception(error);
    } catch (PObj::CException* e) {
        e->Delete();
    } catch (...) {
    }
    error = nullptr;
}

bool HasPictures(const CExportPage& page)
{
    return std::any_of(page.Blocks.begin(), page.Blocks.end(),
                       [](const CExportBlock& block) { return block.Kind == CExportBlock::K_Picture; });
}

class CFeed {
public:
    CFeed(CPagedWriter& writer, size_t count, int workers) : writer(writer), slots(count)
    {
        for (std::unique_ptr<CSlot>& slot : slots)
            slot = std::make_unique<CSlot>();
        if (workers > 0)
            pool.Start(workers, [this](int) { work(); });
    }
    // Waits for the workers; the errors of pages that never had their turn are dropped.
    ~CFeed()
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            stopping = true;
        }
        ready.notify_all();
        pool.Join();
        for (std::unique_ptr<CSlot>& slot : slots)
            if (slot)
                Forget(slot->Error);
    }
    CFeed(const CFeed&) = delete;
    CFeed& operator=(const CFeed&) = delete;

    // Reads the page on this thread and hands it to the workers; an error of the reading waits for
    // the page's turn.
    void Read(size_t index, const std::function<CPageInput(size_t)>& read)
    {
        CSlot& slot = *slots[index];
        try {
            slot.Input = read(index);
        } catch (...) {
            std::lock_guard<std::mutex> guard(lock);
            slot.Error = std::current_exception();
            slot.State = CSlot::S_Done;
            return;
        }
        if (!pool.IsStarted())
            return;  // prepared at its turn
        {
            std::lock_guard<std::mutex> guard(lock);
            queue.push_back(index);
        }
        ready.notify_one();
    }

    // The page, prepared: on this thread when no worker has taken it yet. While a worker prepares
    // it, this thread prepares pages further on that wait for a worker. Raises the page's error.
    CSlot& Take(size_t index)
    {
        CSlot& slot = *slots[index];
        std::unique_lock<std::mutex> guard(lock);
        while (slot.State != CSlot::S_Done) {
            CSlot* next = slot.State == CSlot::S_Queued ? &slot : nextQueued();
            if (!next) {
                done.wait(guard);
                continue;
            }
            next->State = CSlot::S_Taken;
            guard.unlock();
            prepare(*next);
            guard.lock();
            next->State = CSlot::S_Done;
            if (next != &slot)
                done.notify_all();
        }
        guard.unlock();
        if (slot.Error) {
            std::exception_ptr error = slot.Error;
            slot.Error = nullptr;
            std::rethrow_exception(error);
        }
        return slot;
    }

    // The page was added: its pixels and what was made of them go.
    void Release(size_t index)
    {
        std::unique_ptr<CSlot> gone;
        std::lock_guard<std::mutex> guard(lock);
        gone.swap(slots[index]);
    }

private:
    void prepare(CSlot& slot)
    {
        try {
            CPageInput& input = slot.Input;
            const bool pictures = HasPictures(input.Page);
            const bool grey = writer.TakesGreyOfNeutral();
            CBytes file;  // of grey pixels decoded as they are
            if (!input.Pixels && input.Deferred && (writer.NeedsImage() || pictures)) {
                // Decoded as grey at once where that is all the writer makes of the pixels.
                input.Pixels = grey ? input.Deferred->GreyOfNeutral(&file) : input.Deferred->Get();
            } else if (grey && input.Pixels) {
                // The same from pixels at hand, whether or not the page had decoded them.
                if (CPixelsPtr copy = GreyOfNeutralColour(input.Pixels->Get()))
                    input.Pixels = copy;
            }
            input.Deferred.reset();
            if (pictures && input.Pixels)
                CutPictures(input.Page, *input.Pixels);
            const CPixels* image = writer.NeedsImage() ? input.Pixels.get() : nullptr;
            slot.Prepared = writer.PrepareDecoded(input.Page, image, image && !file.empty() ? &file : nullptr);
            if (slot.Prepared || !writer.NeedsImage())
                input.Pixels.reset();
        } catch (...) {
            slot.Error = std::current_exception();
        }
    }

    // The first page waiting for a worker, taken off the queue; null when none waits. Under the
    // lock.
    CSlot* nextQueued()
    {
        while (!queue.empty()) {
            CSlot* slot = slots[queue.front()].get();
            queue.pop_front();
            if (slot && slot->State == CSlot::S_Queued)
                return slot;
        }
        return nullptr;
    }

    void work()
    {
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            ready.wait(guard, [&] { return stopping || !queue.empty(); });
            if (stopping)
                return;
            CSlot* slot = nextQueued();
            if (!slot)
                continue;
            slot->State = CSlot::S_Taken;
            guard.unlock();
            prepare(*slot);
            guard.lock();
            slot->State = CSlot::S_Done;
            done.notify_all();
        }
    }

    CPagedWriter& writer;
    std::vector<std::unique_ptr<CSlot>> slots;
    std::mutex lock;
    std::condition_variable ready, done;
    std::deque<size_t> queue;
    bool stopping = false;
    CThreadPool pool;  // last: joined before the rest goes
};

}  // namespace

int PagedExportWorkers()
{
    if (PObj::CreateObject<IUserSession>(L"Engine.UserSession")->GetModes() & Engine::SM_Deterministic)
        return 0;
    const unsigned cores = std::thread::hardware_concurrency();
    return cores <= 1 ? 0 : static_cast<int>(std::min(3u, cores - 1));
}

bool FeedPagedWriter(CPagedWriter& writer, size_t count, const std::function<CPageInput(size_t)>& read,
                     const std::function<bool()>& asked, int workers)
{
    if (count == 0)
        return true;
    // No more workers than pages after the first.
    workers = static_cast<int>(std::min(static_cast<size_t>(std::max(0, workers)), count - 1));
    CFeed feed(writer, count, workers);
    // Pages are read ahead two for every worker, so that the workers keep busy while this thread
    // adds pages (which goes faster than preparing them), and this thread prepares some while it
    // waits.
    const size_t ahead = static_cast<size_t>(workers) * 2;
    size_t next = 0;
    for (size_t i = 0; i < count; i++) {
        if (!asked())
            return false;
        for (; next < count && next <= i + ahead; next++)
            feed.Read(next, read);
        CSlot& slot = feed.Take(i);
        writer.AddPrepared(slot.Input.Page, slot.Input.Pixels.get(), slot.Prepared.get());
        feed.Release(i);
    }
    return true;
}

}  // namespace Exporting
}  // namespace EngineImpl
