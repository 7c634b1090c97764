// Port-layer calls: waiting for several objects at once, the times of other processes, canonical
// paths and the byte-order marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <vector>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <unistd.h>

#include "PObj/FileShare.h"
#include "PObj/FileSystem.h"
#include "PObj/LibraryInit.h"
#include "PObj/PortConsole.h"
#include "PObj/PortProcess.h"
#include "PObj/PortSync.h"
#include "PObj/PortSystem.h"
#include "PObj/Strings.h"
#include "PObjTesting.h"

namespace PortLayerTesting {

// Reads the count without a wait, since a wait that succeeds would take one from it. The value
// starts at -1, so a read that stores nothing cannot pass for the counts 0 and 1 expected below.
LONG SemaphoreValue(HANDLE semaphore)
{
    LONG value = -1;
    PortLayer::GetSemaphoreValue(semaphore, &value);
    return value;
}

// A wait for all objects takes every one of them or none.
TEST(WaitForAll, TakesEveryObjectOrNone)
{
    // Three of the four objects can be taken at once: the semaphore holds 1 of 5, the mutex has no
    // owner and the manual event is set. Only the auto-reset event holds the wait back, so a wait
    // that takes objects one by one would leave traces in the other three.
    HANDLE semaphore = CreateSemaphoreW(nullptr, 1, 5, nullptr);
    HANDLE autoEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE manualEvent = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    const HANDLE all[] = {semaphore, mutex, manualEvent, autoEvent};

    // The auto-reset event is not set: nothing is taken.
    EXPECT_EQ(WAIT_TIMEOUT, WaitForMultipleObjects(4, all, TRUE, 30));
    EXPECT_EQ(1, SemaphoreValue(semaphore));
    bool mutexFree = false;
    // Another thread has to ask, because a mutex lets its owner in again: from this thread the
    // wait would succeed even if the timed-out call had kept the mutex. The join comes before the
    // flag is read.
    std::thread([&] {
        mutexFree = WaitForSingleObject(mutex, 0) == WAIT_OBJECT_0;
        // Without the release the thread would end as the owner, and the wait for all below would
        // meet an abandoned mutex.
        if (mutexFree)
            ReleaseMutex(mutex);
    }).join();
    EXPECT_TRUE(mutexFree);

    // Set from another thread while the wait runs: now all are taken.
    std::thread setter([&] {
        // The delay lets the main thread normally reach its wait before the event is set. The 5000
        // ms there are only an upper bound, as the wait ends once the event arrives.
        usleep(30 * 1000);
        SetEvent(autoEvent);
    });
    EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(4, all, TRUE, 5000));
    setter.join();
    EXPECT_EQ(0, SemaphoreValue(semaphore));
    // The wait used up the auto-reset event, so asking again times out, while the manual-reset
    // event stays set for every later wait.
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(autoEvent, 0));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(manualEvent, 0));
    bool mutexOwned = false;
    // The main thread now owns the mutex, so a zero wait from a different thread must time out.
    // The main thread also has to be the one that releases it.
    std::thread([&] { mutexOwned = WaitForSingleObject(mutex, 0) == WAIT_TIMEOUT; }).join();
    EXPECT_TRUE(mutexOwned);
    EXPECT_TRUE(ReleaseMutex(mutex));

    // Waiting for any one of them still answers the first that is signalled.
    const HANDLE any[] = {semaphore, manualEvent};
    // The semaphore is at 0 after the wait for all, so the first signalled object is the manual
    // event at index 1.
    EXPECT_EQ(WAIT_OBJECT_0 + 1, WaitForMultipleObjects(2, any, FALSE, 0));
    for (HANDLE handle : all)
        CloseHandle(handle);
}

