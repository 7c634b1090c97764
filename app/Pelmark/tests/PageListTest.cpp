// The window's page list over the real main frame and document, headless: while pages are read
// each row shows its page's state (in work, read with its characters, read without text, failed)
// from the refresh after the change on, drawn in the window, and the page shown stays selected;
// pages dragged to another place keep their selection there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Cocoa/NSAnimationContext.h"
#include "Cocoa/NSApplication.h"
#include "Cocoa/NSKitSupport.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSWindow.h"
#include "CoreGraphics/CGContext.h"
#include "Engine/Options.h"
#include "FrameSession.h"
#include "MainWindow.h"
#include "PObj/Object.h"
#include "PageGenerator.h"
#include "VQAppCore/VQDocument.h"

namespace {

using PageViewsTesting::CFrameSession;

// The pixels of the window's backing store in the rectangle (window coordinates, origin bottom left).
std::vector<uint32_t> Pixels(NSWindow* window, NSRect rect)
{
    std::vector<uint32_t> pixels;
    const double height = window->contentView()->frame().size.height;
    for (double y = height - CGRectGetMaxY(rect); y < height - CGRectGetMinY(rect); y++)
        for (double x = CGRectGetMinX(rect); x < CGRectGetMaxX(rect); x++) {
            const CGPixelRGBA p = CGBitmapContextGetPixel(window->backingContext(), static_cast<size_t>(x), static_cast<size_t>(y));
            pixels.push_back(uint32_t(p.red) << 16 | uint32_t(p.green) << 8 | p.blue);
        }
    return pixels;
}

class PageList : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The engine's test reader: each page reads what the text file beside its image says.
        debug = PObj::CreateObject<IBinaryAttributes>(L"Engine.DebugEngineSupportClass");
        savedDebug = debug->GetAllAttributes();
        debug->SetAttribute(Engine::DEA_TestReader, true);
        CPacketWrapper::SetMakesDocumentObjects(true);
        session = std::make_unique<CFrameSession>();
        ASSERT_TRUE(session->Started());
        pages = NSMake<PelmarkHost::CPageListController>(NSMakeRect(0, 0, 240, 400));
        window = NSMake<NSWindow>(NSMakeRect(0, 0, 240, 400), NSTitledWindowMask, NSBackingStoreBuffered, false);
        window->setContentView(pages->scrollView());
        window->makeKeyAndOrderFront();
        // As in the application: the list follows the core from a timer of every loop mode, and the
        // display draws what is marked once the timer has run.
        timer = NSTimer::timerWithTimeInterval(0.1, true, [this](NSTimer*) {
            pages->refresh();
            window->displayIfNeeded();
            look();
        });
        NSRunLoop::mainRunLoop()->addTimer(timer.get(), NSRunLoopCommonModes);
    }
    void TearDown() override
    {
        timer->invalidate();
        pages = nullptr;
        window = nullptr;
        session.reset();
        CPacketWrapper::SetMakesDocumentObjects(false);
        debug->ChangeAttributes(0xFFFFFFFF, savedDebug);
    }

    // A page image with what the test reader reads on it.
    NSRef<NSURL> PageFile(const std::string& name, const std::string& reads)
    {
        const std::string path = session->folder + "/" + name;
        PageGenerator::CPage page = PageGenerator::TwoColumnPage(7, 10, false);
        EXPECT_TRUE(PageGenerator::WritePng(page, path));
        std::ofstream(path + ".txt") << reads;
        return NSURL::fileURLWithPath(NSStr(path).get());
    }

    // What each row of the list is and what the window shows of it, after each refresh: the states
    // a row went through (in order, once each), and the ticks on which it showed something other
    // than what its page is now.
    void look()
    {
        ticks++;
        CVQListView* list = pages->listView();
        for (const NSRef<CVQListViewItem>& shown : list->visibleItems()) {
            auto* row = dynamic_cast<CVQTitledListViewItem*>(shown.get());
            ASSERT_NE(nullptr, row);
            const NSUInteger index = row->index();
            std::vector<std::string>& states = seen[index];
            if (states.empty() || states.back() != row->subtitle())
                states.push_back(row->subtitle());
            // What the page's row would be now, made afresh by the list's data source.
            NSRef<CVQListViewItem> fresh = pages->listViewItemAtIndex(list, index);
            auto* now = dynamic_cast<CVQTitledListViewItem*>(fresh.get());
            if (now->subtitle() != row->subtitle() || now->title() != row->title())
                stale[index]++;
            // The window shows the row as it is: its picture drawn alone is the one in the window
            // (the part of the row inside the window).
            const NSRect place = row->convertRectToView(row->bounds(), nullptr);
            NSRect inside = CGRectIntersection(place, window->contentView()->frame());
            // The keyboard focus ring runs along the list's edges, over the rows: inside it they show.
            if (const NSRect ring = window->keyboardFocusRingRect(); !CGRectIsEmpty(ring))
                inside = CGRectIntersection(inside, CGRectInset(ring, 3, 3));
            if (CGRectIsEmpty(inside))
                continue;
            NSRef<CVQTitledListViewItem> alone = NSMake<CVQTitledListViewItem>(row->bounds());
            alone->setTitle(row->title());
            alone->setSubtitle(row->subtitle());
            alone->setImageBoxSize(row->imageBoxSize());
            alone->setImage(row->image());
            alone->setSelected(row->selected(), false);
            NSRef<NSWindow> probe = NSMake<NSWindow>(row->bounds(), NSTitledWindowMask, NSBackingStoreBuffered, false);
            probe->setContentView(alone.get());
            probe->display();
            if (Pixels(window.get(), inside) != Pixels(probe.get(), CGRectOffset(inside, -place.origin.x, -place.origin.y)))
                undrawn[index]++;
        }
    }

    // The look the timer takes right after its next display. A look taken between two displays
    // compares the window with rows that may have changed since it was drawn (a row's picture
    // delivered, the last step of a slide), which a busy machine makes likely.
    void LookAfterNextDisplay()
    {
        const int before = ticks;
        const NSRef<NSDate> limit = NSDate::dateWithTimeIntervalSinceNow(30);
        while (ticks == before && NSDate::date()->timeIntervalSinceDate(limit.get()) < 0)
            NSRunLoop::mainRunLoop()->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(0.02).get());
        ASSERT_NE(before, ticks) << "the list's timer did not run";
    }

    bool Saw(NSUInteger row, const std::string& state)
    {
        return std::find(seen[row].begin(), seen[row].end(), state) != seen[row].end();
    }

    void RunUntilIdle()
    {
        const NSRef<NSDate> limit = NSDate::dateWithTimeIntervalSinceNow(60);
        do
            NSRunLoop::mainRunLoop()->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(0.05).get());
        while (session->document->IsScenarioExecute() && NSDate::date()->timeIntervalSinceDate(limit.get()) < 0);
        // A few refreshes after the end.
        NSRunLoop::mainRunLoop()->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(0.5).get());
    }

    // A mouse event at the point of the list (list coordinates).
    void Mouse(NSEventType type, NSPoint inList, NSUInteger flags = 0)
    {
        CVQListView* list = pages->listView();
        NSApp->sendEvent(NSEvent::mouseEventWithType(type, list->convertPointToView(inList, nullptr), flags, -1,
                                                     window->windowNumber(), nullptr, 0, 1, 1));
    }
    NSPoint Middle(NSUInteger row) const
    {
        const NSRect r = pages->listView()->rectForItemAtIndex(row);
        return NSMakePoint(CGRectGetMidX(r), CGRectGetMidY(r));
    }
    void Click(NSUInteger row, NSUInteger flags = 0)
    {
        Mouse(NSLeftMouseDown, Middle(row), flags);
        Mouse(NSLeftMouseUp, Middle(row), flags);
        RunUntilIdle();
    }
    // The row pressed, dragged in steps to the height and let go there.
    void Drag(NSUInteger row, double dropY)
    {
        NSPoint p = Middle(row);
        const double step = (dropY - p.y) / 10;
        Mouse(NSLeftMouseDown, p);
        for (int i = 0; i < 10; i++) {
            p.y += step;
            p.x += 1;
            Mouse(NSLeftMouseDragged, p);
            NSRunLoop::mainRunLoop()->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(0.02).get());
        }
        ASSERT_TRUE(pages->listView()->isDragging());
        Mouse(NSLeftMouseUp, p);
        // The drop ends when the row has slid into its place, which a busy machine may take longer
        // than the look after the run ends.
        const NSRef<NSDate> limit = NSDate::dateWithTimeIntervalSinceNow(30);
        while ((pages->listView()->isDragging() || NSAnimationContext::runningAnimationCount() > 0) &&
               NSDate::date()->timeIntervalSinceDate(limit.get()) < 0)
            NSRunLoop::mainRunLoop()->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(0.02).get());
        ASSERT_FALSE(pages->listView()->isDragging());
        RunUntilIdle();
    }

    NSAutoreleasePool pool;
    PObj::CPtr<IBinaryAttributes> debug;
    uint32_t savedDebug = 0;
    std::unique_ptr<CFrameSession> session;
    NSRef<PelmarkHost::CPageListController> pages;
    NSRef<NSWindow> window;
    NSRef<NSTimer> timer;
    int ticks = 0;
    std::map<NSUInteger, std::vector<std::string>> seen;
    std::map<NSUInteger, int> stale, undrawn;
};

