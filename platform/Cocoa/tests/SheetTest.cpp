// Windows attached to windows (sheets and child windows), open and save panels answered by their
// responder, and file drops onto views.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Cocoa/Dispatch.h"
#include "Cocoa/NSApplication.h"
#include "Cocoa/NSControl.h"
#include "Cocoa/NSCursor.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSPasteboard.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSSavePanel.h"
#include "PObjTesting.h"

namespace {

class Attached : public ::testing::Test {
protected:
    void TearDown() override { NSApp->discardEventsMatchingMask(NSAnyEventMask, nullptr); }
    static NSRef<NSWindow> Make(NSRect frame)
    {
        NSRef<NSWindow> window = NSMake<NSWindow>(frame, NSTitledWindowMask, NSBackingStoreBuffered, false);
        window->orderFront();
        return window;
    }
    VirtualClock clock{7000.0};
    NSAutoreleasePool pool;
};

// Records the presses that reach it.
class PressedView : public NSView {
public:
    using NSView::NSView;
    void mouseDown(NSEvent*) override { ++presses; }
    void keyDown(NSEvent*) override { ++keys; }
    bool acceptsFirstResponder() const override { return true; }
    int presses = 0, keys = 0;
};

// A legacy sheet: shown at the top of its window, its did-end handler runs once with the code and
// the context, inside endSheet; it stays on screen until someone orders it out. The window takes
// no input while the sheet shows.
TEST_F(Attached, ALegacySheetEndsOnceThroughItsDidEndHandler)
{
    NSRef<NSWindow> window = Make(NSMakeRect(100, 100, 400, 300));
    NSRef<PressedView> view = NSMake<PressedView>(NSMakeRect(0, 0, 400, 300));
    window->contentView()->addSubview(view);
    NSRef<NSWindow> sheet = NSMake<NSWindow>(NSMakeRect(0, 0, 200, 100), NSTitledWindowMask, NSBackingStoreBuffered, false);
    int context = 0;
    std::vector<std::pair<NSInteger, void*>> ended;
    NSApp->beginSheet(sheet, window, [&](NSWindow* which, NSInteger code, void* info) {
        EXPECT_EQ(which, sheet.get());
        EXPECT_FALSE(which->isSheet());
        ended.emplace_back(code, info);
    }, &context);
    EXPECT_EQ(window->attachedSheet(), sheet.get());
    EXPECT_EQ(sheet->sheetParent(), window.get());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->isKeyWindow());
    EXPECT_TRUE(CGRectEqualToRect(sheet->frame(), NSMakeRect(200, 300, 200, 100)));

    auto press = [&] {
        NSApp->sendEvent(NSEvent::mouseEventWithType(NSLeftMouseDown, NSMakePoint(50, 50), 0, 0,
                                                     window->windowNumber(), nullptr, 0, 1, 0));
    };
    press();
    EXPECT_EQ(view->presses, 0);
    // One sheet per window.
    NSRef<NSWindow> second = NSMake<NSWindow>(NSMakeRect(0, 0, 50, 50), NSTitledWindowMask, NSBackingStoreBuffered, false);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { NSApp->beginSheet(second, window, nullptr, nullptr); }));

    NSApp->endSheet(sheet, 7);
    EXPECT_EQ(ended, (std::vector<std::pair<NSInteger, void*>>{{7, &context}}));
    EXPECT_EQ(window->attachedSheet(), nullptr);
    EXPECT_TRUE(sheet->isVisible());  // the did-end handler orders it out, as in Cocoa
    NSApp->endSheet(sheet, 8);        // no sheet any more: nothing happens
    EXPECT_EQ(ended.size(), 1u);
    press();
    EXPECT_EQ(view->presses, 1);
}

// A sheet begun on the window with a completion handler is ordered out when it ends, before its
// handler runs; a runModalForWindow on the sheet (how a caller blocks on it) ends with the code.
TEST_F(Attached, AWindowSheetIsOrderedOutBeforeItsHandler)
{
    NSRef<NSWindow> window = Make(NSMakeRect(0, 0, 300, 300));
    NSRef<NSWindow> sheet = NSMake<NSWindow>(NSMakeRect(0, 0, 100, 100), NSTitledWindowMask, NSBackingStoreBuffered, false);
    std::vector<std::string> log;
    window->beginSheet(sheet, [&](NSInteger code) {
        log.push_back("handler " + std::to_string(code) + (sheet->isVisible() ? " shown" : " hidden"));
        NSApp->stopModalWithCode(code);
    });
    dispatch_async(dispatch_get_main_queue(), [&] { window->endSheet(sheet, 999); });
    EXPECT_EQ(NSApp->runModalForWindow(sheet), 999);
    EXPECT_EQ(log, std::vector<std::string>{"handler 999 hidden"});
    EXPECT_TRUE(window->isKeyWindow());

    // Ending with endSheet: alone gives the stop code.
    window->beginSheet(sheet, [&](NSInteger code) { log.push_back(std::to_string(code)); });
    window->endSheet(sheet);
    EXPECT_EQ(log.back(), "-1000");
}

