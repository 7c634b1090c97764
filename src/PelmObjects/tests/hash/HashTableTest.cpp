// The hash set: one element per equal value, iteration order, copies and transfers, and the archive
// form.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "HashTesting.h"
#include "PObj/HashTable.h"

using HashTesting::Bytes;
using HashTesting::CArchiveFolder;
using HashTesting::CCounted;
using HashTesting::Concat;
using HashTesting::IntBytes;
using PObj::CArchive;
using PObj::CHashTable;
using PObj::CUnicodeString;

namespace {

// Checks the hash set by driving it through short runs of calls and comparing what iteration then
// yields. A walk starts at the first position and ends at -1, so the vector gathered here shows
// content and slot order at once. The later tests store a set into a file, compare the exact bytes
// and load them back, also from damaged data. The counted values tie these parts together: their
// live count must return to its starting value whatever the set went through.
template <typename T, typename H>
std::vector<T> Elements(const CHashTable<T, H>& set)
{
    std::vector<T> elements;
    for (int pos = set.GetFirstPosition(); pos != -1; pos = set.GetNextPosition(pos))
        elements.push_back(set.GetValue(pos));
    return elements;
}

// Int elements go to primary slot value mod 31; 1, 32, 63 and 94 share slot 1.
TEST(HashTable, IterationOrderFollowsTheSlots)
{
    struct Op {
        char kind;  // 'S' Set, 'D' Delete
        int value;
    };
    struct Case {
        const char* name;
        std::vector<Op> ops;
        std::vector<int> expected;
    };
    // Iteration passes the primary slots before the groups, so an element that shares a slot comes
    // out late. In the third case 1 and 32 both map to slot 1 and move to a group, which puts 2 in
    // front. In the last case the chain is emptied, yet 63 still follows 5: it goes into the group
    // kept by the chain, not back to primary slot 1.
    const Case cases[] = {
        {"primary slots ascending", {{'S', 9}, {'S', 3}, {'S', 30}}, {3, 9, 30}},
        {"repeated elements are stored once", {{'S', 4}, {'S', 4}, {'S', 2}, {'S', 4}}, {2, 4}},
        {"collision moves the first element into a group", {{'S', 1}, {'S', 32}, {'S', 2}}, {2, 1, 32}},
        {"a new element fills the first hole of its chain",
         {{'S', 1}, {'S', 32}, {'S', 63}, {'D', 32}, {'S', 94}},
         {1, 94, 63}},
        {"deleting every element of a chain keeps the others",
         {{'S', 1}, {'S', 32}, {'S', 5}, {'D', 1}, {'D', 32}, {'S', 63}},
         {5, 63}},
    };
    for (const Case& c : cases) {
        CHashTable<int> set;
        for (const Op& op : c.ops) {
            // The operations must delete elements that are present, because Delete raises an
            // internal error on an absent one.
            if (op.kind == 'S')
                set.Set(op.value);
            else
                set.Delete(op.value);
        }
        EXPECT_EQ(c.expected, Elements(set)) << c.name;
        EXPECT_EQ(static_cast<int>(c.expected.size()), set.Size()) << c.name;
    }
}

TEST(HashTable, StoresCopiesAndAnswersTheStoredElement)
{
    CHashTable<long long> set;
    // The value needs more than 32 bits, so cutting it down to an int would lose its upper part.
    const long long id = 0x123456789LL;
    set.Set(id);
    set.Set(id);
    EXPECT_EQ(1, set.Size());
    EXPECT_TRUE(set.Has(id));
    const long long& stored = set.GetOrCreateValue(id);
    // A different address proves that the set keeps its own copy and does not refer to the
    // caller's variable.
    EXPECT_NE(&id, &stored);
    EXPECT_EQ(&stored, &set.GetValue(set.GetPosition(id)));
    EXPECT_EQ(1, set.Size());
    // 7 is not in the set yet, so this call inserts it and the size grows from 1 to 2.
    EXPECT_EQ(7LL, set.GetOrCreateValue(7LL));
    EXPECT_EQ(2, set.Size());
}

TEST(HashTable, CaseInsensitiveSetKeepsTheCaseAddedLast)
{
    CHashTable<CUnicodeString, PObj::CCaseInsensitiveUnicodeHash> names;
    names.Set(L"ReadMe.Txt");
    // Equal under the hash class means one element, but Set still overwrites the stored text with
    // the newer spelling.
    names.Set(L"README.TXT");
    EXPECT_EQ(1, names.Size());
    EXPECT_TRUE(names.GetValue(names.GetFirstPosition()) == L"README.TXT");
    EXPECT_TRUE(names.Has(L"readme.txt"));
    // Setting the stored element itself changes nothing.
    names.Set(names.GetValue(names.GetFirstPosition()));
    // The argument referred to the very element being replaced, so the text must survive its own
    // replacement.
    EXPECT_TRUE(names.GetValue(names.GetFirstPosition()) == L"README.TXT");
}

TEST(HashTable, DeleteOfAnAbsentElementIsAnInternalError)
{
    CHashTable<int> set;
    set.Set(1);
    // Unlike the map, where deleting a missing key is silent, the set treats it as an internal
    // error and stays unchanged.
    EXPECT_TRUE(HashTesting::RaisesInternalErrorIn("HashTable.h", [&] { set.Delete(2); }));
    EXPECT_EQ(1, set.Size());
    EXPECT_TRUE(set.Has(1));
}

TEST(HashTable, ArrayConstructor)
{
    const int values[] = {5, 7, 5, 9};
    // The second 5 collapses into the first, so four array items give three elements.
    CHashTable<int> set(values, 4);
    EXPECT_EQ(3, set.Size());
    const int twice[] = {3, 3};
    EXPECT_EQ(1, CHashTable<int>(twice, 2).Size());

    // A null array with a positive count and a valid array with a zero count are both refused by
    // the constructor.
    EXPECT_TRUE(HashTesting::RaisesInternalErrorIn("HashTable.h", [] { CHashTable<int> bad(nullptr, 2); }));
    EXPECT_TRUE(HashTesting::RaisesInternalErrorIn("HashTable.h", [&] { CHashTable<int> bad(values, 0); }));
}

TEST(HashTable, ZeroSizedSetWorks)
{
    // Lookup, size and iteration must cope with a set that has no room yet; the first Set then has
    // to make it grow.
    CHashTable<int> set(0);
    EXPECT_FALSE(set.Has(1));
    EXPECT_EQ(0, set.Size());
    EXPECT_EQ(-1, set.GetFirstPosition());
    for (int i = 0; i < 50; i++)
        set.Set(i);
    EXPECT_EQ(50, set.Size());
    EXPECT_TRUE(set.Has(49));
}

TEST(HashTable, CopyToAndMoveTo)
{
    CHashTable<char> source;
    // The values run from -50 to 49, so negative characters are hashed too. The target's 100 and
    // 120 lie outside that range and show whether old content is dropped.
    for (int i = 0; i < 100; i++)
        source.Set(static_cast<char>(i - 50));
    CHashTable<char> target;
    target.Set(static_cast<char>(100));
    target.Set(static_cast<char>(120));
    source.CopyTo(target);
    // Equal vectors mean equal order as well, not just the same elements.
    EXPECT_EQ(Elements(source), Elements(target));
    EXPECT_FALSE(target.Has(static_cast<char>(120)));

    CHashTable<char> moved;
    target.MoveTo(moved);
    EXPECT_EQ(0, target.Size());
    EXPECT_EQ(-1, target.GetFirstPosition());
    EXPECT_EQ(Elements(source), Elements(moved));
    // A set that gave its content away must accept new elements again.
    target.Set('a');
    EXPECT_TRUE(target.Has('a'));
}

TEST(HashTable, ElementsWithNonTrivialCopySurviveGrowthAndRemoval)
{
    // The counter is shared by the whole process, so the checks compare with the value at the
    // start and not with zero.
    const int liveBefore = CCounted::Live();
    {
        CHashTable<CCounted> set;
        for (int i = 0; i < 3000; i++)
            set.Set(CCounted(i));
        // Removes 0, 3, up to 2997, which is 1000 elements, and leaves 2000.
        for (int i = 0; i < 3000; i += 3)
            set.Delete(CCounted(i));
        EXPECT_EQ(2000, set.Size());
        // The temporaries are gone by now, so exactly one live instance per element may remain
        // after all growth and removal.
        EXPECT_EQ(liveBefore + 2000, CCounted::Live());
        for (int i = 1; i < 3000; i += 3)
            ASSERT_TRUE(set.Has(CCounted(i))) << i;
        CHashTable<CCounted> copy;
        set.CopyTo(copy);
        set.Set(CCounted(1));  // replacement destroys the old copy
        // 2000 elements in each of the two sets; replacing element 1 must not add an instance.
        EXPECT_EQ(liveBefore + 4000, CCounted::Live());
        copy.FreeBuffer();
        EXPECT_EQ(liveBefore + 2000, CCounted::Live());

        CHashTable<CUnicodeString> strings;
        for (int i = 0; i < 1000; i++)
            strings.Set(CUnicodeString::Formatted(L"s%d", i));
        for (int i = 0; i < 1000; i += 2)
            strings.Delete(CUnicodeString::Formatted(L"s%d", i));
        EXPECT_EQ(500, strings.Size());
        EXPECT_TRUE(strings.Has(L"s999"));
    }
    EXPECT_EQ(liveBefore, CCounted::Live());
}

// --- archive form ---------------------------------------------------------------------------------

TEST(HashTableArchive, GoldenBytes)
{
    CArchiveFolder folder;
    {
        CHashTable<char> set;
        set.Set('b');  // 98 mod 31 = 5
        set.Set('a');  // 97 mod 31 = 4
        // The form is an int count followed by the elements in iteration order, so 'a' precedes
        // 'b' although it was added later.
        EXPECT_EQ(Concat({IntBytes({2}), Bytes{'a', 'b'}}), folder.Store([&](CArchive& archive) { archive << set; }));
    }
    {
        CHashTable<int> set;
        set.Set(40);  // slot 9
        // The key is reduced as an unsigned number: 4294967295 mod 31 is 3, whereas a signed
        // remainder would be -1.
        set.Set(-1);  // slot 3
        EXPECT_EQ(IntBytes({2, -1, 40}), folder.Store([&](CArchive& archive) { archive << set; }));
    }
    {
        CHashTable<CUnicodeString> set;
        set.Set(L"x");
        // A short string is stored as a length byte and then two bytes per character, low byte
        // first.
        EXPECT_EQ(Concat({IntBytes({1}), Bytes{1, 'x', 0}}), folder.Store([&](CArchive& archive) { archive << set; }));
    }
    {
        CHashTable<unsigned long long> set;
        set.Set(0x0102030405060708ULL);
        EXPECT_EQ(Concat({IntBytes({1}), Bytes{8, 7, 6, 5, 4, 3, 2, 1}}),
                  folder.Store([&](CArchive& archive) { archive << set; }));
    }
}

TEST(HashTableArchive, RoundTripCollapsesRepeatedElements)
{
    CArchiveFolder folder;
    CHashTable<char> source;
    for (int i = 0; i < 100; i++)
        source.Set(static_cast<char>(i * 2));
    const Bytes bytes = folder.Store([&](CArchive& archive) { source.Serialize(archive); });
    CHashTable<char> target;
    // '!' is 33 and the source holds even values only, so it can't be in the result unless loading
    // kept old content.
    target.Set('!');
    folder.Load(bytes, [&](CArchive& archive) { archive >> target; });
    EXPECT_EQ(Elements(source), Elements(target));

    CHashTable<int> repeated;
    // The count says four, but 7 occurs three times; loading stores it once.
    folder.Load(IntBytes({4, 7, 8, 7, 7}), [&](CArchive& archive) { repeated.Serialize(archive); });
    EXPECT_EQ((std::vector<int>{7, 8}), Elements(repeated));
}

// What a damaged archive raised: the check error's id, or "end of file" for the file exception of
// reading past the end of the data.
template <typename F>
std::wstring DamageOf(F&& statement, std::wstring* firstParam = nullptr)
{
    try {
        return PObjTesting::CheckErrorOf(statement, firstParam);
    } catch (PObj::CFileException* e) {
        // Type and file name have to be read before Delete, which ends the life of the exception
        // object.
        const bool end = e->ErrorType() == PObj::CFileException::endOfFile;
        if (firstParam)
            *firstParam = e->FileName().Ptr();
        e->Delete();
        return end ? L"end of file" : L"file error";
    }
}

TEST(HashTableArchive, BadCountsAndTruncationRaiseBadArchive)
{
    CArchiveFolder folder;
    // Counts the data cannot hold are refused before reading; data that ends early is the end of file.
    const std::pair<Bytes, const wchar_t*> cases[] = {{IntBytes({-5}), L"ERR_BAD_ARCHIVE"},
                                                      {IntBytes({INT_MAX}), L"ERR_BAD_ARCHIVE"},
                                                      {IntBytes({3, 1, 2}), L"end of file"},
                                                      {Concat({IntBytes({2, 1}), Bytes{2, 0}}), L"end of file"}};
    const int liveBefore = CCounted::Live();
    for (const auto& [bytes, expected] : cases) {
        CHashTable<CCounted> set;
        set.Set(CCounted(99));
        std::wstring name;
        const auto& archived = bytes;  // a lambda of clang 14 cannot capture a structured binding
        EXPECT_EQ(expected, DamageOf([&] { folder.Load(archived, [&](CArchive& archive) { archive >> set; }); }, &name));
        // Both kinds of error must name the archive file.
        EXPECT_EQ(folder.WidePath(), name);
        // The earlier content is gone even when the load fails.
        EXPECT_FALSE(set.Has(CCounted(99)));
    }
    // Elements read before the failure must have been destroyed along with their set.
    EXPECT_EQ(liveBefore, CCounted::Live());
}

}  // namespace
