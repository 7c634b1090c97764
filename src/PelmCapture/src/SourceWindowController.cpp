// The capture window and its device container.
#include "PelmCapture/SourceWindowController.h"

#include <algorithm>
#include <cmath>

#include "Cocoa/NSKitSupport.h"
#include "Cocoa/NSStringDrawing.h"
#include "Cocoa/NSViewController.h"
#include "PelmCapture/CameraViewController.h"
#include "PelmCapture/ScannerViewController.h"
#include "VQUIKit/VQAppearance.h"

// Runs a window that shows one capture device at a time: a pop-up lists the devices, and a pane
// made for the chosen device's type fills the container in the middle. A choice travels from the
// pop-up through setDevice to selectDevice, which opens a pane at once or first closes the old one
// and finishes when that pane reports its end. Pane messages come back through a small forwarding
// delegate and drive the buttons, the accessory controls and the window's own delegate. The flag
// shouldColoseWindow, shared by these paths, decides whether the end of a pane's session closes
// the window or leads to the next device.
NS_IMPLEMENT_CLASS(CContainerView, CVQView)
NS_IMPLEMENT_CLASS(CSourceWindowControllerDelegate, NSObject)
NS_IMPLEMENT_CLASS(CSourceWindowController, CVQWindowController)

// --- CContainerView ---

CContainerView::CContainerView(NSRect frame) : CVQView(frame)
{
    setAutoresizesSubviews(true);
}

// Passing null empties the container, and drawRect then shows the placeholder again. The old view
// is taken out before the new one goes in, so the container holds at most one content view. In a
// container of 680 by 610 the content gets the frame (0, 1, 680, 608), one point free below and
// above.
void CContainerView::setContentView(NSView* view)
{
    if (view == content.get())
        return;
    if (content)
        content->removeFromSuperview();
    content = NSRef<NSView>::retain(view);
    if (content) {
        // The top and bottom borders stay visible.
        content->setFrame(NSMakeRect(0, 1, bounds().size.width, bounds().size.height - 2));
        content->setAutoresizingMask(18);
        addSubview(content);
    }
    setNeedsDisplay(true);
}

void CContainerView::setPlaceholderString(const NSString* text)
{
    // Equal text counts as unchanged even when it is another string object. The device list sets
    // this text on each rebuild without a pane, so the test spares a redraw when nothing differs.
    // A null text does get through when a placeholder is set, and clears it.
    if (text == placeholder.get() || (text && placeholder && text->isEqualToString(placeholder)))
        return;
    placeholder = text ? NSString::stringWithString(text) : nullptr;
    setNeedsDisplay(true);
}

void CContainerView::drawRect(NSRect dirtyRect)
{
    CVQView::drawRect(dirtyRect);
    if (content || !placeholder)
        return;
    // Nothing under the container draws: the box of the text shown before (a longer one, wider)
    // goes before this one is drawn.
    NSColorSetFill(NSColorSystemWhite());
    NSRectFill(dirtyRect);
    NSRef<NSMutableDictionary> attributes = NSMutableDictionary::dictionary();
    attributes->setObject(NSFont::systemFontOfSize(13).get(), NSFontAttributeName);
    attributes->setObject(NSColorSystemWhite().get(), NSForegroundColorAttributeName);
    const NSSize size = NSStringSizeWithAttributes(placeholder, attributes);
    const NSRect b = bounds();
    // The box is the text size plus 20 points left and right and 10 above and below, centred in
    // the bounds. For bounds of 680 by 700 and a text of 200 by 16 the box is 240 by 36 at (220,
    // 332), and the text starts at (240, 342). Rounding keeps both origins on whole points.
    const NSRect box = NSMakeRect(std::round(b.origin.x + (b.size.width - size.width - 40) / 2),
                                  std::round(b.origin.y + (b.size.height - size.height - 20) / 2), size.width + 40,
                                  size.height + 20);
    NSColorSetFill(NSColorGray());
    NSBezierPath::bezierPathWithRoundedRect(box, 8, 8)->fill();
    const NSPoint at = NSMakePoint(std::round(b.origin.x + (b.size.width - size.width) / 2),
                                   std::round(b.origin.y + (b.size.height - size.height) / 2));
    NSStringDrawAtPoint(placeholder, isFlipped() ? at : NSMakePoint(at.x, at.y), attributes);
}

// --- the window ---

