#include <gtest/gtest.h>

#include "PObjTesting.h"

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
    void SetUp() override
    {
        NSFilePanelResponder::reset();
        NSFilePanelResponder::setEchoToStderr(false);
    }
    void TearDown() override
    {
        manager->cancelAllStack();
        NSFilePanelResponder::reset();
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
    // The second parent already shows a sheet of its own: B never becomes its sheet, so ending B
    // reaches nobody (and A, suspended, is no sheet any more either).
    NSRef<NSWindow> busy = MakeWindow("busy parent");
    busy->beginSheet(c, nullptr);
    manager->beginSheet(a, parent, Record("A"));
    EXPECT_TRUE(PObjTesting::ThrowsInternalError([&] { manager->beginSheet(b, busy, Record("B")); }));
    EXPECT_EQ(manager->modalStakForWindow(parent)->size(), 2u);
    manager->cancelAllStack();
    EXPECT_EQ(log, (std::vector<std::string>{"B 0", "A 0"}));
    EXPECT_FALSE(manager->isSheetWindowShow());
    busy->endSheet(c, 0);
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

TEST_F(SheetStack, WindowSheetsHangFromTheirParentThroughTheApplication)
{
    manager->beginSheet(a, parent, Record("A"));
    EXPECT_EQ(parent->attachedSheet(), a.get());
    EXPECT_EQ(a->sheetParent(), parent.get());
    manager->beginSheet(b, parent, Record("B"));
    EXPECT_EQ(parent->attachedSheet(), b.get());  // A ended with 666 first: one sheet per window
    EXPECT_FALSE(a->isSheet());
    NSApp->endSheet(b, 3);  // whoever ends the sheet, the stack hears it
    EXPECT_EQ(parent->attachedSheet(), a.get());
    EXPECT_EQ(log, (std::vector<std::string>{"B 3"}));
    manager->endSheet(a, 1);
    EXPECT_EQ(parent->attachedSheet(), nullptr);
    EXPECT_FALSE(a->isVisible());
}

TEST_F(SheetStack, PanelUnderANewerSheetComesBackWithItsState)
{
    NSRef<CVQOpenPanel> panel = CVQOpenPanel::openPanel();
    panel->panel()->setMessage(NSStr("Choose pages"));
    manager->beginSheet(panel, parent, Record("panel"));  // the responder's Cancel comes later
    manager->beginSheet(b, parent, Record("B"));
    EXPECT_TRUE(panel->isSuspended());
    CVQModalWindowManager::drainEventQueue();  // the withdrawn question's answer is dropped
    EXPECT_TRUE(log.empty());
    NSFilePanelResponder::scriptChoice({"/tmp/pages/one.png"});
    manager->endSheet(b, 1);  // the panel asks again, with its settings
    EXPECT_FALSE(panel->isSuspended());
    EXPECT_TRUE(panel->isSheetRunning());
    EXPECT_TRUE(panel->panel()->message()->isEqualToString(NSStr("Choose pages")));
    CVQModalWindowManager::drainEventQueue();
    EXPECT_EQ(log, (std::vector<std::string>{"B 1", "panel 1"}));
    ASSERT_NE(panel->panel()->URL(), nullptr);
    EXPECT_EQ(panel->panel()->URL()->path()->utf8(), "/tmp/pages/one.png");
    const auto asked = NSFilePanelResponder::questions();
    ASSERT_EQ(asked.size(), 2u);
    for (const auto& q : asked) {
        EXPECT_TRUE(q.open);
        EXPECT_EQ(q.message, "Choose pages");
        EXPECT_EQ(q.window, parent.get());
    }
    EXPECT_FALSE(manager->isSheetWindowShow());
}

TEST_F(SheetStack, PanelSheetEndedByTheStackIgnoresTheLateAnswer)
{
    NSRef<CVQSavePanel> panel = CVQSavePanel::savePanel();
    NSFilePanelResponder::scriptChoice({"/tmp/late.pdf"});
    manager->beginSheet(panel, parent, Record("panel"));
    panel->cancel(nullptr);  // before the responder's answer arrives
    CVQModalWindowManager::drainEventQueue();
    EXPECT_EQ(log, (std::vector<std::string>{"panel 0"}));
    EXPECT_FALSE(panel->isSheetRunning());
}

TEST_F(SheetStack, PanelRunsModallyWithOrWithoutAWindow)
{
    NSRef<CVQSavePanel> panel = CVQSavePanel::savePanel();
    panel->panel()->setAllowedFileTypes(NSArray::arrayWithObjects({NSStr("pdf").get()}));
    NSFilePanelResponder::scriptChoice({"/tmp/scan"});
    EXPECT_EQ(panel->runModalForWindow(nullptr), 1);
    EXPECT_EQ(panel->panel()->URL()->path()->utf8(), "/tmp/scan.pdf");
    manager->beginSheet(a, parent, Record("A"));
    NSFilePanelResponder::scriptCancel();
    EXPECT_EQ(panel->runModalForWindow(parent), 0);
    EXPECT_EQ(manager->modalStakForWindow(parent)->size(), 1u);
    EXPECT_TRUE(log.empty());
}
