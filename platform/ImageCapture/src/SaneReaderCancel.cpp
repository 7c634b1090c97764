// SANE backends that read through a thread of their own (sanei_thread) let that thread be cancelled
// asynchronously, and sane_cancel closes the reader's pipe and cancels it at once. A reader cancelled
// in the middle of a C library call dies holding what that call holds: the lock of the message
// catalogues while it formats the error of its last write (strerror), an arena of the allocator
// while it starts. Every later bindtextdomain or setlocale, or allocation from that arena, then
// waits for ever. Asynchronous cancellation is unsafe around any such call, so a backend's request
// for it is taken as one for deferred cancellation: the reader ends at its next cancellation point
// (the write to its pipe, its sleeps), where it spends its time anyway.
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>

namespace {

using SetCancelType = int (*)(int, int*);

// The C library's own function (not this one, which comes before it for every caller).
SetCancelType SystemSetCancelType()
{
    static const SetCancelType system = [] {
        void* library = dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD);
        return reinterpret_cast<SetCancelType>(library ? dlsym(library, "pthread_setcanceltype") : nullptr);
    }();
    return system;
}

// The file name of the library that holds an address, without its folder, or "".
const char* LibraryOf(const void* address)
{
    Dl_info info;
    if (dladdr(address, &info) == 0 || !info.dli_fname)
        return "";
    const char* name = std::strrchr(info.dli_fname, '/');
    return name ? name + 1 : info.dli_fname;
}

bool StartsWith(const char* text, const char* start)
{
    return std::strncmp(text, start, std::strlen(start)) == 0;
}

// Whether the call came from a SANE backend. A sanitizer's runtime may stand between the caller and
// this function (AddressSanitizer's own pthread_setcanceltype calls on into the next definition,
// this one), so the caller is the first frame outside this library and the sanitizers' runtimes.
bool CalledFromSaneBackend()
{
    void* frames[12];
    const int count = backtrace(frames, 12);
    const char* self = LibraryOf(reinterpret_cast<const void*>(&CalledFromSaneBackend));
    for (int i = 1; i < count; i++) {
        const char* name = LibraryOf(frames[i]);
        if (std::strcmp(name, self) == 0 || StartsWith(name, "libasan.") || StartsWith(name, "libtsan.") ||
            StartsWith(name, "libubsan.") || StartsWith(name, "libclang_rt."))
            continue;
        return StartsWith(name, "libsane-");
    }
    return false;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int pthread_setcanceltype(int type, int* previous)
{
    if (type == PTHREAD_CANCEL_ASYNCHRONOUS && CalledFromSaneBackend())
        type = PTHREAD_CANCEL_DEFERRED;
    const SetCancelType system = SystemSetCancelType();
    return system ? system(type, previous) : ENOSYS;
}
