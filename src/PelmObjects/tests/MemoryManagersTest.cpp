// The arena and the fixed-size block allocator.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "PObj/MemoryManagers.h"
#include "PObj/SanitizedNew.h"
#include "PObj/Strings.h"
#include "PObjTesting.h"

namespace {

TEST(StackManager, RoundsToFourAndCountsRequestedSizes)
{
    PObj::CStackManager arena(64);
    struct {
        int size;
        int used;   // bytes of the block used afterwards
        int total;  // requested bytes so far
    } steps[] = {{1, 4, 1}, {2, 8, 3}, {5, 16, 8}, {0, 16, 8}};
    for (const auto& s : steps) {
        arena.Alloc(s.size);
        EXPECT_EQ(s.used, arena.CurrentBlock()->used) << s.size;
        EXPECT_EQ(s.total, arena.Total()) << s.size;
    }
}

TEST(StackManager, LargeRequestsGetABlockOfTheirRoundedSize)
{
    PObj::CStackManager arena(64);
    char* small = static_cast<char*>(arena.Alloc(8));
    char* large = static_cast<char*>(arena.Alloc(101));
    EXPECT_EQ(104, arena.CurrentBlock()->capacity);
    EXPECT_EQ(104, arena.CurrentBlock()->used);
    small[7] = 1;
    large[103] = 1;
    arena.Free(large);  // nothing: memory returns with the arena
}

TEST(ThreadSafeAllocator, HandsOutTheLastFreedBlockFirstAndResetsWhenAllCameBack)
{
    PObj::CThreadSafeAllocator<> allocator(24);
    void* a = allocator.Alloc(24);
    void* b = allocator.Alloc(10);
    void* c = allocator.Alloc(1);
    EXPECT_NE(a, b);
    allocator.Free(a);
    allocator.Free(c);
    EXPECT_EQ(c, allocator.Alloc(24));
    EXPECT_EQ(a, allocator.Alloc(24));
    EXPECT_EQ(1, allocator.Manager().PageCount());
    allocator.Free(nullptr);
    allocator.Free(a);
    allocator.Free(b);
    allocator.Free(c);
    EXPECT_EQ(0, allocator.Manager().PageCount());
    EXPECT_EQ(nullptr, allocator.Manager().currentPage);
    allocator.Alloc(8);
    EXPECT_EQ(1, allocator.Manager().PageCount());
}

TEST(ThreadSafeAllocator, ASizeAboveTheBlockSizeIsAnInternalError)
{
    PObj::CThreadSafeAllocator<> allocator(16);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { allocator.Alloc(17); }));
}

TEST(ThreadSafeAllocator, FillsPagesAndMovesToNewOnes)
{
    PObj::CThreadSafeAllocator<> allocator(1000);
    std::vector<void*> blocks;
    for (int i = 0; i < 200; i++)
        blocks.push_back(allocator.Alloc(1000));
    EXPECT_GT(allocator.Manager().PageCount(), 1);
    for (void* p : blocks)
        allocator.Free(p);
    EXPECT_EQ(0, allocator.Manager().PageCount());
}

}  // namespace

