#include "MainWindow.h"
#include "MainMenu.h"
#include "PageThumbnails.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "Cocoa/NSAlert.h"
#include "Cocoa/NSApplication.h"
#include "Cocoa/NSArray.h"
#include "Cocoa/NSException.h"
#include "Cocoa/NSGraphicsContext.h"
#include "Cocoa/NSKitSupport.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSPasteboard.h"
#include "Cocoa/NSSavePanel.h"
#include "Cocoa/NSScreen.h"
#include "Cocoa/NSUserDefaults.h"
#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGText.h"
#include "Engine/EngineTypes.h"
#include "Engine/PageEditing.h"
#include "PObj/Object.h"
#include "VQAppCore/DocumentSettings.h"
#include "VQAppCore/ExportInfo.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/PacketDocCmdTarget.h"
#include "VQAppCore/PageDelegate.h"
#include "VQAppCore/PelmApp.h"
#include "VQAppCore/VQController.h"
#include "VQAppCore/VQDocument.h"
#include "VQSharedLib/SharedNames.h"
#include "Wemu/Window.h"

namespace PelmarkHost {

NSRect FrameOnScreen(NSRect frame)
{
    NSScreen* screen = NSScreen::mainScreen();
    if (!screen)
        return frame;
    NSRect visible = screen->visibleFrame();
    // The window's menu bar stands above its frame on this desktop: room is kept for it.
    const CGFloat menuBar = 32;
    visible.size.height -= menuBar;
    if (visible.size.width <= 0 || visible.size.height <= 0)
        return frame;
    frame.size.width = std::min(frame.size.width, visible.size.width);
    frame.size.height = std::min(frame.size.height, visible.size.height);
    frame.origin.x = std::clamp(frame.origin.x, visible.origin.x, visible.origin.x + visible.size.width - frame.size.width);
    frame.origin.y = std::clamp(frame.origin.y, visible.origin.y, visible.origin.y + visible.size.height - frame.size.height);
    return frame;
}

NS_IMPLEMENT_CLASS(CPaneViewController, NSObject)
NS_IMPLEMENT_CLASS(CPageListController, NSObject)
NS_IMPLEMENT_CLASS(CMainWindowController, NSObject)
NS_IMPLEMENT_CLASS(CWindowUIController, IUIController)

namespace {

std::string Utf8(const PObj::CUnicodeString& text)
{
    return std::string(PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr());
}

std::string Text(const NSString* text)
{
    return text ? text->utf8() : std::string();
}

// The names of the view controllers the core asks the window for.
const char* const PaneNames[] = {"blocksEditorViewController", "zoomViewController", "imageEditorViewController",
                                 "textEditorViewController"};

// The user-defaults keys of the window's layout.
const char* const FrameKey = "MainWindowFrame";
const char* const DividersKey = "MainWindowDividers.";
const char* const CollapsedKey = "MainWindowCollapsed.";

// The split views of the window, by name: the process pane below the rest, the page list, the page
// images and the text side by side, the overview, the zoom view and the image editor one above the
// other.
const char* const SplitNames[] = {"window", "main", "images"};

std::string Join(const std::vector<double>& numbers)
{
    std::ostringstream out;
    for (size_t i = 0; i < numbers.size(); i++)
        out << (i ? " " : "") << std::lround(numbers[i]);
    return out.str();
}

CGFloat Along(const NSSplitView* split, NSSize size)
{
    return split->isVertical() ? size.width : size.height;
}

// A row of the page list: the page's thumbnail, its number and what the engine made of it.
class CPageListItem : public CVQTitledListViewItem {
public:
    std::string ImageFile;  // whose thumbnail the row shows
};

// The file of the page's image in the document's folder; empty when the page has none.
std::string PageImageFile(const IBatchPage* page)
{
    const auto* file = dynamic_cast<const IBatchPageImageFile*>(page);
    return file ? Utf8(file->GetImageFilePath()) : std::string();
}

// What a row shows of its page. A page in work carries its progress mark (0 to 99) until the
// operation ends with it; a page read without finding any text is read all the same.
struct CPageRow {
    std::string Title, State, ImageFile;

