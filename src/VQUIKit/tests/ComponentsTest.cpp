/*
 * Exercises the split view, tab bar, matrix, tab view controller and accordion through their
 * public calls and through synthetic mouse and key events sent to real windows. The delegates and
 * controllers defined here supply fixed content, and the delegates log the callbacks the tests
 * care about, so a test compares a short list of strings or a few frames with numbers worked out
 * by hand. Animated changes are followed by RunFor, which has to cover the length of the slide
 * before final sizes are read. Tests share the Components fixture, which points user defaults at a
 * folder of their own, so stored settings neither leak in nor survive a test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include "KitTestSupport.h"
#include "Cocoa/NSKitSupport.h"
#include "Cocoa/NSUserDefaults.h"
#include "VQUIKit/VQAccordion.h"
#include "VQUIKit/VQSplitView.h"
#include "VQUIKit/VQTabBar.h"

namespace {
// Turns a thrown NSException into its reason text, so that a test can compare the message. A call
// that throws nothing gives an empty string, and an exception of another type passes through and
// fails the test.
std::string ReasonOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const NSException& e) {
        return e.reason()->UTF8String();
    }
    return "";
}

// Two stacked panes in a window that is key and main. The members are destroyed in reverse order
// of declaration, so the window reference goes first and the split view reference last.
struct SplitFixture {
    explicit SplitFixture(bool vertical = false)
    {
        // The height is 501 so that the panes keep whole sizes: 300 + 1 for the divider + 200. The
        // second pane therefore starts at 301.
        split = NSMake<CVQSplitView>(NSMakeRect(0, 0, 400, 501));
        split->setVertical(vertical);
        first = NSMake<NSView>(NSMakeRect(0, 0, 400, 300));
        second = NSMake<NSView>(NSMakeRect(0, 0, 400, 200));
        split->addSubview(first);
        split->addSubview(second);
        split->adjustSubviews();
        window = NSMake<NSWindow>(NSMakeRect(0, 0, 400, 501), NSTitledWindowMask, NSBackingStoreBuffered, false);
        window->setContentView(split);
        window->makeKeyAndOrderFront();
        // The divider's colour depends on whether its window is main, so the colour test relies on
        // this call.
        window->makeMainWindow();
    }
    NSRef<CVQSplitView> split;
    NSRef<NSView> first, second;
    NSRef<NSWindow> window;
};

// Logs each collapse and expansion with the pane's index, so "collapse 1" means the second pane.
class SplitDelegate : public NSObject, public CVQSplitViewDelegate {
public:
    std::vector<std::string> log;
    bool answerMin = false;
    // Stands in for respondsToSelector: an optional callback counts as implemented when its
    // selector is matched here. The minimum size is offered just when answerMin is set, which lets
    // one class serve tests with and without a minimum.
    bool answersSelector(SEL s) const override
    {
        return (answerMin && sel_isEqual(s, "splitView:minSizeOfSubview:")) || sel_isEqual(s, "splitView:didCollapseSubview:") ||
               sel_isEqual(s, "splitView:didExpandSubview:");
    }
    NSSize splitViewMinSizeOfSubview(CVQSplitView*, NSView*) override { return NSMakeSize(120, 120); }
    void splitViewDidCollapseSubview(CVQSplitView* s, NSView* v) override
    {
        log.push_back("collapse " + std::to_string(s->indexOfSubview(v)));
    }
    void splitViewDidExpandSubview(CVQSplitView* s, NSView* v) override
    {
        log.push_back("expand " + std::to_string(s->indexOfSubview(v)));
    }
    CGFloat constrainMaxCoordinate(NSSplitView*, CGFloat, NSInteger) override { return 400; }
    bool canCollapseSubview(NSSplitView*, NSView*) override { return true; }
};
}  // namespace

// Gives each test a fresh defaults store. The process id in the folder name keeps test processes
// running at the same time from sharing files.
class Components : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() / ("VQUIKitDefaults" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        // Drops the shared defaults object after the environment variable is set, so that the next
        // use opens the new folder and not values loaded by an earlier test.
        NSUserDefaults::resetStandardUserDefaults();
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    VirtualClock clock{1000.0};
    std::filesystem::path folder;
};

TEST_F(Components, SplitViewCollapsesAndExpandsByCode)
{
    for (bool animated : {false, true}) {
        SplitFixture f;
        EXPECT_DOUBLE_EQ(f.second->frame().origin.y, 301);
        f.split->collapseSubview(f.second, animated);
        // Both rounds wait, so the same expectations hold for the immediate change and for the end
        // of the slide.
        RunFor(0.3);
        // The first pane takes the full 501, including the point the divider used.
        EXPECT_DOUBLE_EQ(f.first->frame().size.height, 501);
        EXPECT_DOUBLE_EQ(f.second->frame().size.height, 0);
        EXPECT_TRUE(f.second->isHidden());
        EXPECT_TRUE(f.split->collapsedSubviewsIndexes()->containsIndex(1));
        f.split->collapseSubview(f.second, animated);  // already collapsed: nothing
        f.split->expandSubview(f.second, animated);
        RunFor(0.3);
        // The height must come from the size remembered at the first collapse. Had the repeated
        // collapse stored the current height again, the pane would come back with 0 instead of
        // 200.
        EXPECT_DOUBLE_EQ(f.second->frame().size.height, 200);
        EXPECT_DOUBLE_EQ(f.first->frame().size.height, 501 - 200 - 1);
        EXPECT_FALSE(f.second->isHidden());
        f.split->expandSubview(f.second, animated);  // not collapsed: nothing
        EXPECT_DOUBLE_EQ(f.second->frame().size.height, 200);
    }
    // Never collapsed: the delegate's minimum, or 200.
    SplitFixture f;
    NSRef<SplitDelegate> d = NSMake<SplitDelegate>();
    d->answerMin = true;
    f.split->setDelegate(d);
    // Sets the height to 0 without going through collapseSubview, so no earlier size is
    // remembered. The toggle still treats the pane as collapsed and opens it to the delegate's
    // 120.
    f.second->setFrameSize(NSMakeSize(400, 0));
    f.split->toggleSubview(f.second, false);
    EXPECT_DOUBLE_EQ(f.second->frame().size.height, 120);
    // Removing a pane forgets its remembered size.
    f.split->collapseSubview(f.second, false);
    EXPECT_DOUBLE_EQ(f.split->rememberedSizeOfSubview(f.second).height, 120);
    f.second->removeFromSuperview();
    EXPECT_DOUBLE_EQ(f.split->rememberedSizeOfSubview(f.second).height, 0);
    // A removed pane has no index in the split view, so toggling it raises an exception instead of
    // doing nothing.
    EXPECT_EQ(ReasonOf([&] { f.split->toggleSubview(f.second, false); }),
              "Invalid parameter not satisfying: subviewIndex != NSNotFound");
}

TEST_F(Components, SplitViewDividerThicknessStyleAndColour)
{
    SplitFixture f;
    // Asking for the thick style has no effect: the style still reads as thin.
    f.split->setDividerStyle(NSSplitViewDividerStyleThick);
    EXPECT_EQ(f.split->dividerStyle(), NSSplitViewDividerStyleThin);
    f.split->setDividerThickness(3);
    // The gap is already 3 with no call to adjustSubviews here, so setting the thickness must lay
    // the panes out again by itself.
    EXPECT_DOUBLE_EQ(f.second->frame().origin.y - CGRectGetMaxY(f.first->frame()), 3);
    // NaN and negative values are refused with an exception, and the previous thickness of 3 stays
    // in force.
    EXPECT_FALSE(ReasonOf([&] { f.split->setDividerThickness(std::nan("")); }).empty());
    EXPECT_FALSE(ReasonOf([&] { f.split->setDividerThickness(-1); }).empty());
    EXPECT_DOUBLE_EQ(f.split->dividerThickness(), 3);
    f.split->setDividerColor(NSColorWithCalibratedRGB(1, 0, 0, 1));
    f.window->display();
    // One point past the end of the first pane lies inside the 3 point divider, even after the
    // cast drops a fraction, so the sample doesn't touch a pane.
    const size_t dividerRow = static_cast<size_t>(CGRectGetMaxY(f.first->frame()) + 1);
    CGPixelRGBA p = CGBitmapContextGetPixel(f.window->backingContext(), 200, dividerRow);
    EXPECT_EQ(p.red, 255);
    EXPECT_EQ(p.green, 0);
    NSRef<NSWindow> other = NSMake<NSWindow>(NSMakeRect(0, 0, 10, 10), NSTitledWindowMask, NSBackingStoreBuffered, false);
    // Another window becoming main takes that status from the first one. Its divider must then be
    // drawn in grey, seen as equal red and green, and a light one, above 150. The window is
    // displayed again first because the pixel is read from its backing store.
    other->makeMainWindow();
    f.window->display();
    p = CGBitmapContextGetPixel(f.window->backingContext(), 200, dividerRow);
    EXPECT_EQ(p.red, p.green);  // desaturated
    EXPECT_GT(p.red, 150);
}

TEST_F(Components, DraggingADividerCollapsesOnceAndExpandsOnce)
{
    SplitFixture f;
    NSRef<SplitDelegate> d = NSMake<SplitDelegate>();
    f.split->setDelegate(d);
    // Takes y in the split view's coordinates and converts it to window coordinates, which mouse
    // events carry. This keeps the numbers below comparable with pane frames.
    auto mouse = [&](NSEventType type, double y) {
        NSApp->sendEvent(NSEvent::mouseEventWithType(type, f.split->convertPointToView(NSMakePoint(200, y), nullptr), 0,
                                                     -1, f.window->windowNumber(), nullptr, 0, 1, 1));
    };
    // The divider covers 300 to 301, so 300.5 grabs it in the middle.
    mouse(NSLeftMouseDown, 300.5);
    // Ten drag events run from 320 to 500, beyond the delegate's maximum of 400. The log must
    // still hold a single collapse, so the report belongs to the change of state and not to each
    // event.
    for (double y = 320; y <= 500; y += 20)
        mouse(NSLeftMouseDragged, y);
    EXPECT_EQ(d->log, (std::vector<std::string>{"collapse 1"}));
    EXPECT_TRUE(f.split->collapsedSubviewsIndexes()->containsIndex(1));
    for (double y = 480; y >= 300; y -= 20)
        mouse(NSLeftMouseDragged, y);
    mouse(NSLeftMouseUp, 300);
    EXPECT_EQ(d->log, (std::vector<std::string>{"collapse 1", "expand 1"}));
    // The press was at 300.5 and the release at 300, so the height may differ from 200 by a
    // fraction of a point.
    EXPECT_NEAR(f.second->frame().size.height, 200, 1);
    // Not in a drag: code that resizes reports nothing.
    f.split->adjustSubviews();
    EXPECT_EQ(d->log.size(), 2u);
}

namespace {
// Serves tab items from a table of groups. Group identifiers are "g" plus the index into that
// table, and the tests change the fields to vary titles, widths and items.
class TabDelegate : public NSObject, public CVQTabBarDelegate {
public:
    // Each inner list is one group and becomes one matrix in the bar. Item names have to be unique
    // across the whole bar, not just within their group.
    std::vector<std::vector<std::string>> groups{{"a", "b", "c"}, {"d", "e"}};
    std::string titled;
    // Width reported by the cell of item "e"; 0 leaves the standard cell size.
    double wideCell = 0;
    std::vector<std::string> log;
    bool answersSelector(SEL s) const override
    {
        return sel_isEqual(s, "tabbar:titleForGroupIdentifier:") || sel_isEqual(s, "tabbar:didSelectItemWithIdentifier:");
    }
    NSRef<NSArray> tabbarGroupIdentifiers(CVQTabBar*) override
    {
        NSRef<NSMutableArray> a = NSMutableArray::array();
        for (size_t g = 0; g < groups.size(); ++g)
            a->addObject(NSStr("g" + std::to_string(g)));
        return a;
    }
    NSRef<NSArray> tabbarItemIdentifiersForGroupIdentifier(CVQTabBar*, NSString* group) override
    {
        NSRef<NSMutableArray> a = NSMutableArray::array();
        // Skips the leading "g" and reads the rest as the index: "g1" gives 1, hence the items d
        // and e. An identifier without a number after its first character would make stoi throw.
        for (const std::string& item : groups[static_cast<size_t>(std::stoi(group->UTF8String() + 1))])
            a->addObject(NSStr(item));
        return a;
    }
    NSRef<NSButtonCell> tabbarCellForItemIdentifier(CVQTabBar*, NSString* item) override
    {
        class WideCell : public CVQTabBarItemCell {
        public:
            double width = 0;
            NSSize cellSize() const override { return width > 0 ? NSMakeSize(width, 20) : CVQTabBarItemCell::cellSize(); }
        };
        NSRef<WideCell> cell = NSMake<WideCell>();
        if (std::string(item->UTF8String()) == "e")
            cell->width = wideCell;
        return cell;
    }
    NSRef<NSString> tabbarTitleForGroupIdentifier(CVQTabBar*, NSString* group) override
    {
        return titled == group->UTF8String() ? NSStr("Group") : nullptr;
    }
    void tabbarDidSelectItemWithIdentifier(CVQTabBar*, NSString* item) override { log.push_back(item->UTF8String()); }
};
}  // namespace

TEST_F(Components, TabBarSizesAndSelection)
{
    // The plain width is 3 * 50 + 32 + 2 * 50 = 282: two groups with a gap of 32 between them. A
    // group title adds 24 to the height. A cell 60 wide makes both columns of its group 62, not
    // just its own, and leaves the other group at 50.
    struct Case {
        const char* titled;
        double wideCell;
        NSSize size;
    } cases[] = {{"", 0, {282, 70}}, {"g1", 0, {282, 94}}, {"", 60, {3 * 50 + 32 + 2 * 62, 70}}};
    for (const Case& c : cases) {
        NSRef<TabDelegate> d = NSMake<TabDelegate>();
        d->titled = c.titled;
        d->wideCell = c.wideCell;
        NSRef<CVQTabBar> bar = NSMake<CVQTabBar>(NSMakeRect(0, 0, 400, 100));
        bar->setDelegate(d);
        // The size is right straight after setDelegate, with no call to reloadItems.
        EXPECT_TRUE(CGSizeEqualToSize(bar->intrinsicContentSize(), c.size))
            << bar->intrinsicContentSize().width << " x " << bar->intrinsicContentSize().height;
    }

    NSRef<TabDelegate> d = NSMake<TabDelegate>();
    NSRef<CVQTabBar> bar = NSMake<CVQTabBar>(NSMakeRect(0, 0, 400, 100));
    bar->setDelegate(d);
    // Centred: (400 − 282) / 2 = 59.
    EXPECT_DOUBLE_EQ(bar->matrices()[0]->frame().origin.x, 59);
    // The second matrix starts after the first group's 150 and the gap of 32, at 241.
    EXPECT_DOUBLE_EQ(bar->matrices()[1]->frame().origin.x, 59 + 150 + 32);
    NSRef<NSWindow> w = NSMake<NSWindow>(NSMakeRect(0, 0, 400, 100), NSTitledWindowMask, NSBackingStoreBuffered, false);
    w->setContentView(bar);
    // Sends the press and the release, as a full click needs both. The bar is the window's content
    // view, so x can be given in the bar's own coordinates.
    auto click = [&](double x) {
        for (NSEventType t : {NSLeftMouseDown, NSLeftMouseUp})
            NSApp->sendEvent(NSEvent::mouseEventWithType(t, NSMakePoint(x, 35), 0, -1, w->windowNumber(), nullptr, 0, 1, 1));
    };
    // In both groups the second column spans 50 to 100, so 75 is its middle. The clicks land at x
    // = 134 and x = 316.
    click(59 + 75);  // b
    click(59 + 182 + 75);  // e
    EXPECT_EQ(d->log, (std::vector<std::string>{"b", "e"}));
    EXPECT_STREQ(bar->selectedIdentifier()->UTF8String(), "e");
    EXPECT_EQ(bar->cellForItemIdentifier(NSStr("b"))->state(), NSOffState);
    EXPECT_EQ(bar->cellForItemIdentifier(NSStr("e"))->state(), NSOnState);
    // Selecting the item that is already selected adds no entry to the log.
    bar->selectItemWithIdentifier(NSStr("e"));
    EXPECT_EQ(d->log.size(), 2u);
    // An unknown identifier clears the selection and switches the old cell off; it doesn't leave
    // "e" selected.
    bar->selectItemWithIdentifier(NSStr("nothing"));
    EXPECT_EQ(bar->selectedIdentifier(), nullptr);
    EXPECT_EQ(bar->cellForItemIdentifier(NSStr("e"))->state(), NSOffState);

    // "b" now stands in two groups. Lookup by identifier would be ambiguous, so the reload raises
    // an exception that names the item.
    d->groups = {{"a", "b"}, {"b"}};
    EXPECT_EQ(ReasonOf([&] { bar->reloadItems(); }), "Duplicated item identifier \"b\"");
}

TEST_F(Components, MatrixDividers)
{
    NSRef<CVQMatrix> m = NSMake<CVQMatrix>(NSZeroRect);
    m->addRowWithCells({NSMake<NSButtonCell>(), NSMake<NSButtonCell>(), NSMake<NSButtonCell>()});
    m->setCellSize(NSMakeSize(40, 30));
    m->setIntercellSpacing(NSMakeSize(6, 0));
    m->sizeToCells();
    m->setDividerThickness(2);
    // Dividers are centred in the gap between columns. The first gap runs from 40 to 46, so a
    // divider of 2 starts at 40 + (6 - 2) / 2 = 42; the next is one column and one gap further, at
    // 42 + 46 = 88.
    EXPECT_TRUE(NSEqualRects(m->rectForDividerAtIndex(0), NSMakeRect(42, 0, 2, 30)));
    EXPECT_TRUE(NSEqualRects(m->rectForDividerAtIndex(1), NSMakeRect(88, 0, 2, 30)));
    // Three columns have two gaps, so index 2 is already out of range.
    EXPECT_EQ(ReasonOf([&] { m->rectForDividerAtIndex(2); }),
              "Invalid parameter not satisfying: index < self.numberOfColumns - 1");
    // A divider wider than the gap of 6 is accepted by the setter; the exception comes when its
    // rectangle is asked for.
    m->setDividerThickness(8);
    EXPECT_EQ(ReasonOf([&] { m->rectForDividerAtIndex(0); }),
              "Invalid parameter not satisfying: self.dividerThickness <= self.intercellSpacing.width");
}

namespace {
// A tab controller with a bar and plain pages. Each page carries its tab's identifier, which is
// how Shown tells which one is on screen.
class PanesController : public CVQTabViewController {
public:
    std::vector<std::string> tabs{"general", "languages", "export"};
    NSRef<NSArray> tabIdentifiers() override
    {
        // With no tabs the controller gets null and not an empty array, which is the case the end
        // of the autosave test covers.
        if (tabs.empty())
            return nullptr;
        NSRef<NSMutableArray> a = NSMutableArray::array();
        for (const std::string& t : tabs)
            a->addObject(NSStr(t));
        return a;
    }
    NSRef<NSView> viewForTabIdentifier(NSString* identifier) override
    {
        // The page is made much smaller than the space below the bar, so a later frame of 400 x
        // 230 shows that the controller resized it.
        NSRef<NSView> v = NSMake<NSView>(NSMakeRect(0, 0, 10, 10));
        NSViewSetIdentifier(v, identifier);
        return v;
    }
    // Builds the view in code. The bar takes the top 70 of 300 points, and both the bar and the
    // root view are set before vqviewDidLoad is called.
    void loadView() override
    {
        NSRef<NSView> root = NSMake<NSView>(NSMakeRect(0, 0, 400, 300));
        NSRef<CVQTabBar> bar = NSMake<CVQTabBar>(NSMakeRect(0, 230, 400, 70));
        root->addSubview(bar);
        setTabbar(bar);
        setView(root);
        vqviewDidLoad();
    }
};
// Gives the identifier of the page on screen, or an empty string when there is none.
std::string Shown(PanesController* c)
{
    return c->currentView() ? NSViewIdentifier(c->currentView())->UTF8String() : "";
}
}  // namespace

TEST_F(Components, TabViewControllerRemembersItsTab)
{
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    {
        NSRef<PanesController> c = NSMake<PanesController>();
        // Asking for the view makes the controller load it. Here the autosave name follows
        // afterwards, while the cases below set it first, so restoring must work in both orders.
        c->view();
        EXPECT_EQ(Shown(c), "");  // no autosave name: nothing until a tab is chosen
        c->setAutosaveName(NSStr("settingsTab"));
        EXPECT_EQ(Shown(c), "general");  // nothing stored: the first tab, stored
        EXPECT_STREQ(defaults->stringForKey(NSStr("settingsTab"))->UTF8String(), "general");
        // This choice has to be stored too: the first case below expects "languages" after the
        // defaults are read again.
        c->selectTabWithIdentifier(NSStr("languages"));
        EXPECT_TRUE(NSEqualRects(c->currentView()->frame(), NSMakeRect(0, 0, 400, 230)));
        EXPECT_STREQ(c->tabbar()->selectedIdentifier()->UTF8String(), "languages");
    }
    NSUserDefaults::resetStandardUserDefaults();  // a restart reads the file again
    // The cases run in order against one store. The first adds nothing and finds "languages" from
    // the block above. The second names a tab that doesn't exist. The third stores a number, which
    // must not be taken as an index: 2 would be "export", but the first tab is expected.
    struct Case {
        NSRef<NSObject> stored;
        const char* shown;
    } cases[] = {{nullptr, "languages"}, {NSStr("gone"), "general"}, {NSNumber::numberWithInt(2), "general"}};
    for (Case& k : cases) {
        if (k.stored)
            NSUserDefaults::standardUserDefaults()->setObject(k.stored, NSStr("settingsTab"));
        NSRef<PanesController> c = NSMake<PanesController>();
        c->setAutosaveName(NSStr("settingsTab"));
        c->view();
        EXPECT_EQ(Shown(c), k.shown);
    }
    // Without tabs there is nothing to show, and the stored value, still present from the cases
    // above, must be removed.
    NSRef<PanesController> none = NSMake<PanesController>();
    none->tabs.clear();
    none->setAutosaveName(NSStr("settingsTab"));
    none->view();
    EXPECT_EQ(Shown(none), "");
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->objectForKey(NSStr("settingsTab")).get(), nullptr);
}

// A controller that keeps its pages, each with a field: Tab from the tab bar goes into the page
// shown, whether a click on the bar or the code chose it, never into a page shown before.
TEST_F(Components, TabGoesFromTheTabBarIntoTheChosenPage)
{
    // Returns the same view whenever a tab is chosen again, unlike its base class, which makes a
    // new one. Kept pages bring their old key-view links back with them, and that is the situation
    // under test.
    class KeptPanes : public PanesController {
    public:
        std::map<std::string, NSRef<NSView>> kept;
        NSRef<NSView> viewForTabIdentifier(NSString* identifier) override
        {
            // The reference points into the map, where a first lookup inserts an empty entry, so
            // assigning to it below is what keeps the page.
            NSRef<NSView>& page = kept[identifier->UTF8String()];
            if (!page) {
                page = NSMake<NSView>(NSMakeRect(0, 0, 10, 10));
                NSViewSetIdentifier(page, identifier);
                // The field is named after its page, so the result of PressTab tells which page
                // received the focus.
                page->addSubview(NSMake<CKeyField>(identifier->UTF8String(), NSMakeRect(10, 150, 150, 25)));
            }
            return page;
        }
    };
    NSRef<KeptPanes> c = NSMake<KeptPanes>();
    NSRef<NSWindow> w = NSMake<NSWindow>(NSMakeRect(0, 0, 400, 300), NSTitledWindowMask, NSBackingStoreBuffered, false);
    w->setContentView(c->view());
    w->makeKeyAndOrderFront();
    c->selectTabWithIdentifier(NSStr("general"));
    EXPECT_EQ(c->view()->nextKeyView(), c->currentView());
    NSMatrix* matrix = c->tabbar()->matrices()[0];
    // Clicks the centre of a column's cell, converted from matrix to window coordinates. Columns
    // follow the order of tabs: 0 is "general" and 2 is "export".
    auto clickTab = [&](NSInteger column) {
        const NSRect cell = matrix->cellFrameAtRow(0, column);
        const NSPoint p = matrix->convertPointToView(NSMakePoint(CGRectGetMidX(cell), CGRectGetMidY(cell)), nullptr);
        for (NSEventType t : {NSLeftMouseDown, NSLeftMouseUp})
            NSApp->sendEvent(NSEvent::mouseEventWithType(t, p, 0, -1, w->windowNumber(), nullptr, 0, 1, 1));
    };
    // Each step starts from the page the previous one left. The first does nothing and checks the
    // state after the selection above; the last returns to a page that was shown before and then
    // replaced.
    const struct {
        const char* how;
        std::function<void()> choose;
        const char* page;
    } steps[] = {{"first field", [] {}, "general"},
                 {"click", [&] { clickTab(2); }, "export"},
                 {"code", [&] { c->selectTabWithIdentifier(NSStr("languages")); }, "languages"},
                 {"click back", [&] { clickTab(0); }, "general"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.how);
        step.choose();
        EXPECT_EQ(Shown(c), step.page);
        EXPECT_EQ(c->view()->nextKeyView(), c->currentView());
        // Each step starts with the focus on the bar. Tab must enter the chosen page's field, and
        // Shift-Tab must lead back to the matrix, which isn't a named field and so gives an empty
        // string.
        ASSERT_TRUE(w->makeFirstResponder(matrix));
        EXPECT_EQ(PressTab(w), step.page);
        EXPECT_EQ(PressTab(w, NSShiftKeyMask), "");
        EXPECT_EQ(w->firstResponder(), matrix);
    }

    // An item cell that draws marks its frame for the keyboard focus ring on the matrix.
    w->display();
    // The flag must be clear beforehand, or the check after drawTitle would prove nothing. The
    // window is displayed again before drawImage for the same reason.
    ASSERT_FALSE(matrix->needsDisplay());
    auto* cell = static_cast<NSButtonCell*>(matrix->cellAtRow(0, 1));
    cell->drawTitle(cell->title(), matrix->cellFrameAtRow(0, 1), matrix);
    EXPECT_TRUE(matrix->needsDisplay());
    w->display();
    cell->drawImage(nullptr, matrix->cellFrameAtRow(0, 1), matrix);
    EXPECT_TRUE(matrix->needsDisplay());
}

namespace {
// Supplies three items, each with content 120 high, and logs the expand and collapse callbacks.
class AccordionDelegate : public NSObject, public CVQAccordionViewDelegate {
public:
    std::vector<std::string> log;
    // Lets a test reach the item views by identifier. It also holds references to them, so the
    // plain pointers taken from it stay valid while the delegate lives and the entries aren't
    // replaced.
    std::map<std::string, NSRef<CVQAccordionItemView>> made;
    bool answersSelector(SEL s) const override
    {
        return sel_isEqual(s, "accordionView:didExpandItemWithIdentifier:") ||
               sel_isEqual(s, "accordionView:didCollapseItemWithIdentifier:");
    }
    NSRef<NSArray> accordionViewItemIdentifiers(CVQAccordionView*) override
    {
        return NSArray::arrayWithObjects({NSStr("pages").get(), NSStr("layout").get(), NSStr("export_1").get()});
    }
    NSRef<CVQAccordionItemView> accordionViewViewForItemIdentifier(CVQAccordionView*, NSString* identifier) override
    {
        NSRef<CVQAccordionItemView> item = NSMake<CVQAccordionItemView>(NSMake<NSView>(NSMakeRect(0, 0, 200, 120)));
        item->setTitle(identifier);
        made[identifier->UTF8String()] = item;
        return item;
    }
    void accordionViewDidExpandItemWithIdentifier(CVQAccordionView*, NSString* id) override
    {
        log.push_back(std::string("expand ") + id->UTF8String());
    }
    void accordionViewDidCollapseItemWithIdentifier(CVQAccordionView*, NSString* id) override
    {
        log.push_back(std::string("collapse ") + id->UTF8String());
    }
};
}  // namespace

TEST_F(Components, AccordionOpensOneItemAtATime)
{
    NSRef<CVQAccordionView> accordion = NSMake<CVQAccordionView>(NSMakeRect(0, 0, 200, 400));
    NSRef<AccordionDelegate> d = NSMake<AccordionDelegate>();
    accordion->setDelegate(d);
    accordion->reloadItems();
    CVQAccordionItemView* pages = d->made["pages"];
    CVQAccordionItemView* layout = d->made["layout"];
    CVQAccordionItemView* exporting = d->made["export_1"];
    // All items start closed, with just the header's 28 points showing, and are stacked without
    // gaps.
    for (CVQAccordionItemView* item : {pages, layout, exporting}) {
        EXPECT_FALSE(item->isExpanded());
        EXPECT_DOUBLE_EQ(item->frame().size.height, 28);
        EXPECT_DOUBLE_EQ(item->frame().size.width, 200);
    }
    EXPECT_DOUBLE_EQ(layout->frame().origin.y, CGRectGetMaxY(pages->frame()));
    EXPECT_DOUBLE_EQ(exporting->frame().origin.y, CGRectGetMaxY(layout->frame()));

    accordion->expandItemWithIdentifier(NSStr("layout"), true);
    // Stops partway through the slide. The item already counts as expanded, but its height is
    // still between 28 and 28 + 120 = 148 and its content has no superview yet.
    RunFor(0.07);
    EXPECT_TRUE(layout->isExpanded());
    EXPECT_EQ(layout->contentView()->superview(), nullptr);  // shown when the slide ends
    EXPECT_GT(layout->frame().size.height, 28);
    EXPECT_LT(layout->frame().size.height, 148);
    RunFor(0.2);
    EXPECT_EQ(layout->contentView()->superview(), layout);
    EXPECT_DOUBLE_EQ(layout->frame().size.height, 148);
    // The last item sits below one closed and one open item: 28 + 148 = 176.
    EXPECT_DOUBLE_EQ(exporting->frame().origin.y, 28 + 148);
    EXPECT_TRUE(NSEqualRects(layout->contentView()->frame(), NSMakeRect(0, 0, 200, 120)));
    EXPECT_FALSE(pages->isExpanded());
    EXPECT_FALSE(exporting->isExpanded());

    accordion->toggleItemWithIdentifier(NSStr("layout"), false);
    EXPECT_FALSE(layout->isExpanded());
    EXPECT_DOUBLE_EQ(layout->frame().size.height, 28);

    // A header click opens the item and tells the delegate.
    pages->button()->performClick(nullptr);
    RunFor(0.3);
    EXPECT_TRUE(pages->isExpanded());
    // The log holds this one entry although "layout" was expanded and collapsed earlier: changes
    // made by code aren't reported, the header click is.
    EXPECT_EQ(d->log, (std::vector<std::string>{"expand pages"}));

    NSRef<NSWindow> w = NSMake<NSWindow>(NSMakeRect(0, 0, 200, 400), NSTitledWindowMask, NSBackingStoreBuffered, false);
    w->setContentView(accordion);
    const NSUInteger loops = w->keyViewLoopRecalculations();
    // An unknown identifier leaves the open item open, yet the window's key-view loop is still
    // recalculated exactly once.
    accordion->expandItemWithIdentifier(NSStr("nothing"), false);
    EXPECT_TRUE(pages->isExpanded());
    EXPECT_EQ(w->keyViewLoopRecalculations(), loops + 1);

    // Reloading without a delegate keeps the three existing item views instead of emptying the
    // accordion.
    accordion->setDelegate(nullptr);
    accordion->reloadItems();
    EXPECT_EQ(accordion->subviews().size(), 3u);
}

// The key-view loop follows the accordion: Tab from a field above it goes into the content of the
// item opened last (shown at once or at the end of its slide), not into one closed since.
TEST_F(Components, TabGoesIntoTheOpenedAccordionItem)
{
    for (const bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated" : "at once");
        // Puts a named field into each item's content, so that PressTab can tell which item the
        // focus went into.
        class FieldsDelegate : public AccordionDelegate {
        public:
            NSRef<CVQAccordionItemView> accordionViewViewForItemIdentifier(CVQAccordionView*, NSString* identifier) override
            {
                NSRef<NSView> content = NSMake<NSView>(NSMakeRect(0, 0, 200, 120));
                content->addSubview(NSMake<CKeyField>(identifier->UTF8String(), NSMakeRect(10, 40, 150, 25)));
                NSRef<CVQAccordionItemView> item = NSMake<CVQAccordionItemView>(content);
                made[identifier->UTF8String()] = item;
                return item;
            }
        };
        NSRef<NSWindow> w = NSMake<NSWindow>(NSMakeRect(0, 0, 200, 450), NSTitledWindowMask, NSBackingStoreBuffered, false);
        NSRef<NSView> content = NSMake<NSView>(NSMakeRect(0, 0, 200, 450));
        w->setContentView(content);
        NSRef<CKeyField> top = NSMake<CKeyField>("top", NSMakeRect(10, 415, 150, 25));
        content->addSubview(top);
        NSRef<CVQAccordionView> accordion = NSMake<CVQAccordionView>(NSMakeRect(0, 0, 200, 400));
        content->addSubview(accordion);
        NSRef<FieldsDelegate> d = NSMake<FieldsDelegate>();
        accordion->setDelegate(d);
        accordion->reloadItems();
        w->makeKeyAndOrderFront();
        for (const char* item : {"pages", "layout", "export_1"}) {
            SCOPED_TRACE(item);
            accordion->expandItemWithIdentifier(NSStr(item), animated);
            // The wait matters in the animated round: the content joins the view tree when the
            // slide ends, and until then its field can't be reached by Tab.
            RunFor(0.3);
            ASSERT_TRUE(w->makeFirstResponder(top));
            EXPECT_EQ(PressTab(w), item);
            // The second Tab returns straight to the top field, so the items opened earlier have
            // left the loop.
            EXPECT_EQ(PressTab(w), "top");
        }
        accordion->collapseItemWithIdentifier(NSStr("export_1"), animated);
        RunFor(0.3);
        // The focus is still on the top field from the last round. With every item closed it is
        // the sole stop, so Tab comes back to it.
        EXPECT_EQ(PressTab(w), "top");
    }
}
