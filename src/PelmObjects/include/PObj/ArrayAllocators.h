// Allocators of the containers: classes with a static Alloc (byte count) and a static Free. Alloc
// never returns null to a container; a failure raises the memory exception.
#pragma once

#include <cstdlib>

#include "PObj/Base.h"
#include "PObj/MemoryManagers.h"

namespace PObj {

// The C run-time heap (malloc and free).
class RuntimeHeap {
public:
    static void* Alloc(int size)
    {
        void* p = ::malloc(size > 0 ? static_cast<size_t>(size) : 1);
        if (!p)
            ThrowMemoryException();
        return p;
    }
    static void Free(void* p) { ::free(p); }
};

// The process-wide heap: blocks taken here are independent of any module and of the current memory
// manager of a thread, so they may be freed by any module at any time until the process ends.
class ProcessHeap {
public:
    static void* Alloc(int size)
    {
        void* p = ::malloc(size > 0 ? static_cast<size_t>(size) : 1);
        if (!p)
            ThrowMemoryException();
        return p;
    }
    static void Free(void* p) { ::free(p); }
};

// How a container deletes an object that it owns and that was allocated from its allocator: the
// object's destructor, then the allocator's Free. Objects of the current memory manager are
// allocated with new and deleted with delete.
template <typename Allocator>
struct CAllocatorObjectDeleter {
    template <typename T>
    static void Delete(T* object)
    {
        object->~T();
        Allocator::Free(const_cast<void*>(static_cast<const void*>(object)));
    }
};
template <>
struct CAllocatorObjectDeleter<CurrentMemoryManager> {
    template <typename T>
    static void Delete(T* object)
    {
        delete object;
    }
};

}  // namespace PObj
