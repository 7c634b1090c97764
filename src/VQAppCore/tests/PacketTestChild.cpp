// Child program of the packet tests:
//   lock <path>    tries to lock the document lock file, prints "locked=0|1", unlocks keeping it
#include <cstdio>
#include <cwchar>

#include "PObj/ModuleStartup.h"
#include "PObj/Strings.h"
#include "VQAppCore/PacketLockFile.h"

int PelmMain(int argc, wchar_t** argv)
{
    if (argc == 3 && wcscmp(argv[1], L"lock") == 0) {
        CPacketLockFile lock;
        bool locked = lock.Lock(PObj::CUnicodeString(argv[2]));
        printf("locked=%d\n", locked ? 1 : 0);
        if (locked)
            lock.Unlock(false);
        return 0;
    }
    return 2;
}
