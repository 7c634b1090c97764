// The arena and the fixed-size block allocator.
#include <gtest/gtest.h>

#include "PObj/MemoryManagers.h"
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
