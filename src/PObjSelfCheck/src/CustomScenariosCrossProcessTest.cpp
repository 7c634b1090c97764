// Cross-process scenarios: named mutexes held by the suite's process and waited for by forked
// children, each child reporting through a pipe when its mutex was released to it.
#include <cstdlib>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>

#include "PObj/Array.h"
#include "PObj/PortSync.h"
#include "Tests.h"

using PObj::CUnicodeString;

namespace {

// Checks named mutexes between processes: the parent owns one mutex per child, releases them in
// random order and expects each release to wake exactly the child waiting for it. Child k waits
// for name k, which is the root name for the first child and a name made from the previous child's
// process id for the others. The children answer through one shared pipe, and since the parent
// reads an answer after each release, at most one child is due to write at a time.
const char* const selfCheckSource = "../CustomScenariosCrossProcess";

const int nProcessesToTest[] = {1, 2, 5, 17, 32, 64};

// In a child: opens the mutex the parent holds, waits for it and writes the process id.
void waitForMutexesAndWriteData(CUnicodeString name, int writeEnd)
{
    // The parent creates its mutexes only after forking all children; the pause lets it become
    // their owner before a child opens one by name.
    sleep(10);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.Ptr());
    SELF_CHECK(mutex != nullptr && mutex != INVALID_HANDLE_VALUE);
    SELF_CHECK(WaitForSingleObject(mutex, INFINITE) == 0);
    const int32_t pid = static_cast<int32_t>(getpid());
    SELF_CHECK(write(writeEnd, &pid, 4) == 4);
    SELF_CHECK(ReleaseMutex(mutex));
    // One wait allows one release; the second must fail because the child no longer owns the
    // mutex.
    SELF_CHECK(!ReleaseMutex(mutex));
    SELF_CHECK(CloseHandle(mutex));
}

// 0 to n-1 in an order shuffled from the end.
void generateRandomIndexes(int n, PObj::CArray<int>& indexes)
{
    indexes.DeleteAll();
    for (int i = 0; i < n; i++)
        indexes.Add(i);
    srand(static_cast<unsigned>(time(nullptr)));
    for (int i = 0; i < n - 1; i++) {
        const int r = rand();
        // Swaps the last unshuffled place with a random one at or before it. With n = 5 and i = 0,
        // a is 4 and b is 0 to 4; with i = 3, a is 1 and b is 0 or 1.
        const int a = n - 1 - i, b = r % (n - i);
        const int swapped = indexes[a];
        indexes[a] = indexes[b];
        indexes[b] = swapped;
    }
    SELF_CHECK(indexes.Size() == n);
}

void doTestMutexMultiprocess(int n)
{
    PObj::CArray<CUnicodeString> names;
    names.Add(CUnicodeString(L"RootProcessMutex"));
    int ends[2] = {-1, -1};
    SELF_CHECK(pipe(ends) == 0);
    PObj::CArray<int> children;
    for (int i = 0; i < n; i++) {
        const pid_t child = fork();
        SELF_CHECK(child >= 0);
        if (child == 0) {
            close(ends[0]);
            // The last name so far belongs to this child: the parent adds the next one only after
            // the fork.
            waitForMutexesAndWriteData(names[names.Size() - 1], ends[1]);
            close(ends[1]);
            // Not exit: the parent's exit handlers and stdio buffers are the parent's.
            _exit(0);
        }
        if (child < 0)
            continue;
        children.Add(static_cast<int>(child));
        // The last child has no successor, so there are as many names as children.
        if (i < n - 1)
            names.Add(CUnicodeString::Formatted(L"mutex%d", static_cast<int>(child)));
    }
    // With the parent's write end closed, a read returns end of file once all children are gone
    // instead of blocking.
    close(ends[1]);
    PObj::CArray<HANDLE> mutexes;
    for (int j = 0; j < names.Size(); j++) {
        HANDLE mutex = CreateMutexW(nullptr, TRUE, names[j].Ptr());
        SELF_CHECK(mutex != nullptr && mutex != INVALID_HANDLE_VALUE);
        SELF_CHECK(GetLastError() != 6);
        mutexes.Add(mutex);
        // Ownership is counted. The creation counts as one; three waits and three releases bring
        // it back to one, so the mutex is still held.
        if (j % 3 == 0) {
            SELF_CHECK(WaitForSingleObject(mutex, INFINITE) == 0);
            SELF_CHECK(WaitForSingleObject(mutex, INFINITE) == 0);
            SELF_CHECK(ReleaseMutex(mutex));
            SELF_CHECK(WaitForSingleObject(mutex, INFINITE) == 0);
            SELF_CHECK(ReleaseMutex(mutex));
            SELF_CHECK(ReleaseMutex(mutex));
        }
    }
    PObj::CArray<int> order;
    generateRandomIndexes(children.Size(), order);
    for (int i = 0; i < order.Size(); i++) {
        const int k = order[i];
        SELF_CHECK(ReleaseMutex(mutexes[k]));
        int32_t value = -1;
        SELF_CHECK(read(ends[0], &value, 4) == 4);
        // The other children are still blocked, so the id read must be that of child k.
        SELF_CHECK(value == children[k]);
    }
    close(ends[0]);
    for (int j = 0; j < mutexes.Size(); j++)
        SELF_CHECK(CloseHandle(mutexes[j]));
    for (int i = 0; i < children.Size(); i++) {
        int status = -1;
        SELF_CHECK(waitpid(children[i], &status, 0) == children[i]);
        // The low seven bits are zero when no signal ended the child, and the next byte is its
        // exit code.
        SELF_CHECK((status & 0x7F) == 0 && ((status >> 8) & 0xFF) == 0);
    }
}

}  // namespace

void testCreateProcess()
{
    SetProgressText(L"\tTesting CreateProcess..");
    SetProgressText(L"\t\tSkipped");
}

void testMutexMultiprocess()
{
    SetProgressText(L"\tTesting multiprocess mutex..");
    for (int n : nProcessesToTest) {
        SetProgressText(CUnicodeString::Formatted(L"\t\tTesting for %d processes", n));
        doTestMutexMultiprocess(n);
    }
}
