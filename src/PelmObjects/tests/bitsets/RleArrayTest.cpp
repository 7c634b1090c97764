// The run-length array: runs split and merge so that they stay maximal, the cursor follows lookups,
// random edits agree with a plain array, and the archive form is checked on load.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <utility>
#include <vector>

#include "BitSetsTesting.h"
#include "PObj/RleArray.h"

using BitSetsTesting::Bytes;
using BitSetsTesting::CArchiveFolder;
using BitSetsTesting::IntBytes;
using PObj::CArchive;

typedef PObj::CRleArray<int> CRle;
typedef std::vector<std::pair<int, int>> Runs;  // (count, value)

namespace {

enum { a = 1, b = 2, c = 3, d = 4 };

Runs RunsOf(const CRle& array)
{
    Runs runs;
    for (int i = 0; i < array.Groups().Size(); i++)
        runs.emplace_back(array.Groups()[i].count, array.Groups()[i].value);
    return runs;
}

void Fill(CRle& array, const Runs& runs)
{
    for (const auto& run : runs)
        array.Add(run.second, run.first);
}

// The invariants every operation keeps.
void ExpectWellFormed(const CRle& array, const std::string& what)
{
    long long total = 0;
    const auto& runs = array.Groups();
    for (int i = 0; i < runs.Size(); i++) {
        EXPECT_GE(runs[i].count, 1) << what << ": run " << i;
        if (i > 0) {
            EXPECT_NE(runs[i - 1].value, runs[i].value) << what << ": runs " << i - 1 << " and " << i;
        }
        total += runs[i].count;
    }
    EXPECT_EQ(total, array.Size()) << what;
    const auto& cursor = array.Cursor();
    if (cursor.run != 0 || cursor.start != 0) {
        ASSERT_LT(cursor.run, runs.Size()) << what;
        int start = 0;
        for (int i = 0; i < cursor.run; i++)
            start += runs[i].count;
        EXPECT_EQ(start, cursor.start) << what;
    }
}

std::vector<int> Values(const CRle& array)
{
    std::vector<int> values;
    for (int i = 0; i < array.Size(); i++)
        values.push_back(array[i]);
    return values;
}

}  // namespace

TEST(RleArrayTest, EditsSplitAndMergeRuns)
{
    struct Case {
        const char* what;
        Runs start;
        void (*apply)(CRle&);
        Runs expected;
    } cases[] = {
        {"insert into empty", {}, [](CRle& r) { r.InsertAt(a, 0, 3); }, {{3, a}}},
        {"add to the last run", {{2, 5}}, [](CRle& r) { r.Add(5, 3); r.Add(7, 0); }, {{5, 5}}},
        {"insert joins the run", {{2, a}, {3, b}}, [](CRle& r) { r.InsertAt(a, 2, 1); }, {{3, a}, {3, b}}},
        {"insert at a boundary", {{3, a}, {3, b}}, [](CRle& r) { r.InsertAt(c, 3, 1); }, {{3, a}, {1, c}, {3, b}}},
        {"insert splits a run", {{3, a}, {3, b}}, [](CRle& r) { r.InsertAt(c, 4, 1); },
         {{3, a}, {1, b}, {1, c}, {2, b}}},
        {"insert at the front", {{3, a}}, [](CRle& r) { r.InsertAt(b, 0, 2); }, {{2, b}, {3, a}}},
        {"insert appends", {{3, a}}, [](CRle& r) { r.InsertAt(b, 3, 2); r.InsertAt(b, 5, 1); }, {{3, a}, {3, b}}},
        {"insert count 0", {{3, a}}, [](CRle& r) { r.InsertAt(b, 1, 0); }, {{3, a}}},
        {"delete merges neighbours", {{2, a}, {1, b}, {2, a}}, [](CRle& r) { r.DeleteAt(2, 1); }, {{4, a}}},
        {"delete over a merge", {{2, a}, {1, b}, {2, a}, {3, c}}, [](CRle& r) { r.DeleteAt(2, 2); }, {{3, a}, {3, c}}},
        {"delete across runs", {{2, a}, {2, b}, {2, c}}, [](CRle& r) { r.DeleteAt(1, 4); }, {{1, a}, {1, c}}},
        {"delete inside a run", {{5, a}}, [](CRle& r) { r.DeleteAt(1, 3); }, {{2, a}}},
        {"delete everything", {{2, a}, {2, b}}, [](CRle& r) { r.DeleteAt(0, 4); }, {}},
        {"set joins both neighbours", {{2, a}, {1, b}, {2, a}}, [](CRle& r) { r.SetAt(a, 2); }, {{5, a}}},
        {"set splits in three", {{3, a}}, [](CRle& r) { r.SetAt(b, 1); }, {{1, a}, {1, b}, {1, a}}},
        {"set the first element", {{3, a}}, [](CRle& r) { r.SetAt(b, 0); }, {{1, b}, {2, a}}},
        {"set the last element", {{3, a}}, [](CRle& r) { r.SetAt(b, 2); }, {{2, a}, {1, b}}},
        {"set joins the next run", {{2, a}, {2, b}}, [](CRle& r) { r.SetAt(b, 1); }, {{1, a}, {3, b}}},
        {"set joins the previous run", {{2, a}, {2, b}}, [](CRle& r) { r.SetAt(a, 2); }, {{3, a}, {1, b}}},
        {"set replaces a single", {{1, a}, {1, b}, {1, c}}, [](CRle& r) { r.SetAt(d, 1); }, {{1, a}, {1, d}, {1, c}}},
        {"set the same value", {{1, a}, {1, b}}, [](CRle& r) { r.SetAt(b, 1); }, {{1, a}, {1, b}}},
        {"reset keeps the size", {{1, a}, {4, b}}, [](CRle& r) { r.ResetTo(c); }, {{5, c}}},
        {"reset of an empty array", {}, [](CRle& r) { r.ResetTo(c); }, {}},
    };
    for (const Case& test : cases) {
        CRle array;
        Fill(array, test.start);
        test.apply(array);
        EXPECT_EQ(test.expected, RunsOf(array)) << test.what;
        ExpectWellFormed(array, test.what);
    }
}

