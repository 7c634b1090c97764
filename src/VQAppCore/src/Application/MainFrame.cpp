// The headless main frame, its page list and the page mediator.
#include "VQAppCore/MainFrame.h"

#include <vector>

#include "Cocoa/DispatchSource.h"
#include "Engine/UndoStack.h"
#include "Toolset/Interfaces/UndoImpl.h"
#include "PObj/Base.h"
#include "ShellTools/LongOperation.h"
#include "Toolset/Diagnostics/Log.h"
#include "VQAppCore/DocumentDelegate.h"
#include "VQAppCore/EditorViewLayoutWindow.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/OverViewCmdTargets.h"
#include "VQAppCore/PacketViewCmdTarget.h"
#include "VQAppCore/PageViewsHost.h"
#include "VQAppCore/ViewLayoutWindows.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/PacketDocCmdTarget.h"
#include "VQAppCore/PelmApp.h"
#include "VQAppCore/ShellSettings.h"
#include "VQAppCore/ShellUICallback.h"
#include "VQAppCore/TaskAutomation.h"
#include "VQAppCore/VQDocument.h"
#include "../Packet/PacketMessages.h"

namespace {

// Compares by pointer identity, so two page objects with the same number still count as different
// pages.
bool containsPage(const CBatchPagesArray& pages, const IBatchPage* page)
{
    for (int i = 0; i < pages.Size(); i++)
        if (pages[i].Ptr() == page)
            return true;
    return false;
}

}  // namespace

CPacketWrapper::~CPacketWrapper()
{
    // The batch's page collection holds a bare pointer to this object as its sink. Leaving without
    // this call would let later notes reach a destroyed wrapper.
    advise(false);
}

// Turns the page notes of the current batch on or off. The page collection is asked through a
// dynamic_cast whether it sends such notes; without an open batch or such a collection the call
// does nothing.
void CPacketWrapper::advise(bool on)
{
    if (!batch || !batch->IsOpened())
        return;
    const INotifySource<IBatchPagesNotification>* source =
        dynamic_cast<const INotifySource<IBatchPagesNotification>*>(batch->GetPages());
    if (!source)
        return;
    if (on)
        source->Advise(this, 0);
    else
        source->Unadvise(this);
}

namespace {
bool makesDocumentObjects = false;
}  // namespace

// The flag is shared by every wrapper in the process and is read in SetBatch, so a change takes
// effect at the next batch switch and leaves an existing document object alone.
void CPacketWrapper::SetMakesDocumentObjects(bool make)
{
    makesDocumentObjects = make;
}

void CPacketWrapper::SetBatch(IBatch* newBatch)
{
    // Each batch gets a document object of its own; the UI controller hears of none when a batch
    // goes and of the new object when one comes. The object of a closed batch stays readable until
    // the next batch comes: what ran in it (its operation messages) is read after it closed.
    NSRef<IUIController> ui = CGlobalInstances::globalInstances()->uiController();
    // The controller lets go of the document while documentDelegate still holds it, before the
    // next step can release the object.
    if (makesDocumentObjects && batch && newBatch != batch && ui)
        ui->setDocument(nullptr);
    if (makesDocumentObjects && newBatch && newBatch != batch)
        documentDelegate = nullptr;
    // The order matters: advise works on whatever batch points to, so the old batch must be
    // unsubscribed before the assignment and the new one subscribed after it. Setting the same
    // batch again ends with one subscription, not two.
    advise(false);
    batch = newBatch;
    advise(true);
    // The selection is emptied directly, so sinks get no SelectionChanged call for a batch switch.
    selection.DeleteAll();
    ReloadPages();
    // Made only after ReloadPages, so the page list is already filled when the controller receives
    // the document. When the same batch is set again, the existing object is kept.
    if (makesDocumentObjects && batch && !documentDelegate && HasPacketDoc()) {
        NSRef<VQDocument> made = NSRef<VQDocument>::adopt(new VQDocument(GetPacketDoc(), this));
        documentDelegate = made;
        if (ui)
            ui->setDocument(made.get());
    }
}

