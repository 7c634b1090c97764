// The page object's columns, tooltip and equality over pages of a real memory batch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>

#include "Cocoa/NSImage.h"
#include "EngineTesting.h"
#include "Engine/PageEditing.h"
#include "PObjTesting.h"
#include "VQAppCore/PageDelegate.h"
#include "Wemu/Gdi.h"

namespace {

constexpr int64_t NoonOf2020 = INT64_C(1577881800);  // 1 January 2020, 12:30 UTC

class PageDelegateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        tzset();
        batch = EngineTesting::CreateMemoryBatch();
    }
    NSRef<CPageDelegate> Make(const EngineTesting::CPageFixture& fixture)
    {
        return CPageDelegate::pageDelegateWithBatchPage(EngineTesting::AddPage(batch.Ptr(), fixture), nullptr);
    }
    static std::string Text(const CPageDelegate* page, int column) { return page->textValue(column)->utf8(); }

    PObj::CPtr<IBatch> batch;
};

TEST_F(PageDelegateTest, UncertainColumnAsPercentOfTheSymbols)
{
    struct Case {
        int total, uncertain;
        const char* text;
    };
    const Case cases[] = {{0, 0, "0% (0/0)"}, {3, 1, "33% (1/3)"}, {2, 1, "50% (1/2)"}, {8, 1, "13% (1/8)"}};
    for (const Case& c : cases) {
        EngineTesting::CPageFixture fixture;
        fixture.Symbols = c.total;
        fixture.UncertainSymbols = c.uncertain;
        EXPECT_EQ(c.text, Text(Make(fixture).get(), 3));
    }
}

TEST_F(PageDelegateTest, AnUnreadPageAndItsTooltip)
{
    EngineTesting::CPageFixture fixture;
    fixture.Warnings = {{L"Low resolution", Engine::BPWT_Resolution, Engine::WS_Warning}};
    fixture.ErrorText = L"Damaged";
    fixture.Source.Kind = 1;
    fixture.Source.Path = L"/in/scans/A.TIF";
    NSRef<CPageDelegate> page = Make(fixture);
    EXPECT_EQ(1, page->getIcon(0));
    EXPECT_EQ(0, page->getIcon(11));
    EXPECT_EQ(16, page->getIcon(7));
    EXPECT_EQ(15, page->getIcon(9));
    EXPECT_EQ("Damaged\nLow resolution", Text(page.get(), 7));
    EXPECT_EQ("A.TIF", Text(page.get(), 9));
    EXPECT_EQ("", Text(page.get(), 1));
    EXPECT_EQ("1", page->title()->utf8());
    EXPECT_EQ("Not recognized\nWarning: Damaged\nLow resolution\nSource: A.TIF", page->tooltip()->utf8());
    page->setComments(NSStr("check").get());
    EXPECT_EQ(10, page->getIcon(8));
    EXPECT_NE(std::string::npos, page->tooltip()->utf8().find("\nComment: check"));
    page->setComments(nullptr);
    EXPECT_EQ("", page->comments()->utf8());

    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { page->getIcon(12); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { page->getText(-1); }));
    EXPECT_EQ(NSNotFound, page->progressPosValue());

    // Equal page objects stand for the same engine page.
    NSRef<CPageDelegate> same = CPageDelegate::pageDelegateWithBatchPage(page->batchPageRef(), nullptr);
    EXPECT_TRUE(page->isEqual(same.get()));
    EXPECT_FALSE(page->isEqual(NSStr("1").get()));
}

