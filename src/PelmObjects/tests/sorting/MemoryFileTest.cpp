// Memory files: growth, seeking, reading and writing across buffers, and archives over them.
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "PObj/GlobalMemoryFile.h"
#include "PObj/MemoryFile.h"
#include "PObjTesting.h"

using namespace PObj;

namespace {

// The file exception type thrown by the statement, or -1.
template <typename F>
int FileErrorOf(F&& statement)
{
    // Runs the statement and turns a thrown CFileException into its error type. Other exceptions
    // pass through to the caller.
    try {
        statement();
    } catch (CFileException* e) {
        // The type is copied out first because the exception object must not be used after Delete.
        int type = e->ErrorType();
        e->Delete();
        return type;
    }
    return -1;
}

// The same size and seed give the same bytes on every run, so a test can build its expected data
// again instead of storing it.
std::vector<unsigned char> Pattern(int size, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>(random());
    return bytes;
}

}  // namespace

TEST(MemoryFileTest, GrowsByTheStepOrByHalfItsSize)
{
    struct Case {
        int step;
        int first;   // bytes written first
        int second;  // bytes written after them
        int sizeAfterFirst;
        int sizeAfterSecond;
    };
    // The sizes follow from the larger of two values: the need rounded up to the step, and the old
    // size plus half. In the last row 20 bytes round up to 32; then 60 are needed, which rounds to
    // 64 and beats 48. In the second row 101 rounds to 110, but 150 is larger.
    const Case cases[] = {
        {16, 0, 1, 0, 16},       // an empty buffer receiving one byte takes one step
        {10, 100, 1, 100, 150},  // a full 100-byte buffer grows by half
        {100, 100, 1, 100, 200}, // unless the rounded need is larger
        {16, 20, 40, 32, 64},
    };
    for (const Case& c : cases) {
        CMemoryFile file(c.step);
        std::vector<unsigned char> bytes = Pattern(c.first + c.second, 1);
        // The row with 0 skips this write, so its first size check sees a file that has not yet
        // taken a buffer.
        if (c.first > 0)
            file.Write(bytes.data(), c.first);
        EXPECT_EQ(file.GetBufferSize(), c.sizeAfterFirst) << c.step << "/" << c.first;
        // Continues in the same byte pattern, so the whole buffer can be compared at the end,
        // including the bytes that had to survive the growth.
        file.Write(bytes.data() + c.first, c.second);
        EXPECT_EQ(file.GetBufferSize(), c.sizeAfterSecond) << c.step << "/" << c.first;
        EXPECT_EQ(file.GetLength(), c.first + c.second);
        EXPECT_EQ(0, memcmp(file.GetBuffer(), bytes.data(), bytes.size()));
    }
}

TEST(MemoryFileTest, ReadWriteSeekAndSetLength)
{
    CMemoryFile file(16);
    file.Write("abcdef", 6);
    EXPECT_EQ(file.GetPosition(), 6);
    EXPECT_TRUE(file.IsEndOfFile());
    // Seek returns the new position: length 6 minus 2.
    EXPECT_EQ(file.Seek(-2, CBaseFile::end), 4);
    // One byte more than is read, and zeroed, so the text ends with a null for the string
    // comparison.
    char two[3] = {};
    EXPECT_EQ(file.Read(two, 2), 2);
    EXPECT_STREQ(two, "ef");
    // At the end Read reports 0 bytes and does not throw, unlike ReadRecord.
    EXPECT_EQ(file.Read(two, 2), 0);
    // Relative to position 6, where the reads stopped.
    EXPECT_EQ(file.Seek(-3, CBaseFile::current), 3);
    EXPECT_EQ(file.Seek(1, CBaseFile::begin), 1);
    file.Write("XY", 2);  // overwriting inside keeps the length
    EXPECT_EQ(file.GetLength(), 6);
    file.Seek(10, CBaseFile::begin);  // beyond the end: reading gives nothing
    EXPECT_EQ(file.Read(two, 2), 0);

    file.SetLength(2);  // the position follows a shorter length; the buffer stays
    // The position was 10, beyond the old end, and is pulled back to the new length.
    EXPECT_EQ(file.GetPosition(), 2);
    EXPECT_EQ(file.GetLength(), 2);
    EXPECT_EQ(file.GetBufferSize(), 16);
    file.SetLength(40);
    // 40 bytes round up to three steps of 16, which is more than the 24 that growth by half would
    // give.
    EXPECT_EQ(file.GetBufferSize(), 48);
    // Making the file longer does not move the position.
    EXPECT_EQ(file.GetPosition(), 2);

    // Closing gives up the buffer together with length and position, but the file still answers
    // with its name.
    file.Close();
    EXPECT_EQ(file.GetBuffer(), nullptr);
    EXPECT_EQ(file.GetLength(), 0);
    EXPECT_EQ(file.GetPosition(), 0);
    EXPECT_EQ(file.GetFileName(), MSG_MEMORY_FILE.Text());
}

