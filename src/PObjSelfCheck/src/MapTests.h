// What the map self-checks share: the hash set's test element (also a part of composite keys), the
// temporary file their archive round trips use, and the self-checks that testMap calls.
#pragma once

#include <cstdint>

#include "PObj/Archive.h"
#include "PObj/HashFunctors.h"
#include "PObj/TempFile.h"
#include "PObj/TemporaryFileName.h"
#include "Tests.h"

namespace {
const char* const selfCheckSource = "../MapTest";
}  // namespace

struct CTestStructForHash {
    CTestStructForHash() : First(0), Second(0) {}
    CTestStructForHash(int16_t first, int8_t second) : First(first), Second(second) {}
    bool operator==(const CTestStructForHash& other) const { return First == other.First && Second == other.Second; }

    int16_t First;
    int8_t Second;
};

namespace PObj {
template <>
class CDefaultHash<CTestStructForHash> {
public:
    static int HashKey(const CTestStructForHash& key) { return key.First + key.Second; }
    static bool IsEqual(const CTestStructForHash& stored, const CTestStructForHash& key) { return stored == key; }
};
}  // namespace PObj

PObj::CArchive& operator<<(PObj::CArchive& archive, const CTestStructForHash& value);
PObj::CArchive& operator>>(PObj::CArchive& archive, CTestStructForHash& value);

// Stores the first container and then the second into a file and loads them back crosswise: the
// second one gets what the first stored and the other way round.
template <typename TContainer>
void storeAndSwap(TContainer& first, TContainer& second)
{
    const PObj::CUnicodeString name = PObj::TempFile::New(L"tmp", L"tmp");
    PObj::CFile file;
    SELF_CHECK_CALL(file.Open(name, 0x11));
    {
        PObj::CArchive archive(&file, PObj::CArchive::store, 4096);
        first.Serialize(archive);
        second.Serialize(archive);
        archive.Close();
    }
    file.Close();
    SELF_CHECK_CALL(file.Open(name, 0x10));
    {
        PObj::CArchive archive(&file, PObj::CArchive::load, 4096);
        second.Serialize(archive);
        first.Serialize(archive);
        archive.Close();
    }
    file.Close();
    PObj::TempFile::Delete(name);
}

void testMapBase();
void testHashTable();
void testZeroSizeHashTable();
void charPtrHashTableTest();
void testStaticHashTable();
void testCompositeKeys();
