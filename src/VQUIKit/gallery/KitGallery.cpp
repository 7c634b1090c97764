// KitGallery: a test program that shows the interface kit in one window (a list of 200 numbered
// items, a split view of two panes, a tab view controller of three tabs, an accordion of three
// items and buttons that begin stacked sheets) and prints every delegate message and sheet code as
// one line on standard output.
//
//   KitGallery                    shows the window (on a display when there is one)
//   KitGallery --render FILE      renders the window headless into a PNG file and ends
//   KitGallery --select I,J,...   selects the items first (for renders of a state)
//   KitGallery --order I,J,...    shows the items in that order first
//   KitGallery --scroll Y         scrolls the list Y points down first
//   KitGallery --pages            also shows a second window whose tabbed window controller swaps
//                                 its two pages at Return in any of its fields
//
// Every scroll of the list is told as "scrolled to Y" (the top of the part shown).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <functional>
#include <map>
#include <vector>

#include "Cocoa/NSApplication.h"
#include "Cocoa/NSDisplay.h"
#include "Cocoa/NSGraphicsContext.h"
#include "Cocoa/NSNotification.h"
#include "Cocoa/NSScrollView.h"
#include "Cocoa/NSUserDefaults.h"
#include "CoreGraphics/CGText.h"
#include "VQUIKit/VQAccordion.h"
#include "VQUIKit/VQControllers.h"
#include "VQUIKit/VQListView.h"
#include "VQUIKit/VQPanels.h"
#include "VQUIKit/VQSplitView.h"
#include "VQUIKit/VQTabBar.h"
#include "VQUIKit/VQView.h"

namespace {
// The flush after each line matters when standard output is a pipe, where it is usually buffered
// in blocks: a program reading it could otherwise wait for a line that was already printed.
void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string Text(const NSIndexSet* s)
{
    return NSIndexSet_VQUIKit::indexesString(s)->UTF8String();
}

// Tells each change of the notes' text.
class CGalleryNotes : public NSObject {
public:
    // The key path and the change dictionary are ignored and the text is read from the view
    // itself. A missing view or string is told as empty quotes.
    void observeValueForKeyPath(const NSString*, NSObject* object, const NSDictionary*, void*) override
    {
        auto* notes = dynamic_cast<CVQTextView*>(object);
        Say(std::string("notes \"") + (notes && notes->string() ? notes->string()->UTF8String() : "") + "\"");
    }
};

// Data source and delegate of the list in one object. A position in numbers is a row and the value
// there is the number in the item's title, so reordering the rows means reordering this vector.
class CGalleryList : public NSObject, public CVQListViewDataSource, public CVQListViewDelegate {
public:
    std::vector<int> numbers;
    // The selectors are matched by name against the table, apart from the C++ overrides below. A
    // new optional override needs its name here too, or the question falls through to NSObject.
    bool answersSelector(SEL s) const override
    {
        static const char* const answered[] = {"numberOfItemsInListView:", "listView:itemAtIndex:", "listViewHeightOfRow:",
                                               "listViewSelectionDidChange:complete:", "listView:removeItemsAtIndexes:",
                                               "listView:didMoveItemsAtIndexes:toIndex:"};
        for (const char* a : answered)
            if (sel_isEqual(s, a))
                return true;
        return NSObject::answersSelector(s);
    }
    NSUInteger numberOfItemsInListView(CVQListView*) override { return numbers.size(); }
    // The index must be below numbers.size(), as it is used unchecked.
    NSRef<CVQListViewItem> listViewItemAtIndex(CVQListView* list, NSUInteger index) override
    {
        NSRef<CVQListViewItem> reused = list->dequeueReusableItem();
        NSRef<CVQTitledListViewItem> item =
            reused ? NSDynamicCast<CVQTitledListViewItem>(reused) : NSMake<CVQTitledListViewItem>();
        // A reused item may still carry the title and alpha of its former row, so both are set
        // again whether the item is new or not, and it is marked for drawing.
        item->setTitle("Item " + std::to_string(numbers[index]));
        NSViewSetAlphaValue(item, 1.0);
        item->setNeedsDisplay(true);
        return item;
    }
    double listViewHeightOfRow(CVQListView*) override { return 40; }
    void listViewSelectionDidChange(CVQListView* list, bool complete) override
    {
        Say("selection {" + Text(list->selectedIndexes()) + "}" + (complete ? " complete" : " partial"));
    }
    // The request is told and nothing more: numbers stays as it is, so the item count does not
    // change.
    void listViewRemoveItemsAtIndexes(CVQListView*, NSIndexSet* indexes) override
    {
        Say("remove {" + Text(indexes) + "}");
    }
    // Splits the numbers into moved and staying ones, both in their old order, and puts the moved
    // ones back as one block. The target counts places among the staying items, not in the old
    // list. With {0,1,2,3,4}, indexes {1,3} and target 2, the rest is {0,2,4} and the result
    // {0,2,1,3,4}.
    void listViewDidMoveItemsAtIndexes(CVQListView*, NSIndexSet* indexes, NSUInteger to) override
    {
        Say("moved {" + Text(indexes) + "} to " + std::to_string(to));
        std::vector<int> moved, rest;
        for (size_t i = 0; i < numbers.size(); ++i)
            (indexes->containsIndex(i) ? moved : rest).push_back(numbers[i]);
        // The target is capped at the size of the rest, so a drop past the end appends the block
        // instead of stepping outside the vector.
        rest.insert(rest.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(to, rest.size())), moved.begin(), moved.end());
        numbers = rest;
    }
};

