// Dynamic library testing is disabled in the suite.
#include "Tests.h"

void testDll()
{
    SetProgressText(L"Dynamic libraries testing is disabled");
}
