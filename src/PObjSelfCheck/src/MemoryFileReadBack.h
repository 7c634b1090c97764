// The integer read-back that the memory-file self-checks share: 100000 random values written one by
// one, read back one by one, from the end, as one block and through an archive.
#pragma once

#include <cstdlib>

#include "PObj/Archive.h"
#include "PObj/Array.h"
#include "PObj/PortLayer.h"
#include "Tests.h"

namespace MemoryFileReadBack {

constexpr int valueCount = 100000;

// Seeds rand with the tick count first when asked to.
inline void fillRandomValues(PObj::CArray<int>& values, bool seed)
{
    if (seed)
        srand(static_cast<unsigned>(GetTickCount()));
    values.DeleteAll();
    for (int i = 0; i < valueCount; i++)
        values.Add(rand());
}

// Step 1: the values, 4 bytes each.
template <typename TFile>
void writeValues(TFile& file, const PObj::CArray<int>& values)
{
    for (int i = 0; i < values.Size(); i++)
        file.Write(&values[i], 4);
}

// Steps 2 to 6; a broken expectation is reported with the calling self-check's source path.
template <typename TFile>
void readBack(TFile& file, const PObj::CArray<int>& values, const char* selfCheckSource)
{
    PObj::CBaseFile& base = file;
    const int byteSize = values.Size() * 4;

    base.Seek(0, PObj::CBaseFile::begin);
    PObj::CArray<int> read;
    for (int i = 0; i < values.Size(); i++) {
        int value = 0;
        file.Read(&value, 4);
        read.Add(value);
    }
    bool equal = read.Size() == values.Size();
    for (int i = 0; equal && i < values.Size(); i++)
        equal = read[i] == values[i];
    SELF_CHECK(equal);

    base.Seek(0, PObj::CBaseFile::end);
    file.Seek(-4, PObj::CBaseFile::current);
    int last = 0;
    file.Read(&last, 4);
    SELF_CHECK(last == read[read.Size() - 1]);

    file.Seek(-byteSize, PObj::CBaseFile::current);
    SELF_CHECK(file.GetPosition() == 0);

    file.Read(read.GetPtr(), byteSize);
    SELF_CHECK(file.GetLength() == byteSize);
    SELF_CHECK(file.GetPosition() == file.GetLength());
    equal = true;
    for (int i = 0; equal && i < values.Size(); i++)
        equal = read[i] == values[i];
    SELF_CHECK(equal);

    base.Seek(0, PObj::CBaseFile::begin);
    PObj::CArchive archive(&file, PObj::CArchive::load, 4096);
    equal = true;
    for (int i = 0; i < values.Size(); i++) {
        int value = 0;
        archive.Read(&value, 4);
        equal = equal && value == read[i];
    }
    SELF_CHECK(equal);
}

}  // namespace MemoryFileReadBack