// Child windows keep their place relative to their parent and leave it on request.
TEST_F(Attached, ChildWindowsMoveWithTheirParent)
{
    NSRef<NSWindow> parent = Make(NSMakeRect(100, 100, 300, 200));
    NSRef<NSWindow> child = Make(NSMakeRect(150, 120, 50, 40));
    NSRef<NSWindow> other = Make(NSMakeRect(0, 0, 300, 200));
    parent->addChildWindow(child, NSWindowAbove);
    EXPECT_EQ(child->parentWindow(), parent.get());
    EXPECT_EQ(child->childOrdering(), NSWindowAbove);
    parent->setFrame(NSMakeRect(130, 90, 300, 200), false);
    EXPECT_TRUE(CGRectEqualToRect(child->frame(), NSMakeRect(180, 110, 50, 40)));
    other->addChildWindow(child, NSWindowBelow);  // leaves its first parent
    EXPECT_TRUE(parent->childWindows().empty());
    EXPECT_EQ(other->childWindows(), std::vector<NSWindow*>{child.get()});
    parent->setFrame(NSMakeRect(0, 0, 300, 200), false);
    EXPECT_TRUE(CGRectEqualToRect(child->frame(), NSMakeRect(180, 110, 50, 40)));
    other->removeChildWindow(child);
    EXPECT_EQ(child->parentWindow(), nullptr);
    EXPECT_EQ(child->childOrdering(), NSWindowOut);
}

class Panels : public Attached {
protected:
    void SetUp() override
    {
        NSFilePanelResponder::reset();
        NSFilePanelResponder::setEchoToStderr(false);
    }
    void TearDown() override
    {
        NSFilePanelResponder::reset();
        NSFilePanelResponder::setEchoToStderr(true);
        Attached::TearDown();
    }
    static std::string PathOf(NSURL* url) { return url ? url->path()->utf8() : "(none)"; }
};

