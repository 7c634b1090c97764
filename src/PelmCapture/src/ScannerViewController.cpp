// The scanner pane.
#include "PelmCapture/ScannerViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Cocoa/NSBundle.h"
#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSApplication.h"
#include "Cocoa/NSImage.h"
#include "Cocoa/NSKeyValueObserving.h"
#include "Cocoa/NSLog.h"
#include "Cocoa/NSScreen.h"
#include "Cocoa/NSViewController.h"
#include "VQUIKit/VQAppearance.h"
#include "VQUIKit/VQView.h"

// Connects a scanner session to its pane: session events become overlay messages, placeholder
// changes and calls to the pane's delegate, and the user's choices become session settings.
// Selecting a unit is the central step, since it refills the menus from what the unit supports,
// restores the stored area and starts an overview on a flatbed. The scan area is kept in overview
// pixels, and the converter holds the resolution and measurement unit needed to present it. Menus
// and the image view are bound by key, so setters announce their changes. The paper table has to
// be prepared before the area menu is filled, because menu tags are positions in its sorted names.
NS_IMPLEMENT_CLASS(CScannerViewController, CDeviceViewController)

namespace {

const char* NameOf(const ICDevice* device)
{
    return device && device->name() ? device->name()->UTF8String() : "(null)";
}

// Passes every message of the scanner session to the pane.
class CScannerPaneSessionDelegate : public CScannerControllerDelegate {
public:
    // The pane is held by plain pointer and has to outlive this object.
    explicit CScannerPaneSessionDelegate(CScannerViewController* owner) : pane(owner) {}
    bool answersSelector(SEL selector) const override
    {
        // The session asks whether a message is answered before sending it, so a name missing from
        // this list would leave its override below uncalled.
        for (SEL known : {"deviceWillBecomeReady:", "deviceDidOpenSession:", "deviceDidBecomeReady:", "deviceDidCloseSession:",
                          "device:didEncounterError:", "scanner:didSelectFunctionalUnit:", "scannerWillBeginOverviewScan:",
                          "scannerDidEndOverviewScan:canceled:", "scannerWillBeginScan:", "scanner:didReportProgress:",
                          "scanner:didScanPageNumber:toURL:", "scannerWillContinueScan:afterDelay:",
                          "scannerDidEndScan:canceled:"})
            if (sel_isEqual(selector, known))
                return true;
        return CScannerControllerDelegate::answersSelector(selector);
    }
    void deviceWillBecomeReady(ICDevice* d) override { pane->deviceWillBecomeReady(d); }
    void deviceDidOpenSession(ICDevice* d) override { pane->deviceDidOpenSession(d); }
    void deviceDidBecomeReady(ICDevice* d) override { pane->deviceDidBecomeReady(d); }
    void deviceDidCloseSession(ICDevice* d) override { pane->deviceDidCloseSession(d); }
    void deviceDidEncounterError(ICDevice* d, NSError* e) override { pane->deviceDidEncounterError(d, e); }
    void scannerDidSelectFunctionalUnit(ICScannerDevice* s, ICScannerFunctionalUnit* u) override
    {
        pane->scannerDidSelectFunctionalUnit(s, u);
    }
    void scannerWillBeginOverviewScan(ICScannerDevice* s) override { pane->scannerWillBeginOverviewScan(s); }
    void scannerDidEndOverviewScanCanceled(ICScannerDevice* s, bool c) override { pane->scannerDidEndOverviewScanCanceled(s, c); }
    void scannerWillBeginScan(ICScannerDevice* s) override { pane->scannerWillBeginScan(s); }
    void scannerDidReportProgress(ICScannerDevice* s, float p) override { pane->scannerDidReportProgress(s, p); }
    void scannerDidScanPageNumberToURL(ICScannerDevice* s, NSUInteger n, NSURL* u) override
    {
        pane->scannerDidScanPageNumberToURL(s, n, u);
    }
    void scannerWillContinueScanAfterDelay(ICScannerDevice* s, NSUInteger n) override { pane->scannerWillContinueScanAfterDelay(s, n); }
    void scannerDidEndScanCanceled(ICScannerDevice* s, bool c) override { pane->scannerDidEndScanCanceled(s, c); }

private:
    CScannerViewController* pane;
};

// Pairs a constant's name, as the paper table spells it, with the number handed to the session as
// document type.
struct DocumentTypeName {
    const char* name;
    NSUInteger value;
};

// The numbers have gaps, for example between 7 and 9, so an entry's position cannot stand for its
// value.
const DocumentTypeName DocumentTypes[] = {
    {"ICScannerDocumentTypeDefault", 0}, {"ICScannerDocumentTypeA4", 1}, {"ICScannerDocumentTypeB5", 2},
    {"ICScannerDocumentTypeUSLetter", 3}, {"ICScannerDocumentTypeUSLegal", 4}, {"ICScannerDocumentTypeA5", 5},
    {"ICScannerDocumentTypeISOB4", 6}, {"ICScannerDocumentTypeISOB6", 7}, {"ICScannerDocumentTypeUSLedger", 9},
    {"ICScannerDocumentTypeUSExecutive", 10}, {"ICScannerDocumentTypeA3", 11}, {"ICScannerDocumentTypeISOB3", 12},
    {"ICScannerDocumentTypeA6", 13}, {"ICScannerDocumentTypeC4", 14}, {"ICScannerDocumentTypeC5", 15},
    {"ICScannerDocumentTypeC6", 16}, {"ICScannerDocumentType4A0", 17}, {"ICScannerDocumentType2A0", 18},
    {"ICScannerDocumentTypeA1", 20}, {"ICScannerDocumentTypeA2", 21}, {"ICScannerDocumentTypeA7", 22},
    {"ICScannerDocumentTypeA8", 23}, {"ICScannerDocumentTypeA9", 24}, {"ICScannerDocumentType10", 25},
    {"ICScannerDocumentTypeISOB0", 26}, {"ICScannerDocumentTypeISOB1", 27}, {"ICScannerDocumentTypeISOB2", 28},
    {"ICScannerDocumentTypeISOB5", 29}, {"ICScannerDocumentTypeISOB7", 30}, {"ICScannerDocumentTypeISOB8", 31},
    {"ICScannerDocumentTypeISOB9", 32}, {"ICScannerDocumentTypeISOB10", 33}, {"ICScannerDocumentTypeJISB0", 34},
    {"ICScannerDocumentTypeJISB1", 35}, {"ICScannerDocumentTypeJISB2", 36}, {"ICScannerDocumentTypeJISB3", 37},
    {"ICScannerDocumentTypeJISB4", 38}, {"ICScannerDocumentTypeJISB6", 39}, {"ICScannerDocumentTypeJISB7", 40},
    {"ICScannerDocumentTypeJISB8", 41}, {"ICScannerDocumentTypeJISB9", 42}, {"ICScannerDocumentTypeJISB10", 43},
    {"ICScannerDocumentTypeC0", 44}, {"ICScannerDocumentTypeC1", 45}, {"ICScannerDocumentTypeC2", 46},
    {"ICScannerDocumentTypeC3", 47}, {"ICScannerDocumentTypeC7", 48}, {"ICScannerDocumentTypeC8", 49},
    {"ICScannerDocumentTypeC9", 50}, {"ICScannerDocumentTypeC10", 51}, {"ICScannerDocumentTypeUSStatement", 52},
    {"ICScannerDocumentTypeBusinessCard", 53}, {"ICScannerDocumentTypeE", 60}, {"ICScannerDocumentType3R", 61},
    {"ICScannerDocumentType4R", 62}, {"ICScannerDocumentType5R", 63}, {"ICScannerDocumentType6R", 64},
    {"ICScannerDocumentType8R", 65}, {"ICScannerDocumentTypeS8R", 66}, {"ICScannerDocumentType10R", 67},
    {"ICScannerDocumentTypeS10R", 68}, {"ICScannerDocumentType11R", 69}, {"ICScannerDocumentType12R", 70},
    {"ICScannerDocumentTypeS12R", 71}, {"ICScannerDocumentType110", 72}, {"ICScannerDocumentTypeAPSH", 73},
    {"ICScannerDocumentTypeAPSC", 74}, {"ICScannerDocumentTypeAPSP", 75}, {"ICScannerDocumentType135", 76},
    {"ICScannerDocumentTypeMF", 77}, {"ICScannerDocumentTypeLF", 78},
};

double NumberIn(const NSDictionary* d, const char* key)
{
    // A missing dictionary, a missing key and a value that is not a number all give 0, so callers
    // can pass on the result of a failed lookup.
    auto* n = d ? dynamic_cast<NSNumber*>(d->objectForKey(NSStr(key))) : nullptr;
    return n ? n->doubleValue() : 0;
}

// The overview (TIFF bytes of the unit) as the picture it holds; the image view's binding draws it
// through the colour mode's filter.
NSRef<NSImage> OverviewPicture(const NSData* tiff)
{
    if (!tiff)
        return nullptr;
    NSBitmapPixels pixels;
    // Bytes that cannot be read give no picture, just like a unit without an overview.
    if (!NSReadTIFFPixels(tiff->bytes(), tiff->length(), pixels))
        return nullptr;
    CGImageRef picture = NSCreateCGImageWithPixels(pixels);
    if (!picture)
        return nullptr;
    NSRef<NSImage> image = NSMake<NSImage>();
    // A zero size makes the image as large as its pixel dimensions.
    image->initWithCGImage(picture, NSZeroSize);
    // The image holds its own reference, so the one from the creation is given up here.
    CGImageRelease(picture);
    return image;
}

// The tag carries the setting's value; the title is for display alone.
NSRef<NSMenuItem> Item(const NSString* title, NSInteger tag)
{
    NSRef<NSMenuItem> item = NSMake<NSMenuItem>();
    item->setTitle(title);
    item->setTag(tag);
    return item;
}

void Refill(NSPopUpButton* button, NSObject* boundTo, const char* keyPath, const std::vector<NSRef<NSMenuItem>>& items)
{
    if (!button)
        return;
    // Unbound before the items go, so that emptying the menu cannot disturb the setting. The new
    // binding is made after the items are in, when the current value can find its tag.
    button->unbind(NSStr("selectedTag"));
    button->removeAllItems();
    // Titled items through the button, so that the display's widget follows them.
    for (const NSRef<NSMenuItem>& item : items) {
        // A separator has no title and goes straight into the menu.
        if (item->isSeparatorItem()) {
            button->menu()->addItem(item);
            continue;
        }
        button->addItemWithTitle(item->title());
        button->lastItem()->setTag(item->tag());
    }
    // Without an object to bind to, for instance when there is no session, the menu is filled but
    // stays unbound.
    if (boundTo)
        button->bind(NSStr("selectedTag"), boundTo, NSStr(keyPath), nullptr);
}

// The pane's interface: the image view over the settings.
void BuildScannerView(NSObject* owner)
{
    // An owner of another class is left without an interface.
    auto* pane = dynamic_cast<CScannerViewController*>(owner);
    if (!pane)
        return;
    NSRef<CVQView> view = NSMake<CVQView>(NSMakeRect(0, 0, 640, 620));
    NSRef<CImageView> image = NSMake<CImageView>(NSMakeRect(0, 170, 640, 450));
    image->setAutoresizingMask(18);
    view->addSubview(image);
    pane->setImageView(image);
    struct Row {
        // Points at the pane's member for the button. The view owns the button through addSubview,
        // and the member merely refers to it.
        NSPopUpButton** slot;
        NSRect frame;
        SEL action;
    };
    const Row rows[] = {
        {&pane->functionalUnitPopUpButton, NSMakeRect(20, 130, 190, 26), "chooseSetting:"},
        {&pane->colorModePopUpButton, NSMakeRect(220, 130, 190, 26), "chooseSetting:"},
        {&pane->scanResolutionPopUpButton, NSMakeRect(420, 130, 190, 26), "chooseSetting:"},
        {&pane->scanAreaPopUpButton, NSMakeRect(20, 95, 390, 26), "chooseSetting:"},
        {&pane->measurmentUnitPopUpButton, NSMakeRect(420, 95, 190, 26), "chooseSetting:"},
    };
    for (const Row& row : rows) {
        NSRef<NSPopUpButton> popUp = NSMake<NSPopUpButton>(row.frame, false);
        // All five menus send the same action; chooseSetting learns from the sender's binding
        // which setting is meant.
        popUp->setTarget(pane);
        popUp->setAction(row.action);
        view->addSubview(popUp);
        *row.slot = popUp.get();
    }
    NSRef<NSTabView> tabs = NSMake<NSTabView>(NSMakeRect(20, 50, 600, 40));
    // Two pages without visible tabs: scannerDidSelectFunctionalUnit shows page 0 for a flatbed
    // and page 1 for a feeder.
    for (int i = 0; i < 2; i++) {
        NSRef<NSTabViewItem> item = NSMake<NSTabViewItem>();
        item->setView(NSMake<NSView>(NSMakeRect(0, 0, 600, 40)));
        tabs->addTabViewItem(item);
    }
    tabs->setTabViewType(NSNoTabsNoBorder);
    view->addSubview(tabs);
    pane->functionalUnitOptionsTabView = tabs.get();
    // Gets its title, target and action in vqviewDidLoad, as they change between starting and
    // stopping an overview.
    NSRef<NSButton> overview = NSMake<NSButton>(NSMakeRect(20, 12, 190, 30));
    NSRef<NSButton> reset = NSMake<NSButton>(NSMakeRect(220, 12, 190, 30));
    reset->setTitle(NSStr("Reset"));
    reset->setTarget(pane);
    reset->setAction("resetSettings:");
    view->addSubview(overview);
    view->addSubview(reset);
    pane->overviewButton = overview.get();
    pane->resetToDefaultsButton = reset.get();
    NSRef<CScannerController> session = NSMake<CScannerController>();
    // The session starts without a device, so it has no options yet and its getters give zero or
    // false.
    session->initWithDevice(nullptr);
    pane->setDeviceController(session);
    pane->setView(view);
}

// The variable exists so that the builder is registered under its name during static
// initialisation; its value is not read.
[[maybe_unused]] const bool Registered = [] {
    NSRegisterNib(NSStr("ScannerView").get(), BuildScannerView);
    return true;
}();

}  // namespace

