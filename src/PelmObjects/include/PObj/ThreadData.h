// Per-thread data objects: every thread gets its own record of a data type, made on its first
// request; the records of ended threads are freed when another thread makes its record.
#pragma once

#include <atomic>
#include <mutex>
#include <new>
#include <vector>

#include "PObj/ArrayAllocators.h"
#include "PObj/PointerArray.h"
#include "PObj/PortThreads.h"
#include "PObj/ThreadDataStorage.h"

namespace PObj {

// Gives every thread its own record of T, kept in a slot of the core's thread data storage. The
// records of all threads are listed in the object, each with a handle of its thread: a record is
// deleted when its thread calls FreeData, when a thread without a record asks for one after the
// record's thread has ended (its exit code is no longer STILL_ACTIVE), or with the object. The object
// must outlive its use on every thread.
template <typename T>
class CThreadObject {
public:
    // A thread's record; allocated from the process heap.
    class CThreadData : public T {
    public:
        CThreadData() : T(), thread(WinGetCurrentThreadW()) {}
        ~CThreadData()
        {
            if (thread)
                CloseHandle(thread);
        }
        bool ThreadEnded() const
        {
            DWORD code = STILL_ACTIVE;
            return thread && GetExitCodeThread(thread, &code) && code != STILL_ACTIVE;
        }

    private:
        HANDLE thread;
    };

    CThreadObject() : slot(-1) {}
    // Frees the slot (waiting for records being freed by ending threads), then deletes the records
    // that are left.
    ~CThreadObject()
    {
        const int index = slot.load(std::memory_order_acquire);
        if (index != -1)
            GetThreadDataStorage()->FreeSlot(index);
    }
    CThreadObject(const CThreadObject&) = delete;
    CThreadObject& operator=(const CThreadObject&) = delete;

    // The calling thread's record, created on first use.
    T* GetData()
    {
        CThreadDataStorage* storage = GetThreadDataStorage();
        int index = slot.load(std::memory_order_acquire);
        if (index == -1) {
            std::lock_guard<std::mutex> guard(lock);
            index = slot.load(std::memory_order_relaxed);
            if (index == -1) {
                index = storage->AllocSlot(&onThreadExit, this);
                slot.store(index, std::memory_order_release);
            }
        }
        if (void* data = CThreadDataStorage::GetSlotData(index))
            return static_cast<CThreadData*>(data);

        deleteRecordsOfEndedThreads();
        void* memory = ProcessHeap::Alloc(static_cast<int>(sizeof(CThreadData)));
        CThreadData* record = nullptr;
        try {
            record = ::new (memory) CThreadData();
        } catch (...) {
            ProcessHeap::Free(memory);
            throw;
        }
        try {
            {
                std::lock_guard<std::mutex> guard(lock);
                records.Add(record);
            }
            storage->SetSlotData(index, record);
        } catch (...) {
            detach(record);
            deleteRecord(record);
            throw;
        }
        return record;
    }

    // Deletes the calling thread's record, if it has one.
    void FreeData()
    {
        const int index = slot.load(std::memory_order_acquire);
        if (index == -1)
            return;
        CThreadData* record = static_cast<CThreadData*>(CThreadDataStorage::GetSlotData(index));
        if (!record)
            return;
        GetThreadDataStorage()->SetSlotData(index, nullptr);
        if (!detach(record)) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        deleteRecord(record);
    }

private:
    // Runs on an ending thread for its record, which stays listed until a thread without a record
    // asks for one.
    static void onThreadExit(void*, void*) {}
    void deleteRecordsOfEndedThreads()
    {
        std::vector<CThreadData*> ended;
        {
            std::lock_guard<std::mutex> guard(lock);
            for (int i = records.Size() - 1; i >= 0; i--)
                if (records[i]->ThreadEnded())
                    ended.push_back(records.DetachAt(i));
        }
        for (CThreadData* record : ended)
            deleteRecord(record);
    }
    // Takes the record out of the list; the record itself is deleted outside the lock, so that T's
    // destructor may use this object again.
    bool detach(CThreadData* record)
    {
        std::lock_guard<std::mutex> guard(lock);
        return records.Detach(record);
    }
    static void deleteRecord(CThreadData* record) { CAllocatorObjectDeleter<ProcessHeap>::Delete(record); }

    std::atomic<int32_t> slot;
    CPointerArray<CThreadData, ProcessHeap> records;
    std::mutex lock;
};

}  // namespace PObj