// A save panel's chosen name gets the first allowed extension unless it has one of them (or, where
// other types are allowed, any); the panel's folder and name follow the choice.
TEST_F(Panels, SavePanelsAddTheirTypesExtension)
{
    struct Case {
        const char* chosen;
        bool otherTypes;
        const char* expected;
    } cases[] = {
        {"/tmp/out/report", false, "/tmp/out/report.pdf"},
        {"/tmp/out/Report.PDF", false, "/tmp/out/Report.PDF"},
        {"/tmp/out/report.tiff", false, "/tmp/out/report.tiff"},
        {"/tmp/out/notes.txt", false, "/tmp/out/notes.txt.pdf"},
        {"/tmp/out/notes.txt", true, "/tmp/out/notes.txt"},
        {"/tmp/out/.hidden", true, "/tmp/out/.hidden.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        NSRef<NSSavePanel> panel = NSSavePanel::savePanel();
        panel->setAllowedFileTypes(NSArray::arrayWithObjects({NSStr("pdf").get(), NSStr("tiff").get()}));
        panel->setAllowsOtherFileTypes(c.otherTypes);
        NSFilePanelResponder::scriptChoice({c.chosen});
        EXPECT_EQ(panel->runModal(), NSModalResponseOK);
        EXPECT_EQ(PathOf(panel->URL()), c.expected);
        EXPECT_EQ(PathOf(panel->directoryURL()), "/tmp/out");
        EXPECT_EQ(panel->nameFieldStringValue()->utf8(), std::string(c.expected).substr(9));
    }
}

// Unscripted panels are cancelled and logged as asked; open panels take one file unless multiple
// selection is allowed; a sheet's handler runs later, from the main queue.
TEST_F(Panels, TheResponderAnswersAndLogsEveryPanel)
{
    NSRef<NSOpenPanel> open = NSOpenPanel::openPanel();
    open->setTitle(NSStr("Open pages"));
    open->setDirectoryURL(NSURL::fileURLWithPath(NSStr("/tmp"), true));
    open->setAllowedFileTypes(NSArray::arrayWithObjects({NSStr("png").get()}));
    EXPECT_EQ(open->runModal(), NSModalResponseCancel);
    EXPECT_EQ(open->URL(), nullptr);
    EXPECT_EQ(open->URLs()->count(), 0u);

    NSFilePanelResponder::scriptChoice({"/tmp/a.png", "/tmp/b c.png"});
    EXPECT_EQ(open->runModal(), NSModalResponseOK);
    EXPECT_EQ(open->URLs()->count(), 1u);
    open->setAllowsMultipleSelection(true);
    NSFilePanelResponder::scriptChoice({"/tmp/a.png", "/tmp/b c.png"});
    EXPECT_EQ(open->runModal(), NSModalResponseOK);
    ASSERT_EQ(open->URLs()->count(), 2u);
    EXPECT_EQ(PathOf(dynamic_cast<NSURL*>(open->URLs()->objectAtIndex(1))), "/tmp/b c.png");

    NSRef<NSWindow> window = Make(NSMakeRect(0, 0, 300, 200));
    NSRef<NSSavePanel> save = NSSavePanel::savePanel();
    save->setNameFieldStringValue(NSStr("Seite 1"));
    std::vector<NSModalResponse> answers;
    NSFilePanelResponder::scriptCancel();
    save->beginSheetModalForWindow(window, [&](NSModalResponse r) { answers.push_back(r); });
    EXPECT_TRUE(answers.empty());
    NSRunLoop::mainRunLoop()->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(0.01));
    EXPECT_EQ(answers, std::vector<NSModalResponse>{NSModalResponseCancel});

    const auto questions = NSFilePanelResponder::questions();
    ASSERT_EQ(questions.size(), 4u);
    EXPECT_TRUE(questions[0].open);
    EXPECT_EQ(questions[0].title, "Open pages");
    EXPECT_EQ(questions[0].directory, "/tmp");
    EXPECT_EQ(questions[0].types, std::vector<std::string>{"png"});
    EXPECT_EQ(questions[0].answer, NSModalResponseCancel);
    EXPECT_EQ(questions[1].answer, NSModalResponseOK);
    EXPECT_FALSE(questions[3].open);
    EXPECT_EQ(questions[3].name, "Seite 1");
    EXPECT_EQ(questions[3].window, window.get());
}

// A destination that takes files and records what it hears.
class DropView : public NSView {
public:
    DropView(NSRect frame, NSDragOperation answer) : NSView(frame), answer(answer)
    {
        registerForDraggedTypes(NSArray::arrayWithObjects({NSPasteboardTypeFileURL}));
    }
    NSDragOperation draggingEntered(NSDraggingInfo* info) override { return note("entered", info); }
    NSDragOperation draggingUpdated(NSDraggingInfo* info) override { return note("updated", info); }
    void draggingExited(NSDraggingInfo* info) override { note("exited", info); }
    bool performDragOperation(NSDraggingInfo* info) override
    {
        note("perform", info);
        NSRef<NSArray> urls = info->draggingPasteboard()->readObjectsForClasses({NSURL::staticClass()});
        for (NSUInteger i = 0; urls && i < urls->count(); ++i)
            dropped.push_back(dynamic_cast<NSURL*>(urls->objectAtIndex(i))->path()->utf8());
        return true;
    }
    void concludeDragOperation(NSDraggingInfo* info) override { note("conclude", info); }
    NSDragOperation note(const char* what, NSDraggingInfo*)
    {
        heard.push_back(what);
        return answer;
    }
    NSDragOperation answer;
    std::vector<std::string> heard;
    std::vector<std::string> dropped;
};

