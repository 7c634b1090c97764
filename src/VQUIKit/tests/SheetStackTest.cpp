#include <gtest/gtest.h>

#include "KitTestSupport.h"

#include <string>
#include <vector>

#include "Cocoa/NSApplication.h"
#include "Cocoa/NSClock.h"
#include "Cocoa/NSKitSupport.h"
#include "VQUIKit/VQPanels.h"

namespace {
NSRef<NSWindow> MakeWindow(const char* title)
{
    NSRef<NSWindow> w = NSMake<NSWindow>(NSMakeRect(0, 0, 200, 100), NSTitledWindowMask, NSBackingStoreBuffered, false);
    w->setTitle(NSStr(title));
    return w;
}
}  // namespace

class SheetStack : public ::testing::Test {
protected:
    void TearDown() override
    {
        manager->cancelAllStack();
        CVQSheetPresenter::setCurrent(nullptr);
    }
    CVQSheetCompletion Record(const std::string& name)
    {
        return [this, name](NSUInteger code) { log.push_back(name + " " + std::to_string(code)); };
    }
    VirtualClock clock{1000.0};
    CVQModalWindowManager* manager = CVQModalWindowManager::instance();
    NSRef<NSWindow> parent = MakeWindow("parent");
    NSRef<NSWindow> a = MakeWindow("A");
    NSRef<NSWindow> b = MakeWindow("B");
    NSRef<NSWindow> c = MakeWindow("C");
    std::vector<std::string> log;
};

TEST_F(SheetStack, NewerSheetSuspendsAndEndingItShowsTheOlderBeforeItsHandler)
{
    EXPECT_FALSE(manager->isSheetWindowShow());
    manager->beginSheet(a, parent, Record("A"));
    EXPECT_TRUE(a->isVisible());
    manager->beginSheet(b, parent, [&](NSUInteger code) {
        log.push_back(std::string("A visible ") + (a->isVisible() ? "yes" : "no"));
        log.push_back("B " + std::to_string(code));
    });
    EXPECT_FALSE(a->isVisible());  // ordered out with 666, its handler not called
    EXPECT_TRUE(log.empty());
    CVQModalStack* s = manager->modalStakForWindow(parent);
    ASSERT_EQ(s->size(), 2u);
    EXPECT_EQ(s->getContext(0)->sheet(), a.get());
    EXPECT_EQ(s->getContext(1)->sheet(), b.get());
    manager->endSheet(b, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"A visible yes", "B 1"}));
    EXPECT_EQ(s->size(), 1u);
    manager->endSheet(a, 0);
    EXPECT_EQ(log.back(), "A 0");
    EXPECT_FALSE(manager->isSheetWindowShow());
}

TEST_F(SheetStack, CancelAllEndsNewestFirstAndTwoParentsShareTheStack)
{
    NSRef<NSWindow> other = MakeWindow("other parent");
    manager->beginSheet(a, parent, Record("A"));
    manager->beginSheet(b, other, Record("B"));
    manager->beginSheet(c, parent, Record("C"));
    EXPECT_EQ(manager->modalStakForWindow(other), manager->modalStakForWindow(parent));
    manager->cancelAllStack();
    EXPECT_EQ(log, (std::vector<std::string>{"C 0", "B 0", "A 0"}));
    EXPECT_FALSE(manager->isSheetWindowShow());
}

TEST_F(SheetStack, CancelAllEndsEvenWhenTheSheetCannotBeEnded)
{
    // A presenter whose parent is gone: ending its sheets reaches nobody.
    class DeafPresenter : public CVQSheetPresenter {
        void beginSheet(NSWindow*, NSWindow*, std::function<void(NSInteger)>) override {}
        void endSheet(NSWindow*, NSInteger) override {}
        NSWindow* attachedSheet(NSWindow*) const override { return nullptr; }
    } deaf;
    CVQSheetPresenter::setCurrent(&deaf);
    manager->beginSheet(a, parent, Record("A"));
    manager->beginSheet(b, parent, Record("B"));
    manager->cancelAllStack();
    EXPECT_EQ(log, (std::vector<std::string>{"B 0", "A 0"}));
    EXPECT_FALSE(manager->isSheetWindowShow());
}

TEST_F(SheetStack, RunSheetAnswersTheEndCode)
{
    NSRef<NSTimer> ender = InModalRuns(NSTimer::timerWithTimeInterval(0.2, false, [&](NSTimer*) { manager->endSheet(a, 7); }));
    EXPECT_EQ(manager->runSheet(a, parent), 7u);
    EXPECT_FALSE(manager->isSheetWindowShow());
}

TEST_F(SheetStack, AssertionsOfTheStackAndTheManager)
{
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* text;
    };
    const Case cases[] = {
        {"index equal to size", [&] { NSMake<CVQModalStack>()->getContext(0); }, "index < [self size]"},
        {"no window", [&] { manager->modalStakForWindow(nullptr); }, "window"},
        {"no sheet", [&] { manager->beginSheet(nullptr, parent, {}); }, "sheet"},
        {"no parent", [&] { manager->beginSheet(a, nullptr, {}); }, "window"},
        {"no context", [&] { manager->sheetDidEnd(a, 1, nullptr); }, "context"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        try {
            k.call();
            ADD_FAILURE() << "no assertion";
        } catch (const NSException& e) {
            EXPECT_EQ(std::string(e.reason()->UTF8String()), std::string("Invalid parameter not satisfying: ") + k.text);
        }
    }
    EXPECT_FALSE(manager->isSheetWindowShow());
}

TEST_F(SheetStack, PanelUnderANewerSheetComesBackWithItsState)
{
    NSRef<CVQOpenPanel> panel = CVQOpenPanel::openPanel();
    panel->panel()->setMessage(NSStr("Choose pages"));
    manager->beginSheet(panel, parent, Record("panel"));
    manager->beginSheet(b, parent, Record("B"));
    EXPECT_TRUE(panel->panel()->isSuspended());
    manager->endSheet(b, 1);
    EXPECT_FALSE(panel->panel()->isSuspended());
    EXPECT_TRUE(panel->panel()->isSheetRunning());
    EXPECT_TRUE(panel->panel()->message()->isEqualToString(NSStr("Choose pages")));
    manager->endSheet(panel, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"B 1", "panel 1"}));
}

TEST_F(SheetStack, PanelRunsModallyWithOrWithoutAWindow)
{
    NSRef<CVQSavePanel> panel = CVQSavePanel::savePanel();
    CVQPlatformSavePanel::scriptAnswer(1, nullptr);
    EXPECT_EQ(panel->runModalForWindow(nullptr), 1);
    manager->beginSheet(a, parent, Record("A"));
    CVQPlatformSavePanel::scriptAnswer(0, nullptr);
    EXPECT_EQ(panel->runModalForWindow(parent), 0);
    EXPECT_EQ(manager->modalStakForWindow(parent)->size(), 1u);
    EXPECT_TRUE(log.empty());
}
