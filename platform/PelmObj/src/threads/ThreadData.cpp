// The thread data storage: slots in which every thread keeps one pointer of its own. A thread's
// entries live in a table reached through a thread-local pointer; the tables of all threads are
// registered so that freeing a slot clears it everywhere. At thread exit the cleanup of each slot
// runs for the thread's non-null entries.
#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "PObj/Object.h"
#include "PObj/ThreadDataStorage.h"

namespace PObj {

namespace {

struct CSlot {
    bool used = false;
    bool freeing = false;
    TThreadDataCleanup cleanup = nullptr;
    void* context = nullptr;
    int running = 0;  // cleanups of this slot in progress on exiting threads
};

void SweepTable(void* value);

struct CStorageState {
    CStorageState()
    {
        if (pthread_key_create(&exitKey, &SweepTable) != 0)
            ThrowMemoryException();
    }
    std::mutex lock;
    std::condition_variable cleanupDone;
    std::vector<CSlot> slots;
    std::vector<CThreadSlotTable*> tables;
    pthread_key_t exitKey;
};

// Never destroyed: threads may end while the process is shutting down.
CStorageState& State()
{
    static CStorageState* state = new CStorageState;
    return *state;
}

thread_local CThreadSlotTable* currentTable = nullptr;

void FreeTable(CThreadSlotTable* table)
{
    free(table->entries);
    free(table);
}

// Runs on an exiting thread (the key's destructor): hands every non-null entry to its slot's
// cleanup, then unregisters and frees the table. A cleanup may store new entries; they are handed on
// in the next pass.
void SweepTable(void* value)
{
    CThreadSlotTable* table = static_cast<CThreadSlotTable*>(value);
    CStorageState& state = State();
    for (int pass = 0; pass < 4; pass++) {
        bool found = false;
        for (int i = 0;; i++) {
            TThreadDataCleanup cleanup = nullptr;
            void* context = nullptr;
            void* data = nullptr;
            {
                std::lock_guard<std::mutex> guard(state.lock);
                if (i >= table->count)
                    break;
                data = table->entries[i];
                if (!data)
                    continue;
                found = true;
                table->entries[i] = nullptr;
                CSlot& slot = state.slots[i];
                if (!slot.used || slot.freeing || !slot.cleanup)
                    continue;
                cleanup = slot.cleanup;
                context = slot.context;
                slot.running++;
            }
            try {
                cleanup(context, data);
            } catch (CException* e) {
                Warning(e);
                e->Delete();
            } catch (...) {
            }
            std::lock_guard<std::mutex> guard(state.lock);
            state.slots[i].running--;
            state.cleanupDone.notify_all();
        }
        if (!found)
            break;
    }
    {
        std::lock_guard<std::mutex> guard(state.lock);
        state.tables.erase(std::remove(state.tables.begin(), state.tables.end(), table), state.tables.end());
    }
    if (currentTable == table)
        currentTable = nullptr;
    FreeTable(table);
}

}  // namespace

int CThreadDataStorage::AllocSlot(TThreadDataCleanup cleanup, void* context)
{
    CStorageState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    size_t index = 0;
    while (index < state.slots.size() && state.slots[index].used)
        index++;
    if (index == state.slots.size())
        state.slots.emplace_back();
    CSlot& slot = state.slots[index];
    slot.used = true;
    slot.cleanup = cleanup;
    slot.context = context;
    return static_cast<int>(index);
}

void CThreadDataStorage::FreeSlot(int slot)
{
    CStorageState& state = State();
    std::unique_lock<std::mutex> guard(state.lock);
    if (slot < 0 || static_cast<size_t>(slot) >= state.slots.size() || !state.slots[slot].used ||
        state.slots[slot].freeing) {
        guard.unlock();
        POBJ_INTERNAL_ERROR();
        return;
    }
    state.slots[slot].freeing = true;
    for (CThreadSlotTable* table : state.tables)
        if (slot < table->count)
            table->entries[slot] = nullptr;
    state.cleanupDone.wait(guard, [&] { return state.slots[slot].running == 0; });
    state.slots[slot] = CSlot();
}

void CThreadDataStorage::SetSlotData(int slot, void* data)
{
    CStorageState& state = State();
    std::unique_lock<std::mutex> guard(state.lock);
    if (slot < 0 || static_cast<size_t>(slot) >= state.slots.size() || !state.slots[slot].used) {
        guard.unlock();
        POBJ_INTERNAL_ERROR();
        return;
    }
    CThreadSlotTable* table = currentTable;
    if (!table) {
        if (!data)
            return;
        table = static_cast<CThreadSlotTable*>(calloc(1, sizeof(CThreadSlotTable)));
        if (!table)
            ThrowMemoryException();
        state.tables.push_back(table);
        if (pthread_setspecific(state.exitKey, table) != 0) {
            state.tables.pop_back();
            free(table);
            ThrowMemoryException();
        }
        currentTable = table;
    }
    if (slot >= table->count) {
        if (!data)
            return;
        const int count = std::max(slot + 1, static_cast<int>(state.slots.size()));
        void** entries = static_cast<void**>(realloc(table->entries, sizeof(void*) * static_cast<size_t>(count)));
        if (!entries)
            ThrowMemoryException();
        memset(entries + table->count, 0, sizeof(void*) * static_cast<size_t>(count - table->count));
        table->entries = entries;
        table->count = count;
    }
    table->entries[slot] = data;
}

const CThreadSlotTable* CThreadDataStorage::GetThreadTable()
{
    return currentTable;
}

CThreadDataStorage* GetThreadDataStorage()
{
    static CThreadDataStorage storage;
    State();
    return &storage;
}

}  // namespace PObj