namespace {

// Passes the pane's messages to the window (a window controller is no pane delegate object itself).
class CSourceWindowPaneDelegate : public CDeviceViewControllerDelegate {
public:
    explicit CSourceWindowPaneDelegate(CSourceWindowController* owner) : window(owner) {}
    // Saying yes to any selector means that a pane which asks before sending never leaves out a
    // message; the methods below pass on each message that this class overrides.
    bool answersSelector(SEL) const override { return true; }
    void deviceViewControllerDidCloseDevice(CDeviceViewController* p) override { window->deviceViewControllerDidCloseDevice(p); }
    void deviceViewControllerDidBecomeBusy(CDeviceViewController* p) override { window->deviceViewControllerDidBecomeBusy(p); }
    void deviceViewControllerDidResignBusy(CDeviceViewController* p) override { window->deviceViewControllerDidResignBusy(p); }
    void deviceViewControllerDidBecomeReadyForImport(CDeviceViewController* p) override
    {
        window->deviceViewControllerDidBecomeReadyForImport(p);
    }
    void deviceViewControllerDidResignReadyForImport(CDeviceViewController* p) override
    {
        window->deviceViewControllerDidResignReadyForImport(p);
    }
    void deviceViewControllerWillBeginReceiveFiles(CDeviceViewController* p) override
    {
        window->deviceViewControllerWillBeginReceiveFiles(p);
    }
    void deviceViewControllerDidReceiveFile(CDeviceViewController* p, NSURL* url) override
    {
        window->deviceViewControllerDidReceiveFile(p, url);
    }
    void deviceViewControllerDidEndReceiveFiles(CDeviceViewController* p) override
    {
        window->deviceViewControllerDidEndReceiveFiles(p);
    }

private:
    // Not a retaining reference: the window controller holds this object through paneDelegate, so
    // retaining it back would form a cycle. The controller's destructor therefore takes the
    // delegate off a pane that is still there.
    CSourceWindowController* window;
};

// The same function makes the titles when the pop-up is filled and when selectDevice looks an item
// up by title, so the two must keep matching. A device that is null or has no name gives just
// "...".
NSRef<NSString> MenuTitleOf(const ICDevice* device)
{
    return NSStr(((device && device->name() ? device->name()->utf8() : std::string()) + "...").c_str());
}

// "SourceWindow": the header on top, the device container, the accessory box, and the row of the
// device pop-up, the import and the close button at the bottom (y up).
void BuildSourceWindow(NSObject* owner)
{
    // The builder is registered for plain objects, so the owner's type is checked here; any other
    // owner gets no window.
    auto* controller = dynamic_cast<CSourceWindowController*>(owner);
    if (!controller)
        return;
    const NSRect frame = NSMakeRect(0, 0, 680, 800);
    NSRef<NSWindow> window = NSMake<NSPanel>(frame, NSTitledWindowMask | NSResizableWindowMask, NSBackingStoreBuffered, false);
    window->setTitle(NSStr("Import"));
    NSRef<NSView> content = NSMake<NSView>(frame);
    window->setContentView(content);
    NSRef<NSView> header = NSMake<NSView>(NSMakeRect(0, 760, 680, 40));
    header->setAutoresizingMask(2 | 8);
    NSRef<CContainerView> container = NSMake<CContainerView>(NSMakeRect(0, 150, 680, 610));
    container->setAutoresizingMask(18);
    NSRef<NSBox> box = NSMake<NSBox>(NSMakeRect(20, 60, 640, 80));
    box->setAutoresizingMask(2);
    box->setTitlePosition(NSNoTitle);
    NSRef<NSPopUpButton> devices = NSMake<NSPopUpButton>(NSMakeRect(20, 14, 300, 28), false);
    devices->setTarget(controller);
    devices->setAction("changeDevice:");
    // Starts disabled, because nothing can be imported before a pane exists; the pane's messages
    // switch it on later.
    NSRef<NSButton> import = NSMake<NSButton>(NSMakeRect(440, 14, 110, 30));
    import->setTitle(MSG_SCAN_START);
    import->setTarget(controller);
    import->setAction("startImport:");
    import->setEnabled(false);
    NSRef<NSButton> close = NSMake<NSButton>(NSMakeRect(560, 14, 100, 30));
    close->setTitle(NSStr("Close"));
    close->setTarget(controller);
    close->setAction("closeWindow:");
    for (NSView* v : {header.get(), static_cast<NSView*>(container.get()), static_cast<NSView*>(box.get()),
                      static_cast<NSView*>(devices.get()), static_cast<NSView*>(import.get()), static_cast<NSView*>(close.get())})
        content->addSubview(v);
    // The controller's view fields are filled before setWindow hands over the window, as
    // windowDidLoad and the methods that call window() use them without a null check.
    controller->headerViewContainer = header.get();
    controller->deviceViewContainer = container.get();
    controller->accessoryViewContainer = box.get();
    controller->availableDevicesButton = devices.get();
    controller->importButton = import.get();
    controller->closeButton = close.get();
    controller->setWindow(window);
}

// The initializer runs during static initialization, so the builder is known under its name before
// a controller made later asks for its window. The name must be the one the constructor passes to
// initWithWindowNibName. The constant exists just to give the call a place to run.
[[maybe_unused]] const bool Registered = [] {
    NSRegisterNib(NSStr("SourceWindow").get(), BuildSourceWindow);
    return true;
}();

}  // namespace