TEST_F(PageList, RowsFollowTheirPagesStatesAsThePagesAreRead)
{
    // Each page takes a while to read, so that its time in work is seen.
    NSRef<NSArray> files = NSArray::arrayWithObjects(
        {PageFile("text.png", "sleep 700\ntext 100 100 900 300\n> Seven words on the first page here\n").get(),
         PageFile("blank.png", "sleep 700\n").get(),
         PageFile("failing.png", "sleep 700\nfail the page is torn\n").get()});
    // Added to the document, the pages are read as they come (the settings' mode for added pages).
    GetVQDocument()->importFiles(files.get(), nullptr);
    RunUntilIdle();
    ASSERT_EQ(3, session->frame.GetBatchView()->GetPagesCount());
    ASSERT_GT(ticks, 5);

    const std::vector<std::string> text = {"processing", "28 characters"};  // the words' letters
    const std::vector<std::string> blank = {"processing", "read, no text"};
    EXPECT_EQ(text, std::vector<std::string>(seen[0].end() - std::min<size_t>(2, seen[0].size()), seen[0].end()));
    EXPECT_EQ(blank, std::vector<std::string>(seen[1].end() - std::min<size_t>(2, seen[1].size()), seen[1].end()));
    ASSERT_FALSE(seen[2].empty());
    EXPECT_NE(std::string::npos, seen[2].back().find("the page is torn")) << seen[2].back();
    EXPECT_TRUE(Saw(2, "processing"));
    // Every refresh showed each row as its page was then, and the window drew it so.
    for (NSUInteger row = 0; row < 3; row++) {
        EXPECT_EQ(0, stale[row]) << "row " << row;
        EXPECT_EQ(0, undrawn[row]) << "row " << row;
    }
}

