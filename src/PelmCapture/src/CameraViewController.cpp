// The camera pane.
#include "PelmCapture/CameraViewController.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Cocoa/NSApplication.h"
#include "Cocoa/NSImage.h"
#include "Cocoa/NSKeyValueObserving.h"
#include "Cocoa/NSKitSupport.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSScrollView.h"
#include "Cocoa/NSUserDefaults.h"
#include "CoreGraphics/CGText.h"
#include "PelmCapture/DeviceOptions.h"
#include "Cocoa/NSViewController.h"
#include "CoreGraphics/CGColor.h"
#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGImage.h"
#include "VQUIKit/VQAppearance.h"
#include "VQUIKit/VQView.h"

// Shows a camera's pictures in a browser or a table and runs their import. A change of the
// session's list becomes a list of items, which reaches the browser through the array controller's
// bindings and the table through the pane as its data source. The array controller holds the
// selection for both, and a selection that is not empty makes the pane ready for import. Zoom and
// view mode live in the user defaults: the controls only write there, and observers and bindings
// carry the value back. The session's messages arrive through a small delegate object and become
// overlay changes and messages to the pane's own delegate.
NS_IMPLEMENT_CLASS(CImageBrowserView, IKImageBrowserView)
NS_IMPLEMENT_CLASS(CImportTableView, NSTableView)
NS_IMPLEMENT_CLASS(CTextFieldCell, NSTextFieldCell)
NS_IMPLEMENT_CLASS(CCameraImageItem, NSObject)
NS_IMPLEMENT_CLASS(CZoomValueToTableViewRowHeightTransformer, NSValueTransformer)
NS_IMPLEMENT_CLASS(CCameraViewController, CDeviceViewController)

