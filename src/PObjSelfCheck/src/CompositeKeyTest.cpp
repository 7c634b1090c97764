// Maps keyed by keys of two and three parts: the caller's key stays as it was, copies find the
// entry, a key differing in one field of one part is another key, and the archive form.
#include "MapTests.h"
#include "PObj/Map.h"
#include "PObj/MemoryFile.h"
#include "Tests.h"

namespace {

// Checks maps whose keys are made of two or three parts, one part being this struct with its own
// hash, equality and archive operators. testCompositeKeys takes a two-part and a three-part key
// through the same course: add, look up by a copy and by a near miss, replace, delete, then store
// and load. storeAndLoad sends a map through memory, and checkLoadedEntries looks each loaded key
// up in the stored map. The archive operators must write and read the same fields in the same
// order and sizes.
struct CTestStructForKey {
    CTestStructForKey() : Number(0), LongNumber(0) {}
    CTestStructForKey(const PObj::CUnicodeString& text, int number, long long longNumber)
        : Text(text), Number(number), LongNumber(longNumber)
    {
    }
    bool operator==(const CTestStructForKey& other) const
    {
        return Text == other.Text && Number == other.Number && LongNumber == other.LongNumber;
    }

    PObj::CUnicodeString Text;
    int Number;
    long long LongNumber;
};

}  // namespace

namespace PObj {
// The map's hash and equality for the struct. Both use the same three fields, so equal keys get
// equal hashes; a field added to operator== may stay out of the hash, but not the other way round.
template <>
class CDefaultHash<CTestStructForKey> {
public:
    static int HashKey(const CTestStructForKey& key)
    {
        // The sum is unsigned so that it wraps instead of overflowing a signed type. Only the low
        // 32 bits of LongNumber enter; keys that collide are told apart by IsEqual.
        return static_cast<int>(GetUnicodeStringHash(key.Text.Ptr()) + static_cast<unsigned>(key.Number) +
                                static_cast<unsigned>(static_cast<unsigned long long>(key.LongNumber)));
    }
    static bool IsEqual(const CTestStructForKey& stored, const CTestStructForKey& key) { return stored == key; }
};
}  // namespace PObj

// Writes two bytes of First and one of Second, three bytes in all; operator>> must read the same
// sizes.
PObj::CArchive& operator<<(PObj::CArchive& archive, const CTestStructForHash& value)
{
    archive.Write(&value.First, 2);
    archive.Write(&value.Second, 1);
    return archive;
}

PObj::CArchive& operator>>(PObj::CArchive& archive, CTestStructForHash& value)
{
    archive.Read(&value.First, 2);
    archive.Read(&value.Second, 1);
    return archive;
}

namespace {

// Declared in the namespace of the struct, where argument-dependent lookup finds it from template
// code.
PObj::CArchive& operator<<(PObj::CArchive& archive, const CTestStructForKey& value)
{
    archive << value.Text;
    archive.Write(&value.Number, 4);
    archive.Write(&value.LongNumber, 8);
    return archive;
}

PObj::CArchive& operator>>(PObj::CArchive& archive, CTestStructForKey& value)
{
    archive >> value.Text;
    archive.Read(&value.Number, 4);
    archive.Read(&value.LongNumber, 8);
    return archive;
}

// Stores the map into memory and loads the copy from there.
template <typename TMap>
void storeAndLoad(TMap& stored, TMap& loaded)
{
    PObj::CMemoryFile file;
    PObj::CArchive archive(&file, PObj::CArchive::store, 4096);
    stored.Serialize(archive);
    // The store is closed before the file is rewound; the same archive object is then reopened for
    // loading.
    archive.Close();
    file.Seek(0, PObj::CBaseFile::begin);
    archive.Open(&file, PObj::CArchive::load);
    loaded.Serialize(archive);
    archive.Close();
}

// Loading sizes the index anew, so a loaded entry is compared with the stored entry of its key.
template <typename TMap, typename TEqual>
void checkLoadedEntries(const TMap& stored, const TMap& loaded, TEqual equal)
{
    // Equal sizes together with a match for each loaded key mean that no entry was lost or added.
    SELF_CHECK(loaded.Size() == stored.Size());
    for (int pos = loaded.GetFirstPosition(); pos != -1; pos = loaded.GetNextPosition(pos)) {
        const int storedPos = stored.GetFirstPosition(loaded.GetKey(pos));
        SELF_CHECK(storedPos != -1 && equal(loaded.GetValue(pos), stored.GetValue(storedPos)));
    }
}

}  // namespace

