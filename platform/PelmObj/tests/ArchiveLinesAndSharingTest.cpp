// Archive text lines, unique strings, seeking by origin and copying; reading past the end; share bits
// in a file's open mode; files given their size in advance and the mapping rule of virtual files;
// moving into missing virtual folders.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "PObj/Archive.h"
#include "PObj/FileMapping.h"
#include "PObj/FileMessageHandler.h"
#include "PObj/FileShare.h"
#include "PObj/FileSystem.h"
#include "PObj/MemoryFile.h"
#include "PObj/TempFile.h"

using PObj::CArchive;
using PObj::CBaseFile;
using PObj::CFile;
using PObj::CMemoryFile;
using PObj::CString;
using PObj::CUnicodeString;
namespace FileSystem = PObj::FileSystem;

namespace {

// The file exception a call raises: its kind and code; {0, 0} when it returns.
template <typename TCall>
std::pair<int, int> FileExceptionOf(TCall call)
{
    // The exception is caught by pointer, so its kind and code are copied into the result before
    // Delete; nothing may read it afterwards. Exceptions of other types pass through and fail the
    // test by themselves.
    try {
        call();
    } catch (PObj::CFileException* e) {
        std::pair<int, int> result(e->Kind(), e->OsError());
        e->Delete();
        return result;
    }
    return {0, 0};
}

// Bytes written by a storing archive, read back by a loading one.
template <typename TStore, typename TLoad>
void RoundTrip(CMemoryFile& file, TStore store, TLoad load)
{
    {
        // The storing archive is closed and out of scope before the file is rewound, so the
        // loading archive finds all the bytes in the file and starts at offset 0. The 16-byte
        // buffer is small so that even short data takes several refills.
        CArchive archive(&file, CArchive::store, 16);
        store(archive);
        archive.Close();
    }
    file.Seek(0, CBaseFile::begin);
    CArchive archive(&file, CArchive::load, 16);
    load(archive);
}

}  // namespace

// Each test works in a temporary folder of its own, made in SetUp and deleted with its content in
// TearDown. Name builds paths inside it; files under the virtual root lie elsewhere, and the tests
// remove those themselves.
class SharedFiles : public testing::Test {
protected:
    void SetUp() override { folder = PObj::TempFile::NewDir(L"sharing"); }
    void TearDown() override { PObj::TempFile::DeleteDir(folder); }
    CUnicodeString Name(const wchar_t* name) const { return folder + L"/" + name; }
    CUnicodeString folder;
};

TEST(ArchiveLines, EndAtLfCrOrCrLfAndTheLastNeedsNone)
{
    // A buffer of 16 bytes makes the lines and their ends cross buffer refills.
    CMemoryFile file;
    RoundTrip(
        file,
        [](CArchive& a) {
            // The flag decides whether a line end follows the text. The fourth line is therefore
            // written in two calls, false then true, and reads back as one; "last" gets no end at
            // all. The "\r\n\r\n" after "three" must give one empty line, not three.
            a.WriteString(CString("one\ntwo\rthree\r\n\r\nfourth line, long"), false);
            a.WriteString(CString(" enough"), true);
            a.WriteString(CString("last"), false);
        },
        [](CArchive& a) {
            const char* const expected[] = {"one", "two", "three", "", "fourth line, long enough", "last"};
            for (const char* line : expected) {
                CString read;
                // An ASSERT inside the lambda leaves only the lambda, which here stops the loop
                // before a failed read is compared.
                ASSERT_TRUE(a.ReadString(read));
                EXPECT_EQ(CString(line), read);
            }
            // The unfinished "last" still counted as a line and returned true; only the read after
            // it, with no characters left, returns false.
            CString none;
            EXPECT_FALSE(a.ReadString(none));
        });
    CMemoryFile wide;
    RoundTrip(
        wide,
        [](CArchive& a) {
            // The wide lines follow the same rules: the lone \r ends the first line, \r\n ends the
            // second as a single end, and the flag true closes the third. The fourth read finds
            // nothing.
            a.WriteUnicodeString(L"\x44f\x1F600\rB\r\n", false);
            a.WriteUnicodeString(L"C", true);
        },
        [](CArchive& a) {
            const wchar_t* const expected[] = {L"\x44f\x1F600", L"B", L"C"};
            for (const wchar_t* line : expected) {
                CUnicodeString read;
                ASSERT_TRUE(a.ReadUnicodeString(read));
                EXPECT_EQ(CUnicodeString(line), read);
            }
            CUnicodeString none;
            EXPECT_FALSE(a.ReadUnicodeString(none));
        });
}

