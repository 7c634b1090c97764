/*
 * Exercises CSharedObjectStorage, which keeps one serialized object in a file that several
 * processes share. A process locks the storage, changes the object in memory and unlocks with true
 * to save it, which raises a change counter in the file. RereadObject compares that counter with
 * the one last seen and loads the object when they differ. A child program plays the second
 * process, writes what it reads to a result file and returns an error type as its exit code. The
 * tests work on a note in a temporary folder of their own.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PObj/FileSystem.h"
#include "PObjTesting.h"
#include "StorageObjects.h"
#include "Toolset/Storage/SharedObjectStorage.h"
#include "Toolset/Tools/Process.h"

namespace {

// Must equal the name under which CNote is registered, and the one the child program uses. An
// unregistered name makes the constructor raise an internal error.
constexpr wchar_t noteClass[] = L"StorageTest.Note";

// Null when the storage holds no object, as before it has a file name or after Delete. The
// dynamic_cast is needed because CNote derives virtually from IObject, and static_cast cannot go
// down from a virtual base.
CNote* Note(CSharedObjectStorage& storage)
{
    return dynamic_cast<CNote*>(storage.GetObjectW());
}

// A file that cannot be opened gives an empty vector.
std::vector<unsigned char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole file, so no tail of a longer earlier content stays behind.
void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class SharedObjectStorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the six X, so this has to be a writable array and is
        // read after the call.
        char pattern[] = "/tmp/storage-test-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
        path = folder + "/note.bin";
        name = PObj::CUnicodeString(path.c_str(), PObj::CP_UTF8);
    }
    void TearDown() override { PObj::FileSystem::DelTree(PObj::CUnicodeString(folder.c_str()), false); }

    // Starts the child program on the storage file.
    PObj::CUnicodeString ChildCommand(const wchar_t* command, int busyWait)
    {
        // The child program is expected in the same folder as the test program.
        PObj::CUnicodeString program = PObj::FileSystem::GetCurrentModuleDir() + L"ToolsetStorageChild";
        PObj::CUnicodeString line = PObj::QuoteCommandLineArgument(program);
        // Quoting the arguments one by one keeps a path with spaces together. Their order is the
        // one the child reads: command, storage file, result file, busy wait.
        for (const PObj::CUnicodeString& argument :
             {PObj::CUnicodeString(command), name, PObj::CUnicodeString(ResultPath().c_str(), PObj::CP_UTF8),
              PObj::CUnicodeString::Formatted(L"%d", busyWait)}) {
            line += L" ";
            line += PObj::QuoteCommandLineArgument(argument);
        }
        return line;
    }
    DWORD RunChild(const wchar_t* command, int busyWait = 10000)
    {
        // Starts as a code other than 0, so a child that did not start or finish is not taken for
        // a success. The 60 seconds exceed the default busy wait of 10, which lets the child
        // report a lock it could not get.
        DWORD code = 0xFFFF;
        EXPECT_TRUE(Multithreading::CProcess::CreateAndWait(ChildCommand(command, busyWait), 60000, &code));
        return code;
    }
    std::string ResultPath() const { return folder + "/result.txt"; }
    // Holds the lines of the latest child alone, because the child opens the result file for
    // writing anew.
    std::string ChildResult() const
    {
        std::ifstream in(ResultPath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string folder;
    std::string path;
    // The same file as path, in the wide form that the storage takes.
    PObj::CUnicodeString name;
};


TEST_F(SharedObjectStorageTest, TwoProcessesShareTheObjectThroughItsFileAndCounter)
{
    CSharedObjectStorage storage(noteClass, 10000);
    storage.SetStorageFileName(name);
    storage.CreateEmptyStorage();
    storage.LockStorage();
    EXPECT_TRUE(storage.IsOwnLocked());
    Note(storage)->number = 5;
    Note(storage)->text = L"parent";
    storage.UnlockStorage(true);
    EXPECT_FALSE(storage.IsOwnLocked());
    // Creating the storage made the counter 1, and the save made it 2.
    EXPECT_EQ(2u, storage.GetChangeCounter());

    // The child reads the changed note once, then finds it current, then changes it itself.
    EXPECT_EQ(0u, RunChild(L"update"));
    EXPECT_EQ("1 5 parent\n0 5 parent\n", ChildResult());

    EXPECT_TRUE(storage.RereadObject());
    // The 5 saved here plus the 10 added by the child. Its one save moves the counter from 2 to 3,
    // and the second reread then finds nothing new.
    EXPECT_EQ(15, Note(storage)->number);
    EXPECT_EQ(L"child", std::wstring(Note(storage)->text.Ptr()));
    EXPECT_EQ(3u, storage.GetChangeCounter());
    EXPECT_FALSE(storage.RereadObject());
}

TEST_F(SharedObjectStorageTest, AReaderWaitsWhileAnotherProcessHoldsTheLock)
{
    CSharedObjectStorage storage(noteClass, 10000);
    storage.SetStorageFileName(name);
    storage.CreateEmptyStorage();
    storage.LockStorage();
    EXPECT_FALSE(storage.RereadObject());  // the lock holder reads nothing

    // Without a wait the reader gives up at once with the sharing violation.
    EXPECT_EQ(32u, RunChild(L"read", 0));

    // With a wait it gets the state saved when the lock ends.
    Multithreading::CProcess reader(ChildCommand(L"read", 60000));
    // The child is already started, but the lock was taken before that. However the two processes
    // are scheduled, it cannot read before the unlock, so it sees 42 and never the empty note.
    Note(storage)->number = 42;
    Note(storage)->text = L"saved";
    storage.UnlockStorage(true);
    DWORD code = 0xFFFF;
    // The result file is complete once the child has ended, so a timeout stops the test before it
    // is read.
    ASSERT_TRUE(reader.Wait(60000, &code));
    EXPECT_EQ(0u, code);
    EXPECT_EQ("1 42 saved\n", ChildResult());
}

TEST_F(SharedObjectStorageTest, ACounterGoingBackwardsIsAnInternalError)
{
    CSharedObjectStorage storage(noteClass, 10000);
    storage.SetStorageFileName(name);
    storage.CreateEmptyStorage();
    storage.LockStorage();
    Note(storage)->number = 7;
    storage.UnlockStorage(true);
    // The child empties the storage without rereading it, so it counts from its own 0 to 1, which
    // is below the 2 remembered here.
    ASSERT_EQ(2u, storage.GetChangeCounter());

    // Another process starts the storage over: its counter begins again at 1.
    EXPECT_EQ(0u, RunChild(L"restart"));
    {
        PObjTesting::InternalErrorRecorder recorder;
        try {
            storage.RereadObject();
            ADD_FAILURE() << "no internal error";
        } catch (PObj::CInternalError* e) {
            e->Delete();
        }
        EXPECT_TRUE(recorder.RaisedIn("SharedObjectStorage.cpp"));
        // The refused reread keeps the old counter, so the next reread meets the same mismatch.
        EXPECT_EQ(2u, storage.GetChangeCounter());
    }
    // Where internal errors report and return, the reader goes on and takes the file's state.
    PObjTesting::InternalErrorRecorder recorder;
    PObj::TInternalErrorPolicy old = PObj::SetInternalErrorPolicy(PObj::IEP_ReportAndReturn);
    EXPECT_TRUE(storage.RereadObject());
    // The policy applies beyond this test, so it is put back right after the one call that needs
    // it. The other tests expect internal errors to be thrown.
    PObj::SetInternalErrorPolicy(old);
    EXPECT_EQ(1u, recorder.Count());
    EXPECT_EQ(0, Note(storage)->number);
    EXPECT_EQ(1u, storage.GetChangeCounter());
}

TEST_F(SharedObjectStorageTest, FileFormAndUnsavedUnlock)
{
    CSharedObjectStorage storage(noteClass, 1000);
    storage.SetStorageFileName(name);
    // Naming the file has already given the storage an object, so the note can be filled before
    // the file exists. CreateEmptyStorage then writes it as it stands.
    Note(storage)->number = 0x0102;
    Note(storage)->text = L"A";
    storage.CreateEmptyStorage();
    // The number 0x0102 has two different bytes to make the order visible: 02 01 00 00, low byte
    // first. The text is its length 1 and one two-byte character. Together that is 1 + 4 + 4 + 3 =
    // 12 bytes.
    const std::vector<unsigned char> expected = {0x00,                    // version
                                                 0x01, 0x00, 0x00, 0x00,  // change counter
                                                 0x02, 0x01, 0x00, 0x00,  // the note: number, text
                                                 0x01, 'A', 0x00};
    EXPECT_EQ(expected, ReadBytes(path));

    storage.LockStorage();
    Note(storage)->number = 99;
    // Unlocking with false writes nothing: neither the 99 nor a higher counter reaches the file.
    storage.UnlockStorage(false);
    EXPECT_EQ(expected, ReadBytes(path));
    EXPECT_EQ(1u, storage.GetChangeCounter());
}

TEST_F(SharedObjectStorageTest, AFailingSerializationLosesNothing)
{
    CSharedObjectStorage storage(noteClass, 1000);
    storage.SetStorageFileName(name);
    Note(storage)->text = L"kept";
    storage.CreateEmptyStorage();
    const std::vector<unsigned char> before = ReadBytes(path);

    storage.LockStorage();
    Note(storage)->text = L"lost";
    // Makes Serialize fail after the number and before the text. The flag is static, so it has to
    // be cleared before any later note is stored; CheckErrorOf catches the error, which lets that
    // line run.
    CNote::failWhenStoring = true;
    std::wstring error = PObjTesting::CheckErrorOf([&] { storage.UnlockStorage(true); });
    CNote::failWhenStoring = false;
    EXPECT_EQ(L"ERR_BAD_ARCHIVE", error);
    // The lock ends although the save failed, so a second storage can read the file below.
    EXPECT_FALSE(storage.IsOwnLocked());
    EXPECT_EQ(before, ReadBytes(path));
    EXPECT_EQ(1u, storage.GetChangeCounter());

    // A new storage has seen no counter yet and must load from the file, which proves that "kept"
    // survived there and not just in memory.
    CSharedObjectStorage other(noteClass, 1000);
    other.SetStorageFileName(name);
    EXPECT_TRUE(other.RereadObject());
    EXPECT_EQ(L"kept", std::wstring(Note(other)->text.Ptr()));
}

TEST_F(SharedObjectStorageTest, VersionsAndTheOlderUnversionedForm)
{
    CSharedObjectStorage storage(noteClass, 1000);
    storage.SetStorageFileName(name);

    // After the version come counter 5, number 7 and a text of length 0. The reader refuses the
    // version and names the file in the error's parameter.
    WriteBytes(path, {0x01, 0x05, 0, 0, 0, 0x07, 0, 0, 0, 0x00});  // version 1: written by a newer program
    std::wstring param;
    EXPECT_EQ(L"ERR_BAD_ARCHIVE_VERSION", PObjTesting::CheckErrorOf([&] { storage.RereadObject(); }, &param));
    EXPECT_EQ(std::wstring(name.Ptr()), param);

    // The same content without the leading version byte, 9 bytes instead of 10.
    WriteBytes(path, {0x05, 0, 0, 0, 0x07, 0, 0, 0, 0x00});  // counter and note only
    storage.LoadOldUnversionedObject();
    EXPECT_EQ(7, Note(storage)->number);
    EXPECT_EQ(5u, storage.GetChangeCounter());
    // The storage now stands at counter 5, and loading the old form again is refused.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { storage.LoadOldUnversionedObject(); }));
}

TEST_F(SharedObjectStorageTest, EmptyingAndDeleting)
{
    CSharedObjectStorage unnamed(noteClass, 1000);
    unnamed.EmptyObject();  // no file name: nothing happens
    EXPECT_EQ(nullptr, unnamed.GetObjectW());

    CSharedObjectStorage storage(noteClass, 1000);
    storage.SetStorageFileName(name);
    storage.CreateEmptyStorage();
    storage.LockStorage();
    Note(storage)->number = 3;
    storage.UnlockStorage(true);
    // Saves a fresh note at once, without a lock held by the caller. The counter goes from 2 to 3;
    // under its own lock the call is an internal error.
    storage.EmptyObject();
    EXPECT_EQ(0, Note(storage)->number);
    EXPECT_EQ(3u, storage.GetChangeCounter());  // the counter goes on
    // Byte 0 is the version, so byte 1 is the lowest byte of the counter.
    EXPECT_EQ(0x03, ReadBytes(path).at(1));

    storage.Delete();
    EXPECT_EQ(nullptr, storage.GetObjectW());
    EXPECT_NE(0, access(path.c_str(), F_OK));
    storage.Delete();  // no file: nothing to remove

    // An empty name detaches the storage from its file: the object is gone and the counter is back
    // at 0.
    storage.SetStorageFileName(L"");
    EXPECT_EQ(nullptr, storage.GetObjectW());
    EXPECT_EQ(0u, storage.GetChangeCounter());
}

TEST_F(SharedObjectStorageTest, BrokenPreconditionsAreInternalErrors)
{
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CSharedObjectStorage bad(L"StorageTest.Unknown", 0); }));

    CSharedObjectStorage unnamed(noteClass, 1000);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { unnamed.LockStorage(); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { unnamed.RereadObject(); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { unnamed.CreateEmptyStorage(); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { unnamed.Delete(); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { unnamed.UnlockStorage(false); }));

    CSharedObjectStorage storage(noteClass, 1000);
    storage.SetStorageFileName(name);
    storage.CreateEmptyStorage();
    storage.LockStorage();
    // While this storage holds the lock, its file may not be renamed, deleted, emptied or
    // reloaded, not even to the same name. The refused calls leave the lock in place, so the
    // unlock below still works.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { storage.SetStorageFileName(name); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { storage.Delete(); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { storage.EmptyObject(); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { storage.LoadOldUnversionedObject(); }));
    storage.UnlockStorage(false);

    // A missing file is the file system's error, passed on after the wait.
    CSharedObjectStorage missing(noteClass, 0);
    missing.SetStorageFileName(name + L".none");
    try {
        missing.RereadObject();
        ADD_FAILURE() << "no exception";
    } catch (PObj::CFileException* e) {
        // Here the error type carries the system's error number.
        EXPECT_EQ(static_cast<int>(ERROR_FILE_NOT_FOUND), e->ErrorType());
        e->Delete();
    }
}

}  // namespace