TEST(RleArrayTest, RangesCopiedFromAnotherArrayMerge)
{
    CRle source;
    Fill(source, {{2, a}, {3, b}, {1, c}});
    struct Case {
        const char* what;
        Runs start;
        void (*apply)(CRle&, const CRle&);
        Runs expected;
    } cases[] = {
        {"add merges with the last run", {{1, a}}, [](CRle& r, const CRle& s) { r.Add(s, 0, 4); }, {{3, a}, {2, b}}},
        {"add a middle piece", {}, [](CRle& r, const CRle& s) { r.Add(s, 3, 3); }, {{2, b}, {1, c}}},
        {"insert inside a run", {{2, a}, {2, d}}, [](CRle& r, const CRle& s) { r.InsertAt(s, 3, 1, 3); },
         {{2, a}, {1, d}, {1, a}, {2, b}, {1, d}}},
        {"insert at a boundary merges", {{2, a}, {2, b}}, [](CRle& r, const CRle& s) { r.InsertAt(s, 2, 1, 3); },
         {{3, a}, {4, b}}},
        {"insert at the end appends", {{1, c}}, [](CRle& r, const CRle& s) { r.InsertAt(s, 1, 5, 1); }, {{2, c}}},
    };
    for (const Case& test : cases) {
        CRle array;
        Fill(array, test.start);
        test.apply(array, source);
        EXPECT_EQ(test.expected, RunsOf(array)) << test.what;
        ExpectWellFormed(array, test.what);
    }
}

TEST(RleArrayTest, RandomEditsAgreeWithAPlainArray)
{
    std::mt19937 random(12345);
    CRle array;
    CRle other;
    Fill(other, {{3, a}, {2, b}, {4, c}, {1, a}});
    std::vector<int> model;
    const std::vector<int> otherValues = Values(other);
    for (int step = 0; step < 3000; step++) {
        const int size = static_cast<int>(model.size());
        const int value = static_cast<int>(random() % 3);
        const int count = 1 + static_cast<int>(random() % 4);
        switch (random() % 5) {
        case 0: {
            const int pos = static_cast<int>(random() % (size + 1));
            array.InsertAt(value, pos, count);
            model.insert(model.begin() + pos, count, value);
            break;
        }
        case 1:
            if (size > 0) {
                const int pos = static_cast<int>(random() % size);
                const int n = std::min(count, size - pos);
                array.DeleteAt(pos, n);
                model.erase(model.begin() + pos, model.begin() + pos + n);
            }
            break;
        case 2:
            if (size > 0) {
                const int pos = static_cast<int>(random() % size);
                array.SetAt(value, pos);
                model[pos] = value;
            }
            break;
        case 3: {
            const int pos = static_cast<int>(random() % (size + 1));
            const int from = static_cast<int>(random() % 10);
            const int n = std::min(count, 10 - from);
            array.InsertAt(other, pos, from, n);
            model.insert(model.begin() + pos, otherValues.begin() + from, otherValues.begin() + from + n);
            break;
        }
        default:
            if (size > 0) {
                const int pos = static_cast<int>(random() % size);
                ASSERT_EQ(model[pos], array[pos]) << "step " << step;
            }
            break;
        }
        ASSERT_EQ(model, Values(array)) << "step " << step;
        ExpectWellFormed(array, "step " + std::to_string(step));
        if (testing::Test::HasFailure())
            return;
    }
}