// Rebuilds the list from the batch and matches page objects to it by page pointer. A page that
// stays keeps its CPageDelegate, so observers of that object are not cut off; a new page gets a
// new one. With A, B, C listed and B deleted, A stays at 0, C moves to 1 with its old object, and
// the object of B is dropped. Without an open batch everything is dropped.
void CPacketWrapper::ReloadPages()
{
    pages.DeleteAll();
    positions.clear();
    if (batch && batch->IsOpened()) {
        IBatchPages* collection = batch->GetPages();
        const int count = collection->GetCount();
        for (int i = 0; i < count; i++) {
            PObj::CPtr<IBatchPage> page = collection->GetItem(i);
            // Null and deleted items are skipped, so a list position can differ from the
            // collection index. With four items and item 1 deleted, items 0, 2 and 3 get positions
            // 0, 1 and 2.
            if (page && !page->IsDeleted()) {
                // Read before the page is added, when Size() equals the index the page is about to
                // take.
                positions[page.Ptr()] = pages.Size();
                pages.Add(page);
            }
        }
    }
    std::unordered_map<const IBatchPage*, NSRef<CPageDelegate>> objects;
    std::vector<CPageDelegate*> added;
    for (int i = 0; i < pages.Size(); i++) {
        const auto found = pageObjects.find(pages[i].Ptr());
        NSRef<CPageDelegate> object =
            found != pageObjects.end() ? found->second : CPageDelegate::pageDelegateWithBatchPage(pages[i], nullptr);
        object->setViewPageIndex(i);
        if (found != pageObjects.end()) {
            // Renumbered pages show their new numbers; the rest is refreshed by the change notes.
            if (object->title()->intValue() != pages[i]->GetNumber())
                object->updateDataProperty();
            // Matched entries are taken out as the loop goes, so what remains in pageObjects
            // afterwards is exactly the pages that left the list. The local reference keeps the
            // object alive across the erase.
            pageObjects.erase(found);
        } else {
            // A bare pointer is enough here, because the new map takes a reference to the same
            // object just below.
            added.push_back(object.get());
        }
        objects.emplace(pages[i].Ptr(), object);
    }
    // The pages that left the list take their messages along; the new ones read theirs.
    CMessageManager* manager = messageManager();
    for (auto& left : pageObjects) {
        // A page object that leaves is no longer the highlighted one.
        if (left.second.get() == highlighted)
            highlighted = nullptr;
        if (manager)
            manager->cleanPage(left.second.get());
    }
    // From here on GetPageObject answers from the new map. The old map lives until the function
    // returns, so the departed objects outlast their cleanup above.
    pageObjects.swap(objects);
    if (manager)
        for (CPageDelegate* object : added)
            manager->updateMessageFromPage(object, 0);
    // Selected pages that left the list are dropped and the rest keep their order. No sink is told
    // about the shortened selection here.
    CBatchPagesArray kept;
    for (int i = 0; i < selection.Size(); i++)
        if (containsPage(pages, selection[i].Ptr()))
            kept.Add(selection[i]);
    kept.CopyTo(selection);
}

int CPacketWrapper::GetPagesCount() const
{
    return pages.Size();
}

// Gives -1 for a page outside the list. Null is never stored as a key, so it gives -1 as well.
int CPacketWrapper::GetSortIndexByPage(const IBatchPage* page) const
{
    const auto found = positions.find(page);
    return found == positions.end() ? -1 : found->second;
}

// The pointer is borrowed from the list; an index outside 0 to Size() - 1 gives null.
IBatchPage* CPacketWrapper::GetPageBySortIndex(int index) const
{
    if (index < 0 || index >= pages.Size())
        return nullptr;
    return pages[index].Ptr();
}