CSourceWindowController::CSourceWindowController()
{
    initWithWindowNibName(NSStr("SourceWindow"));
    urlList = NSMake<NSMutableArray>();
    paneDelegate = NSRef<CDeviceViewControllerDelegate>::adopt(new CSourceWindowPaneDelegate(this));
}

CSourceWindowController::~CSourceWindowController()
{
    // The browser is created in windowDidLoad, so it is null if the window was never loaded. Both
    // steps cut links that lead back to this object: the observation and the pane's delegate,
    // whose pointer to the window would dangle if the pane lived on.
    if (browser)
        browser->removeObserver(this, NSStr("availableDevices"));
    if (currentPane)
        currentPane->setDelegate(nullptr);
}

bool CSourceWindowController::isScannerPane() const
{
    // The cast of a null pane gives null, so without a pane both this test and isCameraPane are
    // false.
    return dynamic_cast<CScannerViewController*>(currentPane.get()) != nullptr;
}

bool CSourceWindowController::isCameraPane() const
{
    return dynamic_cast<CCameraViewController*>(currentPane.get()) != nullptr;
}

void CSourceWindowController::windowDidLoad()
{
    CVQWindowController::windowDidLoad();
    browser = NSMake<CZQDeviceBrowser>();
    deviceViewContainer->setPlaceholderString(MSG_NO_CAMERA_OR_SCANNER_CONNECTED);
    // The browser must be assigned before this call: the initial option delivers a first
    // notification during registration, and observeValueForKeyPath compares the sender with the
    // browser field.
    browser->addObserver(this, NSStr("availableDevices"), NSKeyValueObservingOptionInitial, nullptr);
    rebuildDevicePopUp();
    // Folds the accessory box away until a view is set, and gives its height and the gap of 10
    // above it to the device container. With the built frames h is 80 + 10 = 90, so the container
    // goes from y 150, height 610 to y 60, height 700, and its lower edge meets the bottom of the
    // box, now of height 0.
    const CGFloat h = accessoryViewContainer->frame().size.height + 10;
    NSRect c = deviceViewContainer->frame();
    c.origin.y -= h;
    c.size.height += h;
    deviceViewContainer->setFrame(c);
    accessoryViewContainer->setFrameSize(NSMakeSize(accessoryViewContainer->frame().size.width, 0));
    shouldColoseWindow = true;
}

void CSourceWindowController::observeValueForKeyPath(const NSString* keyPath, NSObject* object, const NSDictionary*, void*)
{
    if (object == browser.get() && keyPath->isEqualToString(NSStr("availableDevices")))
        rebuildDevicePopUp();
}

void CSourceWindowController::rebuildDevicePopUp()
{
    // A device notification can only be shown once both the button and the browser exist; before
    // that the rebuild does nothing.
    if (!availableDevicesButton || !browser)
        return;
    availableDevicesButton->removeAllItems();
    NSRef<NSArray> devices = browser->availableDevices();
    // Without a device shown the pane tells whether there is none, or none chosen yet.
    if (!currentPane && deviceViewContainer)
        deviceViewContainer->setPlaceholderString(devices->count() == 0 ? MSG_NO_CAMERA_OR_SCANNER_CONNECTED
                                                                        : MSG_NO_CAMERA_OR_SCANNER_SELECTED);
    if (devices->count() == 0) {
        // This item gets no represented object, so changeDevice reads it as no device.
        availableDevicesButton->addItemWithTitle(NSStr("No available devices connected"));
        return;
    }
    // No item stands chosen until the window's device is listed.
    bool listed = false;
    for (NSUInteger i = 0; i < devices->count(); i++) {
        auto* d = static_cast<ICDevice*>(devices->objectAtIndex(i));
        // Through the button, so that the display's widget follows its items.
        availableDevicesButton->addItemWithTitle(MenuTitleOf(d));
        NSMenuItem* item = availableDevicesButton->lastItem();
        item->setTarget(this);
        // The device travels with its item: changeDevice takes it from here and does not look at
        // the title or the index.
        item->setRepresentedObject(d);
        if (d == currentDevice.get()) {
            availableDevicesButton->selectItemAtIndex(NSInteger(i));
            listed = true;
        }
    }
    if (!listed)
        availableDevicesButton->selectItemAtIndex(-1);
}

