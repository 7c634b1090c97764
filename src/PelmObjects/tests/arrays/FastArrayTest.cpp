// Fast arrays with an inline buffer, their transfer inside dynamic arrays, and fixed vectors.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "ArraysTesting.h"
#include "PObj/FastArray.h"

using ArraysTesting::Bytes;
using ArraysTesting::CArchiveFolder;
using ArraysTesting::IntBytes;
using PObj::CArchive;
using PObj::CArray;
using PObj::CFastArray;
using PObj::CVector;
using PObj::CUnicodeString;

namespace {

template <typename A>
bool OnInlineBuffer(const A& array)
{
    const char* p = reinterpret_cast<const char*>(const_cast<A&>(array).GetPtr());
    const char* self = reinterpret_cast<const char*>(&array);
    return p >= self && p < self + sizeof(A);
}

template <typename A>
std::vector<int> Values(const A& array)
{
    std::vector<int> values;
    for (int i = 0; i < array.Size(); i++)
        values.push_back(array[i]);
    return values;
}

// Counts the heap blocks the arrays hold.
using ArraysTesting::CCountingAllocator;

template <int N>
std::vector<int> CapacitiesWhileAppending(int n)
{
    CFastArray<int, N> array;
    std::vector<int> capacities = {array.GetBufferSize()};
    for (int i = 0; i < n; i++) {
        array.Add(i);
        if (capacities.back() != array.GetBufferSize())
            capacities.push_back(array.GetBufferSize());
    }
    for (int i = 0; i < n; i++)
        EXPECT_EQ(i, array[i]);
    return capacities;
}

}  // namespace

static_assert(PObj::CArrayRelocation<CFastArray<int, 4>>::Kind == PObj::AR_Transfer);

TEST(FastArrayTest, GrowthStepsByHalfTheCapacityAtLeastN)
{
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 6, 9, 13, 19, 28}), CapacitiesWhileAppending<1>(20));
    EXPECT_EQ((std::vector<int>{3, 6, 9, 13, 19, 28}), CapacitiesWhileAppending<3>(20));
    EXPECT_EQ((std::vector<int>{6, 12, 18, 27, 40, 60}), CapacitiesWhileAppending<6>(41));
    EXPECT_EQ((std::vector<int>{100, 200, 300, 450, 675}), CapacitiesWhileAppending<100>(451));
}

TEST(FastArrayTest, InlineBufferUntilMoreThanNElementsAreNeeded)
{
    CCountingAllocator::Blocks = 0;
    {
        CFastArray<unsigned char, 1000, CCountingAllocator> array;
        EXPECT_EQ(nullptr, array.GetPtr()) << "empty, although the inline buffer exists";
        EXPECT_EQ(1000, array.InitialBufferSize());
        for (int i = 0; i < 1000; i++)
            array.Add(static_cast<unsigned char>(i));
        EXPECT_EQ(0, CCountingAllocator::Blocks);
        EXPECT_TRUE(OnInlineBuffer(array));

        array.FreeBuffer();
        array.Add(7);
        array.SetBufferSize(2000);
        EXPECT_EQ(1, CCountingAllocator::Blocks);
        EXPECT_FALSE(OnInlineBuffer(array));
        EXPECT_EQ(2000, array.GetBufferSize());
        const unsigned char* block = array.GetPtr();
        while (array.Size() < 2000)
            array.Add(static_cast<unsigned char>(array.Size()));
        EXPECT_EQ(block, array.GetPtr());
        array.Add(1);
        EXPECT_NE(block, array.GetPtr()) << "the 2001st element takes a new block";
        EXPECT_EQ(1, CCountingAllocator::Blocks);
        EXPECT_EQ(7, array[0]);
        EXPECT_EQ(static_cast<unsigned char>(1999), array[1999]);

        array.FreeBuffer();
        EXPECT_EQ(0, CCountingAllocator::Blocks);
        EXPECT_EQ(1000, array.GetBufferSize());
        EXPECT_EQ(0, array.Size());
        array.Add(3);
        EXPECT_TRUE(OnInlineBuffer(array));
        array.SetSize(1500);
    }
    EXPECT_EQ(0, CCountingAllocator::Blocks) << "the destructor frees the heap block";
}

