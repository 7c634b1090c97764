// Basic types, export macros and the core's memory and error entry points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cwchar>

#define PELM_EXPORT __attribute__((visibility("default")))
#define PELM_HIDDEN __attribute__((visibility("hidden")))
// Functions and classes of the object library core (libPelmObj).
#define POBJ_API PELM_EXPORT

// Port-layer scalar types, sized as on the platform the stored formats come from.
typedef int BOOL;
typedef unsigned int UINT;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef void* HANDLE;
typedef void* HINSTANCE;
typedef void* HMODULE;
typedef void* HWND;
typedef void* FARPROC;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

struct tagPOINT {
    int32_t x;
    int32_t y;
};
struct tagSIZE {
    int32_t cx;
    int32_t cy;
};
struct tagRECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// Windows result codes the port layer reports.
enum : DWORD {
    ERROR_SUCCESS = 0,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_PATH_NOT_FOUND = 3,
    ERROR_ACCESS_DENIED = 5,
    ERROR_INVALID_HANDLE = 6,
    ERROR_NOT_ENOUGH_MEMORY = 8,
    ERROR_INVALID_PARAMETER = 87,
    ERROR_ALREADY_EXISTS = 183,
    ERROR_MOD_NOT_FOUND = 126,
    ERROR_PROC_NOT_FOUND = 127,
    WAIT_OBJECT_0 = 0,
    WAIT_ABANDONED = 128,
    WAIT_TIMEOUT = 258,
    STILL_ACTIVE = 259,
    WAIT_FAILED = 0xFFFFFFFFu,
    INFINITE = 0xFFFFFFFFu,
};

namespace PObj {

// The object library version the modules are built against.
constexpr int PelmObjectsVersion = 1108;

// Memory: every block of the system comes from here and may be freed in any module.
POBJ_API void* doAlloc(size_t size);
POBJ_API void doFree(void* p);
[[noreturn]] POBJ_API void ThrowMemoryException();

// Internal errors: a broken assumption inside the program. Outside the static part this throws a
// CInternalError*; inside it (module initialisation and finalisation), or when the process is set to
// "report and return", the error is recorded and the call returns.
POBJ_API void GenerateInternalError(int type, const char* sourcePath, int line, uint32_t systemCode = 0);

}  // namespace PObj

#define POBJ_INTERNAL_ERROR() ::PObj::GenerateInternalError(0, __FILE__, __LINE__, 0)
#define POBJ_INTERNAL_ERROR_CODE(code) ::PObj::GenerateInternalError(1, __FILE__, __LINE__, (code))
// Raises an internal error at the caller's line when the condition does not hold.
#define POBJ_ASSERT(cond)           \
    do {                            \
        if (!(cond))                \
            POBJ_INTERNAL_ERROR();  \
    } while (0)