CScannerViewController::~CScannerViewController()
{
    // The bindings refer to this pane, so they have to be undone before it goes. The image view is
    // missing if the interface was never built.
    if (image) {
        image->unbind(NSStr("selectedArea"));
        image->unbind(NSStr("enabled"));
        image->unbind(NSStr("image"));
    }
}

NSRef<CDeviceControllerDelegate> CScannerViewController::makeSessionDelegate()
{
    return NSRef<CDeviceControllerDelegate>::adopt(new CScannerPaneSessionDelegate(this));
}

template <class Message>
void CScannerViewController::tell(SEL selector, Message message)
{
    // The selector is tested and the call is made by the function passed in, so the two have to
    // name the same message.
    if (delegateAnswers(selector))
        message(delegate());
}

// Makes observers read a value again that changed as a consequence of another one, such as the
// width after a new area. Nothing is stored between the two calls.
void CScannerViewController::announce(const char* key)
{
    NSRef<NSString> name = NSStr(key);
    willChangeValueForKey(name);
    didChangeValueForKey(name);
}

void CScannerViewController::vqviewWillLoad()
{
    // Created before the view loads, because vqviewDidLoad hands it to the image view and later
    // steps use it without a null test. The selected unit replaces its resolution.
    converter = NSMake<CPixelsToMeasurmentUnitsTransformer>(150, 1);
    // Registered by name so that bindings can look it up.
    NSValueTransformer::setValueTransformer(converter, NSStr("CPixelsToMeasurmentUnitsTransformer"));
    CDeviceViewController::vqviewWillLoad();
}