TEST_F(PageDelegateTest, EventsOfAReadAndSavedPage)
{
    EngineTesting::CPageFixture fixture;
    fixture.Events = {{IBatchPageEditor::E_Recognized, L"Read", L"user", L"", NoonOf2020},
                      {IBatchPageEditor::E_Structure, L"Structure", L"user", L"", NoonOf2020},
                      {IBatchPageEditor::E_Exported, L"Saved", L"user", L"", NoonOf2020}};
    NSRef<CPageDelegate> page = Make(fixture);
    EXPECT_EQ("Read (user) [01.01.2020 12:30]", Text(page.get(), 2));
    EXPECT_EQ("Saved (user) [01.01.2020 12:30]", Text(page.get(), 6));
    EXPECT_EQ("", Text(page.get(), 3));
    EXPECT_EQ(14, page->getIcon(6));
    // Read without blocks: a blank page.
    EXPECT_EQ(4, page->getIcon(0));
    EXPECT_EQ("Blank", page->tooltip()->utf8());
}

TEST_F(PageDelegateTest, ADeletedPageHasNoIconsButItsTexts)
{
    NSRef<CPageDelegate> page = Make(EngineTesting::CPageFixture());
    CBatchPagesArray pages;
    pages.Add(page->batchPageRef());
    batch->GetPages()->DeletePages(pages);
    for (int column = 0; column < 12; column++)
        EXPECT_EQ(-1, page->getIcon(column)) << column;
    EXPECT_FALSE(page->textValue(0)->utf8().empty());
    page->updateAllProperty();
    EXPECT_TRUE(page->isDeleted());
}

}  // namespace

namespace {

// A page of the platform bitmap: black on its left half, white on its right.
PObj::CPtr<IBatchPage> AddHalfBlackPage(IBatch* batch, int width, int height)
{
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(nullptr, size_t(width), size_t(height), 8, 0, space,
                                                 kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    CGColorSpaceRelease(space);
    CGContextSetRGBFillColor(context, 1, 1, 1, 1);
    CGContextFillRect(context, CGRectMake(0, 0, width, height));
    CGContextSetRGBFillColor(context, 0, 0, 0, 1);
    CGContextFillRect(context, CGRectMake(0, 0, width / 2.0, height));
    CGImageRef image = CGBitmapContextCreateImage(context);
    CGContextRelease(context);
    NSBITMAP bitmap(image);
    CGImageRelease(image);
    return batch->GetProcessor()->AddPageFromBitmap(&bitmap, 0, 0, 0);
}

// The grey (red channel) of the preview's pixel at the fraction of its width, half way down.
int GreyAt(const NSBitmapPixels& pixels, double across)
{
    const uint32_t x = std::min(pixels.width - 1, uint32_t(across * pixels.width));
    return pixels.rgba[(size_t(pixels.height / 2) * pixels.width + x) * 4];
}

// The page object's preview is the page image scaled down to fit 256 pixels, its proportions and
// content kept; a small page is not enlarged.
TEST_F(PageDelegateTest, ThePreviewIsThePageImageScaledDown)
{
    struct Case {
        int width, height;
        uint32_t previewWidth, previewHeight;
    };
    const Case cases[] = {{1200, 800, 256, 171}, {800, 1600, 128, 256}, {60, 40, 60, 40}};
    for (const Case& c : cases) {
        PObj::CPtr<IBatchPage> page = AddHalfBlackPage(batch.Ptr(), c.width, c.height);
        ASSERT_TRUE(page);
        NSRef<NSImage> preview = CPageDelegate::pageDelegateWithBatchPage(page, nullptr)->preview();
        ASSERT_TRUE(preview && preview->CGImage()) << c.width << "x" << c.height << ": no picture";
        NSBitmapPixels pixels;
        ASSERT_TRUE(NSReadCGImagePixels(preview->CGImage(), pixels));
        EXPECT_EQ(c.previewWidth, pixels.width) << c.width << "x" << c.height;
        EXPECT_EQ(c.previewHeight, pixels.height) << c.width << "x" << c.height;
        EXPECT_LT(GreyAt(pixels, 0.2), 60) << "the left half is black";
        EXPECT_GT(GreyAt(pixels, 0.8), 200) << "the right half is white";
    }
}

}  // namespace