class CGallerySplit : public NSObject, public CVQSplitViewDelegate {
public:
    bool answersSelector(SEL s) const override
    {
        return sel_isEqual(s, "splitView:didCollapseSubview:") || sel_isEqual(s, "splitView:didExpandSubview:");
    }
    void splitViewDidCollapseSubview(CVQSplitView* s, NSView* v) override
    {
        Say("split collapsed pane " + std::to_string(s->indexOfSubview(v)));
    }
    void splitViewDidExpandSubview(CVQSplitView* s, NSView* v) override
    {
        Say("split expanded pane " + std::to_string(s->indexOfSubview(v)));
    }
    // There is one divider and the first pane starts at 0, so the fixed 150 is also that pane's
    // least width. The upper limit below takes 150 off the proposed end to leave the second pane
    // as much. Since both panes may collapse, these limits hold just for panes that stay open.
    CGFloat constrainMinCoordinate(NSSplitView*, CGFloat, NSInteger) override { return 150; }
    CGFloat constrainMaxCoordinate(NSSplitView*, CGFloat proposed, NSInteger) override { return proposed - 150; }
    bool canCollapseSubview(NSSplitView*, NSView*) override { return true; }
};

// A field of the pages: a white box that takes the keyboard (the window draws its focus ring) and
// answers Return.
class CGalleryField : public CVQView {
public:
    explicit CGalleryField(NSRect frame) : CVQView(frame)
    {
        vqAppearance()->setHandleMainWindow(false);
        vqAppearance()->setBackgroundColor(NSColorWithCalibratedWhite(1, 1));
    }
    // Without this the window could not make the field its first responder, and keyDown would get
    // no keys.
    bool acceptsFirstResponder() const override { return true; }
    NSRect focusRingMaskBounds() const override { return bounds(); }
    void keyDown(NSEvent* event) override
    {
        NSString* typed = event ? event->characters() : nullptr;
        // Just an event of exactly one character, a carriage return or character 3, counts.
        // Everything else goes on to CVQView, and so does Return in a field without a handler,
        // such as those on the three tabs.
        if (onReturn && typed && typed->length() == 1 && (typed->characterAtIndex(0) == '\r' || typed->characterAtIndex(0) == 3)) {
            onReturn();
            return;
        }
        CVQView::keyDown(event);
    }
    // Empty unless someone sets it; CGalleryPages sets it for its own fields.
    std::function<void()> onReturn;
};

// A page of two fields, one above the other, on a background of the shade.
NSRef<CVQView> MakePage(NSRect frame, double shade)
{
    // Heights are taken from the top edge because y grows upwards: in a page 225 high the fields
    // sit at y 155 and 95, in one 160 high at 90 and 30. The upper field is added first, and
    // callers rely on that order and on the page holding nothing but CGalleryField views.
    NSRef<CVQView> page = NSMake<CVQView>(frame);
    page->vqAppearance()->setHandleMainWindow(false);
    page->vqAppearance()->setBackgroundColor(NSColorWithCalibratedRGB(shade, shade, 1.0, 1));
    page->addSubview(NSMake<CGalleryField>(NSMakeRect(40, frame.size.height - 70, 200, 30)));
    page->addSubview(NSMake<CGalleryField>(NSMakeRect(40, frame.size.height - 130, 200, 30)));
    return page;
}

