// Busy-file retries against files other openers hold, the wait intervals, and deferred deletion.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "PObj/FileShare.h"
#include "PObjTesting.h"
#include "SyncTesting.h"
#include "Toolset/Files/BusyFileAccess.h"
#include "Toolset/Sync/SyncObject.h"

namespace {

class BusyFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/busyfiles-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }
    PObj::CUnicodeString Path(const char* name) const
    {
        std::string path = folder + "/" + name;
        return PObj::Utf8ToWide(path.c_str(), static_cast<int>(path.size()));
    }
    static std::string Utf8(const PObj::CUnicodeString& text) { return PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr(); }
    static void Write(const PObj::CUnicodeString& path, const std::string& text)
    {
        std::ofstream(Utf8(path), std::ios::binary) << text;
    }
    static bool Exists(const PObj::CUnicodeString& path)
    {
        struct stat st;
        return stat(Utf8(path).c_str(), &st) == 0;
    }
    std::string folder;
};

// Records the calls it gets; sleeps as asked.
class RecordingCallback : public File::IBusyFileCallback {
public:
    void SleepWithMessageFilter(int milliseconds) override
    {
        calls.push_back("sleep " + std::to_string(milliseconds));
        Sleep(static_cast<DWORD>(milliseconds));
    }
    void BeginLongOperation() override { calls.push_back("begin"); }
    void EndLongOperation() override { calls.push_back("end"); }
    std::vector<std::string> calls;
};

TEST(WaitTimeSource, IntervalsStayInsideTheirGrowingRange)
{
    PObjExt::CWaitTimeSource source(1000000, 100, 4000);
    EXPECT_EQ(100, source.NextInterval());
    int ceiling = 200;
    int waited = 100;
    for (int i = 0; i < 40; i++) {
        int interval = source.NextInterval();
        EXPECT_GE(interval, 100);
        EXPECT_LE(interval, ceiling);
        waited += interval;
        ceiling = std::min(2 * ceiling, 4000);
    }
    EXPECT_EQ(waited, source.GetWaitedTime());

    struct {
        int total;
        int waitedBefore;
        bool exceeded;
    } cases[] = {{0, 0, true}, {-1, 0, false}, {150, 100, false}, {150, 200, true}};
    for (const auto& c : cases) {
        PObjExt::CWaitTimeSource limited(c.total, 100, 100);
        while (limited.GetWaitedTime() < c.waitedBefore)
            limited.NextInterval();
        EXPECT_EQ(c.exceeded, limited.IsTotalWaitTimeExceeded()) << c.total << " after " << c.waitedBefore;
    }
    PObjTesting::InternalErrorRecorder errors;
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { PObjExt::CWaitTimeSource bad(-2, 1, 2); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { PObjExt::CWaitTimeSource bad(10, 5, 2); }));
}

TEST_F(BusyFiles, ShareModesRefuseConflictingOpenersAndRemoval)
{
    PObj::CUnicodeString path = Path("shared.bin");
    Write(path, "data");
    PObj::CFile reader;
    ASSERT_TRUE(reader.Open(path, PObj::CFile::modeRead, PObj::CFile::shareDenyWrite));
    PObj::CFile secondReader;
    EXPECT_TRUE(secondReader.Open(path, PObj::CFile::modeRead, PObj::CFile::shareDenyWrite));
    PObj::CFile writer;
    EXPECT_FALSE(writer.Open(path, PObj::CFile::modeCreate | PObj::CFile::modeWrite, PObj::CFile::shareDenyNone));
    EXPECT_EQ(ERROR_SHARING_VIOLATION, GetLastError());
    EXPECT_EQ(4, reader.GetLength());  // the refused opener truncated nothing
    int removeError = 0;
    try {
        PObj::FileSystem::Remove(path);
    } catch (PObj::CFileException* e) {
        removeError = e->ErrorType();
        e->Delete();
    }
    EXPECT_EQ(static_cast<int>(ERROR_SHARING_VIOLATION), removeError);
    EXPECT_TRUE(Exists(path));
    reader.Close();
    secondReader.Close();
    EXPECT_TRUE(writer.Open(path, PObj::CFile::modeCreate | PObj::CFile::modeWrite, PObj::CFile::shareExclusive));
    writer.Close();
    PObj::FileSystem::Remove(path);
    EXPECT_FALSE(Exists(path));
}