void CScannerViewController::vqviewDidLoad()
{
    CDeviceViewController::vqviewDidLoad();
    // Comes before a unit can be selected and its area menu filled; with an empty name list no
    // paper would be offered.
    preparePageSizeTypes();
    // Ties the rectangle drawn on the image to the scan area, so that dragging it reaches
    // setValueForKey and then setScanArea.
    image->bind(NSStr("selectedArea"), this, NSStr("scanArea"), nullptr);
    image->bind(NSStr("enabled"), this, NSStr("scannerOptionsEnabled"), nullptr);
    // The image passes through imageTransformer on its way to the view, which is how a colour mode
    // changes the picture while the overview itself stays as it is.
    image->bind(NSStr("image"), this, NSStr("overviewImage"),
                NSDictionary::dictionaryWithObject(imageTransformer, NSValueTransformerBindingOption));
    // The same lower limit as in validateSide, so drawing and typing accept the same smallest
    // area.
    image->setMinSelectedAreaSize(NSMakeSize(150, 150));
    image->setValueTransformerForTooltip(converter);
    if (overviewButton) {
        overviewButton->setTitle(MSG_SCAN_START_OVERVIEW);
        overviewButton->setTarget(this);
        overviewButton->setAction("startOverviewScan:");
    }
}

// --- placeholder and overlay ---

CPlaceholderView* CScannerViewController::placeholderView()
{
    // Made on first use and kept. It takes the place and size of the image view; its action is set
    // later, according to the mode.
    if (!placeholder) {
        placeholder = NSMake<CPlaceholderView>(image ? image->frame() : NSZeroRect);
        NSRef<CVQAppearance> look = NSMake<CVQAppearance>();
        look->setBackgroundColor(NSColorWithCalibratedRGB(113.0 / 255, 117.0 / 255, 119.0 / 255, 1));
        placeholder->setVqAppearance(look);
        placeholder->setAutoresizingMask(18);
        placeholder->setTarget(this);
    }
    return placeholder;
}

// The image view and the placeholder replace each other in one parent, so having a parent tells
// which of them is on show.
bool CScannerViewController::isImageViewShown() const
{
    return image && image->superview() != nullptr;
}

void CScannerViewController::showPlaceholderForMode(int mode, const NSString* message)
{
    CPlaceholderView* p = placeholderView();
    // Cleared first, so that a click left over from PM_Empty cannot start an overview in another
    // mode.
    p->setAction(nullptr);
    p->setText(message);
    static const char* const pictures[] = {"ImportScannerFeeder", "ImportScannerEmpty", "ImportScannerBusy"};
    // The mode is the index of the picture; a mode outside the list keeps the previous one.
    if (mode >= 0 && mode <= 2)
        p->setImage(NSImage_VQUIKit::imageNamed(NSStr(pictures[mode]), CLocalizedMessages::FrameworkBundle()));
    if (mode == PM_Empty)
        p->setAction("startOverviewScan:");
    // If the placeholder is already on show, its text, picture and action are updated and the
    // views stay where they are.
    if (isImageViewShown()) {
        // The overlay may be attached to the image view, so it is taken down before that view
        // leaves the window.
        hideMessage();
        // Kept in a variable, since the image view loses its parent when it is removed.
        NSView* parent = image->superview();
        p->setFrame(image->frame());
        image->removeFromSuperview();
        parent->addSubview(p);
    }
}

void CScannerViewController::hidePlaceholder()
{
    // Nothing to do if the image view is on show, or if no placeholder stands in a parent where it
    // could go.
    if (isImageViewShown() || !placeholder || !placeholder->superview())
        return;
    NSView* parent = placeholder->superview();
    // The window may have been resized while the image view was out of it, so the placeholder's
    // present frame is the right one.
    image->setFrame(placeholder->frame());
    placeholder->removeFromSuperview();
    parent->addSubview(image);
}

NSView* CScannerViewController::viewForOverlay()
{
    // The overlay requires a view that has a window, which the hidden one of the two does not
    // have.
    return isImageViewShown() ? static_cast<NSView*>(image.get()) : placeholderView();
}

// --- device ---

void CScannerViewController::closeDevice()
{
    if (CScannerController* session = deviceController()) {
        // Comes before the session closes; it cancels a running scan and also ends a countdown
        // between two pages.
        session->stopScan();
        if (session->device())
            CDeviceViewController::closeDevice();
    }
    // While the pane waits for a busy scanner, deviceDidCloseSession returns early, so the
    // delegate learns of the closing here.
    if (watingScannerBecomeAvailable && delegate())
        delegate()->deviceViewControllerDidCloseDevice(this);
}

void CScannerViewController::deviceWillBecomeReady(ICDevice* device)
{
    NSLog("deviceWillBecomeReady: %s ", NameOf(device));
    showMessage(MSG_SCAN_WAITING_FOR_DEVICE, COverlay::PS_Spinner);
    hidePlaceholder();
    // The scanner is on its way to being ready, so neither the wait for it nor a postponed
    // readiness from an earlier session applies any longer.
    watingScannerBecomeAvailable = false;
    readyWhenOverviewEnds = false;
    tell("deviceViewControllerDidBecomeBusy:", [this](auto* d) { d->deviceViewControllerDidBecomeBusy(this); });
}

