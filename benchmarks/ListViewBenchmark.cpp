// Scrolling a list view one row at a time through 100,000 items and through 100 items: the cost
// per step, the item views alive and the rows the data source is asked for.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>

#include "Cocoa/NSApplication.h"
#include "Cocoa/NSClock.h"
#include "VQUIKit/VQListView.h"

namespace {
// Counts live CountedItem objects across both runs. Nothing resets it, so items left over from the
// small run would show up in the large run's maxAlive.
std::atomic<long> alive{0};

class CountedItem : public CVQListViewItem {
public:
    CountedItem() { ++alive; }
    ~CountedItem() override { --alive; }
};

class Source : public NSObject, public CVQListViewDataSource, public CVQListViewDelegate {
public:
    NSUInteger count = 0;
    long asked = 0;
    // Only these three selectors get a yes, so a callback added to this class later has to be
    // named here too.
    bool answersSelector(SEL s) const override
    {
        return sel_isEqual(s, "numberOfItemsInListView:") || sel_isEqual(s, "listView:itemAtIndex:") ||
               sel_isEqual(s, "listViewHeightOfRow:");
    }
    NSUInteger numberOfItemsInListView(CVQListView*) override { return count; }
    // Every request counts, whether a reused view or a new one answers it. A CountedItem is made
    // only when the list has none to hand back, so alive grows only when reuse falls short.
    NSRef<CVQListViewItem> listViewItemAtIndex(CVQListView* list, NSUInteger) override
    {
        ++asked;
        NSRef<CVQListViewItem> item = list->dequeueReusableItem();
        return item ? item : NSMake<CountedItem>();
    }
    double listViewHeightOfRow(CVQListView*) override { return 50; }
};

struct Result {
    double perStep;  // microseconds
    long maxAlive;
    long asked;
    long steps;
    NSUInteger rows;
};

Result Scroll(NSUInteger items)
{
    // Made before the views, so this reference is dropped after theirs on return.
    NSRef<Source> source = NSMake<Source>();
    source->count = items;
    NSRef<NSWindow> window = NSMake<NSWindow>(NSMakeRect(0, 0, 200, 300), NSTitledWindowMask, NSBackingStoreBuffered, false);
    NSRef<NSScrollView> scroll = NSMake<NSScrollView>(NSMakeRect(0, 0, 200, 300));
    window->setContentView(scroll);
    NSRef<CVQListView> list = NSMake<CVQListView>(NSMakeRect(0, 0, 200, 300));
    scroll->setDocumentView(list);
    list->setDataSource(source);
    list->setDelegate(source);
    list->reloadData();
    // Rows asked for by the first fill are left out of the result, while the views it made do
    // count in maxAlive.
    const long askedAtStart = source->asked;
    long maxAlive = alive.load();
    // 100 items give 94 steps, the last to offset 94 * 60 = 5640. With six items or fewer there
    // would be no steps to divide the time by.
    const long steps = static_cast<long>(items) - 6;
    const auto start = std::chrono::steady_clock::now();
    for (long step = 1; step <= steps; ++step) {
        scroll->contentView()->scrollToPoint(NSMakePoint(0, static_cast<double>(step) * 60));
        maxAlive = std::max(maxAlive, alive.load());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return Result{seconds * 1e6 / static_cast<double>(steps), maxAlive, source->asked - askedAtStart, steps,
                  list->cachedNumberOfVisibleItems()};
}
}  // namespace

int main()
{
    VirtualClock clock;
    NSAutoreleasePool pool;
    const Result small = Scroll(100);
    const Result large = Scroll(100000);
    for (const auto& [name, r] : {std::pair{"100 items", small}, std::pair{"100000 items", large}})
        std::printf("%-13s %8.2f us/step  rows loaded %lu  item views alive at most %ld  rows asked %ld in %ld steps\n",
                    name, r.perStep, r.rows, r.maxAlive, r.asked, r.steps);
    const double ratio = large.perStep / small.perStep;
    std::printf("cost per step, 100000 against 100 items: %.2f (target at most 1.5)\n", ratio);
    // With 7 rows loaded, up to 8 views may be alive. The small run is only the base of the ratio:
    // 3 us against 2 us gives 1.5 and still passes.
    const bool ok = ratio <= 1.5 && large.maxAlive <= static_cast<long>(large.rows) + 1 && large.asked <= large.steps;
    return ok ? 0 : 1;
}