// Both kinds of memory file refuse seeks outside 0 .. 2147483647 with the bad-seek exception and
// the position at 0; a short ReadRecord throws the end-of-file exception.
TEST(MemoryFileTest, SeekAndReadRecordFailures)
{
    // Held through the base class so that the same checks run on both kinds of file.
    std::vector<std::unique_ptr<CBaseFile>> files;
    files.emplace_back(new CMemoryFile(16));
    files.emplace_back(new CFastMemoryFile(16));
    for (auto& file : files) {
        file->Write("0123456789", 10);
        struct Case {
            int64_t offset;
            int origin;
        };
        // The file has 10 bytes, so -11 from the end lands on -1, and 2147483647 from the end
        // lands 10 past the limit. The two offsets from the beginning miss the range by one on
        // either side.
        const Case bad[] = {{-1, CBaseFile::begin},
                            {2147483648LL, CBaseFile::begin},
                            {-11, CBaseFile::end},
                            {2147483647LL, CBaseFile::end}};
        for (const Case& c : bad) {
            // Moves away from 0 first; otherwise the position check after the failed seek would
            // prove nothing.
            file->Seek(5, CBaseFile::begin);
            EXPECT_EQ(FileErrorOf([&] { file->Seek(c.offset, c.origin); }), CFileException::badSeek) << c.offset;
            EXPECT_EQ(file->GetPosition(), 0);
        }
        // The limit itself is allowed, even though it lies far beyond the 10 bytes of the file.
        EXPECT_EQ(file->Seek(2147483647LL, CBaseFile::begin), 2147483647LL);

        // One byte is left here, so a record of two is short. Two bytes from the end the same call
        // succeeds, which FileErrorOf reports as -1.
        file->Seek(-1, CBaseFile::end);
        char two[2];
        EXPECT_EQ(FileErrorOf([&] { file->ReadRecord(two, 2); }), CFileException::endOfFile);
        file->Seek(-2, CBaseFile::end);
        EXPECT_EQ(FileErrorOf([&] { file->ReadRecord(two, 2); }), -1);
        EXPECT_EQ(two[1], '9');
    }
}

TEST(MemoryFileTest, MisuseRaisesInternalErrors)
{
    CMemoryFile file(16);
    CFastMemoryFile fast(16);
    char byte = 0;
    // The casts give both elements of the braced list the same type, which the loop needs to
    // deduce it.
    for (CBaseFile* f : {static_cast<CBaseFile*>(&file), static_cast<CBaseFile*>(&fast)}) {
        EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { f->Write(nullptr, 1); }));
        EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { f->Write(&byte, -1); }));
        EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { f->Read(nullptr, 1); }));
        EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { f->Read(&byte, -1); }));
        // 3 is not one of the origins that Seek accepts.
        EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { f->Seek(0, 3); }));
        EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { f->SetLength(2147483648LL); }));
        // A null pointer is accepted when there is nothing to copy, for writing and reading alike.
        EXPECT_FALSE(PObjTesting::RaisesInternalError([&] { f->Write(nullptr, 0); }));
        EXPECT_EQ(f->Read(nullptr, 0), 0);
        // The refused calls must not have changed the length.
        EXPECT_EQ(f->GetLength(), 0);
    }
    // A step of 0 forbids growth. This kind of file starts without a buffer, so even the first
    // byte has no place to go.
    CMemoryFile noStep(0);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { noStep.Write(&byte, 1); }));
    EXPECT_EQ(noStep.GetLength(), 0);
    // A fast file starts with a first buffer of 1024 bytes whatever its step, so growth is first
    // needed at 1025.
    CFastMemoryFile fastNoStep(0);
    fastNoStep.SetLength(1024);  // within the first buffer: no growth needed
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { fastNoStep.SetLength(1025); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CFastMemoryFile negative(-1); }));
}

