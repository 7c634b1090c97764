// Handles of kernel objects, names of named objects, shared segments and the wait calls.
#include <atomic>
#include <cerrno>
#include <cctype>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <semaphore.h>
#include <signal.h>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <unordered_set>

#include "PObj/PortProcess.h"
#include "PObj/Strings.h"
#include "SyncObjects.h"

namespace PelmSync {

namespace {

constexpr uint32_t handleMagic = 0x50484e44u;
// Stored last when a segment is set up, so a process that maps the segment can tell finished
// contents from a half-filled one.
constexpr uint32_t segmentMagic = 0x5053474du;

struct HandleRecord {
    uint32_t magic;
    // The record owns one reference on the object; CloseHandle drops it when the record leaves the
    // table.
    KernelObject* object;
};

// Looked up on every wait and release, by many threads at once: readers share the lock.
struct HandleTable {
    std::shared_mutex lock;
    // Membership in this set is what makes a handle valid, so a stale or invented value is refused
    // without being dereferenced.
    std::unordered_set<HandleRecord*> live;
};
HandleTable& Table()
{
    // Allocated once and never freed, so handles can still be closed from destructors of static
    // objects while the process exits.
    static HandleTable* table = new HandleTable;
    return *table;
}

HANDLE const currentProcess = reinterpret_cast<HANDLE>(~static_cast<uintptr_t>(0));
HANDLE const currentThread = reinterpret_cast<HANDLE>(~static_cast<uintptr_t>(1));

void SleepMilliseconds(DWORD milliseconds)
{
    struct timespec ts;
    ts.tv_sec = milliseconds / 1000;
    ts.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    // An interrupted nanosleep writes the remaining time back into ts, so the repeated call sleeps
    // only for the rest.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

}  // namespace

// Takes over the caller's reference on the object, also on failure: when no record can be
// allocated the reference is released here, and the caller must not release it again.
HANDLE NewHandle(KernelObject* object)
{
    HandleRecord* record = new (std::nothrow) HandleRecord{handleMagic, object};
    if (!record) {
        object->Release();
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    HandleTable& table = Table();
    std::lock_guard<std::shared_mutex> guard(table.lock);
    table.live.insert(record);
    return record;
}

// Runs the call while the table's shared lock is held. CloseHandle needs that lock exclusively, so
// the object cannot lose its handle's reference during the call. The call must not block for long
// and must not create or close handles, because taking the exclusive lock on the same thread would
// deadlock.
bool WithObject(HANDLE handle, void (*call)(KernelObject* object, void* context), void* context)
{
    HandleTable& table = Table();
    std::shared_lock<std::shared_mutex> guard(table.lock);
    auto found = table.live.find(static_cast<HandleRecord*>(handle));
    if (found == table.live.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    call((*found)->object, context);
    return true;
}

// Gives the caller a reference of its own, which it must release or pass to NewHandle. Null means
// the handle is not in the table, with ERROR_INVALID_HANDLE set by WithObject.
KernelObject* ObjectOf(HANDLE handle)
{
    KernelObject* found = nullptr;
    WithObject(
        handle,
        [](KernelObject* object, void* context) {
            // The reference is added under the table's lock; added later, it could come after
            // another thread's CloseHandle had already destroyed the object.
            object->AddRef();
            *static_cast<KernelObject**>(context) = object;
        },
        &found);
    return found;
}

// Answers true when the previous owner died holding the lock. The lock is held then too, and must
// be marked consistent before it is unlocked, or it becomes unusable for everybody.
bool LockRobust(pthread_mutex_t* mutex)
{
    int result = pthread_mutex_lock(mutex);
    if (result == EOWNERDEAD) {
        pthread_mutex_consistent(mutex);
        return true;
    }
    return false;
}

// A shared mutex has to lie in memory that the processes map in common. Robust means that the next
// locker is told of an owner's death instead of waiting forever.
void InitRobustMutex(pthread_mutex_t* mutex, bool shared, bool recursive)
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_setpshared(&attributes, shared ? PTHREAD_PROCESS_SHARED : PTHREAD_PROCESS_PRIVATE);
    pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    pthread_mutexattr_settype(&attributes, recursive ? PTHREAD_MUTEX_RECURSIVE : PTHREAD_MUTEX_NORMAL);
    pthread_mutex_init(mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

// The result is an absolute time on the monotonic clock, so a wait may be restarted with it after
// a signal without growing longer, and setting the system's clock does not move it.
struct timespec DeadlineAfter(DWORD milliseconds)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    ts.tv_sec += milliseconds / 1000;
    ts.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    // Brings the nanoseconds back below one second, as the wait calls require. 1500 ms added to 10
    // s and 700000000 ns gives 11 s and 1200000000 ns, which becomes 12 s and 200000000 ns.
    if (ts.tv_nsec >= 1000000000L) {
        ts.tv_sec++;
        ts.tv_nsec -= 1000000000L;
    }
    return ts;
}

namespace {

// The start time of a living process in clock ticks since boot, or 0 when there is no such process
// (or only its remains, waiting to be reaped).
uint64_t ProcessStartTime(int32_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    // Without a readable stat file only existence can be asked. EPERM also proves that the process
    // exists; the answer 1 then means "alive, start time unknown", which IsAlive accepts.
    if (fd < 0)
        return kill(pid, 0) == 0 || errno == EPERM ? 1 : 0;
    char text[1024];
    ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0)
        return 0;
    text[n] = 0;
    // After the name in parentheses: the state (field 3), then fields 4 to 22 (the start time).
    const char* p = strrchr(text, ')');
    // The search for the last parenthesis matters because a process name may itself contain spaces
    // and parentheses; counting fields from the start of the line would go astray.
    if (!p || p[1] != ' ')
        return 0;
    p += 2;
    if (*p == 'Z' || *p == 'X' || *p == 'x')
        return 0;
    // Steps over 19 spaces, from field 3 to field 22; p becomes null if the line ends early.
    for (int field = 3; field < 22 && p; field++) {
        p = strchr(p, ' ');
        if (p)
            p++;
    }
    if (!p)
        return 0;
    unsigned long long start = strtoull(p, nullptr, 10);
    // 0 is kept for "no such process", so a start time read as 0 is reported as 1.
    return start ? start : 1;
}

uint64_t OwnStartTime()
{
    static const uint64_t start = ProcessStartTime(static_cast<int32_t>(getpid()));
    return start;
}

// The pid alone is not enough, since the system reuses pids. A holder recorded with pid 500 and
// start time 9000 counts as dead when pid 500 now belongs to a process started at 12000. A
// recorded 0 or a current 1 means that the time is unknown, and then the pid decides.
bool IsAlive(const SegmentHolder& holder)
{
    uint64_t start = ProcessStartTime(holder.pid);
    return start != 0 && (holder.startTime == 0 || start == holder.startTime || start == 1);
}

// Drops the holders that died; the header's lock is held.
void ForgetDeadHolders(SegmentHeader* header)
{
    // Living holders move down over the dead ones in place. With A, dead B and C, C lands in slot
    // 1 and the count becomes 2; kept never overtakes i, so no unread entry is overwritten.
    int kept = 0;
    for (int i = 0; i < header->holderCount; i++) {
        if (IsAlive(header->holders[i]))
            header->holders[kept++] = header->holders[i];
    }
    header->holderCount = kept;
}

// Counts one more handle of this process; false when the table is full of living holders.
bool AddHolder(SegmentHeader* header)
{
    const int32_t self = static_cast<int32_t>(getpid());
    // A process has one entry however many handles it opens; further handles only raise its count.
    for (int i = 0; i < header->holderCount; i++) {
        if (header->holders[i].pid == self) {
            header->holders[i].handles++;
            return true;
        }
    }
    // The dead are cleared out only when the table is full, because each check reads a file under
    // /proc.
    if (header->holderCount == maxSegmentHolders)
        ForgetDeadHolders(header);
    if (header->holderCount == maxSegmentHolders)
        return false;
    header->holders[header->holderCount++] = SegmentHolder{self, 1, OwnStartTime()};
    return true;
}

// Counts one handle of this process less; answers whether no holder is left.
bool RemoveHolder(SegmentHeader* header)
{
    const int32_t self = static_cast<int32_t>(getpid());
    for (int i = 0; i < header->holderCount; i++) {
        if (header->holders[i].pid == self) {
            // The last entry fills the gap, so the entries stay contiguous; their order carries no
            // meaning. If the removed entry was the last one, it is merely copied onto itself.
            if (--header->holders[i].handles <= 0)
                header->holders[i] = header->holders[--header->holderCount];
            break;
        }
    }
    return header->holderCount == 0;
}

}  // namespace

namespace {

// Every named segment is mapped once per process, so that all handles to one object share one
// address (the lock inside it is one lock for every tool that watches the process's locks).
struct MappingRegistry {
    // Taken before a segment's own lock, in Attach as in Detach; the opposite order could
    // deadlock.
    std::mutex lock;
    // May already point to a newer segment of the same name while older handles still use the
    // previous mapping, which is why users is keyed by address.
    std::map<std::string, void*> byName;  // the current mapping of each name
    std::map<void*, int> users;           // handles on each mapping
};
MappingRegistry& Mappings()
{
    static MappingRegistry* registry = new MappingRegistry;
    return *registry;
}

}  // namespace

// The caller holds the header's lock. Processes that still map the segment go on using it, but the
// dead mark keeps new handles from joining it, and the name is free for a new object.
void Segment::unlinkLocked(SegmentHeader* header, const std::string& segmentName)
{
    header->dead = 1;
    if (!companionSemaphore.empty())
        sem_unlink(companionSemaphore.c_str());
    shm_unlink(segmentName.c_str());
}

// Finds or creates the named segment and counts this process as a holder. It tries three ways in
// turn: the mapping this process already has, exclusive creation, then opening what another
// process created. A segment that vanishes or proves dead in between starts the next attempt. The
// registry's lock is held throughout, so two threads cannot map one name twice.
bool Segment::Attach(const std::string& segmentName, size_t segmentSize, bool create, bool& created,
                     bool (*init)(void*, const void*), const void* context)
{
    created = false;
    MappingRegistry& registry = Mappings();
    std::lock_guard<std::mutex> registryGuard(registry.lock);
    for (int attempt = 0; attempt < 1000; attempt++) {
        auto known = registry.byName.find(segmentName);
        if (known != registry.byName.end()) {
            SegmentHeader* header = static_cast<SegmentHeader*>(known->second);
            LockRobust(&header->lock);
            // Checking the mark and counting the holder happen under one lock, so the last holder
            // elsewhere cannot unlink the segment between the two steps.
            bool usable = header->dead == 0 && AddHolder(header);
            pthread_mutex_unlock(&header->lock);
            if (usable) {
                registry.users[known->second]++;
                memory = known->second;
                size = segmentSize;
                isShared = true;
                name = segmentName;
                return true;
            }
            registry.byName.erase(known);  // removed meanwhile: a new object takes the name
        }
        if (create) {
            // O_EXCL lets exactly one process create the segment and run init; the others get
            // EEXIST and go on to open it below.
            int fd = shm_open(segmentName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0) {
                void* mapped = MAP_FAILED;
                if (ftruncate(fd, static_cast<off_t>(segmentSize)) == 0)
                    mapped = mmap(nullptr, segmentSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
                // Saved before close and shm_unlink, which may change errno.
                int error = errno;
                close(fd);
                if (mapped == MAP_FAILED) {
                    shm_unlink(segmentName.c_str());
                    SetLastError(ErrnoToWin32(error));
                    return false;
                }
                // Whatever the holders of an earlier object of this name left behind goes first.
                if (!companionSemaphore.empty())
                    sem_unlink(companionSemaphore.c_str());
                // Runs before the segment is published. On failure the name and the mapping are
                // both removed, and init's error is put back because the clean-up may overwrite
                // it.
                if (!init(mapped, context)) {
                    DWORD initError = GetLastError();
                    shm_unlink(segmentName.c_str());
                    munmap(mapped, segmentSize);
                    SetLastError(initError);
                    return false;
                }
                SegmentHeader* header = static_cast<SegmentHeader*>(mapped);
                header->dead = 0;
                header->holderCount = 0;
                // Done without the header's lock: other processes do not touch the lock or the
                // holders until they see the magic number stored below.
                AddHolder(header);
                // The release store pairs with the acquire load of the opener: whoever sees the
                // number also sees everything that init and the lines above wrote.
                header->magic.store(segmentMagic, std::memory_order_release);
                memory = mapped;
                size = segmentSize;
                isShared = true;
                name = segmentName;
                created = true;
                registry.byName[segmentName] = mapped;
                registry.users[mapped] = 1;
                return true;
            }
            if (errno != EEXIST) {
                SetLastError(ErrnoToWin32(errno));
                return false;
            }
        }
        int fd = shm_open(segmentName.c_str(), O_RDWR | O_CLOEXEC, 0);
        if (fd < 0) {
            if (errno == ENOENT && create)
                continue;  // its last user closed it meanwhile
            SetLastError(ErrnoToWin32(errno));
            return false;
        }
        // Only segments of this user, private to it, are trusted.
        struct stat st;
        // The mask 077 covers the rights of group and others: mode 0600 passes, while 0640 leaves
        // 040 and is refused.
        if (fstat(fd, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
            close(fd);
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        // The creator may not have sized and filled it yet.
        int waited = 0;
        // The name exists from shm_open on, but the size is 0 until the creator's ftruncate.
        // Touching a mapping beyond the end of the file would raise SIGBUS, so the size is awaited
        // first, for up to 1000 rounds of 1 ms.
        while (static_cast<size_t>(st.st_size) < segmentSize && waited < 1000) {
            SleepMilliseconds(1);
            waited++;
            if (fstat(fd, &st) != 0)
                break;
        }
        if (static_cast<size_t>(st.st_size) != segmentSize) {
            close(fd);
            SetLastError(ERROR_INVALID_HANDLE);  // a segment of another kind or version
            return false;
        }
        void* mapped = mmap(nullptr, segmentSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        int error = errno;
        close(fd);
        if (mapped == MAP_FAILED) {
            SetLastError(ErrnoToWin32(error));
            return false;
        }
        SegmentHeader* header = static_cast<SegmentHeader*>(mapped);
        // The right size does not mean that init has run, so neither the lock nor the holders may
        // be used before the number appears. A creator that died halfway costs about a second,
        // then the call fails.
        for (waited = 0; header->magic.load(std::memory_order_acquire) != segmentMagic && waited < 1000; waited++)
            SleepMilliseconds(1);
        if (header->magic.load(std::memory_order_acquire) != segmentMagic) {
            munmap(mapped, segmentSize);
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        LockRobust(&header->lock);
        bool dead = header->dead != 0;
        if (!dead) {
            // An object whose holders have all died goes with them.
            ForgetDeadHolders(header);
            // Processes that were killed never ran Detach, so the segment outlived them. It is
            // unlinked here, and with create set the next attempt makes a fresh one instead of
            // inheriting the old state.
            if (header->holderCount == 0) {
                unlinkLocked(header, segmentName);
                dead = true;
            }
        }
        bool added = !dead && AddHolder(header);
        pthread_mutex_unlock(&header->lock);
        // Still full after the dead were dropped: every slot belongs to a living process.
        if (!dead && !added) {
            munmap(mapped, segmentSize);
            SetLastError(ERROR_TOO_MANY_OPEN_FILES);
            return false;
        }
        if (dead) {
            munmap(mapped, segmentSize);
            if (!create) {
                SetLastError(ERROR_FILE_NOT_FOUND);
                return false;
            }
            // The dead segment's name has been unlinked, so the next round can create a new one.
            continue;
        }
        memory = mapped;
        size = segmentSize;
        isShared = true;
        name = segmentName;
        registry.byName[segmentName] = mapped;
        registry.users[mapped] = 1;
        return true;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
}

// For objects without a name. Neither the registry nor the holder list is involved, so Detach only
// has to unmap the memory. The init function is the same kind as for Attach and its error is kept
// in the same way.
bool Segment::AttachPrivate(size_t segmentSize, bool (*init)(void*, const void*), const void* context)
{
    void* mapped = mmap(nullptr, segmentSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    if (!init(mapped, context)) {
        DWORD initError = GetLastError();
        munmap(mapped, segmentSize);
        SetLastError(initError);
        return false;
    }
    SegmentHeader* header = static_cast<SegmentHeader*>(mapped);
    header->dead = 0;
    header->holderCount = 0;
    header->magic.store(segmentMagic, std::memory_order_release);
    memory = mapped;
    size = segmentSize;
    isShared = false;
    return true;
}

// Gives up one handle's share of the segment. The name goes with the last holder of all processes,
// the mapping with the last handle of this process. A second call does nothing, since memory is
// null by then.
void Segment::Detach()
{
    if (!memory)
        return;
    if (isShared) {
        MappingRegistry& registry = Mappings();
        std::lock_guard<std::mutex> registryGuard(registry.lock);
        SegmentHeader* header = static_cast<SegmentHeader*>(memory);
        LockRobust(&header->lock);
        // A segment already marked dead has lost its name, which may belong to a newer object by
        // now; unlinking again would remove that one.
        if (RemoveHolder(header) && !header->dead)
            unlinkLocked(header, name);
        pthread_mutex_unlock(&header->lock);
        // Other handles of this process still use the same address, so it must stay mapped.
        if (--registry.users[memory] > 0) {
            memory = nullptr;
            return;
        }
        registry.users.erase(memory);
        auto known = registry.byName.find(name);
        // The name is forgotten only if it still leads to this mapping; Attach may have entered a
        // newer one under it.
        if (known != registry.byName.end() && known->second == memory)
            registry.byName.erase(known);
    }
    // A mutex closed by its owning thread asks to stay mapped, because the thread's list of held
    // robust mutexes points into this memory.
    if (!keepMapped)
        munmap(memory, size);
    memory = nullptr;
}

std::string SystemName(char kind, const wchar_t* name)
{
    char buffer[256];
    PortLayer::MakeKernelObjectName(kind, name, buffer, sizeof buffer);
    return buffer;
}

}  // namespace PelmSync

using namespace PelmSync;

namespace PortLayer {

// Builds the name from user id, optional session, kind and escaped object name. For user 1000,
// kind m and the name Local\A the result is /pelm-1000-m-Local%5CA. The user id and the kind keep
// equal names of different users or kinds apart.
void MakeKernelObjectName(char kind, const wchar_t* name, char* buffer, size_t bufferSize)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string result = "/pelm-" + std::to_string(geteuid()) + "-";
    if (const char* session = getenv("PELM_OBJECT_SESSION")) {
        const size_t length = strlen(session);
        // A session value that is empty, longer than 32 characters or holds other characters is
        // ignored as a whole; a slash in it, for example, would not be allowed inside a POSIX
        // object name.
        bool plain = length >= 1 && length <= 32;
        for (const char* p = session; plain && *p; p++)
            plain = isalnum(static_cast<unsigned char>(*p)) || *p == '.' || *p == '_' || *p == '-';
        if (plain)
            result += std::string(session) + "-";
    }
    result += std::string(1, kind) + "-";
    PObj::CString utf8 = PObj::WideToUtf8(name ? name : L"", name ? static_cast<int>(wcslen(name)) : 0);
    std::string escaped;
    for (const char* p = utf8.Ptr(); *p; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
            c == '-') {
            escaped += static_cast<char>(c);
        } else {
            // The percent sign is escaped as well, to %25, so two different names cannot end in
            // the same escaped text. Bytes of UTF-8 sequences are escaped one by one.
            escaped += '%';
            escaped += hex[c >> 4];
            escaped += hex[c & 15];
        }
    }
    // Semaphores add "sem." to the name in /dev/shm; stay well inside NAME_MAX.
    constexpr size_t longest = 200;
    if (result.size() + escaped.size() > longest) {
        // The hash covers the whole escaped name, so long names that differ only beyond the cut
        // still get different endings, barring a collision.
        uint64_t hash = 14695981039346656037ull;
        for (unsigned char c : escaped)
            hash = (hash ^ c) * 1099511628211ull;
        // A plain tilde cannot come from the escaping, which turns it into %7E, so a shortened
        // name never equals one that was short from the start.
        std::string tail = "~";
        for (int shift = 60; shift >= 0; shift -= 4)
            tail += hex[(hash >> shift) & 15];
        // The tail has 17 characters. After the 13 of /pelm-1000-m- there is room for 170 of the
        // escaped name, 200 in all. The cut may split an escape, which does not matter as long as
        // the name is only compared.
        escaped = escaped.substr(0, longest - result.size() - tail.size()) + tail;
    }
    result += escaped;
    if (bufferSize == 0)
        return;
    // A buffer that is too small gets a shortened name, still ended by a zero. The test for size 0
    // above keeps the subtraction from wrapping around.
    size_t n = result.size() < bufferSize - 1 ? result.size() : bufferSize - 1;
    memcpy(buffer, result.data(), n);
    buffer[n] = 0;
}

}  // namespace PortLayer

BOOL CloseHandle(HANDLE handle)
{
    HandleRecord* record = static_cast<HandleRecord*>(handle);
    {
        HandleTable& table = Table();
        std::lock_guard<std::shared_mutex> guard(table.lock);
        // Erasing under the exclusive lock both checks the handle and retires it: of two threads
        // closing the same handle, only one gets past this line.
        if (table.live.erase(record) == 0)
            return PortLayer::CloseProcessHandle(handle);  // a process or thread, or nothing

    }
    // Released after the table's lock is let go, since this may destroy the object, with unlinking
    // and unmapping, and would hold up other threads. A thread still waiting has its own
    // reference.
    record->object->Release();
    delete record;
    return TRUE;
}

BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, HANDLE* target,
                     DWORD desiredAccess, BOOL inheritHandle, DWORD options)
{
    // Null stands for the current process too.
    auto isCurrent = [](HANDLE process) { return process == currentProcess || process == nullptr; };
    if (!isCurrent(sourceProcess) || !isCurrent(targetProcess) || !target) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    KernelObject* object = ObjectOf(source);
    if (!object)
        return FALSE;
    // NewHandle takes over the reference from ObjectOf, so there is nothing to release here on
    // either path.
    HANDLE duplicate = NewHandle(object);
    if (!duplicate)
        return FALSE;
    *target = duplicate;
    // The source is closed only once the duplicate exists, so the object keeps at least one
    // reference throughout.
    if (options & DUPLICATE_CLOSE_SOURCE)
        CloseHandle(source);
    return TRUE;
}

HANDLE GetCurrentProcess()
{
    return currentProcess;
}

HANDLE GetCurrentThread()
{
    return currentThread;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    // A free mutex is taken without a reference on the object.
    DWORD atOnce = WAIT_TIMEOUT;
    // TakeAtOnce runs under the table's shared lock, so it must not block. Any other result, a
    // failure included, leads to the full wait below, which then reports it.
    if (WithObject(
            handle, [](KernelObject* object, void* result) { *static_cast<DWORD*>(result) = object->TakeAtOnce(); },
            &atOnce) &&
        (atOnce == WAIT_OBJECT_0 || atOnce == WAIT_ABANDONED))
        return atOnce;
    KernelObject* object = ObjectOf(handle);
    if (!object)
        return PortLayer::WaitForProcess(handle, milliseconds);  // a process, or nothing
    // The wait may last forever, so it runs on a reference and without the table's lock; otherwise
    // no thread could create or close a handle meanwhile.
    DWORD result = object->Wait(milliseconds);
    object->Release();
    return result;
}

DWORD WaitForSingleObjectEx(HANDLE handle, DWORD milliseconds, BOOL)
{
    return WaitForSingleObject(handle, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    if (count == 0 || count > PortLayer::MaximumWaitHandles || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    if (count == 1)
        return WaitForSingleObject(handles[0], milliseconds);
    KernelObject* objects[PortLayer::MaximumWaitHandles];
    uint64_t tokens[PortLayer::MaximumWaitHandles];
    for (DWORD i = 0; i < count; i++) {
        objects[i] = ObjectOf(handles[i]);
        if (!objects[i]) {
            // Gives back the references collected before the bad handle. Handles that are not in
            // the table, such as those of processes, make the whole call fail.
            for (DWORD k = 0; k < i; k++)
                objects[k]->Release();
            return WAIT_FAILED;
        }
        tokens[i] = objects[i]->BeginWait();
    }
    // Objects of different kinds share no wake-up, so the wait looks at them in turn, pausing a
    // little longer each round (up to 10 ms). Waiting for all takes them one after the other and
    // gives back what it took when one of them is not to be had yet.
    DWORD result = WAIT_TIMEOUT;
    DWORD start = GetTickCount();
    DWORD pause = 1;
    for (;;) {
        bool done = false;
        if (waitAll) {
            bool abandoned = false;
            DWORD taken = 0;
            // Stops at the first object that cannot be had, leaving in taken the number of objects
            // to give back.
            for (; taken < count; taken++) {
                DWORD polled = objects[taken]->Poll(tokens[taken]);
                if (polled == WAIT_FAILED) {
                    result = WAIT_FAILED;
                    break;
                }
                if (polled != WAIT_OBJECT_0 && polled != WAIT_ABANDONED)
                    break;
                abandoned = abandoned || polled == WAIT_ABANDONED;
            }
            if (taken == count) {
                result = abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
                done = true;
            } else {
                // Nothing stays taken during the pause, so two threads waiting for the same
                // objects in different orders cannot block each other.
                while (taken > 0)
                    objects[--taken]->GiveBack();
                done = result == WAIT_FAILED;
            }
        }
        for (DWORD i = 0; i < count && !done && !waitAll; i++) {
            DWORD polled = objects[i]->Poll(tokens[i]);
            if (polled == WAIT_OBJECT_0 || polled == WAIT_ABANDONED) {
                // The lowest index wins when several are ready. Index 2 gives WAIT_OBJECT_0 + 2,
                // or WAIT_ABANDONED + 2 for an abandoned mutex.
                result = polled + i;
                done = true;
            }
        }
        if (done)
            break;
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
        // gives 32 ms. The test follows the polling, so a timeout of 0 still looks at the objects
        // once.
        DWORD elapsed = GetTickCount() - start;
        if (milliseconds != INFINITE && elapsed >= milliseconds)
            break;
        DWORD step = pause;
        // The last pause is cut to the time left. With a timeout of 12 ms and exact sleeps the
        // pauses are 1, 2, 3, 4 and then 2 instead of 5.
        if (milliseconds != INFINITE && milliseconds - elapsed < step)
            step = milliseconds - elapsed;
        SleepMilliseconds(step);
        if (pause < 10)
            pause++;
    }
    for (DWORD i = 0; i < count; i++)
        objects[i]->Release();
    return result;
}

DWORD WaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, BOOL)
{
    return WaitForMultipleObjects(count, handles, waitAll, milliseconds);
}

namespace {
// Null as long as no event queue has been announced; a wait then watches the handles alone.
std::atomic<PortLayer::TInputProbe> inputProbe{nullptr};
}

void PortLayer::SetInputProbe(TInputProbe probe)
{
    inputProbe.store(probe);
}

DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD wakeMask, DWORD)
{
    PortLayer::TInputProbe probe = inputProbe.load();
    if (count == 0 && !probe && milliseconds == INFINITE) {
        // No handle and no event queue: nothing could ever end the wait.
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    // The objects and the queue share no wake-up: the wait looks at both in short steps.
    const DWORD start = GetTickCount();
    for (;;) {
        // The queue is asked before the handles, so pending input wins over a signalled object.
        // Its result is the index just after the last handle.
        if (probe && probe(wakeMask))
            return WAIT_OBJECT_0 + count;
        DWORD elapsed = GetTickCount() - start;
        // Even with the time used up, or a timeout of 0, the handles get one last look.
        if (milliseconds != INFINITE && elapsed >= milliseconds)
            return count == 0 ? DWORD(WAIT_TIMEOUT) : WaitForMultipleObjects(count, handles, FALSE, 0);
        // Only a probe makes short steps necessary: with one, 12 ms are waited as about 5, 5 and
        // 2. Without one, the handles get all the remaining time in a single wait.
        DWORD step = probe ? 5 : (milliseconds == INFINITE ? INFINITE : milliseconds - elapsed);
        if (milliseconds != INFINITE && milliseconds - elapsed < step)
            step = milliseconds - elapsed;
        if (count == 0) {
            SleepMilliseconds(step);
            continue;
        }
        DWORD result = WaitForMultipleObjects(count, handles, FALSE, step);
        if (result != WAIT_TIMEOUT)
            return result;
    }
}