namespace {

// Only the addresses of these four count: observeValueForKeyPath compares them with its context to
// tell the observations apart.
char ImagesObservationContext;
char SelectedImageIndexesObservationContext;
char ViewModeObservationContext;
char ZoomObservationContext;

// Passes the camera session's messages to the pane.
class CCameraPaneSessionDelegate : public CCameraControllerDelegate {
public:
    // The pane is kept as a plain pointer and not retained, so it must live as long as messages
    // can arrive here.
    explicit CCameraPaneSessionDelegate(CCameraViewController* owner) : pane(owner) {}
    bool answersSelector(SEL selector) const override
    {
        // The session asks before it sends, so a message overridden below must also stand in this
        // list or it never reaches the pane.
        for (SEL known : {"deviceWillBecomeReady:", "deviceDidOpenSession:", "deviceDidBecomeReady:", "deviceDidCloseSession:",
                          "device:didEncounterError:", "cameraWillBeginDownloadImages:", "camera:didReportProgress:",
                          "camera:didDownloadImage:", "cameraDidEndDownloadImages:canceled:"})
            if (sel_isEqual(selector, known))
                return true;
        return CCameraControllerDelegate::answersSelector(selector);
    }
    void deviceWillBecomeReady(ICDevice* d) override { pane->deviceWillBecomeReady(d); }
    void deviceDidOpenSession(ICDevice* d) override { pane->deviceDidOpenSession(d); }
    void deviceDidBecomeReady(ICDevice* d) override { pane->deviceDidBecomeReady(d); }
    void deviceDidCloseSession(ICDevice* d) override { pane->deviceDidCloseSession(d); }
    void deviceDidEncounterError(ICDevice* d, NSError* e) override { pane->deviceDidEncounterError(d, e); }
    void cameraWillBeginDownloadImages(ICCameraDevice* c) override { pane->cameraWillBeginDownloadImages(c); }
    void cameraDidReportProgress(ICCameraDevice* c, double p) override { pane->cameraDidReportProgress(c, p); }
    void cameraDidDownloadImage(ICCameraDevice* c, ICCameraFile* f, NSURL* u) override { pane->cameraDidDownloadImage(c, f, u); }
    void cameraDidEndDownloadImagesCanceled(ICCameraDevice* c, bool x) override { pane->cameraDidEndDownloadImagesCanceled(c, x); }

private:
    CCameraViewController* pane;
};

// The pane's interface: the bar with the zoom and the view mode at the top, below it the picture
// browser or the table, each in its scroll view.
void BuildCameraView(NSObject* owner)
{
    auto* pane = dynamic_cast<CCameraViewController*>(owner);
    if (!pane)
        return;
    NSRef<CVQView> view = NSMake<CVQView>(NSMakeRect(0, 0, 640, 620));
    NSRef<CVQView> bar = NSMake<CVQView>(NSMakeRect(0, 588, 640, 32));
    // The bar keeps its height of 32 and stays at the top: the margin below it stretches, and the
    // content of 588 takes the rest of the 620.
    bar->setAutoresizingMask(NSViewWidthSizable | NSViewMinYMargin);
    NSRef<NSSlider> zoom = NSMake<NSSlider>(NSMakeRect(10, 6, 160, 20));
    // These ends fit the two size formulas: 0.1 gives their smallest edge of 32, 1.0 the largest,
    // 160 for browser cells and 100 for table rows.
    zoom->setMinValue(0.1);
    zoom->setMaxValue(1.0);
    zoom->setTarget(pane);
    zoom->setAction("zoomChanged:");
    bar->addSubview(zoom);
    NSRef<NSPopUpButton> mode = NSMake<NSPopUpButton>(NSMakeRect(510, 4, 120, 24), false);
    mode->addItemWithTitle(NSStr("List"));
    // The tag carries the mode; viewModeChanged and showViewMode go by it and not by the title or
    // position.
    mode->itemAtIndex(0)->setTag(CCameraViewController::VM_List);
    mode->addItemWithTitle(NSStr("Table"));
    mode->itemAtIndex(1)->setTag(CCameraViewController::VM_Table);
    mode->setAutoresizingMask(NSViewMinXMargin);
    mode->setTarget(pane);
    mode->setAction("viewModeChanged:");
    bar->addSubview(mode);
    view->addSubview(bar);
    NSRef<NSView> content = NSMake<NSView>(NSMakeRect(0, 0, 640, 588));
    // 18 is width sizable (2) plus height sizable (16).
    content->setAutoresizingMask(18);
    // The browser scrolls when its rows are higher than the pane; so does the table.
    NSRef<NSScrollView> scroller = NSMake<NSScrollView>(NSMakeRect(0, 0, 640, 588));
    scroller->setAutoresizingMask(18);
    NSRef<CImageBrowserView> browser = NSMake<CImageBrowserView>(NSMakeRect(0, 0, 640, 588));
    browser->setAutoresizingMask(18);
    scroller->setDocumentView(browser);
    content->addSubview(scroller);
    // It covers the same area as the browser's scroll view; showViewMode hides one of the two.
    NSRef<NSScrollView> tableScroller = NSMake<NSScrollView>(NSMakeRect(0, 0, 640, 588));
    tableScroller->setAutoresizingMask(18);
    NSRef<CImportTableView> table = NSMake<CImportTableView>(NSMakeRect(0, 0, 640, 588));
    table->setAutoresizingMask(NSViewWidthSizable);
    table->setAllowsMultipleSelection(true);
    tableScroller->setDocumentView(table);
    content->addSubview(tableScroller);
    pane->setContentView(content);
    pane->setImagesListView(browser);
    pane->setImagesTableView(table);
    pane->setDisplaySettingsView(bar);
    pane->setDisplayControls(zoom, mode);
    pane->setImagesArrayController(NSMake<NSArrayController>());
    NSRef<CCameraController> session = NSMake<CCameraController>();
    // The session starts without a device.
    session->initWithDevice(nullptr);
    pane->setDeviceController(session);
    // The view goes in last, when the parts that vqviewDidLoad binds and observes are already set.
    pane->setView(view);
}

// A table row: the picture's preview in a square as high as the row, its name beside it.
class CCameraTableRowView : public NSTableRowView {
public:
    explicit CCameraTableRowView(CCameraImageItem* item) : item(NSRef<CCameraImageItem>::retain(item)) {}
    void drawRect(NSRect dirtyRect) override
    {
        NSTableRowView::drawRect(dirtyRect);
        NSGraphicsContext* g = NSGraphicsContext::currentContext();
        if (!g || !item)
            return;
        CGContextRef c = g->graphicsPort();
        const NSRect b = bounds();
        // The row's height less 2 above and below, and at least 1, so that a very low row gives no
        // zero or negative square.
        const CGFloat edge = std::max<CGFloat>(b.size.height - 4, 1);
        if (CGImageRef preview = item->imageRepresentation()) {
            const double w = double(CGImageGetWidth(preview)), h = double(CGImageGetHeight(preview));
            // The smaller ratio fits the whole picture into the square. In a row 64 high the edge
            // is 60, so 320 by 240 scales by 0.1875 to 60 by 45 and is centred at y 9.5. An empty
            // picture gets scale 0 instead of a division by zero.
            const double scale = w > 0 && h > 0 ? std::min(edge / w, edge / h) : 0;
            const NSRect box = NSMakeRect(4 + (edge - w * scale) / 2, 2 + (edge - h * scale) / 2, w * scale, h * scale);
            CGContextDrawImage(c, box, preview);
        }
        if (const NSString* name = item->imageTitle()) {
            nameCell->setStringValue(name);
            // White on a selected row, black on the others.
            const double grey = isSelected() ? 1.0 : 0.0;
            nameCell->setTextColor(NSColor::colorWithSRGBRed(grey, grey, grey, 1));
            // The name starts 10 past the square's edge and ends 4 before the row's right side; in
            // a row too narrow for that the width is 0, not negative.
            nameCell->drawWithFrame(NSMakeRect(edge + 10, 0, std::max<CGFloat>(b.size.width - edge - 14, 0), b.size.height), this);
        }
    }

private:
    NSRef<CCameraImageItem> item;
    NSRef<CTextFieldCell> nameCell = NSMake<CTextFieldCell>();
};

NSUserDefaultsController* SharedDefaults() { return NSUserDefaultsController::sharedUserDefaultsController(); }

// Runs during static initialisation. The transformer's name must stay the one the "rowHeight"
// binding gives in vqviewDidLoad.
[[maybe_unused]] const bool Registered = [] {
    NSRegisterNib(NSStr("CameraView").get(), BuildCameraView);
    NSValueTransformer::setValueTransformer(NSMake<CZoomValueToTableViewRowHeightTransformer>(),
                                            NSStr("ZoomValueToTableViewRowHeightTransformer"));
    return true;
}();

}  // namespace

