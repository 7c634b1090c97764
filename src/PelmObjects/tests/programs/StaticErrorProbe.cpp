// A program whose static initialisation hits an internal error: main must answer -1 and never
// reach PelmMain.
#include <cstdio>

#include "PObj/ModuleStartup.h"

namespace {
struct CBrokenStatic {
    CBrokenStatic() { POBJ_INTERNAL_ERROR(); }
};
CBrokenStatic broken;
}  // namespace

int PelmMain(int, wchar_t**)
{
    printf("PelmMain ran\n");
    return 0;
}
