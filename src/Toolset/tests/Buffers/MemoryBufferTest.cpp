/*
 * Checks a memory buffer that reserves an address range once and commits pages of it on demand.
 * The tests keep three sizes apart: reserved, committed and holding data. Reading into the buffer
 * fills committed room without enlarging it, so a test that needs more room calls SetSize or
 * SetBufferSize first, and the returned counts show how much was really copied.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PObj/MemoryFile.h"
#include "PObjTesting.h"
#include "Toolset/Buffers/MemoryBuffer.h"

using PObjExt::CMemoryBuffer;

namespace {

std::vector<unsigned char> Pattern(int size, int seed = 0)
{
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    // The factor 7 makes neighbouring bytes differ, and the seeds used give different bytes at the
    // same index, so a copy from the wrong source or offset shows up.
    for (int i = 0; i < size; i++)
        bytes[static_cast<size_t>(i)] = static_cast<unsigned char>((i * 7 + seed) & 0xFF);
    return bytes;
}

}  // namespace

TEST(MemoryBuffer, ReservesAndCommitsWholePagesAndNeverMoves)
{
    CMemoryBuffer buffer(1, 100000);
    EXPECT_EQ(4096, buffer.GetCommittedSize());
    // Sizes are rounded up: 1 byte to a page of 4096, and 100000 to two blocks of 65536.
    EXPECT_EQ(131072, buffer.GetReservedSize());
    EXPECT_EQ(0, buffer.GetDataSize());
    unsigned char* const address = buffer.GetPtr();

    std::vector<unsigned char> data = Pattern(5000);
    EXPECT_EQ(4096, buffer.ReadFromMemory(data.data(), 5000, false));
    EXPECT_EQ(4096, buffer.GetDataSize());
    EXPECT_EQ(8192, buffer.SetBufferSize(5000));
    EXPECT_EQ(5000, buffer.ReadFromMemory(data.data(), 5000, false));
    EXPECT_EQ(5000, buffer.GetDataSize());

    EXPECT_EQ(131072, buffer.SetSize(131072));  // the whole reservation
    EXPECT_EQ(address, buffer.GetPtr());
    buffer.GetPtr()[131071] = 0x5A;
    EXPECT_EQ(0, memcmp(address, data.data(), 5000));
}

TEST(MemoryBuffer, AppendingFillsOnlyTheCommittedRoom)
{
    CMemoryBuffer buffer(4096, 65536);
    std::vector<unsigned char> first = Pattern(3000, 1), second = Pattern(3000, 2);
    EXPECT_EQ(3000, buffer.ReadFromMemory(first.data(), 3000, true));
    // Of the second 3000 bytes, 4096 - 3000 = 1096 fit.
    EXPECT_EQ(1096, buffer.ReadFromMemory(second.data(), 3000, true));
    EXPECT_EQ(4096, buffer.GetDataSize());
    EXPECT_EQ(0, buffer.ReadFromMemory(second.data(), 10, true));

    std::vector<unsigned char> out(5000, 0xEE);
    EXPECT_EQ(4096, buffer.WriteToMemory(out.data(), 5000));
    EXPECT_EQ(0, memcmp(out.data(), first.data(), 3000));
    EXPECT_EQ(0, memcmp(out.data() + 3000, second.data(), 1096));
    // The byte behind the copied part keeps its filler, so the copy stopped at the end of the
    // data.
    EXPECT_EQ(0xEE, out[4096]);
    EXPECT_EQ(10, buffer.WriteToMemory(out.data(), 10));
}

TEST(MemoryBuffer, ShrinkingCutsTheDataAndRegrownPagesAreZero)
{
    CMemoryBuffer buffer(0, 65536);
    EXPECT_EQ(0, buffer.GetCommittedSize());
    EXPECT_EQ(12288, buffer.SetSize(9000));
    EXPECT_EQ(9000, buffer.GetDataSize());
    memset(buffer.GetPtr(), 0xAB, 9000);
    EXPECT_EQ(4096, buffer.SetBufferSize(100));
    // The data is cut to the committed page, not to the 100 bytes asked for.
    EXPECT_EQ(4096, buffer.GetDataSize());
    EXPECT_EQ(0xAB, buffer.GetPtr()[4095]);
    EXPECT_EQ(8192, buffer.SetBufferSize(8192));
    // This page held 0xAB before it was given up, so zero shows that it was committed afresh.
    EXPECT_EQ(0, buffer.GetPtr()[4096]);
    EXPECT_EQ(0, buffer.SetBufferSize(0));
    EXPECT_EQ(0, buffer.GetDataSize());
}

TEST(MemoryBuffer, FilesInAndOut)
{
    std::vector<unsigned char> data = Pattern(6000, 3);
    PObj::CMemoryFile source;
    source.Write(data.data(), 6000);
    // Writing left the position at the end; reading has to start from the beginning.
    source.Seek(0, PObj::CBaseFile::begin);

    CMemoryBuffer buffer(8192, 8192);
    EXPECT_EQ(2000, buffer.ReadFromFile(source, 2000, false));
    // 2000 of 6000 bytes are taken, so 4000 remain; the buffer itself would have room for 6192.
    EXPECT_EQ(4000, buffer.ReadFromFile(source, 5000, true));  // the file has no more
    EXPECT_EQ(6000, buffer.GetDataSize());

    PObj::CMemoryFile target;
    buffer.WriteToFile(target);
    ASSERT_EQ(6000, target.GetLength());
    EXPECT_EQ(0, memcmp(target.GetBuffer(), data.data(), 6000));
}

TEST(MemoryBuffer, SizesOutsideTheReservationAreInternalErrors)
{
    CMemoryBuffer buffer(0, 65536);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { buffer.SetSize(65537); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { buffer.SetSize(-1); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { buffer.SetBufferSize(70000); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { buffer.ReadFromMemory("x", -1, false); }));
    // The refused calls have left nothing committed.
    EXPECT_EQ(0, buffer.GetCommittedSize());
}

TEST(MemoryBuffer, ALargeReservationTakesNoMemoryUntilCommitted)
{
    CMemoryBuffer buffer(0, 0x40000000);  // 1 GiB of address space
    EXPECT_EQ(0x40000000, buffer.GetReservedSize());
    EXPECT_EQ(65536, buffer.SetSize(65536));
    buffer.GetPtr()[65535] = 1;
}