// --- the text cell ---

void CTextFieldCell::drawInteriorWithFrame(NSRect frame, NSView* view)
{
    const NSSize size = cellSizeForBounds(frame);
    NSRect centred = frame;
    // Half the spare height goes to each side: text 16 high in a frame of 40 moves by 12. Text
    // taller than the frame would stick out on both sides, which the intersection below cuts off.
    centred.origin.y += (frame.size.height - size.height) / 2;
    centred.size.height = size.height;
    NSTextFieldCell::drawInteriorWithFrame(NSIntersectionRect(centred, frame), view);
}

// --- browser ---

void CImageBrowserView::setZoomValue(float value)
{
    zoom = value;
    // Maps zoom 0.1 to 1.0 linearly onto an edge of 32 to 160; 0.55 gives 96. The casts below drop
    // the fraction, so cells have whole sizes.
    const float edge = (value - 0.1f) * 128.0f / 0.9f + 32.0f;
    setCellSize(NSMakeSize(static_cast<int>(edge), static_cast<int>(edge)));
}

NSRef<NSObject> CImageBrowserView::valueForKey(const NSString* key) const
{
    if (key->isEqualToString(NSStr("zoomValue")))
        return NSNumber::numberWithFloat(zoom);
    return IKImageBrowserView::valueForKey(key);
}

void CImageBrowserView::setValueForKey(NSObject* value, const NSString* key)
{
    // The binding to the stored zoom sets the value by this key, so the key must lead to
    // setZoomValue for the cells to be resized.
    if (key->isEqualToString(NSStr("zoomValue"))) {
        auto* number = dynamic_cast<NSNumber*>(value);
        // Null or a value of another type counts as zoom 0.5, an edge of 88.
        setZoomValue(number ? number->floatValue() : 0.5f);
        return;
    }
    IKImageBrowserView::setValueForKey(value, key);
}

NSView* CImageBrowserView::hitTest(NSPoint point)
{
    // While disabled the view is invisible to the mouse, its subviews included; mouseDown checks
    // again for an event handed to it directly.
    return isEnabled ? IKImageBrowserView::hitTest(point) : nullptr;
}

void CImageBrowserView::mouseDown(NSEvent* event)
{
    if (!isEnabled)
        return;
    IKImageBrowserView::mouseDown(event);
}

// --- table rows ---

NSRef<NSObject> CImportTableView::valueForKey(const NSString* key) const
{
    if (key->isEqualToString(NSStr("rowHeight")))
        return NSNumber::numberWithDouble(rowHeight());
    return NSTableView::valueForKey(key);
}