void CSourceWindowController::setDevice(ICDevice* device)
{
    if (device == currentDevice.get())
        return;
    // Stored before the pane is switched, so a rebuild of the pop-up while the old pane is still
    // closing already selects the new device.
    currentDevice = NSRef<ICDevice>::retain(device);
    selectDevice(device);
}

// Works in one or two passes. With no pane, the new pane is opened straight away. With camera A
// shown and scanner B chosen, the first pass notes B in nextDevice and asks A's pane to close;
// when that pane reports its end, deviceViewControllerDidCloseDevice clears currentPane and calls
// here again with B, which now takes the opening path. A null device ends with an empty container.
void CSourceWindowController::selectDevice(ICDevice* d)
{
    // Called for its effect: it gets the window loaded, and with it the container and the buttons
    // used below.
    window();
    if (currentPane) {
        // Noted before closeDevice, since the pane may report its end from within that call and
        // the handler reads nextDevice.
        nextDevice = NSRef<ICDevice>::retain(d);
        currentPane->closeDevice();
        return;
    }
    if (!d)
        deviceViewContainer->setPlaceholderString(MSG_NO_CAMERA_OR_SCANNER_SELECTED);
    currentPane = viewControllerForDevice(d);
    if (currentPane) {
        deviceViewContainer->setContentView(currentPane->view());
        currentPane->setDevice(d);
        // The delegate is in place before openDevice, so messages sent while the device opens
        // already reach the window.
        currentPane->setDelegate(paneDelegate);
        currentPane->openDevice();
        // The session is asked for after opening and may be absent. A folder set before this pane
        // existed is handed over here; setDownloadsURL serves the pane that is already open.
        if (CDeviceController* session = currentPane->deviceController())
            if (downloads)
                session->setDownloadsURL(downloads);
    } else {
        deviceViewContainer->setContentView(nullptr);
    }
    nextDevice.reset();
    // The switch is done: the end of this pane's session closes the window again.
    shouldColoseWindow = true;
    if (currentPane)
        importButton->setTitle(isScannerPane() ? MSG_SCAN_START : MSG_IMPORT_START);
    importButton->setAction("startImport:");
    if (d)
        availableDevicesButton->selectItemWithTitle(MenuTitleOf(d));
}

void CSourceWindowController::setDownloadsURL(NSURL* url)
{
    // The folder is kept even without a pane, so that selectDevice can give it to sessions opened
    // later.
    if (url != downloads.get())
        downloads = NSRef<NSURL>::retain(url);
    if (currentPane && currentPane->deviceController())
        currentPane->deviceController()->setDownloadsURL(url);
}

void CSourceWindowController::setHeaderView(NSView* view)
{
    if (view == header.get())
        return;
    // The window has to be loaded first, because headerViewContainer is set when it is built.
    window();
    if (header)
        header->removeFromSuperview();
    header = NSRef<NSView>::retain(view);
    if (header) {
        header->setFrame(headerViewContainer->bounds());
        header->setAutoresizingMask(18);
        headerViewContainer->addSubview(header);
    }
}

void CSourceWindowController::setAccessoryView(NSView* view)
{
    if (view == accessory.get())
        return;
    accessory = NSRef<NSView>::retain(view);
    window();
    accessoryViewWidth = view ? view->frame().size.width : 0;
    const CGFloat height = view ? view->frame().size.height : 0;
    // The box grows upwards from its fixed origin and the container gives up the same height, so
    // the two stay edge to edge. After loading, a view 100 high gives delta 100: the container
    // goes from y 60, height 700 to y 160, height 600. Replacing it by one 40 high gives delta
    // -60, and a null view returns all of the height.
    const CGFloat delta = height - accessoryViewContainer->frame().size.height;
    NSRect c = deviceViewContainer->frame();
    c.size.height -= delta;
    c.origin.y += delta;
    deviceViewContainer->setFrame(c);
    NSRect b = accessoryViewContainer->frame();
    b.size.height = height;
    accessoryViewContainer->setFrame(b);
    accessoryViewContainer->setContentView(view);
}