void CScannerViewController::deviceDidBecomeReady(ICDevice* device)
{
    NSLog("deviceDidBecomeReady: %s ", NameOf(device));
    // Done before the test for a running overview, so the unit menu is filled on either path.
    fillFunctionalUnits();
    // The overview the selected unit began is still running (the device reports ready after it
    // selected its unit): its message stays, and the window becomes ready when it ends. A scan
    // asked for meanwhile would be refused by the busy device.
    if (overviewRunning) {
        readyWhenOverviewEnds = true;
        return;
    }
    hideMessage();
    // Busy ends before readiness is announced, the same order as at the end of an overview.
    tell("deviceViewControllerDidResignBusy:", [this](auto* d) { d->deviceViewControllerDidResignBusy(this); });
    tell("deviceViewControllerDidBecomeReadyForImport:",
         [this](auto* d) { d->deviceViewControllerDidBecomeReadyForImport(this); });
}

void CScannerViewController::deviceDidEncounterError(ICDevice* device, NSError* error)
{
    NSLog("device: %s didEncounterError: %s", NameOf(device), error ? error->localizedDescription()->UTF8String() : "");
    // Without an error object there is nothing to show; the event is just logged.
    if (!error)
        return;
    // This code is handled as a scanner in use elsewhere: instead of an alert, the pane shows the
    // busy placeholder with the error's text and waits. The session opens again when the device is
    // reported available.
    if (error->code() == -9925) {
        showPlaceholderForMode(PM_Busy, error->localizedDescription());
        hideMessage();
        tell("deviceViewControllerDidResignBusy:", [this](auto* d) { d->deviceViewControllerDidResignBusy(this); });
        tell("deviceViewControllerDidResignReadyForImport:",
             [this](auto* d) { d->deviceViewControllerDidResignReadyForImport(this); });
        watingScannerBecomeAvailable = true;
        return;
    }
    NSApp->presentError(error);
}

void CScannerViewController::deviceDidCloseSession(ICDevice* device)
{
    NSLog("deviceDidCloseSession: %s ", NameOf(device));
    // While waiting, the session controller has to stay, because it is what reopens the session.
    if (watingScannerBecomeAvailable)
        return;
    // The base class or the release of the controller may drop the last other reference to this
    // pane; this one keeps it alive until the method returns.
    NSRef<CScannerViewController> keep = NSRef<CScannerViewController>::retain(this);
    CDeviceViewController::deviceDidCloseSession(device);
    setDeviceController(nullptr);
}

// --- the session's events ---

void CScannerViewController::scannerDidSelectFunctionalUnit(ICScannerDevice* scanner, ICScannerFunctionalUnit* unit)
{
    NSLog("scanner: %s didSelectFunctionalUnit:%s", NameOf(scanner),
          unit && unit->type() == ICScannerFunctionalUnitTypeDocumentFeeder ? " select feeder" : "");
    if (!unit)
        return;
    // Comes first, since the area computed from a paper size below is multiplied by this
    // resolution.
    converter->setImageDPI(int64_t(unit->overviewResolution()));
    if (unit->type() == ICScannerFunctionalUnitTypeDocumentFeeder) {
        if (functionalUnitOptionsTabView)
            functionalUnitOptionsTabView->selectTabViewItemAtIndex(1);
        // A feeder has no overview to draw an area on, so the placeholder replaces the image and
        // the size is chosen from the paper menu.
        setCanChangeScanAreaSize(false);
        showPlaceholderForMode(PM_Feeder, nullptr);
    } else if (unit->type() == ICScannerFunctionalUnitTypeFlatbed) {
        if (functionalUnitOptionsTabView)
            functionalUnitOptionsTabView->selectTabViewItemAtIndex(0);
        setCanChangeScanAreaSize(true);
        hidePlaceholder();
    }
    // The menus are filled from the unit before the stored values are applied, so that the values
    // find their items.
    fillColorModes();
    fillScanResolutions();
    fillScanAreaSizeTypes();
    fillMeasurmentUnits();
    CScannerController* session = deviceController();
    setColorMode(session->scannerColorMode());
    setMeasurmentUnit(session->measurmentUnits());
    // Restores the rectangle without touching the size type; otherwise a changed size would count
    // as a custom one and overwrite the stored type before the next line reads it.
    setScanArea(session->scanArea(), false);
    // A paper type or the entire area computes the rectangle anew for this unit, while custom
    // keeps the one just restored.
    setScanAreaSizeType(session->scanAreaSizeType());
    setScannerOptionsEnabled(true);
    // Only a flatbed makes an overview, and not while the scanner is busy with one: the session
    // selects the unit again when the device reports ready.
    if (unit->type() == ICScannerFunctionalUnitTypeFlatbed && !scanner->isScanning())
        session->startOverviewScan();
}

void CScannerViewController::scannerWillBeginOverviewScan(ICScannerDevice* scanner)
{
    NSLog("scannerWillBeginOverviewScan:%s", NameOf(scanner));
    // deviceDidBecomeReady reads this flag to decide whether readiness has to wait.
    overviewRunning = true;
    tell("deviceViewControllerDidBecomeBusy:", [this](auto* d) { d->deviceViewControllerDidBecomeBusy(this); });
    // The image view has to be back in the window before the message, which attaches to whichever
    // of the two views is on show.
    hidePlaceholder();
    showMessage(MSG_SCAN_OVERVIEW_IN_PROGRESS, COverlay::PS_Spinner);
    image->setImage(nullptr);
    // Settings stay locked during the overview and are released when it ends.
    setScannerOptionsEnabled(false);
    if (overviewButton) {
        // The same button now stops the overview; title and action change together.
        overviewButton->setTitle(MSG_SCAN_STOP_OVERVIEW);
        overviewButton->setAction("stopOverviewScan:");
    }
}

void CScannerViewController::showOverview()
{
    CScannerController* session = deviceController();
    ICScannerDevice* scanner = session ? session->scanner() : nullptr;
    // Any missing link from session to unit gives no unit, and the overview is then cleared.
    ICScannerFunctionalUnit* unit = scanner ? scanner->selectedFunctionalUnit() : nullptr;
    // The image view is bound to this key, so the change calls make it fetch the new picture
    // through its transformer.
    willChangeValueForKey(NSStr("overviewImage"));
    overview = unit ? OverviewPicture(unit->overviewImageData()) : nullptr;
    didChangeValueForKey(NSStr("overviewImage"));
    // The drawn area is the session's again, now that the image limits it.
    image->setSelectedArea(scanArea());
}

