// The fast memory file: a 16 MiB write, the integer read-back, moving all buffers into another file
// and the return to the first buffer alone.
#include "MemoryFileReadBack.h"
#include "PObj/MemoryFile.h"
#include "Tests.h"

namespace {

const char* const selfCheckSource = "../FastMemoryFileTest";

}  // namespace

void testFastMemoryFile()
{
    SetProgressText(L"Testing fast memory files...");
    PObj::CFastMemoryFile big(1024);
    {
        const int size = 16777216;
        PObj::CString ones;
        char* bytes = ones.GetBuffer(size);
        memset(bytes, '1', static_cast<size_t>(size));
        ones.ReleaseBuffer(size);
        big.Write(ones.Ptr(), ones.Length());
    }

    PObj::CArray<int> values;
    MemoryFileReadBack::fillRandomValues(values, true);

    PObj::CFastMemoryFile first(1024);
    SELF_CHECK(first.GetPosition() == 0);
    SELF_CHECK(first.GetLength() == 0);
    SELF_CHECK(first.GetBufferSize() == 1024);
    MemoryFileReadBack::writeValues(first, values);
    SELF_CHECK(first.GetLength32() <= first.GetBufferSize());

    PObj::CFastMemoryFile second(1024);
    second.SetBufferSize(2049);
    first.MoveTo(second);
    SELF_CHECK(second.GetBufferSize() > 399999);
    MemoryFileReadBack::readBack(second, values, selfCheckSource);

    second.FreeBuffer();
    SELF_CHECK(second.GetPosition() == 0);
    SELF_CHECK(second.GetLength() == 0);
    SELF_CHECK(second.GetBufferSize() == 1024);
}