NSRef<NSArray> CSourceWindowController::urls() const
{
    return NSArray::arrayWithArray(urlList);
}

void CSourceWindowController::closeWithReturnCode(NSUInteger code)
{
    // The delegate goes first. Otherwise the pane's report of its end, caused by setDevice below,
    // could reach deviceViewControllerDidCloseDevice and close the window with code 0 in place of
    // the given code.
    if (currentPane)
        currentPane->setDelegate(nullptr);
    setDevice(nullptr);
    CVQWindowController::closeWithReturnCode(NSInteger(code));
}

void CSourceWindowController::changeDevice(NSObject*)
{
    NSMenuItem* item = availableDevicesButton->selectedItem();
    auto* chosen = item ? dynamic_cast<ICDevice*>(item->representedObject()) : nullptr;
    // The device already shown: nothing changes (the window still closes when its session ends).
    if (chosen == currentDevice.get())
        return;
    // Must be cleared before setDevice: the old pane's end then means a switch and leads to the
    // next device, where otherwise it would close the window. selectDevice sets the flag again
    // once the new device is in place.
    shouldColoseWindow = false;
    setDevice(chosen);
}

void CSourceWindowController::startImport(NSObject*)
{
    // One button serves for both start and stop; its action selector holds which of the two the
    // next click does. It returns to "startImport:" in stopImport, at the end of a run and on a
    // change of device.
    importButton->setAction("stopImport:");
    if (auto* scanner = dynamic_cast<CScannerViewController*>(currentPane.get())) {
        scanner->startScan(nullptr);
        importButton->setTitle(MSG_SCAN_STOP);
        return;
    }
    if (auto* camera = dynamic_cast<CCameraViewController*>(currentPane.get())) {
        camera->startImportImages(nullptr);
        importButton->setTitle(MSG_IMPORT_STOP);
        return;
    }
    NSAssertText(false, "Unknown device");
}

void CSourceWindowController::stopImport(NSObject*)
{
    importButton->setAction("startImport:");
    // Stays off after a stop so that a second click cannot start a new run while the old one winds
    // down; the pane's later messages, such as the end of the run, switch it on again.
    importButton->setEnabled(false);
    if (auto* scanner = dynamic_cast<CScannerViewController*>(currentPane.get())) {
        scanner->stopScan(nullptr);
        importButton->setTitle(MSG_SCAN_START);
        return;
    }
    if (auto* camera = dynamic_cast<CCameraViewController*>(currentPane.get())) {
        camera->stopImportImages(nullptr);
        importButton->setTitle(MSG_IMPORT_START);
        return;
    }
    NSAssertText(false, "Unknown device");
}

void CSourceWindowController::windowDidResize(NSNotification*)
{
    if (!accessory)
        return;
    // Centres the accessory view in its box.
    const CGFloat x = (accessoryViewContainer->bounds().size.width - accessoryViewWidth) * 0.5;
    accessory->setFrameOrigin(NSMakePoint(x, accessory->frame().origin.y));
    accessoryViewContainer->setNeedsDisplay(true);
}

NSRef<CDeviceViewController> CSourceWindowController::viewControllerForDevice(ICDevice* device)
{
    if (!device)
        return nullptr;
    // The types are bits and the first match wins: a device of type 3 has both bits and gets the
    // camera pane. A null device gives no pane, which selectDevice takes as a sign to empty the
    // container.
    if (device->type() & 0x1)
        return NSMake<CCameraViewController>();
    if (device->type() & 0x2)
        return NSMake<CScannerViewController>();
    NSAssertText(false, "Unknown device");
    return nullptr;
}

// Walks the whole tree, children first, and remembers the controls that were already off. With A
// on and B off, a pass with false turns A off and records B; the pass with true turns A on and
// only removes B from the record, so B stays off. Passes must alternate: a second one with false
// would find A off and record it too, and the next pass with true would leave it off.
void CSourceWindowController::enableSubviewsOfView(NSView* view, bool flag)
{
    if (!view)
        return;
    for (const NSRef<NSView>& child : view->subviews())
        enableSubviewsOfView(child, flag);
    auto* control = dynamic_cast<NSControl*>(view);
    if (!control)
        return;
    auto known = std::find(disabledSubviews.begin(), disabledSubviews.end(), view);
    if (!flag) {
        if (!control->isEnabled()) {
            if (known == disabledSubviews.end())
                disabledSubviews.push_back(view);
        } else {
            control->setEnabled(false);
        }
    } else if (known != disabledSubviews.end()) {
        disabledSubviews.erase(known);
    } else {
        control->setEnabled(true);
    }
}

