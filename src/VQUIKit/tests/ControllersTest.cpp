/*
 * Checks the view and window controllers without a display of their own making: nib lookup and
 * lazy view loading, closing a window in its three display modes, frame arithmetic for tabbed
 * windows, and the Tab order after a page swap. Small controller subclasses supply the class
 * names, and RegisteredNibs supplies builders that stand in for nib files. Loading a nib runs the
 * builder under the derived or given name, which hands the controller its view or window. The
 * tests share no controllers, so they can run singly or in another order.
 */
#include <gtest/gtest.h>

#include <map>

#include "KitTestSupport.h"

#include "Cocoa/NSAlert.h"
#include "Cocoa/NSApplication.h"
#include "Cocoa/NSClock.h"
#include "Cocoa/NSControl.h"
#include "VQUIKit/VQControllers.h"

namespace {
// Counts the load hooks, so that a second load shows up as a count of 2.
class CPagesPaneViewController : public CVQViewController {
    NS_DECLARE_CLASS(CPagesPaneViewController)
    void vqviewWillLoad() override { ++willLoad; }
    void vqviewDidLoad() override { ++didLoad; }
    int willLoad = 0, didLoad = 0;
};
NS_IMPLEMENT_CLASS(CPagesPaneViewController, CVQViewController)

class CMissingNibViewController : public CVQViewController {
    NS_DECLARE_CLASS(CMissingNibViewController)
};
NS_IMPLEMENT_CLASS(CMissingNibViewController, CVQViewController)

class CSourceWindowController : public CVQWindowController {
    NS_DECLARE_CLASS(CSourceWindowController)
};
NS_IMPLEMENT_CLASS(CSourceWindowController, CVQWindowController)

// A field that refuses to give up first-responder status (its value does not validate).
class StubbornField : public NSView {
public:
    bool acceptsFirstResponder() const override { return true; }
    bool resignFirstResponder() override { return !refuse; }
    bool refuse = true;
};

// Registration happens in the constructor. A test holds this as a function-local static, so the
// names are registered when that test first runs, before it makes a controller, and not again if
// it is repeated in the same process.
struct RegisteredNibs {
    RegisteredNibs()
    {
        NSRegisterNib(NSStr("PagesPaneView"), [](NSObject* owner) {
            // The cast is unchecked: this nib may be loaded only by an owner that is a view
            // controller.
            static_cast<NSViewController*>(owner)->setView(NSMake<NSView>(NSMakeRect(0, 0, 100, 80)));
        });
        NSRegisterNib(NSStr("SourceWindow"), [](NSObject* owner) {
            // The frame, 300 by 200 at (100, 100), is the start for the numbers in the tabbed
            // window test.
            static_cast<NSWindowController*>(owner)->setWindow(
                NSMake<NSWindow>(NSMakeRect(100, 100, 300, 200), NSTitledWindowMask, NSBackingStoreBuffered, false));
        });
    }
};
}  // namespace

TEST(Controllers, NibNamesAndViewLoading)
{
    static RegisteredNibs nibs;
    // The nib name is the class name without its leading C and its trailing Controller.
    EXPECT_STREQ(VQNibNameForClassName("CLanguagesPreferencesViewController")->UTF8String(), "LanguagesPreferencesView");
    EXPECT_STREQ(NSMake<CSourceWindowController>()->defaultNibName()->UTF8String(), "SourceWindow");
    EXPECT_EQ(NSMake<CMissingNibViewController>()->defaultNibName().get(), nullptr);

    NSRef<CPagesPaneViewController> c = NSMake<CPagesPaneViewController>();
    EXPECT_FALSE(c->isViewLoaded());
    // Asking for the view is what loads it, so the check for an unloaded view has to come before.
    NSView* view = c->view();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(c->isViewLoaded());
    // With the view already there, a further load must not run the hooks again: both counts stay
    // at 1.
    c->loadView();
    EXPECT_EQ(c->willLoad, 1);
    EXPECT_EQ(c->didLoad, 1);
    EXPECT_FALSE(c->isViewVisible());  // in no window
    NSRef<NSWindow> w = NSMake<NSWindow>(NSMakeRect(0, 0, 200, 200), NSTitledWindowMask, NSBackingStoreBuffered, false);
    NSRef<NSView> holder = NSMake<NSView>(NSMakeRect(0, 0, 200, 200));
    w->setContentView(holder);
    holder->addSubview(view);
    EXPECT_TRUE(c->isViewVisible());
    // Hiding the ancestor is enough; the view's own hidden flag is not touched.
    holder->setHidden(true);
    EXPECT_FALSE(c->isViewVisible());
}