class CGalleryTabs : public CVQTabViewController {
public:
    NSRef<NSArray> tabIdentifiers() override
    {
        return NSArray::arrayWithObjects({NSStr("first").get(), NSStr("second").get(), NSStr("third").get()});
    }
    // Each page is made once and kept, as a preferences window keeps its panes.
    NSRef<NSView> viewForTabIdentifier(NSString* identifier) override
    {
        const std::string id = identifier->UTF8String();
        // The reference points into the map, where the first lookup of an identifier leaves an
        // empty entry. Assigning to page below therefore stores the new view for the next call.
        NSRef<NSView>& page = pages[id];
        if (!page) {
            page = MakePage(NSMakeRect(0, 0, 599, 225), id == "first" ? 0.9 : id == "second" ? 0.75 : 0.6);
            NSViewSetIdentifier(page, identifier);
        }
        return page;
    }
    std::map<std::string, NSRef<NSView>> pages;
    void tabbarDidSelectItemWithIdentifier(CVQTabBar* bar, NSString* item) override
    {
        // The line is printed before the base class handles the selection, so it precedes whatever
        // the change of page prints.
        Say(std::string("tab ") + item->UTF8String());
        CVQTabViewController::tabbarDidSelectItemWithIdentifier(bar, item);
    }
    // Builds the view in code. The root is 300 high and the bar takes the top 75, from y 225 up,
    // which leaves exactly the 225 that the pages are high. The bar and the view are both set
    // before vqviewDidLoad is called.
    void loadView() override
    {
        NSRef<NSView> root = NSMake<NSView>(NSMakeRect(0, 0, 590, 300));
        NSRef<CVQTabBar> bar = NSMake<CVQTabBar>(NSMakeRect(0, 225, 590, 75));
        bar->vqAppearance()->setHandleMainWindow(false);
        bar->vqAppearance()->setBackgroundGradient(NSGradient_VQUIKit::glassGradientWithAlphaComponent(1), -90);
        bar->vqAppearance()->setBorderWidthBottom(1);
        bar->vqAppearance()->setBorderColorBottom(NSColorWithCalibratedWhite(0.6, 1));
        root->addSubview(bar);
        setTabbar(bar);
        setView(root);
        vqviewDidLoad();
    }
};

class CGalleryAccordion : public NSObject, public CVQAccordionViewDelegate {
public:
    // Just the two notices are listed by selector name; the identifiers and item views are given
    // through the overrides below.
    bool answersSelector(SEL s) const override
    {
        return sel_isEqual(s, "accordionView:didExpandItemWithIdentifier:") ||
               sel_isEqual(s, "accordionView:didCollapseItemWithIdentifier:");
    }
    NSRef<NSArray> accordionViewItemIdentifiers(CVQAccordionView*) override
    {
        return NSArray::arrayWithObjects({NSStr("pages").get(), NSStr("layout").get(), NSStr("export").get()});
    }
    // Makes a new item with its content at each call and keeps none, unlike the pages of the tabs.
    // The identifier doubles as the visible title.
    NSRef<CVQAccordionItemView> accordionViewViewForItemIdentifier(CVQAccordionView*, NSString* identifier) override
    {
        NSRef<CVQView> content = NSMake<CVQView>(NSMakeRect(0, 0, 590, 120));
        content->vqAppearance()->setHandleMainWindow(false);
        content->vqAppearance()->setBackgroundColor(NSColorWithCalibratedWhite(0.97, 1));
        NSRef<CVQAccordionItemView> item = NSMake<CVQAccordionItemView>(content);
        item->setTitle(identifier);
        item->vqAppearance()->setHandleMainWindow(false);
        return item;
    }
    void accordionViewDidExpandItemWithIdentifier(CVQAccordionView*, NSString* id) override
    {
        Say(std::string("accordion expanded ") + id->UTF8String());
    }
    void accordionViewDidCollapseItemWithIdentifier(CVQAccordionView*, NSString* id) override
    {
        Say(std::string("accordion collapsed ") + id->UTF8String());
    }
};

