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
#include <initializer_list>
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

// The file name of the library that holds the address, without its folder; null when none does.
const char* LibraryName(const void* address)
{
    Dl_info info;
    if (dladdr(address, &info) == 0 || !info.dli_fname)
        return nullptr;
    const char* name = std::strrchr(info.dli_fname, '/');
    return name ? name + 1 : info.dli_fname;
}

// A SANE backend, or a sanitizer's runtime: a sanitized process finds the runtime's interceptor
// first, and the interceptor passes the backend's call on to this function. The runtimes never ask
// for asynchronous cancellation themselves.
bool FromSaneBackend(const void* caller)
{
    const char* name = LibraryName(caller);
    if (!name)
        return false;
    if (std::strncmp(name, "libsane-", 8) == 0)
        return true;
    for (const char* runtime : {"libclang_rt.", "libasan.so", "libtsan.so", "libubsan.so", "liblsan.so"})
        if (std::strncmp(name, runtime, std::strlen(runtime)) == 0)
            return true;
    return false;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int pthread_setcanceltype(int type, int* previous)
{
    if (type == PTHREAD_CANCEL_ASYNCHRONOUS && FromSaneBackend(__builtin_return_address(0)))
        type = PTHREAD_CANCEL_DEFERRED;
    const SetCancelType system = SystemSetCancelType();
    return system ? system(type, previous) : ENOSYS;
}
