/*
 * Reads resources built into the program through CResourceFile, which offers them as a read-only
 * file with a position. The suite registers two resources once, and the tests open them by type
 * and name. File errors arrive as pointers to exceptions, which the handler inspects and then
 * releases with Delete, while wrong calls show up as internal errors.
 */
#include <gtest/gtest.h>

#include <string>

#include "PObj/LastError.h"
#include "PObjTesting.h"
#include "Toolset/Storage/ResourceFile.h"

using File::CResourceFile;

namespace {

// Resources of this program: ten digits, and a small archive.
class ResourceFileTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. The name NOWHERE must stay unregistered,
    // since MissingResources relies on its absence.
    static void SetUpTestSuite()
    {
        PortLayer::AddResourceW(nullptr, L"RT_BINARY", L"DIGITS", "0123456789", 10);
        // The number takes four bytes, low byte first, so 2A 00 00 00 is 42. The 2 is the length
        // of the text in characters, and two bytes per character follow.
        const unsigned char archived[] = {0x2A, 0x00, 0x00, 0x00, 0x02, 'h', 0, 'i', 0};  // 42 and "hi"
        PortLayer::AddResourceW(nullptr, L"RT_BINARY", L"ARCHIVED", archived, sizeof archived);
    }

    // Gives the error type of a failing read, or 0 when the read passes. The count must not exceed
    // 16, the size of the buffer.
    static int ErrorTypeOf(CResourceFile& file, int count)
    {
        char buffer[16];
        try {
            file.Read(buffer, count);
        } catch (PObj::CFileException* e) {
            // The type is copied first because the exception must not be touched after Delete.
            int type = e->ErrorType();
            e->Delete();
            return type;
        }
        return 0;
    }
};


TEST_F(ResourceFileTest, ReadsInPiecesThenReportsTheEnd)
{
    CResourceFile file(L"RT_BINARY", L"DIGITS");
    EXPECT_EQ(10, file.GetLength());
    char buffer[5] = {};
    std::string got;
    // Ten bytes asked for in fours come as 4, 4 and 2, so a short read at the end is no error.
    for (int expected : {4, 4, 2}) {
        EXPECT_EQ(expected, file.Read(buffer, 4));
        // Appends the count and not the whole buffer, which may still hold bytes of the previous
        // read behind the last two.
        got.append(buffer, static_cast<size_t>(expected));
    }
    EXPECT_EQ("0123456789", got);
    EXPECT_TRUE(file.IsEndOfFile());
    // At the end a read of nothing still passes, while a read of four bytes raises endOfFile.
    EXPECT_EQ(0, file.Read(buffer, 0));
    EXPECT_EQ(PObj::CFileException::endOfFile, ErrorTypeOf(file, 4));
}

TEST_F(ResourceFileTest, SeekingCountsBackwardsFromTheEnd)
{
    CResourceFile file(L"rt_binary", L"digits");  // names compare without regard to case
    struct Case {
        int64_t offset;
        int origin;
        int64_t position;
    };
    // The order of the rows matters, as an origin of current starts where the row before stopped:
    // 2 + 5 = 7, then 7 - 1 = 6. From the end the offset is subtracted, 10 - 3 = 7. Position 25
    // lies past the ten bytes and is accepted; the read that follows is what fails.
    const Case cases[] = {
        {0, CResourceFile::end, 10}, {3, CResourceFile::end, 7},    {2, CResourceFile::begin, 2},
        {5, CResourceFile::current, 7}, {-1, CResourceFile::current, 6}, {25, CResourceFile::begin, 25},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.position, file.Seek(c.offset, c.origin)) << c.offset << " from " << c.origin;
    EXPECT_EQ(PObj::CFileException::endOfFile, ErrorTypeOf(file, 1));  // past the end

    file.Seek(3, CResourceFile::end);
    char buffer[4] = {};
    EXPECT_EQ(3, file.Read(buffer, 4));
    EXPECT_EQ("789", std::string(buffer, 3));

    try {
        // Eleven back from the end would be position -1, which raises a file exception. An unknown
        // origin, tried below, is an internal error instead.
        file.Seek(11, CResourceFile::end);
        ADD_FAILURE() << "no exception";
    } catch (PObj::CFileException* e) {
        EXPECT_EQ(PObj::CFileException::badSeek, e->ErrorType());
        EXPECT_EQ(file.GetFileName(), e->FileName());
        e->Delete();
    }
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { file.Seek(0, 3); }));
}

TEST_F(ResourceFileTest, ArchivesReadEmbeddedData)
{
    CResourceFile file(L"RT_BINARY", L"ARCHIVED", GetModuleHandleA(nullptr));
    PObj::CArchive archive(&file, PObj::CArchive::load);
    int number = 0;
    PObj::CUnicodeString text;
    // The values must be taken in the order of the bytes, the number before the text.
    archive >> number >> text;
    EXPECT_EQ(42, number);
    EXPECT_EQ(L"hi", std::wstring(text.Ptr()));
}

TEST_F(ResourceFileTest, TheFileNameIsTheModulePath)
{
    CResourceFile file(L"RT_BINARY", L"DIGITS");
    std::wstring path = file.GetFileName().Ptr();
    const std::wstring program = L"/ToolsetStorageTests";
    // Stops the test for a shorter path, where the unsigned subtraction below would wrap around.
    ASSERT_GE(path.size(), program.size());
    EXPECT_EQ(program, path.substr(path.size() - program.size()));
}

TEST_F(ResourceFileTest, MissingResources)
{
    try {
        CResourceFile file(L"RT_BINARY", L"NOWHERE");
        ADD_FAILURE() << "no exception";
    } catch (PObj::CLastErrorException* e) {
        EXPECT_EQ(1814u, e->GetErrorCode());
        e->Delete();
    }
    // Asked of a given module, the resource call's last error is raised.
    EXPECT_EQ(L"ERR_SYSTEM", PObjTesting::CheckErrorOf([] {
                  CResourceFile file(L"RT_BINARY", L"NOWHERE", GetModuleHandleA(nullptr));
              }));
}

TEST_F(ResourceFileTest, ReadOnlyAndClosedStates)
{
    // A file made without a resource is closed: length and position answer -1, but asking for its
    // name is an internal error.
    CResourceFile file;
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(-1, file.GetLength());
    EXPECT_EQ(-1, file.GetPosition());
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { file.GetFileName(); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { file.Open(nullptr, L"DIGITS"); }));

    file.Open(L"RT_BINARY", L"DIGITS");
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { file.Open(L"RT_BINARY", L"DIGITS"); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { file.Write("x", 1); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { file.SetLength(5); }));
    // Setting the length it already has is accepted, whereas 5 was refused above.
    file.SetLength(10);
    file.Flush();
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(-1, file.GetLength());
    file.Open(L"RT_BINARY", L"DIGITS");  // can be opened again
    EXPECT_EQ(0, file.GetPosition());
}

}  // namespace
