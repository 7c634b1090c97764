// The growable memory file: integers written and read back, the growth of its buffer, and a file
// that works in a buffer of the caller.
#include <cstring>

#include "MemoryFileReadBack.h"
#include "PObj/MemoryFile.h"
#include "Tests.h"

namespace {

const char* const selfCheckSource = "../MemoryFileTest";

}  // namespace

void testMemoryFile()
{
    SetProgressText(L"Testing memory files...");
    PObj::CArray<int> values;
    MemoryFileReadBack::fillRandomValues(values, true);

    PObj::CMemoryFile file;
    MemoryFileReadBack::writeValues(file, values);
    SELF_CHECK(file.GetBufferSize() > 399999);
    MemoryFileReadBack::readBack(file, values, selfCheckSource);

    unsigned char callerBuffer[4] = {};
    PObj::CMemoryFile inCallerBuffer(callerBuffer, 4, 0);
    inCallerBuffer.Write("abcd", 4);
    unsigned char* detached = inCallerBuffer.DetachBuffer();
    SELF_CHECK(detached == callerBuffer);
    SELF_CHECK(memcmp(callerBuffer, "abcd", 4) == 0);
    SELF_CHECK(inCallerBuffer.GetBuffer() == nullptr);
    SELF_CHECK(inCallerBuffer.GetBufferSize() == 0);
    SELF_CHECK(inCallerBuffer.GetLength() == 0);
    SELF_CHECK(inCallerBuffer.GetPosition() == 0);

    inCallerBuffer.AttachBuffer(callerBuffer, 4, 0x10000);
    inCallerBuffer.Write("efgh", 4);
    detached = inCallerBuffer.DetachBuffer();
    SELF_CHECK(detached == callerBuffer);
    SELF_CHECK(memcmp(callerBuffer, "efgh", 4) == 0);
}