namespace {

// Runs the block once on the main loop after the delay.
void performAfterDelay(double seconds, dispatch_block_t block)
{
    dispatch_source_t timer = dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0, dispatch_get_main_queue());
    if (!timer) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // The start time is in nanoseconds, so 0.1 seconds becomes 100,000,000. An interval of
    // DISPATCH_TIME_FOREVER means the timer does not repeat.
    dispatch_source_set_timer(timer, dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(seconds * NSEC_PER_SEC)),
                              DISPATCH_TIME_FOREVER, 0);
    dispatch_source_set_event_handler(timer, [timer, block] {
        dispatch_source_cancel(timer);
        // The source is released in a later turn of the main queue, not inside its own handler,
        // which is still running at this point. Cancelling does not interrupt that handler, so the
        // block below still runs.
        dispatch_async(dispatch_get_main_queue(), [timer] { dispatch_release(timer); });
        block();
    });
    // A new dispatch source does not deliver events until it is resumed.
    dispatch_resume(timer);
}

}  // namespace

// Keeps the sinks sorted by falling priority, with equal priorities in the order they were added.
// With priorities 5 and 0 present, another 5 goes between them. Adding a sink twice is reported as
// an error and leaves its first entry and priority in place.
void CPacketWrapper::Advise(IBatchPacketViewNotifications* sink, int priority)
{
    for (const auto& entry : viewSinks)
        if (entry.first == sink) {
            POBJ_INTERNAL_ERROR();
            return;
        }
    auto at = viewSinks.begin();
    while (at != viewSinks.end() && at->second >= priority)
        ++at;
    viewSinks.insert(at, {sink, priority});
}

// A sink that was never added is ignored without an error.
void CPacketWrapper::Unadvise(IBatchPacketViewNotifications* sink)
{
    for (auto at = viewSinks.begin(); at != viewSinks.end(); ++at)
        if (at->first == sink) {
            viewSinks.erase(at);
            return;
        }
}

// Because the round runs over the copy, sinks added or removed meanwhile count from the next round
// on.
template <class F>
void CPacketWrapper::notifySinks(F&& call)
{
    // A copy: a sink may advise or unadvise while it is told.
    const auto sinks = viewSinks;
    for (const auto& entry : sinks)
        call(entry.first);
}

void CPacketWrapper::ActivateItem(const NSArray* objects)
{
    CBatchPagesArray activated;
    if (objects)
        for (const NSRef<NSObject>& item : *objects) {
            CPageDelegate* object = dynamic_cast<CPageDelegate*>(item.get());
            // An item that is not a page object still adds an empty entry, so the list has the
            // same length and order as the input and sinks must expect nulls in it. A null array
            // gives an empty list.
            activated.Add(object ? object->batchPageRef() : PObj::CPtr<IBatchPage>());
        }
    notifySinks([&](IBatchPacketViewNotifications* sink) { sink->BatchPacketViewNotifyItemActivate(activated); });
    SelectionChanged();
}

void CPacketWrapper::SelectionChanged()
{
    notifySinks([](IBatchPacketViewNotifications* sink) { sink->BatchPacketViewNotifySelectionChanged(); });
}

// Turns the edited label into a page number and passes it on; the page itself is not changed here.
// The label "12" reaches the sinks as 12, while text that does not convert as a decimal number is
// dropped and nobody is told.
void CPacketWrapper::ChangedLabel(CPageDelegate* object, const NSString* label)
{
    int number = 0;
    if (!object || !label || !PObj::Value(label->unicodeString(), number, 10))
        return;
    notifySinks([&](IBatchPacketViewNotifications* sink) {
        sink->BatchPacketViewNotifyNumberChanged(object->batchPage(), number);
    });
}

void CPacketWrapper::ChangedItem()
{
    notifySinks([](IBatchPacketViewNotifications* sink) { sink->BatchPacketViewNotifyItemChanged(); });
}

void CPacketWrapper::TryDeletePages()
{
    notifySinks([](IBatchPacketViewNotifications* sink) { sink->BatchPacketViewNotifyPageTryDeleted(); });
}