// Files dragged over a window reach the deepest view under them that registered file URLs: it hears
// entered, updated and exited as the drag moves, and a drop it answers an operation for is performed
// with the files' URLs; a view that answers none takes nothing.
TEST_F(Attached, DroppedFilesReachTheViewRegisteredForThem)
{
    NSRef<NSWindow> window = Make(NSMakeRect(0, 0, 300, 200));
    NSRef<DropView> taker = NSMake<DropView>(NSMakeRect(0, 0, 150, 200), NSDragOperationCopy);
    NSRef<DropView> refuser = NSMake<DropView>(NSMakeRect(150, 0, 150, 200), NSDragOperationNone);
    NSRef<NSView> plain = NSMake<NSView>(NSMakeRect(10, 10, 50, 50));  // inside the taker, registered for nothing
    window->contentView()->addSubview(taker);
    window->contentView()->addSubview(refuser);
    taker->addSubview(plain);
    NSRef<NSPasteboard> pasteboard = NSMake<NSPasteboard>();
    ASSERT_TRUE(pasteboard->writeObjects(NSArray::arrayWithObjects(
        {NSURL::fileURLWithPath(NSStr("/tmp/Seite eins.png")).get(), NSURL::URLWithString(NSStr("https://example.com/")).get(),
         NSURL::fileURLWithPath(NSStr("/tmp/Seite zwei.tiff")).get()})));
    EXPECT_EQ(pasteboard->stringForType(NSPasteboardTypeFileURL)->utf8(), "file:///tmp/Seite%20eins.png");
    NSRef<NSDraggingInfo> drag = NSMake<NSDraggingInfo>(pasteboard.get(), window.get(), NSMakePoint(20, 20), NSDragOperationEvery);

    EXPECT_EQ(window->dragMoved(drag), NSDragOperationCopy);  // over the plain view: its superview takes it
    drag->setDraggingLocation(NSMakePoint(100, 100));
    EXPECT_EQ(window->dragMoved(drag), NSDragOperationCopy);
    drag->setDraggingLocation(NSMakePoint(200, 100));
    EXPECT_EQ(window->dragMoved(drag), NSDragOperationNone);
    EXPECT_FALSE(window->dragDropped(drag));
    EXPECT_EQ(refuser->heard, (std::vector<std::string>{"entered", "updated", "exited"}));
    EXPECT_TRUE(refuser->dropped.empty());

    drag->setDraggingLocation(NSMakePoint(100, 100));
    EXPECT_TRUE(window->dragDropped(drag));
    EXPECT_EQ(taker->heard,
              (std::vector<std::string>{"entered", "updated", "exited", "entered", "perform", "conclude"}));
    EXPECT_EQ(taker->dropped, (std::vector<std::string>{"/tmp/Seite eins.png", "/tmp/Seite zwei.tiff"}));

    // A drag without files passes every view by; one that leaves the window says goodbye.
    NSRef<NSPasteboard> text = NSMake<NSPasteboard>();
    text->setString(NSStr("Grüße"), NSPasteboardTypeString);
    NSRef<NSDraggingInfo> words = NSMake<NSDraggingInfo>(text.get(), window.get(), NSMakePoint(100, 100), NSDragOperationEvery);
    taker->heard.clear();
    EXPECT_EQ(window->dragMoved(words), NSDragOperationNone);
    EXPECT_FALSE(window->dragDropped(words));
    EXPECT_TRUE(taker->heard.empty());
    EXPECT_EQ(window->dragMoved(drag), NSDragOperationCopy);
    window->dragExited(drag);
    EXPECT_EQ(taker->heard, (std::vector<std::string>{"entered", "exited"}));
}

// Counts the actions it takes.
class ActionCounter : public NSObject {
public:
    bool answersSelector(SEL selector) const override { return sel_isEqual(selector, "changed:") || NSObject::answersSelector(selector); }
    NSRef<NSObject> answerSelector(SEL selector, NSObject* argument) override
    {
        if (!sel_isEqual(selector, "changed:"))
            return NSObject::answerSelector(selector, argument);
        senders.push_back(argument);
        return nullptr;
    }
    std::vector<NSObject*> senders;
};