void CImportTableView::setValueForKey(NSObject* value, const NSString* key)
{
    // Lets the "rowHeight" binding set the height through key-value coding.
    if (key->isEqualToString(NSStr("rowHeight"))) {
        auto* number = dynamic_cast<NSNumber*>(value);
        // Anything but a number of at least 1 is dropped and the rows keep their present height.
        if (number && number->doubleValue() >= 1)
            setRowHeight(number->doubleValue());
        return;
    }
    NSTableView::setValueForKey(value, key);
}

const NSClass* CZoomValueToTableViewRowHeightTransformer::transformedValueClass() const
{
    return NSNumber::staticClass();
}

NSRef<NSObject> CZoomValueToTableViewRowHeightTransformer::transformedValue(NSObject* value) const
{
    auto* number = dynamic_cast<NSNumber*>(value);
    // A missing number reads as 0, which still gives a usable height of about 24.
    const float zoom = number ? number->floatValue() : 0.0f;
    // Maps zoom 0.1 to 1.0 onto a row height of 32 to 100; 0.55 gives 66. The browser uses the
    // same zoom with a steeper slope.
    return NSNumber::numberWithFloat(static_cast<float>((static_cast<double>(zoom) - 0.1) * 68.0 / 0.9 + 32.0));
}

// --- items ---

namespace {

// A camera's JPEG preview, shrunk while decoded to about 320 pixels a side at most; null for
// damaged data.
CGImageRef ImageOfJpeg(NSData* data)
{
    return CGImageCreateWithJPEGData(data->bytes(), data->length(), 320);
}

}  // namespace

CCameraImageItem::~CCameraImageItem()
{
    // The item owns the decoded image. Callers of imageRepresentation get it without a reference
    // of their own and must not release it.
    if (preview)
        CGImageRelease(preview);
}

NSRef<CCameraImageItem> CCameraImageItem::itemWithFile(ICCameraFile* file)
{
    NSRef<CCameraImageItem> item = NSMake<CCameraImageItem>();
    item->cameraFile = NSRef<ICCameraFile>::retain(file);
    // The camera's identifier in front of the name keeps files of the same name on two cameras
    // apart; a file without a device is known by its name alone.
    const std::string camera = file->device() ? file->device()->UUIDString()->utf8() : "";
    item->uid = NSStr(camera + file->name()->utf8());
    return item;
}

CGImageRef CCameraImageItem::imageRepresentation() const
{
    // Only the camera's preview is ever shown, never the picture itself.
    // Decoded once the camera has delivered it.
    if (!decoded && cameraFile->thumbnailIfAvailable()) {
        // Set before decoding, so damaged data is tried once and gives null from then on. Until a
        // thumbnail arrives the flag stays false and each call looks again.
        decoded = true;
        NSData* data = cameraFile->thumbnailIfAvailable();
        // More than 3 bytes are required before the first two are read; shorter data gives no
        // preview.
        const auto* head = data && data->length() > 3 ? static_cast<const unsigned char*>(data->bytes()) : nullptr;
        // A JPEG starts with the bytes FF D8; other data is tried as a PNG.
        if (head && head[0] == 0xFF && head[1] == 0xD8)
            preview = ImageOfJpeg(data);
        else if (head)
            preview = CGImageCreateWithPNGData(data->bytes(), data->length());
    }
    return preview;
}

// --- pane ---

CCameraViewController::~CCameraViewController()
{
    // Removed from the retained session that was observed, not from whichever one the pane holds
    // now.
    if (observing && observed)
        observed->removeObserver(this, NSStr("cameraImages"));
    if (observing && arrayController)
        arrayController->removeObserver(this, NSStr("selectionIndexes"));
    // The bindings tie the browser to the array controller and the shared defaults, and are cut
    // while those are still there.
    if (browser) {
        browser->unbind(NSStr("content"));
        browser->unbind(NSStr("selectionIndexes"));
        browser->unbind(NSStr("zoomValue"));
    }
    if (table) {
        table->unbind(NSStr("rowHeight"));
        // The delegate first: the table reloads without its data source and would report the
        // selection it loses to this controller, half destroyed, and on to a delegate maybe gone.
        table->setDelegate(nullptr);
        table->setDataSource(nullptr);
    }
    // The shared defaults controller outlives the pane; an observer left behind would be called
    // after its destruction.
    if (observingDefaults) {
        SharedDefaults()->removeObserver(this, NSStr("values.ImportViewMode"));
        SharedDefaults()->removeObserver(this, NSStr("values.ImportViewZoom"));
    }
}