// Asks the batch to reorder its pages and commits the change. Items that are not page objects are
// left out, and a null anchor is passed on as null. The wrapper's own list is not touched; it
// takes the new order when ReloadPages next runs.
void CPacketWrapper::MovePages(const NSArray* objects, CPageDelegate* after)
{
    if (!batch || !batch->IsOpened())
        return;
    CBatchPagesArray moved;
    if (objects)
        for (const NSRef<NSObject>& item : *objects)
            if (CPageDelegate* object = dynamic_cast<CPageDelegate*>(item.get()))
                moved.Add(object->batchPageRef());
    IBatchPages* list = batch->GetPages();
    list->MovePages(moved, after ? after->batchPage() : nullptr);
    list->Commit();
}

// Both keys are derived from the highlighted page, so the change to it is enclosed in matching
// will and did calls for observers of the document object. Null clears the highlight; a page
// outside the list also leaves none, because GetPageObject finds nothing.
void CPacketWrapper::SetHilightedPage(IBatchPage* page)
{
    NSObject* document = documentDelegate.get();
    const NSRef<NSString> indexKey = NSStr("highlightedPageIndex");
    const NSRef<NSString> pageKey = NSStr("highlightedPage");
    if (document) {
        document->willChangeValueForKey(indexKey.get());
        document->willChangeValueForKey(pageKey.get());
    }
    if (page) {
        highlighted = GetPageObject(page);
        if (highlighted)
            highlighted->setIsHilighted(true);
    } else if (highlighted) {
        CPageDelegate* previous = highlighted;
        // Cleared before the page object is told, so whoever reacts to its change already finds no
        // highlighted page.
        highlighted = nullptr;
        previous->setIsHilighted(false);
    }
    if (document) {
        document->didChangeValueForKey(indexKey.get());
        document->didChangeValueForKey(pageKey.get());
    }
}

void CPacketWrapper::UpdateHilightedPage()
{
    if (highlighted)
        highlighted->updateAllProperty();
}

// Gives -1 both when nothing is highlighted and when the highlighted page is not in the list.
int CPacketWrapper::GetHilightedPageIndex() const
{
    if (!highlighted)
        return -1;
    return GetSortIndexByPage(highlighted->batchPage());
}

namespace {
const PObj::CMessage MSG_FI_BATCH_UPDATE = PacketMessages::Message(L"MSG_FI_BATCH_UPDATE", L"Updating the document...");
}  // namespace

void CPacketWrapper::pagesAddedOrDeleted()
{
    // A reference of its own keeps the document alive, and makes sure the did call goes to the
    // same object that got the will call.
    const NSRef<NSObject> document = documentDelegate;
    const NSRef<NSString> key = NSStr("pages");
    if (document)
        document->willChangeValueForKey(key.get());
    CLongOperation operation(MSG_FI_BATCH_UPDATE.Text(), 500);
    try {
        ReloadPages();
    } catch (...) {
        // Key-value observing needs every will call matched by a did call, so the pair is closed
        // on failure too before the exception travels on.
        if (document)
            document->didChangeValueForKey(key.get());
        throw;
    }
    operation.BeginByTimout();
    if (document)
        document->didChangeValueForKey(key.get());
}

// Null when there is no document object or when the delegate is of another class; callers check
// for this.
CMessageManager* CPacketWrapper::messageManager() const
{
    VQDocument* document = dynamic_cast<VQDocument*>(documentDelegate.get());
    return document ? document->messageManager() : nullptr;
}

