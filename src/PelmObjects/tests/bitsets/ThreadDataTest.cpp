// Per-thread data objects: one record per thread, freed by FreeData, after its thread ended (when
// another thread makes its record) or with the object; and the core's thread data storage beneath them.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "PObj/ThreadData.h"
#include "PObjTesting.h"

using PObj::CThreadObject;

namespace {

// A per-thread record that counts the live records and remembers its thread.
struct CRecord {
    static std::atomic<int> Live;
    CRecord() : thread(std::this_thread::get_id()), value(0) { Live++; }
    ~CRecord() { Live--; }
    std::thread::id thread;
    int value;
};
std::atomic<int> CRecord::Live{0};

class ThreadDataTest : public testing::Test {
protected:
    void SetUp() override { CRecord::Live = 0; }
    void TearDown() override { EXPECT_EQ(0, CRecord::Live.load()); }
};

// Holds threads at a gate until the test opens it.
class CGate {
public:
    void Wait()
    {
        std::unique_lock<std::mutex> guard(lock);
        waiting++;
        changed.notify_all();
        changed.wait(guard, [&] { return open; });
    }
    void WaitForWaiting(int n)
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return waiting >= n; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> guard(lock);
        open = true;
        changed.notify_all();
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    int waiting = 0;
    bool open = false;
};


TEST_F(ThreadDataTest, OneRecordPerThread)
{
    CThreadObject<CRecord> object;
    CRecord* mine = object.GetData();
    EXPECT_EQ(mine, object.GetData());
    EXPECT_EQ(std::this_thread::get_id(), mine->thread);
    mine->value = -1;

    const int threads = 8;
    CGate gate;
    std::vector<CRecord*> records(threads);
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; i++)
        workers.emplace_back([&, i] {
            CRecord* record = object.GetData();
            record->value = i;
            records[i] = record;
            gate.Wait();  // all threads alive at once
            EXPECT_EQ(record, object.GetData());
            EXPECT_EQ(i, object.GetData()->value);
        });
    gate.WaitForWaiting(threads);
    EXPECT_EQ(1 + threads, CRecord::Live.load());
    EXPECT_EQ(static_cast<size_t>(threads), std::set<CRecord*>(records.begin(), records.end()).size());
    gate.Open();
    for (std::thread& worker : workers)
        worker.join();
    // The records of ended threads stay until a thread without a record asks for one.
    EXPECT_EQ(1 + threads, CRecord::Live.load());
    EXPECT_EQ(-1, object.GetData()->value);
    EXPECT_EQ(1 + threads, CRecord::Live.load());
    std::thread([&] {
        EXPECT_EQ(0, object.GetData()->value);
        EXPECT_EQ(2, CRecord::Live.load()) << "the ended threads' records go before the new one is made";
    }).join();
    EXPECT_EQ(2, CRecord::Live.load());
}

TEST_F(ThreadDataTest, FreeDataDropsOnlyTheCallingThreadsRecord)
{
    CThreadObject<CRecord> object;
    object.FreeData();  // no slot yet: nothing
    object.GetData()->value = 5;
    std::thread other([&] {
        object.GetData()->value = 6;
        object.FreeData();
        EXPECT_EQ(1, CRecord::Live.load());
        EXPECT_EQ(0, object.GetData()->value);  // a fresh record
    });
    other.join();
    EXPECT_EQ(5, object.GetData()->value);
    object.FreeData();
    EXPECT_EQ(1, CRecord::Live.load());  // the ended thread's second record
    object.FreeData();
    EXPECT_EQ(0, object.GetData()->value);
    EXPECT_EQ(1, CRecord::Live.load());  // ... went before this thread's new one was made
}

TEST_F(ThreadDataTest, DestroyingTheObjectFreesTheRecordsOfLiveThreads)
{
    CGate gate;
    std::atomic<bool> stored{false};
    auto object = std::make_unique<CThreadObject<CRecord>>();
    object->GetData();
    std::thread other([&] {
        object->GetData();
        stored = true;
        gate.Wait();
    });
    gate.WaitForWaiting(1);
    ASSERT_TRUE(stored);
    EXPECT_EQ(2, CRecord::Live.load());
    object.reset();
    EXPECT_EQ(0, CRecord::Live.load());
    gate.Open();
    other.join();  // the ended thread finds nothing left to free
    EXPECT_EQ(0, CRecord::Live.load());
}

TEST_F(ThreadDataTest, ObjectsHaveSeparateSlots)
{
    CThreadObject<CRecord> first;
    CThreadObject<CRecord> second;
    EXPECT_NE(static_cast<void*>(first.GetData()), static_cast<void*>(second.GetData()));
    {
        CThreadObject<CRecord> third;
        third.GetData()->value = 3;
    }
    // A slot freed and taken again starts with no record on any thread.
    CThreadObject<CRecord> fourth;
    EXPECT_EQ(0, fourth.GetData()->value);
    EXPECT_EQ(3, CRecord::Live.load());
}

TEST(ThreadDataStorageTest, EntriesEndWithTheirThreadOrTheirSlot)
{
    PObj::CThreadDataStorage* storage = PObj::GetThreadDataStorage();
    static std::atomic<int> cleanups{0};
    cleanups = 0;
    auto countCleanup = [](void* context, void* data) {
        EXPECT_EQ(context, data);
        cleanups++;
    };
    int value = 7;
    const int slot = storage->AllocSlot(countCleanup, &value);
    storage->SetSlotData(slot, &value);
    EXPECT_EQ(&value, PObj::CThreadDataStorage::GetSlotData(slot));
    EXPECT_EQ(nullptr, PObj::CThreadDataStorage::GetSlotData(slot + 1000));
    std::thread([&] {
        EXPECT_EQ(nullptr, PObj::CThreadDataStorage::GetSlotData(slot));
        storage->SetSlotData(slot, &value);
    }).join();
    EXPECT_EQ(1, cleanups.load()) << "the cleanup runs when the thread ends";

    // A slot freed while another thread holds an entry in it is cleared there too, so the slot can
    // be taken again without the old entry showing through.
    CGate stored;
    CGate freed;
    int reused = -1;
    std::thread holder([&] {
        storage->SetSlotData(slot, &value);
        stored.Wait();
        freed.Wait();
        EXPECT_EQ(nullptr, PObj::CThreadDataStorage::GetSlotData(reused));
    });
    stored.WaitForWaiting(1);
    stored.Open();
    storage->FreeSlot(slot);
    reused = storage->AllocSlot(countCleanup, nullptr);
    EXPECT_EQ(slot, reused);
    freed.Open();
    holder.join();
    EXPECT_EQ(1, cleanups.load()) << "no cleanup for an entry of a freed slot";
    EXPECT_EQ(nullptr, PObj::CThreadDataStorage::GetSlotData(reused));

    storage->FreeSlot(reused);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { storage->FreeSlot(reused); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { storage->SetSlotData(reused, &value); }));
}

}  // namespace
