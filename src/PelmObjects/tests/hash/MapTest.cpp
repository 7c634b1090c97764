// The map: multimap behaviour, lookups, iteration order, copies and transfers, and the archive form.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "HashTesting.h"
#include "PObj/Array.h"
#include "PObj/Map.h"

using HashTesting::Bytes;
using HashTesting::CArchiveFolder;
using HashTesting::CCounted;
using HashTesting::Concat;
using HashTesting::IntBytes;
using PObj::CArchive;
using PObj::CMap;
using PObj::CUnicodeString;

namespace {

// Exercises the map as a multimap, in which one key may own several entries and their order
// matters. Scripts of operations are run on fresh maps, and the entries are then gathered by
// walking positions until -1, which exposes the slot layout. Other tests delete during a walk,
// copy or hand over whole maps, and count live values to find lost or doubly destroyed records.
// The last group fixes the stored bytes, reloads them, and checks that damaged data raises the
// expected error and leaves no old entries behind.
typedef std::vector<std::pair<int, int>> TEntries;

TEntries Entries(const CMap<int, int>& map)
{
    TEntries entries;
    for (int pos = map.GetFirstPosition(); pos != -1; pos = map.GetNextPosition(pos))
        entries.emplace_back(map.GetKey(pos), map.GetValue(pos));
    return entries;
}

std::vector<int> AllValues(const CMap<int, int>& map, int key)
{
    // The values arrive in chain order and are copied to a vector so that a test can compare them
    // with a literal list.
    PObj::CArray<int> values;
    map.LookupAllValues(key, values);
    return std::vector<int>(values.GetPtr(), values.GetPtr() + values.Size());
}

// Iteration runs over the slots in ascending order: primary slots (key mod 31 for int keys), then the
// overflow groups in the order they were appended. Keys 1, 32, 63 and 94 share primary slot 1.
TEST(Map, IterationOrderFollowsTheSlots)
{
    struct Op {
        char kind;  // 'A' Add, 'S' Set, 'D' Delete, 'C' CreateValue, 'G' GetOrCreateValue with default
        int key;
        // Ignored for 'D' and 'C'; for 'G' it is the default used when the key is missing.
        int value;
    };
    struct Case {
        const char* name;
        std::vector<Op> ops;
        TEntries expected;
    };
    // In the set case the chain holds keys 1, 32, 1; Set frees the first and third places and
    // writes 99 into the first, ahead of 32. For get-or-create, 35 mod 31 is 4, so key 35 shares
    // the chain of key 4, which keeps its 40. In the delete case both entries of 32 go, and 94
    // takes the earlier hole, before 63. 125 mod 31 is 1, which makes it the fifth entry on one
    // chain.
    const Case cases[] = {
        {"primary slots ascending", {{'A', 5, 50}, {'A', 2, 20}, {'A', 30, 300}}, {{2, 20}, {5, 50}, {30, 300}}},
        {"collision moves the first entry into a group",
         {{'A', 1, 10}, {'A', 32, 320}, {'A', 2, 20}},
         {{2, 20}, {1, 10}, {32, 320}}},
        {"duplicate keys keep insertion order in their chain",
         {{'A', 1, 10}, {'A', 1, 11}, {'A', 1, 12}},
         {{1, 10}, {1, 11}, {1, 12}}},
        {"a new entry takes the first hole of its chain",
         {{'A', 1, 10}, {'A', 32, 320}, {'A', 1, 11}, {'D', 32, 0}, {'A', 63, 630}},
         {{1, 10}, {63, 630}, {1, 11}}},
        {"set replaces every entry of the key by one in the first freed slot",
         {{'A', 1, 10}, {'A', 32, 320}, {'A', 1, 11}, {'S', 1, 99}},
         {{1, 99}, {32, 320}}},
        {"create value resets to the default",
         {{'A', 7, 70}, {'A', 7, 71}, {'C', 7, 0}},
         {{7, 0}}},
        {"get-or-create keeps an existing first entry",
         {{'A', 4, 40}, {'G', 4, 6}, {'G', 35, 6}},
         {{4, 40}, {35, 6}}},
        {"deleting a key leaves the other keys of its chain",
         {{'A', 1, 10}, {'A', 32, 320}, {'A', 63, 630}, {'A', 32, 321}, {'D', 32, 0}, {'A', 94, 940}},
         {{1, 10}, {94, 940}, {63, 630}}},
        {"a fifth entry on a chain opens a second group",
         {{'A', 1, 1}, {'A', 32, 2}, {'A', 63, 3}, {'A', 94, 4}, {'A', 125, 5}},
         {{1, 1}, {32, 2}, {63, 3}, {94, 4}, {125, 5}}},
    };
    for (const Case& c : cases) {
        // Each case needs a new map, since holes and groups left by earlier operations would
        // change the order.
        CMap<int, int> map;
        for (const Op& op : c.ops) {
            switch (op.kind) {
            case 'A': map.Add(op.key, op.value); break;
            case 'S': map.Set(op.key, op.value); break;
            case 'D': map.Delete(op.key); break;
            case 'C': map.CreateValue(op.key); break;
            case 'G': map.GetOrCreateValue(op.key, op.value); break;
            }
        }
        EXPECT_EQ(c.expected, Entries(map)) << c.name;
        EXPECT_EQ(static_cast<int>(c.expected.size()), map.Size()) << c.name;
    }
}

TEST(Map, DuplicateKeysAreReachedInChainOrder)
{
    CMap<int, int> map;
    map.Add(7, 1);
    // Add does not look for an equal key, so the second call makes a second entry. Get and Lookup
    // answer the first one in the chain.
    map.Add(7, 2);
    EXPECT_EQ(2, map.Size());
    EXPECT_EQ((std::vector<int>{1, 2}), AllValues(map, 7));
    EXPECT_EQ(1, map.Get(7));
    int value = 0;
    EXPECT_TRUE(map.Lookup(7, value));
    EXPECT_EQ(1, value);
    // Set leaves a single entry for the key, however many there were before.
    map.Set(7, 3);
    EXPECT_EQ(1, map.Size());
    EXPECT_EQ((std::vector<int>{3}), AllValues(map, 7));

    // Walking the key's entries goes on past an entry just removed at the position.
    map.Add(7, 4);
    map.Add(7, 5);
    std::vector<int> seen;
    // The next position is asked for after the entry at pos is gone, so a removal must leave the
    // rest of the chain reachable from there. The value is read first, while the entry still
    // exists.
    for (int pos = map.GetFirstPosition(7); pos != -1; pos = map.GetNextPosition(7, pos)) {
        seen.push_back(map.GetValue(pos));
        map.DeleteAt(pos);
    }
    EXPECT_EQ((std::vector<int>{3, 4, 5}), seen);
    EXPECT_EQ(0, map.Size());
}

TEST(Map, LookupsOfMissingKeys)
{
    CMap<int, int> map;
    EXPECT_FALSE(map.Has(1));  // no index yet
    EXPECT_EQ(-1, map.GetFirstPosition(1));
    EXPECT_EQ(-1, map.GetFirstPosition());
    map.Add(2, 20);
    // 77 is a marker: Lookup must leave the caller's variable alone when the key is missing.
    int value = 77;
    EXPECT_FALSE(map.Lookup(1, value));
    EXPECT_EQ(77, value);
    PObj::CArray<int> values;
    values.Add(5);
    // In contrast to Lookup, a failed search for all values empties the caller's array, here
    // removing the 5.
    EXPECT_FALSE(map.LookupAllValues(1, values));
    EXPECT_EQ(0, values.Size());
    map.Delete(1);  // no error
    EXPECT_EQ(1, map.Size());

    // Get and the index operator raise an error for a missing key. Neither adds a default entry,
    // as the index operator of std::map would.
    EXPECT_TRUE(HashTesting::RaisesInternalErrorIn("Map.h", [&] { map.Get(1); }));
    EXPECT_TRUE(HashTesting::RaisesInternalErrorIn("Map.h", [&] { map[1]; }));
    // The const reference selects the const form of Get, which must raise the same error.
    const CMap<int, int>& constMap = map;
    EXPECT_TRUE(HashTesting::RaisesInternalErrorIn("Map.h", [&] { constMap.Get(1); }));
    EXPECT_EQ(1, map.Size());  // no entry was created
}

TEST(Map, GetOrCreateValue)
{
    CMap<int, int> map;
    EXPECT_EQ(6, map.GetOrCreateValue(3, 6));
    // The key exists now, so the default of 0 is ignored and the stored 6 comes back.
    EXPECT_EQ(6, map.GetOrCreateValue(3, 0));
    EXPECT_EQ(1, map.Size());

    CMap<CUnicodeString, CUnicodeString> names;
    CUnicodeString& created = names.GetOrCreateValue(L"key");
    EXPECT_TRUE(created.IsEmpty());
    // The reference leads into the map's own record, so assigning through it changes what Get
    // finds.
    created = L"value";
    EXPECT_TRUE(names.Get(L"key") == L"value");
    // AddValue appends an entry with an empty value even though the key exists, which brings the
    // size to 2.
    EXPECT_TRUE(names.AddValue(L"key").IsEmpty());
    EXPECT_EQ(2, names.Size());
}

TEST(Map, ManyKeysBySet)
{
    CMap<int, int> map;
    // The first round inserts and the second replaces, so the size stays at 10000 and each value
    // ends as i + 1.
    for (int round = 0; round < 2; round++)
        for (int i = 0; i < 10000; i++)
            map.Set(i * 3, i + round);
    EXPECT_EQ(10000, map.Size());
    for (int i = 0; i < 10000; i++)
        ASSERT_EQ(i + 1, map.Get(i * 3)) << i;
    // The stored keys are multiples of 3, so 1 is missing even in a large table.
    EXPECT_FALSE(map.Has(1));
}

TEST(Map, TableConstructorKeepsEveryItem)
{
    struct Row {
        int key;
        int value;
    };
    // Static storage lets the lambda without captures further down use the table. Keys 1 and 2
    // repeat on purpose: the constructor adds the rows and does not replace earlier ones.
    static const Row rows[] = {{1, 10}, {2, 20}, {1, 11}, {3, 30}, {2, 21}, {1, 12}};
    CMap<int, int> map(rows, 6);
    EXPECT_EQ(6, map.Size());
    EXPECT_EQ((std::vector<int>{10, 11, 12}), AllValues(map, 1));

    // Besides structs with a key and a value, the constructor takes an array of std::pair.
    const std::pair<CUnicodeString, int> pairs[] = {{L"a", 1}, {L"b", 2}};
    CMap<CUnicodeString, int> fromPairs(pairs, 2);
    EXPECT_EQ(2, fromPairs.Get(L"b"));

    // The cast gives the null pointer a row type, which the constructor template could not deduce
    // from a bare nullptr.
    EXPECT_TRUE(HashTesting::RaisesInternalErrorIn("Map.h", [] { CMap<int, int> bad(static_cast<const Row*>(nullptr), 3); }));
    EXPECT_TRUE(HashTesting::RaisesInternalErrorIn("Map.h", [] { CMap<int, int> bad(rows, 0); }));
}

TEST(Map, SizedConstructorAndZeroSize)
{
    // Lookups and iteration must work before there is any slot to look into, and the first Set has
    // to create room.
    CMap<int, int> empty(0);
    EXPECT_FALSE(empty.Has(1));
    EXPECT_EQ(0, empty.Size());
    EXPECT_EQ(-1, empty.GetFirstPosition());
    empty.Set(1, 2);
    empty.Set(3, 4);
    EXPECT_EQ(2, empty.Get(1));
    EXPECT_EQ(4, empty.Get(3));
}

TEST(Map, CopyToGivesTheSamePositions)
{
    CMap<int, CUnicodeString> source;
    // Keys 0, 3, up to 198 make 67 entries. The second entry for 3 and the deletion of 30 then add
    // a duplicate and a hole for the copy to reproduce.
    for (int i = 0; i < 200; i += 3)
        source.Add(i, CUnicodeString::Formatted(L"v%d", i));
    source.Add(3, L"again");
    source.Delete(30);
    CMap<int, CUnicodeString> target;
    // Neither 1000 nor 1 is a source key, so any trace of them afterwards would be old content.
    target.Set(1000, L"old");
    target.Set(1, L"old");
    source.CopyTo(target);
    EXPECT_EQ(source.Size(), target.Size());
    int pos = source.GetFirstPosition(), other = target.GetFirstPosition();
    // Both maps are walked in step; equal positions show that the layout was copied, hole
    // included, and not built anew by adding entries.
    for (; pos != -1; pos = source.GetNextPosition(pos), other = target.GetNextPosition(other)) {
        ASSERT_EQ(pos, other);
        EXPECT_EQ(source.GetKey(pos), target.GetKey(other));
        EXPECT_TRUE(source.GetValue(pos) == target.GetValue(other));
        // The values are equal but live at different addresses, so the maps do not share records.
        EXPECT_NE(&source.GetValue(pos), &target.GetValue(other));
    }
    // The target must run out of entries at the same step as the source.
    EXPECT_EQ(-1, other);
    EXPECT_FALSE(target.Has(1000));
    source.CopyTo(source);  // onto itself: nothing
    EXPECT_EQ(target.Size(), source.Size());
}

TEST(Map, MoveToLeavesTheSourceEmptyAndUsable)
{
    CMap<int, int> source;
    for (int i = 0; i < 100; i++)
        source.Add(i, i * 2);
    // Remembers where the record lies, to show later that the transfer hands over the storage and
    // copies no entries.
    const int* record = &source.Get(42);
    CMap<int, int> target;
    // This entry must be dropped: key 5 later answers 10, the source's value, and not 5.
    target.Add(5, 5);
    source.MoveTo(target);
    EXPECT_EQ(0, source.Size());
    EXPECT_EQ(-1, source.GetFirstPosition());
    EXPECT_EQ(100, target.Size());
    EXPECT_EQ(record, &target.Get(42));  // records keep their addresses
    EXPECT_EQ(10, target.Get(5));
    source.Set(1, 1);
    EXPECT_EQ(1, source.Get(1));
}

TEST(Map, IteratingWithDeleteAtVisitsEveryEntryOnce)
{
    CMap<int, int> map;
    // 300 entries over 97 keys give three or four entries per key, so the walk meets many chains
    // with duplicates.
    for (int i = 0; i < 300; i++)
        map.Add(i % 97, i);
    int visited = 0;
    for (int pos = map.GetFirstPosition(); pos != -1; pos = map.GetNextPosition(pos)) {
        visited++;
        // Deleting at the current position must not move other entries, or the walk would skip
        // some or see them twice.
        map.DeleteAt(pos);
    }
    EXPECT_EQ(300, visited);
    EXPECT_EQ(0, map.Size());
}

TEST(Map, CaseInsensitiveKeys)
{
    CMap<CUnicodeString, int, PObj::CCaseInsensitiveUnicodeHash> map;
    map.Add(L"AAA", 1);
    // Both spellings are one key to this hash class, so they form two entries of the same key.
    map.Add(L"aaa", 2);
    PObj::CArray<int> values;
    EXPECT_TRUE(map.LookupAllValues(L"AaA", values));
    EXPECT_EQ(2, values.Size());
    // Replaces the entries of both spellings by one.
    map.Set(L"aAa", 3);
    EXPECT_EQ(1, map.Size());
    EXPECT_EQ(3, map.Get(L"AAA"));
    map.Delete(L"AAa");
    EXPECT_EQ(0, map.Size());

    // With the default hash class, case matters and the two spellings are different keys.
    CMap<CUnicodeString, int> exact;
    exact.Add(L"AAA", 1);
    EXPECT_FALSE(exact.Has(L"aaa"));
}

TEST(Map, DeleteByAStoredKey)
{
    CMap<CUnicodeString, int> map;
    map.Add(L"k", 1);
    map.Add(L"k", 2);
    map.Add(L"other", 3);
    // The key comes from an entry that this call itself removes. It must still match the second
    // entry for "k", so that only "other" is left.
    map.Delete(map.GetKey(map.GetFirstPosition(L"k")));
    EXPECT_EQ(1, map.Size());
    EXPECT_TRUE(map.Has(L"other"));
}

TEST(Map, RecordsWithNonTrivialCopySurviveGrowthAndRemoval)
{
    const int liveBefore = CCounted::Live();
    {
        CMap<CUnicodeString, CCounted> map;
        for (int i = 0; i < 2000; i++)
            map.Add(CUnicodeString::Formatted(L"key%d", i), CCounted(i));
        // Deletes the 1000 even keys, leaving holes all over a table that has grown several times.
        for (int i = 0; i < 2000; i += 2)
            map.Delete(CUnicodeString::Formatted(L"key%d", i));
        for (int i = 1; i < 2000; i += 2)
            ASSERT_EQ(i, map.Get(CUnicodeString::Formatted(L"key%d", i)).Value());
        // One live value per remaining entry: a leak during growth would raise the count, a double
        // destruction would lower it.
        EXPECT_EQ(liveBefore + 1000, CCounted::Live());
        CMap<CUnicodeString, CCounted> copy;
        map.CopyTo(copy);
        EXPECT_EQ(liveBefore + 2000, CCounted::Live());
        // Clearing the copy destroys its 1000 values and must leave the source's own untouched.
        copy.DeleteAll();
        EXPECT_EQ(liveBefore + 1000, CCounted::Live());
        copy.Set(L"x", CCounted(1));
        map.FreeBuffer();
        // The single value left is the one just set in the copy.
        EXPECT_EQ(liveBefore + 1, CCounted::Live());
        map.Set(L"again", CCounted(2));  // starts again at the initial size
        EXPECT_EQ(2, map.Get(L"again").Value());
    }
    EXPECT_EQ(liveBefore, CCounted::Live());
}

// --- archive form ---------------------------------------------------------------------------------

TEST(MapArchive, GoldenBytes)
{
    CArchiveFolder folder;
    {
        CMap<int, int> map;  // positions: slot 2 (key 2), slot 5 (key 36 -> group), ...
        map.Add(2, 20);
        map.Add(5, 50);
        map.Add(36, 360);
        const Bytes bytes = folder.Store([&](CArchive& archive) { archive << map; });
        // The form is an int count, then key and value of each entry in iteration order. 36 mod 31
        // is 5, so 5 and 36 sit in a group and follow key 2.
        EXPECT_EQ(IntBytes({3, 2, 20, 5, 50, 36, 360}), bytes);
    }
    {
        CMap<CUnicodeString, CUnicodeString> map;
        map.Set(L"a", L"bc");
        const Bytes bytes = folder.Store([&](CArchive& archive) { archive << map; });
        // Strings have their length in characters in front, so "bc" is 2 followed by four bytes.
        EXPECT_EQ(Concat({IntBytes({1}), Bytes{1, 'a', 0, 2, 'b', 0, 'c', 0}}), bytes);
    }
    {
        CMap<PObj::CDoubleKey<short, char>, long long> map;
        map.Add(PObj::CDoubleKey<short, char>(0x0102, 'x'), 0x0807060504030201LL);
        const Bytes bytes = folder.Store([&](CArchive& archive) { archive << map; });
        // The key is written part by part with no padding: two bytes for the short, low byte
        // first, one for the char, then eight for the value.
        EXPECT_EQ(Concat({IntBytes({1}), Bytes{0x02, 0x01, 'x', 1, 2, 3, 4, 5, 6, 7, 8}}), bytes);
    }
    {
        CMap<int, int> empty;
        // An empty map still writes its count.
        EXPECT_EQ(IntBytes({0}), folder.Store([&](CArchive& archive) { archive << empty; }));
    }
}

TEST(MapArchive, RoundTripReplacesTheTargetContent)
{
    CArchiveFolder folder;
    CMap<CUnicodeString, int> source;
    // 500 entries over 400 names: name0 to name99 get two values each, for example 0 and 400 for
    // name0.
    for (int i = 0; i < 500; i++)
        source.Add(CUnicodeString::Formatted(L"name%d", i % 400), i);
    const Bytes bytes = folder.Store([&](CArchive& archive) { source.Serialize(archive); });

    CMap<CUnicodeString, int> target;
    target.Add(L"stale", 1);
    folder.Load(bytes, [&](CArchive& archive) { archive >> target; });
    // Entries with equal keys are all kept on loading, where the set would collapse them.
    EXPECT_EQ(500, target.Size());
    EXPECT_FALSE(target.Has(L"stale"));
    for (int i = 0; i < 400; i++) {
        PObj::CArray<int> mine, theirs;
        source.LookupAllValues(CUnicodeString::Formatted(L"name%d", i), mine);
        target.LookupAllValues(CUnicodeString::Formatted(L"name%d", i), theirs);
        // The sizes must agree before the loop below indexes both arrays by the size of one.
        ASSERT_EQ(mine.Size(), theirs.Size()) << i;
        for (int k = 0; k < mine.Size(); k++)
            EXPECT_EQ(mine[k], theirs[k]);
    }
}

// What a damaged archive raised: the check error's id, or "end of file" for the file exception of
// reading past the end of the data.
template <typename F>
std::wstring MapDamageOf(F&& statement, std::wstring* firstParam = nullptr)
{
    try {
        // Check errors are turned into their id here; a file exception gets past this call and is
        // handled below.
        return PObjTesting::CheckErrorOf(statement, firstParam);
    } catch (PObj::CFileException* e) {
        const bool end = e->ErrorType() == PObj::CFileException::endOfFile;
        if (firstParam)
            *firstParam = e->FileName().Ptr();
        e->Delete();
        return end ? L"end of file" : L"file error";
    }
}

TEST(MapArchive, BadCountsAndTruncationRaiseBadArchive)
{
    CArchiveFolder folder;
    struct Case {
        const char* name;
        Bytes bytes;
        const wchar_t* expected;  // data that ends early is the end of file
    };
    // In the third case two whole entries follow a count of 3, and the data ends at the third key.
    // In the fourth, the second key is read in full but its value has two of four bytes.
    const Case cases[] = {
        {"negative count", IntBytes({-1}), L"ERR_BAD_ARCHIVE"},
        {"count beyond the archive", IntBytes({INT_MAX}), L"ERR_BAD_ARCHIVE"},
        {"count larger than the entries", IntBytes({3, 1, 10, 2, 20}), L"end of file"},
        {"entry cut in the value", Concat({IntBytes({2, 1, 10, 2}), Bytes{0x14, 0}}), L"end of file"},
    };
    const int liveBefore = CCounted::Live();
    for (const Case& c : cases) {
        CMap<int, CCounted> map;
        // Gives the map content beforehand, to show that a failed load does not keep it.
        map.Add(99, CCounted(99));
        std::wstring name;
        EXPECT_EQ(c.expected,
                  MapDamageOf([&] { folder.Load(c.bytes, [&](CArchive& archive) { archive >> map; }); }, &name))
            << c.name;
        EXPECT_EQ(folder.WidePath(), name) << c.name;
        EXPECT_FALSE(map.Has(99)) << c.name;
    }
    // Entries read before the data ended must be destroyed with their map, including one whose
    // value never arrived.
    EXPECT_EQ(liveBefore, CCounted::Live());
}

}  // namespace