TEST(ArchiveStrings, UniqueReadsShareOneBodyPerTextUntilClose)
{
    CMemoryFile file;
    RoundTrip(
        file,
        [](CArchive& a) {
            // Four strings are stored in the plain way. Sharing is purely a matter of how they are
            // read: the first three reads are unique ones, the fourth is not.
            for (const wchar_t* text : {L"a", L"b", L"a", L"a"})
                a << CUnicodeString(text);
        },
        [](CArchive& a) {
            CUnicodeString first, other, again, plain;
            a.ReadUnicodeStringUnique(first);
            other.SerializeUnique(a);
            a.ReadUnicodeStringUnique(again);
            a >> plain;
            EXPECT_EQ(CUnicodeString(L"a"), first);
            EXPECT_EQ(CUnicodeString(L"b"), other);
            // The pointers are compared, not the texts: both unique reads of "a" must return the
            // same body, although "b" was read between them. The plain read gives an equal text in
            // a body of its own.
            EXPECT_EQ(first.Ptr(), again.Ptr());
            EXPECT_NE(first.Ptr(), plain.Ptr());
            EXPECT_EQ(first, plain);
        });
}

TEST(ArchiveReading, PastTheEndIsTheEndOfFileExceptionEveryTime)
{
    CMemoryFile file;
    RoundTrip(
        file, [](CArchive& a) { a << 5; },
        [](CArchive& a) {
            int value = 0;
            a >> value;
            EXPECT_TRUE(a.IsEndOfFile());
            // Two attempts show that the first failed read leaves the archive at its end: the
            // second must raise the same exception again instead of returning stale bytes.
            for (int attempt = 0; attempt < 2; attempt++) {
                try {
                    a >> value;
                    ADD_FAILURE() << "a read past the end returned";
                } catch (PObj::CFileException* e) {
                    EXPECT_EQ(PObj::CFileException::endOfFile, e->ErrorType());
                    e->Delete();
                }
            }
        });
}

TEST(ArchiveSeeking, OriginsCountFromTheArchiveStartAndCopyMovesBytes)
{
    CMemoryFile file;
    const int skipped = 7;
    // Four bytes stand in the file before the archive is attached, so archive offset 0 is file
    // position 4. Every seek below would be off by one number if origins counted from the file's
    // start.
    file.Write(&skipped, 4);
    {
        CArchive archive(&file, CArchive::store, 16);
        for (int i = 0; i < 100; i++)
            archive << i;
        // 100 numbers of 4 bytes end at offset 400. Going back 8 gives 392, the place of number
        // 98, which -1 overwrites; the position is then 396, while the end stays at 400.
        archive.Seek(-8, CBaseFile::current);
        archive << -1;
        EXPECT_EQ(396, archive.Seek(0, CBaseFile::current));
        EXPECT_EQ(400, archive.Seek(0, CBaseFile::end));
        archive.Close();
        archive.Abort();  // after Close: nothing
    }
    file.Seek(4, CBaseFile::begin);
    CArchive archive(&file, CArchive::load, 16);
    int value = 0;
    struct {
        int offset;
        int origin;
        int expected;
    } const seeks[] = {{40, CBaseFile::begin, 10}, {-4, CBaseFile::end, 99}, {-12, CBaseFile::current, 97},
                       {-8, CBaseFile::end, -1},   {0, CBaseFile::begin, 0}};
    // The seeks depend on each other, because a read moves on by 4. After the second one reads 99
    // at offset 396, the position is 400, and -12 from there gives 388, number 97. A seek from the
    // current position must count from what was read, not from what the buffer has already
    // fetched.
    for (const auto& s : seeks) {
        archive.Seek(s.offset, s.origin);
        archive >> value;
        EXPECT_EQ(s.expected, value) << s.offset << " from " << s.origin;
    }
    CMemoryFile copy;
    {
        CArchive target(&copy, CArchive::store, 16);
        // Offset 8 is the number 2. The 40 bytes copied are the numbers 2 to 11, more than either
        // 16-byte buffer holds at once.
        archive.Seek(8, CBaseFile::begin);
        archive.CopyTo(target, 40);
        target.Close();
    }
    ASSERT_EQ(40, copy.GetLength());
    copy.Seek(0, CBaseFile::begin);
    int first = 0;
    copy.Read(&first, 4);
    EXPECT_EQ(2, first);
}

TEST_F(SharedFiles, ShareBitsInTheOpenModeBindOtherOpeners)
{
    const CUnicodeString name = Name(L"shared");
    {
        CFile exclusive(name, 0x1010, 0x80);  // create, read, nobody else
        // The second open happens while the exclusive file is still open. The end of the block
        // closes that one, without which the writer below could not open the same name.
        EXPECT_EQ(std::make_pair(11, 32), FileExceptionOf([&] { CFile second(name, 0x40); }));
    }
    CFile writer(name, 0x1021);  // create, write, others may read
    EXPECT_EQ(std::make_pair(0, 0), FileExceptionOf([&] { CFile reader(name, 0x40); }));
    // Copying needs only to read: a file its writer lets others read can be copied.
    writer.Write("abc", 3);
    // The target comes first and the source second, as in Move below.
    FileSystem::Copy(Name(L"copy"), name);
    writer.Close();
    CFile reader(name, 0x20);
    EXPECT_EQ(std::make_pair(11, 32), FileExceptionOf([&] { reader.Write("x", 1); }));
}