TEST(RleArrayTest, CursorFollowsLookups)
{
    CRle array;
    Fill(array, {{2, a}, {3, b}, {1, c}, {4, d}});
    int run = -1;
    int start = -1;
    ASSERT_TRUE(array.GetGroupInfo(7, run, start));
    EXPECT_EQ(3, run);
    EXPECT_EQ(6, start);
    EXPECT_EQ(3, array.Cursor().run);
    EXPECT_EQ(b, array[2]);
    EXPECT_EQ(1, array.Cursor().run);
    EXPECT_EQ(2, array.Cursor().start);
    EXPECT_EQ(a, array[0]);
    EXPECT_EQ(0, array.Cursor().run);
    array.DeleteAll();
    EXPECT_EQ(0, array.Size());
    EXPECT_EQ(0, array.Cursor().run);
}

TEST(RleArrayTest, MisuseIsAnInternalError)
{
    CRle array;
    Fill(array, {{2, a}});
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { (void)array[2]; }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { (void)CRle()[0]; }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { array.Add(array, 0, 1); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { array.InsertAt(array, 0, 0, 1); }));
    EXPECT_EQ((Runs{{2, a}}), RunsOf(array));
}

TEST(RleArrayTest, CopyAndMove)
{
    CRle array;
    Fill(array, {{2, a}, {3, b}});
    (void)array[3];
    CRle copy;
    Fill(copy, {{9, c}});
    array.CopyTo(copy);
    EXPECT_EQ(RunsOf(array), RunsOf(copy));
    EXPECT_EQ(1, copy.Cursor().run);
    CRle moved;
    copy.MoveTo(moved);
    EXPECT_EQ(RunsOf(array), RunsOf(moved));
    EXPECT_EQ(5, moved.Size());
    EXPECT_EQ(0, copy.Size());
    EXPECT_TRUE(RunsOf(copy).empty());
    ExpectWellFormed(copy, "moved from");
}

TEST(RleArrayTest, PointerValuesCompareByIdentity)
{
    typedef PObj::CPtr<PObj::IObject> CObjectPtr;
    PObj::CRleArray<CObjectPtr> pictures;
    CObjectPtr first = new PObj::IObject;
    CObjectPtr second = new PObj::IObject;
    pictures.Add(first, 2);
    pictures.Add(first, 1);
    pictures.Add(second, 1);
    pictures.InsertAt(CObjectPtr(), 1, 1);
    EXPECT_EQ(4, pictures.Groups().Size());
    pictures.DeleteAt(1, 1);
    EXPECT_EQ(2, pictures.Groups().Size());
    EXPECT_EQ(first.Ptr(), pictures[2].Ptr());
    EXPECT_EQ(second.Ptr(), pictures[3].Ptr());
}

TEST(RleArrayTest, ArchiveFormIsSizeThenRuns)
{
    CArchiveFolder folder;
    CRle array;
    Fill(array, {{2, 5}, {3, 7}});
    (void)array[4];
    const auto bytes = folder.Store([&](CArchive& ar) { ar << array; });
    EXPECT_EQ(IntBytes({5, 2, 2, 5, 3, 7}), bytes);
    CRle loaded;
    Fill(loaded, {{1, 9}});
    folder.Load(bytes, [&](CArchive& ar) { ar >> loaded; });
    EXPECT_EQ(RunsOf(array), RunsOf(loaded));
    EXPECT_EQ(5, loaded.Size());
    EXPECT_EQ(0, loaded.Cursor().run);
    EXPECT_EQ(7, loaded[4]);
    EXPECT_EQ(IntBytes({0, 0}), folder.Store([&](CArchive& ar) { ar << CRle(); }));
}

TEST(RleArrayTest, DamagedArchiveIsRefused)
{
    CArchiveFolder folder;
    const std::pair<const char*, Bytes> cases[] = {
        {"negative size", IntBytes({-1, 0})},
        {"negative run count", IntBytes({2, -1})},
        {"more runs than stored", IntBytes({2, 3, 2, 5})},
        {"empty run", IntBytes({2, 2, 2, 5, 0, 7})},
        {"negative run", IntBytes({2, 2, 3, 5, -1, 7})},
        {"equal neighbouring runs", IntBytes({4, 2, 2, 5, 2, 5})},
        {"counts above the size", IntBytes({3, 2, 2, 5, 2, 7})},
        {"counts below the size", IntBytes({5, 2, 2, 5, 2, 7})},
        {"counts that overflow", IntBytes({INT_MAX, 2, INT_MAX, 5, INT_MAX, 7})},
    };
    for (const auto& test : cases) {
        CRle loaded;
        Fill(loaded, {{1, 9}});
        std::wstring name;
        EXPECT_EQ(L"ERR_BAD_ARCHIVE", folder.LoadError(test.second, [&](CArchive& ar) { ar >> loaded; }, &name))
            << test.first;
        EXPECT_EQ(folder.WidePath(), name) << test.first;
        EXPECT_EQ(0, loaded.Size()) << test.first;
        ExpectWellFormed(loaded, test.first);
    }
}