// The list is reloaded first so that pages just added already have objects when the loop looks
// them up. A page that has none even then is reported and skipped.
void CPacketWrapper::NotifyBatchPagesChanged(const CBatchPagesArray& changed)
{
    ReloadPages();
    CMessageManager* manager = messageManager();
    for (int i = 0; i < changed.Size(); i++) {
        IBatchPage* page = changed[i].Ptr();
        if (!page || page->IsDeleted())
            continue;
        // Drained at the end of each pass, including those left by continue, so temporary objects
        // do not pile up over a long list of changes.
        NSAutoreleasePool pool;
        CPageDelegate* object = GetPageObject(page);
        if (!object) {
            POBJ_INTERNAL_ERROR();
            continue;
        }
        const uint32_t flags = page->GetStateFlags(0xFFFFFFFFu);
        if (flags & 0x10)
            page->UpdateStatistics();
        // 0x26 combines the bits 0x02, 0x04 and 0x20, and any one of them is enough. Flags of 0x24
        // ask for a refresh; flags of 0x50 only update statistics and messages, unless the undo
        // check below asks for a refresh as well.
        bool refresh = (flags & 0x26) != 0;
        // An open page whose undo stack reports changes is refreshed even if its flags do not ask
        // for it.
        if (!refresh && page->IsOpened())
            if (IUndoable* undoable = dynamic_cast<IUndoable*>(page))
                if (IUndoStack* stack = undoable->GetUndoStack())
                    refresh = stack->IsModified();
        if ((flags & 0x40) && manager)
            manager->updateMessageFromPage(object, 0);
        if (refresh) {
            // The page may leave the list before the delay is over. The captured reference keeps
            // its object alive until the block has run.
            NSRef<CPageDelegate> kept = NSRef<CPageDelegate>::retain(object);
            performAfterDelay(0.1, [kept] { kept->updateAllProperty(); });
        }
    }
}

// The map owns the object and the caller only borrows it. Code that needs it beyond the next
// ReloadPages must retain it.
CPageDelegate* CPacketWrapper::GetPageObject(const IBatchPage* page) const
{
    const auto found = pageObjects.find(page);
    return found == pageObjects.end() ? nullptr : found->second.get();
}

// Pages without an object are skipped, so the result can be shorter than the input and positions
// in the two need not match.
NSRef<NSMutableArray> CPacketWrapper::ToViewPages(const CBatchPagesArray& batchPages) const
{
    NSRef<NSMutableArray> objects = NSMutableArray::array();
    for (int i = 0; i < batchPages.Size(); i++)
        if (CPageDelegate* object = GetPageObject(batchPages[i].Ptr()))
            objects->addObject(object);
    return objects;
}

// An index set holds each position once and in rising order, so the order and any repeats of the
// input are lost.
NSRef<NSMutableIndexSet> CPacketWrapper::ToViewPageIndexes(const CBatchPagesArray& batchPages) const
{
    NSRef<NSMutableIndexSet> indexes = NSMutableIndexSet::indexSet();
    for (int i = 0; i < batchPages.Size(); i++)
        if (CPageDelegate* object = GetPageObject(batchPages[i].Ptr()))
            indexes->addIndex(static_cast<NSUInteger>(object->viewPageIndex()));
    return indexes;
}

// Adds to the output without clearing it, and ignores positions past the end of the list. The
// parameter hides the member map of the same name; here it is the set of wanted list positions.
void CPacketWrapper::ToBatchPages(const NSIndexSet* positions, CBatchPagesArray& out) const
{
    if (!positions)
        return;
    for (NSUInteger position : positions->allIndexes())
        if (position < static_cast<NSUInteger>(pages.Size()))
            out.Add(pages[static_cast<int>(position)]);
}

// Records the request instead of moving a view: the page number, or -1 for no page, goes to the
// log and to scrolls.
void CPacketWrapper::ScrollToPage(IBatchPage* page)
{
    const int number = page ? page->GetNumber() : -1;
    DebugTools::GetLog()(L"CPacketWrapper::ScrollToPage %d\r\n", number);
    // At 1000 entries the oldest 500 go, so the next push leaves 501. Dropping half at a time
    // avoids shifting the vector on each call once it is full.
    if (scrolls.size() >= 1000)
        scrolls.erase(scrolls.begin(), scrolls.begin() + 500);
    scrolls.push_back(number);
}

// Appends to what the caller passes in; a caller that wants only the selection must pass an empty
// array.
void CPacketWrapper::GetSelection(CBatchPagesArray& out) const
{
    for (int i = 0; i < selection.Size(); i++)
        out.Add(selection[i]);
}