NSRef<CDeviceControllerDelegate> CCameraViewController::makeSessionDelegate()
{
    // Adopting takes over the reference that new created, without a second one that nobody would
    // release.
    return NSRef<CDeviceControllerDelegate>::adopt(new CCameraPaneSessionDelegate(this));
}

void CCameraViewController::vqviewDidLoad()
{
    CDeviceViewController::vqviewDidLoad();
    // A pane built without an array controller gets one here, since the observer at the end of
    // this method is added without a null check.
    if (!arrayController)
        arrayController = NSMake<NSArrayController>();
    if (browser) {
        // The browser takes pictures and selection straight from the array controller, so no code
        // here copies them.
        browser->bind(NSStr("content"), arrayController, NSStr("arrangedObjects"), nullptr);
        browser->bind(NSStr("selectionIndexes"), arrayController, NSStr("selectionIndexes"), nullptr);
        browser->bind(NSStr("zoomValue"), SharedDefaults(), NSStr("values.ImportViewZoom"), nullptr);
    }
    if (settingsBar) {
        NSRef<CVQAppearance> look = NSMake<CVQAppearance>();
        look->setBackgroundColor(NSColorWithCalibratedRGB(1, 1, 1, 1));
        look->setBorderWidthBottom(1.0);
        look->setBorderColorBottom(NSColorGray());
        settingsBar->setVqAppearance(look);
    }
    if (table) {
        // The table has no such bindings for rows and selection: the pane answers its questions
        // from the items and carries the selection both ways itself.
        table->setDataSource(this);
        table->setDelegate(this);
        // The stored zoom is the browser's value; the transformer turns it into a row height.
        table->bind(NSStr("rowHeight"), SharedDefaults(), NSStr("values.ImportViewZoom"),
                    NSDictionary::dictionaryWithObject(NSStr("ZoomValueToTableViewRowHeightTransformer"),
                                                       NSValueTransformerNameBindingOption));
    }
    // The zoom slider and the view mode follow the user defaults, at once and after every change.
    observingDefaults = true;
    SharedDefaults()->addObserver(this, NSStr("values.ImportViewMode"), NSKeyValueObservingOptionInitial, &ViewModeObservationContext);
    SharedDefaults()->addObserver(this, NSStr("values.ImportViewZoom"), NSKeyValueObservingOptionInitial, &ZoomObservationContext);
    // Both run once at once (the initial option).
    observing = true;
    if (CCameraController* session = cameraController()) {
        // Retained, so that the destructor can remove the observer from this very session.
        observed = NSRef<CCameraController>::retain(session);
        session->addObserver(this, NSStr("cameraImages"), NSKeyValueObservingOptionInitial, &ImagesObservationContext);
    } else {
        // Without a session there is no initial notification, so the first pass runs by hand and
        // puts up the placeholder.
        imagesDidChange();
    }
    // Observed after the pictures, so that the first selection pass finds the list already filled.
    arrayController->addObserver(this, NSStr("selectionIndexes"), NSKeyValueObservingOptionInitial,
                                 &SelectedImageIndexesObservationContext);
}

void CCameraViewController::observeValueForKeyPath(const NSString*, NSObject*, const NSDictionary*, void* context)
{
    // The context alone decides. For the zoom only the slider is moved here, as the browser and
    // the table follow their own bindings.
    if (context == &ImagesObservationContext)
        imagesDidChange();
    else if (context == &SelectedImageIndexesObservationContext)
        selectionDidChange();
    else if (context == &ViewModeObservationContext)
        showViewMode();
    else if (context == &ZoomObservationContext && slider)
        slider->setDoubleValue(NSUserDefaults::standardUserDefaults()->floatForKey(ImportViewZoomKey));
}

CPlaceholderView* CCameraViewController::placeholderView()
{
    // Made at the first need and then kept, so picture, text and look are set up once.
    if (!placeholder) {
        placeholder = NSMake<CPlaceholderView>(content ? content->frame() : NSZeroRect);
        NSRef<CVQAppearance> look = NSMake<CVQAppearance>();
        look->setBackgroundColor(NSColorWithCalibratedRGB(1, 1, 1, 1));
        placeholder->setVqAppearance(look);
        placeholder->setAutoresizingMask(18);
        placeholder->setImage(NSImage_VQUIKit::imageNamed(NSStr("ImportNoPhotos"), CLocalizedMessages::FrameworkBundle()));
        placeholder->setText(NSStr("No Photos"));
    }
    return placeholder;
}