// Pages read again while one of them is shown: the rows change their state and the page shown
// keeps its selection throughout.
TEST_F(PageList, ThePageShownStaysSelectedWhileRowsChange)
{
    NSRef<NSArray> files = NSArray::arrayWithObjects(
        {PageFile("one.png", "sleep 300\ntext 100 100 900 300\n> One\n").get(),
         PageFile("two.png", "sleep 300\ntext 100 100 900 300\n> Two words\n").get()});
    const std::string second = session->folder + "/two.png.txt";
    GetVQDocument()->importFiles(files.get(), nullptr);
    RunUntilIdle();
    GetVQDocument()->setHighlightedPageIndex(1);
    RunUntilIdle();
    ASSERT_EQ(1, GetVQDocument()->highlightedPageIndex());
    EXPECT_EQ(1u, pages->listView()->selectedIndexes()->firstIndex());

    int unselected = 0;
    NSRef<NSTimer> watch = NSTimer::timerWithTimeInterval(0.03, true, [&](NSTimer*) {
        NSIndexSet* selected = pages->listView()->selectedIndexes();
        if (selected->count() != 1 || selected->firstIndex() != 1)
            unselected++;
    });
    NSRunLoop::mainRunLoop()->addTimer(watch.get(), NSRunLoopCommonModes);
    seen.clear();
    // Read again, the second page gives another text.
    std::ofstream(second) << "sleep 300\ntext 100 100 900 300\n> Two other words\n";
    // The question whether to read the pages again is answered with its default: they are.
    GetVQDocument()->recognizeAll();
    RunUntilIdle();
    watch->invalidate();
    EXPECT_EQ(0, unselected);
    EXPECT_TRUE(Saw(1, "13 characters"));
    for (NSUInteger row = 0; row < 2; row++) {
        EXPECT_TRUE(Saw(row, "processing")) << "row " << row;
        EXPECT_EQ(0, undrawn[row]) << "row " << row;
    }
}