TEST(FastArrayTest, GapsAndInsertions)
{
    CFastArray<int, 4> fresh;
    fresh.growAt(0, 5);
    EXPECT_EQ(8, fresh.GetBufferSize());
    EXPECT_EQ(5, fresh.Size());

    CFastArray<int, 5> array;
    for (int i = 0; i < 4; i++)
        array.Add(1);
    array.growAt(2, 9);
    for (int i = 2; i <= 6; i++)
        array[i] = 2;
    EXPECT_EQ((std::vector<int>{1, 1, 2, 2, 2, 2, 2, 1, 1}), Values(array));

    CFastArray<int, 5> other;
    other.Add(8);
    other.Add(9);
    array.InsertAt(other, 0);
    array.InsertAt(5, 3);
    array.Add(other);
    CFastArray<int, 5> empty;
    array.InsertAt(empty, 1);
    EXPECT_EQ((std::vector<int>{8, 9, 1, 5, 1, 2, 2, 2, 2, 2, 1, 1, 8, 9}), Values(array));
    array.DeleteAll();
    EXPECT_EQ(0, array.Size());
    EXPECT_GE(array.GetBufferSize(), 14) << "the storage stays";
}

TEST(FastArrayTest, MoveToCopiesInlineElementsAndHandsOverHeapBlocks)
{
    CCountingAllocator::Blocks = 0;
    {
        typedef CFastArray<int, 3, CCountingAllocator> TArray;
        TArray small;
        small.Add(1);
        small.Add(2);
        TArray target;
        for (int i = 0; i < 10; i++)
            target.Add(i);
        const int* targetBlock = target.GetPtr();
        small.MoveTo(target);
        EXPECT_EQ(targetBlock, target.GetPtr()) << "the target keeps its own storage";
        EXPECT_EQ((std::vector<int>{1, 2}), Values(target));
        EXPECT_EQ(0, small.Size());

        TArray large;
        for (int i = 0; i < 7; i++)
            large.Add(10 + i);
        const int* largeBlock = large.GetPtr();
        EXPECT_EQ(2, CCountingAllocator::Blocks);
        large.MoveTo(target);
        EXPECT_EQ(1, CCountingAllocator::Blocks) << "the target's block was freed";
        EXPECT_EQ(largeBlock, target.GetPtr());
        EXPECT_EQ(7, target.Size());
        EXPECT_EQ(0, large.Size());
        EXPECT_EQ(3, large.GetBufferSize());
        large.Add(5);
        EXPECT_TRUE(OnInlineBuffer(large));

        target.MoveTo(target);
        EXPECT_EQ(7, target.Size());
    }
    EXPECT_EQ(0, CCountingAllocator::Blocks);
}

TEST(FastArrayTest, CopiesAreIndependentOfTheirSource)
{
    CFastArray<int, 2> source;
    for (int i = 0; i < 5; i++)
        source.Add(i);
    CFastArray<int, 2> copy(source);
    copy[0] = 42;
    EXPECT_EQ(0, source[0]);
    EXPECT_EQ((std::vector<int>{42, 1, 2, 3, 4}), Values(copy));

    CFastArray<int, 2> small;
    small.Add(9);
    CFastArray<int, 2> smallCopy(small);
    EXPECT_TRUE(OnInlineBuffer(smallCopy));
    smallCopy = source;
    EXPECT_EQ(Values(source), Values(smallCopy));
    source.CopyTo(source);
    EXPECT_EQ(5, source.Size());
}

TEST(FastArrayTest, DynamicArrayOfFastArraysKeepsEveryElementThroughGrowth)
{
    CArray<CFastArray<int, 6>> outer;
    for (int k = 0; k < 40; k++) {
        outer.SetSize(k + 1);
        const int n = k % 2 == 0 ? 3 + k % 4 : 10 + k % 9;  // some inline, some on heap blocks
        for (int i = 0; i < n; i++)
            outer.Last().Add(k * 100 + i);
    }
    CFastArray<int, 6> extra;
    extra.Add(-1);
    outer.InsertAt(extra, 0);
    outer.DeleteAt(5, 3);
    ASSERT_EQ(38, outer.Size());
    EXPECT_EQ((std::vector<int>{-1}), Values(outer[0]));
    EXPECT_TRUE(OnInlineBuffer(outer[0]));
    for (int j = 1; j < outer.Size(); j++) {
        const int k = j < 5 ? j - 1 : j + 2;
        const int n = k % 2 == 0 ? 3 + k % 4 : 10 + k % 9;
        ASSERT_EQ(n, outer[j].Size()) << k;
        for (int i = 0; i < n; i++)
            ASSERT_EQ(k * 100 + i, outer[j][i]) << k;
        EXPECT_EQ(n <= 6, OnInlineBuffer(outer[j])) << "element " << k << " points at its own inline buffer";
    }
}