TEST_F(SharedFiles, CreatingForReadingEmptiesTheFile)
{
    const CUnicodeString name = Name(L"emptied");
    // The temporary stream is destroyed at the end of the statement, so the old data is in the
    // file before it is opened again.
    std::ofstream(PObj::WideToUtf8(name.Ptr(), name.Length()).Ptr()) << "old data";
    CFile file(name, 0x1010);
    EXPECT_EQ(0, file.GetLength());
}

TEST_F(SharedFiles, VirtualFilesWrittenWithoutTheirSizeMapOnlyWhileSmall)
{
    const CUnicodeString root = FileSystem::GetVirtualRootDir();
    const CUnicodeString name = FileSystem::MergePath(root, L"mapped.bin");
    std::string block(PObj::AllocationGranularity, 'x');
    {
        CFile file(name, 0x1021);
        file.Write(block.data(), PObj::AllocationGranularity);
        // The limit is exact: one full granule can be mapped, a single byte more cannot.
        EXPECT_TRUE(file.CanBeMapped());
        file.Write("y", 1);
        EXPECT_FALSE(file.CanBeMapped());
    }
    {
        // The limit binds the handle that is writing. The same file of one granule plus one byte
        // can be mapped once it is opened for reading.
        CFile reader(name, 0x20);
        EXPECT_TRUE(reader.CanBeMapped());
    }
    {
        CFile sized(name, 0x1021, 0x80, 3 * PObj::AllocationGranularity, nullptr);
        EXPECT_EQ(0, sized.GetLength());  // the room is reserved, the length grows as data comes
        // Three granules stay mappable because the size was given when the file was opened; the
        // first writer, which gave none, lost this after one granule.
        for (int i = 0; i < 3; i++)
            sized.Write(block.data(), PObj::AllocationGranularity);
        EXPECT_TRUE(sized.CanBeMapped());
    }
    // Real files map whatever their length.
    CFile real(Name(L"real"), 0x1021);
    real.Write(block.data(), PObj::AllocationGranularity);
    real.Write(block.data(), PObj::AllocationGranularity);
    EXPECT_TRUE(real.CanBeMapped());
    // The file is under the virtual root, not in the fixture's folder, so it is removed here. The
    // second call finds nothing and reports that by false, without raising.
    EXPECT_TRUE(FileSystem::RemoveIgnoreErrors(name));
    EXPECT_FALSE(FileSystem::RemoveIgnoreErrors(name));
}

TEST_F(SharedFiles, MovesIntoMissingVirtualFoldersMakeThemButNotElsewhere)
{
    const CUnicodeString source = Name(L"moved");
    CFile(source, 0x1001).Close();
    const CUnicodeString realTarget = Name(L"missing/moved");
    // The failed move must leave the source where it was, since the next move uses it again.
    EXPECT_NE(0, FileExceptionOf([&] { FileSystem::Move(realTarget, source); }).second);
    const CUnicodeString root = FileSystem::GetVirtualRootDir();
    // Two folders are missing on the way, "a" and "b c", so the move has to make a whole chain.
    // Deleting "a" at the end takes all of it.
    const CUnicodeString virtualTarget = FileSystem::MergePath(root, L"a/b c/moved");
    FileSystem::Move(virtualTarget, source);
    EXPECT_TRUE(FileSystem::AccessFile(virtualTarget, FileSystem::AccessExists));
    FileSystem::DelTree(FileSystem::MergePath(root, L"a"), false);
}

TEST_F(SharedFiles, ListingsWithStarDotStarTakeNamesWithoutAPoint)
{
    FileSystem::MakeDir(Name(L"folder"));
    CFile(Name(L"plain"), 0x1001).Close();
    CFile(Name(L"x.txt"), 0x1001).Close();
    PObj::CArray<PObj::CFileStatus> statuses;
    struct {
        const wchar_t* mask;
        int count;
    } const cases[] = {{L"*.*", 3}, {L"*", 3}, {L"*.t?t", 1}, {L"?.*", 1}, {L"*.none", 0}};
    for (const auto& c : cases) {
        // One array serves all cases, so each call must replace its content: after 3 entries,
        // "*.t?t" has to leave 1 and "*.none" 0. The sub-folder counts as an entry too.
        FileSystem::GetFilesInDir(folder, statuses, c.mask);
        EXPECT_EQ(c.count, statuses.Size()) << PObj::WideToUtf8(c.mask, static_cast<int>(wcslen(c.mask))).Ptr();
    }
}