void CPacketWrapper::GetAllPages(CBatchPagesArray& out) const
{
    for (int i = 0; i < pages.Size(); i++)
        out.Add(pages[i]);
}

// Keeps the chosen pages that are in the list, each once and in the given order, and tells the
// sinks only if the result differs. Choosing B, B and an unlisted page gives just B; if B alone
// was selected before, nobody is told. Order counts: going from A, B to B, A is a change.
void CPacketWrapper::SetSelection(const CBatchPagesArray& chosen)
{
    CBatchPagesArray previous;
    selection.CopyTo(previous);
    selection.DeleteAll();
    for (int i = 0; i < chosen.Size(); i++)
        if (containsPage(pages, chosen[i].Ptr()) && !containsPage(selection, chosen[i].Ptr()))
            selection.Add(chosen[i]);
    bool same = previous.Size() == selection.Size();
    for (int i = 0; same && i < selection.Size(); i++)
        same = previous[i].Ptr() == selection[i].Ptr();
    if (!same)
        SelectionChanged();
}

CMainFrame::CMainFrame()
    : packetViewTarget(std::make_unique<CPacketViewCmdTarget>()), pageViewsHost(std::make_unique<CPageViewsHost>())
{
    pageViewsHost->Install();
}

CMainFrame::~CMainFrame()
{
    // An exception leaving a destructor would end the program, so each shutdown step catches its
    // own and the later steps still run. These exceptions are thrown as pointers, and Delete
    // disposes of them.
    if (editorWindow) {
        try {
            editorWindow->Destroy();
        } catch (PObj::CException* e) {
            e->Delete();
        }
    }
    if (uiCallback && uiCallback->IsAttached()) {
        try {
            uiCallback->Detach();
        } catch (PObj::CException* e) {
            e->Delete();
        }
    }
    // The global pointers are cleared only while they still refer to this frame's objects, so a
    // replacement set in the meantime stays in place.
    if (packetCmdTarget && GetPacketCmdTarget() == packetCmdTarget.get())
        SetPacketCmdTarget(nullptr);
    if (GetMainFrame() == this)
        SetMainFrame(nullptr);
}

int CMainFrame::GetMainFrameCount()
{
    return 1;
}

void CMainFrame::traceLine(const std::string& line)
{
    // Only the recent lines are kept: a long session does not grow the trace without end.
    constexpr size_t kept = 1000;
    if (trace.size() >= kept)
        trace.erase(trace.begin(), trace.begin() + kept / 2);
    trace.push_back(line);
    const PObj::CUnicodeString text = PObj::Utf8ToWide(line.c_str(), static_cast<int>(line.size()));
    DebugTools::GetLog()(L"CMainFrame::%ls\r\n", text.Ptr());
}

void CMainFrame::SetDocumentTitle(const PObj::CUnicodeString& newTitle)
{
    // Stored before UpdateTitle runs, since the composed title is built from it.
    title = newTitle;
    traceLine("SetDocumentTitle");
    UpdateTitle();
}

// With a document object present its window title is the answer, which UpdateTitle sets to the
// composed text; the bare stored title is only the fallback.
PObj::CUnicodeString CMainFrame::GetDocumentTitle() const
{
    NSObject* document = GetBatchView()->GetDocumentDelegate();
    if (!document)
        return title;
    return DocumentDelegateMessages::windowTitle(document);
}

void CMainFrame::Create()
{
    // A second call is reported and keeps the callback that is already attached.
    if (uiCallback) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    uiCallback = new CShellUICallback();
    uiCallback->Attach();
}

// With the title "Report" and the application title "App", page 3 open gives "Report [3] - App"
// and no open page gives "Report - App". Without a title or a batch it is just "App". The batch
// check comes before GetPacketDoc is used.
PObj::CUnicodeString CMainFrame::GetMainTitle() const
{
    if (title.IsEmpty() || !HasBatch())
        return applicationTitle;
    if (IBatchPage* page = GetPacketDoc()->GetCurrentOpenedPage())
        return PObj::CUnicodeString::Formatted(L"%s [%s] - %s", title.Ptr(), PObj::UnicodeStr(page->GetNumber()).Ptr(),
                                               applicationTitle.Ptr());
    return PObj::CUnicodeString::Formatted(L"%s - %s", title.Ptr(), applicationTitle.Ptr());
}

