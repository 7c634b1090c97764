// Archive byte forms, object references and damaged archives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "PObj/Archive.h"
#include "ArchiveTesting.h"
#include "PObjTesting.h"

using PObj::CArchive;
using PObj::CUnicodeString;
using PObjTesting::Bytes;

namespace {

// Fixture over one temporary folder. GoogleTest builds a new fixture for each test, so bytes do
// not carry over from one test to the next; inside a test, successive calls share one data file.
class ArchiveTest : public testing::Test {
protected:
    Bytes Store(const std::function<void(CArchive&)>& write, int bufferSize = CArchive::defaultBufferSize)
    {
        return folder.Store(write, bufferSize);
    }
    void Load(const Bytes& bytes, const std::function<void(CArchive&)>& read) { folder.Load(bytes, read); }
    std::wstring LoadError(const Bytes& bytes, const std::function<void(CArchive&)>& read, std::wstring* name = nullptr)
    {
        return folder.LoadError(bytes, read, name);
    }

    PObjTesting::CArchiveFolder folder;
    // Refers to a string inside folder, so folder must stay declared above it: members are
    // initialised in declaration order.
    const std::string& path = folder.Path();
};

TEST_F(ArchiveTest, BasicValuesHaveFixedLittleEndianBytes)
{
    // Small values from 0 to 254 take one byte; others take the marker 0xFF and four little-endian
    // bytes, so 255 becomes FF FF 00 00 00. String lengths count UTF-16 units, not characters:
    // U+1F600 is the pair D83D DE00, so the three-character string has length 4 and takes 1 + 8 =
    // 9 bytes.
    struct Case {
        const char* what;
        std::function<void(CArchive&)> write;
        Bytes bytes;
    } cases[] = {
        {"int 1", [](CArchive& a) { a << 1; }, {1, 0, 0, 0}},
        {"int -2", [](CArchive& a) { a << -2; }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"unsigned", [](CArchive& a) { a << 0x01020304u; }, {4, 3, 2, 1}},
        {"byte", [](CArchive& a) { a << static_cast<unsigned char>(0xAB); }, {0xAB}},
        {"char and short keep their width", [](CArchive& a) { a << 'A' << static_cast<short>(-2); }, {'A', 0xFE, 0xFF}},
        {"bools", [](CArchive& a) { a << true << false; }, {1, 0}},
        {"long long", [](CArchive& a) { a << 0x0102030405060708LL; }, {8, 7, 6, 5, 4, 3, 2, 1}},
        {"double 1.0", [](CArchive& a) { a << 1.0; }, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"size", [](CArchive& a) { a << tagSIZE{3, -1}; }, {3, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"small 0, 254", [](CArchive& a) { a.WriteSmallValue(0); a.WriteSmallValue(254); }, {0, 254}},
        {"small 255", [](CArchive& a) { a.WriteSmallValue(255); }, {0xFF, 255, 0, 0, 0}},
        {"small -1", [](CArchive& a) { a.WriteSmallValue(-1); }, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"version 3", [](CArchive& a) { a.SerializeVersion(3); }, {3}},
        {"empty string", [](CArchive& a) { a << CUnicodeString(); }, {0}},
        {"string", [](CArchive& a) { a << CUnicodeString(L"A\u00e9\U0001F600"); },
         {4, 'A', 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE}},
        {"byte string", [](CArchive& a) { a << PObj::CString("hi"); }, {2, 'h', 'i'}},
        {"null object", [](CArchive& a) { a.WriteObject(nullptr); }, {0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bytes, Store(c.write)) << c.what;
}

// Stores through a 16-byte buffer and loads through the default one, so the stored form must not
// depend on the buffer size. One pass of the loop writes 4 + 8 = 12 bytes; in the third, the long
// long starts at byte 28 and crosses the boundary at 32.
TEST_F(ArchiveTest, ValuesRoundTripAcrossBufferBoundaries)
{
    CUnicodeString longText(L'x', 3000);
    Bytes bytes = Store(
        [&](CArchive& a) {
            for (int i = 0; i < 100; i++)
                a << i << static_cast<long long>(i) * 1000000007LL;
            a << longText << -1.5 << true;
            a.WriteSmallValue(-1);
        },
        16);
    Load(bytes, [&](CArchive& a) {
        for (int i = 0; i < 100; i++) {
            int v = -1;
            long long w = 0;
            a >> v >> w;
            ASSERT_EQ(i, v);
            ASSERT_EQ(static_cast<long long>(i) * 1000000007LL, w);
        }
        CUnicodeString text;
        double d = 0;
        bool flag = false;
        a >> text >> d >> flag;
        EXPECT_EQ(longText, text);
        EXPECT_EQ(-1.5, d);
        EXPECT_TRUE(flag);
        EXPECT_EQ(-1, a.ReadSmallValue());
        // The position counts what the callback has consumed, not what was read ahead: 1200 bytes
        // of pairs, 5 + 6000 for the text, then 8, 1 and 5 make 7219, the whole file.
        EXPECT_EQ(static_cast<int64_t>(bytes.size()), a.GetPosition());
    });
}

// The writes meet the 16-byte buffer at its edges: 15 bytes leave one free, one more fills it
// exactly, then a full 16 arrive at once. Byte 15 is therefore block[0] of the second write, and
// bytes 16 to 31 are the third.
TEST_F(ArchiveTest, AWriteThatExactlyFillsTheBufferKeepsEveryByte)
{
    Bytes bytes = Store(
        [](CArchive& a) {
            unsigned char block[16];
            for (int i = 0; i < 16; i++)
                block[i] = static_cast<unsigned char>(i);
            a.Write(block, 15);
            EXPECT_EQ(15, a.GetPosition32());
            a.Write(block, 1);
            a.Write(block, 16);
        },
        16);
    ASSERT_EQ(32u, bytes.size());
    EXPECT_EQ(14, bytes[14]);
    EXPECT_EQ(0, bytes[15]);
    EXPECT_EQ(15, bytes[31]);
}

// A stored bool must be 0 or 1. SerializeVersion(3) accepts an older stored version and returns
// it, so the caller can tell which form to read; a stored 4 is newer than the caller knows and is
// refused.
TEST_F(ArchiveTest, BadBoolAndNewerVersionAreRefused)
{
    std::wstring name;
    EXPECT_EQ(L"ERR_BAD_ARCHIVE", LoadError({2}, [](CArchive& a) { bool b; a >> b; }, &name));
    EXPECT_NE(std::wstring::npos, name.find(L"data.bin"));
    Load({0, 1}, [](CArchive& a) {
        bool x = true, y = false;
        a >> x >> y;
        EXPECT_FALSE(x);
        EXPECT_TRUE(y);
    });
    Load({2}, [](CArchive& a) { EXPECT_EQ(2, a.SerializeVersion(3)); });
    EXPECT_EQ(L"ERR_BAD_ARCHIVE_VERSION", LoadError({4}, [](CArchive& a) { a.SerializeVersion(3); }));
}

TEST_F(ArchiveTest, TruncatedAndOversizedDataRaiseTheCheckError)
{
    auto readInt = [](CArchive& a) { int v; a >> v; };
    auto readString = [](CArchive& a) { CUnicodeString s; a >> s; };
    // A value cut short by the end of the file is the end-of-file exception, naming the archive.
    for (const Bytes& bytes : {Bytes{1, 2}, Bytes{}}) {
        // LoadError catches check errors alone, so this exception needs its own handler. It is
        // thrown by pointer, hence the Delete.
        try {
            Load(bytes, readInt);
            ADD_FAILURE() << bytes.size() << " bytes read as an int";
        } catch (PObj::CFileException* e) {
            EXPECT_EQ(PObj::CFileException::endOfFile, e->ErrorType());
            EXPECT_NE(std::wstring::npos, std::wstring(e->FileName().Ptr()).find(L"data.bin"));
            e->Delete();
        }
    }
    // Lengths the data cannot hold are the check error before anything is read.
    struct {
        const char* what;
        Bytes bytes;
        std::function<void(CArchive&)> read;
    } cases[] = {
        {"string longer than the data", {3, 'a', 0}, readString},
        {"huge string length", {0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 0}, readString},
        {"negative string length", {0xFF, 0xFE, 0xFF, 0xFF, 0xFF}, readString},
        {"negative byte string length", {0xFF, 0xFE, 0xFF, 0xFF, 0xFF}, [](CArchive& a) { PObj::CString s; a >> s; }},
    };
    // Length 3 needs six bytes where two remain. FF FF FF FF 7F is 2147483647 units, whose size in
    // bytes no longer fits an int, and FF FE FF FF FF is -2.
    for (const auto& c : cases)
        EXPECT_EQ(L"ERR_BAD_ARCHIVE", LoadError(c.bytes, c.read)) << c.what;
}

// Reaches position 2^31 without storing 2 GB. It takes two writes of 2^30, since 2^31 does not fit
// the int count. GetPosition then returns 2147483648, one more than an int holds, so GetPosition32
// has to raise an error.
TEST_F(ArchiveTest, PositionBeyond32BitsIsAnInternalError)
{
    // A file that only counts what it is given.
    class CCountingFile : public PObj::CBaseFile {
    public:
        CUnicodeString GetFileName() const override { return L"counting"; }
        int Read(void*, int) override { return 0; }
        void Write(const void*, int count) override { length += count; }
        int64_t GetPosition() const override { return length; }
        int64_t Seek(int64_t, int) override { return length; }
        void SetLength(int64_t) override {}
        int64_t GetLength() const override { return length; }
        void Abort() override {}
        void Flush() override {}
        void Close() override {}
        int64_t length = 0;
    } file;
    CArchive archive(&file, CArchive::store, 16);
    // One byte stands behind this pointer, so the test relies on the archive handing blocks larger
    // than its 16-byte buffer to the file without copying them.
    static char notRead;
    archive.Write(&notRead, 1 << 30);
    archive.Write(&notRead, 1 << 30);
    EXPECT_EQ(int64_t(1) << 31, archive.GetPosition());
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { (void)archive.GetPosition32(); }));
}

// --- object references ------------------------------------------------------------------------

class INote : public virtual PObj::IObject {
public:
    virtual CUnicodeString Text() const = 0;
};
class IOther : public virtual PObj::IObject {};

// Tests compare these counters with exact numbers, so a note left alive by one test would upset
// the next.
int notesAlive = 0;
int notesLoaded = 0;
class CNote : public INote {
public:
    CNote() { notesAlive++; }
    ~CNote() override { notesAlive--; }
    CUnicodeString Text() const override { return text; }
    void Serialize(CArchive& archive) override
    {
        archive.SerializeVersion(1);
        archive.Serialize(text);
        if (archive.IsLoading())
            notesLoaded++;
    }
    CUnicodeString text;
};
// Ties the stored name to the class during static initialisation; a loading archive finds the
// class to create by this name.
PObj::CClassRegistrar<CNote> noteRegistrar(L"ArchiveTest.Note");

// A reference is the class name as a length-prefixed UTF-16 string, then what Serialize writes; a
// null one is a single 0. Here that makes 1 + 32 + 6 + 1 = 40 bytes.
TEST_F(ArchiveTest, ObjectReferencesCarryTheClassNameAndTheData)
{
    PObj::CPtr<CNote> note = new CNote;
    note->text = L"hi";
    Bytes bytes = Store([&](CArchive& a) { a << PObj::CPtr<INote>(note.Ptr()) << PObj::CPtr<INote>(); });
    Bytes expected = {16};
    for (char c : std::string("ArchiveTest.Note")) {
        expected.push_back(static_cast<unsigned char>(c));
        expected.push_back(0);
    }
    Bytes tail = {1, 2, 'h', 0, 'i', 0, 0};
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(expected, bytes);

    Load(bytes, [](CArchive& a) {
        PObj::CPtr<INote> first, second = new CNote;
        a >> first >> second;
        ASSERT_TRUE(first);
        EXPECT_EQ(CUnicodeString(L"hi"), first->Text());
        EXPECT_EQ(nullptr, second.Ptr());  // a stored null releases what the pointer held
    });
    // Just the note made above is left: the loaded one went with first, and the stored null
    // released the one in second.
    EXPECT_EQ(1, notesAlive);
}

// The bytes are valid and name a registered class, but a note is no IOther, so the load must fail
// before Serialize runs. notesLoaded at 0 shows that, and notesAlive at 0 shows that no object
// made on the way has leaked.
TEST_F(ArchiveTest, AForeignOrUnknownClassIsRefusedBeforeItReadsAnyData)
{
    PObj::CPtr<CNote> note = new CNote;
    Bytes bytes = Store([&](CArchive& a) { a.WriteObject(note); });
    note.Release();
    // Earlier tests may have loaded notes in the same process.
    notesLoaded = 0;
    EXPECT_EQ(L"ERR_BAD_ARCHIVE", LoadError(bytes, [](CArchive& a) {
                  PObj::CPtr<IOther> other = nullptr;
                  a >> other;
              }));
    EXPECT_EQ(0, notesLoaded);
    EXPECT_EQ(0, notesAlive);

    Bytes unknown = {3, 'Z', 0, 'Z', 0, 'Z', 0};
    EXPECT_EQ(L"ERR_BAD_ARCHIVE", LoadError(unknown, [](CArchive& a) {
                  PObj::CPtr<INote> n;
                  a >> n;
              }));
}

TEST_F(ArchiveTest, DuplicateObjectCopiesThroughTheArchivedForm)
{
    PObj::CPtr<CNote> note = new CNote;
    note->text = L"copy me";
    PObj::CPtr<INote> copy = PObj::DuplicateObject<INote>(note.Ptr());
    ASSERT_TRUE(copy);
    // Different addresses prove a second object, not another reference to the first; the cast
    // makes both sides INote pointers.
    EXPECT_NE(static_cast<INote*>(note.Ptr()), copy.Ptr());
    EXPECT_EQ(CUnicodeString(L"copy me"), copy->Text());
}

// CopyObject overwrites an object that already exists, where DuplicateObject makes a new one.
// Copying and equality both require the same class on the two sides.
TEST_F(ArchiveTest, CopyObjectAndEqualityGoThroughTheArchivedForm)
{
    PObj::CPtr<CNote> source = new CNote;
    source->text = L"content";
    PObj::CPtr<CNote> target = new CNote;
    EXPECT_FALSE(PObj::IsEqualBySerialization(source.Ptr(), target.Ptr()));
    PObj::CopyObject(source.Ptr(), target.Ptr());
    EXPECT_EQ(CUnicodeString(L"content"), target->Text());
    EXPECT_TRUE(PObj::IsEqualBySerialization(source.Ptr(), target.Ptr()));
    // The copy is a copy: changing it leaves the source alone.
    target->text = L"changed";
    EXPECT_EQ(CUnicodeString(L"content"), source->Text());
    EXPECT_FALSE(PObj::IsEqualBySerialization(source.Ptr(), target.Ptr()));

    EXPECT_TRUE(PObj::IsEqualBySerialization(nullptr, nullptr));
    EXPECT_FALSE(PObj::IsEqualBySerialization(source.Ptr(), nullptr));

    // Objects of a class registered under no name compare and copy by their stored data alone;
    // objects of two classes are never equal, even when they store the same bytes.
    class CUnnamed : public PObj::IObject {
    public:
        void Serialize(CArchive& archive) override
        {
            if (archive.IsLoading())
                archive.Read(&value, 4);
            else
                archive.Write(&value, 4);
        }
        int value = 0;
    };
    // Inherits Serialize, so with value 7 it stores the same four bytes as CUnnamed; the class
    // alone makes them unequal.
    class CUnnamedToo : public CUnnamed {};
    PObj::CPtr<CUnnamed> first = new CUnnamed, second = new CUnnamed;
    PObj::CPtr<CUnnamedToo> third = new CUnnamedToo;
    first->value = second->value = third->value = 7;
    EXPECT_TRUE(PObj::IsEqualBySerialization(first.Ptr(), second.Ptr()));
    EXPECT_FALSE(PObj::IsEqualBySerialization(first.Ptr(), third.Ptr()));
    first->value = 8;
    EXPECT_FALSE(PObj::IsEqualBySerialization(first.Ptr(), second.Ptr()));
    PObj::CopyObject(first.Ptr(), second.Ptr());
    EXPECT_EQ(8, second->value);

    // Objects of two classes never copy into each other; a null one neither.
    class COtherNote : public CNote {};
    PObj::CPtr<COtherNote> other = new COtherNote;
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { PObj::CopyObject(source.Ptr(), other.Ptr()); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { PObj::CopyObject(nullptr, target.Ptr()); }));
    EXPECT_EQ(CUnicodeString(L"changed"), target->Text());
}

// Breaking the archive's rules raises an internal error, not the check error used for bad data.
// The first two errors are caught inside the callback, so Store can still close the archive and
// read the file back.
TEST_F(ArchiveTest, MisuseIsAnInternalError)
{
    Store([](CArchive& a) {
        int v;
        EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { a >> v; }));
        EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { a.Write(&v, -1); }));
    });
    class CPlain : public PObj::IObject {};
    CPlain plain;
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] {
        PObj::CFile file(CUnicodeString(path.c_str()), PObj::CFile::modeCreate | PObj::CFile::modeWrite);
        CArchive a(&file, CArchive::store);
        plain.Serialize(a);
    }));
}

}  // namespace
