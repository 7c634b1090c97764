// Array controllers (content, selection, what observers hear), an image browser bound to one, and
// errors presented to the user.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Cocoa/IKImageBrowserView.h"
#include "Cocoa/NSAlert.h"
#include "Cocoa/NSApplication.h"
#include "Cocoa/NSArrayController.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSScrollView.h"
#include "PObjTesting.h"

namespace {

// Keeps the key path of each change it hears, in order of arrival, so a test can compare both
// which keys were announced and their sequence. The object, the change dictionary and the context
// are ignored.
class KeyLog : public NSObject {
public:
    std::vector<std::string> keys;
    void observeValueForKeyPath(const NSString* keyPath, NSObject*, const NSDictionary*, void*) override
    {
        keys.push_back(keyPath->utf8());
    }
};

NSRef<NSArray> Numbers(std::initializer_list<int> values)
{
    NSRef<NSMutableArray> list = NSMutableArray::array();
    for (int v : values)
        list->addObject(NSNumber::numberWithInt(v));
    return list;
}

// Unboxes a list for comparison with plain ints. The cast is unchecked, so the list must hold
// nothing but NSNumber objects, as Numbers builds it.
std::vector<int> Values(const NSArray* list)
{
    std::vector<int> out;
    for (const NSRef<NSObject>& object : *list)
        out.push_back(static_cast<NSNumber*>(object.get())->intValue());
    return out;
}

// The block leaves its stop flag alone, so the enumeration runs through the whole set.
std::vector<NSUInteger> Indexes(const NSIndexSet* set)
{
    std::vector<NSUInteger> out;
    set->enumerateIndexesUsingBlock([&](NSUInteger i, bool*) { out.push_back(i); });
    return out;
}

TEST(ArrayController, NewContentKeepsTheChosenObjectsOrChoosesTheFirst)
{
    NSRef<NSArrayController> controller = NSMake<NSArrayController>();
    EXPECT_EQ(0u, controller->arrangedObjects()->count());
    EXPECT_EQ(0u, controller->selectedObjects()->count());

    controller->setContent(Numbers({10, 20, 30}));
    EXPECT_EQ((std::vector<NSUInteger>{0}), Indexes(controller->selectionIndexes()));  // never empty by itself
    NSRef<NSMutableIndexSet> two = NSMutableIndexSet::indexSet();
    two->addIndex(1);
    two->addIndex(2);
    two->addIndex(7);  // beyond the objects: dropped
    EXPECT_TRUE(controller->setSelectionIndexes(two));
    EXPECT_EQ((std::vector<int>{20, 30}), Values(controller->selectedObjects()));
    EXPECT_FALSE(controller->setSelectionIndexes(two));  // the same selection: no change

    // The chosen objects are found again in new content; those gone leave the selection.
    controller->setContent(Numbers({30, 5, 10}));
    // Of the chosen 20 and 30 only 30 is in the new content, now at index 0 instead of 2. Going by
    // the old indexes 1 and 2 would have chosen 5 and 10.
    EXPECT_EQ((std::vector<int>{30}), Values(controller->selectedObjects()));
    controller->setContent(Numbers({1, 2}));
    // The chosen 30 is gone and nothing carries over, so the controller falls back to the first
    // object.
    EXPECT_EQ((std::vector<NSUInteger>{0}), Indexes(controller->selectionIndexes()));

    // An empty selection may be chosen; without avoiding it, new content leaves it empty.
    EXPECT_TRUE(controller->setSelectionIndexes(NSIndexSet::indexSet()));
    EXPECT_EQ(0u, controller->selectedObjects()->count());
    controller->setAvoidsEmptySelection(false);
    controller->setContent(Numbers({4, 5}));
    // The selection was empty before the content changed. With avoidance still on, index 0 would
    // have been chosen here, as it was for the first content above.
    EXPECT_EQ(0u, controller->selectionIndexes()->count());
    // Null content counts as an empty list: arrangedObjects still answers, with no objects in it.
    controller->setContent(nullptr);
    EXPECT_EQ(0u, controller->arrangedObjects()->count());
}

TEST(ArrayController, ObserversAndBindingsSeeContentAndSelection)
{
    NSRef<NSArrayController> controller = NSMake<NSArrayController>();
    NSRef<KeyLog> log = NSMake<KeyLog>();
    for (const char* key : {"arrangedObjects", "selectionIndexes", "selectedObjects"})
        controller->addObserver(log, NSStr(key), 0, nullptr);
    controller->setContent(Numbers({1, 2, 3}));
    // New content also moves the selection from nothing to index 0, so both selection keys are
    // heard. The expected order differs from the order in which the observers were added.
    EXPECT_EQ((std::vector<std::string>{"arrangedObjects", "selectedObjects", "selectionIndexes"}), log->keys);
    // Emptied so that the next comparison covers only what the write by key causes.
    log->keys.clear();
    // The selection is set by its key name instead of through setSelectionIndexes, and observers
    // must hear it all the same. The content stays, so arrangedObjects is not announced.
    controller->setValueForKey(NSIndexSet::indexSetWithIndex(2), NSStr("selectionIndexes"));
    EXPECT_EQ((std::vector<std::string>{"selectedObjects", "selectionIndexes"}), log->keys);
    EXPECT_EQ((std::vector<int>{3}), Values(static_cast<NSArray*>(controller->valueForKey(NSStr("selectedObjects")).get())));
    EXPECT_EQ(3u, static_cast<NSArray*>(controller->valueForKey(NSStr("arrangedObjects")).get())->count());
    // The log is declared after the controller and is therefore destroyed first; its registrations
    // have to end before that.
    for (const char* key : {"arrangedObjects", "selectionIndexes", "selectedObjects"})
        controller->removeObserver(log, NSStr(key));
}

// An item with an identity and no thumbnail. It is an NSObject so that an NSArray can hold it, and
// an IKImageBrowserItem so that the browser can show it. The string imageUID returns is owned by
// the item's name and lives no longer than that.
class Shot : public NSObject, public IKImageBrowserItem {
public:
    explicit Shot(const char* uid) : name(NSStr(uid)) {}
    NSString* imageUID() const override { return name.get(); }
    CGImageRef imageRepresentation() const override { return nullptr; }
    NSRef<NSString> name;
};

// The camera pane's arrangement: the browser shows the controller's objects in a scroll view and
// the user's clicks choose in the controller.
TEST(ArrayController, ABoundBrowserShowsTheObjectsAndChoosesInTheController)
{
    NSAutoreleasePool pool;
    NSRef<NSMutableArray> shots = NSMutableArray::array();
    for (const char* uid : {"IMG_1", "IMG_2", "IMG_3", "IMG_4", "IMG_5"})
        shots->addObject(NSMake<Shot>(uid));
    NSRef<NSArrayController> controller = NSMake<NSArrayController>();
    controller->setContent(shots);

    NSRef<NSWindow> window = NSMake<NSWindow>(NSMakeRect(0, 0, 300, 200), NSTitledWindowMask, NSBackingStoreBuffered, false);
    NSRef<NSScrollView> scroller = NSMake<NSScrollView>(NSMakeRect(0, 0, 300, 200));
    window->contentView()->addSubview(scroller.get());
    NSRef<IKImageBrowserView> browser = NSMake<IKImageBrowserView>(NSMakeRect(0, 0, 300, 200));
    scroller->setDocumentView(browser.get());
    browser->setCellSize(NSMakeSize(88, 88));
    browser->bind(NSStr("content"), controller, NSStr("arrangedObjects"), nullptr);
    browser->bind(NSStr("selectionIndexes"), controller, NSStr("selectionIndexes"), nullptr);
    ASSERT_EQ(5u, browser->numberOfItems());
    // The controller chose its first object when it got the content, and the binding brings that
    // choice into the browser without a click.
    EXPECT_EQ((std::vector<NSUInteger>{0}), browser->selectionIndexes()->allIndexes());
    // Three rows of two: 10 + 3 × 98 points, more than the clip view shows.
    EXPECT_EQ(304, browser->frame().size.height);
    EXPECT_EQ(300, browser->frame().size.width);

    const NSRect fourth = browser->itemFrameAtIndex(3);
    // A mouse event carries window coordinates; converting to a null view turns the middle of the
    // cell into those.
    NSApp->sendEvent(NSEvent::mouseEventWithType(
        NSLeftMouseDown, browser->convertPointToView(NSMakePoint(CGRectGetMidX(fourth), CGRectGetMidY(fourth)), nullptr), 0,
        0, window->windowNumber(), nullptr, 0, 1, 0));
    EXPECT_EQ((std::vector<NSUInteger>{3}), Indexes(controller->selectionIndexes()));
    ASSERT_EQ(1u, controller->selectedObjects()->count());
    // The pointers are compared: the controller hands out the very object that was put into it,
    // not an equal one.
    EXPECT_EQ(shots->objectAtIndex(3), controller->selectedObjects()->firstObject());

    // Fewer objects: the browser shrinks back to the clip view and follows the chosen object.
    controller->setContent(NSArray::arrayWithObjects({shots->objectAtIndex(4), shots->objectAtIndex(3)}));
    EXPECT_EQ(2u, browser->numberOfItems());
    // Two items fill one row, which needs 10 + 98 = 108 points. That is less than the 200 of the
    // clip view, so the clip view's height wins.
    EXPECT_EQ(200, browser->frame().size.height);
    // The chosen IMG_4 stood at index 3 and is now second in the list, so the selection moves to
    // index 1.
    EXPECT_EQ((std::vector<NSUInteger>{1}), browser->selectionIndexes()->allIndexes());
    EXPECT_STREQ("IMG_5", static_cast<Shot*>(browser->itemAtIndex(0))->name->UTF8String());
    browser->unbind(NSStr("content"));
    browser->unbind(NSStr("selectionIndexes"));
    // The event queue belongs to the shared application; emptying it keeps leftovers of this test
    // out of the next one.
    NSApp->discardEventsMatchingMask(NSAnyEventMask, nullptr);
}

TEST(PresentError, TheErrorIsShownInAnAlertWithItsDescription)
{
    NSAlertResponder::setEchoToStderr(false);
    // The recorded questions outlast a single test. Clearing them here makes the count of one
    // below hold, and clearing them at the end leaves nothing for later tests.
    NSAlertResponder::reset();
    NSRef<NSMutableDictionary> info = NSMutableDictionary::dictionary();
    info->setObject(NSStr("The camera is gone."), NSLocalizedDescriptionKey);
    // The result is false although the alert was answered with its first button: the error was
    // shown, not recovered from.
    EXPECT_FALSE(NSApp->presentError(NSError::errorWithDomain(NSStr("test"), -9923, info)));
    const auto questions = NSAlertResponder::questions();
    ASSERT_EQ(1u, questions.size());
    EXPECT_EQ("The camera is gone.", questions[0].messageText);
    EXPECT_EQ((std::vector<std::string>{"OK"}), questions[0].buttons);
    EXPECT_EQ(NSAlertFirstButtonReturn, questions[0].answer);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { NSApp->presentError(nullptr); }));
    NSAlertResponder::reset();
}

}  // namespace