void CMainFrame::UpdateTitle()
{
    DocumentDelegateMessages::setWindowTitle(GetBatchView()->GetDocumentDelegate(), GetMainTitle());
}

void CMainFrame::ShowProgressDialog(bool show)
{
    GetPacketDoc()->ShowProcessingDialog(show);
}

void CMainFrame::SetProgressPercentage(int percentage)
{
    DocumentDelegateMessages::setProgress(GetBatchView()->GetDocumentDelegate(), percentage);
}

// Only answers whether closing is possible now; nothing is closed here. A running long operation,
// a disabled window or batch processing each make the answer false.
bool CMainFrame::CloseApplicationIfIdle()
{
    if (CLongOperation::HasCurrentOperation() || !IsWindowEnabled())
        return false;
    return !CBatchProcessLock::IsInProcess();
}

// Shows the same editor as ShowImageEditPane but leaves imageEditPaneVisible as it was.
void CMainFrame::MaximizeImageView()
{
    CGlobalInstances::globalInstances()->uiController()->showImageEditor();
    traceLine("MaximizeImageView");
}

void CMainFrame::ShowImageEditPane()
{
    CGlobalInstances::globalInstances()->uiController()->showImageEditor();
    imageEditPaneVisible = true;
    traceLine("ShowImageEditPane");
}

// Hides the editor like HideImageEditPane, again without touching imageEditPaneVisible.
void CMainFrame::MaximizeTextView()
{
    CGlobalInstances::globalInstances()->uiController()->hideImageEditor();
    traceLine("MaximizeTextView");
}

void CMainFrame::ActivateImageView() { traceLine("TODO CMainFrame::ActivateImageView()"); }
void CMainFrame::UpdateImageEditPaneOnPageChange() { traceLine("TODO void CMainFrame::UpdateImageEditPaneOnPageChange()"); }
void CMainFrame::SetLastExportCommand(unsigned) { traceLine("void CMainFrame::SetLastExportCommand(UINT id)"); }

// The desktop frame's panes, bars, menus, tool tips and editors belong to the Cocoa application.
void CMainFrame::ActivateLastActivePane() { POBJ_INTERNAL_ERROR(); }
// The bool queries in this group report the error and then answer false, so a caller that carries
// on sees nothing shown.
bool CMainFrame::HasPane(int) const
{
    POBJ_INTERNAL_ERROR();
    return false;
}
bool CMainFrame::HasPanes() const
{
    POBJ_INTERNAL_ERROR();
    return false;
}
void CMainFrame::ResetToolbars(bool) { POBJ_INTERNAL_ERROR(); }
void CMainFrame::ForceUpdateUI() { POBJ_INTERNAL_ERROR(); }
void CMainFrame::ReloadMenu() { POBJ_INTERNAL_ERROR(); }
void CMainFrame::OnApplicationInitComplete() { POBJ_INTERNAL_ERROR(); }
void CMainFrame::CreateLayout() { POBJ_INTERNAL_ERROR(); }
void CMainFrame::ShowOrCloseApplication() { POBJ_INTERNAL_ERROR(); }
bool CMainFrame::IsQuickTaskPaneShown() const
{
    POBJ_INTERNAL_ERROR();
    return false;
}
void CMainFrame::ShowOptionsEditor() { POBJ_INTERNAL_ERROR(); }
void CMainFrame::ShowLanguageEditor() { POBJ_INTERNAL_ERROR(); }
void CMainFrame::ShowTooltip(const PObj::CUnicodeString&, const PObj::CPoint&) { POBJ_INTERNAL_ERROR(); }
void CMainFrame::HideTooltip() { POBJ_INTERNAL_ERROR(); }


