// Helpers of the array tests: an element type that counts its lives, and archives in a temporary
// folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "PObj/Archive.h"
#include "PObj/MemoryManagers.h"
#include "ArchiveTesting.h"
#include "PObjTesting.h"

namespace ArraysTesting {

using PObjTesting::Bytes;

// An element with a non-trivial copy constructor and destructor: it counts the live instances, keeps
// a heap block (so a lost or doubly destroyed element shows under the sanitizers) and logs the values
// it destroys.
class CCounted {
public:
    static int Live;
    static int Copies;
    static std::vector<int> Destroyed;
    static void Reset()
    {
        Live = 0;
        Copies = 0;
        Destroyed.clear();
    }

    CCounted() : value(new int(0)) { Live++; }
    CCounted(int v) : value(new int(v)) { Live++; }
    CCounted(const CCounted& other) : value(new int(*other.value))
    {
        Live++;
        Copies++;
    }
    CCounted& operator=(const CCounted& other)
    {
        *value = *other.value;
        return *this;
    }
    ~CCounted()
    {
        Destroyed.push_back(*value);
        delete value;
        Live--;
    }
    int Value() const { return *value; }
    bool operator==(const CCounted& other) const { return *value == *other.value; }

private:
    int* value;
};

using PObjTesting::CArchiveFolder;

using PObjTesting::IntBytes;

// An allocator that counts the blocks it holds.
struct CCountingAllocator {
    static inline int Blocks = 0;
    static void* Alloc(int size)
    {
        Blocks++;
        return PObj::CurrentMemoryManager::Alloc(size);
    }
    static void Free(void* p)
    {
        Blocks--;
        PObj::CurrentMemoryManager::Free(p);
    }
};

}  // namespace ArraysTesting
