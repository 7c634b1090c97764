// Helpers shared by the kit's tests.
#pragma once

#include "Cocoa/NSRunLoop.h"

// A timer that also fires inside modal runs.
inline NSRef<NSTimer> InModalRuns(NSRef<NSTimer> t)
{
    NSRunLoop::mainRunLoop()->addTimer(t, NSRunLoopCommonModes);
    return t;
}

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Cocoa/NSApplication.h"
#include "Cocoa/NSClock.h"
#include "VQUIKit/VQListView.h"

// Runs the main loop for the time (on the virtual clock of the test).
inline void RunFor(double seconds)
{
    NSRunLoop::mainRunLoop()->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(seconds));
}

// An item that shows its number; its dragging picture is a filled square of its size.
class CNumberedItem : public CVQListViewItem {
public:
    NSRef<NSImage> draggingImage() const override
    {
        NSRef<NSImage> image = NSMake<NSImage>();
        image->initWithSize(NSMakeSize(std::max(1.0, frame().size.width / 4), std::max(1.0, frame().size.height / 4)));
        return image;
    }
};

// The list's model: numbers in order; answers the selectors it is told to, and logs every
// delegate message as one line.
class CListModel : public NSObject, public CVQListViewDataSource, public CVQListViewDelegate {
public:
    std::vector<int> numbers;
    std::set<std::string> answered{"numberOfItemsInListView:", "listView:itemAtIndex:",
                                   "listViewSelectionDidChange:complete:", "listView:removeItemsAtIndexes:",
                                   "listView:didMoveItemsAtIndexes:toIndex:"};
    double rowHeight = 50;
    std::vector<std::string> log;
    int countAsked = 0;
    std::vector<NSUInteger> itemsAsked;
    std::function<void()> onHeight;
    bool raiseInItem = false;

    bool answersSelector(SEL s) const override { return answered.count(s) > 0 || NSObject::answersSelector(s); }
    NSUInteger numberOfItemsInListView(CVQListView*) override
    {
        ++countAsked;
        return numbers.size();
    }
    NSRef<CVQListViewItem> listViewItemAtIndex(CVQListView* list, NSUInteger index) override
    {
        if (raiseInItem)
            NSException::raise(NSInvalidArgumentException, NSStr("the model is gone"));
        itemsAsked.push_back(index);
        NSRef<CVQListViewItem> item = list->dequeueReusableItem();
        if (!item)
            item = NSMake<CNumberedItem>();
        NSViewSetAlphaValue(item, 1.0);
        return item;
    }
    double listViewHeightOfRow(CVQListView*) override
    {
        if (onHeight)
            onHeight();
        return rowHeight;
    }
    void listViewSelectionDidChange(CVQListView* list, bool complete) override
    {
        log.push_back(std::string("selection ") + list->selectedIndexes()->description()->UTF8String() +
                      (complete ? " complete" : " partial"));
    }
    void listViewRemoveItemsAtIndexes(CVQListView*, NSIndexSet* indexes) override
    {
        log.push_back(std::string("remove ") + indexes->description()->UTF8String());
    }
    void listViewDidMoveItemsAtIndexes(CVQListView*, NSIndexSet* indexes, NSUInteger to) override
    {
        log.push_back(std::string("moved ") + indexes->description()->UTF8String() + " to " + std::to_string(to));
        std::vector<int> moved, rest;
        for (size_t i = 0; i < numbers.size(); ++i)
            (indexes->containsIndex(i) ? moved : rest).push_back(numbers[i]);
        rest.insert(rest.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(to, rest.size())), moved.begin(), moved.end());
        numbers = rest;
    }
};

// A window with a scroll view holding a list view, fed by a model of n numbered items.
struct ListWindow {
    explicit ListWindow(int count, double width = 200, double height = 300, bool answerHeight = true)
    {
        if (answerHeight)
            model->answered.insert("listViewHeightOfRow:");
        for (int i = 0; i < count; ++i)
            model->numbers.push_back(i);
        window = NSMake<NSWindow>(NSMakeRect(0, 0, width, height), NSTitledWindowMask, NSBackingStoreBuffered, false);
        scroll = NSMake<NSScrollView>(NSMakeRect(0, 0, width, height));
        window->setContentView(scroll);
        list = NSMake<CVQListView>(NSMakeRect(0, 0, width, height));
        scroll->setDocumentView(list);
        list->setDataSource(model);
        list->setDelegate(model);
        list->reloadData();
        window->makeKeyAndOrderFront();
        window->makeFirstResponder(list);
    }
    NSRef<NSEvent> mouse(NSEventType type, NSPoint inList, NSUInteger flags = 0)
    {
        return NSEvent::mouseEventWithType(type, list->convertPointToView(inList, nullptr), flags, -1,
                                           window->windowNumber(), nullptr, 0, 1, 1);
    }
    void send(NSEventType type, NSPoint inList, NSUInteger flags = 0) { NSApp->sendEvent(mouse(type, inList, flags)); }
    // A click in the middle of a row.
    void click(NSUInteger row, NSUInteger flags = 0)
    {
        const NSRect r = list->rectForItemAtIndex(row);
        const NSPoint p = NSMakePoint(CGRectGetMidX(r), CGRectGetMidY(r));
        send(NSLeftMouseDown, p, flags);
        send(NSLeftMouseUp, p, flags);
    }
    void key(unichar character, NSUInteger flags = 0, bool repeat = false)
    {
        NSRef<NSString> text = NSString::stringWithCharacters(&character, 1);
        NSApp->sendEvent(NSEvent::keyEventWithType(NSKeyDown, NSZeroPoint, flags, -1, window->windowNumber(), nullptr,
                                                   text, text, repeat, 0));
    }
    std::string selection() const { return list->selectedIndexes()->description()->UTF8String(); }

    NSRef<CListModel> model = NSMake<CListModel>();
    NSRef<NSWindow> window;
    NSRef<NSScrollView> scroll;
    NSRef<CVQListView> list;
};

// A named view that takes the keyboard, as a text field does.
class CKeyField : public NSView {
public:
    CKeyField(const char* name, NSRect frame) : NSView(frame), name(name) {}
    bool acceptsFirstResponder() const override { return true; }
    std::string name;
};

// Tab pressed in the window (through its first responder, as a typed key goes); answers the name
// of the field that has the keyboard then, "" when none has.
inline std::string PressTab(NSWindow* window, NSUInteger flags = 0)
{
    const unichar tab = '\t';
    NSRef<NSString> text = NSString::stringWithCharacters(&tab, 1);
    NSApp->sendEvent(NSEvent::keyEventWithType(NSKeyDown, NSZeroPoint, flags, -1, window->windowNumber(), nullptr, text, text,
                                               false, 48));
    auto* field = dynamic_cast<CKeyField*>(window->firstResponder());
    return field ? field->name : "";
}