TEST(MemoryFileTest, WorksInACallersBufferAndNeverFreesIt)
{
    unsigned char caller[4] = {};
    // The file works in the 4 bytes on the stack, which it must not free. Four bytes written fill
    // them exactly.
    CMemoryFile file(caller, 4, 0);
    file.Write("abcd", 4);
    EXPECT_EQ(file.GetBuffer(), caller);
    // Detaching hands the buffer back with its bytes in place and leaves the file without buffer,
    // capacity or length.
    EXPECT_EQ(file.DetachBuffer(), caller);
    EXPECT_EQ(0, memcmp(caller, "abcd", 4));
    EXPECT_EQ(file.GetBuffer(), nullptr);
    EXPECT_EQ(file.GetBufferSize(), 0);
    EXPECT_EQ(file.GetLength(), 0);

    // Without a step the caller's buffer must take every write.
    file.AttachBuffer(caller, 4, 0);
    char byte = 'x';
    file.Write("wxyz", 4);
    // All 4 bytes are used and the step is 0, so the fifth is refused and the length stays at 4.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { file.Write(&byte, 1); }));
    EXPECT_EQ(file.GetLength(), 4);

    // With a step a write that outgrows it moves the bytes into the file's own buffer; the caller's
    // buffer keeps what it held and is not freed (the file's destructor frees only its own).
    file.AttachBuffer(caller, 4, 0x10000);
    // Fills the caller's buffer exactly. It is the next write that needs 8 bytes and makes the
    // file move to a buffer of its own.
    file.Write("efgh", 4);
    file.Write("ijkl", 4);
    EXPECT_NE(file.GetBuffer(), caller);
    EXPECT_EQ(file.GetLength(), 8);
    EXPECT_EQ(0, memcmp(file.GetBuffer(), "efghijkl", 8));
    EXPECT_EQ(0, memcmp(caller, "efgh", 4));
    // The need of 8 bytes is rounded up to at least one step.
    EXPECT_GE(file.GetBufferSize(), 0x10000);

    // A buffer of the file's own is freed when another is attached.
    file.AttachBuffer(caller, 4, 16);
    EXPECT_EQ(file.GetBuffer(), caller);
    // Attaching starts with an empty file: the 8 bytes held before do not count any more.
    EXPECT_EQ(file.GetLength(), 0);
}

TEST(FastMemoryFileTest, MoveToHandsOverEveryBufferAndEmptiesTheSource)
{
    CFastMemoryFile source(1024);
    // More than the first buffer of 1024 bytes can hold, so the source consists of several buffers
    // when it is moved.
    std::vector<unsigned char> bytes(5000);
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = static_cast<unsigned char>(i * 7);
    source.Write(bytes.data(), static_cast<int>(bytes.size()));
    // Read before the move, because the source falls back to its first buffer afterwards.
    const int capacity = source.GetBufferSize();

    CFastMemoryFile target(1024);
    // Gives the target buffers and content of its own, which the move has to replace: the length
    // becomes 5000, not 5003, and the capacity becomes exactly that of the source.
    target.SetBufferSize(2049);
    target.Write("old", 3);
    source.MoveTo(target);
    EXPECT_EQ(target.GetLength32(), 5000);
    EXPECT_EQ(target.GetBufferSize(), capacity);
    // The source stood at its end, but the target starts at 0, so the read below needs no seek.
    EXPECT_EQ(target.GetPosition(), 0);
    std::vector<unsigned char> read(5000);
    EXPECT_EQ(target.Read(read.data(), 5000), 5000);
    EXPECT_EQ(read, bytes);
    EXPECT_EQ(source.GetLength(), 0);
    EXPECT_EQ(source.GetPosition(), 0);
    EXPECT_EQ(source.GetBufferSize(), 1024);
    source.Write("new", 3);  // the source is usable again
    EXPECT_EQ(source.GetLength(), 3);
    // Moving a file onto itself is refused, since source and target would be the same buffers.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { target.MoveTo(target); }));
}

