// Adding, inserting or setting an element that lives in the container itself: the element must be
// read before the storage it lives in moves or is released.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ArraysTesting.h"
#include "PObj/Array.h"
#include "PObj/FastArray.h"
#include "PObj/HashTable.h"
#include "PObj/Map.h"

namespace ElementAliasingTesting {

using ArraysTesting::CCounted;
using PObj::CArray;
using PObj::CFastArray;
using PObj::CUnicodeString;

// Fills an array to exactly its capacity, so that the next element makes the buffer move.
template <typename TArray, typename TMake>
void FillToCapacity(TArray& array, TMake make)
{
    array.SetBufferSize(8);
    for (int i = 0; i < 8; i++)
        array.Add(make(i));
    ASSERT_EQ(array.Size(), array.GetBufferSize());
}

std::string Text(const CArray<CUnicodeString>& array)
{
    std::string text;
    for (int i = 0; i < array.Size(); i++)
        text += (i ? "," : "") + std::string(PObj::WideToUtf8(array[i].Ptr(), array[i].Length()).Ptr());
    return text;
}
template <typename TArray>
std::string Numbers(const TArray& array)
{
    std::string text;
    for (int i = 0; i < array.Size(); i++)
        text += (i ? "," : "") + std::to_string(static_cast<long long>(array[i]));
    return text;
}
std::string Counted(const CArray<CCounted>& array)
{
    std::string text;
    for (int i = 0; i < array.Size(); i++)
        text += (i ? "," : "") + std::to_string(array[i].Value());
    return text;
}

struct CAliasCase {
    const char* name;
    std::function<std::string()> run;
    const char* expected;
};

CUnicodeString Word(int i)
{
    return CUnicodeString(std::wstring(1, static_cast<wchar_t>(L'a' + i)).c_str());
}

TEST(ElementAliasing, ElementsOfTheContainerItselfSurviveGrowthAndShifts)
{
    const CAliasCase cases[] = {
        {"long long: Add(a[0]) with growth",
         [] {
             CArray<long long> a;
             FillToCapacity(a, [](int i) { return 10LL + i; });
             a.Add(a[0]);
             return Numbers(a);
         },
         "10,11,12,13,14,15,16,17,10"},
        {"long long: InsertAt(a[n - 1], 0) with growth",
         [] {
             CArray<long long> a;
             FillToCapacity(a, [](int i) { return 10LL + i; });
             a.InsertAt(a[a.Size() - 1], 0);
             return Numbers(a);
         },
         "17,10,11,12,13,14,15,16,17"},
        {"long long: InsertAt(a[1], 0, 2) without growth",
         [] {
             CArray<long long> a;
             a.SetBufferSize(16);
             for (int i = 0; i < 3; i++)
                 a.Add(i);
             a.InsertAt(a[1], 0, 2);
             return Numbers(a);
         },
         "1,1,0,1,2"},
        {"strings: Add(a[0]) with growth",
         [] {
             CArray<CUnicodeString> a;
             FillToCapacity(a, Word);
             a.Add(a[0]);
             return Text(a);
         },
         "a,b,c,d,e,f,g,h,a"},
        {"strings: InsertAt(a[n - 1], 0) with growth",
         [] {
             CArray<CUnicodeString> a;
             FillToCapacity(a, Word);
             a.InsertAt(a[a.Size() - 1], 0);
             return Text(a);
         },
         "h,a,b,c,d,e,f,g,h"},
        {"strings: InsertAt(a[2], 1) without growth",
         [] {
             CArray<CUnicodeString> a;
             a.SetBufferSize(16);
             for (int i = 0; i < 4; i++)
                 a.Add(Word(i));
             a.InsertAt(a[2], 1);
             return Text(a);
         },
         "a,c,b,c,d"},
        {"strings: ReplaceAt(a[0], 0) and ReplaceAt(a[3], 1)",
         [] {
             CArray<CUnicodeString> a;
             for (int i = 0; i < 4; i++)
                 a.Add(Word(i));
             a.ReplaceAt(a[0], 0);
             a.ReplaceAt(a[3], 1);
             return Text(a);
         },
         "a,d,c,d"},
        {"counted: Add(a[0]) and InsertAt(a[7], 0) with growth",
         [] {
             CArray<CCounted> a;
             FillToCapacity(a, [](int i) { return CCounted(i); });
             a.Add(a[0]);
             a.SetBufferSize(a.Size());
             a.InsertAt(a[7], 0);
             return Counted(a);
         },
         "7,0,1,2,3,4,5,6,7,0"},
        {"counted: the array inserted into the middle of itself",
         [] {
             CArray<CCounted> a;
             for (int i = 0; i < 3; i++)
                 a.Add(CCounted(i));
             a.InsertAt(a, 1);
             a.Add(a);
             return Counted(a);
         },
         "0,0,1,2,1,2,0,0,1,2,1,2"},
        {"fast array: Add(f[0]) leaving the inline buffer",
         [] {
             CFastArray<int, 4> f;
             for (int i = 0; i < 4; i++)
                 f.Add(i + 1);
             f.Add(f[0]);
             return Numbers(f);
         },
         "1,2,3,4,1"},
        {"fast array: InsertAt(f[n - 1], 0) on a heap block",
         [] {
             CFastArray<int, 4> f;
             f.SetBufferSize(8);
             for (int i = 0; i < 8; i++)
                 f.Add(i + 1);
             f.InsertAt(f[7], 0);
             return Numbers(f);
         },
         "8,1,2,3,4,5,6,7,8"},
        {"fast array: inserted into the middle of itself",
         [] {
             CFastArray<int, 4> f;
             for (int i = 0; i < 3; i++)
                 f.Add(i + 1);
             f.InsertAt(f, 1);
             return Numbers(f);
         },
         "1,1,2,3,2,3"},
        {"map: Set of a key and a value stored under that key",
         [] {
             PObj::CMap<CUnicodeString, CUnicodeString> m;
             m.Add(L"k", L"first");
             m.Add(L"k", L"second");
             const int pos = m.GetFirstPosition(CUnicodeString(L"k"));
             m.Set(m.GetKey(pos), m.GetValue(pos));
             PObj::CArray<CUnicodeString> all;
             m.LookupAllValues(CUnicodeString(L"k"), all);
             return Text(all) + "/" + std::to_string(m.Size());
         },
         "first/1"},
        {"map: CreateValue of a stored key",
         [] {
             PObj::CMap<CUnicodeString, int> m;
             m.Add(L"key", 1);
             m.Add(L"other", 2);
             int& value = m.CreateValue(m.GetKey(m.GetFirstPosition(CUnicodeString(L"key"))));
             value = 5;
             return std::to_string(m.Get(L"key")) + "," + std::to_string(m.Get(L"other")) + "/" +
                    std::to_string(m.Size());
         },
         "5,2/2"},
        {"hash set: Set of its own stored element while it grows",
         [] {
             PObj::CHashTable<CUnicodeString> h;
             for (int i = 0; i < 40; i++)
                 h.Set(Word(i % 26) + CUnicodeString(std::to_wstring(i).c_str()));
             h.Set(h.GetValue(h.GetFirstPosition()));
             h.Add(h.GetValue(h.GetFirstPosition()));
             return std::to_string(h.Size());
         },
         "40"},
    };
    for (const CAliasCase& c : cases) {
        CCounted::Reset();
        EXPECT_EQ(c.expected, c.run()) << c.name;
        EXPECT_EQ(0, CCounted::Live) << c.name;
    }
}

}  // namespace ElementAliasingTesting