void testCompositeKeys()
{
    typedef PObj::CDoubleKey<CTestStructForHash, PObj::CUnicodeString> CDouble;
    PObj::CMap<CDouble, int> d, d2;
    const CDouble k1(CTestStructForHash(1, 3), L"First string");
    d.Add(k1, 100);
    // Adding must leave the caller's key as it was.
    SELF_CHECK(k1.First == CTestStructForHash(1, 3) && k1.Second == L"First string");
    // A copy is a different object, so finding it shows that keys are compared by content.
    const CDouble k1Copy(k1);
    SELF_CHECK(d.GetFirstPosition(k1Copy) != -1);
    const CDouble k2(CTestStructForHash(2, 4), L"Second string");
    d.Add(k2, 200);
    const CDouble k3(CTestStructForHash(0, 0), L"");
    d.Add(k3, 300);
    // Differs from k1 in one number only, 2 instead of 3, and must not be found.
    const CDouble k4(CTestStructForHash(1, 2), L"First string");
    SELF_CHECK(d.GetFirstPosition(k4) == -1 && d.GetFirstPosition(k2) != -1 && d.GetFirstPosition(k3) != -1);
    SELF_CHECK(d.Get(k2) == 200 && d.Get(k3) == 300);
    d.Set(k3, 0);
    SELF_CHECK(d.Get(k3) == 0);
    d.Delete(k3);
    SELF_CHECK(d.GetFirstPosition(k3) == -1);
    // By now one entry has been deleted, so the map is stored with k1 and k2 left.
    storeAndLoad(d, d2);
    checkLoadedEntries(d, d2, [](int a, int b) { return a == b; });

    typedef PObj::CTripleKey<CTestStructForHash, unsigned, CTestStructForKey> CTriple;
    PObj::CMap<CTriple, CTestStructForKey> t, t2;
    const CTriple tk1(CTestStructForHash(1, 3), 11, CTestStructForKey(L"1", 2, 3));
    t.Add(tk1, CTestStructForKey(L"123", 890, 456));
    SELF_CHECK(tk1.First == CTestStructForHash(1, 3) && tk1.Second == 11 &&
               tk1.Third == CTestStructForKey(L"1", 2, 3));
    const CTriple tk1Copy(tk1);
    SELF_CHECK(t.GetFirstPosition(tk1Copy) != -1);
    const CTriple tk2(CTestStructForHash(4, 65), 22, CTestStructForKey(L"2", 999, 12351));
    t.Add(tk2, CTestStructForKey(L"11", 1234, 423));
    const CTriple tk3(CTestStructForHash(156, 56), 33, CTestStructForKey(L"3", 15315, 6347));
    t.Add(tk3, CTestStructForKey(L"1113412345435", 345645, 4654654));
    // The first two parts and the text equal those of tk1; only the numbers inside the third part
    // differ, so the comparison must reach into that part.
    const CTriple tk4(CTestStructForHash(1, 3), 11, CTestStructForKey(L"1", 0, 0));
    SELF_CHECK(t.GetFirstPosition(tk4) == -1 && t.GetFirstPosition(tk2) != -1 && t.GetFirstPosition(tk3) != -1);
    t.Set(tk3, CTestStructForKey(L"0", 0, 0));
    // Read before the Delete below removes the entry.
    const CTestStructForKey& replaced = t.Get(tk3);
    SELF_CHECK(replaced.Text == L"0" && replaced.Number == 0 && replaced.LongNumber == 0);
    t.Delete(tk3);
    SELF_CHECK(t.GetFirstPosition(tk3) == -1);
    storeAndLoad(t, t2);
    checkLoadedEntries(t, t2, [](const CTestStructForKey& a, const CTestStructForKey& b) {
        return a.Text == b.Text && a.Number == b.Number && a.LongNumber == b.LongNumber;
    });
}
