// The suite's message constants; error testing itself is disabled.
#include "PObj/Object.h"
#include "Tests.h"

const PObj::CMessage ERR_1(L"ERR_1");
const PObj::CMessage ERR_INTERNAL_1(L"ERR_UNCAUGHT_INTERNAL_ERROR");
const PObj::CMessage ERR_INTERNAL_2(L"ERR_UNCAUGHT_INTERNAL_ERROR");

void testErrors()
{
    SetProgressText(L"Errors testing is disabled");
}