TEST(Controllers, ClosingInEveryMode)
{
    static RegisteredNibs nibs;
    VirtualClock clock;
    NSRef<NSWindow> parent = NSMake<NSWindow>(NSMakeRect(0, 0, 500, 400), NSTitledWindowMask, NSBackingStoreBuffered, false);

    // Mode 1: a plain window closes without a handler.
    NSRef<CSourceWindowController> plain = NSMake<CSourceWindowController>();
    plain->showWindow(nullptr);
    EXPECT_EQ(plain->displayMode(), 1);
    EXPECT_TRUE(plain->isWindowVisible());
    plain->close();
    EXPECT_TRUE(plain->closing());
    EXPECT_EQ(plain->displayMode(), 0);
    EXPECT_FALSE(plain->isWindowVisible());

    // Mode 2: the modal loop stops, then the handler hears the code.
    NSRef<CSourceWindowController> modal = NSMake<CSourceWindowController>();
    std::vector<std::string> heard;
    // The timer has to be set up first, because showWindowModal returns only after the window is
    // closed, and this callback is what closes it. It captures by reference, which holds since it
    // fires while the locals are alive.
    NSRef<NSTimer> t = InModalRuns(NSTimer::timerWithTimeInterval(0.1, false, [&](NSTimer*) {
        heard.push_back("modal window " + std::to_string(NSApp->modalWindow() != nullptr));
        modal->closeWithReturnCode(2);
    }));
    modal->showWindowModal(nullptr, [&](NSUInteger code) { heard.push_back("handler " + std::to_string(code)); });
    EXPECT_EQ(heard, (std::vector<std::string>{"modal window 1", "handler 2"}));
    EXPECT_EQ(modal->displayMode(), 0);

    // Mode 3: through the sheet stack; code 1 first asks the window to end editing.
    NSRef<CSourceWindowController> sheet = NSMake<CSourceWindowController>();
    sheet->beginSheetModalForWindow(parent, [&](NSUInteger code) { heard.push_back("sheet " + std::to_string(code)); });
    EXPECT_EQ(sheet->displayMode(), 3);
    NSRef<StubbornField> field = NSMake<StubbornField>();
    sheet->window()->contentView()->addSubview(field);
    // Without the field as first responder there would be nothing to refuse the close with code 1.
    ASSERT_TRUE(sheet->window()->makeFirstResponder(field));
    sheet->closeWithReturnCode(1);
    EXPECT_EQ(sheet->displayMode(), 3);  // refused: stays open
    EXPECT_TRUE(CVQModalWindowManager::instance()->isSheetWindowShow());
    // The field still refuses, yet code 0 closes the sheet: cancelling does not depend on valid
    // input.
    sheet->closeWithReturnCode(0);
    EXPECT_EQ(heard.back(), "sheet 0");
    EXPECT_FALSE(CVQModalWindowManager::instance()->isSheetWindowShow());
}

