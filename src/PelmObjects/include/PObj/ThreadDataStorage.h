// The core's thread data storage: numbered slots in which every thread keeps one pointer of its own.
#pragma once

#include "PObj/Base.h"

namespace PObj {

// The calling thread's entries: entry i belongs to slot i; entries beyond count are null.
struct CThreadSlotTable {
    int32_t count;
    void** entries;
};

// Called on an exiting thread for each of its non-null entries, with the context given when the slot
// was allocated. The entry is already cleared.
typedef void (*TThreadDataCleanup)(void* context, void* data);

class POBJ_API CThreadDataStorage {
public:
    // A free slot. When a thread ends, the cleanup (if any) runs on it for its entry in the slot.
    int AllocSlot(TThreadDataCleanup cleanup, void* context);
    // Frees the slot and clears every thread's entry in it. Waits for cleanups of the slot that
    // exiting threads are running; after it returns, no cleanup of the slot runs any more.
    void FreeSlot(int slot);
    // Stores the calling thread's entry in the slot.
    void SetSlotData(int slot, void* data);
    // The calling thread's table, or null when it has stored nothing yet. Reading needs no lock.
    static const CThreadSlotTable* GetThreadTable();

    // The calling thread's entry in the slot, or null.
    static void* GetSlotData(int slot)
    {
        const CThreadSlotTable* table = GetThreadTable();
        return table && slot >= 0 && slot < table->count ? table->entries[slot] : nullptr;
    }
};

// The storage of the process.
POBJ_API CThreadDataStorage* GetThreadDataStorage();

}  // namespace PObj