// A page deleted from the list fades its row out; the rows given afterwards (reused ones among them)
// show whole, as drawn alone.
TEST_F(PageList, RowsAfterADeletedPageShowWhole)
{
    NSRef<NSArray> files = NSArray::arrayWithObjects({PageFile("a.png", "text 100 100 900 300\n> A\n").get(),
                                                      PageFile("b.png", "text 100 100 900 300\n> B b\n").get(),
                                                      PageFile("c.png", "text 100 100 900 300\n> C c c\n").get()});
    GetVQDocument()->importFiles(files.get(), nullptr);
    RunUntilIdle();
    ASSERT_EQ(3, session->frame.GetBatchView()->GetPagesCount());
    bool faded = false;
    pages->listView()->removeItemsAtIndexes(NSIndexSet::indexSetWithIndex(0).get(), [&] { faded = true; });
    const NSRef<NSDate> limit = NSDate::dateWithTimeIntervalSinceNow(10);
    while (!faded && NSDate::date()->timeIntervalSinceDate(limit.get()) < 0)
        NSRunLoop::mainRunLoop()->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(0.05).get());
    ASSERT_TRUE(faded);
    GetVQDocument()->selectPagesAtIndexes(NSIndexSet::indexSetWithIndex(0).get());
    GetVQDocument()->removePages();
    RunUntilIdle();
    ASSERT_EQ(2, session->frame.GetBatchView()->GetPagesCount());
    undrawn.clear();
    LookAfterNextDisplay();
    ASSERT_EQ(2u, pages->listView()->visibleItems().size());
    for (const NSRef<CVQListViewItem>& row : pages->listView()->visibleItems())
        EXPECT_EQ(1.0, NSViewAlphaValue(row.get())) << "row " << row->index();
    for (NSUInteger row = 0; row < 2; row++)
        EXPECT_EQ(0, undrawn[row]) << "row " << row;
}