// Joins the two 32-bit halves into one count of 100 ns units, so that times can be compared and
// added. The cast comes before the shift because a 32-bit value cannot be shifted by 32. High 1
// and low 5 give 4294967301.
uint64_t Units(const FILETIME& time)
{
    return static_cast<uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

// The times of a started process and its main thread, while it runs and after it has ended.
TEST(ProcessTimes, OfAnotherProcessAndItsThread)
{
    // The command line is a writable array, since CreateProcessW may change the text it is given.
    // The loop uses processor time to be measured, and the sleep keeps the process alive while it
    // is queried.
    wchar_t commandLine[] = L"/bin/sh -c \"i=0; while [ $i -lt 200000 ]; do i=$((i+1)); done; sleep 5\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
    // Turns Unix seconds into FILETIME units: 11644473600 seconds lie between 1601 and 1970, and
    // each second has 10000000 units. The clock is read after the start and in whole seconds, so
    // the creation time may fall on either side of it.
    const uint64_t startedAround = (static_cast<uint64_t>(time(nullptr)) + 11644473600ull) * 10000000ull;
    FILETIME creation, exit, kernel, user;
    // Wait until the loop has used some processor time.
    uint64_t used = 0;
    // Ends as soon as 100000 units, or 10 ms, of processor time are seen. The limit of 400 rounds
    // of 10 ms keeps a process that never gets any from hanging the test.
    for (int i = 0; i < 400 && used < 100000; i++) {
        usleep(10 * 1000);
        ASSERT_TRUE(GetProcessTimes(info.hProcess, &creation, &exit, &kernel, &user)) << GetLastError();
        used = Units(kernel) + Units(user);
    }
    EXPECT_GE(used, 100000u);  // 10 ms at least
    // The values are unsigned, so the smaller is taken from the larger; the other way round the
    // difference would wrap to a huge number.
    EXPECT_LT(Units(creation) > startedAround ? Units(creation) - startedAround : startedAround - Units(creation),
              50000000u);  // within five seconds of the start
    // A process that still runs has no exit time, which reads as zero.
    EXPECT_EQ(0u, Units(exit));
    FILETIME threadCreation, threadExit, threadKernel, threadUser;
    ASSERT_TRUE(GetThreadTimes(info.hThread, &threadCreation, &threadExit, &threadKernel, &threadUser));
    EXPECT_GT(Units(threadKernel) + Units(threadUser), 0u);

    TerminateProcess(info.hProcess, 1);
    // The open handle keeps the times readable after the process has ended, and the time used
    // cannot fall below what was seen while it ran.
    ASSERT_TRUE(GetProcessTimes(info.hProcess, &creation, &exit, &kernel, &user));
    EXPECT_GE(Units(kernel) + Units(user), used);
    // Handles of other kinds are refused.
    EXPECT_FALSE(GetProcessTimes(info.hThread, &creation, &exit, &kernel, &user));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
}

// The length is passed on for the conversion, but the result is copied from a plain pointer, so
// the returned string ends at the first zero character. The copy is made before the temporary
// buffer goes away.
std::string Utf8(const PObj::CUnicodeString& text)
{
    return PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr();
}

TEST(CanonicalizePath, ResolvesPartsLinksAndTheCurrentFolder)
{
    char pattern[] = "/tmp/PelmCanonicalXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    // The temporary folder may itself be reached through a link. The expected paths are therefore
    // built on the resolved root, or they would differ from the canonical ones for that reason
    // alone. The buffer comes from realpath and is freed here.
    char* resolved = realpath(pattern, nullptr);
    const std::string root = resolved;
    free(resolved);
    ASSERT_EQ(0, mkdir((root + "/real").c_str(), 0700));
    // The target is relative, so it is looked up from the link's own folder and means root/real.
    ASSERT_EQ(0, symlink("real", (root + "/link").c_str()));
    // The current folder belongs to the whole process. It is kept here and set back before the
    // tree is deleted, so later tests do not run in a folder that is gone.
    char* cwd = getcwd(nullptr, 0);
    ASSERT_EQ(0, chdir(root.c_str()));
    // In the second case the link becomes real, the dot and the doubled slash vanish, and the
    // parts that do not exist stay as written. The third also loses its closing slash. The fourth
    // is relative and starts from the current folder. Backslashes do not separate parts, so the
    // last path comes back unchanged.
    struct {
        std::string path;
        std::string canonical;
    } cases[] = {
        {"", ""},
        {root + "/link/./sub//missing.txt", root + "/real/sub/missing.txt"},
        {root + "/real/../link/", root + "/real"},
        {"link/../real/file", root + "/real/file"},
        {"C:\\Folder\\..\\File", "C:\\Folder\\..\\File"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.canonical, Utf8(PObj::FileSystem::CanonicalizePath(PObj::Utf8ToWide(
                                   c.path.c_str(), static_cast<int>(c.path.size())))))
            << c.path;
    EXPECT_EQ(0, chdir(cwd));
    free(cwd);
    PObj::FileSystem::DelTree(PObj::Utf8ToWide(root.c_str(), static_cast<int>(root.size())), false);
}

TEST(FileTags, MarkUnicodeAndUtf8Text)
{
    EXPECT_EQ(0xEF, PObj::Utf8FileTag[0]);
    EXPECT_EQ(0xBB, PObj::Utf8FileTag[1]);
    EXPECT_EQ(0xBF, PObj::Utf8FileTag[2]);
    // A size of three shows that the tag is an array without a closing zero, so its sizeof can
    // serve as the number of bytes to write or compare.
    EXPECT_EQ(3u, sizeof PObj::Utf8FileTag);
    EXPECT_EQ(0xFEFF, PObj::UnicodeFileTag);
}

// Refuses to enter folders of one name.
class CSkipFolder : public PObj::FileSystem::IGetFilesInDirExCallback {
public:
    explicit CSkipFolder(const char* name) : name(name) {}
    // The name is recorded before the answer is given, so refused folders are in the list too.
    // That lets the test tell a folder that was refused from one that was never offered.
    bool IsDirAccepted(const PObj::CUnicodeString& folder) const override
    {
        asked.push_back(Utf8(PObj::FileSystem::GetNameExt(folder)));
        return asked.back() != name;
    }
    std::string name;
    // Mutable because the callback method is const and still has to record its calls.
    mutable std::vector<std::string> asked;
};

TEST(GetFilesInDirEx, TakesWhatTheFlagsAskAndEntersTheFoldersTheCallbackAccepts)
{
    char pattern[] = "/tmp/PelmListingXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const std::string root = pattern;
    // Parents come before their children, as mkdir makes one level only.
    for (const char* folder : {"/sub", "/sub/deeper", "/skip", "/.hidden"})
        ASSERT_EQ(0, mkdir((root + folder).c_str(), 0700));
    // Each file holds five bytes, the size that the listing is checked against below.
    for (const char* file : {"/a.txt", "/b.log", "/.dot.txt", "/sub/c.txt", "/sub/deeper/d.txt", "/skip/e.txt",
                             "/.hidden/f.txt"})
        std::ofstream(root + file) << "12345";
    // A link to a folder is listed as a folder but not entered. If it were, c.txt would turn up
    // twice in the recursive cases.
    ASSERT_EQ(0, symlink("sub", (root + "/linked").c_str()));
    using namespace PObj::FileSystem;
    // The mask chooses what is listed, not which folders are entered: "*.txt" still finds d.txt
    // two levels down. Names with a leading dot, and what lies below such folders, need
    // GFD_Hidden. GFD_Recursive alone lists nothing, as it asks for neither files nor folders. The
    // file e.txt is missing because the callback refuses its folder.
    struct {
        const char* mask;
        unsigned flags;
        std::vector<std::string> names;  // sorted
    } cases[] = {
        {"*", GFD_Files, {"a.txt", "b.log"}},
        {"*.txt", GFD_Files | GFD_Recursive, {"a.txt", "c.txt", "d.txt"}},
        {"*", GFD_Folders, {"linked", "skip", "sub"}},
        {"*.txt", GFD_Files | GFD_Recursive | GFD_Hidden, {".dot.txt", "a.txt", "c.txt", "d.txt", "f.txt"}},
        {"*", GFD_Recursive, {}},
    };
    const PObj::CUnicodeString folder = PObj::Utf8ToWide(root.c_str(), static_cast<int>(root.size()));
    for (const auto& c : cases) {
        PObj::CArray<PObj::CFileStatus> statuses;
        CSkipFolder skip("skip");
        GetFilesInDirEx(folder, statuses, PObj::CUnicodeString(c.mask), c.flags, &skip);
        std::vector<std::string> names;
        for (int i = 0; i < statuses.Size(); i++) {
            names.push_back(Utf8(statuses[i].m_szFileName));
            EXPECT_EQ(Utf8(statuses[i].m_szFileName), Utf8(GetNameExt(statuses[i].m_szFullName)));
            EXPECT_EQ(statuses[i].IsDirectory() ? 0 : 5, statuses[i].m_size);
        }
        // The order of a folder's entries is up to the file system, so the names are sorted before
        // they are compared.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(c.names, names) << c.mask << " " << c.flags;
        if (c.flags & GFD_Recursive) {
            // Proves that e.txt is absent because its folder was offered and refused, not because
            // the walk missed it.
            EXPECT_NE(skip.asked.end(), std::find(skip.asked.begin(), skip.asked.end(), "skip"));
        }
    }
    // Without a callback every real folder is entered.
    PObj::CArray<PObj::CFileStatus> statuses;
    // The only e.txt lies in the folder refused before, so one hit shows that a null callback
    // refuses nothing.
    GetFilesInDirEx(folder, statuses, PObj::CUnicodeString(L"e.txt"), GFD_Files | GFD_Recursive, nullptr);
    EXPECT_EQ(1, statuses.Size());
    bool raised = false;
    try {
        GetFilesInDirEx(PObj::CUnicodeString((root + "/missing").c_str()), statuses, PObj::CUnicodeString(L"*"),
                        GFD_Files, nullptr);
    } catch (PObj::CFileException* e) {
        raised = true;
        // The exception is caught by pointer, so the handler has to release it.
        e->Delete();
    }
    EXPECT_TRUE(raised);
    DelTree(folder, false);
}

// A mapping of a disk file: what is written through a view is in the file, the mapping outlives the
// file's handle, and a mapping larger than the file makes the file that large.
TEST(FileMapping, MapsDiskFiles)
{
    char pattern[] = "/tmp/PelmMappingXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const std::string path = std::string(pattern) + "/mapped.bin";
    const PObj::CUnicodeString name = PObj::Utf8ToWide(path.c_str(), static_cast<int>(path.size()));

    HANDLE file = CreateFileW(name.Ptr(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, "head", 4, &written, nullptr));
    EXPECT_EQ(4u, written);
    EXPECT_EQ(INVALID_HANDLE_VALUE, CreateFileW(name.Ptr(), GENERIC_READ, 0, nullptr, CREATE_NEW, 0, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_EXISTS), GetLastError());

    // The size is given as high and low halves, here 0 and 1024. The file has 4 bytes at this
    // point and grows to 1024.
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 1024, nullptr);
    ASSERT_NE(nullptr, mapping);
    EXPECT_TRUE(CloseHandle(file));  // the mapping keeps the file open
    // A length of 0 maps everything from the offset to the end of the mapping.
    char* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(0, memcmp(view, "head", 4));
    // Bytes 1020 to 1023 are the last four of the mapping, far behind the 4 bytes first written,
    // so finding them later proves both the growth and the write.
    memcpy(view + 1020, "tail", 4);
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_TRUE(CloseHandle(mapping));

    HANDLE reader = CreateFileW(name.Ptr(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, reader);
    // Starts at 7 so that the zero checked below must have been stored by the call.
    DWORD high = 7;
    EXPECT_EQ(1024u, GetFileSize(reader, &high));
    EXPECT_EQ(0u, high);
    char bytes[1024];
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(reader, bytes, sizeof bytes, &read, nullptr));
    EXPECT_EQ(1024u, read);
    EXPECT_EQ(0, memcmp(bytes + 1020, "tail", 4));
    // Read-only: the whole file maps; writing or growing it does not.
    HANDLE whole = CreateFileMappingW(reader, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(nullptr, whole);
    EXPECT_EQ(nullptr, MapViewOfFile(whole, FILE_MAP_WRITE, 0, 0, 0));
    const char* readView = static_cast<const char*>(MapViewOfFile(whole, FILE_MAP_READ, 0, 0, 1024));
    ASSERT_NE(nullptr, readView);
    EXPECT_EQ(0, memcmp(readView, "head", 4));
    UnmapViewOfFile(readView);
    CloseHandle(whole);
    // The first call wants write access through a handle opened for reading; the second wants 4096
    // bytes of a file that has 1024.
    EXPECT_EQ(nullptr, CreateFileMappingW(reader, nullptr, PAGE_READWRITE, 0, 1024, nullptr));
    EXPECT_EQ(nullptr, CreateFileMappingW(reader, nullptr, PAGE_READONLY, 0, 4096, nullptr));
    CloseHandle(reader);

    // Handles that are no files.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(nullptr, CreateFileMappingW(event, nullptr, PAGE_READWRITE, 0, 1024, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
    CloseHandle(event);
    // The file goes first, since rmdir removes empty folders only.
    unlink(path.c_str());
    rmdir(pattern);
}

}  // namespace PortLayerTesting