void CScannerViewController::scannerDidEndOverviewScanCanceled(ICScannerDevice* scanner, bool canceled)
{
    NSLog("scannerDidEndOverviewScan:%s canceled:%c", NameOf(scanner), canceled ? 'Y' : 'N');
    hideMessage();
    // A cancelled overview leaves the placeholder, where a click starts a new one. An overview
    // that ended with an error is not cancelled and takes the other branch, showing whatever
    // picture the unit holds.
    if (canceled) {
        image->setImage(nullptr);
        showPlaceholderForMode(PM_Empty, MSG_SCAN_START_OVERVIEW);
    } else {
        showOverview();
    }
    setScannerOptionsEnabled(true);
    if (overviewButton) {
        overviewButton->setTitle(MSG_SCAN_START_OVERVIEW);
        overviewButton->setAction("startOverviewScan:");
        // stopOverviewScan disabled the button while the cancel was pending.
        overviewButton->setEnabled(true);
    }
    // Cleared before the delegate is called, so that a call back into the pane finds the overview
    // finished.
    overviewRunning = false;
    tell("deviceViewControllerDidResignBusy:", [this](auto* d) { d->deviceViewControllerDidResignBusy(this); });
    if (readyWhenOverviewEnds) {
        // Reset before the call, so that the postponed readiness is delivered once.
        readyWhenOverviewEnds = false;
        tell("deviceViewControllerDidBecomeReadyForImport:",
             [this](auto* d) { d->deviceViewControllerDidBecomeReadyForImport(this); });
    }
}

void CScannerViewController::scannerWillBeginScan(ICScannerDevice* scanner)
{
    NSLog("scannerWillBeginScan:%s ", NameOf(scanner));
    // The bar style is set before the first progress value arrives; other styles ignore progress.
    showMessage(MSG_SCAN_IN_PROGRESS, COverlay::PS_Bar);
    setScannerOptionsEnabled(false);
    // In a run of flatbed pages this comes again for every page, while the end comes once for the
    // run, so a delegate cannot count on matching pairs.
    tell("deviceViewControllerDidBecomeBusy:", [this](auto* d) { d->deviceViewControllerDidBecomeBusy(this); });
    tell("deviceViewControllerWillBeginReceiveFiles:",
         [this](auto* d) { d->deviceViewControllerWillBeginReceiveFiles(this); });
}

void CScannerViewController::scannerDidReportProgress(ICScannerDevice*, float progress)
{
    // The bar asserts a range of 0 to 100, so a device value outside it is limited here.
    if (overlay())
        overlay()->setProgress(std::clamp<double>(progress, 0, 100));
}

void CScannerViewController::scannerDidScanPageNumberToURL(ICScannerDevice* scanner, NSUInteger page, NSURL* url)
{
    NSLog("scanner:%s didScanPageNumber:%lu toURL:%s", NameOf(scanner), (unsigned long)page,
          url && url->path() ? url->path()->UTF8String() : "");
    // The file goes to the delegate; the page number is used for the log alone.
    tell("deviceViewController:didReceiveFile:", [this, url](auto* d) { d->deviceViewControllerDidReceiveFile(this, url); });
}

void CScannerViewController::scannerWillContinueScanAfterDelay(ICScannerDevice* scanner, NSUInteger seconds)
{
    NSLog("scannerWillContinueScan:%s afterDelay:%lu", NameOf(scanner), (unsigned long)seconds);
    if (!overlay())
        return;
    char text[256];
    // The localized format has to take one unsigned number. Text beyond 255 bytes is cut off.
    std::snprintf(text, sizeof text, FMT_SCAN_DELAYED_START->UTF8String(), unsigned(seconds));
    overlay()->setText(NSStr(text));
    // The bar of the finished page is removed while the countdown runs; the next
    // scannerWillBeginScan brings it back.
    overlay()->setProgressStyle(COverlay::PS_None);
}

void CScannerViewController::scannerDidEndScanCanceled(ICScannerDevice* scanner, bool canceled)
{
    NSLog("scannerDidEndScan:%s canceled:%c", NameOf(scanner), canceled ? 'Y' : 'N');
    hideMessage();
    setScannerOptionsEnabled(true);
    // The delegate hears that the files are complete before it hears that the pane is no longer
    // busy.
    tell("deviceViewControllerDidEndReceiveFiles:", [this](auto* d) { d->deviceViewControllerDidEndReceiveFiles(this); });
    tell("deviceViewControllerDidResignBusy:", [this](auto* d) { d->deviceViewControllerDidResignBusy(this); });
}

// --- menus ---

void CScannerViewController::fillFunctionalUnits()
{
    CScannerController* session = deviceController();
    std::vector<NSRef<NSMenuItem>> items;
    if (ICScannerDevice* scanner = session ? session->scanner() : nullptr)
        for (ICScannerFunctionalUnitType type : scanner->availableFunctionalUnitTypes()) {
            // The tags 0 and 3 are the unit types that the binding writes to the session. Other
            // types the device offers get no item.
            if (type == ICScannerFunctionalUnitTypeFlatbed)
                items.push_back(Item(MSG_SCAN_FUNCTIONAL_UNIT_FLATBED, 0));
            else if (type == ICScannerFunctionalUnitTypeDocumentFeeder)
                items.push_back(Item(MSG_SCAN_FUNCTIONAL_UNIT_FEEDER, 3));
        }
    // Bound to the session itself, whose setValueForKey selects the unit, unlike the colour and
    // area menus, which go through the pane.
    Refill(functionalUnitPopUpButton, session, "scannerFunctionalUnitType", items);
}

void CScannerViewController::fillColorModes()
{
    ICScannerFunctionalUnit* unit = selectedUnit();
    std::vector<NSRef<NSMenuItem>> items;
    if (unit && unit->supportedBitDepths()) {
        // A depth of 8 bits serves both colour and gray, and a depth of 1 serves black and white.
        // The tags 0, 1 and 2 are the mode numbers that setScannerColorMode accepts.
        if (unit->supportedBitDepths()->containsIndex(8)) {
            items.push_back(Item(MSG_SCAN_COLOR_MODE_COLOR, 0));
            items.push_back(Item(MSG_SCAN_COLOR_MODE_GRAY, 1));
        }
        if (unit->supportedBitDepths()->containsIndex(1))
            items.push_back(Item(MSG_SCAN_COLOR_MODE_BLACK_AND_WHITE, 2));
    }
    Refill(colorModePopUpButton, this, "colorMode", items);
}

void CScannerViewController::fillScanResolutions()
{
    CScannerController* session = deviceController();
    ICScannerFunctionalUnit* unit = selectedUnit();
    std::vector<NSRef<NSMenuItem>> items;
    // A fixed list, reduced to what the unit supports, so that a choice from the menu meets the
    // condition asserted in setScannerScanResolution. The tag is the resolution itself.
    const std::pair<NSUInteger, NSString*> choices[] = {{200, MSG_SCAN_RESOLUTION_200_DPI},
                                                        {300, MSG_SCAN_RESOLUTION_300_DPI},
                                                        {600, MSG_SCAN_RESOLUTION_600_DPI},
                                                        {1200, MSG_SCAN_RESOLUTION_1200_DPI}};
    if (unit && unit->supportedResolutions())
        for (const auto& [dpi, title] : choices)
            if (unit->supportedResolutions()->containsIndex(dpi))
                items.push_back(Item(title, NSInteger(dpi)));
    Refill(scanResolutionPopUpButton, session, "scannerScanResolution", items);
}

