// Zoom scales and scale arrays: the default step lists, parsing typed percentages, display texts and
// the scale archive.
#include <gtest/gtest.h>

#include "PObj/Ptr.h"
#include "PObjTesting.h"
#include "PelmUI/Scale.h"
#include "PelmUITesting.h"

namespace {

using PelmUITesting::Bytes;

// Checks scale arrays first, then single scales, each test on objects it creates itself. An array
// is asked for the neighbour of a value within a mask of lists and answers -1 when there is none.
// A scale pairs a type with a percentage, and the tests follow that pair through typed text,
// copying, comparison and the archive. Refused input is followed by a look at the object, since it
// must keep its earlier state.
PObj::CPtr<IScaleArray> newArray()
{
    return PObj::CreateObject<IScaleArray>(L"PulmUI.ScaleArray");
}

TEST(ScaleArrayTest, DefaultListsAnswerNextAndPrevious)
{
    PObj::CPtr<IScaleArray> array = newArray();
    array->DefaultInitialize(800);
    // The lists number is a bit mask, and the value asked about is never its own answer. Mask 6
    // joins lists 2 and 4: from 40 it gives 45, an item of list 2, because list 4 has nothing
    // between 25 and 50. Mask 0 selects no list and gives -1.
    struct Case {
        bool next;
        unsigned lists;
        int value;
        int expected;
    } cases[] = {
        {true, 2, 100, 110}, {true, 2, 390, 400}, {true, 2, 800, -1}, {false, 2, 5, -1},
        {false, 4, 200, 175}, {true, 4, 25, 50},  {true, 1, 200, -1}, {true, 1, 0, 25},
        {true, 6, 40, 45},    {true, 2, 400, 450}, {true, 4, 700, 800}, {false, 1, 25, -1},
        {true, 0, 100, -1},   {false, 2, 150, 140},
    };
    for (const Case& c : cases) {
        const int got = c.next ? array->GetNext(c.lists, c.value) : array->GetPrev(c.lists, c.value);
        EXPECT_EQ(c.expected, got) << (c.next ? "next " : "prev ") << c.lists << " " << c.value;
    }
    // The argument of DefaultInitialize is the top of the array, which is why 800 has no next
    // value above.
    EXPECT_EQ(800, array->GetMaxValue());
}

TEST(ScaleArrayTest, ItemsMergeAndIntervalsStopAtTheirEnd)
{
    PObj::CPtr<IScaleArray> array = newArray();
    // An empty array answers -1 even with every list bit set.
    EXPECT_EQ(-1, array->GetNext(0xFFFFFFFF, 0));
    EXPECT_EQ(-1, array->GetMaxValue());
    array->AddItem(2, 100);
    array->AddItem(1, 100);
    EXPECT_EQ(100, array->GetNext(1, 0));
    EXPECT_EQ(100, array->GetNext(2, 0));
    EXPECT_EQ(-1, array->GetNext(3, 100));  // one item, not two
    array->DeleteAll();
    // Steps of 5 from 5 give 5 and 10. The next, 15, would pass the end, and the end value 12 is
    // not added itself.
    array->FillScaleInterval(2, 5, 12, 5);
    EXPECT_EQ(5, array->GetNext(2, 0));
    EXPECT_EQ(10, array->GetNext(2, 5));
    EXPECT_EQ(-1, array->GetNext(2, 10));
    EXPECT_EQ(10, array->GetMaxValue());
}

TEST(ScaleArrayTest, BrokenArgumentsAreInternalErrors)
{
    PObj::CPtr<IScaleArray> array = newArray();
    // Each call breaks one rule: a scale must be above 0, an interval must start above 0 and end
    // after its start, its step must not be 0, and 399 is too low a top for the default lists.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { array->AddItem(1, 0); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { array->FillScaleInterval(1, 0, 10, 1); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { array->FillScaleInterval(1, 10, 10, 1); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { array->FillScaleInterval(1, 5, 10, 0); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { array->DefaultInitialize(399); }));
    // Still empty, so a refused call leaves no items behind, not even part of an interval.
    EXPECT_EQ(-1, array->GetMaxValue());
}

TEST(ScaleTest, TypedPercentages)
{
    struct Case {
        const wchar_t* text;
        bool accepted;
        int value;
    } cases[] = {
        {L" 150%", true, 150}, {L"75", true, 75},   {L"%200%", true, 200}, {L"0", false, 0},
        {L"-20", false, 0},    {L"abc", false, 0}, {L"", false, 0},       {L"  ", false, 0},
    };
    // Every text meets a new ST_Whole scale, so a refusal shows as an unchanged type and the value
    // 0. Percent signs are dropped at both ends: "%200%" gives 200.
    for (const Case& c : cases) {
        PObj::CPtr<IScale> scale = PelmUI::CreateScale(ST_Whole);
        EXPECT_EQ(c.accepted, scale->SetScale(PObj::CUnicodeString(c.text))) << PObjTesting::W(c.text);
        EXPECT_EQ(c.accepted ? ST_Normal : ST_Whole, scale->GetType()) << PObjTesting::W(c.text);
        EXPECT_EQ(c.value, scale->GetValue()) << PObjTesting::W(c.text);
    }
}

TEST(ScaleTest, EqualityEmptinessAndTexts)
{
    PObj::CPtr<IScale> whole0 = PelmUI::CreateScale(ST_Whole);
    PObj::CPtr<IScale> whole75 = PelmUI::CreateScale(ST_Normal, 75);
    // Changing only the type keeps the percentage. The two ST_Whole scales then hold 0 and 75 and
    // still compare equal, as the value counts for ST_Normal but not for ST_Whole.
    whole75->SetScale(ST_Whole);
    EXPECT_EQ(75, whole75->GetValue());
    EXPECT_TRUE(whole0->IsEqual(whole75));
    EXPECT_FALSE(PelmUI::CreateScale(ST_Normal, 100)->IsEqual(PelmUI::CreateScale(ST_Normal, 150)));
    EXPECT_FALSE(whole0->IsEmpty());
    EXPECT_TRUE(PObj::CreateObject<IScale>(L"PulmUI.Scale")->IsEmpty());
    // A percentage below zero makes an ST_Normal scale empty, while an ST_Whole scale with value 0
    // is not.
    EXPECT_TRUE(PelmUI::CreateScale(ST_Normal, -3)->IsEmpty());

    EXPECT_EQ(L"150%", PObjTesting::W(PelmUI::CreateScale(ST_Normal, 150)->GetScaleString()));
    EXPECT_EQ(L"Fit to Width", PObjTesting::W(PelmUI::CreateScale(ST_Width)->GetScaleString()));
    EXPECT_EQ(L"Fit to Height", PObjTesting::W(PelmUI::CreateScale(ST_Height)->GetScaleString()));
    EXPECT_EQ(L"Best Fit", PObjTesting::W(PelmUI::CreateScale(ST_Whole)->GetScaleString()));
    EXPECT_EQ(L"Pixel-to-Pixel", PObjTesting::W(PelmUI::CreateScale(ST_PixelToPixel)->GetScaleString()));

    PObj::CPtr<IScale> copy = PObj::CreateObject<IScale>(L"PulmUI.Scale");
    copy->SetScale(whole75.Ptr());
    EXPECT_EQ(ST_Whole, copy->GetType());
    EXPECT_EQ(75, copy->GetValue());
    // ST_Normal cannot be set by type alone, even though this scale already holds a usable 75.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { copy->SetScale(ST_Normal); }));
    EXPECT_EQ(ST_Whole, copy->GetType());
}

TEST(ScaleTest, ArchiveBytes)
{
    PObj::CPtr<IScale> scale = PelmUI::CreateScale(ST_Normal, 300);
    // Version byte 0, type byte 0, then the value in 32 bits, least significant first: 0x012C is
    // 300.
    const Bytes percent = {0x00, 0x00, 0x2C, 0x01, 0x00, 0x00};
    EXPECT_EQ(percent, PelmUITesting::StoreObject(scale));
    PObj::CPtr<IScale> pixel = PelmUI::CreateScale(ST_PixelToPixel);
    const Bytes pixelBytes = {0x00, 0x04, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(pixelBytes, PelmUITesting::StoreObject(pixel));

    // Starts from a different type and value so that the load must replace both; the 10 becomes 0.
    PObj::CPtr<IScale> loaded = PelmUI::CreateScale(ST_Normal, 10);
    PelmUITesting::LoadObject(loaded, pixelBytes);
    EXPECT_EQ(ST_PixelToPixel, loaded->GetType());
    EXPECT_EQ(0, loaded->GetValue());
    PelmUITesting::LoadObject(loaded, percent);
    EXPECT_EQ(ST_Normal, loaded->GetType());
    EXPECT_EQ(300, loaded->GetValue());
}

TEST(ScaleTest, DamagedAndNewerArchivesAreRefused)
{
    PObj::CPtr<IScale> scale = PelmUI::CreateScale(ST_Normal, 120);
    // The first archive fails on its version byte 1, the second has a good version but the unknown
    // type 7. Both carry the value 0, so the 120 found afterwards shows that a failed load changed
    // nothing.
    EXPECT_EQ(L"ERR_BAD_ARCHIVE_VERSION", PelmUITesting::LoadError(scale, Bytes{0x01, 0x00, 0, 0, 0, 0}));
    EXPECT_EQ(L"ERR_BAD_ARCHIVE", PelmUITesting::LoadError(scale, Bytes{0x00, 0x07, 0, 0, 0, 0}));
    EXPECT_EQ(ST_Normal, scale->GetType());
    EXPECT_EQ(120, scale->GetValue());
}

}  // namespace