void CCameraViewController::imagesDidChange()
{
    // The new list follows the session's order. A known file keeps its item, and with it the
    // decoded preview; items of files that are gone are dropped. Without a session the list is
    // empty.
    std::vector<NSRef<CCameraImageItem>> next;
    if (CCameraController* session = cameraController())
        for (const NSRef<ICCameraFile>& file : session->cameraImages()) {
            // Items keep their previews across reloads.
            auto known = std::find_if(items.begin(), items.end(), [&](const NSRef<CCameraImageItem>& item) { return item->file() == file.get(); });
            next.push_back(known != items.end() ? *known : CCameraImageItem::itemWithFile(file));
        }
    // Replaced before the array controller and the table hear of it, because the table's callbacks
    // read the items.
    items = std::move(next);
    NSRef<NSMutableArray> list = NSMutableArray::array();
    for (const NSRef<CCameraImageItem>& item : items)
        list->addObject(item);
    if (arrayController)
        arrayController->setContent(list);
    if (table) {
        // The reload can make the table report a lost selection; the flag keeps that report from
        // overwriting the array controller's choice.
        syncingTable = true;
        table->reloadData();
        syncingTable = false;
    }
    NSView* pane = view();
    // Without a view or content there is nothing to swap; the lists above are up to date all the
    // same.
    if (!pane || !content)
        return;
    // The pictures' area: the pane below its display settings.
    NSRect area = pane->bounds();
    // The bar's lower edge bounds the area: with the bar at 588 in a pane 620 high, 588 remain. A
    // bar pushed below the pane's bottom gives 0, not a negative height.
    if (settingsBar && settingsBar->superview() == pane)
        area.size.height = std::max<CGFloat>(0, settingsBar->frame().origin.y - area.origin.y);
    if (!items.empty() && !content->superview()) {
        CPlaceholderView* p = placeholderView();
        // The content was not resized with the pane while it was out of it, so it takes over the
        // frame of the placeholder that was.
        content->setFrame(p->superview() ? p->frame() : area);
        p->removeFromSuperview();
        // Two cases lead here: the content is still shown, or neither view is shown yet, as on the
        // first pass. A placeholder already in place is left alone.
        pane->addSubview(content);
    } else if (items.empty() && (content->superview() || !placeholderView()->superview())) {
        CPlaceholderView* p = placeholderView();
        p->setFrame(content->superview() ? content->frame() : area);
        content->removeFromSuperview();
        pane->addSubview(p);
    }
}

void CCameraViewController::selectionDidChange()
{
    // The table shows the array controller's choice.
    if (table && arrayController && !syncingTable && !table->selectedRowIndexes()->isEqualToIndexSet(arrayController->selectionIndexes())) {
        syncingTable = true;
        table->selectRowIndexes(arrayController->selectionIndexes(), false);
        syncingTable = false;
    }
    // The delegate hears of a change only: going from one chosen picture to three sends nothing,
    // going from one to none sends the resign message.
    const bool chosen = arrayController && arrayController->selectionIndexes()->count() > 0;
    if (chosen) {
        if (!importReady && delegateAnswers("deviceViewControllerDidBecomeReadyForImport:"))
            delegate()->deviceViewControllerDidBecomeReadyForImport(this);
        importReady = true;
    } else {
        if (importReady && delegateAnswers("deviceViewControllerDidResignReadyForImport:"))
            delegate()->deviceViewControllerDidResignReadyForImport(this);
        importReady = false;
    }
}

// --- display settings and the table ---

NSInteger CCameraViewController::viewMode() const
{
    // Any stored number other than VM_Table reads as the list, so a strange setting still shows
    // one of the two views.
    return NSUserDefaults::standardUserDefaults()->integerForKey(ImportViewModeKey) == VM_Table ? VM_Table : VM_List;
}

void CCameraViewController::zoomChanged(NSObject* sender)
{
    // Only the defaults are written; the browser's cells, the table's rows and the slider then
    // follow from there.
    if (auto* control = dynamic_cast<NSControl*>(sender))
        NSUserDefaults::standardUserDefaults()->setDouble(static_cast<float>(control->doubleValue()), ImportViewZoomKey);
}