namespace MemorySwitchTesting {

// The core's allocation, which the allocation operators hand every request to. Under the address
// and thread sanitizers the sanitizer's own operators serve new and delete instead, so the tests go
// to the core directly there.
#if POBJ_SANITIZER_SERVES_NEW
template <typename T>
T* New(T value)
{
    return ::new (PObj::doAlloc(sizeof(T))) T(value);
}
inline char* NewChars(size_t n)
{
    return static_cast<char*>(PObj::doAlloc(n));
}
template <typename T>
void Delete(T* p)
{
    PObj::doFree(p);
}
#else
template <typename T>
T* New(T value)
{
    return new T(value);
}
inline char* NewChars(size_t n)
{
    return new char[n];
}
template <typename T>
void Delete(T* p)
{
    delete p;
}
inline void Delete(char* p)
{
    delete[] p;
}
#endif

// A manager that serves from the process allocator and counts what it handed out and got back.
class CCountingManager : public PObj::IMemoryManager {
public:
    void* Alloc(int size) override
    {
        allocs++;
        void* p = malloc(static_cast<size_t>(size));
        served.push_back(p);
        return p;
    }
    void Free(void* p) override
    {
        frees++;
        freed.push_back(p);
        free(p);
    }
    int allocs = 0;
    int frees = 0;
    std::vector<void*> served;
    std::vector<void*> freed;
};

TEST(MemoryManagerSwitcher, TheThreadsCurrentManagerServesAllocationAndGetsItsBlocksBack)
{
    CCountingManager counting;
    int* inside = nullptr;
    {
        PObj::CMemoryManagerSwitcher switcher(&counting);
        EXPECT_EQ(&counting, PObj::GetCurrentMemoryManager());
        inside = New(7);
        EXPECT_EQ(1, counting.allocs);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(inside) % 16);
        {
            // The default manager again, for a scope.
            PObj::CMemoryManagerSwitcher process(nullptr);
            Delete(New(1));
            EXPECT_EQ(1, counting.allocs);
            EXPECT_EQ(0, counting.frees);
        }
    }
    EXPECT_EQ(nullptr, PObj::GetCurrentMemoryManager());
    // Freed outside the scope, the block still goes back to the manager that served it.
    Delete(inside);
    ASSERT_EQ(1, counting.frees);
    EXPECT_EQ(counting.served[0], counting.freed[0]);

    // Another thread keeps its own manager.
    PObj::CMemoryManagerSwitcher switcher(&counting);
    int before = -1, after = -1;
    PObj::IMemoryManager* otherThreads = &counting;
    std::thread other([&] {
        otherThreads = PObj::GetCurrentMemoryManager();
        before = counting.allocs;
        Delete(New(2));
        after = counting.allocs;
    });
    other.join();
    EXPECT_EQ(nullptr, otherThreads);
    EXPECT_EQ(before, after);
}

TEST(MemoryManagerSwitcher, AnArenaScopeServesFromTheArenaAndReleasesWithIt)
{
    auto arena = std::make_unique<PObj::CStackManager>(4096);
    {
        std::vector<char*> blocks;
        blocks.reserve(100);
        PObj::CMemoryManagerSwitcher switcher(arena.get());
        for (int i = 0; i < 100; i++) {
            char* p = NewChars(24);
            p[0] = static_cast<char>(i);
            p[23] = 1;
            blocks.push_back(p);
        }
        // Each block took its rounded size and its owner record from the arena.
        EXPECT_EQ(100 * (32 + 16), arena->Total());
        const PObj::CStackManager::CBlockHeader* block = arena->CurrentBlock();
        const char* data = reinterpret_cast<const char*>(block + 1);
        EXPECT_GE(blocks.back(), data);
        EXPECT_LT(blocks.back(), data + block->capacity);
        for (char* p : blocks)
            EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % 16);
        PObj::CUnicodeString text(L"kept in the arena");
        text += L" for now";
        EXPECT_EQ(PObj::CUnicodeString(L"kept in the arena for now"), text);
        Delete(blocks[0]);  // returns nothing: the arena frees all at once
    }
    arena.reset();  // the leak checker sees every block go with the arena
}

TEST(MemoryManagerSwitcher, ABlockAllocatorAsCurrentManagerGetsEveryBlockBack)
{
    PObj::CThreadSafeAllocator<> blocks(64);
    std::vector<int*> values;
    values.reserve(10);
    {
        PObj::CMemoryManagerSwitcher switcher(&blocks);
        for (int i = 0; i < 10; i++)
            values.push_back(New(i));
    }
    EXPECT_EQ(1, blocks.Manager().PageCount());
    EXPECT_EQ(10 * 64, blocks.Manager().allocatedBytes);
    for (int* value : values)
        Delete(value);
    // The last block back resets the allocator.
    EXPECT_EQ(0, blocks.Manager().PageCount());
}

}  // namespace MemorySwitchTesting