// The second window: a field at its top and below it the container, whose page the tabbed window
// controller swaps (a, then b, then a again) at Return in any field.
class CGalleryPages : public CVQTabbedWindowController {
public:
    // The container fills the lower 160 points and the top field lies above it at y 175, so that
    // field stays in place while pages are swapped. The top field and both pages must exist before
    // the loop, as fields() walks them.
    CGalleryPages()
    {
        NSRef<NSWindow> w = NSMake<NSWindow>(NSMakeRect(1010, 100, 260, 220), NSTitledWindowMask, NSBackingStoreBuffered, false);
        w->setTitle(NSStr("KitGallery Pages"));
        NSRef<NSView> content = NSMake<NSView>(NSMakeRect(0, 0, 260, 220));
        w->setContentView(content);
        setWindow(w);
        top = NSMake<CGalleryField>(NSMakeRect(30, 175, 200, 30));
        content->addSubview(top);
        NSRef<NSView> container = NSMake<NSView>(NSMakeRect(0, 0, 260, 160));
        content->addSubview(container);
        setTabViewContainer(container);
        pages = {MakePage(NSMakeRect(0, 0, 260, 160), 0.9), MakePage(NSMakeRect(0, 0, 260, 160), 0.7)};
        // Fields of the hidden page get the handler too, so Return works there once the page is
        // shown. The handler holds a bare this, so the controller has to outlive every key press
        // in its fields.
        for (CGalleryField* field : fields())
            field->onReturn = [this] { swap(); };
        setTabView(pages[0]);
    }
    // The top field, then the fields of every page.
    std::vector<CGalleryField*> fields() const
    {
        std::vector<CGalleryField*> all{top.get()};
        for (const NSRef<CVQView>& page : pages)
            for (const NSRef<NSView>& sub : page->subviews())
                all.push_back(static_cast<CGalleryField*>(sub.get()));
        return all;
    }
    void swap()
    {
        // Flips between 0 and 1. The line is printed after the page was set, so whoever reads it
        // can count on the swap having been made.
        shown = 1 - shown;
        setTabView(pages[shown]);
        Say(std::string("pages ") + (shown == 0 ? "a" : "b") + " shown");
    }
    NSRef<CGalleryField> top;
    std::vector<NSRef<CVQView>> pages;
    int shown = 0;
};

// The tag is more than a label: CGallerySheets passes the tag of an end button on as the sheet's
// result code.
NSRef<NSButton> MakeButton(const char* title, NSRect frame, NSObject* target, SEL action, NSInteger tag = 0)
{
    NSRef<NSButton> b = NSMake<NSButton>(frame);
    b->setTitle(NSStr(title));
    b->setTarget(target);
    b->setAction(action);
    b->setTag(tag);
    return b;
}

// The buttons' target: begins the stacked sheets and closes them with their buttons' tags.
class CGallerySheets : public NSObject {
public:
    // All three must be set before a button is pressed, as the actions use them unchecked;
    // PelmMain fills them before its event loop starts.
    NSRef<NSWindow> parent, a, b;
    bool answersSelector(SEL s) const override
    {
        return sel_isEqual(s, "beginSheetA:") || sel_isEqual(s, "beginSheetB:") || sel_isEqual(s, "endSheetA:") ||
               sel_isEqual(s, "endSheetB:") || NSObject::answersSelector(s);
    }

protected:
    NSRef<NSObject> answerSelector(SEL s, NSObject* sender) override
    {
        // The code comes from the sender's tag. A sender that is no control gives 0, the same code
        // as Cancel.
        auto* control = dynamic_cast<NSControl*>(sender);
        const NSInteger code = control ? control->tag() : 0;
        CVQModalWindowManager* manager = CVQModalWindowManager::instance();
        // Both sheets are begun on the same parent, and sheet A has a button that begins B, which
        // is how they stack. Each handler runs with its sheet's code and looks at the other sheet
        // at that moment: OK in B, with A visible again by then, prints "B 1 (A shown again)".
        if (sel_isEqual(s, "beginSheetA:"))
            manager->beginSheet(a, parent, [this](NSUInteger c) {
                Say("A " + std::to_string(c) + (b->isVisible() ? " (B visible)" : ""));
            });
        else if (sel_isEqual(s, "beginSheetB:"))
            manager->beginSheet(b, parent, [this](NSUInteger c) {
                Say("B " + std::to_string(c) + (a->isVisible() ? " (A shown again)" : ""));
            });
        else if (sel_isEqual(s, "endSheetA:"))
            manager->endSheet(a, code);
        else if (sel_isEqual(s, "endSheetB:"))
            manager->endSheet(b, code);
        return nullptr;
    }
};

