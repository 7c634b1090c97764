// Scrolling past a page's edge on the virtual clock: wheel bumps with their cool-down, scroll codes,
// one-page documents, all-pages scrolling off, and bumps without an opened page.
#include <gtest/gtest.h>

#include <vector>

#include "Cocoa/NSClock.h"
#include "Cocoa/NSDate.h"
#include "Cocoa/NSRunLoop.h"
#include "VQAppCore/ScrollPagesController.h"

namespace {

// Three pages counted from 0, with the middle one open. Opening a page also moves the current
// position, so each bump in a test starts from where the last one led.
class CPages : public IScrollPagesSwitcher {
public:
    int GetCurrentPage() const override { return current; }
    int GetPagesCount() const override { return pages; }
    void OpenPage(int position) override
    {
        opened.push_back(position);
        current = position;
    }
    int current = 1, pages = 3;
    std::vector<int> opened;
};

class CController : public CScrollPagesController {
public:
    void SetVerticalAdditionalScrollVector(int, bool) override {}
};

class ScrollPagesControllerTest : public ::testing::Test {
protected:
    // The switcher is registered globally and borrowed, so TearDown has to clear it before the
    // fixture's pages are destroyed.
    void SetUp() override { SetScrollPagesSwitcher(&pages); }
    void TearDown() override { SetScrollPagesSwitcher(nullptr); }
    // Runs the main run loop up to a moment on the virtual clock, so a cool-down passes without
    // real waiting.
    void Wait(double seconds) { NSRunLoop::mainRunLoop()->runUntilDate(NSMake<NSDate>(clock.now() + seconds)); }
    VirtualClock clock{1000.0};
    NSAutoreleasePool pool;
    CPages pages;
    CController controller;
};

const uint32_t Wheel = CScrollPagesController::MouseWheelCode;

TEST_F(ScrollPagesControllerTest, WheelBumpsWithTheirCoolDown)
{
    // A negative delta goes to the previous page: 1 becomes 0.
    EXPECT_TRUE(controller.OnScrollBumpNotify(Wheel, -120));
    EXPECT_EQ(pages.opened, std::vector<int>{0});
    Wait(0.1);
    EXPECT_FALSE(controller.OnScrollBumpNotify(Wheel, 120)) << "cooling down";
    Wait(1.3);
    EXPECT_FALSE(controller.IsCoolingDown());
    // A bump refused at the edge starts no cool-down, so the opposite bump right after it is
    // accepted.
    EXPECT_FALSE(controller.OnScrollBumpNotify(Wheel, -120)) << "the first page";
    EXPECT_TRUE(controller.OnScrollBumpNotify(Wheel, 120));
    EXPECT_EQ(pages.opened, (std::vector<int>{0, 1}));
    Wait(1.4);
    EXPECT_TRUE(controller.OnScrollBumpNotify(Wheel, 0)) << "delta 0 reopens the position";
    EXPECT_EQ(pages.opened.back(), 1);
    EXPECT_TRUE(controller.IsCoolingDown());
}

TEST_F(ScrollPagesControllerTest, ScrollCodes)
{
    pages.current = 2;
    // Code 7 goes to the last page, 6 to the first, 3 to the next and 0 to the previous one, while
    // 4 changes nothing. From page 2 the accepted codes open 0, 1 and 0.
    EXPECT_FALSE(controller.OnScrollBumpNotify(7, 0)) << "already the last";
    EXPECT_TRUE(controller.OnScrollBumpNotify(6, 0));
    EXPECT_FALSE(controller.OnScrollBumpNotify(6, 0)) << "already the first";
    EXPECT_TRUE(controller.OnScrollBumpNotify(3, 0)) << "codes ignore the cool-down";
    EXPECT_TRUE(controller.OnScrollBumpNotify(0, 0));
    EXPECT_FALSE(controller.OnScrollBumpNotify(4, 0));
    EXPECT_EQ(pages.opened, (std::vector<int>{0, 1, 0}));
}

TEST_F(ScrollPagesControllerTest, NoPageChangeCases)
{
    pages.pages = 1;
    pages.current = 0;
    EXPECT_FALSE(controller.OnScrollBumpNotify(Wheel, 120));
    EXPECT_FALSE(controller.OnScrollBumpNotify(3, 0));

    pages.pages = 3;
    pages.current = 1;
    controller.SetAllPagesScrollEnabled(false);
    // The switch stops wheel and codes alike, but HasNextPage and HasPrevPage still answer from
    // the position alone.
    EXPECT_FALSE(controller.OnScrollBumpNotify(Wheel, 120));
    EXPECT_FALSE(controller.OnScrollBumpNotify(7, 0));
    EXPECT_TRUE(controller.HasNextPage());
    EXPECT_TRUE(controller.HasPrevPage());
    controller.SetAllPagesScrollEnabled(true);

    // Without an opened page a wheel bump aims nowhere: no page change, nothing raised.
    pages.current = -1;
    EXPECT_FALSE(controller.OnScrollBumpNotify(Wheel, -120));
    // One step on from -1 would be page 0, which exists, so the missing page has to be recognised
    // before the target is worked out.
    EXPECT_FALSE(controller.OnScrollBumpNotify(Wheel, 120));
    EXPECT_TRUE(pages.opened.empty());
}

}  // namespace