TEST(GlobalMemoryFileTest, GrowsAnAttachedBlockAndHandsItBack)
{
    CGlobalMemoryFile file(GMEM_MOVEABLE, 1024);
    HGLOBAL small = GlobalAlloc(GMEM_MOVEABLE, 256);
    ASSERT_NE(small, nullptr);
    // The second argument permits growth. The block's 256 bytes count as content at once, and
    // writing starts at the front, so the length below becomes 400000 and not 400256.
    file.SetHandle(small, true);
    EXPECT_EQ(file.GetLength(), 256);
    std::vector<int> values(100000);
    for (size_t i = 0; i < values.size(); i++)
        values[i] = static_cast<int>(i * 2654435761u);
    file.Write(values.data(), static_cast<int>(values.size() * 4));
    EXPECT_EQ(file.GetLength(), 400000);
    // The caller owns the block from here on and must free it. Growing may have replaced the
    // block, so the test goes on with this handle and leaves the first one alone.
    HGLOBAL block = file.DetachHandle();
    ASSERT_NE(block, nullptr);
    // The block may be larger than the length, because growth can reserve more than was written.
    EXPECT_GE(GlobalSize(block), 400000u);
    EXPECT_EQ(file.GetLength(), 0);

    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, GlobalSize(block));
    EXPECT_EQ(CopyGlobalMemory(copy, block), copy);
    // The handle of a moveable block is not an address. GlobalLock gives the address, and the
    // block is unlocked again before it is freed.
    const int* copied = static_cast<const int*>(GlobalLock(copy));
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(0, memcmp(copied, values.data(), values.size() * 4));
    GlobalUnlock(copy);
    // GlobalFree returns null on success and the handle on failure.
    EXPECT_EQ(GlobalFree(copy), nullptr);
    EXPECT_EQ(GlobalFree(block), nullptr);

    // Without growth the block must take every write; a block held at destruction is freed.
    CGlobalMemoryFile fixed(GMEM_MOVEABLE, 1024);
    fixed.SetHandle(GlobalAlloc(GMEM_MOVEABLE, 4), false);
    fixed.Write("abcd", 4);
    // The 4 bytes are used up and growth was not permitted, so a fifth byte is refused.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { fixed.Write("e", 1); }));
}

TEST(FastMemoryFileTest, BuffersGrowByHalfTheCapacity)
{
    // With a step of 1 and single-byte writes the rounded need is the smallest possible, so growth
    // by half decides each size.
    CFastMemoryFile file(1);
    std::vector<unsigned char> bytes = Pattern(5000, 2);
    for (unsigned char b : bytes)
        file.Write(&b, 1);
    std::vector<int> sizes;
    std::vector<int> starts;
    file.ForEachBuffer([&](int start, int size) {
        starts.push_back(start);
        sizes.push_back(size);
    });
    // The first buffer of 1024 bytes is not reported. Each further one is half the capacity so
    // far: 1024 gives 512, 1536 gives 768, 2304 gives 1152, 3456 gives 1728, together 5184.
    EXPECT_EQ(sizes, (std::vector<int>{512, 768, 1152, 1728}));
    EXPECT_EQ(starts, (std::vector<int>{1024, 1536, 2304, 3456}));
    EXPECT_EQ(file.GetCapacity(), 5184);
    EXPECT_EQ(file.GetLength(), 5000);

    file.Seek(0, CBaseFile::begin);
    std::vector<unsigned char> back(5000);
    // Asks for more than the file holds. Read stops at the length, so the 5000 bytes of the vector
    // are enough.
    EXPECT_EQ(file.Read(back.data(), 6000), 5000);
    EXPECT_EQ(back, bytes);
}

TEST(FastMemoryFileTest, RandomAccessAcrossBuffersMatchesAPlainBuffer)
{
    CFastMemoryFile file(100);
    // Stands for what the file should be; its size gives the expected length in each round.
    std::vector<unsigned char> model;
    std::mt19937 random(5);
    for (int round = 0; round < 400; round++) {
        // May lie beyond the current end, so a write can leave a gap before it.
        int at = static_cast<int>(random() % 20000);
        int count = static_cast<int>(random() % 3000);
        std::vector<unsigned char> bytes = Pattern(count, static_cast<unsigned>(round));
        file.Seek(at, CBaseFile::begin);
        file.Write(bytes.data(), count);
        // Seeking past the end and writing nothing does not lengthen the file, so the model must
        // not grow either.
        if (count > 0) {
            if (model.size() < static_cast<size_t>(at + count))
                model.resize(static_cast<size_t>(at + count));
            std::copy(bytes.begin(), bytes.end(), model.begin() + at);
        }
        // Bytes never written hold unspecified values: compare only a stretch just written.
        int from = static_cast<int>(random() % (model.size() + 1));
        // Together with from, this lets reads start at the end or run past it. With 1000 bytes,
        // from 900 and 500 wanted, 100 must come back.
        int wanted = static_cast<int>(random() % 5000);
        file.Seek(from, CBaseFile::begin);
        std::vector<unsigned char> back(static_cast<size_t>(wanted));
        int got = file.Read(back.data(), wanted);
        ASSERT_EQ(got, std::min<int>(wanted, static_cast<int>(model.size()) - from));
        std::vector<unsigned char> again(bytes.size());
        file.Seek(at, CBaseFile::begin);
        // Reads back exactly the stretch written in this round, which may cross several buffers.
        ASSERT_EQ(file.Read(again.data(), count), count);
        ASSERT_EQ(again, bytes);
    }
    EXPECT_EQ(file.GetLength(), static_cast<int64_t>(model.size()));
}