// Makes the window without showing it; beginSheet does that later. OK carries tag 1 and Cancel tag
// 0, and both send the same end selector, so the tag alone tells them apart.
NSRef<NSWindow> MakeSheet(const char* title, CGallerySheets* target, bool withB, SEL end)
{
    NSRef<NSWindow> w = NSMake<NSWindow>(NSMakeRect(300, 300, 300, 120), NSTitledWindowMask, NSBackingStoreBuffered, false);
    w->setTitle(NSStr(title));
    NSRef<NSView> content = NSMake<NSView>(NSMakeRect(0, 0, 300, 120));
    w->setContentView(content);
    content->addSubview(MakeButton("OK", NSMakeRect(200, 20, 80, 30), target, end, 1));
    content->addSubview(MakeButton("Cancel", NSMakeRect(110, 20, 80, 30), target, end, 0));
    if (withB)
        content->addSubview(MakeButton("Sheet B", NSMakeRect(20, 20, 80, 30), target, "beginSheetB:"));
    return w;
}

// The numbers pass through an index set, so they come out ascending and without duplicates:
// "5,2,2" gives 2 and 5. That suits a selection but would lose the sequence --order needs, which
// is why that option is parsed separately.
std::vector<NSUInteger> ReadList(const char* text)
{
    std::vector<NSUInteger> out;
    NSRef<NSIndexSet> s = NSIndexSet_VQUIKit::initWithRangeString(NSStr(text));
    for (NSUInteger i : s->allIndexes())
        out.push_back(i);
    return out;
}
}  // namespace