TEST_F(BusyFiles, NoRetryWithoutWaitNorForAMissingFile)
{
    PObj::CUnicodeString path = Path("held.bin");
    Write(path, "x");
    PObj::CFile holder;
    ASSERT_TRUE(holder.Open(path, PObj::CFile::modeReadWrite, PObj::CFile::shareExclusive));
    File::CBusyFileAccess once(0, nullptr);
    PObj::CFile file;
    EXPECT_FALSE(once.TryOpen(file, path, PObj::CFile::modeRead, PObj::CFile::shareDenyNone));
    EXPECT_EQ(1, once.GetAttemptCount());

    File::CBusyFileAccess patient(5000, nullptr);
    bool thrown = false;
    try {
        patient.Open(file, Path("missing.bin"), PObj::CFile::modeRead, PObj::CFile::shareDenyNone);
    } catch (PObj::CFileException* e) {
        thrown = e->ErrorType() == ERROR_FILE_NOT_FOUND && e->FileName() == Path("missing.bin");
        e->Delete();
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(1, patient.GetAttemptCount());

    PObjTesting::InternalErrorRecorder errors;
    EXPECT_TRUE(PObjTesting::RaisesInternalError(
        [&] { patient.TryOpen(holder, path, PObj::CFile::modeRead, PObj::CFile::shareDenyNone); }));
}

TEST_F(BusyFiles, RetriesUntilAnotherProcessLetsGo)
{
    PObj::CUnicodeString path = Path("worker.bin");
    Write(path, "payload");
    PObj::CUnicodeString ready = SyncTesting::UniqueName("ready");
    PObj::CUnicodeString release = SyncTesting::UniqueName("release");
    Multithreading::CManualEvent readyEvent(ready.Ptr());
    Multithreading::CManualEvent releaseEvent(release.Ptr());
    SyncTesting::CProbe holder({L"hold-file", path, ready, release});
    ASSERT_EQ(WAIT_OBJECT_0, readyEvent.Wait(20000));

    // A short total wait gives up while the other process holds the file.
    File::CBusyFileAccess brief(250, nullptr);
    PObj::CFile file;
    EXPECT_FALSE(brief.TryOpen(file, path, PObj::CFile::modeRead, PObj::CFile::shareDenyWrite));
    EXPECT_GT(brief.GetAttemptCount(), 1);
    EXPECT_EQ(ERROR_SHARING_VIOLATION, GetLastError());

    // The other process lets go after about 250 ms; a patient opener gets in.
    std::thread letGo([&] {
        Sleep(250);
        releaseEvent.Set();
    });
    RecordingCallback callback;
    File::CBusyFileAccess patient(10000, &callback);
    EXPECT_TRUE(patient.TryOpen(file, path, PObj::CFile::modeRead, PObj::CFile::shareDenyWrite));
    letGo.join();
    EXPECT_EQ(0, holder.Wait());
    EXPECT_TRUE(file.IsOpen());
    ASSERT_GE(callback.calls.size(), 3u);
    EXPECT_EQ("begin", callback.calls.front());
    EXPECT_EQ("sleep 100", callback.calls[1]);
    EXPECT_EQ("end", callback.calls.back());
    EXPECT_EQ(static_cast<int>(callback.calls.size()) - 1, patient.GetAttemptCount());
    file.Close();
}

TEST_F(BusyFiles, UnlimitedWaitRetriesAtNormalIntervalsForCopyAndRemove)
{
    PObj::CUnicodeString source = Path("source.bin");
    PObj::CUnicodeString target = Path("target.bin");
    Write(source, "copied bytes");
    PObj::CFile* holder = new PObj::CFile;
    ASSERT_TRUE(holder->Open(source, PObj::CFile::modeReadWrite, PObj::CFile::shareExclusive));
    std::thread letGo([&] {
        Sleep(300);
        delete holder;
    });
    RecordingCallback callback;
    File::CBusyFileAccess unlimited(-1, &callback);
    unlimited.CopyFileW(source, target);
    letGo.join();
    std::ifstream copied(Utf8(target), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(copied)), std::istreambuf_iterator<char>());
    EXPECT_EQ("copied bytes", text);
    EXPECT_GT(unlimited.GetAttemptCount(), 1);
    for (size_t i = 1; i + 1 < callback.calls.size(); i++) {
        int interval = std::stoi(callback.calls[i].substr(6));
        EXPECT_GE(interval, 100);
        EXPECT_LE(interval, 4000);
    }

    unlimited.RemoveFile(target);
    EXPECT_FALSE(Exists(target));
    EXPECT_EQ(1, unlimited.GetAttemptCount());
    File::CBusyFileAccess brief(0, nullptr);
    bool thrown = false;
    try {
        brief.RemoveFile(target);
    } catch (PObj::CFileException* e) {
        thrown = e->ErrorType() == ERROR_FILE_NOT_FOUND;
        e->Delete();
    }
    EXPECT_TRUE(thrown);
}