    static CPageRow Of(const CPacketWrapper* pages, const IBatchPage* page)
    {
        CPageRow row;
        row.Title = "Page " + std::to_string(page->GetNumber());
        int total = 0, uncertain = 0;
        page->GetSymbolCounts(total, uncertain);
        const int mark = pages->GetPageProgressPos(page);
        row.State = mark >= 0 && mark < 100            ? "processing"
                    : !page->GetErrorText().IsEmpty() ? Utf8(page->GetErrorText())
                    : total > 0                       ? std::to_string(total) + " characters"
                    : page->IsRecognized()            ? "read, no text"
                    : page->HasBlocks()               ? "analysed"
                                                      : "not read";
        row.ImageFile = PageImageFile(page);
        return row;
    }
    // The row as one text: a change shows it again. A page image changed (rotated, corrected) or
    // written at last gives its row the new thumbnail.
    std::string Key() const
    {
        const CImageFileStamp image = CImageFileStamp::Of(ImageFile);
        return Title + "\n" + State + "\n" + ImageFile + "\n" + std::to_string(image.Inode) + "." +
               std::to_string(image.ModifiedNs);
    }
};


CPacketWrapper* PageListOfFrame()
{
    CMainFrame* frame = HasPelmApp() ? GetMainFrame() : nullptr;
    return frame ? frame->GetBatchView() : nullptr;
}

}  // namespace

// --- the pane view controllers -------------------------------------------------------------------

CPaneViewController::CPaneViewController(NSRect frame) : scroll(NSMake<NSScrollView>(frame)) {}

bool CPaneViewController::answersSelector(SEL selector) const
{
    return sel_isEqual(selector, "setEditorView:") || sel_isEqual(selector, "setZoomView:") ||
           sel_isEqual(selector, "setDelegate:") || NSObject::answersSelector(selector);
}

NSRef<NSObject> CPaneViewController::answerSelector(SEL selector, NSObject* argument)
{
    if (sel_isEqual(selector, "setDelegate:")) {
        delegate = NSRef<NSObject>::retain(argument);
        return nullptr;
    }
    if (!sel_isEqual(selector, "setEditorView:") && !sel_isEqual(selector, "setZoomView:"))
        return NSObject::answerSelector(selector, argument);
    shown = NSRef<NSView>::retain(dynamic_cast<NSView*>(argument));
    // The frame hands its zoom view over disabled (a disabled view paints nothing and takes no
    // input): the pane that shows it enables it, so that it draws the page and follows the mouse.
    if (sel_isEqual(selector, "setZoomView:"))
        if (auto* view = dynamic_cast<CView*>(shown.get()))
            view->setIsEnable(true);
    scroll->setDocumentView(shown.get());
    return nullptr;
}

// --- the page list -------------------------------------------------------------------------------

CPageListController::CPageListController(NSRect frame)
    : scroll(NSMake<NSScrollView>(frame)), list(NSMake<CVQListView>(NSMakeRect(0, 0, frame.size.width, frame.size.height)))
{
    scroll->setDocumentView(list.get());
    list->setDataSource(this);
    list->setDelegate(this);
    thumbnails = std::make_unique<CThumbnailCache>(NSMakeSize(40, 56));
    // A thumbnail made in the background: the rows that show its page take it.
    thumbnails->onReady = [this](const std::string& path) {
        for (const NSRef<CVQListViewItem>& shown : list->visibleItems())
            if (auto* item = dynamic_cast<CPageListItem*>(shown.get()); item && item->ImageFile == path)
                thumbnails->showIn(item, path);
    };
}

CPageListController::CPageListController() = default;
CPageListController::~CPageListController() = default;

bool CPageListController::answersSelector(SEL selector) const
{
    static const char* const answered[] = {"numberOfItemsInListView:",
                                           "listView:itemAtIndex:",
                                           "listViewHeightOfRow:",
                                           "listViewSelectionDidChange:complete:",
                                           "listView:removeItemsAtIndexes:",
                                           "listView:didMoveItemsAtIndexes:toIndex:",
                                           "draggedTypesForListView:",
                                           "listView:draggingEntered:",
                                           "listView:performDragOperation:"};
    for (const char* name : answered)
        if (sel_isEqual(selector, name))
            return true;
    return NSObject::answersSelector(selector);
}

NSUInteger CPageListController::numberOfItemsInListView(CVQListView*)
{
    CPacketWrapper* pages = PageListOfFrame();
    return pages ? static_cast<NSUInteger>(pages->GetPagesCount()) : 0;
}

NSRef<CVQListViewItem> CPageListController::listViewItemAtIndex(CVQListView* listView, NSUInteger index)
{
    NSRef<CVQListViewItem> reused = listView->dequeueReusableItem();
    NSRef<CPageListItem> item = reused ? NSDynamicCast<CPageListItem>(reused) : NSRef<CPageListItem>();
    if (!item)
        item = NSMake<CPageListItem>();
    CPageRow row;
    if (CPacketWrapper* pages = PageListOfFrame())
        if (IBatchPage* page = pages->GetPageBySortIndex(static_cast<int>(index)))
            row = CPageRow::Of(pages, page);
    // A reused row may have faded out with a deleted page.
    NSViewSetAlphaValue(item.get(), 1.0);
    item->setTitle(row.Title);
    item->setSubtitle(row.State);
    item->ImageFile = row.ImageFile;
    if (thumbnails)
        thumbnails->showIn(item.get(), item->ImageFile);
    item->setNeedsDisplay(true);
    return item;
}

std::vector<std::string> CPageListController::rowKeys() const
{
    std::vector<std::string> keys;
    CPacketWrapper* pages = PageListOfFrame();
    for (int i = 0; pages && i < pages->GetPagesCount(); i++)
        if (IBatchPage* page = pages->GetPageBySortIndex(i))
            keys.push_back(CPageRow::Of(pages, page).Key());
    return keys;
}

void CPageListController::refresh()
{
    std::vector<std::string> keys = rowKeys();
    bool reloaded = false;
    if (keys.size() != shownRows.size()) {
        // Pages came or went: every row again.
        list->reloadData();
        reloaded = true;
    } else {
        // The same pages: only the rows whose pages changed are given again; the selection stays.
        NSRef<NSMutableIndexSet> changed = NSMutableIndexSet::indexSet();
        for (size_t i = 0; i < keys.size(); i++)
            if (keys[i] != shownRows[i])
                changed->addIndex(i);
        if (changed->count() > 0)
            list->reloadItemsAtIndexes(changed.get());
    }
    const bool firstPages = shownRows.empty() && !keys.empty();
    shownRows = std::move(keys);
    VQDocument* document = GetVQDocument();
    NSInteger highlighted = document ? document->highlightedPageIndex() : -1;
    // A document without a page shown that has just got its first pages (imported into a new
    // document) shows the first of them, as a document opened from its folder does.
    if (firstPages && document && (highlighted < 0 || highlighted == static_cast<NSInteger>(NSNotFound))) {
        document->setHighlightedPageIndex(0);
        highlighted = document->highlightedPageIndex();
    }
    if (highlighted < 0 || highlighted == static_cast<NSInteger>(NSNotFound))
        return;
    const NSRef<NSIndexSet> shown = NSIndexSet::indexSetWithIndex(static_cast<NSUInteger>(highlighted));
    if (highlighted != shownHighlight) {
        shownHighlight = highlighted;
        list->selectItemsAtIndexes(shown.get(), false);
        list->scrollItemIndexToVisible(static_cast<NSUInteger>(highlighted), false);
    } else if (reloaded) {
        // The list's selection went with its rows: the page shown stays selected, where it is.
        list->selectItemsAtIndexes(shown.get(), false);
    }
}

void CPageListController::listViewSelectionDidChange(CVQListView* listView, bool complete)
{
    VQDocument* document = GetVQDocument();
    if (!complete || !document)
        return;
    NSIndexSet* selected = listView->selectedIndexes();
    // The list selects the pages it has just moved: they are the document's selection already, and
    // the page shown stays the one shown.
    const NSRef<NSIndexSet> moved = std::move(movedTo);
    if (moved && selected && selected->isEqualToIndexSet(moved.get()))
        return;
    document->selectPagesAtIndexes(selected);
    // One page chosen: it opens in the page views.
    if (selected && selected->count() == 1 && static_cast<NSInteger>(selected->firstIndex()) != document->highlightedPageIndex()) {
        shownHighlight = static_cast<NSInteger>(selected->firstIndex());
        document->setHighlightedPageIndex(shownHighlight);
    }
}

void CPageListController::listViewRemoveItemsAtIndexes(CVQListView*, NSIndexSet* indexes)
{
    if (VQDocument* document = GetVQDocument()) {
        document->selectPagesAtIndexes(indexes);
        document->removePages();
    }
}

void CPageListController::listViewDidMoveItemsAtIndexes(CVQListView*, NSIndexSet* indexes, NSUInteger toIndex)
{
    // Should the move fail, the next refresh gives every row again.
    shownRows.clear();
    movedTo = nullptr;
    VQDocument* document = GetVQDocument();
    CPacketWrapper* pages = PageListOfFrame();
    if (!document || !pages)
        return;
    CBatchPagesArray moved;
    pages->ToBatchPages(indexes, moved);
    document->movePagesAtIndexes(indexes, static_cast<NSInteger>(toIndex));
    // The moved pages stay selected at their new places; the page shown stays shown where it went.
    // The list gives every row again and selects the moved ones when told of the move: the refresh
    // after it finds the rows as they are and leaves the selection alone.
    movedTo = pages->ToViewPageIndexes(moved);
    document->selectPagesAtIndexes(movedTo.get());
    shownRows = rowKeys();
    shownHighlight = document->highlightedPageIndex();
}

NSRef<NSArray> CPageListController::draggedTypesForListView(CVQListView*)
{
    return NSArray::arrayWithObjects({NSFilenamesPboardType, NSPasteboardTypeFileURL});
}

NSDragOperation CPageListController::listViewDraggingEntered(CVQListView*, NSDraggingInfo* info)
{
    return DroppedFileURLs(info) ? NSDragOperationCopy : NSDragOperationNone;
}

bool CPageListController::listViewPerformDragOperation(CVQListView*, NSDraggingInfo* info)
{
    NSRef<NSArray> urls = DroppedFileURLs(info);
    if (!urls || !onDropFiles)
        return false;
    onDropFiles(urls.get());
    return true;
}

NSRef<NSArray> DroppedFileURLs(NSDraggingInfo* info)
{
    NSPasteboard* pasteboard = info ? info->draggingPasteboard() : nullptr;
    if (!pasteboard)
        return nullptr;
    NSRef<NSArray> paths = NSDynamicCast<NSArray>(pasteboard->propertyListForType(NSFilenamesPboardType));
    if (!paths || paths->count() == 0)
        return nullptr;
    NSRef<NSMutableArray> urls = NSMake<NSMutableArray>();
    for (NSUInteger i = 0; i < paths->count(); i++)
        if (auto* path = dynamic_cast<NSString*>(paths->objectAtIndex(i)); path && path->length() > 0)
            urls->addObject(NSURL::fileURLWithPath(path).get());
    return urls->count() > 0 ? NSRef<NSArray>(urls) : nullptr;
}

// --- the layout kept in the user defaults ---------------------------------------------------------

bool CWindowLayout::ParseNumbers(const std::string& text, std::vector<double>& numbers)
{
    numbers.clear();
    std::istringstream in(text);
    double number = 0;
    while (in >> number) {
        if (!std::isfinite(number) || number < -100000 || number > 100000)
            return false;
        numbers.push_back(number);
    }
    return in.eof() && !numbers.empty();
}

CWindowLayout CWindowLayout::Load()
{
    CWindowLayout layout;
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    std::vector<double> numbers;
    if (ParseNumbers(Text(defaults->stringForKey(NSStr(FrameKey).get()).get()), numbers) && numbers.size() == 4 &&
        numbers[2] >= 200 && numbers[3] >= 150)
        layout.Frame = NSMakeRect(numbers[0], numbers[1], numbers[2], numbers[3]);
    for (const char* name : SplitNames) {
        if (ParseNumbers(Text(defaults->stringForKey(NSStr(std::string(DividersKey) + name).get()).get()), numbers))
            layout.Dividers[name] = numbers;
        if (ParseNumbers(Text(defaults->stringForKey(NSStr(std::string(CollapsedKey) + name).get()).get()), numbers)) {
            std::vector<bool>& collapsed = layout.Collapsed[name];
            for (double flag : numbers)
                collapsed.push_back(flag != 0);
        }
    }
    return layout;
}

void CWindowLayout::Save() const
{
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject(NSStr(Join({Frame.origin.x, Frame.origin.y, Frame.size.width, Frame.size.height})).get(),
                        NSStr(FrameKey).get());
    for (const auto& [name, dividers] : Dividers)
        defaults->setObject(NSStr(Join(dividers)).get(), NSStr(std::string(DividersKey) + name).get());
    for (const auto& [name, flags] : Collapsed) {
        std::vector<double> numbers(flags.begin(), flags.end());
        defaults->setObject(NSStr(Join(numbers)).get(), NSStr(std::string(CollapsedKey) + name).get());
    }
    defaults->synchronize();
}

// --- the main window -----------------------------------------------------------------------------

namespace {

// The window's content: files dropped anywhere on it become pages.
class CDropContentView : public NSView {
public:
    explicit CDropContentView(NSRect frame) : NSView(frame) {}
    std::function<void(const NSArray*)> onDropFiles;
    NSDragOperation draggingEntered(NSDraggingInfo* info) override
    {
        return DroppedFileURLs(info) ? NSDragOperationCopy : NSDragOperationNone;
    }
    bool performDragOperation(NSDraggingInfo* info) override
    {
        NSRef<NSArray> urls = DroppedFileURLs(info);
        if (!urls || !onDropFiles)
            return false;
        onDropFiles(urls.get());
        return true;
    }
};

// The main window: its close box asks the close question.
class CMainWindow : public NSWindow {
public:
    using NSWindow::NSWindow;
    std::function<bool()> shouldClose;
    bool windowShouldClose(NSObject*) override { return shouldClose ? shouldClose() : true; }
};

// The process pane: a stop of the key-view loop between the text editor and the page list, its
// ring round the whole pane; it draws its background, over which the ring comes and goes.
class CProcessPaneView : public NSView {
public:
    using NSView::NSView;
    bool acceptsFirstResponder() const override { return true; }
    NSRect focusRingMaskBounds() const override { return bounds(); }
    bool isOpaque() const override { return true; }
    void drawRect(NSRect dirty) override
    {
        CGContextRef port = NSGraphicsContext::currentContext()->graphicsPort();
        CGContextSetRGBFillColor(port, 1, 1, 1, 1);
        CGContextFillRect(port, dirty);
    }
};

NSRef<NSButton> MakeButton(const char* title, NSRect frame, NSObject* target, SEL action)
{
    NSRef<NSButton> button = NSMake<NSButton>(frame);
    button->setTitle(NSStr(title).get());
    button->setTarget(target);
    button->setAction(action);
    return button;
}

}  // namespace

CMainWindowController::CMainWindowController()
{
    build();
}

CMainWindowController::~CMainWindowController() = default;

void CMainWindowController::build()
{
    const double width = 1200, height = 800, processHeight = 120, toolbarHeight = 36;
    NSRef<CMainWindow> window = NSMake<CMainWindow>(
        NSMakeRect(80, 80, width, height), NSTitledWindowMask | NSClosableWindowMask | NSMiniaturizableWindowMask | NSResizableWindowMask,
        NSBackingStoreBuffered, false);
    window->shouldClose = [this] {
        quit();
        return false;
    };
    mainWindow = window;
    mainWindow->setTitle(NSStr("Pelmark").get());
    mainWindow->setMinSize(NSMakeSize(640, 420));
    NSRef<CDropContentView> content = NSMake<CDropContentView>(NSMakeRect(0, 0, width, height));
    content->onDropFiles = [this](const NSArray* urls) { importDroppedFiles(urls); };
    content->registerForDraggedTypes(NSArray::arrayWithObjects({NSFilenamesPboardType, NSPasteboardTypeFileURL}).get());
    mainWindow->setContentView(content.get());

    // The toolbar strip along the top edge: the window's own first actions.
    NSRef<NSView> toolbar = NSMake<NSView>(NSMakeRect(0, height - toolbarHeight, width, toolbarHeight));
    toolbar->setAutoresizingMask(NSViewWidthSizable | NSViewMinYMargin);
    double x = 6;
    for (auto [title, action] : {std::pair{"Open", "openDocument:"}, std::pair{"Read All", "readAll:"},
                                 std::pair{"Save As DOCX", "saveAsDocx:"}}) {
        toolbar->addSubview(MakeButton(title, NSMakeRect(x, 4, 120, 28), this, action).get());
        x += 126;
    }
    content->addSubview(toolbar.get());
    toolbarStrip = toolbar;

    // The process pane below everything else.
    NSRef<CVQSplitView> outer = NSMake<CVQSplitView>(NSMakeRect(0, 0, width, height - toolbarHeight));
    outer->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
    outer->setVertical(false);
    outer->setDelegate(this);
    outer->setDividerThickness(5);
    splits["window"] = outer;

    NSRef<CVQSplitView> main = NSMake<CVQSplitView>(NSMakeRect(0, 0, width, height - toolbarHeight - processHeight));
    main->setVertical(true);
    main->setDelegate(this);
    main->setDividerThickness(5);
    splits["main"] = main;

    pages = NSMake<CPageListController>(NSMakeRect(0, 0, 200, main->frame().size.height));
    pages->onDropFiles = [this](const NSArray* urls) { importDroppedFiles(urls); };
    main->addSubview(pages->scrollView());

    NSRef<CVQSplitView> images = NSMake<CVQSplitView>(NSMakeRect(0, 0, 560, main->frame().size.height));
    images->setVertical(false);
    images->setDelegate(this);
    images->setDividerThickness(5);
    splits["images"] = images;
    for (const char* name : PaneNames)
        panes[name] = NSMake<CPaneViewController>(NSMakeRect(0, 0, 400, 300));
    // The zoom view magnifies the page beyond its pane, and the text editor shows it at its zoom:
    // scroll bars beside and below them (the editor, which scrolls itself, sets their knobs).
    for (const char* name : {"zoomViewController", "textEditorViewController"}) {
        NSScrollView* scroll = panes[name]->scrollView();
        scroll->setScrollerStyle(NSScrollerStyleLegacy);
        scroll->setHasVerticalScroller(true);
        scroll->setHasHorizontalScroller(true);
    }
    NSScrollView* zoomScroll = panes["zoomViewController"]->scrollView();
    images->addSubview(panes["blocksEditorViewController"]->scrollView());
    images->addSubview(zoomScroll);
    images->addSubview(panes["imageEditorViewController"]->scrollView());
    main->addSubview(images.get());
    main->addSubview(panes["textEditorViewController"]->scrollView());
    outer->addSubview(main.get());

    processPane = NSMake<CProcessPaneView>(NSMakeRect(0, 0, width, processHeight));
    progress = NSMake<NSProgressIndicator>(NSMakeRect(8, processHeight - 30, 300, 20));
    progress->setMinValue(0);
    progress->setMaxValue(100);
    // The bar fills with the share of the work done.
    progress->setIndeterminate(false);
    progress->setAutoresizingMask(NSViewMinYMargin);
    status = NSMake<NSTextField>(NSMakeRect(320, processHeight - 30, width - 440, 22));
    status->setEditable(false);
    status->setAutoresizingMask(NSViewWidthSizable | NSViewMinYMargin);
    cancel = MakeButton("Cancel", NSMakeRect(width - 110, processHeight - 32, 100, 26), this, "cancelOperation:");
    cancel->setAutoresizingMask(NSViewMinXMargin | NSViewMinYMargin);
    cancel->setEnabled(false);
    messages = NSMake<NSTextView>(NSMakeRect(8, 6, width - 16, processHeight - 44));
    messages->setEditable(false);
    messages->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
    for (NSView* view : std::initializer_list<NSView*>{progress.get(), status.get(), cancel.get(), messages.get()})
        processPane->addSubview(view);
    outer->addSubview(processPane.get());
    content->addSubview(outer.get());

    // First sizes: page list, images, text; overview over zoom; the image editor shows on demand.
    outer->adjustSubviews();
    outer->setPositionOfDivider(height - toolbarHeight - processHeight, 0);
    main->setPositionOfDivider(200, 0);
    main->setPositionOfDivider(760, 1);
    images->setPositionOfDivider(main->frame().size.height * 0.6, 0);
    images->collapseSubview(panes["imageEditorViewController"]->scrollView(), false);
    // Every pane at the size it shows: the core's page views take their pictures at that size.
    for (const char* name : SplitNames)
        splits.at(name)->adjustSubviews();
    installMenu();
}

void CMainWindowController::installMenu()
{
    // The window's own menu of its first actions; the application's full menus take its place.
    menu = NSMake<NSMenu>(NSStr("Pelmark").get());
    NSRef<NSMenu> file = NSMake<NSMenu>(NSStr("File").get());
    struct {
        const char* title;
        SEL action;
        const char* key;
    } items[] = {{"Open…", "openDocument:", "o"},
                 {"Read All", "readAll:", "r"},
                 {"Save As DOCX…", "saveAsDocx:", "S"},
                 {"Quit", "terminate:", "q"}};
    for (const auto& entry : items) {
        NSRef<NSMenuItem> item = file->addItemWithTitle(NSStr(entry.title).get(), entry.action, NSStr(entry.key).get());
        item->setTarget(this);
    }
    NSRef<NSMenuItem> fileItem = NSMake<NSMenuItem>(NSStr("File").get(), nullptr, NSStr("").get());
    fileItem->setSubmenu(file.get());
    menu->addItem(fileItem.get());
    NSApp->setMainMenu(menu.get());
}

bool CMainWindowController::answersSelector(SEL selector) const
{
    for (const char* name : PaneNames)
        if (sel_isEqual(selector, name))
            return true;
    for (const char* name : {"window", "openDocument:", "readAll:", "saveAsDocx:", "cancelOperation:", "terminate:",
                             "splitView:constrainMinCoordinate:ofSubviewAt:", "splitView:constrainMaxCoordinate:ofSubviewAt:",
                             "splitView:canCollapseSubview:"})
        if (sel_isEqual(selector, name))
            return true;
    return NSObject::answersSelector(selector);
}

NSRef<NSObject> CMainWindowController::answerSelector(SEL selector, NSObject* argument)
{
    for (const char* name : PaneNames)
        if (sel_isEqual(selector, name))
            return NSRef<NSObject>::retain(panes.at(name).get());
    if (sel_isEqual(selector, "window"))
        return NSRef<NSObject>::retain(mainWindow.get());
    if (sel_isEqual(selector, "openDocument:"))
        openFiles();
    else if (sel_isEqual(selector, "readAll:"))
        readAll();
    else if (sel_isEqual(selector, "saveAsDocx:"))
        saveAs(Engine::BEF_DOCX);
    else if (sel_isEqual(selector, "cancelOperation:"))
        cancelOperation();
    else if (sel_isEqual(selector, "terminate:"))
        quit();
    else
        return NSObject::answerSelector(selector, argument);
    return nullptr;
}

bool CMainWindowController::canCollapseSubview(NSSplitView* split, NSView* subview)
{
    // Every pane but the overview collapses.
    return subview != panes.at("blocksEditorViewController")->scrollView() && split != nullptr;
}

CGFloat CMainWindowController::constrainMinCoordinate(NSSplitView*, CGFloat proposed, NSInteger)
{
    return std::max<CGFloat>(proposed, 60);
}

CGFloat CMainWindowController::constrainMaxCoordinate(NSSplitView* split, CGFloat proposed, NSInteger)
{
    return std::min<CGFloat>(proposed, Along(split, split->bounds().size) - 60);
}

CPaneViewController* CMainWindowController::paneController(const std::string& name) const
{
    auto found = panes.find(name);
    return found == panes.end() ? nullptr : found->second.get();
}

CVQSplitView* CMainWindowController::splitView(const std::string& name) const
{
    auto found = splits.find(name);
    return found == splits.end() ? nullptr : found->second.get();
}

void CMainWindowController::setImageEditorShown(bool shown)
{
    imageEditorShown = shown;
    CVQSplitView* images = splits.at("images").get();
    NSView* pane = panes.at("imageEditorViewController")->scrollView();
    if (shown && images->isSubviewCollapsed(pane))
        images->expandSubview(pane, false);
    else if (!shown && !images->isSubviewCollapsed(pane))
        images->collapseSubview(pane, false);
    if (CMainFrame* frame = HasPelmApp() ? GetMainFrame() : nullptr)
        frame->SetImageEditPaneVisible(shown);
}

bool CMainWindowController::isImageEditorShown() const
{
    return imageEditorShown;
}

void CMainWindowController::applyLayout(const CWindowLayout& layout)
{
    if (layout.Frame.size.width > 0)
        mainWindow->setFrame(FrameOnScreen(layout.Frame), true);
    for (const char* name : SplitNames) {
        CVQSplitView* split = splits.at(name).get();
        split->adjustSubviews();
        auto dividers = layout.Dividers.find(name);
        if (dividers != layout.Dividers.end() && dividers->second.size() + 1 == split->subviews().size())
            for (size_t i = 0; i < dividers->second.size(); i++)
                split->setPositionOfDivider(dividers->second[i], static_cast<NSInteger>(i));
        auto collapsed = layout.Collapsed.find(name);
        if (collapsed == layout.Collapsed.end() || collapsed->second.size() != split->subviews().size())
            continue;
        for (size_t i = 0; i < collapsed->second.size(); i++) {
            NSView* pane = split->subviewAtIndex(i);
            if (collapsed->second[i] && !split->isSubviewCollapsed(pane) && canCollapseSubview(split, pane))
                split->collapseSubview(pane, false);
            else if (!collapsed->second[i] && split->isSubviewCollapsed(pane))
                split->expandSubview(pane, false);
        }
    }
    imageEditorShown = !splits.at("images")->isSubviewCollapsed(panes.at("imageEditorViewController")->scrollView());
}

void CMainWindowController::installApplicationMenus()
{
    CMainFrame* frame = HasPelmApp() ? GetMainFrame() : nullptr;
    if (!frame || applicationMenus)
        return;
    // The application's menus and toolbar take the place of the window's own first actions.
    PelmarkApp::MainMenuActions actions;
    actions.quit = [this] {
        PelmarkApp::NoteRecentDocuments();
        saveLayout();
        if (onQuit)
            onQuit();
    };
    actions.importFiles = [this](const NSArray* urls) { importFiles(urls); };
    menu = PelmarkApp::InstallMainMenu(mainWindow.get(), frame, std::move(actions));
    const std::vector<NSRef<NSView>> own = toolbarStrip->subviews();
    for (const NSRef<NSView>& view : own)
        view->removeFromSuperview();
    NSRef<NSView> strip = PelmarkApp::MakeToolbar(mainWindow.get(), frame, toolbarStrip->bounds().size.width);
    strip->setFrameOrigin(NSMakePoint(0, 2));
    toolbarStrip->addSubview(strip.get());
    applicationMenus = true;
    // Pages the start brought without opening one (files named on the command line, handed over by
    // the desktop): the first one shows.
    CPacketWrapper* list = frame->GetBatchView();
    VQDocument* document = GetVQDocument();
    if (document && list && list->GetPagesCount() > 0 && GetPelmApp()->HasPacketDoc() &&
        !GetPelmApp()->GetPacketDoc()->HasCurrentPage())
        document->setHighlightedPageIndex(0);
}

void CMainWindowController::showWindow()
{
    mainWindow->makeKeyAndOrderFront();
    applyLayout(CWindowLayout::Load());
    refresh();
    // The core's long operations wait in loops of their own: the window follows from a timer of
    // every mode of the main loop, so that their progress shows and Cancel can be pressed.
    if (!refreshTimer) {
        CMainWindowController* controller = this;
        refreshTimer = NSTimer::timerWithTimeInterval(0.1, true, [controller](NSTimer*) {
            try {
                controller->refresh();
            } catch (PObj::CException* e) {
                e->Delete();
            }
        });
        NSRunLoop::mainRunLoop()->addTimer(refreshTimer.get(), NSRunLoopCommonModes);
    }
}

void CMainWindowController::stopRefreshing()
{
    if (refreshTimer)
        refreshTimer->invalidate();
    refreshTimer = nullptr;
}

void CMainWindowController::saveLayout()
{
    CWindowLayout layout;
    layout.Frame = mainWindow->frame();
    for (const char* name : SplitNames) {
        CVQSplitView* split = splits.at(name).get();
        std::vector<double>& dividers = layout.Dividers[name];
        std::vector<bool>& collapsed = layout.Collapsed[name];
        const size_t count = split->subviews().size();
        for (size_t i = 0; i < count; i++) {
            NSView* pane = split->subviewAtIndex(i);
            collapsed.push_back(split->isSubviewCollapsed(pane));
            if (i + 1 < count) {
                const NSRect divider = split->dividerRectAtIndex(i);
                dividers.push_back(split->isVertical() ? divider.origin.x : divider.origin.y);
            }
        }
    }
    layout.Save();
}

namespace {

// Calls its block on each change of the key it observes.
class CChangeObserver : public NSObject {
public:
    explicit CChangeObserver(std::function<void()> changed) : changed(std::move(changed)) {}
    void observeValueForKeyPath(const NSString*, NSObject*, const NSDictionary*, void*) override { changed(); }

private:
    std::function<void()> changed;
};

}  // namespace

void CMainWindowController::followDocumentPages(VQDocument* document)
{
    // (A document made where a gone one was is taken for it: its pages then wait for the timer.)
    if (document == observedDocument)
        return;
    // The old observer goes, and with it what it observed.
    pagesObserver = nullptr;
    observedDocument = document;
    if (!document)
        return;
    CMainWindowController* controller = this;
    pagesObserver = NSMake<CChangeObserver>([controller] {
        // Told from inside the change: the refresh itself runs from the loop.
        if (controller->refreshTimer)
            controller->refreshTimer->setFireDate(NSDate::date().get());
    });
    document->addObserver(pagesObserver.get(), NSStr("pages").get(), 0, nullptr);
}

void CMainWindowController::refresh()
{
    CMainFrame* frame = HasPelmApp() ? GetMainFrame() : nullptr;
    followDocumentPages(HasPelmApp() ? GetVQDocument() : nullptr);
    // The core's title names no application ("Untitled [1] - "): the window adds its name.
    std::string title = frame ? Utf8(frame->GetMainTitle()) : std::string();
    if (title.empty() || (title.size() >= 3 && title.compare(title.size() - 3, 3, " - ") == 0))
        title += "Pelmark";
    if (title != shownTitle) {
        shownTitle = title;
        mainWindow->setTitle(NSStr(title).get());
    }
    pages->refresh();
    if (applicationMenus)
        PelmarkApp::NoteRecentDocuments();
    importWaitingFiles();
    VQDocument* document = HasPelmApp() ? GetVQDocument() : nullptr;
    refreshProcessPane(document);
    refreshMessages(document);
}

void CMainWindowController::refreshProcessPane(VQDocument* document)
{
    const bool running = document && document->isShowingProcess();
    cancel->setEnabled(running && document->processState() == 1);
    if (running && !run.Running) {
        run = CRunReport();
        run.Running = true;
        run.CancelsAtStart = document->cancelCount();
    }
    if (!running) {
        if (run.Running) {
            // The pane keeps a line on how the run ended; a cancelled one tells how far it came
            // (its last progress report; the last report of a finished run may come too late to
            // be seen, and the run did all it had to).
            run.Running = false;
            const bool cancelled = !document || document->cancelCount() != run.CancelsAtStart;
            run.EndLine = !cancelled ? std::string("Finished.")
                          : run.LastProgress.empty() ? std::string("Cancelled.")
                                                     : "Cancelled: " + run.LastProgress + ".";
            // The terminal the window was started from hears the same, as it hears the run's progress.
            fprintf(stderr, "Pelmark: %s\n", run.EndLine.c_str());
        }
        if (progress->doubleValue() != 0)
            progress->setDoubleValue(0);
        if (Text(status->stringValue()) != run.EndLine)
            status->setStringValue(NSStr(run.EndLine).get());
        return;
    }
    const double value = std::clamp(static_cast<double>(document->progress()), 0.0, 100.0);
    if (progress->doubleValue() != value)
        progress->setDoubleValue(value);
    std::string text = Text(document->sourceText());
    const std::string comment = Text(document->commentString());
    // What the run reported last, before a cancel took the place of its texts.
    if (!comment.empty() && document->cancelCount() == run.CancelsAtStart)
        run.LastProgress = comment;
    if (!comment.empty())
        text += (text.empty() ? "" : " — ") + comment;
    if (Text(status->stringValue()) != text)
        status->setStringValue(NSStr(text).get());
}

void CMainWindowController::refreshMessages(VQDocument* document)
{
    std::string text;
    for (int collection = 1; document && collection >= 0; collection--) {
        NSMutableArray* list = document->messages(collection);
        for (NSUInteger i = 0; list && i < list->count(); i++)
            if (auto* message = dynamic_cast<CMessageDelegate*>(list->objectAtIndex(i)))
                text += std::string(message->severity() >= 2 ? "Error: " : message->severity() == 1 ? "Warning: " : "") +
                        Text(message->text()) + "\n";
    }
    if (!run.Running && !run.EndLine.empty())
        text += run.EndLine + "\n";
    if (text != shownMessages) {
        shownMessages = text;
        messages->setString(NSStr(text).get());
    }
}

void CMainWindowController::guarded(const char* what, const std::function<void()>& action)
{
    try {
        action();
    } catch (PObj::CException* e) {
        const std::string reason = Utf8(e->MessageText());
        e->Delete();
        fprintf(stderr, "Pelmark: %s: %s\n", what, reason.c_str());
        NSRef<NSAlert> alert = NSMake<NSAlert>();
        alert->setMessageText(NSStr(reason).get());
        alert->runModal();
    } catch (const NSException& e) {
        const std::string reason = Text(e.reason());
        fprintf(stderr, "Pelmark: %s: %s\n", what, reason.c_str());
        NSRef<NSAlert> alert = NSMake<NSAlert>();
        alert->setMessageText(NSStr(reason).get());
        alert->runModal();
    }
}

VQDocument* CMainWindowController::documentForImport()
{
    VQController* controller = VQController::instance();
    if (!controller->isRunning())
        return nullptr;
    if (!controller->hasDocument())
        controller->newDocument();
    return GetVQDocument();
}

void CMainWindowController::openFiles()
{
    guarded("open", [this] {
        NSRef<NSObject> indexes;
        NSRef<NSArray> urls = CGlobalInstances::globalInstances()->uiController()->getImportFileURLsWithPagesIndexes(&indexes);
        if (urls && urls->count() > 0)
            importFiles(urls.get());
    });
}

bool CMainWindowController::documentBusy() const
{
    if (importing || !HasPelmApp())
        return importing;
    VQDocument* document = GetVQDocument();
    return (document && document->isShowingProcess()) ||
           (GetPelmApp()->HasPacketDoc() && GetPelmApp()->GetPacketDoc()->IsScenarioExecute());
}

void CMainWindowController::importWaitingFiles()
{
    // Not from inside a task's own loop, nor under a modal window (a file chooser, a question).
    if (waitingImports.empty() || documentBusy() || NSApp->modalWindow())
        return;
    NSRef<NSArray> next = waitingImports.front();
    waitingImports.erase(waitingImports.begin());
    importNow(next.get());
}

void CMainWindowController::importFiles(const NSArray* urls)
{
    if (!urls || urls->count() == 0)
        return;
    if (documentBusy() || !waitingImports.empty()) {
        // The document takes no files while it works: they are added once it is free, after the
        // ones that wait already.
        waitingImports.push_back(NSRef<NSArray>::retain(const_cast<NSArray*>(urls)));
        fprintf(stderr, "Pelmark: %u file(s) will be added when the running task ends\n", static_cast<unsigned>(urls->count()));
        return;
    }
    importNow(urls);
}

void CMainWindowController::importNow(const NSArray* urls)
{
    importing = true;
    struct CDone {
        bool& flag;
        ~CDone() { flag = false; }
    } done{importing};
    guarded("import", [this, urls] {
        // A saved document among them (a document folder) opens in place of the open one; the
        // other files become its pages.
        NSRef<NSMutableArray> files = NSMake<NSMutableArray>();
        bool opened = false;
        for (NSUInteger i = 0; urls && i < urls->count(); i++) {
            auto* url = dynamic_cast<NSURL*>(urls->objectAtIndex(i));
            NSRef<NSString> path = url && url->isFileURL() ? url->path() : nullptr;
            if (!opened && path && PelmarkApp::IsDocumentFolder(path->utf8())) {
                if (!PelmarkApp::OpenDocumentFolder(path->utf8()))
                    return;
                opened = true;
            } else if (url) {
                files->addObject(url);
            }
        }
        if (files->count() > 0)
            if (VQDocument* document = documentForImport())
                document->importFiles(files.get(), nullptr);
        refresh();
    });
}

void CMainWindowController::importDroppedFiles(const NSArray* urls)
{
    // The drop is told from inside the display's own dispatch, where the display takes no input:
    // the import (and the reading of the pages it adds) runs from the main loop once the drop ended,
    // so that the window answers meanwhile.
    NSRef<NSArray> held = NSRef<NSArray>::retain(const_cast<NSArray*>(urls));
    NSRef<CMainWindowController> self = NSRef<CMainWindowController>::retain(this);
    NSRunLoop::mainRunLoop()->performBlock([self, held] { self->importFiles(held.get()); });
}

void CMainWindowController::readAll()
{
    guarded("read", [] {
        if (VQDocument* document = HasPelmApp() ? GetVQDocument() : nullptr)
            document->recognizeAll();
    });
}

void CMainWindowController::saveAs(int exportFormat)
{
    guarded("save as", [exportFormat] {
        if (!HasPelmApp() || !GetPelmApp()->HasPacketDoc() || !GetPelmApp()->GetPacketDoc()->HasBatch())
            return;
        const int command = ExportInfo::GetBestCommand(ExportInfo::EO_SaveAs, static_cast<Engine::TBatchExportFormat>(exportFormat));
        VQDocumentSettings::instance()->setValueForKey(NSNumber::numberWithInt(command).get(), ExportFormat);
        GetPacketCmdTarget()->OnSaveAs();
    });
}

void CMainWindowController::cancelOperation()
{
    if (VQDocument* document = HasPelmApp() ? GetVQDocument() : nullptr)
        document->cancelCurrentOperation();
}

void CMainWindowController::quit()
{
    guarded("quit", [this] {
        VQController* controller = VQController::instance();
        if (controller->isRunning() && controller->hasDocument() && !controller->closeDocument())
            return;
        if (applicationMenus)
            PelmarkApp::NoteRecentDocuments();
        saveLayout();
        if (onQuit)
            onQuit();
    });
}

// --- the user-interface controller --------------------------------------------------------------

CWindowUIController::CWindowUIController(CMainWindowController* window) : window(NSRef<CMainWindowController>::retain(window)) {}

NSRef<NSObject> CWindowUIController::mainWindowController()
{
    return NSRef<NSObject>::retain(window.get());
}

void CWindowUIController::showImageEditor()
{
    window->setImageEditorShown(true);
}

void CWindowUIController::hideImageEditor()
{
    window->setImageEditorShown(false);
}

bool CWindowUIController::isSheetWindowShow()
{
    return window->window()->attachedSheet() != nullptr;
}

NSRef<NSURL> CWindowUIController::getSaveDocumentURL()
{
    NSRef<NSSavePanel> panel = NSMake<NSSavePanel>();
    panel->setTitle(NSStr("Save Document").get());
    panel->setNameFieldStringValue(NSStr("Untitled").get());
    panel->setCanCreateDirectories(true);
    if (panel->runModal() != NSModalResponseOK)
        return nullptr;
    return NSRef<NSURL>::retain(panel->URL());
}

NSRef<NSArray> CWindowUIController::getImportFileURLsWithPagesIndexes(NSRef<NSObject>* pagesIndexes)
{
    if (pagesIndexes)
        *pagesIndexes = nullptr;
    NSRef<NSOpenPanel> panel = NSMake<NSOpenPanel>();
    panel->setTitle(NSStr("Open").get());
    panel->setAllowsMultipleSelection(true);
    panel->setCanChooseDirectories(true);
    NSRef<NSMutableArray> types = NSMake<NSMutableArray>();
    for (const char* extension : {"tif", "tiff", "jpg", "jpeg", "png", "bmp", "pcx", "dcx", "gif", "pdf", "jp2", "j2k", "jb2", "jbig2"})
        types->addObject(NSStr(extension).get());
    panel->setAllowedFileTypes(types.get());
    if (panel->runModal() != NSModalResponseOK)
        return nullptr;
    return panel->URLs();
}

NSRef<NSURL> CWindowUIController::getExportDocumentURLWithExportFormat(int exportCommand, NSUInteger,
                                                                       const NSString* suggestedFileName)
{
    std::string extension;
    if (exportCommand != ExportFormatImage && ExportInfo::IsExportCommand(exportCommand)) {
        extension = Utf8(GetExtentionForFormat(ExportInfo::GetFormat(exportCommand)));
    } else {
        extension = Utf8(GetExtentionForFormat(
            static_cast<TImageExportType>(VQDocumentSettings::instance()->intValueForKey(ExportImageFormat))));
    }
    NSRef<NSSavePanel> panel = NSMake<NSSavePanel>();
    panel->setTitle(NSStr("Save As").get());
    if (!extension.empty())
        panel->setAllowedFileTypes(NSArray::arrayWithObjects({NSStr(extension).get()}).get());
    panel->setCanCreateDirectories(true);
    std::string name = suggestedFileName && suggestedFileName->length() > 0 ? Text(suggestedFileName) : std::string("Untitled");
    panel->setNameFieldStringValue(NSStr(name + (extension.empty() ? "" : "." + extension)).get());
    if (panel->runModal() != NSModalResponseOK)
        return nullptr;
    return NSRef<NSURL>::retain(panel->URL());
}

bool CWindowUIController::getPdfPassword(const NSString* fileName, NSRef<NSString>* password)
{
    NSRef<NSString> answer;
    const NSInteger code = getPdfPasswordToString(fileName ? NSURL::fileURLWithPath(fileName).get() : nullptr, &answer);
    if (code != 0)
        return false;
    if (password)
        *password = answer;
    return true;
}

}  // namespace PelmarkHost