int PelmMain(int argc, wchar_t** wideArguments)
{
    NSAutoreleasePool pool;
    // The arguments are plain ASCII options and numbers.
    std::vector<std::string> texts;
    std::vector<char*> pointers;
    for (int i = 0; i < argc; ++i) {
        std::string t;
        // Characters outside ASCII become '?', so the path given to --render must be plain ASCII
        // to arrive unchanged.
        for (const wchar_t* w = wideArguments[i]; *w; ++w)
            t += static_cast<char>(*w < 128 ? *w : '?');
        texts.push_back(t);
    }
    // The pointers are taken in a second pass, once texts has its final size. Growing the vector
    // moves its strings, and a short string keeps its characters inside itself, so a pointer taken
    // earlier could dangle.
    for (std::string& t : texts)
        pointers.push_back(t.data());
    char** argv = pointers.data();
    const char* render = nullptr;
    std::vector<NSUInteger> select;
    std::vector<NSUInteger> order;
    double scrolled = 0;
    bool withPages = false;
    // Looked for separately because the loop below stops before the last argument, where a lone
    // --pages may stand.
    for (int i = 1; i < argc; ++i)
        withPages = withPages || !std::strcmp(argv[i], "--pages");
    // Options are read in pairs of name and value. An unknown name is skipped together with its
    // value, and of a repeated option the last one counts.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--pages")) {
            // --pages has no value, so stepping back turns the loop's step of two into one: found
            // at 1, it goes to 0 and the next option is read at 2.
            --i;
            continue;
        }
        if (!std::strcmp(argv[i], "--render"))
            render = argv[i + 1];
        else if (!std::strcmp(argv[i], "--select"))
            select = ReadList(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--scroll"))
            scrolled = std::strtod(argv[i + 1], nullptr);
        else if (!std::strcmp(argv[i], "--order")) {
            order.clear();
            // strtoul moves p past each number and the inner loop skips the commas and spaces, so
            // "3,1,2" stays 3, 1, 2.
            for (const char* p = argv[i + 1]; *p;) {
                order.push_back(std::strtoul(p, const_cast<char**>(&p), 10));
                while (*p == ',' || *p == ' ')
                    ++p;
            }
        }
    }
    // A render draws into the window's own bitmap, so it connects to no display and can run where
    // there is none.
    if (!render)
        NSConnectDisplay();

    NSRef<NSWindow> window = NSMake<NSWindow>(NSMakeRect(100, 100, 900, 600), NSTitledWindowMask | NSClosableWindowMask,
                                              NSBackingStoreBuffered, false);
    window->setTitle(NSStr("KitGallery"));
    NSRef<NSView> content = NSMake<NSView>(NSMakeRect(0, 0, 900, 600));
    window->setContentView(content);

    // The split view: the list on the left, tabs and accordion on the right.
    NSRef<CGallerySplit> splitDelegate = NSMake<CGallerySplit>();
    // The split view takes the lower 550 of 600 points; the row above holds the buttons and the
    // notes field at y 560.
    NSRef<CVQSplitView> split = NSMake<CVQSplitView>(NSMakeRect(0, 0, 900, 550));
    split->setVertical(true);
    split->setDelegate(splitDelegate);
    split->vqAppearance()->setHandleMainWindow(false);
    split->vqAppearance()->setBackgroundColor(NSColorWithCalibratedWhite(0.93, 1));
    content->addSubview(split);

    NSRef<NSScrollView> scroll = NSMake<NSScrollView>(NSMakeRect(0, 0, 300, 550));
    NSRef<CVQListView> list = NSMake<CVQListView>(NSMakeRect(0, 0, 300, 550));
    scroll->setDocumentView(list);
    NSRef<CGalleryList> model = NSMake<CGalleryList>();
    for (int i = 0; i < 200; ++i)
        model->numbers.push_back(i);
    // An order is taken only if it has exactly 200 numbers, otherwise the items stay at 0 to 199.
    // The values themselves are not compared with that range.
    if (order.size() == 200)
        model->numbers.assign(order.begin(), order.end());
    list->setDataSource(model);
    list->setDelegate(model);
    split->addSubview(scroll);

    NSRef<NSView> right = NSMake<NSView>(NSMakeRect(0, 0, 599, 550));
    split->addSubview(right);
    split->adjustSubviews();

    NSRef<CGalleryTabs> tabs = NSMake<CGalleryTabs>();
    // As with Cocoa's view controllers, asking for the view makes loadView run, so the tab bar
    // exists from here on. The code further down that walks its cells depends on that.
    NSView* tabsView = tabs->view();
    tabsView->setFrame(NSMakeRect(0, 250, 599, 300));
    right->addSubview(tabsView);
    tabs->setAutosaveName(NSStr("KitGalleryTab"));

    NSRef<CGalleryAccordion> accordionDelegate = NSMake<CGalleryAccordion>();
    NSRef<CVQAccordionView> accordion = NSMake<CVQAccordionView>(NSMakeRect(0, 0, 599, 250));
    accordion->vqAppearance()->setHandleMainWindow(false);
    accordion->vqAppearance()->setBackgroundColor(NSColorWithCalibratedWhite(0.88, 1));
    accordion->setDelegate(accordionDelegate);
    // The delegate supplies the identifiers and the item views, so it has to be set before the
    // items are loaded.
    accordion->reloadItems();
    right->addSubview(accordion);

    NSRef<CGallerySheets> sheets = NSMake<CGallerySheets>();
    sheets->parent = window;
    sheets->a = MakeSheet("Sheet A", sheets, true, "endSheetA:");
    sheets->b = MakeSheet("Sheet B", sheets, false, "endSheetB:");
    content->addSubview(MakeButton("Sheet A", NSMakeRect(10, 560, 100, 30), sheets, "beginSheetA:"));
    NSRef<CVQTextView> notes = NSMake<CVQTextView>(NSMakeRect(130, 560, 300, 30));
    notes->setPlaceHolderString(NSStr("Notes"));
    content->addSubview(notes);
    NSRef<CGalleryNotes> notesHeard = NSMake<CGalleryNotes>();
    notes->addObserver(notesHeard, NSStr("stringValue"), 0, nullptr);

    // Loaded after the model has its final order and before the selection, which refers to rows
    // that must exist.
    list->reloadData();
    if (!select.empty()) {
        NSRef<NSMutableIndexSet> s = NSMutableIndexSet::indexSet();
        // The indexes are rows, not item numbers: with an order that starts with 5, selecting 0
        // picks "Item 5".
        for (NSUInteger i : select)
            s->addIndex(i);
        list->selectItemsAtIndexes(s, false);
    }
    NSClipView* clip = scroll->contentView();
    if (scrolled > 0)
        clip->scrollToPoint(NSMakePoint(0, scrolled));
    // Added after the first scroll, so the offset given with --scroll is not itself told; later
    // changes of the clip view's bounds are, cut to whole points.
    NSNotificationCenter::defaultCenter()->addObserver(
        model, [clip](NSNotification*) { Say("scrolled to " + std::to_string(static_cast<int>(clip->bounds().origin.y))); },
        NSViewBoundsDidChangeNotification, clip);

    window->makeKeyAndOrderFront();
    window->makeMainWindow();
    window->makeFirstResponder(list);
    // Where things are, in points from the window's top left corner (for the display tests).
    auto at = [&](const char* name, NSView* view, NSPoint inView) {
        const NSPoint p = view->convertPointToView(inView, nullptr);
        Say(std::string("at ") + name + " " + std::to_string(static_cast<int>(p.x)) + " " +
            std::to_string(static_cast<int>(600 - p.y)));
    };
    for (const NSRef<CVQMatrix>& m : tabs->tabbar()->matrices())
        for (NSInteger c = 0; c < m->numberOfColumns(); ++c) {
            const NSRect r = m->cellFrameAtRow(0, c);
            at(m->cellAtRow(0, c)->identifier()->UTF8String(), m, NSMakePoint(CGRectGetMidX(r), CGRectGetMidY(r)));
        }
    if (NSView* page = tabs->currentView()) {
        const char* names[] = {"field-top", "field-bottom"};
        // Relies on MakePage adding the upper field first. The point (100, 15) is the middle of a
        // field of 200 by 30.
        for (size_t i = 0; i < 2 && i < page->subviews().size(); ++i)
            at(names[i], page->subviews()[i], NSMakePoint(100, 15));
    }
    at("notes", notes, NSMakePoint(150, 15));
    at("divider", split, NSMakePoint(CGRectGetMidX(split->dividerRectAtIndex(0)), 275));
    Say(std::string("tab ") + (tabs->tabbar()->selectedIdentifier() ? tabs->tabbar()->selectedIdentifier()->UTF8String() : "none") +
        " shown");
    // Declared outside the block so that the controller lives on through the event loop; its
    // fields' handlers hold a bare pointer to it.
    NSRef<CGalleryPages> pages;
    if (withPages) {
        pages = NSMake<CGalleryPages>();
        pages->window()->makeKeyAndOrderFront();
        // (from the pages window's top left corner)
        const std::vector<CGalleryField*> fields = pages->fields();
        const char* names[] = {"pages-top", "pages-1", "pages-2"};
        // Just the top field and the two of page a are told, as page b is not in the window yet.
        // The height taken here is 220, this window's own, so the helper above does not fit: the
        // top field's middle is at (130, 190) and prints "at pages-top 130 30".
        for (size_t i = 0; i < 3; ++i) {
            const NSPoint p = fields[i]->convertPointToView(NSMakePoint(100, 15), nullptr);
            Say(std::string("at ") + names[i] + " " + std::to_string(static_cast<int>(p.x)) + " " +
                std::to_string(static_cast<int>(220 - p.y)));
        }
        // The constructor sets the first page without a word, so its state is told here in the
        // wording swap() uses.
        Say("pages a shown");
    }
    // Comes after all positions and first states, so a program driving the gallery can wait for
    // this line before it sends events.
    Say("ready");
    // Draws once, writes the main window's bitmap and ends without entering the event loop. The
    // exit code is 0 if the PNG was written and 1 if not; the pages window is not part of the
    // picture.
    if (render) {
        window->display();
        const bool written = CGBitmapContextWritePNG(window->backingContext(), render);
        return written ? 0 : 1;
    }
    NSApp->run();
    return 0;
}