TEST(Controllers, TabbedWindowFrameFollowsTheTabView)
{
    static RegisteredNibs nibs;
    class CTabsWindowController : public CVQTabbedWindowController {};
    NSRef<CTabsWindowController> c = NSMake<CTabsWindowController>();
    c->initWithWindowNibName(NSStr("SourceWindow"));
    NSRef<NSView> container = NSMake<NSView>(NSMakeRect(0, 0, 300, 200));
    // The container fills the content view, so the window's size comes out equal to the tab
    // view's.
    c->window()->setContentView(container);
    c->setTabViewContainer(container);
    // Outside a sheet the left and top edges stay: the top is 100 + 200 = 300, so the new y is 300
    // - 250 = 50.
    NSRect r = c->windowFrameRectForTabViewSize(NSMakeSize(400, 250));
    EXPECT_TRUE(NSEqualRects(r, NSMakeRect(100, 50, 400, 250)));
    NSRef<NSWindow> parent = NSMake<NSWindow>(NSMakeRect(0, 0, 800, 600), NSTitledWindowMask, NSBackingStoreBuffered, false);
    c->beginSheetModalForWindow(parent, {});
    // The sheet hangs centred from the parent's top edge and grows about its middle, downwards.
    const NSRect hung = c->window()->frame();
    // Centred: x = (800 - 300) / 2 = 250, and y = 600 - 200 = 400.
    EXPECT_TRUE(NSEqualRects(hung, NSMakeRect(250, 400, 300, 200)));
    // The middle stays at 250 + 150 = 400, so x = 400 - 200 = 200; the top stays at 600, so y =
    // 600 - 250 = 350.
    r = c->windowFrameRectForTabViewSize(NSMakeSize(400, 250));
    EXPECT_TRUE(NSEqualRects(r, NSMakeRect(200, 350, 400, 250)));
    c->closeWithReturnCode(0);
    NSRef<NSView> tab = NSMake<NSView>(NSMakeRect(0, 0, 320, 240));
    // No longer a sheet, the window keeps its left edge again: x stays 250, and y = 600 - 240 =
    // 360.
    c->setTabView(tab);
    EXPECT_EQ(tab->superview(), container.get());
    EXPECT_TRUE(NSEqualRects(c->window()->frame(), NSMakeRect(250, 360, 320, 240)));
}

// Tab goes through the fields of the view shown now: the loop is made again at each swap, also
// when the keyboard stays on a field outside the container and the old view lives on.
TEST(Controllers, TabGoesThroughTheFieldsOfTheSwappedInView)
{
    static RegisteredNibs nibs;
    class CTabsWindowController : public CVQTabbedWindowController {};
    NSRef<CTabsWindowController> c = NSMake<CTabsWindowController>();
    c->initWithWindowNibName(NSStr("SourceWindow"));
    NSWindow* w = c->window();
    NSRef<NSView> content = NSMake<NSView>(NSMakeRect(0, 0, 300, 200));
    w->setContentView(content);
    NSRef<CKeyField> top = NSMake<CKeyField>("top", NSMakeRect(10, 165, 200, 25));
    NSRef<NSView> container = NSMake<NSView>(NSMakeRect(0, 0, 300, 150));
    content->addSubview(top);
    content->addSubview(container);
    c->setTabViewContainer(container);
    // These references keep a page and its fields alive while the other page is shown.
    std::map<std::string, NSRef<NSView>> pages;
    for (const char* name : {"a", "b"}) {
        NSRef<NSView> page = NSMake<NSView>(NSMakeRect(0, 0, 300, 150));
        page->addSubview(NSMake<CKeyField>((std::string(name) + "1").c_str(), NSMakeRect(10, 100, 200, 25)));
        page->addSubview(NSMake<CKeyField>((std::string(name) + "2").c_str(), NSMakeRect(10, 40, 200, 25)));
        pages[name] = page;
    }
    w->makeKeyAndOrderFront();
    // Page a comes twice, to check the way back to a page shown before; the null page leaves the
    // top field alone in the loop.
    const struct {
        const char* page;
        std::vector<std::string> tabs;
    } steps[] = {{"a", {"a1", "a2", "top"}}, {"b", {"b1", "b2", "top"}}, {"a", {"a1", "a2", "top"}}, {nullptr, {"top"}}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.page ? step.page : "none");
        c->setTabView(step.page ? pages[step.page].get() : nullptr);
        // Starting from the top field, as many Tabs as there are entries lead once round and back
        // to it.
        ASSERT_TRUE(w->makeFirstResponder(top));
        std::vector<std::string> heard;
        for (size_t i = 0; i < step.tabs.size(); ++i)
            heard.push_back(PressTab(w));
        EXPECT_EQ(heard, step.tabs);
        // The focus is on top again, so Shift+Tab must reach the entry before it: of {a1, a2,
        // top}, index 3 - 2 = 1, a2. A lone top field keeps the focus.
        EXPECT_EQ(PressTab(w, NSShiftKeyMask), step.tabs.size() > 1 ? step.tabs[step.tabs.size() - 2] : "top");
    }
}