// Check boxes step through their states (mixed only when allowed); a radio button turns on and its
// siblings of the same action off; each click sends the action; "state" is a key of the button.
TEST_F(Attached, CheckBoxesAndRadioButtonsKeepTheirStates)
{
    NSRef<NSWindow> window = Make(NSMakeRect(0, 0, 300, 200));
    NSRef<ActionCounter> counter = NSMake<ActionCounter>();
    auto make = [&](NSButtonType type, SEL action) {
        NSRef<NSButton> button = NSMake<NSButton>(NSMakeRect(0, 0, 100, 20));
        button->setButtonType(type);
        button->setTarget(counter);
        button->setAction(action);
        window->contentView()->addSubview(button);
        return button;
    };
    NSRef<NSButton> check = make(NSSwitchButton, "changed:");
    std::vector<NSInteger> states;
    for (int i = 0; i < 3; ++i) {
        check->performClick(nullptr);
        states.push_back(check->state());
    }
    EXPECT_EQ(states, (std::vector<NSInteger>{NSOnState, NSOffState, NSOnState}));
    check->setAllowsMixedState(true);
    check->performClick(nullptr);
    EXPECT_EQ(check->state(), NSMixedState);
    check->performClick(nullptr);
    EXPECT_EQ(check->state(), NSOffState);
    check->setValueForKey(NSNumber::numberWithInteger(1), NSStr("state"));
    EXPECT_EQ(NSDynamicCast<NSNumber>(check->valueForKey(NSStr("state")))->integerValue(), NSOnState);

    NSRef<NSButton> first = make(NSRadioButton, "changed:");
    NSRef<NSButton> second = make(NSRadioButton, "changed:");
    NSRef<NSButton> elsewhere = make(NSRadioButton, "other:");
    elsewhere->setState(NSOnState);
    first->performClick(nullptr);
    second->performClick(nullptr);
    second->performClick(nullptr);
    EXPECT_EQ(first->state(), NSOffState);
    EXPECT_EQ(second->state(), NSOnState);
    EXPECT_EQ(elsewhere->state(), NSOnState);
    EXPECT_EQ(counter->senders.size(), 8u);
    check->setEnabled(false);
    check->performClick(nullptr);
    EXPECT_EQ(check->state(), NSOnState);
    EXPECT_EQ(counter->senders.size(), 8u);
}

// A pop-up button selects its first item, follows tags and titles, and sends its action when the
// user chooses; its selection is the keys "selectedIndex" and "selectedTag".
TEST_F(Attached, PopUpButtonsSelectByIndexTagAndTitle)
{
    NSRef<NSPopUpButton> popUp = NSMake<NSPopUpButton>(NSMakeRect(0, 0, 120, 24), false);
    EXPECT_EQ(popUp->indexOfSelectedItem(), -1);
    popUp->addItemsWithTitles(NSArray::arrayWithObjects({NSStr("Deutsch").get(), NSStr("English").get(), NSStr("Français").get()}));
    EXPECT_EQ(popUp->indexOfSelectedItem(), 0);
    for (NSInteger i = 0; i < popUp->numberOfItems(); ++i)
        popUp->itemAtIndex(i)->setTag(10 * (i + 1));
    EXPECT_TRUE(popUp->selectItemWithTag(30));
    EXPECT_EQ(popUp->titleOfSelectedItem()->utf8(), "Français");
    EXPECT_FALSE(popUp->selectItemWithTag(99));
    popUp->selectItemWithTitle(NSStr("English"));
    EXPECT_EQ(popUp->selectedTag(), 20);
    popUp->setValueForKey(NSNumber::numberWithInteger(10), NSStr("selectedTag"));
    EXPECT_EQ(NSDynamicCast<NSNumber>(popUp->valueForKey(NSStr("selectedIndex")))->integerValue(), 0);

    NSRef<ActionCounter> counter = NSMake<ActionCounter>();
    popUp->setTarget(counter);
    popUp->setAction("changed:");
    popUp->chooseItemAtIndex(2);
    EXPECT_EQ(popUp->indexOfSelectedItem(), 2);
    EXPECT_EQ(counter->senders, std::vector<NSObject*>{popUp.get()});
    popUp->addItemWithTitle(NSStr("Deutsch"));  // the same title: moved to the end
    EXPECT_EQ(popUp->numberOfItems(), 3);
    EXPECT_EQ(popUp->itemTitleAtIndex(2)->utf8(), "Deutsch");
    popUp->removeAllItems();
    EXPECT_EQ(popUp->indexOfSelectedItem(), -1);
    EXPECT_EQ(popUp->selectedTag(), -1);
}

// Sliders keep their value between their bounds; a progress indicator tells its share of the way.
TEST_F(Attached, SlidersAndProgressIndicatorsStayInTheirRange)
{
    NSRef<NSSlider> slider = NSMake<NSSlider>(NSMakeRect(0, 0, 200, 20));
    slider->setMaxValue(400);
    slider->setMinValue(25);
    EXPECT_EQ(slider->doubleValue(), 25);
    slider->setDoubleValue(1000);
    EXPECT_EQ(slider->doubleValue(), 400);
    EXPECT_EQ(slider->stringValue()->utf8(), "400");
    EXPECT_FALSE(slider->isVertical());

    NSRef<NSProgressIndicator> progress = NSMake<NSProgressIndicator>(NSMakeRect(0, 0, 200, 20));
    EXPECT_TRUE(progress->isIndeterminate());
    progress->setIndeterminate(false);
    progress->setMaxValue(8);
    progress->incrementBy(2);
    EXPECT_DOUBLE_EQ(progress->fraction(), 0.25);
    progress->incrementBy(20);
    EXPECT_DOUBLE_EQ(progress->fraction(), 1.0);
}