TEST(FastMemoryFileTest, SetLengthFreeBufferAndClose)
{
    CFastMemoryFile file(1);
    file.SetLength(3000);
    EXPECT_EQ(file.GetCapacity(), 3000);  // one buffer of the missing 1976 bytes
    // Places the position beyond the coming length, so that shortening the file has to pull it
    // back to 100.
    file.Seek(2500, CBaseFile::begin);
    file.SetLength(100);
    EXPECT_EQ(file.GetPosition(), 100);
    EXPECT_EQ(file.GetLength(), 100);
    file.FreeBuffer();
    // The first buffer survives FreeBuffer, so the file can be written again at once.
    EXPECT_EQ(file.GetCapacity(), 1024);
    EXPECT_EQ(file.GetLength(), 0);
    file.Write("abc", 3);
    file.Close();
    // Close drops the first buffer as well, which is why reading and writing raise an error
    // afterwards.
    EXPECT_EQ(file.GetCapacity(), 0);
    EXPECT_EQ(file.GetLength(), 0);
    file.Close();  // closing twice frees nothing twice
    char byte;
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { file.Write("x", 1); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { file.Read(&byte, 1); }));
    EXPECT_EQ(file.GetFileName(), MSG_FAST_MEMORY_FILE.Text());
}

TEST(MemoryFileTest, ArchiveRoundTrip)
{
    for (int kind = 0; kind < 2; kind++) {
        std::unique_ptr<CBaseFile> file;
        if (kind == 0)
            file.reset(new CMemoryFile);
        else
            file.reset(new CFastMemoryFile);
        CUnicodeString longText(L'x', 3000);  // crosses the fast file's buffers
        {
            CArchive out(file.get(), CArchive::store);
            // The reads below must take the values in this order and into matching types.
            out << 42 << -7 << 2.5 << true << CUnicodeString(L"w\u00e4rme") << CString("bytes") << longText
                << static_cast<long long>(1) << 1e300;
            // The storing archive is closed before the file is rewound, so nothing is still
            // waiting in it when loading starts.
            out.Close();
        }
        // Storing left the position at the end of the file.
        file->Seek(0, CBaseFile::begin);
        CArchive in(file.get(), CArchive::load);
        int a = 0, b = 0;
        double c = 0, i = 0;
        bool d = false;
        CUnicodeString e, g;
        CString f;
        long long h = 0;
        in >> a >> b >> c >> d >> e >> f >> g >> h >> i;
        EXPECT_EQ(a, 42);
        EXPECT_EQ(b, -7);
        EXPECT_EQ(c, 2.5);
        EXPECT_TRUE(d);
        EXPECT_EQ(e, L"w\u00e4rme");
        EXPECT_STREQ(f.Ptr(), "bytes");
        EXPECT_EQ(g, longText);
        EXPECT_EQ(h, 1);
        // Compared exactly, since storing and loading must not round a double.
        EXPECT_EQ(i, 1e300);
        // Loading must have used up every byte that was stored.
        EXPECT_EQ(in.BytesLeft(), 0);
    }
}

TEST(FileStatusTest, StartsZeroedAndEmpty)
{
    // A local object is not zeroed by the language here, so these values have to come from the
    // constructor.
    CFileStatus status;
    EXPECT_EQ(status.m_mtime, 0);
    EXPECT_EQ(status.m_size, 0);
    EXPECT_EQ(status.m_attribute, 0u);
    EXPECT_TRUE(status.m_szFileName.IsEmpty());
    EXPECT_FALSE(status.IsDirectory());
}
