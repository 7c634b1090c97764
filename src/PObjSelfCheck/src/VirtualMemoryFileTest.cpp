// The virtual memory file: the integer read-back on a file in mapped memory.
#include "MemoryFileReadBack.h"
#include "Toolset/System/VirtualMemoryFile.h"
#include "Tests.h"

namespace {

const char* const selfCheckSource = "../VirtualMemoryFileTest";

}  // namespace

void testVirtualMemoryFile()
{
    SetProgressText(L"Testing virtual memory files...");
    PObj::CArray<int> values;
    MemoryFileReadBack::fillRandomValues(values, true);

    PObj::CVirtualMemoryFile file;
    MemoryFileReadBack::writeValues(file, values);
    MemoryFileReadBack::readBack(file, values, selfCheckSource);
}