// A token field's tokens are its text cut at the tokenizing characters; a box keeps its content view
// inside its margins, below its title.
TEST_F(Attached, TokenFieldsAndBoxesKeepTheirParts)
{
    NSRef<NSTokenField> tokens = NSMake<NSTokenField>(NSMakeRect(0, 0, 200, 24));
    tokens->setStringValue(NSStr(" Deutsch, English,, Français "));
    NSRef<NSArray> words = tokens->objectValue();
    ASSERT_EQ(words->count(), 3u);
    EXPECT_EQ(dynamic_cast<NSString*>(words->objectAtIndex(2))->utf8(), "Français");
    tokens->setTokenizingCharacters(NSStr(";"));
    tokens->setObjectValue(NSArray::arrayWithObjects({NSStr("Русский").get(), NSStr("Ελληνικά").get()}));
    EXPECT_EQ(tokens->stringValue()->utf8(), "Русский; Ελληνικά");
    EXPECT_EQ(tokens->objectValue()->count(), 2u);

    NSRef<NSBox> box = NSMake<NSBox>(NSMakeRect(10, 10, 200, 100));
    NSRef<NSView> inner = NSMake<NSView>(NSZeroRect);
    box->setContentView(inner);
    EXPECT_EQ(inner->superview(), box.get());
    EXPECT_TRUE(CGRectEqualToRect(inner->frame(), NSMakeRect(5, 5, 190, 74)));
    box->setTitlePosition(NSNoTitle);
    box->setFrame(NSMakeRect(0, 0, 100, 50));
    EXPECT_TRUE(CGRectEqualToRect(inner->frame(), NSMakeRect(5, 5, 90, 40)));
}

// A view that marks its right half for the I-beam.
class CursorView : public NSView {
public:
    using NSView::NSView;
    void resetCursorRects() override
    {
        ++resets;
        addCursorRect(NSMakeRect(bounds().size.width / 2, 0, bounds().size.width / 2, bounds().size.height),
                      NSCursor::IBeamCursor());
    }
    int resets = 0;
};

// Cursor rectangles set their cursor while the pointer is inside and the arrow once it leaves; they
// are asked for again after an invalidation, and hidden views have none.
TEST_F(Attached, CursorRectsSetTheCursorUnderThePointer)
{
    NSRef<NSWindow> window = Make(NSMakeRect(0, 0, 300, 200));
    NSRef<CursorView> view = NSMake<CursorView>(NSMakeRect(100, 0, 200, 200));
    window->contentView()->addSubview(view);
    NSCursor::arrowCursor()->set();
    EXPECT_EQ(window->updateCursorAt(NSMakePoint(150, 50)), nullptr);
    EXPECT_EQ(window->updateCursorAt(NSMakePoint(250, 50)), NSCursor::IBeamCursor());
    EXPECT_EQ(NSCursor::currentCursor(), NSCursor::IBeamCursor());
    // Mouse moves dispatched to the window look too.
    NSApp->sendEvent(NSEvent::mouseEventWithType(NSMouseMoved, NSMakePoint(120, 50), 0, 0, window->windowNumber(), nullptr, 0, 0, 0));
    EXPECT_EQ(NSCursor::currentCursor(), NSCursor::arrowCursor());
    EXPECT_EQ(view->resets, 1);

    view->setFrame(NSMakeRect(0, 0, 200, 200));
    window->invalidateCursorRectsForView(view);
    EXPECT_EQ(window->updateCursorAt(NSMakePoint(150, 50)), NSCursor::IBeamCursor());
    EXPECT_EQ(view->resets, 2);
    view->setHidden(true);
    window->invalidateCursorRectsForView(view);
    EXPECT_EQ(window->updateCursorAt(NSMakePoint(150, 50)), nullptr);
    EXPECT_EQ(NSCursor::currentCursor(), NSCursor::arrowCursor());
    EXPECT_TRUE(view->cursorRects().empty());
}

}  // namespace