// Pages dragged to another place in the list stay selected at their new places, in the list and in
// the document, and the page shown stays the one shown wherever it went: a selection of two with
// the page shown among them, a single page dragged from outside the selection, and a selected one.
TEST_F(PageList, MovedPagesStaySelectedAndThePageShownStaysShown)
{
    NSRef<NSMutableArray> files = NSMutableArray::array();
    for (int i = 0; i < 6; i++)
        files->addObject(PageFile("p" + std::to_string(i) + ".png", "text 100 100 900 300\n> Page\n").get());
    VQDocument* document = GetVQDocument();
    document->importFiles(files.get(), nullptr);
    RunUntilIdle();
    CPacketWrapper* list = session->frame.GetBatchView();
    ASSERT_EQ(6, list->GetPagesCount());
    std::vector<IBatchPage*> original;
    for (int i = 0; i < 6; i++)
        original.push_back(list->GetPageBySortIndex(i));
    // The original places of the pages in list order, and of a set of places.
    const auto order = [&] {
        std::vector<int> places;
        for (int i = 0; i < list->GetPagesCount(); i++)
            places.push_back(static_cast<int>(std::find(original.begin(), original.end(), list->GetPageBySortIndex(i)) - original.begin()));
        return places;
    };
    const auto indexes = [](const NSIndexSet* set) {
        std::vector<NSUInteger> all;
        for (NSUInteger i : set->allIndexes())
            all.push_back(i);
        return all;
    };
    // The second page shown, the third selected with it.
    Click(1);
    ASSERT_EQ(1, document->highlightedPageIndex());
    Click(2, NSShiftKeyMask);
    ASSERT_EQ((std::vector<NSUInteger>{1, 2}), indexes(pages->listView()->selectedIndexes()));
    CPageDelegate* shown = document->highlightedPage();
    ASSERT_NE(nullptr, shown);

    const double step = 74;  // a row and the gap below it
    struct Case {
        NSUInteger grab;
        double dropY;  // where the row is let go, in list coordinates
        std::vector<int> order;
        std::vector<NSUInteger> selected;
        NSInteger highlighted;
    };
    const Case cases[] = {
        // The two selected pages to the end, the page shown among them.
        {1, 4 * step + 45, {0, 3, 4, 5, 1, 2}, {4, 5}, 4},
        // A page outside the selection to the front: it alone is selected, the page shown stays.
        {1, 20, {3, 0, 4, 5, 1, 2}, {0}, 4},
        // The selected page to the end: the page shown comes a place nearer the front.
        {0, 5 * step + 20, {0, 4, 5, 1, 2, 3}, {5}, 3},
    };
    for (const Case& c : cases) {
        const IBatchPage* grabbed = list->GetPageBySortIndex(static_cast<int>(c.grab));
        Drag(c.grab, c.dropY);
        ASSERT_EQ(c.order, order()) << "row " << c.grab;
        EXPECT_EQ(c.selected, indexes(pages->listView()->selectedIndexes())) << "row " << c.grab;
        EXPECT_EQ(c.selected, indexes(document->selectedPageIndexes())) << "row " << c.grab;
        CBatchPagesArray chosen;
        list->GetSelection(chosen);
        std::vector<NSUInteger> chosenPlaces;
        for (int i = 0; i < chosen.Size(); i++)
            chosenPlaces.push_back(static_cast<NSUInteger>(list->GetSortIndexByPage(chosen[i].Ptr())));
        std::sort(chosenPlaces.begin(), chosenPlaces.end());
        EXPECT_EQ(c.selected, chosenPlaces) << "row " << c.grab;
        EXPECT_EQ(grabbed, list->GetPageBySortIndex(static_cast<int>(c.selected.front())));
        EXPECT_EQ(shown, document->highlightedPage()) << "row " << c.grab;
        EXPECT_EQ(c.highlighted, document->highlightedPageIndex()) << "row " << c.grab;
        // Every row shows its page, marked as selected or not as the list has it, and drawn so.
        stale.clear();
        undrawn.clear();
        LookAfterNextDisplay();
        ASSERT_FALSE(pages->listView()->visibleItems().empty());
        for (const NSRef<CVQListViewItem>& row : pages->listView()->visibleItems()) {
            EXPECT_EQ(0, stale[row->index()]) << "row " << row->index();
            EXPECT_EQ(0, undrawn[row->index()]) << "row " << row->index();
            EXPECT_EQ(pages->listView()->selectedIndexes()->containsIndex(row->index()), row->selected()) << "row " << row->index();
        }
    }
}

}  // namespace