// Tag 1 is centimetres and 0 is inches; fillScanAreaSizeTypes relies on the same meaning when it
// writes its titles.
void CScannerViewController::fillMeasurmentUnits()
{
    // The layer converts either unit into its own inches.
    Refill(measurmentUnitPopUpButton, this, "measurmentUnit",
           {Item(MSG_SCAN_MEASURMENT_UNIT_CM, 1), Item(MSG_SCAN_MEASURMENT_UNIT_INCH, 0)});
}

NSDictionary* CScannerViewController::paperSizeEntry(NSInteger sizeType) const
{
    // Types 0 and 1 are custom and the entire area; papers begin at 2, so type 4 is paperNames[2].
    // A type outside the list gives null.
    if (!paperSizeTypes || sizeType < 2 || size_t(sizeType - 2) >= paperNames.size())
        return nullptr;
    return dynamic_cast<NSDictionary*>(paperSizeTypes->objectForKey(NSStr(paperNames[size_t(sizeType - 2)].c_str())));
}

void CScannerViewController::fillScanAreaSizeTypes()
{
    CScannerController* session = deviceController();
    ICScannerFunctionalUnit* unit = selectedUnit();
    std::vector<NSRef<NSMenuItem>> items;
    // Without a session the type is -1, which matches neither unit and leaves the menu empty.
    const NSInteger unitType = session ? NSInteger(session->scannerFunctionalUnitType()) : -1;
    // Free and full areas are offered for a flatbed; a feeder is limited to named papers.
    if (unitType == 0) {
        items.push_back(Item(MSG_SCAN_AREA_TYPE_CUSTOM, 0));
        items.push_back(Item(MSG_SCAN_AREA_TYPE_ENTIRE_AREA, 1));
        items.push_back(NSMenuItem::separatorItem());
    }
    const NSSize bed = unit ? unit->physicalSize() : NSZeroSize;
    // Rounded to tenths of an inch so that a bed slightly under a nominal size still offers it:
    // 8.46 becomes 8.5 and admits a paper 8.5 wide.
    const double bedWidth = std::round(bed.width * 10) / 10, bedHeight = std::round(bed.height * 10) / 10;
    for (size_t i = 0; i < paperNames.size(); i++) {
        const NSInteger tag = NSInteger(2 + i);
        NSDictionary* entry = paperSizeEntry(tag);
        auto* inch = entry ? dynamic_cast<NSDictionary*>(entry->objectForKey(NSStr("inch"))) : nullptr;
        const double w = float(NumberIn(inch, "width")), h = float(NumberIn(inch, "height"));
        bool offered = false;
        // A flatbed needs the paper to fit. A feeder also needs a document type other than 0, and
        // is given a small tolerance because the sizes pass through float: 8.3 becomes about
        // 8.3000002, which would exceed a bed of 8.3.
        if (unitType == 0)
            offered = w <= bedWidth && h <= bedHeight;
        else if (unitType == 3)
            // The feeder takes the document types whose size fits its area.
            offered = NumberIn(entry, "constant") != 0 && w <= bedWidth + 1e-6 && h <= bedHeight + 1e-6;
        if (!offered)
            continue;
        char title[160];
        // The table's own width and height are in millimetres, so 210 is written as 21.00 cm. The
        // inch title uses the converted values.
        if (converter->measurmentUnit() != 0)
            std::snprintf(title, sizeof title, "%s (%0.2f x %0.2f %s)", paperNames[i].c_str(),
                          double(float(NumberIn(entry, "width") / 10)), double(float(NumberIn(entry, "height") / 10)),
                          MSG_SCAN_MEASURMENT_UNIT_CM->UTF8String());
        else
            std::snprintf(title, sizeof title, "%s (%0.2f x %0.2f %s)", paperNames[i].c_str(), w, h,
                          MSG_SCAN_MEASURMENT_UNIT_INCH->UTF8String());
        items.push_back(Item(NSStr(title), tag));
    }
    Refill(scanAreaPopUpButton, this, "scanAreaSizeType", items);
    // A type stored for the flatbed, such as the entire area, may be missing from a feeder's menu;
    // the first paper that fits is then chosen. An empty menu leaves the stored type alone.
    if (unitType == 3 && scanAreaPopUpButton && scanAreaPopUpButton->numberOfItems() > 0 &&
        scanAreaPopUpButton->indexOfItemWithTag(scanAreaSizeType()) < 0)
        setScanAreaSizeType(scanAreaPopUpButton->itemAtIndex(0)->tag());
}

// --- settings ---

NSRect CScannerViewController::scanArea() const
{
    CScannerController* session = deviceController();
    return session ? session->scanArea() : NSZeroRect;
}

void CScannerViewController::setScanArea(NSRect area, bool updateSizeType)
{
    CScannerController* session = deviceController();
    if (!session)
        return;
    // Compared before the new area is stored, as afterwards both sizes would be equal.
    const bool sameSize = CGSizeEqualToSize(area.size, session->scanArea().size);
    willChangeValueForKey(NSStr("scanArea"));
    session->setScanArea(area);
    didChangeValueForKey(NSStr("scanArea"));
    // Moving the rectangle keeps its paper type. A new size, when updateSizeType is set, turns the
    // type to custom; that call does not come back here, because type 0 sets no area.
    if (!sameSize) {
        announce("scanAreaWidth");
        announce("scanAreaHeight");
        if (updateSizeType)
            setScanAreaSizeType(0);
    }
}

void CScannerViewController::setScanAreaWidth(double value)
{
    // The position is kept and the change goes through setScanArea, so that the area, the size
    // type and the observers stay in step.
    NSRect area = scanArea();
    area.size.width = value;
    setScanArea(area);
}

void CScannerViewController::setScanAreaHeight(double value)
{
    NSRect area = scanArea();
    area.size.height = value;
    setScanArea(area);
}

NSRef<NSNumber> CScannerViewController::validateNumber(NSNumber* number, float minValue, float maxValue)
{
    double v = number ? number->doubleValue() : 0;
    bool changed = false;
    // The upper limit is applied first, so the lower one wins if they cross: with no unit the
    // limits are 150 and 0, and the result is 150. A missing number counts as 0.
    if (v > maxValue) {
        v = maxValue;
        changed = true;
    }
    if (v < minValue) {
        v = minValue;
        changed = true;
    }
    // A value within the limits comes back as the same object.
    return changed ? NSNumber::numberWithFloat(float(v)) : NSRef<NSNumber>::retain(number);
}

ICScannerFunctionalUnit* CScannerViewController::selectedUnit() const
{
    CScannerController* session = deviceController();
    return session && session->scanner() ? session->scanner()->selectedFunctionalUnit() : nullptr;
}

bool CScannerViewController::validateSide(NSRef<NSObject>* value, bool width) const
{
    ICScannerFunctionalUnit* unit = selectedUnit();
    // Without a unit the side is 0 inches, and the lower limit then decides.
    const double inches = unit ? (width ? unit->physicalSize().width : unit->physicalSize().height) : 0;
    // The largest value is the bed's side in overview pixels: 8.5 inches at 150 dpi allow 1275.
    if (value)
        *value = validateNumber(dynamic_cast<NSNumber*>(value->get()), 150, float(double(converter->imageDPI()) * inches));
    // The value is corrected and never refused, so validation always succeeds.
    return true;
}

