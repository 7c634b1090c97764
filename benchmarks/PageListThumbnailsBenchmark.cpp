// Scrolling the page list's rows one at a time over 200 page thumbnails, drawn offscreen: the time
// per row with a cold thumbnail cache (the thumbnails made in the background while the list
// scrolls) and with a warm one, and how many thumbnails were made on the main thread (none may be).
// The rows are the page list's: the kit's titled rows with their thumbnails from the page list's
// cache, over page images of A4 at 100 dpi.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Cocoa/NSApplication.h"
#include "Cocoa/NSRunLoop.h"
#include "CoreGraphics/CGContext.h"
#include "PageThumbnails.h"
#include "VQUIKit/VQListView.h"

namespace {

using PelmarkHost::CThumbnailCache;

constexpr int Pages = 200;
constexpr double RowHeight = 64;

// A page: white paper with grey lines of "text" in a column, its number of lines its own.
bool WritePage(const std::string& path, int number)
{
    const size_t width = 827, height = 1169;
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(nullptr, width, height, 8, 0, space, kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder32Little);
    CGColorSpaceRelease(space);
    CGContextSetRGBFillColor(context, 1, 1, 1, 1);
    CGContextFillRect(context, CGRectMake(0, 0, width, height));
    CGContextSetRGBFillColor(context, 0.1, 0.1, 0.1, 1);
    for (int line = 0; line < 20 + number % 30; line++)
        CGContextFillRect(context, CGRectMake(80, static_cast<CGFloat>(height) - 100 - line * 30, 500 + (line * 37 % 160), 12));
    const bool written = CGBitmapContextWritePNG(context, path.c_str());
    CGContextRelease(context);
    return written;
}

class PageRows : public NSObject, public CVQListViewDataSource, public CVQListViewDelegate {
public:
    std::vector<std::string> files;
    CThumbnailCache* thumbnails = nullptr;
    bool answersSelector(SEL s) const override
    {
        return sel_isEqual(s, "numberOfItemsInListView:") || sel_isEqual(s, "listView:itemAtIndex:") ||
               sel_isEqual(s, "listViewHeightOfRow:");
    }
    NSUInteger numberOfItemsInListView(CVQListView*) override { return files.size(); }
    NSRef<CVQListViewItem> listViewItemAtIndex(CVQListView* list, NSUInteger index) override
    {
        NSRef<CVQListViewItem> reused = list->dequeueReusableItem();
        NSRef<CVQTitledListViewItem> item =
            reused ? NSDynamicCast<CVQTitledListViewItem>(reused) : NSMake<CVQTitledListViewItem>();
        item->setTitle("Page " + std::to_string(index + 1));
        item->setSubtitle("not read");
        thumbnails->showIn(item.get(), files[index]);
        return item;
    }
    double listViewHeightOfRow(CVQListView*) override { return RowHeight; }
};

struct Result {
    double perRow = 0;        // microseconds a row: scroll, draw, deliver what the worker made
    double allMade = 0;       // seconds until every thumbnail of the list was there
    size_t madeOnMain = 0;    // thumbnails made on the main thread during the run
    size_t made = 0;          // thumbnails made during the run
};

// Scrolls the list over every row, one row a step (to the top of the next row), drawing the window
// after each step.
Result Scroll(PageRows* rows, CThumbnailCache& cache)
{
    NSRef<NSWindow> window = NSMake<NSWindow>(NSMakeRect(0, 0, 200, 640), NSTitledWindowMask, NSBackingStoreBuffered, false);
    NSRef<NSScrollView> scroll = NSMake<NSScrollView>(NSMakeRect(0, 0, 200, 640));
    window->setContentView(scroll);
    NSRef<CVQListView> list = NSMake<CVQListView>(NSMakeRect(0, 0, 200, 640));
    scroll->setDocumentView(list);
    cache.onReady = [&](const std::string& path) {
        for (const NSRef<CVQListViewItem>& shown : list->visibleItems())
            if (shown->index() < rows->files.size() && rows->files[shown->index()] == path)
                cache.showIn(dynamic_cast<CVQTitledListViewItem*>(shown.get()), path);
    };
    const size_t onMainBefore = CThumbnailCache::MadeOnMainThread(), madeBefore = CThumbnailCache::MadeCount();
    list->setDataSource(rows);
    list->setDelegate(rows);
    list->reloadData();
    window->display();

    Result result;
    const auto start = std::chrono::steady_clock::now();
    for (int step = 1; step < Pages; ++step) {
        scroll->contentView()->scrollToPoint(NSMakePoint(0, list->rectForItemAtIndex(static_cast<NSUInteger>(step)).origin.y));
        NSRunLoop::mainRunLoop()->runOnce();
        window->display();
    }
    const auto scrolled = std::chrono::steady_clock::now();
    result.perRow = std::chrono::duration<double>(scrolled - start).count() * 1e6 / (Pages - 1);
    // The rows scrolled past are made in the background; wait for the last of them.
    while (!cache.idle()) {
        NSRunLoop::mainRunLoop()->runOnce();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    NSRunLoop::mainRunLoop()->runOnce();
    result.allMade = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.madeOnMain = CThumbnailCache::MadeOnMainThread() - onMainBefore;
    result.made = CThumbnailCache::MadeCount() - madeBefore;
    cache.onReady = nullptr;
    list->setDataSource(nullptr);
    list->setDelegate(nullptr);
    return result;
}

}  // namespace

int main()
{
    NSAutoreleasePool pool;
    char pattern[] = "/tmp/PageListThumbnails-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const std::string folder = pattern;
    NSRef<PageRows> rows = NSMake<PageRows>();
    for (int i = 0; i < Pages; i++) {
        rows->files.push_back(folder + "/page" + std::to_string(i) + ".png");
        if (!WritePage(rows->files.back(), i)) {
            std::fprintf(stderr, "cannot write %s\n", rows->files.back().c_str());
            return 1;
        }
    }
    CThumbnailCache cache(NSMakeSize(40, 56));
    rows->thumbnails = &cache;
    const Result cold = Scroll(rows.get(), cache);
    const Result warm = Scroll(rows.get(), cache);
    std::filesystem::remove_all(folder);

    std::printf("%d pages of 827 x 1169 pixels, rows of %.0f points in a list of 640\n", Pages, RowHeight);
    std::printf("cold cache  %8.1f us/row  thumbnails made %zu (on the main thread %zu), all there after %.2f s\n",
                cold.perRow, cold.made, cold.madeOnMain, cold.allMade);
    std::printf("warm cache  %8.1f us/row  thumbnails made %zu (on the main thread %zu)\n", warm.perRow, warm.made,
                warm.madeOnMain);
    std::printf("thumbnails made on the main thread while scrolling: %zu (target 0)\n", cold.madeOnMain + warm.madeOnMain);
    return cold.madeOnMain + warm.madeOnMain == 0 && warm.made == 0 ? 0 : 1;
}
