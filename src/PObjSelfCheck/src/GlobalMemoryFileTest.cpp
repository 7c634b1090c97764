// The global memory file: growth from a small attached block, the integer read-back, detaching the
// block and copying it.
#include "MemoryFileReadBack.h"
#include "PObj/GlobalMemoryFile.h"
#include "Tests.h"

namespace {

const char* const selfCheckSource = "../GlobalMemoryFileTest";

}  // namespace

void testGlobalMemoryFile()
{
    SetProgressText(L"Testing global memory file...");
    PObj::CArray<int> values;
    MemoryFileReadBack::fillRandomValues(values, false);

    PObj::CGlobalMemoryFile file(2, 1024);
    file.SetHandle(GlobalAlloc(2, 256), true);
    MemoryFileReadBack::writeValues(file, values);
    MemoryFileReadBack::readBack(file, values, selfCheckSource);

    PObj::CArray<int> moreValues;
    MemoryFileReadBack::fillRandomValues(moreValues, false);
    PObj::CGlobalMemoryFile second(2, 1024);
    MemoryFileReadBack::writeValues(second, moreValues);
    HGLOBAL block = second.DetachHandle();
    HGLOBAL copy = GlobalAlloc(2, GlobalSize(block));
    SELF_CHECK(copy != nullptr);
    SELF_CHECK(PObj::CopyGlobalMemory(copy, block) == copy);
    GlobalFree(block);
    GlobalFree(copy);
}