bool CScannerViewController::validateScanAreaWidth(NSRef<NSObject>* value, NSRef<NSString>*) const
{
    return validateSide(value, true);
}

bool CScannerViewController::validateScanAreaHeight(NSRef<NSObject>* value, NSRef<NSString>*) const
{
    return validateSide(value, false);
}

NSInteger CScannerViewController::scanAreaSizeType() const
{
    CScannerController* session = deviceController();
    return session ? session->scanAreaSizeType() : 0;
}

void CScannerViewController::setScanAreaSizeType(NSInteger type)
{
    CScannerController* session = deviceController();
    if (!session)
        return;
    const double dpi = double(converter->imageDPI());
    ICScannerFunctionalUnit* unit = selectedUnit();
    NSDictionary* entry = paperSizeEntry(type);
    // The entire bed in overview pixels: 8.5 x 11 inches at 150 dpi become 1275 x 1650. Without a
    // unit the area stays as it was.
    if (type == 1 && unit) {
        setScanArea(NSMakeRect(0, 0, unit->physicalSize().width * dpi, unit->physicalSize().height * dpi), false);
    } else if (entry) {
        auto* inch = dynamic_cast<NSDictionary*>(entry->objectForKey(NSStr("inch")));
        // A paper starts at the origin of the bed. Passing false keeps the size change from
        // turning the type back to custom.
        setScanArea(NSMakeRect(0, 0, NumberIn(inch, "width") * dpi, NumberIn(inch, "height") * dpi), false);
    }
    // A stored type beyond the table counts as custom.
    const NSInteger stored = (type == 0 || type == 1 || entry) ? type : 0;
    // Announced after the area has been set, so an observer that reads both finds them matching.
    willChangeValueForKey(NSStr("scanAreaSizeType"));
    session->setScanAreaSizeType(stored);
    didChangeValueForKey(NSStr("scanAreaSizeType"));
    // Kept for the feeder: startScan passes it to the unit as the document type.
    if (entry)
        session->setDocumentType(NSUInteger(NumberIn(entry, "constant")));
}

int CScannerViewController::colorMode() const
{
    CScannerController* session = deviceController();
    return session ? session->scannerColorMode() : 0;
}

void CScannerViewController::setColorMode(int mode)
{
    const int filter = mode >= 0 && mode <= 2 ? mode : 0;
    // Rebinding makes the image be produced again, so it is done only when the filter really
    // changes and a picture is on show.
    if (filter != imageTransformer->colorFilter()) {
        imageTransformer->setColorFilter(filter);
        // The binding reads the overview again, through the new filter.
        if (image && image->image())
            NSObject_VQUIKit::rebind(image, NSStr("image"));
    }
    if (CScannerController* session = deviceController()) {
        // Stored and announced even when the filter is the same, so that the session and the menu
        // follow a newly selected unit.
        willChangeValueForKey(NSStr("colorMode"));
        session->setScannerColorMode(mode);
        didChangeValueForKey(NSStr("colorMode"));
    }
}

NSInteger CScannerViewController::measurmentUnit() const
{
    CScannerController* session = deviceController();
    return session ? session->measurmentUnits() : 0;
}

void CScannerViewController::setMeasurmentUnit(NSInteger unit)
{
    if (CScannerController* session = deviceController()) {
        willChangeValueForKey(NSStr("measurmentUnit"));
        session->setMeasurmentUnits(unit);
        didChangeValueForKey(NSStr("measurmentUnit"));
    }
    // The converter needs the new unit before the next line, because the titles of the area menu
    // are written in it.
    converter->setMeasurmentUnit(unit);
    fillScanAreaSizeTypes();
    // The area in pixels is unchanged, but its displayed figures depend on the unit, so bound
    // controls have to read it again.
    announce("scanArea");
    announce("scanAreaWidth");
    announce("scanAreaHeight");
}

void CScannerViewController::setScannerOptionsEnabled(bool value)
{
    // The image view's enabled state is bound to this key and follows the announcement.
    willChangeValueForKey(NSStr("scannerOptionsEnabled"));
    optionsEnabled = value;
    didChangeValueForKey(NSStr("scannerOptionsEnabled"));
}

void CScannerViewController::setCanChangeScanAreaSize(bool value)
{
    willChangeValueForKey(NSStr("canChangeScanAreaSize"));
    sizeChangeable = value;
    didChangeValueForKey(NSStr("canChangeScanAreaSize"));
}

NSRef<NSObject> CScannerViewController::valueForKey(const NSString* key) const
{
    // These names are used by the bindings and have to agree with setValueForKey and with the keys
    // announced by the setters.
    if (key->isEqualToString(NSStr("scanArea")))
        return NSValue::valueWithRect(scanArea());
    if (key->isEqualToString(NSStr("scanAreaWidth")))
        return NSNumber::numberWithDouble(scanAreaWidth());
    if (key->isEqualToString(NSStr("scanAreaHeight")))
        return NSNumber::numberWithDouble(scanAreaHeight());
    if (key->isEqualToString(NSStr("scanAreaSizeType")))
        return NSNumber::numberWithInteger(scanAreaSizeType());
    if (key->isEqualToString(NSStr("colorMode")))
        return NSNumber::numberWithInteger(colorMode());
    if (key->isEqualToString(NSStr("measurmentUnit")))
        return NSNumber::numberWithInteger(measurmentUnit());
    if (key->isEqualToString(NSStr("scannerOptionsEnabled")))
        return NSNumber::numberWithBool(optionsEnabled);
    if (key->isEqualToString(NSStr("canChangeScanAreaSize")))
        return NSNumber::numberWithBool(sizeChangeable);
    // May be null, which clears the bound image view.
    if (key->isEqualToString(NSStr("overviewImage")))
        return overview;
    return CDeviceViewController::valueForKey(key);
}

void CScannerViewController::setValueForKey(NSObject* value, const NSString* key)
{
    auto* number = dynamic_cast<NSNumber*>(value);
    if (key->isEqualToString(NSStr("scanArea"))) {
        // A value that is not a rectangle is ignored, unlike the numeric keys below, where
        // anything but a number counts as 0.
        if (auto* rect = dynamic_cast<NSValue*>(value))
            setScanArea(rect->rectValue());
    } else if (key->isEqualToString(NSStr("scanAreaWidth"))) {
        setScanAreaWidth(number ? number->doubleValue() : 0);
    } else if (key->isEqualToString(NSStr("scanAreaHeight"))) {
        setScanAreaHeight(number ? number->doubleValue() : 0);
    } else if (key->isEqualToString(NSStr("scanAreaSizeType"))) {
        setScanAreaSizeType(number ? number->integerValue() : 0);
    } else if (key->isEqualToString(NSStr("colorMode"))) {
        setColorMode(number ? number->intValue() : 0);
    } else if (key->isEqualToString(NSStr("measurmentUnit"))) {
        setMeasurmentUnit(number ? number->integerValue() : 0);
    } else if (key->isEqualToString(NSStr("scannerOptionsEnabled"))) {
        // Anything but a true number switches the options off. Keys that are readable above but
        // not listed here, such as overviewImage, go to the base class.
        setScannerOptionsEnabled(number && number->boolValue());
    } else {
        CDeviceViewController::setValueForKey(value, key);
    }
}