TEST(FastArrayTest, FreeCopyToBetweenArrayKindsConverts)
{
    CArray<int> ints;
    for (int v : {0, 32767, -32768})
        ints.Add(v);
    CFastArray<short, 3> shorts;
    PObj::CopyTo(ints, shorts);
    CArray<int> back;
    back.Add(5);
    PObj::CopyTo(shorts, back);
    EXPECT_EQ((std::vector<int>{0, 32767, -32768}), Values(back));

    CArray<int> wide;
    wide.Add(0x12345);
    PObj::CopyTo(wide, shorts);
    EXPECT_EQ(0x2345, shorts[0]) << "narrowing keeps the low bits";
}

// --- archive forms --------------------------------------------------------------------------

TEST(FastArrayArchiveTest, StoresTheCountAndTheMemoryImage)
{
    CArchiveFolder folder;
    CFastArray<int, 2> ints;
    for (int v : {1, 2, 3})
        ints.Add(v);
    EXPECT_EQ(IntBytes({3, 1, 2, 3}), folder.Store([&](CArchive& a) { ints.Serialize(a); }));

    CFastArray<unsigned short, 4> shorts;
    shorts.Add(0x0102);
    shorts.Add(0xFFFE);
    EXPECT_EQ((Bytes{2, 0, 0, 0, 0x02, 0x01, 0xFE, 0xFF}), folder.Store([&](CArchive& a) { shorts.Serialize(a); }));

    CFastArray<unsigned short, 4> loaded;
    loaded.Add(9);
    loaded.Add(9);
    loaded.Add(9);
    folder.Load(Bytes{2, 0, 0, 0, 0x02, 0x01, 0xFE, 0xFF}, [&](CArchive& a) { loaded.Serialize(a); });
    EXPECT_EQ((std::vector<int>{0x0102, 0xFFFE}), Values(loaded));
}

TEST(FastArrayArchiveTest, RoundTripThroughAHeapBlock)
{
    CArchiveFolder folder;
    CFastArray<int, 4> stored;
    for (int i = 0; i < 1000; i++)
        stored.Add(i * 7);
    Bytes bytes = folder.Store([&](CArchive& a) { stored.Serialize(a); });
    EXPECT_EQ(4u + 4000u, bytes.size());
    CFastArray<int, 4> loaded;
    folder.Load(bytes, [&](CArchive& a) { loaded.Serialize(a); });
    EXPECT_EQ(Values(stored), Values(loaded));
    EXPECT_EQ(1000, loaded.GetBufferSize()) << "reserved exactly";
}

TEST(FastArrayArchiveTest, UntrustworthyCountsKeepThePreviousElements)
{
    CArchiveFolder folder;
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"negative count", IntBytes({-1})},
        {"more elements than the archive holds", IntBytes({3, 1, 2})},
        {"huge count", IntBytes({INT_MAX, 1})},
        {"count whose byte size overflows", IntBytes({0x40000001, 1, 2})},
    };
    for (const Case& c : cases) {
        CCountingAllocator::Blocks = 0;
        CFastArray<int, 2, CCountingAllocator> array;
        array.Add(4);
        std::wstring name;
        EXPECT_EQ(L"ERR_BAD_ARCHIVE", folder.LoadError(c.bytes, [&](CArchive& a) { array.Serialize(a); }, &name))
            << c.what;
        EXPECT_EQ(folder.WidePath(), name) << c.what;
        EXPECT_EQ((std::vector<int>{4}), Values(array)) << c.what;
        EXPECT_EQ(0, CCountingAllocator::Blocks) << c.what;
    }
}

TEST(VectorTest, ElementsLiveWithTheVectorAndAreStoredWithoutCount)
{
    CArchiveFolder folder;
    CVector<int, 3> ints;
    ints[0] = 1;
    ints[1] = -1;
    ints[2] = 256;
    EXPECT_EQ(IntBytes({1, -1, 256}), folder.Store([&](CArchive& a) { ints.Serialize(a); }));

    CVector<CUnicodeString, 1000> strings;
    for (int i = 0; i < 1000; i += 100)
        strings[i] = CUnicodeString::Formatted(L"%d", i);
    Bytes bytes = folder.Store([&](CArchive& a) { strings.Serialize(a); });
    // 990 empty strings of one length byte, "0" in 3 bytes, "100" to "900" in 7 bytes each.
    EXPECT_EQ(990u + 3u + 9u * 7u, bytes.size()) << "no count";
    CVector<CUnicodeString, 1000> loaded;
    loaded[1] = L"overwritten";
    folder.Load(bytes, [&](CArchive& a) { loaded.Serialize(a); });
    for (int i = 0; i < 1000; i++)
        ASSERT_EQ(strings[i], loaded[i]) << i;
}