TEST_F(BusyFiles, WriteTimeIsTheFilesModificationTime)
{
    PObj::CUnicodeString path = Path("dated.bin");
    Write(path, "x");
    struct timespec times[2] = {{1000000000, 0}, {1000000000, 500}};  // 2001-09-09 01:46:40 UTC
    ASSERT_EQ(0, utimensat(AT_FDCWD, Utf8(path).c_str(), times, 0));
    EXPECT_EQ(INT64_C(126444736000000005), File::CBusyFileAccess::GetFileWriteTime(path).GetTime());
    EXPECT_EQ(L"ERR_SYSTEM", PObjTesting::CheckErrorOf([&] { File::CBusyFileAccess::GetFileWriteTime(Path("none")); }));
}

TEST_F(BusyFiles, DeleterRemovesFilesAndOnlyEmptyFolders)
{
    PObj::CUnicodeString file = Path("temp.bin");
    PObj::CUnicodeString emptyDir = Path("empty");
    PObj::CUnicodeString fullDir = Path("full");
    PObj::CUnicodeString kept = Path("full/kept.bin");
    Write(file, "x");
    mkdir(Utf8(emptyDir).c_str(), 0700);
    mkdir(Utf8(fullDir).c_str(), 0700);
    Write(kept, "y");
    {
        File::CDeferredFileDeleter deleter(File::DDM_DeleteOnDestroy);
        deleter.RegisterFile(file);
        deleter.RegisterDir(emptyDir);
        deleter.RegisterDir(fullDir);
        EXPECT_TRUE(deleter.IsFileRegistered(Path("./temp.bin")));
        EXPECT_TRUE(deleter.IsDirRegistered(Path("full/../empty")));
        EXPECT_FALSE(deleter.IsFileRegistered(kept));
        PObjTesting::InternalErrorRecorder errors;
        EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { deleter.RegisterFile(L"bare-name"); }));
    }
    EXPECT_FALSE(Exists(file));
    EXPECT_FALSE(Exists(emptyDir));
    EXPECT_TRUE(Exists(fullDir));
    EXPECT_TRUE(Exists(kept));
    {
        File::CDeferredFileDeleter later(File::DDM_DeleteAtRestart);
        later.RegisterFile(kept);
    }
    EXPECT_TRUE(Exists(kept));
}

}  // namespace