// --- actions ---

void CScannerViewController::startOverviewScan(NSObject*)
{
    if (CScannerController* session = deviceController())
        session->startOverviewScan();
}

void CScannerViewController::stopOverviewScan(NSObject*)
{
    // Shown before the session is asked to stop: if no overview is running, the session reports
    // the end during that call, and a message set afterwards would stay on the screen.
    showMessage(MSG_SCAN_CANCELING_OVERVIEW, COverlay::PS_Spinner);
    if (overviewButton)
        overviewButton->setEnabled(false);
    if (CScannerController* session = deviceController())
        session->stopOverviewScan();
}

void CScannerViewController::startScan(NSObject*)
{
    if (CScannerController* session = deviceController())
        session->startScan();
}

void CScannerViewController::stopScan(NSObject*)
{
    // Comes before the call for the same reason as in stopOverviewScan, since the end may be
    // reported at once and hides the message.
    showMessage(MSG_SCAN_CANCELING, COverlay::PS_Spinner);
    if (CScannerController* session = deviceController())
        session->stopScan();
}

void CScannerViewController::chooseSetting(NSObject* sender)
{
    auto* popUp = dynamic_cast<NSPopUpButton*>(sender);
    // Another sender, or a menu without a selection, changes nothing.
    if (!popUp || !popUp->selectedItem())
        return;
    // The binding made by Refill names the object and key path to write, so one action serves
    // menus bound to the pane and menus bound to the session. An unbound menu has no such entry
    // and is ignored.
    NSRef<NSDictionary> info = popUp->infoForBinding(NSStr("selectedTag"));
    NSObject* setting = info ? info->objectForKey(NSObservedObjectKey) : nullptr;
    auto* keyPath = info ? dynamic_cast<NSString*>(info->objectForKey(NSObservedKeyPathKey)) : nullptr;
    if (setting && keyPath)
        setting->setValueForKeyPath(NSNumber::numberWithInteger(popUp->selectedTag()), keyPath);
}

void CScannerViewController::resetSettings(NSObject*)
{
    // Locked until the reset has gone through the unit's selection; scannerDidSelectFunctionalUnit
    // then refills the menus and unlocks the options.
    setScannerOptionsEnabled(false);
    if (CScannerController* session = deviceController())
        session->resetSettings();
}

bool CScannerViewController::answersSelector(SEL selector) const
{
    // Has to list the same selectors as answerSelector below; one missing here would make the pane
    // deny an action that it can perform.
    for (SEL known : {"startOverviewScan:", "stopOverviewScan:", "startScan:", "stopScan:", "resetSettings:", "chooseSetting:"})
        if (sel_isEqual(selector, known))
            return true;
    return CDeviceViewController::answersSelector(selector);
}

NSRef<NSObject> CScannerViewController::answerSelector(SEL selector, NSObject* argument)
{
    if (sel_isEqual(selector, "startOverviewScan:"))
        startOverviewScan(argument);
    else if (sel_isEqual(selector, "stopOverviewScan:"))
        stopOverviewScan(argument);
    else if (sel_isEqual(selector, "startScan:"))
        startScan(argument);
    else if (sel_isEqual(selector, "stopScan:"))
        stopScan(argument);
    else if (sel_isEqual(selector, "resetSettings:"))
        resetSettings(argument);
    else if (sel_isEqual(selector, "chooseSetting:"))
        chooseSetting(argument);
    else
        return CDeviceViewController::answerSelector(selector, argument);
    // The actions have no result, so null stands for a handled selector.
    return nullptr;
}

// --- support ---

NSUInteger CScannerViewController::documentTypeFromName(const NSString* name)
{
    if (!name)
        return 0;
    // An unknown or missing name gives 0, which keeps a paper out of the feeder's menu but not out
    // of the flatbed's.
    const std::string text = name->utf8();
    for (const DocumentTypeName& entry : DocumentTypes)
        if (text == entry.name)
            return entry.value;
    return 0;
}

void CScannerViewController::preparePageSizeTypes()
{
    // Runs once. A second pass would find numbers where the constants' names were, and would turn
    // them all into 0.
    if (paperSizeTypes)
        return;
    NSRef<NSString> path = CLocalizedMessages::FrameworkBundle()
                               ? CLocalizedMessages::FrameworkBundle()->pathForResource(NSStr("paperSize"), NSStr("plist"))
                               : nullptr;
    NSRef<NSDictionary> table = path ? NSDictionary::dictionaryWithContentsOfFile(path) : nullptr;
    // Without the file the table is empty, and the area menu then offers no papers.
    paperSizeTypes = table ? table->mutableCopy() : NSMake<NSMutableDictionary>();
    paperNames.clear();
    NSRef<NSArray> keys = paperSizeTypes->allKeys();
    for (NSUInteger i = 0; i < keys->count(); i++)
        if (auto* key = dynamic_cast<NSString*>(keys->objectAtIndex(i)))
            paperNames.push_back(key->utf8());
    // The keys come in no fixed order, while a menu tag is 2 plus the position, so sorting makes
    // tags repeatable. A name added to the table shifts the tags after it, and stored types with
    // them.
    std::sort(paperNames.begin(), paperNames.end());
    for (const std::string& name : paperNames) {
        auto* given = dynamic_cast<NSDictionary*>(paperSizeTypes->objectForKey(NSStr(name.c_str())));
        // Copied because a dictionary read from a file may not accept changes; the copy is put
        // back into the table at the end of the loop.
        NSRef<NSMutableDictionary> entry = given ? given->mutableCopy() : NSMake<NSMutableDictionary>();
        // Sizes in inches given by the table are kept. Otherwise both millimetre sides have to be
        // present to compute them.
        if (!entry->objectForKey(NSStr("inch"))) {
            NSAssertText(entry->objectForKey(NSStr("width")) != nullptr, "Page size width must be specified");
            NSAssertText(entry->objectForKey(NSStr("height")) != nullptr, "Page size height must be specified");
            NSRef<NSMutableDictionary> inch = NSMake<NSMutableDictionary>();
            // Millimetres to centimetres to inches: 210 / 10 / 2.54 is about 8.27.
            inch->setObject(NSNumber::numberWithFloat(float(double(float(NumberIn(entry, "width"))) / 10 / 2.54)),
                            NSStr("width"));
            inch->setObject(NSNumber::numberWithFloat(float(double(float(NumberIn(entry, "height"))) / 10 / 2.54)),
                            NSStr("height"));
            entry->setObject(inch, NSStr("inch"));
        }
        // Replaces the constant's name by its number, the form that the area menu and
        // setScanAreaSizeType read. An entry without a name gets 0.
        entry->setObject(NSNumber::numberWithInteger(NSInteger(
                             documentTypeFromName(dynamic_cast<NSString*>(entry->objectForKey(NSStr("constant")))))),
                         NSStr("constant"));
        paperSizeTypes->setObject(entry, NSStr(name.c_str()));
    }
}