void CCameraViewController::viewModeChanged(NSObject* sender)
{
    // The views are not switched here: the stored value changes, and its observer calls
    // showViewMode.
    if (auto* popUp = dynamic_cast<NSPopUpButton*>(sender))
        NSUserDefaults::standardUserDefaults()->setInteger(popUp->selectedTag() == VM_Table ? VM_Table : VM_List, ImportViewModeKey);
}

void CCameraViewController::showViewMode()
{
    const bool list = viewMode() == VM_List;
    // The scroll view is hidden, not the browser in it, since an empty scroll view would otherwise
    // cover the table.
    if (browser && browser->enclosingScrollView())
        browser->enclosingScrollView()->setHidden(!list);
    if (table && table->enclosingScrollView())
        table->enclosingScrollView()->setHidden(list);
    // The setting can change without this menu, so the menu is brought into line, but only when it
    // differs.
    if (modePopUp && modePopUp->selectedTag() != viewMode())
        modePopUp->selectItemWithTag(viewMode());
}

NSInteger CCameraViewController::numberOfRowsInTableView(NSTableView*)
{
    // A row is an index into the items, and the same index is handed to the array controller as a
    // selection, so both must keep one order.
    return static_cast<NSInteger>(items.size());
}

NSRef<NSObject> CCameraViewController::objectValueForTableColumn(NSTableView*, NSTableColumn*, NSInteger row)
{
    // The sign is tested before the cast, which would turn -1 into a huge index. A row outside the
    // list gives null.
    return row >= 0 && size_t(row) < items.size() ? NSRef<NSObject>(items[size_t(row)]) : nullptr;
}

NSRef<NSTableRowView> CCameraViewController::rowViewForRow(NSTableView*, NSInteger row)
{
    if (row < 0 || size_t(row) >= items.size())
        return nullptr;
    // The row view retains its item, so a row still on display can draw after the list was
    // rebuilt.
    return NSRef<NSTableRowView>::adopt(new CCameraTableRowView(items[size_t(row)]));
}

void CCameraViewController::selectionDidChange(NSTableView* tableView)
{
    // The user's choice in the table is the array controller's, as a choice in the browser is.
    if (syncingTable || !arrayController || !tableView)
        return;
    // Setting the array controller's selection calls the observer back; with the flag up it does
    // not select in the table again.
    syncingTable = true;
    arrayController->setSelectionIndexes(tableView->selectedRowIndexes());
    syncingTable = false;
    // Brings the import state up to date. A second pass after the observer's sends nothing,
    // because importReady already matches.
    selectionDidChange();
}

void CCameraViewController::setSelectionIndexes(const NSIndexSet* indexes)
{
    // Null means no selection and becomes an empty index set.
    if (arrayController)
        arrayController->setSelectionIndexes(indexes ? indexes : NSIndexSet::indexSet().get());
}

std::vector<NSRef<ICCameraFile>> CCameraViewController::selectedObjects() const
{
    std::vector<NSRef<ICCameraFile>> out;
    if (!arrayController)
        return out;
    // The array is held for the loop: the controller answers a new array, which the loop's range
    // alone would let go before the first item is read.
    const NSRef<NSArray> selected = arrayController->selectedObjects();
    if (!selected)
        return out;
    // Objects of another class are skipped. The files are retained in the result, so they stay
    // valid when the list is rebuilt during an import.
    for (const NSRef<NSObject>& object : *selected)
        if (auto* item = dynamic_cast<CCameraImageItem*>(object.get()))
            out.push_back(NSRef<ICCameraFile>::retain(item->file()));
    return out;
}

void CCameraViewController::startImportImages(NSObject*)
{
    const std::vector<NSRef<ICCameraFile>> chosen = selectedObjects();
    importImages(&chosen, deviceController() ? deviceController()->downloadsURL() : nullptr);
}

void CCameraViewController::importImages(const std::vector<NSRef<ICCameraFile>>* images, NSURL*)
{
    NSParameterAssertText(images != nullptr, "images");
    cameraController()->startDownloadImages(selectedObjects());
}

void CCameraViewController::stopImportImages(NSObject*)
{
    // The overlay and the locked views stay until the session reports the end of the download.
    cameraController()->stopDownloadImages();
}

// --- the session's messages ---

