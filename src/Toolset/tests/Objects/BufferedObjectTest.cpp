// Buffered objects: the record's bytes, rebuilding by class name here and in a child process, and
// the errors of damaged records.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "ArchiveBytes.h"
#include "PObjTesting.h"
#include "TestObjects.h"
#include "Toolset/Objects/BufferedObject.h"

namespace {

using PObjTesting::CheckErrorOf;
using PObjTesting::RaisesInternalError;

// A class only this program registers: a child process cannot rebuild it.
class CParentOnly : public CParcel {};
// Ties the name to the class in this program alone. The child program has no such registrar, and
// the last test relies on that; the classes of TestObjects.h are the ones both programs can
// rebuild.
PObj::CClassRegistrar<CParentOnly> parentOnlyRegistrar(L"ToolsetTest.ParentOnly");


// Parcel 0x01020304 "Hi": the int, then the wide string (length 2, two UTF-16 units).
const Bytes ParcelBytes{0x04, 0x03, 0x02, 0x01, 0x02, 'H', 0x00, 'i', 0x00};

// Follows one object through the whole path: WriteObjectToBuffer turns it into bytes, Serialize
// stores or loads the record, and LoadObjectFromBuffer creates the object again from its class
// name.
TEST(BufferedObject, RecordIsClassNameSizeAndObjectBytes)
{
    CBufferedObject packed;
    EXPECT_FALSE(packed.HasObject());
    packed.WriteObjectToBuffer(MakeParcel(0x01020304, L"Hi"));
    ASSERT_TRUE(packed.HasObject());
    // Four bytes for the number, one for the text length and two for each of the two letters: 4 +
    // 1 + 4 = 9.
    EXPECT_EQ(9, packed.GetObjectSize());

    Bytes record = StoredBytes([&](PObj::CArchive& a) { packed.Serialize(a); });
    // The name field is a length byte of 18 and 18 letters, then come the size as four bytes,
    // lowest first, and the 9 object bytes, 32 in all.
    EXPECT_EQ(Concat({NameField("ToolsetTest.Parcel"), {9, 0, 0, 0}, ParcelBytes}), record);

    CBufferedObject copy;
    LoadFromBytes(record, [&](PObj::CArchive& a) { copy.Serialize(a); });
    PObj::CPtr<CParcel> parcel = copy.LoadObjectFromBuffer<CParcel>();
    EXPECT_EQ(0x01020304, parcel->number);
    EXPECT_EQ(PObj::CUnicodeString(L"Hi"), parcel->text);
    // Loading again gives a second, equal object.
    PObj::CPtr<CParcel> again = copy.LoadObjectFromBuffer<CParcel>();
    // Different pointers show that loading reads the buffer without using it up and creates a new
    // object each time.
    EXPECT_NE(parcel.Ptr(), again.Ptr());
    EXPECT_EQ(0x01020304, again->number);
}

TEST(BufferedObject, EmptyAndZeroLengthRecords)
{
    CBufferedObject empty;
    empty.WriteObjectToBuffer(nullptr);
    Bytes record = StoredBytes([&](PObj::CArchive& a) { empty.Serialize(a); });
    // Without an object the record is a single zero byte, the length of an empty class name, and
    // no size follows.
    EXPECT_EQ(Bytes{0}, record);
    CBufferedObject loaded;
    // The target holds an object first, so the load has to clear it and not merely leave it empty.
    loaded.WriteObjectToBuffer(MakeParcel(1, L"x"));
    LoadFromBytes(record, [&](PObj::CArchive& a) { loaded.Serialize(a); });
    EXPECT_FALSE(loaded.HasObject());

    // An object that writes nothing: size 0, and it is still created and loaded.
    CBufferedObject nothing;
    nothing.WriteObjectToBuffer(PObj::CPtr<CEmptyObject>(new CEmptyObject));
    record = StoredBytes([&](PObj::CArchive& a) { nothing.Serialize(a); });
    // The class name is what sets an object without data apart from no object at all: here the
    // name is written, followed by size 0.
    EXPECT_EQ(Concat({NameField("ToolsetTest.Empty"), {0, 0, 0, 0}}), record);
    CBufferedObject back;
    LoadFromBytes(record, [&](PObj::CArchive& a) { back.Serialize(a); });
    EXPECT_EQ(0, back.GetObjectSize());
    EXPECT_TRUE(PObj::CheckCast<CEmptyObject>(back.LoadObjectFromBuffer().Ptr()));

    // A negative size loads as an empty buffer.
    Bytes negative = Concat({NameField("ToolsetTest.Empty"), {0xFF, 0xFF, 0xFF, 0xFF}});
    // Four bytes of 0xFF are -1 as a signed size. The name was still read, so HasObject stays true
    // with an empty buffer.
    LoadFromBytes(negative, [&](PObj::CArchive& a) { back.Serialize(a); });
    EXPECT_TRUE(back.HasObject());
    EXPECT_EQ(0, back.GetObjectSize());
}

TEST(BufferedObject, ClassNamesBeyondAsciiTravelAsUtf8)
{
    const wchar_t* name = L"ToolsetTest.\u00DCbergr\u00F6\u00DFe\u0416";
    CBufferedObject packed;
    PObj::CMemoryFile file;
    file.Write("\x01\x02", 2);
    file.Seek(0, PObj::CBaseFile::begin);
    // Pairs raw bytes with a class name without creating an object, so the name needs no
    // registration here.
    packed.LoadBufferFromFile(&file, 2, name);
    Bytes stored = StoredBytes([&](PObj::CArchive& a) { packed.Serialize(a); });
    // "Übergröße" and "Ж" take two bytes per letter in UTF-8.
    std::string utf8 = "ToolsetTest.\xC3\x9C" "bergr\xC3\xB6\xC3\x9F" "e\xD0\x96";
    // The name has 22 letters, four of them two bytes long in UTF-8, so its length byte is 26: it
    // counts bytes, not letters.
    EXPECT_EQ(Concat({NameField(utf8), {2, 0, 0, 0}, {1, 2}}), stored);
    CBufferedObject back;
    LoadFromBytes(stored, [&](PObj::CArchive& a) { back.Serialize(a); });
    EXPECT_EQ(2, back.GetObjectSize());
    // Storing the loaded object again checks its class name too, which the size alone would not
    // show.
    Bytes again = StoredBytes([&](PObj::CArchive& a) { back.Serialize(a); });
    EXPECT_EQ(stored, again);
}

TEST(BufferedObject, RewritingAShorterObjectCutsTheBuffer)
{
    CBufferedObject packed;
    packed.WriteObjectToBuffer(MakeParcel(1, L"a long text that takes room"));
    packed.WriteObjectToBuffer(MakeParcel(2, L""));
    // The first parcel took 4 + 1 + 27 * 2 = 59 bytes, the second takes four for the number and
    // one for the empty text's length. Bytes left over from the first would show up in this size.
    EXPECT_EQ(5, packed.GetObjectSize());
    EXPECT_EQ(2, packed.LoadObjectFromBuffer<CParcel>()->number);
}

TEST(BufferedObject, MisuseWithoutObjectIsAnInternalError)
{
    CBufferedObject empty;
    PObj::CMemoryFile file;
    EXPECT_TRUE(RaisesInternalError([&] { empty.GetObjectSize(); }));
    EXPECT_TRUE(RaisesInternalError([&] { empty.LoadObjectFromBuffer(); }));
    EXPECT_TRUE(RaisesInternalError([&] { empty.WriteBufferToFile(&file); }));
    EXPECT_TRUE(RaisesInternalError([&] {
        // WriteBufferToArchive needs an archive in store mode, and StoredBytes supplies one; the
        // bytes it returns do not matter.
        StoredBytes([&](PObj::CArchive& a) { empty.WriteBufferToArchive(a); });
    }));
    // A null file is refused even though the class name and the size are given.
    EXPECT_TRUE(RaisesInternalError([&] { empty.LoadBufferFromFile(nullptr, 1, L"X"); }));
}

TEST(BufferedObject, UnknownClassIsAnInternalError)
{
    CBufferedObject packed;
    PObj::CMemoryFile file;
    // The class name is not looked up while the buffer is filled. An unknown class shows only when
    // the object is to be rebuilt.
    packed.LoadBufferFromFile(&file, 0, L"ToolsetTest.NoSuchClass");
    EXPECT_TRUE(RaisesInternalError([&] { packed.LoadObjectFromBuffer(); }));
}

TEST(BufferedObject, ObjectBytesEndingEarlyNameTheClass)
{
    // The parcel's string claims 2 units but only one arrives.
    Bytes damaged = Concat({NameField("ToolsetTest.Parcel"), {7, 0, 0, 0}, {4, 3, 2, 1, 2, 'H', 0}});
    CBufferedObject packed;
    // The size 7 matches the bytes present, so the record itself loads. The damage lies inside the
    // object data: after the number and the length, two units need four bytes and only two are
    // left.
    LoadFromBytes(damaged, [&](PObj::CArchive& a) { packed.Serialize(a); });
    ASSERT_EQ(7, packed.GetObjectSize());
    try {
        packed.LoadObjectFromBuffer();
        ADD_FAILURE() << "no exception";
    } catch (PObj::CFileException* e) {
        // There is no real file behind the buffer, so the exception carries the class name in
        // angle brackets where a file name would stand.
        EXPECT_EQ(PObj::CUnicodeString(L"<ToolsetTest.Parcel>"), e->FileName());
        EXPECT_EQ(PObj::CFileException::endOfFile, e->ErrorType());
        e->Delete();
    }
    // The buffered object is unchanged and stays usable.
    EXPECT_EQ(7, packed.GetObjectSize());

    // A record whose size promises more bytes than the archive holds is refused while reading it.
    Bytes truncated = Concat({NameField("ToolsetTest.Parcel"), {9, 0, 0, 0}, {4, 3, 2}});
    // Here the record promises 9 bytes and the archive holds 3, so Serialize already fails and no
    // object is created.
    EXPECT_EQ(L"ERR_BAD_ARCHIVE", CheckErrorOf([&] {
                  CBufferedObject target;
                  LoadFromBytes(truncated, [&](PObj::CArchive& a) { target.Serialize(a); });
              }));
}

TEST(BufferedObject, BuffersMoveAndPassThroughFiles)
{
    CBufferedObject packed;
    packed.WriteObjectToBuffer(MakeParcel(7, L"seven"));
    PObj::CMemoryFile file;
    packed.WriteBufferToFile(&file);
    // The file receives the object bytes alone, without name or size. Whoever loads them has to
    // give the class name again, as the next step does.
    EXPECT_EQ(packed.GetObjectSize(), file.GetLength());

    CBufferedObject moved;
    // Takes the bytes out of the file, which is left with length 0 and no buffer.
    moved.MoveBufferFromMemoryFile(&file, L"ToolsetTest.Parcel");
    EXPECT_EQ(0, file.GetLength());
    EXPECT_EQ(nullptr, file.GetBuffer());
    EXPECT_EQ(7, moved.LoadObjectFromBuffer<CParcel>()->number);
    // The emptied file is still usable.
    file.Write("abc", 3);
    EXPECT_EQ(3, file.GetLength());

    // A file holding fewer bytes than asked leaves the object as it was.
    file.Seek(0, PObj::CBaseFile::begin);
    try {
        // Ten bytes are asked for and three are there. The check after the handler shows that
        // neither the new class name nor the partial data replaced the old contents.
        moved.LoadBufferFromFile(&file, 10, L"ToolsetTest.Empty");
        ADD_FAILURE() << "no exception";
    } catch (PObj::CFileException* e) {
        EXPECT_EQ(PObj::CFileException::endOfFile, e->ErrorType());
        e->Delete();
    }
    EXPECT_EQ(PObj::CUnicodeString(L"seven"), moved.LoadObjectFromBuffer<CParcel>()->text);
}

// --- another process --------------------------------------------------------------------------

struct ChildRun {
    // The child's own exit code, or -1 when it could not be started or did not end normally.
    int exitCode;
    std::string output;
};

// Runs the child program to its end and collects its standard output, so its answer file is
// complete when this returns.
ChildRun RunChild(const std::string& input, const std::string& output)
{
    PObj::CUnicodeString dir = PObj::FileSystem::GetCurrentModuleDir();
    std::string program = PObj::WideToUtf8(dir.Ptr(), dir.Length()).Ptr();
    // The child is expected beside this test program. The name is appended directly, so the folder
    // text has to end with a separator.
    program += "ToolsetObjectsChild";
    // The quotes keep a path with spaces together as one argument for the shell.
    std::string command = "'" + program + "' '" + input + "' '" + output + "'";
    ChildRun run{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char chunk[512];
    size_t n;
    // Reads until the child closes its output, and only then does pclose collect its status.
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
        run.output.append(chunk, n);
    int status = pclose(pipe);
    // The status from pclose packs the exit code with other information, so the code has to be
    // taken out before it can be compared with 0 or 3.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class BufferedObjectAcrossProcesses : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X letters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/pelm-objects-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    void WriteRecord(const std::string& path, const PObj::IObject* object)
    {
        CBufferedObject packed;
        packed.WriteObjectToBuffer(object);
        PObj::CFile file(PObj::CUnicodeString(path.c_str()), PObj::CFile::modeCreate | PObj::CFile::modeWrite);
        PObj::CArchive archive(&file, PObj::CArchive::store);
        packed.Serialize(archive);
        // Closing the archive passes its buffered bytes on to the file while that is still open.
        // The child reads the file next, so the record has to be complete by then.
        archive.Close();
    }

    std::string folder;
};

TEST_F(BufferedObjectAcrossProcesses, ChildRebuildsTheObjectByClassNameAndAnswers)
{
    std::string request = folder + "/request.bin", answer = folder + "/answer.bin";
    WriteRecord(request, MakeParcel(41, L"caf\u00E9"));
    ChildRun run = RunChild(request, answer);
    EXPECT_EQ(0, run.exitCode);
    // The child prints the text as UTF-8, so the last letter of the word arrives as the two bytes
    // C3 A9.
    EXPECT_EQ("class ToolsetTest.Parcel number 41 text caf\xC3\xA9\n", run.output);

    CBufferedObject reply;
    PObj::CFile file(PObj::CUnicodeString(answer.c_str()), PObj::CFile::modeRead);
    PObj::CArchive archive(&file, PObj::CArchive::load);
    reply.Serialize(archive);
    PObj::CPtr<CParcel> parcel = reply.LoadObjectFromBuffer<CParcel>();
    // The child adds one to the number and an exclamation mark to the text, so 41 coming back as
    // 42 proves that it really rebuilt and stored the object.
    EXPECT_EQ(42, parcel->number);
    EXPECT_EQ(PObj::CUnicodeString(L"caf\u00E9!"), parcel->text);
}

TEST_F(BufferedObjectAcrossProcesses, ChildCannotRebuildAClassItDoesNotKnow)
{
    std::string request = folder + "/request.bin";
    PObj::CPtr<CParentOnly> object(new CParentOnly);
    WriteRecord(request, object);
    ChildRun run = RunChild(request, folder + "/answer.bin");
    // The child loads the record without trouble and fails only when it creates the object. It
    // returns 3 before it opens the answer file.
    EXPECT_EQ(3, run.exitCode);
    EXPECT_EQ("internal error\n", run.output);
}

}  // namespace