bool CSourceWindowController::answersSelector(SEL selector) const
{
    // This list and the branches in answerSelector belong together: a new action needs an entry in
    // both, or it is either not announced or handed to the base class.
    for (SEL known : {"changeDevice:", "startImport:", "stopImport:", "closeWindow:"})
        if (sel_isEqual(selector, known))
            return true;
    return CVQWindowController::answersSelector(selector);
}

NSRef<NSObject> CSourceWindowController::answerSelector(SEL selector, NSObject* argument)
{
    if (sel_isEqual(selector, "changeDevice:"))
        changeDevice(argument);
    else if (sel_isEqual(selector, "startImport:"))
        startImport(argument);
    else if (sel_isEqual(selector, "stopImport:"))
        stopImport(argument);
    else if (sel_isEqual(selector, "closeWindow:"))
        closeWithReturnCode(0);
    else
        return CVQWindowController::answerSelector(selector, argument);
    return nullptr;
}

// --- the pane's messages ---

void CSourceWindowController::deviceViewControllerDidCloseDevice(CDeviceViewController*)
{
    // Holds the pane until this method returns, since the pane is the sender of the message and
    // resetting currentPane could otherwise destroy it in the middle of its own call.
    NSRef<CDeviceViewController> closing = currentPane;
    currentPane.reset();
    deviceViewContainer->setContentView(nullptr);
    if (shouldColoseWindow) {
        // The device whose pane closed is no longer shown: choosing it again opens it again.
        currentDevice.reset();
        // Goes straight to the base class: the pane is already gone, so the detaching and closing
        // done by this class's own version are not needed.
        CVQWindowController::closeWithReturnCode(0);
    } else {
        // A local reference keeps the device alive, because selectDevice resets nextDevice and
        // still uses its argument afterwards.
        NSRef<ICDevice> next = nextDevice;
        if (!next)
            currentDevice.reset();
        selectDevice(next);
    }
    shouldColoseWindow = true;
}

void CSourceWindowController::deviceViewControllerDidBecomeBusy(CDeviceViewController*)
{
    availableDevicesButton->setEnabled(false);
    importButton->setEnabled(false);
    // The accessory controls go off as a group here and come back in
    // deviceViewControllerDidResignBusy, which leaves off those that were off before.
    enableSubviewsOfView(accessoryViewContainer, false);
}

void CSourceWindowController::deviceViewControllerDidResignBusy(CDeviceViewController*)
{
    availableDevicesButton->setEnabled(true);
    importButton->setEnabled(true);
    enableSubviewsOfView(accessoryViewContainer, true);
}

void CSourceWindowController::deviceViewControllerDidBecomeReadyForImport(CDeviceViewController*)
{
    importButton->setEnabled(true);
}

void CSourceWindowController::deviceViewControllerDidResignReadyForImport(CDeviceViewController*)
{
    importButton->setEnabled(false);
}

void CSourceWindowController::deviceViewControllerWillBeginReceiveFiles(CDeviceViewController*)
{
    // A running transfer has to be stoppable, so the button comes on even if a busy message has
    // switched it off; by then its action is "stopImport:" if the run was started from it.
    importButton->setEnabled(true);
}

void CSourceWindowController::deviceViewControllerDidReceiveFile(CDeviceViewController*, NSURL* url)
{
    // The window's delegate may leave this message out, so it is asked first; the same holds for
    // the end of the run.
    if (windowDelegate && windowDelegate->respondsToSelector("sourceWindowController:didReceiveFile:"))
        windowDelegate->sourceWindowControllerDidReceiveFile(this, url);
}

void CSourceWindowController::deviceViewControllerDidEndReceiveFiles(CDeviceViewController*)
{
    // Puts the button back to its starting state whether the run ended by itself or through
    // stopImport, so the next click starts a new one.
    importButton->setTitle(isCameraPane() ? MSG_IMPORT_START : MSG_SCAN_START);
    importButton->setAction("startImport:");
    importButton->setEnabled(true);
    if (windowDelegate && windowDelegate->respondsToSelector("sourceWindowControllerDidEndReceiveFiles:"))
        windowDelegate->sourceWindowControllerDidEndReceiveFiles(this);
}