void CCameraViewController::deviceWillBecomeReady(ICDevice*)
{
    // The busy state begun here ends in deviceDidBecomeReady.
    if (delegateAnswers("deviceViewControllerDidBecomeBusy:"))
        delegate()->deviceViewControllerDidBecomeBusy(this);
}

void CCameraViewController::deviceDidBecomeReady(ICDevice*)
{
    if (browser)
        browser->setEnabled(true);
    if (table)
        table->setEnabled(true);
    if (delegateAnswers("deviceViewControllerDidResignBusy:"))
        delegate()->deviceViewControllerDidResignBusy(this);
    // Set without telling the delegate, so that selectionDidChange, on seeing the empty selection,
    // sends the resign message; with false here it would stay silent.
    importReady = true;
    // The import waits for the user's own choice.
    setSelectionIndexes(NSIndexSet::indexSet());
}

void CCameraViewController::deviceDidEncounterError(ICDevice*, NSError* error)
{
    // Only the error is shown. Overlay and busy state stay as they are, because after a failed
    // file the session goes on with the next one.
    if (error)
        NSApp->presentError(error);
}

void CCameraViewController::cameraWillBeginDownloadImages(ICCameraDevice*)
{
    // Both views are locked for the whole download; cameraDidEndDownloadImagesCanceled unlocks
    // them.
    if (browser)
        browser->setEnabled(false);
    if (table)
        table->setEnabled(false);
    showMessage(MSG_IMPORT_IN_PROGRESS, COverlay::PS_Bar);
    // Busy comes before the start of receiving, and the end reverses the order, so the delegate
    // sees the file run enclosed in the busy state.
    if (delegateAnswers("deviceViewControllerDidBecomeBusy:"))
        delegate()->deviceViewControllerDidBecomeBusy(this);
    if (delegateAnswers("deviceViewControllerWillBeginReceiveFiles:"))
        delegate()->deviceViewControllerWillBeginReceiveFiles(this);
}

void CCameraViewController::cameraDidReportProgress(ICCameraDevice*, double progress)
{
    // Clamped because the overlay's bar treats a value outside 0 to 100 as an internal error.
    if (overlay())
        overlay()->setProgress(static_cast<float>(std::clamp(progress, 0.0, 100.0)));
}

void CCameraViewController::cameraDidDownloadImage(ICCameraDevice*, ICCameraFile*, NSURL* savedURL)
{
    // The URL carries the name the file was really saved under, which need not be the camera's.
    if (delegateAnswers("deviceViewController:didReceiveFile:"))
        delegate()->deviceViewControllerDidReceiveFile(this, savedURL);
}

void CCameraViewController::cameraDidEndDownloadImagesCanceled(ICCameraDevice*, bool)
{
    // A finished and a cancelled run are wound up in the same way.
    if (browser)
        browser->setEnabled(true);
    if (table)
        table->setEnabled(true);
    hideMessage();
    // Told before the busy state is given up, so the delegate has closed the run of files when the
    // pane becomes free.
    if (delegateAnswers("deviceViewControllerDidEndReceiveFiles:"))
        delegate()->deviceViewControllerDidEndReceiveFiles(this);
    if (delegateAnswers("deviceViewControllerDidResignBusy:"))
        delegate()->deviceViewControllerDidResignBusy(this);
}

bool CCameraViewController::answersSelector(SEL selector) const
{
    // These four names must match the branches of answerSelector: one missing here is not offered
    // to the controls, one missing there falls through to the base class.
    return sel_isEqual(selector, "startImportImages:") || sel_isEqual(selector, "stopImportImages:") ||
           sel_isEqual(selector, "zoomChanged:") || sel_isEqual(selector, "viewModeChanged:") ||
           CDeviceViewController::answersSelector(selector);
}

NSRef<NSObject> CCameraViewController::answerSelector(SEL selector, NSObject* argument)
{
    if (sel_isEqual(selector, "startImportImages:"))
        startImportImages(argument);
    else if (sel_isEqual(selector, "stopImportImages:"))
        stopImportImages(argument);
    else if (sel_isEqual(selector, "zoomChanged:"))
        zoomChanged(argument);
    else if (sel_isEqual(selector, "viewModeChanged:"))
        viewModeChanged(argument);
    else
        return CDeviceViewController::answerSelector(selector, argument);
    // The four actions have no result, so null here does not mean that the selector was unknown.
    return nullptr;
}