// Changes only the flag and the trace; unlike the image pane calls it does not go to the UI
// controller.
void CMainFrame::RestoreImageAndTextView()
{
    textViewVisible = true;
    traceLine("RestoreImageAndTextView");
}

void CMainFrame::HideImageEditPane()
{
    CGlobalInstances::globalInstances()->uiController()->hideImageEditor();
    imageEditPaneVisible = false;
    traceLine("HideImageEditPane");
}

// The trace line is written even when no callback exists; before Create the request has no other
// effect.
void CMainFrame::ShowProgressOnLongOperations(bool show)
{
    traceLine(show ? "ShowProgressOnLongOperations 1" : "ShowProgressOnLongOperations 0");
    if (uiCallback)
        uiCallback->ModalProgress(show);
}

// 40758 is the one pane id accepted, and it always counts as active. Any other id is reported as
// an error and answered with false.
bool CMainFrame::IsActivePane(int pane) const
{
    if (pane != 40758) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    return true;
}

// These requests do nothing but leave a trace line, with the argument where there is one, so the
// trace shows which were made and in what order.
void CMainFrame::CloseQTPane() { traceLine("CloseQTPane"); }
void CMainFrame::OpenQTPane() { traceLine("OpenQTPane"); }
void CMainFrame::OpenBatchView() { traceLine("OpenBatchView"); }
void CMainFrame::RecalcLayout() { traceLine("RecalcLayout"); }
void CMainFrame::ShowWarningsPanel(bool show) { traceLine(show ? "ShowWarningsPanel 1" : "ShowWarningsPanel 0"); }
void CMainFrame::ActivateBatchView() { traceLine("ActivateBatchView"); }
void CMainFrame::CloseBatchView() { traceLine("CloseBatchView"); }
void CMainFrame::RefreshQTPane(int group) { traceLine("RefreshQTPane " + std::to_string(group)); }
void CMainFrame::ActivateTextView() { traceLine("ActivateTextView"); }
// The argument type picks the overload: an int is traced with its value, while an unsigned one
// leaves a fixed text without it.
void CMainFrame::SetLastExportCommand(int command)
{
    traceLine("SetLastExportCommand " + std::to_string(command));
}

// Progress display is tied to the life of this object, so it is switched off again on early
// returns and exceptions too. The frame is looked up anew at each end, and without a frame nothing
// happens.
CShowProgressFroLongOperation::CShowProgressFroLongOperation()
{
    if (CMainFrame* frame = GetMainFrame())
        frame->ShowProgressOnLongOperations(true);
}

CShowProgressFroLongOperation::~CShowProgressFroLongOperation()
{
    if (CMainFrame* frame = GetMainFrame())
        frame->ShowProgressOnLongOperations(false);
}

// Pages outside the list are ignored. The position is stored by page as well as set on the page
// object, so GetPageProgressPos can answer without the object.
void CPacketWrapper::SetPageProgressPos(IBatchPage* page, int position)
{
    if (GetSortIndexByPage(page) < 0)
        return;
    progressMarks[page] = position;
    if (CPageDelegate* object = GetPageObject(page))
        object->setProgressPos(position);
}

// -1 means no progress is recorded, the same value ResetAllProgress puts on the page objects.
int CPacketWrapper::GetPageProgressPos(const IBatchPage* page) const
{
    auto found = progressMarks.find(page);
    return found == progressMarks.end() ? -1 : found->second;
}

// Clears both places where SetPageProgressPos writes, so the stored marks and the page objects
// agree again.
void CPacketWrapper::ResetAllProgress()
{
    progressMarks.clear();
    for (auto& entry : pageObjects)
        entry.second->setProgressPos(-1);
}

void CMainFrame::SetProgressMessage(const PObj::CUnicodeString& text)
{
    // The converted text is a temporary that lasts to the end of this statement; std::string
    // copies it before then.
    traceLine("SetProgressMessage " + std::string(PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr()));
}
